#include <gtest/gtest.h>

#include <string>

#include "BPDirectory.h"
#include "BPDllLoad.h"
#include "BPMemStat.h"
#include "kep_test_util.h"

namespace {

const char* const kPluginPath = UTIL_TEST_PLUGIN_PATH;
const char* const kPluginName = "fw_base_util_test_plugin";

typedef int (*AnswerFn)();

class DllLoadTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_baseline = BP_MemGet(BP_MEM_ID_MAX);
        set_home_directory(m_home.path());
    }
    void TearDown() override {
        BP::CDllLoadMgr::Instance().UnloadAllDlls();
        EXPECT_EQ(m_baseline, BP_MemGet(BP_MEM_ID_MAX));
        set_home_directory("");
    }

    // Puts the plug-in into the home folder's service folder.
    void InstallServicePlugin() {
        kep::test::writeFile(m_home.file(std::string("lib/services/lib") + kPluginName + ".so"),
                             kep::test::readFile(kPluginPath));
    }

    kep::test::TempDir m_home{"util-dll"};
    int m_baseline = 0;
};

TEST_F(DllLoadTest, ServicePluginComesFromTheServiceFolder) {
    BP::CDllLoadMgr& mgr = BP::CDllLoadMgr::Instance();
    EXPECT_EQ(-1, mgr.LoadDll(kPluginName, true));  // not installed yet: no entry left behind
    EXPECT_EQ(nullptr, mgr.GetFunctionPtr(kPluginName, "UtilTestPluginAnswer"));

    InstallServicePlugin();
    ASSERT_EQ(0, mgr.LoadDll(kPluginName, true));
    EXPECT_EQ(0, mgr.LoadDll(kPluginName, true));  // loaded once
    EXPECT_EQ(m_baseline + 1, BP_MemGet(BP_MEM_ID_MAX));

    auto answer = reinterpret_cast<AnswerFn>(mgr.GetFunctionPtr(kPluginName, "UtilTestPluginAnswer"));
    ASSERT_NE(nullptr, answer);
    EXPECT_EQ(42, answer());
    EXPECT_EQ(nullptr, mgr.GetFunctionPtr(kPluginName, "NoSuchFunction"));

    mgr.UnloadAllDlls();
    EXPECT_EQ(nullptr, mgr.GetFunctionPtr(kPluginName, "UtilTestPluginAnswer"));
}

TEST_F(DllLoadTest, PlainLibraryByPath) {
    BP::CDllLoadMgr& mgr = BP::CDllLoadMgr::Instance();
    ASSERT_EQ(0, mgr.LoadDll(kPluginPath, false));
    auto answer = reinterpret_cast<AnswerFn>(mgr.GetFunctionPtr(kPluginPath, "UtilTestPluginAnswer"));
    ASSERT_NE(nullptr, answer);
    EXPECT_EQ(42, answer());
    // Another name is another entry, even for the same file.
    EXPECT_EQ(nullptr, mgr.GetFunctionPtr(kPluginName, "UtilTestPluginAnswer"));
}

TEST_F(DllLoadTest, FailuresAreClear) {
    BP::CDllLoadMgr& mgr = BP::CDllLoadMgr::Instance();
    InstallServicePlugin();
    const struct {
        const char* name;
        bool isService;
    } refused[] = {
        {"", false},
        {"", true},
        {"no_such_plugin_xyz", false},
        {"no_such_plugin_xyz", true},
        {"/nonexistent/libx.so", false},
        // A service plug-in must be a plain name inside the service folder.
        {"../services/fw_base_util_test_plugin", true},
        {"sub/fw_base_util_test_plugin", true},
        {"..", true},
    };
    for (const auto& c : refused) {
        EXPECT_EQ(-1, mgr.LoadDll(c.name, c.isService)) << c.name;
        EXPECT_EQ(nullptr, mgr.GetFunctionPtr(c.name, "UtilTestPluginAnswer")) << c.name;
    }
    EXPECT_EQ(m_baseline, BP_MemGet(BP_MEM_ID_MAX));

    ASSERT_EQ(0, mgr.LoadDll(kPluginName, true));
    EXPECT_EQ(nullptr, mgr.GetFunctionPtr(kPluginName, ""));
    EXPECT_EQ(nullptr, mgr.GetFunctionPtr("", "UtilTestPluginAnswer"));
}

TEST_F(DllLoadTest, PathsOfServiceAndPlainLibraries) {
    BP::CDllLoad dll(kPluginName, true);
    EXPECT_FALSE(dll.IsLoaded());
    EXPECT_EQ(nullptr, dll.GetFunctionPtr("UtilTestPluginAnswer"));  // not loaded
    ASSERT_TRUE(dll.Init());
    EXPECT_EQ(m_home.path() + "/lib/services/lib" + kPluginName + ".so", dll.GetPath());

    BP::CDllLoad plain("zorv", false);
    ASSERT_TRUE(plain.Init());
    EXPECT_EQ("libzorv.so", plain.GetPath());
}

}  // namespace
