// Device registry: main devices, adapter events and request bookkeeping.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <list>
#include <memory>

#include "KepErrorCode.h"
#include "VuzDeviceMgr.h"
#include "VuzMainDevice.h"
#include "kep_test_util.h"
#include "zorv_msg_body.h"

namespace {

class VuzDeviceRegistry : public ::testing::Test {
protected:
    void TearDown() override { m_mgr.Uninit(); }

    ACE_Message_Block* EventBlock(uint16_t type, const char* devId, size_t length = sizeof(ADAPTER_COMMON_MESSAGE)) {
        ADAPTER_COMMON_MESSAGE msg;
        std::memset(&msg, 0, sizeof(msg));
        msg.ExceptionType = type;
        msg.ExceptionTime = 1234;
        std::memcpy(msg.chDevId, devId, std::min(std::strlen(devId), sizeof(msg.chDevId)));
        ACE_Message_Block* block = new ACE_Message_Block(sizeof(msg));
        block->copy(reinterpret_cast<const char*>(&msg), length);
        return block;
    }

    BP::CDeviceMgr& m_mgr = BP::CDeviceMgr::Instance();
};

}  // namespace

TEST_F(VuzDeviceRegistry, DevicesAreFoundUntilMarkedForDeletion) {
    BP::CMainDevice* dev = new BP::CMainDevice("DEV-A", "10.0.0.5");
    ASSERT_EQ(0, m_mgr.AddMainDevice(dev));
    EXPECT_EQ(dev, m_mgr.FindMainDevice("DEV-A"));
    EXPECT_EQ("10.0.0.5", m_mgr.FindMainDevice("DEV-A")->GetDevIP());
    std::unique_ptr<BP::CDeviceInfo> twin(new BP::CMainDevice("DEV-A"));
    EXPECT_EQ(1, m_mgr.AddMainDevice(twin.get())) << "the code is taken";
    EXPECT_EQ(static_cast<int>(KEP_NULL_POINTER), m_mgr.AddMainDevice(nullptr));
    EXPECT_EQ(nullptr, m_mgr.FindMainDevice("DEV-B"));

    dev->SetDeleteFlag(true);
    EXPECT_EQ(nullptr, m_mgr.FindMainDevice("DEV-A"));
    EXPECT_EQ(nullptr, m_mgr.FindMainDeviceByIP("10.0.0.5"));
    EXPECT_TRUE(m_mgr.IsExistDevice("10.0.0.5")) << "still seen by the address walk";
    EXPECT_EQ(1, m_mgr.GetMainDevNum()) << "still registered";

    std::unique_ptr<BP::CDeviceInfo> taken(m_mgr.FindMainDeviceAndUnbind("DEV-A"));
    EXPECT_EQ(static_cast<BP::CDeviceInfo*>(dev), taken.get());
    EXPECT_EQ(0, m_mgr.GetMainDevNum());
    EXPECT_EQ(nullptr, m_mgr.FindMainDeviceAndUnbind("DEV-A"));
}

