// Metadata packing and sending of the channel base: the three TLV layers of
// face and vehicle results and heartbeats, both ways in, and their RTP
// framing (0xAA before each 1390-byte chunk, marker on the last).
#include <gtest/gtest.h>

#include <cstring>
#include <utility>
#include <vector>

#include "KepErrorCode.h"
#include "MediaMemPool.h"
#include "MemHandler.h"
#include "test_adapter_objects.h"
#include "utils_tlv_codec.h"
#include "vuz_adapter_metadata.h"

namespace {

using Bytes = std::vector<uint8_t>;
using Items = std::vector<std::pair<int, Bytes>>;

// An independent reader of the TLV form.
Items Parse(const Bytes& b) {
    Items out;
    size_t pos = 0;
    while (pos + 8 <= b.size()) {
        uint32_t type = 0;
        uint32_t len = 0;
        for (int i = 0; i < 4; ++i) type |= static_cast<uint32_t>(b[pos + i]) << (8 * i);
        for (int i = 0; i < 4; ++i) len |= static_cast<uint32_t>(b[pos + 4 + i]) << (8 * i);
        pos += 8;
        EXPECT_LE(pos + len, b.size());
        if (pos + len > b.size()) break;
        out.emplace_back(static_cast<int>(type), Bytes(b.begin() + pos, b.begin() + pos + len));
        pos += len;
    }
    EXPECT_EQ(pos, b.size());
    return out;
}

const Bytes* Find(const Items& items, int type, size_t nth = 0) {
    for (const auto& it : items) {
        if (it.first == type && nth-- == 0) return &it.second;
    }
    return nullptr;
}

size_t Count(const Items& items, int type) {
    size_t n = 0;
    for (const auto& it : items) n += it.first == type ? 1 : 0;
    return n;
}

uint64_t U64(const Bytes& b) {
    uint64_t v = 0;
    for (size_t i = 0; i < 8 && i < b.size(); ++i) v |= static_cast<uint64_t>(b[i]) << (8 * i);
    return v;
}

struct Sent {
    std::vector<Bytes> packets;
    int failAt = -1;
};

int Collect(const MEDIA_DATA& md, const STREAM_TYPE_EX&) {
    Sent* s = static_cast<Sent*>(md.pUserInfo);
    const uint8_t* p = static_cast<const uint8_t*>(md.pDataBuf);
    EXPECT_EQ(0u, md.nVideoSize + md.nAudioSize);
    s->packets.emplace_back(p, p + md.nMetaDataSize);
    return static_cast<int>(s->packets.size()) - 1 == s->failAt ? KEP_VUZ_OPEN_SOCKET_ERROR : 0;
}

MainDeviceInfo Info() {
    MainDeviceInfo info;
    memset(&info, 0, sizeof(info));
    strcpy(info.szIP, "10.0.0.9");
    return info;
}

class LensMetaTest : public ::testing::Test {
protected:
    LensMetaTest() : pool(256), dev(Info()), lens("cam", 1, dev) {
        MemHandler::SetPagePool(&pool);
        for (int slot : {9, 20}) {
            lens.GetMediaChannel(slot)->m_pMediaBufWithRTP = new ACE_Message_Block(1500);
            lens.GetMediaChannel(slot)->m_pSendStreamFunc = &Collect;
        }
    }
    ~LensMetaTest() override { MemHandler::SetPagePool(nullptr); }

    // The message carried by the packets (UDP), checked packet by packet.
    Bytes Message(uint32_t* ts = nullptr) {
        Bytes msg;
        for (size_t i = 0; i < sent.packets.size(); ++i) {
            const Bytes& p = sent.packets[i];
            EXPECT_GE(p.size(), 14u);
            EXPECT_EQ(0x80, p[0]);
            EXPECT_EQ(107, p[1] & 0x7F);
            EXPECT_EQ(i + 1 == sent.packets.size(), (p[1] & 0x80) != 0);
            EXPECT_EQ(0xAA, p[12]);
            if (i > 0) {
                uint16_t prev = static_cast<uint16_t>((sent.packets[i - 1][2] << 8) | sent.packets[i - 1][3]);
                EXPECT_EQ(static_cast<uint16_t>(prev + 1), static_cast<uint16_t>((p[2] << 8) | p[3]));
            }
            if (ts != nullptr) *ts = (uint32_t(p[4]) << 24) | (uint32_t(p[5]) << 16) | (uint32_t(p[6]) << 8) | p[7];
            msg.insert(msg.end(), p.begin() + 13, p.end());
        }
        return msg;
    }
    // Layer-two items of a META message.
    Items Layer2(const Bytes& msg) {
        Items l1 = Parse(msg);
        EXPECT_EQ(1u, l1.size());
        EXPECT_EQ(METADATA_TYPE, l1.empty() ? 0 : l1[0].first);
        return l1.empty() ? Items() : Parse(l1[0].second);
    }

