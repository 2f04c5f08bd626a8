// Peer link manager: link records, per-peer reactions to link events and the peer queries.
#include "VuzConnectionMgr.h"

#include <ace/Guard_T.h>

#include <cstring>
#include <vector>

#include "KepBaseUtil.h"
#include "KepErrorCode.h"
#include "OMAdapter.h"
#include "VuzConfigMgr.h"
#include "VuzEmergencyProtection.h"
#include "VuzInternalMsgType.h"
#include "ZorvMsgType.h"
#include "zorv_msg_header.h"
#include "KepLogLine.h"

// The alarm-type table is filled when the manager is made.
void buildVuzAlarmTypeMap();

CVuzConnectionMgr CVuzConnectionMgr::m_instance;

namespace {

const char* const kLocalHost = "127.0.0.1";

// The node code of a link id ("SCU#0001" gives "0001"); empty for 4 characters or fewer.
std::string NodeCodeOf(const std::string& linkId) { return linkId.size() > 4 ? linkId.substr(4) : std::string(); }

// The peer's id with its first three characters replaced ("SCU#0002" -> "MU#0002").
std::string ReplaceModule(const std::string& linkId, const char* module) {
    return std::string(module) + (linkId.size() > 3 ? linkId.substr(3) : std::string());
}

// The own network-element id and its node code; false (logged) when the id is too short.
bool OwnNodeCode(std::string& ownId, std::string& nodeCode) {
    ownId = CVuzConfigMgr::Instance()->GetVuzNetElementID();
    if (ownId.size() < 4) {
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "Vuz connection mgr", "substr start index[%d] > strVuzNetElementID.length[%d]",
                          4, static_cast<int>(ownId.size()));
        return false;
    }
    nodeCode = ownId.substr(4);
    return true;
}

// Adds an element with a text under the cursor's element and keeps the cursor there.
void AddChildText(VESK::CXml& xml, const char* name, const std::string& value, bool& first) {
    if (first) {
        xml.AddChildElem(name);
        xml.IntoElem();
        first = false;
    } else {
        xml.AddElem(name);
    }
    xml.SetElemValue(value.c_str());
}

}  // namespace

CVuzConnectionMgr& CVuzConnectionMgr::Instance() { return m_instance; }
CVuzConnectionMgr& VuzConnectionMgr() { return CVuzConnectionMgr::Instance(); }

CVuzConnectionMgr::CVuzConnectionMgr() : m_pException(nullptr), m_pVuzService(nullptr) { buildVuzAlarmTypeMap(); }

CVuzConnectionMgr::~CVuzConnectionMgr() {}

void CVuzConnectionMgr::SetVuzService(BP::IService* service) {
    if (service == nullptr) {
        KEP_LOGLINE_ERROR(1, "Vuz connection mgr set vuz service.", "%s", "Input param is null.");
        return;
    }
    ACE_Guard<ACE_Recursive_Thread_Mutex> guard(m_recordMutex);
    if (m_pVuzService == nullptr) {
        m_pVuzService = service;
    }
}

BP::IService* CVuzConnectionMgr::GetVuzService() {
    ACE_Guard<ACE_Recursive_Thread_Mutex> guard(m_recordMutex);
    return m_pVuzService;
}

void CVuzConnectionMgr::SetException(ADAPTER_COMMON_MESSAGE_CALLBACK* callback) {
    if (callback == nullptr) {
        KEP_LOGLINE_ERROR(2, "Vuz connection mgr set exception.", "%s", "Input param invalid.");
        return;
    }
    ACE_Guard<ACE_Recursive_Thread_Mutex> guard(m_recordMutex);
    m_pException = callback;
}

void CVuzConnectionMgr::SetLinkHooks(const CVuzLinkHooks& hooks) {
    ACE_Guard<ACE_Recursive_Thread_Mutex> guard(m_recordMutex);
    m_hooks = hooks;
}

CVuzLinkHooks CVuzConnectionMgr::Hooks() {
    ACE_Guard<ACE_Recursive_Thread_Mutex> guard(m_recordMutex);
    return m_hooks;
}

bool CVuzConnectionMgr::CloudConfigInited() {
    const CVuzLinkHooks hooks = Hooks();
    return !hooks.cloudConfigInited || hooks.cloudConfigInited();
}

