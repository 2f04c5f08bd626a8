// COnvifDev: the adapter's object for one ONVIF device. This holds the part
// the SOAP session reports through (H.265 support and use, the failure count
// of profile initialisation, whether discovery found the service address);
// the gateway-facing slots of CAdapterDevBase come with the device's
// application object and stay abstract here.
//
// Threads: the flags are atomics, safe from any thread; switchOnvif and
// resetFailCount run on the thread that logs the device on.
#pragma once

#include <atomic>
#include <string>

#include "AdapterDevBase.h"

class COnvifDev : public CAdapterDevBase {
public:
    COnvifDev(const std::string& ip, const uint16_t& port, const std::string& user, const std::string& password,
              const std::string& devId);
    ~COnvifDev() override;

    // True when the device supports H.265 and its use is switched on.
    bool GetIsUsingH265() const { return m_bIsSupportH265.load() && m_bIsEnableH265.load(); }
    void SetIsSupportH265(bool support) { m_bIsSupportH265.store(support); }
    bool GetIsSupportH265() const { return m_bIsSupportH265.load(); }
    void SetIsEnableH265(bool enable) { m_bIsEnableH265.store(enable); }
    void SetIsGetDevServiceAddr(bool found) { m_bIsGetDevServiceAddr.store(found); }
    bool IsGetDevServiceAddr() override { return m_bIsGetDevServiceAddr.load(); }

    // Sets the count of consecutive failed profile initialisations to 0.
    void resetFailCount() { m_continueFailCount = 0; }
    // Counts a failed profile initialisation; the third in a row resets the
    // count and, on an H.265 device, toggles the use of H.265.
    void switchOnvif();
    unsigned int GetContinueFailCount() const { return m_continueFailCount; }

private:
    std::atomic<bool> m_bIsSupportH265{false};
    std::atomic<bool> m_bIsEnableH265{true};
    std::atomic<bool> m_bIsGetDevServiceAddr{false};
    unsigned int m_continueFailCount = 0;  // log-on thread only
};
