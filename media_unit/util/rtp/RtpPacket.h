// RTP packet views: the object view CRtpPacket and the record parser
// CNomemRtpPacket::parse, with the private header extension (profile 0x5654).
// Both lay views over the caller's buffer; nothing is copied or allocated and
// the buffer stays the caller's: it must outlive every use of the view.
//
// Threads: no locks; a view or record belongs to the thread handling the
// packet. iRtpPacketMaxBytes is set once at start-up before media threads run.
#pragma once

#include <cstdint>

#pragma pack(push, 1)

// RTP fixed header (12 bytes); multi-byte fields stay in network order.
typedef struct {
    unsigned char csrc_len : 4;
    unsigned char extension : 1;
    unsigned char padding : 1;
    unsigned char version : 2;
    unsigned char payload : 7;
    unsigned char marker : 1;
    uint16_t seq_no;
    uint32_t timestamp;
    uint32_t ssrc;
} RTP_FIXED_HEADER;

// Header-extension header (4 bytes) right after the CSRC list.
typedef struct {
    uint16_t usProfile;  // network order
    uint16_t usLength;   // 32-bit words of data that follow, network order
} RTP_EXTEND_HEADER;

// 8-byte private extension data.
typedef struct _enRTP_EXTENSION_DATA {
    uint16_t usMultiLayerCodeType;
    uint16_t usWaterMarkType;
    uint32_t ulWaterMarkValue;
} RTP_EXTENSION_DATA_S;

// 12-byte layout carrying the fill-in length (host order, unconverted).
typedef struct _stRTP_EXTENSION_DATA_AES_ALL_S {
    uint16_t usMultiLayerCodeType;
    uint16_t usWaterMarkType;
    uint32_t ulWaterMarkValue;
    uint32_t ulEncryptExLen;
} RTP_EXTENSION_DATA_S_EX;

// 20-byte layout with the lost-frame flag and the absolute capture time.
typedef struct _stRTP_EXTENSION_DATA_MU {
    uint16_t usMultiLayerCodeType;
    uint16_t usWaterMarkType;
    uint32_t ulWaterMarkValue;
    uint32_t ulEncryptExLen;
    uint16_t usLostFrame;
    uint16_t usGmtMillsecond;
    uint32_t uiGmtSecond;
} RTP_EXTENSION_DATA_MU_S;

// Parsed-RTP record embedded in the receive header; the pointers point into
// the packet buffer, which the record does not own.
typedef struct tag_Rtp_packet_info {
    RTP_FIXED_HEADER* FixedHead;
    RTP_EXTEND_HEADER* ExtHead;
    RTP_EXTENSION_DATA_S_EX* ExtDataHaveFillIn;
    RTP_EXTENSION_DATA_S* ExtData;
    RTP_EXTENSION_DATA_MU_S* MuExtData;
    uint32_t PacketLen;     // without stripped padding
    uint32_t HeadLen;       // payload starts here
    uint32_t FixedHeadLen;  // 12 + 4 * CC
} RTP_PACK_INFO;

#pragma pack(pop)

static_assert(sizeof(RTP_FIXED_HEADER) == 12, "RTP fixed header is 12 bytes");
static_assert(sizeof(RTP_EXTENSION_DATA_MU_S) == 20, "private extension is 20 bytes");

enum : uint16_t {
    RTP_EXTENSION_PROFILE = 0x5654,     // the private extension
    RTP_EXTENSION_PROFILE_HK = 0x484B,  // second private profile
};
const uint32_t RTP_FIXED_HEAD_LEN = 12;

class CRtpPacket {
public:
    CRtpPacket();
    virtual ~CRtpPacket();

    // Results: 0 success, -1 failure (logged) unless said otherwise.
    // Views the packet in place; bPrintErr only switches the "no payload" line.
    int ParsePacket(char* pRtpData, uint32_t ulLen, bool bPrintErr = true);
    // Zeroes ulLen bytes and writes a fixed header (version 2, payload type 96).
    int GeneratePacket(char* pRtpPacket, uint32_t ulLen);
    // Writes a zeroed private extension of ulLen bytes (header included) at
    // pRtpPacket, the byte after the fixed header; ulLen below 4 fails.
    int GenerateExtensionPacket(char* pRtpPacket, uint32_t ulLen);

    // Getters give 0 / false / null when no packet is attached (logged).
    unsigned short GetSeqNum() const;
    unsigned int GetTimeStamp() const;
    char GetPayloadType() const;
    bool GetMarker() const;
    uint32_t GetHeadLen() const;
    uint32_t GetPacketLen() const;
    unsigned int GetSSRC() const;  // the four bytes as they stand (wire order)
    const RTP_EXTENSION_DATA_S_EX* GetExtHaveFillInData() const;

    int SetSSRC(uint32_t unSsrc);  // stored unconverted
    int SetSeqNum(uint16_t usSeqNum);
    int SetTimeStamp(uint32_t ulTimeStamp);
    int SetPayloadType(uint8_t ucPayloadType);
    int SetMarker(bool bMarker);
    int SetExtension(bool bExtension);
    int SetPadding(bool bPadding);
    int SetExtensionProfile(uint16_t usProfile);  // -1 without extension header
    // Copies the 12 bytes over the fill-in view; 0 and no change without one.
    int SetExtHaveFillInData(RTP_EXTENSION_DATA_S_EX ExtDataHaveFillIn);

    static uint32_t iRtpPacketMaxBytes;  // longest packet either parser accepts

private:
    char* m_pRtpData;
    RTP_FIXED_HEADER* m_pFixedHead;
    RTP_EXTEND_HEADER* m_pExtHead;
    RTP_EXTENSION_DATA_S_EX* m_pExtDataHaveFillIn;
    RTP_EXTENSION_DATA_S* m_pExtData;
    RTP_EXTENSION_DATA_MU_S* m_pMuExtData;
    uint32_t m_ulPacketLen;
    uint32_t m_ulHeadLen;
    uint32_t m_ulFixedHeadLen;
};

class CNomemRtpPacket {
public:
    // Clears and fills the record from rtp_data; 0 or -1 (logged). Strips RTP
    // padding (clearing the P bit in the packet) unless bNeedPadding is true or
    // the second private profile follows the CSRC list.
    static int parse(RTP_PACK_INFO& stru_rtp_pack, const char* rtp_data, uint32_t ulLen, bool bNeedPadding);
};
