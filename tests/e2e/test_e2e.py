#!/usr/bin/python3
"""RIVO end to end: the real executable, a real point-to-point interface and a
real FTP server, all inside network and mount namespaces of their own.

Usage: test_e2e.py <path to rivo>

Exit codes: 0 passed, 1 failed, 77 skipped (the machine cannot give us a
namespace or a TUN device).
"""

import contextlib
import fcntl
import os
import re
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import threading
import time
from pathlib import Path

SKIP = 77
TICK = 10  # seconds between connection checks in the prepared settings
FIRST_ADDRESS = "192.0.2.1"
SECOND_ADDRESS = "198.51.100.7"
REVIEWS = ["alpha", "beta"]


class StepFailed(Exception):
    pass


def skip(reason):
    print(f"SKIP: {reason}")
    sys.exit(SKIP)


def run(*cmd):
    subprocess.run(cmd, check=True, stdout=subprocess.DEVNULL)


# --- the namespace --------------------------------------------------------

def enter_namespaces():
    """Re-runs this script inside new network and mount namespaces."""
    if os.geteuid() != 0:
        skip("needs root for a network namespace and a TUN device")
    if not os.path.exists("/dev/net/tun"):
        skip("no /dev/net/tun on this machine")
    if shutil.which("unshare") is None or shutil.which("ip") is None:
        skip("needs unshare(1) and ip(8)")
    env = dict(os.environ, RIVO_E2E_INSIDE="1")
    probe = subprocess.run(["unshare", "--net", "--mount", "true"], capture_output=True)
    if probe.returncode != 0:
        skip("cannot create namespaces here: " + probe.stderr.decode(errors="replace").strip())
    result = subprocess.run(["unshare", "--net", "--mount", "--propagation", "private",
                             sys.executable, *sys.argv], env=env)
    sys.exit(result.returncode)


class PointToPointLink:
    """A TUN interface, ppp0 unless named otherwise: it counts as a live link
    while we hold it. Without a peer an address is the interface's own, as a
    DHCP client gives it."""

    TUNSETIFF = 0x400454CA
    IFF_TUN = 0x0001
    IFF_NO_PI = 0x1000

    def __init__(self, name="ppp0"):
        self.fd = None
        self.name = name

    def up(self, address=None, peer=None):
        self.fd = os.open("/dev/net/tun", os.O_RDWR)
        request = struct.pack("16sH", self.name.encode(), self.IFF_TUN | self.IFF_NO_PI)
        fcntl.ioctl(self.fd, self.TUNSETIFF, request)
        if address:
            self.add(address, peer)
        run("ip", "link", "set", self.name, "up")

    def add(self, address, peer=None):
        run("ip", "addr", "add", address, *(["peer", peer] if peer else []), "dev", self.name)

    def readdress(self, address, peer=None):
        run("ip", "addr", "flush", "dev", self.name)
        self.add(address, peer)

    def down(self):
        os.close(self.fd)
        self.fd = None
        deadline = time.monotonic() + 5
        # /sys still shows the host's interfaces after unshare; ask the
        # namespace itself.
        while subprocess.run(["ip", "link", "show", self.name],
                             capture_output=True).returncode == 0:
            if time.monotonic() > deadline:
                raise StepFailed(f"{self.name} did not go away")
            time.sleep(0.05)


# --- the FTP server -------------------------------------------------------

class FtpServer:
    def __init__(self, root):
        from pyftpdlib.authorizers import DummyAuthorizer
        from pyftpdlib.handlers import FTPHandler
        from pyftpdlib.servers import FTPServer
        import logging
        log = logging.getLogger("pyftpdlib")
        log.addHandler(logging.StreamHandler())
        log.setLevel(logging.WARNING)
        self.root = Path(root)
        for name in REVIEWS:
            (self.root / name).mkdir(parents=True)
        authorizer = DummyAuthorizer()
        authorizer.add_user("rivo", "e2e-secret", str(self.root), perm="elradfmw")
        self.connections = []  # when each control connection came, time.monotonic()
        connections = self.connections
        handler = type("Handler", (FTPHandler,), {
            "authorizer": authorizer, "permit_foreign_addresses": False,
            "on_connect": lambda handler: connections.append(time.monotonic())})
        self.server = FTPServer(("127.0.0.1", 21), handler)
        self.thread = threading.Thread(target=self.server.serve_forever,
                                       kwargs={"timeout": 0.2}, daemon=True)
        self.thread.start()

    def page(self, review):
        path = self.root / review / "index.html"
        return path.read_bytes() if path.exists() else None

    def pages(self):
        return {name: self.page(name) for name in REVIEWS}

    def clear(self):
        for name in REVIEWS:
            (self.root / name / "index.html").unlink(missing_ok=True)

    def describe(self):
        held = {name: (len(p) if p is not None else None) for name, p in self.pages().items()}
        return "server holds " + ", ".join(
            f"{name}/index.html: {'nothing' if size is None else f'{size} bytes'}"
            for name, size in held.items())


