// The storage service's identity and capacity settings from MU.conf.
#include "GeConfig.h"
#include "StoreService.h"
#include "kep_test_util.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class StoreServiceConfigTest : public ::testing::Test {
protected:
    // A complete configuration with one key replaced (or removed when value is null).
    int Load(const std::string& key, const char* value) {
        std::string text =
            "[KEP_MU]\nName=mu\nLocalIp=127.0.0.1\nID=MU#1\nLocalPort=9904\nMaxLens=512\nMaxPreLimit=16\n"
            "MaxPuUploadLimit=16\nMaxReservedLens=64\nMaxRealVideoLens=100\n[MU_MEDIA]\nMsgThreads=4\n";
        const size_t at = text.find("\n" + key + "=");
        if (at != std::string::npos) {
            const size_t eol = text.find('\n', at + 1);
            text.replace(at + 1, eol - at, value != nullptr ? key + "=" + value + "\n" : std::string());
        }
        kep::test::writeFile(m_file, text);
        EXPECT_EQ(0, CGE_Config::instance()->load(m_file.c_str()));
        bool flag = false;
        return CStore_Service::instance()->init_configure(flag);
    }
    kep::test::ScopedSystemRoot m_root;
    kep::test::TempDir m_dir{"mu-svc"};
    std::string m_file = m_dir.file("MU.conf");
};

TEST_F(StoreServiceConfigTest, ReadsIdentityAndCapacitiesWithTheirFallbacks) {
    CStore_Service* s = CStore_Service::instance();
    ASSERT_EQ(0, Load("MsgThreads", "4"));
    EXPECT_STREQ("MU#1", s->get_self_id());
    EXPECT_EQ(9904, s->signal_listen_port());
    EXPECT_EQ(4, s->get_max_msg_threads());
    EXPECT_EQ(512u, s->get_max_lens());
    EXPECT_EQ(64u, s->get_max_reserved_lens());
    EXPECT_EQ(100, s->get_max_real_video_lens());

    struct Case {
        const char* key;
        const char* value;
        int result;
    };
    const Case fallbacks[] = {{"LocalPort", "0", 0},          {"LocalPort", "65536", 0}, {"MsgThreads", "1", 0},
                              {"MsgThreads", "x", 0},         {"MaxLens", "5000", 0},    {"MaxReservedLens", "129", 0},
                              {"MaxRealVideoLens", "1401", 0}};
    for (const Case& c : fallbacks) EXPECT_EQ(c.result, Load(c.key, c.value)) << c.key << "=" << c.value;
    EXPECT_EQ(128, s->get_max_real_video_lens());
    ASSERT_EQ(0, Load("LocalPort", "65536"));
    EXPECT_EQ(9904, s->signal_listen_port());
    ASSERT_EQ(0, Load("LocalPort", "0"));
    EXPECT_EQ(0, s->signal_listen_port());
    ASSERT_EQ(0, Load("MsgThreads", "1"));
    EXPECT_EQ(24, s->get_max_msg_threads());
    ASSERT_EQ(0, Load("MaxLens", "0"));
    EXPECT_EQ(2048u, s->get_max_lens());
}

TEST_F(StoreServiceConfigTest, MissingOrWrongIdentityFailsTheStart) {
    EXPECT_EQ(-1, Load("LocalPort", nullptr));
    EXPECT_EQ(-1, Load("ID", "mu#1"));
    EXPECT_EQ(0, Load("ID", "MU#"));
    EXPECT_EQ(0, Load("LocalIp", std::string(31, '1').c_str()));
    EXPECT_EQ(-1, Load("LocalIp", std::string(32, '1').c_str()));
    EXPECT_EQ(-1, Load("MaxLens", nullptr));
}

}  // namespace
