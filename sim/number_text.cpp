// SPDX-License-Identifier: MIT
// Numbers as text for the engine's own words.
#include "sim/number_text.h"

#include <charconv>
#include <cmath>

namespace balldrop {

std::string shortest_text(double v) {
  char buf[32];
  return std::string(buf, std::to_chars(buf, buf + sizeof buf, v).ptr);
}

std::string number_text(double v) {
  if (v == std::floor(v) && std::fabs(v) < 1e15) {
    char buf[32];
    return std::string(buf, std::to_chars(buf, buf + sizeof buf, static_cast<long long>(v)).ptr);
  }
  return shortest_text(v);
}

}  // namespace balldrop
