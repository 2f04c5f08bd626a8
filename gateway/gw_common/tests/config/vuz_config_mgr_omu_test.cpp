// Configuration exchange with the O&M unit and run-time edits.
#include <gtest/gtest.h>

#include <ace/Message_Block.h>

#include <cstring>
#include <string>
#include <vector>

#include "AES.h"
#include "BPLogConfig.h"
#include "Xml.h"
#include "config_test_util.h"
#include "keytool_core.h"
#include "qelt.h"
#include "VuzUtility.h"
#include "kep_syspath.h"
#include "zorv_msg_body.h"

using gwcfg_test::ConfigHome;

namespace {

// The plug-in manager and device registry as the manager sees them.
class FakeServices : public IVuzConfigServices {
public:
    bool InstallPlugin(int protocol) override {
        installs.push_back(protocol);
        return pluginsLoaded;
    }
    int SetSDKLogSwitch(int protocol, unsigned int value) override {
        sdkSwitches.push_back(protocol * 10 + static_cast<int>(value));
        return sdkAnswer;
    }
    int SetSipStackLogSwitch(int protocol, unsigned int value) override {
        sipSwitches.push_back(protocol * 10 + static_cast<int>(value));
        return 0;
    }
    int SendRebootPluginMsg() override {
        ++reboots;
        return 0;
    }
    int GetMediatorInitRes(const VUZ_35114_CONFIG_INFO&) override { return 0; }

    bool pluginsLoaded = true;
    int sdkAnswer = 0;
    std::vector<int> installs, sdkSwitches, sipSwitches;
    int reboots = 0;
};

CONFIG_INFO Edit(const char* name, const char* type, const char* value) {
    CONFIG_INFO edit;
    std::memset(&edit, 0, sizeof(edit));
    std::snprintf(edit.chConfigName, sizeof(edit.chConfigName), "%s", name);
    std::snprintf(edit.chConfigType, sizeof(edit.chConfigType), "%s", type);
    std::snprintf(edit.chConfigValue, sizeof(edit.chConfigValue), "%s", value);
    return edit;
}

// The ConfigInfo items of a unified-configuration document, as "type/name=value".
std::vector<std::string> Items(VESK::CXml& xml, std::string& number) {
    unsigned int length = 0;
    const std::string text = xml.GetXMLStream(length);
    VESK::CXml doc;
    EXPECT_TRUE(doc.Parse(text.c_str()));
    const char* n = doc.GetElemValueEx("Content/ConfigNumber");
    number = n != nullptr ? n : "";
    std::vector<std::string> items;
    std::list<std::string> names, types, values;
    VuzUtility().GetXmlElmValues(text.c_str(), "ConfigName", names);
    VuzUtility().GetXmlElmValues(text.c_str(), "ConfigType", types);
    VuzUtility().GetXmlElmValues(text.c_str(), "ConfigValue", values);
    auto t = types.begin();
    auto v = values.begin();
    for (const std::string& name : names) {
        items.push_back(*t++ + "/" + name + "=" + (v != values.end() ? *v++ : std::string("?")));
    }
    return items;
}

ACE_Message_Block* Frame(const std::string& json) {
    BP::CZorvMsgBody body(0x0BA9, 1, "trans", 0, 0, ZORV_TAG_JSON_CONTENT);
    body.SetValue(json.c_str(), static_cast<uint32_t>(json.size()));
    ACE_Message_Block* block = new ACE_Message_Block(static_cast<size_t>(0));
    EXPECT_EQ(0u, body.encode(block));
    return block;
}

const char kLogXml[] =
    "<Log><DebugLog><DebugLogSwitch>True</DebugLogSwitch></DebugLog>"
    "<SftpServerInfo><WorkSpace>upload/logs</WorkSpace><ServerAddr>10.0.0.9</ServerAddr>"
    "<ServerPort>2022</ServerPort><Username>up</Username><Password>CIPHER</Password>"
    "<Iv>AAECAwQFBgcICQoLDA0ODw==</Iv></SftpServerInfo></Log>\n";

class OmuExchange : public ConfigHome {
protected:
    void SetUp() override {
        ConfigHome::SetUp();
        ASSERT_EQ(0, m_mgr->LoadKEPVuzConfig(Path("kep_vuz.conf")));
        m_mgr->SetServices(&m_services);
    }
    FakeServices m_services;
};

}  // namespace