# --- RIVO ----------------------------------------------------------------

def settings_text(schedule=None, hang_up=False, interval=(0, TICK), interface=None,
                  router=False):
    """The settings file in the store's own format (QSettings, INI): a review's
    sections are levels below "Service". An interface named, or the home
    router, is the address source instead of the dial-up link."""
    lines = ["[User]", "editName%7CText=E2E", "editEmail%7CText=e2e@example.org", "",
             "[Misc]",
             "cboxForward%7CChecked=0",
             "cboxStartEnd%7CChecked=1",
             f"cboxRASDisconnect%7CChecked={1 if hang_up else 0}",
             "cboxRAS%7CChecked=1",
             f"cboxTimeSchedule%7CChecked={1 if schedule else 0}",
             f"tbarDurationMin%7CPosition={interval[0]}",
             f"tbarDurationSec%7CPosition={interval[1]}"]
    if interface:
        lines += ["dropAddressSource%7CItemIndex=1", f"dropInterface%7CText={interface}"]
    if router:
        lines += ["dropAddressSource%7CItemIndex=2"]
    if schedule:
        lines += [f"sedtTimeSchedule_End_H%7CValue={schedule[0]}",
                  f"sedtTimeSchedule_End_M%7CValue={schedule[1]}"]
    lines += ["", "[Service]",
              "dropServerReview%7CItems%7CText=" + "".join(n + "\\r\\n" for n in REVIEWS)]
    for name in REVIEWS:
        remote = f"{name}\\Remote\\"
        lines += [f"{remote}editRemote%7CText=127.0.0.1",
                  f"{remote}editAccount%7CText=rivo",
                  f"{remote}editPassword%7CText=e2e-secret",
                  f"{remote}editDirectory%7CText={name}",
                  f"{remote}editFile%7CText=index.html"]
    return "\n".join(lines) + "\n"


def write_settings(**kwargs):
    config = Path(os.environ["XDG_CONFIG_HOME"]) / "VEQ"
    config.mkdir(parents=True, exist_ok=True)
    (config / "RIVO.conf").write_text(settings_text(**kwargs), encoding="utf-8")


def transfer_file():
    return Path(os.environ["XDG_DATA_HOME"]) / "VEQ" / "RIVO" / "RIVO_TRANSFER.html"


RIVO_LOG = Path(os.environ.get("RIVO_TEST_SCRATCH", tempfile.gettempdir())) / "rivo-output.log"


def start_rivo(rivo, *args):
    """Starts rivo; what it prints goes to a log file shown when a step fails."""
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen")
    with RIVO_LOG.open("ab") as log:
        return subprocess.Popen([rivo, *args], env=env, stdout=log, stderr=subprocess.STDOUT)


def stop_rivo(process):
    if process.poll() is None:
        process.terminate()
        process.wait(timeout=10)


def wait_until(condition, seconds):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        if condition():
            return True
        time.sleep(0.1)
    return condition()


def expect_uploads(step, ftp, address, marker, seconds=TICK + 8, binary=False):
    """Both reviews receive the page (forwarding to the address, if given), and it is the page that
    RIVO built (every review here has the same page options). A review stored
    without a transfer mode sends no TYPE command, so the server stores the
    page in ASCII mode with its own line ends: the built page's CR LF arrive as
    LF, every other byte as sent. A binary review's page arrives byte for byte."""
    if not wait_until(lambda: all(p is not None for p in ftp.pages().values()), seconds):
        raise StepFailed(f"{step}: no upload to both reviews within {seconds} s; {ftp.describe()}")
    time.sleep(0.5)  # let the last upload finish writing
    pages = ftp.pages()
    built = transfer_file().read_bytes()
    if not binary:
        built = built.replace(b"\r\n", b"\n")
    for name, page in pages.items():
        if page != built:
            raise StepFailed(f"{step}: {name}/index.html differs from the page RIVO built "
                             f"({len(page)} against {len(built)} bytes)")
        if address and f"URL=http://{address}/".encode() not in page:
            raise StepFailed(f"{step}: {name}/index.html does not forward to {address}")
        if marker not in page:
            raise StepFailed(f"{step}: {name}/index.html is not the expected page ({marker!r} missing)")


def expect_no_upload(step, ftp, seconds):
    if wait_until(lambda: any(p is not None for p in ftp.pages().values()), seconds):
        raise StepFailed(f"{step}: an upload happened; {ftp.describe()}")


START_MARKER = b'CONTENT="0;URL='
END_MARKER = b'<META HTTP-EQUIV="refresh" CONTENT="60">'


