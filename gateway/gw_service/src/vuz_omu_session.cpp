#include "VuzOmuSession.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include <arpa/inet.h>

#include "BPDirectory.h"
#include "KepErrorCode.h"
#include "KepLogConf.h"
#include "KepLogLine.h"
#include "OMAdapter.h"
#include "VuzConfigMgr.h"
#include "VuzConnectionMgr.h"
#include "VuzDeviceMgr.h"
#include "VuzEmergencyProtection.h"
#include "VuzMainDevice.h"
#include "VuzMessageTraceMgr.h"
#include "VuzGb35114.h"
#include "VuzSessionTable.h"
#include "VuzUnifiedConfig.h"
#include "VuzUtility.h"
#include "Xml.h"
#include "zorv_xml_msg.h"

namespace BP {

namespace {

enum enOmuMsg {
    OMU_START_IPCA_REQ = 0x0256,
    OMU_STOP_IPCA_REQ = 0x0257,
    OMU_CREATE_TRACE_REQ = 0x0A0D,
    OMU_CLOSE_TRACE_REQ = 0x0A0E,
    OMU_CONFIG_QUERY_REQ = 0x0A10,
    OMU_CONFIG_EDIT_REQ = 0x0A11,
    OMU_LOCALCFG_IPCHANGE_REQ = 0x0A12,
    OMU_SET_LOG_LEVEL_REQ = 0x0A35,
    OMU_PERFORMACE_NEXT_QUERY_REQ = 0x1033,
    OMU_REPORT_TRACE_RSP = 0x9A0F,
    OMU_GET_GB35114_CONF_RSP = 0x9AD5,
    OMU_DEV_ALARM_REPORT_RSP = 0xA008
};

const char* const kConfigReadFailAlarmId = "308521805";
const size_t kLogTimeField = 20;

struct SecurityRow {
    const char* name;
    int protocol;
};

const SecurityRow kSdkSecurityTable[] = {
    {"EXTSYSTEM_HONEYWELL_ENABLE", 102},     {"EXTSYSTEM_CONGWEN_ENABLE", 100}, {"EXTSYSTEM_BOSCH_ENABLE", 105},
    {"EXTSYSTEM_SIEMENS_ENABLE", 101},       {"DEVICE_VSP_ENABLE", 7},          {"DEVICE_VSP_IP_WHITELIST", 7},
    {"EXTSYSTEM_CONGWEN_IP_WHITELIST", 100},
};

CVuzSessionBase* MakeOmuSession() { return new (std::nothrow) CVuzOmuSession(); }

struct InstallOmuSession {
    InstallOmuSession() { VuzSetSessionMaker(VUZ_SESSION_OMU, &MakeOmuSession); }
    ~InstallOmuSession() { VuzSetSessionMaker(VUZ_SESSION_OMU, nullptr); }
} g_installOmuSession;

template <size_t N>
bool CopyField(char (&to)[N], const char* from) {
    const size_t length = std::strlen(from);
    if (length >= N) {
        return false;
    }
    std::memcpy(to, from, length + 1);
    return true;
}

}  // namespace

void CVuzOmuSession::Answer(VESK::CXml* xml, unsigned code) {
    CVuzConnectionMgr::Instance().SendRespMsgWithXml(const_cast<CCmd*>(m_pCmd), xml, code, true);
}

void CVuzOmuSession::LogInterface(const char* message, const char* description) {
    const std::string linkId = m_pCmd != nullptr ? m_pCmd->GetNetLinkID() : std::string();
    const std::string transId = m_pCmd != nullptr ? m_pCmd->GetTransID() : std::string();
    const std::string self = CVuzConfigMgr::Instance()->GetVuzNetElementID();
    OMAdapter::getInstance().getLogger()->logInterface(KEP_LOG_INFO, "ZORV", message, linkId.c_str(), self.c_str(),
                                                       transId.c_str(), description, "successful", __FILE__, __LINE__,
                                                       __FUNCTION__);
}

int CVuzOmuSession::ReadBody(ACE_Message_Block* pMb, VESK::CXml& xml, std::string* text) {
    if (pMb == nullptr || pMb->rd_ptr() == nullptr) {
        return KEP_PARA_INVALID;
    }
    CZorvXMLMsg message;
    const uint32_t decoded = message.decodeStream(pMb->rd_ptr(), static_cast<int>(pMb->length()));
    if (decoded != 0) {
        return static_cast<int>(decoded);
    }
    if (message.GetXML() == nullptr) {
        return KEP_XML_INVALID;
    }
    if (text != nullptr) {
        *text = message.GetXML();
    }
    if (!xml.Parse(message.GetXML())) {
        return KEP_XML_INVALID;
    }
    xml.GetRootPos();
    return 0;
}

int CVuzOmuSession::HandleCmd(CCmd*) {
    if (m_pCmd == nullptr) {
        return KEP_PARA_INVALID;
    }
    ACE_Message_Block* pMb = m_pCmd->GetMsgBlock();
    int result = 1;
    switch (m_pCmd->GetReqID()) {
        case OMU_START_IPCA_REQ:
            result = HandleStartIPCA(pMb);
            Answer(nullptr, static_cast<unsigned>(result));
            return result;
        case OMU_STOP_IPCA_REQ:
            result = HandleStopIPCA(pMb);
            Answer(nullptr, static_cast<unsigned>(result));
            return result;
        case OMU_CREATE_TRACE_REQ:
            return HandleTraceReq(true);
        case OMU_CLOSE_TRACE_REQ:
            return HandleTraceReq(false);
        case OMU_CONFIG_QUERY_REQ:
            result = HandleConfigQueryReq(pMb);
            if (result != 0) {
                Answer(nullptr, static_cast<unsigned>(result));
            }
            return result;
        case OMU_CONFIG_EDIT_REQ:
            result = HandleConfigEditReq(pMb);
            Answer(nullptr, static_cast<unsigned>(result));
            return result;
        case OMU_LOCALCFG_IPCHANGE_REQ:
            result = HandleIPChangeReq(pMb);
            Answer(nullptr, static_cast<unsigned>(result));
            return result;
        case OMU_SET_LOG_LEVEL_REQ:
            result = HandleSetLogLevelReq(pMb);
            Answer(nullptr, static_cast<unsigned>(result));
            return result;
        case OMU_PERFORMACE_NEXT_QUERY_REQ:
            result = HandlePerformanceQueryReq();
            if (result != 0) {
                Answer(nullptr, static_cast<unsigned>(result));
            }
            return result;
        case OMU_REPORT_TRACE_RSP:
            return HandleReportTraceRsp(pMb);
        case OMU_GET_GB35114_CONF_RSP: {
            GB35114_SERVER_CFG* config = new (std::nothrow) GB35114_SERVER_CFG();
            if (config == nullptr) {
                KEP_LOGLINE_ERROR(1, "ParseLine, ", "%s", "New GB35114_SERVER_CFG error.");
                return 1;
            }
            result = HandleGetGB35114AuthServCfgRsp(pMb, *config);
            delete config;
            KEP_LOGLINE_INFO("HandleGetGB35114AuthServCfgRsp finish : ", "result[%d]", result);
            if (result != 0) {
                KEP_LOGLINE_ERROR(1, "HandleGetGB35114AuthServCfgRsp Failed.", "ret: %d", result);
                return 1;
            }
            return 0;
        }
        case OMU_DEV_ALARM_REPORT_RSP:
            return HandleDevAlarmReportRsp();
        default:
            return 1;
    }
}

int CVuzOmuSession::HandleTraceReq(bool bCreate) {
    LogInterface(bCreate ? "ZORV_CREATE_TRACE_REQ" : "ZORV_CLOSE_TRACE_REQ",
                 bCreate ? "vuz receive create trace request from omu" : "vuz receive close trace request from omu");
    ACE_Message_Block* pMb = m_pCmd != nullptr ? m_pCmd->GetMsgBlock() : nullptr;
    VESK::CXml rspXml;
    const int result = bCreate ? CMessageTraceMgr::Instance()->CreateDeviceMessageTrace(pMb, rspXml)
                               : CMessageTraceMgr::Instance()->CancelMessageTraceReq(pMb, rspXml);
    if (result != 0) {
        KEP_LOGLINE_ERROR(result,
                          bCreate ? "Handle Create Device Message Trace Request fail "
                                  : "Handle Cancel Message Trace Request cancel msg trace fail",
                          "%s", "trace request refused");
        Answer(nullptr, static_cast<unsigned>(result));
        return result;
    }
    Answer(&rspXml, 0);
    return 0;
}

int CVuzOmuSession::HandleReportTraceRsp(ACE_Message_Block* pMb) {
    ZorvMsgHeader header;
    if (GetRspCode(pMb, header) != 0) {
        return 1;
    }
    LogInterface("ZORV_REPORT_TRACE_RSP", "vuz receive trace report response from omu");
    return ntohl(header.uiRspCode) == 0 ? 0 : 1;
}

int CVuzOmuSession::HandleDevAlarmReportRsp() {
    CEmergencyProtection::Instance().DelAlarmStatusItem(kConfigReadFailAlarmId, "");
    return 0;
}

int CVuzOmuSession::HandlePerformanceQueryReq() {
    int extDevCount = 0;
    CDeviceMgr::Instance().GetExtDevCount(extDevCount);
    VESK::CXml xml;
    xml.AddDeclaration("1.0", "UTF-8", nullptr);
    xml.AddElem("Content");
    xml.AddChildElem("ModuleList");
    xml.IntoElem();
    xml.AddChildElem("ModuleInfo");
    xml.IntoElem();
    xml.AddChildElem("ModuleCode");
    xml.IntoElem();
    xml.SetElemValue(CVuzConfigMgr::Instance()->GetVuzNetElementID().c_str());
    xml.AddElem("PerforList");
    xml.AddChildElem("PerforInfo");
    xml.IntoElem();
    xml.AddChildElem("PerforType");
    xml.IntoElem();
    xml.SetElemValue("vtAccessDeviceNum");
    xml.AddElem("Value");
    xml.SetElemValue(std::to_string(extDevCount).c_str());
    xml.OutOfElem();
    xml.AddElem("PerforInfo");
    xml.AddChildElem("PerforType");
    xml.IntoElem();
    xml.SetElemValue("vtDeviceCapacityNum");
    xml.AddElem("Value");
    xml.SetElemValue(CVuzConfigMgr::Instance()->GetConfValue("MAX_EXT_DEVICE_NUM", "1000").c_str());
    Answer(&xml, 0);
    unsigned length = 0;
    const char* text = xml.GetXMLStream(length);
    KEP_LOGLINE_DEBUG("Per Formace Query Rsp xml info is:%s", text != nullptr ? text : "");
    return 0;
}

int CVuzOmuSession::HandleConfigQueryReq(ACE_Message_Block* pMb) {
    LogInterface("ZORV_CONFIG_QUERY_REQ", "vuz receive config query request from omu");
    VESK::CXml request;
    const int read = ReadBody(pMb, request, nullptr);
    if (read != 0) {
        return read;
    }
    const char* type = request.GetElemValueEx("/ConfigType");
    if (type == nullptr) {
        KEP_LOGLINE_ERROR(KEP_XML_INVALID, "Handle config query req.", "%s", "pConfigType is NULL");
        return KEP_XML_INVALID;
    }
    KEP_LOGLINE_INFO("Handle config query req.", "Content/ConfigType value is %s", type);
    VESK::CXml answer;
    const int result = CVuzConfigMgr::Instance()->GetVuzConfig(answer, type);
    if (result != 0) {
        KEP_LOGLINE_ERROR(result, "Handle config query req.", "Get kep_vuz.confg errorno is %d", result);
        return result;
    }
    Answer(&answer, 0);
    return 0;
}

bool CVuzOmuSession::GetSDKSecurityCfgProtoType(const std::string& name, int& protocol) {
    for (const SecurityRow& row : kSdkSecurityTable) {
        if (name == row.name) {
            protocol = row.protocol;
            return true;
        }
    }
    protocol = 106;
    return false;
}

int CVuzOmuSession::HandleConfigEditReq(ACE_Message_Block* pMb) {
    LogInterface("ZORV_CONFIG_EDIT_REQ", "vuz receive config edit request from omu");
    VESK::CXml request;
    std::string body;
    const int read = ReadBody(pMb, request, &body);
    if (read != 0) {
        return read;
    }
    const char* name = request.GetElemValueEx("/ConfigName");
    const char* type = request.GetElemValueEx("/ConfigType");
    const char* value = request.GetElemValueEx("/ConfigValue");
    // Connection keys and the log-upload password never reach the logs.
    const bool secret =
        (type != nullptr && std::strcmp(type, "GB35114_CFG") == 0) ||
        (type != nullptr && name != nullptr && std::strcmp(type, "LOG_CFG") == 0 && std::strcmp(name, "Password") == 0);
    if (!secret) {
        KEP_LOGLINE_DEBUG("Handle Config Edit Req XmlInfo is:%s", body.c_str());
    }
    if (name == nullptr || type == nullptr || value == nullptr) {
        KEP_LOGLINE_ERROR(KEP_XML_INVALID, "Handle config edit req.", "%s",
                          name == nullptr ? "pConfigName is NULL"
                                          : (type == nullptr ? "pConfigType is NULL" : "pConfigValue is NULL"));
        return KEP_XML_INVALID;
    }
    int result = 0;
    bool applySecurity = true;
    if (std::strcmp(type, "LOG_CFG") == 0) {
        result = CVuzConfigMgr::Instance()->SetLogSFTPConf(name, value);
    } else if (std::strcmp(name, "VUZ_SIP_LOG_SWITCH") == 0) {
        // The SIP stacks belong to the GB/T 28181 and Quorv adapters; without
        // their plug-ins the switch cannot be applied.
        result = 1;
        KEP_LOGLINE_ERROR(189108003, "Handle config edit req.", "InstallPlugin failed! DevProtocol[%d]", 4);
    } else if (std::strcmp(type, "GB35114_CFG") == 0) {
        KEP_LOGLINE_INFO("Handle config edit req.", "%s", "Start config 35114 server.");
        result = SetGB35114AuthServCfg(name, value);
        if (result != 0) {
            KEP_LOGLINE_ERROR(result, "Handle config edit req.", "%s",
                              "Handle set 35114 sever config param request failed!");
        }
        applySecurity = false;
    } else {
        CONFIG_INFO record;
        std::memset(&record, 0, sizeof(record));
        if (!CopyField(record.chConfigName, name)) {
            KEP_LOGLINE_ERROR(1, "Handle config edit req.", "%s", "strncpy_s chConfigName failed!");
            result = 1;
        } else if (!CopyField(record.chConfigType, type)) {
            KEP_LOGLINE_ERROR(1, "Handle config edit req.", "%s", "strncpy_s chConfigType failed!");
            result = 1;
        } else if (!CopyField(record.chConfigValue, value)) {
            KEP_LOGLINE_ERROR(1, "Handle config edit req.", "%s", "strncpy_s chConfigValue failed!");
            result = 1;
        } else {
            result = CVuzConfigMgr::Instance()->SetVuzConfigEdit(record);
        }
    }
    int protocol = 0;
    if (applySecurity && result == 0 && GetSDKSecurityCfgProtoType(name, protocol)) {
        // The adapter plug-ins take SDK security items once they are loaded; none is here.
        KEP_LOGLINE_ERROR(2, "Handle config edit req.", "Failed to get plugin, type=%d", protocol);
    }
    KEP_LOGLINE_INFO("Handle Config Edit Req End", "type=%s, name=%s, value=%s, iRet = %d", type, name,
                     secret ? "" : value, result);
    return result;
}

int CVuzOmuSession::HandleSetLogLevelReq(ACE_Message_Block* pMb) {
    KEP_LOGLINE_INFO("Handle set log level req.", "%s", "Start To Handle Set Log Level");
    VESK::CXml request;
    std::string body;
    const int read = ReadBody(pMb, request, &body);
    if (read != 0) {
        return read;
    }
    KEP_LOGLINE_DEBUG("Handle Set Log Level Req XmlInfo is:%s", body.c_str());
    const char* logType = request.GetElemValueEx("/LogType");
    const char* grade = request.GetElemValueEx("/LogGrade");
    const char* begin = request.GetElemValueEx("/BeginTime");
    const char* end = request.GetElemValueEx("/EndTime");
    if (logType == nullptr) {
        KEP_LOGLINE_ERROR(KEP_XML_INVALID, "Handle set log level req.", "%s", "Point pXmlValue is null.");
        return KEP_XML_INVALID;
    }
    int type = -1;
    if (std::strcmp(logType, "operate") == 0) {
        type = TYPE_OPR;
    } else if (std::strcmp(logType, "run") == 0) {
        type = TYPE_RUN;
    } else if (std::strcmp(logType, "secure") == 0) {
        type = TYPE_SEC;
    } else {
        KEP_LOGLINE_ERROR(KEP_VUZ_SET_LOG_CONFIG_ERROR, "Handle set log level req.", "LogType is Error logType[%s]",
                          logType);
        return KEP_VUZ_SET_LOG_CONFIG_ERROR;
    }
    if (grade == nullptr || begin == nullptr || end == nullptr) {
        KEP_LOGLINE_ERROR(KEP_XML_INVALID, "Handle set log level req.", "%s", "Point pXmlValue is null.");
        return KEP_XML_INVALID;
    }
    char beginTime[kLogTimeField] = {0};
    char endTime[kLogTimeField] = {0};
    if (!CopyField(beginTime, begin)) {
        KEP_LOGLINE_ERROR(1, "Handle set log level req.", "%s", "strncpy_s chBeginTime failed!");
        beginTime[0] = '\0';
    }
    if (!CopyField(endTime, end)) {
        KEP_LOGLINE_ERROR(1, "Handle set log level req.", "%s", "strncpy_s chEndTime failed!");
        endTime[0] = '\0';
    }
    if (KEP_SetLogConf(type, static_cast<int>(std::strtol(grade, nullptr, 10)), beginTime, endTime) == -1) {
        KEP_LOGLINE_ERROR(KEP_VUZ_SET_LOG_CONFIG_ERROR, "Handle set log level req.", "%s", "Set Log Conf error");
        return KEP_VUZ_SET_LOG_CONFIG_ERROR;
    }
    return 0;
}

int CVuzOmuSession::IpcaRuleFromXml(VESK::CXml& xml, IPCA_RULE& rule) {
    std::memset(&rule, 0, sizeof(rule));
    rule.unEnable = 1;
    const char* names[] = {"/MCPIP", "/MCPPort", "/TLPID", "/Period",  "/TaskID",
                           "/SrcIP", "/SrcPort", "/DstIP", "/DstPort", "/Protocol"};
    std::string values[10];
    for (size_t i = 0; i < 10; ++i) {
        const char* value = xml.GetElemValueEx(names[i]);
        if (value == nullptr) {
            KEP_LOGLINE_ERROR(KEP_XML_INVALID, "Handle start IPCA.", "%s", "Point pXmlValue is null.");
            return KEP_XML_INVALID;
        }
        values[i] = value;
    }
    const struct {
        char* field;
        const std::string& text;
        const char* name;
    } addresses[] = {{rule.szMcpIp, values[0], "szMcpIp"},
                     {rule.szSrcIp, values[5], "szSrcIp"},
                     {rule.szDstIp, values[7], "szDstIp"}};
    for (const auto& a : addresses) {
        if (a.text.size() >= sizeof(rule.szMcpIp)) {
            KEP_LOGLINE_ERROR(1, "Handle start IPCA.", "strncpy_s ipcaRule.%s failed!", a.name);
        } else {
            std::memcpy(a.field, a.text.c_str(), a.text.size() + 1);
        }
    }
    rule.uiMcpPort = static_cast<uint16_t>(std::strtoul(values[1].c_str(), nullptr, 10));
    rule.ulTlpId = std::strtoull(values[2].c_str(), nullptr, 10);
    rule.ulPeriod = std::strtoull(values[3].c_str(), nullptr, 10);
    rule.ulTaskId = std::strtoull(values[4].c_str(), nullptr, 10);
    rule.uiSrcPort = static_cast<uint16_t>(std::strtoul(values[6].c_str(), nullptr, 10));
    rule.uiDstPort = static_cast<uint16_t>(std::strtoul(values[8].c_str(), nullptr, 10));
    std::string protocol = values[9];
    for (char& c : protocol) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    rule.ucProtocol = protocol == "udp" ? 0 : 1;
    return 0;
}

int CVuzOmuSession::HandleStartIPCA(ACE_Message_Block* pMb) {
    KEP_LOGLINE_INFO("Handle start IPCA.", "%s", "Start To Handle Start IPCA");
    VESK::CXml request;
    std::string body;
    const int read = ReadBody(pMb, request, &body);
    if (read != 0) {
        return read;
    }
    KEP_LOGLINE_DEBUG("Handle start IPCA Req Xml Info is:%s", body.c_str());
    const char* node = request.GetElemValueEx("/IpcNodeCode");
    CMainDevice* device =
        node != nullptr ? dynamic_cast<CMainDevice*>(CDeviceMgr::Instance().FindMainDevice(node)) : nullptr;
    if (device == nullptr) {
        KEP_LOGLINE_ERROR(KEP_XML_INVALID, "Handle start IPCA.", "%s", "Point pMainDev is null.");
        return KEP_XML_INVALID;
    }
    IPCA_RULE rule;
    const int filled = IpcaRuleFromXml(request, rule);
    if (filled != 0) {
        return filled;
    }
    return device->SetIPCA(rule);
}

int CVuzOmuSession::HandleStopIPCA(ACE_Message_Block* pMb) {
    KEP_LOGLINE_INFO("Handle stop IPCA.", "%s", "Start To Handle stop IPCA");
    VESK::CXml request;
    std::string body;
    const int read = ReadBody(pMb, request, &body);
    if (read != 0) {
        return read;
    }
    KEP_LOGLINE_DEBUG("Handle stop IPCA Req Xml Info is:%s", body.c_str());
    const char* node = request.GetElemValueEx("/IpcNodeCode");
    CMainDevice* device =
        node != nullptr ? dynamic_cast<CMainDevice*>(CDeviceMgr::Instance().FindMainDevice(node)) : nullptr;
    if (device == nullptr) {
        KEP_LOGLINE_ERROR(KEP_XML_INVALID, "Handle stop IPCA.", "%s", "Point pMainDev is null.");
        return KEP_XML_INVALID;
    }
    const char* task = request.GetElemValueEx("/TaskID");
    if (task == nullptr) {
        KEP_LOGLINE_ERROR(KEP_XML_INVALID, "Handle stop IPCA.", "%s", "Point pXmlValue is null.");
        return KEP_XML_INVALID;
    }
    IPCA_RULE rule;
    std::memset(&rule, 0, sizeof(rule));
    rule.ulTaskId = std::strtoull(task, nullptr, 10);
    return device->SetIPCA(rule);
}

int CVuzOmuSession::HandleIPChangeReq(ACE_Message_Block* pMb) {
    LogInterface("ZORV_LOCALCFG_IPCHANGE_REQ", "vuz receive ip change request from omu");
    KEP_LOGLINE_DEBUG("%s", "Handle IP Change Req in");
    VESK::CXml request;
    std::string body;
    const int read = ReadBody(pMb, request, &body);
    if (read != 0) {
        return read;
    }
    KEP_LOGLINE_DEBUG("Handle IP Change Req XmlInfo is:%s", body.c_str());
    const char* localIp = request.GetElemValueEx("/LocalIP");
    const std::string local = localIp != nullptr ? localIp : "";
    if (localIp == nullptr || !CVuzUtility::Instance().IsIPv4(local.c_str())) {
        KEP_LOGLINE_ERROR(KEP_XML_INVALID, "Handle IP Change Req", "%s", "pLocalIP is wrong");
        return KEP_XML_INVALID;
    }
    const char* mediaIp = request.GetElemValueEx("/MediaIP");
    const std::string media = mediaIp != nullptr ? mediaIp : "";
    if (mediaIp == nullptr || !CVuzUtility::Instance().IsIPv4(media.c_str())) {
        KEP_LOGLINE_ERROR(KEP_XML_INVALID, "Handle IP Change Req", "%s", "pMediaIP is wrong");
        return KEP_XML_INVALID;
    }
    if (SetLocalIPByElementName("SCU", local) != 0) {
        KEP_LOGLINE_ERROR(1, "Set LocalIP By ElementName ", "%s", "SCU failed");
    }
    const char* localText = local.c_str();
    const char* mediaText = media.c_str();
    const int result = CVuzConfigMgr::Instance()->EditKepVuzConfIP(localText, mediaText);
    if (result != 0) {
        KEP_LOGLINE_ERROR(result, "Handle IP Change Req ", "%s", "Set LocalIP Medie");
    }
    KEP_LOGLINE_DEBUG("%s", "Handle IP Change Req out");
    return result;
}

int CVuzOmuSession::SetLocalIPByElementName(const std::string& elementName, const std::string& localIP) {
    std::string dir;
    VESK::CXml xml;
    if (get_config_directory(dir) != 0 || !xml.Load((dir + "/net.xml").c_str())) {
        KEP_LOGLINE_ERROR(KEP_OPEN_FILE_ERROR, "set local ip", "%s", "can not load net.xml");
        return KEP_OPEN_FILE_ERROR;
    }
    xml.GetRootPos();
    if (!xml.IntoElem() || !xml.FindElem("NetElements")) {
        KEP_LOGLINE_ERROR(KEP_XML_INVALID, "set local ip", "%s", "can not find NetElements node");
        return KEP_XML_INVALID;
    }
    if (!xml.IntoElem() || !xml.FindElem("NetElement")) {
        KEP_LOGLINE_ERROR(KEP_XML_INVALID, "set local ip", "%s", "can not find NetElement node");
        return KEP_XML_INVALID;
    }
    do {
        if (!xml.IntoElem() || !xml.FindElem("NetElementName")) {
            KEP_LOGLINE_ERROR(KEP_XML_INVALID, "set local ip", "%s", "can not find NetElementName node");
            return KEP_XML_INVALID;
        }
        const char* name = xml.GetElemValue();
        if (name == nullptr) {
            KEP_LOGLINE_ERROR(KEP_XML_INVALID, "set local ip", "%s", "Point pNetElementName is null.");
            return KEP_XML_INVALID;
        }
        if (elementName == name) {
            if (!xml.FindElem("Server")) {
                KEP_LOGLINE_ERROR(KEP_XML_INVALID, "set local ip", "%s", "can not find Server node");
                return KEP_XML_INVALID;
            }
            if (!xml.IntoElem() || !xml.FindElem("LocalIP")) {
                KEP_LOGLINE_ERROR(KEP_XML_INVALID, "set local ip", "%s", "can not find LocalIP node");
                return KEP_XML_INVALID;
            }
            xml.ModifyElemValue(localIP.c_str());
            break;
        }
        xml.OutOfElem();
    } while (xml.NextElem());
    if (!xml.Save((dir + "/net.xml").c_str())) {
        KEP_LOGLINE_ERROR(KEP_WRITE_FILE_ERROR, "set local ip", "%s", "save to net.xml fail");
        return KEP_WRITE_FILE_ERROR;
    }
    return 0;
}

}  // namespace BP
