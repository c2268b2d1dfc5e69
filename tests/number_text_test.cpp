// SPDX-License-Identifier: MIT
// The shortest text of a double, found with printf and strtod, against libstdc++'s
// std::to_chars, which finds its digits another way (Ryu's): every value of each table
// written alike, in any locale; and the whole-number form of messages.
#include "sim/number_text.h"

#include <gtest/gtest.h>

#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <ostream>
#include <random>
#include <string>
#include <vector>

namespace balldrop {
namespace {

using Limits = std::numeric_limits<double>;

double from_bits(std::uint64_t bits) {
  double v;
  std::memcpy(&v, &bits, sizeof v);
  return v;
}

std::uint64_t bits_of(double v) {
  std::uint64_t bits;
  std::memcpy(&bits, &v, sizeof bits);
  return bits;
}

std::string to_chars_text(double v) {
  char text[64];
  return std::string(text, std::to_chars(text, text + sizeof text, v).ptr);
}

// v and -v.
void add(std::vector<double>& values, double v) {
  values.push_back(v);
  values.push_back(-v);
}

// v and the `spread` doubles on either side of it, with their negatives.
void add_around(std::vector<double>& values, double v, int spread) {
  add(values, v);
  double up = v, down = v;
  for (int i = 0; i < spread; ++i) {
    up = std::nextafter(up, Limits::infinity());
    down = std::nextafter(down, 0.0);
    add(values, up);
    add(values, down);
  }
}

// A million bit patterns of finite doubles, either sign.
std::vector<double> random_bit_patterns() {
  std::mt19937_64 bits(20240611);
  std::vector<double> values;
  while (values.size() < 1000000) {
    const double v = from_bits(bits());
    if (std::isfinite(v)) values.push_back(v);
  }
  return values;
}

// Every power of two from the least subnormal to the largest, where the doubles below lie
// twice as close as those above, and three doubles on either side.
std::vector<double> powers_of_two() {
  std::vector<double> values;
  for (int e = -1074; e <= 1023; ++e) add_around(values, std::ldexp(1.0, e), 3);
  return values;
}

std::vector<double> subnormals() {
  std::mt19937_64 bits(7);
  std::vector<double> values;
  for (std::uint64_t m = 1; m <= 1000; ++m) add(values, from_bits(m));
  for (std::uint64_t m = 0; m < 1000; ++m) add(values, from_bits((1ull << 52) - 1 - m));
  for (int i = 0; i < 50000; ++i) add(values, from_bits(bits() & ((1ull << 52) - 1)));
  return values;
}

// The double nearest each power of ten, and four on either side: where the digits roll
// over from 9.99... to 1.00... and where fixed and scientific notation trade places.
std::vector<double> decades() {
  std::vector<double> values;
  for (int k = -324; k <= 308; ++k) {
    const std::string text = "1e" + std::to_string(k);
    const double v = std::strtod(text.c_str(), nullptr);
    if (v > 0.0) add_around(values, v, 4);
  }
  return values;
}

// Whole numbers: the first 50 000, and numbers of 1 to 17 digits times 10^0 to 10^8,
// whose fixed notation holds more digits than the shortest ones.
std::vector<double> whole_numbers() {
  std::vector<double> values;
  for (int i = 1; i <= 50000; ++i) add(values, i);
  std::mt19937_64 bits(11);
  for (int n = 1; n <= 17; ++n) {
    const std::uint64_t low = static_cast<std::uint64_t>(std::pow(10.0, n - 1));
    std::uniform_int_distribution<std::uint64_t> digits(low, 10 * low - 1);
    for (int k = 0; k <= 8; ++k) {
      for (int i = 0; i < 200; ++i) {
        const std::string text = std::to_string(digits(bits)) + "e" + std::to_string(k);
        add(values, std::strtod(text.c_str(), nullptr));
      }
    }
  }
  add_around(values, 9007199254740992.0, 4);  // 2^53
  return values;
}

std::vector<double> special_values() {
  std::vector<double> values;
  for (const double v : {0.0,
                         Limits::infinity(),
                         Limits::quiet_NaN(),
                         Limits::signaling_NaN(),
                         Limits::max(),
                         Limits::min(),
                         Limits::denorm_min(),
                         Limits::epsilon(),
                         1e-5,
                         9.999999999999999e-05,
                         1e-4,
                         1e-3,
                         1e5,
                         1e20,
                         123456789012.0,
                         0.1,
                         0.3,
                         2.0 / 3.0,
                         5e-324,
                         1.7976931348623157e308}) {
    add(values, v);
  }
  return values;
}

struct Table {
  const char* name;
  std::vector<double> (*values)();
};

void PrintTo(const Table& t, std::ostream* os) { *os << t.name; }

// The values whose text differs from std::to_chars's, the first few by their bits, with
// their count.
std::string disagreements(const std::vector<double>& values) {
  std::string report;
  int count = 0;
  for (const double v : values) {
    const std::string ours = shortest_text(v), theirs = to_chars_text(v);
    if (ours == theirs) continue;
    if (++count <= 10) {
      char bits[24];
      std::snprintf(bits, sizeof bits, "%016llx", static_cast<unsigned long long>(bits_of(v)));
      report += std::string("\n  ") + bits + ": " + ours + " instead of " + theirs;
    }
  }
  return count == 0 ? "" : std::to_string(count) + " values written otherwise:" + report;
}

class ShortestText : public ::testing::TestWithParam<Table> {};

TEST_P(ShortestText, WritesWhatToCharsWrites) {
  const std::vector<double> values = GetParam().values();
  EXPECT_EQ(disagreements(values), "");
}

INSTANTIATE_TEST_SUITE_P(Tables, ShortestText,
                         ::testing::Values(Table{"random_bit_patterns", random_bit_patterns},
                                           Table{"powers_of_two", powers_of_two},
                                           Table{"subnormals", subnormals},
                                           Table{"decades", decades},
                                           Table{"whole_numbers", whole_numbers},
                                           Table{"special_values", special_values}),
                         [](const auto& info) { return std::string(info.param.name); });

// printf writes the locale's decimal point and strtod reads it: in a locale of decimal
// commas the text is still the same.
TEST(ShortestTextLocale, SameWithDecimalCommas) {
  if (std::setlocale(LC_ALL, "de_DE.UTF-8") == nullptr) {
    GTEST_SKIP() << "locale de_DE.UTF-8 not installed";
  }
  char probe[8];
  std::snprintf(probe, sizeof probe, "%.1f", 0.5);
  const std::string written = probe;
  std::vector<double> values = decades();
  for (const double v : powers_of_two()) values.push_back(v);
  const std::string report = disagreements(values);
  std::setlocale(LC_ALL, "C");
  ASSERT_EQ(written, "0,5") << "the locale does not write decimal commas";
  EXPECT_EQ(report, "");
}

// The text where it fits, and nothing where it does not, by one character.
TEST(PutShortestDigits, WritesOnlyWhereTheTextFits) {
  for (const double v : {-2.2250738585072014e-308, -0.0, 1e-05, 123456789012.0, -Limits::infinity(),
                         -1234567890123456774144.0, 0.00012345678901234567}) {
    const std::string text = to_chars_text(v);
    std::string room(text.size(), '#');
    char* const first = room.data();
    EXPECT_EQ(put_shortest_digits(first, first + room.size() - 1, v), nullptr) << text;
    EXPECT_EQ(room, std::string(text.size(), '#')) << text;
    EXPECT_EQ(put_shortest_digits(first, first + room.size(), v), first + room.size()) << text;
    EXPECT_EQ(room, text);
    EXPECT_LE(text.size(), shortest_max);
  }
}

// A message's number: a whole number below 1e15 in magnitude as its digits, which
// std::to_chars would write as "1e+06", anything else in the shortest text.
TEST(NumberText, WholeNumbersBelow1e15AsDigits) {
  const struct {
    double v;
    const char* text;
  } cases[] = {
      {0.0, "0"},
      {-0.0, "0"},
      {1e6, "1000000"},
      {-42.0, "-42"},
      {999999999999999.0, "999999999999999"},
      {-999999999999999.0, "-999999999999999"},
      {1e15, "1e+15"},
      {0.5, "0.5"},
      {1e-5, "1e-05"},
      {123456789012.5, "123456789012.5"},
      {Limits::infinity(), "inf"},
      {-Limits::infinity(), "-inf"},
      {Limits::quiet_NaN(), "nan"},
  };
  for (const auto& c : cases) EXPECT_EQ(number_text(c.v), c.text) << c.text;
}

}  // namespace
}  // namespace balldrop
