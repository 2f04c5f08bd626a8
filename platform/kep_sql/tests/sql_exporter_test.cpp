// The SQL statement store: loading, lookups by key, refused files.
#include "SQLExporter.h"
#include "kep_test_util.h"

#include <gtest/gtest.h>

namespace {

TEST(SQLExporter, LoadsStatementsAndFetchesThemByKey) {
    kep::test::TempDir dir("sql");
    const std::string file = dir.file("pg_sql.xml");
    kep::test::writeFile(file,
                         "<?xml version=\"1.0\"?>\n<SqlList>\n"
                         "  <Sql key=\"A\">SELECT 1 WHERE x=:0&lt;int&gt;</Sql>\n"
                         "  <Sql key=\"B\">DELETE FROM t</Sql>\n</SqlList>\n");
    VESK::CSQLExporter store;
    ASSERT_TRUE(store.Init(file));
    EXPECT_EQ(2u, store.Size());
    EXPECT_EQ("SELECT 1 WHERE x=:0<int>", store.GetSql("A"));
    char buf[1025];
    ASSERT_TRUE(store.GetSql("B", buf, sizeof(buf)));
    EXPECT_STREQ("DELETE FROM t", buf);
    EXPECT_FALSE(store.GetSql("C", buf, sizeof(buf)));
    EXPECT_STREQ("", buf);
    char small[5];
    EXPECT_FALSE(store.GetSql("B", small, sizeof(small)));  // does not fit
    EXPECT_STREQ("", small);
}

struct BadFile {
    const char* label;
    const char* text;
};

TEST(SQLExporter, RefusesBrokenFilesAndLeavesTheStoreEmpty) {
    const BadFile cases[] = {
        {"not_xml", "<SqlList><Sql key=\"A\">x</SqlList>"},
        {"wrong_root", "<Other><Sql key=\"A\">x</Sql></Other>"},
        {"missing_key", "<SqlList><Sql>x</Sql></SqlList>"},
        {"repeated_key", "<SqlList><Sql key=\"A\">x</Sql><Sql key=\"A\">y</Sql></SqlList>"},
    };
    for (const BadFile& c : cases) {
        VESK::CSQLExporter store;
        ASSERT_TRUE(store.InitFromText("<SqlList><Sql key=\"Z\">z</Sql></SqlList>"));
        EXPECT_FALSE(store.InitFromText(c.text)) << c.label;
        EXPECT_EQ(0u, store.Size()) << c.label;
    }
    VESK::CSQLExporter store;
    EXPECT_FALSE(store.Init("/nonexistent/pg_sql.xml"));
}

}  // namespace
