#!/usr/bin/python3
"""rivo and rivo-headless as a user calls them from a shell without a display:
--help and --version answer and end at once, anything unknown is refused with
the usage and exit code 2. (What a start without a display says is
checked by test_singleinstance.)

Usage: test_usage.py <rivo> <rivo-headless>
Exit codes: 0 passed, 1 failed.
"""

import os
import subprocess
import sys

VERSION = os.environ["RIVO_VERSION"]

# (executable, arguments, exit code, what stdout holds, what stderr holds)
CASES = [
    ("rivo", ["--help"], 0, "rivo --set-password REVIEW", ""),
    ("rivo", ["-h"], 0, "rivo --show-settings", ""),
    ("rivo", ["--version"], 0, f"RIVO {VERSION}\n", ""),
    ("rivo", ["/st", "--help"], 0, "rivo /st | /starttext", ""),
    ("rivo", ["--headless", "--help"], 0, "rivo --headless", ""),
    ("rivo", ["--set", "--version"], 0, f"RIVO {VERSION}\n", ""),
    ("rivo", ["--bogus"], 2, "", "--bogus"),
    ("rivo", ["bogus"], 2, "", "bogus"),
    ("rivo", ["/start"], 2, "", "/start"),
    ("rivo", ["/st", "extra"], 2, "", "extra"),
    ("rivo", ["-style", "fusion", "/et"], 2, "", "/et"),
    ("rivo", ["--headless", "extra"], 2, "", "--headless extra"),
    ("rivo-headless", ["--help"], 0, "rivo --headless", ""),
    ("rivo-headless", ["--version"], 0, f"RIVO {VERSION}\n", ""),
    ("rivo-headless", ["--bogus"], 2, "", "--bogus"),
    ("rivo-headless", [], 2, "", "rivo --status"),
]


def main():
    if len(sys.argv) != 3:
        print(__doc__)
        return 2
    executables = {"rivo": sys.argv[1], "rivo-headless": sys.argv[2]}
    environment = {k: v for k, v in os.environ.items()
                   if k not in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM")}
    environment["RIVO_LANG"] = "en"
    failures = []
    for name, arguments, code, out, err in CASES:
        run = subprocess.run([executables[name], *arguments], capture_output=True, text=True,
                             env=environment, timeout=30)
        call = " ".join([name, *arguments])
        if run.returncode != code:
            failures.append(f"{call}: exit code {run.returncode}, not {code}\n{run.stderr}")
            continue
        if code == 0:
            if out not in run.stdout or run.stderr:
                failures.append(f"{call}: stdout {run.stdout!r}, stderr {run.stderr!r}")
        elif err not in run.stderr or "Usage:" not in run.stderr or run.stdout:
            failures.append(f"{call}: the refusal does not name {err!r} with the usage: "
                            f"{run.stderr!r}")
    for failure in failures:
        print("FAILED: " + failure)
    if not failures:
        print(f"PASSED: {len(CASES)} calls")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
