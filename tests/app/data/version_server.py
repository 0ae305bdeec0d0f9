#!/usr/bin/env python3
"""HTTPS stand-in for the maker's file web service and download server.

Usage: version_server.py CERT KEY ROOT LOG
Listens on 127.0.0.1 (a free port, printed on the first line of stdout).
GET /api/fms/file/<n>  answers ROOT/api_<n>.json with the status in
                       ROOT/api_<n>.status (default 200); 404 without the file.
GET /Version/<name>    answers ROOT/Version/<name>.
Every request is appended to LOG as "<method> <path> <content-type>".
"""
import http.server
import os
import ssl
import sys

cert, key, root, log = sys.argv[1:5]


class Handler(http.server.BaseHTTPRequestHandler):
    def log_message(self, *args):
        pass

    def do_GET(self):
        with open(log, "a") as f:
            f.write("%s %s %s\n" % (self.command, self.path, self.headers.get("Content-Type", "")))
        body, status = None, 200
        if self.path.startswith("/api/fms/file/"):
            entry = self.path[len("/api/fms/file/"):]
            name = os.path.join(root, "api_%s.json" % entry)
            if os.path.isfile(name):
                with open(name, "rb") as f:
                    body = f.read()
                status_file = os.path.join(root, "api_%s.status" % entry)
                if os.path.isfile(status_file):
                    with open(status_file) as f:
                        status = int(f.read().strip())
        elif self.path.startswith("/Version/"):
            name = os.path.join(root, "Version", os.path.basename(self.path))
            if os.path.isfile(name):
                with open(name, "rb") as f:
                    body = f.read()
        if body is None:
            body, status = b"", 404
        self.send_response(status)
        self.send_header("Content-Type", "application/json")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)


server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
context.load_cert_chain(cert, key)
server.socket = context.wrap_socket(server.socket, server_side=True)
print(server.server_address[1], flush=True)
server.serve_forever()
