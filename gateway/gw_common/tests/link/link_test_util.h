// Helpers of the link tests: a capture of what the framework is asked to
// send, an inbox service for commands injected into the process, a peer that
// answers synchronous requests, the gateway's configuration folder and a
// fixture that resets the link manager and the emergency protection.
#pragma once

#include <arpa/inet.h>
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "BPDirectory.h"
#include "CapabilityMgr.h"
#include "Cmd.h"
#include "Dispatcher.h"
#include "IService.h"
#include "Thread.h"
#include "ThreadMgr.h"
#include "VuzConfigMgr.h"
#include "VuzConnectionMgr.h"
#include "VuzEmergencyProtection.h"
#include "kep_test_util.h"
#include "zorv_msg_header.h"

namespace linktest {

inline bool WaitFor(const std::function<bool()>& done, int seconds = 20) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// One message or command as the test saw it.
struct Seen {
    unsigned type = 0;
    int elemType = 0;
    std::string linkId;
    std::string transId;
    unsigned serviceId = 0;
    bool hasBlock = false;
    std::string bytes;  // the block's readable data

    ZorvMsgHeader Header() const {
        ZorvMsgHeader header;
        std::memset(&header, 0, sizeof(header));
        if (bytes.size() >= ZORV_HEADER_LENGTH) BP::CZorvMsgBase::HeaderFromNet(bytes.data(), header);
        return header;
    }
    std::string Body() const { return bytes.size() > ZORV_HEADER_LENGTH ? bytes.substr(ZORV_HEADER_LENGTH) : ""; }
    // Bytes of the whole message at an offset.
    std::string At(size_t offset, size_t size) const {
        return offset < bytes.size() ? bytes.substr(offset, size) : std::string();
    }
    // Zero-terminated text of a field.
    std::string Text(size_t offset, size_t size) const {
        const std::string field = At(offset, size);
        return field.substr(0, field.find('\0'));
    }
    uint32_t U32(size_t offset) const {
        uint32_t value = 0;
        if (offset + 4 <= bytes.size()) std::memcpy(&value, bytes.data() + offset, 4);
        return ntohl(value);
    }
    uint16_t U16(size_t offset) const {
        uint16_t value = 0;
        if (offset + 2 <= bytes.size()) std::memcpy(&value, bytes.data() + offset, 2);
        return ntohs(value);
    }
};

inline Seen SeenOf(BP::CCmd& cmd) {
    Seen seen;
    seen.type = cmd.GetReqID();
    seen.elemType = cmd.GetNetElemType();
    seen.linkId = cmd.GetNetLinkID();
    seen.transId = cmd.GetTransID();
    seen.serviceId = cmd.GetServiceID();
    if (ACE_Message_Block* block = cmd.GetMsgBlock()) {
        seen.hasBlock = true;
        seen.bytes.assign(block->rd_ptr(), block->length());
    }
    return seen;
}

// Stands in for the communication thread of the gateway's one outbound element (40105).
class SendCapture : public BP::CThread {
public:
    static SendCapture& Instance() {
        static SendCapture* capture = [] {
            SendCapture* c = new SendCapture();
            c->SetIsCommuThread(true);
            CNetElemenThreadMgr::instance().addToMap(VUZ_ELEM_TYPE_VUZ, c);
            return c;
        }();
        return *capture;
    }
    std::vector<Seen> Take() {
        std::vector<Seen> out;
        for (BP::CCmd* cmd = GetQueueCmd(); cmd != nullptr; cmd = GetQueueCmd()) {
            out.push_back(SeenOf(*cmd));
            delete cmd;
        }
        return out;
    }
};

// Receives the commands injected into the process (and any other registered type).
class Inbox : public BP::IService {
public:
    static const unsigned kServiceId = 900;

