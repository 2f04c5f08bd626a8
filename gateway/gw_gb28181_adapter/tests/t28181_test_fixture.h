// A started adapter (SIP stack on a loopback port the system picked) with one
// GB/T 28181 device filed, whose registration password is stored encrypted.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "BPDirectory.h"
#include "SipStack/SipStackAgentClient.h"
#include "SipStack/SipStackAgentMgr.h"
#include "VuzConfigMgr.h"
#include "VuzSecurityMgr.h"
#include "kep_test_util.h"
#include "vuz_t28181_dev.h"
#include "vuz_t28181_sdk.h"

class T28181AdapterTest : public ::testing::Test {
public:
    static constexpr const char* kDevice = "34020000001320000001";
    static constexpr const char* kPassword = "12345678";

protected:
    void SetUp() override {
        kep::test::makeDirs(m_root.path() + "/home/lib");
        kep::test::makeDirs(m_home.path() + "/config");
        set_home_directory(m_home.path());
        CVuzConfigMgr* cfg = CVuzConfigMgr::Instance();
        cfg->SetConfValue("VUZ_SIP_SERVER_ID", "34020000002000000001");
        cfg->SetConfValue("VUZ_SIP_SERVER_PORT", "0");
        cfg->SetConfValue("VUZ_MESSAGE_IP", "127.0.0.1");
        PrepareConfig();
        CAdapterSdkBase* base = nullptr;
        ASSERT_EQ(0, CreateSDK(&base));
        m_sdk = CT28181SDK::Instance();
        ASSERT_TRUE(m_sdk->Init("127.0.0.1"));
        ASSERT_NE(nullptr, KepVesk::SipStack::GetAgentClient());
        m_port = KepVesk::SipStack::GetAgentClient()->GetLocalPort();
        MainDeviceInfo info;
        std::memset(&info, 0, sizeof(info));
        std::strcpy(info.szIP, "127.0.0.1");
        std::strcpy(info.szDevID, "MAINDEV001");
        std::strcpy(info.szConnectID, kDevice);
        info.nPort = 5060;
        char stored[129] = {0};
        ASSERT_EQ(0, CSecurityMgr::Instance().EncryptString(kPassword, stored, sizeof(stored)));
        std::strcpy(info.szRegPassword, stored);
        CAdapterDevBase* dev = nullptr;
        ASSERT_EQ(0, m_sdk->CreateDevice(info, dev));
        m_dev = dynamic_cast<CT28181Dev*>(dev);
        ASSERT_NE(nullptr, m_dev);
    }
    // Runs before the adapter starts: configuration files of the test.
    virtual void PrepareConfig() {}
    std::string ConfigDir() const { return m_home.path() + "/config"; }

    void TearDown() override {
        // The SDK object first: its worker may still be finishing a request
        // of the device after the answer went out.
        delete CT28181SDK::Instance();
        delete m_dev;
        CVuzConfigMgr::Instance()->ClearConfValues();
    }

    kep::test::ScopedSystemRoot m_root;
    kep::test::TempDir m_home{"gbhome"};
    CT28181SDK* m_sdk = nullptr;
    CT28181Dev* m_dev = nullptr;
    uint16_t m_port = 0;
};
