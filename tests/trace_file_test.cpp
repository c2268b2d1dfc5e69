// SPDX-License-Identifier: MIT
// Closing the trace: a write that fails only at the final flush must be reported.
#include "app/trace_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "shell_run.h"

namespace balldrop {
namespace {

using balldrop::test_shell::TempFolder;

TEST(CloseTrace, ReportsAFailureThatShowsOnlyAtTheFlush) {
  // /dev/full takes every byte into the stream's buffer and fails only when the buffer is
  // flushed: the header alone still sits in the buffer, so the stream is good until close.
  const TempFolder folder;
  const std::string path = folder.work() + "/" + trace_name;
  std::filesystem::create_symlink("/dev/full", path);
  std::ofstream out(path);
  ASSERT_TRUE(out.is_open());
  out.write(trace_header, sizeof trace_header - 1);
  ASSERT_TRUE(out.good());
  EXPECT_FALSE(close_trace(out));
}

TEST(CloseTrace, ReportsSuccessWhenEverythingReachedTheFile) {
  const TempFolder folder;
  const std::string path = folder.work() + "/" + trace_name;
  std::ofstream out(path);
  out.write(trace_header, sizeof trace_header - 1);
  EXPECT_TRUE(close_trace(out));
  EXPECT_EQ(balldrop::test_shell::read_file(path), trace_header);
}

}  // namespace
}  // namespace balldrop
