// Allocation counters of the framework, as used by the zorv library.
#pragma once

#include "BPMemStat.h"

namespace BP {
namespace zorvmem {

inline void Add(int iKind) { BP_MemInc(iKind); }
inline void Sub(int iKind) { BP_MemDec(iKind); }
inline void AddGeneral() { BP_MemInc(BP_MEM_ID_MAX); }
inline void SubGeneral() { BP_MemDec(BP_MEM_ID_MAX); }

}  // namespace zorvmem
}  // namespace BP