    static Inbox& Instance() {
        static Inbox* inbox = [] {
            Inbox* service = new Inbox();
            service->SetServiceID(kServiceId);
            BP::CThread* thread = new BP::CThread();
            thread->open("LinkTestInbox", true);
            BP::CThreadMgr::instance().AddThread(thread);
            thread->AddService(service);
            for (unsigned type : {0x1008u, 0xDC11u, 0x0DA9u}) {
                BP::CCapabilityMgr::instance().RegCapability(type, kServiceId, thread->GetThreadID(), 0);
            }
            return service;
        }();
        return *inbox;
    }
    int HandleCmd(BP::CCmd* cmd) override {
        std::lock_guard<std::mutex> guard(m_mutex);
        m_seen.push_back(SeenOf(*cmd));
        return 0;
    }
    unsigned Routing() override { return 0; }
    std::vector<Seen> Take() {
        std::lock_guard<std::mutex> guard(m_mutex);
        std::vector<Seen> out;
        out.swap(m_seen);
        return out;
    }
    size_t Count() {
        std::lock_guard<std::mutex> guard(m_mutex);
        return m_seen.size();
    }

private:
    std::mutex m_mutex;
    std::vector<Seen> m_seen;
};

// The gateway service the manager sends for.
class GatewayService : public BP::IService {
public:
    GatewayService() { SetServiceID(77); }
    int HandleCmd(BP::CCmd*) override { return 0; }
    unsigned Routing() override { return 0; }
};

// Calls of the link hooks.
struct HookCalls {
    std::mutex mutex;
    std::vector<std::string> order;  // "register", "ports", "shift"
    struct Create {
        std::string ownId;
        int elemType;
        std::string peerIP;
        int peerPort;
        bool hasLocal;
        std::string localIP;
    };
    std::vector<Create> creates;
    std::vector<std::string> deletes;  // "ip:port:type"
    bool cloudInited = true;
    int portResult = 0;

    void Note(const std::string& what) {
        std::lock_guard<std::mutex> guard(mutex);
        order.push_back(what);
    }
};

// What the link callback saw.
struct LinkEvents {
    static LinkEvents& Instance() {
        static LinkEvents events;
        return events;
    }
    static void Callback(_ADAPTER_COMMON_MESSAGE& message) {
        LinkEvents& self = Instance();
        std::lock_guard<std::mutex> guard(self.mutex);
        const int event = message.eLinkCloseNetEle;  // fields of a packed record are copied out first
        const int exceptionType = message.ExceptionType;
        self.events.emplace_back(event, std::string(message.chNetEleLinkId));
        self.exceptionTypes.push_back(exceptionType);
    }
    std::vector<std::pair<int, std::string>> Take() {
        std::lock_guard<std::mutex> guard(mutex);
        std::vector<std::pair<int, std::string>> out;
        out.swap(events);
        exceptionTypes.clear();
        return out;
    }
    std::mutex mutex;
    std::vector<std::pair<int, std::string>> events;
    std::vector<int> exceptionTypes;
};

// The gateway's configuration folder: net.xml (own id), log.xml (node
// code), kep_vuz.conf (local address) and the other files the
// configuration manager reads.
class GatewayConfig {
public:
    GatewayConfig() : m_home("gwlink") {
        kep::test::makeDirs(m_home.file("config/alarm"));
        SetOwnId("VUZ#0001");
        kep::test::writeFile(m_home.file("config/log.xml"),
                             "<?xml version=\"1.0\"?><Log><LogBasePath>../log/</LogBasePath>"
                             "<NodeCode>0001</NodeCode></Log>");
        kep::test::writeFile(m_home.file("config/kep_vuz_nat.conf"), "");
        kep::test::writeFile(m_home.file("config/alarm/vuz_nvt_alarm_description.xml"),
                             "<?xml version=\"1.0\"?><AlarmInfoList><AlarmInfo><AlarmType>ALARM_DISK_FULL"
                             "</AlarmType></AlarmInfo></AlarmInfoList>");
        set_home_directory(m_home.path());
        SetLocalIP("10.1.2.3");
    }
    // Writes the own network-element id and loads it.
    void SetOwnId(const std::string& id) {
        kep::test::writeFile(m_home.file("config/net.xml"),
                             "<?xml version=\"1.0\"?><Net><NetElements><NetElement>"
                             "<Server><NetElementID>" +
                                 id +
                                 "</NetElementID></Server>"
                                 "<ClientList><Client><NetElementID>" +
                                 id +
                                 "</NetElementID></Client></ClientList>"
                                 "</NetElement></NetElements></Net>");
        set_home_directory(m_home.path());
        CVuzConfigMgr::Instance()->LoadLocalIPFromXml();
    }
    // Loads the configuration with this local address (may be empty).
    void SetLocalIP(const std::string& ip) {
        kep::test::writeFile(m_home.file("config/kep_vuz.conf"), "VUZ_MESSAGE_IP=" + ip + "\n");
        set_home_directory(m_home.path());
        CVuzConfigMgr::Instance()->Init();
    }
    std::string File(const std::string& rel) const { return m_home.file(rel); }

private:
    kep::test::TempDir m_home;
};

// Resets the link manager and the emergency protection around each test and
// gives them a gateway service, the link callback and recording hooks.
class LinkFixture : public ::testing::Test {
protected:
    LinkFixture() {
        SendCapture::Instance().Take();
        Inbox::Instance().Take();
        LinkEvents::Instance().Take();
        Links().Reset();
        CEmergencyProtection::Instance().Reset();
        Links().SetVuzService(&m_service);
        Links().SetException(&LinkEvents::Callback);
        InstallHooks();
    }
    ~LinkFixture() override {
        DrainInbox();
        Links().Reset();
        CEmergencyProtection::Instance().Reset();
    }

