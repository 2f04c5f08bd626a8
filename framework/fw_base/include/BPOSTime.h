// Process-wide clock of the framework. Works as OSTime::Time(),
// OSTime::Instance().Time() and OSTime::Instance()->Time().
//
// Manual mode (tests only; off unless a test or a test-only setting turns it
// on): the clock stands still at a time the test sets and moves only when the
// test advances it. Every reader of the clock follows it: Time(), Now() and
// NowMicros(), the gateway's reactor timers (their timer queues read
// NowMicros() as their time policy) and the periodic routines that compare
// Time() against their last run. Advancing calls every registered listener
// (the gateway's reactors wake up, so timers that became due fire at once).
// A periodic timer advanced over several of its intervals fires once and is
// then due one interval after the new time; a test that wants N ticks
// advances N times by the interval.
//
//   BP::OSTime::SetManual(0);          // stand still at the current wall time
//   BP::OSTime::AdvanceSeconds(5);     // timers due within 5 s fire now
//   BP::OSTime::SetReal();             // back to the wall clock
//
// Links measure their heartbeats on this clock too: a process whose clock is
// advanced in steps larger than its links' heartbeat allowance sees them time
// out, so a test that drives a whole process configures long heartbeats.
// Thread: every operation may be called from any thread. Listeners run on the
// advancing thread under the listener lock: they must be quick and must not
// add or remove listeners.
#pragma once

#include <cstdint>
#include <ctime>

namespace BP {

class OSTime {
public:
    static OSTime& Instance() { return m_instance; }
    OSTime* operator->() { return this; }
    virtual ~OSTime() {}

    // Seconds since 1970-01-01 UTC: the wall clock, or the manual time.
    static int64_t Time();
    // The same as time_t.
    static time_t Now() { return static_cast<time_t>(Time()); }
    // Microseconds since 1970-01-01 UTC, on the same clock as Time().
    static int64_t NowMicros();

    // Manual mode from `startMicros` (0: the current wall time).
    static void SetManual(int64_t startMicros);
    // Back to the wall clock; manual time is forgotten.
    static void SetReal();
    static bool IsManual();
    // Moves the manual time forward (a negative step is refused) and calls
    // the listeners. false when not in manual mode or for a negative step.
    static bool AdvanceMicros(int64_t micros);
    static bool AdvanceSeconds(int64_t seconds) { return AdvanceMicros(seconds * 1000000); }

    // Called after each advance (and after a change of mode) with its context.
    typedef void (*ClockListener)(void* context);
    // Registers a listener; false for a null one.
    static bool AddListener(ClockListener listener, void* context);
    // Removes the listener of that context; waits for a running call to end.
    static void RemoveListener(ClockListener listener, void* context);

private:
    OSTime() {}
    OSTime(const OSTime&) = delete;
    OSTime& operator=(const OSTime&) = delete;

    static void NotifyListeners();

    static OSTime m_instance;
};

}  // namespace BP
