// SPDX-License-Identifier: MIT
// A fixture of the statics check, never compiled: one mutable static among the forms the
// check lets pass (a constant, a function, the word in a comment or a string).
#include <cstddef>

namespace fixture {

static_assert(sizeof(int) >= 2, "a static_assert is no static");

struct Table {
  static constexpr int size = 3;
  static const double weights[3];
  static int count(int from);  // a function, static int in a comment
  static const char* const name;
};

/* static int in a block comment,
   static int over two lines */
static const char* const label = "static int in a string";

int next() {
  static int calls = 0;
  return static_cast<int>(++calls);
}

}  // namespace fixture
