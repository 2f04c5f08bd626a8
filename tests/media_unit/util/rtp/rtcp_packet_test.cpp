#include "RtcpPacket.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "KepByteOrder.h"
#include "kep_test_util.h"

namespace {

std::string Hex(const char* p, uint32_t n) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (uint32_t i = 0; i < n; ++i) {
        out += digits[(static_cast<unsigned char>(p[i]) >> 4) & 0xF];
        out += digits[static_cast<unsigned char>(p[i]) & 0xF];
    }
    return out;
}

RTCP_RR_PACKET SampleStats() {
    RTCP_RR_PACKET rr;
    memset(&rr, 0, sizeof(rr));
    memcpy(&rr.unReporterSSRC, "\x01\x02\x03\x04", 4);
    memcpy(&rr.unReporteeSSRC, "\xA1\xB2\xC3\xD4", 4);
    rr.unLossPercent = 10;
    rr.unLostCount = 1193046;  // 0x123456
    rr.unMaxReceivedSeq = 0x00010203;
    rr.unJitter = 77;
    rr.unLastSRTimestamp = 0xFFFFFFFF;  // never sent
    rr.unDelayFromLastSR = 0xFFFFFFFF;
    return rr;
}

// Known-good compound reports, byte for byte.
struct ReportCase {
    const char* name;
    bool receiver;
    bool withIp;
    uint32_t maxLength;
    int result;
    const char* hex;
};

