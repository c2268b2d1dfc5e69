# SPDX-License-Identifier: MIT
"""The page in Debian's chromium, headless, against the native balldrop-schemes.

Environment: BALLDROP_WEB_DIR (the page the web preset built), BALLDROP_SCHEMES_EXE (the
native program), BALLDROP_WEB_SERVER (the balldrop-web script, which serves the page).
"""
import json
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import time
from urllib.parse import quote, urlsplit

import pytest

webdriver = pytest.importorskip("selenium.webdriver")
from selenium.common.exceptions import NoAlertPresentException  # noqa: E402
from selenium.webdriver.chrome.service import Service  # noqa: E402

PAGE = os.environ.get("BALLDROP_WEB_DIR", "")
SCHEMES = os.environ.get("BALLDROP_SCHEMES_EXE", "")
SERVER = os.environ.get("BALLDROP_WEB_SERVER", "")
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from browser import CHROMIUM, DRIVER, Server, chrome_options  # noqa: E402

if not (PAGE and os.path.isfile(os.path.join(PAGE, "index.html")) and SCHEMES and SERVER):
    pytest.skip("needs BALLDROP_WEB_DIR, BALLDROP_SCHEMES_EXE and BALLDROP_WEB_SERVER",
                allow_module_level=True)
if not (os.path.exists(CHROMIUM) and os.path.exists(DRIVER)):
    pytest.skip("needs chromium and chromedriver (Debian packages chromium, chromium-driver)",
                allow_module_level=True)

DEFAULT = ["--scheme", "leapfrog", "--bounce", "mirror", "--dt", "0.005"]
RK4_EVENTS = ["--scheme", "rk4", "--bounce", "events", "--dt", "0.1"]
DOP853 = ["--scheme", "dop853", "--rtol", "1e-8", "--atol", "1e-8"]
MARS = ["--scheme", "rk4", "--bounce", "events", "--dt", "0.1", "--g", "-3.71",
        "--rho-air", "0.02"]
TABLE_TENNIS = ["--scheme", "kdk_implicit", "--bounce", "dense", "--dt", "0.01", "--h0", "10",
                "--r", "0.02", "--rho-ball", "84", "--until", "20"]


@pytest.fixture(scope="module")
def server():
    s = Server(SERVER, PAGE)
    yield s
    s.stop()


@pytest.fixture(scope="module")
def downloads():
    with tempfile.TemporaryDirectory() as folder:
        yield folder


@pytest.fixture(scope="module")
def browser(downloads):
    profile = tempfile.mkdtemp()
    options = chrome_options(profile)
    options.set_capability("goog:loggingPrefs", {"browser": "ALL", "performance": "ALL"})
    options.add_experimental_option("prefs", {"download.default_directory": downloads,
                                              "download.prompt_for_download": False})
    driver = webdriver.Chrome(service=Service(DRIVER), options=options)
    driver.execute_cdp_cmd("Browser.setDownloadBehavior",
                           {"behavior": "allow", "downloadPath": downloads})
    yield driver
    driver.quit()
    shutil.rmtree(profile, ignore_errors=True)


def wait_for(driver, script, *args, timeout=60.0):
    """The script's value once it is truthy."""
    end = time.monotonic() + timeout
    while True:
        value = driver.execute_script(script, *args)
        if value:
            return value
        if time.monotonic() > end:
            raise AssertionError(f"timed out waiting for: {script}")
        time.sleep(0.05)


def status(driver):
    return driver.execute_script("return document.getElementById('run-status').textContent")


def open_page(driver, server, options=None, query=None):
    """Loads the page with the options in its address; waits for the run's end."""
    if query is None:
        query = "&".join(f"{options[i][2:]}={quote(options[i + 1])}"
                         for i in range(0, len(options or []), 2))
    driver.get(server.url + ("?" + query if query else ""))
    wait_for(driver, "const s = document.getElementById('run-status').textContent;"
                     "const e = document.getElementById('engine-status').textContent;"
                     "return /^(Ran|Refused)/.test(s) || /could not load/.test(e);")


def native_file(options, folder):
    """The file balldrop-schemes --out writes for the options, as text, and its summary."""
    out = os.path.join(folder, "native.csv")
    run = subprocess.run([SCHEMES, *options, "--out", out], capture_output=True, text=True)
    with open(out, encoding="ascii", newline="") as f:
        return f.read(), run.stdout


