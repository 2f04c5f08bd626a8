// CT28181Lens: construction, streams, recording, guard state, snapshots,
// identity, the channel messaging functions and the NAT decision.
#include "vuz_t28181_lens.h"

#include <arpa/inet.h>

#include <cstdlib>
#include <cstring>

#include "BPMemStat.h"
#include "KepErrorCode.h"
#include "KepLogLine.h"
#include "SipStack/SipStackAgentClient.h"
#include "SipStack/SipStackAgentMgr.h"
#include "StreamParam.h"
#include "VuzConfigMgr.h"
#include "VuzDeviceRegistry.h"
#include "VuzUtility.h"
#include "Xml.h"
#include "vuz_t28181_dev.h"
#include "vuz_t28181_pu_connector.h"
#include "vuz_t28181_record_search.h"
#include "vuz_t28181_sdk.h"
#include "vuz_t28181_snapshot_mgr.h"
#include "vuz_t28181_stream_session.h"

CT28181Lens::CT28181Lens(const char* id, const short& channelNo, CAdapterDevBase& parent)
    : CAdapterLensBase(id, channelNo, parent), m_strT28181DeviceID(id != nullptr ? id : "") {
    std::lock_guard<std::mutex> lock(m_mutexListStPtzPresetInfo);
    m_listStPtzPresetInfo.clear();
}

CT28181Lens::~CT28181Lens() {
    CT28181Dev* dev = T28181Parent();
    KepVesk::SipStack::SipStackAgentClient* client = KepVesk::SipStack::GetAgentClient();
    if (client != nullptr) {
        if (dev == nullptr || m_strT28181DeviceID != dev->GetDevID()) {
            client->DeleteAgentMsgHandlerWithDeviceID(m_strT28181DeviceID);
        } else {
            KEP_LOGLINE_INFO("delete old lens device.", "main connect id : %s, Lens id : %s.", dev->GetDevID().c_str(),
                             m_strT28181DeviceID.c_str());
        }
    }
    IVuzDeviceRegistry* registry = VuzGetDeviceRegistry();
    if (registry != nullptr) registry->delConnect2PlatformCodeMap(m_strT28181DeviceID);
    m_vecCruiseTrack.clear();
    std::lock_guard<std::mutex> lock(m_mutexListStPtzPresetInfo);
    m_listStPtzPresetInfo.clear();
}

CT28181Dev* CT28181Lens::T28181Parent() const { return dynamic_cast<CT28181Dev*>(&GetParentDev()); }

// ---- streams ----

CStreamParam* CT28181Lens::CreateStreamParam(const std::string& serviceId) {
    return BP_New<CStreamParam>(BP_MEM_ID_MAX, serviceId);
}

int CT28181Lens::CheckSpecialCase(CStreamParam* param) {
    if (param == nullptr) {
        KEP_LOGLINE_ERROR(KEP_PARA_INVALID, "T28181 lens check special case failed.",
                          "The param is invalid, t28181 device[%s], t28181 lens[%s].",
                          GetParentDev().GetMainDevID().c_str(), GetSubDevID());
        return KEP_PARA_INVALID;
    }
    param->m_nMediaTransMode = 1;  // MU_MEDIA_DIRECT_TRANS
    return 0;
}

bool CT28181Lens::IsPublicNatIP(const std::string& ip) {
    const uint32_t value = ntohl(inet_addr(ip.c_str()));
    struct Range {
        const char* name;
        uint32_t start;
        uint32_t end;
    };
    static const Range kPrivate[] = {
        {"A", 0x0A000001u, 0x0AFFFFFEu}, {"B", 0xAC100001u, 0xAC1FFFFEu}, {"C", 0xC0A80001u, 0xC0A8FFFEu}};
    for (const Range& r : kPrivate) {
        KEP_LOGLINE_DEBUG("%sstart:[%u] %send[%u]", r.name, r.start, r.name, r.end);
        if (value >= r.start && value <= r.end) {
            KEP_LOGLINE_DEBUG("ip:[%s][%u] is private IP", ip.c_str(), value);
            return false;
        }
    }
    KEP_LOGLINE_DEBUG("ip:[%s][%u] is public IP", ip.c_str(), value);
    return true;
}

