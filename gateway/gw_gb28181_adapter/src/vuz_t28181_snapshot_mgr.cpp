#include "vuz_t28181_snapshot_mgr.h"

#include <cstdlib>
#include <cstring>

#include "BPOSTime.h"
#include "KepErrorCode.h"
#include "KepLogLine.h"
#include "VuzConfigMgr.h"
#include "VuzDeviceRegistry.h"
#include "Xml.h"
#include "vuz_t28181_dev.h"
#include "vuz_t28181_msg_trans.h"
#include "vuz_t28181_pu_connector.h"
#include "vuz_t28181_sdk.h"

namespace {

// Copies text into a fixed field; false (field untouched) when it does not fit.
bool CopyField(char* field, size_t size, const std::string& text) {
    if (text.size() >= size) return false;
    std::memcpy(field, text.c_str(), text.size() + 1);
    return true;
}

// The three texts of a GetPicURL query or UploadPic notice; false when one
// is missing (logged).
bool ReadBody(KepVesk::SipStack::SipStackAgentMsg* msg, const char* root, const char* const* names, size_t count,
              std::string* out) {
    const std::string& body = msg->GetBody();
    if (body.empty()) {
        KEP_LOGLINE_ERROR(KEP_FAIL, "T28181 snapshot upload.", "%s", "body is empty");
        return false;
    }
    VESK::CXml xml;
    if (!xml.Parse(body.c_str())) {
        KEP_LOGLINE_ERROR(KEP_FAIL, "T28181 snapshot upload.", "Failed to parse msg, body=%s", body.c_str());
        return false;
    }
    for (size_t i = 0; i < count; ++i) {
        const std::string path = std::string(root) + "/" + names[i];
        const char* value = xml.FindElemEx(path.c_str()) ? xml.GetElemValue() : nullptr;
        if (value == nullptr || value[0] == '\0') {
            KEP_LOGLINE_ERROR(KEP_FAIL, "T28181 snapshot upload.", "result is empty, body=%s", body.c_str());
            return false;
        }
        out[i] = value;
    }
    return true;
}

int64_t SessionTimeoutSec() {
    const long value = std::strtol(
        CVuzConfigMgr::Instance()->GetConfValue("T28181_UPLOAD_SESSION_TIMEOUT", "300").c_str(), nullptr, 10);
    return value > 0 ? value : 300;
}

}  // namespace

T28181SnapshotMgr* T28181SnapshotMgr::GetInstance() {
    static T28181SnapshotMgr instance;
    return &instance;
}

KEP_INT32 T28181SnapshotMgr::StartSnapshot(const T28181SnapshotParam& param, int snapNum, int snapInterval) {
    T28181Snapshot snapshot(param);
    {
        std::lock_guard<std::recursive_mutex> lock(m_ImageSessionMapMutex);
        m_strDeviceID = param.GetDeviceID();
    }
    const KEP_INT32 ret =
        snapshot.SendSnapshotRequest(static_cast<unsigned int>(snapNum), static_cast<unsigned int>(snapInterval));
    if (ret != 0) {
        KEP_LOGLINE_ERROR(ret, "T28181 snapshot failed.", "Failed to start snapshot, %s", param.ToString().c_str());
    }
    return ret;
}

std::string T28181SnapshotMgr::GetDeviceID() {
    std::lock_guard<std::recursive_mutex> lock(m_ImageSessionMapMutex);
    return m_strDeviceID;
}

void T28181SnapshotMgr::ExpireLocked(int64_t now) {
    const int64_t limit = SessionTimeoutSec();
    for (auto it = m_ImageSessionMap.begin(); it != m_ImageSessionMap.end();) {
        if (now - it->second.boundAt >= limit) {
            KEP_LOGLINE_WARN("T28181 upload session expired.", "key=%s, no upload notice within %lld s",
                             it->first.c_str(), static_cast<long long>(limit));
            it = m_ImageSessionMap.erase(it);
        } else {
            ++it;
        }
    }
}

size_t T28181SnapshotMgr::SessionCount() {
    std::lock_guard<std::recursive_mutex> lock(m_ImageSessionMapMutex);
    ExpireLocked(BP::OSTime::Time());
    return m_ImageSessionMap.size();
}

int T28181SnapshotMgr::BindImageSessionMap(const std::string& key, const _T28181_PU_IMAGE_SESSION_INFO& info) {
    if (key.empty()) return KEP_PARA_INVALID;
    std::lock_guard<std::recursive_mutex> lock(m_ImageSessionMapMutex);
    const int64_t now = BP::OSTime::Time();
    ExpireLocked(now);
    const bool inserted = m_ImageSessionMap.emplace(key, Session{info, now}).second;
    return inserted ? 0 : 1;
}

