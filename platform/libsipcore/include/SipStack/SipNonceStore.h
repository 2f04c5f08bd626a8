// Digest nonces the stack issued: each is accepted for a bounded time, and
// at most a bounded number are remembered (the oldest is forgotten first).
// Thread-safe.
#pragma once

#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <unordered_map>

namespace KepVesk {
namespace SipStack {

class SipNonceStore {
public:
    // Results of Check.
    static constexpr int kFresh = 0;
    static constexpr int kUnknown = 1;  // never issued here, or forgotten
    static constexpr int kStale = 2;    // issued longer ago than the life time

    SipNonceStore(unsigned int lifeSec, size_t maxCount);

    // A new random nonce (32 hex digits) issued at `now` (seconds).
    std::string Issue(int64_t now);
    int Check(const std::string& nonce, int64_t now);
    size_t Size();

private:
    std::mutex m_mutex;
    unsigned int m_lifeSec;
    size_t m_maxCount;
    std::unordered_map<std::string, int64_t> m_issued;  // guarded by m_mutex
    std::deque<std::string> m_order;                    // issue order; guarded by m_mutex
};

}  // namespace SipStack
}  // namespace KepVesk
