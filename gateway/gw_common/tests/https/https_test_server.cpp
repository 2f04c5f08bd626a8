#include "https_test_server.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>

namespace httpstest {

namespace {

const char* SERVER_PY = R"PY(
import socket, ssl, sys, os, time
cert, mode, outdir = sys.argv[1], sys.argv[2], sys.argv[3]
ctx = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
if mode == "anon":
    ctx.maximum_version = ssl.TLSVersion.TLSv1_2
    ctx.set_ciphers("aNULL:@SECLEVEL=0")
else:
    ctx.load_cert_chain(cert + ".pem", cert + ".key")
lsock = socket.socket()
lsock.bind(("127.0.0.1", 0))
lsock.listen(8)
print("listening %d" % lsock.getsockname()[1], flush=True)
n = 0
while True:
    raw, _ = lsock.accept()
    try:
        conn = ctx.wrap_socket(raw, server_side=True)
    except Exception as e:
        print("handshake failed %s" % e, flush=True)
        raw.close()
        continue
    if mode == "early":
        conn.close()
        continue
    buf = b""
    try:
        while True:
            while b"\r\n\r\n" not in buf:
                d = conn.recv(65536)
                if not d:
                    raise EOFError()
                buf += d
            head, buf = buf.split(b"\r\n\r\n", 1)
            length = 0
            for line in head.split(b"\r\n"):
                if line.lower().startswith(b"content-length:"):
                    length = int(line.split(b":")[1])
            while len(buf) < length:
                d = conn.recv(65536)
                if not d:
                    raise EOFError()
                buf += d
            body, buf = buf[:length], buf[length:]
            n += 1
            with open(os.path.join(outdir, "head-%d.txt" % n), "wb") as f:
                f.write(head)
            with open(os.path.join(outdir, "body-%d.bin" % n), "wb") as f:
                f.write(body)
            print("request %d %d" % (n, length), flush=True)
            if mode == "silent":
                time.sleep(4)
                continue
            if mode == "nostatus":
                conn.sendall(b"Server: x\r\nContent-Length: 0\r\n\r\n")
            elif mode == "status500":
                conn.sendall(b"HTTP/1.1 500 Oops\r\nContent-Length: 0\r\n\r\n")
            elif mode == "close":
                conn.sendall(b"HTTP/1.1 200 OK\r\nConnection: close\r\nContent-Length: 0\r\n\r\n")
                conn.close()
                break
            else:
                conn.sendall(b"HTTP/1.1 200 OK\r\nConnection: Keep-Alive\r\nContent-Length: 0\r\n\r\n")
    except Exception as e:
        print("connection ended %s" % type(e).__name__, flush=True)
    try:
        conn.close()
    except Exception:
        pass
)PY";

int Run(const std::vector<std::string>& argv) { return kep::test::runCommand(argv); }

// ChildProcess takes a path: look the program up in PATH.
std::string Which(const std::string& program) {
    const char* path = getenv("PATH");
    std::string all = path != nullptr ? path : "/usr/bin:/bin";
    size_t start = 0;
    while (start <= all.size()) {
        size_t end = all.find(':', start);
        std::string candidate =
            all.substr(start, end == std::string::npos ? std::string::npos : end - start) + "/" + program;
        if (access(candidate.c_str(), X_OK) == 0) return candidate;
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return program;
}

}  // namespace

TestPki::TestPki() : m_dir("httpspki") {
    m_ok =
        MakeCa("ca1") && MakeCa("ca2") && MakeCert("good", "ca1", "IP:127.0.0.1,DNS:localhost") &&
        MakeCert("otherca", "ca2", "IP:127.0.0.1,DNS:localhost") &&
        MakeCert("wrongname", "ca1", "DNS:elsewhere.example") &&
        Run({"openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2", "-subj", "/CN=self", "-addext",
             "subjectAltName=IP:127.0.0.1", "-keyout", m_dir.file("self.key"), "-out", m_dir.file("self.pem")}) == 0;
}

bool TestPki::MakeCa(const std::string& name) {
    return Run({"openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2", "-subj", "/CN=" + name,
                "-keyout", m_dir.file(name + ".key"), "-out", m_dir.file(name + ".pem")}) == 0;
}

bool TestPki::MakeCert(const std::string& name, const std::string& ca, const std::string& san) {
    kep::test::writeFile(m_dir.file(name + ".ext"), "subjectAltName=" + san + "\n");
    return Run({"openssl", "req", "-newkey", "rsa:2048", "-nodes", "-subj", "/CN=" + name, "-keyout",
                m_dir.file(name + ".key"), "-out", m_dir.file(name + ".csr")}) == 0 &&
           Run({"openssl", "x509", "-req", "-in", m_dir.file(name + ".csr"), "-CA", m_dir.file(ca + ".pem"), "-CAkey",
                m_dir.file(ca + ".key"), "-CAcreateserial", "-days", "2", "-extfile", m_dir.file(name + ".ext"), "-out",
                m_dir.file(name + ".pem")}) == 0;
}

TlsServer::TlsServer(const TestPki& pki, const std::string& cert, const std::string& mode) : m_dir("httpssrv") {
    kep::test::writeFile(m_dir.file("server.py"), SERVER_PY);
    m_child.reset(new kep::test::ChildProcess(Which("python3"),
                                              {m_dir.file("server.py"), pki.Dir() + "/" + cert, mode, m_dir.path()}));
    EXPECT_TRUE(m_child->WaitForOutput("listening ", 20));
    const std::string& out = m_child->Output();
    size_t p = out.find("listening ");
    if (p != std::string::npos) m_port = std::atoi(out.c_str() + p + 10);
}

std::string TlsServer::Body(int n) const {
    try {
        return kep::test::readFile(m_dir.file("body-" + std::to_string(n) + ".bin"));
    } catch (...) {
        return "<none>";
    }
}

std::string TlsServer::Log() { return m_child->Output(); }

}  // namespace httpstest
