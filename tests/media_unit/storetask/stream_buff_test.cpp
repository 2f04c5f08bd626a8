// The binary body stream: byte order, bounds, texts, seeks.
#include "StreamBuff.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

TEST(StreamBuff, WritesAndReadsBigEndianIntegers) {
    unsigned char buf[16] = {0};
    IStreamBuff out(buf, sizeof(buf));
    out << static_cast<unsigned short>(0x0102) << static_cast<unsigned long>(0x0102030405060708UL);
    const unsigned char expected[] = {1, 2, 1, 2, 3, 4, 5, 6, 7, 8};
    EXPECT_EQ(0, std::memcmp(expected, buf, sizeof(expected)));
    IStreamBuff in(buf, sizeof(buf));
    unsigned short s = 0;
    unsigned long l = 0;
    in >> s >> l;
    EXPECT_EQ(0x0102, s);
    EXPECT_EQ(0x0102030405060708UL, l);
    EXPECT_EQ(0, in.GetError());
}

TEST(StreamBuff, OutOfRoomWritesAndReadsSetTheErrorAndTouchNothing) {
    unsigned char buf[5] = {0, 0, 0, 0, 0xEE};
    IStreamBuff out(buf, 4);
    out << 0x01020304u;
    EXPECT_EQ(4, out.GetCurDataPos());
    EXPECT_TRUE(out.IsReadToEnd());
    out << static_cast<unsigned char>(9);
    EXPECT_EQ(IStreamBuff::EPT_NO_ORGBUFF, out.GetError());
    EXPECT_EQ(0xEE, buf[4]);
    IStreamBuff in(buf, 2);
    unsigned int v = 0;
    in >> v;
    EXPECT_EQ(IStreamBuff::EPT_NO_DESTBUFF, in.GetError());
}

TEST(StreamBuff, ZeroTerminatedTextsRespectTheDestination) {
    char buf[8] = {'a', 'b', 0, 'c', 'd', 'e', 'f', 'g'};
    char dest[3];
    IStreamBuff in(buf, sizeof(buf));
    in >> IStreamBuff::COctect(dest, 3, 1);
    EXPECT_EQ(0, in.GetError());
    EXPECT_EQ(3, in.GetCurDataPos());
    EXPECT_STREQ("ab", dest);
    IStreamBuff small(buf, sizeof(buf));
    small >> IStreamBuff::COctect(dest, 2, 1);
    EXPECT_EQ(IStreamBuff::INVALID_DATA, small.GetError());
    in >> IStreamBuff::COctect(dest, 3, 1);  // no zero left
    EXPECT_EQ(IStreamBuff::INVALID_DATA, in.GetError());

    char out[8] = {0};
    IStreamBuff w(out, sizeof(out));
    w << "xyz";
    EXPECT_EQ(4, w.GetCurDataPos());
}

TEST(StreamBuff, SeeksAndResizesStayInsideTheBuffer) {
    char buf[10];
    IStreamBuff s(buf, sizeof(buf));
    s.Seek(IStreamBuff::FROM_END, 0);
    EXPECT_EQ(10, s.GetCurDataPos());
    EXPECT_EQ(0, s.GetError());
    s.Seek(IStreamBuff::FROM_CUR, 1);
    EXPECT_EQ(IStreamBuff::BAD_SEEK, s.GetError());
    IStreamBuff t(buf, sizeof(buf));
    t.Seek(IStreamBuff::FROM_BEGIN, -1);
    EXPECT_EQ(IStreamBuff::BAD_SEEK, t.GetError());
    IStreamBuff r(buf, sizeof(buf));
    r.ResizeBuff(4);
    EXPECT_EQ(0, r.GetError());
    r.ResizeBuff(11);  // beyond the buffer the stream was laid over
    EXPECT_EQ(IStreamBuff::BAD_SEEK, r.GetError());
}

}  // namespace
