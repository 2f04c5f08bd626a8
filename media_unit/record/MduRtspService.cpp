#include "MduRtspService.h"

#include "GeConfig.h"

#include <arpa/inet.h>

CMduRtspService* CMduRtspService::instance() {
    static CMduRtspService service;
    return &service;
}

unsigned CMduRtspService::getInBandWith() {
    std::lock_guard<std::mutex> lock(m_mutex);
    const time_t now = std::time(nullptr);
    if (m_lastMeasure == 0) {
        m_totalBytes += m_inputBytes.exchange(0);
        m_lastMeasure = now;
        return m_inKbps;
    }
    if (now - m_lastMeasure >= 1) {
        const uint64_t bytes = m_inputBytes.exchange(0);
        m_totalBytes += bytes;
        m_inKbps = static_cast<unsigned>(bytes * 8 / 1024 / static_cast<uint64_t>(now - m_lastMeasure));
        m_lastMeasure = now;
    }
    return m_inKbps;
}

uint32_t CMduRtspService::getRtspServiceIntIp(bool networkOrder) {
    char ip[128] = {0};
    if (CGE_Config::instance()->get("MU_MEDIA", "InternalMediaIp", ip, sizeof(ip)) != 0) return 0;
    in_addr addr{};
    if (inet_pton(AF_INET, ip, &addr) != 1) return 0;
    return networkOrder ? addr.s_addr : ntohl(addr.s_addr);
}
