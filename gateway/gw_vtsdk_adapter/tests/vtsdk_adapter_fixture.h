// The adapter's test environment: a node root with a key store, a unit home
// whose config/ holds the device SDK's TLS files, the TLS key password sealed
// in the gateway configuration, and recorders for the gateway callbacks.
#pragma once

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

#include "AdapterSdkBase.h"
#include "VtSimDevice.h"
#include "VtTestPki.h"
#include "kep_test_util.h"

namespace vtsdk_test {

struct Recorded {
    std::mutex mutex;
    std::vector<ADAPTER_COMMON_MESSAGE> messages;
    std::vector<KEP_ALARM_REPORT> alarms;
};
Recorded& Seen();
void RecordMessage(ADAPTER_COMMON_MESSAGE& msg);
void RecordAlarm(KEP_ALARM_REPORT& report);

class AdapterFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // The stored (encrypted) form of a device password.
    std::string Stored(const std::string& plain);
    // A TLS device with the test password.
    vtsim::VtSimConfig Device();
    size_t MessagesOfType(int type);

    kep::test::ScopedSystemRoot m_root;
    std::string m_home;
    vttest::VtTestPki m_pki;
    const std::string m_devicePassword = "Dev1ce-pass";
};

}  // namespace vtsdk_test