bool CT28181Lens::IsNeedCrossNetwork(const std::list<std::string>& privateIpList, const std::string& deviceIp) {
    if (privateIpList.empty()) return true;
    const uint32_t device = ntohl(inet_addr(deviceIp.c_str()));
    for (const std::string& entry : privateIpList) {
        KEP_LOGLINE_DEBUG("privateIpList:%s ", entry.c_str());
        const size_t slash = entry.find('/');
        if (slash == std::string::npos) continue;
        const std::string net = entry.substr(0, slash);
        const long bits = std::strtol(entry.c_str() + slash + 1, nullptr, 10);
        if (bits <= 0 || bits > 32) continue;
        const uint32_t mask = bits == 32 ? 0xFFFFFFFFu : ~(0xFFFFFFFFu >> bits);
        const uint32_t network = ntohl(inet_addr(net.c_str()));
        KEP_LOGLINE_DEBUG("ip[%s] mask[%ld] afterChange, ip:[%u], netmask[%u]", net.c_str(), bits, network, mask);
        if ((network & mask) == (device & mask)) return false;
    }
    return true;
}

bool CT28181Lens::IsNeedCrossNetworkWithoutPrivateIpList(const std::string& localIp, const std::string& natIp,
                                                         const std::string& deviceIp) {
    in_addr probe{};
    if (inet_pton(AF_INET, localIp.c_str(), &probe) != 1) {
        KEP_LOGLINE_DEBUG("localIP:%s error", localIp.c_str());
        return false;
    }
    if (inet_pton(AF_INET, natIp.c_str(), &probe) != 1) {
        KEP_LOGLINE_DEBUG("LocalNatIp:%s error", natIp.c_str());
        return false;
    }
    if (inet_pton(AF_INET, deviceIp.c_str(), &probe) != 1) {
        KEP_LOGLINE_DEBUG("deviceIP:%s error", deviceIp.c_str());
        return false;
    }
    return !IsPublicNatIP(localIp) && IsPublicNatIP(natIp) && IsPublicNatIP(deviceIp);
}

int CT28181Lens::NegotiateStreamParam(CStreamParam* param) {
    if (param == nullptr) {
        KEP_LOGLINE_ERROR(KEP_NULL_POINTER, "T28181 lens negotiate stream failed.", "%s", "Point streamParam is null.");
        return KEP_NULL_POINTER;
    }
    if (param->m_nRecvStreamMode == 1) {
        KEP_LOGLINE_ERROR(KEP_VUZ_DEV_UN_SUPPORT, "T28181 lens handle stream request failed.", "%s",
                          "T28181 lens unsupport direct trans stream.");
        return KEP_VUZ_DEV_UN_SUPPORT;
    }
    CT28181Dev* dev = T28181Parent();
    if (dev == nullptr) {
        KEP_LOGLINE_ERROR(KEP_NULL_POINTER, "T28181 lens negotiate stream failed.", "%s", "Point t28181Dev is null.");
        return KEP_NULL_POINTER;
    }
    std::string cameraId = m_strT28181DeviceID;
    dev->Transfer2CameraID(cameraId);
    const std::string deviceIp = dev->GetIP();
    KEP_LOGLINE_INFO("T28181 lens negotiate stream.", "camera[%s] device[%s] contact[%s]", cameraId.c_str(),
                     deviceIp.c_str(), dev->GetContactIP().c_str());
    bool crossNetwork = false;
    if (param->m_nDstNatIP != 0) {
        in_addr nat{};
        nat.s_addr = htonl(param->m_nDstNatIP);
        char natText[INET_ADDRSTRLEN] = {0};
        inet_ntop(AF_INET, &nat, natText, sizeof(natText));
        if (CVuzUtility::Instance().IsIPv4(natText)) {
            std::list<std::string> privateIps;
            CVuzConfigMgr::Instance()->GetPrivateIpList(privateIps);
            crossNetwork = !privateIps.empty() ? IsNeedCrossNetwork(privateIps, deviceIp)
                                               : IsNeedCrossNetworkWithoutPrivateIpList(
                                                     CVuzConfigMgr::Instance()->GetLocalIP(), natText, deviceIp);
        }
    }
    const bool useCameraId = (dev->GetDevTransPara() & 0x10) != 0;
    CT28181StreamSession* session =
        CT28181StreamSession::CreateT28181StreamSessionFactory(dev, this, cameraId, param, crossNetwork, useCameraId);
    if (session == nullptr) {
        KEP_LOGLINE_ERROR(KEP_VUZ_DEV_UN_SUPPORT, "T28181 lens handle stream request failed.", "%s",
                          "Failed to create t28181 session");
        return KEP_FAIL;
    }
    session->setT28181LinkID(dev->GetSCULinkID());
    const int ret = session->SetupStream();
    if (ret != 0) {
        CT28181StreamSession::FreeT28282StreamSession(session);
        return ret;
    }
    param->m_pUserData = session;
    return 0;
}

