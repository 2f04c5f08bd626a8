// Small protocol plug-in for the network start-up and factory tests. Its
// protocol object reads and drops bytes, answers a waiting synchronous create
// as soon as the link opens, and starts unauthenticated.
#include "BPMemStat.h"
#include "Cmd.h"
#include "ILink.h"
#include "ILinkCreater.h"
#include "IMsgHandle.h"
#include "IProtocol.h"

#include <atomic>
#include <new>

namespace {

std::atomic<int> g_liveCreaters{0};
std::atomic<int> g_failNext{0};

class PluginMsgHandle : public BP::IMsgHandle {
public:
    void HandlePkg(const std::string&, int, const std::string&, const char*, unsigned int) override {}
};

class PluginProtocol : public BP::IProtocol {
public:
    PluginProtocol() { m_bAuthFlag = false; }
    int HandleCmd(BP::CCmd*) override { return 0; }
    int Routing() override { return 0; }
    int NotifyOpen() override {
        if (m_pILink != nullptr && !m_pILink->m_bSyncAnswered) {
            m_pILink->m_bSyncAnswered = true;
            m_pILink->NotifyCreateLinkSync(nullptr, true);
        }
        return 0;
    }
    int NotifyClose() override { return 0; }
    int NotifyTimeout() override { return 0; }
    int NotifyRecv() override {
        char buffer[4096];
        return m_pILink != nullptr && m_pILink->Recv(buffer, sizeof(buffer)) > 0 ? 0 : 1;
    }
    int LinkStatusReport(int, const char*) override { return 0; }
};

class PluginCreater : public BP::ILinkCreater {
public:
    PluginCreater() { ++g_liveCreaters; }
    ~PluginCreater() override { --g_liveCreaters; }
    BP::IMsgHandle* BuildMsgHandle() override {
        BP::IMsgHandle* handle = new (std::nothrow) PluginMsgHandle();
        if (handle != nullptr) {
            BP::CountFrameworkObject(1);
        }
        return handle;
    }
    BP::IProtocol* BuildProtocol() override {
        BP::IProtocol* protocol = new (std::nothrow) PluginProtocol();
        if (protocol != nullptr) {
            BP::CountFrameworkObject(1);
        }
        return protocol;
    }
};

}  // namespace

extern "C" {

BP::ILinkCreater* CreateLinkCreater() {
    if (g_failNext.load() > 0) {
        --g_failNext;
        return nullptr;
    }
    BP::ILinkCreater* creater = new (std::nothrow) PluginCreater();
    if (creater != nullptr) {
        BP::CountFrameworkObject(1);
    }
    return creater;
}

// Link creaters of this plug-in that are alive.
int NetCfgTestPluginLiveCreaters() { return g_liveCreaters.load(); }

// The next `count` calls of CreateLinkCreater give null.
void NetCfgTestPluginFailNext(int count) { g_failNext.store(count); }

}  // extern "C"