bool T28181SnapshotMgr::ParseGetPicURLRequest(KepVesk::SipStack::SipStackAgentMsg* msg, std::string& deviceID,
                                              std::string& fileID, std::string& reqSN) {
    static const char* const kNames[] = {"DeviceID", "FileID", "SN"};
    std::string values[3];
    if (msg == nullptr || !ReadBody(msg, "Query", kNames, 3, values)) return false;
    deviceID = values[0];
    fileID = values[1];
    reqSN = values[2];
    return true;
}

bool T28181SnapshotMgr::ParseUploadPicCompletedNotify(KepVesk::SipStack::SipStackAgentMsg* msg, std::string& deviceID,
                                                      std::string& fileID) {
    static const char* const kNames[] = {"DeviceID", "FileID"};
    std::string values[2];
    if (msg == nullptr || !ReadBody(msg, "Notify", kNames, 2, values)) return false;
    deviceID = values[0];
    fileID = values[1];
    return true;
}

int T28181SnapshotMgr::HandleGetPicURLRequest(KepVesk::SipStack::SipStackAgentMsg* msg) {
    if (msg == nullptr) {
        KEP_LOGLINE_ERROR(KEP_NULL_POINTER, "T28181 snapshot upload.", "%s", "Point sipMsg is null.");
        return KEP_NULL_POINTER;
    }
    std::string deviceID, fileID, reqSN;
    if (!ParseGetPicURLRequest(msg, deviceID, fileID, reqSN)) {
        KEP_LOGLINE_ERROR(1, "T28181 snapshot upload.", "%s", "Failed to parse msg get pic url request");
        return 1;
    }
    _T28181_PU_IMAGE_SESSION_INFO info;
    std::memset(&info, 0, sizeof(info));
    const std::string devId = GetDeviceID();
    const struct {
        char* field;
        size_t size;
        const std::string* value;
        const char* name;
    } copies[] = {{info.chCameraId, sizeof(info.chCameraId), &deviceID, "chCameraId"},
                  {info.chDevId, sizeof(info.chDevId), &devId, "chDevId"},
                  {info.chReqSN, sizeof(info.chReqSN), &reqSN, "chReqSN"},
                  {info.chFileID, sizeof(info.chFileID), &fileID, "chFileID"}};
    for (const auto& c : copies) {
        if (!CopyField(c.field, c.size, *c.value)) {
            KEP_LOGLINE_ERROR(1, "T28181 snapshot upload.", "strncpy_s to %s failed! return: %d", c.name, 1);
            return 1;
        }
    }
    const std::string key = deviceID + fileID;
    if (BindImageSessionMap(key, info) != 0) {
        KEP_LOGLINE_ERROR(1, "T28181 snapshot upload.", "Failed to bind image session, key=%s, devID=%s", key.c_str(),
                          devId.c_str());
        return 1;
    }
    ADAPTER_SIP_MESSAGE_CALLBACK* callback = CT28181SDK::GetSipMessageCallback();
    if (callback == nullptr) return 0;
    PU_UPLOAD_IMAGE_REQ req;
    std::memset(&req, 0, sizeof(req));
    IVuzDeviceRegistry* registry = VuzGetDeviceRegistry();
    const std::string camera = registry != nullptr ? registry->getPlatformCodeByConnectId(deviceID) : deviceID;
    if (!CopyField(req.stCameraCode, sizeof(req.stCameraCode), camera)) {
        KEP_LOGLINE_ERROR(1, "T28181 snapshot upload.", "%s", "strncpy_s uploadInfo.stCameraCode failed!");
        return 1;
    }
    if (!CopyField(req.stContentId, sizeof(req.stContentId), fileID)) {
        KEP_LOGLINE_ERROR(1, "T28181 snapshot upload.", "%s", "strncpy_s uploadInfo.stContentId failed!");
        return 1;
    }
    CT28181SDK* sdk = CT28181SDK::Instance();
    const std::string mainId = sdk != nullptr ? sdk->getDevIdByConnectId(msg->GetFrom()) : msg->GetFrom();
    KEP_LOGLINE_INFO("T28181 snapshot upload.",
                     "bind image session, sessionMapsize=%lu, key=%s, MainDevId = [%s|%s], cameraID=[%s|%s], "
                     "reqSN=%s, fileID=%s",
                     static_cast<unsigned long>(SessionCount()), key.c_str(), mainId.c_str(), msg->GetFrom().c_str(),
                     camera.c_str(), deviceID.c_str(), reqSN.c_str(), fileID.c_str());
    callback(mainId.c_str(), SIP_MSG_IMAGE_UPLOAD_URL_REQUEST, &req);
    return 0;
}

std::string T28181SnapshotMgr::BuildGetPicURLResponseMessage(const std::string& uploadURL, const std::string& reqSN,
                                                             const std::string& deviceID, const std::string& fileID) {
    return CMsgTrans::BuildBody("UTF-8", "Response",
                                {{"CmdType", "GetPicURL"},
                                 {"SN", reqSN},
                                 {"DeviceID", deviceID},
                                 {"FileID", fileID},
                                 {"UploadURL", uploadURL}});
}

