#!/usr/bin/python3
"""A home router for the tests and benchmarks: the real miniupnpd in a network
namespace of its own, between the caller's network namespace (the home
network) and a provider's namespace, where a STUN stand-in tells the router
its public address.

    home network (caller)        router                    provider
    192.168.77.10 --veth-- 192.168.77.1  10.99.0.2 --veth-- 10.99.0.1 (STUN)

The router's own WAN address is private, as behind a provider's modem, so
miniupnpd learns its public address by STUN (stunreflector.py); it reports
that address over UPnP and sends it in its events. Needs root and leaves
nothing behind: the namespaces are held by child processes and go with them.

As a program (for the C++ tests), run in the home network's namespace:

    homerouter.py --public-address ADDRESS

prints "READY <http port>" once the router answers, or "SKIP <reason>" and
exits with 77 where the machine cannot give the set-up. It then reads
commands on stdin, answering "OK" to each once done:
    ADDRESS <a>   the provider hands out a new public address; the router is
                  told to look again (SIGUSR1, as after its line reconnects)
    RESTART <a> [<port>]
                  miniupnpd restarts (and forgets its event subscriptions),
                  the provider handing out <a> by then; on another HTTP port
                  when one is given
    LOG           miniupnpd's output so far goes to stderr
and tears everything down when stdin closes.
"""

import argparse
import os
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import time
from pathlib import Path

SKIP = 77
HOME_ADDRESS = "192.168.77.10"
ROUTER_LAN_ADDRESS = "192.168.77.1"
ROUTER_WAN_ADDRESS = "10.99.0.2"
PROVIDER_ADDRESS = "10.99.0.1"
HTTP_PORT = 5000
MINIUPNPD = "/usr/sbin/miniupnpd"
HERE = Path(__file__).resolve().parent

CONFIG = """\
ext_ifname=wan0
listening_ip=lan1
http_port={http_port}
ext_perform_stun=yes
ext_stun_host={provider}
ext_stun_port=3478
enable_natpmp=no
ipv6_disable=yes
uuid=6b1d2a48-0f7e-4a53-9a43-52a0b0a0f001
lease_file={scratch}/upnp.leases
allow 1024-65535 192.168.77.0/24 1024-65535
deny 0-65535 0.0.0.0/0 0-65535
"""


class Unavailable(Exception):
    """The machine cannot give the set-up; the reason says why."""


def why_unavailable():
    if os.geteuid() != 0:
        return "needs root for network namespaces"
    if not os.path.exists(MINIUPNPD):
        return "miniupnpd is not installed (scripts/install-deps)"
    for tool in ("ip", "unshare", "nsenter"):
        if shutil.which(tool) is None:
            return f"needs {tool}(8)"
    probe = subprocess.run(["unshare", "--net", "true"], capture_output=True)
    if probe.returncode != 0:
        return "cannot create network namespaces here: " + \
            probe.stderr.decode(errors="replace").strip()
    return None


def run(*command):
    subprocess.run(command, check=True, stdout=subprocess.DEVNULL)


class Namespace:
    """A network namespace held open by a sleeping child."""

    def __init__(self):
        self.holder = subprocess.Popen(["unshare", "--net", "sleep", "infinity"])
        # unshare(1) executes sleep in its own process once the namespace is made.
        own = os.readlink("/proc/self/ns/net")
        deadline = time.monotonic() + 5
        while os.readlink(f"/proc/{self.holder.pid}/ns/net") == own:
            if time.monotonic() > deadline:
                raise Unavailable("the namespace holder did not start")
            time.sleep(0.01)

    def command(self, *command):
        return ["nsenter", "--target", str(self.holder.pid), "--net", "--", *command]

    def run(self, *command):
        run(*self.command(*command))

    def close(self):
        self.holder.kill()
        self.holder.wait()


