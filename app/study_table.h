// SPDX-License-Identifier: MIT
// How the studies write their rows: each study's columns (study/study_columns.h) drive
// both its table on the console, laid out here, and its file in full precision.
#pragma once

#include <cstddef>
#include <cstring>
#include <ostream>

#include "app/exit_status.h"
#include "app/study_file.h"
#include "app/text_line.h"
#include "study/study_columns.h"

namespace balldrop {

// Room for one line of a study's file or table.
inline constexpr std::size_t study_line_max = 512;

// The most characters one field of a line takes: in a table, its width (each layout's
// below it) or a number's 6 digits or name, which are shorter; in a file, a number's
// shortest text (24 at most) or a name (study/study_columns.h bounds them) and a comma.
// A line of C fields is bounded by C times it.
inline constexpr std::size_t field_max = 32;
inline constexpr std::size_t file_field_max = study_name_max + 1;
static_assert(24 <= study_name_max, "a number's shortest text fits a file's field");

// A number of a study's file: the shortest text that reads back as the same double, or
// "nan" where there is none (a first row's order), so that no field is empty. Needs 24
// characters of room.
char* put_shortest(char* p, char* last, double v);

// How a table shows a cell, "-" for a NaN number.
enum class TableField {
  text,    // the cell's text (a scheme's name)
  exact,   // the shortest round-trip text (a time step as given)
  count,   // a whole number
  digits,  // 6 significant digits, as the trace
  order,   // three decimals
  noise,   // "noise": an order of what is rounding alone (the file keeps the number)
};

// How the table shows one of a study's columns: the column (its name in the study's
// StudyColumnDef table), its name in the table (which abbreviates), width and kind. A
// layout picks the columns a console shows, in its order; the file has them all.
struct TableLayout {
  const char* column;
  const char* table_name;
  int width;
  TableField kind;
};

// The column of that name; the first where there is none (a layout's typo shows).
template <typename Row, std::size_t C>
const StudyColumnDef<Row>& column_named(const StudyColumnDef<Row> (&columns)[C], const char* name) {
  for (const StudyColumnDef<Row>& c : columns) {
    if (std::strcmp(c.name, name) == 0) return c;
  }
  return columns[0];
}

// The number v as kind, right-aligned in width characters.
char* put_table_field(char* p, double v, TableField kind, int width);

// The text [text, text + n), right-aligned in width characters.
char* pad_to(char* p, const char* text, std::size_t n, int width);

// The table of rows on out: the title line, the columns' table names right-aligned in
// their widths, then a line per row.
template <typename Row, std::size_t C, std::size_t L>
void put_study_table(std::ostream& out, const char* title, const StudyColumnDef<Row> (&columns)[C],
                     const TableLayout (&layout)[L], const Row* rows, std::size_t count) {
  static_assert(L * field_max <= study_line_max, "a line of the table fits its buffer");
  char buf[study_line_max];
  out << title << '\n';
  char* p = buf;
  for (const TableLayout& c : layout) {
    p = pad_to(p, c.table_name, std::strlen(c.table_name), c.width);
  }
  *p++ = '\n';
  put_line(out, buf, p);
  for (std::size_t r = 0; r < count; ++r) {
    p = buf;
    for (const TableLayout& c : layout) {
      const StudyColumnDef<Row>& column = column_named(columns, c.column);
      if (column.text) {
        const char* text = column.text(rows[r]);
        p = pad_to(p, text, std::strlen(text), c.width);
      } else {
        p = put_table_field(p, column.number(rows[r]), c.kind, c.width);
      }
    }
    *p++ = '\n';
    put_line(out, buf, p);
  }
}

// The file of rows on out: the columns' file names comma-separated, then a line per row,
// each number in the shortest text that reads back as its double.
template <typename Row, std::size_t C>
void put_study_file(std::ostream& out, const StudyColumnDef<Row> (&columns)[C], const Row* rows,
                    std::size_t count) {
  static_assert(C * file_field_max <= study_line_max, "a line of the file fits its buffer");
  char buf[study_line_max];
  char* const last = buf + study_line_max;
  char* p = buf;
  for (const StudyColumnDef<Row>& c : columns) {
    p = put_text(p, c.name);
    *p++ = ',';
  }
  p[-1] = '\n';
  put_line(out, buf, p);
  for (std::size_t r = 0; r < count; ++r) {
    p = buf;
    for (const StudyColumnDef<Row>& c : columns) {
      p = c.text ? put_text(p, c.text(rows[r])) : put_shortest(p, last, c.number(rows[r]));
      *p++ = ',';
    }
    p[-1] = '\n';
    put_line(out, buf, p);
  }
}

// The study's file name in the working folder, written as put_study_file does and put in
// place only when whole (app/study_file.h); returns
// the exit status as the study programs end (app/exit_status.h): 0, or -1 after the
// message of a file that cannot be created or written, or of a console that could not be
// written, each naming program, file and cause.
template <typename Row, std::size_t C>
int write_study_file(const char* program, const char* name, const StudyColumnDef<Row> (&columns)[C],
                     const Row* rows, std::size_t count) {
  StudyFile file(name);
  if (file.open_error() != 0 || !file.stream()) {
    return report_study_open_failure(program, name, file.open_error());
  }
  put_study_file(file.stream(), columns, rows, count);
  const int error = file.finish();
  return report_study_end(program, name, error == 0, error);
}

}  // namespace balldrop
