// SPDX-License-Identifier: MIT
// Two compile-time guards of the trace's bit-for-bit reproducibility, which rests on every
// double operation being rounded to double on its own. They refuse the two builds that a
// preprocessor can recognise: doubles evaluated in a wider format (the x87 unit) and
// fast-math. Fused multiply-add, the third way to lose a rounding, leaves no trace in the
// preprocessor: the build turns it off (-ffp-contract=off, a usage requirement of the
// simulation library), and the step digest test catches it, in every build, where it is
// on.
#pragma once

#include <cfloat>

// FLT_EVAL_METHOD 0: each double operation is evaluated and rounded in double. The x87
// unit of 32-bit x86 keeps intermediates in 80 bits (FLT_EVAL_METHOD 2) and rounds them
// to double only when they are stored, so the trace would depend on register allocation.
#if !defined(FLT_EVAL_METHOD) || FLT_EVAL_METHOD != 0
#error \
    "balldrop needs doubles evaluated in double precision (FLT_EVAL_METHOD 0); on 32-bit x86 compile with -msse2 -mfpmath=sse"
#endif

// Fast-math lets the compiler reorder, fuse and approximate floating-point operations.
#ifdef __FAST_MATH__
#error \
    "balldrop cannot be built with -ffast-math: it reorders and fuses floating-point operations, and the trace would differ"
#endif
