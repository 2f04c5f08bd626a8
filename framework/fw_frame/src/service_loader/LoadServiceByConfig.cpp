#include "ServiceConfig.h"

#include "BPDirectory.h"
#include "BPDllLoad.h"
#include "BPValueCheck.h"
#include "CapabilityMgr.h"
#include "StartupReport.h"
#include "Thread.h"
#include "ThreadMgr.h"

#include "KepErrorCode.h"
#include "KepLogLine.h"

#include <cerrno>
#include <cctype>
#include <climits>
#include <cstdlib>
#include <new>

namespace BP {

namespace {

const char* const kPathRoot = "ServiceConfig";
const char* const kPathThreads = "ServiceConfig/Threads";
const char* const kPathMonitorTimeout = "ServiceConfig/Threads/ThreadMonitorTimeout";
const char* const kPathServiceThread = "ServiceConfig/Threads/ServiceThread";
const char* const kPathThreadName = "ServiceConfig/Threads/ServiceThread/ThreadName";
const char* const kPathThreadNumber = "ServiceConfig/Threads/ServiceThread/ThreadNumber";
const char* const kPathDbConnect = "ServiceConfig/Threads/ServiceThread/DbConnect";
const char* const kPathQueueLength = "ServiceConfig/Threads/ServiceThread/CmdQueueLength";
const char* const kPathIdleTime = "ServiceConfig/Threads/ServiceThread/IdleTime";
const char* const kPathRunServiceList = "ServiceConfig/Threads/ServiceThread/RunServiceList";
const char* const kPathRunService = "ServiceConfig/Threads/ServiceThread/RunServiceList/RunService";
const char* const kPathServices = "ServiceConfig/Services";
const char* const kPathService = "ServiceConfig/Services/Service";
const char* const kPathServiceName = "ServiceConfig/Services/Service/ServiceName";
const char* const kPathDllName = "ServiceConfig/Services/Service/DllName";
const char* const kPathCommandList = "ServiceConfig/Services/Service/CommandList";
const char* const kPathCommand = "ServiceConfig/Services/Service/CommandList/Command";
const char* const kPathCommandId = "ServiceConfig/Services/Service/CommandList/Command/id";
const char* const kPathResendOffset = "ServiceConfig/Services/Service/ResendIntervalOffset";
const char* const kPathResendTimes = "ServiceConfig/Services/Service/ResendTimes";

const unsigned kMinResendOffset = 1;
const unsigned kMaxResendOffset = 40;
const unsigned kMaxResendTimes = 15;

std::string Text(const char* text) { return text == nullptr ? std::string() : std::string(text); }

// A message type written in hexadecimal ("0x" allowed); false for any other text.
bool ParseHexType(const char* text, int& type) {
    if (text == nullptr) {
        return false;
    }
    const char* p = text;
    while (std::isspace(static_cast<unsigned char>(*p))) {
        ++p;
    }
    if (*p == '\0' || *p == '-' || *p == '+') {
        return false;
    }
    errno = 0;
    char* end = nullptr;
    const unsigned long value = std::strtoul(p, &end, 16);
    if (end == p || errno != 0 || value > static_cast<unsigned long>(INT_MAX)) {
        return false;
    }
    while (std::isspace(static_cast<unsigned char>(*end))) {
        ++end;
    }
    if (*end != '\0') {
        return false;
    }
    type = static_cast<int>(value);
    return true;
}

}  // namespace

// ---------------------------------------------------------------- CServiceInfo

IService* CServiceInfo::CreateBusinessService() {
    if (m_strDllName.empty()) {
        return nullptr;
    }
    CDllLoadMgr& loader = CDllLoadMgr::Instance();
    if (loader.LoadDll(m_strDllName, true) != 0) {
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "Load dll failed.", "dllname=%s", m_strDllName.c_str());
        std::string folder;
        (void)get_service_directory(folder);
        CStartupReport::Fail("service.xml: Service %s: plug-in DllName \"%s\" did not load: %s; folder searched: %s",
                             m_strServiceName.c_str(), m_strDllName.c_str(), loader.GetLastError().c_str(),
                             folder.c_str());
        return nullptr;
    }
    void* entry = loader.GetFunctionPtr(m_strDllName, "CreateBusinessService");
    if (entry == nullptr) {
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "Get create service fun ptr failed.", "dllname=%s", m_strDllName.c_str());
        CStartupReport::Fail("service.xml: Service %s: plug-in DllName \"%s\" does not export CreateBusinessService",
                             m_strServiceName.c_str(), m_strDllName.c_str());
        return nullptr;
    }
    PFN_CreateBusinessService create = reinterpret_cast<PFN_CreateBusinessService>(entry);
    return create();
}

