// Snapshots of a channel: the Snap control against a SIPp camera, which then
// asks for an upload address, uploads its picture with an HTTP PUT to a
// listener the test runs (standing in for the image unit's upload address)
// and reports the upload; the upload sessions, refusals and their time-out.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "KepErrorCode.h"
#include "SipStack/SipStackAgentClient.h"
#include "SipStack/SipStackAgentMgr.h"
#include "VuzConfigMgr.h"
#include "kep_process_test_util.h"
#include "t28181_channel_fixture.h"
#include "vuz_t28181_snapshot_mgr.h"

using KepVesk::SipStack::SipMessageParser;
using KepVesk::SipStack::SipParsedMessage;

namespace {

// What the gateway was told through the SIP message callback.
std::mutex g_mutex;
std::vector<std::pair<SIP_MESSGE_TYPE, std::string>> g_events;  // kind, camera code or session id
std::string g_mainDevice;

void OnSipMessage(const char* mainDevId, SIP_MESSGE_TYPE type, const void* record) {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_mainDevice = mainDevId;
    if (type == SIP_MSG_IMAGE_UPLOAD_URL_REQUEST) {
        const auto* req = static_cast<const PU_UPLOAD_IMAGE_REQ*>(record);
        g_events.emplace_back(type, std::string(req->stCameraCode) + "|" + req->stContentId);
    } else if (type == SIP_MSG_IMAGE_UPLOAD_COMP_NOTIFY) {
        g_events.emplace_back(type, std::to_string(*static_cast<const uint64_t*>(record)));
    }
}

// An HTTP server taking one PUT and answering 200.
class UploadListener {
public:
    UploadListener() {
        m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(m_fd, reinterpret_cast<sockaddr*>(&a), sizeof(a));
        ::listen(m_fd, 4);
        socklen_t len = sizeof(a);
        ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&a), &len);
        m_port = ntohs(a.sin_port);
        m_thread = std::thread([this] { Serve(); });
    }
    ~UploadListener() {
        m_stop = true;
        m_thread.join();
        ::close(m_fd);
    }
    std::string Url() const { return "http://127.0.0.1:" + std::to_string(m_port) + "/upload/pic01.jpg"; }
    std::string Request() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_request;
    }
    std::string Body() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_body;
    }

private:
    void Serve() {
        while (!m_stop) {
            pollfd p{m_fd, POLLIN, 0};
            if (::poll(&p, 1, 100) <= 0) continue;
            int c = ::accept(m_fd, nullptr, nullptr);
            if (c < 0) continue;
            std::string in;
            char buf[4096];
            size_t need = std::string::npos;
            bool continued = false;
            while (true) {
                pollfd q{c, POLLIN, 0};
                if (::poll(&q, 1, 3000) <= 0) break;
                ssize_t n = ::recv(c, buf, sizeof(buf), 0);
                if (n <= 0) break;
                in.append(buf, static_cast<size_t>(n));
                const size_t end = in.find("\r\n\r\n");
                if (end == std::string::npos) continue;
                if (need == std::string::npos) {
                    const size_t cl = in.find("Content-Length:");
                    need = end + 4 + (cl == std::string::npos ? 0 : std::strtoul(in.c_str() + cl + 15, nullptr, 10));
                }
                if (!continued && in.find("100-continue") != std::string::npos && in.size() == end + 4) {
                    const char cont[] = "HTTP/1.1 100 Continue\r\n\r\n";
                    ::send(c, cont, sizeof(cont) - 1, MSG_NOSIGNAL);
                    continued = true;
                }
                if (in.size() >= need) break;
            }
            const char ok[] = "HTTP/1.1 200 OK\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
            ::send(c, ok, sizeof(ok) - 1, MSG_NOSIGNAL);
            ::close(c);
            std::lock_guard<std::mutex> lock(m_mutex);
            const size_t end = in.find("\r\n\r\n");
            m_request = in.substr(0, end);
            m_body = end == std::string::npos ? std::string() : in.substr(end + 4);
        }
    }

    int m_fd = -1;
    uint16_t m_port = 0;
    std::atomic<bool> m_stop{false};
    std::mutex m_mutex;
    std::string m_request;  // guarded by m_mutex
    std::string m_body;     // guarded by m_mutex
    std::thread m_thread;
};

