// SPDX-License-Identifier: MIT
// Numbers as text for files and messages, with the C library's printf and strtod alone:
// a standard library without floating-point std::to_chars (Emscripten's) writes the same
// text as one with it. The text is right where printf writes correctly rounded digits and
// strtod reads to the nearest double, as glibc and musl (Emscripten's C library) do.
// mingw-w64's strtod reads some texts next to a power of two as the power itself, so
// that on Windows a few powers of two and the doubles below them get other digits there:
// use std::to_chars where it exists.
#pragma once

#include <cstddef>
#include <string>

namespace balldrop {

// A decimal number, the whole text, as every front-end reads one: an optional sign,
// digits with an optional point (or a point and digits), an optional exponent; no
// hexadecimal, inf or nan, no space. Read by strtod in the "C" locale's point.
bool read_decimal(const char* text, double& v);

// Room for the longest shortest text: "-2.2250738585072014e-308" (24 characters).
inline constexpr std::size_t shortest_max = 24;

// Writes v into [first, last) exactly as std::to_chars(first, last, v) of libstdc++ writes
// it and returns the end of the text, or nullptr (nothing written) where the text does not
// fit. The digits are the fewest that read back as v, and of those the nearest to v; the
// notation is fixed or scientific, whichever is shorter, fixed on a tie: "123456789012",
// "0.001", "1e-04", "1e+20", "9.999999999999999e-05", "-0", "inf", "-inf", "nan" and
// "-nan" (by the sign bit). A whole number in fixed notation is written with its exact
// digits, as printf's %.0f writes it. "." is the decimal point whatever the locale.
char* put_shortest_digits(char* first, char* last, double v);

// The same text as a string.
std::string shortest_text(double v);

// A number for a message: a whole number below 1e15 in magnitude as plain digits ("0"
// for -0, "1000000"), anything else as shortest_text writes it ("0.001", "1e+15", "inf").
std::string number_text(double v);

}  // namespace balldrop
