// SPDX-License-Identifier: MIT
// The one rule by which the trace file and the console write numbers.
#pragma once

#include <cstddef>

namespace balldrop {

// Room for the widest number either overload writes: "-1.23457e-308" (13 characters)
// and "-2147483648" (11).
inline constexpr std::size_t number_max = 16;

// Writes value as an output stream's default formatting does, into [first, last), and
// returns the end of the text: 6 significant digits in %g notation (plain between
// exponents -4 and 5, else d.ddddde+XX), trailing zeros dropped, "-0" for negative zero,
// and "." as decimal point whatever the locale. Needs number_max characters of room.
char* format_number(char* first, char* last, double value);

// The step index as a plain decimal integer.
char* format_number(char* first, char* last, int value);

}  // namespace balldrop
