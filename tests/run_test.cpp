// SPDX-License-Identifier: MIT
// The built program end to end, run in temporary folders: trace file, console lines,
// exit status and the failure paths.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "shell_run.h"
#include "sim/time_step.h"
#include "sim/trace_columns.h"

namespace {

using balldrop::test_shell::read_file;
using balldrop::test_shell::run_shell;
using balldrop::test_shell::TempFolder;

std::vector<std::string> split(const std::string& text, char sep) {
  std::vector<std::string> parts;
  std::string::size_type start = 0;
  for (std::string::size_type i = 0; i < text.size(); ++i) {
    if (text[i] == sep) {
      parts.push_back(text.substr(start, i - start));
      start = i + 1;
    }
  }
  if (start < text.size()) parts.push_back(text.substr(start));
  return parts;
}

struct Outcome {
  int status;
  std::string out;
  std::string err;
  std::string trace;  // trace.csv of the working folder, empty when there is none
};

// Runs the program in a fresh folder. `prepare` is shell text run in that folder first;
// `launch` stands before the program (environment settings), `args` after it.
Outcome run_program(const std::string& prepare = "", const std::string& launch = "",
                    const std::string& args = "") {
  const TempFolder folder;
  const auto o = run_shell(folder, (prepare.empty() ? "" : prepare + " && ") + launch + " '" +
                                       BALLDROP_EXE + "' " + args);
  return Outcome{o.status, o.out, o.err, read_file(folder.work() + "/trace.csv")};
}

// Values hand-calculated from the model: m = 56.25*pi kg, k = 0.6125*0.47*3/2700 1/m,
// v_term = sqrt(9.81/k) = 175.127 m/s. Row 0: velocities -g*dt/2 = 0.024525 m/s,
// KE = m/2*0.024525^2 = 0.0531448 J, PE = m*9.81*10000 = 1.73357e7 J. Row 1: velocities
// -0.024525 (gravity over one step; drag changes the 9th digit), avyh = -|g|*dt, x = 0.05,
// and the closed form still at h0 with velocity g*dt*0 = -0.
const char* const header = "t,y,v_y,y_nodrag,vy_nodrag,avyh,x,v_x,KE,PE,E_tot,ay,av_y";
const char* const row0 =
    "0,10000,0.024525,10000,0.024525,0,0,10,0.0531448,1.73357e+07,1.73357e+07,10000,0";
const char* const row1 =
    "0.005,10000,-0.024525,10000,-0.024525,-0.04905,0.05,10,0.0531448,1.73357e+07,1.73357e+07,"
    "10000,-0";
const char* const terminal_line = "terminal velocity = 175.127";
const char* const progress0 =
    "ts: 0, y: 10000, y_nodrag: 10000, ay: 10000, vy: 0.024525, vy_nodrag: 0.024525, avyh: 0, "
    "av_y: 0";

using Column = balldrop::column::Index;
using namespace balldrop::column;  // the columns by name: cell(n, y_nodrag)

class CompleteRun : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    run_ = std::make_unique<Outcome>(run_program());
    const std::vector<std::string> lines = split(run_->trace, '\n');
    rows_ = std::make_unique<std::vector<std::vector<std::string>>>();
    for (std::size_t i = 1; i < lines.size(); ++i) rows_->push_back(split(lines[i], ','));
    console_ = std::make_unique<std::vector<std::string>>(split(run_->out, '\n'));
  }
  static void TearDownTestSuite() {
    run_.reset();
    rows_.reset();
    console_.reset();
  }
  // Checked indexing: a malformed trace fails the test instead of crashing the binary.
  static const std::string& cell(std::size_t row, Column c) { return rows_->at(row).at(c); }
  static double value(std::size_t row, Column c) { return std::stod(cell(row, c)); }
  // First row after row 0 whose velocity column is positive: the reflection row.
  static std::size_t first_upward(Column v) {
    for (std::size_t n = 0; n < rows_->size(); ++n) {
      if (balldrop::rising_after_start(static_cast<int>(n), value(n, v))) return n;
    }
    return 0;
  }

  static std::unique_ptr<Outcome> run_;
  static std::unique_ptr<std::vector<std::vector<std::string>>> rows_;
  static std::unique_ptr<std::vector<std::string>> console_;
};

