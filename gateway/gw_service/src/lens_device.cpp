#include "VuzLensDevice.h"

namespace BP {

namespace {
const size_t kMainCodePrefix = 16;
}

CLensDevice::CLensDevice(const std::string& strLensID, CDeviceInfo* pMainDev)
    : m_strLensID(strLensID), m_strMainDevID(strLensID.substr(0, kMainCodePrefix) + "0000"), m_pMainDev(pMainDev) {}

CLensDevice::~CLensDevice() {}

}  // namespace BP
