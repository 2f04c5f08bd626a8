// In-process stand-ins for a link, its element and the dispatcher, for protocol tests.
#pragma once

#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <ace/Message_Block.h>

#include "Cmd.h"
#include "ILink.h"
#include "INetElement.h"
#include "NetElementMgr.h"
#include "ZORVP.h"
#include "zorv_msg_header.h"

namespace zorvtest {

// One end of a socketpair: the protocol reads through Recv, the test writes into the other end.
class FakeLink : public BP::ILink {
public:
    explicit FakeLink(int fd) : m_fd(fd) {}
    ~FakeLink() override { ::close(m_fd); }

    bool Open() override { return true; }
    void Close() override {
        ++closeCount;
        if (m_pProtocol != nullptr) {
            m_pProtocol->NotifyClose();
        }
    }
    int Send(const char* buf, uint32_t len, bool urgent) override {
        sent.emplace_back(buf, len);
        urgentFlags.push_back(urgent);
        return 0;
    }
    int SendParts(const char* head, uint32_t headLen, const char* body, uint32_t bodyLen, bool urgent) override {
        std::string bytes(head, headLen);
        if (body != nullptr) {
            bytes.append(body, bodyLen);
        }
        return Send(bytes.data(), static_cast<uint32_t>(bytes.size()), urgent);
    }
    int Recv(char* buf, uint32_t len) override {
        ssize_t n = ::recv(m_fd, buf, len, MSG_DONTWAIT);
        return n < 0 ? -1 : static_cast<int>(n);
    }
    ACE_HANDLE GetHandle() const override { return m_fd; }
    std::string GetLocalIP() override { return "127.0.0.1"; }
    int ExcuteSend(const char*, uint32_t len) override { return static_cast<int>(len); }

    std::vector<std::string> sent;
    std::vector<bool> urgentFlags;
    int closeCount = 0;

private:
    int m_fd;
};

class FakeElement : public BP::INetElement {
public:
    explicit FakeElement(bool client) : m_bClient(client) {}
    uint32_t Routing() override { return 0; }
    bool IsClient() override { return m_bClient; }
    void RegisterHandle(BP::CNetHandleSet&, BP::CNetHandleSet&, BP::CNetHandleSet&) override {}

private:
    bool m_bClient;
};

struct Inbound {
    uint16_t type;
    std::string transNo;
    uint32_t traceId;
    std::string linkId;
    std::string bytes;
};

struct Notice {
    BP::enCmdType cmdType;
    unsigned reqId;
    std::string transNo;
    std::string linkId;
    std::string bytes;
};

// The protocol object with a settable clock, a recording dispatcher and a plain-text key.
class TestZORVP : public BP::CZORVP {
public:
    int64_t* pClock = nullptr;
    int dispatchResult = 0;
    bool keyDecrypts = true;
    std::string plainKey;
    bool randomWorks = true;
    std::vector<Inbound> inbound;
    std::vector<Notice> notices;

protected:
    int64_t Now() const override { return *pClock; }
    int DispatchInbound(int, const std::string& linkId, uint16_t type, const std::string& transNo,
                        ACE_Message_Block*& block, uint32_t traceId) override {
        inbound.push_back({type, transNo, traceId, linkId, std::string(block->rd_ptr(), block->length())});
        BP::DeleteMsgBlock(block);
        return dispatchResult;
    }
    int DispatchCmd(BP::CCmd*& cmd) override {
        ACE_Message_Block* b = cmd->GetMsgBlock();
        notices.push_back({cmd->GetCmdType(), cmd->GetReqID(), cmd->GetTransID(), cmd->GetNetLinkID(),
                           b != nullptr ? std::string(b->rd_ptr(), b->length()) : std::string()});
        delete cmd;
        cmd = nullptr;
        return 0;
    }
    bool DecryptAuthKey(unsigned char* out) override {
        if (!keyDecrypts) {
            return false;
        }
        std::memcpy(out, plainKey.data(), plainKey.size() < 32 ? plainKey.size() : 32);
        return true;
    }
    bool DrawRandom(unsigned char* out, int len) override {
        if (!randomWorks) {
            return false;
        }
        return BP::CZORVP::DrawRandom(out, len);
    }
};

// One end of a zorv link: element, link over a socketpair and protocol object.
struct Side {
    Side(bool client, int64_t* clock, const std::string& linkId, const std::string& ownId,
         const std::string& peerIp = "127.0.0.1")
        : element(client) {
        int fds[2];
        if (::socketpair(AF_UNIX, SOCK_STREAM, 0, fds) != 0) {
            abort();
        }
        peerFd = fds[1];
        element.SetType(client ? 30105 : 40105);
        element.SetElementManger(&mgr);
        element.SetLocalLinkId(client ? "VUZ#local" : "SCU#server");
        link = new FakeLink(fds[0]);
        link->m_pElement = &element;
        link->SetLinkID(linkId);
        link->SetLoginLinkID(ownId);
        link->m_peerAddr.set(static_cast<u_short>(5000), peerIp.c_str());
        link->m_localAddr.set(static_cast<u_short>(6000), "127.0.0.2");
        proto = new TestZORVP();
        proto->pClock = clock;
        proto->SetLink(link);
        link->m_pProtocol = proto;
        BP::CountFrameworkObject(2);  // the element uncounts the link, the link its protocol object
        element.AddLink(linkId, link);
    }
    ~Side() { ::close(peerFd); }

    // Writes bytes into the link in chunks, letting the protocol read after each; stops when the
    // protocol has closed the link.
    void Feed(const std::string& bytes, size_t chunk = 0) {
        if (chunk == 0) {
            chunk = bytes.size();
        }
        for (size_t off = 0; off < bytes.size(); off += chunk) {
            size_t n = std::min(chunk, bytes.size() - off);
            size_t done = 0;
            while (done < n) {
                ssize_t w = ::send(peerFd, bytes.data() + off + done, n - done, MSG_DONTWAIT);
                if (w > 0) {
                    done += static_cast<size_t>(w);
                }
                if (!proto->IsLinkOpen()) {
                    return;
                }
                lastRecv = proto->NotifyRecv();
            }
        }
    }

    std::vector<std::string> TakeSent() {
        std::vector<std::string> out;
        out.swap(link->sent);
        link->urgentFlags.clear();
        return out;
    }

    BP::CNetElementMgr mgr;
    FakeElement element;
    FakeLink* link = nullptr;
    TestZORVP* proto = nullptr;
    int peerFd = -1;
    int lastRecv = 0;
};

}  // namespace zorvtest
