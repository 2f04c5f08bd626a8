// Events from an adapter's device object to the gateway's device objects:
// the notifier (subject) calls Update of each attached observer.
#pragma once

#include <list>
#include <memory>
#include <mutex>

enum VUZ_MESSAGE_TYPE {
    EN_VUZ_MESSAGE_TYPE_THREAD_ALIVE = 0,
    EN_VUZ_MESSAGE_TYPE_MAIN_DEVICE_ONLINE = 1,
    EN_VUZ_MESSAGE_TYPE_MAX = 2  // not set
};

class VuzMessage {
public:
    VuzMessage() : m_enMessageType(EN_VUZ_MESSAGE_TYPE_MAX) {}
    virtual ~VuzMessage() {}

    VUZ_MESSAGE_TYPE GetMessageType() const { return m_enMessageType; }
    void SetMessageTye(VUZ_MESSAGE_TYPE type) { m_enMessageType = type; }

private:
    VUZ_MESSAGE_TYPE m_enMessageType;
};

class VuzObserver {
public:
    virtual ~VuzObserver() {}
    virtual void Update(std::shared_ptr<VuzMessage> message) = 0;
};

// Observers are not owned and must be detached before they are destroyed.
// Update runs with the notifier's lock held: an observer must not attach or
// detach on the same notifier from inside it.
class VuzNotifier {
public:
    VuzNotifier() {}
    virtual ~VuzNotifier() {}

    // Appends the observer (also when it is attached already); the notifier itself is not attached.
    void Attach(VuzObserver* observer);
    // Removes every entry of the observer.
    void Detach(VuzObserver* observer);
    // Calls Update of every attached observer in attach order.
    void Notify(std::shared_ptr<VuzMessage> message);

private:
    VuzNotifier(const VuzNotifier&) = delete;
    VuzNotifier& operator=(const VuzNotifier&) = delete;

    std::list<VuzObserver*> m_ObserverList;
    std::mutex m_mutex;
};
