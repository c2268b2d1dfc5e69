// SPDX-License-Identifier: MIT
// The study programs end to end: balldrop-schemes' command line and files, both studies'
// tables against their pins, every column of their files, and their failing writes.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "app/convergence.h"
#include "app/schemes.h"
#include "shell_run.h"
#include "sim/ball_model.h"
#include "sim/exact_trajectory.h"
#include "sim/time_step.h"

namespace balldrop {
namespace {

using test_shell::fields;
using test_shell::lines;
using test_shell::read_file;
using test_shell::run_shell;
using test_shell::TempFolder;

// A field as the double it reads back as; "nan" for none.
double number(const std::string& field) {
  char* end = nullptr;
  const double v = std::strtod(field.c_str(), &end);
  EXPECT_TRUE(!field.empty() && *end == '\0') << "'" << field << "'";
  return v;
}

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
        BadCommandLine{"UnknownScheme", "--scheme verlet --bounce mirror --dt 0.1",
                       "--scheme: unknown scheme 'verlet'; one of leapfrog, euler, "
                       "kdk_implicit, rk4"},
        BadCommandLine{"UnknownTreatment", "--scheme rk4 --bounce bounce --dt 0.1",
                       "--bounce: unknown treatment 'bounce'; one of mirror, contact, events"},
        BadCommandLine{"LeapfrogLocated", "--scheme leapfrog --bounce contact --dt 0.1",
                       "--bounce: leapfrog runs with mirror only (its velocity is half a step "
                       "behind its height)"},
        BadCommandLine{"MissingDt", "--scheme rk4 --bounce events",
                       "--scheme, --bounce and --dt go together: --dt is missing"},
        BadCommandLine{"OnlyUntil", "--until 10",
                       "--scheme, --bounce and --dt go together: --scheme is missing"},
        BadCommandLine{"MissingValue", "--scheme rk4 --bounce events --dt", "--dt needs a value"},
        BadCommandLine{"NotANumber", "--scheme rk4 --bounce events --dt 0.1s",
                       "--dt: '0.1s' is not a number"},
        BadCommandLine{"EmptyNumber",
                       "--scheme rk4 --bounce events --dt=", "--dt: '' is not a number"},
        BadCommandLine{"ZeroDt", "--scheme rk4 --bounce events --dt 0",
                       "--dt: 0 is not a time step above 0 and at most the duration (150 s)"},
        BadCommandLine{"NegativeDt", "--scheme rk4 --bounce events --dt -0.1",
                       "--dt: -0.1 is not a time step above 0 and at most the duration (150 s)"},
        BadCommandLine{"NanDt", "--scheme rk4 --bounce events --dt nan",
                       "--dt: nan is not a time step above 0 and at most the duration (150 s)"},
        BadCommandLine{"InfiniteDt", "--scheme rk4 --bounce events --dt inf",
                       "--dt: inf is not a time step above 0 and at most the duration (150 s)"},
        BadCommandLine{"DtAboveUntil", "--scheme rk4 --bounce events --dt 2 --until 1",
                       "--dt: 2 is not a time step above 0 and at most the duration (1 s)"},
        BadCommandLine{"TooManySteps", "--scheme euler --bounce mirror --dt 1e-6",
                       "--dt: 1e-6 s makes too many steps; at most 10000000"},
        BadCommandLine{"UntilBeyond150", "--scheme rk4 --bounce events --dt 0.1 --until 151",
                       "--until: 151 is not a duration above 0 and at most 150 s"},
        BadCommandLine{"UntilZero", "--scheme rk4 --bounce events --dt 0.1 --until=0",
                       "--until: 0 is not a duration above 0 and at most 150 s"},
        BadCommandLine{"UntilNan", "--scheme rk4 --bounce events --dt 0.1 --until nan",
                       "--until: nan is not a duration above 0 and at most 150 s"},
        BadCommandLine{"UntilWord", "--scheme rk4 --bounce events --dt 0.1 --until long",
                       "--until: 'long' is not a number"},
        BadCommandLine{"EmptyOut", "--scheme rk4 --bounce events --dt 0.1 --out=",
                       "--out: the file name is empty"},
        BadCommandLine{"Twice", "--scheme rk4 --scheme euler --bounce events --dt 0.1",
                       "--scheme is given twice"},
        BadCommandLine{"UnknownOption", "--scheme rk4 --bounce events --dt 0.1 --verbose",
                       "unknown option '--verbose'; the options are --scheme, --bounce, --dt, "
                       "--until, --out and --help"},
        BadCommandLine{"Argument", "study",
                       "unknown option 'study'; the options are --scheme, --bounce, --dt, "
                       "--until, --out and --help"}),
    [](const ::testing::TestParamInfo<BadCommandLine>& info) { return info.param.name; });

