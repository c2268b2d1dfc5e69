#!/usr/bin/python3
# SPDX-License-Identifier: MIT
# The page's speed in Debian's chromium, headless: a measurement and not a test (CTest
# neither runs nor times it).
#  1. The engine's run (web/binding.cpp's run, engine.mjs loaded in the page) against the
#     same options run natively (the benchmark BM_one_run/...): the least of 3 x N runs
#     in the page (each 3rd a fresh engine) and of N natively, and their ratio (goal:
#     within 1.5 times).
#  2. A changed control to the finished redraw: dt set and its change event dispatched,
#     until the page's 'balldrop:drawn' event (its plots drawn), and until the frame after
#     it; where the time goes: the run's result reaching the page (the worker's engine,
#     the result's message), then the drawing (goal: under 100 ms). Least and median.
#  3. With --profile: the engine's runs under the page's CPU profiler, its time by part
#     (the exact columns, the steps, the copies into JS); the parts are named only for a
#     module linked with --profiling-funcs (docs/web.md, "Speed").
# Prints the machine, chromium's version and the date, then the tables. Debian's python3,
# which has selenium:
#   /usr/bin/python3 bench/web_bench.py [--page build-web/page]
#       [--bench build/bench/balldrop_bench] [--repeats 10] [--profile]
import argparse
import datetime
import json
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

from selenium import webdriver
from selenium.webdriver.chrome.service import Service

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
sys.path.insert(0, os.path.join(ROOT, "web", "tests"))
from browser import CHROMIUM, DRIVER, Server, chrome_options  # noqa: E402

# The engine's cases: a name, the page's inputs, the native benchmark's case.
ENGINE_CASES = [
    ("leapfrog, mirror, dt 0.005 s", {"scheme": "leapfrog", "bounce": "mirror", "dt": "0.005"},
     "BM_one_run/leapfrog"),
    ("rk4, events, dt 0.001 s", {"scheme": "rk4", "bounce": "events", "dt": "0.001"},
     "BM_one_run/rk4_events"),
    ("rk4, events, dt 0.01 s", {"scheme": "rk4", "bounce": "events", "dt": "0.01"},
     "BM_one_run/rk4_events_dt0_01"),
]
# The redraw's cases: the address the page is opened at; each repetition sets its dt again
# and dispatches the change event the field listens to.
REDRAW_CASES = [
    ("leapfrog, mirror, dt 0.005 s", "scheme=leapfrog&bounce=mirror&dt=0.005", "0.005"),
    ("rk4, events, dt 0.01 s", "scheme=rk4&bounce=events&dt=0.01", "0.01"),
]

# In the page: engine.mjs made once, then each case's run repeated: its times in ms and
# its rows.
TIME_ENGINE = """
const [cases, repeats, done] = arguments;
import("./engine.mjs").then(async (m) => {
  const engine = await m.default({ print: () => {}, printErr: () => {} });
  const out = [];
  for (const inputs of cases) {
    // Runs for half a second first, so that the hot functions are compiled by the
    // optimising tier (the module starts in the baseline one) before any is timed.
    let rows = 0;
    for (const warm = performance.now(); performance.now() - warm < 500; ) engine.run(inputs, () => {});
    const times = [];
    for (let i = 0; i < repeats; ++i) {
      const start = performance.now();
      const result = engine.run(inputs, () => {});
      times.push(performance.now() - start);
      rows = result.rows;
    }
    out.push({ times, rows });
  }
  done({ out });
}, (error) => done({ error: String(error) }));
"""

# In the page: dt set and its change event dispatched; the times in ms from the dispatch
# to the result's arrival (detail.received), to the 'balldrop:drawn' event, and to the end
# of the frame after it (a message posted from that frame's animation callback).
TIME_REDRAW = """
const [value, done] = arguments;
const input = document.getElementById("in-dt");
let start = 0;
document.addEventListener("balldrop:drawn", (event) => {
  const drawn = performance.now();
  requestAnimationFrame(() => {
    const channel = new MessageChannel();
    channel.port1.onmessage = () => done({
      received: event.detail.received - start, drawn: drawn - start,
      frame: performance.now() - start, rows: event.detail.rows });
    channel.port2.postMessage(0);
  });
}, { once: true });
input.value = value;
start = performance.now();
input.dispatchEvent(new Event("change"));
"""


