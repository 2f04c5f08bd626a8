#include "RtpPacket.h"

#include <cstring>

#include "KepByteOrder.h"
#include "KepErrorCode.h"
#include "KepLogLine.h"

uint32_t CRtpPacket::iRtpPacketMaxBytes = 2048;

namespace {

const char* kNullPacket = "Rtp packet get marker fail packet is null.";

bool IsPrivateProfile(uint16_t profile) {
    return profile == RTP_EXTENSION_PROFILE || profile == RTP_EXTENSION_PROFILE_HK;
}

}  // namespace

CRtpPacket::CRtpPacket()
    : m_pRtpData(nullptr),
      m_pFixedHead(nullptr),
      m_pExtHead(nullptr),
      m_pExtDataHaveFillIn(nullptr),
      m_pExtData(nullptr),
      m_pMuExtData(nullptr),
      m_ulPacketLen(0),
      m_ulHeadLen(0),
      m_ulFixedHeadLen(0) {}

CRtpPacket::~CRtpPacket() {
    m_pRtpData = nullptr;
    m_pFixedHead = nullptr;
    m_pExtHead = nullptr;
    m_pExtDataHaveFillIn = nullptr;
    m_pExtData = nullptr;
    m_pMuExtData = nullptr;
}

int CRtpPacket::ParsePacket(char* pRtpData, uint32_t ulLen, bool bPrintErr) {
    if (pRtpData == nullptr) {
        KEP_LOGLINE_ERROR(KEP_MU_INVALID_PARAMETER, "Rtp packet parse fail rtp data is null.", " ");
        return -1;
    }
    if (ulLen < RTP_FIXED_HEAD_LEN || ulLen > iRtpPacketMaxBytes) {
        KEP_LOGLINE_ERROR(KEP_MU_INVALID_PARAMETER, "Rtp packet parse fail rtp data.",
                          "len=%u is longer than fixed head[%d] len.", ulLen, static_cast<int>(RTP_FIXED_HEAD_LEN));
        return -1;
    }
    m_pRtpData = pRtpData;
    m_pFixedHead = reinterpret_cast<RTP_FIXED_HEADER*>(pRtpData);
    m_ulPacketLen = ulLen;
    const uint32_t fixedLen = RTP_FIXED_HEAD_LEN + 4U * m_pFixedHead->csrc_len;
    if (ulLen < fixedLen) {
        KEP_LOGLINE_ERROR(KEP_MU_INVALID_PARAMETER, "Rtp packet parse fail.",
                          " rtp data len is shorter than fixed head len.");
        return -1;
    }
    if (m_pFixedHead->version != 2) {
        KEP_LOGLINE_ERROR(KEP_MU_INVALID_PARAMETER, "Rtp packet parse fail check version fail.", "version =%d",
                          static_cast<int>(m_pFixedHead->version));
        return -1;
    }
    if (m_pFixedHead->padding) {
        const uint32_t pad = static_cast<unsigned char>(pRtpData[ulLen - 1]);
        if (m_ulPacketLen > pad) {
            m_ulPacketLen -= pad;
        }
    }
    m_ulFixedHeadLen = fixedLen;
    if (!m_pFixedHead->extension) {
        m_ulHeadLen = fixedLen;
        if (m_ulPacketLen > m_ulHeadLen) {
            return 0;
        }
        if (bPrintErr) {
            KEP_LOGLINE_ERROR(
                KEP_MU_INVALID_PARAMETER,
                "Invalid rtp packet without exthead:", "rtp packet len[%d], rtp head len[%d], fixed head len[%d].",
                static_cast<int>(m_ulPacketLen), static_cast<int>(m_ulHeadLen), static_cast<int>(m_ulFixedHeadLen));
        }
        return -1;
    }
    if (ulLen < fixedLen + 4) {
        KEP_LOGLINE_ERROR(KEP_MU_INVALID_PARAMETER, "Rtp packet parse fail.",
                          " packet len is too short to contain extend head");
        return -1;
    }
    m_pExtHead = reinterpret_cast<RTP_EXTEND_HEADER*>(pRtpData + fixedLen);
    const uint32_t dataLen = 4U * KEP_GetBE16(&m_pExtHead->usLength);
    const uint32_t headLen = fixedLen + 4 + dataLen;
    if (ulLen < headLen) {
        KEP_LOGLINE_ERROR(KEP_MU_INVALID_PARAMETER, "Rtp packet parse fail packet len is too short.", " ");
        return -1;
    }
    // The data views need their bytes inside the extension: a private profile
    // with less than 8 bytes of data gets none.
    if (IsPrivateProfile(KEP_GetBE16(&m_pExtHead->usProfile)) && dataLen >= sizeof(RTP_EXTENSION_DATA_S)) {
        char* data = pRtpData + fixedLen + 4;
        m_pExtData = reinterpret_cast<RTP_EXTENSION_DATA_S*>(data);
        if (dataLen == sizeof(RTP_EXTENSION_DATA_S_EX)) {
            m_pExtDataHaveFillIn = reinterpret_cast<RTP_EXTENSION_DATA_S_EX*>(data);
        } else if (dataLen == sizeof(RTP_EXTENSION_DATA_MU_S)) {
            m_pExtDataHaveFillIn = reinterpret_cast<RTP_EXTENSION_DATA_S_EX*>(data);
            m_pMuExtData = reinterpret_cast<RTP_EXTENSION_DATA_MU_S*>(data);
        }
    }
    m_ulHeadLen = headLen;
    if (m_ulPacketLen > m_ulHeadLen) {
        return 0;
    }
    if (bPrintErr) {
        KEP_LOGLINE_ERROR(KEP_MU_INVALID_PARAMETER, "Invalid rtp packet with exthead:",
                          "rtp packet len[%d], rtp head len[%d], fixed head len[%d].", static_cast<int>(m_ulPacketLen),
                          static_cast<int>(m_ulHeadLen), static_cast<int>(m_ulFixedHeadLen));
    }
    return -1;
}

