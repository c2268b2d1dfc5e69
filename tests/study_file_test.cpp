// SPDX-License-Identifier: MIT
// How the study programs replace their files (app/study_file.h), end to end: the old file
// is kept whole when the new one cannot be made or is cut short, by a failure or by a
// signal, no temporary is left behind, and a link stays a link.
#include "app/study_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "shell_run.h"

namespace balldrop {
namespace {

namespace fs = std::filesystem;
using test_shell::read_file;
using test_shell::run_shell;
using test_shell::TempFolder;

std::string quoted(const char* exe) { return std::string("'") + exe + "'"; }

// The names in a folder, sorted: what ls -A lists, whatever the bytes of the names.
std::vector<std::string> entries(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

using Names = std::vector<std::string>;

// A run of the fixed-step trajectory, 1501 rows of about 100 bytes: far past 4 KiB.
const std::string trajectory_run = " --scheme rk4 --bounce events --dt 0.1 --out ";

// --- The temporary's name fits the folder's limit for every name the folder takes. ---

struct StemCase {
  const char* name;
  std::string file;
  std::string stem;
};

void PrintTo(const StemCase& c, std::ostream* os) { *os << c.name; }

class TemporaryStem : public ::testing::TestWithParam<StemCase> {};

TEST_P(TemporaryStem, FitsSevenBytesBelowTheLimitAtACharactersStart) {
  EXPECT_EQ(temporary_stem(GetParam().file, 255), GetParam().stem);
}

std::string repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

// 255 - 7 = 248 bytes at most before ".XXXXXX". U+00E9 is 2 bytes in UTF-8 (C3 A9),
// U+1D465 4 bytes (F0 9D 91 A5): a cut at byte 248 that falls inside one keeps the bytes
// before it.
const std::string e2 = "\xc3\xa9";
const std::string x4 = "\xf0\x9d\x91\xa5";

INSTANTIATE_TEST_SUITE_P(
    Cases, TemporaryStem,
    ::testing::Values(StemCase{"Short", "schemes.csv", "schemes.csv"},
                      StemCase{"AtTheLimit", std::string(248, 'n'), std::string(248, 'n')},
                      StemCase{"OneAbove", std::string(249, 'n'), std::string(248, 'n')},
                      StemCase{"Longest", std::string(255, 'n'), std::string(248, 'n')},
                      // 124 characters of 2 bytes end at byte 248: the cut is between two.
                      StemCase{"TwoByteAligned", repeat(e2, 125), repeat(e2, 124)},
                      // 1 + 2 k: byte 248 is the second of the 124th, which goes.
                      StemCase{"TwoByteInside", "x" + repeat(e2, 124) + "x", "x" + repeat(e2, 123)},
                      // 1 + 4 k: the 62nd character takes bytes 245 to 248, and goes.
                      StemCase{"FourByteInside", "a" + repeat(x4, 62) + "b", "a" + repeat(x4, 61)}),
    [](const ::testing::TestParamInfo<StemCase>& info) { return info.param.name; });

// A long name is written under a temporary too: cut short by the file size limit the old
// file stays, whole the new one replaces it, and no temporary is left either way.
struct NameCase {
  const char* name;
  std::string file;
};

void PrintTo(const NameCase& c, std::ostream* os) { *os << c.name; }

class LongName : public ::testing::TestWithParam<NameCase> {};

TEST_P(LongName, IsReplacedOnlyWhenWhole) {
  const std::string& name = GetParam().file;
  const TempFolder folder;
  const std::string run = quoted(SCHEMES_EXE) + trajectory_run + "'" + name + "'";
  const auto cut =
      run_shell(folder, "printf 'old\\n' > '" + name + "' && (ulimit -f 4; " + run + ")");
  EXPECT_EQ(cut.status, 255) << cut.err;
  EXPECT_EQ(read_file(folder.work() + "/" + name), "old\n");
  EXPECT_EQ(entries(folder.work()), Names{name});
  const auto whole = run_shell(folder, run);
  EXPECT_EQ(whole.status, 0) << whole.err;
  EXPECT_GT(read_file(folder.work() + "/" + name).size(), 100000u);
  EXPECT_EQ(entries(folder.work()), Names{name});
}

INSTANTIATE_TEST_SUITE_P(Cases, LongName,
                         ::testing::Values(NameCase{"Ascii250", std::string(250, 'n')},
                                           NameCase{"Ascii255", std::string(255, 'n')},
                                           NameCase{"TwoByteInside", "x" + repeat(e2, 124) + "x"}),
                         [](const ::testing::TestParamInfo<NameCase>& info) {
                           return info.param.name;
                         });

// --- What cannot be replaced safely is refused, and the old file stays as it was. ---

// As a user who may not write the folder or the file (root may write either: the runs
// are made as nobody then), in a folder d: its mode, and the old file's mode or none.
struct Refusal {
  const char* name;
  const char* folder_mode;
  const char* file_mode;  // nullptr: no old file
  const char* args;       // the program's arguments
  const char* file;       // the file it writes
};

void PrintTo(const Refusal& c, std::ostream* os) { *os << c.name; }

class Refused : public ::testing::TestWithParam<Refusal> {};

TEST_P(Refused, WithTheCauseAndTheOldFileAsItWas) {
  const Refusal& c = GetParam();
  const TempFolder folder;
  const std::string file = c.file;
  const std::string as_user =
      "as_user() { if [ \"$(id -u)\" = 0 ]; then setpriv --reuid=65534 --regid=65534 "
      "--clear-groups \"$@\"; else \"$@\"; fi; }; ";
  std::string setup = "chmod 755 .. && mkdir d && ";
  if (c.file_mode) {
    setup += "printf 'old\\n' > d/" + file + " && chmod " + c.file_mode + " d/" + file + " && ";
  }
  setup += std::string("chmod ") + c.folder_mode + " d && cd d && ";
  const auto o = run_shell(
      folder, as_user + setup + "as_user " + quoted(SCHEMES_EXE) + " " + c.args + " >/dev/null");
  EXPECT_EQ(o.status, 255);
  EXPECT_EQ(o.err, "balldrop-schemes: cannot create " + file + ": Permission denied\n");
  const std::string d = folder.work() + "/d";
  if (c.file_mode) {
    EXPECT_EQ(read_file(d + "/" + file), "old\n");
    EXPECT_EQ(entries(d), Names{file});
  } else {
    EXPECT_EQ(entries(d), Names{});
  }
  fs::permissions(d, fs::perms::owner_all);  // so that the folder can be removed
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Refused,
    ::testing::Values(
        // The file may be written, but no temporary can be made beside it: it is not
        // truncated and written in place.
        Refusal{"StudyInAReadOnlyFolder", "555", "666", "", "schemes.csv"},
        Refusal{"RunInAReadOnlyFolder", "555", "666",
                "--scheme rk4 --bounce events --dt 0.1 --out r.csv", "r.csv"},
        // The file may not be written: it is not replaced behind the user's back.
        Refusal{"StudyOverAReadOnlyFile", "777", "444", "", "schemes.csv"},
        // Nothing to lose, and nowhere to write.
        Refusal{"StudyNewInAReadOnlyFolder", "555", nullptr, "", "schemes.csv"}),
    [](const ::testing::TestParamInfo<Refusal>& info) { return info.param.name; });

// A file system with no inode left (a tmpfs of 3: its root and the two old files) takes no
// temporary: both studies are refused and their old files stay. Mounting it takes root.
TEST(StudyFiles, AreKeptOnAFileSystemWithNoInodeLeft) {
  if (geteuid() != 0) GTEST_SKIP() << "mounting a tmpfs takes root";
  const TempFolder folder;
  const std::string mnt = folder.work() + "/full";
  fs::create_directory(mnt);
  const std::string mount = "mount -t tmpfs -o size=64k,nr_inodes=3 tmpfs '" + mnt + "'";
  if (std::system(mount.c_str()) != 0) GTEST_SKIP() << "cannot mount a tmpfs";
  struct Unmount {
    std::string at;
    ~Unmount() { EXPECT_EQ(std::system(("umount '" + at + "'").c_str()), 0) << "umount"; }
  } unmount{mnt};
  const auto o = run_shell(folder,
                           "cd full && printf 'old\\n' > schemes.csv && printf 'old\\n' > "
                           "convergence.csv && " +
                               quoted(SCHEMES_EXE) + " >/dev/null; echo $?; " +
                               quoted(CONVERGENCE_EXE) + " >/dev/null; echo $?");
  EXPECT_EQ(o.out, "255\n255\n");
  EXPECT_EQ(o.err,
            "balldrop-schemes: cannot create schemes.csv: No space left on device\n"
            "balldrop-convergence: cannot create convergence.csv: No space left on device\n");
  EXPECT_EQ(read_file(mnt + "/schemes.csv"), "old\n");
  EXPECT_EQ(read_file(mnt + "/convergence.csv"), "old\n");
  EXPECT_EQ(entries(mnt), (Names{"convergence.csv", "schemes.csv"}));
}

// --- A symbolic link to a file not there yet: the file is made, the link stays. ---

struct LinkCase {
  const char* name;
  const char* links;  // shell text that makes the links
  const char* out;    // the name given to --out
  const char* made;   // the file written, or nullptr: refused
  const char* err;    // the refusal's message
};

void PrintTo(const LinkCase& c, std::ostream* os) { *os << c.name; }

class DanglingLink : public ::testing::TestWithParam<LinkCase> {};

TEST_P(DanglingLink, HasItsFileMadeAsTheShellWould) {
  const LinkCase& c = GetParam();
  const TempFolder folder, clean;
  ASSERT_EQ(run_shell(clean, quoted(SCHEMES_EXE) + trajectory_run + "r.csv").status, 0);
  const std::string links_before = "find . -type l -printf '%p %l\\n' | sort";
  const auto made = run_shell(folder, std::string(c.links) + " && " + links_before);
  const auto o = run_shell(folder, quoted(SCHEMES_EXE) + trajectory_run + c.out + " >/dev/null");
  if (c.made) {
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(read_file(folder.work() + "/" + c.made), read_file(clean.work() + "/r.csv"));
  } else {
    EXPECT_EQ(o.status, 255);
    EXPECT_EQ(o.err, std::string("balldrop-schemes: cannot create ") + c.out + ": " + c.err + "\n");
  }
  // The links as they were, and beside them only the file made.
  EXPECT_EQ(run_shell(folder, links_before).out, made.out);
  const auto files = run_shell(folder, "find . -type f | sort");
  EXPECT_EQ(files.out, c.made ? std::string("./") + c.made + "\n" : "");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DanglingLink,
    ::testing::Values(
        LinkCase{"Relative", "ln -s made.csv out.csv", "out.csv", "made.csv", ""},
        // A relative link is read from the link's folder, not the working one.
        LinkCase{"InASubfolder", "mkdir sub && ln -s made.csv sub/out.csv", "sub/out.csv",
                 "sub/made.csv", ""},
        LinkCase{"Absolute", "ln -s \"$PWD/made.csv\" out.csv", "out.csv", "made.csv", ""},
        LinkCase{"Chain", "ln -s b.csv a.csv && ln -s made.csv b.csv", "a.csv", "made.csv", ""},
        LinkCase{"IntoNoFolder", "ln -s none/made.csv out.csv", "out.csv", nullptr,
                 "No such file or directory"},
        LinkCase{"Loop", "ln -s b.csv a.csv && ln -s a.csv b.csv", "a.csv", nullptr,
                 "Too many levels of symbolic links"}),
    [](const ::testing::TestParamInfo<LinkCase>& info) { return info.param.name; });

// --- A signal during the write: the temporary goes, the program ends by that signal. ---

struct SignalCase {
  const char* name;
  int sig;
};

void PrintTo(const SignalCase& c, std::ostream* os) { *os << c.name; }

class Interrupted : public ::testing::TestWithParam<SignalCase> {};

TEST_P(Interrupted, RemovesTheTemporaryAndEndsByTheSignal) {
  const int sig = GetParam().sig;
  const TempFolder folder;
  // The good file, then a run of 10^7 rows over it (about a gigabyte, were it finished).
  ASSERT_EQ(run_shell(folder, quoted(SCHEMES_EXE) + trajectory_run + "big.csv >/dev/null").status,
            0);
  const std::string good = read_file(folder.work() + "/big.csv");
  const std::string err = folder.base() + "/stderr";
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    // Started as a shell starts a command in the foreground: every signal's default
    // disposition (a background job of a script would ignore SIGINT), none blocked.
    for (int s : {SIGINT, SIGTERM, SIGHUP}) std::signal(s, SIG_DFL);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    const int null = open("/dev/null", O_WRONLY);
    const int errfd = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (chdir(folder.work().c_str()) != 0 || null < 0 || errfd < 0) _exit(127);
    dup2(null, 1);
    dup2(errfd, 2);
    execl(SCHEMES_EXE, SCHEMES_EXE, "--scheme", "euler", "--bounce", "mirror", "--dt", "1e-5",
          "--until", "100", "--out", "big.csv", static_cast<char*>(nullptr));
    _exit(127);
  }
  // Until the temporary exists and has grown past the first few buffers.
  std::string temporary;
  int status = 0;
  bool ended = false;
  std::error_code ec;
  while (temporary.empty() || fs::file_size(temporary, ec) < 1000000 || ec) {
    if (waitpid(pid, &status, WNOHANG) == pid) {
      ended = true;
      break;
    }
    temporary.clear();
    for (const std::string& n : entries(folder.work())) {
      if (n.size() == 14 && n.compare(0, 8, "big.csv.") == 0) temporary = folder.work() + "/" + n;
    }
    usleep(2000);
  }
  ASSERT_FALSE(ended) << "the run ended before the signal: " << read_file(err);
  ASSERT_EQ(kill(pid, sig), 0);
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFSIGNALED(status)) << "exit status " << WEXITSTATUS(status);
  EXPECT_EQ(WTERMSIG(status), sig);
  EXPECT_EQ(entries(folder.work()), Names{"big.csv"});
  EXPECT_TRUE(read_file(folder.work() + "/big.csv") == good) << "the old file changed";
  EXPECT_EQ(read_file(err), "");
}

INSTANTIATE_TEST_SUITE_P(Signals, Interrupted,
                         ::testing::Values(SignalCase{"Int", SIGINT}, SignalCase{"Term", SIGTERM},
                                           SignalCase{"Hup", SIGHUP}),
                         [](const ::testing::TestParamInfo<SignalCase>& info) {
                           return info.param.name;
                         });

}  // namespace
}  // namespace balldrop