void CServiceInfo::AddCommand(int msgType, const std::string& name) {
    m_mapCommand.insert(std::make_pair(msgType, name));
}

int CServiceInfo::RegisterCommands(unsigned serviceId, unsigned long threadId) {
    int result = 0;
    for (std::map<int, std::string>::const_iterator it = m_mapCommand.begin(); it != m_mapCommand.end(); ++it) {
        const unsigned type = static_cast<unsigned>(it->first);
        result += CmdMapMgr::Instance().RegCommand(type, it->second);
        result += CCapabilityMgr::instance().RegCapability(type, serviceId, threadId, 0);
    }
    return result;
}

// ---------------------------------------------------------------- CLoadServiceByConfig

CLoadServiceByConfig::~CLoadServiceByConfig() {
    m_bInit = false;
    m_uiServiceID = 0;
    ClearServiceInfo();
}

void CLoadServiceByConfig::ClearServiceInfo() {
    for (std::map<std::string, CServiceInfo*>::iterator it = m_mapServiceInfo.begin(); it != m_mapServiceInfo.end();
         ++it) {
        delete it->second;
    }
    m_mapServiceInfo.clear();
}

bool CLoadServiceByConfig::ReadUnsigned(const char* text, unsigned& value) {
    if (text == nullptr || !IsUnsignedInteger(text)) {
        return false;
    }
    errno = 0;
    const unsigned long long parsed = std::strtoull(text, nullptr, 10);
    if (errno != 0 || parsed > UINT_MAX) {
        return false;
    }
    value = static_cast<unsigned>(parsed);
    return true;
}

int CLoadServiceByConfig::Init(const std::string& path) {
    if (path.empty()) {
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "parameter is invalid.", "%s", "");
        return 1;
    }
    if (m_bInit) {
        KEP_LOGLINE_INFO("Load service has been inited.", "%s", "");
        return 0;
    }
    SetConfigFile(path);
    if (!m_xml.Load(path.c_str())) {
        LoadFailAlarm();
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "load xml file failed.", "loadname=%s", path.c_str());
        CStartupReport::Fail("%s: %s", path.c_str(), CStartupReport::DescribeXmlFailure(path).c_str());
        return 1;
    }
    if (!m_xml.FindElem(kPathRoot)) {
        FindFailAlarm(kPathRoot, "NA");
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "ServiceConfig node not exsit.", "%s", "");
        return 1;
    }
    if (!m_xml.IntoElem()) {
        IntoFailAlarm(kPathRoot);
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "ServiceConfig node has not child node.", "%s", "");
        return 1;
    }
    m_bInit = true;
    return 0;
}

