#include "VuzService.h"
#include "VuzStreamTaskMgr.h"

#include <arpa/inet.h>
#include <json/json.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <new>
#include <memory>
#include <set>
#include <thread>

#include "BPOSTime.h"
#include "KepErrorCode.h"
#include "KepLogLine.h"
#include "TransactionMgr.h"
#include "VuzDevReactorMgr.h"
#include "VuzDeviceMgr.h"
#include "VuzInternalMsgType.h"
#include "VuzMessageTraceMgr.h"
#include "VuzPluginMgr.h"
#include "VuzTestClock.h"
#include "VuzReactor.h"
#include "VuzSecurityMgr.h"
#include "VuzServiceEntry.h"
#include "VuzUtility.h"
#include "Xml.h"
#include "ZorvMsgType.h"
#include "zorv_msg_body.h"
#include "zorv_xml_msg.h"

namespace BP {

namespace {

const char* const kCommonMessage = "COMMON_MESSAGE";
const time_t kCmdMaxAge = 30;
const time_t kStatusReportPeriod = 4;
const time_t kUsedPortPeriod = 29;
const time_t kWatchdogPeriod = 299;
const unsigned kRestoreSleepSeconds = 30;
const size_t kCodeField = 32;

// The process clock, which tests can move (BP::OSTime manual mode).
time_t g_clock() { return static_cast<time_t>(OSTime::Instance().Time()); }

enum enIdSource {
    ID_COMMON = 0,
    ID_DEV_CODE,
    ID_DEVICE_CODE,
    ID_DEVICE_ID,
    ID_NODE_CODE,
    ID_SYS_CODE,
    ID_CAMERA_CODE,
    ID_CAMERA_ID,
    ID_DEV_LOG,
    ID_STREAM_REQ,
    ID_STREAM_ACK,
    ID_STREAM_STOP,
    ID_STREAM_CTRL,
    ID_UPLOAD_URL_RSP,
    ID_JSON_CAMERA,
    ID_JSON_DEVICE,
    ID_BLOCK_TEXT,
    ID_BLOCK_LENS_MAIN,
    ID_NONE
};

struct IdRow {
    enIdSource source;
    std::set<unsigned> types;
};

const IdRow kIdTable[] = {
    {ID_DEV_CODE, {0x0109, 0x010B, 0x010C, 0x0110, 0x0113, 0x0115, 0x0119, 0x011B, 0x011E, 0x011F, 0x0120,
                   0x0121, 0x0127, 0x0128, 0x012E, 0x012F, 0x0131, 0x0134, 0x0136, 0x0138, 0x013D, 0x013F,
                   0x0141, 0x0146, 0x0151, 0x0157, 0x015A, 0x015C, 0x015D, 0x0186, 0x019A, 0x01AE, 0x0203,
                   0x020C, 0x0A15, 0x0A71, 0x0C30, 0x0C73, 0x0C74, 0x912C, 0x912D, 0x9170, 0x9181}},
    {ID_DEVICE_CODE, {0x02B9, 0x02BB, 0x02BC, 0x02C1, 0x02C2, 0x1059}},
    {ID_DEVICE_ID, {0x01AC, 0x01AD}},
    {ID_NODE_CODE, {0x0256, 0x0257}},
    {ID_SYS_CODE, {0x0C3F, 0x0C40, 0x0C46, 0x0C47, 0x0C48, 0x0C54, 0x0C55, 0x0C59}},
    {ID_CAMERA_CODE, {0x0114, 0x0130, 0x0132, 0x0133, 0x0135, 0x0137, 0x013A, 0x013B, 0x013C, 0x013E, 0x0140, 0x0143,
                      0x0145, 0x0158, 0x0159, 0x018D, 0x018E, 0x0198, 0x01A0, 0x01A1, 0x0272, 0x0273, 0x0505, 0x0506,
                      0x0A18, 0x0A19, 0x0A20, 0x0A37, 0x0A55, 0x0A57, 0x0A5A, 0x0A76, 0x0C1C, 0x0DA2, 0x9F52}},
    {ID_CAMERA_ID, {0x0840, 0x0841}},
    {ID_DEV_LOG, {0x0162}},
    {ID_STREAM_REQ, {0x0501}},
    {ID_STREAM_ACK, {0x0502}},
    {ID_STREAM_STOP, {0x0503, 0x0504}},
    {ID_STREAM_CTRL, {0x0507}},
    {ID_UPLOAD_URL_RSP, {0x9A5F}},
    {ID_JSON_CAMERA, {0x014B, 0x02E2}},
    {ID_JSON_DEVICE, {0x014D, 0x014E, 0x014F}},
    {ID_BLOCK_TEXT, {ZORV_UNBIND_SUB_DEV_ID_AND_REACTOR, ZORV_BIND_SUB_DEV_ID_AND_REACTOR}},
    {ID_BLOCK_LENS_MAIN, {ZORV_RELEASE_SUB_DEV_NOTIFY}},
    {ID_NONE, {0x0A0D, 0x0A0E, 0x0A10, 0x0A11, 0x0A12, 0x0A35, 0x1033}},
};

enIdSource IdSourceOf(unsigned type) {
    for (const IdRow& row : kIdTable) {
        if (row.types.count(type) != 0) {
            return row.source;
        }
    }
    return ID_COMMON;
}

// Element name searched by the XML rows.
const char* XmlNameOf(enIdSource source) {
    switch (source) {
        case ID_DEV_CODE:
            return "DevCode";
        case ID_DEVICE_CODE:
            return "DeviceCode";
        case ID_DEVICE_ID:
            return "DeviceID";
        case ID_NODE_CODE:
            return "NodeCode";
        case ID_SYS_CODE:
            return "SysCode";
        case ID_CAMERA_CODE:
            return "CameraCode";
        case ID_CAMERA_ID:
            return "CameraID";
        default:
            return nullptr;
    }
}

bool ParseXmlBody(const CCmd* pCmd, VESK::CXml& xml) {
    ACE_Message_Block* block = pCmd->GetMsgBlock();
    if (block == nullptr || block->rd_ptr() == nullptr) {
        return false;
    }
    CZorvXMLMsg message;
    if (message.decodeStream(block->rd_ptr(), static_cast<int>(block->length())) != 0 || message.GetXML() == nullptr) {
        return false;
    }
    if (!xml.Parse(message.GetXML())) {
        return false;
    }
    xml.GetRootPos();
    return xml.IntoElem();
}

// The code field of a binary record (up to its first NUL, at most 32 characters).
std::string CodeField(const ACE_Message_Block* block, size_t recordSize, size_t offset) {
    if (block == nullptr || block->rd_ptr() == nullptr || block->length() < recordSize) {
        return std::string();
    }
    const char* field = block->rd_ptr() + offset;
    return std::string(field, strnlen(field, kCodeField));
}

bool ParseJsonBody(const CCmd* pCmd, Json::Value& root) {
    ACE_Message_Block* block = pCmd->GetMsgBlock();
    if (block == nullptr || block->rd_ptr() == nullptr) {
        KEP_LOGLINE_ERROR(2, "Get Json from ZORV: ", "Decode msg block failed, ZORV[0x%04x]", pCmd->GetReqID());
        return false;
    }
    CZorvMsgBody body(7);
    if (body.decodeStream(block->rd_ptr(), static_cast<int>(block->length())) != 0) {
        KEP_LOGLINE_ERROR(2, "Get Json from ZORV: ", "Decode msg block failed, ZORV[0x%04x]", pCmd->GetReqID());
        return false;
    }
    if (body.GetValue() == nullptr) {
        KEP_LOGLINE_ERROR(2, "Get Json from ZORV: ", "json body is null! ZORV[0x%04x]", pCmd->GetReqID());
        return false;
    }
    const std::string text(body.GetValue(), body.GetValueLength());
    Json::CharReaderBuilder builder;
    std::string errors;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    if (!reader->parse(text.data(), text.data() + text.size(), &root, &errors) || root.isNull()) {
        KEP_LOGLINE_ERROR(2, "parse Json failed! ", "jsonData is ZORV[0x%04x], [%s].", pCmd->GetReqID(), text.c_str());
        return false;
    }
    return true;
}

CLensDevice* LensOf(const std::string& code) {
    return code.empty() ? nullptr : CDeviceMgr::Instance().FindSubDevice(code);
}

std::string MainCodeOfLens(const std::string& lensCode) {
    if (lensCode.empty()) {
        return std::string();
    }
    CLensDevice* lens = CDeviceMgr::Instance().FindSubDevice(lensCode);
    return lens != nullptr ? lens->GetMainDevID() : std::string();
}

}  // namespace

// In its own unit: the port manager's header and the message catalogue
// cannot share one.
int VuzSendUsedPortlist();

CVuzService::CVuzService()
    : m_reportStatusTime(g_clock()), m_LastCheckMainDevThreadTime(g_clock()), m_reportUsedPortTime(g_clock()) {}

CVuzService::~CVuzService() {}

int CVuzService::HandleCmd(CCmd* pCmd) {
    if (!g_isRunning) {
        KEP_LOGLINE_WARN("Vuz service is exit.", "%s", "");
        return 1;
    }
    if (IsIgnoreMsg(pCmd)) {
        return 0;
    }
    const unsigned type = pCmd->GetReqID();
    KEP_LOGLINE_INFO("Vuz service handle cmd.",
                     "Receive one message: ServerID:%u, NetElemType:%d, NetLinkID:%s, TransID:%s, ReqID:0x%04x",
                     pCmd->GetServiceID(), pCmd->GetNetElemType(), pCmd->GetNetLinkID().c_str(),
                     pCmd->GetTransID().c_str(), type);
    if (type == ZORV_GET_PUBKEY_REQ) {
        const int result = CSecurityMgr::Instance().VUZHandlePublicKeyRequest(pCmd);
        KEP_LOGLINE_DEBUG("Handle public key request %s\n", result == 0 ? "succeed" : "failed");
        return result;
    }
    if (type == ZORV_KEY_EXCHANGE_REQ) {
        const int result = CSecurityMgr::Instance().VUZHandleExchangeKeyRequest(pCmd);
        KEP_LOGLINE_DEBUG("Handle exchange key request %s\n", result == 0 ? "succeed" : "failed");
        return result;
    }
    if (type == ZORV_SEND_DEVICE_REQ) {
        return HandleDevListSyncReq(pCmd);
    }
    if (IdSourceOf(type) == ID_NONE) {
        return HandleOmuReq(pCmd);
    }
    CVuzZorvCmd_ item;
    item.m_pCmd = pCmd;
    GetDevId(pCmd, item.m_devID);
    if (item.m_devID.empty()) {
        KEP_LOGLINE_ERROR(1, "VUZ plugin service handle cmd,", "cann't find devID from zorv[0x%04x].", type);
        return 1;
    }
    CVuzReactor* reactor = NeedReleaseReactor(pCmd) ? CVuzDevReactorMgr::Instance().FindAndReleaseReactor(item.m_devID)
                                                    : CVuzDevReactorMgr::Instance().ScheduleReactor(item.m_devID);
    if (reactor == nullptr) {
        KEP_LOGLINE_ERROR(1, "VUZ plugin service handle cmd,", "schedule reactor fail, devID[%s] zorv[0x%04x].",
                          item.m_devID.c_str(), type);
        return 1;
    }
    if (!NeedPushMsg(pCmd)) {
        return 0;
    }
    return reactor->PushMessage(item);
}

bool CVuzService::IsIgnoreMsg(const CCmd* pCmd) {
    if (pCmd == nullptr) {
        KEP_LOGLINE_ERROR(KEP_NULL_POINTER, "Vuz service handle cmd.", "%s", "Input param is null.");
        return true;
    }
    if (g_clock() - pCmd->GetTimestamp() > kCmdMaxAge) {
        KEP_LOGLINE_ERROR(1, "Vuz service handle cmd.", "Cmd[0x%04x] is timeout.", pCmd->GetReqID());
        return true;
    }
    const unsigned type = pCmd->GetReqID();
    return type == ZORV_ALARM_REPORT_RSP || type == ZORV_CLUSTER_VUZ_PLUGIN_RUNNING_MODE_NOTIFY_RSP ||
           type == ZORV_COMMON_INFO_RSP;
}

bool CVuzService::NeedReleaseReactor(const CCmd* pCmd) {
    const unsigned type = pCmd->GetReqID();
    return type == ZORV_DEL_MAIN_DEV_REQ || type == ZORV_DELETE_EXTERN_SYS_REQ ||
           type == ZORV_UNBIND_SUB_DEV_ID_AND_REACTOR || type == ZORV_RELEASE_SUB_DEV_NOTIFY;
}

bool CVuzService::NeedPushMsg(const CCmd* pCmd) { return pCmd->GetReqID() != ZORV_BIND_SUB_DEV_ID_AND_REACTOR; }

std::string CVuzService::GetDevIdForMultiChannel(CLensDevice* pLens) {
    if (pLens == nullptr) {
        return std::string();
    }
    const std::string lensId = pLens->GetLensID();
    if (CVuzDevReactorMgr::Instance().FindReactor(lensId) != nullptr) {
        return lensId;
    }
    return pLens->GetMainDevID();
}

int CVuzService::GetDevId(const CCmd* pCmd, std::string& strDevID) {
    if (pCmd == nullptr) {
        KEP_LOGLINE_ERROR(1, "Point pCmd is null.", "%s", "Make sure there is something wrong");
        return 1;
    }
    const unsigned type = pCmd->GetReqID();
    const ACE_Message_Block* block = pCmd->GetMsgBlock();
    const enIdSource source = IdSourceOf(type);
    switch (source) {
        case ID_DEV_CODE:
        case ID_DEVICE_CODE:
        case ID_DEVICE_ID:
        case ID_NODE_CODE:
        case ID_SYS_CODE:
        case ID_CAMERA_CODE:
        case ID_CAMERA_ID: {
            VESK::CXml xml;
            if (!ParseXmlBody(pCmd, xml)) {
                return 1;
            }
            unsigned length = 0;
            const char* text = xml.GetXMLStream(length);
            std::string value;
            if (text == nullptr || !CVuzUtility::Instance().GetXmlElmValue(text, XmlNameOf(source), value)) {
                return 1;
            }
            if (source == ID_CAMERA_CODE) {
                strDevID = GetDevIdForMultiChannel(LensOf(value));
            } else if (source == ID_CAMERA_ID) {
                strDevID = MainCodeOfLens(value);
            } else {
                strDevID = value;
            }
            return 0;
        }
        case ID_DEV_LOG: {
            VESK::CXml xml;
            if (!ParseXmlBody(pCmd, xml)) {
                return 1;
            }
            std::string value;
            xml.GetRootPos();
            if (CVuzUtility::Instance().GetDevCodeFromGetLogMsg(xml, value)) {
                strDevID = value;
            }
            return 0;
        }
        case ID_STREAM_REQ:
            strDevID = GetDevIdForMultiChannel(LensOf(CodeField(block, 752, 148)));
            return 0;
        case ID_STREAM_STOP:
            strDevID = GetDevIdForMultiChannel(LensOf(CodeField(block, 180, 148)));
            return 0;
        case ID_STREAM_ACK:
        case ID_STREAM_CTRL: {
            // Only the service id: the stream's channel is the registry's.
            const std::string serviceId = CodeField(block, source == ID_STREAM_ACK ? 164 : 160, 116);
            strDevID = GetDevIdForMultiChannel(
                const_cast<CLensDevice*>(CStreamTaskMgr::Instance().FindLensByStreamID(serviceId)));
            return strDevID.empty() ? 1 : 0;
        }
        case ID_UPLOAD_URL_RSP: {
            if (block == nullptr || block->rd_ptr() == nullptr || block->length() < 116) {
                return 1;
            }
            uint32_t seqNet = 0;
            std::memcpy(&seqNet, block->rd_ptr() + 4, sizeof(seqNet));
            strDevID = CDeviceMgr::Instance().GetReqDevID(static_cast<int>(ntohl(seqNet)));
            return 0;
        }
        case ID_JSON_CAMERA:
        case ID_JSON_DEVICE: {
            Json::Value root;
            if (!ParseJsonBody(pCmd, root) || !root.isObject()) {
                return 1;
            }
            const char* member = source == ID_JSON_CAMERA ? "CameraCode" : "deviceID";
            if (!root.isMember(member) || !root[member].isString()) {
                return 1;
            }
            strDevID = source == ID_JSON_CAMERA ? MainCodeOfLens(root[member].asString()) : root[member].asString();
            return 0;
        }
        case ID_BLOCK_TEXT:
        case ID_BLOCK_LENS_MAIN: {
            if (block == nullptr || block->rd_ptr() == nullptr) {
                return 1;
            }
            const std::string code(block->rd_ptr(), block->length());
            strDevID = source == ID_BLOCK_TEXT ? code : MainCodeOfLens(code);
            return 0;
        }
        case ID_NONE:
            return 1;
        case ID_COMMON:
        default:
            KEP_LOGLINE_INFO("Vuz service create session.", "Common message with req id[0x%04x]", type);
            strDevID = kCommonMessage;
            return 0;
    }
}

unsigned CVuzService::Routing() {
    const time_t now = g_clock();
    CSecurityMgr::Instance().SecurityMgrExchangeKey();
    m_sessionMgr.CheckTimeout();
    CMessageTraceMgr::Instance()->CheckTimeOut();
    if (now - m_reportStatusTime > kStatusReportPeriod) {
        (void)CPluginMgr::Instance()->ReportPluginStatus();
        m_reportStatusTime = now;
    }
    if (now - m_reportUsedPortTime > kUsedPortPeriod) {
        if (VuzSendUsedPortlist() != 0) {
            KEP_LOGLINE_ERROR(1, "Plugin SendUsedPortlist failed.", "%s", "");
        }
        CVuzDevReactorMgr::Instance().DelExpiredHistoryTrack();
        m_reportUsedPortTime = now;
    }
    IsProcessNeedRestore();
    NoteVuzServiceRoutingPass();
    return 0;
}

void CVuzService::IsProcessNeedRestore() {
    const time_t now = g_clock();
    if (m_LastCheckMainDevThreadTime > now || now - m_LastCheckMainDevThreadTime <= kWatchdogPeriod) {
        return;
    }
    if (CDeviceMgr::Instance().IsExistMainDevThreadBlock() != 0) {
        KEP_LOGLINE_INFO("CVuzService::Routing,", "%s", "Exist Main device Thread block.VUZ need to restore.");
        std::this_thread::sleep_for(std::chrono::seconds(kRestoreSleepSeconds));
        std::abort();
    }
    m_LastCheckMainDevThreadTime = now;
}

}  // namespace BP
