// PTZ control, presets, guard position, cruise tracks, PTZ settings, the
// current position and the watermark of a lens, against the simulated
// device: what the device receives and what the gateway gets back.
#include <cstring>
#include <list>

#include "KepErrorCode.h"
#include "kep_test_util.h"
#include "vtsdk_lens_fixture.h"

namespace {

using vtsdk_test::LensFixture;

class VantorLensPtzTest : public LensFixture {
protected:
    void SetUp() override {
        LensFixture::SetUp();
        if (HasFatalFailure()) return;
        vtsim::VtSimConfig c = Device();
        c.channels = 2;
        ASSERT_NO_FATAL_FAILURE(Connect(c));
        m_lens = Lens(1);
    }
    void TearDown() override {
        m_lens.reset();
        LensFixture::TearDown();
    }
    static MSG_PTZ_CTRL_REQ Ctrl(uint16_t op, const char* p1, const char* p2) {
        MSG_PTZ_CTRL_REQ r;
        memset(&r, 0, sizeof(r));
        r.uiOpCode = op;
        strncpy(r.iParam1, p1, sizeof(r.iParam1) - 1);
        strncpy(r.iParam2, p2, sizeof(r.iParam2) - 1);
        return r;
    }
    // The PTZ control records the device received since the last call.
    std::vector<PU_PTZ_CONTROL_PARA> Sent(const char* kind = "ptz_control") {
        std::vector<PU_PTZ_CONTROL_PARA> out;
        for (const auto& a : m_sim->Actions(kind)) {
            PU_PTZ_CONTROL_PARA p{};
            memset(&p, 0, sizeof(p));
            memcpy(&p, a.bytes.data(), a.bytes.size() < sizeof(p) ? a.bytes.size() : sizeof(p));
            out.push_back(p);
        }
        m_sim->ClearActions();
        return out;
    }
    std::unique_ptr<CVantorLens> m_lens;
};

TEST_F(VantorLensPtzTest, ControlCodesBecomeDeviceCommands) {
    struct Case {
        const char* name;
        uint16_t op;
        const char* p1;
        const char* p2;
        int result;
        int calls;
        ULONG opCode, param1, param2;
    } cases[] = {
        {"up", 0x1002, "5", "6", 0, 1, 2, 5, 6},
        {"down, stop asked", 0x1003, "3", "0", 0, 1, 1, 3, 0},
        {"iris stop is no call", 0x2001, "3", "", 0, 0, 0, 0, 0},
        {"zoom out stop", 0x2004, "3", "", 0, 1, 23, 3, 0},
        {"focus far stop", 0x2006, "3", "", 0, 1, 26, 3, 0},
        {"auto keeps its code on 3", 0x100A, "3", "", 0, 1, 10, 3, 0},
        {"preset run", 0x100D, "7", "", 0, 1, 11, 7, 0},
        {"horizontal scan", 0x7002, "9", "12", 0, 1, 29, 4, 12},
        {"fast locate rectangle", 0x7001, "100,200", "300,400", 0, 1, 33, (100u << 16) | 200, (300u << 16) | 400},
        {"fast locate click", 0x7001, "100,200", "100,200", 0, 1, 41, 100, 200},
        {"fast locate long second point", 0x7001, "5,6", "1000,2000", 0, 1, 33, (5u << 16) | 6, (1000u << 16) | 2000},
        {"fast locate without comma", 0x7001, "100", "300,400", KEP_PARA_INVALID, 0, 0, 0, 0},
        {"unknown code", 0x100B, "1", "1", KEP_PARA_INVALID, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.result, m_lens->PtzControlReq(Ctrl(c.op, c.p1, c.p2))) << c.name;
        auto sent = Sent();
        ASSERT_EQ(static_cast<size_t>(c.calls), sent.size()) << c.name;
        if (c.calls == 0) continue;
        EXPECT_EQ(2001u, kep::test::Val(sent[0].ulChannel)) << c.name;
        EXPECT_EQ(c.opCode, kep::test::Val(sent[0].ulOpCode)) << c.name;
        EXPECT_EQ(c.param1, kep::test::Val(sent[0].ulParam1)) << c.name;
        EXPECT_EQ(c.param2, kep::test::Val(sent[0].ulParam2)) << c.name;
    }
}

TEST_F(VantorLensPtzTest, StopSequenceStopsPanZoomAndFocusAndEndsAtTheFirstRefusal) {
    EXPECT_EQ(0, m_lens->PtzControlReq(Ctrl(0x1001, "0", "0")));
    auto sent = Sent();
    ASSERT_EQ(3u, sent.size());
    EXPECT_EQ(1u, kep::test::Val(sent[0].ulOpCode));
    EXPECT_EQ(23u, kep::test::Val(sent[1].ulOpCode));
    EXPECT_EQ(26u, kep::test::Val(sent[2].ulOpCode));
    m_sim->SetError("cfg:ptz_control", PU_ERROR_CODE_SET_FAILED);
    EXPECT_EQ(KEP_VUZ_CONTROL_PTZ_ERROR, m_lens->PtzControlReq(Ctrl(0x1001, "0", "0")));
    m_sim->SetError("cfg:ptz_control", 0);
    EXPECT_TRUE(Sent().empty()) << "nothing after the refused pan/tilt stop";
}

TEST_F(VantorLensPtzTest, AbsoluteAndDirectionMoves) {
    EXPECT_EQ(0, m_lens->PtzControlReq(Ctrl(0x1016, "10.5,-3.25,2", "")));
    auto moves = m_sim->Actions("ptz_rotate");
    ASSERT_EQ(1u, moves.size());
    PU_PTZ_CURRENT_LOCATION loc{};
    memcpy(&loc, moves[0].bytes.data(), sizeof(loc));
    EXPECT_EQ(10, kep::test::Val(loc.lPTZHorDegree));
    EXPECT_EQ(50, kep::test::Val(loc.lPTZDotHorDegree));
    EXPECT_EQ(-3, kep::test::Val(loc.lPTZVerDegree));
    EXPECT_EQ(-25, kep::test::Val(loc.lPTZDotVerDegree));
    EXPECT_EQ(2u, kep::test::Val(loc.ulLenMultiple));
    for (const char* bad : {"10,20", "1,2,3,4", "10,,2", "nothing"})
        EXPECT_EQ(KEP_PARA_INVALID, m_lens->PtzControlReq(Ctrl(0x1016, bad, ""))) << bad;
    EXPECT_EQ(1u, m_sim->Actions("ptz_rotate").size());

    struct Case {
        const char* word;
        const char* speeds;
        int result;
    } cases[] = {{"UPLEFT", "5,6", 0}, {"upleft", "5,6", KEP_FAIL}, {"UPLEFT", "5", KEP_VUZ_CONTROL_PTZ_ERROR}};
    for (const Case& c : cases)
        EXPECT_EQ(c.result, m_lens->PtzControlReq(Ctrl(0x1017, c.word, c.speeds))) << c.word << " " << c.speeds;
    auto motor = m_sim->Actions("ptz_multi_motor");
    ASSERT_EQ(1u, motor.size());
    PU_PTZ_MULTI_MOTOR_PARA m{};
    memcpy(&m, motor[0].bytes.data(), sizeof(m));
    EXPECT_EQ(5u, kep::test::Val(m.ulOpCode));
    EXPECT_EQ(5u, kep::test::Val(m.ulXSpeed));
    EXPECT_EQ(6u, kep::test::Val(m.ulYSpeed));

    struct Num {
        const char* text;
        long whole, hundredths;
    } nums[] = {{"12", 12, 0}, {"12.5", 12, 50}, {"12.345", 12, 34}, {"-0.5", 0, -50}, {"7.", 7, 0}};
    for (const Num& n : nums) {
        long w = -1, h = -1;
        EXPECT_EQ(0, m_lens->TransStrToNum(n.text, w, h)) << n.text;
        EXPECT_EQ(n.whole, w) << n.text;
        EXPECT_EQ(n.hundredths, h) << n.text;
    }
}

TEST_F(VantorLensPtzTest, PresetsAreStoredListedInPagesAndDeleted) {
    MSG_PTZ_SET_PRESET_REQ set;
    memset(&set, 0, sizeof(set));
    for (int i : {1, 2, 11, 12}) {
        set.index = i;
        snprintf(set.name, sizeof(set.name), "preset-%d", i);
        set.bEnableFoc = i == 2;
        EXPECT_EQ(0, m_lens->SetPresetParam(set)) << i;
    }
    std::string name31(31, 'n');
    strcpy(set.name, name31.c_str());
    set.index = 3;
    EXPECT_EQ(0, m_lens->SetPresetParam(set)) << "31 bytes fit";
    strcat(set.name, "x");
    EXPECT_EQ(KEP_VUZ_PRESET_NAME_TOO_LONG, m_lens->SetPresetParam(set));
    for (int bad : {0, 256, -1}) {
        set.index = bad;
        EXPECT_EQ(KEP_PARA_INVALID, m_lens->SetPresetParam(set)) << bad;
    }
    m_sim->ClearActions();
    std::list<_MSG_PTZ_GET_PRESET_RSP> presets;
    ASSERT_EQ(0, m_lens->GetPresetParam(presets));
    EXPECT_EQ(2u, m_sim->Actions("preset_list").size()) << "presets up to 12: two pages";
    ASSERT_EQ(5u, presets.size());
    auto it = presets.begin();
    EXPECT_EQ(1, kep::test::Val(it->index));
    EXPECT_STREQ("preset-1", it->strName);
    EXPECT_STREQ("34020000001310000001", it->strCamID);
    EXPECT_STREQ("34020000001320000001", it->strDevID);
    ++it;
    EXPECT_EQ(2, kep::test::Val(it->index));
    EXPECT_EQ(1, kep::test::Val(it->bEnableFoc));
    ++it;
    EXPECT_EQ(name31, std::string(it->strName));
    EXPECT_EQ(12, kep::test::Val(presets.back().index));

    MSG_PTZ_DEL_PRESET_REQ del;
    memset(&del, 0, sizeof(del));
    del.index = 11;
    EXPECT_EQ(0, m_lens->DelPresetParam(del));
    EXPECT_EQ(0, m_lens->DelPresetParam(del)) << "a preset that is gone counts as deleted";
    m_sim->SetError("cfg:preset", PU_ERROR_CODE_SET_FAILED);
    EXPECT_EQ(KEP_VUZ_DEL_PRESET_ERROR, m_lens->DelPresetParam(del));
    set.index = 4;
    strcpy(set.name, "p4");
    EXPECT_EQ(KEP_VUZ_SET_PRESET_ERROR, m_lens->SetPresetParam(set));
    m_sim->SetError("cfg:preset", 0);
    m_sim->SetError("cfg:preset_list", PU_ERROR_CODE_GET_FAILED);
    presets.clear();
    EXPECT_EQ(KEP_VUZ_GET_PRESET_ERROR, m_lens->GetPresetParam(presets));
}

TEST_F(VantorLensPtzTest, CruiseTracksRoundTripAndFailuresAreReported) {
    MSG_PTZ_SET_CRUISE_TRACK_REQ set;
    memset(&set, 0, sizeof(set));
    MSG_PTZ_SET_CRUISE_TRACK_RSP rsp;
    set.uiCruiseNO = 2;
    strcpy(set.strName, "round");
    for (int i = 0; i < 5; ++i) set.enCruisePointList[i] = {static_cast<uint32_t>(i + 1), 10u, 3u, {0}};
    set.enCruisePointList[5].uiPresetIndex = 0;
    set.enCruisePointList[6] = {9, 9, 9, {0}};  // after the first empty point: ignored
    ASSERT_EQ(0, m_lens->SetCruiseTrackReq(set, rsp));
    strcpy(set.strName, std::string(32, 'c').c_str());
    EXPECT_EQ(KEP_VUZ_CUISE_NAME_TOO_LONG, m_lens->SetCruiseTrackReq(set, rsp));

    MSG_PTZ_GET_CRUISE_TRACK_RSP got;
    memset(&got, 0, sizeof(got));
    got.strCruiseInfo[0].uiCruiseNO = 77;  // a track the device lacks is reported as 0
    ASSERT_EQ(0, m_lens->GetCruiseTrackReq(got));
    EXPECT_EQ(0u, kep::test::Val(got.strCruiseInfo[0].uiCruiseNO));
    EXPECT_EQ(2u, kep::test::Val(got.strCruiseInfo[1].uiCruiseNO));
    EXPECT_STREQ("round", got.strCruiseInfo[1].strName);
    EXPECT_EQ(TRACK_CRUISE, kep::test::Val(got.strCruiseInfo[1].enCruiseType));
    EXPECT_EQ(5u, kep::test::Val(got.strCruiseInfo[1].enCruisePointList[4].uiPresetIndex));
    EXPECT_EQ(0u, kep::test::Val(got.strCruiseInfo[1].enCruisePointList[6].uiPresetIndex));

    MSG_PTZ_DEL_CRUISE_TRACK_REQ del;
    memset(&del, 0, sizeof(del));
    del.nInCruiseIndex = 2;
    EXPECT_EQ(0, m_lens->DelCruiseTrackReq(del));
    memset(&got, 0, sizeof(got));
    ASSERT_EQ(0, m_lens->GetCruiseTrackReq(got));
    EXPECT_EQ(0u, kep::test::Val(got.strCruiseInfo[1].uiCruiseNO));

    m_sim->SetError("cfg:cruise", PU_ERROR_CODE_GET_FAILED);
    strcpy(set.strName, "round");
    EXPECT_EQ(KEP_VUZ_GET_CRUISE_TRACK_ERROR, m_lens->GetCruiseTrackReq(got)) << "failing tracks are a failure";
    EXPECT_EQ(KEP_VUZ_SET_CRUISE_TRACK_ERROR, m_lens->SetCruiseTrackReq(set, rsp));
    EXPECT_EQ(KEP_VUZ_CLEAL_CRUISE_TRACK_ERROR, m_lens->DelCruiseTrackReq(del));
}

TEST_F(VantorLensPtzTest, GuardPositionPtzSettingsPositionAndWatermark) {
    MSG_PTZ_SET_HOME_POSITION_REQ home;
    memset(&home, 0, sizeof(home));
    home.bEnabled = true;
    home.iWaitTime = 30;
    home.iPresetIndex = 256;
    EXPECT_EQ(KEP_PARA_INVALID, m_lens->SetGuardPositionParam(home));
    home.iPresetIndex = 5;
    ASSERT_EQ(0, m_lens->SetGuardPositionParam(home));
    MSG_PTZ_GET_HOME_POSITION_RSP back;
    memset(&back, 0, sizeof(back));
    ASSERT_EQ(0, m_lens->GetGuardPositionParam(back));
    EXPECT_TRUE(back.bEnabled);
    EXPECT_EQ(5, kep::test::Val(back.iPresetIndex));
    EXPECT_EQ(30, kep::test::Val(back.iWaitTime));

    PU_PTZ_PARA device{};
    memset(&device, 0, sizeof(device));
    device.ulPtzId = 2001;
    device.ulSerialPort = 3;
    device.ulDecoderAddress = 17;
    device.bEnable = 1;
    m_sim->SetRecord("ptz", 2001, &device, sizeof(device));
    MSG_PTZ_PARAM ptz;
    memset(&ptz, 0, sizeof(ptz));
    ptz.byDecoderType = 2;
    ptz.uiDecoderAddress = 256;
    strcpy(ptz.cPosNegDirectControl, "back");
    ASSERT_EQ(0, m_lens->SetPtzParamReq(ptz));
    PU_PTZ_PARA stored{};
    ASSERT_TRUE(m_sim->Record("ptz", 2001, stored));
    EXPECT_EQ(2, kep::test::Val(stored.enDecoderType));
    EXPECT_EQ(17u, kep::test::Val(stored.ulDecoderAddress)) << "an address above 255 keeps the device's";
    EXPECT_EQ(1, kep::test::Val(stored.enPtzControlMode)) << "only BACK in capitals reverses";
    EXPECT_EQ(3u, kep::test::Val(stored.ulSerialPort));
    EXPECT_EQ(1, kep::test::Val(stored.bEnable));
    strcpy(ptz.cPosNegDirectControl, "BACK");
    ptz.uiDecoderAddress = 9;
    ASSERT_EQ(0, m_lens->SetPtzParamReq(ptz));
    MSG_PTZ_PARAM read;
    memset(&read, 0, sizeof(read));
    ASSERT_EQ(0, m_lens->GetPtzParamReq(read));
    EXPECT_EQ(9u, kep::test::Val(read.uiDecoderAddress));
    EXPECT_STREQ("BACK", read.cPosNegDirectControl);
    m_sim->SetError("cfg:ptz:get", PU_ERROR_CODE_INVALID_CHANNEL);
    EXPECT_EQ(KEP_VUZ_DEV_UN_SUPPORT, m_lens->SetPtzParamReq(ptz));
    EXPECT_EQ(KEP_VUZ_GET_PTZ_PARAM_ERROR, m_lens->GetPtzParamReq(read));

    PU_PTZ_CURRENT_LOCATION loc{};
    memset(&loc, 0, sizeof(loc));
    loc.lPTZHorDegree = 120;
    loc.lPTZDotHorDegree = 25;
    loc.ulLenMultiple = 2;
    loc.ulDotLenMultiple = 50;
    loc.ulZoomRatio = 1;
    loc.ulDotZoomRatio = 50;
    m_sim->SetRecord("ptz_location", 0, &loc, sizeof(loc));
    MSG_PTZ_ABS_POSITION_RSP pos;
    memset(&pos, 0, sizeof(pos));
    ASSERT_EQ(0, m_lens->GetPtzAbsPosition(pos));
    EXPECT_FLOAT_EQ(120.25f, kep::test::Val(pos.nPtzPositionX));
    EXPECT_FLOAT_EQ(3.75f, kep::test::Val(pos.nPtzPositionZ));
    EXPECT_FLOAT_EQ(240.0f, kep::test::Val(pos.nPtzPositionZMax));

    EXPECT_EQ(0, m_lens->SetWatermark(true));
    EXPECT_EQ(6u, m_sim->Actions("watermark").size());
    m_sim->ClearActions();
    m_sim->SetError("cfg:watermark", PU_ERROR_CODE_SET_FAILED);
    EXPECT_EQ(KEP_VUZ_SET_WATERMARK_ERROR, m_lens->SetWatermark(false));
    EXPECT_TRUE(m_sim->Actions("watermark").empty());
}

TEST_F(VantorLensPtzTest, WithoutLoginNothingReachesTheDevice) {
    m_dev->ResetLogin();
    m_sim->ClearActions();
    MSG_PTZ_PARAM ptz;
    memset(&ptz, 0, sizeof(ptz));
    MSG_PTZ_GET_CRUISE_TRACK_RSP cruise;
    MSG_PTZ_ABS_POSITION_RSP pos;
    std::list<_MSG_PTZ_GET_PRESET_RSP> presets;
    EXPECT_EQ(KEP_VUZ_CONTROL_PTZ_ERROR, m_lens->PtzControlReq(Ctrl(0x1002, "1", "1")));
    EXPECT_EQ(KEP_VUZ_SET_PTZ_PARAM_ERROR, m_lens->SetPtzParamReq(ptz));
    EXPECT_EQ(KEP_VUZ_GET_PTZ_PARAM_ERROR, m_lens->GetPtzParamReq(ptz));
    EXPECT_EQ(KEP_VUZ_GET_CRUISE_TRACK_ERROR, m_lens->GetCruiseTrackReq(cruise));
    EXPECT_EQ(KEP_VUZ_GET_ABS_POSITION_ERROR, m_lens->GetPtzAbsPosition(pos));
    EXPECT_EQ(KEP_VUZ_CONTROL_PTZ_ERROR, m_lens->GetPresetParam(presets));
    EXPECT_EQ(KEP_VUZ_SET_WATERMARK_ERROR, m_lens->SetWatermark(true));
    EXPECT_TRUE(m_sim->Actions().empty());
}

}  // namespace
