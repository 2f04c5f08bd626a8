// PTZ of a channel, end to end: the gateway's PTZ requests become
// DeviceControl MESSAGEs whose PTZ command words are checked against the
// standard's codes (direction, speed, zoom, iris, focus, stop), presets,
// cruise tracks, auto scan, 3D positioning and absolute moves.
#include <gtest/gtest.h>

#include <cstring>
#include <list>
#include <string>
#include <thread>
#include <vector>

#include "KepErrorCode.h"
#include "VuzConfigMgr.h"
#include "t28181_channel_fixture.h"

using KepVesk::SipStack::SipMessageParser;
using KepVesk::SipStack::SipParsedMessage;

namespace {

MSG_PTZ_CTRL_REQ Ptz(uint16_t code, const char* p1, const char* p2) {
    MSG_PTZ_CTRL_REQ req;
    std::memset(&req, 0, sizeof(req));
    req.uiOpCode = code;
    std::strncpy(req.iParam1, p1, sizeof(req.iParam1) - 1);
    std::strncpy(req.iParam2, p2, sizeof(req.iParam2) - 1);
    return req;
}

class LensPtzTest : public T28181ChannelTest {
protected:
    // The body of the next request the device gets; empty on silence.
    std::string NextBody(int ms = 3000) {
        SipParsedMessage msg;
        if (!m_device.Next(msg, ms)) return std::string();
        EXPECT_EQ("MESSAGE", msg.method);
        EXPECT_EQ(kCamera, msg.reqUser) << "requests name the channel";
        return msg.body;
    }
    std::string NextWord(int ms = 3000) { return SipMessageParser::XmlElementText(NextBody(ms), "PTZCmd"); }
};

}  // namespace

