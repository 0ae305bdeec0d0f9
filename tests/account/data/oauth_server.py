#!/usr/bin/env python3
"""Stand-in for the account service's OAuth 2.0 endpoints, on 127.0.0.1.

Usage: oauth_server.py ROOT CLIENT_ID CLIENT_SECRET [CERT KEY]
Listens on a free port (printed on the first line of stdout), over TLS when
CERT and KEY are given.
GET  /ping                  "pong"; ROOT/ping holding "silent" answers
                            nothing for 5 s, "wrong" answers "pang",
                            "redirect" sends to /elsewhere, which answers
                            "pong"
GET  /oauth2/authorize      checks the client and the loopback redirect URI,
                            answers 302 to it with a fresh code and the state
POST /oauth2/token          JSON body; grant_type authorization_code (each
                            code once, for the redirect URI it was issued
                            with), refresh_token (one this server issued) or
                            api_key ("test-api-key")
GET  /oauth2/token/signout  200
ROOT/mode changes the token answer: ok (default), fail (400 with error
fields, a 329-character description and the grant echoed), badjson,
noaccess, norefresh, zero (expires_in 0), same (the last access token
again), silent (no answer for 5 s). ROOT/expires holds
expires_in (default 3600). Every request is appended to ROOT/requests.log
as one JSON line; every code and token issued to ROOT/issued.log.
"""
import http.server
import json
import os
import secrets
import ssl
import sys
import threading
import time
import urllib.parse

root, client_id, client_secret = sys.argv[1:4]
tls = sys.argv[4:6]
lock = threading.Lock()
codes = {}
refresh_tokens = set()
last_access = [None]


def read(name, default):
    path = os.path.join(root, name)
    if os.path.isfile(path):
        with open(path) as f:
            return f.read().strip()
    return default


def append(name, record):
    with lock, open(os.path.join(root, name), "a") as f:
        f.write(json.dumps(record) + "\n")


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def answer(self, status, body, headers=()):
        data = body if isinstance(body, bytes) else json.dumps(body).encode()
        self.send_response(status)
        for name, value in headers:
            self.send_header(name, value)
        self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        self.wfile.write(data)

    def error(self, code, echo=None):
        # A long description, and the request's own grant echoed back, as
        # some services do: neither may reach the client's log whole.
        reply = {"error": code, "error_description": "rejected by the test service " + "d" * 300}
        if echo:
            reply["detail"] = echo
        self.answer(400, reply)

    def do_GET(self):
        parts = urllib.parse.urlsplit(self.path)
        query = dict(urllib.parse.parse_qsl(parts.query, keep_blank_values=True))
        append("requests.log", {"method": "GET", "path": parts.path, "query": query})
        if parts.path == "/ping":
            mode = read("ping", "pong")
            if mode == "silent":
                time.sleep(5)
                return
            if mode == "redirect":
                self.answer(302, b"", [("Location", "/elsewhere")])
                return
            self.answer(200, b"pang" if mode == "wrong" else b"pong")
        elif parts.path == "/elsewhere":
            self.answer(200, b"pong")
        elif parts.path == "/oauth2/authorize":
            redirect = query.get("redirect_uri", "")
            if (query.get("client_id") != client_id or query.get("response_type") != "code"
                    or not redirect.startswith("http://127.0.0.1:")):
                self.error("invalid_request")
                return
            code = secrets.token_urlsafe(12)
            with lock:
                codes[code] = redirect
            append("issued.log", {"code": code})
            target = redirect + "?" + urllib.parse.urlencode({"code": code, "state": query.get("state", "")})
            self.answer(302, b"", [("Location", target)])
        elif parts.path == "/oauth2/token/signout":
            self.answer(200, b"signed out")
        else:
            self.answer(404, b"")

    def do_POST(self):
        length = int(self.headers.get("Content-Length", "0"))
        raw = self.rfile.read(length)
        parts = urllib.parse.urlsplit(self.path)
        try:
            body = json.loads(raw)
        except ValueError:
            body = None
        append("requests.log", {"method": "POST", "path": parts.path, "body": body,
                                "content_type": self.headers.get("content-type", "")})
        if parts.path != "/oauth2/token" or not isinstance(body, dict):
            self.answer(404, b"")
            return
        if body.get("client_id") != client_id or body.get("client_secret") != client_secret:
            self.error("invalid_client")
            return
        grant = body.get("grant_type")
        with lock:
            if grant == "authorization_code":
                redirect = codes.pop(body.get("code"), None)
                valid = redirect is not None and redirect == body.get("redirect_uri")
            elif grant == "refresh_token":
                valid = body.get("refresh_token") in refresh_tokens
            elif grant == "api_key":
                valid = body.get("api_key") == "test-api-key"
            else:
                valid = False
        if not valid:
            self.error("invalid_grant")
            return
        mode = read("mode", "ok")
        if mode == "silent":
            time.sleep(5)
            return
        if mode == "fail":
            self.error("temporarily_unavailable", body.get("refresh_token") or body.get("code"))
            return
        if mode == "badjson":
            self.answer(200, b"{\"access_token\": ")
            return
        access = last_access[0] if mode == "same" and last_access[0] else "at-" + secrets.token_hex(12)
        refresh = "rt-" + secrets.token_hex(12)
        last_access[0] = access
        reply = {"access_token": access, "refresh_token": refresh,
                 "expires_in": 0 if mode == "zero" else float(read("expires", "3600"))}
        if mode == "noaccess":
            del reply["access_token"]
        if mode == "norefresh":
            del reply["refresh_token"]
        else:
            with lock:
                refresh_tokens.add(refresh)
        append("issued.log", {"access_token": access, "refresh_token": refresh})
        self.answer(200, reply)


server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
server.daemon_threads = True
if tls:
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(tls[0], tls[1])
    server.socket = context.wrap_socket(server.socket, server_side=True)
print(server.server_address[1], flush=True)
server.serve_forever()
