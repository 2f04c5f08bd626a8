// DC framing and the image unit's data connections.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <mutex>
#include <vector>

#include <gtest/gtest.h>

#include "kep_process_test_util.h"
#include "vuz_vantor_dcframe.h"
#include "vuz_vantor_listener.h"

namespace {

std::vector<std::pair<std::string, std::string>> Drain(VtDcFramer& f) {
    std::vector<std::pair<std::string, std::string>> out;
    VtDcMessage m;
    while (f.Next(m) == 0) {
        std::string camera, data;
        if (m.cmd == KEP_DC_MESSAGE_TYPE_UPLOAD_IPC_DATA && VtDcParseUploadIpcData(m.payload, camera, data) == 0)
            out.emplace_back(camera, data);
        else
            out.emplace_back("#" + std::to_string(m.cmd), "");
    }
    return out;
}

TEST(VtDcFramer, CutAndJoinedMessagesAndGarbage) {
    std::string a = VtDcBuildUploadIpcData("34020000001320000001", "{\"hit\":false}");
    std::string b = VtDcBuild(KEP_DC_MESSAGE_TYPE_KEEPALIVE, "");
    std::string c = VtDcBuildUploadIpcData("CAM2", "x");
    std::string stream = "garbage" + a + b + c;
    for (size_t cut = 1; cut < stream.size(); ++cut) {
        VtDcFramer f;
        f.Append(stream.data(), cut);
        auto got = Drain(f);
        f.Append(stream.data() + cut, stream.size() - cut);
        auto rest = Drain(f);
        got.insert(got.end(), rest.begin(), rest.end());
        ASSERT_EQ(3u, got.size()) << "cut at " << cut;
        EXPECT_EQ("34020000001320000001", got[0].first);
        EXPECT_EQ("{\"hit\":false}", got[0].second);
        EXPECT_EQ("#1793", got[1].first);
        EXPECT_EQ("CAM2", got[2].first);
    }
}

TEST(VtDcFramer, BadLengthsAreSkippedAndTheStreamGoesOn) {
    std::string good = VtDcBuildUploadIpcData("CAM1", "data");
    std::string mismatch = good;
    mismatch[32] = 9;  // iDataLen no longer matches iMsgLen
    std::string zeroLen = VtDcBuild(0x718, "");
    zeroLen[8] = zeroLen[9] = zeroLen[10] = zeroLen[11] = 0;  // iMsgLen 0
    std::string huge = VtDcBuild(0x718, "");
    huge[11] = 0x7f;  // iMsgLen far beyond the buffer
    std::string stream = zeroLen + huge + mismatch + good;
    VtDcFramer f;
    f.Append(stream.data(), stream.size());
    auto got = Drain(f);
    ASSERT_EQ(2u, got.size());
    EXPECT_EQ("#1816", got[0].first) << "the mismatched message is framed but not read";
    EXPECT_EQ("CAM1", got[1].first);
    EXPECT_EQ(2u, f.FramingErrors());
}

TEST(VtDcFramer, OverlongPeerLosesItsBufferAndIsReadOn) {
    VtDcFramer f;
    std::string head = VtDcBuild(0x718, std::string(300000, 'x')).substr(0, 12);
    f.Append(head.data(), head.size());
    std::string filler(KEP_DC_RECV_BUFFER_MAX, 'y');
    f.Append(filler.data(), filler.size());
    EXPECT_EQ(1u, f.Dropped());
    EXPECT_LE(f.Buffered(), static_cast<size_t>(KEP_DC_RECV_BUFFER_MAX));
    VtDcMessage m;
    EXPECT_EQ(1, f.Next(m));
    std::string good = VtDcBuildUploadIpcData("CAM1", "z");
    f.Append(good.data(), good.size());
    auto got = Drain(f);
    ASSERT_EQ(1u, got.size());
    EXPECT_EQ("CAM1", got[0].first);
}

class RecordingSink : public IVtDcSink {
public:
    int Deliver(const std::string& cameraCode, const std::string& data) override {
        std::lock_guard<std::mutex> lock(mutex);
        got.emplace_back(cameraCode, data);
        return cameraCode == "UNKNOWN" ? 1 : 0;
    }
    size_t Count() {
        std::lock_guard<std::mutex> lock(mutex);
        return got.size();
    }
    std::mutex mutex;
    std::vector<std::pair<std::string, std::string>> got;
};

int Connect(const char* from, uint16_t port) {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    struct sockaddr_in src;
    memset(&src, 0, sizeof(src));
    src.sin_family = AF_INET;
    inet_pton(AF_INET, from, &src.sin_addr);
    if (bind(fd, reinterpret_cast<sockaddr*>(&src), sizeof(src)) != 0) return -1;
    struct sockaddr_in dst;
    memset(&dst, 0, sizeof(dst));
    dst.sin_family = AF_INET;
    dst.sin_port = htons(port);
    inet_pton(AF_INET, "127.0.0.1", &dst.sin_addr);
    if (connect(fd, reinterpret_cast<sockaddr*>(&dst), sizeof(dst)) != 0) return -1;
    return fd;
}

TEST(VtListenerTest, OneConnectionPerPeerAndMessagesReachTheSink) {
    RecordingSink sink;
    VTListener* l = VTListener::GetInstance();
    ASSERT_NE(nullptr, l);
    ASSERT_EQ(0, l->StartSocket("127.0.0.1", "0", &sink));
    int a = Connect("127.0.0.2", l->LocalPort());
    ASSERT_GE(a, 0);
    ASSERT_TRUE(kep::test::Eventually([&] { return l->ConnectorCount() == 1; }, 10));
    int again = Connect("127.0.0.2", l->LocalPort());
    ASSERT_GE(again, 0);
    char c;
    EXPECT_EQ(0, recv(again, &c, 1, 0)) << "a second connection from the same address is closed";
    close(again);

    std::string msgs = VtDcBuildUploadIpcData("UNKNOWN", "lost") + VtDcBuildUploadIpcData("CAM1", "one") +
                       VtDcBuild(KEP_DC_MESSAGE_TYPE_KEEPALIVE, "");
    for (char ch : msgs) ASSERT_EQ(1, send(a, &ch, 1, 0));  // one byte at a time
    std::string two = VtDcBuildUploadIpcData("CAM2", "two");
    ASSERT_EQ(static_cast<ssize_t>(two.size()), send(a, two.data(), two.size(), 0));
    ASSERT_TRUE(kep::test::Eventually([&] { return sink.Count() == 3; }, 10));
    {
        std::lock_guard<std::mutex> lock(sink.mutex);
        EXPECT_EQ("CAM1", sink.got[1].first);
        EXPECT_EQ("one", sink.got[1].second);
        EXPECT_EQ("CAM2", sink.got[2].first);
    }
    close(a);
    ASSERT_TRUE(kep::test::Eventually([&] { return l->ConnectorCount() == 0; }, 10)) << "closed peers are dropped";

    // At most 64 peers.
    std::vector<int> peers;
    for (int i = 0; i < VTListener::kMaxConnectors; ++i) {
        std::string ip = "127.0.1." + std::to_string(i + 1);
        int fd = Connect(ip.c_str(), l->LocalPort());
        ASSERT_GE(fd, 0);
        peers.push_back(fd);
    }
    ASSERT_TRUE(kep::test::Eventually([&] { return l->ConnectorCount() == 64; }, 10));
    int extra = Connect("127.0.2.1", l->LocalPort());
    ASSERT_GE(extra, 0);
    EXPECT_EQ(0, recv(extra, &c, 1, 0));
    close(extra);
    for (int fd : peers) close(fd);
    VTListener::Destory();
}

}  // namespace
