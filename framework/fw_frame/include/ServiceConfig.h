// Service configuration ("service.xml"): which service threads to run and
// which service plug-ins they host.
//
// <ServiceConfig>
//   <Threads>
//     <ThreadMonitorTimeout>60</ThreadMonitorTimeout>
//     <ServiceThread>
//       <ThreadNumber>1</ThreadNumber> <ThreadName>Biz</ThreadName>
//       <ThreadStackSize>131072</ThreadStackSize> <DbConnect>0</DbConnect>
//       <CmdQueueLength>3000</CmdQueueLength> <IdleTime>5</IdleTime>
//       <RunServiceList><RunService>Demo</RunService></RunServiceList>
//     </ServiceThread>
//   </Threads>
//   <Services>
//     <Service>
//       <ServiceName>Demo</ServiceName> <DllName>demo_service</DllName>
//       <ResendIntervalOffset>5</ResendIntervalOffset> <ResendTimes>3</ResendTimes>
//       <CommandList><Command id="0101">DemoReq</Command></CommandList>
//     </Service>
//   </Services>
// </ServiceConfig>
//
// A plug-in library exports, with C linkage, `BP::IService* CreateBusinessService()`
// giving a new instance (or null); the framework owns each instance it gets.
#pragma once

#include "NotedConfigAlarmer.h"
#include "IService.h"
#include "Xml.h"

#include <map>
#include <string>

namespace BP {

typedef IService* (*PFN_CreateBusinessService)();

// One declared service.
class CServiceInfo {
public:
    CServiceInfo() = default;
    virtual ~CServiceInfo() = default;

    // Loads the plug-in (from the service folder, once) and asks it for a new
    // instance; null when the library or its entry cannot be had.
    IService* CreateBusinessService();
    // Adds a command unless its type is known already (the first one stays).
    void AddCommand(int msgType, const std::string& name);
    // Registers every command in the command map and the capability table;
    // 0, or the sum of the failing calls' codes (the rest is still registered).
    int RegisterCommands(unsigned serviceId, unsigned long threadId);

    std::string m_strServiceName;
    std::string m_strDllName;
    std::map<int, std::string> m_mapCommand;
    unsigned m_uiResendIntervalOffset = 1;
    unsigned m_uiResendTimes = 0;
};

class CLoadServiceByConfig : public CNotedConfigAlarmer {
public:
    static constexpr unsigned DEFAULT_STACK_SIZE = 0x20000;
    static constexpr unsigned DEFAULT_QUEUE_LENGTH = 3000;
    static constexpr unsigned DEFAULT_IDLE_TIME = 5;

    CLoadServiceByConfig() = default;
    ~CLoadServiceByConfig() override;
    CLoadServiceByConfig(const CLoadServiceByConfig&) = delete;
    CLoadServiceByConfig& operator=(const CLoadServiceByConfig&) = delete;

    // Loads the file and enters ServiceConfig; 0 or 1 (a second call changes nothing).
    int Init(const std::string& path);
    // Reads the services, then creates every thread and instance; 0 or the
    // first failure's code.
    int CreateAllService();
    // Fills the service descriptions; 0 or 1.
    int GetAllService();
    // Fills a description's commands from the CommandList at the cursor; 0 or 1.
    int GetCommand(CServiceInfo*& info);
    // Creates the threads and instances of the ServiceThread entry at the cursor.
    int CreateBusinessService(unsigned threadNumber, const std::string& threadName, bool connectDb,
                              unsigned queueLength, int stackSize, unsigned idleTime);
    // The next service id (then counts on).
    unsigned GetNextServiceID() { return m_uiServiceID++; }
    // Frees the service descriptions (threads, services and libraries stay).
    void ClearServiceInfo();

    const std::map<std::string, CServiceInfo*>& GetServiceInfo() const { return m_mapServiceInfo; }
    unsigned GetThreadMonitorTimeout() const { return m_uiThreadMonitorTimeout; }

private:
    // Reads an unsigned number; false when the text is not one (or beyond 32 bits).
    static bool ReadUnsigned(const char* text, unsigned& value);

    VESK::CXml m_xml;
    bool m_bInit = false;
    unsigned m_uiServiceID = 0;
    std::map<std::string, CServiceInfo*> m_mapServiceInfo;
    unsigned m_uiThreadMonitorTimeout = 0;
};

}  // namespace BP
