// SPDX-License-Identifier: MIT
// Other schemes for the same drop with drag, beside the program's leapfrog: each a step
// of the drag ball's height and velocity, with four ways to treat the bounce; and the
// table of all of them (names, kinds, orders), the one that options, front-ends, digests
// and studies read.
#pragma once

#include <cstddef>

#include "sim/ball_model.h"

namespace balldrop {

// The schemes a run can be made with. leapfrog is the program's own, run through its
// step sequence (simulate in sim/time_step.h); the others are whole-step schemes.
enum class Scheme {
  leapfrog,      // kick-drift, drag at the velocity half a step old: first order
  euler,         // explicit Euler: first order
  kdk_implicit,  // kick-drift-kick, drag linearly implicit in each half kick: second order
  rk4,           // the classic fourth-order Runge-Kutta scheme
  dopri5,        // Dormand-Prince 5(4), adaptive (sim/adaptive.h)
  dop853,        // DOP853, of order 8, adaptive (sim/adaptive.h)
};

// The schemes that hold height and velocity at whole steps, which scheme_step steps: all
// of Scheme but leapfrog, with the same values, so that scheme_step cannot be handed
// leapfrog (it does not compile).
enum class WholeStep { euler = 1, kdk_implicit, rk4 };

// The Scheme of a whole-step scheme.
constexpr Scheme scheme_of(WholeStep whole) { return static_cast<Scheme>(static_cast<int>(whole)); }

// How a step treats the ground and, for the non-smooth drag law, the apex.
enum class BounceTreatment {
  mirror,   // as the program: a height at or below 0 after a step is mirrored with its velocity
  contact,  // the contact located inside the step, the velocity reversed there
  events,   // the contact and the apex (v = 0, where k v |v| is not smooth) located
  dense,    // both located as roots of an interpolant over the step, no step re-taken
};

// How a scheme runs: which step it takes, and so which inputs and treatments go with it.
enum class SchemeKind {
  leapfrog,    // the program's step sequence, on a fixed dt, the bounce mirrored
  whole_step,  // scheme_step, on a fixed dt, with any treatment
  pair,        // an adaptive pair of sim/adaptive.h, on tolerances, its events on its interpolant
};

// The schemes, as command lines, files and tables spell them, in the studies' order.
struct SchemeName {
  Scheme scheme;
  const char* name;
  const char* what;  // a short description, for a usage text
  int order;         // its order of accuracy where the drop is smooth
  SchemeKind kind;
  // A fixed-step scheme's stability limit on the drag's k |v| dt, 0 for none: the
  // linearised drag dv/dt = -2 k |v| v has the eigenvalue -2 k |v|, and an explicit scheme
  // stays bounded where -2 k |v| dt lies in its stability interval, [-2, 0] for explicit
  // Euler (and leapfrog's drag kick, an Euler step of the drag), [-2.785, 0] for RK4.
  // Kick-drift-kick with the drag linearly implicit is stable at every dt; a pair
  // controls its step.
  double drag_limit;
};
inline constexpr SchemeName scheme_names[] = {
    {Scheme::leapfrog, "leapfrog", "the program's own", 1, SchemeKind::leapfrog, 1.0},
    {Scheme::euler, "euler", "explicit Euler", 1, SchemeKind::whole_step, 1.0},
    {Scheme::kdk_implicit, "kdk_implicit", "kick-drift-kick, the drag linearly implicit", 2,
     SchemeKind::whole_step, 0.0},
    {Scheme::rk4, "rk4", "the classic Runge-Kutta scheme", 4, SchemeKind::whole_step, 2.785 / 2.0},
    {Scheme::dopri5, "dopri5", "Dormand-Prince 5(4), adaptive", 5, SchemeKind::pair, 0.0},
    {Scheme::dop853, "dop853", "DOP853, adaptive", 8, SchemeKind::pair, 0.0},
};

struct TreatmentName {
  BounceTreatment treatment;
  const char* name;
  const char* what;
};
inline constexpr TreatmentName treatment_names[] = {
    {BounceTreatment::mirror, "mirror", "reflect the state after the step, as the program does"},
    {BounceTreatment::contact, "contact", "locate the contact inside the step"},
    {BounceTreatment::events, "events", "locate the contact and the apex"},
    {BounceTreatment::dense, "dense", "locate both on the step's interpolant"},
};

// The rest rule's settings, as command lines and Python spell them.
struct RestName {
  RestRule rest;
  const char* name;
  const char* what;
};
inline constexpr RestName rest_names[] = {
    {RestRule::rule, "rule", "rest once the next flight is too short to resolve"},
    {RestRule::none, "none", "never rest: the schemes chatter, sink or give up"},
};

// How a pair starts again after an event (sim/adaptive.cpp): `fresh` chooses the first
// step from the problem, as at the drop's start (one more evaluation); `carry` takes the
// step that held the event, at most the drag-free time to the next event.
enum class Restart { fresh, carry };

struct RestartName {
  Restart restart;
  const char* name;
  const char* what;
};
inline constexpr RestartName restart_names[] = {
    {Restart::fresh, "fresh", "the first step chosen from the problem, as at the start"},
    {Restart::carry, "carry", "the step that held the event, at most the drag-free flight"},
};

// The restart of the pairs when none is named: the one the work-precision ladder shows
// cheaper (docs/numerics.md).
inline constexpr Restart restart_default = Restart::carry;

// "leapfrog", "euler", ...; "mirror", "contact", "events", "dense".
const char* scheme_name(Scheme scheme);
int scheme_order(Scheme scheme);
SchemeKind scheme_kind(Scheme scheme);
double scheme_drag_limit(Scheme scheme);
const char* treatment_name(BounceTreatment treatment);
const char* restart_name(Restart restart);

// The scheme or treatment of that name; false when there is none.
bool scheme_named(const char* name, Scheme& scheme);
bool treatment_named(const char* name, BounceTreatment& treatment);
bool rest_named(const char* name, RestRule& rest);
bool restart_named(const char* name, Restart& restart);

// Whether the scheme steps whole steps of a fixed dt, and which; false for leapfrog and
// the adaptive pairs.
bool whole_step_of(Scheme scheme, WholeStep& whole);

// Whether the scheme is adaptive: a pair of sim/adaptive.h, run with a tolerance.
bool adaptive_scheme(Scheme scheme);

// Whether the scheme runs with the treatment: leapfrog holds its velocity half a step
// behind its height, so it has no velocity at a located event and runs with mirror only;
// the adaptive pairs locate their events on their interpolants, with dense only.
bool runs_with(Scheme scheme, BounceTreatment treatment);

// The drag ball at a whole step.
struct DropState {
  double y;           // height, m
  double v;           // vertical velocity at the same time, m/s
  double W;           // work done by drag so far, J (a positive number)
  long evaluations;   // evaluations of g - k v|v| or closed-form drag solves so far
  double lost = 0.0;  // energy taken by the contacts so far, J (contact_loss; 0 when elastic)
};

// The events inside one step.
struct StepEvents {
  int contacts;              // ground contacts (mirrored or located) in the step
  double contact_after;      // time from the step's start to its first contact, s (mirror: dt)
  int apexes = 0;            // apexes located in the step (events and dense only)
  double apex_after = 0.0;   // time from the step's start to its first apex, s
  double rest_after = -1.0;  // the rest rule fired: time from the step's start to the rest
                             // time (sim/bounce.h), s; else -1
};

// The drop from rest at h0.
DropState drop_start(const Ball& model);

// One step of dt = model.dt of a whole-step scheme with the treatment.
//
// dv/dt = g - k v|v|, dy/dt = v, and the drag work dW/dt = m k |v|^3 beside them, each
// scheme integrating W by a rule of its own order: euler by the rectangle at the step's
// start, kdk_implicit by the midpoint with its drift velocity, rk4 as a third component
// of its state. Each evaluation of g - k v|v|, and each closed-form solve of a drag kick,
// counts itself in s.evaluations where it is made.
//
// A located event is the root of the scheme's own step, taken as a function of its
// length h in (0, dt]: the height for a contact, the velocity for an apex. The Illinois
// variant of regula falsi finds it, stopping within 1e-12 (m or m/s) of the root; each of
// its trials is a whole step from the step's start, at its full cost. At a contact the
// height is set to 0 and the velocity reversed; at an apex the velocity is set to 0; the
// rest of the step follows.
//
// With dense, an event is instead the root of the cubic Hermite interpolant over the
// step (height from the heights and velocities at its ends, velocity from the velocities
// and accelerations, drag work from the works and drag powers), found to the double next
// to it; the state there is the interpolant's. The accelerations at the step's ends are
// two more evaluations, made only for a step that holds an event. Each step (and each
// rest of one after an event) evaluates the drag on the branch of its start, k v (+v)
// rising and k v (-v) falling, which is k v|v| on that side and its smooth continuation
// past v = 0: a step over an apex stays smooth up to the apex its interpolant finds.
//
// With e < 1 the rest rule (sim/bounce.h) holds with the resolution step_rest_resolution:
// at a contact whose next flight would be shorter than dt, or for explicit Euler and the
// mirror than twice the flight at which their own gain per contact stops the flights
// shrinking, the ball rests, y = 0 and v = 0, the energy it leaves with counted as taken
// by the contact; a step from rest evaluates nothing.
StepEvents scheme_step(DropState& s, const BallModel& model, WholeStep scheme,
                       BounceTreatment treatment);

}  // namespace balldrop