TEST(SchemesProgram, HelpExplainsEveryOptionAndColumn) {
  const TempFolder folder;
  const auto o = run_shell(folder, quoted(SCHEMES_EXE) + " --help");
  EXPECT_EQ(o.status, 0);
  EXPECT_EQ(o.err, "");
  for (const char* word : {"--scheme", "--bounce", "--dt", "--until", "--out", "leapfrog", "euler",
                           "kdk_implicit", "rk4", "mirror", "contact", "events", "y_exact",
                           "v_exact", "residual", "trajectory.csv", "schemes.csv"}) {
    EXPECT_NE(o.out.find(word), std::string::npos) << word;
  }
  EXPECT_EQ(run_shell(folder, "ls -A").out, "");
}

// One run into a trajectory file, read back against the run's own doubles.
struct TrajectoryCase {
  const char* args;
  Scheme scheme;
  BounceTreatment treatment;
  double dt;
  int rows;  // floor(T / dt)
  const char* file;
};

void PrintTo(const TrajectoryCase& c, std::ostream* os) { *os << c.args; }

class SchemesTrajectory : public ::testing::TestWithParam<TrajectoryCase> {};

TEST_P(SchemesTrajectory, WritesEveryRowInFullPrecision) {
  const TrajectoryCase& c = GetParam();
  const TempFolder folder;
  const auto o = run_shell(folder, quoted(SCHEMES_EXE) + " " + c.args);
  ASSERT_EQ(o.status, 0) << o.err;
  EXPECT_EQ(o.err, "");
  const std::vector<std::string> file = lines(read_file(folder.work() + "/" + c.file));
  ASSERT_EQ(file.size(), static_cast<std::size_t>(c.rows) + 1);
  EXPECT_EQ(file[0], "t,y,v,y_exact,v_exact,residual");

  BallModel model = make_ball_model();
  model.dt = c.dt;
  const ExactTrajectory exact = exact_trajectory(model, 150.0);
  const RunTotals totals =
      run_scheme(c.scheme, c.treatment, model, c.rows, [&](int n, const SchemeSample& s) {
        const std::vector<std::string> f = fields(file[n + 1]);
        ASSERT_EQ(f.size(), 6u) << file[n + 1];
        const double expected[] = {
            s.t, s.y, s.v, exact_at(exact, s.t).y, exact_at(exact, s.t_v).v, s.residual};
        for (int k = 0; k < 6; ++k) {
          expect_same(number(f[k]), expected[k], "row " + std::to_string(n) + " column " + f[k]);
        }
      });
  EXPECT_NE(o.out.find(std::to_string(c.rows) + " rows, " + std::to_string(totals.evaluations) +
                       " evaluations, in " + c.file),
            std::string::npos)
      << o.out;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SchemesTrajectory,
    ::testing::Values(
        // The program's own scheme at its step: its rows are the trace's.
        TrajectoryCase{"--scheme leapfrog --bounce mirror --dt 0.005", Scheme::leapfrog,
                       BounceTreatment::mirror, 0.005, 30000, "trajectory.csv"},
        TrajectoryCase{"--scheme=rk4 --bounce=events --dt=0.3 --until=100 --out=rk4.csv",
                       Scheme::rk4, BounceTreatment::events, 0.3, 333, "rk4.csv"},
        TrajectoryCase{"--out kdk.csv --dt 0.25 --bounce contact --scheme kdk_implicit",
                       Scheme::kdk_implicit, BounceTreatment::contact, 0.25, 600, "kdk.csv"},
        TrajectoryCase{"--scheme euler --bounce mirror --dt 0.1 --until 0.3", Scheme::euler,
                       BounceTreatment::mirror, 0.1, 3, "trajectory.csv"}));

