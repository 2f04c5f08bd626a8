// Configuration-centre and port records: which JSON keys are taken.
#include <list>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "VuzConfigCenter.h"

namespace {

Json::Value parse(const std::string& text) {
    Json::Value v;
    EXPECT_TRUE(VuzConfigCenterParse(text.data(), text.size(), v)) << text;
    return v;
}

TEST(ConfigCenter, ConfigItemTakesOnlyKeysOfTheRightKind) {
    struct Case {
        const char* body;
        const char* section;
        const char* name;
        const char* value;
        CONFIG_MANAGER_DATA_TYPE type;
    } cases[] = {
        {R"({"ConfigSection":"VUZ","ConfigName":"MAX","ConfigValue":"12","ConfigValueType":1})", "VUZ", "MAX", "12",
         TYPE_INT},
        {R"({"ConfigSection":"VUZ","ConfigName":"MAX","ConfigValue":12,"ConfigValueType":"2"})", "VUZ", "MAX", "",
         TYPE_NULL},
        {R"({"ConfigSection":null,"ConfigName":["a"],"ConfigValue":"v","ConfigValueType":2})", "", "", "v",
         TYPE_STRING},
        {R"({})", "", "", "", TYPE_NULL},
    };
    for (const auto& c : cases) {
        CONFIG_MANAGER_DATA_JSON item;
        ASSERT_TRUE(VuzConfigCenterFromJson(parse(c.body), item));
        EXPECT_EQ(c.section, item.configSection) << c.body;
        EXPECT_EQ(c.name, item.configName) << c.body;
        EXPECT_EQ(c.value, item.configValue) << c.body;
        EXPECT_EQ(c.type, item.configValueType) << c.body;
    }
}

TEST(ConfigCenter, Gb35114ChangeKeepsMissingAndMisspeltKeysEmpty) {
    const std::string body =
        R"({"CaIp":"1.1.1.1","CAPort":"9000","CACert":"ca","raCert":"ra","raKeyIndex":"3",)"
        R"("kmsIp":"2.2.2.2","kmsPort":"9001","kmsConnkey":"K1","hsmIp":"3.3.3.3","hsmPort":"9002",)"
        R"("hsmConnKey":"K2","svsPort":"9003","svsConnkey":"K3"})";
    CONFIG_35114_MODIFY_INFO info;
    ASSERT_TRUE(VuzConfigCenterFromJson(parse(body), info));
    EXPECT_EQ("", info.caIp);
    EXPECT_EQ("", info.svsIp);
    EXPECT_EQ("9000", info.caPort);
    EXPECT_EQ("K2", info.hsmConnKey);
    const VUZ_35114_CONFIG_INFO copy(info);
    EXPECT_EQ("K1", copy.strKmsConnkey);
    EXPECT_EQ("K3", copy.strSvsConnkey);
    EXPECT_EQ("9003", copy.strSvsPort);
    EXPECT_EQ("3", copy.strRaKeyIndex);
    // Written and read back unchanged.
    CONFIG_35114_MODIFY_INFO again;
    ASSERT_TRUE(VuzConfigCenterFromJson(VuzConfigCenterToJson(info), again));
    EXPECT_EQ(VuzConfigCenterWrite(VuzConfigCenterToJson(info)), VuzConfigCenterWrite(VuzConfigCenterToJson(again)));
}

TEST(ConfigCenter, PortAnswerKeepsArrayOrderAndSkipsBadEntries) {
    PLUGIN_APPLY_PORT_RSP_DATA rsp;
    ASSERT_TRUE(
        VuzConfigCenterFromJson(parse(R"({"ApplyPortReturnList":[30010,30002,30006],"ApplyPortReturnType":2})"), rsp));
    EXPECT_EQ((std::list<unsigned int>{30010, 30002, 30006}), rsp.applyPortReturnList);
    EXPECT_EQ(TCP_PROCOTOL_PORT, rsp.applyPortReturnType);

    PLUGIN_APPLY_PORT_RSP_DATA odd;
    ASSERT_TRUE(
        VuzConfigCenterFromJson(parse(R"({"ApplyPortReturnList":[5,-1,"7",8.5,9],"ApplyPortReturnType":"1"})"), odd));
    EXPECT_EQ((std::list<unsigned int>{5, 9}), odd.applyPortReturnList);
    EXPECT_EQ(NULL_PROCOTOL_PORT, odd.applyPortReturnType);
}

TEST(ConfigCenter, PortMessagesAreWrittenCompactly) {
    PLUGIN_APPLY_PORT_REQ_DATA req;
    req.applyPortNumber = 10;
    req.applyPortType = UDP_PROCOTOL_PORT;
    EXPECT_EQ("{\"ApplyPortNumber\":10,\"ApplyPortType\":1}\n", VuzConfigCenterWrite(VuzConfigCenterToJson(req)));

    PLUGIN_SEND_PORT_DATA none;
    EXPECT_EQ("{\"TCPUsedPortlist\":[],\"UDPUsedPortlist\":[]}\n", VuzConfigCenterWrite(VuzConfigCenterToJson(none)));
    PLUGIN_SEND_PORT_DATA used;
    used.tcpUsedPortlist = {40000};
    used.udpUsedPortlist = {40002, 40004};
    PLUGIN_SEND_PORT_DATA back;
    ASSERT_TRUE(VuzConfigCenterFromJson(VuzConfigCenterToJson(used), back));
    EXPECT_EQ(used.tcpUsedPortlist, back.tcpUsedPortlist);
    EXPECT_EQ(used.udpUsedPortlist, back.udpUsedPortlist);
}

TEST(ConfigCenter, BodiesThatAreNotJsonObjectsAreRefused) {
    const char* bodies[] = {"", "not json", "[1,2]", "\"text\"", "{\"a\":"};
    for (const char* b : bodies) {
        Json::Value v;
        EXPECT_FALSE(VuzConfigCenterParse(b, std::char_traits<char>::length(b), v)) << b;
    }
    CONFIG_MANAGER_DATA_JSON item;
    EXPECT_FALSE(VuzConfigCenterFromJson(Json::Value(Json::arrayValue), item));
    EXPECT_FALSE(VuzConfigCenterParse(nullptr, 3, *std::make_unique<Json::Value>()));
}

}  // namespace
