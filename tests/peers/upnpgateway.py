#!/usr/bin/python3
"""A home router's UPnP gateway for the tests, on 127.0.0.1.

    upnpgateway.py [--address TEXT ...] [--udp-port N] [--silent]
                   [--location-host HOST] [--control-url URL] [--no-wan-service]
                   [--huge-description] [--soap-fault] [--hang-soap]
                   [--soap-delay SECONDS]
                   [--events] [--event-timeout N] [--refuse-subscribe]
                   [--until-stdin-closes]

Answers SSDP searches on a UDP port and serves its device description and the
SOAP action GetExternalIPAddress of its WANIPConnection service over HTTP.
Prints "UDP-PORT HTTP-PORT" as one line on stdout, then one line per request:
"M-SEARCH <target>", "GET <path>" or "POST <SOAPAction>".

Each GetExternalIPAddress gets the next --address (the last one again when
they run out; default 198.51.100.23). Misbehaviour on purpose:
--silent         never answers a search
--location-host  names another host than itself in its search replies
--control-url    states this control address (default /ctl/IPConn, relative)
--no-wan-service describes a device without a WAN connection service
--huge-description  sends an endless description
--soap-fault     answers the action with HTTP 500 and a SOAP fault
--hang-soap      never answers the action
--soap-delay     answers the action that many seconds late, with the address
                 it had when asked (printed as "ANSWERING <address>")

With --events the service offers GENA events at /evt/IPConn: SUBSCRIBE is
granted for --event-timeout seconds (default 1800) and printed as "SUBSCRIBE
new" or "SUBSCRIBE renew"; each subscriber gets the current address in an
initial NOTIFY. The address then stays until a datagram "NEXT" to the UDP port
moves to the next one and notifies every subscriber; "RESTART" forgets every
subscription, as a router does when it restarts (a renewal then gets 412).
--refuse-subscribe answers SUBSCRIBE with 503.
"""

import argparse
import itertools
import socket
import urllib.request
import threading
import time
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

import peerlife

SERVICE = "urn:schemas-upnp-org:service:WANIPConnection:1"

DESCRIPTION = """<?xml version="1.0"?>
<root xmlns="urn:schemas-upnp-org:device-1-0">
 <specVersion><major>1</major><minor>0</minor></specVersion>
 <device>
  <deviceType>urn:schemas-upnp-org:device:InternetGatewayDevice:1</deviceType>
  <friendlyName>RIVO test gateway</friendlyName>
  <serviceList>
   <service>
    <serviceType>urn:schemas-upnp-org:service:Layer3Forwarding:1</serviceType>
    <serviceId>urn:upnp-org:serviceId:L3Forwarding1</serviceId>
    <controlURL>/ctl/L3F</controlURL>
   </service>
  </serviceList>
  <deviceList>
   <device>
    <deviceType>urn:schemas-upnp-org:device:WANDevice:1</deviceType>
    <deviceList>
     <device>
      <deviceType>urn:schemas-upnp-org:device:WANConnectionDevice:1</deviceType>
      <serviceList>
       <service>
        <serviceType>{service}</serviceType>
        <serviceId>urn:upnp-org:serviceId:WANIPConn1</serviceId>
        <controlURL>{control}</controlURL>{events}
        <SCPDURL>/WANIPCn.xml</SCPDURL>
       </service>
      </serviceList>
     </device>
    </deviceList>
   </device>
  </deviceList>
 </device>
</root>
"""

ANSWER = """<?xml version="1.0"?>
<s:Envelope xmlns:s="http://schemas.xmlsoap.org/soap/envelope/" \
s:encodingStyle="http://schemas.xmlsoap.org/soap/encoding/"><s:Body>\
<u:GetExternalIPAddressResponse xmlns:u="{service}">\
<NewExternalIPAddress>{address}</NewExternalIPAddress>\
</u:GetExternalIPAddressResponse></s:Body></s:Envelope>
"""

