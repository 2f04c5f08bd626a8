// Starts, moves and stops the process's SIP stack (GetAgentMgr()). Init and
// UnInit from one thread; the client it makes is used from any thread.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "SipStack/SipStackAgentCfg.h"

namespace KepVesk {
namespace SipStack {

class SipStackAgentClient;
class SipStackEngine;

class SipStackAgentMgr {
public:
    SipStackAgentMgr();
    ~SipStackAgentMgr();

    // Moves the stack to another local address; 0, or 1 when it is not
    // running or the address cannot be bound.
    int ModifyListenIp(const std::string& ip);
    // Starts the stack: true when it runs (also when it already ran). Refuses
    // (false) an address or port that is not valid, and a queue length of 0.
    // The configuration file is optional (read when present: <NonceLifeSec>,
    // <NonceMax>, <T1Ms>).
    bool Init(SipStackAgentCfg& cfg, uint64_t maxQueue, const std::string& cfgFile);
    // Stops the stack; the agent client is gone afterwards.
    void UnInit();
    // 0 or 1: the stack's debug lines.
    void SetLogSwitch(unsigned int on);

    SipStackAgentClient* Client();

private:
    std::mutex m_mutex;
    std::unique_ptr<SipStackEngine> m_engine;
    std::unique_ptr<SipStackAgentClient> m_client;
    // Stopped stacks stay allocated until the manager goes, so a thread that
    // fetched the client just before UnInit only meets a stopped stack.
    std::vector<std::unique_ptr<SipStackEngine>> m_retiredEngines;
    std::vector<std::unique_ptr<SipStackAgentClient>> m_retiredClients;
};

// The process's agent manager.
SipStackAgentMgr* GetAgentMgr();
// The agent client, or null while the stack is not started.
SipStackAgentClient* GetAgentClient();

}  // namespace SipStack
}  // namespace KepVesk
