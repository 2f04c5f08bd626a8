// A session logged on to a simulator started with the test's configuration.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "onvif_test_support.h"
#include "soapH.h"
#include "vuz_onvif_soap.h"

class OnvifSessionTest : public ::testing::Test {
protected:
    // Starts the simulator and logs a new session on with `password`; the
    // profile set-up of the log-on runs only when `setUp` is true.
    int LogOn(const std::string& config, const std::string& password = "admin", const std::string& user = "admin",
              bool setUp = false) {
        m_sim = std::make_unique<onvif_test::SimProcess>(config);
        m_dev = std::make_unique<onvif_test::TestOnvifDev>("127.0.0.1", static_cast<uint16_t>(m_sim->Port()));
        m_soap = std::make_unique<COnvifSoap>();
        m_soap->SetProfileSetUpOnLogOn(setUp);
        std::string stored = m_passwords.Store(password);
        return m_soap->Init(m_sim->DeviceUrl().c_str(), "127.0.0.1", static_cast<uint16_t>(m_sim->Port()), user.c_str(),
                            stored.c_str(), false, m_dev.get());
    }

    onvif_test::StoredPasswords m_passwords;
    std::unique_ptr<onvif_test::SimProcess> m_sim;
    std::unique_ptr<onvif_test::TestOnvifDev> m_dev;
    std::unique_ptr<COnvifSoap> m_soap;
};
