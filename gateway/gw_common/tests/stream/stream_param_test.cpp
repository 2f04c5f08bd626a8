// The stream record: initial values, which gateway ports its destruction
// gives back to which pool (a table of transports and business types), a
// failed release that does not stop the destruction, and the debug dump.
#include "StreamParam.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "../io/gwio_test_util.h"
#include "KepLogConf.h"
#include "VuzPortMgr.h"

namespace {

using gwio_test::CaptureLog;

TEST(StreamParam, StartsWithTheDocumentedValues) {
    CStreamParam p("svc-1");
    EXPECT_EQ("svc-1", p.m_strServiceID);
    EXPECT_TRUE(p.m_strSessionID.empty());
    EXPECT_EQ(0u, p.m_nBusinessType);
    EXPECT_EQ(1u, p.m_nRecvStreamMode);
    EXPECT_EQ(1u, p.m_nDstCast);
    EXPECT_EQ(1u, p.m_nVideoFormat);
    EXPECT_EQ(1u, p.m_nAudioFormat);
    EXPECT_EQ(1u, p.m_nSrcTransProtocol);
    EXPECT_EQ(1u, p.m_nDstTransProtocol);
    EXPECT_EQ(0u, p.m_nMediaTransMode);
    EXPECT_EQ(0u, p.m_nSrcRtpVideoPort);
    EXPECT_EQ(0u, p.m_nSrcRtpAudioPort);
    EXPECT_EQ(nullptr, p.m_pSocketInfo);
    EXPECT_EQ(nullptr, p.m_pUserData);
    EXPECT_FALSE(p.m_bRTSP);
    const char zero[200] = {0};
    EXPECT_EQ(0, memcmp(zero, p.m_securityKeyOfMedia, sizeof(p.m_securityKeyOfMedia)));
    EXPECT_EQ(0, memcmp(zero, p.m_securityKeyOfAudio, sizeof(p.m_securityKeyOfAudio)));
    EXPECT_EQ(0, memcmp(zero, p.m_CBCSecurityAlgorithmIV, sizeof(p.m_CBCSecurityAlgorithmIV)));
}

struct ReleaseCase {
    const char* name;
    uint32_t transMode;
    uint32_t business;
    uint32_t recvMode;
    uint32_t srcProtocol;
    uint32_t videoPort;
    uint32_t audioPort;
    size_t udpBack;     // ports the UDP pool gets back
    size_t tcpBack;     // ports the TCP pool gets back
    const char* first;  // success lines expected, null for none
    const char* second;
};

#define UDP_AUDIO "for send/receive udp rtp audio stream to "
const ReleaseCase kReleaseCases[] = {
    {"redirect holds no port", 1, 1, 1, 1, 40000, 40002, 0, 0, nullptr, nullptr},
    {"audio broadcast to the media unit: audio only", 0, 6, 2, 1, 40000, 40002, 1, 0,
     "Lens[cam-1] Success to release port[40002] " UDP_AUDIO "MU.", nullptr},
    {"audio call to a client: audio only", 0, 5, 1, 2, 40000, 40002, 1, 0,
     "Lens[cam-1] Success to release port[40002] " UDP_AUDIO "CU.", nullptr},
    {"TCP transport: video only, to the TCP pool", 0, 1, 1, 4, 40000, 40002, 0, 1,
     "Lens[cam-1] Success to release port[40000] for send/receive tcp rtp video stream to MU/CU.", nullptr},
    {"RTP over TCP: video only, to the TCP pool", 0, 2, 1, 2, 40000, 40002, 0, 1,
     "Lens[cam-1] Success to release port[40000] for send/receive tcp rtp video stream to MU/CU.", nullptr},
    {"UDP: video then audio", 0, 1, 2, 1, 40000, 40002, 2, 0,
     "Lens [cam-1] Success to release port[40000] for send/receive udp rtp video stream to MU/CU.",
     "Lens [cam-1] Success to release port[40002] " UDP_AUDIO "MU/CU."},
    {"UDP with only a video port", 0, 1, 2, 3, 40000, 0, 1, 0,
     "Lens [cam-1] Success to release port[40000] for send/receive udp rtp video stream to MU/CU.", nullptr},
    {"default record holds no port", 0, 0, 1, 1, 0, 0, 0, 0, nullptr, nullptr},
};
#undef UDP_AUDIO

TEST(StreamParam, DestructionReturnsThePortsOfTheTransport) {
    for (const ReleaseCase& c : kReleaseCases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(VuzPortMgr()->Init());
        CaptureLog& log = CaptureLog::capture();
        {
            CStreamParam p("svc");
            p.m_strSrcCode = "cam-1";
            p.m_nMediaTransMode = c.transMode;
            p.m_nBusinessType = c.business;
            p.m_nRecvStreamMode = c.recvMode;
            p.m_nSrcTransProtocol = c.srcProtocol;
            p.m_nSrcRtpVideoPort = c.videoPort;
            p.m_nSrcRtpAudioPort = c.audioPort;
        }
        EXPECT_EQ(c.udpBack, VuzPortMgr()->FreePortCount(VUZ_MEDIA_SEND_UDP));
        EXPECT_EQ(c.tcpBack, VuzPortMgr()->FreePortCount(VUZ_MEDIA_SEND_TCP));
        const size_t lines = (c.first != nullptr ? 1 : 0) + (c.second != nullptr ? 1 : 0);
        EXPECT_EQ(lines, log.count("cam-1] Success to release port["));
        for (const char* line : {c.first, c.second}) {
            if (line != nullptr) {
                EXPECT_EQ(1u, log.count(line)) << line;
            }
        }
        EXPECT_EQ(0u, log.count("cam-1] Failed to release port"));
        VuzPortMgr()->UnInit();
    }
}

TEST(StreamParam, FailedReleaseIsLoggedAndTheRestStillGoes) {
    VuzPortMgr()->UnInit();  // no pools: every release fails
    CaptureLog& log = CaptureLog::capture();
    {
        CStreamParam p("svc");
        p.m_strSrcCode = "cam-2";
        p.m_nSrcRtpVideoPort = 41000;
        p.m_nSrcRtpAudioPort = 41002;
    }
    EXPECT_EQ(1u,
              log.count("Lens [cam-2] Failed to release port[41000] for send/receive udp rtp video stream to MU/CU."));
    EXPECT_EQ(1u,
              log.count("Lens [cam-2] Failed to release port[41002] for send/receive udp rtp audio stream to MU/CU."));
}

TEST(StreamParam, PrintWritesAddressesAsDottedTextAndNoKeys) {
    ASSERT_EQ(0, KEP_SetLogConf(TYPE_DBG, KEP_LOG_DEBUG, "", ""));
    CaptureLog& log = CaptureLog::capture();
    CStreamParam p("svc-print");
    p.m_nSrcRtpVideoIp = inet_addr("10.1.2.3");
    p.m_nDstAudioPort = 6000;
    strcpy(p.m_securityKeyOfMedia, "KEY-OF-MEDIA");
    strcpy(p.m_securityKeyOfAudio, "KEY-OF-AUDIO");
    p.print();
    // Only the dump's own lines: the library's reactor threads log as they start.
    std::vector<std::string> lines;
    for (const std::string& line : log.lines()) {
        if (line.find("|print|") != std::string::npos) lines.push_back(line);
    }
    ASSERT_EQ(27u, lines.size());
    EXPECT_NE(std::string::npos, lines.front().find("====================REAL_STREAM_PARA begin"));
    EXPECT_NE(std::string::npos, lines.back().find("====================REAL_STREAM_PARA end"));
    EXPECT_EQ(1u, log.count("m_strServiceID=svc-print"));
    EXPECT_EQ(1u, log.count("m_nDstVideoIP=0.0.0.0"));
    EXPECT_EQ(1u, log.count("m_nSrcRtpVideoIp=10.1.2.3"));
    EXPECT_EQ(1u, log.count("m_nDstAudioPort=6000"));
    EXPECT_EQ(0u, log.count("KEY-OF"));
}

}  // namespace
