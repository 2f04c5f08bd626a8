#include "FecInterface.h"

#include "KepLogLine.h"

#include <atomic>
#include <map>
#include <mutex>

namespace {

struct FecState {
    std::mutex mutex;
    bool inited = false;
    FEC_DEC_CALLBACK defaultCallback = nullptr;
    std::map<int, FEC_DEC_CALLBACK> callbacks;
    std::map<int, void*> started;
};

FecState& State() {
    static FecState state;
    return state;
}

std::atomic<bool> g_fecEnable{false};

}  // namespace

extern "C" {

int FEC_INIT(int mode, int packetSize, int flags) {
    if (packetSize <= 0 || packetSize > 65535) return 1;
    std::lock_guard<std::mutex> g(State().mutex);
    State().inited = true;
    KEP_LOGLINE_INFO("FEC", "pass-through layer: no correction code is added or decoded (mode %d, packet %d, flags %d)",
                     mode, packetSize, flags);
    return 0;
}

int FEC_SET_DEC_CALLBACK(int channel, FEC_DEC_CALLBACK callback) {
    std::lock_guard<std::mutex> g(State().mutex);
    if (!State().inited || callback == nullptr) return 1;
    if (channel == -1) {
        State().defaultCallback = callback;
    } else {
        State().callbacks[channel] = callback;
    }
    return 0;
}

int FEC_RELEASE() {
    std::lock_guard<std::mutex> g(State().mutex);
    State().inited = false;
    State().defaultCallback = nullptr;
    State().callbacks.clear();
    State().started.clear();
    return 0;
}

int FEC_DEC_CALLBACK_START(int channel, void* user) {
    std::lock_guard<std::mutex> g(State().mutex);
    if (!State().inited) return 1;
    State().started[channel] = user;
    return 0;
}

int FEC_DEC_CALLBACK_STOP(int channel) {
    std::lock_guard<std::mutex> g(State().mutex);
    State().started.erase(channel);
    return 0;
}

int FEC_DECODE(int channel, const unsigned char* packet, int length) {
    FEC_DEC_CALLBACK cb = nullptr;
    void* user = nullptr;
    {
        std::lock_guard<std::mutex> g(State().mutex);
        auto s = State().started.find(channel);
        if (s == State().started.end()) return -1;
        user = s->second;
        auto c = State().callbacks.find(channel);
        cb = c != State().callbacks.end() ? c->second : State().defaultCallback;
    }
    return cb != nullptr ? cb(channel, packet, length, user) : -1;
}
}

namespace SEC {

long FecInterface::Init() { return 0; }
void FecInterface::SetFecEnable(bool enable) { g_fecEnable = enable; }
bool FecInterface::IsFecEnable() { return g_fecEnable; }

FecDecInterface* FecDecInterface::GetInstance() {
    static FecDecInterface instance;
    return &instance;
}

void FecDecInterface::SetFecCallBack(int /*channel*/, FEC_PACKET_CALLBACK callback) { m_callback = callback; }

int FecDecInterface::Decode(int channel, const unsigned char* packet, int length) {
    return m_callback != nullptr ? m_callback(channel, packet, length) : -1;
}

}  // namespace SEC