def machine():
    model = "unknown CPU"
    try:
        with open("/proc/cpuinfo", encoding="utf-8") as f:
            for line in f:
                if line.startswith("model name"):
                    model = line.split(":", 1)[1].strip()
                    break
    except OSError:
        pass
    return f"{model} ({os.cpu_count()} logical CPUs)"


def start_browser(profile):
    driver = webdriver.Chrome(service=Service(DRIVER), options=chrome_options(profile))
    driver.set_script_timeout(600)
    return driver


def wait_for(driver, script, timeout=120.0):
    end = time.monotonic() + timeout
    while not driver.execute_script(script):
        if time.monotonic() > end:
            sys.exit(f"timed out waiting for: {script}")
        time.sleep(0.05)


def open_page(driver, url):
    """The page at the address, its run drawn and the schemes study in."""
    driver.get(url)
    wait_for(driver, "return /^Ran/.test(document.getElementById('run-status').textContent)"
                     " && window.balldrop.study() !== null")


def native_times(bench, repeats):
    """The least time of each BM_one_run case, in ms."""
    out = subprocess.run([bench, "--benchmark_filter=^BM_one_run/",
                          f"--benchmark_repetitions={repeats}", "--benchmark_format=json"],
                         check=True, capture_output=True, text=True).stdout
    scale = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}
    least = {}
    for b in json.loads(out)["benchmarks"]:
        if b.get("run_type") == "iteration":
            t = b["real_time"] * scale[b["time_unit"]]
            least[b["run_name"]] = min(least.get(b["run_name"], t), t)
    return least


# In the page: the engine's runs of one case, the engine made and warmed beforehand.
WARM_ENGINE = """
const [inputs, done] = arguments;
import("./engine.mjs").then(async (m) => {
  window.benchEngine = await m.default({ print: () => {}, printErr: () => {} });
  for (let i = 0; i < 3; ++i) window.benchEngine.run(inputs, () => {});
  done({});
}, (error) => done({ error: String(error) }));
"""
RUN_ENGINE = """
const [inputs, repeats] = arguments;
for (let i = 0; i < repeats; ++i) window.benchEngine.run(inputs, () => {});
"""


def profile_engine(driver, inputs, repeats):
    """The engine's runs under the page's CPU profiler: the share of its samples in each
    part, by the sample's function and those it was called from ({part: ms}). The wasm
    functions have their names only in a module linked with --profiling-funcs."""
    got = driver.execute_async_script(WARM_ENGINE, inputs)
    if "error" in got:
        sys.exit(f"the engine did not load in the page: {got['error']}")
    driver.execute_cdp_cmd("Profiler.enable", {})
    driver.execute_cdp_cmd("Profiler.setSamplingInterval", {"interval": 100})
    driver.execute_cdp_cmd("Profiler.start", {})
    driver.execute_script(RUN_ENGINE, inputs, repeats)
    profile = driver.execute_cdp_cmd("Profiler.stop", {})["profile"]
    driver.execute_cdp_cmd("Profiler.disable", {})
    nodes = {n["id"]: n for n in profile["nodes"]}
    parent = {c: n["id"] for n in profile["nodes"] for c in n.get("children", [])}

    def part(node):
        frame = nodes[node]["callFrame"]
        name = frame["functionName"]
        if name in ("(idle)", "(root)"):
            return None
        if name == "(garbage collector)":
            return "V8's garbage collector"
        if name == "(program)":
            return "the browser's own code, outside any function (V8, the profiler)"
        if re.fullmatch(r"wasm-function\[\d+\]", name):
            return "wasm, unnamed (link with --profiling-funcs)"
        chain = [name]
        while node in parent:
            node = parent[node]
            chain.append(nodes[node]["callFrame"]["functionName"])
        exact = ("balldrop::exact_at", "balldrop::exact_height", "balldrop::exact_velocity")
        if any(c.startswith(exact) for c in chain):
            return "the exact columns: exact_at and the elementary functions under it"
        if any(c.startswith("__emval") or c == "wasm-to-js" for c in chain):
            return "JS calls from the engine: the columns' Float64Array copies, the result"
        if frame["url"].endswith(".wasm"):
            return "the scheme's steps, the rows into their columns (the rest of wasm)"
        return "JS: the call into the engine"

    parts = {}
    for node, delta in zip(profile["samples"], profile["timeDeltas"]):
        p = part(node)
        if p:
            parts[p] = parts.get(p, 0.0) + delta / 1000.0
    return parts


def ms(v):
    return f"{v:8.2f}"