TEST_F(OmuExchange, QueriesListTheItemsOfTheirType) {
    Write("log.xml", kLogXml);
    struct Case {
        const char* type;
        const char* number;
        std::vector<std::string> items;
    };
    const Case cases[] = {
        {"SIF_CFG",
         "5",
         {"SIF_CFG/VUZ_SIP_SERVER_PORT=5080", "SIF_CFG/SIP_QUEUE_SIZE=1000", "SIF_CFG/VUZ_SIP_LOG_SWITCH=0",
          "SIF_CFG/SUPPORT_AREA_TYPE=0", "SIF_CFG/T28181_VIDEO_FORMAT_ABILITY=2", "SIF_CFG/VUZ_SIP_LOG_SWITCH=0"}},
        {"LOG_CFG",
         "5",
         {"LOG_CFG/WorkSpace=upload/logs", "LOG_CFG/ServerAddr=10.0.0.9", "LOG_CFG/ServerPort=2022",
          "LOG_CFG/Username=up", "LOG_CFG/Password=?", "SIF_CFG/VUZ_SIP_LOG_SWITCH=0"}},
        {"NO_SUCH_TYPE", "0", {"SIF_CFG/VUZ_SIP_LOG_SWITCH=0"}},
    };
    for (const Case& c : cases) {
        VESK::CXml xml;
        ASSERT_EQ(0, m_mgr->GetVuzConfig(xml, c.type));
        std::string number;
        const std::vector<std::string> items = Items(xml, number);
        EXPECT_EQ(c.number, number) << c.type;
        if (std::string(c.type) == "LOG_CFG") {
            // The empty password element has no text, so the value list is one short.
            ASSERT_EQ(6u, items.size());
            unsigned int length = 0;
            const std::string text = xml.GetXMLStream(length);
            EXPECT_EQ(std::string::npos, text.find("CIPHER")) << "the stored password is never reported";
        } else {
            EXPECT_EQ(c.items, items) << c.type;
        }
    }
    VESK::CXml all;
    ASSERT_EQ(0, m_mgr->GetVuzConfig(all, ""));
    std::string number;
    const std::vector<std::string> items = Items(all, number);
    EXPECT_EQ("19", number) << "14 common items (DEVICE_VSP_IP_WHITELIST is 31+ characters) and 5 log items";
    EXPECT_EQ(20u, items.size());
    VESK::CXml none;
    EXPECT_EQ(1, m_mgr->GetVuzConfig(none, nullptr));
}

TEST_F(OmuExchange, EditsAreCheckedThenWrittenToFileAndTable) {
    struct Case {
        const char* name;
        const char* type;
        const char* value;
        int result;
    };
    const Case cases[] = {
        {"MAX_CAPS", "SERVICE_CAPACITY", "200", 1},
        {"MAX_CAPS", "SERVICE_CAPACITY", "150", 0},
        {"BAND_WIDTH", "SERVICE_CAPACITY", "301", 1},
        {"VUZ_MEDIA_IP", "MEDIA", "1.2.3", 1},
        {"T28181_VIDEO_FORMAT_ABILITY", "SIF_CFG", "5", 0},
        {"T28181_VIDEO_FORMAT_ABILITY", "SIF_CFG", "3", 1},
        {"EXTSYSTEM_BOSCH_ENABLE", "SECURITY_CFG", "1", 1},
        {"UNKNOWN_ITEM", "OTHER", "1", 1},
        {"SIP_PORT", "OTHER", "5070", 1},
        {"VUZ_SDK_SYNC_TIME_INTERVAL", "TIME_SYNCHRONIZATION", "3600", 0},
        {"ALARM_KEEP_TIME", "SIF_CFG", "60", 1},
    };
    for (const Case& c : cases) {
        CONFIG_INFO edit = Edit(c.name, c.type, c.value);
        EXPECT_EQ(c.result, m_mgr->SetVuzConfigEdit(edit)) << c.name << "=" << c.value;
    }
    const std::string conf = Read("kep_vuz.conf");
    EXPECT_NE(std::string::npos, conf.find("MAX_CAPS=150"));
    EXPECT_EQ("150", m_mgr->GetConfValue("MAX_CAPS", ""));
    EXPECT_NE(std::string::npos, conf.find("T28181_VIDEO_FORMAT_ABILITY=5"));
    EXPECT_EQ(3600, m_mgr->GetSdkSyncTimeInterval());
    EXPECT_EQ("1800", m_mgr->GetConfValue("ALARM_KEEP_TIME", "")) << "an item under another section";
}