def column(csv, name):
    lines = csv.splitlines()
    c = lines[0].split(",").index(name)
    return [line.split(",")[c] for line in lines[1:]]


def bits(text):
    return struct.pack("<d", float(text)).hex()


def page_bits(driver, name):
    """The run's column as the page holds it: each double's bits, little-endian hex."""
    return driver.execute_script(
        "const c = window.balldrop.current().result.columns[arguments[0]];"
        "return Array.from(new Uint8Array(c.buffer, c.byteOffset, c.byteLength),"
        "  (b) => b.toString(16).padStart(2, '0')).join('');", name)


@pytest.mark.parametrize("options", [DEFAULT, RK4_EVENTS, DOP853],
                         ids=["leapfrog", "rk4-events", "dop853"])
def test_heights_are_the_native_doubles(browser, server, options, tmp_path):
    csv, _ = native_file(options, tmp_path)
    open_page(browser, server, options)
    expected = "".join(bits(v) for v in column(csv, "y"))
    assert len(expected) == 16 * (len(csv.splitlines()) - 1)
    assert page_bits(browser, "y") == expected


def rows_of(csv):
    return [line.split(",") for line in csv.splitlines()]


@pytest.mark.parametrize("options", [DEFAULT, MARS, TABLE_TENNIS],
                         ids=["program", "mars", "table-tennis"])
def test_download_is_the_program_file(browser, server, downloads, options, tmp_path):
    """The file's header and rows as balldrop-schemes --out writes them, byte for byte in
    every column: the exact columns too, whose elementary functions are the engine's own
    (sim/elementary.h), the same bits under WebAssembly as natively."""
    csv, _ = native_file(options, tmp_path)
    open_page(browser, server, options)
    target = os.path.join(downloads, "trajectory.csv")
    if os.path.exists(target):
        os.remove(target)
    browser.find_element("id", "download").click()
    end = time.monotonic() + 60
    while not (os.path.exists(target) and status(browser).startswith("The file")):
        assert time.monotonic() < end, "no file was downloaded"
        time.sleep(0.05)
    time.sleep(0.2)
    with open(target, "rb") as f:
        made = f.read().decode("ascii")
    assert made.endswith("\n") and "\r" not in made
    native, page = rows_of(csv), rows_of(made)
    assert page[0] == native[0] == ["t", "y", "v", "y_exact", "v_exact", "residual"]
    assert len(page) == len(native)
    for a, b in zip(native[1:], page[1:]):
        assert a == b
    assert made == csv


def test_link_runs_its_options(browser, server):
    open_page(browser, server, MARS)
    shown = browser.execute_script(
        "return ['scheme', 'bounce', 'dt', 'g', 'rho-air', 'r'].map("
        "  (k) => document.getElementById('in-' + k).value);")
    assert shown == ["rk4", "events", "0.1", "-3.71", "0.02", "0.25"]
    k = browser.execute_script("return window.balldrop.current().result.k")
    # The drag factor of the program's ball in Mars's air, derived as the engine derives
    # it, each product left to right: m = 4/3*pi * r^3 * rho_ball, A = pi * r^2,
    # k = (rho_air/2) / m * c_w * A.
    pi, r = 3.141592653589793, 0.25
    m = 4.0 / 3.0 * pi * r * r * r * 2700.0
    assert k == (0.02 / 2.0) / m * 0.47 * (pi * r * r)
    assert "rk4, events, dt 0.1 s" in browser.find_element("id", "figures").text


def refusal_of(options):
    run = subprocess.run([SCHEMES, *options, "--out", os.devnull], capture_output=True, text=True)
    assert run.returncode == 2
    return run.stderr.strip().removeprefix("balldrop-schemes: ")


def test_refused_value_shows_the_engine_text_and_draws_no_run(browser, server):
    open_page(browser, server, DEFAULT)
    assert browser.execute_script("return document.querySelectorAll('#plots canvas').length") > 0
    field = browser.find_element("id", "in-r")
    field.clear()
    field.send_keys("1e-300\n")
    wait_for(browser, "return document.getElementById('run-status').textContent"
                      ".startsWith('Refused')")
    shown = browser.find_element("id", "refusal-r")
    assert shown.get_attribute("role") == "alert"
    assert shown.text == refusal_of([*DEFAULT, "--r", "1e-300"])
    assert field.get_attribute("aria-invalid") == "true"
    assert browser.execute_script("return document.querySelectorAll('#plots canvas').length") == 0
    assert browser.execute_script("return window.balldrop.current()") is None
    assert browser.find_element("id", "download").get_attribute("disabled")


