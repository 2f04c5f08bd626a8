#include "VtTestPki.h"

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

extern char** environ;

namespace vttest {

namespace {

// Runs openssl without a shell; its output goes to /dev/null.
bool Run(const std::vector<std::string>& args, std::string& err) {
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", 1, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", 1, 0);
    pid_t pid = -1;
    int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    if (rc != 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        err += "failed: " + args[1] + " " + args.back() + "\n";
        return false;
    }
    return true;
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

void MakeDirs(const std::string& path) {
    for (size_t pos = 1; pos <= path.size(); ++pos) {
        if (pos == path.size() || path[pos] == '/') mkdir(path.substr(0, pos).c_str(), 0700);
    }
}

}  // namespace

bool MakeVtTestPki(const std::string& dir, VtTestPki& pki, std::string& err) {
    MakeDirs(dir);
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
