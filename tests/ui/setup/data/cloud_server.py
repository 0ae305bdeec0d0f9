#!/usr/bin/env python3
"""HTTPS stand-in for the cloud profile service.

Usage: cloud_server.py CERT KEY ROOT LOG
Listens on 127.0.0.1 (a free port, printed on the first line of stdout).
GET /V2/ProfileLibraries/?...ownerUid=mine...  answers ROOT/user.json
GET /V2/ProfileLibraries/?...                  answers ROOT/public.json
GET /V2/ProfileLibraries/<uid>/Download/fpx2   answers ROOT/download.fpx2
Each answer file may have <name>.status (HTTP status, default 200) and
<name>.delay (seconds to wait before answering, at most 5) beside it; a
missing file answers 404. Every request is appended to LOG as
"<raw path and query>\t<Authorization header>".
"""
import http.server
import os
import ssl
import sys
import time
import urllib.parse

cert, key, root, log = sys.argv[1:5]


class Handler(http.server.BaseHTTPRequestHandler):
    def log_message(self, *args):
        pass

    def do_GET(self):
        with open(log, "a") as f:
            f.write("%s\t%s\n" % (self.path, self.headers.get("Authorization", "")))
        parts = urllib.parse.urlsplit(self.path)
        name = None
        if parts.path == "/V2/ProfileLibraries/":
            query = urllib.parse.parse_qs(parts.query)
            name = "user.json" if query.get("ownerUid") == ["mine"] else "public.json"
        elif parts.path.startswith("/V2/ProfileLibraries/") and parts.path.endswith("/Download/fpx2"):
            name = "download.fpx2"
        body, status = b"", 404
        if name and os.path.isfile(os.path.join(root, name)):
            with open(os.path.join(root, name), "rb") as f:
                body = f.read()
            status = 200
            extra = os.path.join(root, name + ".status")
            if os.path.isfile(extra):
                with open(extra) as f:
                    status = int(f.read().strip())
            extra = os.path.join(root, name + ".delay")
            if os.path.isfile(extra):
                with open(extra) as f:
                    time.sleep(min(5.0, float(f.read().strip())))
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
