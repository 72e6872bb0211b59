#!/usr/bin/python3
"""A real FTP server for the tests, on 127.0.0.1.

Listens on the given port (0 picks a free one), prints the port it listens on
as one line on stdout and serves until it is terminated or stdin closes.

    ftpserver.py --user NAME:PASSWORD:HOME[:PERMISSIONS] ... [--port N]
                 [--close-after-user] [--hang-on COMMAND] [--until-stdin-closes]
                 [--fail-logins N] [--fail-stores N] [--close-after COMMAND]

PERMISSIONS are the server's permission letters for that user (default
"elradfmwMT"): leave out "e" to refuse CWD, "w" to refuse STOR.
--close-after-user closes the control connection when USER arrives.
--hang-on COMMAND never answers COMMAND (and anything after it); "CONNECT"
never sends the welcome reply.
--fail-logins N refuses the first N passwords, right or wrong, as a server in
maintenance would; --fail-stores N refuses the first N uploads.
--close-after COMMAND closes the control connection right after each reply
to COMMAND, as a server that ends sessions early does.
Every log-in is reported on stdout as a line "login NAME".
--until-stdin-closes also ends the server when its stdin closes, so that it
never outlives a test that dies.
"""

import argparse
import logging
import os

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler
from pyftpdlib.servers import FTPServer

import peerlife


def parse_user(text):
    parts = text.split(":", 3)
    if len(parts) < 3:
        raise argparse.ArgumentTypeError("expected NAME:PASSWORD:HOME[:PERMISSIONS]")
    if len(parts) == 3:
        parts.append("elradfmwMT")
    return parts


def make_handler(authorizer, close_after_user, hang_on, fail_logins=0, fail_stores=0,
                 close_after=None):
    # Counted over every session the server serves, not per session.
    failures_left = {"PASS": fail_logins, "STOR": fail_stores}
    refusals = {"PASS": "530 Login incorrect (maintenance).", "STOR": "451 Upload refused on purpose."}

    class Handler(FTPHandler):
        hanging = False

        def handle(self):
            if hang_on == "CONNECT":
                self.hanging = True
                return
            super().handle()

        def pre_process_command(self, line, cmd, arg):
            if self.hanging or cmd == hang_on:
                self.hanging = True
                return
            if close_after_user and cmd == "USER":
                self.close()
                return
            if failures_left.get(cmd, 0) > 0:
                failures_left[cmd] -= 1
                self.respond(refusals[cmd])
                return
            super().pre_process_command(line, cmd, arg)
            if cmd == close_after:
                self.close_when_done()

        def on_login(self, username):
            print("login", username, flush=True)

    Handler.authorizer = authorizer
    Handler.banner = "RIVO test server ready."
    Handler.timeout = None
    Handler.auth_failed_timeout = 0  # a refused log-in answers at once
    return Handler


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--user", action="append", type=parse_user, default=[])
    parser.add_argument("--port", type=int, default=0)
    parser.add_argument("--close-after-user", action="store_true")
    parser.add_argument("--hang-on", default=None, type=str.upper)
    parser.add_argument("--until-stdin-closes", action="store_true")
    parser.add_argument("--fail-logins", type=int, default=0)
    parser.add_argument("--fail-stores", type=int, default=0)
    parser.add_argument("--close-after", default=None, type=str.upper)
    args = parser.parse_args()

    logging.basicConfig(level=logging.ERROR)
    authorizer = DummyAuthorizer()
    for name, password, home, perm in args.user:
        authorizer.add_user(name, password, os.path.abspath(home), perm=perm)

    handler = make_handler(
        authorizer,
        args.close_after_user,
        args.hang_on,
        args.fail_logins,
        args.fail_stores,
        args.close_after,
    )
    server = FTPServer(("127.0.0.1", args.port), handler)
    print(server.address[1], flush=True)
    if args.until_stdin_closes:
        peerlife.end_when_stdin_closes()
    server.serve_forever(handle_exit=True)


if __name__ == "__main__":
    main()
