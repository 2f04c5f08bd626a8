#include "VuzNotifier.h"

void VuzNotifier::Attach(VuzObserver* observer) {
    // An object that is both notifier and observer never observes itself.
    if (observer == nullptr || dynamic_cast<const void*>(observer) == dynamic_cast<const void*>(this)) {
        return;
    }
    std::lock_guard<std::mutex> guard(m_mutex);
    m_ObserverList.push_back(observer);
}

void VuzNotifier::Detach(VuzObserver* observer) {
    std::lock_guard<std::mutex> guard(m_mutex);
    m_ObserverList.remove(observer);
}

void VuzNotifier::Notify(std::shared_ptr<VuzMessage> message) {
    std::lock_guard<std::mutex> guard(m_mutex);
    for (VuzObserver* observer : m_ObserverList) {
        observer->Update(message);
    }
}
