#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "DBDriverManager.h"
#include "kep_test_util.h"

namespace {

const char kSection[] =
    "<type>pgsql</type><name>kepdb</name><user>kep</user><password>CIPHER</password><iv>IV</iv>"
    "<poolsize>4</poolsize><ip>10.1.1.1</ip><port>5432</port><refreshtime>20</refreshtime>"
    "<retrytime>3</retrytime><intervaltime>50</intervaltime><checktimes>2</checktimes>";

std::string replace(std::string s, const std::string& from, const std::string& to) {
    size_t p = s.find(from);
    EXPECT_NE(p, std::string::npos) << from;
    if (p != std::string::npos) s.replace(p, from.size(), to);
    return s;
}

TEST(DBConfig, ReadsSectionsWithDefaults) {
    kep::test::TempDir dir("dbcfg");
    std::string file = dir.file("db.xml");
    using Check = std::function<void(const BP::CDatabaseConnectionConfig&)>;
    struct Case {
        const char* name;
        std::string xml;
        bool center;
        int rc;
        Check check;
    } cases[] = {
        {"local section", std::string("<database>") + kSection + "</database>", false, 0,
         [](const BP::CDatabaseConnectionConfig& c) {
             EXPECT_EQ(c.GetDBType(), DB_PGSQL);
             EXPECT_EQ(c.GetServer(), "kepdb");
             EXPECT_EQ(c.GetServiceIp(), "10.1.1.1");
             EXPECT_EQ(c.GetPort(), "5432");
             EXPECT_EQ(c.GetPoolSize(), 4);
             EXPECT_EQ(c.GetRefreshTime(), 20);
             EXPECT_EQ(c.GetRetryTimes(), 3);
             EXPECT_EQ(c.GetRetryInterval(), 50);
             EXPECT_EQ(c.GetCheckTimes(), 2);
             EXPECT_EQ(c.GetPassword(), "CIPHER");
         }},
        {"center below a root",
         std::string("<config><database>") + kSection + "</database><center>" + replace(kSection, "kepdb", "centerdb") +
             "</center></config>",
         true, 0, [](const BP::CDatabaseConnectionConfig& c) { EXPECT_EQ(c.GetServer(), "centerdb"); }},
        {"oracle server text", std::string("<database>") + replace(kSection, "pgsql", "oracle") + "</database>", false,
         0, [](const BP::CDatabaseConnectionConfig& c) { EXPECT_EQ(c.GetServer(), "10.1.1.1:5432/kepdb"); }},
        {"type in capitals", std::string("<database>") + replace(kSection, "pgsql", "PGSQL") + "</database>", false, -1,
         nullptr},
        {"refresh 0 and -5, retry absent",
         std::string("<database>") +
             replace(replace(replace(kSection, "<refreshtime>20", "<refreshtime>0"), "<retrytime>3</retrytime>", ""),
                     "<poolsize>4", "<poolsize>-5") +
             "</database>",
         false, 0,
         [](const BP::CDatabaseConnectionConfig& c) {
             EXPECT_EQ(c.GetRefreshTime(), 10);
             EXPECT_EQ(c.GetRetryTimes(), 1);
             EXPECT_EQ(c.GetPoolSize(), 10);
         }},
        {"empty password", std::string("<database>") + replace(kSection, "CIPHER", "") + "</database>", false, -1,
         nullptr},
        {"no iv", std::string("<database>") + replace(kSection, "<iv>IV</iv>", "") + "</database>", false, -1, nullptr},
        {"host name for ip", std::string("<database>") + replace(kSection, "10.1.1.1", "db.local") + "</database>",
         false, -1, nullptr},
        {"port 0", std::string("<database>") + replace(kSection, "<port>5432", "<port>0") + "</database>", false, -1,
         nullptr},
        {"no center section", std::string("<database>") + kSection + "</database>", true, -1, nullptr},
        {"section without children", "<database/>", false, -1, nullptr},
        {"not XML", "<database>", false, -1, nullptr},
    };
    for (const Case& c : cases) {
        kep::test::writeFile(file, c.xml);
        BP::CLoadDatabaseConnectionConfig loader;
        EXPECT_EQ(loader.LoadConfigFile(file, c.center), c.rc) << c.name;
        if (c.check) c.check(loader.GetDatabaseConnectionConfig());
    }
    BP::CLoadDatabaseConnectionConfig loader;
    EXPECT_EQ(loader.LoadConfigFile("", false), -1);
}

}  // namespace
