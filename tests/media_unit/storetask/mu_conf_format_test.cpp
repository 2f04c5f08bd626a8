// The MU.conf text format: parsing rules and writing back with comments.
#include "MuConfFormat.h"

#include <gtest/gtest.h>

namespace {

TEST(MuConfFormat, ParsesKeysValuesSectionsAndComments) {
    const std::string text =
        "; top comment\n"
        "orphan=dropped\n"
        "[KEP_MU]\n"
        "ID = MU#1 \n"
        "\n"
        "; about port\n"
        "LocalPort=9904\r\n"
        "=nothing\n"
        "noequals\n"
        "[]\n"
        "[" +
        std::string(129, 'S') +
        "]\n"
        "[open\n"
        "k=v\n";
    const SECTION_LIST s = ParseMuConf(text);
    ASSERT_EQ(2u, s.size());
    const _stSecionItem& mu = s.front();
    EXPECT_EQ("KEP_MU", mu.Section);
    ASSERT_EQ(1u, mu.ItemComment.size());  // the top comment, not the dropped item
    ASSERT_EQ(3u, mu.KvList.size());
    auto it = mu.KvList.begin();
    EXPECT_EQ("ID ", it->Key);  // the blank before "=" belongs to the key
    EXPECT_EQ("MU#1", it->Value);
    ++it;
    EXPECT_EQ("LocalPort", it->Key);
    EXPECT_EQ("9904\r", it->Value);  // CR stays in the value
    EXPECT_EQ(2u, it->ItemComment.size());
    ++it;
    EXPECT_EQ("noequals\n", it->Key);
    EXPECT_EQ("open\n", s.back().Section);
}

TEST(MuConfFormat, WritesBackCommentsAboveSectionsAndItems) {
    const std::string text = "; c1\n[A]\n; c2\nk = v \n; trailing\n";
    EXPECT_EQ("; c1\n[A]\n; c2\nk =v\n", DumpMuConf(ParseMuConf(text)));
}

}  // namespace
