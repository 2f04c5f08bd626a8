#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "AES.h"
#include "BPKeyConfig.h"
#include "BPLogConfig.h"
#include "ConfigAlarm.h"
#include "logdbkey_env.h"

namespace {

struct Alarm {
    int code;
    std::string item, value, def;
};
std::vector<Alarm> g_alarms;
void captureAlarm(int code, const char*, const char* item, const char* value, const char* def) {
    g_alarms.push_back({code, item, value, def});
}

const char kBase[] =
    "<Log>\n"
    " <LogBasePath>logs/</LogBasePath>\n"
    " <ModuleType>SCU</ModuleType>\n"
    " <NodeCode>node1</NodeCode>\n"
    " <LogBufferEnable>True</LogBufferEnable>\n"
    " <IsBufferDebugLog>False</IsBufferDebugLog>\n"
    " <BufferNumber>200</BufferNumber>\n"
    " <RunLog><LogLevel>WARNING</LogLevel><FileSize>20</FileSize><FileNumber>5</FileNumber></RunLog>\n"
    " <DebugLog><DebugLogSwitch>True</DebugLogSwitch></DebugLog>\n"
    " <OperationLog><OperationLogSwitch>True</OperationLogSwitch></OperationLog>\n"
    " <SecurityLog><SecurityLogSwitch>False</SecurityLogSwitch></SecurityLog>\n"
    " <SftpServerInfo><WorkSpace>upload/logs</WorkSpace><ServerAddr>10.0.0.9</ServerAddr>"
    "<ServerPort>2022</ServerPort><Username>up</Username><Password>CIPHER</Password><Iv>IVTEXT</Iv>"
    "</SftpServerInfo>\n"
    "</Log>\n";

class LogConfigTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_alarms.clear();
        CConfigAlarm::Instance().SetConfigCallBack(&captureAlarm);
    }
    void TearDown() override { CConfigAlarm::Instance().SetConfigCallBack(&ConfigCallBack); }

    bool read(const std::string& xml, FW_LOG_CONF& conf) {
        std::string file = dir.file("log.xml");
        kep::test::writeFile(file, xml);
        return read_log_config(file.c_str(), &conf);
    }
    static std::string replace(std::string s, const std::string& from, const std::string& to) {
        size_t p = s.find(from);
        EXPECT_NE(p, std::string::npos) << from;
        if (p != std::string::npos) s.replace(p, from.size(), to);
        return s;
    }
    kep::test::TempDir dir{"logcfg"};
};

TEST_F(LogConfigTest, ReadsEveryField) {
    FW_LOG_CONF c;
    ASSERT_TRUE(read(kBase, c));
    EXPECT_TRUE(g_alarms.empty());
    EXPECT_STREQ(c.Path, "logs/");
    EXPECT_STREQ(c.ModuleType, "SCU");
    EXPECT_STREQ(c.NodeCode, "node1");
    EXPECT_TRUE(c.LogBufferEnable);
    EXPECT_FALSE(c.IsBufferDebugLog);
    EXPECT_EQ(+c.BufferNumber, 200);
    EXPECT_EQ(+c.LogInfo[TYPE_RUN].Level, 4);
    EXPECT_EQ(+c.LogInfo[TYPE_RUN].Size, 20UL * 1048576);
    EXPECT_EQ(+c.LogInfo[TYPE_RUN].Number, 5u);
    EXPECT_EQ(+c.LogInfo[TYPE_SEC].Size, 10485760UL);
    EXPECT_EQ(+c.LogInfo[TYPE_SEC].Number, 1u);
    EXPECT_TRUE(c.BackupToDebugLog);
    EXPECT_EQ(+c.LogInfo[TYPE_DBG].Level, 7);
    EXPECT_TRUE(c.NeedOperationLog && c.NeedSecurityLog);
    EXPECT_TRUE(c.BackupOperationLog);
    EXPECT_FALSE(c.BackupSecurityLog);
    EXPECT_STREQ(c.SftpInfo.szWorkSpace, "upload/logs");
    EXPECT_STREQ(c.SftpInfo.szRemoteAddr, "10.0.0.9");
    EXPECT_EQ(+c.SftpInfo.usPort, 2022);
    EXPECT_STREQ(c.SftpInfo.szPassword, "CIPHER");
    EXPECT_STREQ(c.SftpInfo.szIvSalt, "IVTEXT");
}

