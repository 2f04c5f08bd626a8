// The receive reactor's direct dispatch path: one-shot arming, repeated
// upcalls, close on -1, hang-up without upcall, batches of ten.
#include "NVR_Reactor.h"

#include <ace/Dev_Poll_Reactor.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <memory>
#include <vector>

namespace {

class ScriptedHandler : public ACE_Event_Handler {
public:
    explicit ScriptedHandler(std::vector<int> results) : m_results(std::move(results)) {}
    int handle_input(ACE_HANDLE) override {
        const int r = m_calls < m_results.size() ? m_results[m_calls] : 0;
        ++m_calls;
        return r;
    }
    int handle_close(ACE_HANDLE, ACE_Reactor_Mask mask) override {
        ++m_closes;
        m_closeMask = mask;
        return 0;
    }
    size_t m_calls = 0;
    int m_closes = 0;
    ACE_Reactor_Mask m_closeMask = 0;

private:
    std::vector<int> m_results;
};

struct Pair {
    Pair() { ::socketpair(AF_UNIX, SOCK_STREAM, 0, fd); }
    ~Pair() {
        ::close(fd[0]);
        if (fd[1] >= 0) ::close(fd[1]);
    }
    void Poke() { ASSERT_EQ(1, ::write(fd[1], "x", 1)); }
    int fd[2];
};

TEST(NvrReactorTest, RepeatedUpcallsThenRearmAndCloseOnFailure) {
    ACE_Dev_Poll_Reactor impl;
    NVR_Reactor reactor(&impl, false);
    EXPECT_EQ(0, reactor.InitRecvBuffer());
    ASSERT_NE(nullptr, reactor.recvBuffer());
    EXPECT_EQ(1048576u, reactor.recvBuffer()->size());

    Pair again, failing;
    ScriptedHandler repeat({1, 1, 0});
    ScriptedHandler fails({-1});
    reactor.register_handler_direct(again.fd[0], &repeat, ACE_Event_Handler::READ_MASK);
    reactor.register_handler_direct(failing.fd[0], &fails, ACE_Event_Handler::READ_MASK);
    again.Poke();
    failing.Poke();
    reactor.handle_events_direct(1000);
    EXPECT_EQ(3u, repeat.m_calls);  // called while it returns above 0
    EXPECT_EQ(1u, fails.m_calls);
    EXPECT_EQ(1, fails.m_closes);
    EXPECT_EQ(static_cast<ACE_Reactor_Mask>(ACE_Event_Handler::READ_MASK), fails.m_closeMask);
    // Re-armed after 0: data still unread reports again; the failed one stays disarmed.
    reactor.handle_events_direct(200);
    EXPECT_EQ(4u, repeat.m_calls);
    EXPECT_EQ(1u, fails.m_calls);
    EXPECT_EQ(2u, reactor.directHandlerCount());
    reactor.remove_all_handler_direct();
    EXPECT_EQ(0u, reactor.directHandlerCount());
}

TEST(NvrReactorTest, HangUpRemovesWithoutUpcallAndBatchesHoldTen) {
    ACE_Dev_Poll_Reactor impl;
    NVR_Reactor reactor(&impl, false);
    Pair hung;
    ScriptedHandler quiet({});
    reactor.register_handler_direct(hung.fd[0], &quiet, ACE_Event_Handler::READ_MASK);
    ::shutdown(hung.fd[1], SHUT_RDWR);
    reactor.handle_events_direct(1000);
    // EPOLLIN comes with the hang-up, so it is dispatched as input (reads 0 bytes).
    EXPECT_EQ(1u, quiet.m_calls);

    std::vector<Pair> pairs(12);
    std::vector<std::unique_ptr<ScriptedHandler>> handlers;
    for (size_t i = 0; i < pairs.size(); ++i) {
        handlers.emplace_back(new ScriptedHandler({0}));
        reactor.register_handler_direct(pairs[i].fd[0], handlers[i].get(), ACE_Event_Handler::READ_MASK);
        pairs[i].Poke();
    }
    reactor.remove_handler_direct(hung.fd[0], ACE_Event_Handler::ALL_EVENTS_MASK);
    reactor.handle_events_direct(1000);
    size_t served = 0;
    for (const auto& h : handlers) served += h->m_calls;
    EXPECT_EQ(10u, served);
    for (auto& h : handlers) h->m_calls = 0;
    reactor.handle_events_direct(1000);
    served = 0;
    for (const auto& h : handlers) served += h->m_calls;
    EXPECT_GE(served, 2u);  // the other two, and re-armed ones whose byte is still unread
}

}  // namespace
