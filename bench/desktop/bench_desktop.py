#!/usr/bin/python3
"""The desktop copy at rest and at start, against a bare tray program.

Runs under Xvfb with a notification area of its own (trayhost), inside
network and mount namespaces of its own, so that no running copy, display or
lock of the machine is touched. Alternating rounds start RIVO and the bare
tray program (baretray); each round measures exec -> tray icon mapped, then
the resident memory once the program has settled. A soak then starts RIVO
with a review on a local FTP server and asks it for a send N times through
its local socket, sampling the memory as it goes.

Usage: bench_desktop.py --rivo R --bare B --host H [--rounds N] [--sends N]
                        [--settle S] [--table]

--table prints only the rows of the performance table (Markdown).
"""

import argparse
import os
import shutil
import socket
import statistics
import subprocess
import sys
import tempfile
import threading
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent.parent))
from benchworld import enter_namespaces, network, private_folders  # noqa: E402



def start_display():
    read_end, write_end = os.pipe()
    xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-screen", "0", "640x480x24",
                             "-nolisten", "tcp"], pass_fds=(write_end,),
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write_end)
    number = b""
    while not number.endswith(b"\n"):
        chunk = os.read(read_end, 16)
        if not chunk:
            raise RuntimeError("Xvfb did not start")
        number += chunk
    os.close(read_end)
    return xvfb, f":{number.decode().strip()}"


class FtpServer:
    """pyftpdlib on 127.0.0.1 that counts the sessions that have ended."""

    def __init__(self, root):
        from pyftpdlib.authorizers import DummyAuthorizer
        from pyftpdlib.handlers import FTPHandler
        from pyftpdlib.servers import FTPServer
        import logging
        logging.getLogger("pyftpdlib").addHandler(logging.NullHandler())
        logging.getLogger("pyftpdlib").setLevel(logging.ERROR)
        self.ended = 0
        self.received = 0
        root = Path(root)
        (root / "site").mkdir(parents=True)
        authorizer = DummyAuthorizer()
        authorizer.add_user("rivo", "bench-secret", str(root), perm="elradfmw")
        server = self

        class Handler(FTPHandler):
            def on_file_received(self, file):
                server.received += 1

            def on_disconnect(self):
                server.ended += 1

        Handler.authorizer = authorizer
        self.server = FTPServer(("127.0.0.1", 0), Handler)
        self.port = self.server.socket.getsockname()[1]
        threading.Thread(target=self.server.serve_forever,
                         kwargs={"timeout": 0.05, "handle_exit": False}, daemon=True).start()


def settings_text(ftp_port):
    """A filled-in user. At rest the dial-up link is down and the check runs
    every 30 s; the soak reads the address of wan0 and checks every 9:59."""
    misc = (["tbarDurationMin%7CPosition=9", "tbarDurationSec%7CPosition=59",
             "dropAddressSource%7CItemIndex=1", "dropInterface%7CText=wan0"] if ftp_port else
            ["tbarDurationMin%7CPosition=0", "tbarDurationSec%7CPosition=30"])
    return "\n".join([
        "[User]", "editName%7CText=Bench", "editEmail%7CText=bench@example.org", "",
        "[Misc]", "cboxRAS%7CChecked=1", *misc, "",
        "[Service]", "dropServerReview%7CItems%7CText=site\\r\\n",
        f"site\\Remote\\editRemote%7CText=127.0.0.1:{ftp_port or 21}",
        "site\\Remote\\editAccount%7CText=rivo",
        "site\\Remote\\editPassword%7CText=bench-secret",
        "site\\Remote\\editDirectory%7CText=site",
        "site\\Remote\\editFile%7CText=index.html"]) + "\n"