TEST(RtcpPacketTest, ReportsMatchKnownGoodBytes) {
    const std::vector<ReportCase> cases = {
        {"receiver report, empty CNAME", true, false, 44, 0,
         "81c9000701020304a1b2c3d40a12345600010203"
         "0000004d0000000000000000"
         "81ca00020000000001000000"},
        {"receiver report, buffer one byte short of SDES", true, false, 43, 1, ""},
        {"receiver report, buffer of exactly 32", true, false, 32, 1, ""},
        {"receiver report, 33 bytes: report fits, SDES does not", true, false, 33, 1, ""},
        {"sender report, empty CNAME", false, false, 36, 0,
         "80c80005000000000000000000000000000000000000000081ca00020000000001000000"},
        {"sender report, buffer of exactly 24", false, false, 24, 1, ""},
        {"sender report with CNAME mdu@10.1.2.3", false, true, 1024, 0,
         "80c800050000000000000000000000000000000000000000"
         "81ca000500000000010c6d64754031302e312e322e330000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CRtcpPacket builder;
        if (c.withIp) {
            builder.setLocalIp(0x0A010203);
        }
        std::vector<char> buf(c.maxLength + 16, 0x7F);
        uint32_t len = 99;
        int rc = c.receiver ? builder.createReceiverReport(buf.data(), c.maxLength, len, SampleStats())
                            : builder.createSenderReport(buf.data(), c.maxLength, len);
        ASSERT_EQ(c.result, rc);
        if (rc != 0) {
            EXPECT_EQ(0u, len);
            continue;
        }
        std::string expected = c.hex;
        EXPECT_EQ(expected, Hex(buf.data(), len));
        for (size_t i = c.maxLength; i < buf.size(); ++i) {
            ASSERT_EQ(0x7F, buf[i]) << "wrote past the buffer";
        }
    }
}

TEST(RtcpPacketTest, SdesLengthFollowsCnameLength) {
    struct Case {
        uint32_t ip;  // 0: no address set
        uint32_t total;
    };
    // No address: empty CNAME; "mdu@1.2.3.4" is 11 characters, "mdu@255.255.255.255" 19.
    const std::vector<Case> cases = {{0, 12}, {0x01020304, 24}, {0xFFFFFFFF, 32}};
    for (const auto& c : cases) {
        CRtcpPacket builder;
        if (c.ip != 0) {
            builder.setLocalIp(c.ip);
        }
        char buf[64];
        uint32_t len = 0;
        ASSERT_EQ(0, builder.createSdesPacket(buf, sizeof(buf), len));
        EXPECT_EQ(c.total, len);
        EXPECT_EQ(c.total / 4 - 1, (static_cast<unsigned>(static_cast<unsigned char>(buf[2])) << 8) |
                                       static_cast<unsigned char>(buf[3]));
        const uint8_t n = static_cast<uint8_t>(buf[9]);
        for (uint32_t i = 10 + n; i < len; ++i) {
            EXPECT_EQ(0, buf[i]) << "END octet and zero fill";
        }
        EXPECT_EQ(1, builder.createSdesPacket(buf, c.total - 1, len));
        EXPECT_EQ(0u, len);
    }
    CRtcpPacket builder;
    uint32_t len = 5;
    EXPECT_EQ(1, builder.createSdesPacket(nullptr, 64, len));
}

// A capture file with one IPv4/UDP datagram on loopback addresses, so that
// tshark reads our bytes without capture rights.
std::string PcapWithDatagram(const char* payload, uint32_t len, uint16_t port) {
    std::string ip(28, '\0');
    ip[0] = 0x45;
    KEP_PutBE16(&ip[2], static_cast<uint16_t>(28 + len));
    ip[8] = 64;
    ip[9] = 17;  // UDP
    KEP_PutBE32(&ip[12], 0x7F000001);
    KEP_PutBE32(&ip[16], 0x7F000001);
    uint32_t sum = 0;
    for (int i = 0; i < 20; i += 2) {
        sum += KEP_GetBE16(&ip[i]);
    }
    sum = (sum & 0xFFFF) + (sum >> 16);
    KEP_PutBE16(&ip[10], static_cast<uint16_t>(~sum));
    KEP_PutBE16(&ip[20], 40000);
    KEP_PutBE16(&ip[22], port);
    KEP_PutBE16(&ip[24], static_cast<uint16_t>(8 + len));
    ip.append(payload, len);
    // Classic pcap file header in host byte order, link type 228 (raw IPv4).
    struct {
        uint32_t magic = 0xa1b2c3d4;
        uint16_t major = 2;
        uint16_t minor = 4;
        int32_t zone = 0;
        uint32_t sigfigs = 0;
        uint32_t snaplen = 65535;
        uint32_t linktype = 228;
    } fileHeader;
    std::string file(reinterpret_cast<const char*>(&fileHeader), sizeof(fileHeader));
    uint32_t record[4] = {1700000000, 0, static_cast<uint32_t>(ip.size()), static_cast<uint32_t>(ip.size())};
    file.append(reinterpret_cast<const char*>(record), sizeof(record));
    file += ip;
    return file;
}

// tshark decodes our receiver report as RFC 3550 RTCP with the same fields.
TEST(RtcpPacketTest, ReceiverReportDecodesInTshark) {
    if (kep::test::runCommand({"tshark", "--version"}) != 0) {
        KEP_TEST_SKIP("tshark is not installed");
    }
    CRtcpPacket builder;
    // A CNAME whose length leaves 2 to 4 zero bytes: a length of 1 more than a
    // multiple of 4 gets 5, which tshark flags as a chunk longer than needed.
    builder.setLocalIp(0x0A000001);
    char report[1024];
    uint32_t len = 0;
    ASSERT_EQ(0, builder.createReceiverReport(report, sizeof(report), len, SampleStats()));

    kep::test::TempDir dir;
    const std::string pcap = dir.file("rr.pcap");
    kep::test::writeFile(pcap, PcapWithDatagram(report, len, 5005));
    std::string out;
    ASSERT_EQ(0, kep::test::runCommand({"tshark",
                                        "-r",
                                        pcap,
                                        "-d",
                                        "udp.port==5005,rtcp",
                                        "-T",
                                        "fields",
                                        "-e",
                                        "rtcp.pt",
                                        "-e",
                                        "rtcp.senderssrc",
                                        "-e",
                                        "rtcp.ssrc.identifier",
                                        "-e",
                                        "rtcp.ssrc.fraction",
                                        "-e",
                                        "rtcp.ssrc.cum_nr",
                                        "-e",
                                        "rtcp.ssrc.jitter",
                                        "-e",
                                        "rtcp.sdes.text",
                                        "-e",
                                        "_ws.expert"},
                                       &out))
        << out;
    EXPECT_NE(std::string::npos, out.find("201,202")) << out;
    EXPECT_NE(std::string::npos, out.find("0x01020304")) << out;
    EXPECT_NE(std::string::npos, out.find("0xa1b2c3d4")) << out;
    EXPECT_NE(std::string::npos, out.find("\t10\t")) << out;
    EXPECT_NE(std::string::npos, out.find("1193046")) << out;
    EXPECT_NE(std::string::npos, out.find("mdu@10.0.0.1")) << out;
    EXPECT_EQ(std::string::npos, out.find("alformed")) << out;
}

}  // namespace
