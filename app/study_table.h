// SPDX-License-Identifier: MIT
// How the studies write their numbers: files in full precision, tables in padded columns.
#pragma once

#include <cstddef>
#include <iosfwd>

namespace balldrop {

// Room for one line of a study's file or table.
inline constexpr std::size_t study_line_max = 512;

// A number of a study's file: the shortest text that reads back as the same double, or
// "nan" where there is none (a first row's order), so that no field is empty. Needs 24
// characters of room.
char* put_shortest(char* p, char* last, double v);

// How a table shows a number, "-" for NaN.
enum class TableField {
  exact,   // the shortest round-trip text (a time step as given)
  count,   // a whole number
  digits,  // 6 significant digits, as the trace
  order,   // three decimals
};

// The number v as kind, right-aligned in width characters.
char* put_table_field(char* p, double v, TableField kind, int width);

// The text [text, text + n), right-aligned in width characters.
char* pad_to(char* p, const char* text, std::size_t n, int width);

// A table's header line: each name right-aligned in its width, then a newline.
char* put_table_header(char* p, const char* const* names, const int* widths, int count);

// The line [buf, end) into out.
void put_line(std::ostream& out, const char* buf, const char* end);

}  // namespace balldrop
