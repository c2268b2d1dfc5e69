// SPDX-License-Identifier: MIT
// The plot script on a real trace: a PNG of the promised size, and no PNG when there is
// no trace to read.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "app/trace_file.h"
#include "shell_run.h"
#include "sim/ball_model.h"
#include "sim/exact_trajectory.h"
#include "sim/time_step.h"

namespace {

using balldrop::test_shell::read_file;
using balldrop::test_shell::run_shell;
using balldrop::test_shell::TempFolder;

bool have_gnuplot() { return std::system("command -v gnuplot >/dev/null 2>&1") == 0; }

#define SKIP_WITHOUT_GNUPLOT()                                                 \
  if (!have_gnuplot())                                                         \
  GTEST_SKIP() << "gnuplot is not installed (Debian package gnuplot-nox), so " \
                  "tools/plot_trace.gp is not checked"

// Width and height from a PNG's header: the 8-byte signature, then the IHDR chunk with
// both as big-endian 32-bit numbers. Zero when the bytes are not a PNG.
struct PngSize {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

PngSize png_size(const std::string& png) {
  const std::string signature = "\x89PNG\r\n\x1a\n";
  if (png.size() < 24 || png.compare(0, 8, signature) != 0 || png.compare(12, 4, "IHDR") != 0) {
    return {};
  }
  auto be32 = [&](std::size_t at) {
    std::uint32_t v = 0;
    for (std::size_t i = 0; i < 4; ++i) v = v << 8 | static_cast<unsigned char>(png[at + i]);
    return v;
  };
  return {be32(16), be32(20)};
}

TEST(PlotTrace, DrawsTheTraceOfARunAsALargePng) {
  SKIP_WITHOUT_GNUPLOT();
  const TempFolder folder;
  ASSERT_EQ(run_shell(folder, std::string("'") + BALLDROP_EXE + "'").status, 0);
  // The defaults: trace.csv in, trace.png out.
  const auto plot = run_shell(folder, std::string("gnuplot -c '") + PLOT_SCRIPT + "'");
  ASSERT_EQ(plot.status, 0) << plot.err;
  const PngSize size = png_size(read_file(folder.work() + "/trace.png"));
  EXPECT_GE(size.width, 1200u);
  EXPECT_GE(size.height, 900u);
}

// The trace's columns by name, each as numbers in row order.
std::map<std::string, std::vector<double>> read_columns(const std::string& text) {
  const balldrop::test_shell::Csv csv = balldrop::test_shell::read_csv(text);
  std::map<std::string, std::vector<double>> columns;
  for (const auto& [name, fields] : csv.columns) {
    for (const std::string& f : fields) columns[name].push_back(balldrop::test_shell::number(f));
  }
  return columns;
}

// The number that follows `label` in the script's output, and the time after its "t = ".
struct Figure {
  double value = NAN;
  double t = NAN;
};

Figure figure_after(const std::string& text, const std::string& label) {
  const std::size_t at = text.find(label);
  if (at == std::string::npos) return {};
  const std::size_t t_at = text.find("t = ", at);
  return {std::stod(text.substr(at + label.size())), std::stod(text.substr(t_at + 4))};
}

// A trace of the program's model at another time step, written here with the program's
// own row writer: what a user gets who changes dt in a copy of the program.
void write_trace_with_dt(const std::string& path, double dt) {
  const balldrop::BallModel model = balldrop::model_at_dt(dt);
  balldrop::SimState state = balldrop::initial_state(model);
  std::ofstream out(path);
  out << balldrop::trace_header;
  balldrop::simulate(state, model, balldrop::step_count, [&](int ts, const balldrop::SimState& s) {
    balldrop::write_trace_row(out, ts, model, s);
  });
}

// The trace of the program itself, or one at another time step.
struct TraceCase {
  const char* name;
  double dt;
  double dy_min, dy_max;  // the drag ball's largest error: first order, so it halves with dt
};

void PrintTo(const TraceCase& c, std::ostream* os) { *os << c.name; }

class PlotFigures : public ::testing::TestWithParam<TraceCase> {};

TEST_P(PlotFigures, DerivesTheDragErrorAndTheEnergyBudgetFromAnyFolder) {
  SKIP_WITHOUT_GNUPLOT();
  const TraceCase& c0 = GetParam();
  const TempFolder folder;
  if (c0.dt == 0.005) {
    ASSERT_EQ(run_shell(folder, std::string("'") + BALLDROP_EXE + "'").status, 0);
  } else {
    write_trace_with_dt(folder.work() + "/trace.csv", c0.dt);
  }
  // From the folder above the trace: nothing is found relative to the working folder.
  const auto plot = run_shell(
      folder, std::string("cd .. && gnuplot -c '") + PLOT_SCRIPT + "' work/trace.csv work/p.png");
  ASSERT_EQ(plot.status, 0) << plot.err;
  EXPECT_NE(plot.err.find("wrote work/p.png"), std::string::npos) << plot.err;
  EXPECT_GE(png_size(read_file(folder.work() + "/p.png")).width, 1200u);
  // The time step is read off the trace, not assumed.
  std::ostringstream step_line;
  step_line << "time step read off the trace: " << c0.dt << " s\n";
  EXPECT_NE(plot.err.find(step_line.str()), std::string::npos) << plot.err;

  // The same two figures, computed here from the trace with the program's own model.
  auto c = read_columns(read_file(folder.work() + "/trace.csv"));
  const std::vector<double>&t = c["t"], &y = c["y"], &v = c["v_y"], &E = c["E_tot"];
  ASSERT_EQ(t.size(), 30000u);
  const balldrop::BallModel b = balldrop::make_ball_model();
  // The drag ball against the exact fall, before the first row after row 0 whose velocity
  // points up (the ground contact): the script's own copies of both, checked here.
  balldrop::ExactBounce bounces[8];
  const balldrop::ExactTrajectory drop = balldrop::exact_trajectory(b, 150.0, bounces, 8);
  Figure dy{0.0, NAN};
  for (std::size_t n = 0; n < t.size() && !balldrop::rising_after_start(static_cast<int>(n), v[n]);
       ++n) {
    const double exact = balldrop::exact_at(drop, t[n]).y;
    if (std::fabs(y[n] - exact) > dy.value) dy = {std::fabs(y[n] - exact), t[n]};
  }
  // E_tot plus the drag's work m*k*|v|^3*dt over the rows before, against E_tot of row 0.
  Figure budget{0.0, NAN};
  double work = 0.0;
  for (std::size_t n = 0; n < t.size(); ++n) {
    const double residual = std::fabs(E[n] + work - E[0]) / E[0];
    if (residual > budget.value) budget = {residual, t[n]};
    work += b.m * b.k * std::pow(std::fabs(v[n]), 3) * c0.dt;
  }
  // The script prints 6 decimals of the metres and 7 digits of the fraction, and says
  // that both come from the printed trace.
  const Figure script_dy =
      figure_after(plot.err, "from the printed trace (6 digits), largest |y - y_exact|: ");
  const Figure script_budget =
      figure_after(plot.err, "from the printed trace (6 digits), largest energy-budget residual: ");
  EXPECT_NEAR(script_dy.value, dy.value, 1e-6) << plot.err;
  EXPECT_DOUBLE_EQ(script_dy.t, dy.t) << plot.err;
  EXPECT_NEAR(script_budget.value, budget.value, 1e-6 * budget.value) << plot.err;
  EXPECT_DOUBLE_EQ(script_budget.t, budget.t) << plot.err;
  // What the figures say of the run: the scheme's explicit drag makes the ball fall ahead
  // of the closed form, a quarter of a metre at dt = 0.005 s and half that at half the
  // step, and the budget closes to about 0.01 %.
  EXPECT_GT(dy.value, c0.dy_min);
  EXPECT_LT(dy.value, c0.dy_max);
  EXPECT_LT(budget.value, 1e-4);
}

INSTANTIATE_TEST_SUITE_P(Steps, PlotFigures,
                         ::testing::Values(TraceCase{"TheProgramsTrace", 0.005, 0.2, 0.3},
                                           TraceCase{"HalfTheStep", 0.0025, 0.1, 0.15}),
                         [](const ::testing::TestParamInfo<TraceCase>& info) {
                           return std::string(info.param.name);
                         });

TEST(PlotTrace, RefusesATraceWhoseTimeDoesNotStepEvenly) {
  SKIP_WITHOUT_GNUPLOT();
  const TempFolder folder;
  // A row taken out: the time steps by 0.005 s but for one gap of 0.01 s.
  ASSERT_EQ(run_shell(folder, std::string("'") + BALLDROP_EXE + "' && sed 500d trace.csv > gap.csv")
                .status,
            0);
  const auto plot =
      run_shell(folder, std::string("gnuplot -c '") + PLOT_SCRIPT + "' gap.csv out.png");
  EXPECT_EQ(plot.status, 1);
  EXPECT_NE(plot.err.find("gap.csv does not step evenly"), std::string::npos) << plot.err;
  // Line 500 of the file is row 498: the first row that is off is named, with its time.
  EXPECT_NE(plot.err.find("(row 498: t = 2.495, not 2.49)"), std::string::npos) << plot.err;
  EXPECT_FALSE(std::filesystem::exists(folder.work() + "/out.png"));
}

TEST(PlotTrace, ReadsAFileWhoseNameHasAQuoteAndRunsNothingOfIt) {
  // The checks read the file with head and tail: its name is quoted for the shell.
  SKIP_WITHOUT_GNUPLOT();
  const TempFolder folder;
  ASSERT_EQ(run_shell(folder, std::string("'") + BALLDROP_EXE +
                                  "' >/dev/null && cp trace.csv \"it's; touch ran '.csv\"")
                .status,
            0);
  const auto plot = run_shell(
      folder, std::string("gnuplot -c '") + PLOT_SCRIPT + "' \"it's; touch ran '.csv\" out.png");
  EXPECT_EQ(plot.status, 0) << plot.err;
  EXPECT_TRUE(std::filesystem::exists(folder.work() + "/out.png"));
  EXPECT_FALSE(std::filesystem::exists(folder.work() + "/ran"));
}

TEST(PlotConvergence, DrawsTheStudy) {
  SKIP_WITHOUT_GNUPLOT();
  const TempFolder folder;
  ASSERT_EQ(run_shell(folder, std::string("'") + CONVERGENCE_EXE + "'").status, 0);
  const auto plot = run_shell(folder, std::string("gnuplot -c '") + PLOT_CONVERGENCE_SCRIPT + "'");
  ASSERT_EQ(plot.status, 0) << plot.err;
  EXPECT_GE(png_size(read_file(folder.work() + "/convergence.png")).width, 800u);
}

TEST(PlotSchemes, DrawsTheStudyAndTheThreeRuns) {
  SKIP_WITHOUT_GNUPLOT();
  const TempFolder folder;
  const std::string exe = std::string("'") + SCHEMES_EXE + "'";
  std::string make = exe + " >/dev/null";
  for (const char* b : {"mirror", "contact", "events"}) {
    make += std::string(" && ") + exe + " --scheme kdk_implicit --bounce " + b +
            " --dt 0.005 --out kdk_" + b + ".csv >/dev/null";
  }
  ASSERT_EQ(run_shell(folder, make).status, 0);
  const auto plot = run_shell(folder, std::string("gnuplot -c '") + PLOT_SCHEMES_SCRIPT + "'");
  ASSERT_EQ(plot.status, 0) << plot.err;
  for (const char* png : {"/schemes_orders.png", "/schemes_work.png", "/schemes_errors.png"}) {
    EXPECT_GE(png_size(read_file(folder.work() + png)).width, 800u) << png;
  }
}

TEST(PlotSteps, DrawsOneAdaptiveRunWithItsEvents) {
  SKIP_WITHOUT_GNUPLOT();
  const TempFolder folder;
  ASSERT_EQ(run_shell(folder, std::string("'") + SCHEMES_EXE +
                                  "' --scheme dop853 --bounce dense --rtol 1e-9 --atol 1e-9 "
                                  "--out steps.csv >/dev/null")
                .status,
            0);
  const auto plot = run_shell(folder, std::string("gnuplot -c '") + PLOT_STEPS_SCRIPT + "'");
  ASSERT_EQ(plot.status, 0) << plot.err;
  EXPECT_EQ(plot.err, "");
  EXPECT_GE(png_size(read_file(folder.work() + "/steps.png")).width, 800u);
}

// What a plot script refuses: inputs it cannot read and names gnuplot would run as shell
// commands. Each case makes its files by shell text in the working folder, runs the
// script with its arguments, and expects a failure that names the cause, no picture
// (png) and no command run (no file "ran").
struct Refusal {
  const char* name;
  const char* script;
  const char* make;
  const char* args;
  const char* message;
  const char* png;
};

void PrintTo(const Refusal& c, std::ostream* os) { *os << c.name; }

class PlotScriptRefuses : public ::testing::TestWithParam<Refusal> {};

TEST_P(PlotScriptRefuses, FailsWithMessageAndWritesNoPng) {
  SKIP_WITHOUT_GNUPLOT();
  const Refusal& c = GetParam();
  const TempFolder folder;
  std::string make = c.make;
  for (const auto& [word, exe] : {std::pair<std::string, const char*>{"BALLDROP", BALLDROP_EXE},
                                  {"SCHEMES", SCHEMES_EXE},
                                  {"CONVERGENCE", CONVERGENCE_EXE}}) {
    for (std::size_t at; (at = make.find(word + " ")) != std::string::npos;) {
      make.replace(at, word.size(), std::string("'") + exe + "'");
    }
  }
  ASSERT_EQ(run_shell(folder, make).status, 0) << make;
  const auto plot = run_shell(folder, std::string("gnuplot -c '") + c.script + "' " + c.args);
  EXPECT_NE(plot.status, 0);
  EXPECT_NE(plot.err.find(c.message), std::string::npos) << plot.err;
  EXPECT_FALSE(std::filesystem::exists(folder.work() + "/" + c.png));
  EXPECT_FALSE(std::filesystem::exists(folder.work() + "/ran"));
}

// The three runs that plot_schemes.gp draws beside the study.
#define SCHEMES_INPUTS                                                         \
  "SCHEMES >/dev/null && for b in mirror contact events; do SCHEMES --scheme " \
  "kdk_implicit --bounce $b --dt 0.005 --out kdk_$b.csv >/dev/null; done"

INSTANTIATE_TEST_SUITE_P(
    Cases, PlotScriptRefuses,
    ::testing::Values(
        Refusal{"TraceMissing", PLOT_SCRIPT, "true", "missing.csv out.png", "missing.csv",
                "out.png"},
        Refusal{"TraceFolder", PLOT_SCRIPT, "mkdir folder.csv", "folder.csv out.png", "folder.csv",
                "out.png"},
        Refusal{"TraceEmpty", PLOT_SCRIPT, ": > empty.csv", "empty.csv out.png", "empty.csv",
                "out.png"},
        Refusal{"TraceOther", PLOT_SCRIPT, "printf 'a,b\\n1,2\\n' > other.csv", "other.csv out.png",
                "other.csv", "out.png"},
        Refusal{"TraceRunsACommand", PLOT_SCRIPT, "true", "'<touch ran' out.png", "<touch ran",
                "out.png"},
        Refusal{"TraceOutputRunsACommand", PLOT_SCRIPT, "BALLDROP >/dev/null",
                "trace.csv '|touch ran'", "|touch ran", "trace.png"},
        Refusal{"ConvergenceMissing", PLOT_CONVERGENCE_SCRIPT, "true", "missing.csv out.png",
                "missing.csv", "out.png"},
        Refusal{"ConvergenceRunsACommand", PLOT_CONVERGENCE_SCRIPT, "true", "'<touch ran' out.png",
                "<touch ran", "out.png"},
        Refusal{"SchemesStudyMissing", PLOT_SCHEMES_SCRIPT, SCHEMES_INPUTS, "missing.csv kdk out",
                "plot_schemes: no study rows could be read from missing.csv", "out_orders.png"},
        Refusal{"SchemesRunsMissing", PLOT_SCHEMES_SCRIPT, SCHEMES_INPUTS, "schemes.csv none out",
                "plot_schemes: no rows could be read from none_mirror.csv", "out_orders.png"},
        Refusal{"SchemesStudyRunsACommand", PLOT_SCHEMES_SCRIPT, SCHEMES_INPUTS,
                "'<touch ran' kdk out", "plot_schemes: <touch ran is not a file name",
                "out_orders.png"},
        Refusal{"SchemesRunsRunACommand", PLOT_SCHEMES_SCRIPT, SCHEMES_INPUTS,
                "schemes.csv '<touch ran' out", "plot_schemes: <touch ran is not a file name",
                "out_orders.png"},
        Refusal{"SchemesOutputRunsACommand", PLOT_SCHEMES_SCRIPT, SCHEMES_INPUTS,
                "schemes.csv kdk '|touch ran'", "plot_schemes: |touch ran is not a file name",
                "schemes_orders.png"},
        // Another program's file, by its header; a file cut short, by its missing last
        // newline, which gnuplot itself does not see: cut in a row, just before the
        // newline, and inside the last field (-46.98 of -46.9899 still reads as a number).
        Refusal{"TraceIsATrajectory", PLOT_SCRIPT,
                "SCHEMES --scheme rk4 --bounce events --dt 0.1 >/dev/null",
                "trajectory.csv out.png", "plot_trace: trajectory.csv is not a balldrop trace",
                "out.png"},
        // A first line is echoed whole up to 60 characters, else its first 57 and "...":
        // the trace's header (57 characters) with a 14th column, 60 and 61 in all.
        Refusal{"TraceFirstLineOf60Echoed", PLOT_SCRIPT,
                "BALLDROP >/dev/null && sed '1s/$/,W1/' trace.csv >w.csv", "w.csv out.png",
                "its first line is 't,y,v_y,y_nodrag,vy_nodrag,avyh,x,v_x,KE,PE,E_tot,ay,av_y,W1', "
                "not",
                "out.png"},
        Refusal{"TraceFirstLineOf61Cut", PLOT_SCRIPT,
                "BALLDROP >/dev/null && sed '1s/$/,W12/' trace.csv >w.csv", "w.csv out.png",
                "its first line is 't,y,v_y,y_nodrag,vy_nodrag,avyh,x,v_x,KE,PE,E_tot,ay,av_y...', "
                "not",
                "out.png"},
        Refusal{"TraceCutInARow", PLOT_SCRIPT,
                "BALLDROP >/dev/null && head -c 100000 trace.csv >c.csv", "c.csv out.png",
                "plot_trace: c.csv does not end in a newline", "out.png"},
        Refusal{"TraceWithoutItsLastNewline", PLOT_SCRIPT,
                "BALLDROP >/dev/null && head -c -1 trace.csv >c.csv", "c.csv out.png",
                "plot_trace: c.csv does not end in a newline", "out.png"},
        Refusal{"TraceCutInItsLastField", PLOT_SCRIPT,
                "BALLDROP >/dev/null && head -c -3 trace.csv >c.csv", "c.csv out.png",
                "plot_trace: c.csv does not end in a newline", "out.png"},
        Refusal{"ConvergenceGivenTheSchemesStudy", PLOT_CONVERGENCE_SCRIPT, "SCHEMES >/dev/null",
                "schemes.csv out.png",
                "plot_convergence: schemes.csv is not balldrop-convergence's study", "out.png"},
        Refusal{"ConvergenceCut", PLOT_CONVERGENCE_SCRIPT,
                "CONVERGENCE >/dev/null && head -c -1 convergence.csv >c.csv", "c.csv out.png",
                "plot_convergence: c.csv does not end in a newline", "out.png"},
        Refusal{"SchemesGivenTheConvergenceStudy", PLOT_SCHEMES_SCRIPT,
                SCHEMES_INPUTS " && CONVERGENCE >/dev/null", "convergence.csv kdk out",
                "plot_schemes: convergence.csv is not balldrop-schemes' study", "out_orders.png"},
        Refusal{"SchemesRunCut", PLOT_SCHEMES_SCRIPT,
                SCHEMES_INPUTS " && head -c -2 kdk_contact.csv >k && mv k kdk_contact.csv",
                "schemes.csv kdk out", "plot_schemes: kdk_contact.csv does not end in a newline",
                "out_orders.png"},
        Refusal{"SchemesRunIsATrace", PLOT_SCHEMES_SCRIPT,
                SCHEMES_INPUTS " && BALLDROP >/dev/null && cp trace.csv kdk_events.csv",
                "schemes.csv kdk out",
                "plot_schemes: kdk_events.csv is not a run of balldrop-schemes", "out_orders.png"},
        Refusal{"StepsRunMissing", PLOT_STEPS_SCRIPT, "true", "missing.csv out.png",
                "plot_steps: no rows could be read from missing.csv", "out.png"},
        Refusal{"StepsGivenATrace", PLOT_STEPS_SCRIPT, "BALLDROP >/dev/null", "trace.csv out.png",
                "plot_steps: trace.csv is not a run of balldrop-schemes", "out.png"},
        Refusal{"StepsRunRunsACommand", PLOT_STEPS_SCRIPT, "true", "'<touch ran' out.png",
                "plot_steps: <touch ran is not a file name", "out.png"},
        Refusal{"StepsOutputRunsACommand", PLOT_STEPS_SCRIPT,
                "SCHEMES --scheme dopri5 --bounce dense --rtol 1e-6 --atol 1e-6 --out s.csv "
                ">/dev/null",
                "s.csv '|touch ran'", "plot_steps: |touch ran is not a file name", "out.png"}),
    [](const ::testing::TestParamInfo<Refusal>& info) { return std::string(info.param.name); });

}  // namespace
