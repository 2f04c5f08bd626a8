// Lens configuration against the simulated device: audio, privacy masks,
// motion detection, audio alarm, guard state, front-end recording, OSD,
// snapshots, upload completion, FEC/SEC, visual-area items and JSON.
#include <cmath>
#include <cstring>
#include <list>

#include "KepErrorCode.h"
#include "kep_test_util.h"
#include "VuzAdapterCommonMessage.h"
#include "vtsdk_lens_fixture.h"

namespace {

using vtsdk_test::LensFixture;

class VantorLensConfigTest : public LensFixture {
protected:
    void SetUp() override {
        LensFixture::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_NO_FATAL_FAILURE(Connect(Device()));
        m_lens = Lens(0);
    }
    void TearDown() override {
        m_lens.reset();
        LensFixture::TearDown();
    }
    static _AREA_INFO Rect(double x1, double y1, double x2, double y2) {
        _AREA_INFO a;
        memset(&a, 0, sizeof(a));
        a.uiX1 = x1;
        a.uiY1 = y1;
        a.uiX2 = x2;
        a.uiY2 = y2;
        return a;
    }
    std::unique_ptr<CVantorLens> m_lens;
};

TEST_F(VantorLensConfigTest, AudioEncodingAndAudioAlarm) {
    VUZ_PU_AUDIO_INFO audio;
    memset(&audio, 0, sizeof(audio));
    struct Case {
        const char* format;
        int result;
        int32_t mode;
    } cases[] = {
        {"G711U", 0, PU_ENC_G711U}, {"AAC", 0, PU_ENC_AAC}, {"g711u", KEP_VUZ_UNSUPPORTED_ENCODE_MODE, PU_ENC_AAC}};
    for (const Case& c : cases) {
        strcpy(audio.strDataFormat, c.format);
        EXPECT_EQ(c.result, m_lens->SetAudioParam(audio)) << c.format;
        PU_AUDIO_INFO stored{};
        ASSERT_TRUE(m_sim->Record("audio", 101, stored));
        EXPECT_EQ(c.mode, kep::test::Val(stored.enAudioEncodeMode)) << c.format;
    }
    VUZ_PU_AUDIO_INFO back;
    memset(&back, 0, sizeof(back));
    ASSERT_EQ(0, m_lens->GetAudioParam(back));
    EXPECT_STREQ("AAC", back.strDataFormat);
    EXPECT_EQ(64u, kep::test::Val(back.SampleBits));
    PU_AUDIO_INFO pcma{};
    memset(&pcma, 0, sizeof(pcma));
    pcma.ulAudioChannelId = 101;
    pcma.enAudioEncodeMode = 8;
    m_sim->SetRecord("audio", 101, &pcma, sizeof(pcma));
    ASSERT_EQ(0, m_lens->GetAudioParam(back));
    EXPECT_STREQ("OTHERS", back.strDataFormat);

    MSG_SET_AUDIO_ALARM_INFO alarm;
    memset(&alarm, 0, sizeof(alarm));
    alarm.bIsAudioCutEnable = 1;
    alarm.ulAudioCutSensitivity = 7;
    ASSERT_EQ(0, m_lens->SetAudioAlarmParam(alarm));
    MSG_GET_AUDIO_ALARM_INFO got;
    memset(&got, 0, sizeof(got));
    ASSERT_EQ(0, m_lens->GetAudioAlarmParam(got));
    EXPECT_EQ(1, kep::test::Val(got.bIsAudioCutEnable));
    EXPECT_EQ(7u, kep::test::Val(got.ulAudioCutSensitivity));
    m_sim->SetError("cfg:alarm_32:get", PU_ERROR_CODE_INVALID_CHANNEL);
    EXPECT_EQ(KEP_VUZ_DEV_UN_SUPPORT, m_lens->GetAudioAlarmParam(got));
}

TEST_F(VantorLensConfigTest, PrivacyMasksOnTheDeviceGrid) {
    PU_SET_VIDEO_MASK_STRU mask{};
    memset(&mask, 0, sizeof(mask));
    mask.bVideoMaskEnable = true;
    std::list<_AREA_INFO> areas = {Rect(0.25, 0.5, 0.75, 1.0), Rect(0, 0, 0.5, 0.5), Rect(0.9, 0, 0.1, 0.5),
                                   Rect(0, 0, 1, 1), Rect(0, 0, 1, 1)};
    ASSERT_EQ(0, m_lens->SetVideoMaskParam(mask, areas));
    PU_PRIVACY_MASK_ARRAY m{};
    ASSERT_TRUE(m_sim->Record("mask", 101, m));
    EXPECT_EQ(5u, kep::test::Val(m.ulNum));
    EXPECT_EQ(88u, kep::test::Val(m.stMaskPara[0].ulStartX));
    EXPECT_EQ(144u, kep::test::Val(m.stMaskPara[0].ulStartY));
    EXPECT_EQ(176u, kep::test::Val(m.stMaskPara[0].ulWidth));
    EXPECT_EQ(144u, kep::test::Val(m.stMaskPara[0].ulHeight));
    EXPECT_EQ(176u, kep::test::Val(m.stMaskPara[1].ulWidth));
    EXPECT_EQ(0u, kep::test::Val(m.stMaskPara[2].ulWidth)) << "an upside-down area ends the walk";
    EXPECT_EQ(0u, kep::test::Val(m.stMaskPara[3].ulWidth));
    PU_GET_VIDEO_MASK_STRU back{};
    std::list<_AREA_INFO> read;
    ASSERT_EQ(0, m_lens->GetVideoMaskParam(back, read));
    EXPECT_TRUE(back.bVideoMaskEnable);
    ASSERT_EQ(2u, read.size());
    EXPECT_DOUBLE_EQ(0.25, kep::test::Val(read.front().uiX1));
    EXPECT_DOUBLE_EQ(1.0, kep::test::Val(read.front().uiY2));

    std::list<_AREA_INFO_EX> polys(2);
    for (auto& p : polys) memset(&p, 0, sizeof(p));
    polys.front().uiAreaPointNum = 6;
    for (int j = 0; j < 4; ++j) polys.front().stPointInfo[j] = {0.5, 0.5};
    polys.back().uiAreaPointNum = 2;
    polys.back().stPointInfo[0] = {1.0, 1.0};
    polys.back().stPointInfo[2] = {0.5, 0.5};  // beyond the point count: not sent
    ASSERT_EQ(0, m_lens->SetVideoMaskParamEx(mask, polys));
    PU_PRIVACY_MASK_AREA_ARRAY ma{};
    ASSERT_TRUE(m_sim->Record("mask_area", 101, ma));
    EXPECT_EQ(2u, kep::test::Val(ma.ulNum));
    EXPECT_EQ(176, kep::test::Val(ma.stMaskParaEx[0].stAreaPara[3].usPointPosX));
    EXPECT_EQ(352, kep::test::Val(ma.stMaskParaEx[1].stAreaPara[0].usPointPosX));
    EXPECT_EQ(0, kep::test::Val(ma.stMaskParaEx[1].stAreaPara[2].usPointPosX));
    std::list<_AREA_INFO_EX> readEx;
    ASSERT_EQ(0, m_lens->GetVideoMaskParamEx(back, readEx));
    ASSERT_EQ(2u, readEx.size());
    EXPECT_EQ(4u, kep::test::Val(readEx.back().uiAreaPointNum));

    m_sim->SetError("cfg:mask:get", PU_ERROR_CODE_INVALID_CHANNEL);
    EXPECT_EQ(KEP_VUZ_DEV_UN_SUPPORT, m_lens->SetVideoMaskParam(mask, areas));
    m_sim->SetError("cfg:mask_area:get", PU_ERROR_CODE_INVALID_CHANNEL);
    EXPECT_EQ(KEP_VUZ_SET_VIDEO_MASK_ERROR, m_lens->SetVideoMaskParamEx(mask, polys));
}

TEST_F(VantorLensConfigTest, MotionDetectionAndGuardState) {
    MSG_SET_MOTION_DETECTION_ALARM_REQ req;
    memset(&req, 0, sizeof(req));
    req.bEnable = true;
    req.ucSensitivity = 80;
    req.usInterval = 5;
    req.usAutoClearAlarmTime = 30;
    std::list<_AREA_INFO> areas = {Rect(0, 0, 0.5, 0.5)};
    std::list<_MOTION_DETECTION_ALARM_GUARD_TIME> times;
    ASSERT_EQ(0, m_lens->SetMotionDetectionAlarmParam(req, areas, times));
    PU_MOTION_DETECTION_PARA md{};
    ASSERT_TRUE(m_sim->Record("alarm_4", 101, md));
    EXPECT_EQ(1, kep::test::Val(md.lEnable));
    EXPECT_EQ(80u, kep::test::Val(md.ulSensitivity));
    EXPECT_EQ(30u, kep::test::Val(md.ulDeteInterval));
    EXPECT_EQ(1u, kep::test::Val(md.stDetectionArea.ulNum));
    EXPECT_EQ(144u, kep::test::Val(md.stDetectionArea.stMaskPara[0].ulHeight));
    EXPECT_STREQ("235959",
                 (std::string(md.stAlarmTimeList.stAlarmTime[0].stEnd.szHour) +
                  md.stAlarmTimeList.stAlarmTime[0].stEnd.szMinute + md.stAlarmTimeList.stAlarmTime[0].stEnd.szSecond)
                     .c_str());
    PU_Guard_State set;
    memset(&set, 0, sizeof(set));
    set.bTamperState = true;
    set.bMotionState = false;
    EXPECT_EQ(0, m_lens->SetPuGuardState(set));
    PU_Guard_State state;
    memset(&state, 0, sizeof(state));
    EXPECT_EQ(0, m_lens->GetPuGuardState(state));
    EXPECT_TRUE(state.bMotionState) << "the lens's own state, not the one just set";
    EXPECT_FALSE(state.bTamperState);
    m_sim->SetError("cfg:alarm_4:set", PU_ERROR_CODE_SET_FAILED);
    req.bEnable = false;
    EXPECT_EQ(KEP_VUZ_SET_MOTION_DETECTION_ERROR, m_lens->SetMotionDetectionAlarmParam(req, areas, times));
    EXPECT_TRUE(m_lens->MotionGuardState()) << "a failed write keeps the former state";
    MSG_GET_MOTION_DETECTION_ALARM_REQ back;
    std::list<_AREA_INFO> read;
    ASSERT_EQ(0, m_lens->GetMotionDetectionAlarmParam(back, read, times));
    EXPECT_EQ(80, kep::test::Val(back.ucSensitivity));
    ASSERT_EQ(1u, read.size());

    struct Name {
        std::string text;
        int length;
    } names[] = {{std::string(100, 'a'), 64},
                 {std::string(50, 'a'), 50},
                 {"a" + std::string(120, '\xe4'), 97},
                 {std::string(210, '\xe4'), 192}};
    for (const Name& n : names) EXPECT_EQ(n.length, m_lens->GetOSDNameMaxLength(n.text)) << n.text.size();
}

TEST_F(VantorLensConfigTest, RecordPlansStreamsAndLayers) {
    PU_RECORD_PLAN_MAP unused{};
    PU_RECORD_PLAN_INFO plan{};
    memset(&plan, 0, sizeof(plan));
    plan.ePlanType = RECORD_PLAN_TYPE_DAY;
    plan.stRecordDayPlan[0].nTimeInfoCount = 3;
    strcpy(plan.stRecordDayPlan[0].stRecordTimeInfo[0].chStartTime, "080000");
    strcpy(plan.stRecordDayPlan[0].stRecordTimeInfo[0].chEndTime, "120000");
    strcpy(plan.stRecordDayPlan[0].stRecordTimeInfo[1].chStartTime, "130000");
    strcpy(plan.stRecordDayPlan[0].stRecordTimeInfo[1].chEndTime, "240000");
    strcpy(plan.stRecordDayPlan[0].stRecordTimeInfo[2].chStartTime, "1300");
    strcpy(plan.stRecordDayPlan[0].stRecordTimeInfo[2].chEndTime, "140000");
    ASSERT_EQ(0, m_lens->SetRecordPlan(plan, unused));
    PU_LOCAL_RECORD_PLAN dev{};
    ASSERT_TRUE(m_sim->Record("record_plan", 101, dev));
    EXPECT_EQ(1, kep::test::Val(dev.bEnable));
    EXPECT_EQ(3u, kep::test::Val(dev.ulTotalNum));
    EXPECT_EQ(28800u, kep::test::Val(dev.szRecordPlanList[0].ulStartTime));
    EXPECT_EQ(43200u, kep::test::Val(dev.szRecordPlanList[0].ulEndTime));
    EXPECT_EQ(86399u, kep::test::Val(dev.szRecordPlanList[1].ulEndTime));
    EXPECT_EQ(0u, kep::test::Val(dev.szRecordPlanList[2].ulEndTime)) << "a short text gives 0-0";
    EXPECT_EQ(1u, kep::test::Val(dev.szRecordPlanList[2].ulCycle));
    PU_RECORD_PLAN_INFO back{};
    memset(&back, 0, sizeof(back));
    ASSERT_EQ(0, m_lens->GetRecordPlan(back, unused));
    EXPECT_EQ(RECORD_PLAN_TYPE_WEEK, kep::test::Val(back.ePlanType));
    EXPECT_EQ(3, kep::test::Val(back.stRecordDayPlan[6].nTimeInfoCount));
    EXPECT_STREQ("130000", back.stRecordDayPlan[6].stRecordTimeInfo[1].chStartTime);
    EXPECT_STREQ("235959", back.stRecordDayPlan[6].stRecordTimeInfo[1].chEndTime);

    plan.ePlanType = RECORD_PLAN_TYPE_FULL;
    ASSERT_EQ(0, m_lens->SetRecordPlan(plan, unused));
    ASSERT_EQ(0, m_lens->GetRecordPlan(back, unused));
    EXPECT_EQ(RECORD_PLAN_TYPE_FULL, kep::test::Val(back.ePlanType));
    plan.ePlanType = RECORD_PLAN_TYPE_WEEK;
    EXPECT_EQ(KEP_VUZ_DEV_UN_SUPPORT, m_lens->SetRecordPlan(plan, unused));
    plan.bClearRecordPlan = true;
    ASSERT_EQ(0, m_lens->SetRecordPlan(plan, unused));
    ASSERT_TRUE(m_sim->Record("record_plan", 101, dev));
    EXPECT_EQ(0, kep::test::Val(dev.bEnable));
    EXPECT_EQ(0u, kep::test::Val(dev.ulTotalNum));

    PU_RECORD_STREAM_STRU stream{};
    memset(&stream, 0, sizeof(stream));
    stream.nStreamType = 1;
    ASSERT_EQ(0, m_lens->SetPuRecordStream(stream));
    PU_STREAM_SWITCH_PARA sent{};
    ASSERT_TRUE(m_sim->Record("record_stream", 101, sent));
    EXPECT_EQ(0u, kep::test::Val(sent.ulStream));
    for (uint32_t bad : {0u, 5u}) {
        stream.nStreamType = bad;
        EXPECT_EQ(KEP_VUZ_SET_RECORD_STREAM_ERROR, m_lens->SetPuRecordStream(stream)) << bad;
    }
    PU_RECORD_LAYER_STRU layer{};
    memset(&layer, 0, sizeof(layer));
    layer.nStreamType = 0;
    layer.nLayerCodeEnable = 1;
    m_sim->ClearActions();
    ASSERT_EQ(0, m_lens->SetLayerCode(layer));
    EXPECT_EQ(3u, m_sim->Actions("layer_code").size());
    layer.nStreamType = 4;
    EXPECT_EQ(KEP_VUZ_SET_LAYER_CODE_ERROR, m_lens->SetLayerCode(layer));
    PU_RECORD_START_STRU start{};
    EXPECT_EQ(KEP_VUZ_DEV_UN_SUPPORT, m_lens->StartPuRecord(start));
    EXPECT_EQ(KEP_VUZ_DEV_UN_SUPPORT, m_lens->SetAlarmGuard(true));
}

TEST_F(VantorLensConfigTest, RecordSearchPagesInUtcOrLocalTime) {
    for (bool utc : {true, false}) {
        m_sim->SetRecordings(12, utc);
        m_sim->ClearActions();
        GET_PU_RECORD_INFO q;
        memset(&q, 0, sizeof(q));
        q.iFromIndex = 1;
        q.iToIndex = 12;
        strcpy(q.chFromTime, "20240102030405");
        strcpy(q.chToTime, "20240102040506");
        strcpy(q.chRecordType, "111");
        std::list<_GET_PU_RECORD_DATA_LIST> found;
        ASSERT_EQ(0, m_lens->GetPuRecordList(q, found)) << utc;
        EXPECT_EQ(12u, found.size());
        EXPECT_EQ(12, kep::test::Val(q.iRealNum));
        EXPECT_EQ(12, kep::test::Val(q.iAdaptToIndex));
        EXPECT_EQ(1, kep::test::Val(q.iAdaptFromIndex));
        EXPECT_EQ(3u, m_sim->Actions(utc ? "record_search_utc" : "record_search_local").size()) << "pages 1, 6, 11";
        EXPECT_STREQ("rec-1", found.front().chFileName);
        EXPECT_STREQ("20240102030405", found.front().chStartTime) << "back in UTC either way";
        EXPECT_STREQ("100", found.front().chRecordType);
    }
    m_sim->SetRecordings(0, true);
    GET_PU_RECORD_INFO q;
    memset(&q, 0, sizeof(q));
    q.iFromIndex = 1;
    q.iToIndex = 5;
    q.iRealNum = -7;
    std::list<_GET_PU_RECORD_DATA_LIST> none;
    ASSERT_EQ(0, m_lens->GetPuRecordList(q, none));
    EXPECT_TRUE(none.empty());
    EXPECT_EQ(-7, kep::test::Val(q.iRealNum));
    m_sim->SetError("cfg:record_search_utc", PU_ERROR_CODE_GET_FAILED);
    EXPECT_EQ(KEP_VUZ_GET_PU_RECORD_LIST_ERROR, m_lens->GetPuRecordList(q, none));
}

TEST_F(VantorLensConfigTest, OsdSnapshotsAndUploadCompletion) {
    PU_OSD_CONF_STRU conf{};
    _OSD_TIME_INFO t;
    memset(&t, 0, sizeof(t));
    t.bOSDTimeEnable = true;
    t.nTimeFormatType = 2;
    t.fTimeX = 0.5;
    t.fTimeY = 0.5;
    conf.osdTimeInfoList.push_back(t);
    for (int i = 0; i < 7; ++i) {
        _OSD_NAME_INFO n{};
        n.bOSDNameEnable = true;
        n.fTextX = 0.25;
        n.strOSDNameText = i == 0 ? std::string(64, 'x') : "cam-" + std::to_string(i);
        conf.osdNameInfoList.push_back(n);
    }
    ASSERT_EQ(0, m_lens->SetOSDParam(conf));
    PU_OSD_STRING_ARRAY osd{};
    ASSERT_TRUE(m_sim->Record("osd", 101, osd));
    EXPECT_EQ(6u, kep::test::Val(osd.ulOSDStringNum));
    EXPECT_EQ(2, kep::test::Val(osd.stOsdDateTimePara.enDateType));
    EXPECT_EQ(176u, kep::test::Val(osd.stOsdDateTimePara.stOsdPara.ulStartX));
    EXPECT_EQ(144u, kep::test::Val(osd.stOsdDateTimePara.stOsdPara.ulStartY));
    EXPECT_EQ(64u, kep::test::Val(osd.szStringPara[0].ulStringLen));
    EXPECT_EQ(0, kep::test::Val(osd.szStringPara[6].bEnable)) << "the seventh slot is never written";
    PU_OSD_CONF_STRU back{};
    ASSERT_EQ(0, m_lens->GetOSDParam(back));
    ASSERT_EQ(1u, back.osdTimeInfoList.size());
    EXPECT_EQ(2, kep::test::Val(back.osdTimeInfoList.front().nTimeFormatType));
    EXPECT_DOUBLE_EQ(0.5, kep::test::Val(back.osdTimeInfoList.front().fTimeX));
    ASSERT_EQ(6u, back.osdNameInfoList.size());
    EXPECT_EQ("cam-5", kep::test::Val(back.osdNameInfoList.back().strOSDNameText));
    conf.osdNameInfoList.front().strOSDNameText = std::string(65, 'x');
    EXPECT_EQ(KEP_FAIL, m_lens->SetOSDParam(conf)) << "a text over its byte limit writes nothing";

    PU_SNAP_CONF_REQ snap{};
    memset(&snap, 0, sizeof(snap));
    snap.enSnapType = INTEL_SNAP;
    struct Case {
        uint32_t count, interval;
        int result;
    } cases[] = {{0, 1, KEP_VUZ_GET_SNAP_SHOT_ERROR},
                 {6, 1, KEP_VUZ_GET_SNAP_SHOT_ERROR},
                 {1, 0, KEP_VUZ_GET_SNAP_SHOT_ERROR},
                 {1, 6, KEP_VUZ_GET_SNAP_SHOT_ERROR},
                 {5, 5, 0}};
    for (const Case& c : cases) {
        snap.nSnapNum = c.count;
        snap.nSnapInterval = c.interval;
        EXPECT_EQ(c.result, m_lens->VcuSnapShotReqInfo(snap)) << c.count << "/" << c.interval;
    }
    auto shots = m_sim->Actions("snapshot");
    ASSERT_EQ(1u, shots.size());
    PU_SNAPSHOT_PARA shot{};
    memcpy(&shot, shots[0].bytes.data(), sizeof(shot));
    EXPECT_EQ(5u, kep::test::Val(shot.ulCount));
    EXPECT_EQ(5000u, kep::test::Val(shot.ulIntervalMs));
    EXPECT_EQ(PU_SNAPSHOT_TYPE_MANUAL, kep::test::Val(shot.enSnapType));
    m_sim->SetError("cfg:snapshot", PU_ERROR_CODE_NO_DISK);
    EXPECT_EQ(KEP_VUZ_PU_HAVE_NO_STORAGE_DEVICE, m_lens->VcuSnapShotReqInfo(snap));

    ASSERT_EQ(0, m_sdk->BindSDKSessionIDToContentID("C9", 77));
    PU_UPLOAD_IMAGE_COMP_REQ done{};
    memset(&done, 0, sizeof(done));
    strcpy(done.stContentId, "C9");
    for (uint64_t expected : {77u, 0u}) {
        m_sim->ClearActions();
        ASSERT_EQ(0, m_lens->VcuUploadImgCompReq(done));
        auto answers = m_sim->Actions("upload_complete");
        ASSERT_EQ(1u, answers.size());
        PU_UPLOAD_URL_PARA a{};
        memcpy(&a, answers[0].bytes.data(), sizeof(a));
        EXPECT_EQ(expected, kep::test::Val(a.ulSessionId)) << "the binding is used once";
    }
}

TEST_F(VantorLensConfigTest, ReliableTransmissionVisualAreaAndJson) {
    PU_Fec_CONF_INFO fec;
    memset(&fec, 0, sizeof(fec));
    fec.eReliableTransmission = FEC;
    fec.bIsEnable = true;
    fec.uDataDropPercent = 3;
    m_sim->ClearActions();
    ASSERT_EQ(0, m_lens->SetPuFecParam(fec));
    EXPECT_TRUE(m_sim->Actions("sec").empty());
    PU_FEC_PARA stored{};
    ASSERT_TRUE(m_sim->Record("fec", 101, stored));
    EXPECT_EQ(2, kep::test::Val(stored.enPacketLossRatio));
    PU_Fec_CONF_INFO back;
    memset(&back, 0, sizeof(back));
    ASSERT_EQ(0, m_lens->GetPuFecParam(back));
    EXPECT_EQ(FEC, kep::test::Val(back.eReliableTransmission));
    EXPECT_EQ(3u, kep::test::Val(back.uDataDropPercent));
    fec.eReliableTransmission = ARQ;
    fec.uDataDropPercent = 6;
    EXPECT_EQ(KEP_VUZ_SET_FEC_ERROR, m_lens->SetPuFecParam(fec));
    fec.eReliableTransmission = NONE;
    fec.bIsEnable = false;
    fec.uDataDropPercent = 0;
    m_sim->ClearActions();
    ASSERT_EQ(0, m_lens->SetPuFecParam(fec));
    EXPECT_EQ(1u, m_sim->Actions("sec").size());
    m_sim->SetError("cfg:fec:get", PU_ERROR_CODE_GET_FAILED);
    ASSERT_EQ(0, m_lens->GetPuFecParam(back));
    EXPECT_EQ(SEC, kep::test::Val(back.eReliableTransmission));
    EXPECT_EQ(1u, kep::test::Val(back.uDataDropPercent));
    m_sim->SetError("cfg:sec:get", PU_ERROR_CODE_GET_FAILED);
    ASSERT_EQ(0, m_lens->GetPuFecParam(back));
    EXPECT_EQ(NONE, kep::test::Val(back.eReliableTransmission));
    m_sim->SetError("cfg:fec:set", PU_ERROR_CODE_UNSUPPORT_ERROR);
    fec.eReliableTransmission = FEC;
    EXPECT_EQ(KEP_VUZ_DEV_UN_SUPPORT, m_lens->SetPuFecParam(fec));

    VisualAreaInfo area;
    memset(&area, 0, sizeof(area));
    strcpy(area.sLongitude, "116.4");
    area.iHeight = 350;
    EXPECT_EQ(0, m_lens->SetVisualAreaInfoReq(area));
    ASSERT_EQ(0, m_lens->DealCamGeogPostion(area, true));
    ASSERT_EQ(0, m_lens->DealInstallHeight(area, true));
    PU_CAM_INSTALL_HEIGHT h{};
    ASSERT_TRUE(m_sim->Record("install_height", 101, h));
    EXPECT_EQ(350u, kep::test::Val(h.ulCentimeter));
    PU_LENS_INFO lens{};
    memset(&lens, 0, sizeof(lens));
    lens.ulChnID = 101;
    lens.stHorDegree = {12, 5};
    lens.stVerDegree = {12, 50};
    m_sim->SetRecord("lens_info", 101, &lens, sizeof(lens));
    VisualAreaInfo read;
    memset(&read, 0, sizeof(read));
    ASSERT_EQ(0, m_lens->DealCamGeogPostion(read, false));
    ASSERT_EQ(0, m_lens->DealCurrentLensInfo(read, false));
    ASSERT_EQ(0, m_lens->DealInstallHeight(read, false));
    EXPECT_STREQ("116.4", read.sLongitude);
    EXPECT_STREQ("12.5", read.sHorDegree);
    EXPECT_STREQ("12.50", read.sVerDegree);
    EXPECT_EQ(350u, kep::test::Val(read.iHeight));

    std::string answer = "untouched";
    std::string big(2048, 'j');
    ASSERT_EQ(0, m_lens->HandleSendJsonMessage("/LAPI/V1.0/Test", big, answer));
    EXPECT_EQ(big, answer) << "an answer of exactly 2048 bytes comes back whole";
    EXPECT_EQ("/LAPI/V1.0/Test", m_sim->LastJsonPath());
    answer = "untouched";
    EXPECT_EQ(KEP_FAIL, m_lens->HandleSendJsonMessage("/x", big + "k", answer));
    EXPECT_EQ("untouched", answer);
}

}  // namespace
