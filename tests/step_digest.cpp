// SPDX-License-Identifier: MIT
// Every double of every step, pinned: the raw bits of each value that the per-step output
// sees (after the reflection, before the advance), hashed field by field over blocks of
// 1000 steps. The trace prints 6 digits; this sees a change in the last bit of any value.
// It needs only the simulation and the standard library, so it runs in every build: the
// cross builds under qemu-user, Windows under wine, and the libc++ build, where there is
// no GoogleTest.
//   balldrop_step_digest           prints the table (to pin it: > tests/reference/steps.txt)
//   balldrop_step_digest PINNED    compares with the pinned table: exit 0 when every
//                                  block of every field agrees, else 1, naming the first
//                                  block that differs and its fields
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "digest.h"
#include "rounding_probes.h"
#include "sim/ball_model.h"
#include "sim/time_step.h"
#include "sim/trace_columns.h"

namespace balldrop {
namespace {

constexpr int block_steps = 1000;
constexpr int block_count = step_count / block_steps;
static_assert(block_count * block_steps == step_count, "whole blocks only");

// The fields in the trace's column order, then the twin's bounce flag.
constexpr int field_count = trace_columns + 1;

const char* field_name(int f) { return f < trace_columns ? trace_column_names[f] : "bounced"; }

using digest::Fnv;
using digest::hex;
using digest::lines_of;

struct Digest {
  Fnv blocks[block_count][field_count];
  Fnv all;  // every field of every step, in step order
};

Digest digest_run() {
  Digest d;
  const BallModel model = make_ball_model();
  SimState state = initial_state(model);
  simulate(state, model, step_count, [&](int ts, const SimState& s) {
    const std::array<double, trace_columns> values = trace_values(ts, model, s);
    Fnv* block = d.blocks[ts / block_steps];
    for (int f = 0; f < field_count - 1; ++f) {
      block[f].bits(values[f]);
      d.all.bits(values[f]);
    }
    block[field_count - 1].byte(s.bounced ? 1u : 0u);
    d.all.byte(s.bounced ? 1u : 0u);
  });
  return d;
}

// The table: a comment, the header, one line per block, and the digest of everything.
std::string table(const Digest& d) {
  std::ostringstream out;
  out << "# FNV-1a 64 of the little-endian bits of each field at every step, per block of "
      << block_steps << " steps\nsteps";
  for (int f = 0; f < field_count; ++f) out << ' ' << field_name(f);
  out << '\n';
  for (int b = 0; b < block_count; ++b) {
    out << b * block_steps << '-' << (b + 1) * block_steps - 1;
    for (int f = 0; f < field_count; ++f) out << ' ' << hex(d.blocks[b][f].h);
    out << '\n';
  }
  out << "all " << hex(d.all.h) << '\n';
  return out.str();
}

std::vector<std::string> words_of(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> words;
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

// Each operation rounded on its own: a*b + c for operands where a fused multiply-add
// gives another result, in this file's own arithmetic (compiled with the simulation's
// usage requirements) and in every sum of a product of the compiled step.
bool each_operation_rounded() {
  bool rounded = true;
  if (!rounding_probes::own_arithmetic_rounds_each_operation()) {
    std::cout << "a*b + c is fused into one rounding in this program's own arithmetic\n";
    rounded = false;
  }
  for (const rounding_probes::Probe& probe : rounding_probes::probes) {
    if (rounding_probes::probe_result(probe) != 0.0) {
      std::cout << "fused into one rounding in the compiled step: " << probe.name << "\n";
      rounded = false;
    }
  }
  return rounded;
}

int compare(const Digest& d, const char* pinned_path) {
  std::ifstream pinned_file(pinned_path);
  if (!pinned_file) {
    std::cout << "cannot read the pinned table " << pinned_path << "\n";
    return 1;
  }
  const std::vector<std::string> pinned = lines_of(pinned_file);
  std::istringstream ours_text(table(d));
  const std::vector<std::string> ours = lines_of(ours_text);
  if (pinned.size() != ours.size() || pinned[1] != ours[1]) {
    std::cout << "the pinned table " << pinned_path << " has another shape: make it anew\n";
    return 1;
  }
  for (std::size_t i = 2; i + 1 < ours.size(); ++i) {
    if (pinned[i] == ours[i]) continue;
    const std::vector<std::string> p = words_of(pinned[i]), o = words_of(ours[i]);
    std::cout << "the step values differ first in steps " << o.at(0) << ", in:";
    for (int f = 0; f < field_count; ++f) {
      if (p.size() != o.size() || p.at(f + 1) != o.at(f + 1)) std::cout << ' ' << field_name(f);
    }
    std::cout << "\n(digest of every step: pinned " << pinned.back().substr(4) << ", this build "
              << hex(d.all.h) << ")\n";
    return 1;
  }
  if (pinned.back() != ours.back()) {
    std::cout << "every block agrees but the digest of every step does not: make the pin anew\n";
    return 1;
  }
  std::cout << "every bit of all " << step_count << " steps agrees with " << pinned_path
            << " (digest " << hex(d.all.h) << ")\n";
  return 0;
}

}  // namespace
}  // namespace balldrop

int main(int argc, char** argv) {
  const balldrop::Digest d = balldrop::digest_run();
  if (argc < 2) {
    std::cout << balldrop::table(d);
    return 0;
  }
  const bool rounded = balldrop::each_operation_rounded();
  const int status = balldrop::compare(d, argv[1]);
  return rounded ? status : 1;
}