def test_markup_in_the_address_is_refused_as_text(browser, server):
    markup = '"><img src=x onerror=alert(1)>'
    open_page(browser, server, query="g=" + quote(markup))
    with pytest.raises(NoAlertPresentException):
        browser.switch_to.alert.text
    assert browser.execute_script("return document.querySelectorAll('img').length") == 0
    assert browser.find_element("id", "refusal-g").text == refusal_of([*DEFAULT, "--g", markup])
    assert browser.execute_script("return window.balldrop.current()") is None


def test_no_request_leaves_the_origin_and_no_console_error(browser, server):
    browser.get_log("browser")
    browser.get_log("performance")
    open_page(browser, server, DOP853)
    open_page(browser, server, DEFAULT)
    origin = urlsplit(server.url)
    urls = []
    for entry in browser.get_log("performance"):
        message = json.loads(entry["message"])["message"]
        if message["method"] == "Network.requestWillBeSent":
            urls.append(message["params"]["request"]["url"])
    assert any(u.endswith("/app.js") for u in urls) and any(u.endswith("/worker.js") for u in urls)
    outside = [u for u in urls
               if not (u.startswith(f"{origin.scheme}://{origin.netloc}/") or u.startswith("blob:"))]
    assert outside == []
    errors = [e for e in browser.get_log("browser") if e["level"] == "SEVERE"]
    assert errors == []


def test_every_scheme_and_treatment_runs(browser, server, tmp_path):
    open_page(browser, server, DEFAULT)
    pairs = browser.execute_script(
        "const s = document.getElementById('in-scheme');"
        "return [...s.options].map((o) => o.value);")
    ran = []
    for scheme in pairs:
        browser.execute_script(
            "const s = document.getElementById('in-scheme'); s.value = arguments[0];"
            "s.dispatchEvent(new Event('change'));", scheme)
        treatments = browser.execute_script(
            "return [...document.getElementById('in-bounce').options].map((o) => o.value);")
        for bounce in treatments:
            browser.execute_script(
                "const b = document.getElementById('in-bounce'); b.value = arguments[0];"
                "b.dispatchEvent(new Event('change'));", bounce)
            wait_for(browser, "const c = window.balldrop.current();"
                              "return c && c.result.scheme === arguments[0] && "
                              "c.result.bounce === arguments[1] && "
                              "document.getElementById('run-status').textContent"
                              ".startsWith('Ran');", scheme, bounce)
            inputs = browser.execute_script("return window.balldrop.current().inputs")
            options = [w for k, v in inputs.items() for w in (f"--{k}", v)]
            csv, _ = native_file(options, tmp_path)
            rows = browser.execute_script("return window.balldrop.current().result.rows")
            assert rows == len(csv.splitlines()) - 1, (scheme, bounce)
            ran.append((scheme, bounce))
    # Every scheme with each treatment runs_with allows: leapfrog with mirror, the three
    # whole-step schemes with all four, the two pairs with dense.
    assert len(ran) == 1 + 3 * 4 + 2


def test_a_long_run_can_be_cancelled(browser, server):
    open_page(browser, server, DEFAULT)
    dt = browser.find_element("id", "in-dt")
    dt.clear()
    dt.send_keys("0.00002\n")
    wait_for(browser, "return document.getElementById('run-status').textContent"
                      ".startsWith('Running: t =')")
    browser.find_element("id", "cancel").click()
    assert status(browser).startswith("Cancelled")
    assert browser.execute_script("return window.balldrop.current()") is None
    dt.clear()
    dt.send_keys("0.005\n")
    wait_for(browser, "return document.getElementById('run-status').textContent"
                      ".startsWith('Ran 30001 rows')")


def test_without_the_wasm_the_page_says_the_engine_could_not_load(browser, tmp_path):
    folder = tmp_path / "page"
    shutil.copytree(PAGE, folder)
    (folder / "engine.wasm").unlink()
    s = Server(SERVER, str(folder))
    try:
        open_page(browser, s, DEFAULT)
        message = browser.find_element("id", "engine-status")
        assert "The engine could not load" in message.text
        assert browser.execute_script("return window.balldrop.current()") is None
        assert browser.find_element("id", "run").get_attribute("disabled")
        assert browser.execute_script("return document.querySelectorAll('#plots canvas').length") == 0
    finally:
        s.stop()