def main():
    parser = argparse.ArgumentParser(
        description="The page's speed in headless chromium: a measurement, not a test.")
    parser.add_argument("--page", default=os.path.join(ROOT, "build-web", "page"))
    parser.add_argument("--bench", default=os.path.join(ROOT, "build", "bench", "balldrop_bench"))
    parser.add_argument("--repeats", type=int, default=10)
    parser.add_argument("--profile", action="store_true",
                        help="then the engine's runs under the CPU profiler, by part")
    args = parser.parse_args()
    if not os.path.isfile(os.path.join(args.page, "engine.wasm")):
        sys.exit(f"no page in {args.page}: build it with cmake --workflow --preset web")
    if not os.access(args.bench, os.X_OK):
        sys.exit(f"no {args.bench}: build with -DBALLDROP_BUILD_BENCH=ON")

    version = subprocess.run([CHROMIUM, "--version"], capture_output=True, text=True).stdout
    print(f"machine   {machine()}")
    print(f"browser   {version.strip()}, headless")
    print(f"date      {datetime.date.today().isoformat()}")
    print()

    native = native_times(args.bench, args.repeats)
    server = Server(os.path.join(ROOT, "web", "balldrop-web"), args.page)
    profile = tempfile.mkdtemp()
    driver = start_browser(profile)
    try:
        open_page(driver, server.url)
        # Three rounds, each with an engine made afresh: on a shared machine a round's
        # times can all sit higher than another's.
        rounds = []
        for _ in range(3):
            got = driver.execute_async_script(TIME_ENGINE, [c[1] for c in ENGINE_CASES],
                                              args.repeats)
            if "error" in got:
                sys.exit(f"the engine did not load in the page: {got['error']}")
            rounds.append(got["out"])
        got = {"out": [{"rows": r[0]["rows"], "times": [t for x in r for t in x["times"]]}
                       for r in zip(*rounds)]}
        engine = {}
        print(f"1. the engine's run, least of 3 x {args.repeats} (ms)")
        print(f"   {'run':30} {'rows':>7} {'wasm':>8} {'native':>8} {'ratio':>6}  (goal 1.5)")
        for (name, _, case), r in zip(ENGINE_CASES, got["out"]):
            wasm = min(r["times"])
            engine[name] = wasm
            print(f"   {name:30} {r['rows']:7d} {ms(wasm)} {ms(native[case])} "
                  f"{wasm / native[case]:6.2f}")
        print()

        print(f"2. a changed dt to the redraw, least / median of {args.repeats} (ms)")
        print(f"   {'run':30} {'rows':>7} {'result in':>17} {'drawn':>17} {'next frame':>17}"
              "  (goal: drawn under 100)")
        breakdown = []
        for name, query, dt in REDRAW_CASES:
            open_page(driver, f"{server.url}?{query}")
            samples = [driver.execute_async_script(TIME_REDRAW, dt) for _ in range(args.repeats)]
            cols = {k: [s[k] for s in samples] for k in ("received", "drawn", "frame")}
            cells = " ".join(f"{min(v):8.1f}/{statistics.median(v):8.1f}" for v in cols.values())
            print(f"   {name:30} {samples[0]['rows']:7d} {cells}")
            draw = [s["drawn"] - s["received"] for s in samples]
            breakdown.append((name, engine[name], statistics.median(cols["received"]),
                              statistics.median(draw)))
        print()
        print("   where the median time goes (ms): the engine alone (1.), the rest of the "
              "result's way in\n   (the worker's message, the page's start of the run), "
              "then the drawing")
        for name, alone, received, draw in breakdown:
            print(f"   {name:30} engine {alone:7.1f}   rest of the way in {received - alone:7.1f}"
                  f"   drawing {draw:7.1f}")
        if args.profile:
            print()
            runs = 5 * args.repeats
            print(f"3. where the engine's time goes in wasm: {runs} runs each under the "
                  "CPU profiler")
            open_page(driver, server.url)
            for name, inputs, _ in ENGINE_CASES:
                parts = profile_engine(driver, inputs, runs)
                total = sum(parts.values())
                print(f"   {name}: {total / runs:.1f} ms a run (profiled)")
                for p, t in sorted(parts.items(), key=lambda kv: -kv[1]):
                    print(f"   {t / total * 100:5.1f} %  {p}")
    finally:
        driver.quit()
        server.stop()
        shutil.rmtree(profile, ignore_errors=True)


if __name__ == "__main__":
    main()
