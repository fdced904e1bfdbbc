#!/usr/bin/env python3
"""An HTTPS server on 127.0.0.1 for the update checker's tests.

    update_feed_server.py FOLDER CERTIFICATE KEY

Serves the files of FOLDER, and the same over plain http on a second port; "/redirect-to-http"
and "/redirect-to-https" redirect to "/newer.json" on the plain and on the https port,
"/large.json" sends two MiB, and "/endless.json" sends 1.5 MiB with no length and then holds the
connection open. Prints "<https port> <http port>" once it listens, then one line per request
("GET <path>", "PLAIN GET <path>" on the plain port) and one line per Accept-Language header
("Accept-Language: <value>").
"""
import http.server
import os
import ssl
import sys
import threading
import time

folder, certificate, key = sys.argv[1:4]


class Handler(http.server.BaseHTTPRequestHandler):
    def do_GET(self):
        print(("PLAIN GET " if self.server is plain else "GET ") + self.path, flush=True)
        language = self.headers.get("Accept-Language")
        if language is not None:
            print("Accept-Language: " + language, flush=True)
        if self.path in ("/redirect-to-http", "/redirect-to-https"):
            target = ("http", plain) if self.path.endswith("http") else ("https", server)
            self.send_response(302)
            self.send_header("Location", "%s://127.0.0.1:%d/newer.json" % (target[0], target[1].server_address[1]))
            self.send_header("Content-Length", "0")
            self.end_headers()
            return
        if self.path == "/endless.json":
            self.send_response(200)
            self.send_header("Content-Type", "application/json")
            self.end_headers()
            self.wfile.write(b'{"version": "9.9", "padding": "' + b"x" * (1536 * 1024))
            self.wfile.flush()
            time.sleep(600)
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
server.daemon_threads = True
context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
context.load_cert_chain(certificate, key)
server.socket = context.wrap_socket(server.socket, server_side=True)
plain = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
plain.daemon_threads = True
threading.Thread(target=plain.serve_forever, daemon=True).start()
print("%d %d" % (server.server_address[1], plain.server_address[1]), flush=True)
server.serve_forever()
