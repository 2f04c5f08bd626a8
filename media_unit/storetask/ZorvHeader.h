// The media unit's own zorv header code: the 116-byte header kept in host
// byte order inside the unit, the 20-byte local prefix in front of every
// queued message, and the register request record.
// Pure functions; safe from any thread.
#pragma once

#include <cstdint>

class ACE_Message_Block;

#pragma pack(push, 1)
struct _ZORV_HEADER {
    uint16_t ProtocolVersion;
    uint16_t MsgType;
    uint32_t SeqID;
    uint32_t TraceID;
    char TransactionNo[64];
    uint32_t RspCode;
    char Reserve[32];
    uint32_t PacketLength;
};
typedef _ZORV_HEADER ZORV_MSG_HEADER;

// Local prefix: socket index, seconds, microseconds (host order, never on the wire).
struct _ZORV_LOCAL_PREFIX {
    int32_t SocketIndex;
    int64_t Seconds;
    int64_t Microseconds;
};

struct _ZORV_MSG_REGISTER_REQ {
    ZORV_MSG_HEADER MsgHeader;
    char ClientDeviceCode[40];
    char Digest[256];
    // Logs the request at info level under "Remote server".
    void dump(const char* serverName) const;
};
#pragma pack(pop)

static_assert(sizeof(_ZORV_HEADER) == 116, "zorv header is 116 bytes");
static_assert(sizeof(_ZORV_LOCAL_PREFIX) == 20, "local prefix is 20 bytes");
static_assert(sizeof(_ZORV_MSG_REGISTER_REQ) == 412, "register request is 412 bytes");

const unsigned int ZORV_HDR_LEN = 116;
const unsigned int ZORV_PREFIX_LEN = 20;
const unsigned int ZORV_XML_ELEMENT_HEAD = 6;  // tag u16 + length u32
const uint16_t MU_ZORV_VERSION = 0x0100;
const uint16_t MU_ZORV_VERSION_NONCE = 0x0101;
// Largest packet length the unit accepts from a peer (header and body).
const uint32_t MU_ZORV_MAX_PACKET_LENGTH = 104857600;

// Link-keeping message types.
const uint16_t ZORV_BP_REGISTER_REQ = 0x0000;
const uint16_t ZORV_KEEPALIVE_REQ = 0x0002;
const uint16_t ZORV_BP_REGISTER_RSP = 0x9000;
const uint16_t ZORV_KEEPALIVE_RSP = 0x9002;
const uint16_t ZORV_ALARM_PU_LOCUS_REPORT_REQ = 0x0842;

// Sets version 0x0100 and the given fields; at most 63 characters of a
// non-null transaction number with a terminator; Reserve untouched.
void FillZorvHeader(_ZORV_HEADER& hdr, unsigned short type, unsigned int seqId, unsigned int traceId,
                    const char* transNo, unsigned int packetLength, unsigned int rspCode);
// The same; nothing for a null pointer.
void FillZorvHeader(_ZORV_HEADER*& hdr, unsigned short type, unsigned int seqId, unsigned int traceId,
                    const char* transNo, unsigned int packetLength, unsigned int rspCode);

// Convert the six integer fields in place.
void zorv_header_ntoh(_ZORV_HEADER& hdr);
void zorv_header_hton(_ZORV_HEADER& hdr);
void zorv_header_hton(_ZORV_HEADER*& hdr);

// True when PacketLength >= 116 and the version is 0x0100 or 0x0101.
bool check_common_header(_ZORV_HEADER& hdr);

// The header behind the 20-byte local prefix.
_ZORV_HEADER* GetCommonHdr(const char* buffer);
// The socket index (first int of the prefix).
int byte2int(const void* buffer);
int byte2int(const ACE_Message_Block* mb);

// 0x0000, 0x0002, 0x9000 and 0x9002 go to the head of a send queue.
bool IsPriorMsg(unsigned short type);

// Writes the local prefix (index and the current time) at the block's write
// position and moves it on by 20. The block must have the room.
void recv_msg_hdr(ACE_Message_Block* mb, int socketIndex);
