// SPDX-License-Identifier: MIT
// The plot script on a real trace: a PNG of the promised size, and no PNG when there is
// no trace to read.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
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

// plot_run.gp and its siblings live beside plot_trace.gp.
const std::string plot_run_script =
    std::filesystem::path(PLOT_SCRIPT).replace_filename("plot_run.gp").string();
const std::string plot_restitution_script =
    std::filesystem::path(PLOT_SCRIPT).replace_filename("plot_restitution.gp").string();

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

TEST(PlotTrace, ReadsAndWritesFilesWhoseNamesHaveAQuoteAndRunsNothingOfThem) {
  // The checks read the file with head and tail, and the picture is put in place by mv:
  // both names are quoted for the shell.
  SKIP_WITHOUT_GNUPLOT();
  const TempFolder folder;
  ASSERT_EQ(run_shell(folder, std::string("'") + BALLDROP_EXE +
                                  "' >/dev/null && cp trace.csv \"it's; touch ran '.csv\"")
                .status,
            0);
  const auto plot = run_shell(folder, std::string("gnuplot -c '") + PLOT_SCRIPT +
                                          "' \"it's; touch ran '.csv\" \"it's; touch ran '.png\"");
  EXPECT_EQ(plot.status, 0) << plot.err;
  EXPECT_GE(png_size(read_file(folder.work() + "/it's; touch ran '.png")).width, 1200u);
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

// A run's file as numbers, by column.
std::map<std::string, std::vector<double>> read_run(const TempFolder& folder,
                                                    const std::string& file) {
  return read_columns(read_file(folder.work() + "/" + file));
}

// printf's text of a number, as the scripts print it (gnuplot's sprintf is C's).
std::string printed(const char* format, double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, format, v);
  return buf;
}

// The exact drop's contacts and apexes up to `until`: the events every run of it shows
// where its velocity turns, whatever the scheme, as long as it is near the drop.
struct Events {
  int contacts = 0;
  int apexes = 0;
};

Events exact_events(double until) {
  balldrop::ExactBounce bounces[16];
  const balldrop::ExactTrajectory drop =
      balldrop::exact_trajectory(balldrop::make_ball_model(), until, bounces, 16);
  Events e;
  for (int i = 0; i < drop.bounces; ++i) {
    e.contacts += drop.bounce[i].t_contact < until;
    e.apexes += drop.bounce[i].t_apex < until;
  }
  return e;
}

// The three runs of one fixed-step scheme beside the study; the errors' title names their
// files and their dt, whatever the scheme (it once called every run kick-drift-kick).
struct SchemesCase {
  const char* name;
  const char* scheme;
  const char* prefix;
  const char* dt;
};

void PrintTo(const SchemesCase& c, std::ostream* os) { *os << c.name; }

class PlotSchemes : public ::testing::TestWithParam<SchemesCase> {};

