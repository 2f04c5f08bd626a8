// Helpers of the network configuration, start-up and factory tests.
#pragma once

#include "LoadNetServcieByConfig.h"
#include "OMAdapter.h"

#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace BP {
class CTCPServer;
class CThread;
class INetElement;
}  // namespace BP

namespace netcfgtest {

// Collects every run-log line while it is registered as the process logger.
class CaptureLogger : public Logger {
public:
    CaptureLogger();
    ~CaptureLogger() override;

    // Whether a line holds `text`.
    bool Has(const std::string& text);
    // How many lines hold `text`.
    int Count(const std::string& text);
    std::string All();
    void Clear();

protected:
    void writeLine(int type, int level, const std::string& line) override;

private:
    std::mutex m_mutex;
    std::vector<std::string> m_lines;
};

// Exposes the reading to the tests.
class TestLoader : public BP::CLoadNetServcieByConfig {
public:
    using BP::CLoadNetServcieByConfig::LoadConfig;
};

// Building blocks of a net.xml.
std::string NetXml(const std::string& threads, const std::string& elements, const std::string& protocols);
std::string Thread(const std::string& name, const std::vector<std::string>& elements, const std::string& extra = "");
std::string Element(const std::string& name, const std::string& type, const std::string& protocol,
                    const std::string& serviceType, const std::string& side);
// A Protocol of an element: name, transport, then any further children.
std::string Protocol(const std::string& name, const std::string& transport, const std::string& extra = "");
std::string Server(int port, const std::string& id, const std::string& extra = "");
std::string Client(const std::string& peerIp, int peerPort, const std::string& id);
std::string ProtocolDll(const std::string& name, const std::string& dll);

// Polls `done` until it holds or `timeoutMs` passes.
bool WaitFor(const std::function<bool()>& done, int timeoutMs = 5000);

// The running element of a type, through its communication thread and service.
BP::INetElement* RunningElement(int type);

// Closes and forgets every thread and every element-type binding.
void CloseNetwork();

// Entry points of the test protocol plug-in.
int PluginLiveCreaters();
void PluginFailNext(int count);

extern const char* const kPluginName;
extern const char* const kNoExportName;

}  // namespace netcfgtest
