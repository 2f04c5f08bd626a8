#include "vuz_onvif_dev.h"

#include "KepLogLine.h"

COnvifDev::COnvifDev(const std::string& ip, const uint16_t& port, const std::string& user, const std::string& password,
                     const std::string& devId)
    : CAdapterDevBase(ip, port, user, password, devId) {}

COnvifDev::~COnvifDev() {}

void COnvifDev::switchOnvif() {
    ++m_continueFailCount;
    if (m_continueFailCount < 3) {
        KEP_LOGLINE_INFO("Onvif device switch onvif.", "need try again, current fail count is %u.",
                         m_continueFailCount);
        return;
    }
    m_continueFailCount = 0;
    if (m_bIsSupportH265.load()) {
        bool enable = !m_bIsEnableH265.load();
        m_bIsEnableH265.store(enable);
        KEP_LOGLINE_WARN("Onvif device switch onvif.", "onvif switch to %d.", enable ? 1 : 0);
    }
}
