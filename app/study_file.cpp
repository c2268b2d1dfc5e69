// SPDX-License-Identifier: MIT
// How the study programs write a file without costing the last good one.
#include "app/study_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#ifdef _WIN32
#include <io.h>
#else
#include <signal.h>
#include <unistd.h>
#endif

#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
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
long name_max_in(const fs::path&) { return 255; }
#else
int create_new(const char* name) { return ::open(name, O_WRONLY | O_CREAT | O_EXCL, 0666); }
int close_file(int fd) { return ::close(fd); }
bool may_write(const char* name) { return ::access(name, W_OK) == 0; }
long name_max_in(const fs::path& folder) {
  const long most = ::pathconf(folder.empty() ? "." : folder.c_str(), _PC_NAME_MAX);
  return most > 7 ? most : 255;
}
#endif

// The signals that end a run from outside (a ^C, a kill, a closed terminal): each
// removes the temporary being written before the program ends by it. The handler sees
// the temporary's name in a buffer filled before it is armed, and calls only unlink,
// signal and raise.
#ifndef _WIN32
const int interrupting[] = {SIGINT, SIGTERM, SIGHUP};
char pending_name[PATH_MAX];
volatile std::sig_atomic_t pending = 0;

void remove_pending_and_end(int sig) {
  if (pending) ::unlink(pending_name);
  pending = 0;
  // Ends by the signal itself, as the shell expects (status 128 + sig): it is delivered
  // when the handler returns, with the default disposition.
  std::signal(sig, SIG_DFL);
  std::raise(sig);
}

// Sets the handler for each signal not ignored (a run under nohup keeps SIGHUP ignored).
void catch_interrupts() {
  static bool caught = false;
  if (caught) return;
  caught = true;
  struct sigaction on;
  std::memset(&on, 0, sizeof on);
  on.sa_handler = remove_pending_and_end;
  sigemptyset(&on.sa_mask);
  for (int s : interrupting) sigaddset(&on.sa_mask, s);
  for (int s : interrupting) {
    struct sigaction old;
    if (::sigaction(s, nullptr, &old) == 0 && old.sa_handler != SIG_IGN) {
      ::sigaction(s, &on, nullptr);
    }
  }
}

// The interrupting signals held back while a temporary is made and its name armed, so
// that none ends the program between the two.
class InterruptsHeld {
 public:
  InterruptsHeld() {
    sigset_t held;
    sigemptyset(&held);
    for (int s : interrupting) sigaddset(&held, s);
    ::sigprocmask(SIG_BLOCK, &held, &before_);
  }
  ~InterruptsHeld() { ::sigprocmask(SIG_SETMASK, &before_, nullptr); }
  InterruptsHeld(const InterruptsHeld&) = delete;
  InterruptsHeld& operator=(const InterruptsHeld&) = delete;

 private:
  sigset_t before_;
};

// Arms the handler with name; false when the name does not fit its buffer.
bool arm(const std::string& name) {
  if (name.size() >= sizeof pending_name) return false;
  std::memcpy(pending_name, name.c_str(), name.size() + 1);
  std::atomic_signal_fence(std::memory_order_seq_cst);
  pending = 1;
  catch_interrupts();
  return true;
}

void disarm() { pending = 0; }
#else
// Windows runs a ^C's handler on another thread, and cannot remove a file still open:
// its signals keep their default, and nothing is held or armed.
class InterruptsHeld {
 public:
  InterruptsHeld() {}
  ~InterruptsHeld() {}
};
bool arm(const std::string&) { return true; }
void disarm() {}
#endif

// Makes a new empty file beside target, named by its stem and ".XXXXXX", created
// exclusively (no file of that name is ever opened twice), with the permissions a new file
// gets; returns its name, or an empty string with error set when none can be made there.
std::string new_temporary(const fs::path& target, int& error) {
  static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  const fs::path folder = target.parent_path();
  const std::string stem =
      temporary_stem(target.filename().string(), static_cast<std::size_t>(name_max_in(folder)));
  const std::string start = (folder / stem).string() + ".";
  std::random_device entropy;
  std::minstd_rand random(entropy());
  error = EEXIST;
  for (int attempt = 0; attempt < 100 && error == EEXIST; ++attempt) {
    std::string name = start;
    for (int i = 0; i < 6; ++i) name += letters[random() % (sizeof letters - 1)];
    const int fd = create_new(name.c_str());
    if (fd >= 0) {
      close_file(fd);
      error = 0;
      return name;
    }
    error = errno;
  }
  return "";
}

