// The one rule by which the trace file and the console write numbers.
#include "app/format_number.h"

#include <charconv>

namespace balldrop {

// std::to_chars with general format and precision 6 is defined as printf's %.6g in the
// "C" locale, which is what an ostream writes by default, without the locale lookups and
// virtual calls of operator<<.
char* format_number(char* first, char* last, double value) {
  return std::to_chars(first, last, value, std::chars_format::general, 6).ptr;
}

char* format_number(char* first, char* last, int value) {
  return std::to_chars(first, last, value).ptr;
}

}  // namespace balldrop
