// PS packs into elementary-stream data for the frame-to-RTP sending.
#include "AdapterLensBase.h"
#include "KepErrorCode.h"
#include "KepLogLine.h"

// The slot's MPEG-PS parser (CPs2EsParse) is not part of this library build
// yet: a PS pack is refused clearly instead of being sent as something else.
int CAdapterLensBase::HSPspkt2ESFrm(const unsigned char* pPacket, int iPktLen, unsigned char*& pVideoData,
                                    unsigned int& iVideoLen, unsigned char*& pAudioData, unsigned int& iAudioLen,
                                    int iChannelID) {
    (void)pPacket;
    (void)pVideoData;
    (void)iVideoLen;
    (void)pAudioData;
    (void)iAudioLen;
    KEP_LOGLINE_ERROR(KEP_FAIL, "HSPspkt2ESFrm", "no PS parser in this build, channel[%d], pack len[%d]", iChannelID,
                      iPktLen);
    KEP_LOGLINE_DEBUG("Call Ps2Es Analytic error.");
    return KEP_FAIL;
}
