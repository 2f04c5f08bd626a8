// PTZ session in process: requests of a control-unit double decoded from
// zorv messages, a registered main device and camera channel whose adapter
// objects record what they were given, and the answers captured on the link
// manager's main-service link.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <list>
#include <string>
#include <thread>
#include <vector>

#include "kep_test_util.h"
#include "Cmd.h"
#include "KepErrorCode.h"
#include "VuzDeviceMgr.h"
#include "VuzDevicePtzSession.h"
#include "VuzLensDevice.h"
#include "VuzMainDevice.h"
#include "VuzSessionTable.h"
#include "Xml.h"
#include "ZorvMsgType.h"
#include "gw_session_test_fixture.h"
#include "link_test_util.h"
#include "test_adapter_objects.h"
#include "zorv_xml_msg.h"

namespace {

using sesstest::kDevCode;
using sesstest::kLensCode;
using sesstest::kTrans;

// The adapter channel: records what each PTZ operation was given and answers as told.
class PtzLens : public adapter_test::TestLens {
public:
    PtzLens(const char* code, short channelNo, CAdapterDevBase& parent)
        : adapter_test::TestLens(code, channelNo, parent) {
        std::memset(&ctrl, 0, sizeof(ctrl));
        std::memset(&param, 0, sizeof(param));
        std::memset(&abs, 0, sizeof(abs));
        std::memset(&preset, 0, sizeof(preset));
        std::memset(&delPreset, 0, sizeof(delPreset));
        std::memset(&home, 0, sizeof(home));
        std::memset(&homeRead, 0, sizeof(homeRead));
        std::memset(&guardInfo, 0, sizeof(guardInfo));
        std::memset(&cruise, 0, sizeof(cruise));
        std::memset(&cruiseRead, 0, sizeof(cruiseRead));
        std::memset(&delCruise, 0, sizeof(delCruise));
    }
    int PtzControlReq(const MSG_PTZ_CTRL_REQ& req) override { return Note("PtzControlReq", ctrl = req); }
    int SetPtzParamReq(const MSG_PTZ_PARAM& req) override { return Note("SetPtzParamReq", param = req); }
    int GetPtzParamReq(MSG_PTZ_PARAM& req) override {
        req.uiBaudRate = 9600;
        req.byDataBit = 8;
        req.byDecoderType = 7;
        req.uiDecoderAddress = 0xFFFFFFFFu;
        std::strcpy(req.cPosNegDirectControl, "reverse");
        req.enPtzType = DOME;
        return Note("GetPtzParamReq");
    }
    int GetPtzAbsPosition(MSG_PTZ_ABS_POSITION_RSP& rsp) override {
        std::memcpy(reinterpret_cast<char*>(&rsp) + sizeof(rsp.strCamID),
                    reinterpret_cast<const char*>(&abs) + sizeof(abs.strCamID), sizeof(abs) - sizeof(abs.strCamID));
        return Note("GetPtzAbsPosition");
    }
    int SetPresetParam(MSG_PTZ_SET_PRESET_REQ& req) override {
        preset = req;
        if (!tokenToGive.empty()) std::strcpy(req.strPresetToken, tokenToGive.c_str());
        return Note("SetPresetParam");
    }
    int GetPresetParam(std::list<_MSG_PTZ_GET_PRESET_RSP>& list) override {
        list = presets;
        return Note("GetPresetParam");
    }
    int DelPresetParam(const MSG_PTZ_DEL_PRESET_REQ& req) override { return Note("DelPresetParam", delPreset = req); }
    int SetGuardPositionParam(const MSG_PTZ_SET_HOME_POSITION_REQ& req) override {
        return Note("SetGuardPositionParam", home = req);
    }
    int GetGuardPositionParam(MSG_PTZ_GET_HOME_POSITION_RSP& rsp) override {
        rsp.bEnabled = homeRead.bEnabled;
        rsp.iWaitTime = homeRead.iWaitTime;
        rsp.iPresetIndex = homeRead.iPresetIndex;
        return Note("GetGuardPositionParam");
    }
    int GetGuardInfoParam(MSG_PTZ_GET_GUARD_INFO_RSP& rsp) override {
        return Note("GetGuardInfoParam", guardInfo = rsp);
    }
    int SetCruiseTrackReq(const MSG_PTZ_SET_CRUISE_TRACK_REQ& req, MSG_PTZ_SET_CRUISE_TRACK_RSP& rsp) override {
        cruise = req;
        std::strcpy(rsp.strPresetTourToken, tokenToGive.c_str());
        return Note("SetCruiseTrackReq");
    }
    int GetCruiseTrackReq(MSG_PTZ_GET_CRUISE_TRACK_RSP& rsp) override {
        std::memcpy(rsp.strCruiseInfo, cruiseRead.strCruiseInfo, sizeof(rsp.strCruiseInfo));
        return Note("GetCruiseTrackReq");
    }
    int DelCruiseTrackReq(const MSG_PTZ_DEL_CRUISE_TRACK_REQ& req) override {
        return Note("DelCruiseTrackReq", delCruise = req);
    }

    template <class Record>
    int Note(const char* op, const Record&) {
        return Note(op);
    }
    int Note(const char* op) {
        ops.push_back(op);
        return result;
    }
    int Count(const char* op) const {
        int n = 0;
        for (const std::string& seen : ops) n += seen == op ? 1 : 0;
        return n;
    }