    // Waits until every command injected so far has been handled: a marker
    // queued behind them comes back.
    static void DrainInbox() {
        ACE_Message_Block* block = nullptr;
        if (BP::CDispatcher::instance().dispatcherInWithoutTransaction(0, "", 0xDC11, "DRAIN-MARKER", block, 0) != 0) {
            return;
        }
        std::vector<Seen> seen;
        WaitFor(
            [&] {
                for (const Seen& s : Inbox::Instance().Take()) seen.push_back(s);
                for (const Seen& s : seen) {
                    if (s.transId == "DRAIN-MARKER") return true;
                }
                return false;
            },
            10);
    }

    static CVuzConnectionMgr& Links() { return CVuzConnectionMgr::Instance(); }

    void InstallHooks() {
        CVuzLinkHooks hooks;
        HookCalls* calls = &m_calls;
        hooks.createClientLink = [calls](std::string& linkId, int elemType, const char* peerIP, int peerPort,
                                         const char* localIP, bool, unsigned) {
            std::lock_guard<std::mutex> guard(calls->mutex);
            calls->creates.push_back(HookCalls::Create{linkId, elemType, peerIP != nullptr ? peerIP : "(null)",
                                                       peerPort, localIP != nullptr,
                                                       localIP != nullptr ? localIP : ""});
            return 0;
        };
        hooks.deleteClientLinkByAddr = [calls](const char* ip, int port, int type) {
            std::lock_guard<std::mutex> guard(calls->mutex);
            calls->deletes.push_back(std::string(ip) + ":" + std::to_string(port) + ":" + std::to_string(type));
            return 0;
        };
        hooks.registerPlugins = [calls] { calls->Note("register"); };
        hooks.sendUsedPortList = [calls] {
            calls->Note("ports");
            return calls->portResult;
        };
        hooks.clusterTaskShiftIn = [calls](int value, const std::string& address) {
            calls->Note("shift " + std::to_string(value) + " [" + address + "]");
        };
        hooks.cloudConfigInited = [calls] {
            std::lock_guard<std::mutex> guard(calls->mutex);
            return calls->cloudInited;
        };
        Links().SetLinkHooks(hooks);
    }

    void OpenLink(const std::string& linkId, const std::string& ip = "127.0.0.1", unsigned port = 9000) {
        Links().OnLinkOpened("peer", 0, linkId, ip, port);
    }
    void CloseLink(const std::string& linkId, const std::string& ip = "127.0.0.1", unsigned port = 9000) {
        Links().OnLinkClosed("peer", 0, linkId, ip, port);
    }
    // The main-service and O&M links up, their side effects taken.
    void OpenMainAndOmu() {
        OpenLink("VUZ#0000");
        OpenLink("OMU#0001");
        WaitFor([] { return Inbox::Instance().Count() >= 2; }, 5);
        Settle();
    }
    // Waits until the injected commands reached the inbox, then drops them and every capture.
    void Settle() {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        SendCapture::Instance().Take();
        Inbox::Instance().Take();
        LinkEvents::Instance().Take();
        std::lock_guard<std::mutex> guard(m_calls.mutex);
        m_calls.order.clear();
    }

    static GatewayConfig& Config() {
        static GatewayConfig* config = new GatewayConfig();
        return *config;
    }

    GatewayService m_service;
    HookCalls m_calls;
    const bool m_configured = (Config(), true);
};

// Messages of one type among those sent.
inline std::vector<Seen> OfType(const std::vector<Seen>& all, unsigned type) {
    std::vector<Seen> out;
    for (const Seen& seen : all) {
        if (seen.type == type) out.push_back(seen);
    }
    return out;
}

}  // namespace linktest