int CT28181Lens::StartStream(void*, SEND_STREAM_FUNC*, CStreamParam* param, bool) {
    if (param == nullptr) {
        KEP_LOGLINE_ERROR(KEP_NULL_POINTER, "T28181 lens start stream failed.", "%s", "Point streamParam is null.");
        return KEP_NULL_POINTER;
    }
    CT28181StreamSession* session = static_cast<CT28181StreamSession*>(param->m_pUserData);
    if (session == nullptr) {
        KEP_LOGLINE_ERROR(KEP_NULL_POINTER, "T28181 lens start stream failed.", "%s", "Point streamSession is null.");
        return KEP_NULL_POINTER;
    }
    return session->StartStream();
}

int CT28181Lens::StartVoiceStream(void* ctx, SEND_VOICE_STREAM_FUNC*, CStreamParam* param) {
    return StartStream(ctx, nullptr, param, false);
}

int CT28181Lens::StopStreamSession(CStreamParam* param) {
    if (param == nullptr) {
        KEP_LOGLINE_ERROR(KEP_NULL_POINTER, "T28181 lens stop stream failed.", "%s", "Point streamParam is null.");
        return KEP_NULL_POINTER;
    }
    CT28181StreamSession* session = static_cast<CT28181StreamSession*>(param->m_pUserData);
    if (session == nullptr) return 0;
    const int ret = session->StopStream();
    CT28181StreamSession::FreeT28282StreamSession(session);
    param->m_pUserData = nullptr;
    return ret;
}

int CT28181Lens::StopStream(CStreamParam* param, bool) { return StopStreamSession(param); }

int CT28181Lens::StopVoiceStream(CStreamParam* param) { return StopStreamSession(param); }

int CT28181Lens::PlayBackStreamControl(const STREAM_CONTROL_PARAM_S& control, CStreamParam* param) {
    if (param == nullptr) {
        KEP_LOGLINE_ERROR(KEP_NULL_POINTER, "T28181 lens playback control failed.", "%s", "Point streamParam is null.");
        return KEP_NULL_POINTER;
    }
    CT28181StreamSession* session = static_cast<CT28181StreamSession*>(param->m_pUserData);
    if (session == nullptr) {
        KEP_LOGLINE_ERROR(KEP_NULL_POINTER, "T28181 lens playback control failed.", "%s",
                          "Point streamSession is null.");
        return KEP_NULL_POINTER;
    }
    return session->ControlStream(control);
}

int CT28181Lens::StopPlayBackStream(CStreamParam*) { return KEP_VUZ_DEV_UN_SUPPORT; }

void CT28181Lens::EnqueueAudioData(ACE_Message_Block*) {}

// ---- MANSCDP controls ----

CMsgTrans::Elements CT28181Lens::ControlHead(const std::string& sn, const std::string& deviceId) {
    return CMsgTrans::Elements{{"CmdType", "DeviceControl"}, {"SN", sn}, {"DeviceID", deviceId}};
}

std::string CT28181Lens::XmlText(VESK::CXml& xml) {
    unsigned int length = 0;
    const char* text = xml.GetXMLStream(length);
    return text == nullptr ? std::string() : std::string(text, length);
}

int CT28181Lens::SendToDevice(const std::string& body, const std::string& targetId) {
    CT28181Dev* dev = T28181Parent();
    if (dev == nullptr) {
        KEP_LOGLINE_ERROR(KEP_FAIL, "T28181 lens send message failed.", "%s", "Point pT28181Dev is null.");
        return KEP_FAIL;
    }
    CT28181PuConnector* connector = CT28181PuConnector::GetInstance();
    switch (dev->GetDevSipProtocolType()) {
        case DEV_SIP_PROTOCOL_TYPE_T28181:
            return connector->sendMessageReq(body, dev->GetIP(), dev->GetPort(), targetId) ? 0 : 1;
        case DEV_SIP_PROTOCOL_TYPE_GB35114:
            return connector->send35114MessageReq(body, dev->GetIP(), dev->GetPort(), dev->getGB35114MsgHeader(),
                                                  targetId)
                       ? 0
                       : 1;
        default:
            return 2;
    }
}

