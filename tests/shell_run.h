// SPDX-License-Identifier: MIT
// Helpers for tests that run programs: a temporary folder and a shell command run in it.
#pragma once

#include <sys/wait.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace balldrop::test_shell {

// The content of a regular file; empty for anything else (a folder, /dev/full).
inline std::string read_file(const std::string& path) {
  if (!std::filesystem::is_regular_file(path)) return "";
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// A fresh folder with an empty working folder `work` inside, removed with all it holds
// when the object goes.
class TempFolder {
 public:
  TempFolder() {
    char tmpl[] = "/tmp/balldrop_test_XXXXXX";
    if (mkdtemp(tmpl) == nullptr) std::abort();
    base_ = tmpl;
    std::filesystem::create_directory(work());
  }
  ~TempFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(base_, ignored);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  std::string work() const { return base_ + "/work"; }
  std::string base() const { return base_; }

 private:
  std::string base_;
};

// The lines of a program's text, without their newlines.
inline std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

// The comma-separated fields of a CSV line; an empty last field counts.
inline std::vector<std::string> fields(const std::string& line) {
  std::vector<std::string> out;
  std::istringstream in(line);
  for (std::string f; std::getline(in, f, ',');) out.push_back(f);
  if (!line.empty() && line.back() == ',') out.push_back("");
  return out;
}

// A CSV text read by its header: every column's fields by its name, in row order.
struct Csv {
  std::vector<std::string> names;                           // the header's, in order
  std::map<std::string, std::vector<std::string>> columns;  // name: a field per row
  std::size_t rows = 0;                                     // rows after the header
  // The column of that name; an empty one, which no row check passes, when there is none.
  const std::vector<std::string>& operator[](const std::string& name) const {
    static const std::vector<std::string> none;
    const auto it = columns.find(name);
    return it == columns.end() ? none : it->second;
  }
};

inline Csv read_csv(const std::string& text) {
  Csv csv;
  const std::vector<std::string> all = lines(text);
  if (all.empty()) return csv;
  csv.names = fields(all[0]);
  for (std::size_t r = 1; r < all.size(); ++r) {
    const std::vector<std::string> f = fields(all[r]);
    for (std::size_t c = 0; c < csv.names.size(); ++c) {
      csv.columns[csv.names[c]].push_back(c < f.size() ? f[c] : std::string("(missing)"));
    }
    ++csv.rows;
  }
  return csv;
}

// A field as the double it reads back as ("nan" for none); NaN with a failure for a
// field that is not wholly a number.
inline double number(const std::string& field) {
  char* end = nullptr;
  const double v = std::strtod(field.c_str(), &end);
  return (!field.empty() && *end == '\0') ? v : std::nan("");
}

struct ShellOutcome {
  int status;  // exit status as the shell reports it, or -1 when it did not exit
  std::string out;
  std::string err;
};

// Runs bash text in the folder's working folder (bash, so that ulimit -f counts blocks of
// 1024 bytes on every system); its standard output and error are kept beside that folder,
// so they survive the working folder's removal.
inline ShellOutcome run_shell(const TempFolder& folder, const std::string& command) {
  const std::string script = folder.base() + "/command.sh";
  const std::string out = folder.base() + "/stdout";
  const std::string err = folder.base() + "/stderr";
  std::ofstream(script) << command << "\n";
  const std::string cmd =
      "cd '" + folder.work() + "' && bash '" + script + "' >'" + out + "' 2>'" + err + "'";
  const int raw = std::system(cmd.c_str());
  return ShellOutcome{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, read_file(out), read_file(err)};
}

}  // namespace balldrop::test_shell
