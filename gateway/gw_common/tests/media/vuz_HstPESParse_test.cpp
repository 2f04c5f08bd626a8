// Bit-exact PS/PES reader on hand-built streams.
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "VuzHstPESParse.h"

namespace {

class BitWriter {
public:
    void Put(uint64_t value, int bits) {
        for (int i = bits - 1; i >= 0; --i) {
            if (m_used == 0) m_bytes.push_back(0);
            if ((value >> i) & 1) m_bytes.back() |= static_cast<unsigned char>(0x80 >> m_used);
            m_used = (m_used + 1) % 8;
        }
    }
    void Bytes(const std::string& s) {
        for (char c : s) Put(static_cast<unsigned char>(c), 8);
    }
    std::string Text() const { return std::string(m_bytes.begin(), m_bytes.end()); }

private:
    std::vector<unsigned char> m_bytes;
    int m_used = 0;
};

void TimeStamp(BitWriter& w, int prefix, uint64_t ts) {
    w.Put(prefix, 4);
    w.Put((ts >> 30) & 7, 3);
    w.Put(1, 1);
    w.Put((ts >> 15) & 0x7FFF, 15);
    w.Put(1, 1);
    w.Put(ts & 0x7FFF, 15);
    w.Put(1, 1);
}

std::string PackHeader(uint64_t scr, int stuffing) {
    BitWriter w;
    w.Put(0x000001BA, 32);
    w.Put(1, 2);
    w.Put((scr >> 30) & 7, 3);
    w.Put(1, 1);
    w.Put((scr >> 15) & 0x7FFF, 15);
    w.Put(1, 1);
    w.Put(scr & 0x7FFF, 15);
    w.Put(1, 1);
    w.Put(0, 9);
    w.Put(1, 1);
    w.Put(20000, 22);
    w.Put(3, 2);
    w.Put(0x1F, 5);
    w.Put(stuffing, 3);
    for (int i = 0; i < stuffing; ++i) w.Put(0xFF, 8);
    return w.Text();
}

std::string SystemHeader(unsigned rateBound = 20000) {
    BitWriter w;
    w.Put(0x000001BB, 32);
    w.Put(12, 16);
    w.Put(1, 1);
    w.Put(rateBound, 22);
    w.Put(1, 1);
    w.Put(1, 6);
    w.Put(0, 1);
    w.Put(0, 1);
    w.Put(1, 1);
    w.Put(1, 1);
    w.Put(1, 1);
    w.Put(1, 5);
    w.Put(0, 1);
    w.Put(0x7F, 7);
    for (int id : {0xE0, 0xC0}) {
        w.Put(id, 8);
        w.Put(3, 2);
        w.Put(1, 1);
        w.Put(232, 13);
    }
    return w.Text();
}

// A PES packet: flags 2 (PTS), 3 (PTS and DTS) or 0; `stuffing` bytes of 0xFF.
std::string Pes(int id, const std::string& payload, int flags, uint64_t pts, uint64_t dts = 0, int stuffing = 0) {
    const int optional = flags == 2 ? 5 : (flags == 3 ? 10 : 0);
    const int hdl = optional + stuffing;
    BitWriter w;
    w.Put(0x000001, 24);
    w.Put(id, 8);
    w.Put(3 + hdl + payload.size(), 16);
    w.Put(2, 2);
    w.Put(0, 6);
    w.Put(flags, 2);
    w.Put(0, 6);
    w.Put(hdl, 8);
    if (flags >= 2) TimeStamp(w, flags == 2 ? 2 : 3, pts);
    if (flags == 3) TimeStamp(w, 1, dts);
    for (int i = 0; i < stuffing; ++i) w.Put(0xFF, 8);
    w.Bytes(payload);
    return w.Text();
}

std::string Raw(int id, int len) {
    std::string p = {0, 0, 1, static_cast<char>(id), static_cast<char>(len >> 8), static_cast<char>(len & 0xFF)};
    return p + std::string(len, 'x');
}

struct PsRun {
    int ret;
    int streamId;
    HstPSFrame frame;
    std::string payload;
};

PsRun ParsePS(const std::string& input, int room = 4096) {
    static std::vector<unsigned char> out;
    out.assign(room, 0);
    std::vector<unsigned char> buf(input.begin(), input.end());
    PsRun r{};
    std::memset(&r.frame, 0, sizeof(r.frame));
    r.frame.buf = out.data();
    r.frame.max = room;
    HstPSHeader header;
    std::memset(&header, 0, sizeof(header));
    CHstPESParse parser;
    r.ret = parser.ParsePSPacket(&header, buf.data(), static_cast<int>(buf.size()), &r.frame, &r.streamId);
    if (r.frame.length > 0) r.payload.assign(reinterpret_cast<char*>(out.data()), r.frame.length);
    return r;
}

TEST(HstPESParse, PackSystemAndVideoPacket) {
    const uint64_t pts = 0x1ABCDEF12ull;  // 33 bits
    const std::string payload(100, 'v');
    const std::string pes = Pes(0xE0, payload, 2, pts);
    const std::string input = PackHeader(123456789, 2) + SystemHeader() + pes;
    const PsRun r = ParsePS(input);
    EXPECT_EQ(16 + 18 + static_cast<int>(pes.size()), r.ret);
    EXPECT_EQ(0xE0, r.streamId);
    EXPECT_EQ(100, r.frame.length);
    EXPECT_EQ(1, r.frame.first_packet);
    EXPECT_EQ(static_cast<int>(pts & 0xFFFFFFFFu), r.frame.pts);
    EXPECT_EQ(payload, r.payload);
}

TEST(HstPESParse, HeaderFieldsAreRead) {
    std::vector<unsigned char> buf;
    const std::string input = PackHeader(0x123456789ull & 0x1FFFFFFFFull, 1) + SystemHeader() + Pes(0xE0, "abc", 0, 0);
    buf.assign(input.begin(), input.end());
    std::vector<unsigned char> out(64);
    HstPSFrame frame{};
    frame.buf = out.data();
    frame.max = 64;
    HstPSHeader header{};
    int id = 0;
    CHstPESParse parser;
    ASSERT_EQ(static_cast<int>(input.size()), parser.ParsePSPacket(&header, buf.data(), buf.size(), &frame, &id));
    EXPECT_EQ(0x123456789ull & 0x1FFFFFFFFull, header.system_clock_reference_base);
    EXPECT_EQ(20000u, header.program_mux_rate);
    EXPECT_EQ(1, header.pack_stuffing_length);
    EXPECT_EQ(12, header.system_header.header_length);
    EXPECT_EQ(20000u, header.system_header.rate_bound);
    EXPECT_EQ(0xE0, header.system_header.stream_id);
    EXPECT_EQ(232, header.system_header.PS_STD_buffer_size_bound);
    EXPECT_EQ(0, frame.first_packet);
}

struct PesCase {
    const char* name;
    std::string input;
    int ret;  // -2: the whole input
    std::string payload;
    int room;
};

TEST(HstPESParse, PesTable) {
    const std::string a(50, 'a'), b(70, 'b');
    const std::string twoVideo = Pes(0xE0, a, 2, 90000) + Pes(0xE0, b, 3, 93600, 90000);
    const std::string withPadding = Pes(0xE0, a, 2, 1) + Raw(0xBE, 30) + Raw(0xBD, 10) + Pes(0xE0, b, 0, 0);
    std::string cut = Pes(0xE0, a, 2, 1);
    cut.resize(cut.size() - 20);
    const std::vector<PesCase> cases = {
        {"starts with PES", Pes(0xE0, a, 2, 1), -2, a, 4096},
        {"two video then pack", twoVideo + PackHeader(1, 0), static_cast<int>(twoVideo.size()), a + b, 4096},
        {"padding and private skipped", withPadding, -2, a + b, 4096},
        {"stuffing bytes", Pes(0xE0, a, 2, 1, 0, 3), -2, a, 4096},
        {"empty video payload", Pes(0xE0, "", 2, 1), -1, "", 4096},
        {"room used up", Pes(0xE0, a, 0, 0) + Pes(0xE0, b, 0, 0), -1, "", 50},
        {"frame room cuts", Pes(0xE0, a, 0, 0), -2, a.substr(0, 20), 20},
        {"cut short", cut, -2, a.substr(0, 30), 4096},
        {"audio not in frame", Pes(0xC0, b, 2, 1) + Pes(0xE0, a, 0, 0), -2, a, 4096},
        {"bad 10 marker", std::string({0, 0, 1, static_cast<char>(0xE0), 0, 5, 0x40, 0, 0}) + "zz", -1, "", 4096},
        {"wrong PTS prefix",
         [] {
             std::string p = Pes(0xE0, "abcd", 2, 1);
             p[9] = static_cast<char>((p[9] & 0x0F) | 0x30);
             return p;
         }(),
         -1, "", 4096},
        {"no start code", std::string("garbage!"), 0, "", 4096},
    };
    for (const PesCase& c : cases) {
        const PsRun r = ParsePS(c.input, c.room);
        const int expect = c.ret == -2 ? static_cast<int>(c.input.size()) : c.ret;
        EXPECT_EQ(expect, r.ret) << c.name;
        if (c.ret != -1) {
            EXPECT_EQ(c.payload, r.payload) << c.name;
        }
    }
}

TEST(HstPESParse, AudioIsCountedApart) {
    const PsRun r = ParsePS(Pes(0xC0, std::string(40, 'c'), 2, 5) + Pes(0xE0, "vid", 0, 0));
    EXPECT_EQ(40, r.frame.audio_length);
    EXPECT_EQ("vid", r.payload);
    EXPECT_EQ(0, r.frame.first_packet);  // the PTS was audio's
}

TEST(HstPESParse, PtsAndDtsOfVideo) {
    const PsRun r = ParsePS(Pes(0xE0, "x", 3, 0x100000005ull, 7));
    EXPECT_EQ(1, r.frame.first_packet);
    EXPECT_EQ(5, r.frame.pts);
    EXPECT_EQ(7, r.frame.dts);
}

TEST(HstPESParse, RateBoundZeroFails) {
    EXPECT_EQ(-1, ParsePS(PackHeader(1, 0) + SystemHeader(0) + Pes(0xE0, "x", 0, 0)).ret);
}

TEST(HstPESParse, BitReader) {
    unsigned char data[9] = {0xA5, 0xFF, 0, 1, 2, 3, 4, 5, 6};
    HstGetBitContext ctx;
    CHstPESParse::InitGetBits(ctx, data, 9);
    EXPECT_EQ(-1, CHstPESParse::xGetBits(ctx, 25));
    EXPECT_EQ(0, ctx.index);
    EXPECT_EQ(0xA, CHstPESParse::ShowBits(ctx, 4));
    EXPECT_EQ(0xA, CHstPESParse::xGetBits(ctx, 4));
    EXPECT_EQ(0x5F, CHstPESParse::xGetBits(ctx, 8));
    ctx.index = 7;
    ctx.bits = 0;
    EXPECT_EQ(-1, CHstPESParse::xGetBits(ctx, 8));
    ctx.index = 6;
    EXPECT_EQ(4, CHstPESParse::xGetBits(ctx, 8));
}

TEST(HstPESParse, MissingArguments) {
    CHstPESParse parser;
    unsigned char buf[16] = {0, 0, 1, 0xE0};
    HstPSHeader header{};
    HstPESHeader pes{};
    HstPSFrame frame{};
    int id = 0;
    EXPECT_EQ(-1, parser.ParsePSPacket(&header, buf, 16, &frame, &id));  // no frame buffer
    unsigned char out[8];
    frame.buf = out;
    frame.max = 8;
    EXPECT_EQ(-1, parser.ParsePSPacket(nullptr, buf, 16, &frame, &id));
    EXPECT_EQ(-1, parser.ParsePSPacket(&header, buf, 3, &frame, &id));
    EXPECT_EQ(-1, parser.ParsePESHeader(&pes, buf, 2, &frame));
    EXPECT_EQ(0, parser.Create());
    EXPECT_EQ(0, parser.Create());
    EXPECT_EQ(0, parser.Delete());
}

}  // namespace
