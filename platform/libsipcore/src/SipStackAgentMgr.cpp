#include "SipStack/SipStackAgentMgr.h"

#include <arpa/inet.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "KepLogLine.h"
#include "SipStack/SipMessageParser.h"
#include "SipStack/SipStackAgentClient.h"
#include "SipStackEngine.h"

namespace KepVesk {
namespace SipStack {

namespace {

std::atomic<SipStackAgentClient*> g_client{nullptr};

// A decimal of 1 to 10 digits within [min, max]; false otherwise.
bool ReadNumber(const std::string& text, unsigned long min, unsigned long max, unsigned long& out) {
    if (text.empty() || text.size() > 10 || text.find_first_not_of("0123456789") != std::string::npos) return false;
    unsigned long v = std::strtoul(text.c_str(), nullptr, 10);
    if (v < min || v > max) return false;
    out = v;
    return true;
}

}  // namespace

SipStackAgentMgr::SipStackAgentMgr() = default;

SipStackAgentMgr::~SipStackAgentMgr() { UnInit(); }

SipStackAgentMgr* GetAgentMgr() {
    static SipStackAgentMgr mgr;
    return &mgr;
}

SipStackAgentClient* GetAgentClient() { return g_client.load(); }

SipStackAgentClient* SipStackAgentMgr::Client() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_client.get();
}

bool SipStackAgentMgr::Init(SipStackAgentCfg& cfg, uint64_t maxQueue, const std::string& cfgFile) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_engine && m_engine->Running()) return true;
    SipStackEngine::Settings s;
    in_addr probe{};
    unsigned long port = 0;
    if (::inet_pton(AF_INET, cfg.m_strLocalIP.c_str(), &probe) != 1 ||
        !ReadNumber(cfg.m_strLocalPort, 0, 65535, port)) {
        KEP_LOGLINE_ERROR(1, "SipStack init failed.", "bad listen address %s:%s", cfg.m_strLocalIP.c_str(),
                          cfg.m_strLocalPort.c_str());
        return false;
    }
    if (maxQueue == 0 || maxQueue > 1000000) {
        KEP_LOGLINE_ERROR(1, "SipStack init failed.", "queue length %llu out of 1..1000000",
                          static_cast<unsigned long long>(maxQueue));
        return false;
    }
    s.ip = cfg.m_strLocalIP;
    s.port = static_cast<uint16_t>(port);
    s.serverId = cfg.m_strServerID;
    s.realm = cfg.m_strRealm;
    s.contactIp = cfg.m_strContactIP.empty() ? cfg.m_strLocalIP : cfg.m_strContactIP;
    unsigned long contactPort = 0;
    if (ReadNumber(cfg.m_strContactPort, 1, 65535, contactPort) && cfg.m_strContactPort != cfg.m_strLocalPort) {
        s.contactPort = static_cast<uint16_t>(contactPort);
    }
    s.nonceLifeSec = cfg.m_uiNonceLifeSec;
    s.nonceMax = cfg.m_uiNonceMax;
    s.maxQueue = maxQueue;
    std::ifstream in(cfgFile);
    if (in) {
        std::stringstream text;
        text << in.rdbuf();
        unsigned long v = 0;
        if (ReadNumber(SipMessageParser::XmlElementText(text.str(), "NonceLifeSec"), 1, 86400, v)) s.nonceLifeSec = v;
        if (ReadNumber(SipMessageParser::XmlElementText(text.str(), "NonceMax"), 1, 10000000, v)) s.nonceMax = v;
        if (ReadNumber(SipMessageParser::XmlElementText(text.str(), "T1Ms"), 10, 10000, v)) s.t1Ms = v;
    }
    std::unique_ptr<SipStackEngine> engine(new SipStackEngine());
    if (engine->Start(s) != 0) return false;
    m_engine = std::move(engine);
    m_client.reset(new SipStackAgentClient(m_engine.get()));
    g_client.store(m_client.get());
    return true;
}

int SipStackAgentMgr::ModifyListenIp(const std::string& ip) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_engine) return 1;
    return m_engine->ModifyListenIp(ip);
}

void SipStackAgentMgr::UnInit() {
    std::lock_guard<std::mutex> lock(m_mutex);
    g_client.store(nullptr);
    if (m_engine) m_engine->Stop();
    if (m_client) m_retiredClients.push_back(std::move(m_client));
    if (m_engine) m_retiredEngines.push_back(std::move(m_engine));
}

void SipStackAgentMgr::SetLogSwitch(unsigned int on) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_engine) m_engine->SetLogSwitch(on == 1);
}

}  // namespace SipStack
}  // namespace KepVesk