    FaceRects Faces(uint32_t count, std::vector<Bytes>& pics) {
        FaceRects r;
        memset(&r, 0, sizeof(r));
        r.uiTimeStampL = 0x10;
        r.uAlarmTime = 777;
        r.count = count;
        pics.assign(16, Bytes());
        for (uint32_t i = 0; i < 16; ++i) {
            pics[i] = Bytes(10 + i, static_cast<uint8_t>(i));
            r.faces[i].x = 1;
            r.faces[i].width = static_cast<int16_t>(i);
            r.faces[i].neighbors = 9;
            r.faces[i].ulfaceid = 5 + i;
            r.faces[i].ulsize = pics[i].size();
            r.faces[i].pfacebuf = pics[i].data();
        }
        return r;
    }

    MediaMemPool pool;
    adapter_test::TestDev dev;
    adapter_test::TestLens lens;
    Sent sent;
};

}  // namespace

TEST_F(LensMetaTest, HeartbeatOverUdpAndTcp) {
    ASSERT_EQ(0, lens.MetaDataToRtpAndSend(METADATA_TYPE_HEART_BEAT, nullptr, 9, &sent, false));
    ASSERT_EQ(1u, sent.packets.size());
    const Bytes p = sent.packets[0];
    ASSERT_EQ(25u, p.size());
    EXPECT_EQ((Bytes{0x48, 0x54, 0x42, 0x54, 4, 0, 0, 0, 0x48, 0x54, 0x42, 0x54}), Bytes(p.begin() + 13, p.end()));
    EXPECT_EQ(0x80 | 107, p[1]);
    EXPECT_EQ(0u, U64(Bytes(p.begin() + 4, p.begin() + 8)));  // plain way: time stamp 0

    ASSERT_EQ(0, lens.MetaDataToRtpAndSend(METADATA_TYPE_HEART_BEAT, nullptr, 20, &sent, true));
    const Bytes t = sent.packets[1];
    ASSERT_EQ(29u, t.size());
    EXPECT_EQ((Bytes{0x24, 0x04, 0x00, 0x19}), Bytes(t.begin(), t.begin() + 4));
    // The counter is the channel's, shared by its metadata slots.
    EXPECT_EQ(static_cast<uint16_t>(((p[2] << 8) | p[3]) + 1), static_cast<uint16_t>((t[6] << 8) | t[7]));

    MemHandler none;
    EXPECT_EQ(0, lens.MetaDataToRtpAndSendEx(METADATA_TYPE_HEART_BEAT, &none, 9, &sent, false));
    EXPECT_EQ(3u, sent.packets.size());
}

TEST_F(LensMetaTest, FaceResultPlainWay) {
    std::vector<Bytes> pics;
    FaceRects r = Faces(20, pics);  // only the first 16 are read
    Bytes scene(2900, 0x5A);        // makes the message span three packets
    r.pPanoramaPicBuf = scene.data();
    r.ulPanoramaPicsize = scene.size();
    r.faces[3].pfacebuf = nullptr;  // a face without a picture is left out
    TLV_Encoder whole;
    ASSERT_EQ(0, lens.GetMetaTlv(METADATE_TYPE_FACE, &r, whole));
    const size_t length = whole.GetTlvDataLen();
    ASSERT_EQ(0, lens.MetaDataToRtpAndSend(METADATE_TYPE_FACE, &r, 9, &sent, false));
    ASSERT_EQ((length + 1389) / 1390, sent.packets.size());
    ASSERT_GE(sent.packets.size(), 3u);
    for (size_t i = 0; i + 1 < sent.packets.size(); ++i) EXPECT_EQ(13u + 1390, sent.packets[i].size());
    EXPECT_EQ(13 + length - 1390 * (sent.packets.size() - 1), sent.packets.back().size());
    Bytes msg = Message();
    EXPECT_EQ(Bytes(whole.GetTlvBuf(), whole.GetTlvBuf() + length), msg);
    Items l2 = Layer2(msg);
    ASSERT_FALSE(l2.empty());
    EXPECT_EQ(COMMON, l2[0].first);
    EXPECT_EQ(1u + 15, Count(l2, TARGET));  // the scene and 15 faces
    Items common = Parse(l2[0].second);
    EXPECT_EQ(0x10u, U64(*Find(common, PTS)));
    Items sceneTarget = Parse(*Find(l2, TARGET, 0));
    EXPECT_EQ(scene, *Find(sceneTarget, FACE_PANORAMA));
    EXPECT_EQ(777u, U64(*Find(sceneTarget, FACE_PIC_TIME)));
    Items face0 = Parse(*Find(l2, TARGET, 1));
    EXPECT_EQ(0x0000001000000005ull, U64(*Find(face0, GLOBAL_OBJID)));
    EXPECT_EQ(5u, U64(*Find(face0, FACE_ID)));
    EXPECT_EQ((Bytes{1, 0, 0, 0, 0, 0, 0, 0}), *Find(face0, FACE_POS));
    EXPECT_EQ((Bytes{9, 0}), *Find(face0, FACE_SCORE));
    EXPECT_EQ(pics[0], *Find(face0, FACE_PIC));

    // No faces and no scene: COMMON alone.
    sent.packets.clear();
    FaceRects empty = Faces(0, pics);
    ASSERT_EQ(0, lens.MetaDataToRtpAndSend(METADATE_TYPE_FACE, &empty, 9, &sent, false));
    Items only = Layer2(Message());
    ASSERT_EQ(1u, only.size());
    EXPECT_EQ(COMMON, only[0].first);
}

