// SPDX-License-Identifier: MIT
// Speed of the output path, each case beside its stream-formatted baseline, and of the
// whole run beside the cost of formatting its numbers alone.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <ostream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#ifdef BALLDROP_BENCH_BOOST
#include <array>
#include <boost/numeric/odeint.hpp>
#endif

#include "app/format_number.h"
#include "app/run.h"
#include "app/trace_file.h"
#include "sim/adaptive.h"
#include "sim/ball_model.h"
#include "sim/one_run.h"
#include "sim/root_finder.h"
#include "sim/scheme_run.h"
#include "sim/schemes.h"
#include "sim/time_step.h"
#include "sim/trace_columns.h"
#include "study/convergence_study.h"
#include "study/schemes_study.h"

namespace balldrop {
namespace {

// The rows of a whole run: the state of every step as written, and its 13 numbers.
struct Recorded {
  BallModel model = make_ball_model();
  std::vector<SimState> states;
  std::vector<double> values;  // step_count * trace_columns, row after row
};

const Recorded& recorded() {
  static const Recorded r = [] {
    Recorded rec;
    SimState s = initial_state(rec.model);
    simulate(s, rec.model, step_count, [&](int ts, const SimState& row) {
      rec.states.push_back(row);
      const auto v = trace_values(ts, rec.model, row);
      rec.values.insert(rec.values.end(), v.begin(), v.end());
    });
    return rec;
  }();
  return r;
}

// The baseline: the same row written number by number with operator<<.
void write_trace_row_stream(std::ostream& out, int ts, const BallModel& model,
                            const SimState& state) {
  const auto v = trace_values(ts, model, state);
  for (int i = 0; i < trace_columns; ++i) {
    out << v[i] << (i + 1 < trace_columns ? ',' : '\n');
  }
}

// The run sequence of the program with the baseline's row writer and no console.
int run_stream() {
  const BallModel model = make_ball_model();
  SimState state = initial_state(model);
  std::ofstream out(trace_name);
  if (!out) return -1;
  out << trace_header;
  simulate(state, model, step_count,
           [&](int ts, const SimState& s) { write_trace_row_stream(out, ts, model, s); });
  out.close();
  return out ? 0 : -1;
}

// A temporary working folder for the whole-run cases, and the console sent to /dev/null
// so that the program's progress lines do not mix with the figures.
class RunFolder {
 public:
  RunFolder() : null_("/dev/null") {
    char tmpl[] = "/tmp/balldrop_bench_XXXXXX";
    if (!mkdtemp(tmpl) || !getcwd(home_, sizeof home_) || chdir(tmpl) != 0) std::abort();
    dir_ = tmpl;
    console_ = std::cout.rdbuf(null_.rdbuf());
  }
  ~RunFolder() {
    std::cout.rdbuf(console_);
    std::remove((dir_ + "/" + trace_name).c_str());
    if (chdir(home_) != 0 || rmdir(dir_.c_str()) != 0) std::perror("balldrop_bench cleanup");
  }

