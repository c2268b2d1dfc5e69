// SPDX-License-Identifier: MIT
// What the digest programs share: FNV-1a 64 over the bits of doubles, in the same byte
// order on every machine, and the reading of a pinned table.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <istream>
#include <string>
#include <vector>

namespace balldrop::digest {

// FNV-1a, 64 bits, fed byte by byte. A double is fed as its 64-bit pattern, least
// significant byte first whatever the machine's byte order, so that the digest is the
// same on a big-endian machine.
struct Fnv {
  std::uint64_t h = 0xcbf29ce484222325u;
  void byte(unsigned v) {
    h ^= v & 0xffu;
    h *= 0x100000001b3u;
  }
  void bits(double v) {
    std::uint64_t u = 0;
    std::memcpy(&u, &v, sizeof u);
    for (int i = 0; i < 8; ++i) byte(static_cast<unsigned>(u >> (8 * i)));
  }
};

inline std::string hex(std::uint64_t v) {
  char buf[17];
  std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(v));
  return buf;
}

// The lines of a pinned table, a CR before each LF dropped (a pin checked out with CR LF).
inline std::vector<std::string> lines_of(std::istream& in) {
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

}  // namespace balldrop::digest
