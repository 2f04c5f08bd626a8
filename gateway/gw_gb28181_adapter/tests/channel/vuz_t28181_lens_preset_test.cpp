// Presets, guard position and cruise tracks of a channel against a device
// peer: the words sent, the refusals, the collection of preset answers and
// the parsing of guard-position answers.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <list>
#include <string>
#include <thread>

#include "KepErrorCode.h"
#include "t28181_channel_fixture.h"

using KepVesk::SipStack::SipMessageParser;
using KepVesk::SipStack::SipParsedMessage;

namespace {

class LensPresetTest : public T28181ChannelTest {
protected:
    std::string NextBody(int ms = 3000) {
        SipParsedMessage msg;
        return m_device.Next(msg, ms) ? msg.body : std::string();
    }
    std::string NextWord(int ms = 3000) { return SipMessageParser::XmlElementText(NextBody(ms), "PTZCmd"); }
    int SetPreset(int index) {
        MSG_PTZ_SET_PRESET_REQ req;
        std::memset(&req, 0, sizeof(req));
        req.index = index;
        return m_lens->SetPresetParam(req);
    }
};

const char kPresetAnswer1[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Response><CmdType>PresetQuery</CmdType><PresetList Num=\"2\">"
    "<Item><PresetID>1</PresetID><PresetName>door</PresetName></Item>"
    "<Item><PresetID></PresetID><PresetName>dropped</PresetName></Item>"
    "<Item><PresetName>no id</PresetName></Item></PresetList></Response>";

}  // namespace

TEST_F(LensPresetTest, SetPresetFailsWhenTheDeviceRefusesOrIsSilent) {
    struct Case {
        const char* name;
        int answer;  // 0: silent
        int result;
    };
    const Case cases[] = {
        {"accepted", 200, 0},
        {"refused", 488, KEP_FAIL},
        {"silent", 0, KEP_FAIL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_device.SetAnswer(c.answer);
        int result = -1;
        std::thread set([&] { result = SetPreset(255); });
        EXPECT_EQ("A50F018100FF0035", NextWord());
        set.join();
        EXPECT_EQ(c.result, result);
    }
}

TEST_F(LensPresetTest, OutOfRangePresetsAreRefusedOrCutAsSpecified) {
    EXPECT_EQ(KEP_FAIL, SetPreset(0));
    EXPECT_EQ(KEP_FAIL, SetPreset(256));
    EXPECT_TRUE(NextBody(500).empty()) << "nothing sent";
    MSG_PTZ_DEL_PRESET_REQ del;
    std::memset(&del, 0, sizeof(del));
    del.index = 256;
    int result = -1;
    std::thread remove([&] { result = m_lens->DelPresetParam(del); });
    EXPECT_EQ("A50F018300000038", NextWord()) << "the low 8 bits of 256";
    remove.join();
    EXPECT_EQ(0, result);
}

TEST_F(LensPresetTest, PresetAnswersArrivingInTheWindowAreMerged) {
    std::list<_MSG_PTZ_GET_PRESET_RSP> presets;
    int result = -1;
    std::thread query([&] { result = m_lens->GetPresetParam(presets); });
    const std::string body = NextBody();
    EXPECT_EQ("PresetQuery", SipMessageParser::XmlElementText(body, "CmdType"));
    // The device answers in two messages (GB2312 names in the second).
    m_lens->SetPresetInfo(kPresetAnswer1);
    m_lens->SetPresetInfo(
        "<?xml version=\"1.0\" encoding=\"GB2312\"?><Response><PresetList><Item><PresetID>7</PresetID>"
        "<PresetName>\xD6\xD0</PresetName></Item></PresetList></Response>");
    query.join();
    ASSERT_EQ(0, result);
    ASSERT_EQ(3u, presets.size());
    auto it = presets.begin();
    EXPECT_EQ(1, kep::test::Val(it->index));
    EXPECT_STREQ("door", it->strName);
    EXPECT_STREQ(kCamera, it->strCamID);
    EXPECT_STREQ("MAINDEV001", it->strDevID);
    ++it;
    EXPECT_EQ(0, kep::test::Val(it->index)) << "an item without PresetID is kept with 0";
    ++it;
    EXPECT_EQ(7, kep::test::Val(it->index));
    EXPECT_STREQ("\xE4\xB8\xAD", it->strName) << "GB2312 name converted to UTF-8";
}

TEST_F(LensPresetTest, MalformedPresetAnswersAndLongNames) {
    std::list<_MSG_PTZ_GET_PRESET_RSP> presets;
    EXPECT_EQ(KEP_VUZ_GET_PRESET_ERROR,
              m_lens->ParseSipPresetListXml("<Response><CmdType>x</CmdType></Response>", presets));
    EXPECT_EQ(KEP_VUZ_GET_PRESET_ERROR, m_lens->ParseSipPresetListXml("not xml", presets));
    const std::string fits(128, 'n'), tooLong(129, 'n');
    ASSERT_EQ(0,
              m_lens->ParseSipPresetListXml("<Response><PresetList><Item><PresetID>1</PresetID><PresetName>" + tooLong +
                                                "</PresetName></Item><Item><PresetID>2</PresetID>"
                                                "<PresetName>" +
                                                fits + "</PresetName></Item></PresetList></Response>",
                                            presets));
    ASSERT_EQ(1u, presets.size()) << "the 129-byte name is dropped, the 128-byte one kept";
    EXPECT_EQ(2, kep::test::Val(presets.front().index));
}

TEST_F(LensPresetTest, GuardPositionSetAndRead) {
    MSG_PTZ_SET_HOME_POSITION_REQ set;
    std::memset(&set, 0, sizeof(set));
    set.bEnabled = true;
    set.iWaitTime = 9999;
    set.iPresetIndex = 3;
    ASSERT_EQ(0, m_lens->SetGuardPositionParam(set));
    const std::string body = NextBody();
    EXPECT_EQ("1", SipMessageParser::XmlElementText(body, "Enabled"));
    EXPECT_EQ("9999", SipMessageParser::XmlElementText(body, "ResetTime"));
    EXPECT_EQ("3", SipMessageParser::XmlElementText(body, "PresetIndex"));
    set.iWaitTime = 10000;
    EXPECT_EQ(KEP_FAIL, m_lens->SetGuardPositionParam(set));
    set.iWaitTime = 10;
    set.iPresetIndex = 0;
    EXPECT_EQ(KEP_FAIL, m_lens->SetGuardPositionParam(set));

    struct Case {
        const char* name;
        const char* answer;
        int result;
    };
    const Case cases[] = {
        {"answer",
         "<Response><HomePosition><Enabled>0</Enabled><ResetTime>30</ResetTime><PresetIndex>4</PresetIndex>"
         "</HomePosition></Response>",
         0},
        {"Enabled not 0 or 1", "<Response><HomePosition><Enabled>true</Enabled></HomePosition></Response>",
         KEP_VUZ_GET_PRESET_ERROR},
        {"no HomePosition", "<Response><CmdType>HomePositionQuery</CmdType></Response>", KEP_VUZ_GET_PRESET_ERROR},
        {"silent device", nullptr, KEP_VUZ_GET_PRESET_ERROR},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MSG_PTZ_GET_HOME_POSITION_RSP rsp;
        std::memset(&rsp, 0, sizeof(rsp));
        rsp.bEnabled = true;
        int result = -1;
        std::thread query([&] { result = m_lens->GetGuardPositionParam(rsp); });
        EXPECT_EQ("HomePositionQuery", SipMessageParser::XmlElementText(NextBody(), "CmdType"));
        if (c.answer != nullptr) m_lens->SetHomePostionInfo(c.answer);
        query.join();
        EXPECT_EQ(c.result, result);
        if (c.result == 0) {
            EXPECT_FALSE(rsp.bEnabled);
            EXPECT_EQ(30, kep::test::Val(rsp.iWaitTime));
            EXPECT_EQ(4, kep::test::Val(rsp.iPresetIndex));
            EXPECT_STREQ(kCamera, rsp.strCamID);
        }
    }
}

TEST_F(LensPresetTest, CruiseTracksAreSetPointByPointAndReplaced) {
    MSG_PTZ_SET_CRUISE_TRACK_REQ req;
    std::memset(&req, 0, sizeof(req));
    req.uiCruiseNO = 7;
    req.enCruisePointList[0].uiPresetIndex = 3;
    req.enCruisePointList[0].uiSpeed = 5;
    req.enCruisePointList[0].uiDwellTime = 10;
    req.enCruisePointList[2].uiPresetIndex = 9;  // after the end of the list
    MSG_PTZ_SET_CRUISE_TRACK_RSP rsp;
    ASSERT_EQ(0, m_lens->SetCruiseTrackReq(req, rsp));
    EXPECT_EQ("A50F018407030043", NextWord());
    EXPECT_EQ("A50F018607050047", NextWord());
    EXPECT_EQ("A50F0187070A004D", NextWord());
    ASSERT_EQ(0, m_lens->SetCruiseTrackReq(req, rsp));
    EXPECT_EQ("A50F018507000041", NextWord()) << "a known track is deleted first";
    EXPECT_EQ("A50F018407030043", NextWord());
    EXPECT_EQ("A50F018607050047", NextWord());
    EXPECT_EQ("A50F0187070A004D", NextWord());
    EXPECT_TRUE(NextBody(500).empty()) << "the point after the ending one is not sent";
    EXPECT_EQ(1u, m_lens->GetCruiseTracks().size());

    req.uiCruiseNO = 0;
    EXPECT_EQ(KEP_FAIL, m_lens->SetCruiseTrackReq(req, rsp));
    req.uiCruiseNO = 256;
    EXPECT_EQ(KEP_FAIL, m_lens->SetCruiseTrackReq(req, rsp));
    EXPECT_TRUE(NextBody(500).empty());

    MSG_PTZ_DEL_CRUISE_TRACK_REQ del;
    std::memset(&del, 0, sizeof(del));
    del.nInCruiseIndex = 300;
    EXPECT_EQ(0, m_lens->DelCruiseTrackReq(del));
    EXPECT_EQ("A50F01852C000066", NextWord()) << "track 300 is sent as 44";
    EXPECT_EQ(1u, m_lens->GetCruiseTracks().size());
    del.nInCruiseIndex = 7;
    EXPECT_EQ(0, m_lens->DelCruiseTrackReq(del));
    EXPECT_EQ("A50F018507000041", NextWord());
    EXPECT_TRUE(m_lens->GetCruiseTracks().empty());
    MSG_PTZ_GET_CRUISE_TRACK_RSP get;
    EXPECT_EQ(KEP_VUZ_DEV_UN_SUPPORT, m_lens->GetCruiseTrackReq(get));
}

TEST_F(LensPresetTest, RecordSearchOfTheChannelCollectsTheDevicesAnswer) {
    GET_PU_RECORD_INFO info;
    std::memset(&info, 0, sizeof(info));
    std::strcpy(info.chFromTime, "20261217000000");
    std::strcpy(info.chToTime, "20261217235959");
    std::list<_GET_PU_RECORD_DATA_LIST> records;
    int result = -1;
    std::thread search([&] { result = m_lens->GetPuRecordList(info, records); });
    SipParsedMessage query;
    ASSERT_TRUE(m_device.Next(query));
    EXPECT_EQ("RecordInfo", SipMessageParser::XmlElementText(query.body, "CmdType"));
    EXPECT_EQ(kCamera, SipMessageParser::XmlElementText(query.body, "DeviceID"));
    const std::string sn = SipMessageParser::XmlElementText(query.body, "SN");
    const std::string body = "<?xml version=\"1.0\"?><Response><CmdType>RecordInfo</CmdType><SN>" + sn +
                             "</SN><DeviceID>" + kCamera +
                             "</DeviceID><SumNum>1</SumNum><RecordList Num=\"1\"><Item><DeviceID>" + kCamera +
                             "</DeviceID><StartTime>2026-12-17T01:00:00</StartTime><EndTime>2026-12-17T02:00:00"
                             "</EndTime><Type>time</Type></Item></RecordList></Response>";
    const std::string port = std::to_string(m_device.port());
    m_device.peer().Send("MESSAGE sip:34020000002000000001@3402000000 SIP/2.0\r\nVia: SIP/2.0/UDP 127.0.0.1:" + port +
                             ";rport;branch=z9hG4bKrec1\r\nFrom: <sip:" + std::string(kDevice) +
                             "@3402000000>;tag=r\r\nTo: <sip:34020000002000000001@3402000000>\r\nCall-ID: rec-1\r\n"
                             "CSeq: 1 MESSAGE\r\nContent-Type: Application/MANSCDP+xml\r\nContent-Length: " +
                             std::to_string(body.size()) + "\r\n\r\n" + body,
                         m_port);
    search.join();
    EXPECT_EQ(0, result);
    ASSERT_EQ(1u, records.size());
}