void CVuzConnectionMgr::Reset() {
    {
        ACE_Guard<ACE_Recursive_Thread_Mutex> guard(SCUConnectionMutex);
        m_SCUConnections.clear();
    }
    {
        ACE_Guard<ACE_Recursive_Thread_Mutex> guard(MUConnectionMutex);
        m_MUConnections.clear();
    }
    {
        ACE_Guard<ACE_Recursive_Thread_Mutex> guard(m_selfAlarmMutex);
        m_sendMessageList.clear();
        m_strOmuNetLinkID.clear();
        m_droppedSelfAlarmCount = 0;
    }
    ACE_Guard<ACE_Recursive_Thread_Mutex> guard(m_recordMutex);
    m_OMUConnection = CVuzConnection();
    m_vuzMainServiceConnection = CVuzConnection();
    m_pVuzService = nullptr;
    m_pException = nullptr;
    m_hooks = CVuzLinkHooks();
}

int CVuzConnectionMgr::JudgeElementType(int /*unused*/, const std::string& linkId) {
    static const struct {
        const char* text;
        int type;
    } kKinds[] = {{"SCU", VUZ_ELEM_TYPE_SCU},
                  {"OMU", VUZ_ELEM_TYPE_OMU},
                  {"MU", VUZ_ELEM_TYPE_MU},
                  {"IMGU", VUZ_ELEM_TYPE_IMGU},
                  {"VUZ", VUZ_ELEM_TYPE_VUZ}};
    for (const auto& kind : kKinds) {
        if (linkId.find(kind.text) != std::string::npos) {
            return kind.type;
        }
    }
    return VUZ_ELEM_TYPE_OTHER;
}

void CVuzConnectionMgr::OnLinkOpened(const std::string& devName, int elemType, const std::string& linkId,
                                     const std::string& ip, unsigned port) {
    switch (JudgeElementType(elemType, linkId)) {
        case VUZ_ELEM_TYPE_SCU:
            OnSCULinkOpened(devName, elemType, linkId, ip, port);
            break;
        case VUZ_ELEM_TYPE_MU:
            OnMULinkOpened(devName, elemType, linkId, ip, port);
            break;
        case VUZ_ELEM_TYPE_VUZ:
            OnVUZMainServiceLinkOpened(devName, elemType, linkId, ip, port);
            break;
        case VUZ_ELEM_TYPE_OMU:
            OnOMULinkOpened(devName, elemType, linkId, ip, port);
            break;
        case VUZ_ELEM_TYPE_IMGU:
            OnIMGULinkOpened(devName, elemType, linkId, ip, port);
            break;
        default:
            KEP_LOGLINE_INFO("Vuz connection mgr on link opened.", "Can not identify[%d:%s].", elemType,
                             linkId.c_str());
            break;
    }
}

void CVuzConnectionMgr::OnLinkClosed(const std::string& devName, int elemType, const std::string& linkId,
                                     const std::string& ip, unsigned port) {
    switch (JudgeElementType(elemType, linkId)) {
        case VUZ_ELEM_TYPE_SCU:
            OnSCULinkClosed(devName, elemType, linkId, ip, port);
            break;
        case VUZ_ELEM_TYPE_MU:
            OnMULinkClosed(devName, elemType, linkId, ip, port);
            break;
        case VUZ_ELEM_TYPE_VUZ:
            OnVUZMainServiceLinkClosed(devName, elemType, linkId, ip, port);
            break;
        case VUZ_ELEM_TYPE_OMU:
            OnOMULinkClosed(devName, elemType, linkId, ip, port);
            break;
        case VUZ_ELEM_TYPE_IMGU:
            OnIMGULinkClosed(devName, elemType, linkId, ip, port);
            break;
        default:
            KEP_LOGLINE_INFO("Vuz connection mgr on link closed.", "Can not identify[%d:%s]", elemType, linkId.c_str());
            break;
    }
}

bool CVuzConnectionMgr::ReportLinkEvent(int event, const std::string& linkId, const char* title) {
    ADAPTER_COMMON_MESSAGE message;
    std::memset(&message, 0, sizeof(message));
    if (linkId.size() >= sizeof(message.chNetEleLinkId)) {
        KEP_LOGLINE_ERROR(1, title, "%s", "strncpy_s SdkParms.chNetEleLinkId failed!");
        return false;
    }
    std::memcpy(message.chNetEleLinkId, linkId.data(), linkId.size());
    message.eLinkCloseNetEle = event;
    ADAPTER_COMMON_MESSAGE_CALLBACK* callback = nullptr;
    {
        ACE_Guard<ACE_Recursive_Thread_Mutex> guard(m_recordMutex);
        callback = m_pException;
    }
    if (callback != nullptr) {
        callback(message);
    }
    return true;
}