int CRtpPacket::GeneratePacket(char* pRtpPacket, uint32_t ulLen) {
    if (pRtpPacket == nullptr) {
        KEP_LOGLINE_ERROR(KEP_MU_INVALID_PARAMETER, "CRtpPacket::GeneratePacket", "packet is null.");
        return -1;
    }
    memset(pRtpPacket, 0, ulLen);
    m_pRtpData = pRtpPacket;
    m_pFixedHead = reinterpret_cast<RTP_FIXED_HEADER*>(pRtpPacket);
    m_ulPacketLen = ulLen;
    m_pFixedHead->version = 2;
    m_pFixedHead->payload = 96;
    m_ulHeadLen = RTP_FIXED_HEAD_LEN;
    m_ulFixedHeadLen = RTP_FIXED_HEAD_LEN;
    return 0;
}

int CRtpPacket::GenerateExtensionPacket(char* pRtpPacket, uint32_t ulLen) {
    if (pRtpPacket == nullptr || ulLen < 4) {
        KEP_LOGLINE_ERROR(KEP_MU_INVALID_PARAMETER, "CRtpPacket::GeneratePacket",
                          "Rtp packet generate packet fail packet is null.");
        return -1;
    }
    memset(pRtpPacket, 0, ulLen);
    m_pRtpData = pRtpPacket;
    m_ulPacketLen += ulLen;
    m_pExtHead = reinterpret_cast<RTP_EXTEND_HEADER*>(pRtpPacket);
    KEP_PutBE16(&m_pExtHead->usProfile, RTP_EXTENSION_PROFILE);
    KEP_PutBE16(&m_pExtHead->usLength, static_cast<uint16_t>((ulLen - 4) / 4));
    char* data = pRtpPacket + 4;
    m_pExtData = reinterpret_cast<RTP_EXTENSION_DATA_S*>(data);
    if (ulLen >= 4 + sizeof(RTP_EXTENSION_DATA_S_EX)) {
        m_pExtDataHaveFillIn = reinterpret_cast<RTP_EXTENSION_DATA_S_EX*>(data);
        m_pExtDataHaveFillIn->ulEncryptExLen = 0;
    }
    if (ulLen == 4 + sizeof(RTP_EXTENSION_DATA_MU_S)) {
        m_pMuExtData = reinterpret_cast<RTP_EXTENSION_DATA_MU_S*>(data);
    }
    m_ulHeadLen += ulLen;
    return 0;
}

