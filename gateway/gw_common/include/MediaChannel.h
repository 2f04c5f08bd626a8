// CMediaChannel: the RTP state of one media slot of a channel (CAdapterLensBase
// owns 22: slot = stream kind, plus 11 when carried as RTP over TCP). Used
// only by the one thread that delivers that slot's media.
#pragma once

#include <cstdint>
#include <list>

#include <ace/Message_Block.h>

#include "vuz_adapter_datatype.h"

class CPs2EsParse;

// Frees a slot's PS parser; set by whoever makes the parser.
typedef void PS2ES_PARSE_DELETER(CPs2EsParse* parser);

class CMediaChannel {
public:
    CMediaChannel();
    ~CMediaChannel();

    // Packet buffer, send function and parser to null, unit list emptied;
    // counters and time stamps keep their values.
    void init();
    // Frees the packet buffer and the parser and sets both to null.
    void destroy();

    uint64_t m_ulVideoTimestamp;
    uint64_t m_ulAudioTimestamp;
    ACE_Message_Block* m_pMediaBufWithRTP;     // owned; made by the adapter for each slot it uses
    uint16_t m_usVideoSeqNo;                   // last video sequence number used
    uint16_t m_usAudioSeqNo;                   // last audio sequence number used
    std::list<ACE_Message_Block*> m_NaluList;  // units of the frame being sent
    SEND_STREAM_FUNC* m_pSendStreamFunc;
    CPs2EsParse* m_pHstPESParse;  // owned, freed with m_pfnFreePESParse
    PS2ES_PARSE_DELETER* m_pfnFreePESParse;

private:
    CMediaChannel(const CMediaChannel&) = delete;
    CMediaChannel& operator=(const CMediaChannel&) = delete;
};