class HomeRouter:
    def __init__(self, public_address):
        reason = why_unavailable()
        if reason:
            raise Unavailable(reason)
        self.scratch = Path(tempfile.mkdtemp(prefix="rivo-router-"))
        self.address_file = self.scratch / "public-address"
        self.address_file.write_text(public_address + "\n", encoding="ascii")
        self.http_port = HTTP_PORT
        self._write_config()
        self.router = self.provider = self.stun = self.miniupnpd = self.log = None
        try:
            self.router = Namespace()
            self.provider = Namespace()
            self._wire()
            self.stun = subprocess.Popen(
                self.provider.command("/usr/bin/python3", str(HERE / "stunreflector.py"),
                                      "--bind", PROVIDER_ADDRESS, "--address-file",
                                      str(self.address_file)),
                stdout=subprocess.PIPE)
            self.stun.stdout.readline()
            self._start_miniupnpd()
        except BaseException:
            self.close()
            raise

    def _write_config(self):
        (self.scratch / "miniupnpd.conf").write_text(
            CONFIG.format(http_port=self.http_port, provider=PROVIDER_ADDRESS,
                          scratch=self.scratch),
            encoding="ascii")

    def _wire(self):
        run("ip", "link", "set", "lo", "up")
        run("ip", "link", "add", "home0", "type", "veth", "peer", "name", "lan1",
            "netns", str(self.router.holder.pid))
        run("ip", "addr", "add", HOME_ADDRESS + "/24", "dev", "home0")
        run("ip", "link", "set", "home0", "up")
        run("ip", "route", "add", "default", "via", ROUTER_LAN_ADDRESS)
        self.router.run("ip", "link", "add", "wan0", "type", "veth", "peer", "name", "wan1",
                        "netns", str(self.provider.holder.pid))
        for device, address in (("lan1", ROUTER_LAN_ADDRESS), ("wan0", ROUTER_WAN_ADDRESS)):
            self.router.run("ip", "addr", "add", address + "/24", "dev", device)
            self.router.run("ip", "link", "set", device, "up")
        self.router.run("ip", "link", "set", "lo", "up")
        self.router.run("ip", "route", "add", "default", "via", PROVIDER_ADDRESS)
        self.provider.run("ip", "addr", "add", PROVIDER_ADDRESS + "/24", "dev", "wan1")
        self.provider.run("ip", "link", "set", "wan1", "up")
        self.provider.run("ip", "link", "set", "lo", "up")

    def _start_miniupnpd(self):
        self.log = open(self.scratch / "miniupnpd.log", "ab")
        self.miniupnpd = subprocess.Popen(
            self.router.command(MINIUPNPD, "-d", "-f", str(self.scratch / "miniupnpd.conf"),
                                "-P", str(self.scratch / "miniupnpd.pid")),
            stdout=self.log, stderr=subprocess.STDOUT)
        deadline = time.monotonic() + 15
        while True:
            try:
                socket.create_connection((ROUTER_LAN_ADDRESS, self.http_port), timeout=1).close()
                return
            except OSError:
                if self.miniupnpd.poll() is not None or time.monotonic() > deadline:
                    raise RuntimeError("miniupnpd did not come up:\n" + self.log_text())
                time.sleep(0.05)

    def log_text(self):
        return (self.scratch / "miniupnpd.log").read_text(errors="replace")

    def set_public_address(self, address):
        """The provider hands out a new address and the router notices."""
        self.address_file.write_text(address + "\n", encoding="ascii")
        self.miniupnpd.send_signal(signal.SIGUSR1)

    def restart(self, public_address, http_port=HTTP_PORT):
        self._stop_miniupnpd()
        self.address_file.write_text(public_address + "\n", encoding="ascii")
        self.http_port = http_port
        self._write_config()
        self._start_miniupnpd()

    def _stop_miniupnpd(self):
        if self.miniupnpd and self.miniupnpd.poll() is None:
            self.miniupnpd.terminate()
            try:
                self.miniupnpd.wait(timeout=5)
            except subprocess.TimeoutExpired:
                self.miniupnpd.kill()
                self.miniupnpd.wait()
        self.miniupnpd = None
        if self.log:
            self.log.close()

    def close(self):
        self._stop_miniupnpd()
        # The kernel tears a namespace's links down some time after its last
        # process ends; the next router would find home0 still here.
        subprocess.run(["ip", "link", "del", "home0"], stderr=subprocess.DEVNULL)
        if self.stun:
            self.stun.kill()
            self.stun.wait()
        for namespace in (self.provider, self.router):
            if namespace:
                namespace.close()
        shutil.rmtree(self.scratch, ignore_errors=True)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--public-address", required=True)
    options = parser.parse_args()
    try:
        router = HomeRouter(options.public_address)
    except Unavailable as reason:
        print(f"SKIP {reason}", flush=True)
        return SKIP
    try:
        print(f"READY {HTTP_PORT}", flush=True)
        for line in sys.stdin:
            command, _, argument = line.strip().partition(" ")
            if command == "ADDRESS":
                router.set_public_address(argument)
            elif command == "RESTART":
                address, *port = argument.split()
                router.restart(address, *(int(p) for p in port))
            elif command == "LOG":
                sys.stderr.write(router.log_text())
                sys.stderr.flush()
            print("OK", flush=True)
    finally:
        router.close()
    return 0


if __name__ == "__main__":
    sys.exit(main())