    std::vector<std::string> ops;
    int result = 0;
    std::string tokenToGive;
    MSG_PTZ_CTRL_REQ ctrl;
    MSG_PTZ_PARAM param;
    MSG_PTZ_ABS_POSITION_RSP abs;
    MSG_PTZ_SET_PRESET_REQ preset;
    std::list<_MSG_PTZ_GET_PRESET_RSP> presets;
    MSG_PTZ_DEL_PRESET_REQ delPreset;
    MSG_PTZ_SET_HOME_POSITION_REQ home;
    MSG_PTZ_GET_HOME_POSITION_RSP homeRead;
    MSG_PTZ_GET_GUARD_INFO_RSP guardInfo;
    MSG_PTZ_SET_CRUISE_TRACK_REQ cruise;
    MSG_PTZ_GET_CRUISE_TRACK_RSP cruiseRead;
    MSG_PTZ_DEL_CRUISE_TRACK_REQ delCruise;
};

// The adapter device: reports the software version it is told.
class PtzDev : public adapter_test::TestDev {
public:
    PtzDev() : adapter_test::TestDev(sesstest::DevInfo()) {}
    int GetDeviceAbility(VUZ_DEVICE_ABILITY_INFO& info) override {
        std::strcpy(info.SoftVersion, version.c_str());
        return 0;
    }
    std::string version;
};

class DevicePtzSessionTest : public sesstest::SessionFixture<PtzDev, PtzLens> {
protected:
    int Run(unsigned type, const std::string& xml, uint32_t rspCode = 0) {
        return RunAs<BP::CVuzDevicePtzSession>(type, XmlBlock(type, xml, rspCode));
    }
};

std::string Ctrl(const std::string& op, const std::string& p1, const std::string& p2,
                 const std::string& camera = kLensCode, const std::string& dev = kDevCode) {
    return "<Content><PTZ><CameraCode>" + camera + "</CameraCode><DevCode>" + dev + "</DevCode><OpCode>" + op +
           "</OpCode><Param1>" + p1 + "</Param1><Param2>" + p2 + "</Param2></PTZ></Content>";
}

TEST_F(DevicePtzSessionTest, ControlNamesTranslateAndOnlyKnownOnesPass) {
    struct Case {
        const char* name;
        uint16_t code;
    };
    const Case cases[] = {{"PTZ_STOP", 0x1001},
                          {"PTZ_AUTO", 0x100A},
                          {"PTZ_CRUISE_RUN", 0x1020},
                          {"PTZ_LENS_ZOOM_IN", 0x2004},
                          {"PTZ_AUX_STOP", 0x5002},
                          {"PTZ_UNLOCK", 0x7005},
                          {"ptz_stop", 1},
                          {"PTZ_STOP ", 1},
                          {"", 1},
                          {"PTZ_AUTOSCAN", 1}};
    for (const Case& c : cases) {
        EXPECT_EQ(kep::test::Val(c.code), BP::TransPtzCtrlCode(c.name)) << c.name;
    }
    EXPECT_EQ(1, BP::TransPtzCtrlCode(nullptr));

    ASSERT_EQ(0, Run(ZORV_PTZ_CONTROL_REQ, Ctrl("PTZ_UP_LEFT", "5", "6")));
    EXPECT_EQ(1, kep::test::Val(last.count));
    EXPECT_EQ(0u, kep::test::Val(last.code));
    EXPECT_EQ(0x1005, kep::test::Val(m_adapterLens->ctrl.uiOpCode));
    EXPECT_STREQ("5", m_adapterLens->ctrl.iParam1);
    EXPECT_STREQ("6", m_adapterLens->ctrl.iParam2);
    EXPECT_STREQ(kLensCode.c_str(), m_adapterLens->ctrl.strCamID);
    EXPECT_STREQ(kDevCode.c_str(), m_adapterLens->ctrl.strDevID);
    EXPECT_STREQ("", m_adapterLens->ctrl.strPresetTourToken);
    // The adapter's own refusal is answered with its code.
    m_adapterLens->result = 189108099;
    EXPECT_EQ(189108099, Run(ZORV_PTZ_CONTROL_REQ, Ctrl("PTZ_STOP", "1", "1")));
    EXPECT_EQ(189108099u, kep::test::Val(last.code));
}

TEST_F(DevicePtzSessionTest, ControlParametersAreCheckedByTheDevicesProtocol) {
    struct Case {
        const char* name;
        int protocol;
        std::string p1;
        std::string p2;
        int code;
    };
    const Case cases[] = {
        {"digits on GB/T 28181", DEV_PROTOCOL_TYPE_T28181, "12,5", "3,4", 0},
        {"point in Param2 on GB/T 28181", DEV_PROTOCOL_TYPE_T28181, "1", "3.5", KEP_XML_INVALID},
        {"letter in Param1 on GB/T 28181", DEV_PROTOCOL_TYPE_T28181, "1a", "3", KEP_XML_INVALID},
        {"point in Param2 on VTSDK", DEV_PROTOCOL_TYPE_VTSDK, "x", "3.5", 0},
        {"signed decimal on ONVIF", DEV_PROTOCOL_TYPE_ONVIF, "-0.5,1", "0.25", 0},
        {"letter in Param1 on ONVIF", DEV_PROTOCOL_TYPE_ONVIF, "abc", "1", KEP_XML_INVALID},
        {"empty texts", DEV_PROTOCOL_TYPE_T28181, "", "", 0},
    };
    for (const Case& c : cases) {
        m_main->SetDevProtocolType(c.protocol);
        m_adapterLens->ops.clear();
        EXPECT_EQ(kep::test::Val(c.code), Run(ZORV_PTZ_CONTROL_REQ, Ctrl("PTZ_LEFT", c.p1, c.p2))) << c.name;
        EXPECT_EQ(static_cast<uint32_t>(c.code), kep::test::Val(last.code)) << c.name;
        EXPECT_EQ(c.code == 0 ? 1 : 0, m_adapterLens->Count("PtzControlReq")) << c.name;
    }
}

TEST_F(DevicePtzSessionTest, ControlRequestsThatAreRefusedNeverReachTheAdapter) {
    struct Case {
        const char* name;
        std::string xml;
        int code;
    };
    const Case cases[] = {
        {"lower-case name", Ctrl("ptz_stop", "1", "1"), KEP_XML_INVALID},
        {"no Param2",
         "<Content><PTZ><CameraCode>" + kLensCode + "</CameraCode><DevCode>" + kDevCode +
             "</DevCode><OpCode>PTZ_STOP</OpCode><Param1>1</Param1></PTZ></Content>",
         KEP_XML_INVALID},
        {"camera code of 33", Ctrl("PTZ_STOP", "1", "1", std::string(33, '3')), KEP_XML_INVALID},
        {"Param1 of 129", Ctrl("PTZ_STOP", std::string(129, '1'), "1"), KEP_XML_INVALID},
        {"not XML", "<Content><PTZ>", KEP_XML_INVALID},
        {"unknown channel", Ctrl("PTZ_STOP", "1", "1", "34020000001310000199"), KEP_VUZ_FIND_LENS_INVALID},
        // A device code that names no registered device still gets the checks.
        {"unknown device, bad parameter", Ctrl("PTZ_STOP", "1", "1.5", kLensCode, "34020000001110009999"),
         KEP_XML_INVALID},
    };
    for (const Case& c : cases) {
        m_adapterLens->ops.clear();
        EXPECT_EQ(kep::test::Val(c.code), Run(ZORV_PTZ_CONTROL_REQ, c.xml)) << c.name;
        EXPECT_EQ(static_cast<uint32_t>(c.code), kep::test::Val(last.code)) << c.name;
        EXPECT_EQ(1, kep::test::Val(last.count)) << c.name;
        EXPECT_TRUE(m_adapterLens->ops.empty()) << c.name;
    }
    // An offline device or a channel without main device is refused by the channel guard.
    m_main->SetDevStatus(BP::PU_OFFLINE);
    EXPECT_EQ(static_cast<int>(KEP_VUZ_VENDOR_LENS_INVALID), Run(ZORV_PTZ_CONTROL_REQ, Ctrl("PTZ_STOP", "1", "1")));
    m_main->SetDevStatus(BP::PU_ONLINE);
    m_lens->SetMainDev(nullptr);
    EXPECT_EQ(static_cast<int>(KEP_VUZ_VENDOR_LENS_INVALID), Run(ZORV_PTZ_CONTROL_REQ, Ctrl("PTZ_STOP", "1", "1")));
    m_lens->SetMainDev(m_main);
    EXPECT_TRUE(m_adapterLens->ops.empty());
}

TEST_F(DevicePtzSessionTest, ZoomDirectionsSwapOnlyForTheTwoFirmwareLines) {
    struct Case {
        int protocol;
        const char* version;
        const char* op;
        uint16_t code;
    };
    const Case cases[] = {
        {DEV_PROTOCOL_TYPE_QUORV, "V016006.B01", "PTZ_LENS_ZOOM_IN", 0x2003},
        {DEV_PROTOCOL_TYPE_QUORV, "V016011", "PTZ_LENS_ZOOM_OUT", 0x2004},
        {DEV_PROTOCOL_TYPE_QUORV, "V016010", "PTZ_LENS_ZOOM_IN", 0x2004},
        {DEV_PROTOCOL_TYPE_QUORV, "V016006", "PTZ_UP", 0x1002},
        {DEV_PROTOCOL_TYPE_ONVIF, "V016006", "PTZ_LENS_ZOOM_IN", 0x2004},
    };
    for (const Case& c : cases) {
        m_main->SetDevProtocolType(c.protocol);
        m_dev->version = c.version;
        ASSERT_EQ(0, Run(ZORV_PTZ_CONTROL_REQ, Ctrl(c.op, "1", "1"))) << c.version << " " << c.op;
        EXPECT_EQ(kep::test::Val(c.code), kep::test::Val(m_adapterLens->ctrl.uiOpCode)) << c.version << " " << c.op;
    }
}

TEST_F(DevicePtzSessionTest, UnknownTypesAndGuardInfoAnswersGetNoAnswer) {
    BP::CVuzDevicePtzSession session;
    BP::CCmd cmd;
    cmd.SetReqID(ZORV_GET_PRESET_REQ + 100);
    cmd.SetTransID(kTrans);
    cmd.SetMsgBlock(XmlBlock(ZORV_GET_PRESET_REQ + 100, "<Content/>"));
    session.SetCmd(&cmd);
    EXPECT_EQ(KEP_FAIL, session.HandleCmd(&cmd));
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_TRUE(linktest::SendCapture::Instance().Take().empty());

    const std::string guard = "<Content><GuardPositionPara><CameraCode>" + kLensCode + "</CameraCode><DevCode>" +
                              kDevCode +
                              "</DevCode><Enabled>True</Enabled><WaitTime>30</WaitTime><PresetIndex>4</PresetIndex>"
                              "</GuardPositionPara></Content>";
    EXPECT_EQ(KEP_FAIL, Run(ZORV_GET_GUARD_INFO_RSP, guard));
    EXPECT_EQ(0, kep::test::Val(last.count));
    ASSERT_EQ(1, m_adapterLens->Count("GetGuardInfoParam"));
    EXPECT_TRUE(m_adapterLens->guardInfo.bEnabled);
    EXPECT_EQ(30, kep::test::Val(m_adapterLens->guardInfo.iWaitTime));
    EXPECT_EQ(4, kep::test::Val(m_adapterLens->guardInfo.iPresetIndex));
    // An answer with a failure code carries no guard data; one for a missing channel is dropped.
    EXPECT_EQ(KEP_FAIL, Run(ZORV_GET_GUARD_INFO_RSP, guard, 189100001));
    EXPECT_EQ(KEP_FAIL, Run(ZORV_GET_GUARD_INFO_RSP,
                            "<Content><GuardPositionPara><CameraCode>34020000001310000199"
                            "</CameraCode></GuardPositionPara></Content>"));
    EXPECT_EQ(1, m_adapterLens->Count("GetGuardInfoParam"));
    EXPECT_TRUE(linktest::SendCapture::Instance().Take().empty());
}

std::string PtzPara(const std::string& extra, const std::string& dataBit = "8", const std::string& baud = "9600") {
    return "<Content><PTZPara><CameraCode>" + kLensCode + "</CameraCode><DevCode>" + kDevCode + "</DevCode><BaudRate>" +
           baud + "</BaudRate><DataBit>" + dataBit +
           "</DataBit><Parity>0</Parity><StopBit>1</StopBit><FlowControl>0</FlowControl>"
           "<DecoderType>3</DecoderType><DecoderAddress>1</DecoderAddress>" +
           extra + "</PTZPara></Content>";
}

TEST_F(DevicePtzSessionTest, PtzParametersAreSetWithCheckedValuesAndReadBackWithoutSerialSettings) {
    ASSERT_EQ(0, Run(ZORV_SET_PTZ_PARA_REQ,
                     PtzPara("<PosNegDirectControl>normal</PosNegDirectControl><Type>2</Type>", "8", "115200")));
    EXPECT_EQ(0u, kep::test::Val(last.code));
    EXPECT_EQ(115200u, kep::test::Val(m_adapterLens->param.uiBaudRate));
    EXPECT_EQ(8, kep::test::Val(m_adapterLens->param.byDataBit));
    EXPECT_EQ(1, kep::test::Val(m_adapterLens->param.byStopBit));
    EXPECT_EQ(3, kep::test::Val(m_adapterLens->param.byDecoderType));
    EXPECT_EQ(1u, kep::test::Val(m_adapterLens->param.uiDecoderAddress));
    EXPECT_STREQ("normal", m_adapterLens->param.cPosNegDirectControl);
    EXPECT_EQ(DOME, kep::test::Val(m_adapterLens->param.enPtzType));
    // Without Type and direction: a fixed camera with an empty direction.
    ASSERT_EQ(0, Run(ZORV_SET_PTZ_PARA_REQ, PtzPara("")));
    EXPECT_EQ(FIX, kep::test::Val(m_adapterLens->param.enPtzType));
    EXPECT_STREQ("", m_adapterLens->param.cPosNegDirectControl);

    struct Case {
        const char* name;
        std::string xml;
        int code;
    };
    const Case refused[] = {
        {"data bits of 264", PtzPara("", "264"), KEP_XML_INVALID},
        {"baud rate of letters", PtzPara("", "8", "fast"), KEP_XML_INVALID},
        {"negative baud rate", PtzPara("", "8", "-9600"), KEP_XML_INVALID},
        {"baud rate with trailing text", PtzPara("", "8", "9600bps"), KEP_XML_INVALID},
        {"type 1", PtzPara("<Type>1</Type>"), KEP_XML_INVALID},
        {"direction of 21", PtzPara("<PosNegDirectControl>" + std::string(21, 'd') + "</PosNegDirectControl>"),
         KEP_FAIL},
        {"empty direction", PtzPara("<PosNegDirectControl/>"), KEP_FAIL},
        {"no DecoderAddress",
         "<Content><PTZPara><CameraCode>" + kLensCode + "</CameraCode><DevCode>" + kDevCode +
             "</DevCode><BaudRate>1</BaudRate><DataBit>8</DataBit><Parity>0</Parity><StopBit>1"
             "</StopBit><FlowControl>0</FlowControl><DecoderType>3</DecoderType></PTZPara>"
             "</Content>",
         KEP_XML_INVALID},
    };
    for (const Case& c : refused) {
        m_adapterLens->ops.clear();
        EXPECT_EQ(kep::test::Val(c.code), Run(ZORV_SET_PTZ_PARA_REQ, c.xml)) << c.name;
        EXPECT_EQ(static_cast<uint32_t>(c.code), kep::test::Val(last.code)) << c.name;
        EXPECT_EQ(0, m_adapterLens->Count("SetPtzParamReq")) << c.name;
    }

    const std::string read =
        "<Content><VideoInChannelInfo><CameraCode>" + kLensCode + "</CameraCode></VideoInChannelInfo></Content>";
    ASSERT_EQ(0, Run(ZORV_GET_PTZ_PARA_REQ, read));
    EXPECT_EQ(kLensCode, At("Content/PTZPara/CameraCode"));
    EXPECT_EQ("", At("Content/PTZPara/DevCode"));
    EXPECT_EQ("7", At("Content/PTZPara/DecoderType"));
    EXPECT_EQ("-1", At("Content/PTZPara/DecoderAddress"));
    EXPECT_EQ("reverse", At("Content/PTZPara/PosNegDirectControl"));
    EXPECT_EQ("2", At("Content/PTZPara/Type"));
    EXPECT_EQ("<none>", At("Content/PTZPara/BaudRate"));
    EXPECT_EQ("<none>", At("Content/PTZPara/DataBit"));
}

TEST_F(DevicePtzSessionTest, AutoScanBoundaryAndAbsolutePosition) {
    const std::string boundary = "<Content><CameraCode>" + kLensCode +
                                 "</CameraCode><AutoScanGroupID>g1</AutoScanGroupID><AutoScanBoundary>left"
                                 "</AutoScanBoundary></Content>";
    ASSERT_EQ(0, Run(ZORV_PTZ_SET_AUTOSCAN_BOUNDARY_REQ, boundary));
    EXPECT_EQ(0x1024, kep::test::Val(m_adapterLens->ctrl.uiOpCode));
    EXPECT_STREQ("g1", m_adapterLens->ctrl.iParam1);
    EXPECT_STREQ("left", m_adapterLens->ctrl.iParam2);
    EXPECT_STREQ("", m_adapterLens->ctrl.strDevID);
    m_adapterLens->result = 189108099;
    EXPECT_EQ(189108099, Run(ZORV_PTZ_SET_AUTOSCAN_BOUNDARY_REQ, boundary));
    EXPECT_EQ(1, kep::test::Val(last.count));
    EXPECT_EQ("", kep::test::Val(last.xml));
    EXPECT_EQ(static_cast<int>(KEP_XML_INVALID),
              Run(ZORV_PTZ_SET_AUTOSCAN_BOUNDARY_REQ, "<Content><CameraCode>" + kLensCode + "</CameraCode></Content>"));

    m_adapterLens->result = 0;
    m_adapterLens->abs.nPtzPositionX = 12.5f;
    m_adapterLens->abs.nPtzPositionXMax = 10.0f;
    m_adapterLens->abs.nPtzPositionVZMin = -0.25f;
    const std::string abs = "<Content><CameraInfo><CameraCode>" + kLensCode + "</CameraCode></CameraInfo></Content>";
    ASSERT_EQ(0, Run(ZORV_GET_PTZ_ABS_POSITION_REQ, abs));
    EXPECT_EQ(kLensCode, At("Content/CameraCode"));
    EXPECT_EQ("12.500000", At("Content/PTZPosition/X"));
    EXPECT_EQ("0.000000", At("Content/PTZPosition/Z"));
    EXPECT_EQ("10.000000", At("Content/PTZRange/XMax"));
    EXPECT_EQ("-0.250000", At("Content/PTZRange/VzMin"));
    // Any channel failure, also a device that went offline, is the position error, without body.
    m_main->SetDevStatus(BP::PU_OFFLINE);
    EXPECT_EQ(static_cast<int>(KEP_VUZ_GET_ABS_POSITION_ERROR), Run(ZORV_GET_PTZ_ABS_POSITION_REQ, abs));
    EXPECT_EQ("", kep::test::Val(last.xml));
    m_main->SetDevStatus(BP::PU_ONLINE);
    m_adapterLens->result = 2;
    EXPECT_EQ(static_cast<int>(KEP_VUZ_GET_ABS_POSITION_ERROR), Run(ZORV_GET_PTZ_ABS_POSITION_REQ, abs));
}

std::string SetPreset(const std::string& index, const std::string& name, const std::string& extra = "") {
    return "<Content><PresetPTZ><CameraCode>" + kLensCode + "</CameraCode><DevCode>" + kDevCode + "</DevCode><Index>" +
           index + "</Index><Name>" + name + "</Name>" + extra + "</PresetPTZ></Content>";
}

TEST_F(DevicePtzSessionTest, PresetsAreSetReadAndDeleted) {
    ASSERT_EQ(0, Run(ZORV_SET_PRESET_REQ, SetPreset("5", "gate", "<FocusSwitch>1</FocusSwitch>")));
    EXPECT_EQ(5, kep::test::Val(m_adapterLens->preset.index));
    EXPECT_STREQ("gate", m_adapterLens->preset.name);
    EXPECT_EQ(1, kep::test::Val(m_adapterLens->preset.bEnableFoc));
    EXPECT_EQ("5", At("Content/PresetPTZ/Index"));
    EXPECT_EQ("<none>", At("Content/PresetPTZ/PresetToken"));
    EXPECT_EQ("<none>", At("Content/PresetPTZ/Name"));
    m_adapterLens->tokenToGive = "tok-5";
    ASSERT_EQ(0, Run(ZORV_SET_PRESET_REQ, SetPreset("5", "gate")));
    EXPECT_EQ("tok-5", At("Content/PresetPTZ/PresetToken"));

    struct Case {
        const char* name;
        std::string xml;
    };
    const Case refused[] = {
        {"negative index", SetPreset("-1", "a")},
        {"index of letters", SetPreset("five", "a")},
        {"index too large", SetPreset("70000", "a")},
        {"name of 129", SetPreset("1", std::string(129, 'n'))},
        {"focus switch 2", SetPreset("1", "a", "<FocusSwitch>2</FocusSwitch>")},
        {"no name", "<Content><PresetPTZ><CameraCode>" + kLensCode + "</CameraCode><DevCode>" + kDevCode +
                        "</DevCode><Index>1</Index></PresetPTZ></Content>"},
    };
    for (const Case& c : refused) {
        m_adapterLens->ops.clear();
        EXPECT_EQ(static_cast<int>(KEP_XML_INVALID), Run(ZORV_SET_PRESET_REQ, c.xml)) << c.name;
        EXPECT_EQ(KEP_XML_INVALID, kep::test::Val(last.code)) << c.name;
        EXPECT_EQ(0, m_adapterLens->Count("SetPresetParam")) << c.name;
    }

    const std::string read = "<Content><VideoInChannelInfo><CameraCode>" + kLensCode + "</CameraCode><DevCode>" +
                             kDevCode + "</DevCode></VideoInChannelInfo></Content>";
    ASSERT_EQ(0, Run(ZORV_GET_PRESET_REQ, read));
    EXPECT_EQ("", At("Content/PresetPTZList"));
    EXPECT_EQ("<none>", At("Content/PresetPTZList/PresetPTZ"));
    _MSG_PTZ_GET_PRESET_RSP one;
    std::memset(&one, 0, sizeof(one));
    std::strcpy(one.strCamID, kLensCode.c_str());
    one.index = 3;
    std::strcpy(one.strName, "door");
    m_adapterLens->presets.push_back(one);
    one.index = 4;
    std::strcpy(one.strPresetToken, "t4");
    one.bEnableFoc = 1;
    m_adapterLens->presets.push_back(one);
    ASSERT_EQ(0, Run(ZORV_GET_PRESET_REQ, read));
    EXPECT_EQ("3", At("Content/PresetPTZList/PresetPTZ/Index"));
    EXPECT_EQ("door", At("Content/PresetPTZList/PresetPTZ/Name"));
    EXPECT_EQ("<none>", At("Content/PresetPTZList/PresetPTZ/PresetToken"));
    EXPECT_EQ("0", At("Content/PresetPTZList/PresetPTZ/FocusSwitch"));
    EXPECT_EQ("t4", At("Content/PresetPTZList/PresetPTZ[1]/PresetToken"));
    m_adapterLens->result = 189108099;
    EXPECT_EQ(static_cast<int>(KEP_VUZ_GET_PRESET_ERROR), Run(ZORV_GET_PRESET_REQ, read));

    const std::string del =
        "<Content><PresetPTZ><CameraCode>" + kLensCode + "</CameraCode><Index>3</Index></PresetPTZ></Content>";
    EXPECT_EQ(static_cast<int>(KEP_VUZ_DEL_PRESET_ERROR), Run(ZORV_DEL_PRESET_REQ, del));
    m_adapterLens->result = 0;
    ASSERT_EQ(0, Run(ZORV_DEL_PRESET_REQ, del));
    EXPECT_EQ(3, kep::test::Val(m_adapterLens->delPreset.index));
    EXPECT_EQ(static_cast<int>(KEP_XML_INVALID),
              Run(ZORV_DEL_PRESET_REQ, "<Content><PresetPTZ><CameraCode>" + kLensCode +
                                           "</CameraCode><Index>3x</Index></PresetPTZ></Content>"));
}

std::string Guard(const std::string& enabled, const std::string& wait, const std::string& index) {
    return "<Content><GuardPositionPara><CameraCode>" + kLensCode + "</CameraCode><DevCode>" + kDevCode +
           "</DevCode><Enabled>" + enabled + "</Enabled><WaitTime>" + wait + "</WaitTime><PresetIndex>" + index +
           "</PresetIndex></GuardPositionPara></Content>";
}

TEST_F(DevicePtzSessionTest, GuardPositionIsSetWithCheckedValuesAndReadOnlyWhenThereIsOne) {
    struct Case {
        const char* name;
        std::string enabled;
        std::string wait;
        std::string index;
        int code;
        bool on;
    };
    const Case cases[] = {
        {"true", "true", "30", "2", 0, true},
        {"True", "True", "30", "2", 0, true},
        {"FALSE", "FALSE", "0", "2", 0, false},
        {"yes", "yes", "30", "2", KEP_XML_INVALID, false},
        {"1", "1", "30", "2", KEP_XML_INVALID, false},
        {"trueish", "truex", "30", "2", KEP_XML_INVALID, false},
        {"negative wait", "true", "-5", "2", KEP_XML_INVALID, false},
        {"wait over a day", "true", "86401", "2", KEP_XML_INVALID, false},
        {"index of letters", "true", "30", "two", KEP_XML_INVALID, false},
    };
    for (const Case& c : cases) {
        m_adapterLens->ops.clear();
        EXPECT_EQ(kep::test::Val(c.code), Run(ZORV_SET_GUARD_POSITION_REQ, Guard(c.enabled, c.wait, c.index)))
            << c.name;
        EXPECT_EQ(c.code == 0 ? 1 : 0, m_adapterLens->Count("SetGuardPositionParam")) << c.name;
        if (c.code == 0) {
            EXPECT_EQ(kep::test::Val(c.on), kep::test::Val(m_adapterLens->home.bEnabled)) << c.name;
        }
    }
    // Channel failures: the two specific codes stay, every other one is the guard error.
    const int failures[][2] = {{189117006, 189117006}, {189117007, 189117007}, {189108099, KEP_VUZ_SET_GUARD_ERROR}};
    for (const auto& f : failures) {
        m_adapterLens->result = f[0];
        EXPECT_EQ(f[1], Run(ZORV_SET_GUARD_POSITION_REQ, Guard("true", "30", "2"))) << f[0];
    }
    m_adapterLens->result = 0;

    const std::string read = "<Content><VideoInChannelInfo><CameraCode>" + kLensCode + "</CameraCode><DevCode>" +
                             kDevCode + "</DevCode></VideoInChannelInfo></Content>";
    ASSERT_EQ(0, Run(ZORV_GET_GUARD_POSITION_REQ, read));
    EXPECT_EQ(1, kep::test::Val(last.count));
    EXPECT_EQ(0u, kep::test::Val(last.code));
    EXPECT_EQ("", kep::test::Val(last.xml));
    m_adapterLens->homeRead.bEnabled = true;
    m_adapterLens->homeRead.iWaitTime = 45;
    m_adapterLens->homeRead.iPresetIndex = 6;
    ASSERT_EQ(0, Run(ZORV_GET_GUARD_POSITION_REQ, read));
    EXPECT_EQ("true", At("Content/GuardPositionPara/Enabled"));
    EXPECT_EQ("45", At("Content/GuardPositionPara/WaitTime"));
    EXPECT_EQ("6", At("Content/GuardPositionPara/PresetIndex"));
    EXPECT_EQ(kDevCode, At("Content/GuardPositionPara/DevCode"));
}

std::string Point(const std::string& index, const std::string& dwell, const std::string& speed,
                  const char* tag = "CruisePoint") {
    return std::string("<") + tag + "><PresetIndex>" + index + "</PresetIndex><PresetToken/><DwellTime>" + dwell +
           "</DwellTime><Speed>" + speed + "</Speed></" + tag + ">";
}

std::string Cruise(const std::string& points, const std::string& type = "1", const std::string& number = "2") {
    return "<Content><CruiseTrack><CameraCode>" + kLensCode + "</CameraCode><DevCode>" + kDevCode +
           "</DevCode><CruiseNO>" + number + "</CruiseNO><Name>tour</Name><CruiseType>" + type + "</CruiseType>" +
           points + "</CruiseTrack></Content>";
}

TEST_F(DevicePtzSessionTest, CruiseTracksTakeAtMost32CheckedPoints) {
    std::string forty;
    for (int i = 1; i <= 40; ++i) forty += Point(std::to_string(i), "10", "5");
    m_adapterLens->tokenToGive = "tour-token";
    ASSERT_EQ(0, Run(ZORV_SET_CRUISE_TRACK_REQ, Cruise("<CruisePointList>" + forty + "</CruisePointList>")));
    EXPECT_EQ(32u, kep::test::Val(m_adapterLens->cruise.enCruisePointList[31].uiPresetIndex));
    EXPECT_EQ(10u, kep::test::Val(m_adapterLens->cruise.enCruisePointList[31].uiDwellTime));
    EXPECT_EQ(2u, kep::test::Val(m_adapterLens->cruise.uiCruiseNO));
    EXPECT_EQ(TRACK_CRUISE, kep::test::Val(m_adapterLens->cruise.enCruiseType));
    EXPECT_EQ("2", At("Content/CruiseNO"));
    EXPECT_EQ("tour-token", At("Content/CruiseToken"));
    // Children are taken by position, whatever their names; no list is an empty list.
    ASSERT_EQ(0, Run(ZORV_SET_CRUISE_TRACK_REQ,
                     Cruise("<CruisePointList><CruisePoint><a>7</a><b>t7</b><c>20</c><d>3</d></CruisePoint>"
                            "</CruisePointList>")));
    EXPECT_EQ(7u, kep::test::Val(m_adapterLens->cruise.enCruisePointList[0].uiPresetIndex));
    EXPECT_STREQ("t7", m_adapterLens->cruise.enCruisePointList[0].strPresetToken);
    EXPECT_EQ(3u, kep::test::Val(m_adapterLens->cruise.enCruisePointList[0].uiSpeed));
    ASSERT_EQ(0, Run(ZORV_SET_CRUISE_TRACK_REQ, Cruise("")));
    EXPECT_EQ(0u, kep::test::Val(m_adapterLens->cruise.enCruisePointList[0].uiPresetIndex));

    struct Case {
        const char* name;
        std::string xml;
    };
    const Case refused[] = {
        {"cruise type 5", Cruise("", "5")},
        {"cruise type 0", Cruise("", "0")},
        {"negative number", Cruise("", "1", "-2")},
        {"dwell time 3601", Cruise("<CruisePointList>" + Point("1", "3601", "5") + "</CruisePointList>")},
        {"speed 11", Cruise("<CruisePointList>" + Point("1", "10", "11") + "</CruisePointList>")},
        {"index of letters", Cruise("<CruisePointList>" + Point("x", "10", "1") + "</CruisePointList>")},
        {"point of three values",
         Cruise("<CruisePointList><CruisePoint><a>1</a><b/><c>5</c></CruisePoint></CruisePointList>")},
    };
    for (const Case& c : refused) {
        m_adapterLens->ops.clear();
        EXPECT_EQ(static_cast<int>(KEP_XML_INVALID), Run(ZORV_SET_CRUISE_TRACK_REQ, c.xml)) << c.name;
        EXPECT_EQ(KEP_XML_INVALID, kep::test::Val(last.code)) << c.name;
        EXPECT_EQ(0, m_adapterLens->Count("SetCruiseTrackReq")) << c.name;
    }

    _CRUISE_INFO& track = m_adapterLens->cruiseRead.strCruiseInfo[1];
    track.uiCruiseNO = 3;
    std::strcpy(track.strName, "north");
    track.enCruiseType = MODE_CRUISE;
    track.enCruisePointList[0].uiPresetIndex = 1;
    track.enCruisePointList[0].uiDwellTime = 3601;
    track.enCruisePointList[0].uiSpeed = 15;
    track.enCruisePointList[2].uiPresetIndex = 9;
    track.enCruisePointList[2].uiDwellTime = 60;
    // An entry with number 0 and no token is left out, even with points.
    m_adapterLens->cruiseRead.strCruiseInfo[0].enCruisePointList[0].uiPresetIndex = 4;
    const std::string read =
        "<Content><VideoInChannelInfo><CameraCode>" + kLensCode + "</CameraCode></VideoInChannelInfo></Content>";
    ASSERT_EQ(0, Run(ZORV_GET_CRUISE_TRACK_REQ, read));
    EXPECT_EQ("3", At("Content/CruiseTrack/CruiseTrackList/CruiseTrackInfo/CruiseNO"));
    EXPECT_EQ("<none>", At("Content/CruiseTrack/CruiseTrackList/CruiseTrackInfo[1]/CruiseNO"));
    EXPECT_EQ("2", At("Content/CruiseTrack/CruiseTrackList/CruiseTrackInfo/CruiseType"));
    EXPECT_EQ("<none>",
              At("Content/CruiseTrack/CruiseTrackList/CruiseTrackInfo/CruisePointList/CruisePoint/DwellTime"));
    EXPECT_EQ("10", At("Content/CruiseTrack/CruiseTrackList/CruiseTrackInfo/CruisePointList/CruisePoint/Speed"));
    EXPECT_EQ("9",
              At("Content/CruiseTrack/CruiseTrackList/CruiseTrackInfo/CruisePointList/CruisePoint[1]/PresetIndex"));
    EXPECT_EQ("60", At("Content/CruiseTrack/CruiseTrackList/CruiseTrackInfo/CruisePointList/CruisePoint[1]/DwellTime"));
    m_adapterLens->result = 189108099;
    EXPECT_EQ(static_cast<int>(KEP_VUZ_GET_CRUISE_TRACK_ERROR), Run(ZORV_GET_CRUISE_TRACK_REQ, read));
    EXPECT_EQ("", kep::test::Val(last.xml));

    const std::string del = "<Content><CruiseTrackInfo><CameraCode>" + kLensCode + "</CameraCode><DevCode>" + kDevCode +
                            "</DevCode><CruiseNO>3</CruiseNO><CruiseToken>t</CruiseToken>"
                            "</CruiseTrackInfo></Content>";
    EXPECT_EQ(static_cast<int>(KEP_VUZ_CLEAL_CRUISE_TRACK_ERROR), Run(ZORV_DEL_CRUISE_TRACK_REQ, del));
    m_adapterLens->result = 0;
    ASSERT_EQ(0, Run(ZORV_DEL_CRUISE_TRACK_REQ, del));
    EXPECT_EQ(3, kep::test::Val(m_adapterLens->delCruise.nInCruiseIndex));
    EXPECT_EQ(KEP_FAIL, Run(ZORV_DEL_CRUISE_TRACK_REQ, "<Content><CruiseTrackInfo><CameraCode>" + kLensCode +
                                                           "</CameraCode><DevCode>" + kDevCode +
                                                           "</DevCode><CruiseNO>3</CruiseNO></CruiseTrackInfo>"
                                                           "</Content>"));
    EXPECT_EQ(1, kep::test::Val(last.count));
}

}  // namespace
