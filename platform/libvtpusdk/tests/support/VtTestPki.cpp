#include "VtTestPki.h"

#include "kep_test_util.h"

namespace vttest {

namespace {

bool Run(const std::vector<std::string>& argv, std::string& err) {
    std::string out;
    if (kep::test::runCommand(argv, &out) == 0) return true;
    err += out;
    return false;
}

bool Leaf(const VtTestPki& pki, const std::string& cert, const std::string& key, const std::string& cn,
          const std::string& pass, std::string& err) {
    std::vector<std::string> argv = {"openssl",
                                     "req",
                                     "-x509",
                                     "-newkey",
                                     "rsa:2048",
                                     "-keyout",
                                     key,
                                     "-out",
                                     cert,
                                     "-subj",
                                     "/CN=" + cn,
                                     "-days",
                                     "2",
                                     "-CA",
                                     pki.caCert,
                                     "-CAkey",
                                     pki.caKey,
                                     "-addext",
                                     "subjectAltName=IP:127.0.0.1",
                                     "-addext",
                                     "basicConstraints=CA:FALSE"};
    if (pass.empty()) {
        argv.push_back("-nodes");
    } else {
        argv.push_back("-passout");
        argv.push_back("pass:" + pass);
    }
    return Run(argv, err);
}

}  // namespace

bool MakeVtTestPki(const std::string& dir, VtTestPki& pki, std::string& err) {
    kep::test::makeDirs(dir);
    pki.caCert = dir + "/ca.pem";
    pki.caKey = dir + "/ca.key";
    pki.deviceCert = dir + "/device.pem";
    pki.deviceKey = dir + "/device.key";
    pki.clientCert = dir + "/client.pem";
    pki.clientKey = dir + "/client.key";
    return Run({"openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", pki.caKey, "-out", pki.caCert,
                "-subj", "/CN=VT Test CA", "-days", "2", "-addext", "basicConstraints=critical,CA:TRUE", "-addext",
                "keyUsage=critical,keyCertSign,cRLSign"},
               err) &&
           Leaf(pki, pki.deviceCert, pki.deviceKey, "vt-device", "", err) &&
           Leaf(pki, pki.clientCert, pki.clientKey, "vt-gateway", pki.keyPassword, err);
}

}  // namespace vttest