std::unique_ptr<Outcome> CompleteRun::run_;
std::unique_ptr<std::vector<std::vector<std::string>>> CompleteRun::rows_;
std::unique_ptr<std::vector<std::string>> CompleteRun::console_;

TEST_F(CompleteRun, WritesHeaderAndOneRowOf13NumbersPerStep) {
  EXPECT_EQ(run_->status, 0);
  EXPECT_EQ(run_->err, "");
  ASSERT_EQ(run_->trace.substr(0, run_->trace.find('\n')), header);
  EXPECT_EQ(run_->trace.back(), '\n');
  EXPECT_EQ(run_->trace.find('\r'), std::string::npos);
  EXPECT_EQ(run_->trace.find(' '), std::string::npos);
  ASSERT_EQ(rows_->size(), 30000u);
  for (std::size_t n = 0; n < rows_->size(); ++n) {
    ASSERT_EQ(rows_->at(n).size(), 13u) << "row " << n;
    for (const std::string& field : rows_->at(n)) {
      std::size_t used = 0;
      std::stod(field, &used);
      ASSERT_EQ(used, field.size()) << "row " << n << ": " << field;
    }
  }
}

TEST_F(CompleteRun, FirstRowsMatchHandCalculation) {
  const std::vector<std::string> lines = split(run_->trace, '\n');
  ASSERT_GT(lines.size(), 2u);
  EXPECT_EQ(lines[1], row0);
  EXPECT_EQ(lines[2], row1);
}

TEST_F(CompleteRun, TimeColumnCountsSteps) {
  EXPECT_EQ(cell(0, t), "0");
  EXPECT_EQ(cell(1, t), "0.005");
  EXPECT_EQ(cell(2, t), "0.01");
  EXPECT_EQ(cell(3, t), "0.015");
  EXPECT_EQ(cell(29999, t), "149.995");
  for (std::size_t n = 0; n < rows_->size(); ++n) {
    ASSERT_NEAR(value(n, t), n * 0.005, 5e-6 * n * 0.005) << "row " << n;
  }
}

TEST_F(CompleteRun, TwinReflectsAfterFreeFallTimeAndReferencesSettle) {
  // sqrt(2*10000/9.81) = 45.152 s: the twin reaches the ground in step 9031 (45.155 s).
  const std::size_t r = first_upward(vy_nodrag);
  ASSERT_EQ(r, 9031u);
  EXPECT_EQ(cell(r, t), "45.155");
  EXPECT_GE(value(r, y_nodrag), 0.0);
  EXPECT_NEAR(value(r, avyh), -442.95, 0.05);  // last value before the reflection
  EXPECT_GT(value(r, ay), 0.0);
  EXPECT_EQ(cell(r + 1, avyh), "0");
  EXPECT_LT(value(r + 1, ay), 0.0);  // the closed form's one negative row
  for (std::size_t n = r + 2; n < rows_->size(); ++n) {
    ASSERT_EQ(cell(n, ay), "0") << "row " << n;
    ASSERT_EQ(cell(n, av_y), "0") << "row " << n;
    ASSERT_EQ(cell(n, avyh), "0") << "row " << n;
  }
}

TEST_F(CompleteRun, DragBallFirstReachesGroundAfterClosedFormFallTime) {
  // With drag the fall from rest takes v_t/|g| * acosh(exp(h0*|g|/v_t^2)) = 69.468 s.
  const std::size_t c = first_upward(v_y);
  ASSERT_GT(c, 0u);
  EXPECT_NEAR(value(c, t), 69.468, 0.01);
  EXPECT_GE(value(c, y), 0.0);
  // Upward after the mirror, at v_t*tanh(|g|*t/v_t) = 0.9992*v_t = 174.98 m/s.
  EXPECT_NEAR(value(c, v_y), 174.98, 0.02);
  EXPECT_EQ(cell(c, PE)[0], '-');
}