def scenario(rivo):
    run("ip", "link", "set", "lo", "up")
    run("mount", "-t", "tmpfs", "tmpfs", "/run")
    ftp_root = tempfile.mkdtemp(prefix="ftp-", dir=os.environ.get("RIVO_TEST_SCRATCH"))
    ftp = FtpServer(ftp_root)
    link = PointToPointLink()
    link.up(FIRST_ADDRESS, "192.0.2.254")

    write_settings()
    first = start_rivo(rivo)
    try:
        # The link is up when RIVO starts: it checks at once and sends, well
        # before the first tick.
        expect_uploads("1 (at start)", ftp, FIRST_ADDRESS, START_MARKER, seconds=TICK - 3)
        if first.poll() is not None:
            raise StepFailed(f"1: rivo ended at start with code {first.returncode}")
        ftp.clear()

        link.readdress(SECOND_ADDRESS, "198.51.100.254")
        expect_uploads("2 (new address)", ftp, SECOND_ADDRESS, START_MARKER, seconds=2 * TICK + 5)
        ftp.clear()

        link.down()
        time.sleep(TICK + 2)  # at least one check sees no link
        link.up(SECOND_ADDRESS, "198.51.100.254")
        expect_no_upload("3 (same address again)", ftp, 2 * TICK + 2)

        second = start_rivo(rivo)
        try:
            code = second.wait(timeout=15)
        except subprocess.TimeoutExpired:
            second.kill()
            raise StepFailed("5: a second rivo kept running")
        if code != 1:
            raise StepFailed(f"5: a second rivo ended with code {code}, not 1")
        if first.poll() is not None:
            raise StepFailed("5: the second start ended the first instance")
    finally:
        stop_rivo(first)

    # Step 4: the end message at the scheduled time, then the hang-up. The
    # check at start or the first tick, one interval later, finds it due;
    # schedule it for the tick's minute, starting only when the tick cannot
    # slip into a neighbouring minute.
    while not 5 <= time.localtime(time.time() + TICK).tm_sec <= 45:
        time.sleep(0.5)
    due = time.localtime(time.time() + TICK)
    write_settings(schedule=(due.tm_hour, due.tm_min), hang_up=True)
    pppd = subprocess.Popen(["sleep", "600"], stdout=subprocess.DEVNULL,
                            stderr=subprocess.DEVNULL)
    Path("/run/ppp0.pid").write_text(f"{pppd.pid}\n")
    ftp.clear()
    scheduled = start_rivo(rivo)
    try:
        # The check at start may send the start page first, the address being
        # new to this copy; the end page follows once its time is due.
        wait_until(lambda: all(p is not None and END_MARKER in p for p in ftp.pages().values()),
                   TICK + 8)
        expect_uploads("4 (scheduled end message)", ftp, None, END_MARKER)
        try:
            pppd.wait(timeout=10)
        except subprocess.TimeoutExpired:
            pppd.kill()
            raise StepFailed("4: the pppd stand-in was not hung up")
        if pppd.returncode != -signal.SIGTERM:
            raise StepFailed(f"4: the pppd stand-in ended with {pppd.returncode}, not SIGTERM")
    finally:
        stop_rivo(scheduled)
        if pppd.poll() is None:
            pppd.kill()

    write_settings()
    ftp.clear()
    requested = start_rivo(rivo, "/et")
    try:
        expect_uploads("6 (rivo /et)", ftp, None, END_MARKER)
    finally:
        stop_rivo(requested)

    headless_scenario(rivo, ftp, link)
    ftps_scenario(rivo, link)
    link.down()
    interface_scenario(rivo, ftp)
    dialup_instant_scenario(rivo, ftp)
    router_scenario(rivo, ftp)


# --- a line without dial-up ------------------------------------------------

INSTANT = 1.0  # seconds from an address change to the first FTP connection


def expect_connection_soon(step, ftp, connections_before, changed_at):
    if not wait_until(lambda: len(ftp.connections) > connections_before, 5):
        raise StepFailed(f"{step}: no FTP connection within 5 s of the change")
    took = ftp.connections[connections_before] - changed_at
    if took > INSTANT:
        raise StepFailed(f"{step}: the first FTP connection came {took:.2f} s after the change")


def interface_scenario(rivo, ftp):
    """A server on a DHCP or router line: the address of a plain interface,
    published the moment it changes although the periodic check waits ten
    minutes."""
    wan = PointToPointLink("wan0")
    wan.up()
    write_settings(interval=(9, 59), interface="wan0")
    ftp.clear()
    process = start_rivo(rivo)
    try:
        expect_no_upload("I1 (interface without an address)", ftp, 3)
        for step, address in (("I2 (address given)", FIRST_ADDRESS),
                              ("I3 (new address)", SECOND_ADDRESS)):
            before = len(ftp.connections)
            changed_at = time.monotonic()
            wan.readdress(address + "/24")
            expect_connection_soon(step, ftp, before, changed_at)
            expect_uploads(step, ftp, address, START_MARKER, seconds=5)
            ftp.clear()
        # The same address again after the link went down and up: nothing new.
        run("ip", "link", "set", "wan0", "down")
        time.sleep(0.5)
        run("ip", "link", "set", "wan0", "up")
        expect_no_upload("I4 (same address after the link came back)", ftp, 2)
    finally:
        stop_rivo(process)
        wan.down()