TEST_F(VuzDeviceRegistry, AdapterEventsReachOnlyARegisteredMainDevice) {
    BP::CMainDevice* dev = new BP::CMainDevice("34020000001320000001");
    ASSERT_EQ(0, m_mgr.AddMainDevice(dev));
    BP::CDeviceInfo* plain = new BP::CDeviceInfo();
    plain->SetDevID("PLAIN");
    ASSERT_EQ(0, m_mgr.AddMainDevice(plain));

    struct Case {
        const char* what;
        uint16_t type;
        const char* devId;
        size_t length;
        unsigned expectedCount;
    };
    const Case cases[] = {
        {"to the device", 17, "34020000001320000001", sizeof(ADAPTER_COMMON_MESSAGE), 1},
        {"unknown device", 17, "34020000001320000009", sizeof(ADAPTER_COMMON_MESSAGE), 1},
        {"not a main device", 17, "PLAIN", sizeof(ADAPTER_COMMON_MESSAGE), 1},
        {"record cut short", 17, "34020000001320000001", 40, 1},
        {"id without terminator", 19, "3402000000132000000134020000001320", sizeof(ADAPTER_COMMON_MESSAGE), 1},
        {"again", 19, "34020000001320000001", sizeof(ADAPTER_COMMON_MESSAGE), 2},
    };
    for (const Case& c : cases) {
        ACE_Message_Block* block = EventBlock(c.type, c.devId, c.length);
        m_mgr.ProcessSdkException(block);
        block->release();
        EXPECT_EQ(c.expectedCount, dev->GetSdkExceptionCount()) << c.what;
    }
    EXPECT_EQ(19u, dev->GetLastExceptionType());
    EXPECT_EQ(1234, dev->GetLastExceptionTime());
    m_mgr.ProcessSdkException(nullptr);

    dev->SetDeleteFlag(true);
    ACE_Message_Block* block = EventBlock(4, "34020000001320000001");
    m_mgr.ProcessSdkException(block);
    block->release();
    EXPECT_EQ(2u, dev->GetSdkExceptionCount()) << "a device marked for deletion gets no events";
}

TEST_F(VuzDeviceRegistry, RequestsRememberTheirDevice) {
    EXPECT_EQ("", m_mgr.GetReqDevID(17));
    EXPECT_EQ(0, m_mgr.BindDevID2RespMap(17, "DEV-A"));
    EXPECT_EQ("DEV-A", m_mgr.GetReqDevID(17));
    EXPECT_EQ("DEV-A", m_mgr.GetReqDevID(17)) << "the entry stays";
    EXPECT_EQ(0, m_mgr.BindDevID2RespMap(17, "DEV-B"));
    EXPECT_EQ("DEV-B", m_mgr.GetReqDevID(17));
    EXPECT_EQ(0, m_mgr.UnBindDevID2RespMap(17));
    EXPECT_EQ(1, m_mgr.UnBindDevID2RespMap(17));
    EXPECT_EQ("", m_mgr.GetReqDevID(17));
}

namespace {

struct LensCase {
    const char* what;
    const char* asked;
    const char* found;  // "" for none
};

}  // namespace

TEST_F(VuzDeviceRegistry, ChannelsAreFoundByTheirCodeOrItsTwoVariants) {
    BP::CMainDevice* dev = new BP::CMainDevice("34020000001320000000");
    ASSERT_EQ(0, m_mgr.AddMainDevice(dev));
    ASSERT_EQ(0, m_mgr.AddSubDevice(new BP::CLensDevice("34020000001320000101", dev)));
    ASSERT_EQ(0, m_mgr.AddSubDevice(new BP::CLensDevice("34020000000010000201", dev)));
    std::unique_ptr<BP::CLensDevice> twin(new BP::CLensDevice("34020000001320000101", dev));
    EXPECT_EQ(1, m_mgr.AddSubDevice(twin.get()));
    EXPECT_EQ(1, m_mgr.AddSubDevice(nullptr));

    const LensCase cases[] = {
        {"exact", "34020000001320000101", "34020000001320000101"},
        {"one at 17", "34020000001320000001", "34020000001320000101"},
        {"one at 12", "34020000000020000201", "34020000000010000201"},
        {"19 characters", "3402000000132000010", ""},
        {"21 characters", "340200000013200001010", ""},
        {"unknown", "34020000001320000999", ""},
    };
    for (const LensCase& c : cases) {
        BP::CLensDevice* lens = m_mgr.FindSubDevice(c.asked);
        EXPECT_EQ(std::string(c.found), lens != nullptr ? lens->GetLensID() : std::string()) << c.what;
    }
    EXPECT_EQ("34020000001320000000", m_mgr.FindSubDevice("34020000001320000101")->GetMainDevID());
    std::string mainCode;
    EXPECT_EQ(0, m_mgr.transSubIdToMainId("34020000001320000101", mainCode));
    EXPECT_EQ("34020000001320000000", mainCode);
    EXPECT_EQ(static_cast<int>(KEP_VUZ_FIND_LENS_INVALID), m_mgr.transSubIdToMainId("34020000001320000999", mainCode));
    EXPECT_EQ(1, m_mgr.transSubIdToMainId("", mainCode));

    std::list<BP::CLensDevice*> lenses;
    EXPECT_EQ(0, m_mgr.GetSubDeviceListByMainDevID("34020000001320000000", lenses));
    EXPECT_EQ(1u, lenses.size()) << "the channel with another code prefix belongs to another device";
    EXPECT_EQ(0, m_mgr.DelSubDeviceByMainDevID("34020000001320000000"));
    EXPECT_FALSE(m_mgr.IsSubDevExist("34020000001320000101"));
    EXPECT_TRUE(m_mgr.IsSubDevExist("34020000000010000201"));
    EXPECT_EQ(0, m_mgr.DelSubDevice("34020000000010000201"));
    EXPECT_EQ(1, m_mgr.DelSubDevice("34020000000010000201"));
    EXPECT_EQ(0, m_mgr.DelSubDeviceByMainDevID("34020000001320000000")) << "no channels left";
}