TEST_P(PlotSchemes, DrawsTheStudyAndTheThreeRunsNamedByTheirFilesAndStep) {
  SKIP_WITHOUT_GNUPLOT();
  const SchemesCase& c = GetParam();
  const TempFolder folder;
  const std::string exe = std::string("'") + SCHEMES_EXE + "'";
  std::string make = exe + " >/dev/null";
  for (const char* b : {"mirror", "contact", "events"}) {
    make += std::string(" && ") + exe + " --scheme " + c.scheme + " --bounce " + b + " --dt " +
            c.dt + " --out " + c.prefix + "_" + b + ".csv >/dev/null";
  }
  ASSERT_EQ(run_shell(folder, make).status, 0);
  const auto plot = run_shell(
      folder, std::string("gnuplot -c '") + PLOT_SCHEMES_SCRIPT + "' schemes.csv " + c.prefix);
  ASSERT_EQ(plot.status, 0) << plot.err;
  for (const char* png : {"/schemes_orders.png", "/schemes_work.png", "/schemes_errors.png"}) {
    EXPECT_GE(png_size(read_file(folder.work() + png)).width, 800u) << png;
  }
  // How near the runs come, computed here from their files: before the exact first
  // contact, and contact against events all along.
  auto m = read_run(folder, std::string(c.prefix) + "_mirror.csv");
  auto k = read_run(folder, std::string(c.prefix) + "_contact.csv");
  auto e = read_run(folder, std::string(c.prefix) + "_events.csv");
  balldrop::ExactBounce first[16];
  const double t_contact =
      balldrop::exact_trajectory(balldrop::make_ball_model(), 150.0, first, 16).bounce[0].t_contact;
  double before = 0.0, apart = 0.0;
  ASSERT_EQ(e["y"].size(), m["y"].size());
  ASSERT_EQ(e["y"].size(), k["y"].size());
  for (std::size_t n = 0; n < e["y"].size(); ++n) {
    const double dm = std::fabs(m["y"][n] - e["y"][n]), dk = std::fabs(k["y"][n] - e["y"][n]);
    if (e["t"][n] < t_contact) before = std::max({before, dm, dk});
    apart = std::max(apart, dk);
  }
  ASSERT_EQ(before, 0.0) << "the treatments differ only from the first contact on";
  const std::string p = c.prefix;
  EXPECT_EQ(plot.err,
            "wrote schemes_orders.png, schemes_work.png and schemes_errors.png: " + p +
                "_mirror.csv, " + p + "_contact.csv and " + p + "_events.csv at dt = " + c.dt +
                " s; mirror (until the first contact the three are one), " +
                "contact (beneath events: within " + printed("%.2g", apart) + " m of it)\n");
}

INSTANTIATE_TEST_SUITE_P(
    Runs, PlotSchemes,
    ::testing::Values(SchemesCase{"KickDriftKick", "kdk_implicit", "kdk", "0.005"},
                      SchemesCase{"Rk4", "rk4", "rk4", "0.01"}),
    [](const ::testing::TestParamInfo<SchemesCase>& info) { return std::string(info.param.name); });

// The steps of an adaptive run, at 1e-8 (a title once said 1e-9 for any run): the title
// names the file, and its steps and events as counted here from its rows.
TEST(PlotSteps, DrawsOneAdaptiveRunWithItsEvents) {
  SKIP_WITHOUT_GNUPLOT();
  const TempFolder folder;
  ASSERT_EQ(run_shell(folder, std::string("'") + SCHEMES_EXE +
                                  "' --scheme dop853 --bounce dense --rtol 1e-8 --atol 1e-8 "
                                  "--out steps.csv >/dev/null")
                .status,
            0);
  const auto plot = run_shell(folder, std::string("gnuplot -c '") + PLOT_STEPS_SCRIPT + "'");
  ASSERT_EQ(plot.status, 0) << plot.err;
  EXPECT_GE(png_size(read_file(folder.work() + "/steps.png")).width, 800u);
  const std::vector<double> t = read_run(folder, "steps.csv")["t"];
  double shortest = INFINITY, longest = 0.0;
  for (std::size_t n = 1; n < t.size(); ++n) {
    shortest = std::min(shortest, t[n] - t[n - 1]);
    longest = std::max(longest, t[n] - t[n - 1]);
  }
  const Events events = exact_events(150.0);
  EXPECT_EQ(plot.err, "wrote steps.png: steps.csv: " + std::to_string(t.size() - 1) + " steps of " +
                          printed("%.3g", shortest) + " s to " + printed("%.3g", longest) + " s, " +
                          std::to_string(events.contacts) + " contacts and " +
                          std::to_string(events.apexes) + " apexes\n");
}

// One run of any scheme, drawn by plot_run.gp: its line names the file and the label
// given, how its rows are spaced, its events and its largest error, each computed here
// from the file (the rows of a fixed-step run or of --every: T/step + 1).
struct RunCase {
  const char* name;
  const char* options;  // of balldrop-schemes, without --out
  const char* label;    // "" for none
  double until;
  int even_rows;     // 0: an adaptive run's own steps, spaced unevenly
  const char* step;  // the even rows' spacing, as given
};

