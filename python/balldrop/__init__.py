# SPDX-License-Identifier: MIT
"""balldrop: a ball dropped from 10 000 m through air with quadratic drag, bouncing
elastically, integrated step by step and measured against its exact trajectory.

The engine is the C++ one of the balldrop programs, bit for bit: ``run()`` gives the
program's trace as arrays of float64 (at the defaults, the very doubles the program
prints to 6 digits), ``run_scheme()`` one run of any scheme with any bounce treatment as
``balldrop-schemes`` writes it, ``exact()`` and ``bounces()`` the exact trajectory,
``rhs()`` the right-hand side for a scheme of your own, and ``convergence_study()`` and
``schemes_study()`` the two studies as tables. SI units throughout; heights upward from
the ground, so g is negative.

    >>> import balldrop
    >>> ball = balldrop.Ball(g=-3.71, rho_air=0.020)   # on Mars
    >>> round(ball.v_term, 3)
    842.867
"""

from __future__ import annotations

import dataclasses
import math
import numbers
import operator
from typing import Dict, Tuple

import numpy as np

from . import _core

__version__ = "@PROJECT_VERSION@"

__all__ = [
    "Ball", "run", "run_scheme", "exact", "bounces", "rhs", "convergence_study",
    "schemes_study", "run_adaptive", "SCHEMES", "ADAPTIVE", "TREATMENTS", "TRACE_COLUMNS",
    "RUN_COLUMNS", "BALL_PARAMS", "__version__",
]

#: The schemes, as ``run_scheme`` and the studies name them, in the studies' order.
SCHEMES: Tuple[str, ...] = tuple(name for name, _, _, _ in _core.scheme_names)
#: The adaptive schemes, which ``run_adaptive`` runs.
ADAPTIVE: Tuple[str, ...] = tuple(name for name, _, _, pair in _core.scheme_names if pair)
#: The bounce treatments.
TREATMENTS: Tuple[str, ...] = tuple(name for name, _ in _core.treatment_names)
#: The trace's 13 columns, in its order.
TRACE_COLUMNS: Tuple[str, ...] = tuple(_core.trace_columns)
#: The columns of one run, in the order of ``balldrop-schemes --out``'s file.
RUN_COLUMNS: Tuple[str, ...] = tuple(_core.run_columns)
#: The ball's parameters, as ``Ball`` names them, in the engine's order.
BALL_PARAMS: Tuple[str, ...] = tuple(p["name"] for p in _core.params if p["ball"])
_DEFAULTS = {p["name"]: p["default"] for p in _core.params}
# A ball's parameters as a tuple in the engine's order.
_ball_values = operator.attrgetter(*BALL_PARAMS)


def _number(name: str, value) -> float:
    """value as a float; a bool, a string, None or a complex number is a TypeError. Its
    range is the engine's to check."""
    if type(value) is float:  # the common case, without the abstract base's slower test
        return value
    if isinstance(value, bool) or not isinstance(value, numbers.Real):
        raise TypeError(f"{name} must be a real number, not {type(value).__name__}")
    return float(value)


def _optional(name: str, value):
    return None if value is None else _number(name, value)


def _times(name: str, value) -> np.ndarray:
    """An array argument as float64, whatever its layout; it must hold real numbers."""
    if value is None or isinstance(value, (str, bytes, bool, np.bool_)):
        raise TypeError(f"{name} must be a real number or an array of them, not "
                        f"{type(value).__name__}")
    array = np.asarray(value)
    if array.dtype.kind not in "iuf":
        raise TypeError(f"{name} must hold real numbers, not {array.dtype}")
    return array.astype(np.float64, copy=False)


