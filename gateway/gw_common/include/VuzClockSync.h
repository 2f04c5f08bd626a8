// The gateway's event loops on the process clock (BP::OSTime). Every
// NVR_Reactor's timer queue reads BP::OSTime::NowMicros() as its time policy
// and the reactor registers here while it is open, so that a move of the
// manual test clock wakes it and timers that became due fire at once.
//
// Tests drive the device ticks, the trace sweep and the stall check with
//   BP::OSTime::SetManual(0);
//   CVuzClockSync::AdvanceAndSettle(5);   // every 5 s device tick runs once
// AdvanceAndSettle returns once every open reactor has run the timers that
// were due after the move (work those timers queue may still be running).
// Thread: every operation may be called from any thread.
#pragma once

#include <cstdint>

#include <ace/Time_Value.h>

class NVR_Reactor;

class CVuzClockSync {
public:
    // The process clock as an ACE time (the timer queues' time policy).
    static ACE_Time_Value TimeOfDay();

    // An open reactor joins / leaves (Leave waits for a wake-up in progress).
    static void Join(NVR_Reactor* reactor);
    static void Leave(NVR_Reactor* reactor);

    // Advances the manual clock by `seconds` (false when the clock is not
    // manual), then waits at most `waitMs` real milliseconds until every
    // open reactor has dispatched a marker posted after its due timers.
    // true when all did in time.
    static bool AdvanceAndSettle(int64_t seconds, int waitMs = 5000);
    // The same wait without moving the clock.
    static bool Settle(int waitMs = 5000);
    // Open reactors (inspection).
    static size_t ReactorCount();
};
