#include "VuzMessageTraceMgr.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include <ace/Guard_T.h>

#include "BPOSTime.h"
#include "KepErrorCode.h"
#include "KepLogLine.h"
#include "VuzConnectionMgr.h"
#include "Xml.h"
#include "ZorvMsgType.h"
#include "zorv_xml_msg.h"

namespace {

const char* const kTitle = "CMessageTraceMgr";
const long long kSweepInterval = 60;
const size_t kMaxDeviceCode = 31;

// Copies text into a fixed field; false when it does not fit with its terminator.
template <size_t N>
bool CopyText(char (&field)[N], const std::string& text) {
    if (text.size() >= N) {
        return false;
    }
    std::memcpy(field, text.c_str(), text.size() + 1);
    return true;
}

// The request's XML, parsed, with the cursor inside the root; 0 or a code.
int ParseRequest(ACE_Message_Block* pMb, VESK::CXml& xml) {
    BP::CZorvXMLMsg message;
    const int decoded = static_cast<int>(message.decode(pMb));
    if (decoded != 0) {
        return decoded;
    }
    if (message.GetXML() == nullptr || !xml.Parse(message.GetXML())) {
        return KEP_XML_INVALID;
    }
    xml.GetRootPos();
    if (!xml.IntoElem()) {
        return KEP_XML_INVALID;
    }
    return 0;
}

// The leading decimal number of a text, held within [low, high] (0 for none).
long long Decimal(const std::string& text, long long low, long long high) {
    const long long value = std::strtoll(text.c_str(), nullptr, 10);
    return value < low ? low : (value > high ? high : value);
}

// A trace lasts at most this many minutes (about 19 years); longer asks are held there.
const long long kMaxTraceMinutes = 10000000;

// A required element's text; false when the element is missing.
bool Required(VESK::CXml& xml, const char* path, std::string& value) {
    const char* text = xml.GetElemValueEx(path);
    if (text == nullptr) {
        KEP_LOGLINE_ERROR(KEP_XML_INVALID, kTitle, "Element[%s] is missing.", path);
        return false;
    }
    value = text;
    return true;
}

}  // namespace

void CMessageTrace::SetTraceType(int type) {
    if (type == MESSAGE_TRACE_PU_LOGIN || type == MESSAGE_TRACE_REAL_RECORD || type == MESSAGE_TRACE_REAL_TIME_PLAY) {
        m_eTraceType = static_cast<OMU_MESSAGE_TRACE_TYPE>(type);
    }
}

CMessageTraceMgr CMessageTraceMgr::m_instance;

CMessageTraceMgr* CMessageTraceMgr::Instance() { return &m_instance; }

CMessageTraceMgr::CMessageTraceMgr() : m_lastCheckTime(BP::OSTime::Time()) {}

CMessageTraceMgr::~CMessageTraceMgr() { FreeMessageTraceMap(); }

int CMessageTraceMgr::GetTraceInfoFromXml(ACE_Message_Block* pMb, CMessageTrace* pTrace) {
    if (pMb == nullptr || pTrace == nullptr) {
        return KEP_FAIL;
    }
    VESK::CXml xml;
    const int parsed = ParseRequest(pMb, xml);
    if (parsed != 0) {
        return parsed;
    }
    std::string type;
    std::string traceId;
    std::string ipcId;
    std::string objId;
    std::string minutes;
    if (!Required(xml, "CreateTraceInfo/TraceType", type)) {
        return KEP_XML_INVALID;
    }
    pTrace->SetTraceType(static_cast<int>(Decimal(type, INT32_MIN, INT32_MAX)));
    if (!Required(xml, "CreateTraceInfo/TraceID", traceId)) {
        return KEP_XML_INVALID;
    }
    pTrace->SetTraceID(static_cast<int>(Decimal(traceId, INT32_MIN, INT32_MAX)));
    if (!Required(xml, "CreateTraceInfo/IPC_ID", ipcId)) {
        return KEP_XML_INVALID;
    }
    if (ipcId.size() > kMaxDeviceCode) {
        KEP_LOGLINE_ERROR(KEP_FAIL, kTitle, "%s", "strncpy_s chDeviceCode failed!");
        return KEP_FAIL;
    }
    if (ipcId.size() < 3) {
        KEP_LOGLINE_ERROR(KEP_FAIL, kTitle, "%s", "The length of device is less than 3.");
        return KEP_FAIL;
    }
    const char kind = ipcId[ipcId.size() - 3];
    const OMU_MESSAGE_TRACE_TYPE traceType = pTrace->GetTraceType();
    if ((traceType == MESSAGE_TRACE_PU_LOGIN && kind == '1') || (traceType != MESSAGE_TRACE_PU_LOGIN && kind == '0')) {
        KEP_LOGLINE_ERROR(KEP_CODE_INVALID, kTitle, "omu req DEVCode is error devcode[%s], tranceType[%d].",
                          ipcId.c_str(), static_cast<int>(traceType));
        return KEP_CODE_INVALID;
    }
    pTrace->SetIpcId(ipcId);
    if (!Required(xml, "CreateTraceInfo/ObjID", objId)) {
        return KEP_XML_INVALID;
    }
    pTrace->SetObjID(objId);
    if (!Required(xml, "CreateTraceInfo/TraceTime", minutes)) {
        return KEP_XML_INVALID;
    }
    pTrace->SetFinishTime(BP::OSTime::Time() + Decimal(minutes, -kMaxTraceMinutes, kMaxTraceMinutes) * 60);
    KEP_LOGLINE_INFO(kTitle, "TraceType[%s], TraceID[%s], IPC_ID[%s], TraceTime[%s]", type.c_str(), traceId.c_str(),
                     ipcId.c_str(), minutes.c_str());
    return 0;
}