void CVuzConnectionMgr::OnSCULinkOpened(const std::string& /*devName*/, int /*elemType*/, const std::string& linkId,
                                        const std::string& ip, unsigned port) {
    CVuzConnection record;
    record.SetConnected(true);
    record.SetElementType(VUZ_ELEM_TYPE_SCU);
    record.SetLinkId(linkId);
    record.SetElementIP(ip);
    record.SetElementPort(port);
    {
        ACE_Guard<ACE_Recursive_Thread_Mutex> guard(SCUConnectionMutex);
        if (!guard.locked()) {
            return;
        }
        if (m_SCUConnections.insert(std::make_pair(linkId, record)).second) {
            KEP_LOGLINE_INFO("VUZ open link to SCU succeed: ", "VUZ link id is %s, SCU link id is %s,%s:%u",
                             CVuzConfigMgr::Instance()->GetVuzNetElementID().c_str(), linkId.c_str(),
                             KEP_DesensitizeIPAddress(ip).c_str(), port);
        } else {
            KEP_LOGLINE_INFO("VUZ open link to SCU, the link existed: ", "The link ID is[%s], SCU:%s:%u",
                             linkId.c_str(), KEP_DesensitizeIPAddress(ip).c_str(), port);
        }
    }
    SendQueryLinkPortToScu(linkId);
    ReportLinkEvent(NET_ELE_SCU_OPEN, linkId, " CVuzConnectionMgr::OnSCULinkOpened. ");
}

void CVuzConnectionMgr::OnSCULinkClosed(const std::string& /*devName*/, int /*elemType*/, const std::string& linkId,
                                        const std::string& /*ip*/, unsigned /*port*/) {
    {
        ACE_Guard<ACE_Recursive_Thread_Mutex> guard(SCUConnectionMutex);
        if (guard.locked()) {
            m_SCUConnections.erase(linkId);
        }
    }
    if (!ReportLinkEvent(NET_ELE_SCU_CLOSE, linkId, " CVuzConnectionMgr::OnSCULinkClosed. ")) {
        return;
    }
    const std::string localId = CVuzConfigMgr::Instance()->GetVuzNetElementID();
    if (NodeCodeOf(linkId) == NodeCodeOf(localId)) {
        KEP_LOGLINE_WARN("VUZ close link to SCU: ", "The strRecvLinkID is: [%s], strLocolLinkID is:[%s].",
                         linkId.c_str(), localId.c_str());
        return;
    }
    const std::string muLinkId = ReplaceModule(linkId, "MU");
    ACE_Guard<ACE_Recursive_Thread_Mutex> guard(MUConnectionMutex);
    if (!guard.locked()) {
        return;
    }
    NetConnectionMap::iterator it = m_MUConnections.find(muLinkId);
    if (it == m_MUConnections.end()) {
        KEP_LOGLINE_WARN("VUZ close link to SCU: ", "The link ID is: [%s] .", muLinkId.c_str());
        return;
    }
    const std::string muIp = it->second.GetElementIP();
    const uint32_t muPort = it->second.GetElementPort();
    KEP_LOGLINE_INFO("VUZ close link to MU: ", "The link strIP: %s, uiMUServerPort: %u",
                     KEP_DesensitizeIPAddress(muIp).c_str(), muPort);
    const CVuzLinkHooks hooks = Hooks();
    if (hooks.deleteClientLinkByAddr) {
        hooks.deleteClientLinkByAddr(muIp.c_str(), static_cast<int>(muPort), VUZ_ELEM_TYPE_MU);
    } else {
        KEP_LOGLINE_WARN("VUZ close link to MU: ", "%s", "no link factory, the link is left to itself");
    }
    m_MUConnections.erase(it);
}

