// The sectioned reader and writer of the gateway configuration file.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <string>

#include "VuzConfig.h"
#include "kep_test_util.h"

namespace {

class VuzConfigFile : public ::testing::Test {
protected:
    std::string Write(const std::string& content) {
        kep::test::writeFile(m_path, content);
        return m_path;
    }
    std::string Get(VUZ_Config& config, const char* section, const char* key, unsigned size = 64) {
        char value[8064] = {0};
        return config.get(section, key, value, size) == 0 ? std::string(value) : std::string("<missing>");
    }
    kep::test::TempDir m_dir{"vuzconf"};
    std::string m_path = m_dir.file("kep_vuz.conf");
};

}  // namespace

TEST_F(VuzConfigFile, ReadsSectionsItemsAndTheirOddCases) {
    Write(
        "ORPHAN=1\n"
        "[A]\n"
        "KEY = spaced ; remark\r\n"
        "DUP=first\n"
        "DUP=second\n"
        "[]\n"
        "AFTER_EMPTY=x\n"
        "[B\n"
        "INOPEN=y\n"
        "[A]\n"
        "ONLY_SECOND=z\n"
        "no equals\n"
        "=starts with equals\n");
    VUZ_Config config(m_path.c_str());
    struct Case {
        const char* name;
        const char* section;
        const char* key;
        const char* expected;
    };
    const Case cases[] = {
        {"item before any section is dropped", "A", "ORPHAN", "<missing>"},
        {"key keeps its trailing space", "A", "KEY", "<missing>"},
        {"value keeps the remark, trimmed", "A", "KEY ", "spaced ; remark"},
        {"duplicate key: the first", "A", "DUP", "first"},
        {"[] is no header", "A", "AFTER_EMPTY", "x"},
        {"header without ] ends in the line end", "B", "INOPEN", "<missing>"},
        {"the second section of a name is not searched", "A", "ONLY_SECOND", "<missing>"},
        {"missing section", "C", "X", "<missing>"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.expected, Get(config, c.section, c.key)) << c.name;
    }
    EXPECT_EQ("y", Get(config, "B\n", "INOPEN"));
}

TEST_F(VuzConfigFile, GetNeedsRoomForTheTerminator) {
    Write("[S]\nK=12345\n");
    VUZ_Config config(m_path.c_str());
    EXPECT_EQ("12345", Get(config, "S", "K", 6));
    EXPECT_EQ("<missing>", Get(config, "S", "K", 5));
    char value[8] = {0};
    EXPECT_EQ(1, config.get(nullptr, "K", value, 8));
}

TEST_F(VuzConfigFile, SetRewritesTheWholeFileThroughItsBackup) {
    Write(
        "; head comment\n"
        "\n"
        "[A]\n"
        "; item comment\r\n"
        "KEY = old\n"
        "OTHER=1\n"
        "[A]\n"
        "SECOND=2\n"
        "; trailing comment\n");
    ASSERT_EQ(0, chmod(m_path.c_str(), 0600));
    VUZ_Config config(m_path.c_str());
    EXPECT_EQ(0, config.set("A", "OTHER", "9"));
    EXPECT_EQ(
        "; head comment\n"
        "\n"
        "[A]\n"
        "; item comment\r\n"
        "KEY =old\n"
        "OTHER=9\n"
        "[A]\n"
        "SECOND=2\n",
        kep::test::readFile(m_path));
    struct stat st;
    ASSERT_EQ(0, stat(m_path.c_str(), &st));
    EXPECT_EQ(0600u, st.st_mode & 0777) << "the permission bits survive the rewrite";
    EXPECT_NE(0, access((m_path + ".bak").c_str(), F_OK)) << "the backup was renamed";

    EXPECT_EQ(1, config.set("A", "SECOND", "3")) << "only the first section of a name";
    EXPECT_EQ(1, config.set("Z", "OTHER", "3"));
    EXPECT_EQ(1, config.set("A", "NEW", "3")) << "items are never added";
    EXPECT_EQ(2, config.set("A", nullptr, "3"));
    EXPECT_EQ(1, config.set("A", "OTHER", "1\nINJECTED=1")) << "a value cannot add lines";
    EXPECT_EQ(std::string::npos, kep::test::readFile(m_path).find("INJECTED"));
}