int CLoadServiceByConfig::CreateAllService() {
    if (!m_bInit) {
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "Service config file unloaded.", "%s", "");
        return 1;
    }
    int result = GetAllService();
    if (result != 0) {
        return result;
    }
    if (!m_xml.FindElem("Threads")) {
        FindFailAlarm(kPathThreads, "NA");
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "Threads node not exsit.", "%s", "");
        return 1;
    }
    if (!m_xml.IntoElem()) {
        IntoFailAlarm(kPathThreads);
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "Threads node has not child node.", "%s", "");
        return 1;
    }

    m_uiThreadMonitorTimeout = 0;
    if (m_xml.FindElem("ThreadMonitorTimeout")) {
        const char* value = m_xml.GetElemValue();
        if (!ReadUnsigned(value, m_uiThreadMonitorTimeout)) {
            InvalidValueAlarm(kPathMonitorTimeout, Text(value), "0");
            m_uiThreadMonitorTimeout = 0;
        }
    }

    if (!m_xml.FindElem("ServiceThread")) {
        FindFailAlarm(kPathServiceThread, "NA");
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "ServiceThread node not exist.", "%s", "");
        return 1;
    }
    for (;;) {
        if (!m_xml.IntoElem()) {
            IntoFailAlarm(kPathServiceThread);
            KEP_LOGLINE_ERROR(KEP_BP_ERROR, "ServiceThread node not exsit.", "%s", "");
            return 1;
        }

        std::string threadName;
        if (!m_xml.FindElem("ThreadName")) {
            FindFailAlarm(kPathThreadName, "NA");
        } else {
            threadName = Text(m_xml.GetElemValue());
            if (threadName.empty()) {
                InvalidValueAlarm(kPathThreadName, threadName, "NA");
            }
        }

        unsigned threadNumber = 1;
        if (!m_xml.FindElem("ThreadNumber")) {
            FindFailAlarm(kPathThreadNumber, "1");
        } else {
            const char* value = m_xml.GetElemValue();
            if (!ReadUnsigned(value, threadNumber) || threadNumber == 0) {
                InvalidValueAlarm(kPathThreadNumber, Text(value), "1");
                threadNumber = 1;
            }
        }

        int stackSize = static_cast<int>(DEFAULT_STACK_SIZE);
        if (m_xml.FindElem("ThreadStackSize")) {
            const long parsed = std::strtol(m_xml.GetElemValue(), nullptr, 10);
            if (parsed > 0 && parsed <= INT_MAX) {
                stackSize = static_cast<int>(parsed);
            }
        }

        bool connectDb = false;
        if (m_xml.FindElem("DbConnect")) {
            const std::string value = Text(m_xml.GetElemValue());
            if (value == "1") {
                connectDb = true;
            } else if (value != "0") {
                InvalidValueAlarm(kPathDbConnect, value, "0");
            }
        }

        unsigned queueLength = DEFAULT_QUEUE_LENGTH;
        if (m_xml.FindElem("CmdQueueLength")) {
            const char* value = m_xml.GetElemValue();
            if (!ReadUnsigned(value, queueLength)) {
                InvalidValueAlarm(kPathQueueLength, Text(value), "0");
                queueLength = DEFAULT_QUEUE_LENGTH;
            } else if (queueLength == 0) {
                queueLength = DEFAULT_QUEUE_LENGTH;
            }
        }

        unsigned idleTime = DEFAULT_IDLE_TIME;
        if (m_xml.FindElem("IdleTime")) {
            const char* value = m_xml.GetElemValue();
            if (!ReadUnsigned(value, idleTime)) {
                InvalidValueAlarm(kPathIdleTime, Text(value), "0");
                idleTime = DEFAULT_IDLE_TIME;
            } else if (idleTime == 0) {
                idleTime = DEFAULT_IDLE_TIME;
            }
        }

        result = CreateBusinessService(threadNumber, threadName, connectDb, queueLength, stackSize, idleTime);
        if (result != 0) {
            KEP_LOGLINE_ERROR(KEP_BP_ERROR, "Create business failed.", "%s", "");
            return result;
        }
        m_xml.OutOfElem();
        if (!m_xml.NextElem()) {
            break;
        }
    }
    m_xml.OutOfElem();
    return 0;
}

