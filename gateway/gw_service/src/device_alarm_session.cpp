// Alarm session: dispatch, the alarm-type report and the alarm control
// (suppression) settings of the control unit.
#include "VuzDeviceAlarmSession.h"

#include <ace/Message_Block.h>
#include <arpa/inet.h>
#include <json/json.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <new>
#include <sstream>

#include "BPDirectory.h"
#include "KepErrorCode.h"
#include "KepLogLine.h"
#include "VuzAlarmSuppressMgr.h"
#include "VuzConnectionMgr.h"
#include "VuzInternalMsgType.h"
#include "VuzSessionTable.h"
#include "Xml.h"
#include "ZorvMsgType.h"
#include "zorv_msg_header.h"
#include "zorv_xml_msg.h"

namespace BP {

namespace {

const char* const kTitle = "CDeviceAlarmSession";
const int kMaxResends = 4;
const unsigned kResendDelaySeconds = 3;
const int kElemScu = 10105;
const int kElemVuzMain = 40105;
const size_t kZorvHeaderLength = 116;

std::atomic<int> g_resends{0};

CVuzSessionBase* MakeAlarmSession() { return new (std::nothrow) CVuzDeviceAlarmSession(); }

struct InstallAlarmSession {
    InstallAlarmSession() { VuzSetSessionMaker(VUZ_SESSION_ALARM, &MakeAlarmSession); }
    ~InstallAlarmSession() { VuzSetSessionMaker(VUZ_SESSION_ALARM, nullptr); }
} g_installAlarmSession;

bool ParseJson(const std::string& text, Json::Value& value) {
    Json::CharReaderBuilder builder;
    builder["allowComments"] = true;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    std::string errors;
    return reader->parse(text.data(), text.data() + text.size(), &value, &errors);
}

std::string Trim(const char* text) {
    std::string value = text != nullptr ? text : "";
    const char* blanks = " \r\n\t";
    const size_t first = value.find_first_not_of(blanks);
    if (first == std::string::npos) return "";
    const size_t last = value.find_last_not_of(blanks);
    return value.substr(first, last - first + 1);
}

// Steps into AlarmTypeList (the cursor's element) and collects its types: 0;
// KEP_XML_INVALID without a child element; 1 without an AlarmType.
int ParseAlarmTypeList(VESK::CXml& xml, AlarmSuppressInfo& entry) {
    if (!xml.IntoElem()) {
        KEP_LOGLINE_ERROR(KEP_XML_INVALID, kTitle, "%s", "parse element [AlarmType] in xml, IntoElem failed");
        return KEP_XML_INVALID;
    }
    if (!xml.FindElem("AlarmType")) {
        xml.OutOfElem();
        return KEP_FAIL;
    }
    do {
        entry.alarmTypeList.push_back(xml.GetElemValue());
    } while (xml.NextElem());
    xml.OutOfElem();
    return 0;
}

}  // namespace

int ParseSuppressInfo(VESK::CXml& xml, std::vector<AlarmSuppressInfo>& entries) {
    entries.clear();
    // A found path leaves the cursor on the element's first child; step back to the element.
    if (!xml.FindElemEx("Content/AlarmInfo")) {
        KEP_LOGLINE_ERROR(KEP_XML_INVALID, kTitle, "%s", "cannot find element [Content/AlarmInfo] in xml");
        return KEP_XML_INVALID;
    }
    const char* name = xml.GetElem();
    if (name == nullptr || std::strcmp(name, "AlarmInfo") != 0) {
        xml.OutOfElem();
    }
    std::vector<AlarmSuppressInfo> found;
    do {
        name = xml.GetElem();
        if (name == nullptr || std::strcmp(name, "AlarmInfo") != 0) {
            continue;
        }
        if (!xml.IntoElem()) {
            KEP_LOGLINE_ERROR(KEP_XML_INVALID, kTitle, "%s", "parse element [IsAlarmControl] in xml failed");
            return KEP_XML_INVALID;
        }
        AlarmSuppressInfo entry;
        if (!xml.FindElem("IsAlarmControl")) {
            KEP_LOGLINE_ERROR(KEP_XML_INVALID, kTitle, "%s", "parse element [IsAlarmControl] in xml failed");
            return KEP_XML_INVALID;
        }
        entry.enableSuppress = Trim(xml.GetElemValue()) == "1";
        if (!xml.FindElem("ControlTime")) {
            KEP_LOGLINE_ERROR(KEP_XML_INVALID, kTitle, "%s", "parse element [ControlTime] in xml failed");
            return KEP_XML_INVALID;
        }
        entry.interval = static_cast<time_t>(std::strtoul(xml.GetElemValue(), nullptr, 0));
        if (!xml.FindElem("AlarmTypeList")) {
            KEP_LOGLINE_ERROR(KEP_XML_INVALID, kTitle, "%s", "parse [AlarmTypeList] failed");
            return KEP_XML_INVALID;
        }
        const int listed = ParseAlarmTypeList(xml, entry);
        xml.OutOfElem();
        if (listed == KEP_XML_INVALID) {
            return KEP_XML_INVALID;
        }
        if (listed == 0) {
            found.push_back(entry);
        }
    } while (xml.NextElem());
    entries.swap(found);
    return 0;
}

CVuzDeviceAlarmSession::CVuzDeviceAlarmSession() : m_pCmd(nullptr) {}

CVuzDeviceAlarmSession::~CVuzDeviceAlarmSession() {}

int CVuzDeviceAlarmSession::ResendCount() { return g_resends.load(); }

int CVuzDeviceAlarmSession::HandleCmd(CCmd* pCmd) {
    if (pCmd == nullptr) {
        return KEP_FAIL;
    }
    m_pCmd = pCmd;
    SetCmd(pCmd);
    const unsigned type = pCmd->GetReqID();
    switch (type) {
        case ZORV_VUZ_ALALM_TYPE_REPORT_NOTIFY:
            HandleReportAlarmTypeToScu();
            return KEP_FAIL;
        case ZORV_ADD_VUZ_ALARM_TYPE_REPORT_RSP:
            return HandleReportAlarmTypeRsp(pCmd->GetMsgBlock());
        case ZORV_ALARM_CONTRON_RSP:
            HandleAlarmControlRsp(pCmd->GetMsgBlock());
            return KEP_FAIL;
        case ZORV_ALARM_CONTRON_REQ: {
            const int result = HandleAlarmControlReq(pCmd);
            if (!pCmd->GetNetLinkID().empty()) {
                SendAnswer(nullptr, result);
            }
            return result;
        }
        default:
            break;
    }
    if (GetVuzSessionKind(type) == VUZ_SESSION_ALARM && type < 0x9000) {
        // Channel and device alarm requests are not carried out by this gateway.
        KEP_LOGLINE_WARN(kTitle, "Request type[0x%04x] is not supported, answered with code[%d].", type,
                         static_cast<int>(KEP_NOT_SUPPORT_MSG));
        SendAnswer(nullptr, KEP_NOT_SUPPORT_MSG);
        return KEP_NOT_SUPPORT_MSG;
    }
    KEP_LOGLINE_ERROR(KEP_FAIL, kTitle, "Unknown request type[0x%04x].", type);
    return KEP_FAIL;
}

void CVuzDeviceAlarmSession::SendAnswer(VESK::CXml* xml, int result) {
    CVuzConnectionMgr::Instance().SendRespMsgWithXml(m_pCmd, xml, static_cast<uint32_t>(result), true);
}

// ---- alarm-type report ----

std::string CVuzDeviceAlarmSession::GetAlarmTypeFile() {
    std::string dir;
    if (get_config_directory(dir) != 0) {
        KEP_LOGLINE_ERROR(KEP_FAIL, kTitle, "%s", "get config directory failed");
        return "";
    }
    const std::string path = dir + "/alarm_type.json";
    KEP_LOGLINE_INFO(kTitle, "Filename:[%s]", path.c_str());
    return path;
}

void CVuzDeviceAlarmSession::GetAlarmTypeStrFromFile(std::string& out) {
    const std::string path = GetAlarmTypeFile();
    std::ifstream in(path, std::ios::binary);
    if (path.empty() || !in) {
        KEP_LOGLINE_ERROR(KEP_FAIL, kTitle, "%s", " load Json failed.");
        return;
    }
    std::ostringstream text;
    text << in.rdbuf();
    const std::string content = text.str();
    if (content.empty()) {
        KEP_LOGLINE_ERROR(KEP_FAIL, kTitle, "%s", "Point buffer is null.");
        return;
    }
    out = content;
    KEP_LOGLINE_INFO(kTitle, "size[%ld]", static_cast<long>(out.size()));
    KEP_LOGLINE_DEBUG("GetAlarmType buffer str:[%s]", out.c_str());
}

void CVuzDeviceAlarmSession::HandleReportAlarmTypeToScu() {
    std::string text;
    GetAlarmTypeStrFromFile(text);
    Json::Value root;
    if (!ParseJson(text, root) || !root.isObject()) {
        KEP_LOGLINE_ERROR(KEP_FAIL, kTitle, "%s", "parse json faild.");
        return;
    }
    const Json::Value& need = root["NeedReportAlarmType"];
    if (!need.isIntegral() || !need.isInt64()) {
        KEP_LOGLINE_ERROR(KEP_FAIL, kTitle, "%s", "parse json faild.");
        return;
    }
    if (need.asInt64() == 0) {
        KEP_LOGLINE_INFO(kTitle, "%s", "AlarmType Report success already");
        return;
    }
    (void)CVuzConnectionMgr::Instance().SendRetMsgWithJson(ZORV_ADD_VUZ_ALARM_TYPE_REPORT_REQ, text, kElemScu, "", "");
}

int CVuzDeviceAlarmSession::HandleReportAlarmTypeRsp(ACE_Message_Block* pMb) {
    if (pMb == nullptr) {
        KEP_LOGLINE_ERROR(KEP_PARA_INVALID, kTitle, "%s", "mb is NULL.");
        return KEP_PARA_INVALID;
    }
    ZorvMsgHeader header;
    std::memset(&header, 0, sizeof(header));
    if (GetRspCode(pMb, header) != 0) {
        KEP_LOGLINE_ERROR(KEP_FAIL, kTitle, "%s", "Get rsp code fail.");
        return KEP_FAIL;
    }
    if (ntohl(header.uiRspCode) != 0) {
        SendAlarmTypeAgain();
    } else {
        UpdateAlarmTypeFile();
    }
    return 0;
}

void CVuzDeviceAlarmSession::SendAlarmTypeAgain() {
    KEP_LOGLINE_INFO(kTitle, "%s", "Rsp ret is not success");
    if (g_resends.load() >= kMaxResends) {
        KEP_LOGLINE_ERROR(KEP_FAIL, kTitle, "%s", "counter is max than 3");
        return;
    }
    ++g_resends;
    sleep(kResendDelaySeconds);
    ACE_Message_Block* block = new (std::nothrow) ACE_Message_Block(kZorvHeaderLength);
    if (block == nullptr) {
        KEP_LOGLINE_ERROR(KEP_NULL_POINTER, kTitle, "%s", "Point msgBlock is null.");
        return;
    }
    if (CVuzConnectionMgr::Instance().SendMsgIn(kElemVuzMain, "", ZORV_VUZ_ALALM_TYPE_REPORT_NOTIFY, "", block) != 0) {
        KEP_LOGLINE_ERROR(KEP_NET_SEND_ERROR, kTitle, "%s", " mgr send msg in failed.");
    }
}

void CVuzDeviceAlarmSession::UpdateAlarmTypeFile() {
    const std::string path = GetAlarmTypeFile();
    std::ifstream in(path, std::ios::binary);
    if (path.empty() || !in) {
        KEP_LOGLINE_ERROR(KEP_FAIL, kTitle, "%s", " load Json failed.");
        return;
    }
    std::ostringstream text;
    text << in.rdbuf();
    in.close();
    Json::Value root;
    if (!ParseJson(text.str(), root) || !root.isObject()) {
        KEP_LOGLINE_ERROR(KEP_FAIL, kTitle, "%s", "parse json faild.");
        return;
    }
    if (!root["NeedReportAlarmType"].isIntegral() || !root["NeedReportAlarmType"].isInt64()) {
        KEP_LOGLINE_ERROR(KEP_FAIL, kTitle, "%s", "NeedReportAlarmType value exception.");
        return;
    }
    root["NeedReportAlarmType"] = 0;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) {
        KEP_LOGLINE_ERROR(KEP_FAIL, kTitle, "%s", " load Json failed.");
        return;
    }
    Json::StreamWriterBuilder writer;
    writer["indentation"] = "   ";
    out << Json::writeString(writer, root) << "\n";
}

