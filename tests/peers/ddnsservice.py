#!/usr/bin/python3
"""A dynamic DNS service over HTTPS for the tests, on 127.0.0.1.

    ddnsservice.py --certificate FILE --key FILE [--answer TEXT ...] [--status N]
                   [--hang] [--until-stdin-closes]

Serves with the given certificate and key. Prints the port it listens on as
one line on stdout, then one line for each request:

    GET <path> auth=<Authorization header> agent=<User-Agent header>

Each request gets the next --answer (the last one again when they run out) as
the body, with --status (default 200). --hang reads the request and never
answers.
"""

import argparse
import ssl
import threading
import time
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

import peerlife


def make_handler(options):
    answers = list(options.answer or ["good 203.0.113.7"])
    lock = threading.Lock()

    class Handler(BaseHTTPRequestHandler):
        protocol_version = "HTTP/1.1"

        def log_message(self, *args):
            pass

        def do_GET(self):
            with lock:
                answer = answers.pop(0) if len(answers) > 1 else answers[0]
                print("GET %s auth=%s agent=%s" % (self.path,
                                                   self.headers.get("Authorization", ""),
                                                   self.headers.get("User-Agent", "")),
                      flush=True)
            if options.hang:
                time.sleep(3600)
            body = answer.encode()
            self.send_response(options.status)
            self.send_header("Content-Type", "text/plain")
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            self.wfile.write(body)

    return Handler


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--certificate", required=True)
    parser.add_argument("--key", required=True)
    parser.add_argument("--answer", action="append")
    parser.add_argument("--status", type=int, default=200)
    parser.add_argument("--hang", action="store_true")
    parser.add_argument("--until-stdin-closes", action="store_true")
    options = parser.parse_args()

    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(options.certificate, options.key)
    server = ThreadingHTTPServer(("127.0.0.1", 0), make_handler(options))
    server.daemon_threads = True
    server.socket = context.wrap_socket(server.socket, server_side=True)
    print(server.server_address[1], flush=True)
    if options.until_stdin_closes:
        peerlife.end_when_stdin_closes()
    server.serve_forever()


if __name__ == "__main__":
    main()
