// The receive handler base: the receive extension header written into kept
// packets, the rate measurement and the loss analysis's receiver reports.
#include "MediaFraming.h"
#include "RecvMediaBuf.h"
#include "Recv_Udp_Data.h"
#include "Stream_Transfer.h"

#include <ace/OS_NS_sys_time.h>
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

class RecvDataBaseTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(g_RecvMediaBuffer.Init()); }

    // A pool buffer holding `packet` at the receive offset, parsed.
    ACE_Message_Block* Packet(const std::vector<unsigned char>& packet) {
        ACE_Message_Block* mb = g_RecvMediaBuffer.Alloc(__FILE__, __LINE__);
        char* at = mb->base() + MEDIA_PACKET_OFFSET;
        std::memcpy(at, packet.data(), packet.size());
        mb->rd_ptr(at);
        mb->wr_ptr(at + packet.size());
        NRU_MEDIA_RECV_HDR* hdr = RecvHeader(mb);
        hdr->TimeStamp.uiSecond = 0x01020304;
        hdr->TimeStamp.uiMSecond = 0x0506;
        EXPECT_EQ(0, ParseRtpPacket(at, static_cast<uint32_t>(packet.size()), false, hdr->RtpPack));
        return mb;
    }
    CRecv_Udp_Data m_handler;
};

std::vector<unsigned char> Rtp(std::vector<unsigned char> ext, std::vector<unsigned char> payload) {
    std::vector<unsigned char> p = {0x80, 0x60, 0x12, 0x34, 0, 0, 0, 9, 0xAA, 0xBB, 0xCC, 0xDD};
    if (!ext.empty()) p[0] |= 0x10;
    p.insert(p.end(), ext.begin(), ext.end());
    p.insert(p.end(), payload.begin(), payload.end());
    return p;
}

TEST_F(RecvDataBaseTest, ExtensionHeaderFromEightTwelveAndNoPrivateData) {
    const struct {
        const char* name;
        std::vector<unsigned char> ext;
        std::vector<unsigned char> fields;  // bytes 16..27 of the new header
        uint16_t profile;
    } cases[] = {
        {"no extension", {}, {0x03, 0x00, 0x00, 0x01, 0, 0, 0, 0, 0, 0, 0, 0}, 0x5654},
        {"eight bytes", {0x56, 0x54, 0, 2, 0, 7, 0, 2, 1, 2, 3, 4}, {0, 7, 0, 2, 1, 2, 3, 4, 0, 0, 0, 0}, 0x5654},
        {"twelve bytes", {0x56, 0x54, 0, 3, 0, 7, 0, 2, 1, 2, 3, 4, 9, 9, 9, 9},
         {0, 7, 0, 2, 1, 2, 3, 4, 9, 9, 9, 9}, 0x5654},
        {"watermark six", {0x56, 0x54, 0, 2, 0, 7, 0, 6, 1, 2, 3, 4}, {0, 7, 0, 6, 1, 2, 3, 4, 0, 0, 0, 0}, 0x484B},
    };
    for (const auto& c : cases) {
        const std::vector<unsigned char> packet = Rtp(c.ext, {'p', 'a', 'y'});
        ACE_Message_Block* mb = Packet(packet);
        ASSERT_FALSE(m_handler.check_package_len(static_cast<int>(packet.size()), RecvHeader(mb)->RtpPack)) << c.name;
        m_handler.add_rtp_ext_hdr(mb);
        const RTP_PACK_INFO& info = RecvHeader(mb)->RtpPack;
        const unsigned char* h = reinterpret_cast<const unsigned char*>(mb->rd_ptr());
        EXPECT_EQ(36u, info.HeadLen) << c.name;
        EXPECT_EQ(39u, info.PacketLen) << c.name;
        EXPECT_EQ(mb->rd_ptr(), info.FixedHead) << c.name;
        EXPECT_EQ(0x90, h[0]) << c.name;
        EXPECT_EQ(0x12, h[2]) << c.name;  // the fixed header travels along
        EXPECT_EQ(c.profile, (h[12] << 8) | h[13]) << c.name;
        EXPECT_EQ(5, (h[14] << 8) | h[15]) << c.name;
        EXPECT_EQ(c.fields, std::vector<unsigned char>(h + 16, h + 28)) << c.name;
        EXPECT_EQ(0, (h[28] << 8) | h[29]) << c.name;           // lost frames
        EXPECT_EQ(0x0506, (h[30] << 8) | h[31]) << c.name;      // milliseconds
        EXPECT_EQ(0x01020304u, (uint32_t(h[32]) << 24) | (h[33] << 16) | (h[34] << 8) | h[35]) << c.name;
        EXPECT_EQ(0, std::memcmp(h + 36, "pay", 3)) << c.name;  // the payload did not move
        g_RecvMediaBuffer.Free(mb, __FILE__, __LINE__);
    }
    // A packet that would outgrow the buffer, or already has the extension, is left alone.
    RTP_PACK_INFO info{};
    EXPECT_TRUE(m_handler.check_package_len(g_iRtpPacketMaxBytes - 20, info));
    info.MuExtData = reinterpret_cast<char*>(&info);
    EXPECT_FALSE(m_handler.check_package_len(g_iRtpPacketMaxBytes, info));
    EXPECT_TRUE(need_ext_hdr_service_type(KEP_SERVICE_TYPE_REALVIDEO));
    EXPECT_TRUE(need_ext_hdr_service_type(KEP_SERVICE_TYPE_NEW_PU_PRECORD));
    EXPECT_FALSE(need_ext_hdr_service_type(KEP_SERVICE_TYPE_DOWNLOAD));
}

