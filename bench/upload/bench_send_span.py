#!/usr/bin/python3
"""A send to 64 reviews on one vsftpd, timed from outside: the real program
against lftp putting the same page 64 times in one session.

Each span is read from a capture on the loopback (tcpdump): from the
program's first SYN to the server to the last packet of its send. Both run
inside network and mount namespaces of their own, so nothing else of the
machine shares the capture. RIVO runs as the copy without a display, as the
desktop copy in a notification area of the benchmark's own (Xvfb and
trayhost) and as the desktop copy with its settings window shown; each asks
for the send through the copy's local socket. Every round sends once with
RIVO and once with lftp, in alternating order, so that a loaded machine
loads both alike. The CPU time is RIVO's own over its send (every thread,
from the kernel's run-time count) and lftp's over its whole run.

Usage: bench_send_span.py --rivo R --host H [--rounds N] [--reviews N] [--rows ROWS]
                          [--modes MODES] [--perf FOLDER]

ROWS is a comma-separated choice of headless, tray and window (default all),
MODES of active, passive and ftps (default all). --perf records every RIVO
send of the rounds with perf (call graphs) into FOLDER, one file per row,
mode and round, for `perf report -i`.
Needs root for the namespaces and vsftpd, tcpdump, lftp and Xvfb.
"""

import argparse
import os
import shutil
import signal
import socket
import statistics
import struct
import subprocess
import sys
import tempfile
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent.parent))
from benchworld import enter_namespaces, network, private_folders  # noqa: E402

FTP_PORT = 2121
MODES = {"active": ("active", "active", "none"), "passive": ("passive", "passive", "none"),
         "ftps": ("FTPS, passive", "passive", "tls")}


