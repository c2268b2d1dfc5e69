// SPDX-License-Identifier: MIT
// The lines of a one-run file, as balldrop-schemes --out writes them and the browser page
// offers them for download: a header of run_columns' names, then a line per row, each
// number in the shortest text that reads back as its double: the engine's, so that the
// program and the page's WebAssembly module write the same bytes. Header only.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstring>

#include "sim/number_text.h"
#include "sim/one_run.h"

#if !defined(__EMSCRIPTEN__)
#include <charconv>
#endif

namespace balldrop {

// Copies the text, without its terminating NUL, to p; returns the end.
inline char* put_run_text(char* p, const char* text) {
  const std::size_t n = std::strlen(text);
  std::memcpy(p, text, n);
  return p + n;
}

// Room for one line: six numbers of at most shortest_max characters and their separators.
inline constexpr std::size_t run_line_max = run_column_count * (shortest_max + 1);

// A number of the file: its shortest round-trip text, "nan" for every NaN. std::to_chars
// where the standard library has it for doubles; Emscripten's has not, and there
// put_shortest_digits writes the same text (sim/number_text.h).
inline char* put_run_number(char* p, char* last, double v) {
  if (std::isnan(v)) return put_run_text(p, "nan");
#if defined(__EMSCRIPTEN__)
  return put_shortest_digits(p, last, v);
#else
  return std::to_chars(p, last, v).ptr;
#endif
}

// The header line, "t,y,v,y_exact,v_exact,residual\n", into p; returns its end.
inline char* put_run_header(char* p) {
  for (const RunColumn& c : run_columns) {
    p = put_run_text(p, c.name);
    *p++ = ',';
  }
  p[-1] = '\n';
  return p;
}

// The row's line into [p, p + run_line_max); returns its end.
inline char* put_run_row(char* p, const RunRow& row) {
  char* const last = p + run_line_max;
  for (const RunColumn& c : run_columns) {
    p = put_run_number(p, last, row.*c.field);
    *p++ = ',';
  }
  p[-1] = '\n';
  return p;
}

}  // namespace balldrop
