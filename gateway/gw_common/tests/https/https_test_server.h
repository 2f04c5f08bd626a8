// A local TLS upload server for the HTTPS tests: test CAs and certificates
// made with the openssl tool, and a small python3 server that stores each
// POST body and answers as told.
#pragma once

#include <memory>
#include <string>

#include "kep_process_test_util.h"

namespace httpstest {

// Two CAs; server certificates for 127.0.0.1 signed by each, one for
// another name, and a self-signed one.
class TestPki {
public:
    TestPki();
    const std::string& Dir() const { return m_dir.path(); }
    std::string CaFile() const { return m_dir.file("ca1.pem"); }
    std::string OtherCaFile() const { return m_dir.file("ca2.pem"); }
    bool Ok() const { return m_ok; }

private:
    bool MakeCa(const std::string& name);
    bool MakeCert(const std::string& name, const std::string& ca, const std::string& san);
    kep::test::TempDir m_dir;
    bool m_ok = false;
};

// Modes: "ok" answers 200 keep-alive; "close" answers 200 with Connection:
// close; "status500"; "nostatus" (no status line); "silent" reads the request
// and answers nothing for 4 s; "early" closes right after the handshake;
// "anon" presents no certificate.
class TlsServer {
public:
    TlsServer(const TestPki& pki, const std::string& cert, const std::string& mode);
    int Port() const { return m_port; }
    // The bodies received so far, one file per request: body-<n>.bin
    std::string Body(int n) const;
    std::string Log();

private:
    kep::test::TempDir m_dir;
    std::unique_ptr<kep::test::ChildProcess> m_child;
    int m_port = 0;
};

}  // namespace httpstest
