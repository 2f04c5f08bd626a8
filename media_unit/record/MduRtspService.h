// What the port layer uses of the RTSP media service: its inbound byte count
// and the load measured from it, its image-unit stream count and its internal
// address. The service's sessions come with the RTSP server; until then it
// serves no sessions (no image-unit streams).
// Thread notes: AddInputBytes from any receive thread (atomic); the rest from any thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <ctime>
#include <mutex>
#include <string>

class CMduRtspService {
public:
    static CMduRtspService* instance();

    void AddInputBytes(unsigned bytes) { m_inputBytes += bytes; }
    // Inbound load in kbit/s over the time since the previous measurement (at
    // most one new measurement a second; the last value in between).
    unsigned getInBandWith();
    unsigned GetImguRecvLens() const { return 0; }
    // MU_MEDIA/InternalMediaIp as a host-order IPv4 address, 0 when missing or bad.
    uint32_t getRtspServiceIntIp(bool networkOrder);
    uint64_t inputBytesTotal() const { return m_totalBytes + m_inputBytes; }

private:
    CMduRtspService() = default;

    std::atomic<uint64_t> m_inputBytes{0};
    std::mutex m_mutex;
    uint64_t m_totalBytes = 0;  // guarded by m_mutex
    time_t m_lastMeasure = 0;   // guarded by m_mutex
    unsigned m_inKbps = 0;      // guarded by m_mutex
};
