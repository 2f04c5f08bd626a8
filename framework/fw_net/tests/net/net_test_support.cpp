#include "net_test_support.h"

#include "kep_test_util.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <fstream>

namespace nettest {

bool Pump(const std::vector<BP::CNetElementMgr*>& mgrs, const std::function<bool()>& done, int timeoutMs) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        uint32_t work = 0;
        for (BP::CNetElementMgr* mgr : mgrs) {
            work += mgr->Routing();
        }
        if (done()) {
            return true;
        }
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        if (work == 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
}

PumpThread::PumpThread(BP::CNetElementMgr* mgr) : m_stop(false) {
    m_thread = std::thread([this, mgr]() {
        while (!m_stop.load()) {
            if (mgr->Routing() == 0) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        }
    });
}

PumpThread::~PumpThread() { Stop(); }

void PumpThread::Stop() {
    m_stop.store(true);
    if (m_thread.joinable()) {
        m_thread.join();
    }
}

BP::ILink* AddClientLink(BP::INetElement* element, const std::string& linkId, const std::string& peerIp,
                         uint16_t peerPort, const std::string& localIp, uint16_t localPort) {
    BP::ILink* link = element->GetLinkCreater()->CreateLink();
    if (link == nullptr) {
        return nullptr;
    }
    link->m_pElement = element;
    link->m_strLinkID = linkId;
    link->m_strLoginLinkID = linkId;
    link->m_peerAddr.set(peerPort, peerIp.c_str());
    if (localIp.empty()) {
        link->m_localAddr.set(localPort, static_cast<ACE_UINT32>(INADDR_ANY));
    } else {
        link->m_localAddr.set(localPort, localIp.c_str());
    }
    if (!element->AddLink(linkId, link)) {
        delete link;
        return nullptr;
    }
    return link;
}

void SendText(BP::ILink* link, const std::string& text) {
    link->Send(text.data(), static_cast<uint32_t>(text.size()), false);
}

BP::CCmd* MakeCreateCmd(BP::enCmdType type, int elemType, const std::string& transId, const std::string& peerIp,
                        uint16_t peerPort, const std::string& linkId) {
    BP::CCmd* cmd = new BP::CCmd();
    cmd->SetCmdType(type);
    cmd->SetNetElemType(elemType);
    cmd->SetTransID(transId);
    cmd->SetNetLinkID(linkId);
    LinkCreateRecord record;
    std::strncpy(record.szPeerIP, peerIp.c_str(), sizeof(record.szPeerIP) - 1);
    record.usPeerPort = peerPort;
    cmd->CopyMsgBlockData(reinterpret_cast<const char*>(&record), sizeof(record));
    return cmd;
}

int ConnectRaw(uint16_t port) {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) {
        return -1;
    }
    sockaddr_in addr;
    std::memset(&addr, 0, sizeof(addr));
    addr.sin_family = AF_INET;
    addr.sin_port = htons(port);
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

std::string ReadRaw(int fd, int timeoutMs) {
    pollfd pfd{fd, POLLIN, 0};
    if (::poll(&pfd, 1, timeoutMs) <= 0) {
        return std::string();
    }
    char buf[4096];
    ssize_t n = ::recv(fd, buf, sizeof(buf), 0);
    return n > 0 ? std::string(buf, static_cast<size_t>(n)) : std::string();
}

bool WaitClosed(int fd, int timeoutMs) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (std::chrono::steady_clock::now() < deadline) {
        pollfd pfd{fd, POLLIN, 0};
        if (::poll(&pfd, 1, 20) > 0) {
            char buf[256];
            ssize_t n = ::recv(fd, buf, sizeof(buf), 0);
            if (n <= 0) {
                return true;
            }
        }
    }
    return false;
}

namespace {
bool Run(const std::vector<std::string>& argv, std::string* error) {
    std::string out;
    int rc = kep::test::runCommand(argv, &out);
    if (rc != 0 && error != nullptr) {
        *error += out;
    }
    return rc == 0;
}
}  // namespace

bool MakePki(const std::string& dir, const std::string& san, Pki& pki, std::string* error) {
    kep::test::makeDirs(dir);
    pki.dir = dir;
    pki.caCert = dir + "/ca.pem";
    pki.caKey = dir + "/ca.key";
    return Run({"openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", pki.caKey, "-out", pki.caCert,
                "-subj", "/CN=Net Test CA", "-days", "2", "-addext", "basicConstraints=critical,CA:TRUE", "-addext",
                "keyUsage=critical,keyCertSign,cRLSign"},
               error) &&
           MakeServerCert(pki, san, "server", error);
}

bool MakeServerCert(Pki& pki, const std::string& san, const std::string& tag, std::string* error) {
    pki.serverCert = pki.dir + "/" + tag + ".cer";
    pki.serverKey = pki.dir + "/" + tag + ".key";
    return Run({"openssl",
                "req",
                "-x509",
                "-newkey",
                "rsa:2048",
                "-keyout",
                pki.serverKey,
                "-passout",
                "pass:" + pki.passPhrase,
                "-out",
                pki.serverCert,
                "-subj",
                "/CN=net-test-server",
                "-days",
                "2",
                "-CA",
                pki.caCert,
                "-CAkey",
                pki.caKey,
                "-addext",
                "subjectAltName=" + san,
                "-addext",
                "basicConstraints=CA:FALSE"},
               error);
}

void InstallServerFiles(const std::string& home, const Pki& pki) {
    std::string chain = kep::test::readFile(pki.serverCert) + kep::test::readFile(pki.caCert);
    kep::test::writeFile(home + "/bin/cacer_kep.cer", chain);
    kep::test::writeFile(home + "/bin/PrivateKey_kep.pem", kep::test::readFile(pki.serverKey));
}

void InstallClientCa(const std::string& home, const std::string& caCertFile) {
    kep::test::writeFile(home + "/config/keproot.pem", kep::test::readFile(caCertFile));
}

bool RaiseFileLimit(unsigned long limit) {
    rlimit rl;
    if (getrlimit(RLIMIT_NOFILE, &rl) != 0) {
        return false;
    }
    if (rl.rlim_cur >= limit) {
        return true;
    }
    if (rl.rlim_max != RLIM_INFINITY && rl.rlim_max < limit) {
        return false;
    }
    rl.rlim_cur = limit;
    return setrlimit(RLIMIT_NOFILE, &rl) == 0;
}

}  // namespace nettest