TEST_F(VuzConfigFile, ChangesThroughTwoObjectsAreBothKept) {
    Write("[A]\nX=1\nY=1\n");
    VUZ_Config first(m_path.c_str());
    VUZ_Config second(m_path.c_str());
    ASSERT_EQ(0, first.set("A", "X", "2"));
    ASSERT_EQ(0, second.set("A", "Y", "2"));
    EXPECT_EQ("[A]\nX=2\nY=2\n", kep::test::readFile(m_path));
}

TEST_F(VuzConfigFile, AFailedSaveKeepsTheOldFileAndValue) {
    Write("[A]\nX=1\n");
    VUZ_Config config(m_path.c_str());
    // A folder where the backup file should go makes the save fail.
    kep::test::makeDirs(m_path + ".bak");
    EXPECT_EQ(1, config.set("A", "X", "2"));
    EXPECT_EQ("[A]\nX=1\n", kep::test::readFile(m_path));
    EXPECT_EQ("1", Get(config, "A", "X"));
}

TEST_F(VuzConfigFile, AMissingFileGivesAnEmptyObject) {
    VUZ_Config config(m_dir.file("none.conf").c_str());
    EXPECT_TRUE(config.Sections().empty());
    EXPECT_EQ(1, config.set("A", "X", "1"));
}

TEST_F(VuzConfigFile, SplitsAndTrimsLines) {
    VUZ_Config config(m_path.c_str());
    char key[VUZ_Config::KEY_BUF] = {0};
    char value[VUZ_Config::VALUE_BUF] = {0};
    EXPECT_EQ(3, config.GetKeyAndValue("abc=d=e\n", key, value));
    EXPECT_STREQ("abc", key);
    EXPECT_STREQ("d=e\n", value);
    EXPECT_EQ(0, config.GetKeyAndValue("=x", key, value));
    EXPECT_EQ(0, config.GetKeyAndValue("nothing", key, value));
    EXPECT_EQ(-1, config.GetKeyAndValue(nullptr, key, value));
    const std::string longKey(200, 'k');
    EXPECT_EQ(0, config.GetKeyAndValue((longKey + "=1").c_str(), key, value)) << "a key over 128 characters";
    char text[] = " \t a b \r\n";
    EXPECT_STREQ("a b", config.rtrim(text));
    EXPECT_EQ(nullptr, config.rtrim(nullptr));
}

TEST_F(VuzConfigFile, AZeroByteDoesNotMergeLinesWhenTheFileIsWritten) {
    Write(std::string("; note\0cut\n[A]\nX=1\n", 19));
    VUZ_Config config(m_path.c_str());
    ASSERT_EQ(0, config.set("A", "X", "2"));
    EXPECT_EQ("; notecut\n[A]\nX=2\n", kep::test::readFile(m_path));
}

TEST_F(VuzConfigFile, OverLongItemsAreDroppedAndLongLinesReadInPieces) {
    Write("[A]\nFITS=" + std::string(8062, 'v') + "\nTOO_LONG=" + std::string(8063, 'v') + "\n" +
          std::string(8191, ';') + "[B]\nY=1\n");
    VUZ_Config config(m_path.c_str());
    EXPECT_EQ(8062u, Get(config, "A", "FITS", 8064).size()) << "the text after = holds its line end too";
    EXPECT_EQ("<missing>", Get(config, "A", "TOO_LONG", 8064));
    EXPECT_EQ("1", Get(config, "B", "Y")) << "the rest of a line over 8191 characters is a line of its own";
}
