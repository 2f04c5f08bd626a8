// RTP packet view: parse checks, header fields in place, and packets that
// tshark dissects the same way, the gateway's extension included.
#include <arpa/inet.h>

#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "VuzRtpPacket.h"
#include "kep_test_util.h"
#include "media_test_util.h"

namespace {

struct ParseCase {
    const char* name;
    std::vector<unsigned char> bytes;
    int ret;
    unsigned int headLen;
};

std::vector<unsigned char> Packet(unsigned char b0, size_t len, int extWords = -1) {
    std::vector<unsigned char> p(len, 0);
    if (len > 0) p[0] = b0;
    if (len > 1) p[1] = 96;
    const size_t extAt = 12 + 4 * (b0 & 0x0F);
    if (extWords >= 0 && len >= extAt + 4) {
        p[extAt + 2] = static_cast<unsigned char>(extWords >> 8);
        p[extAt + 3] = static_cast<unsigned char>(extWords & 0xFF);
    }
    return p;
}

TEST(RtpPacket, ParseTable) {
    const std::vector<ParseCase> cases = {
        {"12 bytes plain", Packet(0x80, 12), 0, 12},
        {"11 bytes", Packet(0x80, 11), 2, 0},
        {"15 CSRC in 72", Packet(0x8F, 72), 0, 72},
        {"15 CSRC in 71", Packet(0x8F, 71), 2, 0},
        {"version 1", Packet(0x40, 12), 1, 0},
        {"version 3", Packet(0xC0, 20), 1, 0},
        {"X, 16 bytes, ext 0", Packet(0x90, 16, 0), 0, 16},
        {"X, 16 bytes, ext 1", Packet(0x90, 16, 1), 2, 0},
        {"X, 15 bytes", Packet(0x90, 15), 2, 0},
        {"X, gateway extension", Packet(0x90, 36, 5), 0, 36},
        {"X, CSRC 2 and ext 5", Packet(0x92, 44, 5), 0, 44},
        {"X, ext beyond", Packet(0x90, 35, 5), 2, 0},
    };
    for (const ParseCase& c : cases) {
        CRtpPacket packet;
        const int ret = packet.ParsePacket(reinterpret_cast<const char*>(c.bytes.data()),
                                           static_cast<unsigned int>(c.bytes.size()));
        EXPECT_EQ(c.ret, ret) << c.name;
        EXPECT_EQ(c.headLen, packet.GetHeadLen()) << c.name;
    }
}

TEST(RtpPacket, FailedParseKeepsEarlierState) {
    std::vector<unsigned char> good = Packet(0x80, 20);
    good[2] = 0x12;
    good[3] = 0x34;
    CRtpPacket packet;
    ASSERT_EQ(0, packet.ParsePacket(reinterpret_cast<const char*>(good.data()), 20));
    std::vector<unsigned char> shortOne = Packet(0x80, 11);
    EXPECT_EQ(2, packet.ParsePacket(reinterpret_cast<const char*>(shortOne.data()), 11));
    EXPECT_EQ(0x1234, packet.GetSeqNum());
    EXPECT_EQ(12u, packet.GetHeadLen());
}

TEST(RtpPacket, UnattachedGettersAndSetters) {
    CRtpPacket packet;
    EXPECT_EQ(0, packet.GetSeqNum());
    EXPECT_EQ(0ul, packet.GetTimeStamp());
    EXPECT_EQ(0, packet.GetPayloadType());
    EXPECT_FALSE(packet.GetMarker());
    EXPECT_EQ(0ul, packet.GetSSRC());
    EXPECT_EQ(0u, packet.GetHeadLen());
    EXPECT_EQ(1, packet.SetSeqNum(1));
    EXPECT_EQ(1, packet.SetMarker(true));
    EXPECT_EQ(1, packet.CheckVersion());
    EXPECT_EQ(2, packet.ParsePacket(nullptr, 20));
    EXPECT_EQ(2, packet.GeneratePacket(nullptr, 20, false));
    EXPECT_EQ(2, packet.setHeadLen(12));
}

TEST(RtpPacket, GenerateAndSetFields) {
    unsigned char buf[40];
    std::memset(buf, 0xAA, sizeof(buf));
    CRtpPacket packet;
    ASSERT_EQ(0, packet.GeneratePacket(reinterpret_cast<char*>(buf), 12, false));
    EXPECT_EQ(0x80, buf[0]);
    EXPECT_EQ(0x60, buf[1]);
    for (int i = 2; i < 12; ++i) EXPECT_EQ(0, buf[i]) << i;
    EXPECT_EQ(0xAA, buf[12]);  // only ulLen bytes are zeroed
    EXPECT_EQ(12u, packet.GetHeadLen());
    packet.SetMarker(true);
    EXPECT_EQ(0xE0, buf[1]);
    packet.SetPayloadType(99);
    EXPECT_EQ(0xE3, buf[1]);
    packet.SetTimeStamp(0x1FFFFFFFFul);
    EXPECT_EQ(0xFFFFFFFFul, packet.GetTimeStamp());
    packet.SetVersion(2);
    EXPECT_EQ(0, packet.CheckVersion());
    EXPECT_EQ(2, packet.GeneratePacket(reinterpret_cast<char*>(buf), 11, false));
}

TEST(RtpPacket, HeaderLengthIsChecked) {
    char area[RTP_EXT_HEAD_LEN];
    CRtpPacket packet;
    ASSERT_EQ(0, packet.GeneratePacket(area, 12, false));
    EXPECT_EQ(2, packet.setHeadLen(36));  // no extension laid out
    EXPECT_EQ(2, packet.setHeadLen(11));
    ASSERT_EQ(0, packet.GeneratePacket(area, 12, true));
    EXPECT_EQ(0, packet.setHeadLen(RTP_EXT_HEAD_LEN));
    EXPECT_EQ(2, packet.setHeadLen(40));
    EXPECT_EQ(RTP_EXT_HEAD_LEN, packet.GetHeadLen());
}

TEST(RtpPacket, ExtensionProfileInNetworkOrder) {
    unsigned char area[RTP_EXT_HEAD_LEN];
    std::memset(area, 0, sizeof(area));
    CRtpPacket packet;
    ASSERT_EQ(0, packet.GeneratePacket(reinterpret_cast<char*>(area), 12, true));
    packet.setExtension(true);
    ASSERT_EQ(0, packet.setHeadLen(RTP_EXT_HEAD_LEN));
    packet.setExtDataTime(789, 1700000000u);
    packet.setExternHead(RTP_EXT_PROFILE_VT, 5);
    EXPECT_EQ('V', area[12]);
    EXPECT_EQ('T', area[13]);
    EXPECT_EQ(0, area[14]);
    EXPECT_EQ(5, area[15]);
    EXPECT_EQ(789, (area[30] << 8) | area[31]);
    EXPECT_EQ(1700000000u, ntohl(*reinterpret_cast<uint32_t*>(area + 32)));
    CRtpPacket parsed;
    ASSERT_EQ(0, parsed.ParsePacket(reinterpret_cast<const char*>(area), sizeof(area)));
    EXPECT_EQ(RTP_EXT_HEAD_LEN, parsed.GetHeadLen());
}

// A pcap file (raw IPv4 link type) of UDP datagrams to port 5004.
std::string Pcap(const std::vector<std::string>& payloads) {
    std::string out;
    auto put32 = [&out](uint32_t v) { out.append(reinterpret_cast<const char*>(&v), 4); };
    auto put16 = [&out](uint16_t v) { out.append(reinterpret_cast<const char*>(&v), 2); };
    put32(0xa1b2c3d4);
    put16(2);
    put16(4);
    put32(0);
    put32(0);
    put32(65535);
    put32(101);
    uint32_t t = 1700000000;
    for (const std::string& p : payloads) {
        const uint16_t udpLen = static_cast<uint16_t>(8 + p.size());
        const uint16_t ipLen = static_cast<uint16_t>(20 + udpLen);
        put32(t++);
        put32(0);
        put32(ipLen);
        put32(ipLen);
        unsigned char ip[20] = {0x45,
                                0,
                                static_cast<unsigned char>(ipLen >> 8),
                                static_cast<unsigned char>(ipLen),
                                0,
                                1,
                                0,
                                0,
                                64,
                                17,
                                0,
                                0,
                                127,
                                0,
                                0,
                                1,
                                127,
                                0,
                                0,
                                1};
        uint32_t sum = 0;
        for (int i = 0; i < 20; i += 2) sum += (ip[i] << 8) | ip[i + 1];
        while (sum >> 16) sum = (sum & 0xFFFF) + (sum >> 16);
        ip[10] = static_cast<unsigned char>(~sum >> 8);
        ip[11] = static_cast<unsigned char>(~sum);
        out.append(reinterpret_cast<const char*>(ip), 20);
        const unsigned char udp[8] = {
            0x13, 0x8C, 0x13, 0x8C, static_cast<unsigned char>(udpLen >> 8), static_cast<unsigned char>(udpLen), 0, 0};
        out.append(reinterpret_cast<const char*>(udp), 8);
        out += p;
    }
    return out;
}

TEST(RtpPacket, TsharkReadsWhatWeWrite) {
    if (!media_test::HaveTool("tshark")) GTEST_SKIP() << "tshark not installed";
    struct Sent {
        bool ext;
        bool marker;
        unsigned char pt;
        unsigned short seq;
        unsigned long ts;
        unsigned int ssrc;
    };
    const std::vector<Sent> sent = {{true, true, 96, 1, 90000, 0x11223344u},
                                    {true, false, 98, 65535, 4294967295ul, 0xDEADBEEFu},
                                    {false, true, 8, 40000, 12345, 7u}};
    std::vector<std::string> payloads;
    for (const Sent& s : sent) {
        char area[RTP_EXT_HEAD_LEN + 8];
        std::memset(area, 0, sizeof(area));
        CRtpPacket packet;
        ASSERT_EQ(0, packet.GeneratePacket(area, 12, s.ext));
        if (s.ext) {
            packet.setExtension(true);
            ASSERT_EQ(0, packet.setHeadLen(RTP_EXT_HEAD_LEN));
            packet.setExtDataTime(250, 1700000000u);
            packet.setExternHead(RTP_EXT_PROFILE_VT, 5);
        }
        packet.SetTimeStamp(s.ts);
        packet.SetPayloadType(s.pt);
        packet.SetSeqNum(s.seq);
        packet.SetMarker(s.marker);
        packet.SetSSRC(s.ssrc);
        const unsigned int head = packet.GetHeadLen();
        std::memcpy(area + head, "payload!", 8);
        payloads.push_back(std::string(area, head + 8));
    }
    kep::test::TempDir dir("rtp");
    const std::string file = dir.file("rtp.pcap");
    kep::test::writeFile(file, Pcap(payloads));
    std::string out;
    ASSERT_EQ(0, media_test::Run({"tshark",
                                  "-r",
                                  file,
                                  "-d",
                                  "udp.port==5004,rtp",
                                  "-T",
                                  "fields",
                                  "-E",
                                  "separator=,",
                                  "-e",
                                  "rtp.version",
                                  "-e",
                                  "rtp.marker",
                                  "-e",
                                  "rtp.p_type",
                                  "-e",
                                  "rtp.seq",
                                  "-e",
                                  "rtp.timestamp",
                                  "-e",
                                  "rtp.ssrc",
                                  "-e",
                                  "rtp.ext",
                                  "-e",
                                  "rtp.ext.profile",
                                  "-e",
                                  "rtp.ext.len"},
                                 &out))
        << out;
    std::istringstream lines(out);
    std::string line;
    size_t i = 0;
    while (std::getline(lines, line)) {
        if (line.empty() || line[0] < '0' || line[0] > '9') continue;  // tshark notes
        ASSERT_LT(i, sent.size());
        const Sent& s = sent[i++];
        char expect[256];
        std::snprintf(expect, sizeof(expect), "2,%d,%u,%u,%lu,0x%08x,%d,%s,%s", s.marker ? 1 : 0, s.pt, s.seq, s.ts,
                      s.ssrc, s.ext ? 1 : 0, s.ext ? "0x5654" : "", s.ext ? "5" : "");
        // tshark writes booleans as True/False in some versions.
        std::string got = line;
        for (const char* word : {"True", "False"}) {
            size_t at;
            while ((at = got.find(word)) != std::string::npos)
                got.replace(at, std::strlen(word), word[0] == 'T' ? "1" : "0");
        }
        EXPECT_EQ(expect, got) << line;
    }
    EXPECT_EQ(sent.size(), i) << out;
}

}  // namespace