void PrintTo(const RunCase& c, std::ostream* os) { *os << c.name; }

class PlotRun : public ::testing::TestWithParam<RunCase> {};

TEST_P(PlotRun, DrawsTheHeightsAndTheErrorAndSaysWhatTheFileHolds) {
  SKIP_WITHOUT_GNUPLOT();
  const RunCase& c = GetParam();
  const TempFolder folder;
  ASSERT_EQ(run_shell(folder, std::string("'") + SCHEMES_EXE + "' " + c.options +
                                  " --out run.csv >/dev/null")
                .status,
            0);
  std::string command = "gnuplot -c '" + plot_run_script + "' run.csv run.png";
  if (*c.label) command += std::string(" '") + c.label + "'";
  const auto plot = run_shell(folder, command);
  ASSERT_EQ(plot.status, 0) << plot.err;
  const PngSize size = png_size(read_file(folder.work() + "/run.png"));
  EXPECT_GE(size.width, 1200u);
  EXPECT_GE(size.height, 1000u);

  auto r = read_run(folder, "run.csv");
  const std::vector<double>&t = r["t"], &y = r["y"], &y_exact = r["y_exact"];
  std::string spacing;
  if (c.even_rows > 0) {
    ASSERT_EQ(t.size(), static_cast<std::size_t>(c.even_rows));
    spacing = std::to_string(c.even_rows) + " rows every " + c.step + " s";
  } else {
    double shortest = INFINITY, longest = 0.0;
    for (std::size_t n = 1; n < t.size(); ++n) {
      shortest = std::min(shortest, t[n] - t[n - 1]);
      longest = std::max(longest, t[n] - t[n - 1]);
    }
    spacing = std::to_string(t.size()) + " rows " + printed("%.3g", shortest) + " s to " +
              printed("%.3g", longest) + " s apart";
  }
  double largest = -1.0, at = NAN;
  for (std::size_t n = 0; n < t.size(); ++n) {
    if (std::fabs(y[n] - y_exact[n]) > largest) {
      largest = std::fabs(y[n] - y_exact[n]);
      at = t[n];
    }
  }
  const Events events = exact_events(c.until);
  const std::string label = *c.label ? std::string(" (") + c.label + ")" : "";
  EXPECT_EQ(plot.err, "wrote run.png: run.csv" + label + ": " + spacing + ", " +
                          std::to_string(events.contacts) + " contacts and " +
                          std::to_string(events.apexes) + " apexes, largest |y - y_exact| " +
                          printed("%.3g", largest) + " m at t = " + printed("%g", at) + " s\n");
}

INSTANTIATE_TEST_SUITE_P(
    Runs, PlotRun,
    ::testing::Values(
        RunCase{"Rk4WithEvents", "--scheme rk4 --bounce events --dt 0.01",
                "rk4 events, dt = 0.01 s", 150.0, 15001, "0.01"},
        RunCase{"Rk4Mirrored", "--scheme rk4 --bounce mirror --dt 0.01", "", 150.0, 15001, "0.01"},
        RunCase{"BeforeTheGround", "--scheme kdk_implicit --bounce contact --dt 0.1 --until 60", "",
                60.0, 601, "0.1"},
        RunCase{"AdaptiveSteps", "--scheme dop853 --bounce dense --rtol 1e-9 --atol 1e-9", "",
                150.0, 0, ""},
        RunCase{"AdaptiveEvery",
                "--scheme dopri5 --bounce dense --rtol 1e-8 --atol 1e-8 --every 0.5", "", 150.0,
                301, "0.5"}),
    [](const ::testing::TestParamInfo<RunCase>& info) { return std::string(info.param.name); });

// The restitution study and runs of its drop, drawn by plot_restitution.gp.
#define RESTITUTION_RUN(options, file) \
  " && SCHEMES " options " --restitution 0.8 --h0 10 --until 30 --out " file " >/dev/null"
