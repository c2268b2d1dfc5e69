// SPDX-License-Identifier: MIT
// The adaptive schemes: Dormand-Prince 5(4) and DOP853 with a step-size controller, their
// interpolants, and the events found on them.
//
// The right-hand side (y, v, W)' = (v, g - k v|v|, m k |v|^3) reads only v, so a stage
// needs only its velocity: v_i = v0 + h sum_j a_ij a_j, and its three derivatives follow
// from it. Height and drag work are summed from the stages' velocities and drag powers.
// Each stage's g - k v|v| counts as one evaluation.
//
// The controller uses only +, -, *, /, sqrt, frexp and ldexp, each exact or correctly
// rounded, and comparisons: its step factor comes from a list by comparing the error
// with bounds, and the first step's root is Newton's iteration, never the C library's
// pow, which may differ in its last bit between platforms and with it the whole sequence
// of steps. So every state of every run is the same bit for bit wherever the
// program's own is, and the scheme digest pins them.
#include "sim/adaptive.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "sim/bounce.h"
#include "sim/drag.h"
#include "sim/energy.h"
#include "sim/rk_pairs.h"
#include "sim/root_finder.h"

namespace balldrop {

static_assert(static_cast<int>(Pair::dopri5) == static_cast<int>(Scheme::dopri5) &&
                  static_cast<int>(Pair::dop853) == static_cast<int>(Scheme::dop853),
              "a pair has the value of its Scheme");

bool pair_of(Scheme scheme, Pair& pair) {
  if (!adaptive_scheme(scheme)) return false;
  pair = static_cast<Pair>(static_cast<int>(scheme));
  return true;
}

namespace {

// The controller's textbook constants (Hairer, Norsett, Wanner, II.4): the step's factor
// is safety * err^(-1/(q+1)), at most factor_max and at least factor_min, and at most 1
// right after a rejected trial.
constexpr double safety = 0.9;
constexpr double factor_min = 0.2;
constexpr double factor_max = 10.0;

// The factor is taken from this list by comparisons alone: the largest f in it with
// f <= safety * err^(-1/n), that is err <= (safety / f)^n, else factor_min. Rounded down
// to the list, it is at most 20 % below the formula's (the widest ratio of neighbours,
// 4 to 5), and no root is taken at all.
constexpr double factors[] = {0.2,  0.25, 0.3,  0.35, 0.4, 0.45, 0.5, 0.55, 0.6, 0.65, 0.7,
                              0.75, 0.8,  0.85, 0.9,  1.0, 1.1,  1.2, 1.35, 1.5, 1.7,  2.0,
                              2.3,  2.6,  3.0,  3.5,  4.0, 5.0,  6.0, 7.0,  8.5, 10.0};
constexpr int factor_count = static_cast<int>(sizeof factors / sizeof factors[0]);
static_assert(factors[0] == factor_min && factors[factor_count - 1] == factor_max,
              "the list spans the factor's limits");

// (safety / f)^n for each factor, evaluated by the compiler by repeated multiplication.
template <int N>
struct FactorBounds {
  double bound[factor_count];
  constexpr FactorBounds() : bound() {
    for (int i = 0; i < factor_count; ++i) {
      const double x = safety / factors[i];
      double p = 1.0;
      for (int j = 0; j < N; ++j) p = p * x;
      bound[i] = p;
    }
  }
};

// The index of the factor 1 in the list, where a controller that holds its error near the
// tolerance settles.
constexpr int unit_factor = [] {
  int i = 0;
  while (factors[i] != 1.0) ++i;
  return i;
}();

// The step factor for the error norm err > 0 of an estimate of order n - 1.
//
// The bounds fall as the factors rise: the factor is that of the last bound that err does
// not exceed, found by walking from the factor 1 to its neighbours. In a steady run that
// takes two comparisons, each a branch that the processor predicts, so that the next step
// is under way before the error norm is known: found by a search without branches, the
// factor would hold every step back until the norm, its divisions and its root were done.
template <int N>
double step_factor(double err) {
  static constexpr FactorBounds<N> bounds{};
  int i = unit_factor;
  if (err <= bounds.bound[i]) {
    while (i + 1 < factor_count && err <= bounds.bound[i + 1]) ++i;
  } else {
    do {
      --i;
    } while (i >= 0 && !(err <= bounds.bound[i]));
  }
  return i < 0 ? factor_min : factors[i];
}

// x^(1/n) for finite x > 0 and n from 2 to 8, for the first step's rule. With x = z 2^(n q), z in
// [1/2, 2^(n-1)), Newton's iteration for t^n = z starts at 1 + (z - 1)/n, at or above the root
// (Bernoulli's inequality), and falls to it monotonically, since t^n is convex; it stops where it
// no longer falls. Accurate to a few units in the last place, and the same everywhere.
double root_of(double x, int n) {
  int e = 0;
  const double m = std::frexp(x, &e);  // x = m 2^e, m in [1/2, 1)
  int q = e / n;
  int r = e - q * n;
  if (r < 0) {
    r = r + n;
    q = q - 1;
  }
  const double z = std::ldexp(m, r);
  double t = 1.0 + (z - 1.0) / n;
  for (int i = 0; i < 100; ++i) {
    double power = 1.0;  // t^(n-1)
    for (int j = 1; j < n; ++j) power = power * t;
    const double next = ((n - 1) * t + z / power) / n;
    if (!(next < t)) break;
    t = next;
  }
  return std::ldexp(t, q);
}

// g - k v|v| and m k |v|^3 on the branch of the drag law that the ball is on, sign the
// sign of v there (sim/drag.h). The model is copied, so that the stages' stores cannot
// alias it.
struct Branch {
  Ball model;
  double sign;
  // One evaluation.
  double accel(double v, long& evaluations) const {
    ++evaluations;
    return model.g - drag_deceleration_on(v, sign, model);
  }
  double power(double v) const { return drag_power_on(v, sign, model); }
};

double accel(double v, double sign, const Ball& model, long& evaluations) {
  return Branch{model, sign}.accel(v, evaluations);
}

// The scale of each component's error: atol + rtol * max(|start|, |end|).
double error_scale(double start, double end, Tolerance tol) {
  return tol.atol + tol.rtol * std::max(std::fabs(start), std::fabs(end));
}

// The root mean square of the height's and the velocity's scaled errors.
double rms(double qy, double qv) { return std::sqrt(0.5 * (qy * qy + qv * qv)); }

// The weights of a sum as constant expressions: row I of a pair's a, or its error weights.
constexpr int error_row = -1;   // the solution's less the embedded one's (DOP853: the fifth-order)
constexpr int error3_row = -2;  // DOP853's third-order estimate: b - b3
template <typename T, int I>
struct Weights {
  static constexpr double at(int j) { return T::a[I][j]; }
};
template <>
struct Weights<Dopri5Table, error_row> {
  static constexpr double at(int j) { return Dopri5Table::e[j]; }
};
template <>
struct Weights<Dop853Table, error_row> {
  static constexpr double at(int j) { return Dop853Table::e5[j]; }
};
template <>
struct Weights<Dop853Table, error3_row> {
  static constexpr double at(int j) {
    return Dop853Table::a[Dop853Table::stages - 1][j] - Dop853Table::b3[j];
  }
};

template <typename W, int J>
void add(double& sum, const double* k) {
  constexpr double w = W::at(J);
  if constexpr (w != 0.0) sum = sum + w * k[J];
}

// sum_j w_j k_j over j < N in order, the zero weights left out by the compiler: adding
// 0 * k_j changes no sum.
template <typename W, int N, int... J>
double dot(const double* k, std::integer_sequence<int, J...>) {
  double sum = 0.0;
  (add<W, J>(sum, k), ...);
  return sum;
}
template <typename W, int N>
double dot(const double* k) {
  return dot<W, N>(k, std::make_integer_sequence<int, N>{});
}

// Stage I's velocity and acceleration, from the stages before it. Its drag power waits
// for the step's acceptance (add_drag_work).
template <typename T, int I>
void stage(AdaptiveRun& run, const Branch& b, double h) {
  const double v = run.s0.v + h * dot<Weights<T, I>, I>(run.ka);
  run.kv[I] = v;
  run.ka[I] = b.accel(v, run.s.evaluations);
}

// The drag powers of stages First .. Last - 1, from their velocities.
template <int First, int Last>
void drag_powers(AdaptiveRun& run, const Branch& b) {
  for (int i = First; i < Last; ++i) run.kp[i] = b.power(run.kv[i]);
}

// Stages First .. First + N - 1.
template <typename T, int First, int... I>
void stages(AdaptiveRun& run, const Branch& b, double h, std::integer_sequence<int, I...>) {
  (stage<T, First + I>(run, b, h), ...);
}

// A trial step of h from run.s0: its stages, the solution at its end into `end` but for
// its drag work, and the error estimate's norm.
template <typename T>
double trial(AdaptiveRun& run, const Ball& model, double h, DropState& end);

// The drag powers of an accepted trial's stages, and the drag work W at its end. Nothing
// but W and the interpolant reads them: a rejected trial does without, and the error norm,
// which decides, is not computed behind them.
template <typename T>
void add_drag_work(AdaptiveRun& run, const Ball& model, double h, DropState& end) {
  drag_powers<0, T::stages>(run, Branch{model, run.sign});
  constexpr int n = T::stages - 1;  // the solution's weights are row n's
  end.W = run.s0.W + h * dot<Weights<T, n>, n>(run.kp);
}

template <>
double trial<Dopri5Table>(AdaptiveRun& run, const Ball& model, double h, DropState& end) {
  using T = Dopri5Table;
  constexpr int n = T::stages - 1;  // the stage at the solution
  stages<T, 1>(run, Branch{model, run.sign}, h, std::make_integer_sequence<int, n>{});
  // The last stage is at the solution: its velocity is the solution's.
  using B = Weights<T, n>;
  end = DropState{run.s0.y + h * dot<B, n>(run.kv), run.kv[n], run.s0.W, run.s.evaluations,
                  run.s0.lost};
  using E = Weights<T, error_row>;
  const double ey = dot<E, T::stages>(run.kv);
  const double ev = dot<E, T::stages>(run.ka);
  return rms(h * ey / error_scale(run.s0.y, end.y, run.tol),
             h * ev / error_scale(run.s0.v, end.v, run.tol));
}

// DOP853 measures its error by the fifth-order estimate, corrected by the third-order one
// where that is the larger (its authors' norm): |h| E5^2 / sqrt(E5^2 + E3^2/100).
template <>
double trial<Dop853Table>(AdaptiveRun& run, const Ball& model, double h, DropState& end) {
  using T = Dop853Table;
  constexpr int n = T::stages - 1;  // the 12 stages of the solution
  stages<T, 1>(run, Branch{model, run.sign}, h, std::make_integer_sequence<int, n>{});
  using B = Weights<T, n>;
  end = DropState{run.s0.y + h * dot<B, n>(run.kv), run.kv[n], run.s0.W, run.s.evaluations,
                  run.s0.lost};
  using E5 = Weights<T, error_row>;
  using E3 = Weights<T, error3_row>;
  const double e5y = dot<E5, n>(run.kv), e5v = dot<E5, n>(run.ka);
  const double e3y = dot<E3, n>(run.kv), e3v = dot<E3, n>(run.ka);
  const double scale_y = error_scale(run.s0.y, end.y, run.tol);
  const double scale_v = error_scale(run.s0.v, end.v, run.tol);
  const double q5y = e5y / scale_y, q5v = e5v / scale_v;
  const double q3y = e3y / scale_y, q3v = e3v / scale_v;
  const double e5 = q5y * q5y + q5v * q5v;
  const double e3 = q3y * q3y + q3v * q3v;
  if (e5 == 0.0 && e3 == 0.0) return 0.0;
  return std::fabs(h) * e5 / std::sqrt((e5 + 0.01 * e3) * 2.0);
}

template <typename T>
constexpr int root_degree() {
  return T::error_order + 1;
}

// The last step's interpolant, made once per step: its coefficients for each of y, v and
// W into run.dense.
template <typename T>
void make_interpolant(AdaptiveRun& run, const Ball& model);

// p: x(t0 + theta h) = x0 + h theta (q0 + theta (q1 + theta (q2 + theta q3))), with
// q_m = sum_i k_i p[i][m]; run.dense holds the q_m.
template <>
void make_interpolant<Dopri5Table>(AdaptiveRun& run, const Ball&) {
  using T = Dopri5Table;
  const double* const k[3] = {run.kv, run.ka, run.kp};
  for (int c = 0; c < 3; ++c) {
    for (int m = 0; m < 4; ++m) {
      double q = 0.0;
      for (int i = 0; i < T::stages; ++i) q = q + k[c][i] * T::p[i][m];
      run.dense[c][m] = q;
    }
  }
}

// With delta = end - start: F0 = delta, F1 = h f0 - delta, F2 = 2 delta - h (f1 + f0),
// F3..F6 = h sum_i d[r][i] k_i, over the twelve stages, the one at the solution and the
// three extra ones (three more evaluations); run.dense holds the F_i.
template <>
void make_interpolant<Dop853Table>(AdaptiveRun& run, const Ball& model) {
  using T = Dop853Table;
  constexpr int last = T::stages - 1;  // the stage at the solution
  const double h = run.h_step;
  const Branch b{model, run.sign};
  stages<T, T::stages>(run, b, h, std::make_integer_sequence<int, T::dense_stages - T::stages>{});
  drag_powers<T::stages, T::dense_stages>(run, b);
  const double* const k[3] = {run.kv, run.ka, run.kp};
  const double start[3] = {run.s0.y, run.s0.v, run.s0.W};
  const double end[3] = {run.s1.y, run.s1.v, run.s1.W};
  for (int c = 0; c < 3; ++c) {
    double* f = run.dense[c];
    const double delta = end[c] - start[c];
    f[0] = delta;
    f[1] = h * k[c][0] - delta;
    f[2] = 2.0 * delta - h * (k[c][last] + k[c][0]);
    for (int r = 0; r < 4; ++r) {
      double sum = 0.0;
      for (int i = 0; i < T::dense_stages; ++i) sum = sum + T::d[r][i] * k[c][i];
      f[3 + r] = h * sum;
    }
  }
}

// Component c (0: y, 1: v, 2: W) of the interpolant at theta in [0, 1].
template <typename T>
double along(const AdaptiveRun& run, int c, double theta);

template <>
double along<Dopri5Table>(const AdaptiveRun& run, int c, double theta) {
  const double* q = run.dense[c];
  const double start = c == 0 ? run.s0.y : c == 1 ? run.s0.v : run.s0.W;
  return start + run.h_step * (theta * (q[0] + theta * (q[1] + theta * (q[2] + theta * q[3]))));
}

// start + theta (F0 + (1 - theta) (F1 + theta (F2 + (1 - theta) (F3 + theta (F4 +
// (1 - theta) (F5 + theta F6)))))).
template <>
double along<Dop853Table>(const AdaptiveRun& run, int c, double theta) {
  const double* f = run.dense[c];
  const double start = c == 0 ? run.s0.y : c == 1 ? run.s0.v : run.s0.W;
  const double u = 1.0 - theta;
  double value = f[6] * theta;
  value = (value + f[5]) * u;
  value = (value + f[4]) * theta;
  value = (value + f[3]) * u;
  value = (value + f[2]) * theta;
  value = (value + f[1]) * u;
  value = (value + f[0]) * theta;
  return start + value;
}

// The last step's interpolant, made if it is not yet.
template <typename T>
void ensure_interpolant(AdaptiveRun& run, const Ball& model) {
  if (run.dense_ready) return;
  make_interpolant<T>(run, model);
  run.dense_ready = true;
}

// The state at theta in [0, 1] of the last step, from its interpolant.
template <typename T>
DropState interpolate(AdaptiveRun& run, const Ball& model, double theta) {
  ensure_interpolant<T>(run, model);
  return {along<T>(run, 0, theta), along<T>(run, 1, theta), along<T>(run, 2, theta),
          run.s.evaluations, run.s0.lost};
}

// The state at theta in (0, 1] of the last step, where an event cut it (apex: the velocity
// turned there, else the height), from the step's interpolant. DOP853's interpolant is of
// order 7, the step of 8, and across the events its steps are long (0.5 to 3.1 s at
// rtol = atol = 1e-13): there an apex's height from it may lie 4e-11 m off the step's own,
// which held the run above 1e-11 m at 150 s until a tolerance of 10^-13.75
// (docs/numerics.md). So where the interpolant's last term at theta, F6 theta^4
// (1 - theta)^3, in the component the event leaves to it (the height at an apex, the
// velocity at a contact), passes that component's tolerance scale, the part of order 7 is
// as large as the tolerance allows for all of it, and the state comes from the step
// re-taken from the same start up to theta (twelve more evaluations, run.retaken counts
// them), whose stages then replace the step's (its interpolant is made before, and kept).
// Dormand-Prince's steps are short there and its interpolant within 5e-13 m of its
// re-taken step: always its interpolant.
template <typename T>
DropState event_state(AdaptiveRun& run, const Ball& model, double theta, bool apex);

template <>
DropState event_state<Dopri5Table>(AdaptiveRun& run, const Ball& model, double theta, bool) {
  return interpolate<Dopri5Table>(run, model, theta);
}

template <>
DropState event_state<Dop853Table>(AdaptiveRun& run, const Ball& model, double theta, bool apex) {
  const int c = apex ? 0 : 1;
  const double u = 1.0 - theta;
  const double last = run.dense[c][6] * theta * theta * theta * theta * u * u * u;
  const double scale =
      apex ? error_scale(run.s0.y, run.s1.y, run.tol) : error_scale(run.s0.v, run.s1.v, run.tol);
  if (theta == 1.0 || std::fabs(last) <= scale) {
    return interpolate<Dop853Table>(run, model, theta);
  }
  DropState at{};
  trial<Dop853Table>(run, model, theta * run.h_step, at);
  add_drag_work<Dop853Table>(run, model, theta * run.h_step, at);
  at.evaluations = run.s.evaluations;
  ++run.retaken;
  return at;
}

// Puts the run at s at t, on the branch of s's velocity, with its first stage (one
// evaluation): a piece's start, before its first step is chosen.
void begin_piece(AdaptiveRun& run, const Ball& model, double t, const DropState& s) {
  run.t = t;
  run.s = s;
  run.rejected_before = false;
  // Rising after a contact; falling from rest, from an apex, or down to a contact.
  run.sign = s.v > 0.0 ? 1.0 : -1.0;
  run.a = accel(s.v, run.sign, model, run.s.evaluations);
}

// The first step h of a piece at t, with e < 1 never below 100 eps t, ten times the step
// at which the run gives up: the low apexes of a ball whose bounces pile up would give a
// first step that t cannot resolve. (The elastic runs keep their rule.)
double first_step(double h, const Ball& model, double t) {
  const double least = 100.0 * std::numeric_limits<double>::epsilon() * std::fabs(t);
  return model.e < 1.0 ? std::max(h, least) : h;
}

// Sets the run going again from s at t: its first stage, and its first step chosen from
// the problem, for the norm of (y, v) scaled by the tolerance: h0 = d0/d1 / 100 from the
// state and its derivative, then from the change of the derivative over an Euler step of
// h0 (one evaluation) h1 = (0.01 / max(d1, d2))^(1/(q+1)), and the step min(100 h0, h1)
// (whose h0 scales with the height).
template <typename T>
void start_at(AdaptiveRun& run, const Ball& model, double t, const DropState& s) {
  begin_piece(run, model, t, s);
  const double scale_y = run.tol.atol + run.tol.rtol * std::fabs(s.y);
  const double scale_v = run.tol.atol + run.tol.rtol * std::fabs(s.v);
  const double d0 = rms(s.y / scale_y, s.v / scale_v);
  const double d1 = rms(s.v / scale_y, run.a / scale_v);
  const double h0 = (d0 < 1e-5 || d1 < 1e-5) ? 1e-6 : 0.01 * d0 / d1;
  const double v1 = s.v + h0 * run.a;
  const double a1 = accel(v1, run.sign, model, run.s.evaluations);
  const double d2 = rms((v1 - s.v) / scale_y, (a1 - run.a) / scale_v) / h0;
  const double d = std::max(d1, d2);
  const double h1 = d <= 1e-15 ? std::max(1e-6, h0 * 1e-3) : root_of(0.01 / d, root_degree<T>());
  run.h = first_step(std::min(100.0 * h0, h1), model, t);
}

// Sets the run going again from the event's state s at t with the step that held the
// event (run.h_step), at most the drag-free time to the next event: after a contact leaving
// at w, the rise w/|g|, which the drag only shortens; after an apex at y, the fall
// sqrt(2 y/|g|), which the drag only lengthens. So the first step ends by about the next
// event, where the step's sign tests see it, and a step that held a long flight is not
// carried into a short one (as the flights of a ball that loses energy shrink). One
// evaluation, the first stage.
void carry_at(AdaptiveRun& run, const Ball& model, double t, const DropState& s) {
  begin_piece(run, model, t, s);
  const double g_abs = -model.g;
  const double next = s.v > 0.0 ? s.v / g_abs : std::sqrt(2.0 * s.y / g_abs);
  run.h = first_step(next > 0.0 ? std::min(run.h_step, next) : run.h_step, model, t);
}

template <typename T>
Event advance(AdaptiveRun& run, const Ball& model, double t_end) {
  static_assert(T::dense_stages <= pair_stages_max && T::dense_coefficients <= pair_dense_max,
                "the pair's stages and interpolant fit AdaptiveRun's arrays");
  const double inf = std::numeric_limits<double>::infinity();
  if (run.resting) {
    run.t = t_end;
    return Event::none;
  }
  DropState end{};
  for (;;) {
    if (run.accepted + run.rejected >= adaptive_steps_max) {
      run.failed = true;
      return Event::none;
    }
    double h = run.h;
    const bool last = run.t + h >= t_end;
    if (last) h = t_end - run.t;
    // Ten times the spacing of the doubles at t (at most epsilon |t|): below it, t + h no
    // longer moves as h says.
    if (!(h >= 10.0 * std::numeric_limits<double>::epsilon() * std::fabs(run.t))) {
      run.failed = true;
      return Event::none;
    }
    run.s0 = run.s;
    run.kv[0] = run.s.v;
    run.ka[0] = run.a;
    const double err = trial<T>(run, model, h, end);
    if (err <= 1.0) {
      add_drag_work<T>(run, model, h, end);
      double factor = err == 0.0 ? factor_max : step_factor<root_degree<T>()>(err);
      if (run.rejected_before) factor = std::min(factor, 1.0);
      run.h = h * factor;
      run.rejected_before = false;
      run.t0 = run.t;
      run.h_step = h;
      run.t = last ? t_end : run.t + h;
      run.s = end;
      run.s1 = end;
      run.a = run.ka[T::stages - 1];
      run.dense_ready = false;
      ++run.accepted;
      break;
    }
    // Rejected, or not finite: a smaller step from the same start.
    ++run.rejected;
    const double factor = err < inf ? step_factor<root_degree<T>()>(err) : factor_min;
    run.h = h * factor;
    run.rejected_before = true;
  }

  // Only the velocity's sign from up to down is an apex, and the drop from rest is not.
  const bool apex = apex_between(run.s0.v, run.s.v);
  const bool contact = contact_between(run.s0.y, run.s0.v, run.s.y);
  if (!apex && !contact) return Event::none;
  // Before an apex the ball rises; a contact in the same step comes after it.
  ensure_interpolant<T>(run, model);
  const int component = apex ? 1 : 0;
  const double theta = interpolant_root([&](double th) { return along<T>(run, component, th); });
  DropState at = event_state<T>(run, model, theta, apex);
  if (apex) {
    at.v = 0.0;
  } else {
    const double arrive = at.v;
    at.y = 0.0;
    at.v = velocity_after_contact(arrive, model.e);
    at.lost = at.lost + contact_loss(arrive, at.v, model);
  }
  const double t_event = theta == 1.0 ? run.t : run.t0 + theta * run.h_step;
  const double g_abs = -model.g;
  // A pair started again on the ground at the speed w first tries about w/|g|, half the
  // flight (start_at's 100 h0, carry_at's bound), and gives up below 10 eps t: so its
  // flights rest below 16 times what t resolves, 64 eps t, three times the flight it could
  // no longer start.
  if (!apex && model.rest == RestRule::rule &&
      comes_to_rest(at.v, g_abs, model.e, 16.0 * rest_resolution(t_event))) {
    run.resting = true;
    run.rest_from = t_event;
    run.t_rest = rest_time(t_event, at.v, g_abs, model.e);
    at.lost = at.lost + kinetic_energy(at.v, model);
    at.y = 0.0;
    at.v = 0.0;
    run.t = t_event;
    run.s = at;
    return Event::contact;
  }
  if (run.restart == Restart::carry) {
    carry_at(run, model, t_event, at);
  } else {
    start_at<T>(run, model, t_event, at);
  }
  return apex ? Event::apex : Event::contact;
}

// f(T{}) with the table T of the pair: the one place that maps a pair to its table.
template <typename F>
auto with_table(Pair pair, F&& f) {
  switch (pair) {
    case Pair::dopri5:
      return f(Dopri5Table{});
    case Pair::dop853:
      return f(Dop853Table{});
  }
  return f(Dopri5Table{});  // not reached: every Pair has its case above
}

}  // namespace

AdaptiveRun adaptive_start(Pair pair, Tolerance tol, const Ball& model, double t,
                           const DropState& s, Restart restart) {
  AdaptiveRun run{};
  run.pair = pair;
  run.tol = tol;
  run.restart = restart;
  run.t0 = t;
  run.s0 = s;
  with_table(pair, [&](auto table) { start_at<decltype(table)>(run, model, t, s); });
  return run;
}

Event adaptive_advance(AdaptiveRun& run, const Ball& model, double t_end) {
  return with_table(run.pair,
                    [&](auto table) { return advance<decltype(table)>(run, model, t_end); });
}

DropState adaptive_at(AdaptiveRun& run, const Ball& model, double t) {
  if (run.resting && t >= run.rest_from) return run.s;
  const double theta = run.h_step > 0.0 ? (t - run.t0) / run.h_step : 0.0;
  return with_table(run.pair,
                    [&](auto table) { return interpolate<decltype(table)>(run, model, theta); });
}

}  // namespace balldrop
