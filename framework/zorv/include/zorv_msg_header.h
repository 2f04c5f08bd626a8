// zorv message header (116 bytes, network byte order on the wire) and the header-only message.
#pragma once

#include <cstdint>

class ACE_Message_Block;

#pragma pack(push, 1)
typedef struct ZorvMsgHeader {
    uint16_t usiProtocolVersion;  // 0x0100; 0x0101 in the register exchange
    uint16_t usiMsgType;          // enZorvMsgType
    uint32_t uiSeqID;
    uint32_t uiTraceID;
    char szTransactionNo[64];  // text padded with zero bytes
    uint32_t uiRspCode;        // enKepError; 0 in requests
    char szReserve[32];        // byte 0 bit 0: body compressed; byte 1: link version
    uint32_t uiPacketLength;   // whole message, header included
} TZorvMsgHeader;
#pragma pack(pop)

static_assert(sizeof(ZorvMsgHeader) == 116, "zorv header is 116 bytes");

// Body tags.
enum enZorvMsgTagType {
    ZORV_TAG_XML_CONTENT = 1,
    ZORV_TAG_USER_ID = 2,
    ZORV_TAG_ATTACHMENT = 3,
    ZORV_TAG_ALARM_DESC = 4,
    ZORV_TAG_EXT_PARAM = 5,
    ZORV_TAG_OPERATE_INFO = 6,
    ZORV_TAG_JSON_CONTENT = 7,
    ZORV_TAG_INVALID = 8
};

// Results of the codec operations.
enum enZorvCodecResult {
    ZORV_CODEC_SUCCESS = 0,
    ZORV_CODEC_INTERNAL_ERROR = 999,  // null block, no memory, no content buffer
    ZORV_CODEC_LENGTH_INVALID = 1000,
    ZORV_CODEC_FIELD_INVALID = 1001,  // for callers that validate fields
    ZORV_CODEC_UNEXPECTED_TAG = 1002
};

const uint32_t ZORV_HEADER_LENGTH = 116;
const uint32_t ZORV_TAG_LENGTH_SIZE = 6;           // u16 tag + u32 length
const uint32_t ZORV_TAGGED_BODY_MIN_LENGTH = 122;  // header + tag + length
const uint32_t ZORV_TRANSNO_LENGTH = 64;
const uint32_t ZORV_TRANSNO_MAX_CHARS = 63;
const uint32_t ZORV_RESERVE_LENGTH = 32;
const uint16_t ZORV_PROTOCOL_VERSION = 0x0100;
const uint16_t ZORV_PROTOCOL_VERSION_NONCE = 0x0101;
const uint8_t ZORV_RESERVE_COMPRESSED_BIT = 0x01;   // in szReserve[0]
const uint32_t ZORV_RESERVE_LINK_VERSION_BYTE = 1;  // index into szReserve

namespace BP {

// The header alone: base of every message class.
class CZorvMsgBase {
public:
    CZorvMsgBase();
    CZorvMsgBase(uint16_t usiMsgType, uint32_t uiSeqID, const char* pszTransNo, uint32_t uiRspCode, uint32_t uiTraceID);
    virtual ~CZorvMsgBase();

    // Decodes a whole message from a buffer; 0 or a codec result.
    virtual uint32_t decodeStream(const char* pBuf, int iLen);
    // Encodes the whole message into an empty block (resized to the message length).
    virtual uint32_t encode(ACE_Message_Block* pBlock);
    virtual uint32_t GetMsgLength();

    ZorvMsgHeader& GetHeader() { return m_tHeader; }
    const ZorvMsgHeader& GetHeader() const { return m_tHeader; }

    // decodeStream over the block's buffer from its beginning with its total size.
    uint32_t decode(ACE_Message_Block* pBlock);

    // 116 bytes into the block's buffer when it is longer than the header, else null.
    static char* GetContentBuff(ACE_Message_Block* pBlock);
    // Total size - 116, or -1.
    static int GetContentLength(ACE_Message_Block* pBlock);

    // Peeks at a raw message (host order results); false for a short buffer or null output.
    static bool DecodeMsgType(const char* pBuf, int iLen, uint16_t* pusiMsgType);
    static bool DecodeTraceID(const char* pBuf, int iLen, uint32_t* puiTraceID);
    static bool DecodeRspCode(const char* pBuf, int iLen, uint32_t* puiRspCode);
    static bool DecodePacketLength(const char* pBuf, int iLen, uint32_t* puiPacketLength);
    // Copies the 64 transaction-number bytes (no terminator added) into a buffer of at least 64 bytes.
    static bool DecodeTransactionNo(const char* pBuf, int iLen, char* pszTransNo);

    // Header to and from wire order.
    static void HeaderToNet(const ZorvMsgHeader& tHost, char* pOut);
    static void HeaderFromNet(const char* pIn, ZorvMsgHeader& tHost);

protected:
    ZorvMsgHeader m_tHeader;
};

}  // namespace BP