#define RESTITUTION_INPUTS                                  \
  "SCHEMES --restitution-study >/dev/null" RESTITUTION_RUN( \
      "--scheme rk4 --bounce events --dt 0.01", "rule.csv") \
      RESTITUTION_RUN("--scheme rk4 --bounce events --dt 0.01 --rest none", "none.csv")

std::string with_programs(std::string make);

// Its line names the exact rest time, the exact contacts in the first run's rows and the
// fixed-step curves: the rest time is the closed form's (sim/exact_trajectory.h), the
// contacts the turns of the closed form's velocity at the rows' times, and the curves each
// fixed-step scheme's four treatments: every row of the study rests.
TEST(PlotRestitution, DrawsTheRestTheStudyAndTheRunWithoutTheRule) {
  SKIP_WITHOUT_GNUPLOT();
  const TempFolder folder;
  ASSERT_EQ(run_shell(folder,
                      with_programs(RESTITUTION_INPUTS RESTITUTION_RUN(
                          "--scheme dop853 --bounce dense --rtol 1e-9 --atol 1e-9", "dop853.csv")))
                .status,
            0);
  const auto plot = run_shell(folder, "gnuplot -c '" + plot_restitution_script +
                                          "' restitution.csv r.png none.csv rule.csv rule.csv "
                                          "dop853.csv");
  ASSERT_EQ(plot.status, 0) << plot.err;
  const PngSize size = png_size(read_file(folder.work() + "/r.png"));
  EXPECT_GE(size.width, 1200u);
  EXPECT_GE(size.height, 1500u);

  balldrop::BallParams p;
  p.h0 = 10.0;
  p.restitution = 0.8;
  const balldrop::ExactDrop drop(balldrop::derive_ball(p), 30.0);
  const balldrop::ExactTrajectory& exact = drop.trajectory();
  // The turns of the closed form's velocity from down to up, read at the rows' times.
  int contacts = 0;
  double last = NAN, v_before = 0.0;
  for (int n = 0; n <= 3000; ++n) {
    const double v = balldrop::exact_at(exact, n * 0.01).v;
    if (v_before < 0 && v > 0) {
      ++contacts;
      last = n * 0.01;
    }
    v_before = v;
  }
  EXPECT_EQ(plot.err, "wrote r.png: the exact rest time " + printed("%.17g", exact.t_rest) +
                          " s (restitution.csv), " + std::to_string(contacts) +
                          " exact contacts in rule.csv's rows, the last at " + printed("%g", last) +
                          " s; 12 fixed-step curves of the rest time's "
                          "error\n");
}

// What a plot script refuses: inputs it cannot read or draw truthfully, names gnuplot
// would run as shell commands, and pictures it cannot write. Each case makes its files by
// shell text in the working folder, runs the script with its arguments (after shell text
// `before`, a limit or another user), and expects a failure that names the cause, no
// picture (png, when named), no command run (no file "ran"), and the working folder as
// it was: no file written, changed or left behind.
struct Refusal {
  const char* name;
  const char* script;
  const char* make;
  const char* args;
  const char* message;
  const char* png;
  const char* before = "";
};

void PrintTo(const Refusal& c, std::ostream* os) { *os << c.name; }

// Shell text with the programs' words (BALLDROP, SCHEMES, CONVERGENCE) as their paths.
std::string with_programs(std::string make) {
  for (const auto& [word, exe] : {std::pair<std::string, const char*>{"BALLDROP", BALLDROP_EXE},
                                  {"SCHEMES", SCHEMES_EXE},
                                  {"CONVERGENCE", CONVERGENCE_EXE}}) {
    for (std::size_t at; (at = make.find(word + " ")) != std::string::npos;) {
      make.replace(at, word.size(), std::string("'") + exe + "'");
    }
  }
  return make;
}

class PlotScriptRefuses : public ::testing::TestWithParam<Refusal> {};