void CVuzConnectionMgr::OnMULinkOpened(const std::string& /*devName*/, int /*elemType*/, const std::string& linkId,
                                       const std::string& ip, unsigned port) {
    ACE_Guard<ACE_Recursive_Thread_Mutex> guard(MUConnectionMutex);
    if (!guard.locked()) {
        return;
    }
    if (m_MUConnections.find(linkId) != m_MUConnections.end()) {
        KEP_LOGLINE_INFO("VUZ open link to MU, the link existed: ", "The link ID is[%s]", linkId.c_str());
        return;
    }
    CVuzConnection record;
    record.SetConnected(true);
    record.SetElementType(VUZ_ELEM_TYPE_MU);
    record.SetLinkId(linkId);
    record.SetElementIP(ip);
    record.SetElementPort(port);
    m_MUConnections.insert(std::make_pair(linkId, record));
    KEP_LOGLINE_INFO("VUZ open link to MU succeed: ", "The link ID is[%s]", linkId.c_str());
}

void CVuzConnectionMgr::OnMULinkClosed(const std::string& /*devName*/, int /*elemType*/, const std::string& linkId,
                                       const std::string& /*ip*/, unsigned /*port*/) {
    ReportLinkEvent(NET_ELE_MU, linkId, " CVuzConnectionMgr::OnMULinkClosed. ");
}

void CVuzConnectionMgr::OnOMULinkOpened(const std::string& /*devName*/, int /*elemType*/, const std::string& linkId,
                                        const std::string& ip, unsigned port) {
    KEP_LOGLINE_INFO("VUZ open link to OMU succeed: ", "The link ID is[%s]", linkId.c_str());
    // The self alarms held for the O&M link go on in the order they came, before any later one.
    ACE_Guard<ACE_Recursive_Thread_Mutex> guard(m_selfAlarmMutex);
    {
        ACE_Guard<ACE_Recursive_Thread_Mutex> record(m_recordMutex);
        m_OMUConnection.SetConnected(true);
        m_OMUConnection.SetElementType(VUZ_ELEM_TYPE_OMU);
        m_OMUConnection.SetLinkId(linkId);
        m_OMUConnection.SetElementIP(ip);
        m_OMUConnection.SetElementPort(port);
    }
    m_strOmuNetLinkID = linkId;
    std::list<KEP_REPORT_LIST> pending;
    pending.swap(m_sendMessageList);
    for (const KEP_REPORT_LIST& item : pending) {
        CEmergencyProtection::Instance().SetVuzBPAlarmRepMsg(item.cAlarmType, item.cAlarmInType, item.cLocationInfo,
                                                             item.cAlarmDesc, false);
    }
}

void CVuzConnectionMgr::OnOMULinkClosed(const std::string& /*devName*/, int /*elemType*/, const std::string& linkId,
                                        const std::string& /*ip*/, unsigned /*port*/) {
    ACE_Guard<ACE_Recursive_Thread_Mutex> guard(m_recordMutex);
    m_OMUConnection.SetConnected(false);
    m_OMUConnection.SetLinkId(std::string());
    KEP_LOGLINE_INFO("VUZ close link to OMU: ", "The link ID is[%s]", linkId.c_str());
}

void CVuzConnectionMgr::OnIMGULinkOpened(const std::string& /*devName*/, int /*elemType*/, const std::string& linkId,
                                         const std::string& ip, unsigned port) {
    KEP_LOGLINE_INFO("VUZ open link to IMGU succeed: ", "The link ID is[%s], %s:%u", linkId.c_str(),
                     KEP_DesensitizeIPAddress(ip).c_str(), port);
}

void CVuzConnectionMgr::OnIMGULinkClosed(const std::string& /*devName*/, int /*elemType*/, const std::string& linkId,
                                         const std::string& /*ip*/, unsigned /*port*/) {
    ReportLinkEvent(NET_ELE_IMGU, linkId, " CVuzConnectionMgr::OnIMGULinkClosed. ");
}

