// The watchdog: registration slots, sweeps over silent threads, appexit.
#include "ZorvDaemonThread.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace {

timeval At(long s) {
    timeval t;
    t.tv_sec = s;
    t.tv_usec = 0;
    return t;
}

TEST(ZorvDaemonThread, SweepEndsTheProcessOnlyForThreadsSilentLongerThanTheInterval) {
    CZORV_Daemon_Thread* d = CZORV_Daemon_Thread::instance();
    d->Reset(600, 2);
    const long t0 = 5000000;
    {
        CThread_Stat_Reporter worker("worker", ZORV_MESSAGE_DAEMON, 1);
        ASSERT_EQ(0, worker.index());
        worker.ReportStat(At(t0), 1);
        EXPECT_EQ(CZORV_Daemon_Thread::SWEEP_CLOCK_JUMP, d->Sweep(t0));  // first sweep sets the clock
        EXPECT_EQ(CZORV_Daemon_Thread::SWEEP_OK, d->Sweep(t0 + 300));    // silent 300 s: logged only
        EXPECT_EQ(CZORV_Daemon_Thread::SWEEP_OK, d->Sweep(t0 + 600));
        EXPECT_EQ(CZORV_Daemon_Thread::SWEEP_KILL, d->Sweep(t0 + 601));
        worker.ReportStat(At(t0 + 601), 1);
        EXPECT_EQ(CZORV_Daemon_Thread::SWEEP_OK, d->Sweep(t0 + 602));
        EXPECT_EQ(1, d->RegisteredCount());
    }
    EXPECT_EQ(0, d->RegisteredCount());  // the reporter left with its scope

    // Recording threads end the process only when two are stuck in one sweep.
    CThread_Stat_Reporter rec1("rec1", REAL_RECORD_DAEMON, 2);
    rec1.ReportStat(At(t0), 1);
    EXPECT_EQ(CZORV_Daemon_Thread::SWEEP_OK, d->Sweep(t0 + 605));
    EXPECT_EQ(CZORV_Daemon_Thread::SWEEP_OK, d->Sweep(t0 + 700));
    CThread_Stat_Reporter rec2("rec2", REAL_RECORD_DAEMON, 3);
    rec2.ReportStat(At(t0), 1);
    EXPECT_EQ(CZORV_Daemon_Thread::SWEEP_KILL, d->Sweep(t0 + 710));
    // A thread that never reported is never the reason.
    EXPECT_EQ(-1, d->UnregistThread(2048));
}

TEST(ZorvDaemonThread, AppexitAbortsTheProcessAfterItsPause) {
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) appexit();
    int status = 0;
    ASSERT_EQ(pid, ::waitpid(pid, &status, 0));
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(SIGABRT, WTERMSIG(status));
}

}  // namespace
