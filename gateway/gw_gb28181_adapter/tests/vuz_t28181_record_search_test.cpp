// The record search's query body (type texts, local times) and its failure
// when the query cannot leave.
#include <gtest/gtest.h>

#include <cstring>
#include <list>
#include <string>

#include "t28181_test_fixture.h"
#include "vuz_t28181_record_search.h"

namespace {

std::string Element(const std::string& text, const std::string& name) {
    const size_t b = text.find("<" + name + ">");
    if (b == std::string::npos) return "<none>";
    const size_t s = b + name.size() + 2;
    return text.substr(s, text.find("</" + name + ">", s) - s);
}

}  // namespace

TEST(RecordSearchBody, TypesAndFields) {
    struct Case {
        const char* recordType;
        const char* type;
    };
    const Case cases[] = {{"100", "manual"}, {"010", "time"}, {"001", "alarm"},
                          {"011", "all"},    {"", "all"},     {"1000", "all"}};
    CT28181RecordSearch search("MAINDEV001", "34020000001310000001", "127.0.0.1", 5060);
    for (const Case& c : cases) {
        GET_PU_RECORD_INFO info;
        std::memset(&info, 0, sizeof(info));
        std::strcpy(info.chFromTime, "20261217000000");
        std::strcpy(info.chToTime, "20261217235959");
        std::strcpy(info.chRecordType, c.recordType);
        const std::string body = search.BuildRecordInfoXml(info, "100042");
        EXPECT_EQ(c.type, Element(body, "Type")) << c.recordType;
        EXPECT_EQ("RecordInfo", Element(body, "CmdType"));
        EXPECT_EQ("100042", Element(body, "SN"));
        EXPECT_EQ("34020000001310000001", Element(body, "DeviceID"));
        EXPECT_EQ("1", Element(body, "IndistinctQuery"));
        EXPECT_EQ(19u, Element(body, "StartTime").size()) << Element(body, "StartTime");
        EXPECT_EQ('T', Element(body, "EndTime")[10]);
    }
}

class RecordSearchTest : public T28181AdapterTest {};

TEST_F(RecordSearchTest, QueryThatCannotLeaveFailsAtOnce) {
    CT28181RecordSearch search(std::string(120, '9'), "34020000001310000001", "127.0.0.1", 5060);
    GET_PU_RECORD_INFO info;
    std::memset(&info, 0, sizeof(info));
    std::list<_GET_PU_RECORD_DATA_LIST> records;
    EXPECT_EQ(189140004, search.SearchRecords(info, records)) << "a request URI over 127 characters";
    EXPECT_TRUE(records.empty());
    EXPECT_EQ(0, info.iRealNum);
}
