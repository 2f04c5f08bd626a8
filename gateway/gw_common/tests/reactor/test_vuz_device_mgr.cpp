// Device registry: main devices, adapter events and request bookkeeping.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "KepErrorCode.h"
#include "VuzDeviceMgr.h"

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
    BP::CDeviceInfo* dev = new BP::CMainDevice("DEV-A", "10.0.0.5");
    ASSERT_EQ(0, m_mgr.AddMainDevice(dev));
    EXPECT_EQ(dev, m_mgr.FindMainDevice("DEV-A"));
    EXPECT_EQ("10.0.0.5", m_mgr.FindMainDevice("DEV-A")->GetDevIP());
    std::unique_ptr<BP::CDeviceInfo> twin(new BP::CDeviceInfo("DEV-A"));
    EXPECT_EQ(1, m_mgr.AddMainDevice(twin.get())) << "the code is taken";
    EXPECT_EQ(static_cast<int>(KEP_NULL_POINTER), m_mgr.AddMainDevice(nullptr));
    EXPECT_EQ(nullptr, m_mgr.FindMainDevice("DEV-B"));

    EXPECT_EQ(0, m_mgr.MarkMainDeviceDeleted("DEV-A"));
    EXPECT_EQ(nullptr, m_mgr.FindMainDevice("DEV-A"));
    EXPECT_TRUE(dev->GetDeleteFlag());
    EXPECT_GT(dev->GetMainDevDeletedTime(), 0);
    EXPECT_EQ(1, m_mgr.GetMainDevNum()) << "still registered";
    EXPECT_EQ(1, m_mgr.MarkMainDeviceDeleted("DEV-B"));

    std::unique_ptr<BP::CDeviceInfo> taken(m_mgr.FindMainDeviceAndUnbind("DEV-A"));
    EXPECT_EQ(dev, taken.get());
    EXPECT_EQ(0, m_mgr.GetMainDevNum());
    EXPECT_EQ(nullptr, m_mgr.FindMainDeviceAndUnbind("DEV-A"));
}

TEST_F(VuzDeviceRegistry, AdapterEventsReachOnlyARegisteredMainDevice) {
    BP::CMainDevice* dev = new BP::CMainDevice("34020000001320000001");
    ASSERT_EQ(0, m_mgr.AddMainDevice(dev));
    ASSERT_EQ(0, m_mgr.AddMainDevice(new BP::CDeviceInfo("PLAIN")));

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

    ASSERT_EQ(0, m_mgr.MarkMainDeviceDeleted("34020000001320000001"));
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
