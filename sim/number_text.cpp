// SPDX-License-Identifier: MIT
// Numbers as text with printf and strtod alone.
#include "sim/number_text.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace balldrop {
namespace {

// A positive decimal number: the significant digits d[0] d[1] ... d[count - 1], d[0] not
// zero, worth d[0].d[1]...d[count - 1] x 10^exponent.
struct Decimal {
  char digits[17];
  int count;
  int exponent;
};

// v (positive and finite) rounded to count significant digits (1 to 17), as printf
// rounds it: to the nearest, ties to even. Only the digits and the exponent of its text
// are read, so the locale's decimal point does not matter.
Decimal rounded(double v, int count) {
  char text[48];
  std::snprintf(text, sizeof text, "%.*e", count - 1, v);
  Decimal d{};
  const char* p = text;
  for (; *p != 'e'; ++p) {
    if (*p >= '0' && *p <= '9') d.digits[d.count++] = *p;
  }
  ++p;
  const bool negative = *p == '-';
  for (++p; *p != '\0'; ++p) d.exponent = d.exponent * 10 + (*p - '0');
  if (negative) d.exponent = -d.exponent;
  return d;
}

// Whether strtod reads d back as v. The text is whole digits and an exponent, "12345e-7",
// with no decimal point, so that the locale does not change what strtod reads.
bool reads_back(const Decimal& d, double v) {
  char text[48];
  std::memcpy(text, d.digits, static_cast<std::size_t>(d.count));
  std::snprintf(text + d.count, sizeof text - static_cast<std::size_t>(d.count), "e%d",
                d.exponent - d.count + 1);
  return std::strtod(text, nullptr) == v;
}

// The next number of as many significant digits above d (step +1) or below it (step -1):
// 9.99e5 + 1 is 1.00e6, and 1.00e6 - 1 is 9.99e5, the step of the decade below.
Decimal neighbour(Decimal d, int step) {
  int i = d.count - 1;
  if (step > 0) {
    while (i >= 0 && d.digits[i] == '9') d.digits[i--] = '0';
    if (i >= 0) {
      ++d.digits[i];
    } else {
      d.digits[0] = '1';
      ++d.exponent;
    }
  } else {
    while (i > 0 && d.digits[i] == '0') d.digits[i--] = '9';
    --d.digits[i];  // d.digits[0] is not zero
    if (d.digits[0] == '0') {
      d.digits[0] = '9';
      --d.exponent;
    }
  }
  return d;
}

// A number of count significant digits that strtod reads back as v, the nearest to v of
// those, where there is one. v reads back from a stretch around it, half the way to the
// doubles on either side; where it reaches as far on both sides, no number reads back if
// the nearest (printf's) does not. At a power of two the doubles below lie twice as close
// as those above, so that the nearest may lie below, outside the stretch, while the next
// above lies inside; the next below and above are tried there. No other number can be the
// one: the stretch reaches at most twice as far on one side as on the other.
bool shortest_at(double v, bool power_of_two, int count, Decimal& found) {
  const Decimal nearest = rounded(v, count);
  if (reads_back(nearest, v)) {
    found = nearest;
    return true;
  }
  if (!power_of_two) return false;
  for (const Decimal& d : {neighbour(nearest, -1), neighbour(nearest, +1)}) {
    if (reads_back(d, v)) {
      found = d;
      return true;
    }
  }
  return false;
}

// The fewest significant digits that read back as v (positive and finite), the nearest
// to v of those. 17 digits always read back; where count digits do, count + 1 do too (a
// trailing zero), so the fewest are found by halving the range.
Decimal shortest(double v) {
  int exponent;
  const bool power_of_two = std::frexp(v, &exponent) == 0.5;
  int low = 1, high = 17;
  Decimal best = rounded(v, high);
  while (low < high) {
    const int mid = (low + high) / 2;
    Decimal d{};
    if (shortest_at(v, power_of_two, mid, d)) {
      high = mid;
      best = d;
    } else {
      low = mid + 1;
    }
  }
  return best;
}

char* put_chars(char* p, const char* s) {
  while (*s != '\0') *p++ = *s++;
  return p;
}

// Writes the text into out (shortest_max + 1 characters) and returns its end.
char* put_text(char* out, double v) {
  char* p = out;
  if (std::signbit(v)) *p++ = '-';
  if (std::isnan(v)) return put_chars(p, "nan");
  if (std::isinf(v)) return put_chars(p, "inf");
  if (v == 0.0) return put_chars(p, "0");
  const double magnitude = std::fabs(v);
  const Decimal d = shortest(magnitude);
  const int n = d.count, e = d.exponent;
  const int last = e - n + 1;  // the power of ten of the last digit
  const int abs_e = e < 0 ? -e : e;
  const int scientific_length = n + (n > 1 ? 1 : 0) + 2 + (abs_e >= 100 ? 3 : 2);
  const int fixed_length = last >= 0 ? n + last : e >= 0 ? n + 1 : 2 - last;
  if (fixed_length <= scientific_length) {
    if (last >= 0) {
      // A whole number: its exact digits, which may go on past the shortest ones as zeros
      // do not (12345678901234567e5 is 1234567890123456774144). %.0f writes no point.
      const auto room = static_cast<std::size_t>(out + shortest_max + 1 - p);
      return p + std::snprintf(p, room, "%.0f", magnitude);
    }
    if (e >= 0) {
      for (int i = 0; i < n; ++i) {
        *p++ = d.digits[i];
        if (i == e) *p++ = '.';
      }
      return p;
    }
    *p++ = '0';
    *p++ = '.';
    for (int i = 0; i < -e - 1; ++i) *p++ = '0';
    for (int i = 0; i < n; ++i) *p++ = d.digits[i];
    return p;
  }
  *p++ = d.digits[0];
  if (n > 1) {
    *p++ = '.';
    for (int i = 1; i < n; ++i) *p++ = d.digits[i];
  }
  *p++ = 'e';
  *p++ = e < 0 ? '-' : '+';
  if (abs_e >= 100) *p++ = static_cast<char>('0' + abs_e / 100);
  *p++ = static_cast<char>('0' + abs_e / 10 % 10);
  *p++ = static_cast<char>('0' + abs_e % 10);
  return p;
}

}  // namespace