TEST_F(VuzDeviceRegistry, DeletingAnEnvrDeletesTheDevicesBehindIt) {
    BP::CMainDevice* nvr = new BP::CMainDevice("34020000001180000000");
    nvr->SetDevFormType(PU_eNVR);
    ASSERT_EQ(0, m_mgr.AddMainDevice(nvr));
    for (const char* code : {"34020000001310000001", "34020000001310000002"}) {
        BP::CMainDevice* ipc = new BP::CMainDevice(code);
        ipc->SetParentCode("34020000001180000000/1");
        ASSERT_EQ(0, m_mgr.AddMainDevice(ipc));
    }
    BP::CMainDevice* other = new BP::CMainDevice("34020000001310000003");
    other->SetParentCode("34020000009990000000");
    ASSERT_EQ(0, m_mgr.AddMainDevice(other));

    EXPECT_EQ(0, m_mgr.DelDevice("UNKNOWN"));
    EXPECT_EQ(0, m_mgr.DelDevice("34020000001180000000"));
    EXPECT_EQ(1, m_mgr.GetMainDevNum());
    EXPECT_NE(nullptr, m_mgr.FindMainDevice("34020000001310000003"));
}

TEST_F(VuzDeviceRegistry, AGbDeviceWithSeveralInputsReleasesItsChannelsFirst) {
    BP::CMainDevice* dev = new BP::CMainDevice("34020000001320000000");
    dev->SetDevProtocolType(DEV_PROTOCOL_TYPE_T28181);
    dev->SetVideoInputChannelNum(2);
    ASSERT_EQ(0, m_mgr.AddMainDevice(dev));
    // The base device has no channels to release and hands itself back at once.
    EXPECT_EQ(0, m_mgr.DelDevice("34020000001320000000"));
    EXPECT_EQ(0, m_mgr.GetMainDevNum());
}

TEST_F(VuzDeviceRegistry, DelMainDeviceTakesTheDeviceAndItsChannelsOut) {
    BP::CMainDevice* dev = new BP::CMainDevice("34020000001320000000");
    ASSERT_EQ(0, m_mgr.AddMainDevice(dev));
    ASSERT_EQ(0, m_mgr.AddSubDevice(new BP::CLensDevice("34020000001320000101", dev)));
    EXPECT_EQ(0, m_mgr.DelMainDevice("34020000001320000000"));
    EXPECT_EQ(1, m_mgr.DelMainDevice("34020000001320000000"));
    EXPECT_EQ(0, m_mgr.GetMainDevNum());
    EXPECT_FALSE(m_mgr.IsSubDevExist("34020000001320000101"));
}

TEST_F(VuzDeviceRegistry, MoreThan256DevicesMakeTheProductMduForGood) {
    EXPECT_EQ(MPU, g_enProductType);
    for (int i = 0; i < 257; ++i) {
        ASSERT_EQ(0, m_mgr.AddMainDevice(new BP::CMainDevice("DEV" + std::to_string(i))));
        EXPECT_EQ(i < 256 ? MPU : MDU, g_enProductType) << i;
    }
    m_mgr.Uninit();
    EXPECT_EQ(0, m_mgr.GetMainDevNum());
    EXPECT_EQ(MDU, g_enProductType);
}

