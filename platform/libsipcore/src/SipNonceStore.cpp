#include "SipStack/SipNonceStore.h"

#include "KepBaseUtil.h"

namespace KepVesk {
namespace SipStack {

SipNonceStore::SipNonceStore(unsigned int lifeSec, size_t maxCount)
    : m_lifeSec(lifeSec), m_maxCount(maxCount == 0 ? 1 : maxCount) {}

std::string SipNonceStore::Issue(int64_t now) {
    unsigned char raw[16] = {0};
    GenerateRandom(raw, sizeof(raw));
    char hex[33] = {0};
    KEP_BinaryToHexes(raw, sizeof(raw), hex);
    std::string nonce(hex);
    std::lock_guard<std::mutex> lock(m_mutex);
    while (m_issued.size() >= m_maxCount && !m_order.empty()) {
        m_issued.erase(m_order.front());
        m_order.pop_front();
    }
    if (m_issued.emplace(nonce, now).second) m_order.push_back(nonce);
    return nonce;
}

int SipNonceStore::Check(const std::string& nonce, int64_t now) {
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_issued.find(nonce);
    if (it == m_issued.end()) return kUnknown;
    if (now - it->second > static_cast<int64_t>(m_lifeSec)) return kStale;
    return kFresh;
}

size_t SipNonceStore::Size() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_issued.size();
}

}  // namespace SipStack
}  // namespace KepVesk
