#include "BPOSTime.h"

#include <sys/time.h>

#include <atomic>
#include <ctime>
#include <mutex>
#include <vector>

namespace BP {

namespace {

struct ListenerEntry {
    OSTime::ClockListener listener;
    void* context;
};

std::atomic<bool> g_manual{false};
std::atomic<int64_t> g_manualMicros{0};
std::mutex g_listenerMutex;
std::vector<ListenerEntry>& Listeners() {
    static std::vector<ListenerEntry>* listeners = new std::vector<ListenerEntry>();  // outlives static destructors
    return *listeners;
}

int64_t WallMicros() {
    struct timespec ts;
    if (clock_gettime(CLOCK_REALTIME, &ts) != 0) {
        return static_cast<int64_t>(std::time(nullptr)) * 1000000;
    }
    return static_cast<int64_t>(ts.tv_sec) * 1000000 + static_cast<int64_t>(ts.tv_nsec / 1000);
}

}  // namespace

OSTime OSTime::m_instance;

int64_t OSTime::Time() {
    if (g_manual.load(std::memory_order_acquire)) {
        return g_manualMicros.load(std::memory_order_acquire) / 1000000;
    }
    return static_cast<int64_t>(std::time(nullptr));
}

int64_t OSTime::NowMicros() {
    if (g_manual.load(std::memory_order_acquire)) {
        return g_manualMicros.load(std::memory_order_acquire);
    }
    return WallMicros();
}

void OSTime::SetManual(int64_t startMicros) {
    g_manualMicros.store(startMicros > 0 ? startMicros : WallMicros(), std::memory_order_release);
    g_manual.store(true, std::memory_order_release);
    NotifyListeners();
}

void OSTime::SetReal() {
    g_manual.store(false, std::memory_order_release);
    NotifyListeners();
}

bool OSTime::IsManual() { return g_manual.load(std::memory_order_acquire); }

bool OSTime::AdvanceMicros(int64_t micros) {
    if (!g_manual.load(std::memory_order_acquire) || micros < 0) {
        return false;
    }
    g_manualMicros.fetch_add(micros, std::memory_order_acq_rel);
    NotifyListeners();
    return true;
}

bool OSTime::AddListener(ClockListener listener, void* context) {
    if (listener == nullptr) {
        return false;
    }
    std::lock_guard<std::mutex> guard(g_listenerMutex);
    Listeners().push_back(ListenerEntry{listener, context});
    return true;
}

void OSTime::RemoveListener(ClockListener listener, void* context) {
    std::lock_guard<std::mutex> guard(g_listenerMutex);
    std::vector<ListenerEntry>& listeners = Listeners();
    for (size_t i = 0; i < listeners.size(); ++i) {
        if (listeners[i].listener == listener && listeners[i].context == context) {
            listeners.erase(listeners.begin() + static_cast<long>(i));
            return;
        }
    }
}

void OSTime::NotifyListeners() {
    std::lock_guard<std::mutex> guard(g_listenerMutex);
    for (const ListenerEntry& entry : Listeners()) {
        entry.listener(entry.context);
    }
}

}  // namespace BP
