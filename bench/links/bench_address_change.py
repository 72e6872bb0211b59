#!/usr/bin/python3
"""How soon RIVO reacts to a new address on a watched network interface, on
the dial-up link or at the home router.

Runs the real rivo inside network and mount namespaces of its own, watching a
TUN interface "wan0" (with --dialup: the dial-up link, a point-to-point TUN
interface "ppp0"; with --router: the home router, the real miniupnpd in a
namespace of its own, tests/peers/homerouter.py) with the periodic check at its
longest (9 min 59 s), and an FTP server on 127.0.0.1. Each round gives the
interface a new address (the router: its provider hands out a new public
address and the router is told to look again, as after its line reconnects)
and measures the time from the change to the FTP server's first connection.
With --dns the review publishes a name instead, by a signed DNS update to a
BIND 9 on 127.0.0.1, and each round ends when dig sees the new address there
(polled as fast as dig runs). Prints the distribution.

Usage: bench_address_change.py <path to rivo> [rounds] [--dialup | --router] [--dns]
"""

import fcntl
import os
import shutil
import statistics
import struct
import subprocess
import sys
import tempfile
import threading
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[2] / "tests" / "peers"))

TUNSETIFF = 0x400454CA
IFF_TUN = 0x0001
IFF_NO_PI = 0x1000


def run(*cmd):
    subprocess.run(cmd, check=True, stdout=subprocess.DEVNULL)


def enter_namespaces():
    if os.geteuid() != 0 or not os.path.exists("/dev/net/tun") or shutil.which("unshare") is None:
        print("SKIP: needs root, /dev/net/tun and unshare(1)")
        sys.exit(0)
    env = dict(os.environ, RIVO_BENCH_INSIDE="1")
    result = subprocess.run(["unshare", "--net", "--mount", "--propagation", "private",
                             sys.executable, *sys.argv], env=env)
    sys.exit(result.returncode)


class FtpServer:
    """pyftpdlib on 127.0.0.1:21 that notes when each connection arrives."""

    def __init__(self, root):
        from pyftpdlib.authorizers import DummyAuthorizer
        from pyftpdlib.handlers import FTPHandler
        from pyftpdlib.servers import FTPServer
        import logging
        logging.getLogger("pyftpdlib").addHandler(logging.NullHandler())
        logging.getLogger("pyftpdlib").setLevel(logging.ERROR)
        self.connections = []
        self.root = Path(root)
        (self.root / "site").mkdir(parents=True)
        authorizer = DummyAuthorizer()
        authorizer.add_user("rivo", "bench-secret", str(self.root), perm="elradfmw")
        connections = self.connections

        class Handler(FTPHandler):
            def on_connect(self):
                connections.append(time.monotonic())

        Handler.authorizer = authorizer
        self.server = FTPServer(("127.0.0.1", 21), Handler)
        threading.Thread(target=self.server.serve_forever,
                         kwargs={"timeout": 0.05, "handle_exit": False}, daemon=True).start()

    def page(self):
        path = self.root / "site" / "index.html"
        return path.read_bytes() if path.exists() else b""


