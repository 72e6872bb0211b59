#!/usr/bin/python3
"""The .deb that `make package` makes: unpacked into a scratch root (dpkg -x),
it holds exactly the installation, under /usr, with the dependencies of the
libraries it links, and its executables find each other there. lintian finds
no error or warning in it, and its desktop entry, AppStream metadata and
systemd user unit pass their own validators (each check is skipped, with the
reason, where its tool is missing).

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
    "usr/share/man/man1/rivo.1.gz",
    "usr/share/man/man1/rivo-headless.1.gz",
    "usr/share/metainfo/org.example.rivo.metainfo.xml",
    "usr/share/doc/rivo/changelog.gz",
    "usr/share/doc/rivo/copyright",
}
EXPECTED_DEPENDENCIES = ["libqt6core6", "libqt6gui6", "libqt6network6", "libqt6widgets6",
                         "libqt6svg6", "libsodium23", "libc6"]
# What a bare system lacks for the window's fonts and for opening the help
# pages and the log.
EXPECTED_RECOMMENDATIONS = ["fonts-ipafont-gothic", "fonts-liberation2", "xdg-utils"]


def fail(message):
    print("FAILED: " + message)
    sys.exit(1)


def tool_run(command, what):
    """Runs a validator; fails with its output when it finds anything."""
    done = subprocess.run(command, capture_output=True, text=True)
    if done.returncode != 0:
        fail(f"{what}:\n{done.stdout}{done.stderr}")
    return done.stdout + done.stderr


def validate(deb, root, scratch):
    """The checks of the Debian tools; returns the names of those that ran."""
    ran = []

    def available(tool, package):
        if shutil.which(tool) is None:
            print(f"SKIP: {tool} is not installed (Debian package {package}), "
                  f"so that check is left out")
            return False
        ran.append(tool)
        return True

    if available("lintian", "lintian"):
        # Errors and warnings fail; the pedantic and informational tags are
        # shown only.
        report = tool_run(["lintian", "--fail-on", "error,warning", "--pedantic",
                           "--display-info", str(deb)], "lintian finds errors or warnings")
        tags = [line for line in report.splitlines() if line[:2] in ("E:", "W:")]
        if tags:
            fail("lintian:\n" + "\n".join(tags))
        print("lintian:\n" + report)
    if available("desktop-file-validate", "desktop-file-utils"):
        report = tool_run(["desktop-file-validate",
                           str(root / "usr/share/applications/rivo.desktop")],
                          "desktop-file-validate")
        if report.strip():
            fail("desktop-file-validate:\n" + report)
    if available("appstreamcli", "appstream"):
        tool_run(["appstreamcli", "validate", "--no-net", "--pedantic",
                  str(root / "usr/share/metainfo/org.example.rivo.metainfo.xml")],
                 "appstreamcli validate")
    if available("systemd-analyze", "systemd"):
        # The unit names the executable where the package puts it: checked
        # here against the unpacked copy.
        unit = scratch / "rivo.service"
        unit.write_text((root / "usr/lib/systemd/user/rivo.service").read_text().replace(
            "ExecStart=/usr/", f"ExecStart={root}/usr/"))
        report = tool_run(["systemd-analyze", "verify", "--user", str(unit)],
                          "systemd-analyze verify")
        if report.strip():
            fail("systemd-analyze verify:\n" + report)
    return ran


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
    recommends = [d.strip() for d in field("Recommends").split(",")]
    missing = [d for d in EXPECTED_RECOMMENDATIONS if d not in recommends]
    if missing:
        fail(f"Recommends lacks {missing}: {field('Recommends')}")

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
    if os.readlink(root / "usr/share/man/man1/rivo-headless.1.gz") != "rivo.1.gz":
        fail("rivo-headless.1.gz does not lead to rivo.1.gz")

    validated = validate(deb, root, scratch)
    print(f"PASSED: {deb.name}, {len(files)} files, Depends: {field('Depends')}; "
          f"validated by {', '.join(validated) or 'none'}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
