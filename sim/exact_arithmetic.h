// Refuses to compile the simulation where its doubles could not be rounded to double at
// every operation, which the trace's bit-for-bit reproducibility rests on.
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
