// SPDX-License-Identifier: MIT
// The study programs end to end: balldrop-schemes' command line and files, both studies'
// tables against their pins, every column of their files, and their failing writes.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "shell_run.h"
#include "sim/ball_model.h"
#include "sim/exact_trajectory.h"
#include "sim/scheme_run.h"
#include "sim/time_step.h"
#include "sim/validation.h"
#include "study/convergence_study.h"
#include "study/restitution_study.h"
#include "study/schemes_study.h"

namespace balldrop {
namespace {

using test_shell::Csv;
using test_shell::lines;
using test_shell::number;
using test_shell::read_csv;
using test_shell::read_file;
using test_shell::run_shell;
using test_shell::TempFolder;

// Equal as doubles, NaN equal to NaN.
void expect_same(double actual, double expected, const std::string& what) {
  if (std::isnan(expected)) {
    EXPECT_TRUE(std::isnan(actual)) << what;
  } else {
    EXPECT_EQ(actual, expected) << what;
  }
}

std::string quoted(const char* exe) { return std::string("'") + exe + "'"; }

// A command line balldrop-schemes refuses: its message, status 2, and no file at all.
struct BadCommandLine {
  const char* name;
  const char* args;
  const char* message;
};

void PrintTo(const BadCommandLine& c, std::ostream* os) { *os << c.args; }

class SchemesCommandLine : public ::testing::TestWithParam<BadCommandLine> {};

TEST_P(SchemesCommandLine, IsRefusedWithItsMessageAndNoFile) {
  const TempFolder folder;
  const auto o = run_shell(folder, quoted(SCHEMES_EXE) + " " + GetParam().args);
  EXPECT_EQ(o.status, 2);
  EXPECT_EQ(o.out, "");
  EXPECT_EQ(o.err, std::string("balldrop-schemes: ") + GetParam().message + "\n");
  const auto files = run_shell(folder, "ls -A");
  EXPECT_EQ(files.out, "") << "files written";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SchemesCommandLine,
    ::testing::Values(
        BadCommandLine{"LeapfrogLocated", "--scheme leapfrog --bounce contact --dt 0.1",
                       "--bounce: leapfrog runs with mirror only (its velocity is half a step "
                       "behind its height)"},
        BadCommandLine{"MissingDt", "--scheme rk4 --bounce events",
                       "--scheme rk4 goes with --bounce and --dt: --dt is missing"},
        BadCommandLine{
            // A step without a scheme is no study (the study takes the ball and --until).
            "OnlyDt", "--dt 0.1 --until 10",
            "--scheme is missing: one of leapfrog, euler, kdk_implicit, rk4, dopri5, dop853"},
        BadCommandLine{"MissingValue", "--scheme rk4 --bounce events --dt", "--dt needs a value"},
        BadCommandLine{"NotANumber", "--scheme rk4 --bounce events --dt 0.1s",
                       "--dt: '0.1s' is not a decimal number"},
        BadCommandLine{"EmptyNumber",
                       "--scheme rk4 --bounce events --dt=", "--dt: '' is not a decimal number"},
        BadCommandLine{"Hexadecimal", "--scheme rk4 --bounce events --dt 0x1p-3",
                       "--dt: '0x1p-3' is not a decimal number"},
        BadCommandLine{"HexadecimalWhole", "--scheme rk4 --bounce events --dt 0x10",
                       "--dt: '0x10' is not a decimal number"},
        BadCommandLine{"LeadingSpace", "--scheme rk4 --bounce events --dt ' 0.1'",
                       "--dt: ' 0.1' is not a decimal number"},
        BadCommandLine{"TrailingSpace", "--scheme rk4 --bounce events --dt '0.1 '",
                       "--dt: '0.1 ' is not a decimal number"},
        BadCommandLine{"NoDigits", "--scheme rk4 --bounce events --dt .e1",
                       "--dt: '.e1' is not a decimal number"},
        BadCommandLine{"NoExponentDigits", "--scheme rk4 --bounce events --dt 1e",
                       "--dt: '1e' is not a decimal number"},
        BadCommandLine{"ZeroDt", "--scheme rk4 --bounce events --dt 0",
                       "--dt: 0 is not a time step above 0 and at most the duration (150 s)"},
        BadCommandLine{"NegativeDt", "--scheme rk4 --bounce events --dt -0.1",
                       "--dt: -0.1 is not a time step above 0 and at most the duration (150 s)"},
        BadCommandLine{"NanDt", "--scheme rk4 --bounce events --dt nan",
                       "--dt: 'nan' is not a decimal number"},
        BadCommandLine{"InfiniteDt", "--scheme rk4 --bounce events --dt inf",
                       "--dt: 'inf' is not a decimal number"},
        BadCommandLine{"HugeDt", "--scheme rk4 --bounce events --dt 1e999",
                       "--dt: 1e999 is not a time step above 0 and at most the duration (150 s)"},
        BadCommandLine{"DtAboveUntil", "--scheme rk4 --bounce events --dt 2 --until 1",
                       "--dt: 2 is not a time step above 0 and at most the duration (1 s)"},
        BadCommandLine{"TooManySteps", "--scheme euler --bounce mirror --dt 1e-6",
                       "--dt: 1e-6 s makes more than 10000000 steps in the duration (150 s): at "
                       "least 1.5e-05 s"},
        BadCommandLine{"UntilBeyondItsBound",
                       "--scheme rk4 --bounce events --dt 0.1 --until 100001",
                       "--until: 100001 is not a duration above 0 and at most 100000 s"},
        BadCommandLine{"UntilZero", "--scheme rk4 --bounce events --dt 0.1 --until=0",
                       "--until: 0 is not a duration above 0 and at most 100000 s"},
        BadCommandLine{"UntilNan", "--scheme rk4 --bounce events --dt 0.1 --until nan",
                       "--until: 'nan' is not a decimal number"},
        BadCommandLine{"UntilWord", "--scheme rk4 --bounce events --dt 0.1 --until long",
                       "--until: 'long' is not a decimal number"},
        BadCommandLine{"TooManyContacts",
                       "--scheme euler --bounce mirror --dt 1 --until 100000 --h0 1 "
                       "--rho-ball 10",
                       "--until: 100000 s holds more than 100000 ground contacts of the exact "
                       "drop of this ball: a shorter --until or a heavier ball"},
        BadCommandLine{"HeightNegative", "--scheme rk4 --bounce events --dt 0.1 --h0 -5",
                       "--h0: -5 is not a start height above 0 and at most 1000000 m"},
        BadCommandLine{"GravityUpward", "--scheme rk4 --bounce events --dt 0.1 --g=9.81",
                       "--g: 9.81 is not a gravitational acceleration at least -1000 and "
                       "below 0 m/s^2"},
        BadCommandLine{"RadiusZero", "--scheme rk4 --bounce events --dt 0.1 --r 0",
                       "--r: 0 is not a radius above 0 and at most 100 m"},
        BadCommandLine{"BallDensityWord", "--scheme rk4 --bounce events --dt 0.1 --rho-ball x",
                       "--rho-ball: 'x' is not a decimal number"},
        BadCommandLine{"AirDensityBeyond", "--scheme rk4 --bounce events --dt 0.1 --rho-air 2e4",
                       "--rho-air: 2e4 is not a density of the air above 0 and at most 10000 "
                       "kg/m^3"},
        BadCommandLine{"DragCoefficientBeyond", "--scheme rk4 --bounce events --dt 0.1 --c-w 200",
                       "--c-w: 200 is not a drag coefficient above 0 and at most 100"},
        // The coefficient of restitution: above 0 and at most 1, in a run and in the study.
        BadCommandLine{
            "RestitutionZero", "--scheme rk4 --bounce events --dt 0.1 --restitution 0",
            "--restitution: 0 is not a coefficient of restitution above 0 and at most 1"},
        BadCommandLine{"RestitutionAboveOne", "--restitution 1.01",
                       "--restitution: 1.01 is not a coefficient of restitution above 0 and at "
                       "most 1"},
        // Leapfrog, the program's own scheme, mirrors every bounce elastically.
        BadCommandLine{"LeapfrogBelowElastic",
                       "--scheme leapfrog --bounce mirror --dt 0.01 --restitution 0.8",
                       "--restitution: 0.8 is below 1, and leapfrog, the program's own scheme, "
                       "bounces elastically: another --scheme, or --restitution 1"},
        BadCommandLine{"UnknownRestRule", "--scheme rk4 --bounce events --dt 0.1 --rest off",
                       "--rest: unknown rule 'off'; one of rule, none"},
        BadCommandLine{"UnknownRestart", "--scheme dop853 --rtol 1e-6 --atol 1e-6 --restart again",
                       "--restart: unknown restart 'again'; one of fresh, carry"},
        BadCommandLine{"RestartOfAFixedStep",
                       "--scheme rk4 --bounce events --dt 0.1 --restart carry",
                       "--restart: rk4 steps a fixed --dt; --restart is for the adaptive schemes"},
        BadCommandLine{"ParameterTwice", "--scheme rk4 --bounce events --dt 0.1 --g -1 --g -2",
                       "--g is given twice"},
        BadCommandLine{"EmptyOut", "--scheme rk4 --bounce events --dt 0.1 --out=",
                       "--out: the file name is empty"},
        BadCommandLine{"Twice", "--scheme rk4 --scheme euler --bounce events --dt 0.1",
                       "--scheme is given twice"},
        BadCommandLine{
            "UnknownOption", "--scheme rk4 --bounce events --dt 0.1 --verbose",
            "unknown option '--verbose'; the options are --scheme, --bounce, --rest, --restart, "
            "--dt, "
            "--rtol, --atol, --every, --until, --h0, --g, --r, --rho-ball, --rho-air, "
            "--c-w, --restitution, --out, --help and --version"},
        // An adaptive scheme's tolerances: in range, decimal, finite, never with --dt.
        BadCommandLine{"RtolZero", "--scheme dopri5 --bounce dense --rtol 0 --atol 1e-6",
                       "--rtol: 0 is not a relative tolerance at least 1e-14 and at most 1"},
        BadCommandLine{"AtolNegative", "--scheme dop853 --bounce dense --rtol 1e-6 --atol -1e-6",
                       "--atol: -1e-6 is not an absolute tolerance at least 1e-14 and at most "
                       "1000000"},
        BadCommandLine{"RtolBelowItsBound",
                       "--scheme dop853 --bounce dense --rtol 1e-15 --atol 1e-6",
                       "--rtol: 1e-15 is not a relative tolerance at least 1e-14 and at most 1"},
        BadCommandLine{"RtolAboveOne", "--scheme dopri5 --bounce dense --rtol 2 --atol 1e-6",
                       "--rtol: 2 is not a relative tolerance at least 1e-14 and at most 1"},
        BadCommandLine{"AtolInfinite", "--scheme dopri5 --bounce dense --rtol 1e-6 --atol inf",
                       "--atol: 'inf' is not a decimal number"},
        BadCommandLine{"RtolNan", "--scheme dopri5 --bounce dense --rtol nan --atol 1e-6",
                       "--rtol: 'nan' is not a decimal number"},
        BadCommandLine{"RtolHexadecimal", "--scheme dopri5 --bounce dense --rtol 0x1p-20 --atol 1",
                       "--rtol: '0x1p-20' is not a decimal number"},
        BadCommandLine{"TolerancesWithDt",
                       "--scheme dopri5 --bounce dense --rtol 1e-6 --atol 1e-6 --dt 0.1",
                       "--dt: dopri5 is adaptive: it takes --rtol and --atol instead"},
        BadCommandLine{"AtolMissing", "--scheme dop853 --bounce dense --rtol 1e-6",
                       "--scheme dop853 goes with --rtol and --atol: --atol is missing"},
        BadCommandLine{"TolerancesForAFixedStep",
                       "--scheme rk4 --bounce dense --dt 0.1 --rtol 1e-6",
                       "--rtol: rk4 steps a fixed --dt; --rtol is for the adaptive schemes"},
        BadCommandLine{"EveryForAFixedStep", "--scheme rk4 --bounce dense --dt 0.1 --every 1",
                       "--every: rk4 steps a fixed --dt; --every is for the adaptive schemes"},
        BadCommandLine{"AdaptiveWithEvents", "--scheme dopri5 --bounce events --rtol 1 --atol 1",
                       "--bounce: dopri5 runs with dense only (it finds its events on its "
                       "interpolant)"},
        BadCommandLine{"EveryZero",
                       "--scheme dopri5 --bounce dense --rtol 1e-6 --atol 1e-6 --every 0",
                       "--every: 0 is not a row spacing above 0 and at most the duration (150 s)"},
        BadCommandLine{"EveryTooOften",
                       "--scheme dopri5 --bounce dense --rtol 1e-6 --atol 1e-6 --every 1e-6",
                       "--every: 1e-6 s makes more than 10000000 rows in the duration (150 s): at "
                       "least 1.5e-05 s"},
        BadCommandLine{
            "Argument", "study",
            "unknown option 'study'; the options are --scheme, --bounce, --rest, --restart, "
            "--dt, "
            "--rtol, --atol, --every, --until, --h0, --g, --r, --rho-ball, --rho-air, "
            "--c-w, --restitution, --out, --help and --version"}),
    [](const ::testing::TestParamInfo<BadCommandLine>& info) { return info.param.name; });

TEST(SchemesProgram, HelpExplainsEveryOptionAndColumn) {
  const TempFolder folder;
  const auto o = run_shell(folder, quoted(SCHEMES_EXE) + " --help");
  EXPECT_EQ(o.status, 0);
  EXPECT_EQ(o.err, "");
  for (const char* word :
       {"--scheme", "--bounce", "--dt", "--until", "--out", "--h0", "--g", "--r ", "--rho-ball",
        "--rho-air", "--c-w", "y_exact", "v_exact", "residual", "trajectory.csv", "schemes.csv",
        "10000000", "decimal", "n = 0 .. N"}) {
    EXPECT_NE(o.out.find(word), std::string::npos) << word;
  }
  // Every scheme and treatment of the names table, and every input's range.
  for (const SchemeName& n : scheme_names) EXPECT_NE(o.out.find(n.name), std::string::npos);
  for (const TreatmentName& n : treatment_names) EXPECT_NE(o.out.find(n.name), std::string::npos);
  // Every input the command line takes, by its option and with its range (a time of a row
  // is the Python module's alone).
  for (const ParamRange& r : param_ranges) {
    if (r.param == Param::t || r.param == Param::every) continue;
    EXPECT_NE(o.out.find("--" + std::string(r.option)), std::string::npos) << r.name;
    EXPECT_NE(o.out.find(std::string(r.what + 2)), std::string::npos) << r.name;
  }
  EXPECT_EQ(run_shell(folder, "ls -A").out, "");
}

TEST(SchemesCommandLine, RefusesAnUnknownNameWithEveryNameOfTheTable) {
  std::string schemes, treatments;
  for (const SchemeName& n : scheme_names)
    schemes += (schemes.empty() ? "" : ", ") + std::string(n.name);
  for (const TreatmentName& n : treatment_names) {
    treatments += (treatments.empty() ? "" : ", ") + std::string(n.name);
  }
  const struct {
    const char* args;
    std::string message;
  } cases[] = {{"--scheme verlet --bounce mirror --dt 0.1",
                "--scheme: unknown scheme 'verlet'; one of " + schemes},
               {"--scheme rk4 --bounce bounce --dt 0.1",
                "--bounce: unknown treatment 'bounce'; one of " + treatments}};
  for (const auto& c : cases) {
    const TempFolder folder;
    const auto o = run_shell(folder, quoted(SCHEMES_EXE) + " " + c.args);
    EXPECT_EQ(o.status, 2);
    EXPECT_EQ(o.err, "balldrop-schemes: " + c.message + "\n");
    EXPECT_EQ(run_shell(folder, "ls -A").out, "");
  }
}

TEST(SchemesCommandLine, RefusesTooLittleDragWithTheLeastCoefficientForTheBall) {
  // The program's ball: k = 0.6125 c_w 3 / (4 r 2700), and 1/k at most 1e7 m, so c_w at
  // least 2700 / (3 * 0.6125 * 1e7) = 1.469388e-4.
  const TempFolder folder;
  const auto o =
      run_shell(folder, quoted(SCHEMES_EXE) + " --scheme rk4 --bounce events --dt 0.1 --c-w 1e-5");
  EXPECT_EQ(o.status, 2);
  const std::string head = "balldrop-schemes: --c-w: 1e-5 is not a drag coefficient at least ";
  ASSERT_EQ(o.err.substr(0, head.size()), head) << o.err;
  EXPECT_NEAR(number(o.err.substr(head.size(), o.err.find(' ', head.size()) - head.size())),
              2700.0 / (3 * 0.6125 * 1e7), 1e-15);
  EXPECT_NE(o.err.find(" and at most 100 (below it, this ball in this air has a drag length "
                       "v_term^2/|g| above 10000000 m, where the exact trajectory loses its "
                       "accuracy)\n"),
            std::string::npos)
      << o.err;
}

// One run into a trajectory file, read back by its columns' names against the run's own
// doubles, and its summary line.
struct TrajectoryCase {
  const char* args;
  Scheme scheme;
  BounceTreatment treatment;
  BallParams params;
  TimeGrid grid;
  int steps;  // floor(T / dt): the file has a row for each of n = 0 .. steps
  const char* file;
  const char* dt_text;  // dt as the summary line shows it
};

void PrintTo(const TrajectoryCase& c, std::ostream* os) { *os << c.args; }

TimeGrid grid_of(double dt, double duration) {
  TimeGrid g;
  g.dt = dt;
  g.duration = duration;
  return g;
}

// The ball on Mars: g = -3.71 m/s^2, air of 0.020 kg/m^3.
BallParams on_mars() {
  BallParams p;
  p.g = -3.71;
  p.rho_air = 0.020;
  return p;
}

// A small light ball from 10 m: 2 cm, 84 kg/m^3, a table tennis ball's size and weight.
BallParams light_ball() {
  BallParams p;
  p.h0 = 10.0;
  p.r = 0.02;
  p.rho_ball = 84.0;
  return p;
}

class SchemesTrajectory : public ::testing::TestWithParam<TrajectoryCase> {};

TEST_P(SchemesTrajectory, WritesEveryRowInFullPrecision) {
  const TrajectoryCase& c = GetParam();
  const TempFolder folder;
  const auto o = run_shell(folder, quoted(SCHEMES_EXE) + " " + c.args);
  ASSERT_EQ(o.status, 0) << o.err;
  EXPECT_EQ(o.err, "");
  const Csv file = read_csv(read_file(folder.work() + "/" + c.file));
  ASSERT_EQ(file.rows, static_cast<std::size_t>(c.steps) + 1);
  EXPECT_EQ(file.names,
            (std::vector<std::string>{"t", "y", "v", "y_exact", "v_exact", "residual"}));

  const BallModel model = derive_model(c.params, c.grid);
  const ExactDrop drop(model, model.duration);
  const ExactTrajectory& exact = drop.trajectory();
  int rows = 0;
  const RunTotals totals =
      run_scheme(c.scheme, c.treatment, model, c.steps, [&](int n, const SchemeSample& s) {
        ++rows;
        const struct {
          const char* name;
          double value;
        } expected[] = {{"t", s.t},
                        {"y", s.y},
                        {"v", s.v},
                        {"y_exact", exact_at(exact, s.t).y},
                        {"v_exact", exact_at(exact, s.t_v).v},
                        {"residual", s.residual}};
        for (const auto& e : expected) {
          const std::string& field = file[e.name][static_cast<std::size_t>(n)];
          expect_same(number(field), e.value, "row " + std::to_string(n) + " " + e.name);
        }
      });
  EXPECT_EQ(rows, c.steps + 1);
  // The last row is the state at steps * dt.
  EXPECT_EQ(number(file["t"].back()), c.steps * c.grid.dt);
  // The summary: what was run and written, and the model's derived values as the trace
  // prints numbers (6 digits, %g).
  char derived[200];
  std::snprintf(derived, sizeof derived, "; m = %g kg, A = %g m^2, k = %g 1/m, v_term = %g m/s\n",
                model.m, model.A, model.k, model.v_term);
  // Then the error, read off the file's own columns: the largest |y - y_exact| at its first
  // row, and the last row's.
  double err_max = -1.0, t_max = 0.0, err_last = 0.0;
  for (std::size_t n = 0; n < file.rows; ++n) {
    const double err = std::fabs(number(file["y"][n]) - number(file["y_exact"][n]));
    if (err > err_max) {
      err_max = err;
      t_max = number(file["t"][n]);
    }
    err_last = err;
  }
  char errors[200];
  std::snprintf(errors, sizeof errors,
                "|y - y_exact|: largest %g m at t = %g s; at the last row, t = %g s, %g m\n",
                err_max, t_max, number(file["t"].back()), err_last);
  EXPECT_EQ(o.out, std::string(scheme_name(c.scheme)) + " " + treatment_name(c.treatment) +
                       ", dt = " + c.dt_text + " s: " + std::to_string(c.steps + 1) + " rows, " +
                       std::to_string(totals.evaluations) + " evaluations, in " + c.file + derived +
                       errors);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SchemesTrajectory,
    ::testing::Values(
        // The program's own scheme at its step: its rows are the trace's, and one more,
        // the state at 150 s.
        TrajectoryCase{"--scheme leapfrog --bounce mirror --dt 0.005", Scheme::leapfrog,
                       BounceTreatment::mirror, BallParams{}, grid_of(0.005, 150.0), 30000,
                       "trajectory.csv", "0.005"},
        TrajectoryCase{"--scheme=rk4 --bounce=events --dt=0.3 --until=100 --out=rk4.csv",
                       Scheme::rk4, BounceTreatment::events, BallParams{}, grid_of(0.3, 100.0), 333,
                       "rk4.csv", "0.3"},
        TrajectoryCase{"--out kdk.csv --dt 0.25 --bounce contact --scheme kdk_implicit",
                       Scheme::kdk_implicit, BounceTreatment::contact, BallParams{},
                       grid_of(0.25, 150.0), 600, "kdk.csv", "0.25"},
        // 0.3 / 0.1 is a rounding short of 3: three steps, four rows.
        TrajectoryCase{"--scheme euler --bounce mirror --dt 0.1 --until 0.3", Scheme::euler,
                       BounceTreatment::mirror, BallParams{}, grid_of(0.1, 0.3), 3,
                       "trajectory.csv", "0.1"},
        // Another planet, beyond the study's 150 s.
        TrajectoryCase{"--scheme rk4 --bounce events --dt 0.5 --g -3.71 --rho-air 0.020 "
                       "--until 400",
                       Scheme::rk4, BounceTreatment::events, on_mars(), grid_of(0.5, 400.0), 800,
                       "trajectory.csv", "0.5"},
        // A light ball that bounces 50 times in a minute.
        TrajectoryCase{"--scheme kdk_implicit --bounce events --dt 0.01 --h0 10 --r 0.02 "
                       "--rho-ball 84 --until 60",
                       Scheme::kdk_implicit, BounceTreatment::events, light_ball(),
                       grid_of(0.01, 60.0), 6000, "trajectory.csv", "0.01"}));

TEST(SchemesTrajectory, LeapfrogRowsAreThePrograms) {
  // y and v of each row, against the program's own run of the same steps.
  const TempFolder folder;
  ASSERT_EQ(run_shell(folder, quoted(SCHEMES_EXE) + " --scheme leapfrog --bounce mirror --dt 0.005")
                .status,
            0);
  const Csv file = read_csv(read_file(folder.work() + "/trajectory.csv"));
  const BallModel model = make_ball_model();
  SimState state = initial_state(model);
  // The program's rows, and one more: the state at 150 s.
  ASSERT_EQ(file.rows, static_cast<std::size_t>(step_count) + 1);
  simulate(state, model, step_count, [&](int ts, const SimState& s) {
    const std::size_t n = static_cast<std::size_t>(ts);
    ASSERT_EQ(number(file["y"][n]), s.y) << "row " << ts;
    ASSERT_EQ(number(file["v"][n]), s.v_y) << "row " << ts;
  });
}

// A study's file read by its columns' names: every number of row i against the study's
// doubles, and each order column against the orders of the file's own errors, the row
// before in the same ladder the coarser one (first_in_ladder: none, "nan").
struct Expected {
  const char* name;
  double value;
};

void expect_orders(const Csv& file, std::size_t i, bool first_in_ladder,
                   std::initializer_list<const char*> errors) {
  for (const char* e : errors) {
    const std::string order = std::string("order_") + e;
    if (first_in_ladder) {
      EXPECT_EQ(file[order][i], "nan") << "row " << i << " " << order;
    } else {
      EXPECT_EQ(number(file[order][i]), observed_order(number(file[e][i - 1]), number(file[e][i])))
          << "row " << i << " " << order;
    }
  }
}

TEST(SchemesStudy, WritesEveryColumnOfEveryRowInFullPrecision) {
  const TempFolder folder;
  const auto o = run_shell(folder, quoted(SCHEMES_EXE));
  ASSERT_EQ(o.status, 0) << o.err;
  EXPECT_EQ(o.err, "");
  const std::string text = read_file(folder.work() + "/schemes.csv");
  EXPECT_EQ(lines(text).at(0),
            "scheme,bounce,dt,steps,evaluations,err_y_40,order_err_y_40,err_y_150,"
            "order_err_y_150,err_y_max,t_err_y_max,t_contact,err_t_contact,residual_150,"
            "order_residual_150,trace_residual_150,tolerance,accepted,rejected");
  const Csv file = read_csv(text);
  ASSERT_EQ(file.rows, schemes_rows);
  // The file must carry the engine's doubles whole: compared with the study made in this
  // process. Their values are pinned by tests/reference/schemes_table.txt (6 digits) and
  // the schemes' states by the scheme digest.
  SchemeRow rows[schemes_rows];
  schemes_study(rows);
  for (std::size_t i = 0; i < schemes_rows; ++i) {
    const SchemeRow& r = rows[i];
    EXPECT_EQ(file["scheme"][i], scheme_name(r.scheme));
    EXPECT_EQ(file["bounce"][i], treatment_name(r.treatment));
    const Expected expected[] = {{"dt", r.dt},
                                 {"steps", static_cast<double>(r.steps)},
                                 {"evaluations", static_cast<double>(r.evaluations)},
                                 {"err_y_40", r.err_y_40},
                                 {"err_y_150", r.err_y_150},
                                 {"err_y_max", r.err_y_max},
                                 {"t_err_y_max", r.t_err_y_max},
                                 {"t_contact", r.t_contact},
                                 {"err_t_contact", r.err_t_contact},
                                 {"residual_150", r.residual_150},
                                 {"trace_residual_150", r.trace_residual_150},
                                 {"tolerance", r.tolerance},
                                 {"accepted", static_cast<double>(r.accepted)},
                                 {"rejected", static_cast<double>(r.rejected)}};
    for (const Expected& e : expected) {
      expect_same(number(file[e.name][i]), e.value, "row " + std::to_string(i) + " " + e.name);
    }
    const bool first =
        i == 0 || rows[i - 1].scheme != r.scheme || rows[i - 1].treatment != r.treatment;
    // A tolerance ladder has no orders.
    if (!adaptive_scheme(r.scheme)) {
      expect_orders(file, i, first, {"err_y_40", "err_y_150", "residual_150"});
    } else {
      for (const char* order : {"order_err_y_40", "order_err_y_150", "order_residual_150"}) {
        EXPECT_TRUE(std::isnan(number(file[order][i]))) << "row " << i << ' ' << order;
      }
    }
    EXPECT_EQ(std::isnan(r.trace_residual_150), r.scheme != Scheme::leapfrog);
    EXPECT_EQ(std::isnan(r.tolerance), !adaptive_scheme(r.scheme));
  }
}

TEST(RestitutionStudy, WritesItsFileWhenAskedAndTakesNoOtherOption) {
  const TempFolder folder;
  const auto o = run_shell(folder, quoted(SCHEMES_EXE) + " --restitution-study");
  ASSERT_EQ(o.status, 0) << o.err;
  const std::string text = read_file(folder.work() + "/restitution.csv");
  EXPECT_EQ(lines(text).at(0),
            "scheme,bounce,dt,tolerance,evaluations,t_rest,err_t_rest,order_err_t_rest,err_y_5,"
            "y_end");
  EXPECT_EQ(read_csv(text).rows, restitution_rows);
  EXPECT_NE(o.out.find("leapfrog mirror: left out"), std::string::npos);
  const auto refused = run_shell(folder, quoted(SCHEMES_EXE) + " --restitution-study --h0 5");
  EXPECT_EQ(refused.status, 2);
  EXPECT_NE(refused.err.find("--restitution-study takes no other option"), std::string::npos);
}

TEST(ConvergenceStudy, WritesEveryColumnOfEveryRowInFullPrecision) {
  const TempFolder folder;
  const auto o = run_shell(folder, quoted(CONVERGENCE_EXE));
  ASSERT_EQ(o.status, 0) << o.err;
  EXPECT_EQ(o.err, "");
  const std::string text = read_file(folder.work() + "/convergence.csv");
  EXPECT_EQ(lines(text).at(0),
            "dt,steps,err_y_40,order_err_y_40,err_y_max,t_err_y_max,order_err_y_max,"
            "err_nodrag_40,order_err_nodrag_40,residual_40,order_residual_40");
  const Csv file = read_csv(text);
  ASSERT_EQ(file.rows, convergence_rows);
  // The table: a title, the column names, a row per dt.
  ASSERT_EQ(lines(o.out).size(), 2 + convergence_rows);
  for (std::size_t i = 0; i < convergence_rows; ++i) {
    const ConvergenceRow r = convergence_row(halving_dts[i]);
    const Expected expected[] = {{"dt", r.dt},
                                 {"steps", static_cast<double>(r.steps)},
                                 {"err_y_40", r.err_y_40},
                                 {"err_y_max", r.err_y_max},
                                 {"t_err_y_max", r.t_err_y_max},
                                 {"err_nodrag_40", r.err_nodrag_40},
                                 {"residual_40", r.residual_40}};
    for (const Expected& e : expected) {
      expect_same(number(file[e.name][i]), e.value, "row " + std::to_string(i) + " " + e.name);
    }
    expect_orders(file, i, i == 0, {"err_y_40", "err_y_max", "err_nodrag_40", "residual_40"});
  }
}

#ifdef STUDY_TABLES_PINNED
// The tables whole, on the build where they were pinned (x86-64 Linux). The README quotes
// the same files, and CI checks that it does.
TEST(StudyTables, AreThePinnedOnes) {
  const struct {
    const char* exe;
    const char* args;
    const char* pin;
  } programs[] = {{CONVERGENCE_EXE, "", "/convergence_table.txt"},
                  {SCHEMES_EXE, "", "/schemes_table.txt"},
                  {SCHEMES_EXE, " --restitution-study", "/restitution_table.txt"}};
  for (const auto& p : programs) {
    const TempFolder folder;
    const auto o = run_shell(folder, quoted(p.exe) + p.args);
    EXPECT_EQ(o.status, 0);
    EXPECT_EQ(o.out, read_file(std::string(STUDY_TABLES_PINNED) + p.pin)) << p.exe;
  }
}
#endif

// A study program's writes that fail, as shell text run in the working folder, EXE the
// program: the status, the messages, and whether the table reached ../table.txt whole.
struct StudyFailure {
  const char* name;
  const char* exe;
  const char* command;
  const char* err;
  bool table_whole;
};

void PrintTo(const StudyFailure& c, std::ostream* os) { *os << c.name; }

class StudyWrite : public ::testing::TestWithParam<StudyFailure> {};

TEST_P(StudyWrite, FailureIsReportedAsTheProgramDoes) {
  const StudyFailure& c = GetParam();
  const TempFolder folder;
  std::string command = c.command;
  command.replace(command.find("EXE"), 3, quoted(c.exe));
  const auto o = run_shell(folder, command);
  EXPECT_EQ(o.status, 255);  // -1, not a signal's 141
  EXPECT_EQ(o.err, c.err);
  const std::string table = read_file(folder.base() + "/table.txt");
  if (c.table_whole) {
    const TempFolder clean;
    EXPECT_EQ(table, run_shell(clean, quoted(c.exe)).out);
  }
}

// The messages name the program, the file and the cause, the system's text for errno:
// EISDIR for a folder in the file's place, ENOSPC for /dev/full, EPIPE for a pipe whose
// reader has gone.
#define CONVERGENCE_SAYS "balldrop-convergence: "
#define SCHEMES_SAYS "balldrop-schemes: "
#define FOLDER ": Is a directory\n"
#define FULL ": No space left on device\n"
#define PIPE_GONE ": Broken pipe\n"
// A pipe whose reader has gone before the first line.
#define CLOSED_PIPE "mkfifo pipe; { exec 4<pipe; exec 4<&-; } & exec 3>pipe; wait; rm pipe; "

INSTANTIATE_TEST_SUITE_P(
    Cases, StudyWrite,
    ::testing::Values(
        StudyFailure{"ConvergenceFolder", CONVERGENCE_EXE,
                     "mkdir convergence.csv && EXE >../table.txt",
                     CONVERGENCE_SAYS "cannot create convergence.csv" FOLDER, true},
        StudyFailure{"ConvergenceFullDisk", CONVERGENCE_EXE,
                     "ln -s /dev/full convergence.csv && EXE >../table.txt",
                     CONVERGENCE_SAYS "cannot write convergence.csv" FULL, true},
        StudyFailure{"ConvergenceFullConsole", CONVERGENCE_EXE, "EXE >/dev/full",
                     CONVERGENCE_SAYS "cannot write standard output" FULL, false},
        StudyFailure{"ConvergenceClosedPipe", CONVERGENCE_EXE, CLOSED_PIPE "EXE >&3",
                     CONVERGENCE_SAYS "cannot write standard output" PIPE_GONE, false},
        StudyFailure{"SchemesFolder", SCHEMES_EXE, "mkdir schemes.csv && EXE >../table.txt",
                     SCHEMES_SAYS "cannot create schemes.csv" FOLDER, true},
        // The table was lost too: both are said.
        StudyFailure{"ConvergenceFolderAndFullConsole", CONVERGENCE_EXE,
                     "mkdir convergence.csv && EXE >/dev/full",
                     CONVERGENCE_SAYS "cannot create convergence.csv" FOLDER CONVERGENCE_SAYS
                                      "cannot write standard output" FULL,
                     false},
        StudyFailure{"SchemesFullDisk", SCHEMES_EXE,
                     "ln -s /dev/full schemes.csv && EXE >../table.txt",
                     SCHEMES_SAYS "cannot write schemes.csv" FULL, true},
        StudyFailure{"SchemesFullConsole", SCHEMES_EXE, "EXE >/dev/full",
                     SCHEMES_SAYS "cannot write standard output" FULL, false},
        StudyFailure{"SchemesClosedPipe", SCHEMES_EXE, CLOSED_PIPE "EXE >&3",
                     SCHEMES_SAYS "cannot write standard output" PIPE_GONE, false},
        StudyFailure{"TrajectoryFolder", SCHEMES_EXE,
                     "mkdir trajectory.csv && EXE --scheme rk4 --bounce events --dt 0.1",
                     SCHEMES_SAYS "cannot create trajectory.csv" FOLDER, false},
        // A file that could not be written whole is not announced.
        StudyFailure{"TrajectoryFullDisk", SCHEMES_EXE,
                     "ln -s /dev/full t.csv && EXE --scheme rk4 --bounce events --dt 0.1 --out "
                     "t.csv",
                     SCHEMES_SAYS "cannot write t.csv" FULL, false},
        StudyFailure{"TrajectoryFullConsole", SCHEMES_EXE,
                     "EXE --scheme rk4 --bounce events --dt 0.1 >/dev/full",
                     SCHEMES_SAYS "cannot write standard output" FULL, false},
        StudyFailure{"TrajectoryToAFullConsole", SCHEMES_EXE,
                     "EXE --scheme rk4 --bounce events --dt 0.1 --out - >/dev/full",
                     SCHEMES_SAYS "cannot write standard output" FULL, false},
        StudyFailure{"TrajectoryIntoTheFolder", SCHEMES_EXE,
                     "EXE --scheme rk4 --bounce events --dt 0.1 --out .",
                     SCHEMES_SAYS "cannot create ." FOLDER, false},
        StudyFailure{"TrajectoryIntoNoFolder", SCHEMES_EXE,
                     "EXE --scheme rk4 --bounce events --dt 0.1 --out /nonexistent/x.csv",
                     SCHEMES_SAYS "cannot create /nonexistent/x.csv: No such file or directory\n",
                     false},
        // A name longer than the system takes, echoed cut to 40 characters.
        StudyFailure{"TrajectoryNameTooLong", SCHEMES_EXE,
                     "EXE --scheme rk4 --bounce events --dt 0.1 --out $(printf 'x%.0s' $(seq 300))",
                     SCHEMES_SAYS "cannot create xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx...: File "
                                  "name too long\n",
                     false},
        StudyFailure{"HelpClosedPipe", SCHEMES_EXE, CLOSED_PIPE "EXE --help >&3",
                     SCHEMES_SAYS "cannot write standard output" PIPE_GONE, false}),
    [](const ::testing::TestParamInfo<StudyFailure>& info) { return info.param.name; });

TEST(StudyWrite, AFileNotWrittenWholeIsNotAnnounced) {
  const TempFolder folder;
  const auto o = run_shell(folder, "ln -s /dev/full t.csv && " + quoted(SCHEMES_EXE) +
                                       " --scheme rk4 --bounce events --dt 0.1 --out t.csv");
  EXPECT_EQ(o.status, 255);
  EXPECT_EQ(o.out, "");
}

// The command lines that run nothing: the usage, the version, and what they refuse.
struct NothingRun {
  const char* name;
  const char* exe;
  const char* args;
  int status;
  const char* out_starts;  // standard output starts with this
  const char* err;         // standard error, whole
};

void PrintTo(const NothingRun& c, std::ostream* os) { *os << c.name; }

class RunsNothing : public ::testing::TestWithParam<NothingRun> {};

TEST_P(RunsNothing, AndWritesNoFile) {
  const NothingRun& c = GetParam();
  const TempFolder folder;
  const auto o = run_shell(folder, quoted(c.exe) + " " + c.args);
  EXPECT_EQ(o.status, c.status);
  EXPECT_EQ(o.out.substr(0, std::string(c.out_starts).size()), c.out_starts) << o.out;
  EXPECT_EQ(o.err, c.err);
  EXPECT_EQ(run_shell(folder, "ls -A").out, "") << "files written";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RunsNothing,
    ::testing::Values(
        NothingRun{"ConvergenceHelp", CONVERGENCE_EXE, "--help", 0,
                   "Usage: balldrop-convergence [--help | --version]\n", ""},
        NothingRun{"ConvergenceShortHelp", CONVERGENCE_EXE, "-h", 0, "Usage: balldrop-convergence",
                   ""},
        NothingRun{"ConvergenceVersion", CONVERGENCE_EXE, "--version", 0,
                   "balldrop-convergence " BALLDROP_VERSION "\n", ""},
        NothingRun{"ConvergenceUnknown", CONVERGENCE_EXE, "--dt 0.1", 2, "",
                   "balldrop-convergence: unknown option '--dt'; the options are --help and "
                   "--version\n"},
        NothingRun{"ConvergenceTwoOptions", CONVERGENCE_EXE, "--help --version", 2, "",
                   "balldrop-convergence: one option at most; the options are --help and "
                   "--version\n"},
        NothingRun{"ConvergenceArgument", CONVERGENCE_EXE, "study", 2, "",
                   "balldrop-convergence: unknown option 'study'; the options are --help and "
                   "--version\n"},
        NothingRun{"SchemesVersion", SCHEMES_EXE, "--version", 0,
                   "balldrop-schemes " BALLDROP_VERSION "\n", ""},
        NothingRun{"SchemesShortHelp", SCHEMES_EXE, "-h", 0, "Usage: balldrop-schemes\n", ""},
        // A long value comes back cut to 40 characters.
        NothingRun{"LongValue", SCHEMES_EXE,
                   "--scheme rk4 --bounce events --dt "
                   "0.000000000000000000000000000000000000000000000000000000000000000000001",
                   2, "",
                   "balldrop-schemes: --dt: 0.00000000000000000000000000000000000... s makes "
                   "more than 10000000 steps in the duration (150 s): at least 1.5e-05 s\n"},
        // One step past the bound: 100 s in steps of 0.0000099999 s is 10000100 steps.
        NothingRun{"OneStepPastTheBound", SCHEMES_EXE,
                   "--scheme euler --bounce mirror --dt 0.0000099999 --until 100", 2, "",
                   "balldrop-schemes: --dt: 0.0000099999 s makes more than 10000000 steps in the "
                   "duration (100 s): at least 1e-05 s\n"},
        // An "=" inside a value belongs to the value.
        NothingRun{"EqualsInAValue", SCHEMES_EXE,
                   "--scheme rk4 --bounce events --dt 0.1 --until=1=2", 2, "",
                   "balldrop-schemes: --until: '1=2' is not a decimal number\n"}),
    [](const ::testing::TestParamInfo<NothingRun>& info) { return info.param.name; });

TEST(SchemesTrajectory, RunsExactlyTheMostStepsItAllows) {
  // 100 s in steps of 10 us: 10 000 000 steps, the bound itself, 10 000 001 rows (to
  // /dev/null, written in place: the file would be 1.1 GB).
  const TempFolder folder;
  const auto o = run_shell(folder, quoted(SCHEMES_EXE) +
                                       " --scheme euler --bounce mirror --dt 0.00001 "
                                       "--until 100 --out /dev/null");
  ASSERT_EQ(o.status, 0) << o.err;
  EXPECT_EQ(o.out.substr(0, 60), "euler mirror, dt = 1e-05 s: 10000001 rows, 10000000 evaluati");
}

TEST(SchemesTrajectory, AnElasticRestitutionIsTheDefaultBitForBit) {
  // --restitution 1 is the elastic bounce every pin was made with: the same bytes as no
  // option at all, for a located contact, the mirror, the dense treatment and a pair.
  const TempFolder folder;
  for (const std::string run : {"--scheme rk4 --bounce events --dt 0.7",
                                "--scheme euler --bounce mirror --dt 0.05 --h0 10 --until 30",
                                "--scheme rk4 --bounce dense --dt 0.3",
                                "--scheme dopri5 --bounce dense --rtol 1e-7 --atol 1e-9"}) {
    const auto elastic = run_shell(folder, quoted(SCHEMES_EXE) + " " + run + " --out -");
    const auto given =
        run_shell(folder, quoted(SCHEMES_EXE) + " " + run + " --restitution 1 --out -");
    ASSERT_EQ(elastic.status, 0) << run;
    ASSERT_EQ(given.status, 0) << run;
    EXPECT_EQ(given.out, elastic.out) << run;
    EXPECT_GT(elastic.out.size(), 1000u) << run;
  }
}

TEST(SchemesTrajectory, GoesToStandardOutputWithOutDash) {
  // The same bytes as the file, and the summary on standard error after them.
  const TempFolder folder;
  const std::string run = quoted(SCHEMES_EXE) + " --scheme kdk_implicit --bounce events --dt 0.5";
  const auto to_file = run_shell(folder, run + " --out f.csv");
  ASSERT_EQ(to_file.status, 0);
  const auto to_stdout = run_shell(folder, run + " --out -");
  ASSERT_EQ(to_stdout.status, 0) << to_stdout.err;
  EXPECT_EQ(to_stdout.out, read_file(folder.work() + "/f.csv"));
  EXPECT_EQ(
      to_stdout.err,
      std::string(to_file.out).replace(to_file.out.find("in f.csv"), 8, "in standard output"));
  EXPECT_EQ(run_shell(folder, "ls -A").out, "f.csv\n");
}

// The old file survives a failed run. Each case writes old text into the file first, then
// runs the program in the shell text given (RUN its command line), and checks the files.
struct KeepCase {
  const char* name;
  const char* file;
  const char* run;   // with RUN for the program and its arguments
  const char* args;  // the program's arguments
  int status;
  bool replaced;        // the file holds the new output (else still the old text)
  const char* listing;  // ls -A afterwards: no temporary left behind
};

void PrintTo(const KeepCase& c, std::ostream* os) { *os << c.name; }

class KeepsTheLastGoodFile : public ::testing::TestWithParam<KeepCase> {};

TEST_P(KeepsTheLastGoodFile, UnlessTheNewOneIsWhole) {
  const KeepCase& c = GetParam();
  const TempFolder folder;
  std::string run = c.run;
  run.replace(run.find("RUN"), 3, quoted(SCHEMES_EXE) + " " + c.args);
  const auto o = run_shell(folder, std::string("printf 'old\\n' > ") + c.file + " && " + run);
  EXPECT_EQ(o.status, c.status) << o.err;
  const std::string content = read_file(folder.work() + "/" + c.file);
  if (c.replaced) {
    EXPECT_NE(content, "old\n");
    EXPECT_GT(content.size(), 1000u);
  } else {
    EXPECT_EQ(content, "old\n");
  }
  EXPECT_EQ(run_shell(folder, "ls -A").out, c.listing);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, KeepsTheLastGoodFile,
    ::testing::Values(
        // The study cut by the file size limit (4 KiB of its 9.4 KB): the old file stays.
        KeepCase{"StudyUnderAFileSizeLimit", "schemes.csv", "(ulimit -f 4; RUN >/dev/null)", "",
                 255, false, "schemes.csv\n"},
        KeepCase{"RunUnderAFileSizeLimit", "trajectory.csv", "(ulimit -f 4; RUN)",
                 "--scheme rk4 --bounce events --dt 0.1", 255, false, "trajectory.csv\n"},
        // A whole run replaces it.
        KeepCase{"StudyWhole", "schemes.csv", "RUN >/dev/null", "", 0, true, "schemes.csv\n"},
        KeepCase{"RunWhole", "r.csv", "RUN >/dev/null",
                 "--scheme rk4 --bounce events --dt 0.1 --out r.csv", 0, true, "r.csv\n"}),
    [](const ::testing::TestParamInfo<KeepCase>& info) { return info.param.name; });

TEST(StudyFiles, KeepTheReplacedFilesModeAndWriteThroughALink) {
  const TempFolder folder;
  const auto o = run_shell(folder,
                           "printf 'old\\n' > real.csv && chmod 640 real.csv && "
                           "ln -s real.csv schemes.csv && " +
                               quoted(SCHEMES_EXE) +
                               " >/dev/null && stat -c '%a %F' real.csv schemes.csv && "
                               "umask 022 && " +
                               quoted(SCHEMES_EXE) +
                               " --scheme euler --bounce mirror --dt 1 --out new.csv >/dev/null "
                               "&& stat -c '%a' new.csv && ls -A");
  ASSERT_EQ(o.status, 0) << o.err;
  EXPECT_EQ(o.out, "640 regular file\n777 symbolic link\n644\nnew.csv\nreal.csv\nschemes.csv\n");
  EXPECT_GT(read_file(folder.work() + "/real.csv").size(), 1000u);
}

// The significant digits of a number's text: its mantissa's digits without the zeros
// that lead or trail ("0.00025" and "2.5e-4" both have 2, "30000" has 1).
int significant_digits(const std::string& text) {
  std::string digits;
  for (char c : text.substr(0, text.find_first_of("eE"))) {
    if (c >= '0' && c <= '9') digits += c;
  }
  const std::size_t first = digits.find_first_not_of('0');
  if (first == std::string::npos) return 1;  // zero
  return static_cast<int>(digits.find_last_not_of('0') - first + 1);
}

// The fewest significant digits that read back as v, by printf's %.*g.
int fewest_digits(double v) {
  for (int p = 1; p < 17; ++p) {
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.*g", p, v);
    if (std::strtod(buf, nullptr) == v) return p;
  }
  return 17;
}

TEST(StudyFiles, EveryNumberIsTheShortestTextOfItsDouble) {
  // Checked against printf, not the programs' own to_chars: each field reads back whole
  // and has no more significant digits than the fewest that read back as its double.
  const TempFolder folder;
  ASSERT_EQ(run_shell(folder, quoted(SCHEMES_EXE) + " >/dev/null && " + quoted(SCHEMES_EXE) +
                                  " --scheme rk4 --bounce events --dt 0.7 >/dev/null && " +
                                  quoted(CONVERGENCE_EXE) + " >/dev/null")
                .status,
            0);
  for (const char* name : {"schemes.csv", "trajectory.csv", "convergence.csv"}) {
    const Csv file = read_csv(read_file(folder.work() + "/" + name));
    int checked = 0;
    for (const auto& [column, fields] : file.columns) {
      for (const std::string& f : fields) {
        if (f == "nan" || column == "scheme" || column == "bounce") continue;
        const double v = number(f);
        ASSERT_FALSE(std::isnan(v)) << name << " " << column << ": '" << f << "'";
        EXPECT_EQ(significant_digits(f), fewest_digits(v)) << name << " " << column << ": " << f;
        ++checked;
      }
    }
    EXPECT_GT(checked, 50) << name;
  }
}

// Both programs' usage, whole, as pinned: the usage is built from the names and ranges of
// sim/, and a change there shows here.
TEST(StudyPrograms, HelpIsThePinnedText) {
  const struct {
    const char* exe;
    const char* pin;
  } programs[] = {{SCHEMES_EXE, "/schemes_help.txt"}, {CONVERGENCE_EXE, "/convergence_help.txt"}};
  for (const auto& p : programs) {
    const TempFolder folder;
    const auto o = run_shell(folder, quoted(p.exe) + " --help");
    EXPECT_EQ(o.status, 0);
    EXPECT_EQ(o.out, read_file(std::string(REFERENCE_SOURCE) + p.pin)) << p.exe;
  }
}

#ifdef STUDY_TABLES_PINNED
// A few one-run files, every column at full precision, against their pinned SHA-256
// (pinned on x86-64 Linux; the page's engine under node is held to the same files,
// web/tests/check_engine.mjs).
TEST(StudyFiles, OneRunFilesAreThePinnedOnes) {
  std::istringstream pins(read_file(std::string(STUDY_TABLES_PINNED) + "/runs.txt"));
  int runs = 0;
  for (std::string line; std::getline(pins, line);) {
    const std::string digest = line.substr(0, 64), args = line.substr(66);
    const TempFolder folder;
    const auto o =
        run_shell(folder, quoted(SCHEMES_EXE) + " " + args + " --out - 2>/dev/null | sha256sum");
    EXPECT_EQ(o.out.substr(0, 64), digest) << args;
    ++runs;
  }
  EXPECT_EQ(runs, 9);
}
#endif

TEST(StudyFiles, ReplaceAStaleLongerFile) {
  // 1 MB of stale text, longer than either file: nothing of it may remain.
  const struct {
    const char* exe;
    const char* file;
  } programs[] = {{CONVERGENCE_EXE, "convergence.csv"}, {SCHEMES_EXE, "schemes.csv"}};
  for (const auto& p : programs) {
    const TempFolder stale, clean;
    const std::string file = p.file;
    const auto o = run_shell(stale, "head -c 1000000 /dev/zero | tr '\\0' x > " + file + " && " +
                                        quoted(p.exe) + " >/dev/null");
    ASSERT_EQ(o.status, 0) << o.err;
    ASSERT_EQ(run_shell(clean, quoted(p.exe) + " >/dev/null").status, 0);
    EXPECT_EQ(read_file(stale.work() + "/" + file), read_file(clean.work() + "/" + file)) << file;
  }
}

}  // namespace
}  // namespace balldrop
