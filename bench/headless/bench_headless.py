#!/usr/bin/python3
"""rivo --headless against the desktop copy: idle memory, wake-ups between
checks and the time from start to the first check, on a real ppp0 and a real
FTP server inside namespaces of their own.

Usage: bench_headless.py <path to rivo> [<path to qt_floor>] [--memory-only]
       (run through tests/run-isolated, as root)

--memory-only leaves out the start-up times. The headless copy's idle memory
is the median of ROUNDS starts, with the server given by address; one more
start gives it by name (from an /etc/hosts of the namespace's own).

qt_floor is an event loop and a local socket server on Qt Core and Network and
nothing else: the least any copy built on them can keep resident here.
"""

import collections
import os
import signal
import socket
import statistics
import subprocess
import sys
import threading
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[2] / "tests" / "e2e"))
import test_e2e as e2e  # noqa: E402  (the namespace, the link and the FTP server)

ADDRESS = "192.0.2.1"
STARTS = 15
ROUNDS = 5
IDLE_SECONDS = 20
NAMED_IDLE_SECONDS = 35
SERVER_NAME = "ftp.example.net"


def quiet_env(desktop):
    env = dict(os.environ)
    for name in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"):
        env.pop(name, None)
    if desktop:
        env["QT_QPA_PLATFORM"] = "offscreen"
    return env


def rivo_set(rivo, *assignments):
    subprocess.run([rivo, "--set", *assignments], check=True, env=quiet_env(False))


class FirstContact:
    """A listener on the FTP port that notes when the first check's upload
    reaches it, greets and never answers more."""

    def __init__(self, port):
        self.listener = socket.create_server(("127.0.0.1", port), reuse_port=True)
        self.arrived = threading.Event()
        self.clients = []
        threading.Thread(target=self.serve, daemon=True).start()

    def serve(self):
        while True:
            try:
                client, _ = self.listener.accept()
            except OSError:
                return
            self.at = time.monotonic()
            self.arrived.set()
            client.sendall(b"220 bench\r\n")
            self.clients.append(client)


def stop(process):
    process.terminate()
    try:
        process.wait(timeout=5)
    except subprocess.TimeoutExpired:
        process.kill()
        process.wait()


def start_to_first_check(command, desktop=False, starts=STARTS):
    contact = FirstContact(2121)
    times = []
    try:
        for _ in range(starts):
            contact.arrived.clear()
            started = time.monotonic()
            process = subprocess.Popen(command, env=quiet_env(desktop), stdout=subprocess.DEVNULL,
                                       stderr=subprocess.DEVNULL)
            if not contact.arrived.wait(15 if desktop else 5):
                stop(process)
                return None
            times.append((contact.at - started) * 1000)
            stop(process)
    finally:
        # shutdown() wakes the accept() that a bare close() would leave
        # holding the port.
        contact.listener.shutdown(socket.SHUT_RDWR)
        contact.listener.close()
    return times


def memory_kib(pid):
    fields = {}
    for line in Path(f"/proc/{pid}/status").read_text().splitlines():
        key, _, value = line.partition(":")
        if key in ("VmRSS", "RssAnon", "RssFile", "Threads"):
            fields[key] = int(value.split()[0])
    for line in Path(f"/proc/{pid}/smaps_rollup").read_text().splitlines():
        if line.startswith("Pss:"):
            fields["Pss"] = int(line.split()[1])
    return fields


def resident_by_file(pid):
    """Resident and privately written kB of each mapped file, largest first;
    anonymous memory under its bracketed name."""
    resident = {}
    name = None
    for line in Path(f"/proc/{pid}/smaps").read_text().splitlines():
        fields = line.split()
        if fields and not fields[0].endswith(":"):
            name = fields[5] if len(fields) > 5 else "[anonymous]"
        elif fields and fields[0] in ("Rss:", "Private_Dirty:"):
            kib = resident.setdefault(name, [0, 0])
            kib[fields[0] == "Private_Dirty:"] += int(fields[1])
    return sorted(resident.items(), key=lambda item: -item[1][0])


def print_breakdown(resident, top=24):
    print("      resident MB (of it written privately)")
    for name, (kib, dirty) in resident[:top]:
        if kib:
            print(f"      {kib / 1024:5.2f} ({dirty / 1024:4.2f})  "
                  f"{Path(name).name if name.startswith('/') else name}")
    tls = [Path(name).name for name, (kib, _) in resident
           if kib and any(part in name for part in ("libssl", "libcrypto", "/tls/"))]
    print(f"      TLS libraries resident: {', '.join(tls) if tls else 'none'}")


def print_above(files, base_files, base, top=14):
    """What one copy keeps resident beyond another program or run, by file."""
    def kib_by_name(entries):
        return {Path(name).name if name.startswith("/") else name: kib for name, (kib, _) in entries}
    floor = kib_by_name(base_files)
    above = sorted(((kib - floor.get(name, 0), name) for name, kib in kib_by_name(files).items()),
                   reverse=True)
    print(f"      resident MB above {base}:")
    for kib, name in above[:top]:
        if kib > 0:
            print(f"      {kib / 1024:5.2f}  {name}")


