# A one-shot HTTP upload receiver that asks for digest credentials
# (qop="auth", as cameras do) and prints whether the second request's
# digest was right. Prints its port first.
import hashlib
import http.server
import sys

USER, PASSWORD, REALM, NONCE = "admin", sys.argv[1], "camera", "4f3c2b1a"


class Handler(http.server.BaseHTTPRequestHandler):
    def do_POST(self):
        body = self.rfile.read(int(self.headers.get("Content-Length", "0")))
        auth = self.headers.get("Authorization")
        if not auth or not auth.startswith("Digest "):
            self.send_response(401)
            self.send_header("WWW-Authenticate", 'Digest realm="%s", qop="auth", nonce="%s"' % (REALM, NONCE))
            self.send_header("Content-Length", "0")
            self.end_headers()
            return
        fields = {}
        for part in auth[len("Digest "):].split(","):
            key, _, value = part.strip().partition("=")
            fields[key] = value.strip('"')
        ha1 = hashlib.md5(("%s:%s:%s" % (USER, REALM, PASSWORD)).encode()).hexdigest()
        ha2 = hashlib.md5(("POST:" + fields.get("uri", "")).encode()).hexdigest()
        want = hashlib.md5(":".join([ha1, NONCE, fields.get("nc", ""), fields.get("cnonce", ""),
                                     fields.get("qop", ""), ha2]).encode()).hexdigest()
        ok = want == fields.get("response")
        print("UPLOAD %s %d" % ("ok" if ok else "refused", len(body)), flush=True)
        self.send_response(200 if ok else 401)
        self.send_header("Content-Length", "0")
        self.end_headers()

    def log_message(self, *args):
        pass


server = http.server.HTTPServer(("127.0.0.1", 0), Handler)
print("PORT %d" % server.server_address[1], flush=True)
server.handle_request()
server.handle_request()
