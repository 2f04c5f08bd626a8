// Vendor special cases: the file reader, and the test and keep-alive
// requests a vendor's record chooses at log-on.
#include <cstring>

#include "KepErrorCode.h"
#include "onvif_session_fixture.h"
#include "vuz_onvif_config_mgr.h"

namespace {

std::string Manufacturer(const char* maker, const char* values, const char* model = "Default",
                         const char* firmware = "Default") {
    return std::string("<Manufacturer name=\"") + maker + "\"><Model name=\"" + model + "\"><FirmwareVersion name=\"" +
           firmware + "\">" + values + "</FirmwareVersion></Model></Manufacturer>";
}

std::string VendorFile(const std::string& manufacturers) {
    return "<?xml version=\"1.0\"?><DeviceInfoList><ProtocolConfig>" + manufacturers +
           "</ProtocolConfig></DeviceInfoList>";
}

class VendorConfigTest : public OnvifSessionTest {
protected:
    void SetUp() override { COnvifConfigManager::Destroy(); }
    void TearDown() override { COnvifConfigManager::Destroy(); }
    int Load(const std::string& text) {
        std::string path = m_dir.file("special.xml");
        kep::test::writeFile(path, text);
        return COnvifConfigManager::Instance()->LoadOnvifVendorSpecialCaseConfig(path.c_str());
    }
    kep::test::TempDir m_dir{"onvif-vendor"};
};

}  // namespace

TEST_F(VendorConfigTest, RecordsAreKeyedByMakerModelOrFirmware) {
    ASSERT_EQ(0, Load(VendorFile(Manufacturer("ACME", "<TestMessage>GetUsers</TestMessage>") +
                                 Manufacturer("ACME", "<TestMessage>GetProfiles</TestMessage>", "M1") +
                                 Manufacturer("Default", "<EventReportTime>PT5S</EventReportTime>"))));
    COnvifConfigManager* mgr = COnvifConfigManager::Instance();
    ASSERT_NE(nullptr, mgr->GetVendorSpecialCase("ACME"));
    EXPECT_STREQ("GetUsers", mgr->GetVendorSpecialCase("ACME")->chTestMessage);
    EXPECT_STREQ("GetProfiles", mgr->GetVendorSpecialCase("M1")->chTestMessage);
    EXPECT_STREQ("PT5S", mgr->GetVendorSpecialCase("OTHER")->chEventReportTime) << "falls back to Default";
}

TEST_F(VendorConfigTest, BrokenFilesAreRefused) {
    EXPECT_EQ(1, COnvifConfigManager::Instance()->LoadOnvifVendorSpecialCaseConfig(nullptr));
    EXPECT_EQ(1, Load("<DeviceInfoList>"));
    EXPECT_EQ(1, Load(VendorFile("")));
    EXPECT_EQ(1, Load(VendorFile(Manufacturer("A", "") + Manufacturer("A", ""))));
    EXPECT_NE(nullptr, COnvifConfigManager::Instance()->GetVendorSpecialCase("A")) << "the first record stays";
}

TEST_F(VendorConfigTest, VendorChoosesTestAndKeepAliveRequests) {
    ASSERT_EQ(0, Load(VendorFile(Manufacturer("SIMVENDOR",
                                              "<TestMessage>GetUsers</TestMessage>"
                                              "<OnvifKeepAliveMessage>GetWsdlUrl</OnvifKeepAliveMessage>"
                                              "<EventReportTime>PT10S</EventReportTime>"))));
    ASSERT_EQ(0, LogOn(R"({"auth":"wsse"})"));
    EXPECT_EQ(Msg_GetUsers, m_soap->GetTestMsgType());
    EXPECT_EQ(Msg_GetWsdlUrl, m_soap->GetKeepAliveMsgType());
    EXPECT_EQ("PT10S", m_soap->GetEventReportTime());
    EXPECT_EQ(0, m_soap->SendHeartbeat());
}

TEST_F(VendorConfigTest, RequestNamesMustMatchExactly) {
    ASSERT_EQ(0, Load(VendorFile(Manufacturer("SIMVENDOR",
                                              "<TestMessage>getusers</TestMessage>"
                                              "<OnvifKeepAliveMessage>GETWSDLURL</OnvifKeepAliveMessage>"))));
    ASSERT_EQ(0, LogOn("{}"));
    EXPECT_EQ(Msg_GetDeviceInformation, m_soap->GetTestMsgType());
    EXPECT_EQ(Msg_GetSystemDateAndTime, m_soap->GetKeepAliveMsgType());
    EXPECT_EQ("", m_soap->GetEventReportTime()) << "an empty report time is taken as it is";
}

TEST_F(VendorConfigTest, WithoutVendorRecordTheDefaultsHold) {
    ASSERT_EQ(0, LogOn("{}"));
    EXPECT_EQ(Msg_GetDeviceInformation, m_soap->GetTestMsgType());
    EXPECT_EQ("PT30S", m_soap->GetEventReportTime());
}

TEST_F(VendorConfigTest, DeviceInformationFaultLeavesTheRecord) {
    // GetDeviceInformation fails: the vendor record under Default switches
    // the test request to GetUsers, so the log-on still succeeds.
    ASSERT_EQ(0, Load(VendorFile(Manufacturer("Default", "<TestMessage>GetUsers</TestMessage>"))));
    ASSERT_EQ(0, LogOn(R"({"faults":{"GetDeviceInformation":{"reason":"busy"}}})"));
    EXPECT_EQ(Msg_GetUsers, m_soap->GetTestMsgType());
    _OnvifDeviceInfo info;
    strcpy(info.Model, "kept");
    EXPECT_EQ(KEP_VUZ_ONVIF_SOAP_OPER_FAIL, m_soap->GetDeviceInformation(info));
    EXPECT_STREQ("kept", info.Model);
}
