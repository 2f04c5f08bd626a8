#include "vtsdk_adapter_fixture.h"

#include <cstring>

#include "BPDirectory.h"
#include "BPKeyConfig.h"
#include "VuzConfigMgr.h"
#include "VuzSecurityMgr.h"
#include "kep_syspath.h"
#include "qelt.h"

namespace vtsdk_test {

Recorded& Seen() {
    static Recorded* r = new Recorded();
    return *r;
}

void RecordMessage(ADAPTER_COMMON_MESSAGE& msg) {
    std::lock_guard<std::mutex> lock(Seen().mutex);
    Seen().messages.push_back(msg);
}

void RecordAlarm(KEP_ALARM_REPORT& report) {
    std::lock_guard<std::mutex> lock(Seen().mutex);
    Seen().alarms.push_back(report);
}

void AdapterFixture::SetUp() {
    kep::test::makeDirs(m_root.path() + "/home/lib");
    std::string ks = VESK::SystemPath(QELT_KEYSTORE_FILE);
    std::string bk = VESK::SystemPath(QELT_KEYSTORE_BACKUP_FILE);
    ASSERT_EQ(VLOX_OK, KEP_QELT_InitDefault(ks.c_str(), bk.c_str()));
    m_home = m_root.path() + "/home/vuz";
    kep::test::makeDirs(m_home + "/config/cert");
    kep::test::makeDirs(m_home + "/log");
    set_home_directory(m_home);
    std::string err;
    ASSERT_TRUE(vttest::MakeVtTestPki(m_root.path() + "/pki", m_pki, err)) << err;
    kep::test::writeFile(m_home + "/config/cert/cacert.pem", kep::test::readFile(m_pki.caCert));
    kep::test::writeFile(m_home + "/config/cert/cert.pem", kep::test::readFile(m_pki.clientCert));
    kep::test::writeFile(m_home + "/config/cert/key.pem", kep::test::readFile(m_pki.clientKey));
    unsigned char sealed[512] = {0};
    ASSERT_TRUE(CQELT().EncryptKey(reinterpret_cast<const unsigned char*>(m_pki.keyPassword.c_str()),
                                   static_cast<int>(m_pki.keyPassword.size()), sealed, sizeof(sealed)));
    VuzConfigMgr()->SetConfValue("VT_INIT_TLS_KEYPWD", reinterpret_cast<char*>(sealed));
    ASSERT_TRUE(CSecurityMgr::Instance().IsInitialised());
}

void AdapterFixture::TearDown() { set_home_directory(""); }

std::string AdapterFixture::Stored(const std::string& plain) {
    char out[512] = {0};
    EXPECT_EQ(0, CSecurityMgr::Instance().EncryptString(plain.c_str(), out, sizeof(out)));
    return out;
}

vtsim::VtSimConfig AdapterFixture::Device() {
    vtsim::VtSimConfig c;
    c.certFile = m_pki.deviceCert;
    c.keyFile = m_pki.deviceKey;
    c.password = m_devicePassword;
    return c;
}

size_t AdapterFixture::MessagesOfType(int type) {
    std::lock_guard<std::mutex> lock(Seen().mutex);
    size_t n = 0;
    for (auto& m : Seen().messages) n += m.ExceptionType == type ? 1 : 0;
    return n;
}

}  // namespace vtsdk_test
