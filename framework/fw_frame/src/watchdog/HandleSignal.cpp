#include "HandleSignal.h"

#include "MainCtrl.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <unistd.h>

namespace BP {

namespace {

void WriteOut(const char* text) {
    // write() is safe inside a signal handler, printf is not.
    const ssize_t ignored = ::write(STDOUT_FILENO, text, std::strlen(text));
    (void)ignored;
}

void OnStopSignal(int signo) {
    const int saved = errno;
    WriteOut(signo == SIGINT ? "----in CTRL_C_EVENT\n" : "----in CTRL_SHUTDOWN_EVENT\n");
    CMainCtrl::RequestStop();
    errno = saved;
}

}  // namespace

void CHandleSignal::Init() {
    struct sigaction action;
    std::memset(&action, 0, sizeof(action));
    action.sa_handler = &OnStopSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGINT, &action, nullptr);
    ::sigaction(SIGTERM, &action, nullptr);

    struct sigaction ignore;
    std::memset(&ignore, 0, sizeof(ignore));
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    ::sigaction(SIGPIPE, &ignore, nullptr);
}

}  // namespace BP
