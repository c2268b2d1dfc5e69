// SPDX-License-Identifier: MIT
// Other schemes for the same drop with drag: explicit Euler, kick-drift-kick with
// linearly implicit drag, and classic RK4, each with the bounce mirrored or located.
//
// Only +, -, *, / and fabs are used, each rounded to double on its own and evaluated in
// the order written, so every state is the same bit for bit wherever the program's own
// is: the scheme digest pins them.
#include "sim/schemes.h"

#include <cmath>
#include <cstddef>
#include <cstring>

#include "sim/bounce.h"
#include "sim/drag.h"
#include "sim/energy.h"
#include "sim/root_finder.h"

namespace balldrop {

static_assert(static_cast<int>(WholeStep::euler) == static_cast<int>(Scheme::euler) &&
                  static_cast<int>(WholeStep::kdk_implicit) ==
                      static_cast<int>(Scheme::kdk_implicit) &&
                  static_cast<int>(WholeStep::rk4) == static_cast<int>(Scheme::rk4),
              "a whole-step scheme has the value of its Scheme");

namespace {

// The entry of a names table whose field is key, or nullptr.
template <typename Entry, std::size_t N, typename Key>
const Entry* entry_of(const Entry (&table)[N], Key Entry::*field, Key key) {
  for (const Entry& e : table) {
    if (e.*field == key) return &e;
  }
  return nullptr;
}

// The entry of a names table named name, or nullptr.
template <typename Entry, std::size_t N>
const Entry* entry_named(const Entry (&table)[N], const char* name) {
  for (const Entry& e : table) {
    if (std::strcmp(name, e.name) == 0) return &e;
  }
  return nullptr;
}

}  // namespace

const char* scheme_name(Scheme scheme) {
  const SchemeName* e = entry_of(scheme_names, &SchemeName::scheme, scheme);
  return e ? e->name : "";
}

int scheme_order(Scheme scheme) {
  const SchemeName* e = entry_of(scheme_names, &SchemeName::scheme, scheme);
  return e ? e->order : 0;
}

SchemeKind scheme_kind(Scheme scheme) {
  const SchemeName* e = entry_of(scheme_names, &SchemeName::scheme, scheme);
  return e ? e->kind : SchemeKind::leapfrog;
}

double scheme_drag_limit(Scheme scheme) {
  const SchemeName* e = entry_of(scheme_names, &SchemeName::scheme, scheme);
  return e ? e->drag_limit : 0.0;
}

const char* treatment_name(BounceTreatment treatment) {
  const TreatmentName* e = entry_of(treatment_names, &TreatmentName::treatment, treatment);
  return e ? e->name : "";
}

bool scheme_named(const char* name, Scheme& scheme) {
  const SchemeName* e = entry_named(scheme_names, name);
  if (e) scheme = e->scheme;
  return e != nullptr;
}

bool treatment_named(const char* name, BounceTreatment& treatment) {
  const TreatmentName* e = entry_named(treatment_names, name);
  if (e) treatment = e->treatment;
  return e != nullptr;
}

bool rest_named(const char* name, RestRule& rest) {
  const RestName* e = entry_named(rest_names, name);
  if (e) rest = e->rest;
  return e != nullptr;
}

bool restart_named(const char* name, Restart& restart) {
  const RestartName* e = entry_named(restart_names, name);
  if (e) restart = e->restart;
  return e != nullptr;
}

const char* restart_name(Restart restart) {
  const RestartName* e = entry_of(restart_names, &RestartName::restart, restart);
  return e ? e->name : "";
}

bool whole_step_of(Scheme scheme, WholeStep& whole) {
  if (scheme_kind(scheme) != SchemeKind::whole_step) return false;
  whole = static_cast<WholeStep>(static_cast<int>(scheme));
  return true;
}

bool adaptive_scheme(Scheme scheme) { return scheme_kind(scheme) == SchemeKind::pair; }

bool runs_with(Scheme scheme, BounceTreatment treatment) {
  switch (scheme_kind(scheme)) {
    case SchemeKind::leapfrog:
      return treatment == BounceTreatment::mirror;
    case SchemeKind::pair:
      return treatment == BounceTreatment::dense;
    case SchemeKind::whole_step:
      break;
  }
  return true;
}

namespace {

// Which branch of the drag law a step evaluates: 0 the law itself, k v|v|; +1 or -1 its
// branch for a velocity of that sign (sim/drag.h). The dense treatment steps on the
// branch of the step's start, so that a step over an apex stays smooth up to the apex
// that its interpolant finds.
double speed_on(double v, double branch) { return branch == 0.0 ? std::fabs(v) : branch * v; }

// g - k v|v|: gravity and the drag, which always opposes the motion. One evaluation.
double accel(double v, const Ball& model, long& evaluations, double branch = 0.0) {
  ++evaluations;
  if (branch == 0.0) return model.g - drag_deceleration(v, model);
  return model.g - drag_deceleration_on(v, branch, model);
}

// m k |v|^3 on the branch.
double power_on(double v, const Ball& model, double branch) {
  if (branch == 0.0) return drag_power(v, model);
  return drag_power_on(v, branch, model);
}

// A half kick of hh with the drag linearly implicit, k |v| v_new, solved in closed form:
//   v_new = v + hh (g - k |v| v_new)  =>  v_new = (v + hh g) / (1 + hh k |v|).
// One evaluation.
double implicit_kick(double v, double hh, const Ball& model, long& evaluations, double branch) {
  ++evaluations;
  return (v + hh * model.g) / (1.0 + hh * model.k * speed_on(v, branch));
}

// One step of length h, with no event treatment, on the branch of the drag law.
DropState step_by(const DropState& s, double h, const Ball& model, WholeStep scheme,
                  double branch = 0.0) {
  DropState n = s;
  switch (scheme) {
    case WholeStep::euler: {
      // y and v both from the step's start: first order.
      n.y = s.y + h * s.v;
      n.v = s.v + h * accel(s.v, model, n.evaluations, branch);
      n.W = s.W + power_on(s.v, model, branch) * h;
      break;
    }
    case WholeStep::kdk_implicit: {
      // The implicit half kick's expansion in h matches the exact flow to h^2
      // (d(v|v|)/dv = 2|v|, and the implicit half carries half of it), and the drift with
      // the midpoint velocity is second order too. Without drag it is exact for constant
      // acceleration.
      const double hh = 0.5 * h;
      const double v_mid = implicit_kick(s.v, hh, model, n.evaluations, branch);
      n.y = s.y + h * v_mid;
      n.v = implicit_kick(v_mid, hh, model, n.evaluations, branch);
      n.W = s.W + power_on(v_mid, model, branch) * h;  // midpoint rule
      break;
    }
    case WholeStep::rk4: {
      // (y, v, W)' = (v, g - k v|v|, m k |v|^3): each stage evaluates the right-hand side
      // once. Fourth order only where it is smooth: not across a contact (v jumps) nor
      // across an apex (v|v| has no second derivative at v = 0).
      const double h2 = 0.5 * h;
      const double v1 = s.v;
      const double a1 = accel(v1, model, n.evaluations, branch);
      const double v2 = s.v + h2 * a1;
      const double a2 = accel(v2, model, n.evaluations, branch);
      const double v3 = s.v + h2 * a2;
      const double a3 = accel(v3, model, n.evaluations, branch);
      const double v4 = s.v + h * a3;
      const double a4 = accel(v4, model, n.evaluations, branch);
      const double h6 = h / 6.0;
      n.y = s.y + h6 * (v1 + 2.0 * v2 + 2.0 * v3 + v4);
      n.v = s.v + h6 * (a1 + 2.0 * a2 + 2.0 * a3 + a4);
      n.W = s.W + h6 * (power_on(v1, model, branch) + 2.0 * power_on(v2, model, branch) +
                        2.0 * power_on(v3, model, branch) + power_on(v4, model, branch));
      break;
    }
  }
  return n;
}

// A located event: the step length h at the root and the state there.
struct Root {
  double h;
  DropState at;
};

// The root in (0, h_end] of the height (contact) or the velocity (apex) of the step of
// length h from s, positive at 0 and not positive at h_end (where the state is end), by
// the root finder's rule for a scheme's own step (sim/root_finder.h).
Root locate(const DropState& s, const DropState& end, double h_end, bool height, const Ball& model,
            WholeStep scheme) {
  constexpr int max_trials = within_1e_12.max_trials;
  auto value = [height](const DropState& d) { return height ? d.y : d.v; };
  double a = 0.0, fa = value(s);
  double b = h_end, fb = value(end);
  Root best{b, end};
  long spent = 0;  // evaluations of the trial steps
  // Leaving the ground (a contact located earlier in the step, at height 0 and rising):
  // the bracket starts where the ball is above it again, found by halving the step.
  for (int i = 0; i < max_trials && !(fa > 0.0); ++i) {
    const double c = 0.5 * (a + b);
    const DropState trial = step_by(s, c, model, scheme);
    spent = spent + (trial.evaluations - s.evaluations);
    if (value(trial) > 0.0) {
      a = c;
      fa = value(trial);
    } else {
      b = c;
      fb = value(trial);
      best = {c, trial};
    }
  }
  // Each trial is a whole step from the step's start; the last one is the root's state.
  illinois_root(
      [&](double c) {
        const DropState trial = step_by(s, c, model, scheme);
        spent = spent + (trial.evaluations - s.evaluations);
        best = {c, trial};
        return value(trial);
      },
      a, fa, b, fb, within_1e_12);
  // The evaluations of every trial and of the full step before them.
  best.at.evaluations = end.evaluations + spent;
  return best;
}

// The event of the step from s to end (of length h) as the root of its cubic Hermite
// interpolant: the height's (contact) or the velocity's (apex), positive at the start.
// Two evaluations, the accelerations at the ends.
Root hermite_root(const DropState& s, const DropState& end, double h, bool height,
                  const Ball& model, double branch) {
  long evaluations = end.evaluations;
  const double a0 = accel(s.v, model, evaluations, branch);
  const double a1 = accel(end.v, model, evaluations, branch);
  const double p0 = power_on(s.v, model, branch), p1 = power_on(end.v, model, branch);
  // The cubic through x0, x1 with slopes d0, d1 at the ends, at theta in [0, 1].
  auto cubic = [h](double theta, double x0, double x1, double d0, double d1) {
    const double u = 1.0 - theta;
    return u * u * ((1.0 + 2.0 * theta) * x0 + theta * h * d0) +
           theta * theta * ((3.0 - 2.0 * theta) * x1 - u * h * d1);
  };
  auto value = [&](double theta) {
    return height ? cubic(theta, s.y, end.y, s.v, end.v) : cubic(theta, s.v, end.v, a0, a1);
  };
  const double b = interpolant_root(value);
  const DropState at{cubic(b, s.y, end.y, s.v, end.v), cubic(b, s.v, end.v, a0, a1),
                     cubic(b, s.W, end.W, p0, p1), evaluations, s.lost};
  return {b * h, at};
}

// The speed that the scheme and treatment add to the leaving speed at each contact beyond
// e times the arrival speed, in units of |g| dt: the gain of step_rest_resolution
// (sim/bounce.h).
// - Explicit Euler: its energy grows by (g dt)^2/2 each step, so a flight of
//   2 w/(|g| dt) steps arrives about |g| dt faster than it left, and leaves the next
//   contact at e (w + |g| dt): e. Its flights settle at 2 e dt/(1 - e) and less than a
//   step more, for the contact inside its last step (measured at dt = 0.005 s with a
//   located contact and no rule: 2.63, 8.67 and 18.67 dt at e = 0.5, 0.8 and 0.9), above
//   dt for e above 1/3: with the resolution dt it would never rest.
// - The mirror: a step that ends a time s below the ground, 0 <= s < dt, leaves at
//   e (u + |g| s) from e times the depth, the state of a ball that left the ground at
//   about e u + (1 + e) |g| s: (1 + e)/2 with s at dt/2. Its flights settle near
//   (1 + e)/(1 - e) dt, 3, 9 and 19 dt at e = 0.5, 0.8 and 0.9 (measured: 3, 8 and
//   18 whole steps for kick-drift-kick and RK4), and with Euler's gain added near
//   (1 + 3 e)/(1 - e) dt, 5, 17 and 37 dt (measured: 5, 17 and 36.5 steps).
// - Kick-drift-kick and RK4 with a located contact: exact on a parabola, and the drag's
//   error over a flight of their order in dt: 0, the resolution dt.
double contact_gain(WholeStep scheme, BounceTreatment treatment, double e) {
  const double flight = scheme == WholeStep::euler ? e : 0.0;
  return treatment == BounceTreatment::mirror ? flight + 0.5 * (1.0 + e) : flight;
}

}  // namespace

DropState drop_start(const Ball& model) { return {model.h0, 0.0, 0.0, 0}; }

// The most events one step locates (see below).
constexpr int events_per_step_max = 1000;

StepEvents scheme_step(DropState& s, const BallModel& model, WholeStep scheme,
                       BounceTreatment treatment) {
  StepEvents events{0, 0.0, 0, 0.0};
  const double dt = model.dt;
  const double g_abs = -model.g;
  if (model.e < 1.0 && at_rest(s.y, s.v)) return events;
  // The rest rule at a contact at `after` into the step: the energy the ball leaves with
  // taken too (the mirror's height with it; a located contact leaves from 0).
  auto rest_if_resolved_not = [&](double after) {
    if (model.rest == RestRule::none || !(model.e < 1.0)) return false;
    const double resolution =
        step_rest_resolution(dt, model.e, contact_gain(scheme, treatment, model.e));
    if (!comes_to_rest(s.v, g_abs, model.e, resolution)) return false;
    events.rest_after = rest_time(after, s.v, g_abs, model.e);
    s.lost = s.lost + drop_energy(s.y, s.v, model);
    s.y = 0.0;
    s.v = 0.0;
    return true;
  };
  if (treatment == BounceTreatment::mirror) {
    s = step_by(s, dt, model, scheme);
    if (reached_ground(s.y)) {
      const double arrive = s.v;
      s.y = height_after_mirror(s.y, model.e);
      s.v = velocity_after_contact(arrive, model.e);
      s.lost = s.lost + contact_loss(arrive, s.v, model);
      events = {1, dt, 0, 0.0};
      rest_if_resolved_not(dt);
    }
    return events;
  }
  // Step to the first event inside what is left of the step, treat it, go on from there.
  double done = 0.0;
  while (done < dt) {
    const double h = dt - done;
    const bool dense = treatment == BounceTreatment::dense;
    // Rising, or falling (from rest and from an apex too).
    const double branch = dense ? (s.v > 0.0 ? 1.0 : -1.0) : 0.0;
    const DropState end = step_by(s, h, model, scheme, branch);
    const bool apex = treatment != BounceTreatment::contact && apex_between(s.v, end.v);
    // In flight, or leaving the ground from a contact located earlier in the step: a rest
    // of the step longer than the flight that follows holds another contact.
    const bool contact = contact_between(s.y, s.v, end.y);
    if (!apex && !contact) {
      s = end;
      return events;
    }
    // An apex inside the step comes before any contact in it.
    const Root root = dense ? hermite_root(s, end, h, !apex, model, branch)
                            : locate(s, end, h, !apex, model, scheme);
    // Without the rest rule the contacts of a pile-up come ever closer: where one is found
    // no later than the last, or a step holds events_per_step_max of them, the step ends
    // untreated, the ball through the ground, as a scheme without the rule leaves it. An
    // elastic step holds a few events, a step that rests one.
    if (!(root.h > 0.0) || events.contacts + events.apexes >= events_per_step_max) {
      s = end;
      return events;
    }
    s = root.at;
    if (apex) {
      s.v = 0.0;
      if (events.apexes++ == 0) events.apex_after = done + root.h;
    } else {
      const double arrive = s.v;
      s.y = 0.0;
      s.v = velocity_after_contact(arrive, model.e);
      s.lost = s.lost + contact_loss(arrive, s.v, model);
      if (events.contacts++ == 0) events.contact_after = done + root.h;
      if (rest_if_resolved_not(done + root.h)) return events;
    }
    done = done + root.h;
  }
  return events;
}

}  // namespace balldrop