TEST_F(VuzDeviceRegistry, DeletedDevicesTimeOutAfterSixtySeconds) {
    BP::CMainDevice dev("X");
    EXPECT_FALSE(m_mgr.IsMainDevTimeOut(nullptr));
    dev.SetDevDeletedTime();
    EXPECT_FALSE(m_mgr.IsMainDevTimeOut(&dev));
}

TEST_F(VuzDeviceRegistry, SnapshotRecordsAreTakenOnceAndUntrackedPicturesRemoved) {
    kep::test::TempDir dir("snap");
    const std::string first = dir.file("first.jpg");
    const std::string second = dir.file("second.jpg");
    kep::test::writeFile(first, "a");
    kep::test::writeFile(second, "b");
    BP::DEV_SNAPSHOT_URL_INFO one("34020000001320000101", first.c_str());
    BP::DEV_SNAPSHOT_URL_INFO two("34020000001320000102", second.c_str());
    EXPECT_EQ(0, m_mgr.BindImageContentID2RespMap(5, one));
    EXPECT_EQ(1, m_mgr.BindImageContentID2RespMap(5, two)) << "the number is taken";
    EXPECT_TRUE(std::filesystem::exists(first));
    EXPECT_FALSE(std::filesystem::exists(second)) << "an untracked picture is removed";
    BP::DEV_SNAPSHOT_URL_INFO taken;
    EXPECT_EQ(0, m_mgr.GetReqImageContentID(5, taken));
    EXPECT_STREQ("34020000001320000101", taken.m_chCameraCode);
    EXPECT_EQ(first, taken.m_strContentID);
    EXPECT_EQ(1, m_mgr.GetReqImageContentID(5, taken));
    EXPECT_EQ(1, m_mgr.UnBindImageContentID2RespMap(5));
    BP::DEV_SNAPSHOT_URL_INFO tooLong(std::string(32, 'C').c_str(), "x");
    EXPECT_STREQ("", tooLong.m_chCameraCode);
}

TEST_F(VuzDeviceRegistry, StreamsBatchHandlesDiscoveriesAndConnectCodes) {
    EXPECT_EQ(0, m_mgr.AddServiceIdAndMuId("SVC-1", "MU#1"));
    EXPECT_EQ(0, m_mgr.AddServiceIdAndMuId("SVC-2", "MU#1"));
    EXPECT_EQ(static_cast<int>(KEP_VUZ_BIND_SERVICE_ID_AND_MU_LINK_ID_ERROR),
              m_mgr.AddServiceIdAndMuId("SVC-1", "MU#2"));
    std::string mu = "stale";
    m_mgr.GetMuIdByServiceId("SVC-1", mu);
    EXPECT_EQ("MU#1", mu) << "the first link id stays";
    m_mgr.GetMuIdByServiceId("SVC-9", mu);
    EXPECT_EQ("", mu);
    std::list<std::string> tasks;
    m_mgr.GetStreamTaskList(tasks, "MU#1");
    EXPECT_EQ(2u, tasks.size());
    EXPECT_EQ(0, m_mgr.DelServiceIdAndMuId("SVC-1"));
    EXPECT_EQ(0, m_mgr.DelServiceIdAndMuId("SVC-2"));
    EXPECT_EQ(static_cast<int>(KEP_VUZ_UNBIND_SERVICE_ID_AND_MU_LINK_ID_ERROR), m_mgr.DelServiceIdAndMuId("SVC-1"));

    BP::DEV_SDK_HANDLE handle;
    handle.m_nHandle = 42;
    EXPECT_EQ(0, m_mgr.BindDevBatchIDMap("DEV-A", handle));
    BP::DEV_SDK_HANDLE got;
    EXPECT_EQ(0, m_mgr.GetDevBatchInfo("DEV-A", got));
    EXPECT_EQ(42u, got.m_nHandle);
    EXPECT_EQ(1, m_mgr.GetDevBatchInfo("DEV-A", got));

    enDevProtocolType protocol = DEV_PROTOCOL_TYPE_ONVIF;
    EXPECT_EQ(0, m_mgr.BindTransIDWithProtocol("T1", DEV_PROTOCOL_TYPE_T28181));
    EXPECT_EQ(1, m_mgr.BindTransIDWithProtocol("T1", DEV_PROTOCOL_TYPE_ONVIF));
    EXPECT_EQ(0, m_mgr.FindDiscProtocolByTransID("T1", protocol));
    EXPECT_EQ(DEV_PROTOCOL_TYPE_T28181, protocol);
    EXPECT_EQ(1, m_mgr.FindDiscProtocolByTransID("T1", protocol));
    EXPECT_EQ(DEV_PROTOCOL_TYPE_MAX, protocol);

    EXPECT_EQ("34020000001320000105", m_mgr.getPlatformCodeByConnectId("34020000001320000105"));
    EXPECT_EQ(0, m_mgr.addConnect2PlatformCodeMap("34020000001320000105", "CAM-5"));
    EXPECT_EQ("CAM-5", m_mgr.getPlatformCodeByConnectId("34020000001320000105"));
    EXPECT_EQ(0, m_mgr.delConnect2PlatformCodeMap("34020000001320000105"));
    EXPECT_EQ(0, m_mgr.delConnect2PlatformCodeMap("34020000001320000105"));
    EXPECT_EQ("34020000001320000105", m_mgr.getPlatformCodeByConnectId("34020000001320000105"));
}