TEST_F(CompleteRun, ConsolePrintsTerminalSpeedAnd31ProgressLines) {
  ASSERT_EQ(console_->size(), 32u);
  EXPECT_EQ(run_->out.back(), '\n');
  EXPECT_EQ(console_->at(0), terminal_line);
  EXPECT_EQ(console_->at(1), progress0);
  const std::string& line1 = console_->at(2);
  EXPECT_EQ(line1.rfind("ts: 1, ", 0), 0u) << line1;
  EXPECT_NE(line1.find(", vy: -0.024525, "), std::string::npos) << line1;
  EXPECT_EQ(line1.substr(line1.size() - 10), ", av_y: -0") << line1;
  for (int i = 3; i < 32; ++i) {
    EXPECT_EQ(console_->at(i).rfind("ts: " + std::to_string((i - 2) * 1000) + ", ", 0), 0u);
  }
  const std::string& line10000 = console_->at(12);
  EXPECT_NE(line10000.find(", ay: 0, "), std::string::npos) << line10000;
  EXPECT_NE(line10000.find(", avyh: 0, av_y: 0"), std::string::npos) << line10000;
  EXPECT_EQ(line10000.find(", vy_nodrag: -"), std::string::npos) << line10000;  // bounced
}

TEST_F(CompleteRun, ProgressLinesShowTheSameNumbersAsTheirRows) {
  for (std::size_t i = 1; i < console_->size(); ++i) {
    const std::string& line = console_->at(i);
    const std::size_t n = std::stoul(line.substr(4));
    const std::string expected = "ts: " + std::to_string(n) + ", y: " + cell(n, y) +
                                 ", y_nodrag: " + cell(n, y_nodrag) + ", ay: " + cell(n, ay) +
                                 ", vy: " + cell(n, v_y) + ", vy_nodrag: " + cell(n, vy_nodrag) +
                                 ", avyh: " + cell(n, avyh) + ", av_y: " + cell(n, av_y);
    EXPECT_EQ(line, expected);
  }
}

TEST_F(CompleteRun, ArgumentsAndLocaleAreIgnored) {
  for (const auto& [launch, args] : {std::pair<std::string, std::string>{"", "--help x"},
                                     {"LC_ALL=de_DE.UTF-8 LANG=de_DE.UTF-8", ""}}) {
    const Outcome o = run_program("", launch, args);
    EXPECT_EQ(o.status, 0) << launch << args;
    EXPECT_EQ(o.out, run_->out) << launch << args;
    EXPECT_EQ(o.err, "") << launch << args;
    EXPECT_TRUE(o.trace == run_->trace) << launch << args;
  }
}

TEST_F(CompleteRun, ReplacesAnOlderLongerTrace) {
  // 5 MB of stale text, longer than a whole trace: nothing of it may remain.
  const Outcome o = run_program("head -c 5000000 /dev/zero | tr '\\0' x > trace.csv");
  EXPECT_EQ(o.status, 0);
  EXPECT_EQ(o.trace.size(), run_->trace.size());
  EXPECT_TRUE(o.trace == run_->trace);
}

// Writes that fail after the trace was created: the run is not killed, all steps run,
// what can be written is written whole, and each failure is reported at the end, the
// trace's first. `command` is shell text in which EXE stands for the program.
struct WriteFailure {
  const char* name;
  const char* command;
  const char* err;
  bool trace_whole;    // else cut at trace_bytes
  bool console_whole;  // the console text reached its file
  std::size_t trace_bytes;
};

void PrintTo(const WriteFailure& c, std::ostream* os) { *os << c.name; }

class FailingWrite : public CompleteRun, public ::testing::WithParamInterface<WriteFailure> {};

TEST_P(FailingWrite, RunsToTheEndAndReportsIt) {
  const WriteFailure& c = GetParam();
  std::string command = c.command;
  command.replace(command.find("EXE"), 3, std::string("'") + BALLDROP_EXE + "'");
  const Outcome o = run_program("", command);
  EXPECT_EQ(o.status, 255);  // -1, not the status of a signal (141 SIGPIPE, 153 SIGXFSZ)
  EXPECT_EQ(o.err, c.err);
  if (c.console_whole) {
    EXPECT_EQ(o.out, run_->out);
  }
  if (c.trace_whole) {
    EXPECT_TRUE(o.trace == run_->trace) << "trace of " << o.trace.size() << " bytes";
  } else {
    EXPECT_EQ(o.trace.size(), c.trace_bytes);
    EXPECT_TRUE(o.trace == run_->trace.substr(0, c.trace_bytes));
  }
}

