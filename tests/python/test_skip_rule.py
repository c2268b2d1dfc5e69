# SPDX-License-Identifier: MIT
# How run_pytest.py, which runs these suites for CTest, reports a suite: skipped only
# when none of its cases ran; a case skipped beside others that ran leaves a pass or a
# failure, with the skip's reason printed. Each row is a tiny pytest file run through it.
import subprocess
import sys
from pathlib import Path

import pytest

RUNNER = Path(__file__).with_name("run_pytest.py")
SKIPPED = 77
REASON = "a tool this case needs is missing"

SKIPS = f"import pytest\ndef test_skips():\n    pytest.skip({REASON!r})\n"
PASSES = "def test_passes():\n    assert 1 + 1 == 2\n"
FAILS = "def test_fails():\n    assert 1 + 1 == 3\n"
SKIPS_ALL = f"import pytest\npytest.skip({REASON!r}, allow_module_level=True)\n" + PASSES


@pytest.mark.parametrize("cases, status", [
    (SKIPS + PASSES, 0),          # one skipped, one passed: a pass
    (SKIPS + FAILS, 1),           # one skipped, one failed: a failure
    (SKIPS, SKIPPED),             # its only case skipped
    (SKIPS_ALL, SKIPPED),         # the whole file skipped as it is collected
    ("", SKIPPED),                # no case at all: pytest's "no tests ran"
], ids=["skip+pass", "skip+fail", "skip", "file-skip", "empty"])
def test_a_suite_is_skipped_only_when_no_case_ran(tmp_path, cases, status):
    suite = tmp_path / "cases.py"
    suite.write_text(cases)
    run = subprocess.run([sys.executable, str(RUNNER), "-q", "-p", "no:cacheprovider", str(suite)],
                         capture_output=True, text=True, cwd=tmp_path)
    assert run.returncode == status, run.stdout + run.stderr
    if REASON in cases:
        assert "SKIPPED [1] " in run.stdout and REASON in run.stdout, run.stdout