TEST_F(LogConfigTest, DefaultsAndAlarmsForMissingOrBadValues) {
    struct Case {
        const char* name;
        std::string from, to;
        std::function<void(const FW_LOG_CONF&)> check;
        std::vector<Alarm> alarms;
    } cases[] = {
        {"file size 5",
         "<FileSize>20<",
         "<FileSize>5<",
         [](const FW_LOG_CONF& c) { EXPECT_EQ(+c.LogInfo[TYPE_RUN].Size, 10485760UL); },
         {}},
        {"file size 64",
         "<FileSize>20<",
         "<FileSize>64<",
         [](const FW_LOG_CONF& c) { EXPECT_EQ(+c.LogInfo[TYPE_RUN].Size, 31457280UL); },
         {}},
        {"file size abc",
         "<FileSize>20<",
         "<FileSize>abc<",
         [](const FW_LOG_CONF& c) { EXPECT_EQ(+c.LogInfo[TYPE_RUN].Size, 10485760UL); },
         {}},
        {"file size huge",
         "<FileSize>20<",
         "<FileSize>99999999999999999999<",
         [](const FW_LOG_CONF& c) { EXPECT_EQ(+c.LogInfo[TYPE_RUN].Size, 31457280UL); },
         {}},
        {"file number 0",
         "<FileNumber>5<",
         "<FileNumber>0<",
         [](const FW_LOG_CONF& c) { EXPECT_EQ(+c.LogInfo[TYPE_RUN].Number, 1u); },
         {}},
        {"file number 25",
         "<FileNumber>5<",
         "<FileNumber>25<",
         [](const FW_LOG_CONF& c) { EXPECT_EQ(+c.LogInfo[TYPE_RUN].Number, 10u); },
         {}},
        {"buffer number 50",
         "<BufferNumber>200<",
         "<BufferNumber>50<",
         [](const FW_LOG_CONF& c) { EXPECT_EQ(+c.BufferNumber, 100); },
         {}},
        {"buffer number x",
         "<BufferNumber>200<",
         "<BufferNumber>x<",
         [](const FW_LOG_CONF& c) { EXPECT_EQ(+c.BufferNumber, 100); },
         {{701, "Log/BufferNumber", "x", "100"}}},
        {"level DEBUG", "WARNING", "DEBUG", [](const FW_LOG_CONF& c) { EXPECT_EQ(+c.LogInfo[TYPE_RUN].Level, 6); }, {}},
        {"level EMERG", "WARNING", "EMERG", [](const FW_LOG_CONF& c) { EXPECT_EQ(+c.LogInfo[TYPE_RUN].Level, 6); }, {}},
        {"debug switch lower case",
         "<DebugLogSwitch>True<",
         "<DebugLogSwitch>true<",
         [](const FW_LOG_CONF& c) {
             EXPECT_FALSE(c.BackupToDebugLog);
             EXPECT_EQ(+c.LogInfo[TYPE_DBG].Level, 0);
         },
         {{701, "Log/DebugLog/DebugLogSwitch", "true", "False"}}},
        {"no debug switch",
         "<DebugLog><DebugLogSwitch>True</DebugLogSwitch></DebugLog>",
         "",
         [](const FW_LOG_CONF& c) { EXPECT_FALSE(c.BackupToDebugLog); },
         {{701, "Log/DebugLog/DebugLogSwitch", "NA", "False"}}},
        {"no operation log",
         "<OperationLog><OperationLogSwitch>True</OperationLogSwitch></OperationLog>",
         "",
         [](const FW_LOG_CONF& c) {
             EXPECT_FALSE(c.NeedOperationLog);
             EXPECT_FALSE(c.BackupOperationLog);
         },
         {}},
        {"module type empty",
         "<ModuleType>SCU<",
         "<ModuleType><",
         [](const FW_LOG_CONF& c) { EXPECT_STREQ(c.ModuleType, "BP"); },
         {{701, "Log/ModuleType", "", "BP"}}},
        {"node code empty",
         "<NodeCode>node1<",
         "<NodeCode><",
         [](const FW_LOG_CONF& c) { EXPECT_STREQ(c.NodeCode, ""); },
         {}},
        {"absolute base path",
         "<LogBasePath>logs/<",
         "<LogBasePath>/var/log<",
         [](const FW_LOG_CONF& c) { EXPECT_STREQ(c.Path, "../log/"); },
         {{701, "Log/LogBasePath", "/var/log", "../log/"}}},
        {"buffer switch other",
         "<LogBufferEnable>True<",
         "<LogBufferEnable>yes<",
         [](const FW_LOG_CONF& c) { EXPECT_TRUE(c.LogBufferEnable); },
         {{701, "Log/LogBufferEnable", "yes", "True"}}},
        {"sftp bad address and port",
         "<ServerAddr>10.0.0.9</ServerAddr><ServerPort>2022<",
         "<ServerAddr>host.example</ServerAddr><ServerPort>0<",
         [](const FW_LOG_CONF& c) {
             EXPECT_STREQ(c.SftpInfo.szRemoteAddr, "");
             EXPECT_EQ(+c.SftpInfo.usPort, 22);
         },
         {}},
    };
    for (const Case& c : cases) {
        g_alarms.clear();
        FW_LOG_CONF conf;
        ASSERT_TRUE(read(replace(kBase, c.from, c.to), conf)) << c.name;
        c.check(conf);
        ASSERT_EQ(g_alarms.size(), c.alarms.size()) << c.name;
        for (size_t i = 0; i < c.alarms.size(); ++i) {
            EXPECT_EQ(g_alarms[i].code, c.alarms[i].code) << c.name;
            EXPECT_EQ(g_alarms[i].item, c.alarms[i].item) << c.name;
            EXPECT_EQ(g_alarms[i].value, c.alarms[i].value) << c.name;
            EXPECT_EQ(g_alarms[i].def, c.alarms[i].def) << c.name;
        }
    }
}

