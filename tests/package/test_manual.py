#!/usr/bin/python3
"""The manual page, `rivo --help` and the README name the same options and the
same `--set` keys, and those keys are the ones `rivo --show-settings` prints.

Usage: test_manual.py <rivo-headless> <rivo.1> <README.md>
Exit codes: 0 passed, 1 failed.
"""

import os
import re
import subprocess
import sys

OPTION = re.compile(r"(?<![\w-])(--[a-z][a-z-]*|-h|/st|/starttext|/et|/endtext)(?![\w-])")


def fail(message):
    print("FAILED: " + message)
    sys.exit(1)


def run(executable, *arguments):
    done = subprocess.run([executable, *arguments], capture_output=True, text=True,
                          env=dict(os.environ, RIVO_LANG="en"), timeout=60)
    if done.returncode != 0:
        fail(f"{' '.join(arguments)}: exit code {done.returncode}\n{done.stderr}")
    return done.stdout


def section(page, title):
    """The lines of one .SH section of a man page source."""
    found = re.search(rf'^\.SH "?{title}"?\n(.*?)(?=^\.SH |\Z)', page, re.S | re.M)
    return found.group(1) if found else fail(f"the manual page has no {title} section")


def unescape(troff):
    return troff.replace("\\-", "-").replace("\\e", "\\")


def main():
    if len(sys.argv) != 4:
        print(__doc__)
        return 2
    headless, manual_path, readme_path = sys.argv[1:]
    page = open(manual_path, encoding="utf-8").read()
    readme = open(readme_path, encoding="utf-8").read()
    usage = run(headless, "--help")

    # The keys as the program knows them: every one --show-settings prints
    # for a review (the password stands only in a comment).
    run(headless, "--set", "reviews=main")
    shown = [line.split("=", 1)[0] for line in run(headless, "--show-settings").splitlines()
             if not line.startswith("#")]
    program_keys = {key for key in shown if not key.startswith("review.")}
    review_fields = {key.split(".", 2)[2] for key in shown if key.startswith("review.main.")}
    review_fields.discard("password")

    failures = []

    options = set(OPTION.findall(usage))
    page_options = {
        option for line in section(page, "OPTIONS").splitlines() if line.startswith(".B")
        for option in OPTION.findall(unescape(line))}
    if options != page_options:
        failures.append(f"options: --help {sorted(options)}, manual page {sorted(page_options)}")
    missing = sorted(o for o in options if not re.search(rf"`[^`]*{re.escape(o)}\b", readme))
    if missing:
        failures.append(f"the README does not name {missing}")

    # The keys stand in the second block of the usage, after the options.
    blocks = usage.split("\n\n")
    usage_words = set(re.findall(r"(?<![\w.<-])[a-z][a-z0-9-]*(?![\w>-])",
                                 blocks[1] if len(blocks) > 2 else ""))
    for name, keys in (("program-wide", program_keys), ("review", review_fields)):
        absent = sorted(keys - usage_words)
        if absent:
            failures.append(f"--help lacks the {name} keys {absent}")
    keys_section = section(page, "SETTINGS KEYS")
    page_keys = {unescape(m) for m in re.findall(r"^\.TP\n\.B (\S+)$", keys_section, re.M)}
    known_keys = program_keys | review_fields
    if page_keys != known_keys:
        failures.append(f"manual page keys: missing {sorted(known_keys - page_keys)}, "
                        f"unknown {sorted(page_keys - known_keys)}")
    set_paragraph = readme[readme.index("`rivo --set` takes"):]
    set_paragraph = set_paragraph[:set_paragraph.index("\n\n")]
    absent = sorted(k for k in known_keys if f"`{k}`" not in set_paragraph)
    if absent:
        failures.append(f"the README's --set paragraph lacks {absent}")

    for heading in ("EXIT STATUS", "SIGNALS", "FILES", "ENVIRONMENT"):
        section(page, heading)
    for code in ("0", "1", "2"):
        if not re.search(rf"^\.B {code}$", section(page, "EXIT STATUS"), re.M):
            failures.append(f"the manual page does not explain exit code {code}")

    for failure in failures:
        print("FAILED: " + failure)
    if failures:
        return 1
    print(f"PASSED: {len(options)} options, {len(program_keys)} program-wide keys, "
          f"{len(review_fields)} review keys")
    return 0


if __name__ == "__main__":
    sys.exit(main())
