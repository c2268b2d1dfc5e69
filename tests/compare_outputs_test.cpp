// SPDX-License-Identifier: MIT
// tools/compare_outputs.sh against planted differences: it must name the first differing
// line of each file, with the expected and the actual text, and tell a file cut short.
#include <gtest/gtest.h>

#include <clocale>
#include <fstream>
#include <string>
#include <tuple>

#include "shell_run.h"

namespace {

using balldrop::test_shell::read_file;
using balldrop::test_shell::run_shell;
using balldrop::test_shell::TempFolder;

// A stand-in program: shell text run in the comparison's empty folder, which writes the
// reference outputs with a planted change. REF stands for the reference folder.
struct Planted {
  const char* name;
  const char* options;  // before EXPECTED: "" or "--crlf"
  const char* program;
  int status;
  std::string report;  // expected output of the script, in full
};

// The locale the script runs in: its report must not depend on it (cmp, for one, words
// its messages differently in each).
struct Locale {
  const char* name;
  const char* env;
};

void PrintTo(const Planted& c, std::ostream* os) { *os << c.name; }
void PrintTo(const Locale& c, std::ostream* os) { *os << c.name; }

std::string replace_ref(std::string text) {
  for (std::size_t at; (at = text.find("REF")) != std::string::npos;) {
    text.replace(at, 3, REFERENCE_DIR);
  }
  return text;
}

bool locale_installed(const char* name) {
  const bool found = std::setlocale(LC_ALL, name) != nullptr;
  std::setlocale(LC_ALL, "C");
  return found;
}

class CompareOutputs : public ::testing::TestWithParam<std::tuple<Planted, Locale>> {};

TEST_P(CompareOutputs, NamesTheFirstDifferingLine) {
  const auto& [planted, locale] = GetParam();
  if (std::string(locale.name) == "German" && !locale_installed("de_DE.UTF-8")) {
    GTEST_SKIP() << "the locale de_DE.UTF-8 is not installed";
  }
  const TempFolder folder;
  std::ofstream(folder.base() + "/program.sh") << replace_ref(planted.program) << "\n";
  const auto o =
      run_shell(folder, std::string(locale.env) + " '" + COMPARE_SCRIPT + "' " + planted.options +
                            " '" + REFERENCE_DIR + "' bash '" + folder.base() + "/program.sh'");
  EXPECT_EQ(o.status, planted.status) << o.err;
  EXPECT_EQ(o.out, planted.report);
}

// Line 2203 is step 2201 (the header is line 1); its closed-form height 9406.5 regrouped
// as 0.5*g*(t*dt)*(t*dt) comes out as 9406.49.
const std::string row2201 =
    "11.005,9440.13,-96.0741,9405.96,-107.935,-107.959,110.05,10,815559,1.63651e+07,"
    "1.71807e+07,";
const std::string regrouped_report =
    "trace.csv differs first at line 2203 (step 2201):\n"
    "  expected: " +
    row2201 + "9406.5,-107.91\n  actual:   " + row2201 + "9406.49,-107.91\n";

INSTANTIATE_TEST_SUITE_P(
    Cases, CompareOutputs,
    ::testing::Combine(
        ::testing::Values(
            Planted{"Identical", "", "cat REF/console.txt; cp REF/trace.csv .", 0, ""},
            Planted{"RegroupedRow", "",
                    "cat REF/console.txt; sed '2203s/,9406.5,/,9406.49,/' REF/trace.csv > "
                    "trace.csv",
                    1, regrouped_report},
            Planted{"CutAfterALine", "", "cat REF/console.txt; head -n 2 REF/trace.csv > trace.csv",
                    1,
                    "trace.csv differs first at line 3 (step 1):\n"
                    "  expected: 0.005,10000,-0.024525,10000,-0.024525,-0.04905,0.05,10,0.0531448,"
                    "1.73357e+07,1.73357e+07,10000,-0\n"
                    "  actual:   (the file ends before this line)\n"
                    "  (the actual file ends there: it is cut short)\n"},
            // 70 bytes: the header's 58 and 12 of row 0.
            Planted{"CutInALine", "", "cat REF/console.txt; head -c 70 REF/trace.csv > trace.csv",
                    1,
                    "trace.csv differs first at line 2 (step 0):\n"
                    "  expected: 0,10000,0.024525,10000,0.024525,0,0,10,0.0531448,1.73357e+07,"
                    "1.73357e+07,10000,0\n"
                    "  actual:   0,10000,0.02\n"
                    "  (the actual file ends there: it is cut short)\n"},
            Planted{"LongerConsoleAndNoTrace", "", "cat REF/console.txt; echo extra", 1,
                    "console.txt differs first at line 33:\n"
                    "  expected: (the file ends before this line)\n"
                    "  actual:   extra\n"
                    "  (the expected file ends there)\n"
                    "trace.csv was not written\n"},
            // A Windows build: the same text with CR LF line endings.
            Planted{"IdenticalWithCrlf", "--crlf",
                    "sed 's/$/\\r/' REF/console.txt; sed 's/$/\\r/' REF/trace.csv > trace.csv", 0,
                    ""},
            Planted{"RegroupedRowWithCrlf", "--crlf",
                    "sed 's/$/\\r/' REF/console.txt; sed '2203s/,9406.5,/,9406.49,/; s/$/\\r/' "
                    "REF/trace.csv > trace.csv",
                    1, regrouped_report},
            Planted{"LfWhereCrlfIsDue", "--crlf",
                    "sed 's/$/\\r/' REF/console.txt; cp REF/trace.csv .", 1,
                    "trace.csv differs first at line 1:\n"
                    "  expected: t,y,v_y,y_nodrag,vy_nodrag,avyh,x,v_x,KE,PE,E_tot,ay,av_y\n"
                    "  actual:   t,y,v_y,y_nodrag,vy_nodrag,avyh,x,v_x,KE,PE,E_tot,ay,av_y\n"}),
        ::testing::Values(Locale{"Default", ""}, Locale{"C", "LC_ALL=C"},
                          Locale{"German", "LC_ALL=de_DE.UTF-8 LANG=de_DE.UTF-8"})),
    [](const ::testing::TestParamInfo<std::tuple<Planted, Locale>>& info) {
      return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
    });

}  // namespace
