#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
# Runs every ```python block of a Markdown page, in order and in one namespace, in a
# fresh temporary folder, so that the page's examples cannot rot: the first that raises
# fails the run, naming its line.
#   python3 tools/run_doc_examples.py docs/python.md
import os
import re
import sys
import tempfile
import traceback

page = sys.argv[1]
text = open(page, encoding="utf-8").read()
blocks = [(text.count("\n", 0, m.start()) + 2, m.group(1))
          for m in re.finditer(r"^```python\n(.*?)^```$", text, re.S | re.M)]
if not blocks:
    sys.exit(f"{page}: no python examples")
namespace = {"__name__": "__doc_examples__"}
with tempfile.TemporaryDirectory() as folder:
    os.chdir(folder)
    for line, code in blocks:
        try:
            exec(compile(code, f"{page}:{line}", "exec"), namespace)
        except Exception:
            traceback.print_exc()
            sys.exit(f"{page}: the example at line {line} failed")
print(f"{page}: all {len(blocks)} examples ran")
