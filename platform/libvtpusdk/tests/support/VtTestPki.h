// A throw-away PKI for TLS tests of the device protocol, made with the
// openssl command line: one CA, a device certificate for 127.0.0.1, a client
// (gateway) certificate with an encrypted key.
#pragma once

#include <string>

namespace vttest {

struct VtTestPki {
    std::string caCert, caKey;
    std::string deviceCert, deviceKey;            // unencrypted key
    std::string clientCert, clientKey;            // key encrypted with keyPassword
    std::string keyPassword = "client-key-pass";  // test value only
};

// Writes the files below dir; false (and the openssl output in err) on failure.
bool MakeVtTestPki(const std::string& dir, VtTestPki& pki, std::string& err);

}  // namespace vttest
