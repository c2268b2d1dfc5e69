// SPDX-License-Identifier: MIT
// Number formatting: the stream's default output, written without the stream.
#include "app/format_number.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdio>
#include <limits>
#include <sstream>
#include <string>

#include "app/trace_file.h"
#include "sim/ball_model.h"
#include "sim/time_step.h"

namespace balldrop {
namespace {

std::string formatted(double v) {
  char buf[number_max];
  return std::string(buf, format_number(buf, buf + number_max, v));
}

std::string formatted(int v) {
  char buf[number_max];
  return std::string(buf, format_number(buf, buf + number_max, v));
}

struct NumberCase {
  double value;
  const char* text;
};

void PrintTo(const NumberCase& c, std::ostream* os) { *os << c.text; }

class FormatNumber : public ::testing::TestWithParam<NumberCase> {};

TEST_P(FormatNumber, WritesSixSignificantDigitsInGeneralNotation) {
  EXPECT_EQ(formatted(GetParam().value), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FormatNumber,
    ::testing::Values(NumberCase{0.0, "0"}, NumberCase{-0.0, "-0"}, NumberCase{10000.0, "10000"},
                      NumberCase{10.0, "10"}, NumberCase{0.05, "0.05"},
                      NumberCase{0.0001, "0.0001"},    // exponent -4: still plain
                      NumberCase{1e-05, "1e-05"},      // exponent -5: two exponent digits
                      NumberCase{123456.0, "123456"},  // exponent 5: still plain
                      NumberCase{1234567.0, "1.23457e+06"},
                      NumberCase{999999.5, "1e+06"},  // rounds up into the next decade
                      NumberCase{2e+07, "2e+07"}, NumberCase{-0.024525, "-0.024525"},
                      NumberCase{-1.7335701e+07, "-1.73357e+07"}, NumberCase{149.995, "149.995"},
                      NumberCase{175.12727212401248, "175.127"}, NumberCase{1e-300, "1e-300"},
                      NumberCase{-1.2345678e-300, "-1.23457e-300"}));

TEST(FormatNumber, WritesStepIndexAsPlainInteger) {
  EXPECT_EQ(formatted(0), "0");
  EXPECT_EQ(formatted(29999), "29999");
  EXPECT_EQ(formatted(std::numeric_limits<int>::min()), "-2147483648");
}

TEST(FormatNumber, AgreesWithStreamAndPrintfOnManyValues) {
  // The stream's default formatting is the definition; printf's %g the other witness.
  // Values spread over many decades and both signs, and ties near rounding boundaries.
  std::ostringstream stream;
  char expected[64];
  for (int e = -12; e <= 12; ++e) {
    for (double mant : {1.0, 1.5, 2.2250738585072014, 9.999995, 9.9999950000001, 4.1234565,
                        3.14159265358979, 7.0000005}) {
      for (double sign : {1.0, -1.0}) {
        const double v = sign * mant * std::pow(10.0, e);
        stream.str("");
        stream << v;
        ASSERT_EQ(formatted(v), stream.str()) << v;
        std::snprintf(expected, sizeof expected, "%g", v);
        ASSERT_EQ(formatted(v), expected) << v;
      }
    }
  }
}

TEST(FormatNumber, KeepsThePointUnderACommaLocale) {
  if (std::setlocale(LC_ALL, "de_DE.UTF-8") == nullptr) {
    GTEST_SKIP() << "the locale de_DE.UTF-8 is not installed, so a comma locale is not checked";
  }
  char c_text[16];
  std::snprintf(c_text, sizeof c_text, "%g", 0.5);
  const std::string c_formatted = c_text;
  const std::string ours = formatted(0.5);
  const std::string ours_exponent = formatted(1234567.0);
  std::setlocale(LC_ALL, "C");
  ASSERT_EQ(c_formatted, "0,5");  // the locale is in force for the C library
  EXPECT_EQ(ours, "0.5");
  EXPECT_EQ(ours_exponent, "1.23457e+06");
}

TEST(TraceRow, MatchesStreamFormattingOverTheWholeRun) {
  // Every row of the run against the same numbers written by an ostream, the formatting
  // the trace is defined by.
  const BallModel model = make_ball_model();
  SimState state = initial_state(model);
  std::ostringstream stream;
  char buf[trace_row_max];
  int mismatches = 0;
  simulate(state, model, step_count, [&](int ts, const SimState& s) {
    const auto values = trace_values(ts, model, s);
    stream.str("");
    for (int i = 0; i < trace_columns; ++i) {
      stream << values[i] << (i + 1 < trace_columns ? ',' : '\n');
    }
    const std::string ours(buf, format_trace_row(buf, ts, model, s));
    if (ours != stream.str() && mismatches++ < 3) {
      ADD_FAILURE() << "row " << ts << ": " << ours << " against " << stream.str();
    }
  });
  EXPECT_EQ(mismatches, 0);
}

}  // namespace
}  // namespace balldrop