TEST_P(PlotScriptRefuses, FailsWithMessageAndWritesNoPng) {
  SKIP_WITHOUT_GNUPLOT();
  const Refusal& c = GetParam();
  const TempFolder folder;
  const std::string make = with_programs(c.make);
  ASSERT_EQ(run_shell(folder, make).status, 0) << make;
  const std::string listing = "find . | sort && find . -type f -exec cksum {} + | sort";
  const std::string made = run_shell(folder, listing).out;
  // Another user runs copies of the scripts beside the folder: the source tree may lie in
  // a folder only its owner may enter (a clone in a temporary folder).
  std::string script = c.script;
  if (*c.before) {
    const std::filesystem::path source(c.script);
    ASSERT_EQ(run_shell(folder, "mkdir -p ../scripts && cp '" + source.parent_path().string() +
                                    "'/*.gp ../scripts/ && chmod -R a+rX ../scripts")
                  .status,
              0);
    script = "../scripts/" + source.filename().string();
  }
  const auto plot =
      run_shell(folder, std::string(c.before) + "gnuplot -c '" + script + "' " + c.args);
  EXPECT_NE(plot.status, 0);
  EXPECT_NE(plot.err.find(c.message), std::string::npos) << plot.err;
  if (*c.png) {
    EXPECT_FALSE(std::filesystem::exists(folder.work() + "/" + c.png));
  }
  EXPECT_FALSE(std::filesystem::exists(folder.work() + "/ran"));
  EXPECT_EQ(run_shell(folder, listing).out, made);
}

// The three runs that plot_schemes.gp draws beside the study.
#define SCHEMES_INPUTS                                                         \
  "SCHEMES >/dev/null && for b in mirror contact events; do SCHEMES --scheme " \
  "kdk_implicit --bounce $b --dt 0.005 --out kdk_$b.csv >/dev/null; done"
// Root may write any folder: a read-only folder is tried as nobody then, from a folder
// nobody may enter (the temporary one is its creator's alone).
#define AS_USER \
  "$([ \"$(id -u)\" = 0 ] && echo setpriv --reuid=65534 --regid=65534 --clear-groups) "
