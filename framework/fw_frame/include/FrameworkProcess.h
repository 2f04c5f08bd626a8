// Entry of a framework process.
//
//   int main(int argc, char** argv) {
//       return BP::FrameworkProcessMain(argc, argv, [] { return new (std::nothrow) MyMainCtrl(); });
//   }
//
// A start-up failure is told in one line on standard error and in the run
// log (the file, the element or line, the bad value, the system's error text).
//
// A stop signal while the start-up waits for a listening port ends that
// wait at once; the start-up then fails.
//
// Exit codes: 0 after an orderly stop (SIGTERM or SIGINT), for "-v"/"-V" as
// the first argument and for a second instance of the same program; -1 when
// the logger, key management, the main control or its Init fails; InitLog's
// own result (1) when logging cannot start; 11 when the thread watchdog finds
// a stuck thread.
#pragma once

namespace BP {

class CMainCtrl;

typedef CMainCtrl* (*PFN_CreateMainCtrl)();

// The whole start-up, run loop and shut-down of a framework process; returns
// the process exit code.
int FrameworkProcessMain(int argc, char** argv, PFN_CreateMainCtrl createMainCtrl);

// What follows once logging has started: creates and registers the main thread
// "main" in the calling thread, calls Init(), runs the main loop until a stop
// is requested and calls UnInit(). The main control is taken over and
// destroyed. 0 after an orderly stop, -1 when the main thread cannot be made
// or Init() fails (UnInit() has run then).
int RunMainCtrl(CMainCtrl* mainCtrl);

}  // namespace BP
