// SPDX-License-Identifier: MIT
// A study's columns as data: each its name (in the file's header and Python's dict), its
// unit and its value in a row, a number or a name. The programs' tables and files and
// the Python module take their lists from here.
#pragma once

namespace balldrop {

// The longest name a study's file may hold in one field: a column's or a row's name.
inline constexpr int study_name_max = 24;

// Whether every name of the columns has at most study_name_max characters (for a
// static_assert on a study's table).
template <typename Def, int N>
constexpr bool names_fit(const Def (&columns)[N]) {
  for (const Def& c : columns) {
    int n = 0;
    while (c.name[n] != '\0') ++n;
    if (n > study_name_max) return false;
  }
  return true;
}

template <typename Row>
struct StudyColumnDef {
  const char* name;
  const char* unit;                     // "" for a pure number or a name
  double (*number)(const Row& row);     // the value, or nullptr for a name
  const char* (*text)(const Row& row);  // the name, or nullptr for a number
};

}  // namespace balldrop
