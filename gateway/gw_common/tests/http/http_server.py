#!/usr/bin/python3
"""HTTP peer for the gateway's snapshot client tests, on 127.0.0.1 with a
port the system picks (printed as "PORT <n>").

  /pic/<n>             200, Content-Length n, n picture bytes
  /nolen/<n>           200 without Content-Length, n bytes, then close
  /error               404 with an HTML page and its Content-Length
  /cut/<n>             200, Content-Length n, n/2 bytes, then close
  /header/<n>          200, Content-Length n, no body
  /basic/<n>           Basic admin:secret, then as /pic/<n>
  /digest/<n>          Digest MD5 with qop=auth, then as /pic/<n>
  /digest256/<n>       Digest SHA-256 with qop=auth, then as /pic/<n>
"""
import base64
import hashlib
import http.server
import re
import socketserver
import sys

USER, PASSWORD, REALM, NONCE = "admin", "secret", "cam@test", "0a4f113b6c2e"


def picture(n):
    return bytes((i * 7 + 3) & 0xFF for i in range(n))


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.0"

    def log_message(self, *args):
        pass

    def send_body(self, code, body, length=True, extra=()):
        self.send_response(code)
        for k, v in extra:
            self.send_header(k, v)
        if length:
            self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def challenge(self, value):
        self.send_body(401, b"<html>401</html>", extra=[("WWW-Authenticate", value)])

    def digest_ok(self, algo):
        auth = self.headers.get("Authorization", "")
        if not auth.startswith("Digest "):
            return False
        params = dict(re.findall(r'(\w+)="?([^",]*)"?', auth[7:]))
        h = (lambda s: hashlib.sha256(s.encode()).hexdigest()) if algo == "SHA-256" else \
            (lambda s: hashlib.md5(s.encode()).hexdigest())
        ha1 = h("%s:%s:%s" % (USER, REALM, PASSWORD))
        ha2 = h("GET:%s" % params.get("uri", ""))
        expect = h("%s:%s:%s:%s:%s:%s" % (ha1, NONCE, params.get("nc", ""), params.get("cnonce", ""),
                                          params.get("qop", ""), ha2))
        return params.get("username") == USER and params.get("response") == expect and \
            params.get("nonce") == NONCE and params.get("algorithm") == algo

    def do_GET(self):
        parts = self.path.strip("/").split("/")
        kind = parts[0]
        n = int(parts[1]) if len(parts) > 1 else 0
        if kind == "pic":
            self.send_body(200, picture(n), extra=[("Content-Type", "image/jpeg")])
        elif kind == "nolen":
            self.send_body(200, picture(n), length=False)
        elif kind == "error":
            self.send_body(404, b"<html><body>no such picture</body></html>")
        elif kind == "cut":
            self.send_response(200)
            self.send_header("Content-Length", str(n))
            self.end_headers()
            self.wfile.write(picture(n // 2))
        elif kind == "header":
            self.send_response(200)
            self.send_header("Content-Length", str(n))
            self.end_headers()
        elif kind == "basic":
            good = "Basic " + base64.b64encode(("%s:%s" % (USER, PASSWORD)).encode()).decode()
            if self.headers.get("Authorization") == good:
                self.send_body(200, picture(n))
            else:
                self.challenge('Basic realm="%s"' % REALM)
        elif kind in ("digest", "digest256"):
            algo = "SHA-256" if kind == "digest256" else "MD5"
            if self.digest_ok(algo):
                self.send_body(200, picture(n))
            else:
                self.challenge('Digest realm="%s", qop="auth", nonce="%s", algorithm=%s, opaque="5ccc"'
                               % (REALM, NONCE, algo))
        else:
            self.send_body(404, b"unknown")


class Server(socketserver.ThreadingMixIn, http.server.HTTPServer):
    daemon_threads = True


if __name__ == "__main__":
    server = Server(("127.0.0.1", 0), Handler)
    print("PORT %d" % server.server_address[1], flush=True)
    server.serve_forever()