class NameServer:
    """BIND 9 on 127.0.0.1:53 with the zone home.test, which the key rivo-key
    may update."""

    def __init__(self, root):
        self.root = Path(root)
        self.root.mkdir(parents=True)
        key = subprocess.run(["tsig-keygen", "-a", "hmac-sha256", "rivo-key"], check=True,
                             capture_output=True, text=True).stdout
        self.secret = key.split('secret "')[1].split('"')[0]
        (self.root / "home.test.zone").write_text(
            "$TTL 300\n@ IN SOA ns.home.test. admin.home.test. 1 3600 600 86400 60\n"
            "@ IN NS ns.home.test.\nns IN A 127.0.0.1\n")
        (self.root / "named.conf").write_text(
            f'options {{ directory "{self.root}"; pid-file "{self.root}/named.pid";\n'
            '  listen-on port 53 { 127.0.0.1; }; listen-on-v6 { none; };\n'
            '  recursion no; dnssec-validation no; };\ncontrols { };\n' + key +
            'zone "home.test" { type primary; file "home.test.zone";\n'
            '  update-policy { grant rivo-key subdomain home.test. A AAAA; }; };\n')
        self.process = subprocess.Popen(["named", "-g", "-n", "1", "-c",
                                         str(self.root / "named.conf")],
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        if not wait_until(lambda: self.addresses("home.test", "SOA"), 15):
            raise RuntimeError("named did not answer")

    def addresses(self, name, kind="A"):
        result = subprocess.run(["dig", "@127.0.0.1", "+short", "+tries=1", "+time=1", name, kind],
                                capture_output=True, text=True)
        return result.stdout.split()

    def stop(self):
        self.process.terminate()
        self.process.wait(timeout=10)


def settings_text(mode, dns_secret=None):
    source = {"dialup": [], "router": ["dropAddressSource%7CItemIndex=2"],
              "interface": ["dropAddressSource%7CItemIndex=1", "dropInterface%7CText=wan0"]}[mode]
    name = [] if dns_secret is None else [
        "site\\Remote\\dropPublishMethod%7CItemIndex=1",
        "site\\Name\\editDnsServer%7CText=127.0.0.1",
        "site\\Name\\editDnsName%7CText=www.home.test",
        "site\\Name\\editDnsZone%7CText=home.test",
        "site\\Name\\editDnsKeyName%7CText=rivo-key",
        f"site\\Name\\editDnsSecret%7CText={dns_secret}",
    ]
    return "\n".join([
        "[User]", "editName%7CText=Bench", "editEmail%7CText=bench@example.org", "",
        "[Misc]", "cboxStartEnd%7CChecked=1", "cboxRAS%7CChecked=1",
        "tbarDurationMin%7CPosition=9", "tbarDurationSec%7CPosition=59", *source, "",
        "[Service]", "dropServerReview%7CItems%7CText=site\\r\\n",
        "site\\Remote\\editRemote%7CText=127.0.0.1", "site\\Remote\\editAccount%7CText=rivo",
        "site\\Remote\\editPassword%7CText=bench-secret",
        "site\\Remote\\editDirectory%7CText=site", "site\\Remote\\editFile%7CText=index.html",
        *name,
    ]) + "\n"


def wait_until(condition, seconds):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        if condition():
            return True
        time.sleep(0.005)
    return False


def main():
    if len(sys.argv) < 2:
        print(__doc__)
        return 2
    if os.environ.get("RIVO_BENCH_INSIDE") != "1":
        enter_namespaces()
    rivo = sys.argv[1]
    mode = "dialup" if "--dialup" in sys.argv else "router" if "--router" in sys.argv \
        else "interface"
    names = "--dns" in sys.argv
    numbers = [argument for argument in sys.argv[2:] if argument.isdigit()]
    rounds = int(numbers[0]) if numbers else 30
    link = {"dialup": "ppp0", "router": "the home router", "interface": "wan0"}[mode]
    router = None

    def give_address(address):
        if router:
            router.set_public_address(address)
            return
        run("ip", "addr", "flush", "dev", link)
        if mode == "dialup":
            run("ip", "addr", "add", address, "peer", "203.0.113.254", "dev", link)
        else:
            run("ip", "addr", "add", f"{address}/24", "dev", link)

    scratch = Path(tempfile.mkdtemp(prefix="rivo-bench-"))
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen", HOME=str(scratch / "home"))
    for name in ("CONFIG", "DATA", "STATE", "CACHE", "RUNTIME"):
        folder = scratch / name.lower()
        folder.mkdir(mode=0o700)
        env[f"XDG_{name}_HOME" if name != "RUNTIME" else "XDG_RUNTIME_DIR"] = str(folder)
    run("ip", "link", "set", "lo", "up")
    dns = NameServer(scratch / "dns") if names else None
    (scratch / "config" / "VEQ").mkdir()
    (scratch / "config" / "VEQ" / "RIVO.conf").write_text(
        settings_text(mode, dns.secret if dns else None), encoding="utf-8")
    ftp = FtpServer(scratch / "ftp")
    if dns:
        published = lambda address: dns.addresses("www.home.test") == [address]
    else:
        published = lambda address: address.encode() in ftp.page()
    if mode == "router":
        import homerouter
        try:
            router = homerouter.HomeRouter("192.0.2.1")
        except homerouter.Unavailable as reason:
            print(f"SKIP: {reason}")
            return 0
        # The headless copy checks at its start: the router is found and asked.
        rivo_process = subprocess.Popen([rivo, "--headless"], env=env,
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    else:
        rivo_process = subprocess.Popen([rivo], env=env, stdout=subprocess.DEVNULL,
                                        stderr=subprocess.DEVNULL)
        # The desktop copy's first check comes one interval after its start:
        # the link comes up after the start, as pppd brings it up, and is
        # reported.
        time.sleep(1)
        tun = os.open("/dev/net/tun", os.O_RDWR)
        fcntl.ioctl(tun, TUNSETIFF, struct.pack("16sH", link.encode(), IFF_TUN | IFF_NO_PI))
        run("ip", "link", "set", link, "up")
        give_address("192.0.2.1")
    delays = []
    try:
        if not wait_until(lambda: published("192.0.2.1"), 15):
            print("FAILED: no first publish")
            return 1
        for round_number in range(rounds):
            address = f"198.51.100.{10 + round_number}"
            time.sleep(0.3)  # let the previous session end
            seen = len(ftp.connections)
            changed_at = time.monotonic()
            give_address(address)
            if dns:
                if not wait_until(lambda: published(address), 10):
                    print(f"FAILED: {address} not published")
                    return 1
                delays.append((time.monotonic() - changed_at) * 1000)
                continue
            if not wait_until(lambda: len(ftp.connections) > seen, 10):
                print(f"FAILED: no connection after the change to {address}")
                return 1
            delays.append((ftp.connections[seen] - changed_at) * 1000)
            if not wait_until(lambda: address.encode() in ftp.page(), 10):
                print(f"FAILED: no page for {address}")
                return 1
    finally:
        rivo_process.terminate()
        rivo_process.wait(timeout=10)
        if router:
            router.close()
        if dns:
            dns.stop()
        shutil.rmtree(scratch, ignore_errors=True)

    delays.sort()
    quantile = lambda q: delays[min(len(delays) - 1, int(q * len(delays)))]
    seen_by = "the record at BIND as dig sees it" if dns else "first FTP connection"
    print(f"address change on {link} -> {seen_by}, {len(delays)} rounds, "
          f"periodic check 9 min 59 s:")
    print(f"  min {delays[0]:.0f} ms, median {statistics.median(delays):.0f} ms, "
          f"p90 {quantile(0.9):.0f} ms, max {delays[-1]:.0f} ms, "
          f"mean {statistics.mean(delays):.0f} ms")
    return 0


if __name__ == "__main__":
    sys.exit(main())