def dialup_instant_scenario(rivo, ftp):
    """The dial-up link published the moment pppd brings it up or IPCP gives
    it another address, although the periodic check waits ten minutes."""
    write_settings(interval=(9, 59))
    ftp.clear()
    process = start_rivo(rivo)
    link = PointToPointLink()
    try:
        expect_no_upload("D1 (no link at start)", ftp, 2)
        before = len(ftp.connections)
        changed_at = time.monotonic()
        link.up(FIRST_ADDRESS, "192.0.2.254")
        expect_connection_soon("D2 (link up)", ftp, before, changed_at)
        expect_uploads("D2 (link up)", ftp, FIRST_ADDRESS, START_MARKER, seconds=5)
        ftp.clear()

        before = len(ftp.connections)
        changed_at = time.monotonic()
        link.readdress(SECOND_ADDRESS, "198.51.100.254")
        expect_connection_soon("D3 (new address)", ftp, before, changed_at)
        expect_uploads("D3 (new address)", ftp, SECOND_ADDRESS, START_MARKER, seconds=5)
        ftp.clear()

        # A point-to-point link of another kind is no dial-up link.
        tunnel = PointToPointLink("tun0")
        tunnel.up("203.0.113.5", "203.0.113.254")
        expect_no_upload("D4 (another kind of link)", ftp, 2)
        tunnel.down()
    finally:
        stop_rivo(process)
        link.down()


def router_scenario(rivo, ftp):
    """A server behind a home router: the real miniupnpd, whose public
    address is published the moment the router reports it, although the
    periodic check waits ten minutes."""
    sys.path.insert(0, str(Path(__file__).resolve().parents[1] / "peers"))
    import homerouter
    try:
        router = homerouter.HomeRouter("203.0.113.7")
    except homerouter.Unavailable as reason:
        print(f"router steps skipped: {reason}")
        return
    write_settings(interval=(9, 59), router=True)
    ftp.clear()
    try:
        # The copy without a display checks at its start: the router is
        # searched for and asked then.
        with headless_copy(rivo):
            expect_uploads("R1 (router found)", ftp, "203.0.113.7", START_MARKER, seconds=15)
            expect_status("R2 (router events)", rivo, lambda status: "すぐに通知" in status,
                          "changes reported at once")
            ftp.clear()
            before = len(ftp.connections)
            router.set_public_address("203.0.113.8")
            if not wait_until(lambda: len(ftp.connections) > before, 5):
                raise StepFailed("R3 (new public address): no FTP connection within 5 s of "
                                 "the router's event\nminiupnpd printed:\n"
                                 + router.log_text()[-2000:])
            expect_uploads("R3 (new public address)", ftp, "203.0.113.8", START_MARKER,
                           seconds=5)
    finally:
        router.close()


# --- the copy without a display --------------------------------------------

HEADLESS_LOG = Path(os.environ.get("RIVO_TEST_SCRATCH", tempfile.gettempdir())) / "rivo-headless.log"


def no_display_env():
    env = dict(os.environ)
    for name in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"):
        env.pop(name, None)
    return env


def rivo_command(rivo, *args, stdin=None):
    """Runs one rivo command to its end, as a user at a shell without a display."""
    return subprocess.run([rivo, *args], env=no_display_env(), input=stdin, capture_output=True,
                          timeout=20)


def expect_command(step, result, code=0):
    if result.returncode != code:
        raise StepFailed(f"{step}: exit code {result.returncode}, not {code}; "
                         f"stderr: {result.stderr.decode(errors='replace')!r}")


def status_of(rivo):
    result = rivo_command(rivo, "--status")
    expect_command("status", result)
    return result.stdout.decode()


def expect_status(step, rivo, condition, what, seconds=5):
    if not wait_until(lambda: condition(status_of(rivo)), seconds):
        raise StepFailed(f"{step}: rivo --status never showed {what}; it showed:\n{status_of(rivo)}")


class StallingFtpServer:
    """Greets, then never answers: a send to it stays in progress."""

    def __init__(self, port):
        import socket
        self.listener = socket.create_server(("127.0.0.1", port))
        self.clients = []
        threading.Thread(target=self.serve, daemon=True).start()

    def serve(self):
        while True:
            try:
                client, _ = self.listener.accept()
            except OSError:
                return
            client.sendall(b"220 slow server\r\n")
            self.clients.append(client)