int CT28181Lens::RequestKeyframe(CStreamParam* param) {
    CT28181Dev* dev = T28181Parent();
    if (param == nullptr) {
        KEP_LOGLINE_ERROR(KEP_PARA_INVALID, "T28181 lens request key frame failed.",
                          "The param is invalid, quorv device[%s] lens[%s].", GetParentDev().GetMainDevID().c_str(),
                          GetSubDevID());
        return KEP_PARA_INVALID;
    }
    if (dev == nullptr) {
        KEP_LOGLINE_ERROR(KEP_FAIL, "T28181 lens request key frame failed.", "%s", "Point pT28181Dev is null.");
        return KEP_FAIL;
    }
    CMsgTrans::Elements body = ControlHead(CT28181SDK::GetT28181CmdSn(), m_strT28181DeviceID);
    body.emplace_back("IFameCmd", "Send");
    const int type = dev->GetDevSipProtocolType();
    const int sent = SendToDevice(CMsgTrans::BuildBody("UTF-8", "Control", body), m_strT28181DeviceID);
    if (sent == 1) {
        const bool t35114 = type == DEV_SIP_PROTOCOL_TYPE_GB35114;
        KEP_LOGLINE_ERROR(KEP_VUZ_REQUEST_IFRAME_ERROR,
                          t35114 ? "T35114 lens request key frame msg sended failed."
                                 : "T28181 lens request key frame msg sended failed.",
                          "%s device[%s] lens[%s], the service id is [%s].", t35114 ? "T35114" : "T28181",
                          dev->GetMainDevID().c_str(), GetSubDevID(), param->m_strServiceID.c_str());
        return KEP_VUZ_REQUEST_IFRAME_ERROR;
    }
    return 0;
}

int CT28181Lens::ManualRecord(bool open) {
    CT28181Dev* dev = T28181Parent();
    CMsgTrans::Elements body = ControlHead(CT28181SDK::GetT28181CmdSn(), m_strT28181DeviceID);
    body.emplace_back("RecordCmd", open ? "Record" : "StopRecord");
    if (dev == nullptr ||
        !CT28181PuConnector::GetInstance()->sendMessageReq(CMsgTrans::BuildBody("UTF-8", "Control", body), dev->GetIP(),
                                                           dev->GetPort(), m_strT28181DeviceID)) {
        KEP_LOGLINE_ERROR(KEP_FAIL, "T28181 lens manual record", "Failed to manual record, device=%s,lens=%s",
                          GetParentDev().GetMainDevID().c_str(), m_strT28181DeviceID.c_str());
        return KEP_FAIL;
    }
    return 0;
}

int CT28181Lens::StartPuRecord(const PU_RECORD_START_STRU&) {
    return ManualRecord(true) == 0 ? 0 : KEP_VUZ_START_PU_RECORD_ERROR;
}

int CT28181Lens::StopPuRecord() { return ManualRecord(false) == 0 ? 0 : KEP_VUZ_STOP_PU_RECORD_ERROR; }

int CT28181Lens::GetPuRecordList(GET_PU_RECORD_INFO& query, std::list<_GET_PU_RECORD_DATA_LIST>& records) {
    CT28181Dev* dev = T28181Parent();
    if (dev == nullptr) {
        KEP_LOGLINE_ERROR(KEP_FAIL, "T28181 lens record search failed.", "%s", "Point pT28181Dev is null.");
        return KEP_FAIL;
    }
    CT28181RecordSearch search(dev->GetMainDevID(), m_strT28181DeviceID, dev->GetIP(), dev->GetPort());
    return search.SearchRecords(query, records);
}

int CT28181Lens::PopFrontRecordIndex(CStreamParam*&) { return 0; }

void CT28181Lens::PushBackRecordIndex(const CStreamParam*) {}

// ---- guard state and snapshots ----

