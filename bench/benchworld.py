"""The world the benchmarks that run the real program share: namespaces of
their own, a fresh /tmp and /run/user, and a link with an address to publish."""

import fcntl
import os
import shutil
import struct
import subprocess
import sys
from pathlib import Path

TUNSETIFF = 0x400454CA
IFF_TUN = 0x0001
IFF_NO_PI = 0x1000
ADDRESS = "192.0.2.1"


def enter_namespaces(tools=()):
    """Runs this script again inside network and mount namespaces of its own,
    with RIVO_BENCH_INSIDE set; skips without root, /dev/net/tun or a tool."""
    missing = [tool for tool in ("unshare", *tools)
               if shutil.which(tool) is None and not Path(f"/usr/sbin/{tool}").exists()]
    if os.geteuid() != 0 or not os.path.exists("/dev/net/tun") or missing:
        print("SKIP: needs root, /dev/net/tun and " + ", ".join(missing or ["unshare(1)"]))
        sys.exit(0)
    env = dict(os.environ, RIVO_BENCH_INSIDE="1")
    result = subprocess.run(["unshare", "--net", "--mount", "--propagation", "private",
                             sys.executable, *sys.argv], env=env)
    sys.exit(result.returncode)


def private_folders():
    """Fresh /tmp and /run/user: the lock, the socket and the display are ours."""
    for folder in ("/tmp", "/run/user"):
        if os.path.isdir(folder):
            subprocess.run(["mount", "-t", "tmpfs", "-o", "mode=1777", "tmpfs", folder],
                           check=True)


def network():
    """The loopback, and a link whose address the copy publishes. The link
    lives as long as the returned descriptor is open."""
    subprocess.run(["ip", "link", "set", "lo", "up"], check=True)
    tun = os.open("/dev/net/tun", os.O_RDWR)
    fcntl.ioctl(tun, TUNSETIFF, struct.pack("16sH", b"wan0", IFF_TUN | IFF_NO_PI))
    subprocess.run(["ip", "link", "set", "wan0", "up"], check=True)
    subprocess.run(["ip", "addr", "add", f"{ADDRESS}/24", "dev", "wan0"], check=True)
    return tun