class SnapshotTest : public T28181ChannelTest {
protected:
    void SetUp() override {
        T28181ChannelTest::SetUp();
        std::lock_guard<std::mutex> lock(g_mutex);
        g_events.clear();
    }
    PU_SNAP_CONF_REQ SnapRequest(uint32_t count, uint32_t interval) {
        PU_SNAP_CONF_REQ req;
        std::memset(&req, 0, sizeof(req));
        req.nSnapNum = count;
        req.nSnapInterval = interval;
        return req;
    }
};

}  // namespace

TEST_F(SnapshotTest, PictureIsUploadedToTheAddressTheImageUnitGave) {
    if (std::string(GB_SIPP_PROGRAM).empty()) KEP_TEST_SKIP("sipp is not installed (Debian package sip-tester)");
    const std::string picture = m_home.path() + "/pic01.jpg";
    ASSERT_EQ(0, kep::test::runCommand({"ffmpeg", "-hide_banner", "-loglevel", "error", "-f", "lavfi", "-i",
                                        "testsrc=size=160x120", "-frames:v", "1", "-y", picture}));
    UploadListener listener;
    m_sdk->SetSipMessageCallback(&OnSipMessage);
    uint16_t sippPort = 0;
    {
        kep::test::SipTestPeer probe;
        sippPort = probe.port();
    }
    std::vector<std::string> args = {"-sf",
                                     std::string(GB_CHANNEL_SIPP_DIR) + "/snapshot_device.xml",
                                     "-s",
                                     kDevice,
                                     "-i",
                                     "127.0.0.1",
                                     "-p",
                                     std::to_string(sippPort),
                                     "-m",
                                     "1",
                                     "-recv_timeout",
                                     "10000",
                                     "-timeout",
                                     "30s",
                                     "-nostdin"};
    kep::test::ChildProcess camera(GB_SIPP_PROGRAM, args);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    PointDeviceAt(sippPort);

    // The Snap control, answered OK; the camera then asks for an upload
    // address, which the SDK's worker hands to the snapshot manager.
    EXPECT_EQ(0, m_lens->VcuSnapShotReqInfo(SnapRequest(3, 5)));
    ASSERT_TRUE(kep::test::Eventually(
        [] {
            std::lock_guard<std::mutex> lock(g_mutex);
            return g_events.size() == 1;
        },
        10))
        << camera.Output();
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        EXPECT_EQ(SIP_MSG_IMAGE_UPLOAD_URL_REQUEST, g_events[0].first);
        EXPECT_EQ(std::string(kCamera) + "|pic01", g_events[0].second);
        EXPECT_EQ("MAINDEV001", g_mainDevice);
    }
    EXPECT_EQ(1, T28181SnapshotMgr::GetInstance()->BindImageSessionMap(std::string(kCamera) + "pic01",
                                                                       _T28181_PU_IMAGE_SESSION_INFO{}))
        << "the key is the channel code followed by the file ID";
    EXPECT_EQ(0, camera.Wait(20)) << camera.Output();

    // The image unit's answer goes to the camera (a new SIPp call: the answer
    // has its own Call-ID), which uploads and reports.
    args[1] = std::string(GB_CHANNEL_SIPP_DIR) + "/upload_device.xml";
    args.insert(args.end(), {"-set", "picfile", picture});
    kep::test::ChildProcess uploader(GB_SIPP_PROGRAM, args);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    PU_UPLOAD_IMAGE_RSP rsp;
    std::memset(&rsp, 0, sizeof(rsp));
    std::strcpy(rsp.stUploadURL, listener.Url().c_str());
    rsp.sessionId = 4242;
    std::strcpy(rsp.stContentId, "pic01");
    std::strcpy(rsp.stCameraCode, kCamera);
    ASSERT_EQ(0, T28181SnapshotMgr::GetInstance()->HandleGetUploadPicURLResponse(rsp, "127.0.0.1", sippPort));
    EXPECT_EQ(0, uploader.Wait(20)) << uploader.Output();
    ASSERT_TRUE(kep::test::Eventually(
        [] {
            std::lock_guard<std::mutex> lock(g_mutex);
            return g_events.size() == 2;
        },
        10));

    EXPECT_EQ(0u, listener.Request().find("PUT /upload/pic01.jpg HTTP/1.1")) << listener.Request();
    EXPECT_EQ(kep::test::readFile(picture), listener.Body()) << "the picture arrived whole";
    std::lock_guard<std::mutex> lock(g_mutex);
    ASSERT_EQ(2u, g_events.size());
    EXPECT_EQ(SIP_MSG_IMAGE_UPLOAD_COMP_NOTIFY, g_events[1].first);
    EXPECT_EQ("4242", g_events[1].second) << "the image unit's session is reported finished";
    EXPECT_EQ(0u, T28181SnapshotMgr::GetInstance()->SessionCount());
}

