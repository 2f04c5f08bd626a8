// The watcher calls back for writes and renames of the watched file only.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <string>

#include "bpInotifyEventWatcher.h"
#include "kep_process_test_util.h"
#include "kep_test_util.h"

TEST(InotifyWatcher, CallsBackForWritesAndRenamesOfItsFileOnly) {
    kep::test::TempDir dir("inotify");
    const std::string file = dir.file("watched.xml");
    kep::test::writeFile(file, "one");

    bpInotifyEventWatcher watcher;
    ASSERT_EQ(0, watcher.open(nullptr));
    InotifyConfigHandler handler;
    handler.setFullFilePath(file);
    std::atomic<int> calls{0};
    handler.setCallback([&calls]() { ++calls; });
    ASSERT_EQ(0, watcher.AddWatch(&handler));

    kep::test::writeFile(dir.file("other.xml"), "x");
    kep::test::writeFile(file, "two");
    EXPECT_TRUE(kep::test::Eventually([&]() { return calls.load() >= 1; }, 5));
    const int afterWrite = calls.load();

    kep::test::writeFile(dir.file("watched.xml.bak"), "three");
    ASSERT_EQ(0, std::rename(dir.file("watched.xml.bak").c_str(), file.c_str()));
    EXPECT_TRUE(kep::test::Eventually([&]() { return calls.load() > afterWrite; }, 5));
    watcher.close();
    const int atClose = calls.load();
    kep::test::writeFile(file, "four");
    EXPECT_EQ(atClose, calls.load()) << "no call after close";
}

TEST(InotifyWatcher, RefusesWatchesItCannotPlace) {
    bpInotifyEventWatcher watcher;
    InotifyConfigHandler handler;
    handler.setFullFilePath("/tmp/x");
    EXPECT_EQ(1, watcher.AddWatch(&handler)) << "not open";
    ASSERT_EQ(0, watcher.open(nullptr));
    EXPECT_EQ(1, watcher.open(nullptr)) << "already open";
    EXPECT_EQ(1, watcher.AddWatch(nullptr));
    InotifyConfigHandler missing;
    missing.setFullFilePath("/no/such/folder/file.xml");
    EXPECT_EQ(1, watcher.AddWatch(&missing));
    InotifyConfigHandler empty;
    EXPECT_EQ(1, watcher.AddWatch(&empty));
}
