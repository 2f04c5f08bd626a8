#include "RtspSetupMessage.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GeConfig.h"

namespace {

std::string Request(const std::string& transport, const std::string& extra = "") {
    return "SETUP rtsp://1.2.3.4/a/track1 RTSP/1.0\r\nCSeq: 3\r\n" + extra + "Transport: " + transport + "\r\n\r\n";
}

TEST(RtspSetupMessageTest, DecodesTransportTable) {
    struct Case {
        const char* name;
        std::string text;
        int result;
        uint32_t kind;
        uint32_t interleave;
        uint16_t video, audio, meta;
        uint32_t dest;
    };
    const std::vector<Case> cases = {
        {"interleaved", Request("RTP/AVP/TCP;unicast;interleaved=0-1"), RET_OK, TRANS_PROTOCAL_TCP, 0, 0, 0, 0, 0},
        {"interleaved 2-3 with destination", Request("RTP/AVP/TCP;interleaved=2-3;destination=10.0.0.7"), RET_OK,
         TRANS_PROTOCAL_TCP, 2, 0, 0, 0, 0x0A000007},
        {"tcp without interleaved", Request("RTP/AVP/TCP;unicast"), RET_FAIL, 0, 0, 0, 0, 0, 0},
        {"udp video", Request("RTP/AVP;unicast;client_port=5000-5001"), RET_OK, TRANS_PROTOCAL_UDP, 0, 5000, 0, 0, 0},
        {"udp three pairs with x-mf",
         Request("RTP/AVP;unicast;client_port=5000-5001,5002-5003,5004-5005", "x-mf: 1\r\n"), RET_OK,
         TRANS_PROTOCAL_UDP, 0, 5000, 5002, 5004, 0},
        {"udp three pairs without x-mf", Request("RTP/AVP;unicast;client_port=5000-5001,5002-5003,5004-5005"), RET_OK,
         TRANS_PROTOCAL_UDP, 0, 5000, 5002, 0, 0},
        {"udp without client_port", Request("RTP/AVP;unicast"), RET_FAIL, 0, 0, 0, 0, 0, 0},
        {"destination 0.0.0.0 refused", Request("RTP/AVP;unicast;destination=0.0.0.0;client_port=6000-6001"), RET_OK,
         TRANS_PROTOCAL_UDP, 0, 6000, 0, 0, 0},
        {"no transport", "SETUP rtsp://1.2.3.4/a RTSP/1.0\r\nCSeq: 3\r\n\r\n", RET_FAIL, 0, 0, 0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CRtspSetupMessage msg;
        ASSERT_EQ(c.result, msg.decodeMessage(c.text.data(), static_cast<uint32_t>(c.text.size())));
        if (c.result != RET_OK) {
            continue;
        }
        EXPECT_EQ(c.kind, msg.getTransType());
        EXPECT_EQ(c.interleave, msg.getInterleaveNum());
        EXPECT_EQ(c.video, msg.getVideoClientPort());
        EXPECT_EQ(c.audio, msg.getAudioClientPort());
        EXPECT_EQ(c.meta, msg.getMetaClientPort());
        EXPECT_EQ(c.dest, msg.getDestinationIp());
        EXPECT_EQ(3u, msg.getCSeq());
    }
    CRtspSetupMessage errorAnswer;
    errorAnswer.setMsgType(1);
    errorAnswer.setStatusCode(RTSP_CLIENT_SESSION_NOTFOUND);
    const std::string text = "RTSP/1.0 454 Session Not Found\r\nCSeq: 3\r\n\r\n";
    EXPECT_EQ(RET_OK, errorAnswer.decodeMessage(text.data(), static_cast<uint32_t>(text.size())));
}

TEST(RtspSetupMessageTest, ReadsServerSideOfResponse) {
    CRtspSetupMessage msg;
    msg.setMsgType(1);
    msg.setStatusCode(RTSP_SUCCESS_OK);
    const std::string text =
        "RTSP/1.0 200 OK\r\nCSeq: 3\r\nSession: 77\r\n"
        "Transport: RTP/AVP;unicast;client_port=5000-5001;source=10.1.1.1;server_port=7000-7001\r\n\r\n";
    ASSERT_EQ(RET_OK, msg.decodeMessage(text.data(), static_cast<uint32_t>(text.size())));
    EXPECT_EQ(7000, msg.getServerPort());
    EXPECT_EQ(0x0A010101u, msg.getSourceIp());
    const std::string noServer =
        "RTSP/1.0 200 OK\r\nCSeq: 3\r\nTransport: RTP/AVP;unicast;client_port=5000-5001\r\n\r\n";
    CRtspSetupMessage bad;
    bad.setMsgType(1);
    EXPECT_EQ(RET_FAIL, bad.decodeMessage(noServer.data(), static_cast<uint32_t>(noServer.size())));
}

TEST(RtspSetupMessageTest, EncodesTransport) {
    CRtspSetupMessage tcp;
    tcp.setMsgType(1);
    tcp.setStatusCode(RTSP_SUCCESS_OK);
    const std::string req = Request("RTP/AVP/TCP;unicast;interleaved=0-1");
    ASSERT_EQ(RET_OK, tcp.decodeMessage(req.data(), static_cast<uint32_t>(req.size())));
    std::string text;
    ASSERT_EQ(RET_OK, tcp.encodeMessage(text));
    EXPECT_NE(std::string::npos, text.find("\r\nTransport: RTP/AVP/TCP;interleaved=0-1\r\n\r\n")) << text;
    EXPECT_EQ(text.size() - 4, text.find("\r\n\r\n"));

    CRtspSetupMessage udp;
    udp.setTransType(TRANS_PROTOCAL_UDP);
    udp.setMsgType(1);
    udp.setStatusCode(RTSP_SUCCESS_OK);
    udp.setDestinationIp(0x0A000002);
    udp.setSourceIp(0x0A000001);
    udp.setClientPort(65535);
    udp.setServerVideoPort(7000);
    udp.setServerAudioport(7002);
    ASSERT_EQ(RET_OK, udp.encodeMessage(text));
    EXPECT_NE(std::string::npos, text.find("Transport: RTP/AVP;unicast;destination=10.0.0.2;client_port=65535-65536;"
                                           "source=10.0.0.1;server_port=7000-7001\r\n\r\n"))
        << text;
    udp.setClientAudioPort(5002);
    ASSERT_EQ(RET_OK, udp.encodeMessage(text));
    EXPECT_NE(std::string::npos, text.find("client_port=65535-65536,5002-5003;source=10.0.0.1;server_port=7000-7001,"
                                           "7002-7003\r\n"))
        << text;

    CRtspSetupMessage copy;
    copy.CloneUrlPara(&udp);
    EXPECT_EQ(udp.getDestinationIp(), copy.getDestinationIp());
    EXPECT_EQ(5002, copy.getAudioClientPort());
    EXPECT_EQ(0, copy.getServerPort()) << "server side is not copied";
}

}  // namespace