@dataclasses.dataclass(frozen=True)
class Ball:
    """The ball and the planet, the program's values by default.

    h0: start height, m; g: gravitational acceleration, m/s^2 (negative);
    r: radius, m; rho_ball, rho_air: densities of the ball and of the air, kg/m^3;
    c_w: drag coefficient; restitution: the coefficient of restitution e in (0, 1], the
    ball leaving each contact at e times its arrival speed (1: elastic). Each is checked
    on construction by the engine: a value out of its range raises ValueError naming it
    and the range, a value that is no number TypeError. The derived m (kg), A (m^2), k (1/m: the drag deceleration is k v^2) and
    v_term (m/s) are read-only properties.
    """

    h0: float = _DEFAULTS["h0"]
    g: float = _DEFAULTS["g"]
    r: float = _DEFAULTS["r"]
    rho_ball: float = _DEFAULTS["rho_ball"]
    rho_air: float = _DEFAULTS["rho_air"]
    c_w: float = _DEFAULTS["c_w"]
    restitution: float = _DEFAULTS["restitution"]

    def __post_init__(self):
        for f in dataclasses.fields(self):
            object.__setattr__(self, f.name, _number(f.name, getattr(self, f.name)))
        refusal = _core.check_params(self._params())
        if refusal is not None:
            raise ValueError(refusal)

    def _params(self) -> Tuple[float, ...]:
        return _ball_values(self)

    @property
    def m(self) -> float:
        """The ball's mass, kg: 4/3 pi r^3 rho_ball."""
        return _core.derive(self._params())[0]

    @property
    def A(self) -> float:
        """The ball's cross-section, m^2: pi r^2."""
        return _core.derive(self._params())[1]

    @property
    def k(self) -> float:
        """The drag factor per unit mass, 1/m: rho_air/2 c_w A / m."""
        return _core.derive(self._params())[2]

    @property
    def v_term(self) -> float:
        """The terminal speed, m/s: sqrt(|g| / k)."""
        return _core.derive(self._params())[3]


# Ball's fields are the engine's ball parameters, in its order.
assert tuple(f.name for f in dataclasses.fields(Ball)) == BALL_PARAMS


# The default ball's parameters, checked once: a Ball is frozen, so no call changes them.
_DEFAULT_PARAMS = Ball()._params()


def _params(ball) -> Tuple[float, ...]:
    """The parameters of ball, a Ball or None (the default ball), in the engine's order."""
    if ball is None:
        return _DEFAULT_PARAMS
    if not isinstance(ball, Ball):
        raise TypeError(f"ball must be a balldrop.Ball, not {type(ball).__name__}")
    return ball._params()


def run(ball: Ball | None = None, dt: float = 0.005,
        duration: float = 150.0) -> Dict[str, np.ndarray]:
    """The program's run: its leapfrog drop, twin and closed forms, as the trace has them.

    Returns a dict of the trace's 13 columns by name (TRACE_COLUMNS: t, y, v_y, ...), each
    an array of float64 with one value per step ts = 0 .. N - 1, N = floor(duration/dt)
    (a quotient within 1e-12 of a whole number counts as that number), and "bounced", the
    twin's bounce flag. Heights are at t = ts*dt, the integrated velocities v_y and
    vy_nodrag half a step behind (t - dt/2), ay and av_y one row behind, exactly as
    trace.csv: at the defaults these are the program's doubles, unrounded. The columns
    are views of one array of N rows.
    """
    params, dt, duration = _params(ball), _number("dt", dt), _number("duration", duration)
    values, bounced = _core.run(params, dt, duration)
    out = {name: values[:, i] for i, name in enumerate(TRACE_COLUMNS)}
    out["bounced"] = bounced
    return out


def run_scheme(scheme: str, bounce: str, dt: float, duration: float = 150.0,
               ball: Ball | None = None, rest: str = "rule") -> Dict[str, np.ndarray]:
    """One run of a scheme with a bounce treatment, as ``balldrop-schemes --scheme ...``.

    scheme is one of SCHEMES, bounce one of TREATMENTS (leapfrog with "mirror" only).
    Returns a dict: "t", "y", "v", "y_exact", "v_exact", "residual", arrays of float64
    with a row for each t = n*dt, n = 0 .. N (N = floor(duration/dt)), the last the state
    after N steps; v is at t, for leapfrog at t - dt/2, and v_exact at v's own time;
    residual is the energy budget (E + drag work - E_0)/E_0 at t. Also "evaluations", the
    evaluations of the right-hand side to the last row, and "contacts", the times of the
    ground contacts (located, or the row that shows the mirror), s, and "t_rest", when a
    ball that loses energy at its contacts (restitution below 1) came to rest, s (NaN if
    it did not). rest is "rule" (the ball rests once its next flight is shorter than dt,
    for "euler" or "mirror" than twice the flight at which their own gain at each contact
    stops the flights shrinking) or "none" (it never does: the scheme chatters on the
    ground or sinks below it).
    """
    return _run(scheme, bounce, ball, duration, rest, dt=_number("dt", dt))


