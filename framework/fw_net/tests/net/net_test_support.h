// Test doubles and helpers for the network library tests: a byte-collecting
// protocol object, a link creater that makes it, a pump that drives element
// managers, and a small PKI made with the openssl command line.
#pragma once

#include "BPMemStat.h"
#include "Cmd.h"
#include "ILink.h"
#include "ILinkCreater.h"
#include "IMsgHandle.h"
#include "INetElement.h"
#include "IProtocol.h"
#include "NetElementMgr.h"

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace nettest {

// What one protocol object saw; outlives the protocol (shared with the test).
struct ProtoEvents {
    std::mutex mutex;
    int opens = 0;
    int closes = 0;
    int timeouts = 0;
    std::string received;
    std::vector<std::pair<int, std::string>> reports;  // LinkStatusReport(state, trans)
    BP::ILink* link = nullptr;                         // valid while the link lives

    std::string Received() {
        std::lock_guard<std::mutex> lock(mutex);
        return received;
    }
    int Opens() {
        std::lock_guard<std::mutex> lock(mutex);
        return opens;
    }
    int Closes() {
        std::lock_guard<std::mutex> lock(mutex);
        return closes;
    }
};

// Every protocol a creater made, in order.
struct ProtoRegistry {
    std::mutex mutex;
    std::vector<std::shared_ptr<ProtoEvents>> all;

    size_t Count() {
        std::lock_guard<std::mutex> lock(mutex);
        return all.size();
    }
    std::shared_ptr<ProtoEvents> At(size_t i) {
        std::lock_guard<std::mutex> lock(mutex);
        return i < all.size() ? all[i] : nullptr;
    }
};

class TestMsgHandle : public BP::IMsgHandle {
public:
    TestMsgHandle() { BP::CountFrameworkObject(1); }
    void HandlePkg(const std::string&, int, const std::string&, const char*, unsigned int) override {}
};

// Collects every byte it can read; sends the bytes of a send command as they are.
class TestProtocol : public BP::IProtocol {
public:
    explicit TestProtocol(std::shared_ptr<ProtoEvents> events, uint32_t readSize)
        : m_events(std::move(events)), m_readSize(readSize) {
        BP::CountFrameworkObject(1);
    }
    ~TestProtocol() override {
        std::lock_guard<std::mutex> lock(m_events->mutex);
        m_events->link = nullptr;
    }
    int HandleCmd(BP::CCmd* cmd) override {
        ACE_Message_Block* block = cmd->GetMsgBlock();
        if (block == nullptr || m_pILink == nullptr) {
            return 1;
        }
        return m_pILink->Send(block->rd_ptr(), static_cast<uint32_t>(block->length()), false);
    }
    int Routing() override { return 0; }
    int NotifyOpen() override {
        std::lock_guard<std::mutex> lock(m_events->mutex);
        ++m_events->opens;
        m_events->link = m_pILink;
        return 0;
    }
    int NotifyClose() override {
        std::lock_guard<std::mutex> lock(m_events->mutex);
        ++m_events->closes;
        return 0;
    }
    int NotifyTimeout() override {
        std::lock_guard<std::mutex> lock(m_events->mutex);
        ++m_events->timeouts;
        return 0;
    }
    int NotifyRecv() override {
        std::vector<char> buf(m_readSize);
        int n = m_pILink->Recv(buf.data(), m_readSize);
        if (n <= 0) {
            return 1;
        }
        std::lock_guard<std::mutex> lock(m_events->mutex);
        m_events->received.append(buf.data(), static_cast<size_t>(n));
        return 0;
    }
    int LinkStatusReport(int state, const char* trans) override {
        std::lock_guard<std::mutex> lock(m_events->mutex);
        m_events->reports.emplace_back(state, trans != nullptr ? trans : "");
        return 0;
    }

private:
    std::shared_ptr<ProtoEvents> m_events;
    uint32_t m_readSize;
};

class TestLinkCreater : public BP::ILinkCreater {
public:
    explicit TestLinkCreater(std::shared_ptr<ProtoRegistry> registry, uint32_t readSize = 65536)
        : m_registry(std::move(registry)), m_readSize(readSize) {
        BP::CountFrameworkObject(1);
    }
    BP::IMsgHandle* BuildMsgHandle() override {
        if (failHandle) {
            return nullptr;
        }
        return new TestMsgHandle();
    }
    BP::IProtocol* BuildProtocol() override {
        if (failProtocol) {
            return nullptr;
        }
        auto events = std::make_shared<ProtoEvents>();
        {
            std::lock_guard<std::mutex> lock(m_registry->mutex);
            m_registry->all.push_back(events);
        }
        return new TestProtocol(events, m_readSize);
    }

    bool failHandle = false;
    bool failProtocol = false;

private:
    std::shared_ptr<ProtoRegistry> m_registry;
    uint32_t m_readSize;
};

// Runs every manager's pass until `done` holds or `timeoutMs` passes.
bool Pump(const std::vector<BP::CNetElementMgr*>& mgrs, const std::function<bool()>& done, int timeoutMs = 5000);

// Runs a manager's passes in a thread of its own until stopped.
class PumpThread {
public:
    explicit PumpThread(BP::CNetElementMgr* mgr);
    ~PumpThread();
    void Stop();

private:
    std::atomic<bool> m_stop;
    std::thread m_thread;
};

// A client link made the way the network start-up makes configured links:
// through the element's creater, filed under `linkId`, not yet opened.
BP::ILink* AddClientLink(BP::INetElement* element, const std::string& linkId, const std::string& peerIp,
                         uint16_t peerPort, const std::string& localIp = "", uint16_t localPort = 0);

// Sends bytes through a link as a send command would.
void SendText(BP::ILink* link, const std::string& text);

// A command with a 142-byte create record in its block.
BP::CCmd* MakeCreateCmd(BP::enCmdType type, int elemType, const std::string& transId, const std::string& peerIp,
                        uint16_t peerPort, const std::string& linkId = "");

// A connected blocking TCP socket to 127.0.0.1:port, -1 on failure.
int ConnectRaw(uint16_t port);
// Reads from a socket with a time-out; the bytes read, "" on close/time-out.
std::string ReadRaw(int fd, int timeoutMs);
// True when the peer closed the socket within the time-out.
bool WaitClosed(int fd, int timeoutMs);

// Certificates for TLS tests, made with the openssl command line.
struct Pki {
    std::string dir;
    std::string caCert;  // CA certificate (PEM)
    std::string caKey;
    std::string serverCert;  // server certificate signed by the CA
    std::string serverKey;   // encrypted with `passPhrase`
    std::string passPhrase = "s3cret-pass";
};
// Makes a CA and a server certificate whose subjectAltName is `san`
// ("IP:127.0.0.1"); false (with the output in *error) on failure.
bool MakePki(const std::string& dir, const std::string& san, Pki& pki, std::string* error);
// Another server certificate of the same CA into pki.serverCert / serverKey,
// files named after `tag`.
bool MakeServerCert(Pki& pki, const std::string& san, const std::string& tag, std::string* error);
// Installs the server files into <home>/bin and, when `ca` is not empty, the
// client CA file into <home>/config.
void InstallServerFiles(const std::string& home, const Pki& pki);
void InstallClientCa(const std::string& home, const std::string& caCertFile);

// Raises the soft open-file limit to at least `limit`; false when the hard limit is lower.
bool RaiseFileLimit(unsigned long limit);

}  // namespace nettest