TEST_F(LensPtzTest, ControlWordsFollowTheStandardsTable) {
    struct Case {
        const char* name;
        uint16_t code;
        const char* p1;
        const char* p2;
        const char* word;
    };
    // In this order on one channel: the stop word depends on what ran last.
    const Case cases[] = {
        {"stop with nothing running", 0x1001, "0", "0", "A50F0100000000B5"},
        {"up at level 5", 0x1002, "0", "5", "A50F0108007D003A"},
        {"left at level 1", 0x1004, "0", "1", "A50F0102190000D0"},
        {"up-left at level 10", 0x1005, "0", "10", "A50F010AFFFF00BD"},
        {"zoom in at level 10", 0x2004, "0", "10", "A50F01100000F0B5"},
        {"zoom out at level 0 (default)", 0x2003, "0", "0", "A50F012000009065"},
        {"iris open at level 5", 0x2001, "0", "5", "A50F0144007D0076"},
        {"stop after iris stops focus and iris", 0x1001, "0", "0", "A50F0140000000F5"},
        {"second stop", 0x1001, "0", "0", "A50F0100000000B5"},
        {"focus near at level 5", 0x2005, "0", "5", "A50F01427D007DF1"},
        {"up with param 3 is a stop", 0x1002, "3", "5", "A50F0140000000F5"},
        {"move level 11 is level 0", 0x1002, "0", "11", "A50F0108007D003A"},
        {"zoom level 11 is level 0", 0x2004, "0", "11", "A50F011000009055"},
        {"go to preset 3", 0x100D, "3", "0", "A50F01820003003A"},
        {"cruise run of track 2", 0x1020, "2", "0", "A50F01880200003F"},
        {"left boundary of scan group 1", 0x1024, "1", "0", "A50F018901010040"},
        {"unknown code gives the plain stop", 0x100A, "0", "0", "A50F0100000000B5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(0, m_lens->PtzControlReq(Ptz(c.code, c.p1, c.p2)));
        const std::string body = NextBody();
        EXPECT_EQ(c.word, SipMessageParser::XmlElementText(body, "PTZCmd"));
        EXPECT_EQ("DeviceControl", SipMessageParser::XmlElementText(body, "CmdType"));
        EXPECT_EQ(kCamera, SipMessageParser::XmlElementText(body, "DeviceID"));
        EXPECT_EQ("5", SipMessageParser::XmlElementText(body, "ControlPriority"));
    }
    EXPECT_EQ(PTZ_CMD_RUNNING, m_lens->GetPtzRunningType()) << "the last movement was a zoom; later words keep it";
}

TEST_F(LensPtzTest, WordBuildersForPresetsCruiseAndScan) {
    struct Case {
        const char* name;
        int (*build)(CT28181Lens&, char*);
        const char* word;
    };
    const Case cases[] = {
        {"set preset 1",
         [](CT28181Lens&, char* out) { return CT28181Lens::Param2PresetCmd(0x100B, 1, out, 17); },
         "a50f018100010037"},
        {"delete preset 255",
         [](CT28181Lens&, char* out) { return CT28181Lens::Param2PresetCmd(0x100C, 255, out, 17); },
         "a50f018300ff0037"},
        {"delete cruise track 1", [](CT28181Lens&, char* out) { return CT28181Lens::Param2DelCruiseTrackCmd(1, out, 17); },
         "a50f01850100003b"},
        {"scan speed of group 1 at 4090",
         [](CT28181Lens& l, char* out) { return l.Param2PtzCmd(0x1025, 4090, 1, out, 17); }, "a50f018a01faf02a"},
        {"scan start of group 1", [](CT28181Lens& l, char* out) { return l.Param2PtzCmd(0x1065, 0, 1, out, 17); },
         "a50f01890100003f"},
        {"cruise speed 4095 on track 2",
         [](CT28181Lens&, char* out) {
             _CRUISE_PARAM p{};
             p.uiSpeed = 4095;
             return CT28181Lens::Param2AddCruisePresetCmd(TYPE_SET_CURISE_SPEED, 2, p, out, 17);
         },
         "a50f018602fff02c"},
        {"dwell time 4096 on track 2 wraps to 0",
         [](CT28181Lens&, char* out) {
             _CRUISE_PARAM p{};
             p.uiDwellTime = 4096;
             return CT28181Lens::Param2AddCruisePresetCmd(TYPE_SET_CURISE_TIME, 2, p, out, 17);
         },
         "a50f01870200003e"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        char out[17] = {0};
        ASSERT_EQ(0, c.build(*m_lens, out));
        EXPECT_STREQ(c.word, out);
    }
    char out[17] = {0};
    EXPECT_EQ(KEP_FAIL, CT28181Lens::Param2PresetCmd(0x100D, 1, out, 17)) << "only set and delete";
    char small[16] = {0};
    EXPECT_EQ(KEP_FAIL, CT28181Lens::Param2PresetCmd(0x100B, 1, small, sizeof(small))) << "no room for the text";
}

TEST_F(LensPtzTest, RefusedRequestsSendNothing) {
    EXPECT_EQ(KEP_FAIL, m_lens->PtzControlReq(Ptz(0, "0", "0"))) << "operation code 0";
    EXPECT_EQ(KEP_FAIL, m_lens->PtzControlReq(Ptz(0x1002, "256", "5"))) << "param 1 above 255";
    EXPECT_EQ(KEP_FAIL, m_lens->PtzControlReq(Ptz(0x7002, "1", "0"))) << "scan level 0";
    EXPECT_EQ(KEP_FAIL, m_lens->PtzControlReq(Ptz(0x7002, "1", "11"))) << "scan level 11";
    EXPECT_EQ(KEP_PARA_INVALID, m_lens->PtzControlReq(Ptz(0x7001, "100", "300,250"))) << "corner without comma";
    EXPECT_EQ(KEP_FAIL, m_lens->PtzControlReq(Ptz(0x1016, "10,20,30", "5,2"))) << "no absolute-move dialect set";
    EXPECT_TRUE(NextBody(800).empty());
}

TEST_F(LensPtzTest, HorizontalScanSendsSpeedThenStart) {
    ASSERT_EQ(0, m_lens->PtzControlReq(Ptz(0x7002, "1", "10")));
    EXPECT_EQ("A50F018A01FAF02A", NextWord());
    EXPECT_EQ("A50F01890100003F", NextWord());
}

TEST_F(LensPtzTest, FastLocateDragsAroundTheMidpoint) {
    struct Case {
        const char* from;
        const char* to;
        const char* command;
        const char* midX;
        const char* midY;
        const char* lengthX;
        const char* lengthY;
    };
    const Case cases[] = {
        {"100,50", "300,250", "DragZoomIn", "200", "150", "200", "200"},
        {"300,250", "100,50", "DragZoomOut", "200", "150", "200", "200"},
        {"1000,20", "10,300", "DragZoomOut", "505", "160", "990", "280"},
        {"-3,0", "0,0", "DragZoomIn", "-1", "0", "3", "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.from) + " to " + c.to);
        ASSERT_EQ(0, m_lens->PtzControlReq(Ptz(0x7001, c.from, c.to)));
        const std::string body = NextBody();
        EXPECT_NE(std::string::npos, body.find(std::string("<") + c.command + ">")) << body;
        EXPECT_EQ("352", SipMessageParser::XmlElementText(body, "Length"));
        EXPECT_EQ("288", SipMessageParser::XmlElementText(body, "Width"));
        EXPECT_EQ(c.midX, SipMessageParser::XmlElementText(body, "MidPointX"));
        EXPECT_EQ(c.midY, SipMessageParser::XmlElementText(body, "MidPointY"));
        EXPECT_EQ(c.lengthX, SipMessageParser::XmlElementText(body, "LengthX"));
        EXPECT_EQ(c.lengthY, SipMessageParser::XmlElementText(body, "LengthY"));
    }
}

TEST_F(LensPtzTest, AbsoluteMoveInBothDialects) {
    CVuzConfigMgr* cfg = CVuzConfigMgr::Instance();
    cfg->SetConfValue("SUPPORT_AREA_TYPE", "1");
    ASSERT_EQ(0, m_lens->PtzControlReq(Ptz(0x1016, "10,20,30", "")));
    std::string body = NextBody();
    EXPECT_EQ("PTZControl", SipMessageParser::XmlElementText(body, "CmdType"));
    EXPECT_EQ("10", SipMessageParser::XmlElementText(body, "Pan"));
    EXPECT_EQ("20", SipMessageParser::XmlElementText(body, "Tilt"));
    EXPECT_EQ("30", SipMessageParser::XmlElementText(body, "Zoom"));
    EXPECT_EQ(KEP_PARA_INVALID, m_lens->PtzControlReq(Ptz(0x1016, "10,20", "")));
    EXPECT_EQ(KEP_PARA_INVALID, m_lens->PtzControlReq(Ptz(0x1016, "10,20,30,40", "")));

    cfg->SetConfValue("SUPPORT_AREA_TYPE", "2");
    EXPECT_EQ(KEP_PARA_INVALID, m_lens->PtzControlReq(Ptz(0x1016, "10,20,30", "5"))) << "speeds need a comma";
    ASSERT_EQ(0, m_lens->PtzControlReq(Ptz(0x1016, "10,20,30", "5,2")));
    body = NextBody();
    EXPECT_EQ(std::to_string(10 * 65536 + 20), SipMessageParser::XmlElementText(body, "PtzCmdParam1"));
    EXPECT_EQ("5", SipMessageParser::XmlElementText(body, "PtzCmdParam2"));
    EXPECT_EQ(std::to_string(30 * 65536 + 2), SipMessageParser::XmlElementText(body, "PtzCmdParam3"));
    EXPECT_NE(std::string::npos, body.find("CMD_PTZ_CONTROL"));
}

TEST_F(LensPtzTest, AbsolutePositionIsReadFromTheDevicesAnswer) {
    CVuzConfigMgr* cfg = CVuzConfigMgr::Instance();
    struct Case {
        const char* name;
        const char* area;
        const char* answer;
        int result;
        float x, y, z;
    };
    const Case cases[] = {
        {"standard answer", "1",
         "<?xml version=\"1.0\"?><Response><Zoom>3</Zoom><Pan>12.5</Pan><Tilt>-4</Tilt></Response>", 0, 12.5f, -4,
         3},
        {"private answer", "2",
         "<?xml version=\"1.0\"?><PrivateExtension><Message><Variable><Param1>45</Param1><Param2>120</Param2>"
         "<Param3>3</Param3></Variable></Message></PrivateExtension>",
         0, 120, 45, 3},
        {"answer without Tilt", "1", "<?xml version=\"1.0\"?><Response><Pan>1</Pan><Zoom>3</Zoom></Response>",
         KEP_VUZ_GET_ABS_POSITION_ERROR, 0, 0, 0},
        {"answer that is no XML", "1", "<Response><Pan>", KEP_VUZ_GET_ABS_POSITION_ERROR, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        cfg->SetConfValue("SUPPORT_AREA_TYPE", c.area);
        m_device.SetAnswer(200, c.answer);
        MSG_PTZ_ABS_POSITION_RSP rsp;
        std::memset(&rsp, 0, sizeof(rsp));
        int result = -1;
        std::thread query([&] { result = m_lens->GetPtzAbsPosition(rsp); });
        const std::string body = NextBody();
        query.join();
        EXPECT_EQ(c.result, result);
        if (c.result != 0) continue;
        EXPECT_FLOAT_EQ(c.x, kep::test::Val(rsp.nPtzPositionX));
        EXPECT_FLOAT_EQ(c.y, kep::test::Val(rsp.nPtzPositionY));
        EXPECT_FLOAT_EQ(c.z, kep::test::Val(rsp.nPtzPositionZ));
        EXPECT_FLOAT_EQ(360, kep::test::Val(rsp.nPtzPositionXMax));
        EXPECT_FLOAT_EQ(-30, kep::test::Val(rsp.nPtzPositionYMin));
        EXPECT_FLOAT_EQ(240, kep::test::Val(rsp.nPtzPositionZMax));
    }
    m_device.SetAnswer(0);  // silent device
    cfg->SetConfValue("SUPPORT_AREA_TYPE", "1");
    MSG_PTZ_ABS_POSITION_RSP rsp;
    EXPECT_EQ(KEP_VUZ_GET_ABS_POSITION_ERROR, m_lens->GetPtzAbsPosition(rsp));
}
