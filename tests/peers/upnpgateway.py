#!/usr/bin/python3
"""A home router's UPnP gateway for the tests, on 127.0.0.1.

    upnpgateway.py [--address TEXT ...] [--udp-port N] [--silent]
                   [--location-host HOST] [--control-url URL] [--no-wan-service]
                   [--huge-description] [--soap-fault] [--hang-soap]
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
"""

import argparse
import socket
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
        <controlURL>{control}</controlURL>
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


def make_handler(options):
    addresses = list(options.address if options.address is not None else ["198.51.100.23"])
    lock = threading.Lock()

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
            self.answer(200, DESCRIPTION.format(service=service, control=options.control_url))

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
            with lock:
                address = addresses.pop(0) if len(addresses) > 1 else addresses[0]
            self.answer(200, ANSWER.format(service=SERVICE, address=address))

    return Handler


def serve_searches(udp, http_port, options):
    while True:
        data, peer = udp.recvfrom(2048)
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
    parser.add_argument("--until-stdin-closes", action="store_true")
    options = parser.parse_args()

    http = ThreadingHTTPServer(("127.0.0.1", 0), make_handler(options))
    http.daemon_threads = True
    udp = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    udp.bind(("127.0.0.1", options.udp_port))
    report("%d %d" % (udp.getsockname()[1], http.server_address[1]))
    threading.Thread(target=serve_searches, args=(udp, http.server_address[1], options),
                     daemon=True).start()
    if options.until_stdin_closes:
        peerlife.end_when_stdin_closes()
    http.serve_forever()


if __name__ == "__main__":
    main()
