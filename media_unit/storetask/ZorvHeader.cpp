#include "ZorvHeader.h"

#include "KepByteOrder.h"
#include "KepLogLine.h"

#include <ace/Message_Block.h>
#include <sys/time.h>

#include <cstring>

namespace {

uint16_t Swap16(uint16_t v) {
    uint16_t out;
    KEP_PutBE16(&out, v);
    return out;
}
uint32_t Swap32(uint32_t v) {
    uint32_t out;
    KEP_PutBE32(&out, v);
    return out;
}

}  // namespace

void FillZorvHeader(_ZORV_HEADER& hdr, unsigned short type, unsigned int seqId, unsigned int traceId,
                    const char* transNo, unsigned int packetLength, unsigned int rspCode) {
    hdr.ProtocolVersion = MU_ZORV_VERSION;
    hdr.MsgType = type;
    hdr.SeqID = seqId;
    hdr.TraceID = traceId;
    if (transNo != nullptr) {
        const size_t n = strnlen(transNo, sizeof(hdr.TransactionNo) - 1);
        std::memcpy(hdr.TransactionNo, transNo, n);
        hdr.TransactionNo[n] = '\0';
    }
    hdr.RspCode = rspCode;
    hdr.PacketLength = packetLength;
}

void FillZorvHeader(_ZORV_HEADER*& hdr, unsigned short type, unsigned int seqId, unsigned int traceId,
                    const char* transNo, unsigned int packetLength, unsigned int rspCode) {
    if (hdr != nullptr) FillZorvHeader(*hdr, type, seqId, traceId, transNo, packetLength, rspCode);
}

// Network and host order differ by the same swap both ways.
void zorv_header_ntoh(_ZORV_HEADER& hdr) {
    hdr.ProtocolVersion = KEP_GetBE16(&hdr.ProtocolVersion);
    hdr.MsgType = KEP_GetBE16(&hdr.MsgType);
    hdr.SeqID = KEP_GetBE32(&hdr.SeqID);
    hdr.TraceID = KEP_GetBE32(&hdr.TraceID);
    hdr.RspCode = KEP_GetBE32(&hdr.RspCode);
    hdr.PacketLength = KEP_GetBE32(&hdr.PacketLength);
}

void zorv_header_hton(_ZORV_HEADER& hdr) {
    hdr.ProtocolVersion = Swap16(hdr.ProtocolVersion);
    hdr.MsgType = Swap16(hdr.MsgType);
    hdr.SeqID = Swap32(hdr.SeqID);
    hdr.TraceID = Swap32(hdr.TraceID);
    hdr.RspCode = Swap32(hdr.RspCode);
    hdr.PacketLength = Swap32(hdr.PacketLength);
}

void zorv_header_hton(_ZORV_HEADER*& hdr) {
    if (hdr != nullptr) zorv_header_hton(*hdr);
}

bool check_common_header(_ZORV_HEADER& hdr) {
    char trans[65];
    std::memcpy(trans, hdr.TransactionNo, 64);
    trans[64] = '\0';
    KEP_LOGLINE_DEBUG(
        "dump message header:\n ProtocolVersion: 0x%04x\n MsgType: 0x%04x\n SeqID: %u\n TraceID: 0x%04x\n "
        "TransactionNo: %s\n RspCode: %u\n PacketLength: %u.",
        hdr.ProtocolVersion, hdr.MsgType, hdr.SeqID, hdr.TraceID, trans, hdr.RspCode, hdr.PacketLength);
    return hdr.PacketLength >= ZORV_HDR_LEN &&
           (hdr.ProtocolVersion == MU_ZORV_VERSION || hdr.ProtocolVersion == MU_ZORV_VERSION_NONCE);
}

_ZORV_HEADER* GetCommonHdr(const char* buffer) {
    return buffer == nullptr ? nullptr : reinterpret_cast<_ZORV_HEADER*>(const_cast<char*>(buffer) + ZORV_PREFIX_LEN);
}

int byte2int(const void* buffer) {
    int v = 0;
    if (buffer != nullptr) std::memcpy(&v, buffer, sizeof(v));
    return v;
}

int byte2int(const ACE_Message_Block* mb) { return mb == nullptr ? 0 : byte2int(mb->rd_ptr()); }

bool IsPriorMsg(unsigned short type) {
    return type == ZORV_BP_REGISTER_REQ || type == ZORV_KEEPALIVE_REQ || type == ZORV_BP_REGISTER_RSP ||
           type == ZORV_KEEPALIVE_RSP;
}

void recv_msg_hdr(ACE_Message_Block* mb, int socketIndex) {
    timeval now;
    gettimeofday(&now, nullptr);
    _ZORV_LOCAL_PREFIX prefix;
    prefix.SocketIndex = socketIndex;
    prefix.Seconds = now.tv_sec;
    prefix.Microseconds = now.tv_usec;
    std::memcpy(mb->wr_ptr(), &prefix, sizeof(prefix));
    mb->wr_ptr(sizeof(prefix));
}

void _ZORV_MSG_REGISTER_REQ::dump(const char* serverName) const {
    char trans[65];
    std::memcpy(trans, MsgHeader.TransactionNo, 64);
    trans[64] = '\0';
    char code[41];
    std::memcpy(code, ClientDeviceCode, 40);
    code[40] = '\0';
    KEP_LOGLINE_INFO("Remote server",
                     "Registering to [%s]. Server register msg: ProtocolVersion: 0x%04x MsgType: 0x%04x SeqID: %u "
                     "TraceID: %04x TransactionNo: %s PacketLength: %u ClientDeviceCode: %s ",
                     serverName != nullptr ? serverName : "", MsgHeader.ProtocolVersion, MsgHeader.MsgType,
                     MsgHeader.SeqID, MsgHeader.TraceID, trans, MsgHeader.PacketLength, code);
}