unsigned short CRtpPacket::GetSeqNum() const {
    if (m_pFixedHead == nullptr) {
        KEP_LOGLINE_ERROR(KEP_MU_INVALID_PARAMETER, "CRtpPacket::GetSeqNum",
                          "Rtp packet get seqnum fail packet is null.");
        return 0;
    }
    return KEP_GetBE16(&m_pFixedHead->seq_no);
}

unsigned int CRtpPacket::GetTimeStamp() const {
    if (m_pFixedHead == nullptr) {
        KEP_LOGLINE_ERROR(KEP_MU_INVALID_PARAMETER, "CRtpPacket::GetTimeStamp",
                          "Rtp packet get timestamp fail packet is null.");
        return 0;
    }
    return KEP_GetBE32(&m_pFixedHead->timestamp);
}

char CRtpPacket::GetPayloadType() const {
    if (m_pFixedHead == nullptr) {
        KEP_LOGLINE_ERROR(KEP_MU_INVALID_PARAMETER, "CRtpPacket::GetPayloadType",
                          "Rtp packet get payload type fail packet is null.");
        return 0;
    }
    return static_cast<char>(m_pFixedHead->payload);
}

bool CRtpPacket::GetMarker() const {
    if (m_pFixedHead == nullptr) {
        KEP_LOGLINE_ERROR(KEP_MU_INVALID_PARAMETER, "CRtpPacket::GetMarker", "%s", kNullPacket);
        return false;
    }
    return m_pFixedHead->marker != 0;
}

uint32_t CRtpPacket::GetHeadLen() const {
    if (m_pFixedHead == nullptr) {
        KEP_LOGLINE_ERROR(KEP_MU_INVALID_PARAMETER, "CRtpPacket::GetHeadLen", "%s", kNullPacket);
        return 0;
    }
    return m_ulHeadLen;
}

uint32_t CRtpPacket::GetPacketLen() const {
    if (m_pFixedHead == nullptr) {
        KEP_LOGLINE_ERROR(KEP_MU_INVALID_PARAMETER, "CRtpPacket::GetPacketLen", "%s", kNullPacket);
        return 0;
    }
    return m_ulPacketLen;
}

unsigned int CRtpPacket::GetSSRC() const {
    if (m_pFixedHead == nullptr) {
        KEP_LOGLINE_ERROR(KEP_MU_INVALID_PARAMETER, "CRtpPacket::GetSSRC", "SetSSRC fail packet is null.");
        return 0;
    }
    uint32_t ssrc = 0;
    memcpy(&ssrc, &m_pFixedHead->ssrc, sizeof(ssrc));
    return ssrc;
}

const RTP_EXTENSION_DATA_S_EX* CRtpPacket::GetExtHaveFillInData() const {
    if (m_pFixedHead == nullptr) {
        KEP_LOGLINE_ERROR(KEP_MU_INVALID_PARAMETER, "CRtpPacket::GetExtHaveFillInData", "%s", kNullPacket);
        return nullptr;
    }
    return m_pExtDataHaveFillIn;
}

int CRtpPacket::SetSSRC(uint32_t unSsrc) {
    if (m_pFixedHead == nullptr) {
        KEP_LOGLINE_ERROR(KEP_MU_INVALID_PARAMETER, "CRtpPacket::SetSSRC", "SetSSRC fail packet is null.");
        return -1;
    }
    memcpy(&m_pFixedHead->ssrc, &unSsrc, sizeof(unSsrc));
    return 0;
}

int CRtpPacket::SetSeqNum(uint16_t usSeqNum) {
    if (m_pFixedHead == nullptr) {
        KEP_LOGLINE_ERROR(KEP_MU_INVALID_PARAMETER, "CRtpPacket::SetSeqNum",
                          "Rtp packet set seqnum fail packet is null.");
        return -1;
    }
    KEP_PutBE16(&m_pFixedHead->seq_no, usSeqNum);
    return 0;
}

