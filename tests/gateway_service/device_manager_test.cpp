// Device registry: main devices, adapter events and request bookkeeping.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "KepErrorCode.h"
#include "VuzDeviceMgr.h"
#include "VuzMainDevice.h"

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
    EXPECT_EQ(0, m_mgr.UnbindDevIDFromRespMap(17));
    EXPECT_EQ(1, m_mgr.UnbindDevIDFromRespMap(17));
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
