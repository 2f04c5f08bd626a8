// Stop and console signals of a framework process.
//
//   SIGINT  prints "----in CTRL_C_EVENT", SIGTERM "----in CTRL_SHUTDOWN_EVENT":
//           both ask the main control to stop in order (the main loop ends,
//           UnInit runs and the process ends with 0).
//   SIGPIPE is ignored (a peer closing a socket must not end the process).
//   Every other signal keeps the system's default action.
#pragma once

namespace BP {

class CHandleSignal {
public:
    CHandleSignal() {}
    ~CHandleSignal() {}

    // Installs the handlers.
    static void Init();
};

}  // namespace BP