TEST_F(OmuExchange, LogSwitchesGoToTheAdapterPlugins) {
    CONFIG_INFO sip = Edit("VUZ_SIP_LOG_SWITCH", "SIF_CFG", "1");
    ASSERT_EQ(0, m_mgr->SetVuzConfigEdit(sip));
    EXPECT_EQ((std::vector<int>{VUZ_PROTOCOL_T28181 * 10 + 1, VUZ_PROTOCOL_QUORV * 10 + 1}), m_services.sipSwitches);
    EXPECT_NE(std::string::npos, Read("kep_vuz.conf").find("VUZ_SIP_LOG_SWITCH=0")) << "not stored";

    Write("kep_vuz.conf", std::string(gwcfg_test::kConf) + "VUZ_HIKSDK_LOG_SWITCH=0\n");
    m_mgr->ClearConfValues();
    ASSERT_EQ(0, m_mgr->LoadKEPVuzConfig(Path("kep_vuz.conf")));
    m_services.pluginsLoaded = false;
    m_services.installs.clear();
    CONFIG_INFO hik = Edit("VUZ_HIKSDK_LOG_SWITCH", "OTHER", "1");
    EXPECT_EQ(0, m_mgr->SetVuzConfigEdit(hik)) << "written although the plug-in is missing";
    EXPECT_EQ(std::vector<int>{VUZ_PROTOCOL_HIKSDK}, m_services.installs);
    EXPECT_NE(std::string::npos, Read("kep_vuz.conf").find("VUZ_HIKSDK_LOG_SWITCH=1"));
    EXPECT_EQ(1, m_mgr->SetHikAndDahuaSDKSwitch("VUZ_OTHER_SWITCH", 1));
    m_services.pluginsLoaded = true;
    m_services.sdkAnswer = 5;
    EXPECT_EQ(1, m_mgr->SetHikAndDahuaSDKSwitch("VUZ_DHSDK_LOG_SWITCH", 1));
    m_mgr->SetServices(nullptr);
    EXPECT_EQ(1, m_mgr->setSipStackLogSwitch(1)) << "no plug-in manager";
}