// The trace is 2742440 bytes; ulimit -f counts blocks of 1024 bytes.
const char* const console_failed = "Failed to write standard output!\n";
const char* const trace_failed = "Failed to write file!\n";

INSTANTIATE_TEST_SUITE_P(
    Cases, FailingWrite,
    ::testing::Values(
        // A pipe whose reader has gone before the first line: every console write fails.
        WriteFailure{"ClosedPipe",
                     "mkfifo pipe; { exec 4<pipe; exec 4<&-; } & exec 3>pipe; wait; rm pipe; "
                     "EXE >&3",
                     console_failed, true, false, 0},
        // Every write to /dev/full fails with "no space left": the run goes on to the end,
        // its console lines stay, and the lost trace is reported.
        WriteFailure{"FullDisk", "ln -s /dev/full trace.csv && EXE", trace_failed, false, true, 0},
        WriteFailure{"FullConsole", "EXE >/dev/full", console_failed, true, false, 0},
        WriteFailure{"ClosedConsole", "EXE >&-", console_failed, true, false, 0},
        // The file size limit: the trace is cut at 100 blocks, the console is whole.
        WriteFailure{"FileSizeLimit", "ulimit -f 100 && EXE", trace_failed, false, true, 102400},
        // All but the last 168 bytes fit: only the flush at close fails.
        WriteFailure{"FailsOnlyAtClose", "ulimit -f 2678 && EXE", trace_failed, false, true,
                     2742272},
        WriteFailure{"BothFail", "ulimit -f 100 && EXE >/dev/full",
                     "Failed to write file!\nFailed to write standard output!\n", false, false,
                     102400}),
    [](const ::testing::TestParamInfo<WriteFailure>& info) { return info.param.name; });

TEST_F(CompleteRun, PeekingAtTheConsoleWithHeadKeepsTheTraceWhole) {
  // head leaves after the first line, and the program must not be killed by the closed
  // pipe. Whether a console write fails depends on how soon head leaves (the pipe holds
  // all 32 lines), so the program ends with 0 and nothing said, or -1 with the message.
  const TempFolder folder;
  const auto o = run_shell(
      folder, std::string("{ '") + BALLDROP_EXE + "'; echo \"status $?\" >&2; } | head -1");
  EXPECT_EQ(o.out, std::string(terminal_line) + "\n");
  EXPECT_TRUE(o.err == "status 0\n" || o.err == std::string(console_failed) + "status 255\n")
      << o.err;
  EXPECT_TRUE(read_file(folder.work() + "/trace.csv") == run_->trace);
}

// Ways in which trace.csv cannot be created, as shell text run in the working folder.
class UncreatableTrace : public ::testing::TestWithParam<const char*> {};

TEST_P(UncreatableTrace, ReportsFailureAfterTerminalSpeedOnly) {
  const Outcome o = run_program(GetParam());
  EXPECT_EQ(o.status, 255);  // -1 as the shell reports it
  EXPECT_EQ(o.out, std::string(terminal_line) + "\n");
  EXPECT_EQ(o.err, "Failed to open file!\n");
}

TEST(UncreatableTraceAndConsole, AreBothReported) {
  // The terminal-speed line went to a full disk before the trace could not be created:
  // neither failure hides the other.
  const Outcome o = run_program("mkdir trace.csv", "", ">/dev/full");
  EXPECT_EQ(o.status, 255);
  EXPECT_EQ(o.err, "Failed to open file!\nFailed to write standard output!\n");
}

INSTANTIATE_TEST_SUITE_P(Causes, UncreatableTrace,
                         ::testing::Values("mkdir trace.csv",                   // a folder
                                           "rmdir \"$PWD\"",                    // no folder
                                           "ln -s missing/trace.csv trace.csv"  // dangling
                                           ));

}  // namespace
