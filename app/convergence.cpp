// SPDX-License-Identifier: MIT
// The balldrop-convergence program: the convergence study's table and file.
#include "app/convergence.h"

#include <cstring>
#include <iostream>

#include "app/exit_status.h"
#include "app/study_table.h"
#include "sim/validation.h"
#include "study/convergence_study.h"

namespace balldrop {

namespace {

using Row = ConvergenceRow;

constexpr char program[] = "balldrop-convergence";

// The table's layout of the study's columns: dt as given, the errors with the trace's 6
// digits, the orders with three decimals, "-" where there is none.
const TableLayout layout[] = {
    {"dt", "dt", 10, TableField::exact},
    {"steps", "steps", 7, TableField::count},
    {"err_y_40", "err_y_40", 13, TableField::digits},
    {"order_err_y_40", "order", 7, TableField::order},
    {"err_y_max", "err_y_max", 13, TableField::digits},
    {"t_err_y_max", "t_err_y_max", 12, TableField::digits},
    {"order_err_y_max", "order", 7, TableField::order},
    {"err_nodrag_40", "err_nodrag_40", 15, TableField::digits},
    // The twin's error is the rounding of its additions alone, whatever dt: its "order"
    // is noise, and the table says so.
    {"order_err_nodrag_40", "order", 8, TableField::noise},
    {"residual_40", "residual_40", 14, TableField::digits},
    {"order_residual_40", "order", 7, TableField::order},
};

}  // namespace

const char convergence_usage[] =
    "Usage: balldrop-convergence [--help | --version]\n"
    "\n"
    "The program's drop at dt = 0.02 s and six halvings down to 0.0003125 s, each over\n"
    "150 s: its errors at 40 s against the closed forms, before the first ground contact,\n"
    "and their observed orders. A table on standard output, the same numbers in full\n"
    "precision (the shortest digits that read back as the same double) in convergence.csv\n"
    "in the working folder, created or replaced.\n"
    "\n"
    "The table abbreviates: each \"order\" is the file's order_ column of the error before\n"
    "it (order_err_y_40, order_err_y_max, order_err_nodrag_40, order_residual_40).\n"
    "\n"
    "Exit status: 0; 2 for a command line it refuses; 255 when the file cannot be created\n"
    "or written, or standard output cannot be written.\n";

int run_convergence(int argc, const char* const* argv) {
  ignore_write_signals();
  if (argc > 1) {
    const char* arg = argv[1];
    if (argc == 2 && (std::strcmp(arg, "--help") == 0 || std::strcmp(arg, "-h") == 0)) {
      std::cout << convergence_usage;
      return report_study_end(program, nullptr, true, 0);
    }
    if (argc == 2 && std::strcmp(arg, "--version") == 0) {
      std::cout << program << ' ' << BALLDROP_VERSION << '\n';
      return report_study_end(program, nullptr, true, 0);
    }
    // The first word that is no option of its is named; two that are, are one too many.
    const char* unknown = nullptr;
    for (int i = 1; i < argc && !unknown; ++i) {
      const bool known = std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0 ||
                         std::strcmp(argv[i], "--version") == 0;
      if (!known) unknown = argv[i];
    }
    std::cerr << program << ": "
              << (unknown ? "unknown option '" + shown_text(unknown) + "'"
                          : std::string("one option at most"))
              << "; the options are --help and --version\n"
              << std::flush;
    return 2;
  }
  Row rows[convergence_rows];
  convergence_study(rows);
  put_study_table(std::cout,
                  "Convergence of the leapfrog drop: errors against the closed forms, from the "
                  "doubles",
                  convergence_columns, layout, rows, convergence_rows);
  flush_console();
  return write_study_file(program, "convergence.csv", convergence_columns, rows, convergence_rows);
}

}  // namespace balldrop
