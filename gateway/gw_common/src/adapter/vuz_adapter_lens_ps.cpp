// PS packs into elementary-stream data for the frame-to-RTP sending, with the
// slot's own parser, made on first use and kept with the slot.
#include <new>

#include "AdapterLensBase.h"
#include "BPMemStat.h"
#include "KepErrorCode.h"
#include "KepLogLine.h"
#include "VuzPs2EsParse.h"

namespace {

void FreePs2EsParse(CPs2EsParse* parser) {
    delete parser;
    BP_MemDec(BP_MEM_ID_MAX);
}

}  // namespace

int CAdapterLensBase::HSPspkt2ESFrm(const unsigned char* pPacket, int iPktLen, unsigned char*& pVideoData,
                                    unsigned int& iVideoLen, unsigned char*& pAudioData, unsigned int& iAudioLen,
                                    int iChannelID) {
    CMediaChannel* slot = GetMediaChannel(iChannelID);
    if (slot == nullptr) return KEP_FAIL;
    if (slot->m_pHstPESParse == nullptr) {
        CPs2EsParse* parser = new (std::nothrow) CPs2EsParse();
        if (parser == nullptr) return KEP_FAIL;
        BP_MemInc(BP_MEM_ID_MAX);
        slot->m_pHstPESParse = parser;
        slot->m_pfnFreePESParse = &FreePs2EsParse;
    }
    char* video = nullptr;
    char* audio = nullptr;
    unsigned int videoLen = 0;
    unsigned int audioLen = 0;
    if (slot->m_pHstPESParse->ParsePSPack(reinterpret_cast<const char*>(pPacket), iPktLen, video, videoLen, audio,
                                          audioLen) != 0) {
        KEP_LOGLINE_DEBUG("Call Ps2Es Analytic error.");
        return KEP_FAIL;
    }
    pVideoData = reinterpret_cast<unsigned char*>(video);
    iVideoLen = videoLen;
    pAudioData = reinterpret_cast<unsigned char*>(audio);
    iAudioLen = audioLen;
    return KEP_SUCCEED;
}
