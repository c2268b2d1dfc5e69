// SPDX-License-Identifier: MIT
// Every double of every step of the other schemes, pinned: for each whole-step scheme and
// bounce treatment at a coarse and a fine step over 150 s, the bits of height, velocity
// and drag work at every step and the evaluations spent. The schemes use +, -, *, / and
// fabs alone, so their states are as reproducible as the program's; the exact trajectory,
// which uses the C library's log, cosh and tan, is not part of this. Needs only the
// simulation and the standard library, so it runs in every build, under the emulator.
//   balldrop_scheme_digest           prints the table (to pin it:
//                                    > tests/reference/scheme_steps.txt)
//   balldrop_scheme_digest PINNED    compares with the pinned table: exit 0 when every
//                                    run agrees, else 1, naming the first that differs
#include <cmath>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "digest.h"
#include "sim/ball_model.h"
#include "sim/schemes.h"

namespace balldrop {
namespace {

struct Run {
  Scheme scheme;
  const char* scheme_name;
  double dt;
  const char* dt_text;
};

constexpr Run runs[] = {
    {Scheme::euler, "euler", 0.02, "0.02"},
    {Scheme::euler, "euler", 0.0025, "0.0025"},
    {Scheme::kdk_implicit, "kdk_implicit", 0.02, "0.02"},
    {Scheme::kdk_implicit, "kdk_implicit", 0.0025, "0.0025"},
    {Scheme::rk4, "rk4", 0.4, "0.4"},
    {Scheme::rk4, "rk4", 0.05, "0.05"},
};
constexpr struct {
  BounceTreatment treatment;
  const char* name;
} treatments[] = {{BounceTreatment::mirror, "mirror"},
                  {BounceTreatment::contact, "contact"},
                  {BounceTreatment::events, "events"}};

// One line per run: its name, the digests of y, v and W over every step, the evaluations.
std::string table() {
  std::ostringstream out;
  out << "# FNV-1a 64 of the little-endian bits of y, v, W after every step of 150 s\n"
         "scheme bounce dt y v W evaluations\n";
  for (const Run& r : runs) {
    for (const auto& t : treatments) {
      BallModel model = make_ball_model();
      model.dt = r.dt;
      const int steps = static_cast<int>(std::lround(150.0 / r.dt));
      digest::Fnv y, v, w;
      DropState s = drop_start(model);
      for (int n = 0; n < steps; ++n) {
        scheme_step(s, model, r.scheme, t.treatment);
        y.bits(s.y);
        v.bits(s.v);
        w.bits(s.W);
      }
      out << r.scheme_name << ' ' << t.name << ' ' << r.dt_text << ' ' << digest::hex(y.h) << ' '
          << digest::hex(v.h) << ' ' << digest::hex(w.h) << ' ' << s.evaluations << '\n';
    }
  }
  return out.str();
}

int compare(const std::string& ours_text, const char* pinned_path) {
  std::ifstream pinned_file(pinned_path);
  if (!pinned_file) {
    std::cout << "cannot read the pinned table " << pinned_path << "\n";
    return 1;
  }
  const std::vector<std::string> pinned = digest::lines_of(pinned_file);
  std::istringstream ours_in(ours_text);
  const std::vector<std::string> ours = digest::lines_of(ours_in);
  if (pinned.size() != ours.size() || pinned[1] != ours[1]) {
    std::cout << "the pinned table " << pinned_path << " has another shape: make it anew\n";
    return 1;
  }
  for (std::size_t i = 2; i < ours.size(); ++i) {
    if (pinned[i] == ours[i]) continue;
    std::cout << "the scheme states differ first in the run\n  pinned:     " << pinned[i]
              << "\n  this build: " << ours[i] << "\n";
    return 1;
  }
  std::cout << "every bit of all " << ours.size() - 2 << " scheme runs agrees with " << pinned_path
            << "\n";
  return 0;
}

}  // namespace
}  // namespace balldrop

int main(int argc, char** argv) {
  const std::string t = balldrop::table();
  if (argc < 2) {
    std::cout << t;
    return 0;
  }
  return balldrop::compare(t, argv[1]);
}
