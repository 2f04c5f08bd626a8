// On-screen display against the simulator.
#include <algorithm>

#include "AdapterConfigRecords.h"
#include "KepErrorCode.h"
#include "onvif_session_fixture.h"

namespace {

std::string OsdConfig(const std::string& list, const std::string& extra = "") {
    return R"({"profiles":[{"token":"Main","source":"VideoSource_1","encoder":"H264"}],"values":{"osd.list":")" + list +
           "\"" + extra + "}}";
}

_OSD_NAME_INFO Name(const char* text, double x, double y, bool on = true) {
    _OSD_NAME_INFO n{};
    n.bOSDNameEnable = on;
    n.strOSDNameText = text;
    n.fTextX = x;
    n.fTextY = y;
    return n;
}

_OSD_TIME_INFO Time(double x, double y) {
    _OSD_TIME_INFO t{};
    t.bOSDTimeEnable = true;
    t.fTimeX = x;
    t.fTimeY = y;
    return t;
}

}  // namespace

class OsdTest : public OnvifSessionTest {
protected:
    void Start(const std::string& config) {
        ASSERT_EQ(0, LogOn(config));
        ASSERT_EQ(0, m_soap->LoadProfileTable());
    }
};

TEST_F(OsdTest, TextOverlaysAreReadWithTheirPositions) {
    ASSERT_NO_FATAL_FAILURE(
        Start(OsdConfig("T1|DateAndTime||Custom|-1|1||\\nT2|Date||Custom|1|-1||\\nT3|Time||LowerRight|||"
                        "|\\nN1|Plain|Gate|UpperRight|||\\nN2|Plain||UpperLeft|||\\nI1|Image||UpperLeft|||\\nX1|"
                        "Counter|x|UpperLeft|||")));
    _PU_OSD_CONF_STRU_STRU conf;
    ASSERT_EQ(0, m_soap->GetOSDs("VideoSource_1", conf));
    ASSERT_EQ(3u, conf.osdTimeInfoList.size());
    auto t = conf.osdTimeInfoList.begin();
    EXPECT_DOUBLE_EQ(0, t->fTimeX);
    EXPECT_DOUBLE_EQ(0, t->fTimeY);
    ++t;
    EXPECT_DOUBLE_EQ(1, t->fTimeX);
    EXPECT_DOUBLE_EQ(1, t->fTimeY);
    ++t;
    EXPECT_DOUBLE_EQ(0.8999999761581421, t->fTimeX);
    EXPECT_DOUBLE_EQ(0.8999999761581421, t->fTimeY);
    ASSERT_EQ(1u, conf.osdNameInfoList.size()) << "a plain overlay without text, images and other texts are skipped";
    EXPECT_EQ("Gate", conf.osdNameInfoList.front().strOSDNameText);
    EXPECT_DOUBLE_EQ(0.8999999761581421, conf.osdNameInfoList.front().fTextX);
    EXPECT_DOUBLE_EQ(0, conf.osdNameInfoList.front().fTextY);
}

TEST_F(OsdTest, SetKeepsMatchingTextsAndCreatesTheRestWithTheCameraColours) {
    ASSERT_NO_FATAL_FAILURE(Start(OsdConfig(
        "T1|DateAndTime||Custom|0|0|16,128,128|0,0,0,50\\nN1|Plain|Gate|Custom|0|0||\\nN2|Plain|Door|UpperRight|||")));
    _PU_OSD_CONF_STRU_STRU want;
    want.osdNameInfoList.push_back(Name("Gate", 0.502, 0.5));
    want.osdNameInfoList.push_back(Name("Door", 0.9, 0));
    want.osdNameInfoList.push_back(Name("Off", 0.1, 0.1, false));
    want.osdTimeInfoList.push_back(Time(0.5, 0.5));
    ASSERT_EQ(0, m_soap->SetOSD("VideoSource_1", want));
    EXPECT_EQ("T1\nN2\n", m_sim->Value("osd.deleted")) << "Gate is kept; Door at a named corner is made again";
    EXPECT_EQ("DateAndTime||0|0|16,128,128|0,0,0,50|yyyy-MM-dd\nPlain|Door|0.8|1|16,128,128|0,0,0,50|yyyy-MM-dd\n",
              m_sim->Value("osd.created"));
    EXPECT_EQ(3u, want.osdNameInfoList.size()) << "the caller's record is not changed";
}

TEST_F(OsdTest, NameOverlaysWithoutADateEntryCarryNoColours) {
    ASSERT_NO_FATAL_FAILURE(Start(OsdConfig("")));
    _PU_OSD_CONF_STRU_STRU want;
    want.osdNameInfoList.push_back(Name("A", 0, 0));
    want.osdNameInfoList.push_back(Name("B", 0.5, 0.5));
    ASSERT_EQ(0, m_soap->SetOSD("VideoSource_1", want));
    EXPECT_EQ("Plain|A|-1|1|||\nPlain|B|0|0|||\n", m_sim->Value("osd.created"));
}

TEST_F(OsdTest, FailedCreationsAndDeletionsAreReported) {
    ASSERT_NO_FATAL_FAILURE(Start(OsdConfig("", R"(,"osd.fail_text":"B")")));
    _PU_OSD_CONF_STRU_STRU want;
    want.osdNameInfoList.push_back(Name("A", 0, 0));
    want.osdNameInfoList.push_back(Name("B", 0, 0));
    want.osdNameInfoList.push_back(Name("C", 0, 0));
    _OSD_NAME_COLOR colours;
    EXPECT_EQ(KEP_VUZ_ONVIF_SOAP_OPER_FAIL, m_soap->CreateOSDs("VideoSource_1", want, colours));
    std::string created = m_sim->Value("osd.created");
    EXPECT_EQ(3, std::count(created.begin(), created.end(), '\n')) << "the third is still sent";

    ASSERT_NO_FATAL_FAILURE(Start(OsdConfig("T1|DateAndTime||Custom|0|0||\\nT2|Date||Custom|0|0||",
                                            R"(},"faults":{"DeleteOSD":{"reason":"busy"})")));
    EXPECT_EQ(KEP_VUZ_SET_OSD_ERROR, m_soap->SetOSD("VideoSource_1", want));
    EXPECT_EQ("", m_sim->Value("osd.created")) << "nothing created after a failed deletion";
    EXPECT_EQ(KEP_NULL_POINTER, m_soap->DeleteOSD(nullptr));
    EXPECT_EQ(KEP_VUZ_SET_OSD_ERROR, m_soap->SetOSD("VideoSource_9", want)) << "no token";
}

TEST_F(OsdTest, DeleteAllCapturesTheFontColourAlone) {
    ASSERT_NO_FATAL_FAILURE(Start(OsdConfig("T1|DateAndTime||Custom|0|0|1,2,3|4,5,6\\nN1|Plain|x|Custom|0|0||")));
    _OSD_NAME_COLOR colours;
    ASSERT_EQ(0, m_soap->DelAllOSDs("VideoSource_1", colours));
    EXPECT_TRUE(colours.bFontSupport);
    EXPECT_FLOAT_EQ(3, colours.fFontZ);
    EXPECT_FALSE(colours.bBackgroundSupport) << "a background without transparency is not taken";
    EXPECT_EQ("T1\nN1\n", m_sim->Value("osd.deleted"));
}
