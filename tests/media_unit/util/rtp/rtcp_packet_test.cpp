#include "RtcpPacket.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "kep_process_test_util.h"
#include "kep_test_util.h"

namespace {

// The program's full path from PATH (ChildProcess does not search it).
std::string Which(const std::string& name) {
    const char* path = getenv("PATH");
    std::string dirs = path ? path : "/usr/bin:/bin";
    size_t start = 0;
    while (start <= dirs.size()) {
        size_t end = dirs.find(':', start);
        if (end == std::string::npos) end = dirs.size();
        const std::string candidate = dirs.substr(start, end - start) + "/" + name;
        if (access(candidate.c_str(), X_OK) == 0) return candidate;
        start = end + 1;
    }
    return name;
}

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

    int rx = socket(AF_INET, SOCK_DGRAM, 0);
    ASSERT_GE(rx, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(0, bind(rx, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)));
    socklen_t alen = sizeof(addr);
    ASSERT_EQ(0, getsockname(rx, reinterpret_cast<sockaddr*>(&addr), &alen));
    const std::string port = std::to_string(ntohs(addr.sin_port));

    kep::test::TempDir dir;
    const std::string pcap = dir.path() + "/rr.pcap";
    kep::test::ChildProcess capture(Which("tshark"), {"-i", "lo", "-f", "udp port " + port, "-c", "1", "-w", pcap});
    ASSERT_TRUE(capture.WaitForOutput("Capturing on", 20)) << capture.Output();
    // Repeat until the capture has seen it.
    int tx = socket(AF_INET, SOCK_DGRAM, 0);
    int status = -1;
    for (int i = 0; i < 50 && status < 0; ++i) {
        sendto(tx, report, len, 0, reinterpret_cast<sockaddr*>(&addr), sizeof(addr));
        status = capture.Wait(0);
        if (status < 0) {
            usleep(100 * 1000);
        }
    }
    close(tx);
    close(rx);
    if (status != 0) {
        KEP_TEST_SKIP("cannot capture on the loopback interface: " + capture.Output());
    }
    std::string out;
    ASSERT_EQ(0, kep::test::runCommand({"tshark",
                                        "-r",
                                        pcap,
                                        "-d",
                                        "udp.port==" + port + ",rtcp",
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
    EXPECT_NE(std::string::npos, out.find("1193046")) << out;
    EXPECT_NE(std::string::npos, out.find("mdu@10.0.0.1")) << out;
    EXPECT_EQ(std::string::npos, out.find("alformed")) << out;
}

}  // namespace
