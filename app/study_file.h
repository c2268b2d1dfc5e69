// SPDX-License-Identifier: MIT
// How the study programs write a file without costing the last good one: a regular file,
// or one that does not exist yet, is written under a temporary name in its folder
// (NAME.XXXXXX) and put in its place only once it is whole and closed; a failed run
// leaves the old file as it was and no temporary behind. Anything else (a device such as
// /dev/full or /dev/null, a pipe) is written in place, and so is a file in a folder
// where no new file can be made. A symbolic link is written through, and the replaced
// file keeps its permissions. balldrop's own trace.csv is not written this way.
#pragma once

#include <fstream>
#include <string>

namespace balldrop {

class StudyFile {
 public:
  // Opens the file to be written as name. open_error() is 0, or the errno of the failure.
  explicit StudyFile(const std::string& name);
  // A file not finished (a failure the program detected) leaves no temporary behind.
  ~StudyFile();
  StudyFile(const StudyFile&) = delete;
  StudyFile& operator=(const StudyFile&) = delete;

  int open_error() const { return open_error_; }
  std::ofstream& stream() { return out_; }

  // Closes the file and, when every write succeeded, puts it in its place. Returns 0, or
  // the errno of the first failure (the old file, if any, is then as it was).
  int finish();

 private:
  std::string target_;  // the file to replace, the link's target for a symbolic link
  std::string temp_;    // the temporary name, or empty when written in place
  std::ofstream out_;
  int open_error_ = 0;
  bool finished_ = false;
};

}  // namespace balldrop