def thread_names(pid):
    names = []
    for task in Path(f"/proc/{pid}/task").iterdir():
        try:
            names.append((task / "comm").read_text().strip())
        except FileNotFoundError:
            pass
    return names


def switches(pid):
    """Context switches of each thread so far, by thread id."""
    counts = {}
    for task in Path(f"/proc/{pid}/task").iterdir():
        try:
            status = (task / "status").read_text().splitlines()
        except FileNotFoundError:
            continue
        counts[task.name] = sum(int(line.split()[1]) for line in status if line.startswith(
            ("voluntary_ctxt_switches", "nonvoluntary_ctxt_switches")))
    return counts


def wakeups(before, after):
    """Wake-ups between two counts: a thread that ended in between (an idle
    pool thread expiring) counts once, a thread that began counts in full."""
    return sum(count - before.get(tid, 0) for tid, count in after.items()) + \
        sum(1 for tid in before if tid not in after)


def idle_copy(command, desktop, seconds, ftp=None, interval=10):
    """Starts a copy, lets its first send finish, then counts over `seconds`.
    The desktop copy checks first one interval after its start: given the
    server, counting waits for that check's session (or the check that found
    nothing to send)."""
    sessions = len(ftp.connections) if ftp else 0
    process = subprocess.Popen(command, env=quiet_env(desktop), stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL)
    try:
        if ftp:
            deadline = time.monotonic() + interval + 5
            while len(ftp.connections) == sessions and time.monotonic() < deadline:
                time.sleep(0.1)
        time.sleep(3)
        before = switches(process.pid)
        time.sleep(seconds)
        after = switches(process.pid)
        memory = memory_kib(process.pid)
        memory["files"] = resident_by_file(process.pid)
        memory["threads"] = thread_names(process.pid)
        return memory, wakeups(before, after)
    finally:
        stop(process)


def system_calls(pid, seconds):
    """The system calls that the process and its threads complete over
    `seconds`, as strace -f shows them. A copy asleep in its event loop
    completes none: each completed call is a wake-up or follows one. The call
    it sleeps in when strace attaches only ends with a wake-up."""
    trace = Path(os.environ["RIVO_TEST_SCRATCH"]) / f"strace-{pid}.txt"
    tracer = subprocess.Popen(["strace", "-f", "-qq", "-tt", "-p", str(pid), "-o", str(trace)])
    time.sleep(seconds)
    tracer.send_signal(signal.SIGINT)
    tracer.wait()
    return [line.strip() for line in trace.read_text().splitlines()
            if " = " in line and "<unfinished ...>" not in line]


def print_system_calls(label, calls, seconds, top=8):
    names = collections.Counter(line.split()[2].split("(")[0].split("<")[0] for line in calls)
    print(f"  {label}: {len(calls)} system calls completed in {seconds} s"
          + (": " + ", ".join(f"{name} {count}" for name, count in names.most_common(top))
             if calls else ""))


def headless_path(rivo):
    return str(Path(rivo).parent / "rivo-headless")


def print_idle(label, memory, woken, seconds):
    print(f"  {label}: VmRSS {memory['VmRSS'] / 1024:.1f} MB "
          f"(anonymous {memory['RssAnon'] / 1024:.1f} MB, file {memory['RssFile'] / 1024:.1f} MB), "
          f"PSS {memory['Pss'] / 1024:.1f} MB, threads {memory['Threads']}, "
          f"wake-ups {woken} ({woken / (seconds / 10):.1f} per check)")