void CVuzConnectionMgr::OnVUZMainServiceLinkOpened(const std::string& /*devName*/, int /*elemType*/,
                                                   const std::string& linkId, const std::string& ip, unsigned port) {
    KEP_LOGLINE_INFO("VUZ open link to VUZMainService succeed: ", "The link ID is[%s], %s:%u", linkId.c_str(),
                     KEP_DesensitizeIPAddress(ip).c_str(), port);
    {
        ACE_Guard<ACE_Recursive_Thread_Mutex> guard(m_recordMutex);
        m_vuzMainServiceConnection.SetConnected(true);
        // Recorded under the O&M element's number.
        m_vuzMainServiceConnection.SetElementType(VUZ_ELEM_TYPE_OMU);
        m_vuzMainServiceConnection.SetLinkId(linkId);
        m_vuzMainServiceConnection.SetElementIP(ip);
        m_vuzMainServiceConnection.SetElementPort(port);
    }
    const CVuzLinkHooks hooks = Hooks();
    if (hooks.registerPlugins) {
        hooks.registerPlugins();
    }
    CEmergencyProtection::Instance().SendAlarmCacheToVuz();
    if (!hooks.sendUsedPortList || hooks.sendUsedPortList() != 0) {
        KEP_LOGLINE_ERROR(1, "Vuz connection mgr", "%s", "Plugin SendUsedPortlist failed.");
    }

    ACE_Message_Block* block = BP::NewMsgBlock(ZORV_HEADER_LENGTH);
    if (block == nullptr) {
        KEP_LOGLINE_NULLPTR("Point msgBlock is null.");
        return;
    }
    std::memset(block->wr_ptr(), 0, ZORV_HEADER_LENGTH);
    block->wr_ptr(ZORV_HEADER_LENGTH);
    if (SendMsgIn(VUZ_ELEM_TYPE_VUZ, std::string(), ZORV_VUZ_ALALM_TYPE_REPORT_NOTIFY, std::string(), block) != 0) {
        KEP_LOGLINE_ERROR(KEP_NET_SEND_ERROR, "Vuz connection", "%s", " mgr send msg in failed.");
    }
    if (block != nullptr) {
        BP::DeleteMsgBlock(block);
    }
    // The alarm session needs no block for this one.
    if (SendMsgIn(VUZ_ELEM_TYPE_VUZ, std::string(), ZORV_ALARM_CONTRON_REQ, std::string(), block) != 0) {
        KEP_LOGLINE_ERROR(KEP_NET_SEND_ERROR, "Vuz connection", "%s", " mgr send msg in failed.");
    }
}

void CVuzConnectionMgr::OnVUZMainServiceLinkClosed(const std::string& /*devName*/, int /*elemType*/,
                                                   const std::string& linkId, const std::string& /*ip*/,
                                                   unsigned /*port*/) {
    {
        ACE_Guard<ACE_Recursive_Thread_Mutex> guard(m_recordMutex);
        m_vuzMainServiceConnection.SetConnected(false);
        m_vuzMainServiceConnection.SetLinkId(std::string());
    }
    KEP_LOGLINE_INFO("VUZ close link to VUZMainService: ", "The link ID is[%s]", linkId.c_str());
    const CVuzLinkHooks hooks = Hooks();
    if (hooks.clusterTaskShiftIn) {
        hooks.clusterTaskShiftIn(0, std::string());
    }
}

bool CVuzConnectionMgr::GetLinkInfoByType(BP::enSubsysType subsysType, uint32_t& elemType, std::string& linkId) {
    ACE_Guard<ACE_Recursive_Thread_Mutex> guard(m_recordMutex);
    if (!m_vuzMainServiceConnection.IsConnected()) {
        KEP_LOGLINE_ERROR(1, "Vuz connection mgr get link info by type.", "Sub system type is [%d], not connect.",
                          static_cast<int>(subsysType));
        return false;
    }
    elemType = m_vuzMainServiceConnection.GetElementType();
    linkId = m_vuzMainServiceConnection.GetLinkId();
    return true;
}

std::string CVuzConnectionMgr::MainServiceLinkId() {
    ACE_Guard<ACE_Recursive_Thread_Mutex> guard(m_recordMutex);
    return m_vuzMainServiceConnection.GetLinkId();
}

std::string CVuzConnectionMgr::GetScuLinkId() {
    ACE_Guard<ACE_Recursive_Thread_Mutex> guard(SCUConnectionMutex);
    if (!guard.locked() || m_SCUConnections.empty()) {
        return std::string();
    }
    return m_SCUConnections.begin()->first;
}

std::string CVuzConnectionMgr::GetOmuLinkId() {
    ACE_Guard<ACE_Recursive_Thread_Mutex> guard(m_selfAlarmMutex);
    return m_strOmuNetLinkID;
}