int CRtpPacket::SetTimeStamp(uint32_t ulTimeStamp) {
    if (m_pFixedHead == nullptr) {
        KEP_LOGLINE_ERROR(KEP_MU_INVALID_PARAMETER, "CRtpPacket::SetTimeStamp",
                          "Rtp packet set timestamp fail packet is null.");
        return -1;
    }
    KEP_PutBE32(&m_pFixedHead->timestamp, ulTimeStamp);
    return 0;
}

int CRtpPacket::SetPayloadType(uint8_t ucPayloadType) {
    if (m_pFixedHead == nullptr) {
        KEP_LOGLINE_ERROR(KEP_MU_INVALID_PARAMETER, "CRtpPacket::SetPayloadType",
                          "Rtp packet set payload type fail packet is null.");
        return -1;
    }
    m_pFixedHead->payload = ucPayloadType & 0x7F;
    return 0;
}

int CRtpPacket::SetMarker(bool bMarker) {
    if (m_pFixedHead == nullptr) {
        KEP_LOGLINE_ERROR(KEP_MU_INVALID_PARAMETER, "CRtpPacket::SetMarker",
                          "Rtp packet set marker fail packet is null.");
        return -1;
    }
    m_pFixedHead->marker = bMarker ? 1 : 0;
    return 0;
}

int CRtpPacket::SetExtension(bool bExtension) {
    if (m_pFixedHead == nullptr) {
        KEP_LOGLINE_ERROR(KEP_MU_INVALID_PARAMETER, "CRtpPacket::SetExtension",
                          "Rtp packet set extension fail packet is null.");
        return -1;
    }
    m_pFixedHead->extension = bExtension ? 1 : 0;
    return 0;
}

int CRtpPacket::SetPadding(bool bPadding) {
    if (m_pFixedHead == nullptr) {
        KEP_LOGLINE_ERROR(KEP_MU_INVALID_PARAMETER, "CRtpPacket::SetPadding",
                          "Rtp packet set padding fail packet is null.");
        return -1;
    }
    m_pFixedHead->padding = bPadding ? 1 : 0;
    return 0;
}

int CRtpPacket::SetExtensionProfile(uint16_t usProfile) {
    if (m_pExtHead == nullptr) {
        KEP_LOGLINE_ERROR(KEP_MU_INVALID_PARAMETER, "CRtpPacket::SetExtension profile",
                          "Rtp packet set extension profile fail packet is null.");
        return -1;
    }
    KEP_PutBE16(&m_pExtHead->usProfile, usProfile);
    return 0;
}

int CRtpPacket::SetExtHaveFillInData(RTP_EXTENSION_DATA_S_EX ExtDataHaveFillIn) {
    if (m_pExtDataHaveFillIn == nullptr) {
        return 0;
    }
    memcpy(m_pExtDataHaveFillIn, &ExtDataHaveFillIn, sizeof(ExtDataHaveFillIn));
    return 0;
}

