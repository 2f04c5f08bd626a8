// RTP packet view: parse checks and in-place header fields.
#include "VuzRtpPacket.h"

#include <arpa/inet.h>

#include <cstring>

#include "KepErrorCode.h"
#include "KepLogLine.h"

namespace {
const unsigned int kFixedHeadLen = 12;

bool Attached(const RTP_FIXED_HEADER* head, const char* title, const char* detail) {
    if (head != nullptr) return true;
    KEP_LOGLINE_ERROR(KEP_FAIL, title, "%s", detail);
    return false;
}
}  // namespace

CRtpPacket::CRtpPacket()
    : m_pRtpData(nullptr),
      m_pFixedHead(nullptr),
      m_pExtHead(nullptr),
      m_ExternData(nullptr),
      m_ulPacketLen(0),
      m_ulHeadLen(0) {}

CRtpPacket::~CRtpPacket() {
    m_pRtpData = nullptr;
    m_pFixedHead = nullptr;
    m_pExtHead = nullptr;
    m_ExternData = nullptr;
}

int CRtpPacket::ParsePacket(const char* pRtpData, unsigned int ulLen) {
    const char* title = "Vuz rtp packet parse packet.";
    if (pRtpData == nullptr) {
        KEP_LOGLINE_ERROR(KEP_PARA_INVALID, title, "Rtp data is null.");
        return KEP_PARA_INVALID;
    }
    if (ulLen < kFixedHeadLen) {
        KEP_LOGLINE_DEBUG("Vuz rtp packet parse packet As uiLen is too short. uiLen[%u].", ulLen);
        return KEP_PARA_INVALID;
    }
    // The view never writes through a parsed packet; the pointer is shared with generation.
    m_pRtpData = const_cast<char*>(pRtpData);
    m_pFixedHead = reinterpret_cast<RTP_FIXED_HEADER*>(m_pRtpData);
    m_pExtHead = nullptr;
    m_ExternData = nullptr;
    m_ulPacketLen = ulLen;

    unsigned int headLen = kFixedHeadLen + 4u * (static_cast<unsigned char>(pRtpData[0]) & 0x0F);
    if (ulLen < headLen) {
        KEP_LOGLINE_ERROR(KEP_PARA_INVALID, title, "As ulLen[%d] is smaller than ulHeadLen[%d].", (int)ulLen,
                          (int)headLen);
        return KEP_PARA_INVALID;
    }
    if (CheckVersion() != 0) {
        KEP_LOGLINE_ERROR(KEP_PARA_INVALID, title, "Check version fail.");
        return KEP_FAIL;
    }
    if (m_pFixedHead->extension == 0) {
        m_ulHeadLen = headLen;
        return 0;
    }
    if (ulLen < headLen + 4) {
        KEP_LOGLINE_ERROR(KEP_PARA_INVALID, title, "Packet len is too short to contain extend head, uilen[%d]",
                          (int)ulLen);
        return KEP_PARA_INVALID;
    }
    RTP_EXTEND_HEADER* ext = reinterpret_cast<RTP_EXTEND_HEADER*>(m_pRtpData + headLen);
    const unsigned int fullLen = headLen + 4 + 4u * ntohs(ext->usLength);
    if (ulLen < fullLen) {
        KEP_LOGLINE_ERROR(KEP_PARA_INVALID, title, "Packet len is too short, uilen[%d]", (int)ulLen);
        return KEP_PARA_INVALID;
    }
    m_pExtHead = ext;
    m_ulHeadLen = fullLen;
    return 0;
}

int CRtpPacket::GeneratePacket(char* pRtpPacket, unsigned int ulLen, bool bHaveExternData) {
    if (pRtpPacket == nullptr) {
        KEP_LOGLINE_ERROR(KEP_PARA_INVALID, "Vuz rtp packet generate packet.", "pRtpPacket is null.");
        return KEP_PARA_INVALID;
    }
    if (ulLen < kFixedHeadLen) {
        KEP_LOGLINE_ERROR(KEP_PARA_INVALID, "Vuz rtp packet generate packet.", "ulLen[%u] is below the fixed header.",
                          ulLen);
        return KEP_PARA_INVALID;
    }
    std::memset(pRtpPacket, 0, ulLen);
    m_pRtpData = pRtpPacket;
    m_pFixedHead = reinterpret_cast<RTP_FIXED_HEADER*>(pRtpPacket);
    m_pExtHead = nullptr;
    m_ExternData = nullptr;
    if (bHaveExternData) {
        m_pExtHead = reinterpret_cast<RTP_EXTEND_HEADER*>(pRtpPacket + kFixedHeadLen);
        m_ExternData = reinterpret_cast<RTP_EXTENSION_DATA_EX*>(pRtpPacket + kFixedHeadLen + 4);
    }
    m_ulPacketLen = ulLen;
    unsigned char* bytes = reinterpret_cast<unsigned char*>(pRtpPacket);
    bytes[0] = 0x80;
    bytes[1] = 96;
    m_ulHeadLen = kFixedHeadLen;
    return 0;
}

