// SPDX-License-Identifier: MIT
// A model built field by field, for the tests whose fixture is no ball that parameters
// describe (drag alone with g = 0 and k = 0.5, a parabola without drag): every field by
// its name, the program's values until changed.
#pragma once

#include "sim/ball_model.h"

namespace balldrop::test_model {

struct ModelFixture {
  double h0, dt, duration, g, r, m, A, k, v_term, e;

  explicit ModelFixture(const BallModel& b = make_ball_model())
      : h0(b.h0),
        dt(b.dt),
        duration(b.duration),
        g(b.g),
        r(b.r),
        m(b.m),
        A(b.A),
        k(b.k),
        v_term(b.v_term),
        e(b.e) {}

  BallModel model() const { return BallModel{Ball{h0, g, r, m, A, k, v_term, e}, dt, duration}; }
};

}  // namespace balldrop::test_model