TEST(SchemesTrajectory, LeapfrogRowsAreThePrograms) {
  // y and v of each row, against the program's own run of the same steps.
  const TempFolder folder;
  ASSERT_EQ(run_shell(folder, quoted(SCHEMES_EXE) + " --scheme leapfrog --bounce mirror --dt 0.005")
                .status,
            0);
  const std::vector<std::string> file = lines(read_file(folder.work() + "/trajectory.csv"));
  const BallModel model = make_ball_model();
  SimState state = initial_state(model);
  ASSERT_EQ(file.size(), static_cast<std::size_t>(step_count) + 1);
  simulate(state, model, step_count, [&](int ts, const SimState& s) {
    const std::vector<std::string> f = fields(file[ts + 1]);
    ASSERT_EQ(number(f[1]), s.y) << "row " << ts;
    ASSERT_EQ(number(f[2]), s.v_y) << "row " << ts;
  });
}

TEST(SchemesStudy, WritesEveryColumnOfEveryRowInFullPrecision) {
  const TempFolder folder;
  const auto o = run_shell(folder, quoted(SCHEMES_EXE));
  ASSERT_EQ(o.status, 0) << o.err;
  EXPECT_EQ(o.err, "");
  const std::vector<std::string> file = lines(read_file(folder.work() + "/schemes.csv"));
  ASSERT_EQ(file.size(), 1 + schemes_rows);
  EXPECT_EQ(file[0],
            "scheme,bounce,dt,steps,evaluations,err_y_40,order_err_y_40,err_y_150,"
            "order_err_y_150,err_y_max,t_err_y_max,t_contact,err_t_contact,residual_150,"
            "order_residual_150,trace_residual_150");
  SchemeRow rows[schemes_rows];
  schemes_study(rows);
  for (std::size_t i = 0; i < schemes_rows; ++i) {
    const SchemeRow& r = rows[i];
    const std::vector<std::string> f = fields(file[i + 1]);
    ASSERT_EQ(f.size(), 16u) << file[i + 1];
    EXPECT_EQ(f[0], scheme_name(r.scheme));
    EXPECT_EQ(f[1], treatment_name(r.treatment));
    // The coarser row of the same scheme and treatment, for the orders.
    const bool first =
        i == 0 || rows[i - 1].scheme != r.scheme || rows[i - 1].treatment != r.treatment;
    auto order = [&](double SchemeRow::*e) {
      return first ? std::nan("") : observed_order(rows[i - 1].*e, r.*e);
    };
    const double expected[] = {r.dt,
                               static_cast<double>(r.steps),
                               static_cast<double>(r.evaluations),
                               r.err_y_40,
                               order(&SchemeRow::err_y_40),
                               r.err_y_150,
                               order(&SchemeRow::err_y_150),
                               r.err_y_max,
                               r.t_err_y_max,
                               r.t_contact,
                               r.err_t_contact,
                               r.residual_150,
                               order(&SchemeRow::residual_150),
                               r.trace_residual_150};
    for (int k = 0; k < 14; ++k) {
      expect_same(number(f[k + 2]), expected[k], file[i + 1] + ", field " + std::to_string(k + 2));
    }
    EXPECT_EQ(std::isnan(r.trace_residual_150), r.scheme != Scheme::leapfrog);
  }
}

TEST(ConvergenceStudy, WritesEveryColumnOfEveryRowInFullPrecision) {
  const TempFolder folder;
  const auto o = run_shell(folder, quoted(CONVERGENCE_EXE));
  ASSERT_EQ(o.status, 0) << o.err;
  const std::vector<std::string> file = lines(read_file(folder.work() + "/convergence.csv"));
  ASSERT_EQ(file.size(), 1 + study_rows);
  for (std::size_t i = 0; i < study_rows; ++i) {
    const StudyRow r = study_row(study_dts[i]);
    const StudyRow* c = nullptr;
    StudyRow coarse{};
    if (i > 0) {
      coarse = study_row(study_dts[i - 1]);
      c = &coarse;
    }
    auto order = [&](double StudyRow::*e) {
      return c ? observed_order(c->*e, r.*e) : std::nan("");
    };
    const double expected[] = {r.dt,
                               static_cast<double>(r.steps),
                               r.err_y_40,
                               order(&StudyRow::err_y_40),
                               r.err_y_max,
                               r.t_err_y_max,
                               order(&StudyRow::err_y_max),
                               r.err_nodrag_40,
                               order(&StudyRow::err_nodrag_40),
                               r.residual_40,
                               order(&StudyRow::residual_40)};
    const std::vector<std::string> f = fields(file[i + 1]);
    ASSERT_EQ(f.size(), 11u) << file[i + 1];
    for (int k = 0; k < 11; ++k) {
      expect_same(number(f[k]), expected[k], file[i + 1] + ", field " + std::to_string(k));
    }
  }
}