TEST_F(LensMetaTest, VehicleResultsPlainWay) {
    ITSPlates v;
    memset(&v, 0, sizeof(v));
    v.vehicleInfo.uiSnapTime = 0x22;
    v.vehicleInfo.cLaneChannel = 3;
    v.vehicleInfo.stVehicleInfo.iVehicleSpeed = 88;
    memcpy(v.vehicleInfo.stPlateInfo.cPlateLicense, "ABCDEFGHIJKLMNOP", 16);  // fills the field, no zero
    v.stPlatePos = {1, 2, 3, 4};
    Bytes platePic(50, 0x11);
    v.astPicInfos[1].ptrPicBuffer = platePic.data();
    v.astPicInfos[1].iPicLen = 50;
    ASSERT_EQ(0, lens.MetaDataToRtpAndSend(METADATE_TYPE_PLATE, &v, 9, &sent, false));
    Items l2a = Layer2(Message());
    sent.packets.clear();
    ASSERT_EQ(0, lens.MetaDataToRtpAndSend(METADATE_TYPE_PLATE, &v, 9, &sent, false));
    Items l2b = Layer2(Message());
    Items ta = Parse(*Find(l2a, TARGET));
    Items tb = Parse(*Find(l2b, TARGET));
    uint64_t ida = U64(*Find(ta, GLOBAL_OBJID));
    EXPECT_EQ(0x22u, ida >> 32);
    EXPECT_EQ(ida + 1, U64(*Find(tb, GLOBAL_OBJID)));
    Bytes plate = *Find(ta, PLATE_CHAR);
    EXPECT_EQ(17u, plate.size());
    EXPECT_EQ(0, plate[16]);
    EXPECT_EQ((Bytes{3}), *Find(ta, LANE_ID));
    EXPECT_EQ((Bytes{88, 0, 0, 0}), *Find(ta, VEHICLE_SPEED));
    EXPECT_EQ((Bytes{1, 0, 2, 0, 3, 0, 4, 0}), *Find(ta, PLATE_POS));
    EXPECT_EQ(platePic, *Find(ta, PLATE_PIC));
    EXPECT_EQ(nullptr, Find(ta, PANORAMA_PIC));
    // Collected encoding: items in ascending type order.
    for (size_t i = 1; i < ta.size(); ++i) EXPECT_LE(ta[i - 1].first, ta[i].first);
}

TEST_F(LensMetaTest, FaceResultPagedWay) {
    std::vector<Bytes> pics;
    FaceRects r = Faces(2, pics);
    Bytes scene(3000, 0x33);  // crosses page boundaries
    // Record first, then the pictures behind it in the same paged memory.
    unsigned int scenePos = sizeof(FaceRects);
    r.panoramaPicBufPos = scenePos;
    r.ulPanoramaPicsize = scene.size();
    r.faces[0].facebufPos = scenePos + static_cast<unsigned int>(scene.size());
    r.faces[1].facebufPos = 0;  // logged and skipped
    MemHandler h;
    unsigned int pos = 0;
    ASSERT_EQ(0u, h.AddCharBuf(reinterpret_cast<const char*>(&r), sizeof(r), pos));
    ASSERT_EQ(0u, h.AddCharBuf(reinterpret_cast<const char*>(scene.data()), 3000, pos));
    ASSERT_EQ(scenePos, pos);
    ASSERT_EQ(0u, h.AddCharBuf(reinterpret_cast<const char*>(pics[0].data()), 10, pos));
    ASSERT_EQ(r.faces[0].facebufPos, pos);

    ASSERT_EQ(0, lens.MetaDataToRtpAndSendEx(METADATE_TYPE_FACE, &h, 9, &sent, false));
    uint32_t ts = 0;
    Items l2 = Layer2(Message(&ts));
    EXPECT_EQ(0x10u, ts);      // the paged way stamps the picture's time
    ASSERT_EQ(3u, l2.size());  // COMMON, the scene, one face
    EXPECT_EQ(scene, *Find(Parse(*Find(l2, TARGET, 0)), FACE_PANORAMA));
    Items face = Parse(*Find(l2, TARGET, 1));
    EXPECT_EQ(pics[0], *Find(face, FACE_PIC));
    EXPECT_EQ(FACE_POS, face[0].first);  // streamed: in the listed order
    EXPECT_EQ(FACE_PIC, face.back().first);

    // A picture position past the memory fails the message: nothing is sent.
    sent.packets.clear();
    r.faces[0].facebufPos = 100000;
    MemHandler bad;
    ASSERT_EQ(0u, bad.AddCharBuf(reinterpret_cast<const char*>(&r), sizeof(r), pos));
    EXPECT_EQ(1, lens.MetaDataToRtpAndSendEx(METADATE_TYPE_FACE, &bad, 9, &sent, false));
    EXPECT_TRUE(sent.packets.empty());
    h.FreeMem();
    bad.FreeMem();
}

