// PTZ moves, home position and presets against the simulator.
#include <cstring>

#include "AdapterPtzRecords.h"
#include "KepErrorCode.h"
#include "VuzConfigMgr.h"
#include "onvif_session_fixture.h"

namespace {

std::string PtzConfig(const std::string& extra) {
    return R"({"ptz_nodes":1,"profiles":[{"token":"Main","source":"VideoSource_1","encoder":"H264","ptz":true}])" +
           extra + "}";
}

}  // namespace

TEST_F(OnvifSessionTest, PtzMovesOnTheMainProfile) {
    ASSERT_EQ(0, LogOn(PtzConfig("")));
    ASSERT_EQ(0, m_soap->LoadProfileTable());
    _OnvifPtzSpeed none;
    _OnvifPtzSpeed zoomOnly;
    zoomOnly.bSetZoom = true;
    zoomOnly.ZoomX = 0.5f;
    strcpy(zoomOnly.szZoomspace, "http://www.onvif.org/ver10/tptz/ZoomSpaces/VelocityGenericSpace");
    EXPECT_EQ(0, m_soap->PTZContinuousMove("VideoSource_1", none));
    EXPECT_EQ(0, m_soap->PTZContinuousMove("VideoSource_1", zoomOnly));
    EXPECT_EQ(0, m_soap->PTZStop("VideoSource_1"));
    EXPECT_EQ(0, m_soap->PTZAbsoluteMove("VideoSource_1", none));
    EXPECT_EQ(0, m_soap->PTZRelativeMove("VideoSource_1", zoomOnly));
    EXPECT_EQ(0, m_soap->PTZGotoHomePosition("VideoSource_1", none));
    EXPECT_EQ(0, m_soap->PTZSetHomePosition("VideoSource_1"));
    EXPECT_EQ(KEP_FAIL, m_soap->PTZStop("VS9")) << "no profile token";
}

TEST_F(OnvifSessionTest, PresetsAreListedSetAndRemoved) {
    std::string longName(200, 'n');
    ASSERT_EQ(0, LogOn(PtzConfig(R"(,"preset_names":["Door","",")" + longName + R"("],"presets":4)")));
    ASSERT_EQ(0, m_soap->LoadProfileTable());
    std::list<_MSG_PTZ_GET_PRESET_RSP> presets;
    ASSERT_EQ(0, m_soap->PTZGetPresets("VideoSource_1", presets));
    ASSERT_EQ(3u, presets.size()) << "the preset without a name is dropped";
    EXPECT_STREQ("Preset_1", presets.front().strPresetToken);
    EXPECT_STREQ("Door", presets.front().strName);
    EXPECT_EQ(128u, strlen(std::next(presets.begin())->strName));
    ASSERT_EQ(0, m_soap->PTZGetPresets("VideoSource_1", presets));
    EXPECT_EQ(6u, presets.size()) << "the list is appended to";

    char token[64] = {0};
    ASSERT_EQ(0, m_soap->PTZSetPreset("VideoSource_1", token, "Gate"));
    EXPECT_STREQ("Preset_5_new", token);
    _OnvifPtzSpeed speed;
    EXPECT_EQ(0, m_soap->PTZGotoPreset("VideoSource_1", token, speed));
    EXPECT_EQ(0, m_soap->PTZRemovePreset("VideoSource_1", token));
    EXPECT_NE(0, m_soap->PTZGotoPreset("VideoSource_1", token, speed));
    EXPECT_EQ(KEP_PARA_INVALID, m_soap->PTZSetPreset("VideoSource_1", nullptr, "x"));

    VuzConfigMgr()->SetConfValue("PTZ_INDEX_MAX", "1");
    std::list<_MSG_PTZ_GET_PRESET_RSP> first;
    ASSERT_EQ(0, m_soap->PTZGetPresets("VideoSource_1", first));
    EXPECT_EQ(1u, first.size());
    VuzConfigMgr()->SetConfValue("PTZ_INDEX_MAX", "256");
}

TEST_F(OnvifSessionTest, SetHomePositionFaultsAreReadFromTheirDetail) {
    const struct {
        const char* name;
        const char* detail;
        int result;
    } cases[] = {
        {"cannot overwrite", "The home position can NOT be overwritten", KEP_VUZ_CANNOT_OVERITE_HOME_POSITION},
        {"moving", "Home position can not be set while the PTZ is Moving",
         KEP_VUZ_CANNOT_SET_HOME_POS_WHILE_PTZ_MOVING},
        {"other detail", "Busy", KEP_VUZ_ONVIF_SOAP_OPER_FAIL},
        {"no detail", "", KEP_VUZ_ONVIF_SOAP_OPER_FAIL},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(0, LogOn(PtzConfig(std::string(R"(,"faults":{"SetHomePosition":{"reason":"refused","detail":")") +
                                     c.detail + R"("}})")))
            << c.name;
        ASSERT_EQ(0, m_soap->LoadProfileTable()) << c.name;
        EXPECT_EQ(c.result, m_soap->PTZSetHomePosition("VideoSource_1")) << c.name;
    }
}