int CLoadServiceByConfig::GetAllService() {
    if (!m_xml.FindElem("Services")) {
        FindFailAlarm(kPathServices, "NA");
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "Services node not exist.", "%s", "");
        return 1;
    }
    if (!m_xml.IntoElem()) {
        IntoFailAlarm(kPathServices);
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "Services node has not child node.", "%s", "");
        return 1;
    }
    if (!m_xml.FindElem("Service")) {
        FindFailAlarm(kPathService, "NA");
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "Service node not exist.", "%s", "");
        return 1;
    }
    for (;;) {
        CServiceInfo* info = new (std::nothrow) CServiceInfo();
        if (info == nullptr) {
            KEP_LOGLINE_ERROR(KEP_BP_ERROR, "Create service info failed.", "%s", "");
            return 1;
        }
        if (!m_xml.IntoElem()) {
            IntoFailAlarm(kPathService);
            KEP_LOGLINE_ERROR(KEP_BP_ERROR, "Service node has not child node.", "%s", "");
            delete info;
            return 1;
        }
        if (!m_xml.FindElem("ServiceName")) {
            FindFailAlarm(kPathServiceName, "NA");
            KEP_LOGLINE_ERROR(KEP_BP_ERROR, "ServiceName node not exist.", "%s", "");
            delete info;
            return 1;
        }
        info->m_strServiceName = Text(m_xml.GetElemValue());
        if (info->m_strServiceName.empty()) {
            InvalidValueAlarm(kPathServiceName, "", "NA");
        }
        if (!m_xml.FindElem("DllName")) {
            FindFailAlarm(kPathDllName, "NA");
            KEP_LOGLINE_ERROR(KEP_BP_ERROR, "DllName node not exist.", "%s", "");
            delete info;
            return 1;
        }
        info->m_strDllName = Text(m_xml.GetElemValue());
        if (info->m_strDllName.empty()) {
            InvalidValueAlarm(kPathDllName, "", "NA");
        }
        if (GetCommand(info) != 0) {
            KEP_LOGLINE_ERROR(KEP_BP_ERROR, "Get command failed.", "%s", "");
            delete info;
            return 1;
        }

        info->m_uiResendIntervalOffset = 1;
        if (m_xml.FindElem("ResendIntervalOffset")) {
            const char* value = m_xml.GetElemValue();
            unsigned offset = 0;
            if (!ReadUnsigned(value, offset) || offset < kMinResendOffset || offset > kMaxResendOffset) {
                InvalidValueAlarm(kPathResendOffset, Text(value), "5");
                offset = 5;
            }
            info->m_uiResendIntervalOffset = offset;
        }
        info->m_uiResendTimes = 0;
        if (m_xml.FindElem("ResendTimes")) {
            const char* value = m_xml.GetElemValue();
            unsigned times = 0;
            if (!ReadUnsigned(value, times) || times > kMaxResendTimes) {
                InvalidValueAlarm(kPathResendTimes, Text(value), "10");
                times = 10;
            }
            info->m_uiResendTimes = times;
        }

        if (!m_mapServiceInfo.insert(std::make_pair(info->m_strServiceName, info)).second) {
            KEP_LOGLINE_WARN("Service declared twice, the first one is used.", "servicename=%s",
                             info->m_strServiceName.c_str());
            delete info;
        }
        m_xml.OutOfElem();
        if (!m_xml.NextElem()) {
            break;
        }
    }
    m_xml.OutOfElem();
    return 0;
}

int CLoadServiceByConfig::GetCommand(CServiceInfo*& info) {
    if (info == nullptr) {
        return 1;
    }
    if (!m_xml.FindElem("CommandList")) {
        FindFailAlarm(kPathCommandList, "NA");
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "CommandList node not exist.", "%s", "");
        return 1;
    }
    if (!m_xml.IntoElem()) {
        KEP_LOGLINE_INFO("CommandList node has not child node.", "%s", "");
        return 0;
    }
    if (!m_xml.FindElem("Command")) {
        m_xml.OutOfElem();
        KEP_LOGLINE_INFO("Command node not exist.", "%s", "");
        return 0;
    }
    for (;;) {
        const std::string name = Text(m_xml.GetElemValue());
        if (name.empty()) {
            InvalidValueAlarm(kPathCommand, "", "NA");
        }
        const char* id = m_xml.GetAttributeValue("id");
        if (id == nullptr) {
            FindFailAlarm(kPathCommandId, "NA");
            KEP_LOGLINE_ERROR(KEP_BP_ERROR, "id node not exist", "%s", "");
            break;
        }
        int type = 0;
        if (ParseHexType(id, type)) {
            info->AddCommand(type, name);
        } else {
            // Not a hexadecimal number: registering it would claim a message
            // type that the service never asked for.
            InvalidValueAlarm(kPathCommandId, id, "NA");
            KEP_LOGLINE_ERROR(KEP_BP_ERROR, "Command id is not a hexadecimal number.", "service=%s, id=%s",
                              info->m_strServiceName.c_str(), id);
        }
        if (!m_xml.NextElem()) {
            break;
        }
    }
    m_xml.OutOfElem();
    return 0;
}