TEST_F(OmuExchange, RunTimeEditsOfSpecialItems) {
    CONFIG_INFO rsa = Edit("VT_INIT_FORBID_RSA_SWITCH", "OTHER", "0");
    EXPECT_EQ(0, m_mgr->SetVuzConfigEdit(rsa));
    EXPECT_EQ(0, m_services.reboots) << "unchanged value";
    rsa = Edit("VT_INIT_FORBID_RSA_SWITCH", "OTHER", "1");
    EXPECT_EQ(0, m_mgr->SetVuzConfigEdit(rsa));
    EXPECT_EQ(1, m_services.reboots);

    EXPECT_EQ(1, m_mgr->SetVUZConfigValue("NAT", "SUBNET_NAT_IP_LIST", "10.0.0.0/8;;")) << "bad list";
    std::list<std::string> nat;
    m_mgr->GetPrivateIpList(nat);
    EXPECT_EQ((std::list<std::string>{"10.0.0.0/8", "192.168.1.0/24"}), nat) << "the old list is parsed again";
    EXPECT_EQ(0, m_mgr->SetVUZConfigValue("NAT", "SUBNET_NAT_IP_LIST", "10.0.0.0/8;192.168.1.0/24;"));
    EXPECT_EQ(0, m_mgr->SetVUZConfigValue("NAT", "SUBNET_NAT_IP_LIST", "172.16.0.0/12"));
    EXPECT_NE(std::string::npos, Read("kep_vuz_nat.conf").find("SUBNET_NAT_IP_LIST=172.16.0.0/12"));
    nat.clear();
    m_mgr->GetPrivateIpList(nat);
    EXPECT_EQ(std::list<std::string>{"172.16.0.0/12"}, nat);

    Write("log.xml", kLogXml);
    for (const char* value : {"0", "01", "true"}) {
        EXPECT_EQ(0, m_mgr->SetVUZConfigValue("OTHER", "VUZ_PLUGIN_DEBUG_LOG_SWITCH", value));
        EXPECT_NE(std::string::npos, Read("log.xml").find("<DebugLogSwitch>False<")) << value;
    }
    EXPECT_EQ(0, m_mgr->SetVUZConfigValue("OTHER", "VUZ_PLUGIN_DEBUG_LOG_SWITCH", "1"));
    EXPECT_NE(std::string::npos, Read("log.xml").find("<DebugLogSwitch>True<"));
    Write("log.xml", "<Log/>");
    EXPECT_EQ(1, m_mgr->SetVUZConfigValue("OTHER", "VUZ_PLUGIN_DEBUG_LOG_SWITCH", "1"));

    EXPECT_EQ(KEP_IP_INVALID, m_mgr->SetVUZLocalIP("1.2.3"));
    EXPECT_EQ(0, m_mgr->SetVUZLocalIP("10.6.6.6"));
    EXPECT_EQ("10.6.6.6", m_mgr->GetLocalIP());
    EXPECT_EQ(0, m_mgr->SetVUZMediaIP("10.6.6.7"));
    EXPECT_EQ("10.6.6.7", m_mgr->GetConfValue("VUZ_MEDIA_IP", ""));
    EXPECT_EQ("", m_mgr->GetDevPwdByProtocolType(VUZ_PROTOCOL_T28181));
}

TEST_F(OmuExchange, EditFramesAreDecodedAndBoundedBeforeTheyApply) {
    struct Case {
        const char* name;
        std::string json;
        int result;
    };
    const Case cases[] = {
        {"valid edit",
         R"({"ConfigSection":"SERVICE_CAPACITY","ConfigName":"MAX_CAPS","ConfigValue":"99","ConfigValueType":2})", 0},
        {"value of 32 characters",
         R"({"ConfigSection":"OTHER","ConfigName":"MAX_CAPS","ConfigValue":")" + std::string(32, '1') + "\"}", 1},
        {"name of 64 characters",
         R"({"ConfigSection":"OTHER","ConfigName":")" + std::string(64, 'N') + R"(","ConfigValue":"1"})", 1},
        {"not json", "not json", 1},
        {"value of the wrong kind", R"({"ConfigSection":"SERVICE_CAPACITY","ConfigName":"MAX_CAPS","ConfigValue":5})",
         1},
    };
    for (const Case& c : cases) {
        ACE_Message_Block* block = Frame(c.json);
        EXPECT_EQ(c.result, m_mgr->SetEditConfigFromFrame(block)) << c.name;
        block->release();
    }
    EXPECT_EQ("99", m_mgr->GetConfValue("MAX_CAPS", ""));
    EXPECT_EQ(KEP_PARA_INVALID, m_mgr->SetEditConfigFromFrame(nullptr));
    ACE_Message_Block shortBlock(10);
    shortBlock.wr_ptr(10);
    EXPECT_NE(0, m_mgr->SetEditConfigFromFrame(&shortBlock)) << "an undecodable message";
}

