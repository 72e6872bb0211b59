#!/usr/bin/python3
"""An HTTPS service that tells the caller an address, for the tests, on 127.0.0.1.

    webservice.py --certificates DIR [--name NAME] [--answer TEXT ...]
                  [--status N] [--flood] [--trickle] [--until-stdin-closes]

Unless DIR already holds them, makes a certificate authority (ca.pem) and a
server certificate for NAME (default 127.0.0.1) signed by it (server.pem,
server.key) in DIR. Prints the port it listens on as one line on stdout, then
one line "GET <path>" for each request.

Each request gets the next --answer (the last one again when they run out) as
the body, with --status (default 200). --flood sends an endless body instead,
--trickle one byte every half second for ever.
"""

import argparse
import datetime
import ipaddress
import os
import ssl
import threading
import time
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

from cryptography import x509
from cryptography.hazmat.primitives import hashes, serialization
from cryptography.hazmat.primitives.asymmetric import ec
from cryptography.x509.oid import NameOID

import peerlife


def name_of(text):
    return x509.Name([x509.NameAttribute(NameOID.COMMON_NAME, text)])


def make_certificates(directory, server_name):
    now = datetime.datetime.now(datetime.timezone.utc)
    ca_key = ec.generate_private_key(ec.SECP256R1())
    ca_name = name_of("RIVO test authority " + os.path.basename(directory))
    ca = (x509.CertificateBuilder()
          .subject_name(ca_name).issuer_name(ca_name)
          .public_key(ca_key.public_key())
          .serial_number(x509.random_serial_number())
          .not_valid_before(now - datetime.timedelta(days=1))
          .not_valid_after(now + datetime.timedelta(days=2))
          .add_extension(x509.BasicConstraints(ca=True, path_length=0), critical=True)
          .add_extension(x509.KeyUsage(False, False, False, False, False, True, True, False, False),
                         critical=True)
          .sign(ca_key, hashes.SHA256()))
    try:
        alternative = x509.IPAddress(ipaddress.ip_address(server_name))
    except ValueError:
        alternative = x509.DNSName(server_name)
    key = ec.generate_private_key(ec.SECP256R1())
    server = (x509.CertificateBuilder()
              .subject_name(name_of(server_name)).issuer_name(ca_name)
              .public_key(key.public_key())
              .serial_number(x509.random_serial_number())
              .not_valid_before(now - datetime.timedelta(days=1))
              .not_valid_after(now + datetime.timedelta(days=2))
              .add_extension(x509.SubjectAlternativeName([alternative]), critical=False)
              .add_extension(x509.BasicConstraints(ca=False, path_length=None), critical=True)
              .sign(ca_key, hashes.SHA256()))
    with open(os.path.join(directory, "ca.pem"), "wb") as f:
        f.write(ca.public_bytes(serialization.Encoding.PEM))
    with open(os.path.join(directory, "server.pem"), "wb") as f:
        f.write(server.public_bytes(serialization.Encoding.PEM))
    with open(os.path.join(directory, "server.key"), "wb") as f:
        f.write(key.private_bytes(serialization.Encoding.PEM, serialization.PrivateFormat.PKCS8,
                                  serialization.NoEncryption()))


def make_handler(options):
    answers = list(options.answer or ["203.0.113.7\n"])
    lock = threading.Lock()

    class Handler(BaseHTTPRequestHandler):
        protocol_version = "HTTP/1.1"

        def log_message(self, *args):
            pass

        def do_GET(self):
            with lock:
                answer = answers.pop(0) if len(answers) > 1 else answers[0]
                print("GET " + self.path, flush=True)
            self.send_response(options.status)
            self.send_header("Content-Type", "text/plain")
            if options.flood or options.trickle:
                self.send_header("Connection", "close")
                self.end_headers()
                try:
                    while True:
                        if options.flood:
                            self.wfile.write(b"1" * 65536)
                        else:
                            self.wfile.write(b"1")
                            self.wfile.flush()
                            time.sleep(0.5)
                except (BrokenPipeError, ConnectionResetError, ssl.SSLError):
                    return
            body = answer.encode()
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            self.wfile.write(body)

    return Handler


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--certificates", required=True)
    parser.add_argument("--name", default="127.0.0.1")
    parser.add_argument("--answer", action="append")
    parser.add_argument("--status", type=int, default=200)
    parser.add_argument("--flood", action="store_true")
    parser.add_argument("--trickle", action="store_true")
    parser.add_argument("--until-stdin-closes", action="store_true")
    options = parser.parse_args()

    if not os.path.exists(os.path.join(options.certificates, "server.key")):
        make_certificates(options.certificates, options.name)
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(os.path.join(options.certificates, "server.pem"),
                            os.path.join(options.certificates, "server.key"))

    server = ThreadingHTTPServer(("127.0.0.1", 0), make_handler(options))
    server.daemon_threads = True
    server.socket = context.wrap_socket(server.socket, server_side=True)
    print(server.server_address[1], flush=True)
    if options.until_stdin_closes:
        peerlife.end_when_stdin_closes()
    server.serve_forever()


if __name__ == "__main__":
    main()