def _run(scheme, bounce, ball, duration, rest, dt=None, rtol=None, atol=None, every=None, times=None):
    """One run through the engine's entry point, its refusals raised as the engine words
    them: the dict of run_scheme and run_adaptive."""
    if not isinstance(scheme, str):
        raise TypeError(f"scheme must be a name, not {type(scheme).__name__}")
    if bounce is not None and not isinstance(bounce, str):
        raise TypeError(f"bounce must be a name, not {type(bounce).__name__}")
    if not isinstance(rest, str):
        raise TypeError(f"rest must be a name, not {type(rest).__name__}")
    return _core.run_one(scheme, bounce, rest, _params(ball), dt, rtol, atol,
                         _number("duration", duration), every,
                         None if times is None else _times("times", times))


def run_adaptive(scheme: str, rtol: float, atol: float, duration: float = 150.0,
                 ball: Ball | None = None, every: float | None = None,
                 times=None, rest: str = "rule") -> Dict[str, np.ndarray]:
    """One run of an adaptive scheme, as ``balldrop-schemes --scheme dopri5 --rtol ...``.

    scheme is one of ADAPTIVE; its events are found on its steps' interpolants (the
    treatment "dense"). Returns the dict of run_scheme, its rows at the start, at each
    accepted step's end and at each event (the state after it), or with every at each
    t = n*every, n = 0 .. floor(duration/every), or with times at those times (ascending,
    in [0, duration]), read from the interpolants; and also "accepted" and "rejected", the
    steps. Raises RuntimeError when the run gives up (with rest="none" the pile-up of a
    ball that loses energy may make it: the rest rule, "rule", lets it rest instead).
    """
    return _run(scheme, None, ball, duration, rest, rtol=_number("rtol", rtol),
                atol=_number("atol", atol), every=_optional("every", every),
                times=times)


def exact(t, ball: Ball | None = None, until: float | None = None) -> Tuple[np.ndarray, np.ndarray]:
    """The exact drop's height (m) and velocity (m/s, upward positive) at the times t (s).

    t is a number or an array of times in [0, until]; until defaults to the largest of
    them. Returns two arrays of float64 of t's shape. The closed form holds piece by
    piece: ln cosh and tanh falling, ln cos and tan rising, every bounce in it.
    """
    params = _params(ball)
    times = _times("t", t)
    return _core.exact(params, None if until is None else _number("until", until), times)


def bounces(ball: Ball | None = None, until: float = 150.0) -> Dict[str, np.ndarray]:
    """The exact drop's contacts and apexes up to until (s).

    Returns a dict of arrays of float64, one value per bounce: "t_contact" (s),
    "v_contact" (the speed at the contact, m/s), "t_apex" (s) and "y_apex" (m) of the
    rise that follows it.
    """
    b = _core.bounces(_params(ball), _number("until", until))
    return {name: b[:, i] for i, name in enumerate(_core.bounce_columns)}


def rhs(v, ball: Ball | None = None) -> np.ndarray:
    """The drag ball's acceleration g - k v|v| (m/s^2) at the velocities v (m/s).

    v is a number or an array; the result has its shape. This is the right-hand side
    dv/dt of the drop, dy/dt = v, evaluated as the engine's schemes evaluate it, for a
    scheme of your own.
    """
    return _core.rhs(_params(ball), _times("v", v))


def convergence_study() -> Dict[str, np.ndarray]:
    """balldrop-convergence's study as columns: the numbers of convergence.csv, by name.

    ``pandas.DataFrame(balldrop.convergence_study())`` gives its table.
    """
    return _core.convergence_study()


def schemes_study() -> Dict[str, np.ndarray]:
    """balldrop-schemes' study as columns: the numbers of schemes.csv, by name (scheme
    and bounce as lists of names).

    ``pandas.DataFrame(balldrop.schemes_study())`` gives its table.
    """
    return _core.schemes_study()
