// Intelligent-analysis rules, camera tamper and auto trace of a lens against
// the simulated device, and the rule conversions they use.
#include <cstring>
#include <list>

#include "KepErrorCode.h"
#include "kep_test_util.h"
#include "vtsdk_lens_fixture.h"
#include "vuz_vantor_convert.h"

namespace {

using vtsdk_test::LensFixture;

RULE_ALARM_PARAM Rule(RULE_TYPE_E type, uint32_t count) {
    RULE_ALARM_PARAM r;
    memset(&r, 0, sizeof(r));
    r.eRuleType = type;
    r.eRuleEnable = RULE_ENABLE;
    r.uAreaDtcListCount = count;
    r.iAlarmIntervalTime = 9;
    r.llRemainTime = 33;
    r.uGuardPlanCount = 1;
    r.stGuardPlan[0].eCycleType = CIRCLE_WEEK;
    strcpy(r.stGuardPlan[0].chStartTime, "20240102030405");
    strcpy(r.stGuardPlan[0].chEndTime, "20240102235959");
    for (uint32_t i = 0; i < 5; ++i) {
        r.stAreaDtcList[i].iIndex = static_cast<int32_t>(i + 1);
        r.stAreaDtcList[i].uPiontCount = 2;
        r.stAreaDtcList[i].stPoint[0] = {0.5, 0.5};
        r.stAreaDtcList[i].stPoint[1] = {1.0, 1.0};
    }
    return r;
}

TEST(VantorRuleConvert, PointsAndFieldsBothWays) {
    RULE_ALARM_PARAM r = Rule(RULE_TYPE_INTRUSION, 1);
    r.stAreaDtcList[0].stPoint[0] = {0.0, 0.0};
    r.stAreaDtcList[0].stPoint[1] = {0.9999, 0.0};
    PU_IGT_AREA_ITEM item{};
    memset(&item, 0, sizeof(item));
    EXPECT_EQ(1, VTSDKCONVERT::ParseProDtcAreaParamToSdk(0, r, item));
    EXPECT_EQ(2u, kep::test::Val(item.stIgtArea.uPointNum));
    EXPECT_EQ(0, kep::test::Val(item.stIgtArea.stPoint[0].usPointPosX)) << "a (0, 0) point keeps its slot";
    EXPECT_EQ(351, kep::test::Val(item.stIgtArea.stPoint[1].usPointPosX));
    memset(&item, 0, sizeof(item));
    EXPECT_EQ(0, VTSDKCONVERT::ParseProDtcAreaParamToSdk(5, r, item));
    RULE_ALARM_PARAM tw = Rule(RULE_TYPE_TRIPWIRE, 1);
    tw.stAreaDtcList[0].stPoint[0] = {0.0, 0.0};
    tw.stAreaDtcList[0].stPoint[1] = {0.0, 0.0};
    tw.stAreaDtcList[0].eOPTType = RULE_IGT_OPT_TYPE_DEL;
    PU_IGT_TW_LINE_ITEM line{};
    memset(&line, 0, sizeof(line));
    EXPECT_EQ(0, VTSDKCONVERT::ParseProTwAreaParamToSdk(0, tw, line)) << "an empty line is not sent, even to delete";

    PU_IGT_ALARM_PARA igt{};
    memset(&igt, 0, sizeof(igt));
    igt.enMinTargetSize = 2;
    igt.szReserved[0] = 20;
    igt.enDetectSens = 4;
    RULE_COMMON_PARAM common;
    memset(&common, 0, sizeof(common));
    common.eRuleDetectSens = RULE_DETECTSENS_HIGH;
    VTSDKCONVERT::ParseSdkIntelligentCommomParamToPro(common, igt);
    EXPECT_EQ(RULE_TARGETSIZE_MIDDLE, kep::test::Val(common.eRuleMinTargetSize)) << "the reserved code decides";
    EXPECT_EQ(RULE_DETECTSENS_HIGH, kep::test::Val(common.eRuleDetectSens)) << "LOWEST leaves it";
    igt.szReserved[0] = 15;
    VTSDKCONVERT::ParseSdkIntelligentCommomParamToPro(common, igt);
    EXPECT_EQ(RULE_TARGETSIZE_LARGE, kep::test::Val(common.eRuleMinTargetSize));

    PU_IGT_AEREDTC_ALARM_PARA area{};
    memset(&area, 0, sizeof(area));
    RULE_ALARM_PARAM hover = Rule(RULE_TYPE_HOVER, 0);
    VTSDKCONVERT::ParseProAreaAlarmParamToSdk(hover, area);
    EXPECT_EQ(33u, kep::test::Val(area.ulRemainTime));
    EXPECT_STREQ("2024", area.stAreaGuardPlan.stAlarmTime[0].stStart.szYear);
    EXPECT_STREQ("05", area.stAreaGuardPlan.stAlarmTime[0].stStart.szSecond);
    memset(&area, 0, sizeof(area));
    VTSDKCONVERT::ParseProAreaAlarmParamToSdk(Rule(RULE_TYPE_LEGACY, 0), area);
    EXPECT_EQ(0u, kep::test::Val(area.ulRemainTime)) << "only hover carries a dwell time";
    area.stAreaDtcList.ulAreaNum = 1;
    area.stAreaDtcList.stArea[0].bEnable = 2;
    area.stAreaDtcList.stArea[0].uPointNum = 1;
    area.stAreaDtcList.stArea[0].stPoint[0] = {176, 144};
    RULE_ALARM_PARAM back;
    memset(&back, 0, sizeof(back));
    VTSDKCONVERT::ParseSdkAreaAlarmParamToPro(back, area);
    EXPECT_EQ(2, kep::test::Val(back.stAreaDtcList[0].eRuleEnable)) << "copied without mapping";
    EXPECT_DOUBLE_EQ(0.5, kep::test::Val(back.stAreaDtcList[0].stPoint[0].douPointPosX));
    EXPECT_STREQ("20240102030405", back.stGuardPlan[0].chStartTime);
}

class VantorLensIgtTest : public LensFixture {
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
    std::unique_ptr<CVantorLens> m_lens;
};

TEST_F(VantorLensIgtTest, RulesAreWrittenItemByItemAndReadBack) {
    RULE_COMMON_PARAM common;
    memset(&common, 0, sizeof(common));
    strcpy(common.chCameraID, "CAM");
    common.eRuleEnable = RULE_ENABLE;
    common.eRuleMinTargetSize = RULE_TARGETSIZE_LARGE;
    common.bNeedToSet = false;
    std::list<RULE_ALARM_PARAM> rules;
    RULE_ALARM_PARAM rsp;
    memset(&rsp, 0, sizeof(rsp));
    ASSERT_EQ(0, m_lens->SetIntelligentParam(common, rules, rsp));
    EXPECT_TRUE(m_sim->Actions().empty()) << "nothing to write, nothing sent";

    common.bNeedToSet = true;
    rules.push_back(Rule(RULE_TYPE_TRIPWIRE, 7));
    rules.back().stAreaDtcList[2].eOPTType = RULE_IGT_OPT_TYPE_MOV;
    rules.push_back(Rule(RULE_TYPE_HOVER, 5));
    ASSERT_EQ(0, m_lens->SetIntelligentParam(common, rules, rsp));
    EXPECT_EQ(5u, m_sim->Actions("igt_line").size()) << "at most five lines";
    EXPECT_EQ(4u, m_sim->Actions("igt_area").size()) << "at most four areas";
    EXPECT_TRUE(rsp.bHavrOptTypeMV);
    EXPECT_EQ(3, kep::test::Val(rsp.stAreaDtcList[0].iIndex)) << "the moved line's answer";
    PU_IGT_ALARM_PARA igt{};
    memset(&igt, 0, sizeof(igt));
    ASSERT_TRUE(m_sim->Record("igt", 101, igt));
    EXPECT_EQ(30, kep::test::Val(igt.szReserved[0]));
    PU_IGT_AEREDTC_ALARM_PARA hover{};
    ASSERT_TRUE(m_sim->Record("igt_area_1", 101, hover));
    EXPECT_EQ(33u, kep::test::Val(hover.ulRemainTime));
    EXPECT_EQ(1, kep::test::Val(hover.bEnable));

    m_sim->SetError("cfg:igt_area_1:set", PU_ERROR_CODE_UNSUPPORT_ERROR);
    EXPECT_EQ(KEP_VUZ_DEV_UN_SUPPORT, m_lens->SetIntelligentParam(common, rules, rsp));
    m_sim->SetError("cfg:igt_line", PU_ERROR_CODE_SET_FAILED);
    m_sim->ClearActions();
    EXPECT_EQ(KEP_VUZ_SET_IGT_TRIPWIRE_PARA_ERROR, m_lens->SetIntelligentParam(common, rules, rsp));
    EXPECT_TRUE(m_sim->Actions("igt_tripwire").empty()) << "a failing line stops before the record";
    m_sim->SetError("cfg:igt_line", 0);
    m_sim->SetError("cfg:igt_area_1:set", 0);

    std::list<RULE_ALARM_PARAM> read;
    RULE_COMMON_PARAM got;
    memset(&got, 0, sizeof(got));
    ASSERT_EQ(0, m_lens->GetIntelligentParam(got, read));
    EXPECT_EQ(RULE_TARGETSIZE_LARGE, kep::test::Val(got.eRuleMinTargetSize));
    ASSERT_EQ(5u, read.size()) << "one tripwire and four area kinds";
    EXPECT_EQ(RULE_TYPE_TRIPWIRE, kep::test::Val(read.front().eRuleType));
    auto it = std::next(read.begin(), 2);
    EXPECT_EQ(RULE_TYPE_HOVER, kep::test::Val(it->eRuleType));
    EXPECT_EQ(33, kep::test::Val(it->llRemainTime));
    m_sim->SetError("cfg:igt_tripwire:get", PU_ERROR_CODE_GET_FAILED);
    read.clear();
    EXPECT_EQ(KEP_VUZ_GET_IGT_TRIPWIRE_PARA_ERROR, m_lens->GetIntelligentParam(got, read));
    EXPECT_TRUE(read.empty());
}

TEST_F(VantorLensIgtTest, CameraTamperAndAutoTrace) {
    PU_HIDE_ALARM_CONF_STRU conf{};
    memset(&conf, 0, sizeof(conf));
    conf.bEnable = true;
    conf.ucSensitivity = 3;
    conf.usAutoClearAlarmTime = 20;
    _AREA_INFO a;
    memset(&a, 0, sizeof(a));
    a.uiX1 = 0.2;
    a.uiY1 = 0.2;
    a.uiX2 = 0.4;
    a.uiY2 = 0.4;
    std::list<_AREA_INFO> areas = {a};
    std::list<_PU_Guard_Time> times;
    for (int i = 0; i < 5; ++i) {
        _PU_Guard_Time g;
        strcpy(g.chStartTime, "080000");
        strcpy(g.chEndTime, "180000");
        times.push_back(g);
    }
    ASSERT_EQ(0, m_lens->SetCameraTamperParam(conf, areas, times));
    EXPECT_TRUE(m_lens->TamperGuardState());
    PU_HIDE_ALARM_PARA hide{};
    ASSERT_TRUE(m_sim->Record("alarm_6", 101, hide));
    EXPECT_EQ(1u, kep::test::Val(hide.stDetectionArea.ulNum));
    EXPECT_EQ(352u, kep::test::Val(hide.stDetectionArea.stMaskPara[0].ulWidth)) << "the whole picture";
    EXPECT_EQ(5u, kep::test::Val(hide.stAlarmTimeList.ulNum));
    EXPECT_STREQ("18", hide.stAlarmTimeList.stAlarmTime[3].stEnd.szHour);
    EXPECT_STREQ("", hide.stAlarmTimeList.stAlarmTime[4].stEnd.szHour);

    PU_HIDE_ALARM_CONF_STRU back{};
    memset(&back, 0, sizeof(back));
    std::list<_AREA_INFO> readAreas;
    std::list<_PU_Guard_Time> readTimes;
    ASSERT_EQ(0, m_lens->GetCameraTamperParam(back, readAreas, readTimes));
    EXPECT_TRUE(back.bEnable);
    EXPECT_EQ(20, kep::test::Val(back.usAutoClearAlarmTime));
    ASSERT_EQ(1u, readAreas.size());
    EXPECT_DOUBLE_EQ(1.0, kep::test::Val(readAreas.front().uiX2));
    EXPECT_EQ(4u, readTimes.size());
    EXPECT_STREQ("080000", readTimes.front().chStartTime);

    std::list<_PU_Guard_Time> bad(1);
    strcpy(bad.front().chStartTime, "0800");
    strcpy(bad.front().chEndTime, "180000");
    m_sim->ClearActions();
    conf.bEnable = false;
    EXPECT_EQ(KEP_FAIL, m_lens->SetCameraTamperParam(conf, areas, bad));
    EXPECT_TRUE(m_sim->Actions("alarm_6").empty());
    EXPECT_TRUE(m_lens->TamperGuardState());
    ASSERT_EQ(0, m_lens->SetCameraTamperParam(conf, {}, {}));
    ASSERT_TRUE(m_sim->Record("alarm_6", 101, hide));
    EXPECT_EQ(0u, kep::test::Val(hide.stDetectionArea.ulNum));
    EXPECT_EQ(1u, kep::test::Val(hide.stAlarmTimeList.ulNum));
    EXPECT_STREQ("23", hide.stAlarmTimeList.stAlarmTime[0].stEnd.szHour);

    PU_VW_ITGT_AUTOTRACKING_PARAM device{};
    memset(&device, 0, sizeof(device));
    device.ulChannelId = 101;
    device.ulAlarmTime = 15;
    device.szAreaList.ulAreaNum = 1;
    m_sim->SetRecord("alarm_108", 101, &device, sizeof(device));
    AUTO_TRACE_PARAM trace;
    memset(&trace, 0, sizeof(trace));
    trace.bEnable = false;
    trace.ulMaxTraceTime = 60;
    ASSERT_EQ(0, m_lens->setAutoTraceParam(trace));
    ASSERT_TRUE(m_sim->Record("alarm_108", 101, device));
    EXPECT_EQ(15u, kep::test::Val(device.ulAlarmTime)) << "0 keeps the device's alarm time";
    EXPECT_EQ(60u, kep::test::Val(device.ulMaxTraceTime));
    EXPECT_EQ(0u, kep::test::Val(device.szAreaList.ulAreaNum)) << "switching off clears the areas";
    trace.bEnable = true;
    trace.uPointNum = 3;
    trace.stPoint[2] = {100, 200};
    strcpy(trace.szAreaName, "gate");
    ASSERT_EQ(0, m_lens->setAutoTraceParam(trace));
    ASSERT_TRUE(m_sim->Record("alarm_108", 101, device));
    EXPECT_EQ(1u, kep::test::Val(device.szAreaList.ulAreaNum));
    EXPECT_EQ(200, kep::test::Val(device.szAreaList.stArea[0].stPoint[2].usPointPosY)) << "points pass unscaled";
    m_sim->SetError("cfg:alarm_108:get", PU_ERROR_CODE_INVALID_CHANNEL);
    EXPECT_EQ(KEP_VUZ_DEV_UN_SUPPORT, m_lens->setAutoTraceParam(trace));
}

}  // namespace