def user_environment(scratch, display, ftp_port=None):
    """A user of our own: HOME and XDG folders in the scratch folder."""
    if scratch.exists():
        shutil.rmtree(scratch)
    env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "LANG": "C.UTF-8",
           "DISPLAY": display, "QT_QPA_PLATFORM": "xcb", "HOME": str(scratch / "home")}
    (scratch / "home").mkdir(parents=True)
    for name in ("CONFIG", "DATA", "STATE", "CACHE", "RUNTIME"):
        folder = scratch / name.lower()
        folder.mkdir(mode=0o700)
        env[f"XDG_{name}_HOME" if name != "RUNTIME" else "XDG_RUNTIME_DIR"] = str(folder)
    (scratch / "config" / "VEQ").mkdir()
    (scratch / "config" / "VEQ" / "RIVO.conf").write_text(settings_text(ftp_port),
                                                           encoding="utf-8")
    return env


def memory(pid):
    """Resident, proportional and anonymous memory of a process, in KiB."""
    values = {}
    with open(f"/proc/{pid}/smaps_rollup") as rollup:
        for line in rollup:
            parts = line.split()
            if len(parts) == 3 and parts[2] == "kB":
                values[parts[0].rstrip(":")] = int(parts[1])
    return {"rss": values["Rss"], "pss": values["Pss"], "anon": values["Anonymous"]}


class Hosted:
    """One program started by the tray host: its start-up time and pid."""

    def __init__(self, host, program, env):
        self.process = subprocess.Popen([host, program], env=env, stdin=subprocess.PIPE,
                                        stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                                        text=True)
        line = self.process.stdout.readline().split()
        if not line or line[0] != "mapped":
            self.process.kill()
            raise RuntimeError(f"{program}: no tray icon ({' '.join(line)})")
        self.start_ms = float(line[1])
        self.pid = int(line[2])

    def open_window(self):
        """Clicks the icon; the time until a window of the program is mapped."""
        self.process.stdin.write("click\n")
        self.process.stdin.flush()
        line = self.process.stdout.readline().split()
        if not line or line[0] != "window":
            raise RuntimeError(f"no window after a click ({' '.join(line)})")
        return float(line[1])

    def stop(self):
        os.kill(self.pid, 15)
        self.process.wait(timeout=10)


def wait_until(condition, seconds):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        if condition():
            return True
        time.sleep(0.002)
    return False


def control_socket():
    uid = os.getuid()
    runtime = Path(f"/run/user/{uid}")
    folder = runtime if runtime.is_dir() else Path(f"/tmp/RIVO-{uid}")
    return str(folder / "RIVO.socket")


def ask(path, request):
    with socket.socket(socket.AF_UNIX, socket.SOCK_STREAM) as client:
        client.connect(path)
        client.sendall(request + b"\n")
        answer = b""
        while chunk := client.recv(4096):
            answer += chunk
    return answer


def slope(points):
    """Least-squares slope of (x, y) points; not a number for fewer than two."""
    if len({x for x, _ in points}) < 2:
        return float("nan")
    xs, ys = zip(*points)
    mean_x, mean_y = statistics.mean(xs), statistics.mean(ys)
    return (sum((x - mean_x) * (y - mean_y) for x, y in points) /
            sum((x - mean_x) ** 2 for x in xs))


def at_rest(args, scratch, display):
    results = {"rivo": [], "bare": []}
    for _ in range(args.rounds):
        for name, program in (("bare", args.bare), ("rivo", args.rivo)):
            env = user_environment(scratch / name, display)
            hosted = Hosted(args.host, program, env)
            time.sleep(args.settle)
            results[name].append({"start": hosted.start_ms, **memory(hosted.pid)})
            if name == "rivo":
                results[name][-1]["open"] = hosted.open_window()
            hosted.stop()
    return results