TEST_F(LogConfigTest, BasePathFromEnvironment) {
    logdbkey_test::KeyEnv env;  // home folder for the fallback
    std::string xml = replace(kBase, "<LogBasePath>logs/<", "<LogBasePath>${LOGROOT}/sub<");
    setenv("LOGROOT", "/data/kep", 1);
    FW_LOG_CONF c;
    ASSERT_TRUE(read(xml, c));
    EXPECT_STREQ(c.Path, "/data/kep/sub");
    unsetenv("LOGROOT");
    ASSERT_TRUE(read(xml, c));
    EXPECT_EQ(std::string(c.Path), env.home + "/log");
    ASSERT_TRUE(read(replace(kBase, "<LogBasePath>logs/<", "<LogBasePath>${LOGROOT/sub<"), c));
    EXPECT_EQ(std::string(c.Path), env.home + "/log");
}

TEST_F(LogConfigTest, MissingFile) {
    FW_LOG_CONF c;
    memset(&c, 0x11, sizeof(c));
    EXPECT_FALSE(read_log_config(dir.file("none.xml").c_str(), &c));
    EXPECT_STREQ(c.Path, "../log/");
    EXPECT_EQ(+c.LogInfo[TYPE_RUN].Size, 0UL);
    ASSERT_EQ(g_alarms.size(), 1u);
    EXPECT_EQ(g_alarms[0].code, 700);
}

TEST_F(LogConfigTest, SftpPasswordIsStoredEncrypted) {
    logdbkey_test::KeyEnv env;
    ASSERT_TRUE(env.ready);
    const std::string sftpKey = "0123456789abcdef0123456789abcdef";
    ASSERT_TRUE(env.writeKeys("a", "b", sftpKey, "d"));
    // A 16-byte IV as Base64 text.
    const std::string iv = "AAECAwQFBgcICQoLDA0ODw==";
    std::string xml = replace(kBase, "<Iv>IVTEXT</Iv>", "<Iv>" + iv + "</Iv>");
    kep::test::writeFile(env.config + "/log.xml", xml);

    FW_LOG_SFTP_INFO info;
    memset(&info, 0, sizeof(info));
    ASSERT_TRUE(read_log_sftp_conf(&info));
    EXPECT_STREQ(info.szPassword, "CIPHER");

    // An empty password leaves the stored one.
    snprintf(info.szRemoteAddr, sizeof(info.szRemoteAddr), "10.0.0.10");
    info.szPassword[0] = '\0';
    ASSERT_TRUE(write_log_sftp_conf(&info));
    FW_LOG_SFTP_INFO back;
    ASSERT_TRUE(read_log_sftp_conf(&back));
    EXPECT_STREQ(back.szRemoteAddr, "10.0.0.10");
    EXPECT_STREQ(back.szPassword, "CIPHER");

    // A new password is written as AES-CBC cipher text under the SFTP key.
    snprintf(info.szPassword, sizeof(info.szPassword), "upload-pw");
    snprintf(info.szIvSalt, sizeof(info.szIvSalt), "%s", iv.c_str());
    ASSERT_TRUE(write_log_sftp_conf(&info));
    ASSERT_TRUE(read_log_sftp_conf(&back));
    std::string stored = back.szPassword;
    EXPECT_NE(stored, "upload-pw");
    EXPECT_EQ(kep::test::readFile(env.config + "/log.xml").find("upload-pw"), std::string::npos);
    VESK::CAES aes;
    ASSERT_TRUE(aes.SetKey(reinterpret_cast<const unsigned char*>(sftpKey.data()), 32));
    char ivBytes[64] = {0};
    ASSERT_TRUE(aes.DncodeCbcSaltString(iv.c_str(), ivBytes, sizeof(ivBytes)));
    char plain[128] = {0};
    ASSERT_TRUE(aes.DecryptCbcString(stored.c_str(), ivBytes, plain, sizeof(plain)));
    EXPECT_STREQ(plain, "upload-pw");

    // Without an IV the password step fails and the stored one stays.
    info.szIvSalt[0] = '\0';
    snprintf(info.szPassword, sizeof(info.szPassword), "other-pw");
    EXPECT_FALSE(write_log_sftp_conf(&info));
    ASSERT_TRUE(read_log_sftp_conf(&back));
    EXPECT_EQ(std::string(back.szPassword), stored);
}

}  // namespace
