// A channel (camera) of a main device, as the registry keeps it: its code,
// its connect code, its number on the device, the main device it belongs to
// and the adapter's channel object (owned: destroyed with the channel).
// Thread: built on the main device's reactor thread; afterwards used from
// the threads that serve the channel's commands.
#pragma once

#include <string>

#include "AdapterConfigRecords.h"
#include "AdapterDeviceRecords.h"

class CAdapterLensBase;

namespace BP {

class CDeviceInfo;
class CMainDevice;

class CLensDevice {
public:
    CLensDevice();
    // A channel known only by its code; the main device's code is then the
    // channel code's first 16 characters followed by "0000".
    CLensDevice(const std::string& strLensID, CDeviceInfo* pMainDev);
    // Destroys the adapter channel.
    virtual ~CLensDevice();

    void SetLensID(const char* lensID) { m_strLensID = lensID != nullptr ? lensID : ""; }
    std::string GetLensID() const { return m_strLensID; }
    void SetConnectLensID(const char* connectID) { m_strConnectLensID = connectID != nullptr ? connectID : ""; }
    std::string GetConnectLensID() const { return m_strConnectLensID; }
    void SetChannelNo(const short& channelNo) { m_nChannelNo = channelNo; }
    short GetChannelNo() const { return m_nChannelNo; }
    // The main device's code: that of the device set, else the one derived from the code.
    std::string GetMainDevID() const;
    void SetMainDev(CMainDevice* pMainDev);
    CDeviceInfo* GetMainDev() const { return m_pMainDev; }
    // Takes the adapter channel (owned from now on; a previous one is destroyed).
    void SetAdapterLens(CAdapterLensBase* pAdapterLens);
    CAdapterLensBase* GetAdapterLens() const { return m_pAdapterLens; }
    // Initialises the adapter channel; KEP_NULL_POINTER (119101350) without one.
    int Init();
    // The adapter channel's profile flag; 0 (logged) without one.
    enProfileAbnormalType GetChannelAbnormalFlag();

    // The channel's arming state from its adapter channel; the adapter's
    // result, KEP_NULL_POINTER (119101350) without one.
    int GetPuGuardState(PU_Guard_State& state);
    // A preset / home-position answer that arrived by SIP, kept by the
    // adapter channel; the adapter's result, KEP_NULL_POINTER without one.
    int SetPresetInfo(const char* info);
    int SetHomePositionInfo(const char* info);
    // The main device's abilities (read afresh); KEP_NULL_POINTER without a main device.
    int GetParentDeviceAbilities(VUZ_DEVICE_ABILITY_INFO& ability);

    // Releases the adapter side of the channel (Uninit); the object stays.
    virtual void UninitAdapter();
    // Stops the stream of the service id, or every stream when null; 0.
    // The channel keeps no streams of its own yet.
    virtual int UnitStream(char* serviceId);

private:
    CLensDevice(const CLensDevice&) = delete;
    CLensDevice& operator=(const CLensDevice&) = delete;

    std::string m_strLensID;
    std::string m_strConnectLensID;
    std::string m_strMainDevID;
    short m_nChannelNo;
    CDeviceInfo* m_pMainDev;
    CAdapterLensBase* m_pAdapterLens;
};

}  // namespace BP
