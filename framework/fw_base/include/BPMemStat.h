// Live-object counters of the framework, one per object kind.
#pragma once

#include <new>
#include <utility>

enum BP_MEM_OBJ_TYPE {
    BP_MEM_NONE = 0,
    BP_MEM_LOG_BUF = 1,
    BP_MEM_DBCONN = 2,
    MEMID_XMLBUFF = 3,
    MEMID_CmdID = 4,
    MEMID_MsgBlock = 5,
    MEMID_JSONBUFF = 6,
    MEMID_BP_MAX = 100,
    BP_MEM_ID_MAX = 200
};

#define BP_MEM_STAT_COUNT 201

extern "C" {
// The counters, indexed by BP_MEM_OBJ_TYPE.
extern int g_bp_memstat[BP_MEM_STAT_COUNT];
// The number of counters that are not 0.
int BP_CheckMemLeak();
}

// Counter changes are atomic so that concurrent threads do not lose counts.
inline void BP_MemInc(int kind) {
    if (kind >= 0 && kind < BP_MEM_STAT_COUNT) __atomic_fetch_add(&g_bp_memstat[kind], 1, __ATOMIC_RELAXED);
}
inline void BP_MemDec(int kind) {
    if (kind >= 0 && kind < BP_MEM_STAT_COUNT) __atomic_fetch_sub(&g_bp_memstat[kind], 1, __ATOMIC_RELAXED);
}
inline int BP_MemGet(int kind) {
    return (kind >= 0 && kind < BP_MEM_STAT_COUNT) ? __atomic_load_n(&g_bp_memstat[kind], __ATOMIC_RELAXED) : 0;
}

// Counted non-throwing allocation: null on failure, counted under `kind` on success.
template <typename T, typename... Args>
T* BP_New(int kind, Args&&... args) {
    T* p = new (std::nothrow) T(std::forward<Args>(args)...);
    if (p != nullptr) BP_MemInc(kind);
    return p;
}

// Deletes a counted object and clears the pointer; null does nothing.
template <typename T>
void BP_Delete(T*& p, int kind) {
    if (p != nullptr) {
        delete p;
        p = nullptr;
        BP_MemDec(kind);
    }
}
