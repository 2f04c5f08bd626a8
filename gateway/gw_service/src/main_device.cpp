#include "VuzMainDevice.h"

#include <cstdlib>
#include <cstring>

#include "AdapterDevBase.h"
#include "KepErrorCode.h"
#include "KepLogLine.h"
#include "VuzConfigMgr.h"
#include "VuzDeviceMgr.h"
#include "VuzUtility.h"
#include "Xml.h"

namespace BP {

namespace {
const time_t kThreadRefreshLimit = 599;
}

CMainDevice::CMainDevice()
    : m_pAdapterDev(nullptr),
      m_uiTransPara(0),
      m_iCodeSolutionType(0),
      m_uiExceptionCount(0),
      m_uiLastExceptionType(0),
      m_tLastExceptionTime(0) {}

CMainDevice::CMainDevice(const std::string& strDevID, const std::string& strDevIP) : CMainDevice() {
    SetDevID(strDevID);
    SetDevIp(strDevIP);
}

CMainDevice::~CMainDevice() { delete m_pAdapterDev; }

void CMainDevice::SetAdapterDev(CAdapterDevBase* pAdapterDev) {
    if (m_pAdapterDev != pAdapterDev) {
        delete m_pAdapterDev;
        m_pAdapterDev = pAdapterDev;
    }
}

int CMainDevice::SetIPCA(const IPCA_RULE& rule) {
    if (m_pAdapterDev != nullptr && GetDevStatus() == PU_ONLINE) {
        return m_pAdapterDev->SetIPCA(rule);
    }
    KEP_LOGLINE_ERROR(KEP_VUZ_VENDOR_DEV_INVALID, "Main device start IPCA.", "%s", "Vendor device is null.");
    return KEP_VUZ_VENDOR_DEV_INVALID;
}

void CMainDevice::SdkException(time_t tExceptionTime, const ADAPTER_COMMON_MESSAGE& stMessage) {
    m_uiLastExceptionType.store(stMessage.ExceptionType);
    m_tLastExceptionTime.store(tExceptionTime);
    m_uiExceptionCount.fetch_add(1);
    KEP_LOGLINE_INFO("CMainDevice::SdkException", "dev[%s] exception type[%u] time[%ld]", GetDevID().c_str(),
                     static_cast<unsigned int>(stMessage.ExceptionType), static_cast<long>(tExceptionTime));
}

void CMainDevice::GetCameraCodeRelationXml(VESK::CXml& xml) const {
    if (m_videoChannelCodeRelation.empty()) {
        return;
    }
    xml.AddElem("VideoChannelInfoList");
    bool first = true;
    for (const _VIDEO_CHANNEL_CODE_RELATION& relation : m_videoChannelCodeRelation) {
        if (first) {
            xml.AddChildElem("VideoChannelInfo");
            xml.IntoElem();
            first = false;
        } else {
            xml.AddElem("VideoChannelInfo");
        }
        xml.AddChildElem("CameraCode");
        xml.IntoElem();
        xml.SetElemValue(std::string(relation.videoPlatformCode, strnlen(relation.videoPlatformCode, 32)).c_str());
        xml.AddElem("ConnectCode");
        xml.SetElemValue(std::string(relation.videoConnectCode, strnlen(relation.videoConnectCode, 32)).c_str());
        xml.AddElem("ChannelExtendStatus");
        xml.SetElemValue(std::to_string(relation.cameraStatus).c_str());
        xml.OutOfElem();
    }
    xml.OutOfElem();
}

void CMainDevice::ClearAdapterInfo() {
    KEP_LOGLINE_ERROR(189108031, "ClearAdapterInfo", "Device [%s] vendor dev is null.", GetDevID().c_str());
}

void CMainDevice::UnbindSubDevIdAndReactor() { CDeviceMgr::Instance().DelDevice(GetDevID()); }

bool CMainDevice::IsMainDeviceThreadTimeout() {
    const time_t now = CVuzUtility::Instance().GetCurTimeNoFormat();
    const time_t lockLimit = static_cast<time_t>(
        std::strtol(CVuzConfigMgr::Instance()->GetConfValue("DEV_PASSWD_LOCK_TIMEOUT", "1800").c_str(), nullptr, 10));
    if (m_lastLockTime >= 1 && now - m_lastLockTime < lockLimit) {
        return false;
    }
    if (m_LastUpdateTime > 0 && m_LastUpdateTime <= now && now - m_LastUpdateTime > kThreadRefreshLimit) {
        KEP_LOGLINE_INFO("IsMainDeviceThreadTimeout",
                         "Device[%s] main thread not refresh in 10 minutes, last update time[%ld]", GetDevID().c_str(),
                         static_cast<long>(m_LastUpdateTime));
        return true;
    }
    return false;
}

}  // namespace BP
