// SPDX-License-Identifier: MIT
// The one check of a run's inputs: every parameter out of its range refused by name, with
// the range it must lie in, and what lies inside accepted.
#include "sim/validation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <ostream>
#include <string>

#include "sim/ball_model.h"

namespace balldrop {
namespace {

constexpr double inf = std::numeric_limits<double>::infinity();
const double nan = std::nan("");

// A run with one input changed from the program's, and what the check says of it.
struct Input {
  const char* name;
  double BallParams::*param;  // or nullptr
  double TimeGrid::*grid;     // or nullptr
  double value;
  Param refused;     // Param::none: accepted
  double low, high;  // the range of the refusal
};

void PrintTo(const Input& c, std::ostream* os) { *os << c.name; }

class Check : public ::testing::TestWithParam<Input> {};

TEST_P(Check, RefusesOnlyWhatLiesOutsideItsRange) {
  const Input& c = GetParam();
  BallParams p;
  TimeGrid grid;
  if (c.param) p.*c.param = c.value;
  if (c.grid) grid.*c.grid = c.value;
  const Refusal r = check_run(p, grid);
  EXPECT_EQ(r.param, c.refused);
  if (c.refused == Param::none) return;
  EXPECT_TRUE(r.value == c.value || (std::isnan(r.value) && std::isnan(c.value)));
  EXPECT_DOUBLE_EQ(r.low, c.low);
  EXPECT_DOUBLE_EQ(r.high, c.high);
}

// The least drag coefficient of the program's ball: k = 0.6125 c_w * 3 / (4 r 2700), and
// 1/k at most 1e7 m.
constexpr double c_w_least = 4.0 * 0.25 * 2700.0 / (3.0 * 0.6125 * 1e7);

INSTANTIATE_TEST_SUITE_P(
    Inputs, Check,
    ::testing::Values(
        Input{"Defaults", nullptr, nullptr, 0.0, Param::none, 0, 0},
        Input{"HeightZero", &BallParams::h0, nullptr, 0.0, Param::h0, 0.0, 1e6},
        Input{"HeightNegative", &BallParams::h0, nullptr, -1.0, Param::h0, 0.0, 1e6},
        Input{"HeightAtItsBound", &BallParams::h0, nullptr, 1e6, Param::none, 0, 0},
        Input{"HeightBeyond", &BallParams::h0, nullptr, 1.5e6, Param::h0, 0.0, 1e6},
        Input{"HeightNan", &BallParams::h0, nullptr, nan, Param::h0, 0.0, 1e6},
        Input{"GravityUpward", &BallParams::g, nullptr, 9.81, Param::g, -1000.0, 0.0},
        Input{"GravityZero", &BallParams::g, nullptr, 0.0, Param::g, -1000.0, 0.0},
        Input{"GravityAtItsBound", &BallParams::g, nullptr, -1000.0, Param::none, 0, 0},
        Input{"GravityInfinite", &BallParams::g, nullptr, -inf, Param::g, -1000.0, 0.0},
        Input{"RadiusZero", &BallParams::r, nullptr, 0.0, Param::r, 0.0, 100.0},
        Input{"BallDensityNegative", &BallParams::rho_ball, nullptr, -2700.0, Param::rho_ball, 0.0,
              1e5},
        Input{"AirDensityZero", &BallParams::rho_air, nullptr, 0.0, Param::rho_air, 0.0, 1e4},
        Input{"AirOfMars", &BallParams::rho_air, nullptr, 0.020, Param::none, 0, 0},
        Input{"DragCoefficientZero", &BallParams::c_w, nullptr, 0.0, Param::c_w, 0.0, 100.0},
        Input{"DragCoefficientBeyond", &BallParams::c_w, nullptr, 101.0, Param::c_w, 0.0, 100.0},
        // Below the least coefficient the drag length exceeds 1e7 m: refused with the
        // least coefficient for this ball as its lower bound.
        Input{"DragTooLowForThisBall", &BallParams::c_w, nullptr, 1e-4, Param::c_w, c_w_least,
              100.0},
        Input{"DragJustEnough", &BallParams::c_w, nullptr, 1.5e-4, Param::none, 0, 0},
        Input{"RestitutionZero", &BallParams::restitution, nullptr, 0.0, Param::restitution, 0.0,
              1.0},
        Input{"RestitutionAboveOne", &BallParams::restitution, nullptr, 1.0 + 1e-15,
              Param::restitution, 0.0, 1.0},
        Input{"RestitutionNan", &BallParams::restitution, nullptr, nan, Param::restitution, 0.0,
              1.0},
        Input{"RestitutionElastic", &BallParams::restitution, nullptr, 1.0, Param::none, 0, 0},
        Input{"RestitutionTiny", &BallParams::restitution, nullptr, 1e-300, Param::none, 0, 0},
        Input{"StepZero", nullptr, &TimeGrid::dt, 0.0, Param::dt, 0.0, 150.0},
        Input{"StepBeyondTheDuration", nullptr, &TimeGrid::dt, 151.0, Param::dt, 0.0, 150.0},
        Input{"StepTheDuration", nullptr, &TimeGrid::dt, 150.0, Param::none, 0, 0},
        // Exactly the most steps, and one more.
        Input{"StepsAtTheBound", nullptr, &TimeGrid::dt, 1.5e-5, Param::none, 0, 0},
        Input{"StepsBeyondTheBound", nullptr, &TimeGrid::dt, 1.4e-5, Param::dt, 1.5e-5, 150.0},
        Input{"DurationZero", nullptr, &TimeGrid::duration, 0.0, Param::duration, 0.0, 1e5},
        Input{"DurationBeyond", nullptr, &TimeGrid::duration, 2e5, Param::duration, 0.0, 1e5},
        Input{"DurationLong", nullptr, &TimeGrid::duration, 3000.0, Param::none, 0, 0}),
    [](const ::testing::TestParamInfo<Input>& info) { return info.param.name; });

TEST(Check, RefusesTheStepBoundAndTheContactBoundAsSuch) {
  TimeGrid fine;
  fine.dt = 1e-6;
  const Refusal steps = check_run(BallParams{}, fine);
  EXPECT_EQ(steps.param, Param::dt);
  EXPECT_EQ(steps.limit, Limit::steps);
  // A light ball from 1 m bounces ever faster: more contacts in 1e5 s than a run holds.
  BallParams light;
  light.h0 = 1.0;
  light.rho_ball = 10.0;
  TimeGrid day;
  day.duration = 1e5;
  day.dt = 0.01;
  const Refusal contacts = check_run(light, day);
  EXPECT_EQ(contacts.param, Param::duration);
  EXPECT_EQ(contacts.limit, Limit::contacts);
}

// The refusal names the input that causes it, in the words every front-end shows, with
// finite bounds only. The program's ball: m = 4/3 pi 0.25^3 2700 = 176.71 kg,
// A = pi 0.25^2 = 0.19635 m^2, so the drag length 2 m / (rho_air c_w A) reaches 1e7 m at
// rho_air = 2 * 176.71 / (0.47 * 0.19635 * 1e7) = 3.8298e-4 kg/m^3.
struct Worded {
  const char* name;
  double BallParams::*param;
  double value;
  Param refused;
  Limit limit;
  Spelling spelling;
  const char* words;  // the start of the text
};

void PrintTo(const Worded& c, std::ostream* os) { *os << c.name; }

class Words : public ::testing::TestWithParam<Worded> {};

TEST_P(Words, NameTheCauseWithFiniteBounds) {
  const Worded& c = GetParam();
  BallParams p;
  p.*c.param = c.value;
  const Refusal r = check_params(p);
  EXPECT_EQ(r.param, c.refused);
  EXPECT_EQ(r.limit, c.limit);
  EXPECT_TRUE(std::isfinite(r.low) && std::isfinite(r.high));
  EXPECT_TRUE(r.low_open ? r.low < r.high : r.low <= r.high);
  const std::string text = refusal_text(r, c.spelling);
  EXPECT_EQ(text.rfind(c.words, 0), 0u) << text;
  EXPECT_EQ(text.find("nan"), std::string::npos) << text;
  EXPECT_EQ(text.find("inf"), std::string::npos) << text;
}

INSTANTIATE_TEST_SUITE_P(
    Causes, Words,
    ::testing::Values(
        // pi (1e-300)^2 underflows to 0: a radius, not a drag coefficient.
        Worded{"TinyRadius", &BallParams::r, 1e-300, Param::r, Limit::area, Spelling::option,
               "--r: 1e-300 m makes the cross-section pi r^2 0 m^2"},
        Worded{"ThinAir", &BallParams::rho_air, 1e-300, Param::rho_air, Limit::drag_length,
               Spelling::option, "--rho-air: 1e-300 is not a density of the air at least 0.000382"},
        Worded{"ThinAirInPython", &BallParams::rho_air, 1e-300, Param::rho_air, Limit::drag_length,
               Spelling::name, "rho_air: 1e-300 is not a density of the air"},
        Worded{"SmoothBall", &BallParams::c_w, 1e-4, Param::c_w, Limit::drag_length,
               Spelling::option, "--c-w: 1e-04 is not a drag coefficient at least 0.000146938"}),
    [](const ::testing::TestParamInfo<Worded>& info) { return info.param.name; });

TEST(Words, EchoAUsersTextOnOneLineAndCutAt40) {
  EXPECT_EQ(shown_text("a\nb"), "a\\nb");
  EXPECT_EQ(shown_text(std::string(100000, '7')), std::string(37, '7') + "...");
  EXPECT_EQ(shown_text(std::string(40, 'x')), std::string(40, 'x'));
  Refusal r = check_step(1e-9, 150.0);
  EXPECT_EQ(refusal_text(r, Spelling::name),
            "dt: 1e-09 s makes more than 10000000 steps in the duration (150 s): at least "
            "1.5e-05 s");
  r = check_every(0.0, 150.0);
  EXPECT_EQ(refusal_text(r, Spelling::name),
            "every: 0 is not a row spacing above 0 and at most the duration (150 s)");
  r = check_every(1e-5, 150.0);
  EXPECT_EQ(refusal_text(r, Spelling::option, "0.00001"),
            "--every: 0.00001 s makes more than 10000000 rows in the duration (150 s): at least "
            "1.5e-05 s");
}

TEST(Check, NamesEveryInputWithItsRange) {
  for (const ParamRange& r : param_ranges) {
    EXPECT_EQ(&param_range(r.param), &r);
    EXPECT_LT(r.low, r.high) << r.name;
    EXPECT_GT(std::string(r.what).size(), 2u) << r.name;
  }
  // The program's own run is accepted.
  EXPECT_EQ(check_run(BallParams{}, TimeGrid{}).param, Param::none);
}

}  // namespace
}  // namespace balldrop