def configure_headless(rivo, reviews):
    config = Path(os.environ["XDG_CONFIG_HOME"]) / "VEQ" / "RIVO.conf"
    config.unlink(missing_ok=True)
    assignments = ["name=E2E", "email=e2e@example.org", "check=on", f"interval={TICK}",
                   "reviews=" + ",".join(reviews)]
    for name in reviews:
        assignments += [f"review.{name}.server=127.0.0.1", f"review.{name}.account=rivo",
                        f"review.{name}.directory={name}", f"review.{name}.file=index.html"]
    expect_command("H0 (--set)", rivo_command(rivo, "--set", *assignments))
    for name in reviews:
        expect_command("H0 (--set-password)",
                       rivo_command(rivo, "--set-password", name, stdin=b"e2e-secret\n"))
    if b"e2e-secret" in config.read_bytes():
        raise StepFailed("H0: the password stands in the settings file in the clear")
    refused = rivo_command(rivo, "--set", "check=maybe", "name=changed")
    expect_command("H0 (a bad value is refused)", refused, code=1)
    if b"name=E2E" not in rivo_command(rivo, "--show-settings").stdout:
        raise StepFailed("H0: a refused --set wrote its good half")


@contextlib.contextmanager
def headless_copy(rivo):
    """rivo --headless without a display, its trace in HEADLESS_LOG; a step
    that fails inside shows the end of that trace, and the copy is ended."""
    with HEADLESS_LOG.open("wb") as log:
        headless = subprocess.Popen([rivo, "--headless"], env=no_display_env(),
                                    stdout=subprocess.DEVNULL, stderr=log)
    try:
        yield headless
    except StepFailed as failure:
        raise StepFailed(f"{failure}\nrivo --headless printed:\n"
                         + HEADLESS_LOG.read_text(errors="replace")[-3000:])
    finally:
        if headless.poll() is None:
            headless.kill()
            headless.wait()


def headless_scenario(rivo, ftp, link):
    """The copy without a display: set up by --set, run as a service would be."""
    configure_headless(rivo, REVIEWS)
    ftp.clear()
    link.readdress(FIRST_ADDRESS, "192.0.2.254")
    with headless_copy(rivo) as headless:
        run_headless_steps(rivo, ftp, link, headless)


def instance_files():
    """The lock and socket: in the user's own /run/user folder, else in the
    private per-uid folder under /tmp."""
    uid = os.getuid()
    runtime = Path(f"/run/user/{uid}")
    folder = runtime if runtime.is_dir() else Path(f"/tmp/RIVO-{uid}")
    return [folder / "RIVO.lock", folder / "RIVO.socket"]


def run_headless_steps(rivo, ftp, link, headless):
    # The copy without a window checks at once instead of one interval later.
    # Its reviews, made by --set as the window makes them, send binary.
    expect_uploads("H1 (headless: first upload)", ftp, FIRST_ADDRESS, START_MARKER, seconds=8,
                   binary=True)
    ftp.clear()
    # Nothing here is encrypted: the TLS library stays out of the copy.
    mapped = Path(f"/proc/{headless.pid}/maps").read_text()
    if "libssl" in mapped or "libcrypto" in mapped:
        raise StepFailed("H1: a copy that never encrypts has the TLS library loaded")
    if not all(p.exists() for p in instance_files()):
        raise StepFailed(f"H1: the running copy has no lock and socket in {instance_files()}")
    second = rivo_command(rivo)
    expect_command("H1 (a desktop start beside it)", second, code=1)
    if "ヘッドレス" not in second.stderr.decode() or second.stderr.decode().count("\n") != 1:
        raise StepFailed(f"H1: the refused start did not name the headless copy: {second.stderr!r}")

    link.readdress(SECOND_ADDRESS, "198.51.100.254")
    expect_uploads("H2 (headless: new address)", ftp, SECOND_ADDRESS, START_MARKER,
                   seconds=TICK + 5, binary=True)
    ftp.clear()

    expect_command("H3 (rivo /et through the socket)", rivo_command(rivo, "/et"))
    expect_uploads("H3 (headless: end page)", ftp, None, END_MARKER, seconds=5, binary=True)
    ftp.clear()

    expect_status("H4 (status)", rivo,
                  lambda text: "ヘッドレス" in text and f"アドレス: {SECOND_ADDRESS}" in text
                  and "取得元: ダイヤルアップ" in text and "次の再送: なし" in text
                  and all(f"レビュー「{name}」: 最後の成功 20" in text for name in REVIEWS),
                  "the address, its source and a success of every review")

    # A new review put into the file behind the watcher's back (a bind mount
    # over it changes no file) is taken up by SIGHUP alone.
    (ftp.root / "gamma").mkdir()
    config = Path(os.environ["XDG_CONFIG_HOME"]) / "VEQ" / "RIVO.conf"
    edited = Path(os.environ["RIVO_TEST_SCRATCH"]) / "RIVO-with-gamma.conf"
    lines = config.read_text().splitlines()
    index = next(i for i, line in enumerate(lines) if line.startswith("dropServerReview"))
    lines[index] = "dropServerReview%7CItems%7CText=" + "".join(
        n + "\\r\\n" for n in REVIEWS + ["gamma"])
    lines[index + 1:index + 1] = [
        "gamma\\Remote\\editRemote%7CText=127.0.0.1",
        "gamma\\Remote\\editAccount%7CText=rivo",
        "gamma\\Remote\\editPassword%7CText=e2e-secret",
        "gamma\\Remote\\editDirectory%7CText=gamma",
        "gamma\\Remote\\editFile%7CText=index.html"]
    edited.write_text("\n".join(lines) + "\n")
    run("mount", "--bind", str(edited), str(config))
    try:
        time.sleep(1.5)
        if "gamma" in status_of(rivo):
            raise StepFailed("H5: the new review was taken up before SIGHUP")
        headless.send_signal(signal.SIGHUP)
        expect_status("H5 (SIGHUP)", rivo, lambda text: "レビュー「gamma」" in text, "the new review")
        expect_command("H5 (rivo /st after the reload)", rivo_command(rivo, "/st"))
        if not wait_until(lambda: ftp.page("gamma") is not None, 8):
            raise StepFailed("H5: the new review got no page")
    finally:
        subprocess.run(["umount", str(config)], capture_output=True)

    terminate_mid_send(rivo, headless, config)


