// SPDX-License-Identifier: MIT
// A study's columns as data: each its name (in the file's header and Python's dict), its
// unit and its value in a row, a number or a name. The programs' tables and files and
// the Python module take their lists from here.
#pragma once

namespace balldrop {

template <typename Row>
struct StudyColumnDef {
  const char* name;
  const char* unit;                     // "" for a pure number or a name
  double (*number)(const Row& row);     // the value, or nullptr for a name
  const char* (*text)(const Row& row);  // the name, or nullptr for a number
};

}  // namespace balldrop