TEST_F(SnapshotTest, SnapControlAnswers) {
    struct Case {
        const char* name;
        int code;  // 0: silent
        const char* body;
        int result;
    };
    const Case cases[] = {
        {"OK", 200, "<Response><Result>OK</Result></Response>", 0},
        {"ERROR", 200, "<Response><Result>ERROR</Result></Response>", KEP_VUZ_GET_SNAP_SHOT_ERROR},
        {"no body", 200, "", KEP_VUZ_GET_SNAP_SHOT_ERROR},
        {"not XML", 200, "<Response", KEP_VUZ_GET_SNAP_SHOT_ERROR},
        {"silent", 0, "", KEP_VUZ_DEV_UN_SUPPORT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_device.SetAnswer(c.code, c.body);
        int result = -1;
        std::thread request([&] { result = m_lens->VcuSnapShotReqInfo(SnapRequest(0, 0)); });
        SipParsedMessage msg;
        ASSERT_TRUE(m_device.Next(msg));
        EXPECT_EQ("Snap", SipMessageParser::XmlElementText(msg.body, "CmdType"));
        EXPECT_EQ("0", SipMessageParser::XmlElementText(msg.body, "SnapNum"));
        EXPECT_EQ(kDevice, msg.reqUser) << "the request goes to the device, the body names the camera";
        EXPECT_EQ(kCamera, SipMessageParser::XmlElementText(msg.body, "DeviceID"));
        request.join();
        EXPECT_EQ(c.result, result);
    }
}

TEST_F(SnapshotTest, UploadSessionsAreBoundOnceAndExpire) {
    T28181SnapshotMgr* mgr = T28181SnapshotMgr::GetInstance();
    EXPECT_EQ(KEP_PARA_INVALID, mgr->BindImageSessionMap("", _T28181_PU_IMAGE_SESSION_INFO{}));
    _T28181_PU_IMAGE_SESSION_INFO first{};
    std::strcpy(first.chReqSN, "1");
    ASSERT_EQ(0, mgr->BindImageSessionMap("camApic", first));
    EXPECT_EQ(1, mgr->BindImageSessionMap("camApic", _T28181_PU_IMAGE_SESSION_INFO{})) << "the first one stays";
    PU_UPLOAD_IMAGE_RSP rsp;
    std::memset(&rsp, 0, sizeof(rsp));
    std::strcpy(rsp.stCameraCode, "camB");
    std::strcpy(rsp.stContentId, "pic");
    EXPECT_EQ(1, mgr->HandleGetUploadPicURLResponse(rsp, "127.0.0.1", m_device.port())) << "no such session";

    // A device that never reports its upload does not hold the key for ever.
    CVuzConfigMgr::Instance()->SetConfValue("T28181_UPLOAD_SESSION_TIMEOUT", "1");
    EXPECT_TRUE(kep::test::Eventually([&] { return mgr->SessionCount() == 0; }, 5));
    EXPECT_EQ(0, mgr->BindImageSessionMap("camApic", _T28181_PU_IMAGE_SESSION_INFO{}));
    EXPECT_TRUE(kep::test::Eventually([&] { return mgr->SessionCount() == 0; }, 5));
}