// One fixed-step run of 150 s at 0.1 s: 1501 rows, the header line 1.
#define ONE_RUN "SCHEMES --scheme rk4 --bounce events --dt 0.1 --out r.csv >/dev/null"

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
                "s.csv '|touch ran'", "plot_steps: |touch ran is not a file name", "out.png"},
        // Evenly spaced rows have no controller's steps: drawn, they were a flat line under
        // a title of no events (its rows hold no event of its own) or a default tolerance.
        Refusal{"StepsGivenAFixedStepRun", PLOT_STEPS_SCRIPT,
                "SCHEMES --scheme rk4 --bounce events --dt 0.01 --out r.csv >/dev/null",
                "r.csv out.png", "plot_steps: the rows of r.csv are evenly spaced, 0.01 s apart",
                "out.png"},
        Refusal{"StepsGivenRowsEvery", PLOT_STEPS_SCRIPT,
                "SCHEMES --scheme dop853 --bounce dense --rtol 1e-8 --atol 1e-8 --every 0.5 "
                "--out e.csv >/dev/null",
                "e.csv out.png", "plot_steps: the rows of e.csv are evenly spaced, 0.5 s apart",
                "out.png"},
        // The errors' three runs share one time step, read off their t columns.
        Refusal{"SchemesRunIsAdaptive", PLOT_SCHEMES_SCRIPT,
                SCHEMES_INPUTS " && SCHEMES --scheme dopri5 --bounce dense --rtol 1e-6 --atol "
                               "1e-6 --out kdk_events.csv >/dev/null",
                "schemes.csv kdk out", "plot_schemes: the rows of kdk_events.csv are not evenly",
                "out_orders.png"},
        Refusal{"SchemesRunsAtTwoSteps", PLOT_SCHEMES_SCRIPT,
                SCHEMES_INPUTS " && SCHEMES --scheme kdk_implicit --bounce events --dt 0.01 "
                               "--out kdk_events.csv >/dev/null",
                "schemes.csv kdk out",
                "plot_schemes: kdk_events.csv steps by 0.01 s to 150 s, kdk_mirror.csv by "
                "0.005 s to 150 s",
                "out_orders.png"},
        // A last row short of a field ends in a newline: the header's field count finds it.
        Refusal{"StepsLastRowShortAField", PLOT_STEPS_SCRIPT,
                "SCHEMES --scheme dopri5 --bounce dense --rtol 1e-6 --atol 1e-6 --out s.csv "
                ">/dev/null && sed '$ s/,[^,]*$//' s.csv > c.csv",
                "c.csv out.png", "plot_steps: c.csv is cut short or damaged: its line", "out.png"},
        Refusal{"TraceWithABlankLine", PLOT_SCRIPT,
                "BALLDROP >/dev/null && sed '3s/^.*$//' trace.csv > c.csv", "c.csv out.png",
                "plot_trace: c.csv is cut short or damaged: its line 3 has 0 fields, not the "
                "header's 13",
                "out.png"},
        // One run of balldrop-schemes, whole, and nothing else.
        Refusal{"RunMissing", plot_run_script.c_str(), "true", "missing.csv out.png",
                "plot_run: no rows could be read from missing.csv", "out.png"},
        // Two rows swapped: a time that goes back is no run (two rows at one time, an
        // adaptive run's step ending at an event and the state after it, are).
        Refusal{"RunGoingBack", plot_run_script.c_str(),
                ONE_RUN " && awk 'NR == 3 { held = $0; next } NR == 4 { print; print held; "
                        "next } { print }' r.csv > back.csv",
                "back.csv out.png", "plot_run: the t column of back.csv goes back from row to row",
                "out.png"},
        Refusal{"RunGivenATrace", plot_run_script.c_str(), "BALLDROP >/dev/null",
                "trace.csv out.png", "plot_run: trace.csv is not a run of balldrop-schemes",
                "out.png"},
        Refusal{"RunGivenTheStudy", plot_run_script.c_str(), "SCHEMES >/dev/null",
                "schemes.csv out.png", "plot_run: schemes.csv is not a run of balldrop-schemes",
                "out.png"},
        Refusal{"RunWithoutItsLastNewline", plot_run_script.c_str(),
                ONE_RUN " && head -c -1 r.csv > c.csv", "c.csv out.png",
                "plot_run: c.csv does not end in a newline", "out.png"},
        Refusal{"RunLastRowShortAField", plot_run_script.c_str(),
                ONE_RUN " && sed '$ s/,[^,]*$//' r.csv > c.csv", "c.csv out.png",
                "plot_run: c.csv is cut short or damaged: its line 1502 has 5 fields, not the "
                "header's 6",
                "out.png"},
        Refusal{"RunWithABlankLine", plot_run_script.c_str(),
                ONE_RUN " && sed '3s/^.*$//' r.csv > c.csv", "c.csv out.png",
                "plot_run: c.csv is cut short or damaged: its line 3 has 0 fields", "out.png"},
        Refusal{"RunRunsACommand", plot_run_script.c_str(), "true", "'<touch ran' out.png",
                "plot_run: <touch ran is not a file name", "out.png"},
        Refusal{"RunOutputRunsACommand", plot_run_script.c_str(), ONE_RUN, "r.csv '|touch ran'",
                "plot_run: |touch ran is not a file name", "run.png"},
        // A picture that cannot be written is named with the cause, by each script in its
        // own words (gnuplot's own: "cannot open file; output not changed", or nothing at
        // all for a picture cut short), and nothing is written: an older picture of the
        // name stays as it was.
        Refusal{"TraceOutputFolderMissing", PLOT_SCRIPT, "BALLDROP >/dev/null",
                "trace.csv none/out.png",
                "plot_trace: cannot write the picture none/out.png: No such file or directory; "
                "nothing written",
                "none/out.png"},
        Refusal{"ConvergenceOutputIsAFolder", PLOT_CONVERGENCE_SCRIPT,
                "CONVERGENCE >/dev/null && mkdir out.png", "convergence.csv out.png",
                "plot_convergence: cannot write the picture out.png: it is a folder; nothing "
                "written",
                ""},
        Refusal{"SchemesOutputFolderReadOnly", PLOT_SCHEMES_SCRIPT,
                "chmod 755 .. && " SCHEMES_INPUTS " && mkdir ro && chmod 555 ro",
                "schemes.csv kdk ro/s",
                "plot_schemes: cannot write the picture ro/s_orders.png: Permission denied; "
                "nothing written",
                "ro/s_orders.png", AS_USER},
        Refusal{"StepsOutputCutShort", PLOT_STEPS_SCRIPT,
                "SCHEMES --scheme dop853 --bounce dense --rtol 1e-9 --atol 1e-9 --out s.csv "
                ">/dev/null && printf 'old\\n' > out.png",
                "s.csv out.png",
                "plot_steps: cannot write the picture out.png: the picture came out cut short", "",
                "trap '' XFSZ; ulimit -f 8; "},
        // The restitution study and its runs, each whole and of the study's drop: a run
        // from 20 m still flies when the study's ball from 10 m has come to rest.
        Refusal{"RestitutionStudyMissing", plot_restitution_script.c_str(), RESTITUTION_INPUTS,
                "missing.csv r.png none.csv rule.csv",
                "plot_restitution: no study rows could be read from missing.csv", "r.png"},
        Refusal{"RestitutionGivenTheSchemesStudy", plot_restitution_script.c_str(),
                RESTITUTION_INPUTS " && SCHEMES >/dev/null", "schemes.csv r.png none.csv rule.csv",
                "plot_restitution: schemes.csv is not balldrop-schemes' restitution study",
                "r.png"},
        Refusal{"RestitutionRunMissing", plot_restitution_script.c_str(), RESTITUTION_INPUTS,
                "restitution.csv r.png none.csv rule.csv missing.csv",
                "plot_restitution: no rows could be read from missing.csv", "r.png"},
        Refusal{"RestitutionRunIsTheStudy", plot_restitution_script.c_str(), RESTITUTION_INPUTS,
                "restitution.csv r.png none.csv restitution.csv",
                "plot_restitution: restitution.csv is not a run of balldrop-schemes", "r.png"},
        Refusal{"RestitutionRunOfAnotherDrop", plot_restitution_script.c_str(),
                RESTITUTION_INPUTS
                " && SCHEMES --scheme rk4 --bounce events --dt 0.01 --restitution 0.8 --h0 20 "
                "--until 30 --out high.csv >/dev/null",
                "restitution.csv r.png none.csv rule.csv high.csv",
                "plot_restitution: high.csv is not a run of the study's drop: its exact height "
                "still moves at t = 12.8 s",
                "r.png"},
        Refusal{"RestitutionRunCut", plot_restitution_script.c_str(),
                RESTITUTION_INPUTS " && head -c -1 none.csv > c.csv",
                "restitution.csv r.png c.csv rule.csv",
                "plot_restitution: c.csv does not end in a newline", "r.png"},
        Refusal{"RestitutionRunRunsACommand", plot_restitution_script.c_str(), RESTITUTION_INPUTS,
                "restitution.csv r.png '<touch ran' rule.csv",
                "plot_restitution: <touch ran is not a file name", "r.png"},
        Refusal{"RestitutionOutputRunsACommand", plot_restitution_script.c_str(),
                RESTITUTION_INPUTS, "restitution.csv '|touch ran' none.csv rule.csv",
                "plot_restitution: |touch ran is not a file name", "restitution.png"},
        Refusal{"RunOutputOnAFullDisk", plot_run_script.c_str(), ONE_RUN, "r.csv /dev/full",
                "plot_run: cannot write the picture /dev/full: No space left on device; nothing "
                "written",
                "run.png"}),
    [](const ::testing::TestParamInfo<Refusal>& info) { return std::string(info.param.name); });

}  // namespace
