#!/usr/bin/python3
"""A STUN server for the tests that tells every client it is seen from one
public address: the provider's side of a home router whose own WAN address is
private.

    stunreflector.py --bind ADDRESS [--port N] --address-file FILE
                     [--until-stdin-closes]

Answers each Binding request (RFC 5389) with a success response whose
XOR-MAPPED-ADDRESS is the IPv4 address written in FILE (read anew for every
request, so a test moves the router's public address by rewriting it) and the
client's own source port, as a one-to-one NAT maps it. Requests to change the
answering address or port are answered from the same socket: the NAT in front
looks open. Prints its UDP port as one line on stdout, then one line per
answer: "BINDING <address>:<port>".
"""

import argparse
import ipaddress
import socket
import struct

import peerlife

MAGIC_COOKIE = 0x2112A442
BINDING_REQUEST = 0x0001
BINDING_SUCCESS = 0x0101
XOR_MAPPED_ADDRESS = 0x0020
HEADER = struct.Struct("!HHI12s")


def binding_response(transaction, address, port):
    packed = int(ipaddress.IPv4Address(address))
    value = struct.pack("!BBHI", 0, 0x01, port ^ (MAGIC_COOKIE >> 16), packed ^ MAGIC_COOKIE)
    attribute = struct.pack("!HH", XOR_MAPPED_ADDRESS, len(value)) + value
    return HEADER.pack(BINDING_SUCCESS, len(attribute), MAGIC_COOKIE, transaction) + attribute


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--bind", required=True)
    parser.add_argument("--port", type=int, default=3478)
    parser.add_argument("--address-file", required=True)
    parser.add_argument("--until-stdin-closes", action="store_true")
    options = parser.parse_args()

    udp = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    udp.bind((options.bind, options.port))
    print(udp.getsockname()[1], flush=True)
    if options.until_stdin_closes:
        peerlife.end_when_stdin_closes()
    while True:
        data, (host, port) = udp.recvfrom(2048)
        if len(data) < HEADER.size:
            continue
        kind, _, cookie, transaction = HEADER.unpack_from(data)
        if kind != BINDING_REQUEST or cookie != MAGIC_COOKIE:
            continue
        with open(options.address_file, encoding="ascii") as file:
            address = file.read().strip()
        udp.sendto(binding_response(transaction, address, port), (host, port))
        print("BINDING %s:%d" % (address, port), flush=True)


if __name__ == "__main__":
    main()