 private:
  std::ofstream null_;
  std::streambuf* console_;
  char home_[4096];
  std::string dir_;
};

// Times on a shared machine scatter; with --benchmark_repetitions the fastest repetition
// is reported beside the mean and median, as the figure least disturbed by others.
double fastest(const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); }

void BM_format_number(benchmark::State& st) {
  const std::vector<double>& v = recorded().values;
  char buf[number_max];
  std::size_t i = 0;
  for (auto _ : st) {
    benchmark::DoNotOptimize(format_number(buf, buf + number_max, v[i]));
    benchmark::ClobberMemory();
    i = (i + 1 == v.size()) ? 0 : i + 1;
  }
  st.SetItemsProcessed(st.iterations());
}
BENCHMARK(BM_format_number)->ComputeStatistics("min", fastest);

void BM_format_number_stream(benchmark::State& st) {
  const std::vector<double>& v = recorded().values;
  std::ostringstream out;
  std::size_t i = 0;
  for (auto _ : st) {
    out.seekp(0);
    out << v[i];
    benchmark::ClobberMemory();
    i = (i + 1 == v.size()) ? 0 : i + 1;
  }
  st.SetItemsProcessed(st.iterations());
}
BENCHMARK(BM_format_number_stream)->ComputeStatistics("min", fastest);

template <void (*Write)(std::ostream&, int, const BallModel&, const SimState&)>
void trace_row_case(benchmark::State& st) {
  const Recorded& r = recorded();
  std::ofstream out("/dev/null");
  int ts = 0;
  for (auto _ : st) {
    Write(out, ts, r.model, r.states[ts]);
    ts = (ts + 1 == step_count) ? 0 : ts + 1;
  }
  st.SetItemsProcessed(st.iterations());
}

void BM_trace_row(benchmark::State& st) { trace_row_case<write_trace_row>(st); }
BENCHMARK(BM_trace_row)->ComputeStatistics("min", fastest);

void BM_trace_row_stream(benchmark::State& st) { trace_row_case<write_trace_row_stream>(st); }
BENCHMARK(BM_trace_row_stream)->ComputeStatistics("min", fastest);

// The program's step sequence over the whole drop, with an output that does nothing but
// keep the state it is shown: the cost of the physics alone, per step.
void BM_simulate(benchmark::State& st) {
  const BallModel model = make_ball_model();
  for (auto _ : st) {
    SimState s = initial_state(model);
    simulate(s, model, step_count, [](int, const SimState& row) { benchmark::DoNotOptimize(row); });
    benchmark::DoNotOptimize(s);
  }
  st.SetItemsProcessed(st.iterations() * step_count);
}
BENCHMARK(BM_simulate)->ComputeStatistics("min", fastest);

// The baseline of the Python module's run: the program's step sequence writing the 13
// doubles of each step into one preallocated row-major buffer, the layout the module's
// arrays are views of. bench/python_bench.py sets the module's run beside it.
void BM_simulate_into_rows(benchmark::State& st) {
  const BallModel model = make_ball_model();
  std::vector<double> rows(static_cast<std::size_t>(step_count) * trace_columns);
  for (auto _ : st) {
    SimState s = initial_state(model);
    double* const v = rows.data();
    simulate(s, model, step_count, [&](int ts, const SimState& row) {
      double* r = v + static_cast<std::size_t>(ts) * trace_columns;
      r[column::t] = step_time(ts, model);
      for (int c = 1; c < trace_columns; ++c) r[c] = row.*column_fields[c];
    });
    benchmark::DoNotOptimize(rows.data());
    benchmark::ClobberMemory();
  }
  st.SetItemsProcessed(st.iterations() * step_count);
}
BENCHMARK(BM_simulate_into_rows)->ComputeStatistics("min", fastest)->Unit(benchmark::kMicrosecond);

// The convergence study's seven runs, 0.02 s down to 0.0003125 s (952 500 steps in all),
// without its output: the cost of balldrop-convergence, which should take well under a
// second.
void BM_convergence_study(benchmark::State& st) {
  for (auto _ : st) {
    for (double dt : halving_dts) benchmark::DoNotOptimize(convergence_row(dt));
  }
}
BENCHMARK(BM_convergence_study)->ComputeStatistics("min", fastest)->Unit(benchmark::kMillisecond);

// The schemes study's 43 runs and the trace's energy budget taken apart, without output:
// the cost of balldrop-schemes, which should take well under a second.
void BM_schemes_study(benchmark::State& st) {
  static SchemeRow rows[schemes_rows];
  for (auto _ : st) {
    schemes_study(rows);
    benchmark::DoNotOptimize(rows);
    benchmark::DoNotOptimize(trace_budget_parts());
  }
}
BENCHMARK(BM_schemes_study)->ComputeStatistics("min", fastest)->Unit(benchmark::kMillisecond);

// The time of one evaluation, as a counter: each iteration's time over its evaluations,
// shown in seconds (ns: 1e-9).
benchmark::Counter per_evaluation(long evaluations) {
  return benchmark::Counter(
      static_cast<double>(evaluations),
      benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// One adaptive run over 150 s at rtol = atol = 10^-range(1), its events on its
// interpolant, no output: the wall time that tools/peers.py sets beside the peers'.
template <Pair pair>
void BM_adaptive(benchmark::State& st) {
  const BallModel model = make_ball_model();
  const double tol = std::pow(10.0, -static_cast<double>(st.range(0)));
  long evaluations = 0;
  for (auto _ : st) {
    const RunTotals totals = run_adaptive(
        pair, Tolerance{tol, tol}, restart_default, model, model.duration, SampleTimes{},
        [](int, const SchemeSample&) {}, [](int, const SchemeSample&) {}, [](Event, double) {});
    evaluations = totals.evaluations;
    benchmark::DoNotOptimize(evaluations);
  }
  st.counters["evaluations"] = static_cast<double>(evaluations);
  st.counters["per_evaluation"] = per_evaluation(evaluations);
}
BENCHMARK_TEMPLATE(BM_adaptive, Pair::dopri5)
    ->Arg(6)
    ->Arg(9)
    ->Arg(12)
    ->ComputeStatistics("min", fastest)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(BM_adaptive, Pair::dop853)
    ->Arg(6)
    ->Arg(9)
    ->Arg(12)
    ->ComputeStatistics("min", fastest)
    ->Unit(benchmark::kMicrosecond);

#ifdef BALLDROP_BENCH_BOOST
// Boost.Odeint's runge_kutta_dopri5, controlled with its dense output, on the same run in
// balldrop's setup, as bench/peers.cpp runs it: each piece between events on one branch
// of the law, the apex and the contact found on the dense output and the stepper started
// afresh there with Hairer's first step. The peer that BM_adaptive<Pair::dopri5> is held
// against per evaluation.
struct BoostDrop {
  const Ball* model;
  long* calls;
  double sign;
  void operator()(const std::array<double, 2>& x, std::array<double, 2>& dxdt, double) const {
    ++*calls;
    dxdt[0] = x[1];
    dxdt[1] = model->g - model->k * x[1] * (sign * x[1]);
  }
};

// Hairer's first step for order 4, one evaluation beside the first stage's (with pow).
double boost_first_step(const BoostDrop& f, const std::array<double, 2>& x, double tol) {
  std::array<double, 2> d0{}, d1{};
  f(x, d0, 0.0);
  auto norm = [&](const std::array<double, 2>& s) {
    const double a = s[0] / (tol + tol * std::fabs(x[0]));
    const double b = s[1] / (tol + tol * std::fabs(x[1]));
    return std::sqrt(0.5 * (a * a + b * b));
  };
  const double n0 = norm(x), n1 = norm(d0);
  const double h0 = (n0 < 1e-5 || n1 < 1e-5) ? 1e-6 : 0.01 * n0 / n1;
  f({x[0] + h0 * d0[0], x[1] + h0 * d0[1]}, d1, 0.0);
  const double n2 = norm({d1[0] - d0[0], d1[1] - d0[1]}) / h0;
  const double m = std::max(n1, n2);
  const double h1 = m <= 1e-15 ? std::max(1e-6, h0 * 1e-3) : std::pow(0.01 / m, 1.0 / 5);
  return std::min(100.0 * h0, h1);
}

long boost_dopri5_run(const Ball& model, double tol, double t_end) {
  namespace ode = boost::numeric::odeint;
  using State = std::array<double, 2>;
  long calls = 0;
  State x{model.h0, 0.0};
  BoostDrop f{&model, &calls, -1.0};
  auto stepper = ode::make_dense_output(tol, tol, ode::runge_kutta_dopri5<State>());
  stepper.initialize(x, 0.0, boost_first_step(f, x, tol));
  for (long steps = 0; steps < adaptive_steps_max; ++steps) {
    const std::pair<double, double> span = stepper.do_step(f);
    const State a = stepper.previous_state(), b = stepper.current_state();
    const bool apex = apex_between(a[1], b[1]);
    const bool contact = !apex && contact_between(a[0], a[1], b[0]);
    if (!apex && !contact && span.second < t_end) continue;
    double te = t_end;
    if (apex || contact) {
      const int c = apex ? 1 : 0;
      const double th = interpolant_root([&](double s) {
        State p;
        stepper.calc_state(span.first + s * (span.second - span.first), p);
        return p[c];
      });
      te = span.first + th * (span.second - span.first);
    }
    State at{};
    stepper.calc_state(std::min(te, t_end), at);
    if (te >= t_end) break;
    if (apex) {
      at[1] = 0.0;
    } else {
      at[0] = 0.0;
      at[1] = velocity_after_contact(at[1]);
    }
    f.sign = at[1] > 0.0 ? 1.0 : -1.0;
    stepper.initialize(at, te, boost_first_step(f, at, tol));
  }
  return calls;
}

void BM_boost_dopri5(benchmark::State& st) {
  const BallModel model = make_ball_model();
  const double tol = std::pow(10.0, -static_cast<double>(st.range(0)));
  long evaluations = 0;
  for (auto _ : st) {
    evaluations = boost_dopri5_run(model, tol, model.duration);
    benchmark::DoNotOptimize(evaluations);
  }
  st.counters["evaluations"] = static_cast<double>(evaluations);
  st.counters["per_evaluation"] = per_evaluation(evaluations);
}
BENCHMARK(BM_boost_dopri5)
    ->Arg(6)
    ->Arg(9)
    ->Arg(12)
    ->ComputeStatistics("min", fastest)
    ->Unit(benchmark::kMicrosecond);
#endif

// A run read from its options' texts by read_run, as a front-end reads it; false when
// they are refused.
bool read_options(const std::vector<std::pair<const char*, const char*>>& given,
                  RunRequest& request) {
  const std::vector<RunOption> all = run_options();
  std::vector<const char*> values(all.size(), nullptr);
  for (const auto& [name, text] : given) {
    for (std::size_t k = 0; k < all.size(); ++k) {
      if (std::string(name) == all[k].name) values[k] = text;
    }
  }
  std::string field;
  return read_run(values, Spelling::option, false, request, field).empty();
}

// One run of the options' texts through the engine's run_drop, as the page's engine runs
// it (web/binding.cpp's run): the inputs read by read_run, the rows kept in six columns
// reserved for the planned rows, the events' times in two lists, no output. The native
// time that bench/web_bench.py sets beside the same run in WebAssembly. (Not named
// BM_run...: tools/count_instructions.sh counts those.)
void BM_one_run(benchmark::State& st, std::vector<std::pair<const char*, const char*>> given) {
  RunRequest request;
  if (!read_options(given, request)) {
    st.SkipWithError("the options were refused");
    return;
  }
  long rows = 0;
  for (auto _ : st) {
    std::vector<double> columns[run_column_count];
    const long planned = planned_rows(request);
    if (planned > 0) {
      for (std::vector<double>& c : columns) c.reserve(static_cast<std::size_t>(planned));
    }
    std::vector<double> contacts, apexes;
    const RunOutcome outcome = run_drop(
        request,
        [&](const RunRow& r) {
          for (int c = 0; c < run_column_count; ++c) columns[c].push_back(r.*run_columns[c].field);
        },
        [&](Event e, double t) {
          if (e == Event::contact) contacts.push_back(t);
          if (e == Event::apex) apexes.push_back(t);
        });
    rows = outcome.rows;
    benchmark::DoNotOptimize(columns[0].data());
    benchmark::ClobberMemory();
  }
  st.counters["rows"] = static_cast<double>(rows);
}
BENCHMARK_CAPTURE(BM_one_run, leapfrog,
                  {{"scheme", "leapfrog"}, {"bounce", "mirror"}, {"dt", "0.005"}})
    ->ComputeStatistics("min", fastest)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_one_run, rk4_events,
                  {{"scheme", "rk4"}, {"bounce", "events"}, {"dt", "0.001"}})
    ->ComputeStatistics("min", fastest)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_one_run, rk4_events_dt0_01,
                  {{"scheme", "rk4"}, {"bounce", "events"}, {"dt", "0.01"}})
    ->ComputeStatistics("min", fastest)
    ->Unit(benchmark::kMillisecond);

// The same through run_drop as the Python module runs it (python/core.cpp's run_one): the
// rows in one row-major buffer of six doubles a row, the layout of the module's array
// (reserved where their number is known, else grown as they come), the events' times in
// two lists. The C++ side of bench/python_bench.py's run_adaptive.
void BM_one_run_into_rows(benchmark::State& st,
                          std::vector<std::pair<const char*, const char*>> given) {
  RunRequest request;
  if (!read_options(given, request)) {
    st.SkipWithError("the options were refused");
    return;
  }
  long rows = 0;
  for (auto _ : st) {
    std::vector<double> values_of_rows;
    const long planned = planned_rows(request);
    if (planned > 0) values_of_rows.reserve(static_cast<std::size_t>(planned) * run_column_count);
    std::vector<double> contacts, apexes;
    const RunOutcome outcome = run_drop(
        request,
        [&](const RunRow& r) {
          for (const RunColumn& c : run_columns) values_of_rows.push_back(r.*c.field);
        },
        [&](Event e, double t) { (e == Event::contact ? contacts : apexes).push_back(t); });
    rows = outcome.rows;
    benchmark::DoNotOptimize(values_of_rows.data());
    benchmark::ClobberMemory();
  }
  st.counters["rows"] = static_cast<double>(rows);
}
BENCHMARK_CAPTURE(BM_one_run_into_rows, dop853_tol1e_6,
                  {{"scheme", scheme_name(Scheme::dop853)}, {"rtol", "1e-6"}, {"atol", "1e-6"}})
    ->ComputeStatistics("min", fastest)
    ->Unit(benchmark::kMicrosecond);

// The whole program run: 30000 steps, trace file and console lines.
void BM_run(benchmark::State& st) {
  RunFolder folder;
  for (auto _ : st) {
    if (run() != 0) st.SkipWithError("run failed");
  }
}
BENCHMARK(BM_run)->ComputeStatistics("min", fastest)->Unit(benchmark::kMillisecond);

void BM_run_stream(benchmark::State& st) {
  RunFolder folder;
  for (auto _ : st) {
    if (run_stream() != 0) st.SkipWithError("run failed");
  }
}
BENCHMARK(BM_run_stream)->ComputeStatistics("min", fastest)->Unit(benchmark::kMillisecond);

// The floor of the whole run: its 390000 numbers formatted by std::to_chars alone, into
// a buffer, with no simulation and no file.
void BM_run_to_chars_only(benchmark::State& st) {
  const std::vector<double>& v = recorded().values;
  char buf[trace_row_max];
  for (auto _ : st) {
    for (std::size_t i = 0; i < v.size(); i += trace_columns) {
      char* p = buf;
      for (int c = 0; c < trace_columns; ++c) {
        p = std::to_chars(p, buf + trace_row_max, v[i + c], std::chars_format::general, 6).ptr;
        *p++ = ',';
      }
      benchmark::DoNotOptimize(p);
      benchmark::ClobberMemory();
    }
  }
}
BENCHMARK(BM_run_to_chars_only)->ComputeStatistics("min", fastest)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace balldrop

// The recorded run is made before any case is timed, so that no case's figures (nor its
// instruction count under callgrind) include it.
int main(int argc, char** argv) {
  balldrop::recorded();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
