// SPDX-License-Identifier: MIT
// How the study programs write a file without costing the last good one: a regular file,
// or one that does not exist yet, is written under a temporary name in its folder
// (NAME.XXXXXX) and put in its place only once it is whole and closed; a failed run
// leaves the old file as it was and no temporary behind. An existing regular file is
// never opened in place: when no temporary can be made beside it (a folder the user may
// not write, no free inode) or the user may not write it, the file is refused with the
// cause. Anything else (a device such as /dev/full or /dev/null, a pipe) is written in
// place. A symbolic link is written through, to the file it names, made if it is not
// there yet, and the replaced file keeps its permissions. On SIGINT, SIGTERM or SIGHUP
// while a temporary exists (outside Windows) the temporary is removed and the program
// ends by that signal; a signal ignored when the file was opened (nohup) stays ignored.
// One StudyFile at a time. balldrop's own trace.csv is not written this way.
#pragma once

#include <cstddef>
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
  void drop_temporary();  // removes the temporary, if any, and forgets it

  std::string target_;  // the file to replace, the link's target for a symbolic link
  std::string temp_;    // the temporary name, or empty when written in place
  std::ofstream out_;
  int open_error_ = 0;
  bool finished_ = false;
};

// The start of file_name (a name without its folder) that leaves room for ".XXXXXX" in
// a name of at most name_max bytes: all of it when it fits, else its first name_max - 7
// bytes, fewer so as not to cut a UTF-8 character.
std::string temporary_stem(const std::string& file_name, std::size_t name_max);

}  // namespace balldrop
