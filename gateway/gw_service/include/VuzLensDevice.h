// A channel (camera) of a main device, as the registry keeps it: its code,
// its main device's code and the device it belongs to. The channel model
// builds on this class.
// Thread: the codes are fixed at construction; the rest is the channel
// model's.
#pragma once

#include <string>

namespace BP {

class CDeviceInfo;

class CLensDevice {
public:
    // The main device's code is the channel code's first 16 characters followed by "0000".
    CLensDevice(const std::string& strLensID, CDeviceInfo* pMainDev);
    virtual ~CLensDevice();

    std::string GetLensID() const { return m_strLensID; }
    std::string GetMainDevID() const { return m_strMainDevID; }
    CDeviceInfo* GetMainDev() const { return m_pMainDev; }

    // Releases the channel's adapter object; the base has none.
    virtual void UninitAdapter() {}
    // Stops the stream of the service id, or every stream when null; 0, or 1.
    virtual int UnitStream(char* /*serviceId*/) { return 0; }

private:
    CLensDevice(const CLensDevice&) = delete;
    CLensDevice& operator=(const CLensDevice&) = delete;

    std::string m_strLensID;
    std::string m_strMainDevID;
    CDeviceInfo* m_pMainDev;
};

}  // namespace BP