int CT28181Lens::SetPuGuardState(PU_Guard_State state) {
    m_MotionGuardState = state.bMotionState;
    KEP_LOGLINE_INFO("VantorLens set pu guard state!", "Lens[%s] Motion[%d], Tamper[%d]", GetSubDevID(),
                     static_cast<int>(state.bMotionState), static_cast<int>(state.bTamperState));
    return 0;
}

int CT28181Lens::GetPuGuardState(PU_Guard_State& state) {
    state.bMotionState = m_MotionGuardState;
    KEP_LOGLINE_INFO("VantorLens get pu guard state!", "Lens[%s] Motion[%d], Tamper[%d]", GetSubDevID(),
                     static_cast<int>(state.bMotionState), static_cast<int>(state.bTamperState));
    return 0;
}

int CT28181Lens::VcuSnapShotReqInfo(const PU_SNAP_CONF_REQ& req) {
    CT28181Dev* dev = T28181Parent();
    if (dev == nullptr) {
        KEP_LOGLINE_ERROR(KEP_FAIL, "T28181 lens snapshot failed.", "%s", "Point pT28181Dev is null.");
        return KEP_FAIL;
    }
    T28181SnapshotParam param(dev->GetDevID(), m_strT28181DeviceID, dev->GetIP(), dev->GetPort());
    return T28181SnapshotMgr::GetInstance()->StartSnapshot(param, req.nSnapNum, req.nSnapInterval);
}

int CT28181Lens::VcuUploadImgCompReq(PU_UPLOAD_IMAGE_COMP_REQ&) { return KEP_VUZ_DEV_UN_SUPPORT; }

// ---- identity ----

void CT28181Lens::setConnectId(const KEP_CHAR* connectId) {
    if (connectId != nullptr && connectId[0] != '\0') m_strT28181DeviceID = connectId;
    CT28181SDK* sdk = CT28181SDK::Instance();
    if (sdk == nullptr || sdk->SaveSipHandleWithDeviceID(m_strT28181DeviceID) != 0) {
        KEP_LOGLINE_ERROR(KEP_FAIL, "T28181 device create lens failed.", "Save sip handle failed, t28181 lens[%s].",
                          m_strT28181DeviceID.c_str());
    }
    IVuzDeviceRegistry* registry = VuzGetDeviceRegistry();
    if (registry == nullptr || registry->addConnect2PlatformCodeMap(m_strT28181DeviceID, GetSubDevID()) != 0) {
        KEP_LOGLINE_ERROR(KEP_FAIL, "T28181 device create lens failed.",
                          "Add connect id map failed, t28181 lens[%s], ConnectId [%s].", GetSubDevID(),
                          m_strT28181DeviceID.c_str());
    }
}

int CT28181Lens::GetMainDeviceCode(std::string& code) {
    if (GetSubDevID()[0] == '\0') {
        KEP_LOGLINE_ERROR(KEP_FAIL, "failure to get main device code", "%s", "sub device code is empty");
        return KEP_FAIL;
    }
    code = GetParentDev().GetMainDevID();
    return 0;
}

// ---- channel messaging ----

int CT28181Lens::SendSyncMessageReq(const std::string& text, std::string& answer, const std::string& callId,
                                    unsigned int timeoutSec, int* status, const std::string& targetId) {
    CT28181Dev* dev = T28181Parent();
    if (dev == nullptr) return 1;
    std::string target = targetId.empty() ? m_strT28181DeviceID : targetId;
    dev->Transfer2CameraID(target);
    CT28181PuConnector* connector = CT28181PuConnector::GetInstance();
    KepVesk::SipStack::SipStackAgentMsgPtr reply;
    switch (dev->GetDevSipProtocolType()) {
        case DEV_SIP_PROTOCOL_TYPE_T28181:
            reply = connector->sendSyncMessageReq(text, dev->GetIP(), dev->GetPort(), target, callId, timeoutSec);
            break;
        case DEV_SIP_PROTOCOL_TYPE_GB35114:
            reply = connector->sendSync35114MessageReq(text, dev->GetIP(), dev->GetPort(), dev->getGB35114MsgHeader(),
                                                       target, timeoutSec);
            break;
        default:
            return 1;
    }
    if (!reply) return 1;
    answer = reply->GetBody();
    if (status != nullptr) *status = reply->GetStatusCode();
    return 0;
}

