#include "BPMemStat.h"

extern "C" {

int g_bp_memstat[BP_MEM_STAT_COUNT] = {0};

int BP_CheckMemLeak() {
    int n = 0;
    for (int i = 0; i < BP_MEM_STAT_COUNT; ++i) {
        if (__atomic_load_n(&g_bp_memstat[i], __ATOMIC_RELAXED) != 0) ++n;
    }
    return n;
}

}  // extern "C"