FAULT = """<?xml version="1.0"?>
<s:Envelope xmlns:s="http://schemas.xmlsoap.org/soap/envelope/"><s:Body><s:Fault>\
<faultcode>s:Client</faultcode><faultstring>UPnPError</faultstring><detail>\
<UPnPError xmlns="urn:schemas-upnp-org:control-1-0"><errorCode>501</errorCode>\
<errorDescription>Action Failed</errorDescription></UPnPError></detail></s:Fault>\
</s:Body></s:Envelope>
"""


def report(line):
    print(line, flush=True)


EVENT = """<?xml version="1.0"?>
<e:propertyset xmlns:e="urn:schemas-upnp-org:event-1-0">\
<e:property><ConnectionStatus>Connected</ConnectionStatus></e:property>\
<e:property><ExternalIPAddress>{address}</ExternalIPAddress></e:property>\
</e:propertyset>
"""


NO_PROXY = urllib.request.build_opener(urllib.request.ProxyHandler({}))


class Gateway:
    """The addresses the gateway hands out and its event subscribers."""

    def __init__(self, options):
        self.options = options
        self.addresses = list(options.address if options.address is not None
                              else ["198.51.100.23"])
        self.lock = threading.Lock()
        self.subscribers = {}  # SID -> [callback, next SEQ]
        self.numbers = itertools.count(1)

    def next_address(self):
        with self.lock:
            if self.options.events:
                return self.addresses[0]
            return self.addresses.pop(0) if len(self.addresses) > 1 else self.addresses[0]

    def move_on(self):
        with self.lock:
            if len(self.addresses) > 1:
                self.addresses.pop(0)
            sids = list(self.subscribers)
        for sid in sids:
            self.notify(sid)

    def subscribe(self, callback):
        sid = "uuid:gateway-subscription-%d" % next(self.numbers)
        with self.lock:
            self.subscribers[sid] = [callback, 0]
        return sid

    def notify(self, sid):
        with self.lock:
            if sid not in self.subscribers:
                return
            callback, seq = self.subscribers[sid]
            self.subscribers[sid][1] = seq + 1
            address = self.addresses[0]
        request = urllib.request.Request(
            callback, data=EVENT.format(address=address).encode(), method="NOTIFY",
            headers={"Content-Type": 'text/xml; charset="utf-8"', "NT": "upnp:event",
                     "NTS": "upnp:propchange", "SID": sid, "SEQ": str(seq)})
        try:
            with NO_PROXY.open(request, timeout=5) as answer:
                report("NOTIFY %d %s %d" % (seq, address, answer.status))
        except Exception as error:  # the subscriber's answer is all we report
            report("NOTIFY %d %s failed: %s" % (seq, address, error))


def make_handler(options, gateway):

    class Handler(BaseHTTPRequestHandler):
        protocol_version = "HTTP/1.1"

        def log_message(self, *args):
            pass

        def answer(self, status, body):
            data = body.encode()
            self.send_response(status)
            self.send_header("Content-Type", 'text/xml; charset="utf-8"')
            self.send_header("Content-Length", str(len(data)))
            self.end_headers()
            self.wfile.write(data)

        def do_GET(self):
            report("GET " + self.path)
            if self.path != "/rootDesc.xml":
                self.answer(404, "")
                return
            if options.huge_description:
                self.send_response(200)
                self.send_header("Connection", "close")
                self.end_headers()
                try:
                    self.wfile.write(b"<?xml version=\"1.0\"?><root>")
                    while True:
                        self.wfile.write(b"<x>" * 16384)
                except (BrokenPipeError, ConnectionResetError):
                    return
            service = "urn:schemas-upnp-org:service:WANCommonInterfaceConfig:1" \
                if options.no_wan_service else SERVICE
            events = "\n        <eventSubURL>/evt/IPConn</eventSubURL>" if options.events else ""
            self.answer(200, DESCRIPTION.format(service=service, control=options.control_url,
                                                events=events))

        def do_SUBSCRIBE(self):
            sid = self.headers.get("SID")
            report("SUBSCRIBE " + ("renew" if sid else "new"))
            if options.refuse_subscribe or self.path != "/evt/IPConn":
                self.answer(503, "")
                return
            if sid:
                with gateway.lock:
                    known = sid in gateway.subscribers
                if not known:
                    self.answer(412, "")
                    return
            else:
                callback = self.headers.get("CALLBACK", "").strip()
                if not (callback.startswith("<") and callback.endswith(">")):
                    self.answer(412, "")
                    return
                sid = gateway.subscribe(callback[1:-1])
                threading.Timer(0.1, gateway.notify, args=(sid,)).start()
            self.send_response(200)
            self.send_header("SID", sid)
            self.send_header("TIMEOUT", "Second-%d" % options.event_timeout)
            self.send_header("Content-Length", "0")
            self.end_headers()

        def do_POST(self):
            length = int(self.headers.get("Content-Length", "0"))
            body = self.rfile.read(length).decode()
            action = self.headers.get("SOAPAction", "")
            report("POST " + action)
            if options.hang_soap:
                time.sleep(3600)
                return
            if options.soap_fault or "GetExternalIPAddress" not in body \
                    or action != '"%s#GetExternalIPAddress"' % SERVICE:
                self.answer(500, FAULT)
                return
            address = gateway.next_address()
            if options.soap_delay:
                report("ANSWERING " + address)
                time.sleep(options.soap_delay)
            self.answer(200, ANSWER.format(service=SERVICE, address=address))

    return Handler


