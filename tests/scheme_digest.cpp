// SPDX-License-Identifier: MIT
// Every double of every step of the other schemes, pinned: for each whole-step scheme of
// the names table and each bounce treatment, at the coarsest and the finest step of the
// scheme's ladder in the schemes study, over 150 s, the bits of height, velocity
// and drag work at every step and the evaluations spent. The schemes use +, -, *, / and
// fabs alone, so their states are as reproducible as the program's; the exact trajectory
// (pinned by tests/reference/runs.txt) is not part of this. Needs only the
// simulation, the studies' ladders and the standard library, so it runs in every build, under the
// emulator.
//   balldrop_scheme_digest           prints the table (to pin it:
//                                    > tests/reference/scheme_steps.txt)
//   balldrop_scheme_digest PINNED    compares with the pinned table: exit 0 when every
//                                    run agrees, else 1, naming the first that differs
#include <charconv>
#include <cmath>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "digest.h"
#include "sim/adaptive.h"
#include "sim/ball_model.h"
#include "sim/schemes.h"
#include "study/schemes_study.h"

namespace balldrop {
namespace {

// The coarsest and finest time step of the scheme's ladder in the schemes study.
struct Ends {
  double coarse, fine;
};
Ends ladder_ends(Scheme scheme) {
  for (const SchemeLadder& l : scheme_ladders) {
    if (l.scheme == scheme) return {l.dts[0], l.dts[l.count - 1]};
  }
  return {0.0, 0.0};
}

std::string text_of(double v) {
  char buf[32];
  return std::string(buf, std::to_chars(buf, buf + sizeof buf, v).ptr);
}

// The digests of one run's states after every step, and its evaluations.
struct RunDigest {
  digest::Fnv y, v, w;
  long evaluations = 0;
  void state(const DropState& s) {
    y.bits(s.y);
    v.bits(s.v);
    w.bits(s.W);
    evaluations = s.evaluations;
  }
};

void put_line(std::ostream& out, const char* scheme, const char* bounce, double dt,
              const RunDigest& d) {
  out << scheme << ' ' << bounce << ' ' << text_of(dt) << ' ' << digest::hex(d.y.h) << ' '
      << digest::hex(d.v.h) << ' ' << digest::hex(d.w.h) << ' ' << d.evaluations << '\n';
}

// A whole-step scheme's run with the treatment at dt.
RunDigest whole_step_run(WholeStep whole, BounceTreatment treatment, double dt) {
  const BallModel model = model_at_dt(dt);
  const int steps = static_cast<int>(grid_steps(model.duration, dt));
  RunDigest d;
  DropState s = drop_start(model);
  for (int n = 0; n < steps; ++n) {
    scheme_step(s, model, whole, treatment);
    d.state(s);
  }
  return d;
}

// One line per run: its name, the digests of y, v and W over every step, the evaluations.
// The runs with the dense treatment and the adaptive ones follow those pinned before them,
// so that those lines stay where they were.
std::string table() {
  std::ostringstream out;
  out << "# FNV-1a 64 of the little-endian bits of y, v, W after every step of 150 s; an "
         "adaptive scheme: after every accepted step and event, its time in y's, dt its "
         "tolerance\n"
         "scheme bounce dt y v W evaluations\n";
  for (const bool dense : {false, true}) {
    for (const SchemeName& scheme : scheme_names) {
      WholeStep whole;
      if (!whole_step_of(scheme.scheme, whole)) continue;
      const Ends ends = ladder_ends(scheme.scheme);
      for (const double dt : {ends.coarse, ends.fine}) {
        for (const TreatmentName& t : treatment_names) {
          if ((t.treatment == BounceTreatment::dense) != dense) continue;
          put_line(out, scheme.name, t.name, dt, whole_step_run(whole, t.treatment, dt));
        }
      }
    }
  }
  // The adaptive schemes at the ends of their tolerance ladder, started afresh after each
  // event (bounce dense), then with the step carried over it (bounce carry).
  for (const Restart restart : {Restart::fresh, Restart::carry}) {
    for (const SchemeName& scheme : scheme_names) {
      Pair pair;
      if (!pair_of(scheme.scheme, pair)) continue;
      const Ends ends = ladder_ends(scheme.scheme);
      for (const double tol : {ends.coarse, ends.fine}) {
        const BallModel model = make_ball_model();
        RunDigest d;
        AdaptiveRun run =
            adaptive_start(pair, Tolerance{tol, tol}, model, 0.0, drop_start(model), restart);
        while (run.t < model.duration && !run.failed) {
          adaptive_advance(run, model, model.duration);
          d.state(run.s);
          d.y.bits(run.t);
        }
        put_line(out, scheme.name,
                 restart == Restart::fresh ? treatment_name(BounceTreatment::dense) : "carry", tol,
                 d);
      }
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
