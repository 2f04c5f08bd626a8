#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <string>

#include "BPKeyConfig.h"
#include "logdbkey_env.h"

using logdbkey_test::KeyEnv;

namespace {

std::string decrypt(const std::string& text) {
    unsigned char out[CQELT::MAX_KEY_LEN + 1];
    memset(out, 0, sizeof(out));
    CQELT q;
    if (!q.getKey(reinterpret_cast<const unsigned char*>(text.c_str()), out)) return "<fail>";
    return reinterpret_cast<char*>(out);
}

TEST(KeyConfig, KeyToolRoundTripThroughLoaderAndQelt) {
    KeyEnv env;
    ASSERT_TRUE(env.ready);
    ASSERT_TRUE(env.writeKeys("ssl-secret", "net-secret", "sftp-secret", "db-secret"));
    std::string text = kep::test::readFile(env.config + "/key.xml");
    EXPECT_EQ(text.find("secret"), std::string::npos) << "key.xml holds only cipher text";

    BP::CLoadBPKeyConfig loader;
    ASSERT_EQ(loader.LoadConfigFile(env.config + "/key.xml"), 0);
    const BP::CBPKeyConfig& keys = loader.GetBPKeyConfig();
    EXPECT_EQ(decrypt(keys.GetSSLTcpServerKey()), "ssl-secret");
    EXPECT_EQ(decrypt(keys.GetZORVPKey()), "net-secret");
    EXPECT_EQ(decrypt(keys.GetSFTPKey()), "sftp-secret");
    EXPECT_EQ(decrypt(keys.GetDBConectionKey()), "db-secret");

    // Other entries of key.xml are kept when a key is replaced.
    std::string err;
    ASSERT_TRUE(keytool::SetKey(env.config, "Keys/Other", "other", err)) << err;
    ASSERT_TRUE(keytool::SetKey(env.config, "FW_NetKey", "net-2", err)) << err;
    ASSERT_EQ(loader.LoadConfigFile(env.config + "/key.xml"), 0);
    EXPECT_EQ(decrypt(loader.GetBPKeyConfig().GetZORVPKey()), "net-2");
    EXPECT_EQ(decrypt(loader.GetBPKeyConfig().GetSSLTcpServerKey()), "ssl-secret");
    std::string other;
    CQELT q;
    ASSERT_TRUE(q.getKeyFromxml(other, "Keys/Other"));
    EXPECT_EQ(decrypt(other), "other");
    EXPECT_FALSE(q.getKeyFromxml(other, "Keys/Missing"));
    EXPECT_FALSE(q.getKeyFromxml(other, nullptr));

    std::string report;
    EXPECT_TRUE(keytool::CheckConfig(env.config, report)) << report;
    EXPECT_EQ(report.find("secret"), std::string::npos);
}

TEST(KeyConfig, FailedLoadKeepsTheHeldKeys) {
    KeyEnv env;
    ASSERT_TRUE(env.ready);
    std::string good = env.seal("k");
    auto keyXml = [&](const std::string& ssl, const std::string& net, const char* sftp, const std::string& db) {
        std::string x = "<Keys><BP_SslKey>" + ssl + "</BP_SslKey><FW_NetKey>" + net + "</FW_NetKey>";
        if (sftp != nullptr) x += std::string("<BP_SftpKey>") + sftp + "</BP_SftpKey>";
        return x + "<BP_DBKey>" + db + "</BP_DBKey></Keys>";
    };
    std::string file = env.config + "/key.xml";
    kep::test::writeFile(file, keyXml("A", "B", "C", "D"));
    BP::CLoadBPKeyConfig loader;
    ASSERT_EQ(loader.LoadConfigFile(file), 0);

    struct Case {
        const char* name;
        std::string content;
    } cases[] = {
        {"no SFTP key", keyXml("X1", "X2", nullptr, "X4")},
        {"empty DB key", keyXml("X1", "X2", "X3", "")},
        {"not XML", "<Keys><BP_SslKey>"},
    };
    for (const Case& c : cases) {
        kep::test::writeFile(file, c.content);
        EXPECT_EQ(loader.LoadConfigFile(file), -1) << c.name;
        EXPECT_EQ(loader.GetBPKeyConfig().GetSSLTcpServerKey(), "A") << c.name;
        EXPECT_EQ(loader.GetBPKeyConfig().GetDBConectionKey(), "D") << c.name;
    }
    EXPECT_EQ(loader.LoadConfigFile(""), -1);
    EXPECT_EQ(loader.LoadConfigFile(env.config + "/none.xml"), -1);
}

TEST(KeyConfig, QeltWrapperEdges) {
    KeyEnv env;
    ASSERT_TRUE(env.ready);
    CQELT q;
    unsigned char out[CQELT::MAX_KEY_LEN + 1];
    memset(out, 0, sizeof(out));
    std::string text = env.seal("abc");
    EXPECT_FALSE(q.getKey(reinterpret_cast<const unsigned char*>(text.c_str()), nullptr));
    EXPECT_FALSE(q.getKey(nullptr, out));
    EXPECT_FALSE(q.DecryptKey(reinterpret_cast<const unsigned char*>(text.c_str()), 0, out));
    EXPECT_TRUE(q.DecryptKey(reinterpret_cast<const unsigned char*>(text.c_str()), 1, out));
    EXPECT_STREQ(reinterpret_cast<char*>(out), "abc");

    // 14 plain bytes seal to 48 bytes: 65 characters with the terminator.
    int len = 0;
    q.getEncryptKeyLen(14, &len);
    EXPECT_EQ(len, 65);

    unsigned char enc[128];
    EXPECT_FALSE(q.EncryptKey(reinterpret_cast<const unsigned char*>("0123456789abcd"), 14, enc, 64));
    ASSERT_TRUE(q.EncryptKey(reinterpret_cast<const unsigned char*>("0123456789abcd"), 14, enc, 65));
    EXPECT_EQ(strlen(reinterpret_cast<char*>(enc)), 64u);
    EXPECT_EQ(decrypt(reinterpret_cast<char*>(enc)), "0123456789abcd");
    EXPECT_FALSE(q.EncryptKey(reinterpret_cast<const unsigned char*>("x"), 0, enc, 128));

    // A value longer than a key never overruns the 33-byte buffer.
    std::string longText = env.seal(std::string(40, 'z'));
    unsigned char guard[CQELT::MAX_KEY_LEN + 1 + 8];
    memset(guard, 0x5a, sizeof(guard));
    EXPECT_FALSE(q.getKey(reinterpret_cast<const unsigned char*>(longText.c_str()), guard));
    for (size_t i = CQELT::MAX_KEY_LEN + 1; i < sizeof(guard); ++i) EXPECT_EQ(guard[i], 0x5a);

    // Altered cipher text is refused.
    std::string bad = text;
    bad[bad.size() / 2] = bad[bad.size() / 2] == 'Q' ? 'R' : 'Q';
    EXPECT_EQ(decrypt(bad), "<fail>");

    // The key tool refuses what the framework could not read back.
    std::string err;
    EXPECT_FALSE(keytool::SetKey(env.config, "BP_DBKey", std::string(33, 'k'), err));
    EXPECT_FALSE(keytool::SetKey(env.config, "BP_DBKey", "", err));
    EXPECT_FALSE(keytool::SetKey(env.config, "../etc", "v", err));
}

}  // namespace