int CNomemRtpPacket::parse(RTP_PACK_INFO& info, const char* rtp_data, uint32_t ulLen, bool bNeedPadding) {
    if (rtp_data == nullptr || ulLen == 0) {
        KEP_LOGLINE_ERROR(KEP_MU_INVALID_PARAMETER, "Rtp packet parse fail rtp data is null.", " ");
        return -1;
    }
    if (ulLen < RTP_FIXED_HEAD_LEN || ulLen > CRtpPacket::iRtpPacketMaxBytes) {
        KEP_LOGLINE_ERROR(KEP_MU_INVALID_PARAMETER, "Rtp packet parse fail rtp data.",
                          "len=%u is shorter than fixed head[%d] len.", ulLen, static_cast<int>(RTP_FIXED_HEAD_LEN));
        return -1;
    }
    // The receive path hands its own writable buffer: padding removal clears
    // the P bit in place.
    char* data = const_cast<char*>(rtp_data);
    memset(&info, 0, sizeof(info));
    info.PacketLen = ulLen;
    info.FixedHead = reinterpret_cast<RTP_FIXED_HEADER*>(data);
    const uint32_t fixedLen = RTP_FIXED_HEAD_LEN + 4U * info.FixedHead->csrc_len;
    if (ulLen < fixedLen) {
        KEP_LOGLINE_ERROR(KEP_MU_INVALID_PARAMETER, "RTP packet parse",
                          "Data length[%u] is shorter than fixed head len.", ulLen);
        return -1;
    }
    if (info.FixedHead->version != 2) {
        KEP_LOGLINE_ERROR(KEP_MU_INVALID_PARAMETER, "RTP packet parse", "Invalid version[%d].",
                          static_cast<int>(info.FixedHead->version));
        return -1;
    }
    if (info.FixedHead->padding && !bNeedPadding) {
        const bool hkProfile = ulLen >= fixedLen + 2 && KEP_GetBE16(data + fixedLen) == RTP_EXTENSION_PROFILE_HK;
        const uint32_t pad = static_cast<unsigned char>(data[ulLen - 1]);
        if (!hkProfile && pad < info.PacketLen) {
            info.PacketLen -= pad;
            info.FixedHead->padding = 0;
        }
    }
    info.FixedHeadLen = fixedLen;
    const bool hasExt = info.FixedHead->extension != 0;
    if (!hasExt) {
        info.HeadLen = fixedLen;
    } else {
        if (ulLen < fixedLen + 4) {
            KEP_LOGLINE_ERROR(KEP_MU_INVALID_PARAMETER, "RTP packet parse",
                              "packet is too short[%ld] to contain extend head[%d].", static_cast<long>(ulLen),
                              static_cast<int>(fixedLen + 4));
            return -1;
        }
        info.ExtHead = reinterpret_cast<RTP_EXTEND_HEADER*>(data + fixedLen);
        const uint64_t dataLen = 4ULL * KEP_GetBE16(&info.ExtHead->usLength);
        if (static_cast<uint64_t>(ulLen) < fixedLen + 4 + dataLen) {
            KEP_LOGLINE_ERROR(KEP_MU_INVALID_PARAMETER, "Rtp packet parse fail packet len is too short.", " ");
            return -1;
        }
        if (IsPrivateProfile(KEP_GetBE16(&info.ExtHead->usProfile)) && dataLen >= sizeof(RTP_EXTENSION_DATA_S)) {
            char* ext = data + fixedLen + 4;
            info.ExtData = reinterpret_cast<RTP_EXTENSION_DATA_S*>(ext);
            if (dataLen == sizeof(RTP_EXTENSION_DATA_S_EX)) {
                info.ExtDataHaveFillIn = reinterpret_cast<RTP_EXTENSION_DATA_S_EX*>(ext);
            } else if (dataLen == sizeof(RTP_EXTENSION_DATA_MU_S)) {
                info.ExtDataHaveFillIn = reinterpret_cast<RTP_EXTENSION_DATA_S_EX*>(ext);
                info.MuExtData = reinterpret_cast<RTP_EXTENSION_DATA_MU_S*>(ext);
            }
        }
        info.HeadLen = static_cast<uint32_t>(fixedLen + 4 + dataLen);
    }
    if (info.PacketLen > info.HeadLen || (info.PacketLen == info.HeadLen && bNeedPadding)) {
        return 0;
    }
    if (hasExt) {
        KEP_LOGLINE_ERROR(KEP_MU_INVALID_PARAMETER, "Invalid rtp packet received:",
                          "rtp packet len[%d], rtp head len[%d], fixed head len[%d]., bNeedPadding[%d].",
                          static_cast<int>(info.PacketLen), static_cast<int>(info.HeadLen),
                          static_cast<int>(info.FixedHeadLen), bNeedPadding ? 1 : 0);
    } else {
        KEP_LOGLINE_ERROR(KEP_MU_INVALID_PARAMETER, "Invalid rtp packet received:",
                          "rtp packet len[%d], rtp head len[%d], fixed head len[%d]. bNeedPadding[%d]",
                          static_cast<int>(info.PacketLen), static_cast<int>(info.HeadLen),
                          static_cast<int>(info.FixedHeadLen), bNeedPadding ? 1 : 0);
    }
    return -1;
}