class Vsftpd:
    """Debian's vsftpd on 127.0.0.1 with an anonymous account that writes into
    www/, and explicit TLS for those who ask, with a certificate of its own."""

    def __init__(self, folder):
        folder = Path(folder)
        root, empty = folder / "root", folder / "empty"
        self.upload = root / "www"
        self.upload.mkdir(parents=True)
        empty.mkdir()
        os.chmod(folder, 0o755)
        os.chmod(root, 0o755)
        shutil.chown(self.upload, "ftp", "ftp")
        cert, key = folder / "cert.pem", folder / "key.pem"
        subprocess.run(["openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2",
                        "-subj", "/CN=localhost", "-keyout", str(key), "-out", str(cert)],
                       check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        digest = subprocess.run(["openssl", "x509", "-in", str(cert), "-noout", "-fingerprint",
                                 "-sha256"], check=True, capture_output=True, text=True).stdout
        self.fingerprint = digest.strip().split("=", 1)[1]
        config = folder / "vsftpd.conf"
        config.write_text("\n".join([
            "listen=YES", "listen_address=127.0.0.1", "listen_ipv6=NO", "background=NO",
            f"listen_port={FTP_PORT}", "anonymous_enable=YES", "local_enable=NO",
            "write_enable=YES", "anon_upload_enable=YES", "anon_other_write_enable=YES",
            "no_anon_password=YES", "anon_umask=022", "seccomp_sandbox=NO",
            f"anon_root={root}", f"secure_chroot_dir={empty}", "pasv_enable=YES",
            "port_enable=YES", "ssl_enable=YES", "allow_anon_ssl=YES", "require_ssl_reuse=YES",
            "force_anon_logins_ssl=NO", "force_anon_data_ssl=NO", f"rsa_cert_file={cert}",
            f"rsa_private_key_file={key}"]) + "\n")
        vsftpd = shutil.which("vsftpd") or "/usr/sbin/vsftpd"
        self.process = subprocess.Popen([vsftpd, str(config)])
        if not wait_until(lambda: self.answers(), 10):
            raise RuntimeError("vsftpd did not come up")

    @staticmethod
    def answers():
        try:
            with socket.create_connection(("127.0.0.1", FTP_PORT), timeout=1) as probe:
                return probe.recv(64).startswith(b"220")
        except OSError:
            return False

    def clear(self):
        for file in self.upload.iterdir():
            file.unlink()

    def whole_pages(self, prefix):
        return sum(1 for file in self.upload.iterdir()
                   if file.name.startswith(prefix) and file.stat().st_size > 0)

    def stop(self):
        self.process.terminate()
        self.process.wait(timeout=10)


def wait_until(condition, seconds):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        if condition():
            return True
        time.sleep(0.002)
    return False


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


class Capture:
    """tcpdump on the loopback of the namespace, into a file."""

    def __init__(self, path):
        self.path = path
        self.process = subprocess.Popen(
            ["tcpdump", "-i", "lo", "-n", "-s", "128", "-U", "--immediate-mode",
             "--time-stamp-precision=nano", "-w", str(path), "tcp"],
            stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        line = self.process.stderr.readline()
        if b"listening" not in line:
            raise RuntimeError(f"tcpdump: {line.decode(errors='replace')}")

    def stop(self):
        """Milliseconds from the first SYN to the server to the last packet."""
        time.sleep(0.05)  # the last ACK
        self.process.send_signal(signal.SIGINT)
        self.process.wait(timeout=10)
        return span_ms(self.path)


def span_ms(path):
    data = Path(path).read_bytes()
    magic, = struct.unpack("<I", data[:4])
    scale = 1e-9 if magic == 0xA1B23C4D else 1e-6
    link, = struct.unpack("<I", data[20:24])
    header = {1: 14, 113: 16, 276: 20, 0: 4}[link]
    first = last = None
    offset = 24
    while offset + 16 <= len(data):
        seconds, fraction, captured, _ = struct.unpack("<IIII", data[offset:offset + 16])
        packet = data[offset + 16:offset + 16 + captured]
        offset += 16 + captured
        at = seconds + fraction * scale
        ip = packet[header:]
        if len(ip) < 20 or ip[0] >> 4 != 4 or ip[9] != 6:
            continue
        tcp = ip[(ip[0] & 0x0F) * 4:]
        destination, = struct.unpack(">H", tcp[2:4])
        flags = tcp[13]
        if first is None and destination == FTP_PORT and flags & 0x02 and not flags & 0x10:
            first = at
        if first is not None:
            last = at
    if first is None:
        raise RuntimeError("no connection to the server in the capture")
    return (last - first) * 1000


def cpu_ns(pid):
    """Run time of every thread of a process so far (nanoseconds)."""
    total = 0
    for task in Path(f"/proc/{pid}/task").iterdir():
        try:
            total += int((task / "schedstat").read_text().split()[0])
        except (FileNotFoundError, ProcessLookupError):
            pass
    return total


def control_socket():
    runtime = Path(f"/run/user/{os.getuid()}")
    folder = runtime if runtime.is_dir() else Path(f"/tmp/RIVO-{os.getuid()}")
    return str(folder / "RIVO.socket")


def ask(path, request):
    with socket.socket(socket.AF_UNIX, socket.SOCK_STREAM) as client:
        client.connect(path)
        client.sendall(request + b"\n")
        answer = b""
        while chunk := client.recv(4096):
            answer += chunk
    return answer


class User:
    """A user of our own: HOME and XDG folders, a settings file with one
    review per page, all alike, on the benchmark's vsftpd."""

    def __init__(self, scratch, rivo, reviews, fingerprint, display):
        self.rivo = rivo
        self.reviews = reviews
        self.env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "LANG": "C.UTF-8",
                    "RIVO_LANG": "en", "HOME": str(scratch / "home")}
        (scratch / "home").mkdir(parents=True)
        for name in ("CONFIG", "DATA", "STATE", "CACHE", "RUNTIME"):
            folder = scratch / name.lower()
            folder.mkdir(mode=0o700)
            self.env[f"XDG_{name}_HOME" if name != "RUNTIME" else "XDG_RUNTIME_DIR"] = str(folder)
        self.display = display
        self.log = scratch / "state" / "VEQ" / "RIVO" / "rivo.log"
        names = [f"r{i}" for i in range(reviews)]
        assignments = ["name=Bench", "email=bench@example.org", "check=on", "interval=599",
                       "source=interface", "source-interface=wan0", "reviews=" + ",".join(names)]
        for i, name in enumerate(names):
            assignments += [f"review.{name}.server=127.0.0.1:{FTP_PORT}",
                            f"review.{name}.account=anonymous", f"review.{name}.directory=www",
                            f"review.{name}.file=rivo{i}.html",
                            f"review.{name}.certificate={fingerprint}"]
        self.set(*assignments)
        for name in names:
            subprocess.run([rivo, "--set-password", name], input="bench@\n", text=True,
                           env=self.env, check=True, stdout=subprocess.DEVNULL)

    def set(self, *assignments):
        subprocess.run([self.rivo, "--set", *assignments], env=self.env, check=True,
                       stdout=subprocess.DEVNULL)

    def mode(self, data_connection, encryption):
        self.set(*[f"review.r{i}.{key}={value}" for i in range(self.reviews)
                   for key, value in (("data-connection", data_connection),
                                      ("encryption", encryption))])

    def log_bytes(self):
        try:
            return self.log.read_bytes()
        except FileNotFoundError:
            return b""

    def mark(self):
        """Where the trace stands now, for sends_ended_since()."""
        try:
            status = self.log.stat()
            return status.st_ino, status.st_size
        except FileNotFoundError:
            return None, 0

    def sends_ended_since(self, mark):
        """The sessions that ended (221) in the trace since the mark, also
        when the log was rotated to rivo.log.1 meanwhile."""
        inode, offset = mark
        text = b""
        older = self.log.with_name(self.log.name + ".1")
        for path in (older, self.log):
            try:
                with open(path, "rb") as file:
                    same = os.fstat(file.fileno()).st_ino == inode
                    file.seek(offset if same else 0)
                    if same or path == self.log:
                        text += file.read()
            except FileNotFoundError:
                pass
        return text.count(b"< 221")

    def wait_quiet(self, seconds=0.5):
        """Until the trace has been still for a while: no send is running."""
        size, still_since = -1, time.monotonic()
        while time.monotonic() - still_since < seconds:
            now = len(self.log_bytes())
            if now != size:
                size, still_since = now, time.monotonic()
            time.sleep(0.02)


class Copy:
    """A running RIVO: the copy without a display, or the desktop copy in the
    benchmark's notification area, its window shown or not."""

    def __init__(self, user, row, host):
        self.user = user
        if row == "headless":
            since = user.mark()
            headless = Path(user.rivo).parent / "rivo-headless"
            self.process = subprocess.Popen([str(headless), "--headless"], env=user.env,
                                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            self.pid = self.process.pid
            # It checks at once and sends: that is the warm-up.
            if not wait_until(lambda: user.sends_ended_since(since) > 0, 60):
                raise RuntimeError("the copy without a display did not send at start")
        else:
            env = dict(user.env, DISPLAY=user.display, QT_QPA_PLATFORM="xcb")
            self.process = subprocess.Popen([host, user.rivo], env=env, stdin=subprocess.PIPE,
                                            stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                                            text=True)
            line = self.process.stdout.readline().split()
            if not line or line[0] != "mapped":
                raise RuntimeError(f"no tray icon ({' '.join(line)})")
            self.pid = int(line[2])
            if row == "window":
                self.process.stdin.write("click\n")
                self.process.stdin.flush()
                if not self.process.stdout.readline().startswith("window"):
                    raise RuntimeError("no window after a click")
        self.socket = control_socket()
        wait_until(lambda: os.path.exists(self.socket), 10)
        user.wait_quiet()

    def send(self, perf=None):
        """Asks for a send and waits for its end: RIVO's CPU in ms."""
        since = self.user.mark()
        recorder = None
        if perf:
            # Qt is built without frame pointers: the callers come from the stack.
            recorder = subprocess.Popen(["perf", "record", "-q", "--call-graph", "dwarf,16384",
                                         "-F", "2000", "-p",
                                         str(self.pid), "-o", str(perf)],
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            time.sleep(0.5)
        before = cpu_ns(self.pid)
        if ask(self.socket, b"start") != b"accepted\n":
            raise RuntimeError("the request for a send was refused")
        if not wait_until(lambda: self.user.sends_ended_since(since) > 0, 120):
            raise RuntimeError("the send did not end")
        time.sleep(0.1)  # the last steps after the session: tray, status, a frame
        cpu = (cpu_ns(self.pid) - before) / 1e6
        if recorder:
            recorder.send_signal(signal.SIGINT)
            recorder.wait(timeout=30)
        return cpu

    def stop(self):
        os.kill(self.pid, signal.SIGTERM)
        self.process.wait(timeout=20)


def lftp_send(page, reviews, data_connection, encryption):
    """lftp putting the page `reviews` times in one session: its CPU in ms."""
    script = ["set cmd:fail-exit yes", "set net:max-retries 1", "set net:timeout 20",
              f"set ftp:passive-mode {'off' if data_connection == 'active' else 'on'}"]
    if encryption == "tls":
        script += ["set ftp:ssl-force yes", "set ftp:ssl-protect-data yes",
                   "set ssl:verify-certificate no"]
    else:
        script += ["set ftp:ssl-allow no"]
    script += [f"open -u anonymous,bench@ ftp://127.0.0.1:{FTP_PORT}", "cd www"]
    script += [f"put {page} -o lftp{i}.html" for i in range(reviews)]
    process = subprocess.Popen(["lftp", "-c", "; ".join(script)], stdout=subprocess.DEVNULL,
                               stderr=subprocess.PIPE)
    _, status, usage = os.wait4(process.pid, 0)
    process.returncode = os.waitstatus_to_exitcode(status)
    if process.returncode != 0:
        raise RuntimeError("lftp failed: " + process.stderr.read().decode(errors="replace"))
    return (usage.ru_utime + usage.ru_stime) * 1000


def load():
    return Path("/proc/loadavg").read_text().split()[:3]


def bench(args):
    scratch = Path(tempfile.mkdtemp(prefix="rivo-span-"))
    tun = network()
    server = Vsftpd(scratch / "ftp")
    xvfb, display = start_display()
    host_pid = os.getpid()
    results = []
    loads = [load()]
    try:
        user = User(scratch / "user", args.rivo, args.reviews, server.fingerprint, display)
        rows = [row for row in ("headless", "tray", "window") if row in args.rows.split(",")]
        modes = [MODES[mode] for mode in args.modes.split(",")]
        for row in rows:
            for mode, data_connection, encryption in modes:
                if row != "headless" and encryption == "tls":
                    continue
                user.mode(data_connection, encryption)
                server.clear()
                copy = Copy(user, row, args.host)
                try:
                    if row != "headless":
                        copy.send()  # warm-up
                    user.wait_quiet()
                    page = scratch / "page.html"
                    shutil.copy(server.upload / "rivo0.html", page)
                    spans = {"rivo": [], "lftp": []}
                    cpus = {"rivo": [], "lftp": []}
                    for round_number in range(args.rounds):
                        order = ("rivo", "lftp") if round_number % 2 == 0 else ("lftp", "rivo")
                        for who in order:
                            server.clear()
                            capture = Capture(scratch / f"{who}.pcap")
                            if who == "rivo":
                                perf = None
                                if args.perf:
                                    name = f"{row}-{data_connection}-{encryption}-{round_number}"
                                    perf = Path(args.perf) / f"{name}.data"
                                cpu = copy.send(perf)
                            else:
                                cpu = lftp_send(page, args.reviews, data_connection, encryption)
                            spans[who].append(capture.stop())
                            cpus[who].append(cpu)
                            prefix = "rivo" if who == "rivo" else "lftp"
                            if server.whole_pages(prefix) != args.reviews:
                                raise RuntimeError(f"{who}: not every page arrived")
                        print(f"{row}, {mode}, round {round_number + 1}: "
                              f"RIVO {spans['rivo'][-1]:.1f} ms ({cpus['rivo'][-1]:.1f} ms CPU), "
                              f"lftp {spans['lftp'][-1]:.1f} ms ({cpus['lftp'][-1]:.1f} ms CPU)",
                              file=sys.stderr, flush=True)
                finally:
                    copy.stop()
                results.append((row, mode, spans, cpus))
        loads.append(load())
    finally:
        xvfb.terminate()
        server.stop()
        os.close(tun)
        if os.getpid() == host_pid:
            shutil.rmtree(scratch, ignore_errors=True)
    return results, loads


ROW_NAMES = {"headless": "copy without a display", "tray": "desktop copy in the tray",
             "window": "desktop copy, settings window shown"}


def print_table(results, loads, args):
    median = statistics.median
    print(f"Send of one page to {args.reviews} reviews on one vsftpd, from the first SYN to the "
          f"last packet, median of {args.rounds} interleaved rounds "
          f"(load average {' '.join(loads[0])} at the start, {' '.join(loads[-1])} at the end):")
    print()
    print("| send | RIVO | lftp, one session | ratio | RIVO CPU per review | "
          "lftp CPU per put | ratio |")
    print("|---|---:|---:|---:|---:|---:|---:|")
    for row, mode, spans, cpus in results:
        rivo, lftp = median(spans["rivo"]), median(spans["lftp"])
        rivo_cpu = median(cpus["rivo"]) / args.reviews
        lftp_cpu = median(cpus["lftp"]) / args.reviews
        print(f"| {mode}, {ROW_NAMES[row]} | {rivo:.0f} ms | {lftp:.0f} ms | {rivo / lftp:.2f} | "
              f"{rivo_cpu:.2f} ms | {lftp_cpu:.2f} ms | {rivo_cpu / lftp_cpu:.2f} |")


def main():
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--rivo", required=True)
    parser.add_argument("--host", required=True, help="the benchmark's tray host (trayhost)")
    parser.add_argument("--rounds", type=int, default=5)
    parser.add_argument("--reviews", type=int, default=64)
    parser.add_argument("--rows", default="headless,tray,window")
    parser.add_argument("--modes", default="active,passive,ftps")
    parser.add_argument("--perf")
    args = parser.parse_args()
    if os.environ.get("RIVO_BENCH_INSIDE") != "1":
        enter_namespaces(("tcpdump", "lftp", "vsftpd", "Xvfb", "openssl"))
    if args.perf:
        # The folder stays reachable through its descriptor when a private
        # /tmp is mounted over it.
        os.makedirs(args.perf, exist_ok=True)
        folder = os.open(args.perf, os.O_RDONLY | os.O_DIRECTORY)
        args.perf = f"/proc/{os.getpid()}/fd/{folder}"
    private_folders()
    results, loads = bench(args)
    print_table(results, loads, args)
    return 0


if __name__ == "__main__":
    sys.exit(main())
