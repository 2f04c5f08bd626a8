// Per-source connection rate guard: at most MAX_ACCESS_TIMES_PER_TIME_SLICE
// accesses per source within LOCK_UP_TIME_SLICE seconds.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>

#include "UnCopy.h"

namespace VESK {

class CAvoidDoSAttack : public CUnCopy {
public:
    static const uint32_t LOCK_UP_TIME_SLICE;
    static const uint32_t MAX_ACCESS_TIMES_PER_TIME_SLICE;

    static CAvoidDoSAttack& GetInstance();

    // One access attempt of the IPv4 address (host byte order):
    // 0 allowed, 1 refused.
    int Check(uint32_t uiAddress);
    // The same at an explicit time (seconds since the epoch).
    int Check(uint32_t uiAddress, int64_t llNow);

    // Number of sources currently tracked.
    size_t SourceCount();

private:
    struct AccessRecord {
        int64_t llSliceStart;
        uint32_t uiAccessTimes;
    };

    CAvoidDoSAttack() = default;
    ~CAvoidDoSAttack() override = default;

    void PruneExpired(int64_t llNow);

    std::map<uint32_t, AccessRecord> m_mapAccess;
    std::mutex m_mutex;
    int64_t m_llLastPrune = 0;

    static CAvoidDoSAttack s_aAvoidDoSAttack;
};

}  // namespace VESK
