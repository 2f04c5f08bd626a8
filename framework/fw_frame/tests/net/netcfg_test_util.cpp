#include "netcfg_test_util.h"

#include "BPDllLoad.h"
#include "CommuService.h"
#include "INetElement.h"
#include "Thread.h"
#include "ThreadMgr.h"

#include <cstdlib>
#include <sstream>
#include <thread>

namespace netcfgtest {

const char* const kPluginName = NETCFG_TEST_PLUGIN;
const char* const kNoExportName = NETCFG_TEST_NOEXPORT;

CaptureLogger::CaptureLogger() { OMAdapter::getInstance()->registerLogger(this); }

CaptureLogger::~CaptureLogger() { OMAdapter::getInstance()->registerLogger(nullptr); }

bool CaptureLogger::Has(const std::string& text) { return Count(text) > 0; }

int CaptureLogger::Count(const std::string& text) {
    std::lock_guard<std::mutex> lock(m_mutex);
    int count = 0;
    for (const std::string& line : m_lines) {
        if (line.find(text) != std::string::npos) {
            ++count;
        }
    }
    return count;
}

std::string CaptureLogger::All() {
    std::lock_guard<std::mutex> lock(m_mutex);
    std::string all;
    for (const std::string& line : m_lines) {
        all += line;
    }
    return all;
}

void CaptureLogger::Clear() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_lines.clear();
}

void CaptureLogger::writeLine(int /*type*/, int /*level*/, const std::string& line) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_lines.push_back(line);
}

std::string NetXml(const std::string& threads, const std::string& elements, const std::string& protocols) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Net>\n<Threads>\n" + threads + "</Threads>\n<NetElements>\n" +
           elements + "</NetElements>\n<Protocols>\n" + protocols + "</Protocols>\n</Net>\n";
}

std::string Thread(const std::string& name, const std::vector<std::string>& elements, const std::string& extra) {
    std::string xml = "<CommuThread><ThreadName>" + name + "</ThreadName>" + extra + "<RunNetElementList>";
    for (const std::string& element : elements) {
        xml += "<NetElementName>" + element + "</NetElementName>";
    }
    return xml + "</RunNetElementList></CommuThread>\n";
}

std::string Element(const std::string& name, const std::string& type, const std::string& protocol,
                    const std::string& serviceType, const std::string& side) {
    return "<NetElement><NetElementName>" + name + "</NetElementName><NetElementType>" + type + "</NetElementType>" +
           protocol + "<ServiceType>" + serviceType + "</ServiceType>" + side + "</NetElement>\n";
}

std::string Protocol(const std::string& name, const std::string& transport, const std::string& extra) {
    return "<Protocol><ProtocolName>" + name + "</ProtocolName><TransProtocol>" + transport + "</TransProtocol>" +
           extra + "</Protocol>";
}

std::string Server(int port, const std::string& id, const std::string& extra) {
    return "<Server><ListenPort>" + std::to_string(port) + "</ListenPort><LocalIP>127.0.0.1</LocalIP><NetElementID>" +
           id + "</NetElementID>" + extra + "</Server>";
}

std::string Client(const std::string& peerIp, int peerPort, const std::string& id) {
    return "<Client><PeerIP>" + peerIp + "</PeerIP><PeerPort>" + std::to_string(peerPort) +
           "</PeerPort><LocalIP></LocalIP><LocalPort>0</LocalPort><NetElementID>" + id + "</NetElementID></Client>";
}

std::string ProtocolDll(const std::string& name, const std::string& dll) {
    return "<Protocol><ProtocolName>" + name + "</ProtocolName><DllName>" + dll + "</DllName></Protocol>\n";
}

bool WaitFor(const std::function<bool()>& done, int timeoutMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!done()) {
        if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

BP::INetElement* RunningElement(int type) {
    BP::CThread* thread = CNetElemenThreadMgr::instance().getFromMap(type);
    if (thread == nullptr) {
        return nullptr;
    }
    BP::CCommuService* service = dynamic_cast<BP::CCommuService*>(thread->FindService(1));
    return service != nullptr ? service->GetElement(type) : nullptr;
}

void CloseNetwork() {
    BP::CThreadMgr::instance().close();
    CNetElemenThreadMgr::instance().Close();
    CNetElemenThreadMgr::instance().SetMultiLinkConfig(false);
}

namespace {
void* PluginFunction(const char* name) {
    BP::CDllLoadMgr& loader = BP::CDllLoadMgr::Instance();
    if (loader.LoadDll(kPluginName, false) != 0) {
        return nullptr;
    }
    return loader.GetFunctionPtr(kPluginName, name);
}
}  // namespace

int PluginLiveCreaters() {
    typedef int (*Fn)();
    Fn fn = reinterpret_cast<Fn>(PluginFunction("NetCfgTestPluginLiveCreaters"));
    return fn != nullptr ? fn() : -1;
}

void PluginFailNext(int count) {
    typedef void (*Fn)(int);
    Fn fn = reinterpret_cast<Fn>(PluginFunction("NetCfgTestPluginFailNext"));
    if (fn != nullptr) {
        fn(count);
    }
}

}  // namespace netcfgtest
