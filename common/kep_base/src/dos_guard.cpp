#include "DosGuard.h"

#include <ctime>

namespace VESK {

const uint32_t CAvoidDoSAttack::LOCK_UP_TIME_SLICE = 5;
const uint32_t CAvoidDoSAttack::MAX_ACCESS_TIMES_PER_TIME_SLICE = 384;

CAvoidDoSAttack CAvoidDoSAttack::s_aAvoidDoSAttack;

namespace {

// Sources tracked before records of finished slices are dropped.
const size_t kPruneThreshold = 4096;

// True while llNow lies inside the slice that started at llStart. A clock set
// back before the slice start ends the slice, so no source stays locked out.
bool InSlice(int64_t llStart, int64_t llNow) {
    return llNow >= llStart && llNow < llStart + static_cast<int64_t>(CAvoidDoSAttack::LOCK_UP_TIME_SLICE);
}

}  // namespace

CAvoidDoSAttack& CAvoidDoSAttack::GetInstance() { return s_aAvoidDoSAttack; }

int CAvoidDoSAttack::Check(uint32_t uiAddress) { return Check(uiAddress, static_cast<int64_t>(std::time(nullptr))); }

int CAvoidDoSAttack::Check(uint32_t uiAddress, int64_t llNow) {
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_mapAccess.find(uiAddress);
    if (it == m_mapAccess.end()) {
        PruneExpired(llNow);
        m_mapAccess.emplace(uiAddress, AccessRecord{llNow, 1});
        return 0;
    }
    AccessRecord& rec = it->second;
    if (InSlice(rec.llSliceStart, llNow)) {
        if (rec.uiAccessTimes < MAX_ACCESS_TIMES_PER_TIME_SLICE) {
            ++rec.uiAccessTimes;
            return 0;
        }
        return 1;
    }
    rec.llSliceStart = llNow;
    rec.uiAccessTimes = 1;
    return 0;
}

size_t CAvoidDoSAttack::SourceCount() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_mapAccess.size();
}

// A record whose slice is over acts exactly like a missing one, so dropping
// it changes no answer; it only keeps the table from growing without bound.
void CAvoidDoSAttack::PruneExpired(int64_t llNow) {
    if (m_mapAccess.size() < kPruneThreshold || InSlice(m_llLastPrune, llNow)) {
        return;
    }
    m_llLastPrune = llNow;
    for (auto it = m_mapAccess.begin(); it != m_mapAccess.end();) {
        if (InSlice(it->second.llSliceStart, llNow)) {
            ++it;
        } else {
            it = m_mapAccess.erase(it);
        }
    }
}

}  // namespace VESK
