// Fixed-shape XML from name arrays: nesting, missing values, repeated groups.
#include "Data2Xml.h"

#include <tinyxml2.h>

#include <gtest/gtest.h>

#include <string>

namespace {

std::string Build(const char* const* names, int count, const Data2Xml::ValueMap& values) {
    tinyxml2::XMLPrinter printer(nullptr, true);
    EXPECT_EQ(0, Data2Xml::instance().parseStruct2Xml(names, count, values, printer));
    return printer.CStr();
}

TEST(Data2Xml, NestedGroupAndMissingValues) {
    const char* names[] = {"Content", "Code", "begin", "Info", "Ip", "Port", "end", "Tail"};
    const std::string xml = Build(names, 8, {{"Code", "c1"}, {"Ip", "1.2.3.4"}, {"Tail", "a<b"}});
    EXPECT_EQ("<Content><Code>c1</Code><Info><Ip>1.2.3.4</Ip><Port></Port></Info><Tail>a&lt;b</Tail></Content>", xml);
    const char* rootOnly[] = {"Content"};
    EXPECT_EQ("<Content/>", Build(rootOnly, 1, {{"x", "y"}}));
    tinyxml2::XMLPrinter printer(nullptr, true);
    EXPECT_EQ(1, Data2Xml::instance().parseStruct2Xml(rootOnly, 1, {}, printer));
}

TEST(Data2Xml, ListRepeatsTheGroupPerEntryInOrder) {
    const char* names[] = {"Content", "Total", "list", "CameraList", "begin", "Camera", "Id", "State", "end", "After"};
    std::list<Data2Xml::ValueMap> entries = {
        {{"Id", "1"}, {"State", "on"}}, {{"Id", "2"}}, {{"Id", "3"}, {"State", "off"}}};
    tinyxml2::XMLPrinter printer(nullptr, true);
    ASSERT_EQ(0, Data2Xml::instance().parseStruct2Xml(names, 10, {{"Total", "3"}, {"After", "x"}}, entries, printer));
    EXPECT_EQ(
        "<Content><Total>3</Total><CameraList><Camera><Id>1</Id><State>on</State></Camera><Camera><Id>2</Id>"
        "<State></State></Camera><Camera><Id>3</Id><State>off</State></Camera></CameraList><After>x</After></Content>",
        std::string(printer.CStr()));
    EXPECT_EQ(3u, entries.size());  // the caller's list is not changed
    tinyxml2::XMLPrinter empty(nullptr, true);
    EXPECT_EQ(1, Data2Xml::instance().parseStruct2Xml(names, 1, {{"Total", "3"}}, {}, empty));
}

}  // namespace
