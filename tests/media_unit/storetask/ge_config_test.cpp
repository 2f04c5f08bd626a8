// The configuration manager over a real file: lookups, set and save,
// socket buffers, the stream-tuning refresh, common.xml and product.config.
#include "BPDirectory.h"
#include "GeConfig.h"
#include "MuInfo.h"
#include "kep_test_util.h"

#include <gtest/gtest.h>

namespace {

class GeConfigTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_file = m_dir.file("MU.conf");
        kep::test::writeFile(m_file,
                             "; unit\n[KEP_MU]\nID=MU#1\nStoreType=12\n[MU_MEDIA]\nStreamLoopCount=7\n"
                             "AntiInterference=01\n[MU_SOCKET_BUFFER]\nUDPBuffer=256\nTCPBuffer=8k\n");
        ASSERT_EQ(0, CGE_Config::instance()->load(m_file.c_str()));
    }
    kep::test::ScopedSystemRoot m_root;
    kep::test::TempDir m_dir{"mu-conf"};
    std::string m_file;
};

TEST_F(GeConfigTest, LookupsAndValuesThatDoNotFit) {
    char buf[8];
    EXPECT_EQ(0, CGE_Config::instance()->get("KEP_MU", "ID", buf, sizeof(buf)));
    EXPECT_STREQ("MU#1", buf);
    char small[2];
    EXPECT_EQ(0, CGE_Config::instance()->get("MU_MEDIA", "StreamLoopCount", small, 3));
    EXPECT_EQ(0, CGE_Config::instance()->get("KEP_MU", "ID", small, sizeof(small)));
    EXPECT_STREQ("", small);
    EXPECT_EQ(1, CGE_Config::instance()->get("KEP_MU", "Missing", buf, sizeof(buf)));
    EXPECT_EQ("", CGE_Config::GetConfig("NoSection", "ID"));
    // StoreType is read with room for one character: "12" reads as 0.
    EXPECT_EQ(0, CMUInfo::instance().getStoreType());
    EXPECT_EQ(3, CMUInfo::instance().getRunMode());  // no cloudconfig.xml
}

TEST_F(GeConfigTest, SetWritesTheFileKeepingCommentsAndRefusesNewItems) {
    EXPECT_EQ(0, CGE_Config::instance()->set("KEP_MU", "ID", "MU#2"));
    EXPECT_NE(std::string::npos, kep::test::readFile(m_file).find("; unit\n[KEP_MU]\nID=MU#2\n"));
    EXPECT_EQ(1, CGE_Config::instance()->set("KEP_MU", "NotThere", "x"));
    EXPECT_EQ(std::string::npos, kep::test::readFile(m_file).find("NotThere"));
}

TEST_F(GeConfigTest, SocketBuffersAndTuningValues) {
    int size = 0;
    CGE_Config::instance()->getSocketBuffer(TRANS_PROTOCAL_UDP, 2097152, size);
    EXPECT_EQ(262144, size);
    CGE_Config::instance()->getSocketBuffer(TRANS_PROTOCAL_TCP, 524288, size);
    EXPECT_EQ(524288, size);  // "8k": the default
    CGE_Config::instance()->getSocketBuffer(TRANS_PROTOCAL_MIN, 5, size);
    EXPECT_EQ(5, size);
    RefreshGloabls();
    EXPECT_EQ(7, g_StreamLoopCount);
    EXPECT_TRUE(g_bAntiInterference);
    kep::test::writeFile(m_file, "[MU_MEDIA]\nStreamLoopCount=x\n");
    ASSERT_EQ(0, CGE_Config::instance()->load(m_file.c_str()));
    RefreshGloabls();
    EXPECT_EQ(7, g_StreamLoopCount);  // a bad value keeps the last one
    EXPECT_FALSE(g_bAntiInterference);
}