def soak(args, scratch, display):
    ftp = FtpServer(scratch / "ftp")
    env = user_environment(scratch / "soak", display, ftp.port)
    hosted = Hosted(args.host, args.rivo, env)
    path = control_socket()
    samples = []
    try:
        for send in range(1, args.sends + 1):
            ended = ftp.ended
            if ask(path, b"start") != b"accepted\n":
                raise RuntimeError("the request for a send was refused")
            if not wait_until(lambda: ftp.ended > ended, 20):
                raise RuntimeError(f"send {send} did not end")
            if send % 10 == 0 or send == args.sends:
                time.sleep(0.05)
                samples.append((send, memory(hosted.pid)["rss"]))
        received = ftp.received
    finally:
        hosted.stop()
    if received < args.sends:
        raise RuntimeError(f"only {received} of {args.sends} pages arrived")
    half = [point for point in samples if point[0] > args.sends // 2]
    return {"first_after": samples[0][0], "first": samples[0][1], "last": samples[-1][1],
            "slope": slope(samples) * 1024, "slope_half": slope(half) * 1024}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--rivo", required=True)
    parser.add_argument("--bare", required=True)
    parser.add_argument("--host", required=True)
    parser.add_argument("--rounds", type=int, default=7)
    parser.add_argument("--sends", type=int, default=1000)
    parser.add_argument("--settle", type=float, default=2.0)
    parser.add_argument("--table", action="store_true")
    args = parser.parse_args()
    if os.environ.get("RIVO_BENCH_INSIDE") != "1":
        enter_namespaces()
    private_folders()
    network()
    scratch = Path(tempfile.mkdtemp(prefix="rivo-bench-"))
    xvfb, display = start_display()
    try:
        rest = at_rest(args, scratch, display)
        soaked = soak(args, scratch, display) if args.sends > 0 else None
    finally:
        xvfb.terminate()
        xvfb.wait()
        shutil.rmtree(scratch, ignore_errors=True)

    def med(name, key):
        return statistics.median(r[key] for r in rest[name])

    rss_ratio = med("rivo", "rss") / med("bare", "rss")
    start_ratio = med("rivo", "start") / med("bare", "start")
    rows = [
        ("Idle RSS (MB)", f"{med('rivo', 'rss') / 1024:.1f}", f"{med('bare', 'rss') / 1024:.1f}",
         f"{rss_ratio:.2f}×", "≤ 1.3×"),
        ("exec → tray icon mapped (ms)", f"{med('rivo', 'start'):.0f}",
         f"{med('bare', 'start'):.0f}", f"{start_ratio:.2f}×", "≤ 1.3×"),
        ("click → settings window mapped, first time (ms)", f"{med('rivo', 'open'):.0f}", "–",
         "–", "≤ 150 ms"),
    ]
    if args.table:
        for row in rows:
            print("| " + " | ".join(row) + " |")
        if soaked:
            print(f"| RSS slope over {args.sends} sends (bytes/send) | "
                  f"{soaked['slope']:.0f} (second half {soaked['slope_half']:.0f}) | – | – | "
                  f"no growth |")
        return 0
    print(f"desktop at rest, median of {args.rounds} rounds each "
          f"(memory {args.settle:.1f} s after the icon):")
    for name in ("rivo", "bare"):
        print(f"  {name:5} start {med(name, 'start'):6.1f} ms   RSS {med(name, 'rss') / 1024:5.1f} MB"
              f"   PSS {med(name, 'pss') / 1024:5.1f} MB   anon {med(name, 'anon') / 1024:5.1f} MB")
    print(f"  ratio RSS {rss_ratio:.2f} (goal ≤ 1.3), start {start_ratio:.2f} (goal ≤ 1.3)")
    print(f"  first opening of the settings window: {med('rivo', 'open'):.1f} ms (goal ≤ 150)")
    if soaked:
        print(f"soak of {args.sends} sends: RSS {soaked['first'] / 1024:.1f} MB "
              f"after {soaked['first_after']}, "
              f"{soaked['last'] / 1024:.1f} MB after {args.sends}; slope "
              f"{soaked['slope']:.0f} bytes/send overall, {soaked['slope_half']:.0f} bytes/send "
              f"over the second half")
    return 0


if __name__ == "__main__":
    sys.exit(main())
