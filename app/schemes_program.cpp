// SPDX-License-Identifier: MIT
// The balldrop-schemes program: the study's table and file, or one run's trajectory file.
#include "app/schemes_program.h"

#include <cmath>
#include <iostream>
#include <string>
#include <vector>

#include "app/exit_status.h"
#include "app/format_number.h"
#include "app/schemes_options.h"
#include "app/study_file.h"
#include "app/study_table.h"
#include "sim/ball_model.h"
#include "sim/number_text.h"
#include "sim/one_run.h"
#include "sim/run_file_text.h"
#include "sim/validation.h"
#include "study/restitution_study.h"
#include "study/schemes_study.h"

namespace balldrop {

namespace {

using Row = SchemeRow;

constexpr char program[] = "balldrop-schemes";

// The console's table: the key columns, so that it fits a terminal of 100 columns (99
// characters a line); schemes.csv has every column in full precision.
const TableLayout layout[] = {
    {"scheme", "scheme", 12, TableField::text},
    {"bounce", "bounce", 8, TableField::text},
    {"dt", "dt", 10, TableField::digits},
    {"tolerance", "tol", 7, TableField::exact},
    {"evaluations", "evals", 8, TableField::count},
    {"err_y_40", "err_y_40", 13, TableField::digits},
    {"order_err_y_40", "order", 7, TableField::order},
    {"err_y_150", "err_y_150", 13, TableField::digits},
    {"order_err_y_150", "order", 7, TableField::order},
    {"err_t_contact", "err_t_contact", 14, TableField::digits},
};

// The budget's lines: a label padded to one width, the number with 6 digits.
char* format_budget_line(char* p, const char* label, double v) {
  p = pad_to(put_text(p, label), "", 0, 52 - static_cast<int>(std::strlen(label)));
  p = put_table_field(p, v, TableField::digits, 13);
  *p++ = '\n';
  return p;
}

// The study of the program's drop, or of the drop of the options: a table on standard
// output and schemes.csv.
int write_study(const SchemesOptions& o) {
  const StudyDrop drop{o.run.ball, o.run.duration, o.run.restart};
  std::vector<SchemeRow> rows(schemes_rows);
  std::size_t cut[std::size(scheme_ladders)] = {};
  std::size_t count = schemes_rows;
  if (o.drop_given) {
    count = schemes_study(drop, rows.data(), cut);
  } else {
    schemes_study(*reinterpret_cast<SchemeRow(*)[schemes_rows]>(rows.data()));
  }
  const BudgetParts b = trace_budget_parts(drop);

  char buf[study_line_max];
  char* const last = buf + study_line_max;
  std::string title =
      "The schemes on the same drop: errors against the exact trajectory, from the doubles";
  if (o.drop_given) {
    // Which drop: its parameters, as the options give them, and its duration.
    title += "\nthe drop of";
    for (const ParamRange& r : param_ranges) {
      if (!r.field) continue;
      title += std::string(r.field == &BallParams::h0 ? " " : ", ") + r.name + " = " +
               number_text(drop.ball.*r.field);
    }
    title += ", over " + number_text(drop.duration) + " s (early errors at " +
             number_text(drop.early()) + " s)";
  }
  put_study_table(std::cout, title.c_str(), scheme_columns, layout, rows.data(), count);
  std::size_t l = 0;
  for (const SchemeLadder& ladder : scheme_ladders) {
    if (ladder_left_out(ladder, drop)) {
      std::cout << "  " << scheme_name(ladder.scheme) << ' ' << treatment_name(ladder.treatment)
                << ": left out, the program's own scheme bounces elastically and this drop's "
                   "restitution is "
                << number_text(drop.ball.restitution) << '\n';
    } else if (cut[l] > 0) {
      std::cout << "  " << scheme_name(ladder.scheme) << ' ' << treatment_name(ladder.treatment)
                << ": its " << cut[l] << " finest step" << (cut[l] > 1 ? "s" : "")
                << " left out, past " << grid_steps_max << " steps\n";
    }
    ++l;
  }
  // With a restitution below 1 the contacts' loss is a term of the budget and has a line
  // of its own, and the program's own scheme, elastic, is left out; at 1 the lines are
  // the program's.
  const bool inelastic = drop.ball.restitution < 1.0;
  char* p = put_shortest(put_text(buf, "\nThe trace's energy budget at "), last, drop.early());
  p = put_shortest(put_text(p, " s, dt = "), last, TimeGrid{}.dt);
  put_line(std::cout, buf,
           put_text(p, inelastic ? " s: (E + drag work + contacts' loss - E_0) / E_0\n"
                                 : " s: (E + drag work - E_0) / E_0\n"));
  const struct {
    const char* label;
    double v;
    bool scheme;  // a figure of the program's own scheme
  } budget[] = {
      {"  balldrop's trace, drag work over the rows before", b.trace, true},
      {"  the exact drop through the same formulas", b.exact_trace, false},
      {"    of it, the drag work stopping one step short", b.exact_work, false},
      {"    of it, KE from the velocity half a step behind", b.exact_ke, false},
      {"  the drag-free twin through the same formulas", b.twin_trace, true},
      {"  balldrop's trace with the row's own drag work", b.own_work, true},
      {"  balldrop's scheme measured at whole steps", b.whole_steps, true},
  };
  for (const auto& line : budget) {
    if (line.scheme && b.scheme_left_out) continue;
    put_line(std::cout, buf, format_budget_line(buf, line.label, line.v));
  }
  if (inelastic) {
    put_line(std::cout, buf,
             format_budget_line(buf, "  the exact contacts' loss, a term of its own", b.contacts));
  }
  if (b.scheme_left_out) {
    std::cout << "  balldrop's trace and its twin: left out, the program's own scheme bounces "
                 "elastically and this drop's restitution is "
              << number_text(drop.ball.restitution) << '\n';
  }
  flush_console();
  return write_study_file(program, "schemes.csv", scheme_columns, rows.data(), count);
}

// The restitution study's console table: the key columns; restitution.csv has them all.
const TableLayout restitution_layout[] = {
    {"scheme", "scheme", 12, TableField::text},
    {"bounce", "bounce", 8, TableField::text},
    {"dt", "dt", 10, TableField::digits},
    {"tolerance", "tol", 7, TableField::exact},
    {"evaluations", "evals", 8, TableField::count},
    {"err_t_rest", "err_t_rest", 13, TableField::digits},
    {"order_err_t_rest", "order", 7, TableField::order},
    {"err_y_5", "err_y_5", 13, TableField::digits},
    {"y_end", "y_end", 13, TableField::digits},
};

int write_restitution_study() {
  std::vector<RestitutionRow> rows(restitution_rows);
  restitution_study(*reinterpret_cast<RestitutionRow(*)[restitution_rows]>(rows.data()));
  const std::string title =
      "The schemes on a ball that comes to rest: h0 = " + number_text(restitution_h0) +
      " m, restitution " + number_text(restitution_e) + ", over " +
      number_text(restitution_duration) + " s; the exact rest time " +
      number_text(restitution_exact_rest()) + " s";
  put_study_table(std::cout, title.c_str(), restitution_columns, restitution_layout, rows.data(),
                  rows.size());
  std::cout << "  leapfrog mirror: left out, the program's own scheme bounces elastically\n";
  flush_console();
  return write_study_file(program, "restitution.csv", restitution_columns, rows.data(),
                          rows.size());
}

// The summary of a run on out: what was run, what was written, and the model's derived
// values.
void put_summary(std::ostream& out, const SchemesOptions& o, const RunOutcome& w) {
  const RunRequest& run = o.run;
  const Ball model = derive_ball(run.ball);
  const bool adaptive = adaptive_scheme(run.scheme);
  char buf[study_line_max];
  char* const last = buf + study_line_max;
  char* p = put_text(buf, scheme_name(run.scheme));
  *p++ = ' ';
  p = put_text(p, treatment_name(run.treatment));
  if (adaptive) {
    p = put_shortest(put_text(p, ", rtol = "), last, run.tol.rtol);
    p = put_shortest(put_text(p, ", atol = "), last, run.tol.atol);
    p = put_text(p, ": ");
  } else {
    p = put_shortest(put_text(p, ", dt = "), last, run.dt);
    p = put_text(p, " s: ");
  }
  p = format_number(p, last, static_cast<int>(w.rows));
  p = put_text(p, " rows, ");
  put_line(out, buf, p);
  out << w.totals.evaluations << " evaluations";
  if (adaptive) {
    out << " (" << w.totals.accepted << " steps accepted, " << w.totals.rejected << " rejected)";
  }
  out << ", in " << (o.out == "-" ? "standard output" : o.out);
  const struct {
    const char* label;
    double v;
    const char* unit;
  } derived[] = {{"; m = ", model.m, " kg"},
                 {", A = ", model.A, " m^2"},
                 {", k = ", model.k, " 1/m"},
                 {", v_term = ", model.v_term, " m/s"}};
  p = buf;
  for (const auto& d : derived) {
    p = put_text(format_number(put_text(p, d.label), last, d.v), d.unit);
  }
  *p++ = '\n';
  put_line(out, buf, p);
  // The error against the exact trajectory, the figure a run is made for.
  p = format_number(put_text(buf, "|y - y_exact|: largest "), last, w.err_max);
  p = format_number(put_text(p, " m at t = "), last, w.t_err_max);
  p = format_number(put_text(p, " s; at the last row, t = "), last, w.t_last);
  p = format_number(put_text(p, " s, "), last, w.err_last);
  p = put_text(p, " m");
  if (std::isfinite(w.t_rest))
    p = put_text(format_number(put_text(p, "; at rest from t = "), last, w.t_rest), " s");
  p = put_text(p, "\n");
  put_line(out, buf, p);
}

// The header and the rows of the run into out; returns what the run added up.
RunOutcome put_trajectory(std::ostream& out, const SchemesOptions& o) {
  char buf[run_line_max];
  put_line(out, buf, put_run_header(buf));
  return run_drop(
      o.run, [&](const RunRow& r) { put_line(out, buf, put_run_row(buf, r)); },
      [](Event, double) {});
}

// The message of a run that did not end whole; its status.
int report_unfinished(const SchemesOptions& o, const RunOutcome& w) {
  std::cerr << program << ": " << run_end_text(o.run, w) << '\n' << std::flush;
  return 1;
}

int write_trajectory(const SchemesOptions& o) {
  if (o.out == "-") {
    // The file is standard output; what was written is said on standard error, after it.
    const RunOutcome w = put_trajectory(std::cout, o);
    flush_console();
    if (w.end != RunEnd::whole) return report_unfinished(o, w);
    if (std::cout) put_summary(std::cerr, o, w);
    return report_study_end(program, nullptr, true, 0);
  }
  StudyFile file(o.out);
  if (file.open_error() != 0 || !file.stream()) {
    return report_study_open_failure(program, shown_text(o.out).c_str(), file.open_error());
  }
  const RunOutcome w = put_trajectory(file.stream(), o);
  const int error = file.finish();
  if (error == 0 && w.end != RunEnd::whole) return report_unfinished(o, w);
  // Only a file written whole is announced.
  if (error == 0) put_summary(std::cout, o, w);
  return report_study_end(program, shown_text(o.out).c_str(), error == 0, error);
}

}  // namespace

int run_schemes(int argc, const char* const* argv) {
  ignore_write_signals();
  SchemesOptions options;
  std::string message;
  if (!parse_schemes_options(argc, argv, options, message)) {
    std::cerr << message << '\n' << std::flush;
    return 2;
  }
  switch (options.task) {
    case SchemesOptions::Task::help:
      std::cout << schemes_usage();
      return report_study_end(program, nullptr, true, 0);
    case SchemesOptions::Task::version:
      std::cout << program << ' ' << BALLDROP_VERSION << '\n';
      return report_study_end(program, nullptr, true, 0);
    case SchemesOptions::Task::trajectory:
      return write_trajectory(options);
    case SchemesOptions::Task::restitution:
      return write_restitution_study();
    case SchemesOptions::Task::study:
      break;
  }
  return write_study(options);
}

}  // namespace balldrop