int CMessageTraceMgr::InsertTraceInfo(CMessageTrace* pTrace) {
    ACE_Guard<ACE_Recursive_Thread_Mutex> guard(m_MessageTraceMapMutex);
    if (!guard.locked()) {
        return KEP_FAIL;
    }
    OMU_MESSAGETRACE_MAP::iterator old = m_MessageTraceMap.find(pTrace->GetTraceID());
    if (old != m_MessageTraceMap.end()) {
        KEP_LOGLINE_INFO(kTitle, "Message TraceID is already in map, trace id[%d].", pTrace->GetTraceID());
        delete old->second;
        m_MessageTraceMap.erase(old);
    }
    if (!m_MessageTraceMap.insert(std::make_pair(pTrace->GetTraceID(), pTrace)).second) {
        KEP_LOGLINE_ERROR(KEP_FAIL, kTitle, "%s", "MessageTrace Create bind TraceID fail");
        return KEP_FAIL;
    }
    return 0;
}

int CMessageTraceMgr::SetCreateMessageTraceRspXml(VESK::CXml& rspXml, CMessageTrace* pTrace) {
    rspXml.AddDeclaration("1.0", "UTF-8", "");
    rspXml.MkAndSetElemValueEx("CreateTraceRSP/Trace_ID", std::to_string(pTrace->GetTraceID()).c_str());
    rspXml.MkAndSetElemValueEx("CreateTraceRSP/ObjID", pTrace->GetObjID().c_str());
    rspXml.MkAndSetElemValueEx("CreateTraceRSP/TraceType",
                               std::to_string(static_cast<int>(pTrace->GetTraceType())).c_str());
    return 0;
}

int CMessageTraceMgr::CreateDeviceMessageTrace(ACE_Message_Block* pMb, VESK::CXml& rspXml) {
    if (pMb == nullptr) {
        KEP_LOGLINE_ERROR(KEP_FAIL, kTitle, "%s", "Point pMb is null.");
        return KEP_FAIL;
    }
    CMessageTrace* trace = new (std::nothrow) CMessageTrace();
    if (trace == nullptr) {
        return KEP_FAIL;
    }
    const int read = GetTraceInfoFromXml(pMb, trace);
    if (read != 0) {
        delete trace;
        return read;
    }
    if (InsertTraceInfo(trace) != 0) {
        delete trace;
        return KEP_FAIL;
    }
    return SetCreateMessageTraceRspXml(rspXml, trace);
}

int CMessageTraceMgr::CancelMessageTraceReq(ACE_Message_Block* pMb, VESK::CXml& rspXml) {
    if (pMb == nullptr) {
        return KEP_PARA_INVALID;
    }
    VESK::CXml xml;
    const int parsed = ParseRequest(pMb, xml);
    if (parsed != 0) {
        return parsed;
    }
    std::string traceId;
    std::string objId;
    if (!Required(xml, "CloseTraceInfo/TraceID", traceId) || !Required(xml, "CloseTraceInfo/ObjID", objId)) {
        return KEP_XML_INVALID;
    }
    CMessageTrace* removed = nullptr;
    {
        ACE_Guard<ACE_Recursive_Thread_Mutex> guard(m_MessageTraceMapMutex);
        if (!guard.locked()) {
            return KEP_FAIL;
        }
        OMU_MESSAGETRACE_MAP::iterator it =
            m_MessageTraceMap.find(static_cast<int>(Decimal(traceId, INT32_MIN, INT32_MAX)));
        if (it == m_MessageTraceMap.end()) {
            KEP_LOGLINE_INFO(kTitle, "Cancel message trace unbind map error, trace id[%s].", traceId.c_str());
            return KEP_FAIL;
        }
        removed = it->second;
        m_MessageTraceMap.erase(it);
    }
    uint32_t elemType = 0;
    std::string linkId;
    (void)CVuzConnectionMgr::Instance().GetLinkInfoByType(BP::SUBSYS_VUZ, elemType, linkId);
    rspXml.AddDeclaration("1.0", "UTF-8", "");
    rspXml.MkAndSetElemValueEx("CreateTraceRSP/TraceID",
                               std::to_string(removed != nullptr ? removed->GetTraceID() : 0).c_str());
    rspXml.MkAndSetElemValueEx("CreateTraceRSP/ObjID", linkId.c_str());
    delete removed;
    return 0;
}

