#include "VuzLensDevice.h"

#include <vector>

#include "AdapterLensBase.h"
#include "KepErrorCode.h"
#include "KepLogLine.h"
#include "VuzMainDevice.h"
#include "VuzStreamTask.h"

namespace BP {

namespace {
const size_t kMainCodePrefix = 16;
}

CLensDevice::CLensDevice()
    : m_nChannelNo(0),
      m_pMainDev(nullptr),
      m_pAdapterLens(nullptr),
      m_tcpDropped(0),
      m_bRecvAudioFlag(false),
      m_uiAudioRecvCount(0) {}

CLensDevice::CLensDevice(const std::string& strLensID, CDeviceInfo* pMainDev)
    : m_strLensID(strLensID),
      m_strMainDevID(strLensID.substr(0, kMainCodePrefix) + "0000"),
      m_nChannelNo(0),
      m_pMainDev(pMainDev),
      m_pAdapterLens(nullptr),
      m_tcpDropped(0),
      m_bRecvAudioFlag(false),
      m_uiAudioRecvCount(0) {}

CLensDevice::~CLensDevice() {
    // Streams first (they need the adapter channel and the main device), then
    // what is left of their sockets and handlers, then the adapter channel.
    UnitStream(nullptr);
    StopAudioThread();
    CloseStreamHandleAndSocketInfo(nullptr);
    m_pMainDev = nullptr;
    delete m_pAdapterLens;
    m_pAdapterLens = nullptr;
    // Tasks a failed stop left filed leave the table, the registry and the
    // reactor with the channel.
    std::vector<CVuzStreamTask*> left;
    for (auto& entry : m_mapStreamTask) {
        left.push_back(entry.second);
    }
    for (CVuzStreamTask* task : left) {
        if (task != nullptr) DelStreamTask(task);
    }
    m_mapStreamTask.clear();
}

std::string CLensDevice::GetMainDevID() const {
    if (m_pMainDev != nullptr && m_strMainDevID.empty()) {
        return m_pMainDev->GetDevID();
    }
    if (m_strMainDevID.empty()) {
        return m_strLensID.substr(0, kMainCodePrefix) + "0000";
    }
    return m_strMainDevID;
}

void CLensDevice::SetMainDev(CMainDevice* pMainDev) {
    m_pMainDev = pMainDev;
    m_strMainDevID.clear();
}

void CLensDevice::SetAdapterLens(CAdapterLensBase* pAdapterLens) {
    if (m_pAdapterLens != pAdapterLens) {
        delete m_pAdapterLens;
        m_pAdapterLens = pAdapterLens;
    }
}

int CLensDevice::Init() {
    if (m_pAdapterLens == nullptr) {
        KEP_LOGLINE_ERROR(KEP_NULL_POINTER, "Lens device init.", "Lens[%s] adapter lens is null.", m_strLensID.c_str());
        return KEP_NULL_POINTER;
    }
    return m_pAdapterLens->Init();
}

enProfileAbnormalType CLensDevice::GetChannelAbnormalFlag() {
    if (m_pAdapterLens == nullptr) {
        KEP_LOGLINE_ERROR(189109016, "Get channel abnormal flag.", "Lens[%s] adapter lens is null.",
                          m_strLensID.c_str());
        return ONVIF_PROFILE_ABNORMAL_NORMAL;
    }
    return m_pAdapterLens->GetChannelAbnormalFlag();
}

int CLensDevice::GetPuGuardState(PU_Guard_State& state) {
    if (m_pAdapterLens == nullptr) {
        return KEP_NULL_POINTER;
    }
    return m_pAdapterLens->GetPuGuardState(state);
}

int CLensDevice::SetPresetInfo(const char* info) {
    if (m_pAdapterLens == nullptr) {
        return KEP_NULL_POINTER;
    }
    return m_pAdapterLens->SetPresetInfo(info);
}

int CLensDevice::SetHomePositionInfo(const char* info) {
    if (m_pAdapterLens == nullptr) {
        return KEP_NULL_POINTER;
    }
    return m_pAdapterLens->SetHomePostionInfo(info);
}

int CLensDevice::GetParentDeviceAbilities(VUZ_DEVICE_ABILITY_INFO& ability) {
    CMainDevice* mainDevice = dynamic_cast<CMainDevice*>(m_pMainDev);
    if (mainDevice == nullptr) {
        return KEP_NULL_POINTER;
    }
    return mainDevice->GetMainDeviceAbilities(ability);
}

void CLensDevice::UninitAdapter() {
    if (m_pAdapterLens != nullptr) {
        m_pAdapterLens->Uninit();
    }
}

}  // namespace BP