bool CVuzConnectionMgr::IsScuLinkRecorded(const std::string& linkId) {
    ACE_Guard<ACE_Recursive_Thread_Mutex> guard(SCUConnectionMutex);
    return m_SCUConnections.find(linkId) != m_SCUConnections.end();
}

bool CVuzConnectionMgr::IsMuLinkRecorded(const std::string& linkId) {
    ACE_Guard<ACE_Recursive_Thread_Mutex> guard(MUConnectionMutex);
    return m_MUConnections.find(linkId) != m_MUConnections.end();
}

bool CVuzConnectionMgr::IsOmuConnected() {
    ACE_Guard<ACE_Recursive_Thread_Mutex> guard(m_recordMutex);
    return m_OMUConnection.IsConnected();
}

size_t CVuzConnectionMgr::GetPendingSelfAlarmCount() {
    ACE_Guard<ACE_Recursive_Thread_Mutex> guard(m_selfAlarmMutex);
    return m_sendMessageList.size();
}

void CVuzConnectionMgr::NotifyConnectMU(const std::string& scuLinkId, uint32_t muPort) {
    const std::string muLinkId = ReplaceModule(scuLinkId, "MU");
    KEP_LOGLINE_INFO("VUZ open link to MU start: ", "SCU linkID[%s], MU linkID[%s], MU Port[%u]", scuLinkId.c_str(),
                     muLinkId.c_str(), muPort);
    if (muPort == 0 || muPort > 65535) {
        KEP_LOGLINE_ERROR(KEP_PARA_INVALID, "VUZ open link to MU failed.", "The link ID is[%s], invalid port[%u].",
                          muLinkId.c_str(), muPort);
        return;
    }
    {
        ACE_Guard<ACE_Recursive_Thread_Mutex> guard(MUConnectionMutex);
        if (m_MUConnections.find(muLinkId) != m_MUConnections.end()) {
            KEP_LOGLINE_WARN("VUZ open link to MU: ", "The link ID[%s] is already exsit.", muLinkId.c_str());
            return;
        }
    }
    std::string peerIp;
    {
        ACE_Guard<ACE_Recursive_Thread_Mutex> guard(SCUConnectionMutex);
        NetConnectionMap::const_iterator it = m_SCUConnections.find(scuLinkId);
        if (it != m_SCUConnections.end()) {
            peerIp = it->second.GetElementIP();
        }
    }
    std::string ownId = CVuzConfigMgr::Instance()->GetVuzNetElementID();
    const CVuzLinkHooks hooks = Hooks();
    if (!hooks.createClientLink) {
        KEP_LOGLINE_ERROR(1, "VUZ open link to MU failed.", "The link ID is[%s].", muLinkId.c_str());
        return;
    }
    int result = 0;
    if (std::string(kLocalHost).compare(0, peerIp.size(), peerIp) == 0) {
        result =
            hooks.createClientLink(ownId, VUZ_ELEM_TYPE_MU, peerIp.c_str(), static_cast<int>(muPort), nullptr, true, 0);
    } else {
        std::string localIp = CVuzConfigMgr::Instance()->GetConfValue("VUZ_MESSAGE_IP", kLocalHost);
        const int runMode = CVuzConfigMgr::Instance()->GetRunMode();
        if (runMode == RunMode_CLOUD || runMode == RunMode_CLOUDEDGE) {
            char address[16] = {0};
            if (KEP_GetIpByNetworkface("INTERNAL_API", address) != 0) {
                KEP_LOGLINE_ERROR(1, "VUZ open link to MU: ", "%s", "get ip of INTERNAL_API failed.");
            }
            localIp = address;
        }
        result = hooks.createClientLink(ownId, VUZ_ELEM_TYPE_MU, peerIp.c_str(), static_cast<int>(muPort),
                                        localIp.c_str(), true, 0);
    }
    if (result != 0) {
        KEP_LOGLINE_ERROR(result, "VUZ open link to MU failed.", "The link ID is[%s].", muLinkId.c_str());
    }
}

