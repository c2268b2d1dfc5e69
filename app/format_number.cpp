// SPDX-License-Identifier: MIT
// The one rule by which the trace file and the console write numbers.
#include "app/format_number.h"

#include <cassert>
#include <charconv>
#include <limits>
#include <system_error>

namespace balldrop {

// The widest texts: a negative double with a three-digit exponent, and the most negative
// int with its sign.
static_assert(number_max >= sizeof "-1.23457e-308" - 1);
static_assert(number_max >= std::numeric_limits<int>::digits10 + 2);

// std::to_chars with general format and precision 6 is defined as printf's %.6g in the
// "C" locale, which is what an ostream writes by default, without the locale lookups and
// virtual calls of operator<<. It fails only when [first, last) is too short, which the
// callers rule out by giving number_max characters.
char* format_number(char* first, char* last, double value) {
  const std::to_chars_result r = std::to_chars(first, last, value, std::chars_format::general, 6);
  assert(r.ec == std::errc() && "format_number needs number_max characters of room");
  return r.ptr;
}

char* format_number(char* first, char* last, int value) {
  const std::to_chars_result r = std::to_chars(first, last, value);
  assert(r.ec == std::errc() && "format_number needs number_max characters of room");
  return r.ptr;
}

}  // namespace balldrop
