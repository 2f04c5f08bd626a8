// Device ability and channel discovery, alarm inputs and outputs, serial
// ports and master/slave linkage against the simulated device.
#include <cstring>

#include "KepErrorCode.h"
#include "kep_test_util.h"
#include "vtsdk_lens_fixture.h"

namespace {

using vtsdk_test::LensFixture;

class VantorDevIoTest : public LensFixture {
protected:
    void SetUp() override {
        LensFixture::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_NO_FATAL_FAILURE(Connect(Device()));
    }
    static PU_ALARM_SWITCH_INFO Switch(const char* code, const char* name) {
        PU_ALARM_SWITCH_INFO s{};
        memset(&s, 0, sizeof(s));
        strncpy(s.strAlarmChannelCode, code, sizeof(s.strAlarmChannelCode) - 1);
        strncpy(s.strAlarmChannelName, name, sizeof(s.strAlarmChannelName) - 1);
        return s;
    }
};

TEST_F(VantorDevIoTest, MasterAndSlaveChannelsAndTheirSdkIds) {
    PU_MASTER_SLAVER_CHANNEL_INFO info{};
    memset(&info, 0, sizeof(info));
    info.ulMasterChanCap = 2;
    info.ulSlaveChanCap = 2;
    info.astMasterChanInfo[0] = {101, CHANNEL_STATUS_NORMAL, {0}};
    info.astMasterChanInfo[1] = {2001, CHANNEL_STATUS_ERR, {0}};
    info.astSlaveChanInfo[0] = {10001, CHANNEL_STATUS_NORMAL, {0}};
    info.astSlaveChanInfo[1] = {10002, CHANNEL_STATUS_NORMAL, {0}};
    m_sim->SetRecord("ms_channels", 0, &info, sizeof(info));
    PU_CAM_GEOG_POSITION pos{};
    memset(&pos, 0, sizeof(pos));
    pos.ulChnID = 10001;
    strcpy(pos.szLongitude, "116.39");
    strcpy(pos.szLatitude, "39.90");
    m_sim->SetRecord("geog", 10001, &pos, sizeof(pos));
    PU_VLPR_PARA vlpr{};
    memset(&vlpr, 0, sizeof(vlpr));
    vlpr.ulChnID = 2001;
    vlpr.bEnable = 1;
    m_sim->SetRecord("vlpr", 2001, &vlpr, sizeof(vlpr));
    m_sim->SetError("cfg:its_line", PU_ERROR_CODE_NOT_SUPPORT_ABILITY);

    VUZ_DEVICE_ABILITY_INFO ability;
    ASSERT_EQ(0, m_dev->GetDeviceAbility(ability));
    EXPECT_STREQ("VANTOR", ability.Fac);
    EXPECT_STREQ("SN-0001", ability.SerialNumber);
    EXPECT_EQ(4, kep::test::Val(ability.VideoInputChannelNum));
    EXPECT_EQ(1, kep::test::Val(ability.IsSupportCache));
    ASSERT_NE(nullptr, kep::test::Val(ability.VideoChannelInfo));
    EXPECT_EQ(1, kep::test::Val(ability.VideoChannelInfo[0].VideoChannelState));
    EXPECT_EQ(4, kep::test::Val(ability.VideoChannelInfo[1].VideoChannelState)) << "an offline master";
    EXPECT_EQ(1, kep::test::Val(ability.VideoChannelInfo[2].VideoChannelState));
    EXPECT_STREQ("116.39", ability.VideoChannelInfo[2].longitude);
    EXPECT_STREQ("39.90", ability.VideoChannelInfo[2].latitude);
    EXPECT_EQ(2u, m_dev->MasterChannelCap());

    struct Case {
        short channel;
        unsigned long id;
    } cases[] = {{0, 101}, {1, 2001}, {2, 10001}, {3, 10002}};
    for (const Case& c : cases) {
        std::string code = "3402000000131000000" + std::to_string(c.channel);
        auto lens = Lens(c.channel, code.c_str());
        EXPECT_EQ(c.id, lens->GetLensChannelId()) << c.channel;
        EXPECT_EQ(code, m_dev->GetLensIDThroughChannoId(static_cast<unsigned>(c.id)));
    }
    auto again = Lens(0, "other");
    EXPECT_EQ("34020000001310000000", m_dev->GetLensIDThroughChannoId(101)) << "the first lens id stays";
    EXPECT_EQ("", m_dev->GetLensIDThroughChannoId(4242));

    info.ulMasterChanCap = 200;
    info.ulSlaveChanCap = 56;
    m_sim->SetRecord("ms_channels", 0, &info, sizeof(info));
    VUZ_DEVICE_ABILITY_INFO big;
    EXPECT_EQ(KEP_VUZ_DEV_GET_ABILITY_ERROR, m_dev->GetMasterSlaveChannelInfo(big));
    EXPECT_EQ(200u, m_dev->MasterChannelCap()) << "capacities are kept for later lenses";
    EXPECT_EQ(KEP_VUZ_DEV_GET_ABILITY_ERROR, m_dev->GetDeviceAbility(big)) << "an incomplete ability is a failure";
    m_sim->SetError("cfg:ms_channels", PU_ERROR_CODE_GET_FAILED);
    EXPECT_EQ(0, m_dev->GetDeviceAbility(big)) << "a device without the channel list still has its ability";
}

TEST_F(VantorDevIoTest, ChannelAnalysisTypeFromTheProbes) {
    struct Case {
        const char* name;
        bool plate, faceDl, body, vhd;
        uint64_t vlprErr, itsErr, fdDlErr, fdErr;
        int32_t type;
    } cases[] = {
        {"plates and deep-learning faces", true, true, false, false, 0, 10114, 0, 0, 6},
        {"bodies only", false, true, true, false, 10003, 10114, 0, 0, 5},
        {"nothing supported", false, false, false, false, 10003, 10114, 10003, 10003, 0},
        {"every probe failing otherwise", false, false, false, false, 10004, 10004, 10004, 10004, 3},
        {"vehicle-human detection", false, false, false, true, 10003, 10114, 10003, 10003, 4},
    };
    for (const Case& c : cases) {
        PU_VLPR_PARA vlpr{};
        memset(&vlpr, 0, sizeof(vlpr));
        vlpr.ulChnID = 101;
        vlpr.bEnable = c.plate;
        m_sim->SetRecord("vlpr", 101, &vlpr, sizeof(vlpr));
        PU_FACE_DETC_DL_ALARM_PARA* dl = new PU_FACE_DETC_DL_ALARM_PARA();
        memset(dl, 0, sizeof(*dl));
        dl->ulChnID = 101;
        dl->stFDPara.bEnable = c.faceDl;
        dl->stFDPara.enMode = c.body ? BODY_MODE : FACE_MODE;
        m_sim->SetRecord("alarm_119", 101, dl, sizeof(*dl));
        delete dl;
        PU_VHD_PARA vhd{};
        memset(&vhd, 0, sizeof(vhd));
        vhd.ulChannelId = 101;
        vhd.bEnable = c.vhd;
        m_sim->SetRecord("vhd", 101, &vhd, sizeof(vhd));
        m_sim->SetError("cfg:vlpr", c.vlprErr);
        m_sim->SetError("cfg:its_line", c.itsErr);
        m_sim->SetError("cfg:alarm_119", c.fdDlErr);
        m_sim->SetError("cfg:face_detect", c.fdErr);
        m_sim->SetError("cfg:hot_map", 10004);
        EXPECT_EQ(c.type, m_dev->GetDevIntelligentType(101)) << c.name;
    }
}

TEST_F(VantorDevIoTest, AlarmOutputsAndInputs) {
    PU_DIO_PARA dio{};
    memset(&dio, 0, sizeof(dio));
    for (int i = 0; i < 8; ++i) dio.stOutput[i].ulOutputId = 100 + i;
    m_sim->SetRecord("dio", 0, &dio, sizeof(dio));
    PU_ALARM_SWITCH_INFO out = Switch("34020000001340000002", "Gate-with-a-name-longer-than-35-characters");
    out.HoldTime = 30;
    out.SwitchType = true;
    ASSERT_EQ(0, m_dev->SetAlarmOutParam(out));
    ASSERT_TRUE(m_sim->Record("dio", 0, dio));
    EXPECT_EQ(std::string("Gate-with-a-name-longer-than-35-cha"), kep::test::Val(dio.stOutput[1].szOutputName));
    EXPECT_EQ(30u, kep::test::Val(dio.stOutput[1].ulHoldTime));
    PU_DO_STATE_PARA state{};
    ASSERT_TRUE(m_sim->Record("do_state", 2, state)) << "output number 2 from the code";
    EXPECT_EQ(1, kep::test::Val(state.lState));

    PU_DO_STATE_PARA on{101, 1};
    m_sim->SetRecord("do_state", 101, &on, sizeof(on));
    PU_ALARM_SWITCH_INFO back = Switch("34020000001340000002", "");
    ASSERT_EQ(0, m_dev->GetAlarmOutParam(back));
    EXPECT_TRUE(back.SwitchType) << "state of output id 101";
    EXPECT_EQ(30u, kep::test::Val(back.HoldTime));
    out.SwitchState = false;
    ASSERT_EQ(0, m_dev->SetAlarmOutState(out));
    ASSERT_TRUE(m_sim->Record("do_state", 101, state));
    EXPECT_EQ(0, kep::test::Val(state.lState));

    m_sim->ClearActions();
    PU_ALARM_SWITCH_INFO empty = Switch("", "");
    EXPECT_EQ(KEP_FAIL, m_dev->GetAlarmOutParam(empty));
    EXPECT_EQ(KEP_VUZ_GET_ALARM_IN_PARAM_ERROR, m_dev->SetAlarmOutParam(empty));
    EXPECT_EQ(KEP_VUZ_GET_ALARM_IN_PARAM_ERROR, m_dev->SetAlarmOutState(empty));
    EXPECT_EQ(KEP_VUZ_GET_ALARM_IN_PARAM_ERROR, m_dev->SetAlarmOutParam(Switch("CODE-9", "x"))) << "index outside 0..7";
    m_sim->SetError("cfg:dio:set", PU_ERROR_CODE_SET_FAILED);
    EXPECT_EQ(KEP_VUZ_SET_ALARM_OUT_STATE_ERROR, m_dev->SetAlarmOutParam(out));
    EXPECT_TRUE(m_sim->Actions("do_state").empty()) << "no state change after a refused write";

    PU_ALARM_SWITCH_INFO in = Switch("34020000001350000003", "Door");
    in.IsChannelEnable = true;
    in.SwitchType = true;
    in.AutoClearAlarmTime = 12;
    ASSERT_EQ(0, m_dev->SetAlarmInParam(in));
    PU_INPUT_ALARM_PARA rec{};
    ASSERT_TRUE(m_sim->Record("alarm_1", 3, rec));
    EXPECT_EQ(1, kep::test::Val(rec.lEnable));
    EXPECT_EQ(0u, kep::test::Val(rec.ulType));
    EXPECT_EQ(1u, kep::test::Val(rec.stAlarmTimeList.ulNum));
    EXPECT_STREQ("00", rec.stAlarmTimeList.stAlarmTime[0].stStart.szHour);
    EXPECT_STREQ("59", rec.stAlarmTimeList.stAlarmTime[0].stEnd.szSecond);
    PU_ALARM_SWITCH_INFO got = Switch("34020000001350000003", "");
    ASSERT_EQ(0, m_dev->GetAlarmInParam(got));
    EXPECT_STREQ("Door", got.strAlarmChannelName);
    EXPECT_TRUE(got.SwitchType);
    EXPECT_TRUE(got.IsChannelEnable);
    EXPECT_EQ(12u, kep::test::Val(got.AutoClearAlarmTime));
}

TEST_F(VantorDevIoTest, SerialPortsAndLinkage) {
    PU_SERIAL_PORT_PARA port{};
    memset(&port, 0, sizeof(port));
    port.ulSerialPort = 1;
    port.enPortMode = PU_SERIAL_PORT_RS422;
    m_sim->SetRecord("serial", 1, &port, sizeof(port));
    PU_SERIAL_CONF_STRU conf{};
    memset(&conf, 0, sizeof(conf));
    conf.ComNum = 1;
    conf.SerialBautRate = 115200;
    conf.SerialDataBit = 8;
    conf.SerialStopBit = 2;
    conf.SerialParity = 2;
    conf.SerialMode = 2;
    ASSERT_EQ(0, m_dev->SetSerialInfo(conf));
    ASSERT_TRUE(m_sim->Record("serial", 1, port));
    EXPECT_EQ(6, kep::test::Val(port.enBaudRate));
    EXPECT_EQ(3, kep::test::Val(port.enDataBit));
    EXPECT_EQ(1, kep::test::Val(port.enStopBit));
    EXPECT_EQ(PU_SERIAL_PORT_RS422, kep::test::Val(port.enPortMode)) << "an unknown mode keeps the device's";
    PU_SERIAL_CONF_STRU back{};
    memset(&back, 0, sizeof(back));
    back.ComNum = 1;
    back.SerialMode = 77;
    ASSERT_EQ(0, m_dev->GetSerialInfo(back));
    EXPECT_EQ(115200u, kep::test::Val(back.SerialBautRate));
    EXPECT_EQ(2u, kep::test::Val(back.SerialStopBit));
    EXPECT_EQ(77u, kep::test::Val(back.SerialMode)) << "RS-422 leaves the mode as given";
    m_sim->SetError("cfg:serial:get", PU_ERROR_CODE_GET_FAILED);
    EXPECT_EQ(KEP_VUZ_GET_SERIAL_PARAM_ERROR, m_dev->GetSerialInfo(back));
    EXPECT_EQ(KEP_VUZ_SET_SERIAL_PARAM_ERROR, m_dev->SetSerialInfo(conf));

    MASTER_SLAVE_LOCATE_PARA locate;
    memset(&locate, 0, sizeof(locate));
    locate.enType = LOCATE_POINT;
    locate.config.stPointLocate.usPosX = 50;
    locate.config.stPointLocate.usPosY = 1;
    ASSERT_EQ(0, m_dev->DealManualPosInfo(locate));
    auto sent = m_sim->Actions("ms_manual_locate");
    ASSERT_EQ(1u, sent.size());
    PU_MASTER_SLAVE_LOCATE_PARA dev{};
    memcpy(&dev, sent[0].bytes.data(), sizeof(dev));
    EXPECT_EQ(4096, kep::test::Val(dev.config.stPointLocate.usPosX));
    EXPECT_EQ(81, kep::test::Val(dev.config.stPointLocate.usPosY));
    MASTER_SLAVE_TRACK_PARA track;
    memset(&track, 0, sizeof(track));
    track.bEnable = 1;
    track.enMode = static_cast<MASTER_SLAVE_TRACK_MODE>(1);
    track.iTrackTime = 30;
    ASSERT_EQ(0, m_dev->SetLinkageTrackSwitchParam(track));
    PU_MASTER_SLAVE_TRACK_PARA stored{};
    ASSERT_TRUE(m_sim->Record("ms_track", 0, stored));
    EXPECT_EQ(PU_MODE_TIME_FIXED, kep::test::Val(stored.enMode));
    EXPECT_EQ(30, kep::test::Val(stored.iTrackTime));
    m_sim->SetError("cfg:ms_manual_track", PU_ERROR_CODE_SET_FAILED);
    MASTER_SLAVE_MANUAL_TRACK_PARA manual;
    memset(&manual, 0, sizeof(manual));
    EXPECT_EQ(KEP_VUZ_LINKAGE_TRACK_ERROR, m_dev->DealManualTraceInfo(manual));
    EXPECT_EQ(0, m_dev->SendHeartbeat());
}

}  // namespace
