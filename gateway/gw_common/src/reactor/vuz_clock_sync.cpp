#include "VuzClockSync.h"

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <new>
#include <set>

#include <ace/Event_Handler.h>

#include "BPOSTime.h"
#include "KepLogLine.h"
#include "VuzNvrReactor.h"

namespace {

struct SettleState {
    std::mutex mutex;
    std::condition_variable done;
    size_t pending = 0;
};

// Posted once on a reactor; its dispatch counts the reactor as settled.
class CSettleMarker : public ACE_Event_Handler {
public:
    explicit CSettleMarker(const std::shared_ptr<SettleState>& state) : m_state(state) {}
    int handle_exception(ACE_HANDLE) override {
        {
            std::lock_guard<std::mutex> guard(m_state->mutex);
            if (m_state->pending > 0) {
                --m_state->pending;
            }
        }
        m_state->done.notify_all();
        delete this;
        return 0;
    }

private:
    std::shared_ptr<SettleState> m_state;
};

std::mutex& RegistryMutex() {
    static std::mutex* mutex = new std::mutex();  // outlives static destructors
    return *mutex;
}

std::set<NVR_Reactor*>& Registry() {
    static std::set<NVR_Reactor*>* reactors = new std::set<NVR_Reactor*>();
    return *reactors;
}

void WakeReactor(void* context) { static_cast<NVR_Reactor*>(context)->WakeUpTimer(); }

}  // namespace

ACE_Time_Value CVuzClockSync::TimeOfDay() {
    const int64_t micros = BP::OSTime::NowMicros();
    return ACE_Time_Value(static_cast<time_t>(micros / 1000000), static_cast<suseconds_t>(micros % 1000000));
}

void CVuzClockSync::Join(NVR_Reactor* reactor) {
    if (reactor == nullptr) {
        return;
    }
    std::lock_guard<std::mutex> guard(RegistryMutex());
    if (Registry().insert(reactor).second) {
        (void)BP::OSTime::AddListener(&WakeReactor, reactor);
    }
}

void CVuzClockSync::Leave(NVR_Reactor* reactor) {
    std::lock_guard<std::mutex> guard(RegistryMutex());
    if (Registry().erase(reactor) != 0) {
        BP::OSTime::RemoveListener(&WakeReactor, reactor);
    }
}

size_t CVuzClockSync::ReactorCount() {
    std::lock_guard<std::mutex> guard(RegistryMutex());
    return Registry().size();
}

bool CVuzClockSync::AdvanceAndSettle(int64_t seconds, int waitMs) {
    if (!BP::OSTime::AdvanceSeconds(seconds)) {
        return false;
    }
    return Settle(waitMs);
}

bool CVuzClockSync::Settle(int waitMs) {
    std::shared_ptr<SettleState> state = std::make_shared<SettleState>();
    {
        std::lock_guard<std::mutex> guard(RegistryMutex());
        for (NVR_Reactor* reactor : Registry()) {
            CSettleMarker* marker = new (std::nothrow) CSettleMarker(state);
            if (marker == nullptr) {
                continue;
            }
            {
                std::lock_guard<std::mutex> count(state->mutex);
                ++state->pending;
            }
            if (reactor->notify(marker, ACE_Event_Handler::EXCEPT_MASK) != 0) {
                std::lock_guard<std::mutex> count(state->mutex);
                --state->pending;
                delete marker;
            }
        }
    }
    std::unique_lock<std::mutex> lock(state->mutex);
    const bool settled =
        state->done.wait_for(lock, std::chrono::milliseconds(waitMs), [&state] { return state->pending == 0; });
    if (!settled) {
        KEP_LOGLINE_WARN("Vuz clock sync", "%zu reactors did not settle in %d ms", state->pending, waitMs);
    }
    return settled;
}
