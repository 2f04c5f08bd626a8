#include "MuNatMessage.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

TEST(MuNatMessageTest, AnswerCarriesRequestAndSeenSource) {
    CRtspPacket request;
    const std::string text =
        "RECORD rtsp://10.0.0.9/s RTSP/1.0\r\nCSeq: 12\r\nSession: 77\r\n"
        "x-NAT-Info: type=RTCP;local_addr=10.0.0.5;local_port=6001\r\n\r\n";
    ASSERT_EQ(0, request.parse(text.data(), static_cast<uint32_t>(text.size())));
    RTSP_NAT_INFO seen;
    request.getNatInfo(seen);

    CMuNatMessage msg;
    msg.init(nullptr, request, nullptr, seen.LocalIp, seen.LocalPort, 0xCB007109, 40000, nullptr, seen.NatType);
    const char zeros[16] = {0};
    EXPECT_EQ(0, memcmp(zeros, msg.getSaftyInfo(), 16));

    CRtspPacket answer;
    msg.generateNatRsp(answer, 0xCB007109, 40000);
    EXPECT_EQ(12u, answer.getCseq());
    EXPECT_EQ("77", answer.getSessionID());
    EXPECT_EQ(0u, answer.getRtspStatusCode());
    RTSP_NAT_INFO nat;
    answer.getNatInfo(nat);
    EXPECT_EQ(RTSP_NAT_TYPE_RTCP, nat.NatType);
    EXPECT_EQ(0x0A000005u, nat.LocalIp);
    EXPECT_EQ(6001, nat.LocalPort);
    EXPECT_EQ(0xCB007109u, nat.SrcIp);
    EXPECT_EQ(40000, nat.SrcPort);

    std::string out;
    ASSERT_EQ(0, answer.generateRtspResp(out));
    EXPECT_NE(
        std::string::npos,
        out.find("x-NAT-Info:type=RTCP;local_addr=10.0.0.5;local_port=6001;src_addr=203.0.113.9;src_port=40000\r\n"))
        << out;

    // The peer reads the answer with the same parser.
    CRtspPacket peer;
    ASSERT_EQ(0, peer.parse(out.data(), static_cast<uint32_t>(out.size())));
    RTSP_NAT_INFO back;
    peer.getNatInfo(back);
    EXPECT_EQ(0xCB007109u, back.SrcIp);
    EXPECT_EQ(40000, back.SrcPort);

    CRtspPacket noSource;
    msg.generateNatRsp(noSource, 0, 40000);
    ASSERT_EQ(0, noSource.generateRtspResp(out));
    EXPECT_NE(std::string::npos, out.find("x-NAT-Info:type=RTCP;local_addr=10.0.0.5;local_port=6001;\r\n")) << out;
    EXPECT_EQ(std::string::npos, out.find("src_addr"));
}

TEST(MuNatMessageTest, KeepsSecurityBytes) {
    CRtspPacket request;
    char safety[16];
    for (int i = 0; i < 16; ++i) {
        safety[i] = static_cast<char>(i + 1);
    }
    CMuNatMessage msg;
    msg.init(nullptr, request, safety, 1, 2, 3, 4, nullptr, RTSP_NAT_TYPE_RTP);
    EXPECT_EQ(0, memcmp(safety, msg.getSaftyInfo(), 16));
}

}  // namespace
