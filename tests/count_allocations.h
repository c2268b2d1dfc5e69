// SPDX-License-Identifier: MIT
// Counts every allocation of a test program: its replaced operator new. Included by one
// source file of each test program.
#pragma once

#include <atomic>
#include <cstdlib>
#include <new>

namespace balldrop::test_allocations {
inline std::atomic<long> allocations{0};
}  // namespace balldrop::test_allocations

void* operator new(std::size_t size) {
  ++balldrop::test_allocations::allocations;
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
// GCC takes the pointer of a replaced operator delete for one from operator new and warns
// that free() does not match it; here both sides are malloc and free.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif
