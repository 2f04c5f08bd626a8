// PTZ preset tours, PTZ configuration, auxiliary switches and status
// against the simulator.
#include <cstring>
#include <string>

#include "AdapterPtzRecords.h"
#include "KepErrorCode.h"
#include "VuzConfigMgr.h"
#include "onvif_session_fixture.h"

namespace {

std::string TourConfig(const std::string& values, bool ptz = true) {
    return std::string(
               R"({"ptz_nodes":1,"profiles":[{"token":"Main","source":"VideoSource_1","encoder":"H264","ptz":)") +
           (ptz ? "true" : "false") + R"(}],"values":{)" + values + "}}";
}

MSG_PTZ_SET_CRUISE_TRACK_REQ Track(const char* tour, const char* name) {
    MSG_PTZ_SET_CRUISE_TRACK_REQ t;
    memset(&t, 0, sizeof(t));
    strcpy(t.strPresetTourToken, tour);
    strcpy(t.strName, name);
    return t;
}

void Point(MSG_PTZ_SET_CRUISE_TRACK_REQ& t, int i, const char* preset, uint32_t speed, uint32_t dwell) {
    strcpy(t.enCruisePointList[i].strPresetToken, preset);
    t.enCruisePointList[i].uiSpeed = speed;
    t.enCruisePointList[i].uiDwellTime = dwell;
}

}  // namespace

class PtzTourTest : public OnvifSessionTest {
protected:
    void Start(const std::string& config) {
        ASSERT_EQ(0, LogOn(config));
        ASSERT_EQ(0, m_soap->LoadProfileTable());
    }
};

TEST_F(PtzTourTest, TrackIsWrittenAsSpotsOfItsTokenedPoints) {
    ASSERT_NO_FATAL_FAILURE(Start(TourConfig(R"("tour.list":"T1|Old|")")));
    std::string created;
    ASSERT_EQ(0, m_soap->CreatePresetTour("VideoSource_1", created));
    EXPECT_EQ("Tour_1", created);
    MSG_PTZ_SET_CRUISE_TRACK_REQ t = Track("T1", "Patrol");
    Point(t, 0, "P1", 5, 10);
    Point(t, 2, "P3", 3, 5);
    ASSERT_EQ(0, m_soap->ModifyPresetTour("VideoSource_1", t));
    const std::string space = "@http://www.onvif.org/ver10/tptz/PanTiltSpaces/GenericSpeedSpace";
    EXPECT_EQ("Patrol|P1:0.5" + space + ":10000;P3:0.3" + space + ":5000;", m_sim->Value("tour.modified"));

    MSG_PTZ_SET_CRUISE_TRACK_REQ keepName = Track("T1", "");
    Point(keepName, 0, "P1", 10, 20);
    ASSERT_EQ(0, m_soap->ModifyPresetTour("VideoSource_1", keepName));
    EXPECT_EQ("Old|P1:1" + space + ":20000;", m_sim->Value("tour.modified"));
    EXPECT_EQ(KEP_FAIL, m_soap->ModifyPresetTour("VideoSource_1", Track("T1", "x"))) << "no point";
    EXPECT_NE(0, m_soap->ModifyPresetTour("VideoSource_1", Track("T9", "x")));
}

TEST_F(PtzTourTest, ToursAreReadBackIntoTracks) {
    ASSERT_NO_FATAL_FAILURE(Start(TourConfig(R"("tour.list":"T1|Night|P1:0.5:10999;P2:-:-\nT2|-|P3:1:1000")")));
    MSG_PTZ_GET_CRUISE_TRACK_RSP rsp;
    memset(&rsp, 0, sizeof(rsp));
    ASSERT_EQ(0, m_soap->GetPresetTour("VideoSource_1", rsp));
    EXPECT_STREQ("Night", rsp.strCruiseInfo[0].strName);
    EXPECT_STREQ("T1", rsp.strCruiseInfo[0].strPresetTourToken);
    EXPECT_EQ(5u, +rsp.strCruiseInfo[0].enCruisePointList[0].uiSpeed);
    EXPECT_EQ(10u, +rsp.strCruiseInfo[0].enCruisePointList[0].uiDwellTime);
    EXPECT_EQ(0u, +rsp.strCruiseInfo[0].enCruisePointList[1].uiSpeed);
    EXPECT_EQ(0xFFFFFFFFu, +rsp.strCruiseInfo[0].enCruisePointList[1].uiDwellTime);
    EXPECT_STREQ("T2", rsp.strCruiseInfo[1].strPresetTourToken);
    EXPECT_STREQ("P3", rsp.strCruiseInfo[1].enCruisePointList[0].strPresetToken);

    std::string many;
    for (int i = 0; i < 17; ++i) {
        many += "T" + std::to_string(i) + "|n|\\n";
    }
    ASSERT_NO_FATAL_FAILURE(Start(TourConfig(R"("tour.list":")" + many + "\"")));
    EXPECT_EQ(KEP_FAIL, m_soap->GetPresetTour("VideoSource_1", rsp)) << "17 tours are more than 16";

    std::string spots;
    for (int i = 0; i < 40; ++i) {
        spots += "P" + std::to_string(i) + ":1:1000;";
    }
    ASSERT_NO_FATAL_FAILURE(Start(TourConfig(R"("tour.list":"T1|n|)" + spots + "\"")));
    VuzConfigMgr()->SetConfValue("PRESET_MAX_NUM", "100");
    memset(&rsp, 0, sizeof(rsp));
    ASSERT_EQ(0, m_soap->GetPresetTour("VideoSource_1", rsp));
    VuzConfigMgr()->SetConfValue("PRESET_MAX_NUM", "20");
    EXPECT_STREQ("P31", rsp.strCruiseInfo[0].enCruisePointList[31].strPresetToken) << "capped at the record's 32";
    ASSERT_EQ(0, m_soap->GetPresetTour("VideoSource_1", rsp));
}

TEST_F(PtzTourTest, ToursAreStartedStoppedAndRemoved) {
    ASSERT_NO_FATAL_FAILURE(Start(TourConfig(R"("tour.list":"T1|n|")")));
    MSG_PTZ_CTRL_REQ ctrl;
    memset(&ctrl, 0, sizeof(ctrl));
    strcpy(ctrl.iParam2, "T1");
    const struct {
        uint16_t code;
        int result;
        const char* op;
    } cases[] = {{4128, 0, "T1:Start"}, {4129, 0, "T1:Stop"}, {4130, KEP_FAIL, "T1:Stop"}};
    for (const auto& c : cases) {
        ctrl.uiOpCode = c.code;
        EXPECT_EQ(c.result, m_soap->OperatePresetTour("VideoSource_1", ctrl)) << c.code;
        EXPECT_EQ(c.op, m_sim->Value("tour.op")) << c.code;
    }
    EXPECT_EQ(KEP_FAIL, m_soap->RemovePresetTour("VideoSource_1", ""));
    ASSERT_EQ(0, m_soap->RemovePresetTour("VideoSource_1", "T1"));
    EXPECT_EQ("", m_sim->Value("tour.list"));
}

TEST_F(PtzTourTest, PtzConfigurationIsAddedOnlyWhenMissing) {
    ASSERT_NO_FATAL_FAILURE(Start(TourConfig(R"("ptz.configs":"PTZ_A:Node_A PTZ_B:Node_B")", false)));
    ONVIF_PROFILES profiles;
    ASSERT_TRUE(m_soap->FindProfiles("VideoSource_1", profiles));
    ASSERT_EQ(0, m_soap->HandleAddPtzConfiguration("VideoSource_1", profiles[0]));
    EXPECT_EQ("Main:PTZ_A", m_sim->Value("ptz.added"));
    std::string node;
    profiles[0]->mapCfgToken.find(PTZ_NODE_TOKEN, node);
    EXPECT_EQ("Node_A", node);
    ASSERT_EQ(0, LogOn(TourConfig(R"("ptz.configs":"-")")));
    ASSERT_EQ(0, m_soap->LoadProfileTable());
    ASSERT_TRUE(m_soap->FindProfiles("VideoSource_1", profiles));
    ASSERT_EQ(0, m_soap->HandleAddPtzConfiguration("VideoSource_1", profiles[0])) << "already has one";
    EXPECT_EQ("", m_sim->Value("ptz.added"));
    COnvifProfile bare;
    bare.strProfileToken = "Main";
    EXPECT_EQ(KEP_FAIL, m_soap->HandleAddPtzConfiguration("VideoSource_1", &bare)) << "the device has none";
    EXPECT_EQ(KEP_NULL_POINTER, m_soap->HandleAddPtzConfiguration("VideoSource_1", nullptr));
}