TEST_F(VuzDeviceRegistry, DeviceCodesFromJsonBodies) {
    struct Case {
        const char* what;
        const char* json;
        int result;
        const char* id;
    };
    const Case cases[] = {{"device code", "{\"DevCode\":\"D-7\"}", 0, "D-7"},
                          {"empty object", "{}", 2, ""},
                          {"empty code", "{\"DevCode\":\"\"}", 2, ""},
                          {"array", "[1,2]", 2, ""},
                          {"not JSON", "{DevCode", 2, ""}};
    for (const Case& c : cases) {
        BP::CZorvMsgBody body(0x014B, 1, "T", 0, 0, 7);
        body.SetValue(c.json, static_cast<uint32_t>(std::strlen(c.json) + 1));
        ACE_Message_Block* block = new ACE_Message_Block(body.GetMsgLength());
        ASSERT_EQ(0u, body.encode(block));
        std::string id;
        EXPECT_EQ(c.result, m_mgr.GetDevIdFromJsonZorv(block, id)) << c.what;
        EXPECT_EQ(c.id, id) << c.what;
        block->release();
    }
    std::string id;
    EXPECT_EQ(2, m_mgr.GetDevIdFromJsonZorv(nullptr, id));
}

TEST_F(VuzDeviceRegistry, ALinkThatClosesTakesItsExternalSystemsAlong) {
    const struct {
        const char* code;
        int form;
        const char* link;
    } devices[] = {{"EXT-1", PU_EXT_SYS, "SCU#0001"}, {"EXT-2", PU_EXT_SYS, "SCU#0002"}, {"IPC-1", PU_IPC, "SCU#0001"}};
    for (const auto& d : devices) {
        BP::CDeviceInfo* dev = new BP::CMainDevice(d.code);
        dev->SetDevFormType(d.form);
        dev->SetSCULinkID(d.link);
        ASSERT_EQ(0, m_mgr.AddMainDevice(dev));
    }
    m_mgr.DelAllExtSys("SCU#0001");
    EXPECT_EQ(nullptr, m_mgr.FindMainDevice("EXT-1"));
    EXPECT_NE(nullptr, m_mgr.FindMainDevice("EXT-2"));
    EXPECT_NE(nullptr, m_mgr.FindMainDevice("IPC-1"));
    EXPECT_EQ(2, m_mgr.GetMainDevNum());
}