int CRtpPacket::setHeadLen(unsigned int ulHeadLen) {
    // With extension data GeneratePacket laid a 36-byte header area, whatever it zeroed.
    const unsigned int maxLen = (m_ExternData != nullptr) ? RTP_EXT_HEAD_LEN : m_ulPacketLen;
    if (m_pFixedHead == nullptr || ulHeadLen < kFixedHeadLen || ulHeadLen > maxLen) {
        KEP_LOGLINE_ERROR(KEP_PARA_INVALID, "Vuz rtp packet set head len.", "head len[%u] outside 12..%u.", ulHeadLen,
                          maxLen);
        return KEP_PARA_INVALID;
    }
    m_ulHeadLen = ulHeadLen;
    return 0;
}

void CRtpPacket::setExternHead(unsigned short usProfile, unsigned short usLength) {
    if (m_pExtHead == nullptr) {
        KEP_LOGLINE_NULLPTR("Vuz rtp packet set extern head.");
        return;
    }
    m_pExtHead->usProfile = htons(usProfile);
    m_pExtHead->usLength = htons(usLength);
}

void CRtpPacket::setExtDataTime(unsigned short usGmtMillsecond, unsigned int uiGmtSecond) {
    if (m_ExternData == nullptr) {
        KEP_LOGLINE_NULLPTR("Vuz rtp packet set ext data time.");
        return;
    }
    m_ExternData->usGmtMillsecond = htons(usGmtMillsecond);
    m_ExternData->uiGmtSecond = htonl(uiGmtSecond);
}

void CRtpPacket::setExtension(bool bExtension) {
    if (m_pFixedHead != nullptr) m_pFixedHead->extension = bExtension ? 1 : 0;
}

int CRtpPacket::GetVersion(char& cVersion) const {
    if (m_pFixedHead == nullptr) {
        KEP_LOGLINE_ERROR(KEP_PARA_INVALID, "Vuz rtp packet get version.", "m_pFixedHead is null.");
        return KEP_FAIL;
    }
    cVersion = static_cast<char>(m_pFixedHead->version);
    return 0;
}

int CRtpPacket::CheckVersion() const {
    char version = 0;
    if (GetVersion(version) != 0) {
        KEP_LOGLINE_ERROR(KEP_FAIL, "Vuz rtp packet check version.", "Get version fail.");
        return KEP_FAIL;
    }
    if (version != 2) {
        KEP_LOGLINE_ERROR(KEP_FAIL, "Vuz rtp packet check version.", "Version is not 2. version[%d]", (int)version);
        return KEP_FAIL;
    }
    return 0;
}

unsigned short CRtpPacket::GetSeqNum() const {
    if (!Attached(m_pFixedHead, "Vuz rtp packet get seqNum.", "Pointer fixedHead is null.")) return 0;
    return ntohs(m_pFixedHead->seq_no);
}

unsigned long CRtpPacket::GetTimeStamp() const {
    if (!Attached(m_pFixedHead, "Vuz rtp packet get time stamp.", "m_pFixedHead is null.")) return 0;
    return ntohl(m_pFixedHead->timestamp);
}

unsigned char CRtpPacket::GetPayloadType() const {
    if (!Attached(m_pFixedHead, "Vuz rtp packet get pay load type.", "Pointer fixedHead is null.")) return 0;
    return m_pFixedHead->payload;
}

bool CRtpPacket::GetMarker() const {
    if (!Attached(m_pFixedHead, "Vuz rtp packet get marker.", "Pointer fixedHead is null.")) return false;
    return m_pFixedHead->marker != 0;
}

unsigned long CRtpPacket::GetSSRC() const {
    if (!Attached(m_pFixedHead, "vuz rtp packet get ssrc.", "Pointer fixedHead is null.")) return 0;
    return ntohl(m_pFixedHead->ssrc);
}

int CRtpPacket::SetVersion(unsigned char ucVersion) {
    if (!Attached(m_pFixedHead, "Vuz rtp packet set version.", "Pointer fixedHead is null.")) return KEP_FAIL;
    m_pFixedHead->version = ucVersion & 0x03;
    return 0;
}

int CRtpPacket::SetSeqNum(unsigned short usSeqNum) {
    if (!Attached(m_pFixedHead, "Vuz rtp packet set seq num.", "Pointer fixedHead is null.")) return KEP_FAIL;
    m_pFixedHead->seq_no = htons(usSeqNum);
    return 0;
}

int CRtpPacket::SetTimeStamp(unsigned long ulTimeStamp) {
    if (!Attached(m_pFixedHead, "Vuz rtp packet set time stamp.", "Pointer fixedHead is null.")) return KEP_FAIL;
    m_pFixedHead->timestamp = htonl(static_cast<uint32_t>(ulTimeStamp & 0xFFFFFFFFul));
    return 0;
}

int CRtpPacket::SetPayloadType(unsigned char ucPayloadType) {
    if (!Attached(m_pFixedHead, "Vuz rtp packet set payload type.", "Pointer fixedHead is null.")) return KEP_FAIL;
    m_pFixedHead->payload = ucPayloadType & 0x7F;
    return 0;
}

int CRtpPacket::SetMarker(bool bMarker) {
    if (!Attached(m_pFixedHead, "Vuz rtp packet set marker.", "Pointer fixedHead is null.")) return KEP_FAIL;
    m_pFixedHead->marker = bMarker ? 1 : 0;
    return 0;
}

int CRtpPacket::SetSSRC(unsigned int unSsrc) {
    if (!Attached(m_pFixedHead, "Vuz rtp packet set ssrc.", "Pointer fixedHead is null.")) return KEP_FAIL;
    m_pFixedHead->ssrc = htonl(unSsrc);
    return 0;
}
