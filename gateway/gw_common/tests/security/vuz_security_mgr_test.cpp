// Stored strings, exchanged-key fields, QELT sealing and the key-store watch.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "BPOSTime.h"
#include "KepErrorCode.h"
#include "VuzSecurityMgr.h"
#include "kep_syspath.h"
#include "kep_process_test_util.h"
#include "kep_test_util.h"
#include "qelt.h"

namespace {

std::string Encrypt(const std::string& plain, int size = 256) {
    char out[512] = {0};
    EXPECT_EQ(0, CSecurityMgr::Instance().EncryptString(plain.c_str(), out, size));
    return out;
}

}  // namespace

// Runs first in its process: the manager is not initialised yet. Without the
// key-store folder it initialises at once (tried once, not on every call);
// only the watch waits for the folder and is added by a later sweep.
TEST(SecurityMgr, InitialisationDoesNotWaitForTheKeyStoreFolder) {
    kep::test::ScopedSystemRoot root;
    char out[256] = {0};
    EXPECT_EQ(0, CSecurityMgr::Instance().EncryptString("secret", out, sizeof(out)));
    EXPECT_TRUE(CSecurityMgr::Instance().IsInitialised());
    kep::test::makeDirs(root.path() + "/home/lib");
    CSecurityMgr::Instance().SetLastSweepTime(static_cast<time_t>(BP::OSTime::Time()) - 600);
    CSecurityMgr::Instance().SecurityMgrExchangeKey();
    const unsigned int before = CSecurityMgr::KeyStoreChanges();
    root.writeFile(KSF_FILE, "written");
    EXPECT_TRUE(kep::test::Eventually([&]() { return CSecurityMgr::KeyStoreChanges() > before; }, 5))
        << "the sweep added the watch once the folder existed";
}

class StoredStrings : public ::testing::Test {
protected:
    void SetUp() override {
        kep::test::makeDirs(m_root.path() + "/home/lib");
        ASSERT_TRUE(CSecurityMgr::Instance().IsInitialised());
    }
    kep::test::ScopedSystemRoot m_root;
};

TEST_F(StoredStrings, RoundTripAndLengths) {
    struct Case {
        std::string plain;
        size_t length;
    };
    const Case cases[] = {{"a", 50},
                          {std::string(16, 'p'), 50},
                          {std::string(17, 'p'), 70},
                          {std::string(32, 'p'), 70},
                          {"pass word!", 50}};
    for (const Case& c : cases) {
        const std::string stored = Encrypt(c.plain);
        EXPECT_EQ(c.length, stored.size()) << c.plain;
        EXPECT_NE(std::string::npos, stored.find("$#"));
        // A short text can occur in the random cipher text by chance.
        EXPECT_TRUE(c.plain.size() < 8 || stored.find(c.plain) == std::string::npos) << c.plain;
        char plain[256] = {0};
        ASSERT_EQ(0, CSecurityMgr::Instance().DecryptString(stored.c_str(), plain, sizeof(plain)));
        EXPECT_EQ(c.plain, plain);
    }
    EXPECT_NE(Encrypt("same"), Encrypt("same")) << "a new salt each time";
}

TEST_F(StoredStrings, EmptyNullAndMalformedInputs) {
    CSecurityMgr& mgr = CSecurityMgr::Instance();
    char out[256] = "untouched";
    EXPECT_EQ(0, mgr.EncryptString("", out, sizeof(out)));
    EXPECT_STREQ("untouched", out);
    EXPECT_EQ(0, mgr.DecryptString("", out, sizeof(out)));
    EXPECT_STREQ("untouched", out);
    EXPECT_EQ(KEP_NULL_POINTER, mgr.EncryptString(nullptr, out, sizeof(out)));
    EXPECT_EQ(KEP_NULL_POINTER, mgr.DecryptString(nullptr, out, sizeof(out)));
    EXPECT_EQ(KEP_NULL_POINTER, mgr.DecryptString("no delimiter", out, sizeof(out)));
    const std::string longCipher = std::string(256, 'A') + "$#AAAAAAAAAAAAAAAAAAAAAA==";
    EXPECT_EQ(KEP_NULL_POINTER, mgr.DecryptString(longCipher.c_str(), out, sizeof(out)));
    EXPECT_EQ(1, mgr.DecryptString("AAAA$#!!!!", out, sizeof(out))) << "a salt that is not Base64";
    std::string tampered = Encrypt("secret");
    tampered[0] = tampered[0] == 'A' ? 'B' : 'A';
    tampered.erase(4, 4);
    EXPECT_EQ(1, mgr.DecryptString(tampered.c_str(), out, sizeof(out)));

    char small[40] = {0};
    EXPECT_EQ(1, mgr.EncryptString("secret", small, sizeof(small))) << "a stored string that does not fit";
    EXPECT_STREQ("", small) << "no cut stored string is left";
}

