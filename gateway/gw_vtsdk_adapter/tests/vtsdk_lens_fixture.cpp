#include "vtsdk_lens_fixture.h"

#include <cstring>

#include "KepErrorCode.h"

extern "C" int CreateSDK(CAdapterSdkBase** pSdkBase);

namespace vtsdk_test {

void LensFixture::SetUp() {
    AdapterFixture::SetUp();
    if (HasFatalFailure()) return;
    CAdapterSdkBase* base = nullptr;
    ASSERT_EQ(0, CreateSDK(&base));
    m_sdk = static_cast<CVantorSDK*>(base);
    m_sdk->SetCommonMessageCallback(RecordMessage);
    m_sdk->SetAlarmMessageCallback(RecordAlarm);
    ASSERT_TRUE(m_sdk->Init(""));
}

void LensFixture::TearDown() {
    m_dev.reset();
    if (m_sim) m_sim->Stop();
    m_sim.reset();
    delete m_sdk;
    m_sdk = nullptr;
    AdapterFixture::TearDown();
}

void LensFixture::Connect(const vtsim::VtSimConfig& config) {
    m_sim.reset(new vtsim::VtSimDevice(config));
    std::string err;
    ASSERT_TRUE(m_sim->Start(err)) << err;
    MainDeviceInfo info;
    memset(&info, 0, sizeof(info));
    strncpy(info.szIP, "127.0.0.1", sizeof(info.szIP) - 1);
    info.nPort = m_sim->Port();
    strncpy(info.szUserName, "admin", sizeof(info.szUserName) - 1);
    strncpy(info.szPassword, Stored(m_devicePassword).c_str(), sizeof(info.szPassword) - 1);
    strncpy(info.szDevID, "34020000001320000001", sizeof(info.szDevID) - 1);
    strncpy(info.szConnectID, "34020000001320000001", sizeof(info.szConnectID) - 1);
    CAdapterDevBase* dev = nullptr;
    ASSERT_EQ(0, m_sdk->CreateDevice(info, dev));
    m_dev.reset(static_cast<CVantorDev*>(dev));
    int login = m_dev->Login();
    if (login == KEP_VUZ_DEV_LOGIN_ERROR) login = m_dev->Login();  // once more on a machine too busy to answer in time
    ASSERT_EQ(0, login);
    VUZ_DEVICE_ABILITY_INFO ability;
    ASSERT_EQ(0, m_dev->GetDeviceAbility(ability));  // learns the channel layout, as the gateway does first
}

std::unique_ptr<CVantorLens> LensFixture::Lens(short channel, const char* code) {
    CAdapterDevBase* parent = m_dev.get();
    CAdapterLensBase* lens = nullptr;
    EXPECT_EQ(0, m_dev->CreateLens(code, channel, parent, lens));
    return std::unique_ptr<CVantorLens>(static_cast<CVantorLens*>(lens));
}

}  // namespace vtsdk_test
