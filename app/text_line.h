// SPDX-License-Identifier: MIT
// Lines built in a buffer on the stack and handed to a stream in one write: the trace's
// rows, the console's lines and the studies' tables and files alike.
#pragma once

#include <cstddef>
#include <cstring>
#include <ostream>

namespace balldrop {

// Copies a string literal, without its terminating NUL, to p; returns the end.
template <std::size_t N>
char* put_text(char* p, const char (&text)[N]) {
  std::memcpy(p, text, N - 1);
  return p + (N - 1);
}

// Copies the text to p; returns the end.
inline char* put_text(char* p, const char* text) {
  const std::size_t n = std::strlen(text);
  std::memcpy(p, text, n);
  return p + n;
}

// The line [buf, end) into out, in one write.
inline void put_line(std::ostream& out, const char* buf, const char* end) {
  out.write(buf, end - buf);
}

}  // namespace balldrop