int CMessageTraceMgr::CheckTraceIpcID(const std::string& IpcID, std::list<int>& listTraceID,
                                      const OMU_MESSAGE_TRACE_TYPE& eTranceType) {
    ACE_Guard<ACE_Recursive_Thread_Mutex> guard(m_MessageTraceMapMutex);
    if (!guard.locked()) {
        return 1;
    }
    for (OMU_MESSAGETRACE_MAP::const_iterator it = m_MessageTraceMap.begin(); it != m_MessageTraceMap.end(); ++it) {
        if (it->second == nullptr) {
            return 1;
        }
        if (it->second->GetIpcId() == IpcID && it->second->GetTraceType() == eTranceType) {
            listTraceID.push_back(it->first);
        }
    }
    return 0;
}

int CMessageTraceMgr::SetMessageTraceReportInfo(ISSENDER& emuPointer, const std::string& strDevID,
                                                BP::enSubsysType& emuPeerID, std::list<int>::iterator& it,
                                                MESSAGE_TRACE_INFO& stInfo) {
    std::string objId;
    bool found = false;
    {
        ACE_Guard<ACE_Recursive_Thread_Mutex> guard(m_MessageTraceMapMutex);
        if (!guard.locked()) {
            return KEP_FAIL;
        }
        OMU_MESSAGETRACE_MAP::const_iterator task = m_MessageTraceMap.find(*it);
        if (task != m_MessageTraceMap.end() && task->second != nullptr) {
            found = true;
            objId = task->second->GetObjID();
        }
    }
    if (found) {
        if (objId.empty() || !CopyText(stInfo.chLocalobjID, objId)) {
            return KEP_FAIL;
        }
    } else {
        KEP_LOGLINE_INFO(kTitle, "Can not found pMessage, strDevID[%s]", strDevID.c_str());
    }
    stInfo.iTraceID = *it;
    stInfo.iIssender = emuPointer;
    std::string peer;
    if (emuPeerID == BP::SUBSYS_VUZ && found) {
        peer = objId;
    } else {
        uint32_t elemType = 0;
        if (!CVuzConnectionMgr::Instance().GetLinkInfoByType(emuPeerID, elemType, peer)) {
            KEP_LOGLINE_ERROR(KEP_FAIL, kTitle, "%s", "get link info by type OMU error");
        }
    }
    if (peer.empty() || !CopyText(stInfo.chPeerGeneralID, peer)) {
        return KEP_FAIL;
    }
    const int64_t micros = BP::OSTime::NowMicros();
    if (!CopyText(stInfo.chRcvmsgTimeSec, std::to_string(BP::OSTime::Time())) ||
        !CopyText(stInfo.chRcvmsgTimeMs, std::to_string((micros % 1000000) / 1000))) {
        return KEP_FAIL;
    }
    stInfo.iTraceProtocol = 0;
    return 0;
}

int CMessageTraceMgr::SetMessageTraceReportXml(MESSAGE_TRACE_INFO& stInfo, std::string strMessage,
                                               std::string strExtInfo) {
    VESK::CXml xml;
    xml.AddDeclaration("1.0", "UTF-8", "");
    const std::pair<const char*, std::string> values[] = {
        {"ReportTraceMSG/ObjID", stInfo.chLocalobjID},
        {"ReportTraceMSG/TraceID", std::to_string(stInfo.iTraceID)},
        {"ReportTraceMSG/IsSender", std::to_string(static_cast<int>(stInfo.iIssender))},
        {"ReportTraceMSG/PeerGeneralID", stInfo.chPeerGeneralID},
        {"ReportTraceMSG/RcvMsgTimeSec", stInfo.chRcvmsgTimeSec},
        {"ReportTraceMSG/RcvMsgTimeMs", stInfo.chRcvmsgTimeMs},
        {"ReportTraceMSG/TraceProtocol", std::to_string(stInfo.iTraceProtocol)},
        {"ReportTraceMSG/MsgLen", std::to_string(strMessage.size())},
        {"ReportTraceMSG/Message", strMessage},
        {"ReportTraceMSG/ExtInfoLen", std::to_string(strExtInfo.size())},
        {"ReportTraceMSG/ExtInfo", strExtInfo},
    };
    for (const auto& value : values) {
        xml.MkAndSetElemValueEx(value.first, value.second.c_str());
    }
    const uint32_t sent = CVuzConnectionMgr::Instance().SendReqMsgWithXml(
        BP::SUBSYS_OMU, VUZ_ELEM_TYPE_OMU, ZORV_REPORT_TRACE_REQ, xml, std::string(), std::string());
    return sent > 2 && sent != KEP_ALLOC_MEMORY_ERROR ? 0 : static_cast<int>(sent);
}

