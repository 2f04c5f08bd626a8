// GB/T 28181 main device: the lens a command concerns and the per-lens
// command queues of a multi-channel device.
#include <gtest/gtest.h>

#include <ace/Message_Block.h>

#include <atomic>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <string>

#include "VuzInternalMsgType.h"
#include "VuzLensDevice.h"
#include "VuzT28181MainDevice.h"
#include "ZorvMsgType.h"
#include "gw_service_test_util.h"
#include "main_device_test_util.h"

namespace {

const char* const kCode = "34020000001320000001";
const char* const kLens = "34020000001310000002";

BP::CCmd* XmlCmd(unsigned type, const std::string& xml) {
    BP::CZorvXMLMsg message(static_cast<uint16_t>(type), 1, "T28181-TEST", 0, 0);
    message.SetXML(xml.c_str(), static_cast<uint32_t>(xml.size() + 1));
    ACE_Message_Block* block = BP::NewMsgBlock(message.GetMsgLength());
    EXPECT_EQ(0u, message.encode(block));
    BP::CCmd* cmd = new BP::CCmd();
    cmd->SetReqID(type);
    cmd->SetMsgBlock(block);
    return cmd;
}

// A stream record of the given size with a code at an offset.
BP::CCmd* StreamCmd(unsigned type, size_t size, size_t offset, const std::string& code) {
    ACE_Message_Block* block = BP::NewMsgBlock(size);
    std::memset(block->wr_ptr(), 0, size);
    std::memcpy(block->wr_ptr() + offset, code.data(), code.size());
    block->wr_ptr(size);
    BP::CCmd* cmd = new BP::CCmd();
    cmd->SetReqID(type);
    cmd->SetMsgBlock(block);
    return cmd;
}

class T28181MainDeviceTest : public devtest::MainDeviceFixture {
protected:
    T28181MainDeviceTest() { gwsvctest::EnsureReactorPool(); }
    ~T28181MainDeviceTest() override {
        BP::CDeviceMgr::Instance().FindSubDevByMainDevIDAndUnbind(kCode);
        // A channel made from its code alone names the main device its code
        // derives, not kCode: it is removed by its own code.
        BP::CDeviceMgr::Instance().DelSubDevice(kLens);
    }
};

TEST_F(T28181MainDeviceTest, TheLensOfACommandComesFromItsRecordOrItsCameraCode) {
    T28181MainDevice* device = MakeDevice<T28181MainDevice>(kCode, DEV_PROTOCOL_TYPE_T28181);
    ASSERT_EQ(0, BP::CDeviceMgr::Instance().AddSubDevice(new BP::CLensDevice(kLens, device)));
    struct Case {
        const char* what;
        BP::CCmd* cmd;
        std::string lens;
    };
    const Case cases[] = {
        {"start stream names a known channel", StreamCmd(ZORV_START_STREAM_REQ, 752, 148, kLens), kLens},
        {"start stream names an unknown channel", StreamCmd(ZORV_START_STREAM_REQ, 752, 148, "34020000001310000099"),
         ""},
        {"stop stream", StreamCmd(ZORV_STOP_STREAM_REQ, 180, 148, kLens), kLens},
        {"key frame", StreamCmd(ZORV_GET_IFRAME_REQ, 180, 148, kLens), kLens},
        {"a short record names nothing", StreamCmd(ZORV_STOP_STREAM_REQ, 150, 148, ""), ""},
        {"xml with a camera code", XmlCmd(0x0301, "<Content><CameraCode>CAM-7</CameraCode></Content>"), "CAM-7"},
        {"xml: the first element containing the name wins",
         XmlCmd(0x0301, "<Content><SubCameraCode>SUB-1</SubCameraCode><CameraCode>CAM-7</CameraCode></Content>"),
         "SUB-1"},
        {"xml without a camera code", XmlCmd(0x0301, "<Content><DevCode>X</DevCode></Content>"), ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.lens, device->GetDeviceLensID(*c.cmd)) << c.what;
        delete c.cmd;
    }
}

TEST_F(T28181MainDeviceTest, AMultiChannelDeviceQueuesCommandsPerLens) {
    T28181MainDevice* device = MakeDevice<T28181MainDevice>(kCode, DEV_PROTOCOL_TYPE_T28181);
    device->SetVideoInputChannelNum(4);
    EXPECT_EQ(0, device->HandleQueuedCmd(XmlCmd(0x0301, "<Content><CameraCode>CAM-7</CameraCode></Content>")));
    EXPECT_EQ(0, device->HandleQueuedCmd(StreamCmd(ZORV_START_STREAM_REQ, 752, 148, "34020000001310000099")));
    EXPECT_EQ(0, device->HandleQueuedCmd(XmlCmd(0x0301, "<Content><CameraCode>CAM-7</CameraCode></Content>")));
    EXPECT_EQ(2u, device->GetThreadSelector().Size());
    EXPECT_TRUE(device->GetThreadSelector().Has("CAM-7"));
    EXPECT_TRUE(device->GetThreadSelector().Has(kCode))
        << "a command that names no known lens goes to the device's queue";
    // A delete request releases every lens queue before the deletion runs.
    BP::CCmd* remove = new BP::CCmd();
    remove->SetReqID(ZORV_DEL_MAIN_DEV_REQ);
    EXPECT_EQ(0, device->HandleQueuedCmd(remove));
    EXPECT_EQ(0u, device->GetThreadSelector().Size());
}

TEST_F(T28181MainDeviceTest, ASingleChannelDeviceRunsItsCommandsAtOnce) {
    T28181MainDevice* device = MakeDevice<T28181MainDevice>(kCode, DEV_PROTOCOL_TYPE_T28181);
    device->SetVideoInputChannelNum(1);
    device->HandleQueuedCmd(XmlCmd(0x0301, "<Content><CameraCode>CAM-7</CameraCode></Content>"));
    EXPECT_EQ(0u, device->GetThreadSelector().Size());
}

TEST_F(T28181MainDeviceTest, AnAdapterExceptionNoticeReachesTheDevice) {
    T28181MainDevice* device = MakeDevice<T28181MainDevice>(kCode, DEV_PROTOCOL_TYPE_T28181);
    ASSERT_EQ(0, BP::CDeviceMgr::Instance().AddMainDevice(device));
    device->SetDevStatus(BP::PU_ONLINE);
    ADAPTER_COMMON_MESSAGE message;
    std::memset(&message, 0, sizeof(message));
    message.ExceptionType = 16;
    std::memcpy(message.chDevId, kCode, std::strlen(kCode));
    ACE_Message_Block* block = BP::NewMsgBlock(sizeof(message));
    std::memcpy(block->wr_ptr(), &message, sizeof(message));
    block->wr_ptr(sizeof(message));
    BP::CCmd* cmd = new BP::CCmd();
    cmd->SetReqID(EXCEPTION_MSG);
    cmd->SetMsgBlock(block);
    EXPECT_EQ(0, device->HandleQueuedCmd(cmd));
    EXPECT_EQ(BP::PU_OFFLINE, device->GetDevStatus());
    EXPECT_EQ(device, BP::CDeviceMgr::Instance().FindMainDeviceAndUnbind(kCode));
}

// Holds a reactor's thread until released.
class Blocker : public ACE_Event_Handler {
public:
    int handle_exception(ACE_HANDLE) override {
        std::unique_lock<std::mutex> lock(mutex);
        entered = true;
        changed.notify_all();
        changed.wait(lock, [this] { return released; });
        return 0;
    }
    void WaitEntered() {
        std::unique_lock<std::mutex> lock(mutex);
        changed.wait(lock, [this] { return entered; });
    }
    void Release() {
        std::lock_guard<std::mutex> lock(mutex);
        released = true;
        changed.notify_all();
    }
    std::mutex mutex;
    std::condition_variable changed;
    bool entered = false;
    bool released = false;
};

TEST_F(T28181MainDeviceTest, AReleasedLensQueueDropsItsWaitingCommandsUnrun) {
    CVuzReactor* reactor = CVuzDevReactorMgr::Instance().GetPoolReactor(0);
    ASSERT_NE(nullptr, reactor);
    Blocker blocker;
    ASSERT_EQ(0, reactor->notify(&blocker, ACE_Event_Handler::EXCEPT_MASK));
    blocker.WaitEntered();
    LensDeviceThread* thread = new LensDeviceThread(reactor, "LENS", kCode);
    for (int i = 0; i < 3; ++i) {
        BP::CCmd* cmd = XmlCmd(0x0301, "<Content/>");
        BP::CVuzZorvCmd_ record;
        record.m_pCmd = cmd;
        EXPECT_EQ(0, thread->PushMessage(record));
        delete cmd;
    }
    EXPECT_EQ(3u, thread->QueuedCount());
    thread->Release();  // freed once the reactor has seen the three notifications
    blocker.Release();
    // A marker behind them shows they have been taken.
    Blocker marker;
    marker.Release();
    ASSERT_EQ(0, reactor->notify(&marker, ACE_Event_Handler::EXCEPT_MASK));
    marker.WaitEntered();
}

}  // namespace