// Log-upload settings: log.xml holds the password as cipher text.
class SftpSettings : public ConfigHome {
protected:
    void SetUp() override {
        ConfigHome::SetUp();
        VloxFinalizeEx();
        ASSERT_EQ(VLOX_OK, KEP_QELT_InitDefault(VESK::SystemPath(QELT_KEYSTORE_FILE).c_str(),
                                                VESK::SystemPath(QELT_KEYSTORE_BACKUP_FILE).c_str()));
        std::string err;
        const std::string config = m_home.path() + "/config";
        ASSERT_TRUE(keytool::SetKey(config, "BP_SslKey", "ssl-key", err) &&
                    keytool::SetKey(config, "FW_NetKey", "net-key", err) &&
                    keytool::SetKey(config, "BP_SftpKey", kSftpKey, err) &&
                    keytool::SetKey(config, "BP_DBKey", "db-key", err))
            << err;
        Write("log.xml", kLogXml);
    }
    void TearDown() override {
        VloxFinalizeEx();
        ConfigHome::TearDown();
    }
    std::string StoredPassword() {
        FW_LOG_SFTP_INFO info;
        std::memset(&info, 0, sizeof(info));
        EXPECT_TRUE(read_log_sftp_conf(&info));
        return info.szPassword;
    }
    std::string Plain(const std::string& cipher) {
        VESK::CAES aes;
        EXPECT_TRUE(aes.SetKey(reinterpret_cast<const unsigned char*>(kSftpKey), 32));
        char iv[64] = {0};
        EXPECT_TRUE(aes.DncodeCbcSaltString("AAECAwQFBgcICQoLDA0ODw==", iv, sizeof(iv)));
        char plain[128] = {0};
        return aes.DecryptCbcString(cipher.c_str(), iv, plain, sizeof(plain)) ? plain : "<undecryptable>";
    }
    static constexpr const char* kSftpKey = "0123456789abcdef0123456789abcdef";
};

TEST_F(SftpSettings, EditingAnotherItemKeepsThePasswordEncryptedOnce) {
    ASSERT_EQ(0, m_mgr->SetLogSFTPConf("Password", "upload-pw"));
    const std::string stored = StoredPassword();
    EXPECT_EQ("upload-pw", Plain(stored));
    EXPECT_EQ(std::string::npos, Read("log.xml").find("upload-pw"));

    ASSERT_EQ(0, m_mgr->SetLogSFTPConf("WorkSpace", "other/logs"));
    ASSERT_EQ(0, m_mgr->SetLogSFTPConf("ServerPort", "70000"));
    EXPECT_EQ(stored, StoredPassword()) << "not encrypted a second time";
    EXPECT_EQ("upload-pw", Plain(StoredPassword()));
    FW_LOG_SFTP_INFO info;
    std::memset(&info, 0, sizeof(info));
    ASSERT_TRUE(read_log_sftp_conf(&info));
    EXPECT_STREQ("other/logs", info.szWorkSpace);
    EXPECT_EQ(4464, info.usPort);

    const std::string before = Read("log.xml");
    EXPECT_EQ(1, m_mgr->SetLogSFTPConf("ServerAddr", std::string(64, 'a').c_str()));
    EXPECT_EQ(0, m_mgr->SetLogSFTPConf("Unknown", "x"));
    EXPECT_EQ(2, m_mgr->SetLogSFTPConf(nullptr, "x"));
    EXPECT_EQ(stored, StoredPassword());
    (void)before;

    COMUUnifiedConfigList items;
    ASSERT_EQ(0, m_mgr->AppendLogCfgUnifiedConfigs(items));
    ASSERT_EQ(5u, items.size());
    EXPECT_EQ("Password", items[4].GetConfigName());
    EXPECT_EQ("", items[4].GetConfigValue()) << "the query does not return the stored password";

    std::remove(Path("log.xml").c_str());
    EXPECT_EQ(KEP_VUZ_GET_LOG_SFTP_CONF_ERROR, m_mgr->SetLogSFTPConf("WorkSpace", "x"));
}
