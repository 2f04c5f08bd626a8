// PS to ES parser: hand-made frames for the rules, and ffmpeg-made program
// streams whose elementary streams must match what ffprobe finds.
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "VuzPs2EsParse.h"
#include "kep_test_util.h"
#include "media_test_util.h"

namespace {

std::string PackHeader(int stuffing = 0) {
    std::string h = {0,
                     0,
                     1,
                     static_cast<char>(0xBA),
                     0x44,
                     0,
                     4,
                     0,
                     4,
                     1,
                     1,
                     static_cast<char>(0x89),
                     static_cast<char>(0xC3),
                     static_cast<char>(0xF8 | stuffing)};
    h += std::string(stuffing, static_cast<char>(0xFF));
    return h;
}

std::string SystemHeader(int length = 12) {
    std::string h = {
        0, 0, 1, static_cast<char>(0xBB), static_cast<char>(length >> 8), static_cast<char>(length & 0xFF)};
    return h + std::string(length, static_cast<char>(0x80));
}

// A PES packet with header data length hdl and the payload given.
std::string Pes(unsigned char id, const std::string& payload, int hdl = 5) {
    const int len = 3 + hdl + static_cast<int>(payload.size());
    std::string p = {0,
                     0,
                     1,
                     static_cast<char>(id),
                     static_cast<char>(len >> 8),
                     static_cast<char>(len & 0xFF),
                     static_cast<char>(0x80),
                     static_cast<char>(hdl ? 0x80 : 0),
                     static_cast<char>(hdl)};
    p += std::string(hdl, static_cast<char>(0x21));
    return p + payload;
}

std::string Raw(unsigned char id, int len) {
    std::string p = {0, 0, 1, static_cast<char>(id), static_cast<char>(len >> 8), static_cast<char>(len & 0xFF)};
    return p + std::string(len, 'x');
}

struct Outcome {
    int ret;
    std::string video;
    std::string audio;
};

Outcome Parse(CPs2EsParse& parser, const std::string& frame) {
    char* v = nullptr;
    char* a = nullptr;
    unsigned int vl = 12345, al = 12345;
    Outcome o;
    o.ret = parser.ParsePSPack(frame.data(), static_cast<int>(frame.size()), v, vl, a, al);
    if (o.ret == 0) {
        o.video.assign(v, vl);
        o.audio.assign(a, al);
    }
    return o;
}

struct FrameCase {
    const char* name;
    std::string frame;
    int ret;
    std::string video;
    std::string audio;
};

TEST(Ps2EsParse, FrameTable) {
    const std::string v1(1000, 'v'), v2(300, 'w'), a1(200, 'a');
    const std::string meta = {0, 0, 1, static_cast<char>(0xBD), 0, 10};
    std::string cut = PackHeader() + Pes(0xE0, v1);
    cut.resize(cut.size() - 10);
    std::string zeroLen =
        PackHeader() + std::string({0, 0, 1, static_cast<char>(0xE0), 0, 0, static_cast<char>(0x80), 0, 0});
    const std::vector<FrameCase> cases = {
        {"pack+system+video", PackHeader() + SystemHeader() + Pes(0xE0, v1), 0, v1, ""},
        {"pack stuffing", PackHeader(3) + Pes(0xE0, v1), 0, v1, ""},
        {"no pack header", Pes(0xE0, v1), 0, v1, ""},
        {"starts with 0xBC", Raw(0xBC, 10) + Pes(0xE0, v1), 1, "", ""},
        {"metadata then pack", meta + std::string(10, 'm') + PackHeader() + Pes(0xE0, v1), 0, v1, ""},
        {"metadata then no pack", meta + std::string(10, 'm') + Pes(0xE0, v1), 1, "", ""},
        {"two video one audio", PackHeader() + Pes(0xE0, v1) + Pes(0xC0, a1) + Pes(0xE0, v2), 0, v1 + v2, a1},
        {"stream 0xE1 skipped", PackHeader() + Pes(0xE1, v2) + Pes(0xE0, v1), 0, v1, ""},
        {"padding between", PackHeader() + Pes(0xE0, v1) + Raw(0xBE, 50) + Pes(0xE0, v2), 0, v1 + v2, ""},
        {"packet cut short", cut, 1, "", ""},
        {"packet length 0", zeroLen, 1, "", ""},
        {"pack header only", PackHeader(), 1, "", ""},
        {"pack header cut", PackHeader().substr(0, 10), 1, "", ""},
        {"system header length 0", PackHeader() + SystemHeader(0) + Pes(0xE0, v1), 1, "", ""},
        {"system header too long", PackHeader() + SystemHeader(12).substr(0, 10), 1, "", ""},
        {"MPEG-1 pack",
         std::string({0, 0, 1, static_cast<char>(0xBA), 0x21, 0, 1, 0, 1, static_cast<char>(0x80), 0, 1}) +
             Pes(0xE0, v1),
         1, "", ""},
        {"garbage between packets", PackHeader() + Pes(0xE0, v1) + "zz" + Pes(0xE0, v2), 1, "", ""},
        {"audio beyond 8 KiB", PackHeader() + Pes(0xC0, std::string(5000, 'a')) + Pes(0xC0, std::string(5000, 'b')), 1,
         "", ""},
        {"three bytes", std::string({0, 0, 1}), 1, "", ""},
    };
    for (const FrameCase& c : cases) {
        CPs2EsParse parser;
        const Outcome o = Parse(parser, c.frame);
        EXPECT_EQ(c.ret, o.ret) << c.name;
        if (c.ret == 0) {
            EXPECT_EQ(c.video, o.video) << c.name;
            EXPECT_EQ(c.audio, o.audio) << c.name;
        }
    }
}

TEST(Ps2EsParse, EmptyOrNegativeLengthFails) {
    CPs2EsParse parser;
    char* v = nullptr;
    char* a = nullptr;
    unsigned int vl = 7, al = 7;
    EXPECT_EQ(1, parser.ParsePSPack("x", 0, v, vl, a, al));
    EXPECT_EQ(1, parser.ParsePSPack("x", -4, v, vl, a, al));
    EXPECT_EQ(1, parser.ParsePSPack(nullptr, 10, v, vl, a, al));
    EXPECT_EQ(nullptr, v);
    EXPECT_EQ(7u, vl);
}

TEST(Ps2EsParse, SecondFrameDoesNotCarryTheFirst) {
    CPs2EsParse parser;
    EXPECT_EQ(std::string(100, 'p'), Parse(parser, PackHeader() + Pes(0xE0, std::string(100, 'p'))).video);
    const Outcome second = Parse(parser, PackHeader() + Pes(0xE0, std::string(40, 'q')));
    EXPECT_EQ(std::string(40, 'q'), second.video);
    EXPECT_TRUE(second.audio.empty());
}

TEST(Ps2EsParse, VideoBufferIsNeverOverrun) {
    std::string frame = PackHeader();
    for (int i = 0; i < 17; ++i) frame += Pes(0xE0, std::string(65000, 'v'));
    CPs2EsParse parser;
    EXPECT_EQ(1, Parse(parser, frame).ret);  // 1,105,000 bytes > 1 MiB
}

TEST(Ps2EsParse, NtoHReversesBytes) {
    char v[4] = {1, 2, 3, 4};
    CPs2EsParse::VuzNtoH(v, 4);
    EXPECT_EQ(0, std::memcmp(v, "\x04\x03\x02\x01", 4));
    CPs2EsParse::VuzNtoH(nullptr, 4);
}

// ffmpeg makes an MPEG-2 program stream; every pack goes through the parser
// and the gathered streams must hold the frames ffprobe counts in the source.
class Ps2EsFfmpeg : public ::testing::TestWithParam<const char*> {};

int CountFrames(const std::string& file, const std::string& select, std::string* codec) {
    std::string out;
    const int rc = media_test::Run({"ffprobe", "-v", "error", "-count_frames", "-select_streams", select,
                                    "-show_entries", "stream=codec_name,nb_read_frames", "-of", "csv=p=0", file},
                                   &out);
    if (rc != 0) return -1;
    const size_t comma = out.find(',');
    if (comma == std::string::npos) return -1;
    if (codec != nullptr) *codec = out.substr(0, comma);
    return std::atoi(out.c_str() + comma + 1);
}

// ffmpeg files H.264 under stream id 0xE2; devices (and the parser) use 0xE0.
// Walks the packs and packets and renumbers the video stream.
bool RenumberVideo(std::string& ps) {
    size_t pos = 0;
    while (pos + 4 <= ps.size()) {
        const unsigned char* p = reinterpret_cast<const unsigned char*>(ps.data()) + pos;
        if (p[0] != 0 || p[1] != 0 || p[2] != 1) return false;
        if (p[3] == 0xBA) {
            if (pos + 14 > ps.size()) return false;
            pos += 14 + (p[13] & 7);
            continue;
        }
        if (p[3] == 0xB9) return pos + 4 == ps.size();
        if (pos + 6 > ps.size()) return false;
        if (p[3] == 0xE2) ps[pos + 3] = static_cast<char>(0xE0);
        pos += 6 + ((p[4] << 8) | p[5]);
    }
    return pos == ps.size();
}

TEST_P(Ps2EsFfmpeg, StreamsMatchFfprobe) {
    if (!media_test::HaveTool("ffmpeg") || !media_test::HaveTool("ffprobe")) GTEST_SKIP() << "ffmpeg not installed";
    const std::string encoder = GetParam();
    kep::test::TempDir dir("ps2es");
    const std::string ps = dir.file("in.ps");
    ASSERT_EQ(0, media_test::Run({"ffmpeg", "-v",    "error",        "-y",
                                  "-f",     "lavfi", "-i",           "testsrc=size=320x240:rate=25",
                                  "-f",     "lavfi", "-i",           "sine=frequency=440:sample_rate=48000",
                                  "-t",     "2",     "-pix_fmt",     "yuv420p",
                                  "-c:v",   encoder, "-x265-params", "log-level=error",
                                  "-c:a",   "mp2",   "-f",           "vob",
                                  ps}));
    std::string stream = kep::test::readFile(ps);
    ASSERT_TRUE(RenumberVideo(stream));
    kep::test::writeFile(ps, stream);
    CPs2EsParse parser;
    std::string video, audio;
    int frames = 0;
    for (const std::string& frame : media_test::SplitAtPackHeaders(stream)) {
        const Outcome o = Parse(parser, frame);
        ASSERT_EQ(0, o.ret) << "pack " << frames;
        video += o.video;
        audio += o.audio;
        ++frames;
    }
    ASSERT_GT(frames, 10);
    std::string psCodec, audioCodec;
    const int psVideoFrames = CountFrames(ps, "v:0", &psCodec);
    const int psAudioFrames = CountFrames(ps, "a:0", &audioCodec);
    ASSERT_GT(psVideoFrames, 0);
    ASSERT_GT(psAudioFrames, 0);
    const std::string es = dir.file(psCodec == "hevc" ? "out.hevc" : "out.h264");
    const std::string mp2 = dir.file("out.mp2");
    kep::test::writeFile(es, video);
    kep::test::writeFile(mp2, audio);
    std::string esCodec, esAudioCodec;
    EXPECT_EQ(psVideoFrames, CountFrames(es, "v:0", &esCodec));
    EXPECT_EQ(psCodec, esCodec);
    EXPECT_EQ(psAudioFrames, CountFrames(mp2, "a:0", &esAudioCodec));
    EXPECT_EQ(audioCodec, esAudioCodec);
}

INSTANTIATE_TEST_SUITE_P(Codecs, Ps2EsFfmpeg, ::testing::Values("libx264", "libx265"));

}  // namespace
