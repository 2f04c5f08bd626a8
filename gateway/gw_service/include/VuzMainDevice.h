// A main device of the gateway (camera, encoder, recorder): the base the
// device model builds on. Here it keeps what the registry and the service
// core need of it: adapter events, the video-input count, the model's
// liveness check and the hook that releases the adapter's information.
// Thread: adapter events arrive on adapter or reactor threads (counters are
// atomic); the rest runs on the device's reactor thread.
#pragma once

#include <atomic>
#include <ctime>
#include <list>
#include <string>

#include "AdapterConfigRecords.h"
#include "VuzAdapterCommonMessage.h"
#include "VuzDeviceAbility.h"
#include "VuzDeviceInfo.h"

namespace VESK {
class CXml;
}

class CAdapterDevBase;

namespace BP {

class CMainDevice : public CDeviceInfo {
public:
    CMainDevice();
    explicit CMainDevice(const std::string& strDevID, const std::string& strDevIP = std::string());
    virtual ~CMainDevice();

    // An adapter event of this device (time of the event, the whole record).
    virtual void SdkException(time_t tExceptionTime, const ADAPTER_COMMON_MESSAGE& stMessage);
    // Releases the adapter device's information; the base has none.
    virtual void ClearAdapterInfo();
    // Posts the release of every channel of the device; the base has none
    // and hands the device back to the registry's deletion at once.
    virtual void UnbindSubDevIdAndReactor();

    unsigned short GetVideoInputChannelNum() const { return m_deviceAbility.VideoInputChannelNum; }
    void SetVideoInputChannelNum(unsigned short n) { m_deviceAbility.VideoInputChannelNum = n; }
    // Replaces the stored ability (array included); Replace's result.
    int UpdateDevAbility(const VUZ_DEVICE_ABILITY_INFO& ability) { return m_deviceAbility.Replace(ability); }
    const VUZ_DEVICE_ABILITY_INFO& GetDevAbilityInfo() const { return m_deviceAbility; }

    void setSCULinkID(const std::string& v) { SetSCULinkID(v); }
    void SetDevTransPara(uint32_t v) { m_uiTransPara = v; }
    uint32_t GetDevTransPara() const { return m_uiTransPara; }
    void setCodeSolutionType(const int& v) { m_iCodeSolutionType = v; }
    int getCodeSolutionType() const { return m_iCodeSolutionType; }
    // Appends VideoChannelInfoList after the cursor (one entry per relation) when there are relations.
    void GetCameraCodeRelationXml(VESK::CXml& xml) const;

    std::list<_VIDEO_CHANNEL_CODE_RELATION> m_videoChannelCodeRelation;

    // Hands an IPCA rule to the device's adapter device when it has one and
    // is online; otherwise KEP_VUZ_VENDOR_DEV_INVALID (189108031).
    virtual int SetIPCA(const IPCA_RULE& rule);
    // The adapter's device object (owned from now on; the previous one is deleted).
    void SetAdapterDev(CAdapterDevBase* pAdapterDev);
    CAdapterDevBase* GetAdapterDev() const { return m_pAdapterDev; }

    // True when the device's thread has not refreshed its update time for
    // more than 599 s (no password lock in force).
    bool IsMainDeviceThreadTimeout();
    void SetLastLockTime(time_t t) { m_lastLockTime = t; }

    unsigned int GetSdkExceptionCount() const { return m_uiExceptionCount.load(); }
    unsigned int GetLastExceptionType() const { return m_uiLastExceptionType.load(); }
    time_t GetLastExceptionTime() const { return m_tLastExceptionTime.load(); }

private:
    CAdapterDevBase* m_pAdapterDev;
    VUZ_DEVICE_ABILITY_INFO m_deviceAbility;
    uint32_t m_uiTransPara;
    int m_iCodeSolutionType;
    std::atomic<unsigned int> m_uiExceptionCount;
    std::atomic<unsigned int> m_uiLastExceptionType;
    std::atomic<time_t> m_tLastExceptionTime;
};

}  // namespace BP
