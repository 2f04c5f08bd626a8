// Test-only driver of the gateway process's clock. Off unless the process is
// started with the environment variable KEP_VUZ_TEST_CLOCK_FILE naming a
// file; production never sets it. When set, the service start switches the
// process clock (BP::OSTime) to manual mode and a small thread watches the
// file: it holds the total number of seconds the test wants the clock moved
// since the start (a decimal number). The thread advances the clock towards
// it in steps of at most 5 s; after each step the reactors run their due
// timers and the service thread runs its periodic routine (at most 3 s real
// waited for it). Then it writes the seconds applied so far into
// "<file>.applied" (written beside and renamed), which the test waits for.
// Links measure heartbeats on the same clock: a test that moves the clock by
// more than four heartbeat intervals configures longer heartbeats (net.xml).
// Thread: start and stop from the service's start and stop.
#pragma once

namespace BP {

// Starts the driver when the environment asks for it; nothing otherwise.
void StartVuzTestClockIfAsked();
// Counts a pass of the service's periodic routine (the driver waits for it).
void NoteVuzServiceRoutingPass();
// Stops and joins the driver (nothing when it does not run).
void StopVuzTestClock();

}  // namespace BP
