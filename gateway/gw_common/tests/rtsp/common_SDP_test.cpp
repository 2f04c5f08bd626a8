// SDP parser and media-line classification on a table of texts.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "VuzCommonSession.h"
#include "VuzSdp.h"

namespace {

struct Lookup {
    const char* media;  // null: session level
    const char* key;    // one letter, or an attribute name
    const char* value;  // null: not found
};

struct SdpCase {
    const char* name;
    std::string text;
    int ret;
    std::vector<std::string> mediaNames;
    std::vector<Lookup> lookups;
};

std::string Find(CCommonSdp& sdp, const Lookup& l, bool& found) {
    char out[2048] = {0};
    const bool letter = l.key[0] != '\0' && l.key[1] == '\0';
    if (l.media == nullptr) {
        found = letter ? sdp.GetSessionElement(l.key[0], sizeof(out), out)
                       : sdp.GetSessionElementA(l.key, out, sizeof(out)) == 0;
    } else {
        found = letter ? sdp.GetMediaElement(l.media, l.key[0], sizeof(out), out)
                       : sdp.GetMediaElementA(l.media, l.key, out, sizeof(out)) == 0;
    }
    return out;
}

TEST(CommonSdp, Table) {
    const std::string camera =
        "v=0\r\no=- 1 1 IN IP4 10.0.0.2\r\ns=Session\r\nt=0 0\r\na=range:npt=0-\r\na=control:*\r\n"
        "m=video 0 RTP/AVP 96\r\nb=AS:5000\r\nb=AS:1\r\na=rtpmap:96 H264/90000\r\na=control:trackID=1\r\n"
        "a=fmtp:96 a:b\r\nm=audio 0 RTP/AVP 8\r\na=control:trackID=2\r\n";
    static const std::string kLongValue(1023, 'q');
    const std::vector<SdpCase> cases = {
        {"camera",
         camera,
         0,
         {"video", "audio"},
         {{nullptr, "s", "Session"},
          {nullptr, "range", "npt=0-"},
          {"video", "rtpmap", "96 H264/90000"},
          {"video", "control", "trackID=1"},
          {"video", "b", "AS:5000"},
          {"video", "fmtp", "96 a:b"},
          {"video", "m", "video 0 RTP/AVP 96"},
          {"audio", "control", "trackID=2"},
          {"audio", "b", nullptr},
          {"data", "m", nullptr}}},
        {"empty", "", 1, {}, {}},
        {"only breaks", "\r\n\n\r", 1, {}, {}},
        {"session only", "v=0\r\ns=x\r\n", 0, {}, {{nullptr, "v", "0"}, {"video", "m", nullptr}}},
        {"leading and blank lines", "\r\n\r\nv=0\r\n\r\n\r\ns=x\r\n", 0, {}, {{nullptr, "s", "x"}}},
        {"empty value", "v=0\r\ns=\r\n", 1, {}, {}},
        {"upper-case type", "V=0\r\n", 1, {}, {}},
        {"no equals", "v 0\r\n", 1, {}, {}},
        {"attribute without colon", "v=0\r\na=sendrecv\r\n", 1, {}, {}},
        {"recvonly spans lines",
         "v=0\r\nm=video 0 RTP/AVP 96\r\na=recvonly\r\na=control:track1\r\n",
         0,
         {"video"},
         {{"video", "control", "track1"}, {"video", "recvonly\r\na=control", "track1"}}},
        {"recvonly last", "v=0\r\nm=video 0 RTP/AVP 96\r\na=recvonly\r\n", 0, {"video"}, {{"video", "", ""}}},
        {"audio back channel",
         "v=0\r\nm=audio 0 RTP/AVP 8\r\na=SENDONLY\r\na=control:back\r\n",
         0,
         {"audioback"},
         {{"audioback", "control", "back"}, {"audioback", "SENDONLY", nullptr}, {"audio", "m", nullptr}}},
        {"sendonly skipped",
         "v=0\r\nm=audio 0 RTP/AVP 8\r\na=sendonly\r\na=control:b\r\n",
         0,
         {"audioback"},
         {{"audioback", "control", "b"}}},
        {"repeated media",
         "v=0\r\nm=video 0 RTP/AVP 96\r\na=control:1\r\nm=video 0 RTP/AVP 97\r\na=control:2\r\n",
         0,
         {"video", "video"},
         {{"video", "control", "1"}}},
        {"long attribute cut",
         "v=0\r\na=xa:" + std::string(2000, 'q') + "\r\n",
         0,
         {},
         {{nullptr, "xa", kLongValue.c_str()}}},
    };
    for (const SdpCase& c : cases) {
        CCommonSdp sdp;
        ASSERT_EQ(0, sdp.Init());
        ASSERT_EQ(0, sdp.InitSdpPack(c.text.c_str(), static_cast<int>(c.text.size()))) << c.name;
        EXPECT_EQ(c.ret, sdp.ParseSdp()) << c.name;
        if (c.ret != 0) continue;
        const std::list<std::string>* names = sdp.GetMediaNameList();
        ASSERT_NE(nullptr, names);
        EXPECT_EQ(c.mediaNames, std::vector<std::string>(names->begin(), names->end())) << c.name;
        for (const Lookup& l : c.lookups) {
            bool found = false;
            const std::string value = Find(sdp, l, found);
            EXPECT_EQ(l.value != nullptr, found) << c.name << " " << l.key;
            if (l.value != nullptr && found) {
                EXPECT_EQ(l.value, value) << c.name << " " << l.key;
            }
        }
    }
}

TEST(CommonSdp, CopiesNeedRoomForTheTerminator) {
    CCommonSdp sdp;
    ASSERT_EQ(0, sdp.Init());
    const std::string text = "v=0\r\ns=abcd\r\n";
    ASSERT_EQ(0, sdp.InitSdpPack(text.c_str(), static_cast<int>(text.size())));
    ASSERT_EQ(0, sdp.ParseSdp());
    char out[5];
    EXPECT_FALSE(sdp.GetSessionElement('s', 4, out));
    EXPECT_TRUE(sdp.GetSessionElement('s', 5, out));
    EXPECT_TRUE(sdp.GetSessionElement('s', 0, nullptr));
    EXPECT_EQ(2, sdp.GetSessionElementA(nullptr, out, 5));
    EXPECT_EQ(1, sdp.InitSdpPack(nullptr, 0));
    EXPECT_EQ(1, sdp.InitSdpPack(std::string(4096, 'x').c_str(), 4096));
}

TEST(CommonSdp, ReparseReplacesResults) {
    CCommonSdp sdp;
    ASSERT_EQ(0, sdp.Init());
    const std::string first = "v=0\r\nm=video 0 RTP/AVP 96\r\n";
    const std::string second = "v=0\r\nm=audio 0 RTP/AVP 0\r\n";
    sdp.InitSdpPack(first.c_str(), 0);
    ASSERT_EQ(0, sdp.ParseSdp());
    sdp.InitSdpPack(second.c_str(), 0);
    ASSERT_EQ(0, sdp.ParseSdp());
    EXPECT_FALSE(sdp.GetMediaElement("video", 'm', 0, nullptr));
    EXPECT_TRUE(sdp.GetMediaElement("audio", 'm', 0, nullptr));
}

struct MediaTypeCase {
    const char* line;
    int ret;
    const char* type;
};

TEST(CommonSession, MediaTypeTable) {
    const std::vector<MediaTypeCase> cases = {
        {"video 0 RTP/AVP 96", 0, "RTP/AVP"},
        {"video 0 RTP/AVP 96 97", 0, "RTP/AVP"},
        {"audio 0 RTP/AVP 128", 1, ""},
        {"application 0 udp 33", 0, "RAW/RAW/UDP"},
        {"application 0 UDP 1", 0, "RAW/RAW/UDP"},
        {"96", 1, ""},
        {"", 1, ""},
        {"video 0 RTP/AVP", 1, ""},
        {"video 0 RTP/AVP 99999999999999999999", 1, ""},
    };
    for (const MediaTypeCase& c : cases) {
        CCommonSession s;
        EXPECT_EQ(c.ret, s.SetMediaType(c.line)) << c.line;
        EXPECT_STREQ(c.type, s.m_szSessionType) << c.line;
    }
    CCommonSession s;
    EXPECT_EQ(1, s.SetMediaType(nullptr));
}

}  // namespace
