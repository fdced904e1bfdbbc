#!/usr/bin/env python3
"""An HTTPS server on 127.0.0.1 for the update checker's tests.

    update_feed_server.py FOLDER CERTIFICATE KEY

Serves the files of FOLDER; "/redirect-to-http" and "/redirect-to-https" redirect to "/newer.json"
over http and https, and "/large.json" sends two MiB. Prints the port once it listens, then one
line per request ("GET <path>").
"""
import http.server
import os
import ssl
import sys

folder, certificate, key = sys.argv[1:4]


class Handler(http.server.BaseHTTPRequestHandler):
    def do_GET(self):
        print("GET " + self.path, flush=True)
        port = self.server.server_address[1]
        if self.path in ("/redirect-to-http", "/redirect-to-https"):
            scheme = "http" if self.path.endswith("http") else "https"
            self.send_response(302)
            self.send_header("Location", "%s://127.0.0.1:%d/newer.json" % (scheme, port))
            self.send_header("Content-Length", "0")
            self.end_headers()
            return
        if self.path == "/large.json":
            body = b'{"version": "9.9", "padding": "' + b"x" * (2 * 1024 * 1024) + b'"}'
        else:
            path = os.path.join(folder, os.path.basename(self.path))
            if not os.path.isfile(path):
                self.send_error(404)
                return
            with open(path, "rb") as file:
                body = file.read()
        self.send_response(200)
        self.send_header("Content-Type", "application/json")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def log_message(self, *arguments):
        pass


server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
context.load_cert_chain(certificate, key)
server.socket = context.wrap_socket(server.socket, server_side=True)
print(server.server_address[1], flush=True)
server.serve_forever()