// ---- alarm control ----

int CVuzDeviceAlarmSession::HandleAlarmControlReq(CCmd* pCmd) {
    if (pCmd->GetNetLinkID().empty()) {
        KEP_LOGLINE_INFO(kTitle, "%s", "recv alarm control cmd from local, send to vuz main");
        (void)CVuzConnectionMgr::Instance().SendReqMsgWithStruct(SUBSYS_SCU, kElemScu, ZORV_ALARM_CONTRON_REQ, nullptr,
                                                                 0, "");
        return 0;
    }
    KEP_LOGLINE_INFO(kTitle, "%s", "handle alarm control req");
    return HandleAlarmlevelControl(pCmd->GetMsgBlock());
}

int CVuzDeviceAlarmSession::HandleAlarmControlRsp(ACE_Message_Block* pMb) {
    KEP_LOGLINE_INFO(kTitle, "%s", "handle alarm control rsp");
    return HandleAlarmlevelControl(pMb);
}

int CVuzDeviceAlarmSession::HandleAlarmlevelControl(ACE_Message_Block* pMb) {
    KEP_LOGLINE_INFO(kTitle, "%s", "handle alarm level control");
    if (pMb == nullptr || pMb->rd_ptr() == nullptr) {
        KEP_LOGLINE_ERROR(KEP_PARA_INVALID, kTitle, "%s", "mb is NULL.");
        return KEP_PARA_INVALID;
    }
    CZorvXMLMsg message;
    const uint32_t decoded = message.decodeStream(pMb->rd_ptr(), static_cast<int>(pMb->length()));
    if (decoded != 0) {
        return static_cast<int>(decoded);
    }
    VESK::CXml xml;
    if (message.GetXML() == nullptr || !xml.Parse(message.GetXML())) {
        return KEP_XML_INVALID;
    }
    xml.GetRootPos();
    if (!xml.IntoElem()) {
        return KEP_XML_INVALID;
    }
    std::vector<AlarmSuppressInfo> entries;
    if (ParseSuppressInfo(xml, entries) != 0) {
        KEP_LOGLINE_ERROR(KEP_FAIL, kTitle, "%s", "ParseSuppressInfo failed");
        return KEP_FAIL;
    }
    CAlarmSuppressMgr& suppress = CAlarmSuppressMgr::Instance();
    for (const AlarmSuppressInfo& entry : entries) {
        for (const std::string& type : entry.alarmTypeList) {
            (void)suppress.SetEnableSuppress(type, entry.enableSuppress);
            (void)suppress.UpdateSuppressInterval(type, static_cast<int64_t>(entry.interval));
        }
    }
    return 0;
}

}  // namespace BP
