// The image unit's answer to a device's picture-upload query, handed to the
// device object: the channel's platform code becomes its GB/T 28181 code and
// the device's query is answered with the upload URL; an answer no session
// waits for is dropped.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>

#include "VuzDeviceRegistry.h"
#include "kep_process_test_util.h"
#include "t28181_channel_fixture.h"
#include "vuz_t28181_snapshot_mgr.h"

namespace {

// The gateway's registry as far as the adapter asks it: platform codes of
// GB/T 28181 channel codes.
class CodeRegistry : public IVuzDeviceRegistry {
public:
    explicit CodeRegistry(std::map<std::string, std::string> codes) : m_codes(std::move(codes)) {}
    std::string GetReqDevID(int) override { return std::string(); }
    void ProcessSdkException(const ACE_Message_Block*) override {}
    std::string GetMainDevIP(const std::string&) override { return std::string(); }
    std::string getPlatformCodeByConnectId(std::string connectId) override {
        const auto it = m_codes.find(connectId);
        return it == m_codes.end() ? connectId : it->second;
    }

private:
    std::map<std::string, std::string> m_codes;
};

class UploadAnswerTest : public T28181ChannelTest {
protected:
    void SetUp() override {
        T28181ChannelTest::SetUp();
        m_previous = VuzGetDeviceRegistry();
        VuzSetDeviceRegistry(&m_registry);
    }
    void TearDown() override {
        VuzSetDeviceRegistry(m_previous);
        T28181ChannelTest::TearDown();
    }
    // The session the device's GetPicURL query bound.
    void Bind(const std::string& fileId, const std::string& sn) {
        _T28181_PU_IMAGE_SESSION_INFO info;
        std::memset(&info, 0, sizeof(info));
        std::strcpy(info.chCameraId, kCamera);
        std::strcpy(info.chDevId, kDevice);
        std::strcpy(info.chReqSN, sn.c_str());
        std::strcpy(info.chFileID, fileId.c_str());
        ASSERT_EQ(0, T28181SnapshotMgr::GetInstance()->BindImageSessionMap(kCamera + fileId, info));
    }
    // The device's UploadPic notice, which ends the session.
    void NotifyUploaded(const std::string& fileId) {
        const std::string body = std::string(
                                     "<?xml version=\"1.0\"?><Notify><CmdType>UploadPic</CmdType><SN>9</SN>"
                                     "<DeviceID>") +
                                 kCamera + "</DeviceID><FileID>" + fileId + "</FileID></Notify>";
        const std::string tag = "up" + fileId;
        m_device.peer().Send(
            "MESSAGE sip:34020000002000000001@3402000000 SIP/2.0\r\n"
            "Via: SIP/2.0/UDP 127.0.0.1:" +
                std::to_string(m_device.port()) + ";rport;branch=z9hG4bK-" + tag + "\r\nFrom: <sip:" + kDevice +
                "@3402000000>;tag=" + tag + "\r\nTo: <sip:34020000002000000001@3402000000>\r\nCall-ID: " + tag +
                "@127.0.0.1\r\nCSeq: 1 MESSAGE\r\nContent-Type: Application/MANSCDP+xml\r\n"
                "Max-Forwards: 70\r\nContent-Length: " +
                std::to_string(body.size()) + "\r\n\r\n" + body,
            m_port);
    }

    CodeRegistry m_registry{{{kCamera, "PLATFORM-CAMERA-0001"}}};
    IVuzDeviceRegistry* m_previous = nullptr;
};

}  // namespace

TEST_F(UploadAnswerTest, TheDevicesQueryIsAnsweredUnderItsChannelCode) {
    m_dev->UpdateMapCatalogSearch(kCamera, catalog_dev_Status_Online);
    const size_t before = T28181SnapshotMgr::GetInstance()->SessionCount();
    struct Case {
        const char* what;
        const char* camera;  // as the image unit names it
        const char* fileId;
        bool bound;  // a GetPicURL query of the device waits
        int result;
    };
    const Case cases[] = {
        {"the platform code of a catalog channel", "PLATFORM-CAMERA-0001", "picA", true, 0},
        {"the GB/T 28181 code itself", kCamera, "picB", true, 0},
        {"a code of no catalog channel, no session", "PLATFORM-CAMERA-0099", "picC", false, 1},
        {"a session of another file", "PLATFORM-CAMERA-0001", "picD", false, 1},
    };
    for (const Case& c : cases) {
        const std::string sn = std::to_string(40 + (&c - cases));
        if (c.bound) Bind(c.fileId, sn);
        PU_UPLOAD_IMAGE_RSP rsp;
        std::memset(&rsp, 0, sizeof(rsp));
        std::strcpy(rsp.stCameraCode, c.camera);
        std::strcpy(rsp.stContentId, c.fileId);
        std::strcpy(rsp.stUploadURL, "http://127.0.0.1:8081/upload/pic.jpg");
        rsp.sessionId = 77;
        EXPECT_EQ(c.result, m_dev->VcuGetUploadImgRsp(rsp)) << c.what;
        KepVesk::SipStack::SipParsedMessage msg;
        if (c.result != 0) {
            EXPECT_FALSE(m_device.Next(msg, 300)) << c.what << ": nothing is sent";
            continue;
        }
        ASSERT_TRUE(m_device.Next(msg)) << c.what;
        EXPECT_EQ("MESSAGE", msg.method) << c.what;
        for (const std::string& part :
             {std::string("<CmdType>GetPicURL</CmdType>"), "<SN>" + sn + "</SN>",
              std::string("<DeviceID>") + kCamera + "</DeviceID>", std::string("<FileID>") + c.fileId + "</FileID>",
              std::string("<UploadURL>http://127.0.0.1:8081/upload/pic.jpg</UploadURL>")}) {
            EXPECT_NE(std::string::npos, msg.body.find(part)) << c.what << ": " << part << "\n" << msg.body;
        }
        NotifyUploaded(c.fileId);
    }
    // The device's notices end the sessions it was answered for.
    EXPECT_TRUE(kep::test::Eventually([&] { return T28181SnapshotMgr::GetInstance()->SessionCount() == before; }, 5));
}