#ifdef STUDY_TABLES_PINNED
// The tables whole, on the build where they were pinned (x86-64 with glibc's log, cosh,
// tan: the exact trajectory's last digits come from the C library). The README quotes the
// same files, and CI checks that it does.
TEST(StudyTables, AreThePinnedOnes) {
  const struct {
    const char* exe;
    const char* pin;
  } programs[] = {{CONVERGENCE_EXE, "/convergence_table.txt"}, {SCHEMES_EXE, "/schemes_table.txt"}};
  for (const auto& p : programs) {
    const TempFolder folder;
    const auto o = run_shell(folder, quoted(p.exe));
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

const char* const open_failed = "Failed to open file!\n";
const char* const file_failed = "Failed to write file!\n";
const char* const console_failed = "Failed to write standard output!\n";
// A pipe whose reader has gone before the first line.
#define CLOSED_PIPE "mkfifo pipe; { exec 4<pipe; exec 4<&-; } & exec 3>pipe; wait; rm pipe; "

INSTANTIATE_TEST_SUITE_P(
    Cases, StudyWrite,
    ::testing::Values(
        StudyFailure{"ConvergenceFolder", CONVERGENCE_EXE,
                     "mkdir convergence.csv && EXE >../table.txt", open_failed, true},
        StudyFailure{"ConvergenceFullDisk", CONVERGENCE_EXE,
                     "ln -s /dev/full convergence.csv && EXE >../table.txt", file_failed, true},
        StudyFailure{"ConvergenceFullConsole", CONVERGENCE_EXE, "EXE >/dev/full", console_failed,
                     false},
        StudyFailure{"ConvergenceClosedPipe", CONVERGENCE_EXE, CLOSED_PIPE "EXE >&3",
                     console_failed, false},
        StudyFailure{"SchemesFolder", SCHEMES_EXE, "mkdir schemes.csv && EXE >../table.txt",
                     open_failed, true},
        // The table was lost too: both are said.
        StudyFailure{"ConvergenceFolderAndFullConsole", CONVERGENCE_EXE,
                     "mkdir convergence.csv && EXE >/dev/full",
                     "Failed to open file!\nFailed to write standard output!\n", false},
        StudyFailure{"SchemesFullDisk", SCHEMES_EXE,
                     "ln -s /dev/full schemes.csv && EXE >../table.txt", file_failed, true},
        StudyFailure{"SchemesFullConsole", SCHEMES_EXE, "EXE >/dev/full", console_failed, false},
        StudyFailure{"SchemesClosedPipe", SCHEMES_EXE, CLOSED_PIPE "EXE >&3", console_failed,
                     false},
        StudyFailure{"TrajectoryFolder", SCHEMES_EXE,
                     "mkdir trajectory.csv && EXE --scheme rk4 --bounce events --dt 0.1",
                     open_failed, false},
        StudyFailure{"TrajectoryFullDisk", SCHEMES_EXE,
                     "ln -s /dev/full t.csv && EXE --scheme rk4 --bounce events --dt 0.1 --out "
                     "t.csv",
                     file_failed, false},
        StudyFailure{"TrajectoryFullConsole", SCHEMES_EXE,
                     "EXE --scheme rk4 --bounce events --dt 0.1 >/dev/full", console_failed, false},
        StudyFailure{"HelpClosedPipe", SCHEMES_EXE, CLOSED_PIPE "EXE --help >&3", console_failed,
                     false}),
    [](const ::testing::TestParamInfo<StudyFailure>& info) { return info.param.name; });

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
