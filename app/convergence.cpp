// SPDX-License-Identifier: MIT
// The balldrop-convergence program: the convergence study's table and file.
#include "app/convergence.h"

#include <iostream>

#include "app/exit_status.h"
#include "app/study_table.h"
#include "study/convergence_study.h"

namespace balldrop {

namespace {

using Row = ConvergenceRow;

// The file's columns and the table's: dt as given, the errors with the trace's 6 digits,
// the orders with three decimals, "-" where there is none.
const StudyColumn<Row> columns[] = {
    {"dt", "dt", 10, TableField::exact, [](const Row& r) { return number_cell(r.dt); }},
    {"steps", "steps", 7, TableField::count, [](const Row& r) { return number_cell(r.steps); }},
    {"err_y_40", "err_y_40", 13, TableField::digits,
     [](const Row& r) { return number_cell(r.err_y_40); }},
    {"order_err_y_40", "order", 7, TableField::order,
     [](const Row& r) { return number_cell(r.order_err_y_40); }},
    {"err_y_max", "err_y_max", 13, TableField::digits,
     [](const Row& r) { return number_cell(r.err_y_max); }},
    {"t_err_y_max", "t_err_y_max", 12, TableField::digits,
     [](const Row& r) { return number_cell(r.t_err_y_max); }},
    {"order_err_y_max", "order", 7, TableField::order,
     [](const Row& r) { return number_cell(r.order_err_y_max); }},
    {"err_nodrag_40", "err_nodrag_40", 15, TableField::digits,
     [](const Row& r) { return number_cell(r.err_nodrag_40); }},
    {"order_err_nodrag_40", "order", 8, TableField::order,
     [](const Row& r) { return number_cell(r.order_err_nodrag_40); }},
    {"residual_40", "residual_40", 14, TableField::digits,
     [](const Row& r) { return number_cell(r.residual_40); }},
    {"order_residual_40", "order", 7, TableField::order,
     [](const Row& r) { return number_cell(r.order_residual_40); }},
};

}  // namespace

int run_convergence() {
  ignore_write_signals();
  Row rows[convergence_rows];
  convergence_study(rows);
  put_study_table(std::cout,
                  "Convergence of the leapfrog drop: errors against the closed forms, from the "
                  "doubles",
                  columns, rows, convergence_rows);
  std::cout.flush();
  return write_study_file("convergence.csv", columns, rows, convergence_rows);
}

}  // namespace balldrop
