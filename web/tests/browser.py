# SPDX-License-Identifier: MIT
"""The page served and a headless chromium to open it: what the page's tests and its
benchmark (bench/web_bench.py) share."""
import os
import re
import shutil
import subprocess
import sys

CHROMIUM = shutil.which("chromium") or "/usr/bin/chromium"
DRIVER = shutil.which("chromedriver") or "/usr/bin/chromedriver"


class Server:
    """balldrop-web (the script `server`) serving a folder on a free port of 127.0.0.1."""

    def __init__(self, server, folder):
        self.process = subprocess.Popen(
            [sys.executable, server, "--dir", folder, "--port", "0", "--quiet"],
            stdout=subprocess.PIPE, text=True)
        line = self.process.stdout.readline()
        match = re.search(r"http://127\.0\.0\.1:\d+/", line)
        if not match:
            self.stop()
            raise RuntimeError(f"balldrop-web printed no address: {line!r}")
        self.url = match.group(0)

    def stop(self):
        self.process.terminate()
        self.process.wait(timeout=10)
        self.process.stdout.close()


def chrome_options(profile):
    """Debian's chromium, headless at 1280x800, with a profile of its own and nothing
    asked of the network; without its sandbox only as root, where it will not start."""
    from selenium import webdriver

    options = webdriver.ChromeOptions()
    options.binary_location = CHROMIUM
    for a in ["--headless=new", "--disable-gpu", "--no-first-run",
              "--disable-background-networking", "--disable-component-update", "--disable-sync",
              f"--user-data-dir={profile}", "--window-size=1280,800"]:
        options.add_argument(a)
    if os.geteuid() == 0:
        options.add_argument("--no-sandbox")
    return options
