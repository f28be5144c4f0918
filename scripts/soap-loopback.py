#!/usr/bin/env python3
"""A route-planning SOAP service on loopback for the installed examples: answers getRotas with the
batch it was asked for. Prints its port, serves at most N requests (default 5) and stops; it also
stops after 60 s without a request.

usage: soap-loopback.py [N]
"""
import http.server
import re
import sys


class Handler(http.server.BaseHTTPRequestHandler):
    def do_POST(self):
        body = self.rfile.read(int(self.headers.get('Content-Length', 0))).decode()
        batch = re.search(r'<(?:\w+:)?Lote[^>]*>([^<]*)<', body)
        answer = ('<?xml version="1.0" encoding="utf-8"?><soap:Envelope '
                  'xmlns:soap="http://schemas.xmlsoap.org/soap/envelope/"><soap:Body>'
                  '<getRotasResponse xmlns="http://tempuri.org/"><getRotasResult>rotas do lote '
                  f'{batch.group(1) if batch else "?"}</getRotasResult></getRotasResponse></soap:Body></soap:Envelope>')
        data = answer.encode()
        self.send_response(200)
        self.send_header('Content-Type', 'text/xml; charset=utf-8')
        self.send_header('Content-Length', str(len(data)))
        self.end_headers()
        self.wfile.write(data)

    def log_message(self, *args):
        pass


server = http.server.HTTPServer(('127.0.0.1', 0), Handler)
server.timeout = 60
print(server.server_address[1], flush=True)
for _ in range(int(sys.argv[1]) if len(sys.argv) > 1 else 5):
    server.handle_request()
