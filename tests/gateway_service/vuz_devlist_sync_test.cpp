// Device-list synchronisation and the ability records it carries: held
// devices are refreshed, new ones become add requests on their reactors,
// devices the list no longer names become deletions; the ability XML they carry.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "Cmd.h"
#include "VuzClockSync.h"
#include "VuzDevListSync.h"
#include "VuzDevReactorMgr.h"
#include "VuzDeviceAbility.h"
#include "VuzDeviceMgr.h"
#include "VuzMainDevice.h"
#include "VuzService.h"
#include "VuzServiceEntry.h"
#include "Xml.h"
#include "gw_service_test_util.h"
#include "zorv_xml_msg.h"

namespace {

const char* const kNvr = "34020000001110000001";

std::unique_ptr<BP::CCmd> SyncCmd(const std::string& xml) {
    BP::CZorvXMLMsg message(0x0A14, 5, "SYNCTRANS", 0, 0);
    message.SetXML(xml.c_str(), static_cast<uint32_t>(xml.size() + 1));
    ACE_Message_Block* block = new ACE_Message_Block(message.GetMsgLength());
    EXPECT_EQ(0u, message.encode(block));
    std::unique_ptr<BP::CCmd> cmd(new BP::CCmd());
    cmd->SetReqID(0x0A14);
    cmd->SetNetLinkID("SCU#0001");
    cmd->SetMsgBlock(block);
    return cmd;
}

std::string Sync(const std::string& nvrIp, const std::string& devices) {
    return std::string("<?xml version=\"1.0\"?><Content><NVRCode>") + kNvr + "</NVRCode><NVRIP>" + nvrIp + "</NVRIP>" +
           devices + "</Content>";
}

class VuzDevListSync : public ::testing::Test {
protected:
    void SetUp() override { gwsvctest::EnsureReactorPool(); }
    void TearDown() override {
        // The requests queued on the reactors run to their end before the
        // registry and the process go.
        (void)CVuzClockSync::Settle();
        (void)CVuzClockSync::Settle();
        for (const char* id : {"DEV-NEW", "DEV-HELD", "DEV-GONE", "DEV-OTHER"}) {
            CVuzDevReactorMgr::Instance().FindAndReleaseReactor(id);
        }
        BP::CDeviceMgr::Instance().Uninit();
    }
    BP::CMainDevice* Hold(const std::string& code, const std::string& nvr, uint64_t version) {
        BP::CMainDevice* dev = new BP::CMainDevice(code);
        dev->SetDevNvrID(nvr);
        dev->SetDevVesionNum(version);
        EXPECT_EQ(0, BP::CDeviceMgr::Instance().AddMainDevice(dev));
        return dev;
    }
    BP::CVuzService m_service;
};

}  // namespace

TEST_F(VuzDevListSync, HeldDevicesAreRefreshedNewOnesAddedMissingOnesDeleted) {
    BP::CMainDevice* held = Hold("DEV-HELD", "OTHER-NVR", 3);
    Hold("DEV-GONE", kNvr, 1);
    Hold("DEV-OTHER", "OTHER-NVR", 1);
    ASSERT_NE(nullptr, CVuzDevReactorMgr::Instance().ScheduleReactor("DEV-GONE"));

    const std::string xml = Sync("10.1.1.1",
                                 "<DeviceList><DevInfo><DevCode>DEV-HELD</DevCode><DecisionVerNum>3</DecisionVerNum>"
                                 "</DevInfo><DevInfo><DevCode>DEV-NEW</DevCode><DevProtocolType>1</DevProtocolType>"
                                 "</DevInfo></DeviceList>");
    std::unique_ptr<BP::CCmd> cmd = SyncCmd(xml);
    EXPECT_EQ(0, m_service.HandleDevListSyncReq(cmd.get()));

    EXPECT_EQ(kNvr, held->GetDevNVRID()) << "an equal version refreshes";
    EXPECT_EQ("10.1.1.1", held->GetDevNVRIP());
    EXPECT_EQ("SCU#0001", held->GetSCULinkID());
    EXPECT_NE(nullptr, CVuzDevReactorMgr::Instance().FindReactor("DEV-NEW")) << "the add request's reactor";
    EXPECT_EQ(nullptr, CVuzDevReactorMgr::Instance().FindReactor("DEV-GONE")) << "the deletion released it";
    EXPECT_EQ(nullptr, CVuzDevReactorMgr::Instance().FindReactor("DEV-HELD")) << "held: nothing queued";
    EXPECT_EQ(nullptr, CVuzDevReactorMgr::Instance().FindReactor("DEV-OTHER"));

    // An older version in the list leaves the record as it is.
    held->SetDevNvrIP("keep");
    std::unique_ptr<BP::CCmd> older =
        SyncCmd(Sync("10.1.1.2",
                     "<DeviceList><DevInfo><DevCode>DEV-HELD</DevCode><DecisionVerNum>2</DecisionVerNum>"
                     "</DevInfo></DeviceList>"));
    EXPECT_EQ(0, m_service.HandleDevListSyncReq(older.get()));
    EXPECT_EQ("keep", held->GetDevNVRIP());
}

