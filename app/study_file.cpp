// SPDX-License-Identifier: MIT
// How the study programs write a file without costing the last good one.
#include "app/study_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

#include <cerrno>
#include <filesystem>
#include <random>
#include <system_error>

namespace balldrop {

namespace fs = std::filesystem;

namespace {

// The system's calls by the names each system gives them.
#ifdef _WIN32
int create_new(const char* name) {
  return ::_open(name, _O_WRONLY | _O_CREAT | _O_EXCL, _S_IREAD | _S_IWRITE);
}
int close_file(int fd) { return ::_close(fd); }
bool may_write(const char* name) { return ::_access(name, 2) == 0; }
#else
int create_new(const char* name) { return ::open(name, O_WRONLY | O_CREAT | O_EXCL, 0666); }
int close_file(int fd) { return ::close(fd); }
bool may_write(const char* name) { return ::access(name, W_OK) == 0; }
#endif

// Makes a new empty file NAME.XXXXXX beside target, created exclusively (no file of that
// name is ever opened twice), with the permissions a new file gets; returns its name, or
// an empty string when none can be made there.
std::string new_temporary(const std::string& target) {
  static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  std::random_device entropy;
  std::minstd_rand random(entropy());
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string name = target + ".";
    for (int i = 0; i < 6; ++i) name += letters[random() % (sizeof letters - 1)];
    const int fd = create_new(name.c_str());
    if (fd >= 0) {
      close_file(fd);
      return name;
    }
    if (errno != EEXIST) break;  // the folder takes no new file: write in place
  }
  return "";
}

}  // namespace

StudyFile::StudyFile(const std::string& name) : target_(name) {
  std::error_code ec;
  // Through a symbolic link to the file it names; a name that does not exist yet stays.
  if (fs::is_symlink(fs::symlink_status(name, ec))) {
    const fs::path resolved = fs::weakly_canonical(name, ec);
    if (!ec) target_ = resolved.string();
  }
  const fs::file_status status = fs::status(target_, ec);
  // A file the user may not write is not replaced behind their back: opened in place, it
  // is refused as such.
  const bool replaceable =
      (status.type() == fs::file_type::regular && may_write(target_.c_str())) ||
      status.type() == fs::file_type::not_found;
  if (replaceable) temp_ = new_temporary(target_);
  errno = 0;
  out_.open(temp_.empty() ? target_ : temp_, std::ios::out | std::ios::trunc);
  if (!out_) {
    open_error_ = errno;
    if (!temp_.empty()) fs::remove(temp_, ec);
    temp_.clear();
    finished_ = true;
  }
}

StudyFile::~StudyFile() {
  if (finished_) return;
  out_.close();
  std::error_code ec;
  if (!temp_.empty()) fs::remove(temp_, ec);
}

int StudyFile::finish() {
  // A write that failed when the buffer filled left its cause in errno.
  int error = out_ ? 0 : errno;
  errno = 0;
  out_.close();
  if (error == 0 && out_.fail()) error = errno != 0 ? errno : EIO;
  finished_ = true;
  std::error_code ec;
  if (temp_.empty()) return error;
  if (error != 0) {
    fs::remove(temp_, ec);
    return error;
  }
  // The replaced file's permissions, then the new file in its place in one rename, which
  // replaces an existing target on every system (on Windows too, unlike C's rename).
  const fs::file_status old = fs::status(target_, ec);
  if (!ec && old.type() == fs::file_type::regular) {
    fs::permissions(temp_, old.permissions(), fs::perm_options::replace, ec);
  }
  fs::rename(temp_, target_, ec);
  if (ec) {
    fs::remove(temp_, ec);
    return ec.value() != 0 ? ec.value() : EIO;
  }
  return 0;
}

}  // namespace balldrop