int CMessageTraceMgr::CheckDevIDAndSendToOMU(VESK::CXml* MessageXml, const std::string* strInputExtInfo,
                                             ISSENDER emuPointer, const std::string& strDevID,
                                             BP::enSubsysType emuPeerID, const OMU_MESSAGE_TRACE_TYPE& /*eTranceType*/,
                                             std::list<int>& listTraceID) {
    if (listTraceID.empty()) {
        KEP_LOGLINE_DEBUG("Device[%s] is not treaced.", strDevID.c_str());
        return 0;
    }
    for (std::list<int>::iterator it = listTraceID.begin(); it != listTraceID.end(); ++it) {
        std::string message = "NA";
        std::string extInfo = "NA";
        if (MessageXml != nullptr) {
            unsigned length = 0;
            const char* text = MessageXml->GetXMLStream(length);
            message = text != nullptr ? std::string(text, length) : std::string();
        }
        if (strInputExtInfo != nullptr) {
            extInfo = *strInputExtInfo;
        }
        MESSAGE_TRACE_INFO info;
        std::memset(&info, 0, sizeof(info));
        const int filled = SetMessageTraceReportInfo(emuPointer, strDevID, emuPeerID, it, info);
        if (filled != 0) {
            KEP_LOGLINE_ERROR(filled, "CMessageTraceMgr::CheckDevIDAndSendToOMU. ",
                              "Report of trace[%d] of device[%s] not sent.", *it, strDevID.c_str());
            return filled;
        }
        (void)SetMessageTraceReportXml(info, message, extInfo);
    }
    return 0;
}

int CMessageTraceMgr::CheckTimeOut() {
    const long long now = BP::OSTime::Time();
    ACE_Guard<ACE_Recursive_Thread_Mutex> guard(m_MessageTraceMapMutex);
    if (!guard.locked()) {
        return 1;
    }
    if (now < m_lastCheckTime) {
        return 0;
    }
    m_lastCheckTime = now + kSweepInterval;
    for (OMU_MESSAGETRACE_MAP::iterator it = m_MessageTraceMap.begin(); it != m_MessageTraceMap.end();) {
        OMU_MESSAGETRACE_MAP::iterator current = it++;
        CMessageTrace* trace = current->second;
        if (trace == nullptr || trace->GetFinishTime() >= now) {
            continue;
        }
        KEP_LOGLINE_INFO("Delete trace info.", "trace id=%d, CameraCode[%s],CurrentTime[%lld], FinishTime[%lld]",
                         trace->GetTraceID(), trace->GetIpcId().c_str(), now, trace->GetFinishTime());
        m_MessageTraceMap.erase(current);
        delete trace;
    }
    return 0;
}

void CMessageTraceMgr::FreeMessageTraceMap() {
    ACE_Guard<ACE_Recursive_Thread_Mutex> guard(m_MessageTraceMapMutex);
    for (OMU_MESSAGETRACE_MAP::iterator it = m_MessageTraceMap.begin(); it != m_MessageTraceMap.end(); ++it) {
        delete it->second;
        it->second = nullptr;
    }
    m_MessageTraceMap.clear();
}

size_t CMessageTraceMgr::GetTraceCount() {
    ACE_Guard<ACE_Recursive_Thread_Mutex> guard(m_MessageTraceMapMutex);
    return m_MessageTraceMap.size();
}

bool CMessageTraceMgr::GetTrace(int iTraceID, CMessageTrace& copy) {
    ACE_Guard<ACE_Recursive_Thread_Mutex> guard(m_MessageTraceMapMutex);
    OMU_MESSAGETRACE_MAP::const_iterator it = m_MessageTraceMap.find(iTraceID);
    if (it == m_MessageTraceMap.end() || it->second == nullptr) {
        return false;
    }
    copy = *it->second;
    return true;
}
