// Helpers of the gateway service tests.
#pragma once

#include "VuzDevReactorMgr.h"
#include "VuzReactor.h"

namespace gwsvctest {

// The process-wide reactor pool, started once as the service start does.
inline void EnsureReactorPool() {
    if (CVuzDevReactorMgr::Instance().GetPoolSize() == 0) {
        CVuzDevReactorMgr::Instance().ReactorPoolInit(INIT_REACTOR_POOL_SIZE);
    }
}

}  // namespace gwsvctest
