// SPDX-License-Identifier: MIT
// How the studies write their numbers: files in full precision, tables in padded columns.
#include "app/study_table.h"

#include <charconv>
#include <cmath>
#include <cstring>

#include "app/format_number.h"

namespace balldrop {

// Each function appends at p and returns the new end, so calls chain along one line buffer, with
// no NUL or separator added. Table numbers are first formatted in a scratch array, because
// right-alignment needs their length before the blanks.
char* put_shortest(char* p, char* last, double v) {
  if (std::isnan(v)) return put_text(p, "nan");
  return std::to_chars(p, last, v).ptr;
}

char* put_table_field(char* p, double v, TableField kind, int width) {
  char field[32];
  char* end = field;
  // Tested before kind, so a NaN shows "-" even in a noise column and never reaches llround.
  if (std::isnan(v)) {
    *end++ = '-';
  } else if (kind == TableField::exact) {
    end = std::to_chars(field, field + sizeof field, v).ptr;
  } else if (kind == TableField::count) {
    // Halves round away from zero: 2.5 shows as 3.
    end = std::to_chars(field, field + sizeof field, std::llround(v)).ptr;
  } else if (kind == TableField::noise) {
    end = put_text(field, "noise");
  } else if (kind == TableField::order) {
    end = std::to_chars(field, field + sizeof field, v, std::chars_format::fixed, 3).ptr;
  } else {
    end = format_number(field, field + sizeof field, v);
  }
  return pad_to(p, field, static_cast<std::size_t>(end - field), width);
}

char* pad_to(char* p, const char* text, std::size_t n, int width) {
  // With n = 5 and width = 8, three blanks; a text of width or more gets none and is copied whole,
  // pushing later columns right.
  for (int i = static_cast<int>(n); i < width; ++i) *p++ = ' ';
  std::memcpy(p, text, n);
  return p + n;
}

}  // namespace balldrop