TEST_F(GeConfigTest, CommonXmlWritesTheSignallingAddressAndNodeCode) {
    m_root.writeFile("/home/kep_common/config/common.xml",
                     "<Content><IpConfig><IpConfigInfo><SignalIpAddress>10.1.2.3</SignalIpAddress></IpConfigInfo>"
                     "</IpConfig><NvrConfig><NvrConfigInfo><NvrCode>abc</NvrCode></NvrConfigInfo></NvrConfig>"
                     "</Content>");
    m_root.writeFile("/home/kep_common/cloudconfig.xml", "<CloudConfig><RunMode>1</RunMode></CloudConfig>");
    kep::test::writeFile(m_file, "[KEP_MU]\nID=MU#1\n[MU_MEDIA]\nInternalMediaIp=1.1.1.1\n");
    ASSERT_EQ(0, CGE_Config::instance()->load(m_file.c_str()));
    EXPECT_EQ("MU#abc", CGE_Config::GetConfig("KEP_MU", "ID"));
    EXPECT_EQ("10.1.2.3", CGE_Config::GetConfig("MU_MEDIA", "InternalMediaIp"));
    EXPECT_EQ(1, CMUInfo::instance().getRunMode());
    m_root.writeFile("/home/kep_common/product.config", "X=1\nPRODUCTTYPE=RDL_DS\n");
    std::string value;
    EXPECT_EQ(0, CGE_Config::get_product_conf("PRODUCTTYPE", value));
    EXPECT_EQ("RDL_DS", value);
    EXPECT_EQ(1, CGE_Config::get_product_conf("PRODUCT", value));
}

}  // namespace

namespace {

TEST(GeConfigVendor, FilesEntriesByTheirMostSpecificNameAndFallsBackToDefault) {
    kep::test::TempDir dir("mu-onvif");
    const std::string file = dir.file("vendor.xml");
    kep::test::writeFile(file,
                         "<DeviceInfoList><ProtocolConfig>"
                         "<Manufacturer name=\"Default\"><Model name=\"Default\"><FirmwareVersion name=\"Default\">"
                         "<RTSPKeepAliveMessage>OPTIONS</RTSPKeepAliveMessage></FirmwareVersion></Model></Manufacturer>"
                         "<Manufacturer name=\"Acme\"><Model name=\"Cam1\"><FirmwareVersion name=\"Default\">"
                         "<AddSPSAndPPS>True</AddSPSAndPPS><RTSPKeepAliveTime>12345678901</RTSPKeepAliveTime>"
                         "</FirmwareVersion></Model></Manufacturer>"
                         "<Manufacturer name=\"Acme\"><Model name=\"Cam1\"><FirmwareVersion name=\"Default\">"
                         "<TestMessage>x</TestMessage></FirmwareVersion></Model></Manufacturer>"
                         "<Manufacturer name=\"Late\"><Model name=\"Default\"><FirmwareVersion name=\"Default\">"
                         "<TestMessage>y</TestMessage></FirmwareVersion></Model></Manufacturer>"
                         "</ProtocolConfig></DeviceInfoList>");
    CGE_Config::instance()->LoadOnvifVendorSpecialCaseConfig(file);
    const _OnvifVendorSpecialCaseInfo* cam = CGE_Config::instance()->GetVendorSpecialCase("Cam1");
    ASSERT_NE(nullptr, cam);
    EXPECT_TRUE(cam->bAddSPSAndPPS);
    EXPECT_STREQ("123456789", cam->chRtspKeepAliveTime);  // cut to the width
    EXPECT_STREQ("", cam->chTestMessage);                 // the repeated name was not taken
    const _OnvifVendorSpecialCaseInfo* other = CGE_Config::instance()->GetVendorSpecialCase("Late");
    ASSERT_NE(nullptr, other);
    EXPECT_STREQ("OPTIONS", other->chRtspKeepAlive);  // reading stopped at the repeat: "Late" is the default
}

TEST(GeConfigVendor, NodeCodeFromTheUnitsLogXml) {
    kep::test::TempDir home("mu-home");
    kep::test::writeFile(home.file("config/log.xml"), "<Log><NodeCode>node-7</NodeCode></Log>");
    std::string saved;
    get_home_directory(saved);
    set_home_directory(home.path());
    std::string code = "unchanged";
    CGE_Config::getNodeCodeFromLogXml(code);
    EXPECT_EQ("node-7", code);
    kep::test::writeFile(home.file("config/log.xml"), "<Log/>");
    CGE_Config::getNodeCodeFromLogXml(code);
    EXPECT_EQ("node-7", code);
    set_home_directory(saved);
}

}  // namespace
