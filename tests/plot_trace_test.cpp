// The plot script on a real trace: a PNG of the promised size, and no PNG when there is
// no trace to read.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "shell_run.h"

namespace {

using balldrop::testing::read_file;
using balldrop::testing::run_shell;
using balldrop::testing::TempFolder;

bool have_gnuplot() { return std::system("command -v gnuplot >/dev/null 2>&1") == 0; }

#define SKIP_WITHOUT_GNUPLOT()                                                 \
  if (!have_gnuplot())                                                         \
  GTEST_SKIP() << "gnuplot is not installed (Debian package gnuplot-nox), so " \
                  "tools/plot_trace.gp is not checked"

// Width and height from a PNG's header: the 8-byte signature, then the IHDR chunk with
// both as big-endian 32-bit numbers. Zero when the bytes are not a PNG.
struct PngSize {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

PngSize png_size(const std::string& png) {
  const std::string signature = "\x89PNG\r\n\x1a\n";
  if (png.size() < 24 || png.compare(0, 8, signature) != 0 || png.compare(12, 4, "IHDR") != 0) {
    return {};
  }
  auto be32 = [&](std::size_t at) {
    std::uint32_t v = 0;
    for (std::size_t i = 0; i < 4; ++i) v = v << 8 | static_cast<unsigned char>(png[at + i]);
    return v;
  };
  return {be32(16), be32(20)};
}

TEST(PlotTrace, DrawsTheTraceOfARunAsALargePng) {
  SKIP_WITHOUT_GNUPLOT();
  const TempFolder folder;
  ASSERT_EQ(run_shell(folder, std::string("'") + BALLDROP_EXE + "'").status, 0);
  // The defaults: trace.csv in, trace.png out.
  const auto plot = run_shell(folder, std::string("gnuplot -c '") + PLOT_SCRIPT + "'");
  ASSERT_EQ(plot.status, 0) << plot.err;
  const PngSize size = png_size(read_file(folder.work() + "/trace.png"));
  EXPECT_GE(size.width, 1200u);
  EXPECT_GE(size.height, 900u);
}

// Traces that cannot be read, made by shell text in the working folder.
struct BadTrace {
  const char* name;
  const char* make;
};

void PrintTo(const BadTrace& c, std::ostream* os) { *os << c.name; }

class PlotTraceRefuses : public ::testing::TestWithParam<BadTrace> {};

TEST_P(PlotTraceRefuses, FailsWithMessageAndWritesNoPng) {
  SKIP_WITHOUT_GNUPLOT();
  const TempFolder folder;
  ASSERT_EQ(run_shell(folder, GetParam().make).status, 0);
  const auto plot = run_shell(
      folder, std::string("gnuplot -c '") + PLOT_SCRIPT + "' '" + GetParam().name + "' out.png");
  EXPECT_NE(plot.status, 0);
  EXPECT_NE(plot.err.find(GetParam().name), std::string::npos) << plot.err;
  EXPECT_FALSE(std::filesystem::exists(folder.work() + "/out.png"));
  EXPECT_FALSE(std::filesystem::exists(folder.work() + "/ran"));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PlotTraceRefuses,
    ::testing::Values(BadTrace{"missing.csv", "true"}, BadTrace{"folder.csv", "mkdir folder.csv"},
                      BadTrace{"empty.csv", ": > empty.csv"},
                      BadTrace{"other.csv", "printf 'a,b\\n1,2\\n' > other.csv"},
                      // a name gnuplot would run as a command
                      BadTrace{"<touch ran", "true"}));

TEST(PlotTrace, RefusesAnOutputNameThatWouldRunACommand) {
  SKIP_WITHOUT_GNUPLOT();
  const TempFolder folder;
  ASSERT_EQ(run_shell(folder, std::string("'") + BALLDROP_EXE + "'").status, 0);
  const auto plot =
      run_shell(folder, std::string("gnuplot -c '") + PLOT_SCRIPT + "' trace.csv '|touch ran'");
  EXPECT_NE(plot.status, 0);
  EXPECT_NE(plot.err.find("|touch ran"), std::string::npos) << plot.err;
  EXPECT_FALSE(std::filesystem::exists(folder.work() + "/ran"));
}

}  // namespace