def terminate_mid_send(rivo, headless, config):
    """SIGTERM while a review waits for its server: the send is given up, the
    transfer file and the settings stay whole, the lock and the socket go."""
    stalling = StallingFtpServer(2121)
    expect_command("H6 (--set)", rivo_command(rivo, "--set", "review.alpha.server=127.0.0.1:2121"))
    settings_before = config.read_bytes()
    time.sleep(1.5)  # the file watcher's reload
    expect_command("H6 (rivo /st)", rivo_command(rivo, "/st"))
    expect_status("H6 (sending)", rivo, lambda text: "転送中（alpha）" in text, "a running send")
    headless.send_signal(signal.SIGTERM)
    try:
        code = headless.wait(timeout=5)
    except subprocess.TimeoutExpired:
        raise StepFailed("H6: rivo --headless did not end within 5 s of SIGTERM")
    if code != 0:
        raise StepFailed(f"H6: rivo --headless ended with code {code} after SIGTERM")
    page = transfer_file().read_bytes()
    if not page.rstrip().upper().endswith(b"</HTML>"):
        raise StepFailed("H6: the transfer file is not a whole page")
    if config.read_bytes() != settings_before:
        raise StepFailed("H6: the settings file changed")
    left = [str(p) for p in instance_files() if p.exists()]
    if left:
        raise StepFailed(f"H6: left behind: {left}")
    log = HEADLESS_LOG.read_text(errors="replace")
    if "e2e-secret" in log or "PASS ******" not in log:
        raise StepFailed("H6: the trace does not mask the password")
    if rivo_command(rivo, "--status").returncode != 1:
        raise StepFailed("H6: rivo --status does not end with 1 when no copy runs")
    stalling.listener.close()
    expect_trace_in_log_file(log)


def expect_trace_in_log_file(trace):
    """The log file holds every line of the headless copy's trace, each after
    its local time, only for its owner to read."""
    log_file = Path(os.environ["XDG_STATE_HOME"]) / "VEQ" / "RIVO" / "rivo.log"
    if not log_file.exists():
        raise StepFailed(f"H7: no log file at {log_file}")
    if log_file.stat().st_mode & 0o077:
        raise StepFailed(f"H7: the log file is open to others ({oct(log_file.stat().st_mode)})")
    stamp = re.compile(r"^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d ")
    logged = log_file.read_text(errors="replace").splitlines()
    if not all(stamp.match(line) for line in logged):
        raise StepFailed("H7: a log line has no time in front")
    logged = {line[20:] for line in logged}
    start = trace.index("をヘッドレスで開始しました")
    missing = [line for line in trace[trace.rfind("\n", 0, start) + 1:].splitlines()
               if line not in logged]
    if missing:
        raise StepFailed(f"H7: trace lines missing from the log file: {missing[:5]}")


# --- a web space that speaks only FTPS ---------------------------------------

FTPS_PORT = 2990
FTPS_PASSWORD = "ftps-secret"
FINGERPRINT = re.compile(r"\b[0-9A-F]{2}(?::[0-9A-F]{2}){31}\b")


