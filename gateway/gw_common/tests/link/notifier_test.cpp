// Gateway notifier: attach order, duplicates, detach and self-attachment.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "VuzNotifier.h"

namespace {

struct Recorder : VuzObserver {
    explicit Recorder(std::string name, std::vector<std::string>* log) : m_name(std::move(name)), m_log(log) {}
    void Update(std::shared_ptr<VuzMessage> message) override {
        m_log->push_back(m_name + ":" + std::to_string(message->GetMessageType()));
    }
    std::string m_name;
    std::vector<std::string>* m_log;
};

// A device object that is both notifier and observer.
struct Both : VuzNotifier, VuzObserver {
    void Update(std::shared_ptr<VuzMessage>) override { ++updates; }
    int updates = 0;
};

TEST(NotifierTest, ObserversAreCalledInAttachOrderOncePerEntry) {
    std::vector<std::string> log;
    Recorder a("a", &log);
    Recorder b("b", &log);
    VuzNotifier notifier;
    auto message = std::make_shared<VuzMessage>();
    EXPECT_EQ(EN_VUZ_MESSAGE_TYPE_MAX, message->GetMessageType());
    notifier.Notify(message);
    EXPECT_TRUE(log.empty());

    notifier.Attach(&a);
    notifier.Attach(&b);
    notifier.Attach(&a);
    message->SetMessageTye(EN_VUZ_MESSAGE_TYPE_MAIN_DEVICE_ONLINE);
    notifier.Notify(message);
    EXPECT_EQ((std::vector<std::string>{"a:1", "b:1", "a:1"}), log);

    log.clear();
    notifier.Detach(&a);  // both entries
    notifier.Detach(&a);
    notifier.Notify(message);
    EXPECT_EQ((std::vector<std::string>{"b:1"}), log);
}

TEST(NotifierTest, ANotifierDoesNotObserveItself) {
    Both both;
    both.Attach(&both);
    both.Notify(std::make_shared<VuzMessage>());
    EXPECT_EQ(0, both.updates);
    Both other;
    both.Attach(&other);
    both.Notify(std::make_shared<VuzMessage>());
    EXPECT_EQ(1, other.updates);
}

}  // namespace
