// Recording and event search against the simulator.
#include <list>
#include <string>

#include "KepErrorCode.h"
#include "onvif_session_fixture.h"

namespace {

std::string SearchConfig(const std::string& values, const std::string& extra = "") {
    return R"({"services":{"media":"/onvif/Media","search":"/onvif/Search"},"values":{)" + values + "}" + extra + "}";
}

}  // namespace

TEST_F(OnvifSessionTest, RecordingSearchListsEveryVideoTrack) {
    ASSERT_EQ(0, LogOn(SearchConfig(R"("se.recordings":"RecA:V1,A1;RecB:V1,V2;RecC:M1")")));
    std::string token = "keep";
    ASSERT_EQ(0, m_soap->FindRecordings("", token));
    EXPECT_EQ("RecordingSearch_1", token);
    EXPECT_EQ("", m_sim->Value("se.sources"));
    EXPECT_EQ("boolean(//Track[TrackType = \"Video\"])", m_sim->Value("se.filter"));
    EXPECT_EQ("10", m_sim->Value("se.max_matches"));
    EXPECT_EQ("20000", m_sim->Value("se.keepalive"));
    ASSERT_EQ(0, m_soap->FindRecordings("VideoSource_1", token));
    EXPECT_EQ("http://www.onvif.org/ver10/schema/Receiver VideoSource_1;", m_sim->Value("se.sources"));

    ASSERT_EQ(0, m_soap->GetRecordingSearchResults(token));
    std::list<CRecordInfomation> tracks = m_soap->GetRecordInfoList();
    ASSERT_EQ(3u, tracks.size());
    auto it = tracks.begin();
    EXPECT_EQ("RecA", it->m_strRecordingToken);
    EXPECT_EQ("V1", it->m_strVideoTrackToken);
    ++it;
    EXPECT_EQ("RecB", it->m_strRecordingToken);
    EXPECT_EQ("V1", it->m_strVideoTrackToken);
    ++it;
    EXPECT_EQ("V2", it->m_strVideoTrackToken);
    ASSERT_EQ(0, m_soap->EndSearch(token));
    EXPECT_EQ("RecordingSearch_1", m_sim->Value("se.ended"));
}

TEST_F(OnvifSessionTest, RecordingSearchWithoutResultListEmptiesTheTracks) {
    ASSERT_EQ(0, LogOn(SearchConfig(R"("se.recordings":"RecA:V1")")));
    ASSERT_EQ(0, m_soap->GetRecordingSearchResults("t"));
    ASSERT_EQ(1u, m_soap->GetRecordInfoList().size());
    ASSERT_EQ(0, LogOn(SearchConfig(R"("se.no_result_list":"true")")));
    ASSERT_EQ(0, m_soap->GetRecordingSearchResults("t"));
    EXPECT_TRUE(m_soap->GetRecordInfoList().empty());
}

