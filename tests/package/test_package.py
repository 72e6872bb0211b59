#!/usr/bin/python3
"""The .deb that `make package` makes: unpacked into a scratch root (dpkg -x),
it holds exactly the installation, under /usr, with the dependencies of the
libraries it links, and its executables find each other there.

Usage: test_package.py <CPackConfig.cmake>
Exit codes: 0 passed, 1 failed, 77 skipped (no cpack or dpkg-deb here).
"""

import os
import shutil
import subprocess
import sys
from pathlib import Path

EXPECTED_FILES = {
    "usr/bin/rivo",
    "usr/libexec/rivo/rivo-headless",
    "usr/lib/systemd/user/rivo.service",
    "usr/share/applications/rivo.desktop",
    "usr/share/icons/hicolor/scalable/apps/rivo.svg",
    "usr/share/icons/hicolor/32x32/apps/rivo.png",
    "usr/share/rivo/help/index.html",
}
EXPECTED_DEPENDENCIES = ["libqt6core6", "libqt6gui6", "libqt6network6", "libqt6widgets6",
                         "libqt6svg6", "libsodium23", "libc6"]


def fail(message):
    print("FAILED: " + message)
    sys.exit(1)


def main():
    if len(sys.argv) != 2:
        print(__doc__)
        return 2
    for tool in ("cpack", "dpkg-deb", "dpkg-shlibdeps"):
        if shutil.which(tool) is None:
            print(f"SKIP: {tool} is not installed")
            return 77
    scratch = Path(os.environ.get("RIVO_TEST_SCRATCH") or fail("run through run-isolated"))
    out = scratch / "package"
    made = subprocess.run(["cpack", "-G", "DEB", "--config", sys.argv[1], "-B", str(out)],
                          capture_output=True, text=True)
    if made.returncode != 0:
        fail("cpack failed:\n" + made.stdout + made.stderr)
    debs = list(out.glob("rivo_*_*.deb"))
    if len(debs) != 1:
        fail(f"expected one rivo_<version>_<arch>.deb, found {[d.name for d in debs]}")
    deb = debs[0]

    def field(name):
        return subprocess.run(["dpkg-deb", "-f", str(deb), name], capture_output=True,
                              text=True, check=True).stdout.strip()

    if field("Package") != "rivo":
        fail(f"package name {field('Package')!r}")
    depends = [d.split()[0] for d in field("Depends").replace("|", ",").split(",") if d.strip()]
    missing = [d for d in EXPECTED_DEPENDENCIES if d not in depends]
    if missing:
        fail(f"Depends lacks {missing}: {field('Depends')}")

    root = scratch / "root"
    subprocess.run(["dpkg", "-x", str(deb), str(root)], check=True)
    files = {str(p.relative_to(root)) for p in root.rglob("*") if p.is_file()}
    help_pages = {f for f in files if f.startswith("usr/share/rivo/help/")}
    unexpected = files - EXPECTED_FILES - help_pages
    if not EXPECTED_FILES <= files or unexpected:
        fail(f"missing {sorted(EXPECTED_FILES - files)}, unexpected {sorted(unexpected)}")
    for executable in ("usr/bin/rivo", "usr/libexec/rivo/rivo-headless"):
        if not os.access(root / executable, os.X_OK):
            fail(f"{executable} is not executable")

    unit = (root / "usr/lib/systemd/user/rivo.service").read_text()
    for line in ("Type=exec", "ExecStart=/usr/libexec/rivo/rivo-headless --headless", "Restart=on-failure",
                 "WantedBy=default.target"):
        if line not in unit.splitlines():
            fail(f"rivo.service lacks {line!r}:\n{unit}")

    # The unpacked rivo hands --show-settings to its own rivo-headless.
    shown = subprocess.run([str(root / "usr/bin/rivo"), "--show-settings"], capture_output=True,
                           text=True, env={k: v for k, v in os.environ.items()
                                           if k not in ("DISPLAY", "QT_QPA_PLATFORM")})
    if shown.returncode != 0 or "check=off" not in shown.stdout:
        fail(f"the unpacked rivo --show-settings: {shown.returncode} {shown.stderr}")
    print(f"PASSED: {deb.name}, {len(files)} files, Depends: {field('Depends')}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