void CVuzConnectionMgr::SendQueryLinkPortToScu(const std::string& scuLinkId) {
    VESK::CXml xml;
    xml.AddDeclaration("1.0", "UTF-8", nullptr);
    xml.AddElem("Content");
    xml.SetElemValue("query");
    unsigned length = 0;
    const char* text = xml.GetXMLStream(length);
    KEP_LOGLINE_INFO("Send query link port to scu", "msg type[0x02D4][ZORV_NOTIFY_LINK_PORT_TO_VUZ_REQ]. linkID=%s",
                     scuLinkId.c_str());
    KEP_LOGLINE_INFO("Send query link port to scu", "xml=%s", text != nullptr ? text : "");
    SendReqMsgWithXml(BP::SUBSYS_SCU, VUZ_ELEM_TYPE_SCU, ZORV_NOTIFY_LINK_PORT_TO_VUZ_REQ, xml, scuLinkId,
                      std::string());
}

void CVuzConnectionMgr::SendQueryCGInfoToScu() {
    std::string ownId;
    std::string nodeCode;
    if (!OwnNodeCode(ownId, nodeCode)) {
        return;
    }
    VESK::CXml xml;
    xml.AddDeclaration("1.0", "UTF-8", nullptr);
    xml.AddElem("Content");
    xml.AddChildElem("ClusterHeader");
    xml.IntoElem();
    bool first = true;
    AddChildText(xml, "MsyType", "", first);
    AddChildText(xml, "SrcNodeID", nodeCode, first);
    AddChildText(xml, "SrcContainerType", "", first);
    AddChildText(xml, "DstNodeID", nodeCode, first);
    AddChildText(xml, "DstContainerType", "", first);
    unsigned length = 0;
    const char* text = xml.GetXMLStream(length);
    KEP_LOGLINE_DEBUG("Send query cluster gateway info to scu: %s", text != nullptr ? text : "");
    SendReqMsgWithXml(BP::SUBSYS_SCU, VUZ_ELEM_TYPE_SCU, ZORV_QUERY_VUZ_TYPE_REQ, xml, ReplaceModule(ownId, "SCU"),
                      std::string());
}

void CVuzConnectionMgr::SendGet35114SevCfgParamReqToOMU() {
    const char* title = "Send get 35114 sever config param request";
    KEP_LOGLINE_INFO(title, "%s", "start.");
    std::string ownId;
    std::string nodeCode;
    if (!OwnNodeCode(ownId, nodeCode)) {
        return;
    }
    VESK::CXml xml;
    xml.AddDeclaration("1.0", "UTF-8", nullptr);
    xml.AddElem("Content");
    bool first = true;
    AddChildText(xml, "NodeCode", nodeCode, first);
    AddChildText(xml, "ConfigType", "GB35114_CFG", first);
    unsigned length = 0;
    const char* text = xml.GetXMLStream(length);
    KEP_LOGLINE_INFO(title, "xml=%s", text != nullptr ? text : "");
    const std::string omuLinkId = GetOmuLinkId();
    KEP_LOGLINE_INFO(title, "omuLinkID: %s", omuLinkId.c_str());
    SendReqMsgWithXml(BP::SUBSYS_OMU, VUZ_ELEM_TYPE_OMU, ZORV_GET_GB35114_CONF_REQ, xml, omuLinkId, std::string());
    KEP_LOGLINE_INFO(title, "%s", "end.");
}

void CVuzConnectionMgr::SendVuzTypeToSCU(const std::string& vuzType, const std::string& scuLinkId) {
    std::string ownId;
    std::string nodeCode;
    if (!OwnNodeCode(ownId, nodeCode)) {
        return;
    }
    VESK::CXml xml;
    xml.AddDeclaration("1.0", "UTF-8", nullptr);
    xml.AddElem("Content");
    xml.AddChildElem("CGInfo");
    xml.IntoElem();
    bool first = true;
    AddChildText(xml, "NVRCode", nodeCode, first);
    AddChildText(xml, "Type", vuzType, first);
    unsigned length = 0;
    const char* text = xml.GetXMLStream(length);
    KEP_LOGLINE_INFO("Send vuz type to scu", "xml=%s", text != nullptr ? text : "");
    std::vector<std::string> targets;
    if (!scuLinkId.empty()) {
        targets.push_back(scuLinkId);
    } else {
        ACE_Guard<ACE_Recursive_Thread_Mutex> guard(SCUConnectionMutex);
        for (const auto& entry : m_SCUConnections) {
            targets.push_back(entry.first);
        }
    }
    for (const std::string& target : targets) {
        SendReqMsgWithXml(BP::SUBSYS_SCU, VUZ_ELEM_TYPE_SCU, ZORV_CG_TYPE_REPORT_REQ, xml, target, std::string());
    }
}