TEST_F(OnvifSessionTest, EventSearchSortsDataEventsByTrack) {
    ASSERT_EQ(0, LogOn(SearchConfig(
                     R"("se.recordings":"Record01:Video001,Audio1",
                        "se.events":"Searching|Rec,Vid,100,TRUE;Record01,Audio1,101,true;Other,Video001,102,true#Completed|Record01,Video001,200,false;Record01,Video001,201,1;Record01,Video001,202,none;Record01,Video001,203,nomsg;Record01,Video001,204,true")")));
    ASSERT_EQ(0, m_soap->GetRecordingSearchResults("t"));
    std::string token;
    ASSERT_EQ(0, m_soap->FindEvent(1700000000, 1700086400, token));
    EXPECT_EQ("EventSearch_1", token);
    EXPECT_EQ("1700000000", m_sim->Value("se.start"));
    EXPECT_EQ("1700086400", m_sim->Value("se.end"));
    std::list<RecordUnit> from;
    std::list<RecordUnit> to;
    ASSERT_EQ(0, m_soap->GetEventSearchResults(token, 1, 20, from, to));
    EXPECT_EQ("2", m_sim->Value("se.pages")) << "the completed page is the last";
    ASSERT_EQ(2u, from.size());
    EXPECT_EQ(100, from.front().tData) << "token prefixes match; TRUE in capitals counts";
    EXPECT_EQ("Rec", from.front().strRecordingToken);
    EXPECT_EQ(204, from.back().tData) << "results after skipped ones are still read";
    ASSERT_EQ(1u, to.size());
    EXPECT_EQ(200, to.front().tData);
}

TEST_F(OnvifSessionTest, EventSearchStopsAfterTwoHundredPages) {
    ASSERT_EQ(0, LogOn(SearchConfig(R"("se.recordings":"REC1:V1","se.events_forever":"true")")));
    ASSERT_EQ(0, m_soap->GetRecordingSearchResults("t"));
    std::list<RecordUnit> from;
    std::list<RecordUnit> to;
    ASSERT_EQ(0, m_soap->GetEventSearchResults("t", 1, 1, from, to));
    EXPECT_EQ("200", m_sim->Value("se.pages"));
    EXPECT_EQ(200u, from.size());
}

TEST_F(OnvifSessionTest, SearchFaultsAreClassified) {
    ASSERT_EQ(0, LogOn(SearchConfig(R"("x":"1")", R"(,"faults":{"FindRecordings":{"reason":"Method not found"},
        "GetEventSearchResults":{"reason":"busy"},"EndSearch":{"reason":"Not Authorized"}})")));
    std::string token = "keep";
    EXPECT_EQ(KEP_VUZ_DEV_UN_SUPPORT, m_soap->FindRecordings("", token));
    EXPECT_EQ("keep", token);
    std::list<RecordUnit> from;
    std::list<RecordUnit> to;
    EXPECT_EQ(KEP_VUZ_ONVIF_SOAP_OPER_FAIL, m_soap->GetEventSearchResults("t", 1, 1, from, to));
    EXPECT_EQ(KEP_VUZ_UNAUTHORIZED, m_soap->EndSearch("t"));
}

TEST(OnvifRecordMessage, DataPresentItemIsRead) {
    const struct {
        const char* name;
        const char* text;
        int result;
        bool present;
    } cases[] = {
        {"prefixed true",
         "<tt:Message><tt:Data><tt:SimpleItem Name=\"IsDataPresent\" Value=\"true\"/></tt:Data></tt:Message>", 0, true},
        {"plain FALSE", "<Message><Data><SimpleItem Name=\"isdatapresent\" Value=\"FALSE\"/></Data></Message>", 0,
         false},
        {"other value", "<Message><Data><SimpleItem Name=\"IsDataPresent\" Value=\"1\"/></Data></Message>", KEP_FAIL,
         false},
        {"empty value", "<Message><Data><SimpleItem Name=\"IsDataPresent\" Value=\"\"/></Data></Message>", KEP_FAIL,
         false},
        {"shortened name", "<Message><Data><SimpleItem Name=\"Is\" Value=\"true\"/></Data></Message>", KEP_FAIL, false},
        {"other name", "<Message><Data><SimpleItem Name=\"State\" Value=\"true\"/></Data></Message>", KEP_FAIL, false},
        {"no value", "<Message><Data><SimpleItem Name=\"IsDataPresent\"/></Data></Message>", KEP_FAIL, false},
        {"no item", "<Message><Data/></Message>", KEP_FAIL, false},
        {"not XML", "<Message><Data>", KEP_FAIL, false},
    };
    for (const auto& c : cases) {
        bool present = !c.present;
        EXPECT_EQ(c.result, COnvifSoap::ParseRecordMessage(c.text, present)) << c.name;
        if (c.result == 0) {
            EXPECT_EQ(c.present, present) << c.name;
        }
    }
    bool present = false;
    EXPECT_EQ(KEP_NULL_POINTER, COnvifSoap::ParseRecordMessage(nullptr, present));
}
