#!/usr/bin/env python3
"""SOAP services on loopback for the installed examples: the route planning's getRotas answers with
the batch it was asked for; the received invoices' ConsultaNotasDestinadas answers two invoices by
RPC/encoded multi-references, the first one's key saying how `limit` was written; XmlArmazenado
answers a SOAP fault with a code and a detail. Prints its port, serves at most N requests
(default 5) and stops; it also stops after 60 s without a request.

usage: soap-loopback.py [N]
"""
import http.server
import re
import sys


NOTA = ('<NS2:NFeStruct xsi:type="NS2:NFeStruct" id="%s"><chave xsi:type="xsd:string">%s</chave>'
        '<nnf xsi:type="xsd:int">%d</nnf><cnpj href="#c"/></NS2:NFeStruct>')


class Handler(http.server.BaseHTTPRequestHandler):
    def do_POST(self):
        body = self.rfile.read(int(self.headers.get('Content-Length', 0))).decode()
        status = 200
        if 'ConsultaNotasDestinadas' in body:
            limit = re.search(r'<limit xsi:type="([^"]*)">([^<]*)<', body)
            written = f'{limit.group(1)} {limit.group(2)}' if limit else 'limit?'
            content = ('<NS1:ConsultaNotasDestinadasResponse xmlns:NS1="urn:U_SDM-ISDM" xmlns:NS2="urn:U_SDM">'
                       '<return href="#lista"/></NS1:ConsultaNotasDestinadasResponse>'
                       '<SOAP-ENC:Array id="lista" SOAP-ENC:arrayType="NS2:NFeStruct[2]"><item href="#1"/><item href="#2"/>'
                       '</SOAP-ENC:Array>' + NOTA % ('1', written, 1) + NOTA % ('2', 'B', 2) +
                       '<cnpj id="c" xsi:type="xsd:string">12345678000195</cnpj>')
        elif 'XmlArmazenado' in body:
            status = 500
            content = ('<soap:Fault><faultcode>Server.userException</faultcode><faultstring>Nota n\u00e3o armazenada'
                       '</faultstring><detail><erro xmlns="urn:U_SDM">chave 42</erro></detail></soap:Fault>')
        else:
            batch = re.search(r'<(?:\w+:)?Lote[^>]*>([^<]*)<', body)
            content = ('<getRotasResponse xmlns="http://tempuri.org/"><getRotasResult>rotas do lote '
                       f'{batch.group(1) if batch else "?"}</getRotasResult></getRotasResponse>')
        answer = ('<?xml version="1.0" encoding="utf-8"?><soap:Envelope '
                  'xmlns:soap="http://schemas.xmlsoap.org/soap/envelope/" '
                  'xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance" '
                  'xmlns:SOAP-ENC="http://schemas.xmlsoap.org/soap/encoding/"><soap:Body>'
                  f'{content}</soap:Body></soap:Envelope>')
        data = answer.encode()
        self.send_response(status)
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