TEST_F(VuzDevListSync, BadRequestsChangeNothing) {
    BP::CMainDevice* held = Hold("DEV-HELD", "OTHER-NVR", 0);
    struct Case {
        const char* what;
        std::string xml;
        int result;
    };
    const Case cases[] = {
        {"address of three groups", Sync("10.1.1", "<DeviceList/>"), 109100027},
        {"empty address", Sync("", "<DeviceList/>"), 109100027},
        {"entry without code",
         Sync("10.1.1.1",
              "<DeviceList><DevInfo><DevCode>DEV-HELD</DevCode></DevInfo><DevInfo><SN>x</SN></DevInfo>"
              "</DeviceList>"),
         1},
        {"not XML", "not xml", 109100027},
    };
    for (const Case& c : cases) {
        std::unique_ptr<BP::CCmd> cmd = SyncCmd(c.xml);
        EXPECT_EQ(c.result, m_service.HandleDevListSyncReq(cmd.get())) << c.what;
    }
    EXPECT_EQ(kNvr, held->GetDevNVRID()) << "entries before a bad one are refreshed";
    EXPECT_EQ(nullptr, CVuzDevReactorMgr::Instance().FindReactor("DEV-NEW"));
}

TEST(VuzDevAddRequest, CarriesTheEntryAndItsAbility) {
    BP::CMainDevice dev("DEV-NEW");
    dev.SetDevNvrID(kNvr);
    dev.SetDevNvrIP("10.1.1.1");
    dev.SetDevTransPara(0xAB12);
    dev.SetDevPwd("c2VjcmV0");
    VESK::CXml xml;
    ASSERT_TRUE(xml.Parse(
        "<DevAbilityInfo><AlarmDONum>4</AlarmDONum><VideoInputChannelNum>2</VideoInputChannelNum>"
        "<AudioInputChannelNum>1</AudioInputChannelNum><AlarmDINum>3</AlarmDINum><SerialPortNum>0</SerialPortNum>"
        "<TalkbackOutputNum>1</TalkbackOutputNum><VideoChannelList><VideoChannelInfo><CameraCode>C1</CameraCode>"
        "<CameraStatus>200</CameraStatus></VideoChannelInfo><VideoChannelInfo><CameraCode>C2</CameraCode>"
        "<CameraStatus>1</CameraStatus></VideoChannelInfo><VideoChannelInfo><CameraCode>C3</CameraCode>"
        "<CameraStatus>1</CameraStatus></VideoChannelInfo></VideoChannelList></DevAbilityInfo>"));
    xml.GetRootPos();
    ASSERT_EQ(0, ParseDevAbility(xml, &dev));
    EXPECT_EQ(2, dev.GetDevAbilityInfo().VideoInputChannelNum);
    EXPECT_EQ(4, dev.GetDevAbilityInfo().AlarmDONum);
    EXPECT_EQ(-56, dev.GetDevAbilityInfo().VideoChannelInfo[0].VideoChannelState);

    const std::string text = BP::DevAddXml(dev);
    for (const char* part :
         {"<NVRCode>34020000001110000001</NVRCode><NVRIP>10.1.1.1</NVRIP><DevInfo><DevCode>DEV-NEW</DevCode>",
          "<DevPWD>c2VjcmV0</DevPWD>", "<TransparentParameter>ab12</TransparentParameter>",
          "<DevAbilityInfo><VideoInputChannelNum>2</VideoInputChannelNum><AudioInputChannelNum>1</AudioInputChannelNum>"
          "<AlarmDINum>3</AlarmDINum><AlarmDONum>4</AlarmDONum><SerialPortNum>0</SerialPortNum>"
          "<TalkbackOutputNum>1</TalkbackOutputNum><VideoChannelList><VideoChannelInfo><CameraCode>C1</CameraCode>"
          "<CameraStatus>-56</CameraStatus></VideoChannelInfo><VideoChannelInfo><CameraCode>C2</CameraCode>"}) {
        EXPECT_NE(std::string::npos, text.find(part)) << part << "\n" << text;
    }
    EXPECT_EQ(std::string::npos, text.find("C3")) << "entries past the count are not read";
}
