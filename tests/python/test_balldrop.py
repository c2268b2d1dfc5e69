# SPDX-License-Identifier: MIT
# The Python module against the programs and the pins: the program's doubles bit for bit
# (the step digest), one run and both studies as the programs' files hold them, the
# exact trajectory against independent figures, each kind of bad input, and a scheme
# written here, Heun's method, showing its order against the module's exact trajectory.
import math
import os
import subprocess

import numpy as np
import pytest

import balldrop

REFERENCE = os.environ.get("BALLDROP_REFERENCE", "")
SCHEMES_EXE = os.environ.get("BALLDROP_SCHEMES_EXE", "")
CONVERGENCE_EXE = os.environ.get("BALLDROP_CONVERGENCE_EXE", "")

MASK = (1 << 64) - 1
PRIME = 0x100000001B3
BASIS = 0xCBF29CE484222325


def block_digests(columns, bounced, block=1000):
    """FNV-1a 64 of each field's little-endian bits, per block of steps: the pinned table."""
    n = len(bounced)
    fields = [np.ascontiguousarray(c, dtype="<f8").view(np.uint8).reshape(n // block, block * 8)
              for c in columns]
    flags = np.asarray(bounced, dtype=np.uint8).reshape(n // block, block)
    h = np.full((n // block, len(columns) + 1), BASIS, dtype=np.uint64)
    with np.errstate(over="ignore"):
        for i in range(block * 8):
            for f, bytes_ in enumerate(fields):
                h[:, f] ^= bytes_[:, i].astype(np.uint64)
                h[:, f] *= np.uint64(PRIME)
        for i in range(block):
            h[:, -1] ^= flags[:, i].astype(np.uint64)
            h[:, -1] *= np.uint64(PRIME)
    return h


def whole_digest(columns, bounced):
    """FNV-1a 64 of every field of every step in step order, the flag after the 13."""
    raw = np.column_stack([np.asarray(c, dtype="<f8").view(np.uint64) for c in columns])
    h = BASIS
    data = raw.view(np.uint8).reshape(len(bounced), -1)
    flags = np.asarray(bounced, dtype=np.uint8)
    for row, flag in zip(data.tolist(), flags.tolist()):
        for b in row:
            h = ((h ^ b) * PRIME) & MASK
        h = ((h ^ flag) * PRIME) & MASK
    return h


def test_the_programs_run_is_every_bit_of_the_pinned_digest():
    run = balldrop.run()
    assert len(run["t"]) == 30000
    columns = [run[name] for name in balldrop.TRACE_COLUMNS]
    for c in columns:
        assert c.dtype == np.float64
    with open(os.path.join(REFERENCE, "steps.txt")) as f:
        pinned = [line.split() for line in f if not line.startswith("#")]
    header, rows, whole = pinned[0], pinned[1:-1], pinned[-1]
    assert header[1:] == list(balldrop.TRACE_COLUMNS) + ["bounced"]
    h = block_digests(columns, run["bounced"])
    for b, line in enumerate(rows):
        assert ["%016x" % int(x) for x in h[b]] == line[1:], f"steps {line[0]}"
    assert whole == ["all", "%016x" % whole_digest(columns, run["bounced"])]


def test_the_module_rounds_each_operation_on_its_own():
    # (1 + 2^-30)(1 - 2^-30) = 1 - 2^-60 rounds to 1: a*b - 1 is 0 unless the module was
    # compiled to fuse the product and the sum, which the run's doubles would then show.
    assert balldrop._core.multiply_add(1 + 2.0**-30, 1 - 2.0**-30, -1.0) == 0.0


def read_csv(path):
    """A CSV file by its header's names, every number through Python's correctly rounded
    float(): the exact doubles the shortest digits stand for."""
    with open(path) as f:
        names = f.readline().rstrip("\n").split(",")
        rows = [line.rstrip("\n").split(",") for line in f]
    out = {}
    for i, name in enumerate(names):
        fields = [r[i] for r in rows]
        try:
            out[name] = np.array([float(x) for x in fields])
        except ValueError:
            out[name] = fields
    return out


def same(a, b):
    a, b = np.asarray(a), np.asarray(b)
    return a.shape == b.shape and bool(np.all((a == b) | (np.isnan(a) & np.isnan(b))))


@pytest.mark.parametrize("args", [
    ("rk4", "events", 0.3, 100.0, {}),
    ("leapfrog", "mirror", 0.02, 150.0, {}),
    ("kdk_implicit", "contact", 0.25, 300.0, {"g": -3.71, "rho_air": 0.020}),
])
def test_one_run_is_the_programs_file(tmp_path, args):
    scheme, bounce, dt, duration, params = args
    options = " ".join(f"--{k.replace('_', '-')} {v}" for k, v in params.items())
    subprocess.run(f"'{SCHEMES_EXE}' --scheme {scheme} --bounce {bounce} --dt {dt} "
                   f"--until {duration} {options} --out run.csv", shell=True, check=True,
                   cwd=tmp_path, stdout=subprocess.DEVNULL)
    file = read_csv(tmp_path / "run.csv")
    run = balldrop.run_scheme(scheme, bounce, dt, duration, balldrop.Ball(**params))
    for name in ("t", "y", "v", "y_exact", "v_exact", "residual"):
        assert same(run[name], file[name]), name
    assert run["evaluations"] > 0
    assert len(run["t"]) == math.floor(duration / dt * (1 + 1e-12)) + 1


@pytest.mark.parametrize("scheme, tolerance, every", [
    ("dopri5", "1e-6", None), ("dop853", "1e-9", None), ("dop853", "1e-8", "0.1"),
])
def test_one_adaptive_run_is_the_programs_file(tmp_path, scheme, tolerance, every):
    sampled = f"--every {every}" if every else ""
    subprocess.run(f"'{SCHEMES_EXE}' --scheme {scheme} --bounce dense --rtol {tolerance} "
                   f"--atol {tolerance} {sampled} --out run.csv", shell=True, check=True,
                   cwd=tmp_path, stdout=subprocess.DEVNULL)
    file = read_csv(tmp_path / "run.csv")
    run = balldrop.run_adaptive(scheme, float(tolerance), float(tolerance),
                                every=float(every) if every else None)
    for name in ("t", "y", "v", "y_exact", "v_exact", "residual"):
        assert same(run[name], file[name]), name
    assert run["accepted"] > 0 and len(run["contacts"]) == 4
    if every:
        assert len(run["t"]) == 1501
    else:
        # The start and each accepted step's end, an event's row in place of the end of
        # the step it cut.
        assert run["t"][-1] == 150.0 and len(run["t"]) == run["accepted"] + 1


@pytest.mark.parametrize("study, exe, file", [
    (balldrop.convergence_study, "CONVERGENCE", "convergence.csv"),
    (balldrop.schemes_study, "SCHEMES", "schemes.csv"),
])
def test_each_study_is_the_programs_file(tmp_path, study, exe, file):
    subprocess.run([{"CONVERGENCE": CONVERGENCE_EXE, "SCHEMES": SCHEMES_EXE}[exe]], check=True,
                   cwd=tmp_path, stdout=subprocess.DEVNULL)
    expected = read_csv(tmp_path / file)
    table = study()
    assert list(table) == list(expected)
    for name, column in expected.items():
        if isinstance(column, list):
            assert list(table[name]) == column, name
        else:
            assert same(table[name], column), name


def test_a_study_is_a_table_pandas_takes_as_it_is():
    pd = pytest.importorskip("pandas")
    frame = pd.DataFrame(balldrop.schemes_study())
    # Leapfrog's 7 steps, 12 ladders of 4 and 11 tolerances for each adaptive scheme.
    assert len(frame) == 77
    assert frame[(frame.scheme == "rk4") & (frame.bounce == "events")].dt.tolist() == \
        [0.4, 0.2, 0.1, 0.05]


def test_the_exact_trajectory_has_the_independent_figures():
    # From the closed form evaluated independently (6 digits; the height at 150 s to the
    # digits of the double, within the accuracy of the closed form in doubles).
    b = balldrop.bounces()
    figures = {"t_contact": [69.4679, 99.2050, 121.940, 141.089],
               "v_contact": [174.981, 123.782, 101.082, 87.5454],
               "t_apex": [83.4813, 110.189, 131.285, 149.364],
               "y_apex": [1082.21, 633.380, 449.481, 348.683]}
    for name, values in figures.items():
        np.testing.assert_allclose(b[name], values, rtol=5e-6, err_msg=name)
    y, v = balldrop.exact(150.0)
    assert abs(float(y) - 346.69957976476722) < 3.5e-12
    # Vectorised: an array of times gives arrays of its shape.
    t = np.linspace(0, 150, 301).reshape(7, 43)
    y, v = balldrop.exact(t)
    assert y.shape == t.shape and v.shape == t.shape
    assert y[0, 0] == 10000.0


def test_another_ball_against_a_40_digit_evaluation():
    # The program's ball dropped from 10 m, 57 contacts in 150 s: figures from
    # tools/exact_reference.py, the closed form in 40 digits from the same doubles.
    ball = balldrop.Ball(h0=10.0)
    b = balldrop.bounces(ball, 150.0)
    assert len(b["t_contact"]) == 57
    assert abs(b["t_contact"][32] - 88.43211869004802244) < 1e-12
    assert abs(b["y_apex"][32] - 8.256895618961086099) < 1e-12
    y, v = balldrop.exact([0.5, 85.8, 149.9], ball, 150.0)
    np.testing.assert_allclose(y, [8.773910290354730407, 0.3833172145626210243,
                                   7.024317518896573398], rtol=0, atol=1e-11)
    np.testing.assert_allclose(v, [-4.903717811250366457, -12.48247407797723731,
                                   2.440774343447479698], rtol=1e-12)


def test_the_ball_derives_its_values():
    ball = balldrop.Ball()
    assert ball.m == 176.71458676442586
    assert ball.k == 0.00031986111111111115
    assert ball.v_term == 175.12727212401248
    # k v_term^2 = |g|, on Mars too.
    mars = balldrop.Ball(g=-3.71, rho_air=0.020)
    assert abs(mars.k * mars.v_term ** 2 - 3.71) < 1e-12
    with pytest.raises(dataclasses_error()):
        ball.r = 1.0
    assert balldrop.__version__.count(".") == 2


def dataclasses_error():
    import dataclasses
    return dataclasses.FrozenInstanceError


@pytest.mark.parametrize("call, error, words", [
    (lambda: balldrop.Ball(h0=-1.0), ValueError, ["h0: -1 is not a start height above 0 and at most 1000000 m"]),
    (lambda: balldrop.Ball(g=9.81), ValueError, ["g: 9.81", "below 0 m/s^2"]),
    (lambda: balldrop.Ball(r=float("nan")), ValueError, ["r: nan"]),
    (lambda: balldrop.Ball(rho_air=float("inf")), ValueError, ["rho_air: inf"]),
    (lambda: balldrop.Ball(c_w=1e-6), ValueError, ["c_w: 1e-06", "at least 0.000146", "drag length"]),
    # A radius so small that pi r^2 underflows is refused as a radius, and air so thin
    # that no drag coefficient mends the drag length as air.
    (lambda: balldrop.Ball(r=1e-300), ValueError, ["r: 1e-300 m makes the cross-section"]),
    (lambda: balldrop.Ball(rho_air=1e-300), ValueError, ["rho_air: 1e-300 is not a density of the air at least 0.000382"]),
    (lambda: balldrop.Ball(restitution=0.0), ValueError,
     ["restitution: 0 is not a coefficient of restitution above 0 and at most 1"]),
    (lambda: balldrop.Ball(restitution=float("nan")), ValueError, ["restitution: nan"]),
    (lambda: balldrop.Ball(h0="10"), TypeError, ["h0 must be a real number, not str"]),
    (lambda: balldrop.Ball(g=True), TypeError, ["g must be a real number, not bool"]),
    (lambda: balldrop.run(dt=0.0), ValueError, ["dt: 0 is not a time step"]),
    (lambda: balldrop.run(dt=1e-6), ValueError, ["dt: 1e-06 s makes more than 10000000 steps"]),
    (lambda: balldrop.run(duration=2e5), ValueError, ["duration: 200000"]),
    (lambda: balldrop.run(ball="ball"), TypeError, ["ball must be a balldrop.Ball"]),
    (lambda: balldrop.run_scheme("verlet", "mirror", 0.1), ValueError, ["scheme: unknown scheme 'verlet'"]),
    (lambda: balldrop.run_scheme("rk4", "bounce", 0.1), ValueError, ["bounce: unknown treatment 'bounce'"]),
    (lambda: balldrop.run_scheme("leapfrog", "events", 0.1), ValueError, ["mirror"]),
    (lambda: balldrop.run_scheme("leapfrog", "mirror", 0.1, ball=balldrop.Ball(restitution=0.8)),
     ValueError, ["restitution: 0.8 is below 1, and leapfrog, the program's own scheme, "
                  "bounces elastically: another scheme, or restitution 1"]),
    (lambda: balldrop.run_scheme("dopri5", "dense", 0.1), ValueError, ["dt: dopri5 is adaptive: it takes rtol and atol"]),
    (lambda: balldrop.run_adaptive("rk4", 1e-6, 1e-6), ValueError, ["scheme rk4 goes with bounce and dt"]),
    (lambda: balldrop.run_adaptive("dopri5", 0.0, 1e-6), ValueError, ["rtol: 0"]),
    (lambda: balldrop.run_adaptive("dop853", 1e-6, float("nan")), ValueError, ["atol: nan"]),
    (lambda: balldrop.run_adaptive("dop853", 1e-6, "1e-6"), TypeError, ["atol"]),
    (lambda: balldrop.run_adaptive("dop853", 1e-6, 1e-6, every=0), ValueError, ["every: 0 is not a row spacing"]),
    (lambda: balldrop.run_adaptive("dop853", 1e-6, 1e-6, every=1e-6), ValueError, ["every: 1e-06 s makes more than 10000000 rows"]),
    (lambda: balldrop.run_scheme("rk4", "events", "0.1"), TypeError, ["dt must be a real number"]),
    (lambda: balldrop.exact([-1.0, 2.0]), ValueError, ["t: -1 is before 0"]),
    (lambda: balldrop.exact([-1.0]), ValueError, ["t: -1 is before 0"]),
    (lambda: balldrop.exact([1.0, float("inf")]), ValueError, ["t: inf is not a finite time"]),
    (lambda: balldrop.exact([1.0, 2.0], until=1.5), ValueError, ["t: 2 is after the duration (1.5 s)"]),
    (lambda: balldrop.exact(1.0, until=float("nan")), ValueError, ["duration: nan"]),
    (lambda: balldrop.exact(True), TypeError, ["t must be"]),
    (lambda: balldrop.exact("150"), TypeError, ["t must be"]),
    (lambda: balldrop.exact([1.0 + 2j]), TypeError, ["t must hold real numbers"]),
    (lambda: balldrop.rhs(None), TypeError, ["v must be"]),
    (lambda: balldrop.bounces(balldrop.Ball(h0=1.0, rho_ball=10.0), 1e5), ValueError,
     ["more than 100000 ground contacts"]),
], ids=["height", "gravity", "nan", "inf", "little_drag", "tiny_radius", "thin_air",
        "restitution_zero", "restitution_nan", "height_text", "gravity_bool", "dt_zero", "too_many_steps", "long_duration",
        "ball_text", "scheme", "treatment", "leapfrog_events", "leapfrog_inelastic",
        "adaptive_for_run_scheme",
        "fixed_for_run_adaptive", "rtol_zero", "atol_nan", "atol_text", "every_zero",
        "too_many_rows", "dt_text", "negative_time", "only_negative_time", "infinite_time",
        "time_past_until", "until_nan",
        "time_bool", "time_text", "time_complex", "velocity_none", "too_many_contacts"])
def test_bad_input_raises_and_says_what(call, error, words):
    with pytest.raises(error) as e:
        call()
    for w in words:
        assert w in str(e.value)


def test_the_command_line_and_python_refuse_in_the_same_words(tmp_path):
    # The engine words a refusal once: the command line spells the parameter as its
    # option, Python as its name, and the rest is the same.
    schemes = os.environ.get("BALLDROP_SCHEMES_EXE")
    if not schemes:
        pytest.skip("BALLDROP_SCHEMES_EXE is not set")
    for option, name, value in (("--rho-air", "rho_air", "1e-300"), ("--r", "r", "1e-300"),
                                ("--c-w", "c_w", "1e-05")):
        cli = subprocess.run([schemes, "--scheme", "rk4", "--bounce", "events", "--dt", "0.1",
                              option, value], capture_output=True, text=True, cwd=tmp_path)
        with pytest.raises(ValueError) as e:
            balldrop.Ball(**{name: float(value)})
        assert cli.returncode == 2
        assert cli.stderr == "balldrop-schemes: " + str(e.value).replace(name, option, 1) + "\n"


def heun(ball, dt, steps):
    """Heun's method on dy/dt = v, dv/dt = g - k v|v|, with the module's right-hand side."""
    y, v = ball.h0, 0.0
    for _ in range(steps):
        a1 = float(balldrop.rhs(v, ball))
        v2 = v + dt * a1
        a2 = float(balldrop.rhs(v2, ball))
        y, v = y + dt / 2 * (v + v2), v + dt / 2 * (a1 + a2)
    return y


def test_a_scheme_written_in_python_shows_its_order():
    # Before the first contact (69.5 s) the drop is smooth: Heun's method is second order,
    # its error at 40 s falling by 4 with each halving of dt.
    ball = balldrop.Ball()
    exact_40 = float(balldrop.exact(40.0)[0])
    errors = [heun(ball, dt, round(40.0 / dt)) - exact_40 for dt in (0.4, 0.2, 0.1)]
    orders = [math.log2(abs(errors[i] / errors[i + 1])) for i in range(2)]
    assert all(abs(p - 2.0) < 0.05 for p in orders), orders
    assert abs(errors[-1]) > 1e-9  # far above the exact trajectory's rounding


def _views():
    """Arrays laid out every way NumPy lays them out, each with its contiguous copy."""
    t = np.linspace(0.0, 150.0, 41)
    block = np.asfortranarray(np.linspace(0.0, 150.0, 24).reshape(4, 6))
    adaptive = balldrop.run_scheme("rk4", "events", 0.1)
    return {
        "step": t[::3],
        "reversal": t[::-1],
        "column_of_a_result": balldrop.run()["t"][::997],
        "another_run_s_times": adaptive["t"],
        "apexes": balldrop.bounces()["t_apex"],
        "fortran_block": block,
        "transposed": block.T,
        "integers": np.arange(0, 150, 7),
    }


@pytest.mark.parametrize("name", list(_views()))
def test_every_layout_of_an_array_is_read_as_numpy_lays_it_out(name):
    # Each kind of view gives bit for bit what its contiguous copy gives, in its shape.
    view = _views()[name]
    copy = np.ascontiguousarray(view, dtype=np.float64)
    for f in (lambda a: balldrop.exact(a, until=150.0)[0], lambda a: balldrop.exact(a, until=150.0)[1],
              lambda a: balldrop.rhs(-a)):
        got, want = f(view), f(copy)
        assert got.shape == view.shape
        assert np.array_equal(got, want)


def test_the_exact_trajectory_at_a_run_s_own_times_is_its_exact_column():
    # The run's y_exact is the exact height at its t, so the two reads must agree to the
    # bit, with the times handed over as the view the result holds them in.
    run = balldrop.run_scheme("rk4", "events", 0.1)
    assert np.array_equal(balldrop.exact(run["t"])[0], run["y_exact"])
    # At each apex the exact velocity is 0 and the height is the apex's (an independent
    # reading of the same closed form: the bounce list).
    b = balldrop.bounces()
    y, v = balldrop.exact(b["t_apex"])
    assert np.allclose(y, b["y_apex"], rtol=0, atol=1e-9)
    assert np.all(np.abs(v) < 1e-9)
    # The drag deceleration at the trace's own velocities: g - k v|v| element by element.
    ball = balldrop.Ball()
    v_y = balldrop.run()["v_y"]
    assert np.array_equal(balldrop.rhs(v_y), np.array([ball.g - ball.k * x * abs(x) for x in v_y]))


def test_every_public_function_gives_the_same_bits_from_eight_threads_at_once():
    # No call writes what another reads: each result from 8 threads at once, many times,
    # with different balls, is bit for bit the result of the same call made alone.
    import concurrent.futures
    balls = [balldrop.Ball(), balldrop.Ball(g=-3.71, rho_air=0.02), balldrop.Ball(h0=10.0),
             balldrop.Ball(r=0.02, rho_ball=84.0, h0=100.0)]
    calls = []
    for i, ball in enumerate(balls):
        calls += [
            lambda ball=ball: balldrop.run(ball, dt=0.05, duration=30.0),
            lambda ball=ball: balldrop.run_scheme("rk4", "events", 0.05, 30.0, ball),
            lambda ball=ball: balldrop.run_adaptive("dop853", 1e-8, 1e-8, 30.0, ball, every=0.5),
            lambda ball=ball: balldrop.exact(np.linspace(0, 30, 50), ball, until=30.0),
            lambda ball=ball: balldrop.bounces(ball, 30.0),
            lambda ball=ball: balldrop.rhs(np.linspace(-50, 50, 11), ball),
        ]
    calls += [balldrop.schemes_study, balldrop.convergence_study]

    def bits(result):
        if isinstance(result, dict):
            return {k: bits(v) for k, v in result.items()}
        if isinstance(result, tuple):
            return tuple(bits(v) for v in result)
        if isinstance(result, np.ndarray):
            return (result.dtype.str, result.shape, result.tobytes())
        if isinstance(result, float):
            return np.float64(result).tobytes()  # a NaN (t_rest of no rest) equals itself
        return result

    alone = [bits(c()) for c in calls]
    with concurrent.futures.ThreadPoolExecutor(max_workers=8) as pool:
        for _ in range(3):
            together = list(pool.map(lambda c: bits(c()), calls * 2))
            assert together == alone * 2


def test_the_module_names_no_column_and_no_scheme_of_its_own():
    # The column lists and the set of schemes come from the engine's tables: no string
    # in the module's code (its docstrings aside) is a column's or a pair's name.
    import ast
    import inspect
    names = set(balldrop.RUN_COLUMNS) | set(balldrop.schemes_study()) | \
        set(balldrop.convergence_study()) | set(balldrop.bounces()) | set(balldrop.ADAPTIVE)
    tree = ast.parse(inspect.getsource(balldrop))
    docstrings = {id(n.body[0].value) for n in ast.walk(tree)
                  if isinstance(n, (ast.Module, ast.FunctionDef, ast.ClassDef)) and n.body
                  and isinstance(n.body[0], ast.Expr) and isinstance(n.body[0].value, ast.Constant)}
    strings = {n.value for n in ast.walk(tree)
               if isinstance(n, ast.Constant) and isinstance(n.value, str) and id(n) not in docstrings}
    # The names of the functions' own arguments (dt, t, v) are the module's to spell.
    arguments = {p for f in balldrop.__all__ if callable(getattr(balldrop, f))
                 for p in inspect.signature(getattr(balldrop, f)).parameters}
    assert not (strings & names) - arguments, (strings & names) - arguments
    assert balldrop.ADAPTIVE == ("dopri5", "dop853")


@pytest.mark.parametrize("scheme, bounce", [("rk4", "mirror"), ("euler", "contact")])
def test_a_run_that_turns_non_finite_stops_and_says_so(scheme, bounce, tmp_path):
    # A ball of 1e-3 kg/m^3: k v_term dt = sqrt(k |g|) dt = 9.2 at dt = 0.1 s (k = 863.6
    # 1/m), far above explicit Euler's stability limit of 1 and RK4's of 1.39 for the
    # linearised drag; the state overflows within a few steps. The command line keeps the
    # finite rows and ends with status 1; Python raises the same words.
    schemes = os.environ.get("BALLDROP_SCHEMES_EXE")
    if not schemes:
        pytest.skip("BALLDROP_SCHEMES_EXE is not set")
    cli = subprocess.run([schemes, "--scheme", scheme, "--bounce", bounce, "--dt", "0.1",
                          "--rho-ball", "1e-3", "--out", "run.csv"],
                         capture_output=True, text=True, cwd=tmp_path)
    assert cli.returncode == 1
    assert "stopped at t = " in cli.stderr and "9.2044" in cli.stderr
    rows = np.loadtxt(tmp_path / "run.csv", delimiter=",", skiprows=1, ndmin=2)
    assert 0 < len(rows) < 1501
    assert np.isfinite(rows[:, :2]).all()
    with pytest.raises(RuntimeError) as e:
        balldrop.run_scheme(scheme, bounce, 0.1, ball=balldrop.Ball(rho_ball=1e-3))
    assert cli.stderr == "balldrop-schemes: " + str(e.value).replace("smaller dt", "smaller --dt") + "\n"
    with pytest.raises(RuntimeError, match="leapfrog stopped at t = "):
        balldrop.run(balldrop.Ball(rho_ball=1e-300))


def _study_csv(tmp_path, *options):
    schemes = os.environ.get("BALLDROP_SCHEMES_EXE")
    if not schemes:
        pytest.skip("BALLDROP_SCHEMES_EXE is not set")
    out = subprocess.run([schemes, *options], capture_output=True, text=True, cwd=tmp_path)
    assert out.returncode == 0, out.stderr
    lines = (tmp_path / "schemes.csv").read_text().splitlines()
    header = lines[0].split(",")
    rows = [dict(zip(header, line.split(","))) for line in lines[1:]]
    return out.stdout, rows


def test_the_schemes_study_takes_the_ball_s_options(tmp_path):
    # On Mars the first exact contact is Mars' own (from the bounce list, an independent
    # reading of the same closed form), and every located contact falls on it to within
    # the step's location tolerance; without options the study is the pinned one.
    table, rows = _study_csv(tmp_path, "--g", "-3.71", "--rho-air", "0.02")
    mars = balldrop.Ball(g=-3.71, rho_air=0.02)
    first = balldrop.bounces(mars, 150.0)["t_contact"][0]
    assert "g = -3.71" in table.splitlines()[1] and "rho_air = 0.02" in table.splitlines()[1]
    assert len(rows) == len(balldrop.schemes_study()["scheme"])
    for r in rows:
        exact_first = float(r["t_contact"]) - float(r["err_t_contact"])
        assert abs(exact_first - first) < 1e-9, r
    located = [r for r in rows if r["bounce"] in ("events", "dense") and r["scheme"] == "rk4"]
    assert all(abs(float(r["err_t_contact"])) < 1e-6 for r in located)


def test_a_longer_study_cuts_the_ladders_at_the_step_bound(tmp_path):
    # 5000 s in steps of 0.0003125 s would be 16 000 000 steps: leapfrog's finest rung is
    # left out, and the table says so; 0.000625 s makes 8 000 000 and stays.
    table, rows = _study_csv(tmp_path, "--until", "5000")
    assert "leapfrog mirror: its 1 finest step left out, past 10000000 steps" in table
    leapfrog = [float(r["dt"]) for r in rows if r["scheme"] == "leapfrog"]
    assert leapfrog[-1] == 0.000625
    assert len(rows) == len(balldrop.schemes_study()["scheme"]) - 1


@pytest.mark.parametrize("rest", ["rule", "none"])
def test_the_rest_rule_can_be_turned_off(rest):
    # At e = 0.8 the ball from 10 m rests at the exact rest time with the rule; without it
    # RK4 with located contacts never rests and, its flights shorter than its step, misses
    # one and falls through the ground.
    ball = balldrop.Ball(h0=10.0, restitution=0.8)
    r = balldrop.run_scheme("rk4", "events", 0.01, duration=30.0, ball=ball, rest=rest)
    if rest == "rule":
        assert abs(r["t_rest"] - 12.7905) < 1e-3 and r["y"][-1] == 0.0
    else:
        assert np.isnan(r["t_rest"]) and r["y"][-1] < -1.0


def test_an_unknown_rest_rule_is_refused():
    with pytest.raises(ValueError, match="rest: unknown rule 'off'; one of rule, none"):
        balldrop.run_scheme("rk4", "events", 0.01, rest="off")


def test_a_study_of_a_drop_that_loses_energy_leaves_leapfrog_out(tmp_path):
    # Leapfrog bounces elastically: at e = 0.8 its whole ladder is left out and the table
    # says why; every other ladder keeps its rows. The budget leaves out the trace's lines
    # too, and counts the exact contacts' loss as a line of its own.
    table, rows = _study_csv(tmp_path, "--restitution", "0.8", "--h0", "10", "--until", "30")
    assert ("leapfrog mirror: left out, the program's own scheme bounces elastically and "
            "this drop's restitution is 0.8") in table
    assert "(E + drag work + contacts' loss - E_0) / E_0" in table
    assert "the exact contacts' loss, a term of its own" in table
    assert "balldrop's trace, drag work" not in table
    assert not [r for r in rows if r["scheme"] == "leapfrog"]
    everything = balldrop.schemes_study()["scheme"]
    assert len(rows) == len(everything) - sum(1 for s in everything if s == "leapfrog")


def test_an_adaptive_pair_needs_no_bounce_and_is_told_its_own_options(tmp_path):
    # dense is a pair's only treatment: left out, it is the one run; a refusal names the
    # options that go with a pair, not --dt.
    schemes = os.environ.get("BALLDROP_SCHEMES_EXE")
    if not schemes:
        pytest.skip("BALLDROP_SCHEMES_EXE is not set")
    run = lambda *a: subprocess.run([schemes, *a], capture_output=True, text=True, cwd=tmp_path)
    assert run("--scheme", "dop853", "--rtol", "1e-8", "--atol", "1e-8", "--out", "a.csv").returncode == 0
    assert run("--scheme", "dop853", "--bounce", "dense", "--rtol", "1e-8", "--atol", "1e-8",
               "--out", "b.csv").returncode == 0
    assert (tmp_path / "a.csv").read_bytes() == (tmp_path / "b.csv").read_bytes()
    missing = run("--scheme", "dop853", "--rtol", "1e-8")
    assert missing.returncode == 2
    assert missing.stderr == ("balldrop-schemes: --scheme dop853 goes with --rtol and --atol: "
                              "--atol is missing\n")


def test_the_exact_drop_starts_at_rest_at_its_height():
    # At t = 0 alone (no until given) the drop is at h0, at rest: no duration to refuse.
    y, v = balldrop.exact(0.0)
    assert float(y) == 10000.0 and float(v) == 0.0


@pytest.mark.parametrize("bounce", ["contact", "events", "dense"])
def test_without_the_rest_rule_a_located_run_ends_and_sinks(bounce, tmp_path):
    # With --rest none the contacts of the pile-up at 12.79 s come ever closer; the contact
    # treatment searched for them without end. Every located treatment must end its run,
    # the ball through the ground by 30 s (a scheme without the rule has no other end).
    schemes = os.environ.get("BALLDROP_SCHEMES_EXE")
    if not schemes:
        pytest.skip("BALLDROP_SCHEMES_EXE is not set")
    out = subprocess.run([schemes, "--scheme", "rk4", "--bounce", bounce, "--dt", "0.01",
                          "--restitution", "0.8", "--h0", "10", "--until", "30", "--rest",
                          "none", "--out", "n.csv"], capture_output=True, text=True,
                         cwd=tmp_path, timeout=120)
    assert out.returncode == 0, out.stderr
    last = (tmp_path / "n.csv").read_text().splitlines()[-1].split(",")
    assert float(last[0]) == 30.0 and float(last[1]) < 0.0


@pytest.mark.parametrize("rows", [{}, {"every": 0.5}, {"times": [0.0, 1.0, 2.0]}])
def test_a_run_s_columns_are_views_of_one_array_of_its_rows(rows):
    # The rows are written once and handed out without a copy: every column, whether the
    # rows' number was known before the run or only after it, is a view of the same array
    # of rows, one row per time, in RUN_COLUMNS' order.
    run = balldrop.run_adaptive("dop853", 1e-8, 1e-8, duration=20.0, **rows)
    whole = run["t"].base
    assert isinstance(whole, np.ndarray) and whole.flags.c_contiguous
    assert whole.shape == (len(run["t"]), len(balldrop.RUN_COLUMNS))
    for i, name in enumerate(balldrop.RUN_COLUMNS):
        assert run[name].base is whole and np.shares_memory(run[name], whole[:, i])
        assert same(run[name], whole[:, i])
