// Results of the media unit's RTSP message classes and SDP rewriting.
#pragma once

#ifndef MU_KEP_RET_CODE_DEFINED
#define MU_KEP_RET_CODE_DEFINED
enum _enKEPRetCode {
    RET_OK = 0,
    RET_FAIL = 268435456,  // 2 to the 28th
};
#endif
