// A view over one RTP packet (RFC 3550) in a buffer the caller owns: checks
// and dissects a received packet, or lays a fresh header (with the gateway's
// 20-byte time extension) into a buffer. Never allocates, copies or frees
// packet memory; the buffer must outlive every call on the object.
//
// Results: 0 success; 1 (KEP_FAIL) wrong version or no packet attached;
// 2 (KEP_PARA_INVALID) missing buffer or a length too short for the header.
// Thread: one thread at a time per object; several objects may view one buffer.
#pragma once

#include <cstdint>

#pragma pack(push, 1)
// The 12-byte fixed header as it lies on the wire (bit fields of a
// little-endian machine; multi-byte fields in network byte order).
struct RTP_FIXED_HEADER {
    unsigned char csrc_len : 4;
    unsigned char extension : 1;
    unsigned char padding : 1;
    unsigned char version : 2;
    unsigned char payload : 7;
    unsigned char marker : 1;
    uint16_t seq_no;
    uint32_t timestamp;
    uint32_t ssrc;
};

struct RTP_EXTEND_HEADER {
    uint16_t usProfile;  // as the bytes stand in the packet
    uint16_t usLength;   // network byte order: 32-bit words of extension data
};

// The gateway's extension data, 5 words, network byte order.
struct RTP_EXTENSION_DATA_EX {
    uint16_t usMultiLayerCodeType;
    uint16_t usWaterMarkType;
    uint32_t uiWaterMarkValue;
    uint32_t uiEncryptExLen;
    uint16_t usLostFrame;
    uint16_t usGmtMillsecond;
    uint32_t uiGmtSecond;
};
#pragma pack(pop)

static_assert(sizeof(RTP_FIXED_HEADER) == 12, "fixed header is 12 bytes");
static_assert(sizeof(RTP_EXTEND_HEADER) == 4, "extension header is 4 bytes");
static_assert(sizeof(RTP_EXTENSION_DATA_EX) == 20, "extension data is 20 bytes");

// The gateway's profile word: the bytes 'V' 'T' in the packet.
const unsigned short RTP_EXT_PROFILE_VT = 0x5654;
// Header of a packet with the gateway's extension: 12 + 4 + 20 bytes.
const unsigned int RTP_EXT_HEAD_LEN = 36;

class CRtpPacket {
public:
    CRtpPacket();
    virtual ~CRtpPacket();

    // Attaches a received packet and checks it; GetHeadLen() is then the
    // payload offset. 0, 1 (version not 2) or 2 (null data, too short).
    int ParsePacket(const char* pRtpData, unsigned int ulLen);
    // Zeroes ulLen bytes and lays a version-2 header with payload type 96.
    // With bHaveExternData the extension header sits at byte 12 and the data
    // at byte 16; the caller then sets the X bit and a header length of 36.
    // The buffer must hold at least 12 bytes, and 36 with extension data.
    // 0, or 2 for a null buffer or a length too short for the header laid.
    int GeneratePacket(char* pRtpPacket, unsigned int ulLen, bool bHaveExternData);

    // Sets the header length after checking it: at least 12 and no more than
    // the header laid out (12, or 36 with extension data) or, for a parsed
    // packet, its length. 0, or 2 with the stored length unchanged.
    int setHeadLen(unsigned int ulHeadLen);
    // Both values in host order, written in network order: the profile word
    // RTP_EXT_PROFILE_VT appears in the packet as the bytes 'V' 'T'.
    void setExternHead(unsigned short usProfile, unsigned short usLength);
    void setExtDataTime(unsigned short usGmtMillsecond, unsigned int uiGmtSecond);
    void setExtension(bool bExtension);

    int GetVersion(char& cVersion) const;
    int CheckVersion() const;

    unsigned short GetSeqNum() const;
    unsigned long GetTimeStamp() const;
    unsigned char GetPayloadType() const;
    bool GetMarker() const;
    unsigned long GetSSRC() const;
    unsigned int GetHeadLen() const { return m_ulHeadLen; }
    unsigned int GetPacketLen() const { return m_ulPacketLen; }
    // The extension header of a parsed or generated packet, or null.
    const RTP_EXTEND_HEADER* GetExtendHeader() const { return m_pExtHead; }

    int SetVersion(unsigned char ucVersion);
    int SetSeqNum(unsigned short usSeqNum);
    int SetTimeStamp(unsigned long ulTimeStamp);
    int SetPayloadType(unsigned char ucPayloadType);
    int SetMarker(bool bMarker);
    int SetSSRC(unsigned int unSsrc);

private:
    CRtpPacket(const CRtpPacket&) = delete;
    CRtpPacket& operator=(const CRtpPacket&) = delete;

    char* m_pRtpData;
    RTP_FIXED_HEADER* m_pFixedHead;
    RTP_EXTEND_HEADER* m_pExtHead;
    RTP_EXTENSION_DATA_EX* m_ExternData;
    unsigned int m_ulPacketLen;
    unsigned int m_ulHeadLen;
};