int T28181SnapshotMgr::HandleGetUploadPicURLResponse(const PU_UPLOAD_IMAGE_RSP& rsp, std::string devIP,
                                                     unsigned short devPort) {
    const std::string camera(rsp.stCameraCode, strnlen(rsp.stCameraCode, sizeof(rsp.stCameraCode)));
    const std::string content(rsp.stContentId, strnlen(rsp.stContentId, sizeof(rsp.stContentId)));
    const std::string url(rsp.stUploadURL, strnlen(rsp.stUploadURL, sizeof(rsp.stUploadURL)));
    const uint64_t sessionId = rsp.sessionId;
    KEP_LOGLINE_INFO("T28181 snapshot upload.",
                     "recv upload pic url response, url=%s, session=%lu, contentid=%s, devid=%.33s, cameraCode=%s, "
                     "ip=%s:%d",
                     url.c_str(), static_cast<unsigned long>(sessionId), content.c_str(), rsp.stDevId, camera.c_str(),
                     devIP.c_str(), static_cast<int>(devPort));
    const std::string key = camera + content;
    _T28181_PU_IMAGE_SESSION_INFO info;
    {
        std::lock_guard<std::recursive_mutex> lock(m_ImageSessionMapMutex);
        ExpireLocked(BP::OSTime::Time());
        auto it = m_ImageSessionMap.find(key);
        if (it == m_ImageSessionMap.end()) {
            KEP_LOGLINE_ERROR(1, "T28181 snapshot upload.", "Failure to find SessionID by ContentId[%s].",
                              content.c_str());
            return 1;
        }
        it->second.info.sessionID = sessionId;
        info = it->second.info;
    }
    const std::string body = BuildGetPicURLResponseMessage(url, info.chReqSN, info.chCameraId, info.chFileID);
    CT28181Dev* dev = nullptr;
    CT28181SDK* sdk = CT28181SDK::Instance();
    if (sdk == nullptr || sdk->GetDevInfo(info.chDevId, dev) != 0 || dev == nullptr) {
        KEP_LOGLINE_ERROR(1, "T28181 snapshot upload.", "T28181 sdk can not find device[%s] in device map.",
                          info.chDevId);
        return 1;
    }
    CT28181PuConnector* connector = CT28181PuConnector::GetInstance();
    bool sent = false;
    if (dev->GetDevSipProtocolType() == DEV_SIP_PROTOCOL_TYPE_T28181) {
        sent = connector->sendMessageReq(body, devIP, devPort, info.chDevId);
    } else if (dev->GetDevSipProtocolType() == DEV_SIP_PROTOCOL_TYPE_GB35114) {
        sent = connector->send35114MessageReq(body, devIP, devPort, dev->getGB35114MsgHeader(), info.chDevId);
    }
    if (!sent) {
        KEP_LOGLINE_ERROR(1, "T28181 snapshot upload.", "sendMessageReq failed, dev[%s], lens[%s], sessionID[%lu]",
                          info.chDevId, info.chCameraId, static_cast<unsigned long>(sessionId));
        return 1;
    }
    return 0;
}

int T28181SnapshotMgr::HandleUploadPicCompletedNotify(KepVesk::SipStack::SipStackAgentMsg* msg) {
    std::string deviceID, fileID;
    if (msg == nullptr || !ParseUploadPicCompletedNotify(msg, deviceID, fileID)) return 1;
    const std::string key = deviceID + fileID;
    uint64_t sessionId = 0;
    {
        std::lock_guard<std::recursive_mutex> lock(m_ImageSessionMapMutex);
        ExpireLocked(BP::OSTime::Time());
        auto it = m_ImageSessionMap.find(key);
        if (it == m_ImageSessionMap.end()) {
            KEP_LOGLINE_ERROR(1, "T28181 snapshot upload.", "Failure to find SessionID by ContentId[%s], key=%s",
                              fileID.c_str(), key.c_str());
            return 1;
        }
        sessionId = it->second.info.sessionID;
        m_ImageSessionMap.erase(it);
    }
    ADAPTER_SIP_MESSAGE_CALLBACK* callback = CT28181SDK::GetSipMessageCallback();
    if (callback != nullptr) {
        CT28181SDK* sdk = CT28181SDK::Instance();
        const std::string mainId = sdk != nullptr ? sdk->getDevIdByConnectId(msg->GetFrom()) : msg->GetFrom();
        callback(mainId.c_str(), SIP_MSG_IMAGE_UPLOAD_COMP_NOTIFY, &sessionId);
        KEP_LOGLINE_INFO("T28181 snapshot upload.", "strMainId :[%s|%s]", mainId.c_str(), msg->GetFrom().c_str());
    }
    return 0;
}
