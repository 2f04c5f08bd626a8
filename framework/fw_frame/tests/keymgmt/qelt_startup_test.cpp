#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "OMAdapter.h"
#include "QELTStartup.h"
#include "kep_syspath.h"
#include "kep_test_util.h"
#include "qelt.h"

namespace {

TEST(QELTStartup, InitCreatesTheKeyStoreAndFailsOnADamagedOne) {
    kep::test::ScopedSystemRoot root;
    VloxFinalizeEx();
    ASSERT_EQ(InitQELT(), 0);
    std::string ks = VESK::SystemPath(QELT_KEYSTORE_FILE);
    struct stat st;
    ASSERT_EQ(stat(ks.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(KEP_QELT_IsReady(), 1);
    EXPECT_EQ(UninitQELT(), 0);
    ASSERT_EQ(InitQELT_SDK(), 0);
    EXPECT_EQ(UninitQELT(), 0);

    // Both key-store files damaged: 1, with the component's result in the log line.
    kep::test::writeFile(ks, "bad");
    kep::test::writeFile(VESK::SystemPath(QELT_KEYSTORE_BACKUP_FILE), "bad");
    FW_LOG_CONF conf;
    memset(&conf, 0, sizeof(conf));
    snprintf(conf.Path, sizeof(conf.Path), "%s/log", root.path().c_str());
    snprintf(conf.ModuleType, sizeof(conf.ModuleType), "UT");
    for (auto& i : conf.LogInfo) {
        i.Size = 1 << 20;
        i.Number = 1;
        i.Level = 6;
    }
    ASSERT_EQ(KEP_LogInit(&conf, nullptr), 0);
    EXPECT_EQ(InitQELT(), 1);
    KEP_LogClean();
    std::string run = kep::test::readFile(root.path() + "/log/UT_Run.log");
    EXPECT_NE(run.find("nRet is 3"), std::string::npos);
    EXPECT_NE(run.find("BEGIN"), std::string::npos);
    InitExceptionFilter();
}

TEST(QELTStartup, Callbacks) {
    VLOX_FUNC_EX f;
    KEP_FillQELTCallbacks(&f);
    kep::test::TempDir dir("qeltcb");
    std::string file = dir.file("f.bin");
    kep::test::writeFile(file, "abc");

    // Any mode other than 0 and 1 opens for update: read and write an existing file.
    void* s = f.pfnFileOpen(file.c_str(), 5);
    ASSERT_NE(s, nullptr);
    char buf[4] = {0};
    EXPECT_EQ(f.pfnFileRead(buf, 2, s), 2u);
    int value = 42;
    EXPECT_EQ(f.pfnFileEof(s, &value), 42);
    EXPECT_EQ(f.pfnFileRead(buf, 4, s), 1u);
    EXPECT_EQ(f.pfnFileEof(s, &value), -1);
    EXPECT_EQ(f.pfnFileSeek(s, 0, SEEK_SET), 0);
    EXPECT_EQ(f.pfnFileWrite("Z", 1, s), 1u);
    EXPECT_EQ(f.pfnFileClose(s), 0);
    EXPECT_EQ(kep::test::readFile(file), "Zbc");
    EXPECT_EQ(f.pfnFileOpen(dir.file("missing").c_str(), 5), nullptr);
    EXPECT_EQ(f.pfnFileExist(file.c_str()), 1);
    EXPECT_EQ(f.pfnFileExist(dir.file("missing").c_str()), 0);

    // Files written through the callbacks are for the owner only.
    s = f.pfnFileOpen(dir.file("new.bin").c_str(), 1);
    ASSERT_NE(s, nullptr);
    f.pfnFileClose(s);
    struct stat st;
    ASSERT_EQ(stat(dir.file("new.bin").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(f.pfnFileRemove(dir.file("new.bin").c_str()), 0);

    unsigned char rnd[16] = {0};
    unsigned char* prnd = rnd;
    EXPECT_EQ(f.pfnRandom(nullptr, 4), 0);
    EXPECT_EQ(f.pfnRandom(rnd, 0), 0);
    EXPECT_EQ(f.pfnRandom(rnd, sizeof(rnd)), 1);
    EXPECT_EQ(f.pfnRandomPtr(&prnd, sizeof(rnd)), 1);
    EXPECT_EQ(f.pfnRandomRaw(nullptr, 4), 0);
    EXPECT_EQ(f.pfnRandomRaw(rnd, 0), 1);
    EXPECT_EQ(f.pfnCheck(), 1);
    EXPECT_EQ(f.pfnNoop22(), 0);

    void* lock = nullptr;
    ASSERT_EQ(f.pfnLockCreate(&lock), 1);
    EXPECT_EQ(f.pfnLockTake(lock), 1);
    EXPECT_EQ(f.pfnLockRelease(lock), 1);
    EXPECT_EQ(f.pfnLockDestroy(lock), 1);
    EXPECT_EQ(f.pfnLockCreate(nullptr), 0);
    EXPECT_EQ(f.pReserved0, nullptr);
    EXPECT_EQ(f.pReserved29[11], nullptr);
}

}  // namespace
