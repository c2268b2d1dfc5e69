#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
# Runs pytest on its arguments, printing the reason of every skipped case (-rs), and
# exits as CTest is to report the suite: with pytest's own status when a case ran,
# passed or failed, so that a case skipped beside others that ran is a pass with its
# reason in the output; with SKIPPED, CTest's skip (SKIP_RETURN_CODE), only when no case
# ran: every case skipped, or none collected (pytest's status 5), or pytest missing.
#   python3 tests/python/run_pytest.py [PYTEST ARGUMENTS...]
import sys

SKIPPED = 77

try:
    import pytest
except ImportError:
    print(f"not tested: pytest not found for {sys.executable} (Debian package python3-pytest)")
    sys.exit(SKIPPED)


class CasesRun:
    """Counts the cases whose test function ran: to a pass, a failure or an xfail."""

    def __init__(self):
        self.ran = 0

    def pytest_runtest_logreport(self, report):
        if report.when == "call" and (not report.skipped or hasattr(report, "wasxfail")):
            self.ran += 1


cases = CasesRun()
status = pytest.main(["-rs", *sys.argv[1:]], plugins=[cases])
none_ran = status == pytest.ExitCode.OK and cases.ran == 0
if status == pytest.ExitCode.NO_TESTS_COLLECTED or none_ran:
    print("no case ran: the suite is reported as skipped")
    sys.exit(SKIPPED)
sys.exit(status)
