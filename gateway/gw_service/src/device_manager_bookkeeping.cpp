// The registry's bookkeeping maps: answers to their devices, snapshots to
// their records, streams to their media unit, batch handles, discovery
// protocols, GB/T 28181 connect codes and configured abilities.
#include <ace/Guard_T.h>
#include <json/json.h>

#include <cstdio>
#include <cstring>
#include <memory>

#include "FunctionLogBeginEnd.h"
#include "KepErrorCode.h"
#include "KepLogLine.h"
#include "VuzConfigMgr.h"
#include "VuzConnectionMgr.h"
#include "VuzDeviceMgr.h"
#include "Xml.h"
#include "zorv_msg_body.h"

namespace BP {

namespace {

typedef ACE_Guard<ACE_Recursive_Thread_Mutex> RecGuard;

const unsigned kFindMainDevBatchReq = 0x0F52;
const unsigned kScuElement = 10105;

void RemovePicture(const std::string& file) {
    if (!file.empty()) {
        (void)std::remove(file.c_str());
    }
}

}  // namespace

DEV_SNAPSHOT_URL_INFO::DEV_SNAPSHOT_URL_INFO() { std::memset(m_chCameraCode, 0, sizeof(m_chCameraCode)); }

DEV_SNAPSHOT_URL_INFO::DEV_SNAPSHOT_URL_INFO(const char* pCameraID, const char* pContentID) {
    std::memset(m_chCameraCode, 0, sizeof(m_chCameraCode));
    if (pCameraID != nullptr) {
        const size_t length = std::strlen(pCameraID);
        if (length < sizeof(m_chCameraCode)) {
            std::memcpy(m_chCameraCode, pCameraID, length);
        } else {
            KEP_LOGLINE_ERROR(1, "DEV_SNAPSHOT_URL_INFO::DEV_SNAPSHOT_URL_INFO", "%s",
                              "strncpy_s m_chCameraCode failed!");
        }
    }
    if (pContentID != nullptr) {
        m_strContentID = pContentID;
    }
}

int CDeviceMgr::BindImageContentID2RespMap(int iSeqID, DEV_SNAPSHOT_URL_INFO& stSnapShotInfo) {
    RecGuard guard(m_ImageContentIdMapMutex);
    if (!guard.locked() || m_ImageContentIdMap.count(iSeqID) != 0) {
        KEP_LOGLINE_ERROR(1, "Bind image content id with seqid fail! ", "This SeqID[%d] has exsited.", iSeqID);
        RemovePicture(stSnapShotInfo.m_strContentID);
        return 1;
    }
    m_ImageContentIdMap[iSeqID] = stSnapShotInfo;
    KEP_LOGLINE_INFO("Bind image content id with seqid finish ",
                     "Success to bind SeqID[%d] with contentid[%s], cameraID[%s].", iSeqID,
                     stSnapShotInfo.m_strContentID.c_str(), stSnapShotInfo.m_chCameraCode);
    return 0;
}

int CDeviceMgr::GetReqImageContentID(int iSeqID, DEV_SNAPSHOT_URL_INFO& stSnapShotInfo) {
    RecGuard guard(m_ImageContentIdMapMutex);
    auto it = m_ImageContentIdMap.find(iSeqID);
    if (!guard.locked() || it == m_ImageContentIdMap.end()) {
        return 1;
    }
    stSnapShotInfo = it->second;
    m_ImageContentIdMap.erase(it);
    return 0;
}

int CDeviceMgr::UnBindImageContentID2RespMap(int iSeqID) {
    RecGuard guard(m_ImageContentIdMapMutex);
    if (!guard.locked() || m_ImageContentIdMap.erase(iSeqID) == 0) {
        KEP_LOGLINE_ERROR(1, "UnBind image content id with seqid fail", "Failure to unbind SeqID[%d], errno: %d.",
                          iSeqID, 0);
        return 1;
    }
    KEP_LOGLINE_INFO("UnBind image content id with seqid finish ", "Success to unbind SeqID[%d].", iSeqID);
    return 0;
}

int CDeviceMgr::AddServiceIdAndMuId(const std::string& strServiceId, const std::string& strMuId) {
    CFunction_Log_Begin_End log("guard serverId-mulinkid map mutex when add serverId and mulinkId",
                                strServiceId.c_str());
    RecGuard guard(m_ServiceIdMapMutex);
    if (!guard.locked()) {
        return 1;
    }
    if (!m_ServiceIdMap.insert(std::make_pair(strServiceId, strMuId)).second) {
        KEP_LOGLINE_ERROR(KEP_VUZ_BIND_SERVICE_ID_AND_MU_LINK_ID_ERROR, "AddServiceIdAndMuId failed",
                          "Failure to bind serviceId[%s] and muId[%s], errno: %d.", strServiceId.c_str(),
                          strMuId.c_str(), 0);
        return KEP_VUZ_BIND_SERVICE_ID_AND_MU_LINK_ID_ERROR;
    }
    KEP_LOGLINE_DEBUG("Add serviceId and MuLinkId, serviceId[%s], MulinkId[%s].", strServiceId.c_str(),
                      strMuId.c_str());
    return 0;
}

int CDeviceMgr::DelServiceIdAndMuId(const std::string& strServiceId) {
    CFunction_Log_Begin_End log("Guard serverId-mulinkid map mutex when delete serverId and mulinkId",
                                strServiceId.c_str());
    KEP_LOGLINE_INFO("Delete serviceId and MuLinkId is called.", "ServiceId[%s].", strServiceId.c_str());
    RecGuard guard(m_ServiceIdMapMutex);
    if (!guard.locked()) {
        return 1;
    }
    if (m_ServiceIdMap.erase(strServiceId) == 0) {
        KEP_LOGLINE_ERROR(KEP_VUZ_UNBIND_SERVICE_ID_AND_MU_LINK_ID_ERROR, "DelServiceIdAndMuId failed",
                          "Failure to unbind serviceId[%s] errno: %d.", strServiceId.c_str(), 0);
        return KEP_VUZ_UNBIND_SERVICE_ID_AND_MU_LINK_ID_ERROR;
    }
    KEP_LOGLINE_INFO("Delete serviceId and MuLinkId success", "Success to unbind serviceId[%s].", strServiceId.c_str());
    return 0;
}

void CDeviceMgr::GetStreamTaskList(std::list<std::string>& listStreamTaskList, const std::string& strMuId) {
    RecGuard guard(m_ServiceIdMapMutex);
    if (!guard.locked()) {
        return;
    }
    for (const auto& entry : m_ServiceIdMap) {
        if (entry.second == strMuId) {
            listStreamTaskList.push_back(entry.first);
        }
    }
}

void CDeviceMgr::GetMuIdByServiceId(std::string strServiceId, std::string& strMuId) {
    RecGuard guard(m_ServiceIdMapMutex);
    if (!guard.locked()) {
        return;
    }
    strMuId.clear();
    auto it = m_ServiceIdMap.find(strServiceId);
    if (it != m_ServiceIdMap.end()) {
        strMuId = it->second;
    }
}

int CDeviceMgr::BindDevBatchIDMap(const std::string& strID, const DEV_SDK_HANDLE& stSdkHandle) {
    RecGuard guard(m_DevSdkHandleMapMutex);
    if (!guard.locked()) {
        KEP_LOGLINE_ERROR(1, "Bind Dev id with Batch Info fail! ", "Failure to rebind DevID[%s], errno: %d.",
                          strID.c_str(), 0);
        return 1;
    }
    m_DevSdkHandleMap[strID] = stSdkHandle;
    KEP_LOGLINE_INFO("Bind Dev id with Batch Info finish ",
                     "Success to bind DevID[%s]. dev handle[%llu], sdk handle[%p]", strID.c_str(),
                     static_cast<unsigned long long>(stSdkHandle.m_nHandle),
                     static_cast<void*>(stSdkHandle.m_pAdapterSdk));
    return 0;
}

int CDeviceMgr::GetDevBatchInfo(const std::string& strID, DEV_SDK_HANDLE& stSdkHandle) {
    RecGuard guard(m_DevSdkHandleMapMutex);
    auto it = m_DevSdkHandleMap.find(strID);
    if (!guard.locked() || it == m_DevSdkHandleMap.end()) {
        KEP_LOGLINE_INFO("Get Batch Info By DevId fail! ", "This DevID[%s] is not exsited.", strID.c_str());
        return 1;
    }
    stSdkHandle = it->second;
    m_DevSdkHandleMap.erase(it);
    return 0;
}

void CDeviceMgr::AsynFindDevBatchQst(const char* pChDevID, std::string strSCULinkID) {
    VESK::CXml xml;
    xml.AddDeclaration("1.0", "UTF-8", nullptr);
    xml.AddElem("Content");
    xml.AddChildElem("CameraList");
    xml.IntoElem();
    xml.AddChildElem("CameraCode");
    xml.IntoElem();
    xml.SetElemValue(pChDevID != nullptr ? pChDevID : "");
    unsigned length = 0;
    const char* text = xml.GetXMLStream(length);
    KEP_LOGLINE_DEBUG("find device batch quest xml Devcode[%s] info is:%s", pChDevID != nullptr ? pChDevID : "",
                      text != nullptr ? text : "");
    (void)CVuzConnectionMgr::Instance().SendReqMsgWithXml(SUBSYS_SCU, kScuElement, kFindMainDevBatchReq, xml,
                                                          strSCULinkID, "");
}

int CDeviceMgr::BindTransIDWithProtocol(const std::string& strTransID, enDevProtocolType enProtocol) {
    RecGuard guard(m_DiscDevInfoMapMutex);
    if (!guard.locked() || !m_DiscProtocolMap.insert(std::make_pair(strTransID, enProtocol)).second) {
        KEP_LOGLINE_ERROR(1, "Device mgr bind trans id with disc dev info.", "%s",
                          "Bind trans id with disc dev info failed.");
        return 1;
    }
    return 0;
}

int CDeviceMgr::FindDiscProtocolByTransID(const std::string& strTransID, enDevProtocolType& enProtocol) {
    RecGuard guard(m_DiscDevInfoMapMutex);
    auto it = m_DiscProtocolMap.find(strTransID);
    if (!guard.locked() || it == m_DiscProtocolMap.end()) {
        enProtocol = DEV_PROTOCOL_TYPE_MAX;
        KEP_LOGLINE_ERROR(1, "Device mgr bind trans id with disc dev info.", "%s",
                          "Unind trans id with disc dev info failed.");
        return 1;
    }
    enProtocol = it->second;
    m_DiscProtocolMap.erase(it);
    return 0;
}

int CDeviceMgr::addConnect2PlatformCodeMap(const std::string& strConnectId, const std::string& strCameraId) {
    RecGuard guard(m_DevCodeConversionMapMutex);
    if (!guard.locked()) {
        KEP_LOGLINE_ERROR(1, "Add connect code and device code map failed.", "ErrorCode:[%d], ConnectId:[%s]", -1,
                          strConnectId.c_str());
        return 1;
    }
    m_DevCodeConversionMap[strConnectId] = strCameraId;
    KEP_LOGLINE_DEBUG("Add connect code and device code map, RetCode:[%d], ConnectId:[%s][%s]", 0, strConnectId.c_str(),
                      strCameraId.c_str());
    return 0;
}

int CDeviceMgr::delConnect2PlatformCodeMap(const std::string& strConnectId) {
    RecGuard guard(m_DevCodeConversionMapMutex);
    m_DevCodeConversionMap.erase(strConnectId);
    KEP_LOGLINE_DEBUG("Del connect code and device code map, ConnectId:[%s]", strConnectId.c_str());
    return 0;
}

std::string CDeviceMgr::getPlatformCodeByConnectId(std::string strConnectId) {
    RecGuard guard(m_DevCodeConversionMapMutex);
    auto it = m_DevCodeConversionMap.find(strConnectId);
    if (it == m_DevCodeConversionMap.end()) {
        return strConnectId;
    }
    KEP_LOGLINE_DEBUG("Get dev code and connect code map, ConnectId:[%s], [%s]", strConnectId.c_str(),
                      it->second.c_str());
    return it->second;
}

int CDeviceMgr::GetDeviceAbilityFromConfig(const std::string& strDevId, DEVICE_ABILITY& stDeviceAbility) {
    const int loaded = CVuzConfigMgr::Instance()->LoadDeviceAbility(m_DeviceAbilityMap);
    if (loaded != 0) {
        KEP_LOGLINE_ERROR(loaded, "Device mgr get device ability from config.", "%s", "Load device ability failed.");
        return loaded;
    }
    if (m_DeviceAbilityMap.find(strDevId, stDeviceAbility) != 0) {
        KEP_LOGLINE_ERROR(static_cast<unsigned>(-1), "Device mgr get device ability from config.", "%s",
                          "Find device ability failed.");
        stDeviceAbility.VideoInputChannelNum = 1;
        stDeviceAbility.AudioInputChannelNum = 1;
    }
    return 0;
}

int CDeviceMgr::GetDevIdFromJsonZorv(ACE_Message_Block* pMb, std::string& deviceId) {
    const char* const title = "GetDevIdFromJsonZorv";
    if (pMb == nullptr || pMb->rd_ptr() == nullptr || pMb->length() == 0) {
        KEP_LOGLINE_ERROR(KEP_PARA_INVALID, title, "%s pMb is NULL!", title);
        return KEP_PARA_INVALID;
    }
    CZorvMsgBody body(7);
    if (body.decodeStream(pMb->rd_ptr(), static_cast<int>(pMb->length())) != 0) {
        KEP_LOGLINE_ERROR(KEP_PARA_INVALID, title, "%s", "Decode msg block failed");
        return KEP_PARA_INVALID;
    }
    if (body.GetValue() == nullptr) {
        KEP_LOGLINE_ERROR(KEP_PARA_INVALID, title, "%s", "json body is null!");
        return KEP_PARA_INVALID;
    }
    const std::string text(body.GetValue(), body.GetValueLength());
    Json::CharReaderBuilder builder;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    Json::Value root;
    std::string errors;
    if (!reader->parse(text.data(), text.data() + text.size(), &root, &errors)) {
        KEP_LOGLINE_ERROR(KEP_PARA_INVALID, title, " parse json failed, result=%d", 0);
        return KEP_PARA_INVALID;
    }
    if (!root.isObject() || !root.isMember("DevCode")) {
        KEP_LOGLINE_ERROR(KEP_PARA_INVALID, title, " Deivce ID is not exist, result=%d", 0);
        return KEP_PARA_INVALID;
    }
    const std::string code = root["DevCode"].isString() ? root["DevCode"].asString() : std::string();
    if (code.empty()) {
        KEP_LOGLINE_ERROR(KEP_PARA_INVALID, title, "%s", " cameraCode is NULL.");
        return KEP_PARA_INVALID;
    }
    deviceId = code;
    return 0;
}

}  // namespace BP