def serve_searches(udp, http_port, options, gateway):
    while True:
        data, peer = udp.recvfrom(2048)
        if data == b"NEXT":
            threading.Thread(target=gateway.move_on, daemon=True).start()
            continue
        if data == b"RESTART":
            with gateway.lock:
                gateway.subscribers.clear()
            report("RESTART")
            continue
        lines = data.decode(errors="replace").split("\r\n")
        if not lines[0].startswith("M-SEARCH"):
            continue
        target = next((l.split(":", 1)[1].strip() for l in lines if l.upper().startswith("ST:")), "")
        report("M-SEARCH " + target)
        if options.silent:
            continue
        reply = ("HTTP/1.1 200 OK\r\n"
                 "CACHE-CONTROL: max-age=120\r\n"
                 "ST: {target}\r\n"
                 "USN: uuid:00000000-0000-0000-0000-000000000001::{target}\r\n"
                 "EXT:\r\n"
                 "SERVER: Linux UPnP/1.1 test/1\r\n"
                 "LOCATION: http://{host}:{port}/rootDesc.xml\r\n\r\n").format(
                     target=target, host=options.location_host, port=http_port)
        udp.sendto(reply.encode(), peer)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--address", action="append")
    parser.add_argument("--udp-port", type=int, default=0)
    parser.add_argument("--silent", action="store_true")
    parser.add_argument("--location-host", default="127.0.0.1")
    parser.add_argument("--control-url", default="/ctl/IPConn")
    parser.add_argument("--no-wan-service", action="store_true")
    parser.add_argument("--huge-description", action="store_true")
    parser.add_argument("--soap-fault", action="store_true")
    parser.add_argument("--hang-soap", action="store_true")
    parser.add_argument("--soap-delay", type=float, default=0)
    parser.add_argument("--events", action="store_true")
    parser.add_argument("--event-timeout", type=int, default=1800)
    parser.add_argument("--refuse-subscribe", action="store_true")
    parser.add_argument("--until-stdin-closes", action="store_true")
    options = parser.parse_args()

    gateway = Gateway(options)
    http = ThreadingHTTPServer(("127.0.0.1", 0), make_handler(options, gateway))
    http.daemon_threads = True
    udp = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    udp.bind(("127.0.0.1", options.udp_port))
    report("%d %d" % (udp.getsockname()[1], http.server_address[1]))
    threading.Thread(target=serve_searches, args=(udp, http.server_address[1], options, gateway),
                     daemon=True).start()
    if options.until_stdin_closes:
        peerlife.end_when_stdin_closes()
    http.serve_forever()


if __name__ == "__main__":
    main()