def bench(rivo, floor, memory_only):
    e2e.run("ip", "link", "set", "lo", "up")
    e2e.run("mount", "-t", "tmpfs", "tmpfs", "/run")
    link = e2e.PointToPointLink()
    link.up(ADDRESS, "192.0.2.254")

    rivo_set(rivo, "check=on", "interval=10", "reviews=main",
             "review.main.server=127.0.0.1:2121", "review.main.account=bench",
             "review.main.directory=.", "review.main.file=index.html")
    subprocess.run([rivo, "--set-password", "main"], input=b"bench\n", check=True,
                   env=quiet_env(False))

    print("start to first check (process start until the first upload's connection), ms:")
    for label, command, desktop in () if memory_only else (
            ("rivo-headless --headless", [headless_path(rivo), "--headless"], False),
            ("rivo --headless (via rivo)", [rivo, "--headless"], False),
            ("desktop rivo (offscreen), first tick", [rivo], True)):
        if desktop:
            # The desktop copy checks one interval after start: measure with
            # the shortest interval and take the interval off.
            rivo_set(rivo, "interval=10")
        times = start_to_first_check(command, desktop, starts=3 if desktop else STARTS)
        if times is None:
            print(f"  {label}: no check")
            continue
        if desktop:
            times = [t - 10000 for t in times]
        print(f"  {label} ({len(times)} starts): median {statistics.median(times):.1f}, "
              f"min {min(times):.1f}, max {max(times):.1f}")

    # Idle: a server that takes the upload, so the copy settles after it.
    rivo_set(rivo, "review.main.server=127.0.0.1:21", "review.main.account=rivo",
             "review.main.directory=alpha")
    subprocess.run([rivo, "--set-password", "main"], input=b"e2e-secret\n", check=True,
                   env=quiet_env(False))
    ftp = e2e.FtpServer(Path(os.environ["RIVO_TEST_SCRATCH"]) / "ftp")

    seconds = IDLE_SECONDS
    print(f"idle after the first upload, checks every 10 s, counted over {seconds} s:")
    rounds = [idle_copy([headless_path(rivo), "--headless"], False, seconds)
              for _ in range(ROUNDS)]
    rounds.sort(key=lambda idle: idle[0]["VmRSS"])
    print(f"  rivo --headless, VmRSS of {ROUNDS} starts: "
          + ", ".join(f"{memory['VmRSS'] / 1024:.1f}" for memory, _ in rounds) + " MB")
    memory, woken = rounds[ROUNDS // 2]
    headless_files = memory["files"]
    print_idle("rivo --headless, median start", memory, woken, seconds)
    print_breakdown(headless_files)
    # A server by name: Qt looks it up on a pool thread that ends after 30 s
    # idle, and asks the system proxy settings (libproxy) on a thread of its
    # own. Measured once the pool thread has ended.
    hosts = Path(os.environ["RIVO_TEST_SCRATCH"]) / "hosts"
    hosts.write_text(f"127.0.0.1 localhost\n127.0.0.1 {SERVER_NAME}\n")
    e2e.run("mount", "--bind", str(hosts), "/etc/hosts")
    rivo_set(rivo, f"review.main.server={SERVER_NAME}:21")
    sessions = len(ftp.connections)
    memory, woken = idle_copy([headless_path(rivo), "--headless"], False, NAMED_IDLE_SECONDS)
    print_idle(f"rivo --headless, server {SERVER_NAME} (from /etc/hosts), "
               f"{NAMED_IDLE_SECONDS + 3} s after start", memory, woken, NAMED_IDLE_SECONDS)
    print(f"      uploads: {len(ftp.connections) - sessions}, "
          f"threads: {', '.join(memory['threads'])}")
    print_above(memory["files"], headless_files, "the same copy with 127.0.0.1", top=8)
    rivo_set(rivo, "review.main.server=127.0.0.1:21")

    memory, woken = idle_copy([rivo], True, seconds, ftp)
    print_idle("desktop rivo (offscreen)", memory, woken, seconds)

    print(f"wake-ups of rivo --headless between checks, strace -f over {seconds} s "
          f"after the first upload:")
    process = subprocess.Popen([headless_path(rivo), "--headless"], env=quiet_env(False),
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        time.sleep(3)
        print_system_calls("dial-up source, check every 10 s (the checks included)",
                           system_calls(process.pid, seconds), seconds)
    finally:
        stop(process)
    # Instant detection: the address of a plain interface, reported by the
    # kernel the moment it changes; the periodic check is at five minutes.
    wan = e2e.PointToPointLink("wan0")
    wan.up("198.51.100.7/24")
    rivo_set(rivo, "interval=300", "source=interface", "source-interface=wan0")
    process = subprocess.Popen([headless_path(rivo), "--headless"], env=quiet_env(False),
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        time.sleep(3)
        print_system_calls("instant detection on (interface wan0), between checks",
                           system_calls(process.pid, seconds), seconds)
        wan.readdress("198.51.100.8/24")
        time.sleep(3)
        print_system_calls("the same after an address change and its upload",
                           system_calls(process.pid, seconds), seconds)
    finally:
        stop(process)
        wan.down()
    rivo_set(rivo, "interval=10", "source=dialup", "source-interface=")

    rivo_set(rivo, "check=off")
    memory, woken = idle_copy([headless_path(rivo), "--headless"], False, seconds)
    print(f"  rivo --headless with the check off: VmRSS {memory['VmRSS'] / 1024:.1f} MB, "
          f"wake-ups {woken} in {seconds} s")
    if floor:
        memory, _ = idle_copy([floor], False, 2)
        print(f"  Qt Core + Network floor (event loop and local socket only): "
              f"VmRSS {memory['VmRSS'] / 1024:.1f} MB, PSS {memory['Pss'] / 1024:.1f} MB")
        print_above(headless_files, memory["files"], "the floor program")
    link.down()
    del ftp


def main():
    memory_only = "--memory-only" in sys.argv
    paths = [argument for argument in sys.argv[1:] if argument != "--memory-only"]
    if len(paths) not in (1, 2):
        print(__doc__)
        return 2
    if os.environ.get("RIVO_E2E_INSIDE") != "1":
        e2e.enter_namespaces()
    bench(paths[0], paths[1] if len(paths) == 2 else None, memory_only)
    return 0


if __name__ == "__main__":
    sys.exit(main())
