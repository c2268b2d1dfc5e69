// SPDX-License-Identifier: MIT
// Numbers as text for the engine's own words (its refusals): the shortest digits that
// read back as the same double.
#pragma once

#include <string>

namespace balldrop {

// The shortest text that reads back as v, laid out as std::to_chars lays it out.
std::string shortest_text(double v);

// A whole number below 1e15 in plain digits (1000000, not 1e+06), else shortest_text.
std::string number_text(double v);

}  // namespace balldrop