int CT28181Lens::sendMessageReq(const std::string& text) {
    CT28181Dev* dev = T28181Parent();
    if (dev == nullptr) return 1;
    std::string target = m_strT28181DeviceID;
    dev->Transfer2CameraID(target);
    if (!CT28181PuConnector::GetInstance()->sendMessageReq(text, dev->GetIP(), dev->GetPort(), target)) {
        KEP_LOGLINE_ERROR(KEP_FAIL, "SendMessageReq failed.", "DevIP[%s], XmlBody[%s].", dev->GetIP().c_str(),
                          text.c_str());
        return 1;
    }
    return 0;
}

// ---- not offered ----

int CT28181Lens::SetWatermark(bool) { return KEP_VUZ_DEV_UN_SUPPORT; }
int CT28181Lens::SetLayerCode(const PU_RECORD_LAYER_STRU&) { return KEP_VUZ_DEV_UN_SUPPORT; }
int CT28181Lens::SetAlarmGuard(bool) { return KEP_VUZ_DEV_UN_SUPPORT; }
int CT28181Lens::SetImagParam(const PU_IMAGE_PARAM_CONFIG&) { return KEP_VUZ_DEV_UN_SUPPORT; }
int CT28181Lens::GetImagParam(PU_IMAGE_PARAM_CONFIG&) { return KEP_VUZ_DEV_UN_SUPPORT; }
int CT28181Lens::SetExtImagParam(const PU_EXTENDED_IMAGE_PARAM_CONFIG&) { return KEP_VUZ_DEV_UN_SUPPORT; }
int CT28181Lens::GetExtImagParam(PU_EXTENDED_IMAGE_PARAM_CONFIG&) { return KEP_VUZ_DEV_UN_SUPPORT; }
int CT28181Lens::SetRecordPlan(const PU_RECORD_PLAN_INFO&, PU_RECORD_PLAN_MAP&) { return KEP_VUZ_DEV_UN_SUPPORT; }
int CT28181Lens::GetRecordPlan(PU_RECORD_PLAN_INFO&, PU_RECORD_PLAN_MAP&) { return KEP_VUZ_DEV_UN_SUPPORT; }
int CT28181Lens::SetSnapShotPlan(std::list<_PU_SNAP_SHOT_PLAN>&) { return KEP_VUZ_DEV_UN_SUPPORT; }
int CT28181Lens::GetSnapShotPlan(PU_GET_SNAP_SHOT_PLAN&, std::list<_PU_SNAP_SHOT_PLAN>&) {
    return KEP_VUZ_DEV_UN_SUPPORT;
}
int CT28181Lens::GetPuRecordState(PU_RECORD_STATE&) { return KEP_VUZ_DEV_UN_SUPPORT; }
int CT28181Lens::SetIntelligentParam(RULE_COMMON_PARAM_S&, std::list<RULE_ALARM_PARAM>&, RULE_ALARM_PARAM_S&) {
    return KEP_VUZ_DEV_UN_SUPPORT;
}
int CT28181Lens::GetIntelligentParam(RULE_COMMON_PARAM_S&, std::list<RULE_ALARM_PARAM>&) {
    return KEP_VUZ_DEV_UN_SUPPORT;
}
int CT28181Lens::SetCameraTamperParam(const PU_HIDE_ALARM_CONF_STRU&, const std::list<_AREA_INFO>&,
                                      const std::list<_PU_Guard_Time>&) {
    return KEP_VUZ_DEV_UN_SUPPORT;
}
int CT28181Lens::GetCameraTamperParam(PU_HIDE_ALARM_CONF_STRU&, std::list<_AREA_INFO>&, std::list<_PU_Guard_Time>&) {
    return KEP_VUZ_DEV_UN_SUPPORT;
}
int CT28181Lens::SetPtzParamReq(const MSG_PTZ_PARAM&) { return KEP_VUZ_DEV_UN_SUPPORT; }
int CT28181Lens::GetPtzParamReq(MSG_PTZ_PARAM&) { return KEP_VUZ_DEV_UN_SUPPORT; }
int CT28181Lens::SetVideoMaskParam(const PU_SET_VIDEO_MASK_STRU&, std::list<_AREA_INFO>&) {
    return KEP_VUZ_DEV_UN_SUPPORT;
}
int CT28181Lens::GetVideoMaskParam(PU_GET_VIDEO_MASK_STRU&, std::list<_AREA_INFO>&) { return KEP_VUZ_DEV_UN_SUPPORT; }
