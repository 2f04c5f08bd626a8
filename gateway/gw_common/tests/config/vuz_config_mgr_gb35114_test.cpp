// GB 35114 server settings: connection keys decrypted with the node's key
// files and handed to the crypto module.
#include <gtest/gtest.h>

#include <ace/Message_Block.h>

#include <string>

#include "VuzConfigCenter.h"
#include "config_test_util.h"
#include "gb35114_module.h"
#include "osscipher.h"
#include "zorv_msg_body.h"

using gwcfg_test::ConfigHome;

namespace {

class MediatorSpy : public IVuzConfigServices {
public:
    bool InstallPlugin(int) override { return false; }
    int SetSDKLogSwitch(int, unsigned int) override { return 1; }
    int SetSipStackLogSwitch(int, unsigned int) override { return 1; }
    int SendRebootPluginMsg() override { return 1; }
    int GetMediatorInitRes(const VUZ_35114_CONFIG_INFO& info) override {
        ++calls;
        last = info;
        return 0;
    }
    int calls = 0;
    VUZ_35114_CONFIG_INFO last;
};

class Gb35114Settings : public ConfigHome {
protected:
    void SetUp() override {
        ConfigHome::SetUp();
        clearConnectionInfo();
        m_mgr->SetServices(&m_spy);
        m_root.writeFile("/home/kep_common/cloudconfig.xml", "<CloudConfig><RunMode>2</RunMode></CloudConfig>");
        m_mgr->LoadCloudConf();
        kep::test::makeDirs(m_root.path() + "/opt/kvoedge/cert");
        ASSERT_EQ(RTN_OK, ossCipherCreateKeyFiles(Root().c_str(), Work().c_str()));
    }
    void TearDown() override {
        m_root.writeFile("/home/kep_common/cloudconfig.xml", "<CloudConfig><RunMode>0</RunMode></CloudConfig>");
        m_mgr->LoadCloudConf();
        clearConnectionInfo();
        ConfigHome::TearDown();
    }
    std::string Root() { return m_root.path() + "/opt/kvoedge/cert/root.key"; }
    std::string Work() { return m_root.path() + "/opt/kvoedge/cert/common_shared.key"; }
    std::string Seal(const char* plain) {
        OSS_CIPHER_CTX* ctx = nullptr;
        EXPECT_EQ(RTN_OK, ossCipherInitFromFile(&ctx, Root().c_str(), Work().c_str()));
        char out[4096] = {0};
        EXPECT_EQ(RTN_OK, ossEncrypt(ctx, plain, out, sizeof(out)));
        ossCipherContextCleanup(ctx);
        return out;
    }
    int Apply(const std::string& json) {
        BP::CZorvMsgBody body(0x0AD4, 1, "trans", 0, 0, ZORV_TAG_JSON_CONTENT);
        body.SetValue(json.c_str(), static_cast<uint32_t>(json.size()));
        ACE_Message_Block* block = new ACE_Message_Block(static_cast<size_t>(0));
        EXPECT_EQ(0u, body.encode(block));
        const int result = m_mgr->Set35114ChangeFromFrame(block);
        block->release();
        return result;
    }
    std::string Item(const char* name) {
        char out[2048] = {0};
        return getConnectionInfoItem(name, out, sizeof(out)) == 0 ? std::string(out) : std::string("<none>");
    }
    MediatorSpy m_spy;
};

}  // namespace

TEST_F(Gb35114Settings, KeysAreDecryptedForTheModuleAndKeptSealedForTheMediator) {
    const std::string kms = Seal("KmsKey0123456789KmsKey0123456789");
    const std::string json = R"({"CAIp":"10.0.0.1","CAPort":"8443","CACert":"-----BEGIN-----","kmsIp":"10.0.0.2",)"
                             R"("kmsPort":"9000","kmsConnkey":")" +
                             kms + R"(","caIp":"ignored","KmsIp":"ignored"})";
    ASSERT_EQ(0, Apply(json));
    EXPECT_EQ("KmsKey0123456789KmsKey0123456789", Item("KmsConnKey"));
    EXPECT_EQ("10.0.0.1", Item("CaIp"));
    EXPECT_EQ("10.0.0.2", Item("KmsIp")) << "the mixed-case member names are the ones read";
    EXPECT_EQ("", Item("HsmConnKey"));
    EXPECT_EQ("", Item("SvsIp"));
    ASSERT_EQ(1, m_spy.calls);
    EXPECT_EQ(kms, m_spy.last.strKmsConnkey) << "the mediator gets the cipher text";
    EXPECT_EQ(std::string::npos, Item("KmsConnKey").find(kms));
}

TEST_F(Gb35114Settings, AKeyThatDoesNotDecryptChangesNothing) {
    const std::string json =
        R"({"kmsConnkey":")" + Seal("good") + R"(","hsmConnKey":"AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA"})";
    EXPECT_EQ(KEP_DATA_DECRYPT_ERROR, Apply(json));
    EXPECT_EQ(0, m_spy.calls);
    EXPECT_EQ("<none>", Item("KmsIp")) << "the module was not called";

    EXPECT_EQ(0, Apply(R"({"CAIp":"10.0.0.1"})")) << "no keys: nothing to decrypt";
    EXPECT_EQ("", Item("KmsConnKey"));
    EXPECT_EQ(1, Apply("")) << "an empty body";
    EXPECT_EQ(1, Apply("[1,2]"));
    EXPECT_EQ(1, m_mgr->Set35114ChangeFromFrame(nullptr));
}

TEST_F(Gb35114Settings, TheBoxModeHasNoKeyFiles) {
    m_root.writeFile("/home/kep_common/cloudconfig.xml", "<CloudConfig><RunMode>0</RunMode></CloudConfig>");
    m_mgr->LoadCloudConf();
    EXPECT_EQ(KEP_DATA_DECRYPT_ERROR, Apply(R"({"kmsConnkey":")" + Seal("k") + "\"}"));
}

TEST_F(Gb35114Settings, CipherTextsHaveAnUpperBound) {
    char plain[1024] = {0};
    const std::string atLimit(32767, 'A');
    const std::string overLimit(32768, 'A');
    EXPECT_EQ(1, m_mgr->DecryptConnKey(Root().c_str(), Work().c_str(), overLimit.c_str(), plain));
    EXPECT_EQ(RTN_ERR_DECODE, m_mgr->DecryptConnKey(Root().c_str(), Work().c_str(), atLimit.c_str(), plain))
        << "taken, but it is no cipher text";
    EXPECT_EQ(1, m_mgr->DecryptConnKey(Root().c_str(), Work().c_str(), "", plain));
    EXPECT_EQ(RTN_ERR_INIT_NO_FILE, m_mgr->DecryptConnKey("", "", "abc", plain));
    ASSERT_EQ(0, m_mgr->DecryptConnKey(Root().c_str(), Work().c_str(), Seal("plain key").c_str(), plain));
    EXPECT_STREQ("plain key", plain);
}