TEST_F(PtzTourTest, AuxiliaryCommandsAreSentAsTheNodeNamesThem) {
    ASSERT_NO_FATAL_FAILURE(Start(TourConfig(R"("ptz.aux":"tt:Wiper On|tt:Wiper Off|IRLamp ON|irlamp off|Fan")")));
    const struct {
        int command;
        int value;
        int result;
        const char* sent;
    } table[] = {
        {20481, 1, 0, "tt:Wiper On\n"},
        {20482, 2, 0, "tt:Wiper On\nirlamp off\n"},
        {20483, 1, KEP_VUZ_SET_PTZ_PARAM_ERROR, "tt:Wiper On\nirlamp off\n"},
        {20481, 3, KEP_VUZ_DEV_UN_SUPPORT, "tt:Wiper On\nirlamp off\n"},
    };
    for (const auto& c : table) {
        EXPECT_EQ(c.result, m_soap->LenAuxiliaryCtrl("VideoSource_1", c.command, c.value)) << c.command << c.value;
        EXPECT_EQ(c.sent, m_sim->Value("ptz.aux_sent")) << c.command << c.value;
    }
    ASSERT_NO_FATAL_FAILURE(Start(TourConfig(R"("ptz.aux":"Wiper On")")));
    ASSERT_EQ(0, m_soap->LenAuxiliaryCtrl("VideoSource_1", 20481, 2));
    EXPECT_EQ("\n", m_sim->Value("ptz.aux_sent")) << "no lamp command: empty data";
}

TEST_F(PtzTourTest, StatusAndPositionAreRead) {
    const struct {
        const char* move;
        bool moving;
    } cases[] = {{"IDLE,MOVING", true}, {"MOVING,IDLE", true}, {"IDLE,IDLE", false}, {"UNKNOWN,IDLE", false}};
    for (const auto& c : cases) {
        ASSERT_NO_FATAL_FAILURE(
            Start(TourConfig(std::string(R"("ptz.pos":"0.5 -0.25 0.75","ptz.move":")") + c.move + "\"")));
        EXPECT_EQ(c.moving, m_soap->GetPtzStatus("VideoSource_1")) << c.move;
    }
    MSG_PTZ_ABS_POSITION_RSP pos;
    memset(&pos, 0, sizeof(pos));
    ASSERT_EQ(0, m_soap->GetPtzAbsPosition("VideoSource_1", pos));
    EXPECT_FLOAT_EQ(0.5f, +pos.nPtzPositionX);
    EXPECT_FLOAT_EQ(-0.25f, +pos.nPtzPositionY);
    EXPECT_FLOAT_EQ(0.75f, +pos.nPtzPositionZ);
    ASSERT_NO_FATAL_FAILURE(Start(TourConfig(R"("ptz.pos":"0.1 0.2")")));
    ASSERT_EQ(0, m_soap->GetPtzAbsPosition("VideoSource_1", pos));
    EXPECT_FLOAT_EQ(0.5f, +pos.nPtzPositionX) << "no zoom part: nothing written";
    ASSERT_NO_FATAL_FAILURE(Start(TourConfig(R"("x":"1")")));
    EXPECT_EQ(KEP_FAIL, m_soap->GetPtzAbsPosition("VideoSource_1", pos)) << "no position";
    EXPECT_FALSE(m_soap->GetPtzStatus("VideoSource_9"));
    EXPECT_FALSE(m_soap->getRebootNeed());
}