TEST_F(StoredStrings, ExchangedKeyFieldsNeedAKey) {
    CSecurityMgr& mgr = CSecurityMgr::Instance();
    char out[256] = {0};
    int length = sizeof(out);
    EXPECT_EQ(0, mgr.HandleSecurity("", out, length, 0, "t1"));
    EXPECT_EQ(0, length);
    length = sizeof(out);
    EXPECT_EQ(1, mgr.HandleSecurity(nullptr, out, length, 0, "t1"));
    EXPECT_EQ(KEP_VUZ_DECRYPT_SECURITY_ERROR, mgr.HandleSecurity("abcd", out, length, 0, "no-such-transaction"));
    std::string cipher;
    EXPECT_EQ(KEP_VUZ_DECRYPT_SECURITY_ERROR, mgr.EncryptForExternal("no-such-transaction", "abc", 3, cipher));
    EXPECT_EQ(1, mgr.EncryptForExternal("t1", "abc", 0, cipher));
}

TEST_F(StoredStrings, TheExchangedKeySweepRunsEvery600Seconds) {
    CSecurityMgr& mgr = CSecurityMgr::Instance();
    const time_t now = static_cast<time_t>(BP::OSTime::Time());
    mgr.SetLastSweepTime(now - 599);
    mgr.SecurityMgrExchangeKey();
    EXPECT_EQ(now - 599, mgr.GetLastSweepTime());
    mgr.SetLastSweepTime(now - 600);
    mgr.SecurityMgrExchangeKey();
    EXPECT_GE(mgr.GetLastSweepTime(), now);
}

TEST_F(StoredStrings, QeltSealsAndOpens) {
    VloxFinalizeEx();
    ASSERT_EQ(VLOX_OK, KEP_QELT_InitDefault(VESK::SystemPath(QELT_KEYSTORE_FILE).c_str(),
                                            VESK::SystemPath(QELT_KEYSTORE_BACKUP_FILE).c_str()));
    CSecurityMgr& mgr = CSecurityMgr::Instance();
    std::string sealed;
    ASSERT_EQ(0, mgr.QELTEncryptString("device-pw", 9, sealed));
    EXPECT_EQ(std::string::npos, sealed.find("device-pw"));
    char plain[64] = {0};
    ASSERT_EQ(0, mgr.QELTDecryptString(sealed, plain, sizeof(plain)));
    EXPECT_STREQ("device-pw", plain);
    EXPECT_EQ(2, mgr.QELTDecryptString(sealed, plain, 9)) << "no room for the terminator";
    EXPECT_EQ(2, mgr.QELTDecryptString("", plain, sizeof(plain)));
    EXPECT_EQ(2, mgr.QELTEncryptString("x", 0, sealed));
    EXPECT_EQ(1, mgr.QELTDecryptString("not sealed", plain, sizeof(plain)));
    const std::string big(300, 'b');
    ASSERT_EQ(0, mgr.QELTEncryptString(big.c_str(), big.size(), sealed));
    char bigPlain[400] = {0};
    ASSERT_EQ(0, mgr.QELTDecryptString(sealed, bigPlain, sizeof(bigPlain))) << "longer than 256 characters";
    EXPECT_EQ(big, bigPlain);
    EXPECT_EQ(1, HandleKSFEventCallBack());
    VloxFinalizeEx();
}

TEST_F(StoredStrings, AChangedKeyStoreResetsTheKeyManagement) {
    const unsigned int before = CSecurityMgr::KeyStoreChanges();
    m_root.writeFile(KSF_FILE, "changed");
    EXPECT_TRUE(kep::test::Eventually([&]() { return CSecurityMgr::KeyStoreChanges() > before; }, 5))
        << "the watch on the key store called back";
}