TEST_F(LensMetaTest, VehicleResultPagedWay) {
    ITSPlatesTrim v;
    memset(&v, 0, sizeof(v));
    v.vehicleInfo.uiSnapTime = 0x44;
    memcpy(v.vehicleInfo.stPlateInfo.cPlateLicense, "X1", 2);
    Bytes pano(700, 0x77);
    v.astPicInfos[0].picBufferPos = sizeof(ITSPlatesTrim);
    v.astPicInfos[0].iPicLen = 700;
    MemHandler h;
    unsigned int pos = 0;
    ASSERT_EQ(0u, h.AddCharBuf(reinterpret_cast<const char*>(&v), sizeof(v), pos));
    ASSERT_EQ(0u, h.AddCharBuf(reinterpret_cast<const char*>(pano.data()), 700, pos));
    ASSERT_EQ(0, lens.MetaDataToRtpAndSendEx(METADATE_TYPE_PLATE, &h, 20, &sent, true));
    ASSERT_EQ(1u, sent.packets.size());
    const Bytes& p = sent.packets[0];
    EXPECT_EQ(0x24, p[0]);
    EXPECT_EQ(4, p[1]);
    EXPECT_EQ(p.size() - 4, static_cast<size_t>((p[2] << 8) | p[3]));
    Items l1 = Parse(Bytes(p.begin() + 17, p.end()));
    ASSERT_EQ(1u, l1.size());
    Items target = Parse(*Find(Parse(l1[0].second), TARGET));
    EXPECT_EQ((Bytes{'X', '1', 0}), *Find(target, PLATE_CHAR));
    EXPECT_EQ(pano, *Find(target, PANORAMA_PIC));
    EXPECT_EQ(LANE_ID, target[0].first);
    EXPECT_EQ(GLOBAL_OBJID, target.back().first);
    h.FreeMem();
}

TEST_F(LensMetaTest, Refusals) {
    EXPECT_EQ(1, lens.MetaDataToRtpAndSend(METADATA_TYPE_HEART_BEAT, nullptr, 9, nullptr, false));
    EXPECT_EQ(1, lens.MetaDataToRtpAndSend(METADATE_TYPE_FACE, nullptr, 9, &sent, false));
    EXPECT_EQ(1, lens.MetaDataToRtpAndSend(METADATE_TYPE_PLATE, nullptr, 9, &sent, false));
    EXPECT_EQ(KEP_VUZ_MEDIA_BUF_WITH_RTP_INVALID,
              lens.MetaDataToRtpAndSend(METADATA_TYPE_HEART_BEAT, nullptr, 3, &sent, false));
    EXPECT_EQ(1, lens.MetaDataToRtpAndSendEx(METADATE_TYPE_FACE, nullptr, 9, &sent, false));
    MemHandler empty;
    EXPECT_EQ(1, lens.MetaDataToRtpAndSendEx(METADATE_TYPE_PLATE, &empty, 9, &sent, false));
    // A socket failure on the first packet stops the message.
    std::vector<Bytes> pics;
    FaceRects r = Faces(1, pics);
    Bytes scene(2000, 1);
    r.pPanoramaPicBuf = scene.data();
    r.ulPanoramaPicsize = scene.size();
    sent.failAt = 0;
    EXPECT_EQ(KEP_VUZ_OPEN_SOCKET_ERROR, lens.MetaDataToRtpAndSend(METADATE_TYPE_FACE, &r, 9, &sent, false));
    EXPECT_EQ(1u, sent.packets.size());
}