TEST_F(RecvDataBaseTest, RateMeasuredOverFiveSecondIntervals) {
    const ACE_Time_Value start(1000, 0);
    EXPECT_EQ(0u, m_handler.calculate_traffic(100, start));  // first call against time 0
    EXPECT_EQ(0u, m_handler.calculate_traffic(5000, start + ACE_Time_Value(2)));
    EXPECT_EQ(0u, m_handler.calculate_traffic(5000, start + ACE_Time_Value(5)));
    // 10000 bytes over 6 s (whole seconds): 1666 bytes a second, 13328 bits.
    EXPECT_EQ(13328u, m_handler.calculate_traffic(0, start + ACE_Time_Value(6)));
    EXPECT_EQ(13328u, m_handler.get_stream_rate());
    char hex[8];
    const unsigned char bytes[] = {0xAB, 0x01};
    EXPECT_STREQ("ab01", FormatHexString(bytes, 2, hex, sizeof(hex)));
    EXPECT_STREQ("", FormatHexString(bytes, 2, hex, 5));
}

TEST_F(RecvDataBaseTest, LossWindowReportsGapsAcrossASequenceWrap) {
    CStream_Transfer transfer;
    m_handler.set_stream_transfer(&transfer, NET_HANDLE_RTP);
    auto header = [](uint16_t seq, uint32_t ts, uint8_t pt) {
        std::vector<unsigned char> h = {0x80, pt, static_cast<unsigned char>(seq >> 8),
                                        static_cast<unsigned char>(seq & 0xFF), static_cast<unsigned char>(ts >> 24),
                                        static_cast<unsigned char>(ts >> 16), static_cast<unsigned char>(ts >> 8),
                                        static_cast<unsigned char>(ts), 0, 0, 0, 1};
        return h;
    };
    // Audio never opens a window.
    m_handler.analyzeNetWorkCondition(reinterpret_cast<const char*>(header(100, 0, 8).data()), 7000);
    // From 65000 through the wrap to 500, with every tenth packet missing.
    uint16_t seq = 65000;
    int sent = 0;
    for (int n = 0; n < 1036; ++n, ++seq) {
        if (n % 10 == 5) continue;
        m_handler.analyzeNetWorkCondition(reinterpret_cast<const char*>(header(seq, 0, 96).data()), 7000);
        ++sent;
    }
    EXPECT_EQ(0u, transfer.rrCount());  // the window is still short of five seconds
    // The window closes on the next packet five or more seconds later.
    ::sleep(5);
    m_handler.analyzeNetWorkCondition(reinterpret_cast<const char*>(header(seq, 90000 * 5, 96).data()), 7000);
    ASSERT_EQ(1u, transfer.rrCount());
    const RTCP_RR_PACKET rr = transfer.lastRR();
    EXPECT_EQ(1037u - static_cast<unsigned>(sent + 1), rr.unLostCount);
    EXPECT_EQ(65536u + seq, rr.unMaxReceivedSeq);
    LAST_RTCP_CYCL cycle{};
    ASSERT_TRUE(CRecv_Data_Base::lastRtcpCycle(7000, cycle));
    EXPECT_EQ(rr.unLostCount, cycle.lastUnLostCount);
}

}  // namespace