char* put_shortest_digits(char* first, char* last, double v) {
  char text[shortest_max + 1];
  const char* end = put_text(text, v);
  const std::size_t length = static_cast<std::size_t>(end - text);
  if (static_cast<std::size_t>(last - first) < length) return nullptr;
  std::memcpy(first, text, length);
  return first + length;
}

std::string shortest_text(double v) {
  char text[shortest_max + 1];
  return std::string(text, put_text(text, v));
}

std::string number_text(double v) {
  if (v == std::floor(v) && std::fabs(v) < 1e15) {
    // At most 15 digits: exact in a long long, and "0" for -0.
    char text[24];
    const int length = std::snprintf(text, sizeof text, "%lld", static_cast<long long>(v));
    return std::string(text, static_cast<std::size_t>(length));
  }
  return shortest_text(v);
}

bool read_decimal(const char* text, double& v) {
  const char* p = text;
  if (*p == '+' || *p == '-') ++p;
  const char* digits = p;
  while (std::isdigit(static_cast<unsigned char>(*p))) ++p;
  bool any = p > digits;
  if (*p == '.') {
    ++p;
    const char* fraction = p;
    while (std::isdigit(static_cast<unsigned char>(*p))) ++p;
    any = any || p > fraction;
  }
  if (!any) return false;
  if (*p == 'e' || *p == 'E') {
    ++p;
    if (*p == '+' || *p == '-') ++p;
    const char* exponent = p;
    while (std::isdigit(static_cast<unsigned char>(*p))) ++p;
    if (p == exponent) return false;
  }
  if (*p != '\0') return false;
  // No program of balldrop sets a locale, so strtod reads the point as "C" does.
  v = std::strtod(text, nullptr);
  return true;
}

}  // namespace balldrop
