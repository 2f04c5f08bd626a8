// Picture, TLV and alarm counters.
#include <gtest/gtest.h>

#include "PicCounter.h"

TEST(PicCounters, CountsAveragesAndResets) {
    TlvCounter tlv;
    EXPECT_EQ(0u, tlv.m_faceTlvNum);
    tlv.AddPic(TlvCounter::FACE, 100);
    tlv.AddPic(TlvCounter::FACE, 200);
    EXPECT_EQ(2u, tlv.m_faceTlvNum);
    EXPECT_FLOAT_EQ(150.0f, tlv.m_faceTlvLen);
    EXPECT_EQ(0u, tlv.m_plateTlvNum);
    EXPECT_FLOAT_EQ(0.0f, tlv.m_heartBeatTlvLen);
    tlv.AddPic(static_cast<TlvCounter::TLVType>(7), 5);
    tlv.Print();
    tlv.Reset();
    EXPECT_EQ(0u, tlv.m_faceTlvNum);
    EXPECT_FLOAT_EQ(0.0f, tlv.m_faceTlvLen);

    PicCbkCounter pics;
    pics.AddPic(PicCbkCounter::MIXEDPANORAMAPIC, 10);
    pics.AddPic(PicCbkCounter::MIXEDPANORAMAPIC, 20);
    pics.AddPic(PicCbkCounter::MIXEDPANORAMAPIC, 30);
    pics.AddPic(static_cast<PicCbkCounter::PicType>(6), 99);
    EXPECT_EQ(3u, pics.m_mixPanoramaPicNum);
    EXPECT_FLOAT_EQ(20.0f, pics.m_mixPanoramaPicLen);
    EXPECT_EQ(
        0u, pics.m_facePicNum + pics.m_panoramaPicNum + pics.m_platePicNum + pics.m_scenePicNum + pics.m_mixFacePicNum);
    pics.Print();

    CommonAlarmCounter alarms;
    for (int i = 0; i < 3; ++i) alarms.AddAlarm();
    EXPECT_EQ(3u, alarms.m_alarmNum);
    PicCounter& base = alarms;
    base.Print();
    base.Reset();
    EXPECT_EQ(0u, alarms.m_alarmNum);
}
