// Events per second through the gateway's epoll reactor (NVR_Reactor)
// against bare epoll loops over the same sockets in the same program.
//
// Handles are both ends of socketpairs; every end holds one unread byte, so
// every handle stays readable and each wait yields an event at once. The
// handler does not read, so the figures are the loops' own cost per event.
//
// References:
//  - bare one-shot loop: epoll_wait for one event, call the handler, re-arm
//    with EPOLL_CTL_MOD (the reactor's own semantics without the reactor);
//  - bare batched loop: level-triggered, up to 64 events per epoll_wait.
// Counters "ratio" and "ratio_batched" are the reactor's time per event
// divided by the reference's (1.0 = as fast as the bare loop).
#include <sys/epoll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include <benchmark/benchmark.h>

#include "VuzNvrReactor.h"

namespace {

typedef std::chrono::steady_clock Clock;

class CountingHandler : public ACE_Event_Handler {
public:
    explicit CountingHandler(int fd) : m_fd(fd) {}
    ACE_HANDLE get_handle() const override { return m_fd; }
    int handle_input(ACE_HANDLE) override {
        ++m_events;
        return 0;
    }
    unsigned long m_events = 0;

private:
    int m_fd;
};

// `handles` readable descriptors: both ends of handles / 2 socketpairs.
class Handles {
public:
    explicit Handles(int handles) {
        raiseFileLimit(handles + 256);
        for (int i = 0; i < handles / 2; ++i) {
            int sv[2];
            if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0, sv) != 0) {
                std::perror("socketpair");
                std::exit(1);
            }
            const char byte = 'x';
            if (::write(sv[0], &byte, 1) != 1 || ::write(sv[1], &byte, 1) != 1) {
                std::perror("write");
                std::exit(1);
            }
            fds.push_back(sv[0]);
            fds.push_back(sv[1]);
        }
        for (int fd : fds) handlers.emplace_back(new CountingHandler(fd));
    }
    ~Handles() {
        for (int fd : fds) ::close(fd);
    }
    std::vector<int> fds;
    std::vector<std::unique_ptr<CountingHandler> > handlers;

private:
    static void raiseFileLimit(int needed) {
        rlimit lim{};
        if (::getrlimit(RLIMIT_NOFILE, &lim) != 0) return;
        if (lim.rlim_cur >= (rlim_t)needed) return;
        lim.rlim_cur = lim.rlim_max == RLIM_INFINITY || lim.rlim_max >= (rlim_t)needed ? (rlim_t)needed : lim.rlim_max;
        if (::setrlimit(RLIMIT_NOFILE, &lim) != 0 || lim.rlim_cur < (rlim_t)needed) {
            std::fprintf(stderr, "cannot raise the open-file limit to %d\n", needed);
            std::exit(1);
        }
    }
};

int makeEpoll(const Handles& h, uint32_t events) {
    const int ep = ::epoll_create1(EPOLL_CLOEXEC);
    for (size_t i = 0; i < h.fds.size(); ++i) {
        epoll_event ev{};
        ev.events = events;
        ev.data.ptr = h.handlers[i].get();
        if (::epoll_ctl(ep, EPOLL_CTL_ADD, h.fds[i], &ev) != 0) {
            std::perror("epoll_ctl");
            std::exit(1);
        }
    }
    return ep;
}

void BM_EpollEvents(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    const int batch = 100000;
    Handles handles(count);

    NVR_Reactor reactor(new RdlReactor, true);
    for (auto& h : handles.handlers) {
        if (reactor.register_handler(h.get(), ACE_Event_Handler::READ_MASK) != 0) {
            state.SkipWithError("register_handler failed");
            return;
        }
    }
    const int oneShot = makeEpoll(handles, EPOLLIN | EPOLLONESHOT);
    const int level = makeEpoll(handles, EPOLLIN);

    double nvrSeconds = 0, bareSeconds = 0, batchedSeconds = 0;
    uint64_t events = 0;
    for (auto _ : state) {
        const Clock::time_point t0 = Clock::now();
        for (int i = 0; i < batch; ++i) {
            reactor.handle_events(nullptr);
        }
        const Clock::time_point t1 = Clock::now();
        for (int i = 0; i < batch; ++i) {
            epoll_event ev;
            if (::epoll_wait(oneShot, &ev, 1, -1) != 1) continue;
            CountingHandler* h = static_cast<CountingHandler*>(ev.data.ptr);
            if (h->handle_input(h->get_handle()) == 0) {
                epoll_event again{};
                again.events = ev.events | EPOLLONESHOT;
                again.data.ptr = h;
                ::epoll_ctl(oneShot, EPOLL_CTL_MOD, h->get_handle(), &again);
            }
        }
        const Clock::time_point t2 = Clock::now();
        for (int done = 0; done < batch;) {
            epoll_event evs[64];
            const int n = ::epoll_wait(level, evs, 64, -1);
            for (int k = 0; k < n; ++k) {
                CountingHandler* h = static_cast<CountingHandler*>(evs[k].data.ptr);
                h->handle_input(h->get_handle());
            }
            done += n > 0 ? n : 0;
        }
        const Clock::time_point t3 = Clock::now();
        events += batch;
        nvrSeconds += std::chrono::duration<double>(t1 - t0).count();
        bareSeconds += std::chrono::duration<double>(t2 - t1).count();
        batchedSeconds += std::chrono::duration<double>(t3 - t2).count();
    }

    unsigned long upcalls = 0;
    for (auto& h : handles.handlers) upcalls += h->m_events;
    benchmark::DoNotOptimize(upcalls);
    for (auto& h : handles.handlers) reactor.remove_handler(h.get(), ACE_Event_Handler::READ_MASK);
    reactor.close();
    ::close(oneShot);
    ::close(level);

    const double nvrRate = nvrSeconds > 0 ? events / nvrSeconds : 0;
    const double bareRate = bareSeconds > 0 ? events / bareSeconds : 0;
    const double batchedRate = batchedSeconds > 0 ? events / batchedSeconds : 0;
    state.counters["nvr_events_per_s"] = nvrRate;
    state.counters["bare_events_per_s"] = bareRate;
    state.counters["batched_events_per_s"] = batchedRate;
    state.counters["ratio"] = bareSeconds > 0 ? nvrSeconds / bareSeconds : 0;
    state.counters["ratio_batched"] = batchedSeconds > 0 ? nvrSeconds / batchedSeconds : 0;
    char label[128];
    std::snprintf(label, sizeof(label), "%d handles: reactor / bare one-shot = %.2f, / bare batched = %.2f", count,
                  bareSeconds > 0 ? nvrSeconds / bareSeconds : 0.0,
                  batchedSeconds > 0 ? nvrSeconds / batchedSeconds : 0.0);
    state.SetLabel(label);
}
BENCHMARK(BM_EpollEvents)->Arg(1000)->Arg(10000)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