int CLoadServiceByConfig::CreateBusinessService(unsigned threadNumber, const std::string& threadName, bool connectDb,
                                                unsigned queueLength, int stackSize, unsigned idleTime) {
    if (!m_xml.FindElem("RunServiceList")) {
        FindFailAlarm(kPathRunServiceList, "NA");
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "RunServiceList node not exist.", "%s", "");
        return 1;
    }
    if (!m_xml.IntoElem()) {
        IntoFailAlarm(kPathRunServiceList);
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "RunServiceList node has not child node.", "%s", "");
        return 1;
    }
    for (unsigned n = 0; n < threadNumber; ++n) {
        CThread* thread = new (std::nothrow) CThread();
        if (thread == nullptr) {
            KEP_LOGLINE_ERROR(KEP_BP_ERROR, "Create thread failed.", "%s", "");
            return 1;
        }
        thread->SetConnectDatabase(connectDb);
        thread->SetThreadName(threadName);
        thread->SetThreadStackSize(stackSize);
        thread->SetCmdQueueLength(queueLength);
        thread->setTimeout(m_uiThreadMonitorTimeout);
        thread->SetIdleTime(idleTime);
        int result = thread->open(threadName.c_str(), true);
        if (result != 0) {
            KEP_LOGLINE_ERROR(KEP_BP_ERROR, "Open thread failed.", "threadname=%s", threadName.c_str());
            delete thread;
            return result;
        }
        result = CThreadMgr::instance().AddThread(thread);
        if (result != 0) {
            KEP_LOGLINE_ERROR(KEP_BP_ERROR, "Add thread failed.", "threadname=%s", threadName.c_str());
            thread->close();
            delete thread;
            return result;
        }

        if (!m_xml.FindElem("RunService")) {
            FindFailAlarm(kPathRunService, "NA");
            KEP_LOGLINE_ERROR(KEP_BP_ERROR, "RunService node not exist..", "%s", "");
            m_xml.OutOfElem();
            return 0;
        }
        for (;;) {
            const std::string serviceName = Text(m_xml.GetElemValue());
            if (serviceName.empty()) {
                InvalidValueAlarm(kPathRunService, "", "NA");
            }
            std::map<std::string, CServiceInfo*>::iterator it = m_mapServiceInfo.find(serviceName);
            if (it == m_mapServiceInfo.end()) {
                KEP_LOGLINE_ERROR(KEP_BP_ERROR, "Service not find.", "servicename=%s", serviceName.c_str());
                CStartupReport::Fail("%s: RunService \"%s\" names no declared Service", GetConfigFile().c_str(),
                                     serviceName.c_str());
                return 1;
            }
            CServiceInfo* info = it->second;
            if (info == nullptr) {
                KEP_LOGLINE_ERROR(KEP_BP_ERROR, "Service info is null.", "servicename=%s", serviceName.c_str());
                return 1;
            }
            IService* service = info->CreateBusinessService();
            if (service == nullptr) {
                KEP_LOGLINE_ERROR(KEP_BP_ERROR, "Create Service failed.", "servicename=%s", serviceName.c_str());
                return 1;
            }
            service->SetServiceID(m_uiServiceID);
            service->SetServiceName(serviceName);
            service->SetResendIntervalOffset(info->m_uiResendIntervalOffset);
            service->SetResendTimes(info->m_uiResendTimes);
            if (service->Init() != 0) {
                KEP_LOGLINE_ERROR(KEP_BP_ERROR, "Init Service",
                                  "Init service fail,release this service,service name:%s", serviceName.c_str());
                CStartupReport::Fail("%s: Service %s (DllName \"%s\") failed its Init()", GetConfigFile().c_str(),
                                     serviceName.c_str(), info->m_strDllName.c_str());
                delete service;
                return 1;
            }
            if (thread->AddService(service) != 0) {
                KEP_LOGLINE_ERROR(KEP_BP_ERROR, "Add service failed.", "servicename=%s, serviceid=%u",
                                  serviceName.c_str(), m_uiServiceID);
                service->Close();
                delete service;
                return 1;
            }
            if (info->RegisterCommands(m_uiServiceID, static_cast<unsigned long>(thread->GetThreadID())) != 0) {
                KEP_LOGLINE_ERROR(KEP_BP_ERROR, "Reg capability failed.", "servicename=%s", serviceName.c_str());
                return 1;
            }
            ++m_uiServiceID;
            if (!m_xml.NextElem()) {
                break;
            }
        }
    }
    m_xml.OutOfElem();
    return 0;
}

}  // namespace BP