class TlsOnlyFtpServer:
    """vsftpd on 127.0.0.1 that logs in and sends data only over explicit TLS
    (AUTH TLS, the data connection resuming the control connection's
    session), with a certificate of its own that no authority signed, as many
    home and hosted servers have. The anonymous account asks for a password
    and takes any."""

    def __init__(self):
        self.dir = Path(tempfile.mkdtemp(prefix="vsftpd-", dir=os.environ.get("RIVO_TEST_SCRATCH")))
        os.chmod(self.dir, 0o755)
        self.root = self.dir / "root"
        self.upload = self.root / "www"
        (self.dir / "empty").mkdir()
        self.upload.mkdir(parents=True)
        os.chmod(self.root, 0o755)
        import pwd
        ftp = pwd.getpwnam("ftp")
        os.chown(self.upload, ftp.pw_uid, ftp.pw_gid)
        self.log = self.dir / "vsftpd.log"
        self.process = None

    def start(self):
        """Starts with a certificate and key made afresh: a restart shows the
        client another certificate."""
        self.stop()
        certificate, key = self.dir / "cert.pem", self.dir / "key.pem"
        subprocess.run(["openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2",
                        "-subj", "/CN=localhost", "-keyout", str(key), "-out", str(certificate)],
                       check=True, capture_output=True)
        shown = subprocess.run(["openssl", "x509", "-in", str(certificate), "-noout",
                                "-fingerprint", "-sha256"], check=True, capture_output=True,
                               text=True).stdout
        self.fingerprint = FINGERPRINT.search(shown).group(0)
        config = self.dir / "vsftpd.conf"
        config.write_text("\n".join([
            "listen=YES", "listen_address=127.0.0.1", "listen_ipv6=NO", "background=NO",
            f"listen_port={FTPS_PORT}", "anonymous_enable=YES", "local_enable=NO",
            "no_anon_password=NO", "write_enable=YES", "anon_upload_enable=YES",
            "anon_other_write_enable=YES", "anon_umask=022", "seccomp_sandbox=NO",
            "xferlog_enable=YES", "xferlog_std_format=NO", f"vsftpd_log_file={self.log}",
            f"anon_root={self.root}", f"secure_chroot_dir={self.dir / 'empty'}",
            "pasv_enable=YES", "ssl_enable=YES", "allow_anon_ssl=YES",
            "force_anon_logins_ssl=YES", "force_anon_data_ssl=YES", "require_ssl_reuse=YES",
            f"rsa_cert_file={certificate}", f"rsa_private_key_file={key}"]) + "\n")
        self.process = subprocess.Popen(["/usr/sbin/vsftpd", str(config)],
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        import socket
        deadline = time.monotonic() + 10
        while True:
            try:
                with socket.create_connection(("127.0.0.1", FTPS_PORT), timeout=1) as probe:
                    if probe.recv(64).startswith(b"220"):
                        return
            except OSError:
                pass
            if time.monotonic() > deadline or self.process.poll() is not None:
                raise StepFailed("vsftpd did not come up")
            time.sleep(0.05)

    def stop(self):
        if self.process and self.process.poll() is None:
            self.process.terminate()
            self.process.wait(timeout=5)

    def page(self):
        path = self.upload / "index.html"
        return path.read_bytes() if path.exists() else None

    def log_ins(self):
        """Every log-in vsftpd saw, good or refused: a password went to it."""
        text = self.log.read_text(errors="replace") if self.log.exists() else ""
        return text.count(" LOGIN:")


def ftps_scenario(rivo, link):
    """The copy without a display meets a server certificate it cannot
    verify: it asks nothing, sends nothing, says so in the trace and in its
    status, and publishes once the user trusts the fingerprint from the
    shell; another certificate later is refused."""
    if shutil.which("openssl") is None or not Path("/usr/sbin/vsftpd").exists():
        print("FTPS steps skipped: needs openssl and vsftpd (scripts/install-deps)")
        return
    server = TlsOnlyFtpServer()
    server.start()
    config = Path(os.environ["XDG_CONFIG_HOME"]) / "VEQ" / "RIVO.conf"
    config.unlink(missing_ok=True)
    try:
        expect_command("F0 (--set)", rivo_command(
            rivo, "--set", "name=E2E", "email=e2e@example.org", "check=on", f"interval={TICK}",
            "reviews=secure", f"review.secure.server=127.0.0.1:{FTPS_PORT}",
            "review.secure.account=anonymous", "review.secure.directory=www",
            "review.secure.file=index.html", "review.secure.encryption=tls"))
        expect_command("F0 (--set-password)", rivo_command(
            rivo, "--set-password", "secure", stdin=FTPS_PASSWORD.encode() + b"\n"))
        link.readdress(FIRST_ADDRESS, "192.0.2.254")
        with headless_copy(rivo) as headless:
            run_ftps_steps(rivo, link, headless, server)
    finally:
        server.stop()
    trace = HEADLESS_LOG.read_text(errors="replace")
    log_file = Path(os.environ["XDG_STATE_HOME"]) / "VEQ" / "RIVO" / "rivo.log"
    logged = log_file.read_text(errors="replace") if log_file.exists() else ""
    if FTPS_PASSWORD in trace or FTPS_PASSWORD in logged or FTPS_PASSWORD.encode() in \
            config.read_bytes():
        raise StepFailed("F4: the password stands in the trace, the log file or the settings")


def run_ftps_steps(rivo, link, headless, server):
    if not wait_until(lambda: all(p.exists() for p in instance_files()), 5):
        raise StepFailed(f"F1: the running copy has no lock and socket in {instance_files()}")
    # The copy checks at once: the certificate is unknown, nobody can answer.
    expect_status("F1 (unknown certificate)", rivo,
                  lambda text: "レビュー「secure」: 最後の成功 なし / 最後の失敗 20" in text
                  and "証明書を確認できません" in text and "次の再送: なし" in text,
                  "the refused certificate as the review's failure, with no retry", seconds=10)
    questions = [line for line in HEADLESS_LOG.read_text(errors="replace").splitlines()
                 if line.startswith("? ")]
    if len(questions) != 1 or server.fingerprint not in questions[0]:
        raise StepFailed(f"F1: the trace does not ask once with the fingerprint "
                         f"{server.fingerprint}: {questions}")
    if server.page() is not None or server.log_ins() != 0:
        raise StepFailed("F1: the copy logged in or uploaded to a server it does not trust")
    if headless.poll() is not None:
        raise StepFailed(f"F1: rivo --headless ended with code {headless.returncode}")

    # The user checks the fingerprint and trusts it, as the trace tells.
    fingerprint = FINGERPRINT.search(questions[0]).group(0)
    expect_command("F2 (--set certificate)", rivo_command(
        rivo, "--set", f"review.secure.certificate={fingerprint}"))
    if not wait_until(lambda: server.page() is not None, 10):
        raise StepFailed("F2: the page did not reach the server once the certificate was trusted")
    time.sleep(0.5)  # let the upload finish writing
    if server.page() != transfer_file().read_bytes() or \
            f"URL=http://{FIRST_ADDRESS}/".encode() not in server.page():
        raise StepFailed("F2: the server holds another page than the one RIVO built")
    expect_status("F2 (status)", rivo,
                  lambda text: "レビュー「secure」: 最後の成功 20" in text and "次の再送: なし" in text,
                  "the success")

    # The server shows another certificate: refused, nothing logs in or goes up.
    server.start()
    (server.upload / "index.html").unlink()
    link.readdress(SECOND_ADDRESS, "198.51.100.254")
    expect_status("F3 (changed certificate)", rivo,
                  lambda text: f"アドレス: {SECOND_ADDRESS}" in text
                  and "信頼した証明書と違います" in text and "次の再送: なし" in text,
                  "the changed certificate as the review's failure", seconds=TICK + 5)
    if server.page() is not None or server.log_ins() != 1:
        raise StepFailed("F3: the copy logged in or uploaded past a changed certificate")
    if server.fingerprint not in HEADLESS_LOG.read_text(errors="replace"):
        raise StepFailed("F3: the trace does not name the certificate it refused")
    headless.send_signal(signal.SIGTERM)
    if headless.wait(timeout=5) != 0:
        raise StepFailed(f"F4: rivo --headless ended with code {headless.returncode}")
    one_shot_steps(rivo, server)


def one_shot_steps(rivo, server):
    """forward=on: the copy sends once and ends, as a script run when the
    link comes up would start it; its exit code says whether every review got
    its page."""
    expect_command("F5 (--set forward=on)", rivo_command(rivo, "--set", "forward=on"))
    refused = rivo_command(rivo, "--headless")
    trace = refused.stderr.decode(errors="replace")
    if refused.returncode != 1 or "終了コード 1" not in trace.splitlines()[-1]:
        raise StepFailed(f"F5: a one-shot whose page did not go up ended with "
                         f"{refused.returncode}; it printed:\n{trace[-1500:]}")
    changed = next((line for line in trace.splitlines() if "信頼した証明書と違います" in line), "")
    if server.fingerprint not in changed:
        raise StepFailed(f"F5: the refusal does not name the new certificate: {changed!r}")
    expect_command("F6 (--set certificate)", rivo_command(
        rivo, "--set", f"review.secure.certificate={server.fingerprint}"))
    sent = rivo_command(rivo, "--headless")
    trace = sent.stderr.decode(errors="replace")
    if sent.returncode != 0 or "転送が完了したので終了します" not in trace.splitlines()[-1]:
        raise StepFailed(f"F6: the one-shot ended with {sent.returncode}; it printed:\n"
                         f"{trace[-1500:]}")
    if server.page() is None or f"URL=http://{SECOND_ADDRESS}/".encode() not in server.page():
        raise StepFailed("F6: the one-shot left no page forwarding to the address")
    if FTPS_PASSWORD in trace or any(p.exists() for p in instance_files()):
        raise StepFailed("F6: the one-shot showed the password or left its lock and socket")


def main():
    if len(sys.argv) != 2:
        print(__doc__)
        return 2
    if os.environ.get("RIVO_E2E_INSIDE") != "1":
        enter_namespaces()
    try:
        scenario(sys.argv[1])
    except StepFailed as failure:
        print(f"FAILED at step {failure}")
        if RIVO_LOG.exists():
            print("rivo printed:\n" + RIVO_LOG.read_text(errors="replace")[-4000:])
        return 1
    print("PASSED: all six steps, the headless, FTPS, interface, instant dial-up and router "
          "steps")
    return 0


if __name__ == "__main__":
    sys.exit(main())
