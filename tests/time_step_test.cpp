// SPDX-License-Identifier: MIT
// The state and the leapfrog step: each operation on a small fixture, then physical
// outcomes and invariants of the whole run against closed forms.
#include "sim/time_step.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "model_fixture.h"
#include "rounding_probes.h"
#include "sim/ball_model.h"
#include "sim/exact_trajectory.h"

namespace balldrop {
namespace {

TEST(StartState, AtRestAtH0ThenVelocitiesHalfAStepBack) {
  const BallModel b = make_ball_model();
  SimState s = initial_state(b);
  EXPECT_EQ(s.y, 10000.0);
  EXPECT_EQ(s.y_nodrag, 10000.0);
  EXPECT_EQ(s.ay, 10000.0);
  EXPECT_EQ(s.v_y, 0.0);
  EXPECT_EQ(s.vy_nodrag, 0.0);
  EXPECT_EQ(s.av_y, 0.0);
  EXPECT_EQ(s.avyh, 0.0);
  EXPECT_EQ(s.x, 0.0);
  EXPECT_EQ(s.v_x, 10.0);
  EXPECT_FALSE(s.bounced);

  start_leapfrog(s, b);
  // v(-dt/2) = -g*dt/2 = 9.81*0.0025 for a drop from rest at t = 0.
  EXPECT_DOUBLE_EQ(s.v_y, 0.024525);
  EXPECT_EQ(s.vy_nodrag, s.v_y);
  EXPECT_EQ(s.ay, 10000.0);
  EXPECT_EQ(s.av_y, 0.0);
  EXPECT_EQ(s.avyh, 0.0);
}

TEST(Energies, UseHeightBeforeMirroringAndHalfStepVelocity) {
  const BallModel b = make_ball_model();
  SimState s = initial_state(b);
  s.y = -2.0;
  s.v_y = -3.0;
  compute_energies(s, b);
  EXPECT_DOUBLE_EQ(s.KE, 0.5 * b.m * 9.0);
  EXPECT_DOUBLE_EQ(s.PE, -2.0 * 9.81 * b.m);
  EXPECT_DOUBLE_EQ(s.E_tot, s.KE + s.PE);
  EXPECT_LT(s.PE, 0.0);
}

// One trajectory at a given height, the other well above ground.
struct ReflectCase {
  double height;
  bool mirrored;
};

void PrintTo(const ReflectCase& c, std::ostream* os) { *os << "height " << c.height; }

// The two integrated trajectories, each reflected on its own: only the twin's reflection
// sets bounced, and neither touches the other.
struct Trajectory {
  const char* name;
  double SimState::*y;
  double SimState::*v;
  double SimState::*other_y;
  bool marks_bounce;
};

void PrintTo(const Trajectory& t, std::ostream* os) { *os << t.name; }

const Trajectory drag_ball{"DragBall", &SimState::y, &SimState::v_y, &SimState::y_nodrag, false};
const Trajectory twin{"Twin", &SimState::y_nodrag, &SimState::vy_nodrag, &SimState::y, true};

class Reflect : public ::testing::TestWithParam<std::tuple<Trajectory, ReflectCase>> {};

TEST_P(Reflect, MirrorsATrajectoryAtOrBelowGround) {
  const auto& [path, c] = GetParam();
  SimState s = initial_state(make_ball_model());
  s.*path.y = c.height;
  s.*path.v = -7.0;
  reflect_at_ground(s);
  EXPECT_EQ(s.*path.y, c.mirrored ? -c.height : c.height);
  EXPECT_EQ(s.*path.v, c.mirrored ? 7.0 : -7.0);
  EXPECT_EQ(s.*path.other_y, 10000.0);
  EXPECT_EQ(s.bounced, path.marks_bounce && c.mirrored);
}

const char* const height_names[] = {"Zero", "Below", "JustAbove", "Above"};

std::string reflect_name(
    const ::testing::TestParamInfo<std::tuple<Trajectory, ReflectCase>>& info) {
  return std::string(std::get<0>(info.param).name) + "_" + height_names[info.index % 4];
}

INSTANTIATE_TEST_SUITE_P(
    Heights, Reflect,
    ::testing::Combine(::testing::Values(drag_ball, twin),
                       ::testing::Values(ReflectCase{0.0, true}, ReflectCase{-0.5, true},
                                         ReflectCase{1e-300, false}, ReflectCase{0.5, false})),
    reflect_name);

TEST(Reflect, BounceIsNeverCleared) {
  const BallModel b = make_ball_model();
  SimState s = initial_state(b);
  s.y_nodrag = -1.0;
  s.vy_nodrag = -1.0;
  reflect_at_ground(s);
  ASSERT_TRUE(s.bounced);
  for (int ts = 0; ts < 100; ++ts) {
    advance(s, b, ts);
    reflect_at_ground(s);
  }
  EXPECT_TRUE(s.bounced);
}

// Drag alone (g = 0) with dyadic values, so every result is exact: k*a*a*dt = 0.5.
test_model::ModelFixture drag_only() {
  test_model::ModelFixture f;
  f.g = 0.0;
  f.k = 0.5;
  f.dt = 0.25;
  return f;
}

struct DragCase {
  double v_before;
  double v_after;
};

void PrintTo(const DragCase& c, std::ostream* os) { *os << c.v_before << " -> " << c.v_after; }

class Drag : public ::testing::TestWithParam<DragCase> {};

TEST_P(Drag, OpposesTheMotion) {
  const BallModel b = drag_only().model();
  SimState s = initial_state(b);
  s.v_y = GetParam().v_before;
  advance(s, b, 0);
  EXPECT_EQ(s.v_y, GetParam().v_after);
  EXPECT_EQ(s.y, 10000.0 + GetParam().v_after * 0.25);
}

INSTANTIATE_TEST_SUITE_P(Directions, Drag,
                         ::testing::Values(DragCase{2.0, 1.5},    // rising: slowed
                                           DragCase{-2.0, -1.5},  // falling: slowed
                                           DragCase{0.0, 0.0}));  // at rest: no drag

TEST(Drag, GravityActsAfterDragAndTwinFeelsNoDrag) {
  test_model::ModelFixture f = drag_only();
  f.g = -4.0;
  const BallModel b = f.model();
  SimState s = initial_state(b);
  s.v_y = -2.0;
  s.vy_nodrag = -2.0;
  advance(s, b, 0);
  EXPECT_EQ(s.v_y, -2.0 + 0.5 - 1.0);
  EXPECT_EQ(s.vy_nodrag, -2.0 - 1.0);
  EXPECT_EQ(s.y_nodrag, 10000.0 - 3.0 * 0.25);
}

// The energy relation avyh = -sqrt(2*g*(y_nodrag - h0)) and its two other branches, on a
// model with g = -1, dt = 1, h0 = 8: from y_nodrag = 8, vy_nodrag = -1 the twin moves
// to v = -2, y = 6, where -sqrt(2*1*2) = -2.
test_model::ModelFixture unit_fall() {
  test_model::ModelFixture f;
  f.g = -1.0;
  f.dt = 1.0;
  f.h0 = 8.0;
  return f;
}

// The energy relation after one advance of the twin from y_start at -1 m/s to
// y_start - 2 at -2 m/s, on the unit fall with its start height h0: at or above the
// ground and not yet bounced, avyh = -sqrt(2*1*(h0 - y)); once bounced 0; below the
// ground, still unreflected, the last value stays.
struct RelationCase {
  const char* name;
  double h0;
  double y_start;
  double avyh_start;
  bool bounced;
  double y_after;
  double avyh_after;
};

void PrintTo(const RelationCase& c, std::ostream* os) { *os << c.name; }

class EnergyRelation : public ::testing::TestWithParam<RelationCase> {};

TEST_P(EnergyRelation, FollowsTheTwinsHeightUntilItsBounce) {
  const RelationCase& c = GetParam();
  test_model::ModelFixture f = unit_fall();
  f.h0 = c.h0;
  const BallModel b = f.model();
  SimState s = initial_state(b);
  s.y_nodrag = c.y_start;
  s.vy_nodrag = -1.0;
  s.avyh = c.avyh_start;
  s.bounced = c.bounced;
  advance(s, b, 0);
  ASSERT_EQ(s.y_nodrag, c.y_after);
  EXPECT_EQ(s.avyh, c.avyh_after);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EnergyRelation,
    ::testing::Values(
        // From h0 = 8 to 6: -sqrt(2*2) = -2.
        RelationCase{"FollowsTwinHeightBeforeBounce", 8.0, 8.0, 0.0, false, 6.0, -2.0},
        RelationCase{"IsZeroOnceBounced", 8.0, 8.0, -5.0, true, 6.0, 0.0},
        RelationCase{"KeepsLastValueWhileBelowGroundUnreflected", 8.0, 1.0, -3.5, false, -1.0,
                     -3.5},
        // Landing 8 m below h0: -sqrt(2*8) = -4 at or above the ground, the last value below.
        RelationCase{"LandsExactlyOnTheGround", 8.0, 2.0, -3.5, false, 0.0, -4.0},
        RelationCase{"LandsJustAbove", 8.5, 2.5, -3.5, false, 0.5, -4.0},
        RelationCase{"LandsJustBelow", 7.5, 1.5, -3.5, false, -0.5, -3.5}),
    [](const ::testing::TestParamInfo<RelationCase>& info) {
      return std::string(info.param.name);
    });

// The closed form near the ground, on models with g = -1 and dt = 1, so that
// ay = h0 - ts^2/2 after the advance of step ts. The last positive height may lie below
// one metre: the next advance still writes the one negative height, then 0 for good, a
// positive 0. A height of exactly 0 counts as the ground.
struct GroundCase {
  const char* name;
  double h0;
  int first;       // the step of the first advance
  double ay[7];    // after the advances of steps first to first + 6
  double av_y[7];  // g*dt*ts while ay was positive on entry, else 0
};

void PrintTo(const GroundCase& c, std::ostream* os) { *os << c.name; }

class ClosedFormNearGround : public ::testing::TestWithParam<GroundCase> {};

TEST_P(ClosedFormNearGround, WritesOneNegativeHeightThenRests) {
  const GroundCase& c = GetParam();
  test_model::ModelFixture f = unit_fall();
  f.h0 = c.h0;
  const BallModel b = f.model();
  SimState s = initial_state(b);
  for (int i = 0; i < 7; ++i) {
    advance(s, b, c.first + i);
    EXPECT_EQ(s.ay, c.ay[i]) << "after step " << c.first + i;
    EXPECT_EQ(s.av_y, c.av_y[i]) << "after step " << c.first + i;
    if (c.ay[i] == 0.0) {
      EXPECT_FALSE(std::signbit(s.ay)) << "after step " << c.first + i;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Models, ClosedFormNearGround,
    ::testing::Values(
        // Last positive 0.5 m, then 5 - 8 = -3.
        GroundCase{"HalfAMetre", 5.0, 0, {5, 4.5, 3, 0.5, -3, 0, 0}, {0, -1, -2, -3, -4, 0, 0}},
        // Last positive 0.25 m, then 12.75 - 18 = -5.25.
        GroundCase{"AQuarterMetre",
                   12.75,
                   0,
                   {12.75, 12.25, 10.75, 8.25, 4.75, 0.25, -5.25},
                   {0, -1, -2, -3, -4, -5, -6}},
        // 4.5 - 9/2 = 0 exactly: on the ground, so no negative height follows.
        GroundCase{"ExactlyZero", 4.5, 0, {4.5, 4, 2.5, 0, 0, 0, 0}, {0, -1, -2, -3, 0, 0, 0}},
        // Straight from h0 = 8 to step 5: 8 - 12.5 < 0, shown once, then 0.
        GroundCase{"StraightBelow", 8.0, 5, {-4.5, 0, 0, 0, 0, 0, 0}, {-5, 0, 0, 0, 0, 0, 0}}),
    [](const ::testing::TestParamInfo<GroundCase>& info) { return std::string(info.param.name); });

TEST(ClosedForm, UsesTimeOfRowJustWritten) {
  const BallModel b = unit_fall().model();
  SimState s = initial_state(b);
  advance(s, b, 0);
  // g*dt*0 of step 0 is negative zero; the height is still h0.
  EXPECT_EQ(s.av_y, 0.0);
  EXPECT_TRUE(std::signbit(s.av_y));
  EXPECT_EQ(s.ay, 8.0);
  advance(s, b, 2);
  EXPECT_EQ(s.av_y, -2.0);           // g*t
  EXPECT_EQ(s.ay, 8.0 - 0.5 * 4.0);  // h0 + g*t^2/2
}

TEST(FloatingPoint, EachOperationIsRoundedToDoubleOnItsOwn) {
  // In this file's own arithmetic; the compiled step is probed by Rounding below.
  EXPECT_TRUE(rounding_probes::own_arithmetic_rounds_each_operation());
}

}  // namespace
}  // namespace balldrop

namespace balldrop::rounding_probes {
void PrintTo(const Probe& p, std::ostream* os) { *os << p.name; }
}  // namespace balldrop::rounding_probes

namespace balldrop {
namespace {

// Every sum of a product in the compiled step, each with operands for which a fused
// multiply-add would give another result.
class Rounding : public ::testing::TestWithParam<rounding_probes::Probe> {};

TEST_P(Rounding, EverySumOfAProductInTheStepIsRoundedTwice) {
  EXPECT_EQ(rounding_probes::probe_result(GetParam()), 0.0) << GetParam().name;
}

INSTANTIATE_TEST_SUITE_P(Probes, Rounding, ::testing::ValuesIn(rounding_probes::probes),
                         [](const ::testing::TestParamInfo<rounding_probes::Probe>& info) {
                           std::string name;
                           for (const char* c = info.param.name; *c != '\0'; ++c) {
                             if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
                           }
                           return name;
                         });

TEST(Simulate, StartsLeapfrogThenOutputsEveryStepInOrder) {
  const BallModel b = make_ball_model();
  SimState s = initial_state(b);
  int next = 0;
  simulate(s, b, step_count, [&](int ts, const SimState& row) {
    if (ts != next++) ADD_FAILURE() << "step " << ts << " where " << next - 1 << " was due";
    // Step 0 sees the back half-step, and the energies of the state it is shown.
    if (ts == 0) {
      EXPECT_EQ(row.v_y, -0.5 * b.g * b.dt);
      EXPECT_EQ(row.KE, 0.5 * b.m * row.v_y * row.v_y);
      EXPECT_EQ(row.PE, b.m * 9.81 * 10000.0);
    }
  });
  EXPECT_EQ(next, 30000);
  // The last advance has run: the state is at t = 30000*dt.
  EXPECT_NEAR(s.x, 30000 * 0.05, 1e-9);
}

// The whole run, in process: the state of every row (after the reflection, before the
// advance), recorded once for all the invariant tests below.
class WholeRun : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    SimState s = initial_state(model_);
    rows_.reserve(step_count);
    simulate(s, model_, step_count, [](int, const SimState& row) { rows_.push_back(row); });
  }
  // First row whose state shows a reflection (velocity turned upward), after row 0.
  static int first_bounce_row(double SimState::*v) {
    for (int n = 0; n < step_count; ++n) {
      if (rising_after_start(n, rows_[n].*v)) return n;
    }
    return -1;
  }
  static const BallModel model_;
  static std::vector<SimState> rows_;
};

const BallModel WholeRun::model_ = make_ball_model();
std::vector<SimState> WholeRun::rows_;

TEST_F(WholeRun, TwinAgreesWithClosedFormUntilItsBounce) {
  const int bounce = first_bounce_row(&SimState::vy_nodrag);
  // sqrt(2*h0/|g|) = 45.152 s: the twin is reflected in the first row at or past it.
  ASSERT_EQ(bounce, 9031);
  // Leapfrog is exact for constant acceleration; the closed form is one row behind.
  for (int n = 0; n < bounce; ++n) {
    ASSERT_NEAR(rows_[n].y_nodrag, rows_[n + 1].ay, 1e-9) << "row " << n;
    ASSERT_FALSE(rows_[n].bounced);
  }
  // The reflection row still holds the last avyh, near -sqrt(2*|g|*h0) = -442.9 m/s.
  EXPECT_NEAR(rows_[bounce].avyh, -442.95, 0.05);
  EXPECT_TRUE(rows_[bounce].bounced);
  // The closed form's one negative height is in the row after, then 0 for good.
  EXPECT_GT(rows_[bounce].ay, 0.0);
  EXPECT_LT(rows_[bounce + 1].ay, 0.0);
  for (int n = bounce + 1; n < step_count; ++n) {
    ASSERT_EQ(rows_[n].avyh, 0.0) << "row " << n;
    if (n > bounce + 1) {
      ASSERT_EQ(rows_[n].ay, 0.0) << "row " << n;
      ASSERT_EQ(rows_[n].av_y, 0.0) << "row " << n;
    }
  }
}

TEST_F(WholeRun, TwinConservesEnergyAcrossBounces) {
  // Drift-free: the twin rises back to h0 after every bounce, within one step's travel.
  double peak = 0.0;
  for (int n = 9100; n < step_count; ++n) peak = std::fmax(peak, rows_[n].y_nodrag);
  EXPECT_NEAR(peak, 10000.0, 442.95 * 0.005);
}

TEST_F(WholeRun, DragBallFollowsClosedFormUntilGround) {
  // Against the exact drop (sim/exact_trajectory: y = h0 - v_t^2/|g| ln cosh(|g| t/v_t),
  // v = -v_t tanh(|g| t/v_t) to the ground at 69.47 s). The scheme takes the drag at the
  // half-step-old velocity: first order, with a velocity error of about |g|*dt during
  // the transient of length v_t/|g|, hence the tolerances.
  const double g = 9.81, dt = model_.dt;
  ExactBounce bounces[8];
  const ExactTrajectory exact = exact_trajectory(model_, 150.0, bounces, 8);
  const int contact = first_bounce_row(&SimState::v_y);
  const double t_contact = exact.bounce[0].t_contact;
  ASSERT_GT(contact, 0);
  EXPECT_NEAR(contact * dt, t_contact, 2 * dt);
  for (int n = 0; n < contact; ++n) {
    const double t = n * dt;
    ASSERT_NEAR(rows_[n].y, exact_at(exact, t).y, 1.0);
    ASSERT_NEAR(rows_[n].v_y, exact_at(exact, t - dt / 2).v, g * dt);
  }
  // At contact: mirrored height, upward at the contact speed 0.9992*v_t, PE not positive.
  EXPECT_GE(rows_[contact].y, 0.0);
  EXPECT_NEAR(rows_[contact].v_y, exact.bounce[0].v_contact, g * dt);
  EXPECT_LE(rows_[contact].PE, 0.0);
}

TEST_F(WholeRun, DragBallNeverExceedsTerminalSpeed) {
  for (int n = 0; n < step_count; ++n) {
    ASSERT_LE(std::fabs(rows_[n].v_y), model_.v_term) << "row " << n;
  }
}

TEST_F(WholeRun, HorizontalMotionIsUniform) {
  for (int n = 0; n < step_count; ++n) {
    ASSERT_EQ(rows_[n].v_x, 10.0);
    ASSERT_NEAR(rows_[n].x, n * 0.05, 1e-12 * (n + 1)) << "row " << n;
  }
}

}  // namespace
}  // namespace balldrop