namespace {

// The key tool program, when the build made it (beside this test program).
std::string keytoolProgram() {
    char path[4096] = {0};
    ssize_t n = readlink("/proc/self/exe", path, sizeof(path) - 1);
    if (n <= 0) return "";
    std::string exe(path, static_cast<size_t>(n));
    std::string tool = exe.substr(0, exe.rfind('/')) + "/kep_keytool";
    return access(tool.c_str(), X_OK) == 0 ? tool : "";
}

TEST(KeyToolProgram, WritesKeysAndDatabasePasswordThatTheFrameworkReads) {
    std::string tool = keytoolProgram();
    if (tool.empty()) KEP_TEST_SKIP("kep_keytool is not built");
    KeyEnv env;
    ASSERT_TRUE(env.ready);
    std::string valueFile = env.root.path() + "/value";
    kep::test::writeFile(valueFile, "db-pass\n");
    kep::test::writeFile(env.config + "/db.xml",
                         "<database><type>pgsql</type><name>kep</name><user>kep</user><password>x</password>"
                         "<iv>x</iv><ip>127.0.0.1</ip><port>5432</port></database>");
    std::string out;
    for (const char* key : {"BP_SslKey", "FW_NetKey", "BP_SftpKey", "BP_DBKey"}) {
        ASSERT_EQ(
            kep::test::runCommand({tool, "--config", env.config, "set-key", key, "--value-file", valueFile}, &out), 0)
            << out;
    }
    ASSERT_EQ(kep::test::runCommand(
                  {tool, "--config", env.config, "set-db-password", "database", "--value-file", valueFile}, &out),
              0)
        << out;
    ASSERT_EQ(kep::test::runCommand({tool, "--config", env.config, "check"}, &out), 0) << out;
    EXPECT_EQ(out.find("db-pass"), std::string::npos);

    BP::CLoadBPKeyConfig keys;
    ASSERT_EQ(keys.LoadConfigFile(env.config + "/key.xml"), 0);
    EXPECT_EQ(decrypt(keys.GetBPKeyConfig().GetDBConectionKey()), "db-pass");
    std::string dbXml = kep::test::readFile(env.config + "/db.xml");
    EXPECT_EQ(dbXml.find("db-pass"), std::string::npos);
    size_t a = dbXml.find("<password>") + 10;
    EXPECT_EQ(decrypt(dbXml.substr(a, dbXml.find("</password>") - a)), "db-pass");

    kep::test::writeFile(valueFile, std::string(40, 'k') + "\n");
    EXPECT_NE(
        kep::test::runCommand({tool, "--config", env.config, "set-key", "BP_DBKey", "--value-file", valueFile}, &out),
        0);
    EXPECT_NE(kep::test::runCommand({tool, "bogus"}, &out), 0);
}

}  // namespace