// The file a name leads to through symbolic links, each link's relative target read from
// the link's folder, as the system follows them; the last may not exist yet. error is
// set to ELOOP for a chain that does not end.
fs::path through_links(const std::string& name, int& error) {
  fs::path p = name;
  for (int link = 0; link < 40; ++link) {
    std::error_code ec;
    if (!fs::is_symlink(fs::symlink_status(p, ec)) || ec) return p;
    const fs::path to = fs::read_symlink(p, ec);
    if (ec) return p;
    p = to.is_absolute() ? to : p.parent_path() / to;
  }
  error = ELOOP;
  return p;
}

}  // namespace

std::string temporary_stem(const std::string& file_name, std::size_t name_max) {
  const std::size_t room = name_max > 7 ? name_max - 7 : 0;
  if (file_name.size() <= room) return file_name;
  std::size_t n = room;
  // Back to the start of the character the cut falls in: UTF-8's continuation bytes are
  // 10xxxxxx.
  while (n > 0 && (static_cast<unsigned char>(file_name[n]) & 0xC0) == 0x80) --n;
  return file_name.substr(0, n);
}

StudyFile::StudyFile(const std::string& name) {
  int error = 0;
  const fs::path target = through_links(name, error);
  target_ = target.string();
  std::error_code ec;
  const fs::file_status status = fs::status(target, ec);
  if (error == 0 && ec && status.type() == fs::file_type::none) error = ec.value();
  if (error == 0 && status.type() == fs::file_type::regular && !may_write(target_.c_str())) {
    // A file the user may not write is not replaced behind their back.
    error = errno != 0 ? errno : EACCES;
  }
  const bool replaced =
      status.type() == fs::file_type::regular || status.type() == fs::file_type::not_found;
  if (error == 0 && replaced) {
    const InterruptsHeld held;
    temp_ = new_temporary(target, error);
    if (!temp_.empty() && !arm(temp_)) {
      fs::remove(temp_, ec);
      temp_.clear();
      error = ENAMETOOLONG;
    }
  }
  if (error != 0) {
    open_error_ = error;
    finished_ = true;
    return;
  }
  errno = 0;
  out_.open(replaced ? temp_ : target_, std::ios::out | std::ios::trunc);
  if (!out_) {
    open_error_ = errno != 0 ? errno : EIO;
    drop_temporary();
    finished_ = true;
  }
}

StudyFile::~StudyFile() {
  if (finished_) return;
  out_.close();
  drop_temporary();
}

void StudyFile::drop_temporary() {
  if (temp_.empty()) return;
  std::error_code ec;
  fs::remove(temp_, ec);
  // Only once it is gone: a signal before still removes it.
  disarm();
  temp_.clear();
}

int StudyFile::finish() {
  // A write that failed when the buffer filled left its cause in errno.
  int error = out_ ? 0 : errno;
  errno = 0;
  out_.close();
  if (error == 0 && out_.fail()) error = errno != 0 ? errno : EIO;
  finished_ = true;
  if (temp_.empty()) return error;
  if (error != 0) {
    drop_temporary();
    return error;
  }
  // The replaced file's permissions, then the new file in its place in one rename, which
  // replaces an existing target on every system (on Windows too, unlike C's rename).
  std::error_code ec;
  const fs::file_status old = fs::status(target_, ec);
  if (!ec && old.type() == fs::file_type::regular) {
    fs::permissions(temp_, old.permissions(), fs::perm_options::replace, ec);
  }
  fs::rename(temp_, target_, ec);
  if (ec) {
    drop_temporary();
    return ec.value() != 0 ? ec.value() : EIO;
  }
  disarm();
  temp_.clear();
  return 0;
}

}  // namespace balldrop
