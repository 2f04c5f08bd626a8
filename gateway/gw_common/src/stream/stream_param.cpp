#include "StreamParam.h"

#include <arpa/inet.h>

#include <cstring>

#include "KepLogLine.h"
#include "VuzPortMgr.h"

namespace {

const char* const kReleaseTitle = "Stream param try to release port";

// The four bytes of the address in memory order, as a dotted quad.
std::string AddressText(uint32_t address) {
    char text[INET_ADDRSTRLEN] = {0};
    if (inet_ntop(AF_INET, &address, text, sizeof(text)) == nullptr) return std::string();
    return text;
}

// Gives the port back to the pool; a port of 0 holds nothing. `what` ends the
// log lines: "for send/receive ... stream to MU/CU.".
void Release(const char* pool, uint32_t& port, const std::string& lens, const char* lensWord, const char* what) {
    if (port == 0) return;
    const uint32_t given = port;
    if (VuzPortMgr()->FreePort(pool, port)) {
        KEP_LOGLINE_INFO(kReleaseTitle, "%s[%s] Success to release port[%u] %s", lensWord, lens.c_str(), given, what);
    } else {
        KEP_LOGLINE_ERROR(1, kReleaseTitle, "%s[%s] Failed to release port[%u] %s", lensWord, lens.c_str(), given,
                          what);
    }
}

}  // namespace

CStreamParam::CStreamParam(const std::string& strServiceID)
    : m_strServiceID(strServiceID),
      m_nBusinessType(0),
      m_nRecvStreamMode(1),
      m_nDstCast(1),
      m_nStreamID(0),
      m_nVideoFormat(1),
      m_nAudioFormat(1),
      m_nSrcTransProtocol(1),
      m_nDstTransProtocol(1),
      m_nDstVideoIP(0),
      m_nDstVideoPort(0),
      m_nDstAudioIP(0),
      m_nDstAudioPort(0),
      m_nMediaTransMode(0),
      m_nSrcRtpVideoPort(0),
      m_nSrcRtpAudioPort(0),
      m_nSrcRtpVideoIp(0),
      m_nSrcRtpAudioIp(0),
      m_nVedioAnalyseIP(0),
      m_nVedioAnalysePort(0),
      m_nVideoPayLoadType(0),
      m_nAudioPayLoadType(0),
      m_nMediaSecurityEnable(0),
      m_nMediaSecurityAlgorithm(0),
      m_nNeedURI(0),
      m_pSocketInfo(nullptr),
      m_nDstNatIP(0),
      m_pUserData(nullptr),
      m_bRTSP(false),
      m_nNatVideoPort(0),
      m_nNatAudioPort(0),
      m_nNatIntelPort(0),
      m_nNatVideoIP(0),
      m_nNatAudioIP(0),
      m_nNatIntelIP(0),
      m_nPlayBackStreamType(0) {
    memset(m_securityKeyOfMedia, 0, sizeof(m_securityKeyOfMedia));
    memset(m_securityKeyOfAudio, 0, sizeof(m_securityKeyOfAudio));
    memset(m_CBCSecurityAlgorithmIV, 0, sizeof(m_CBCSecurityAlgorithmIV));
}

CStreamParam::~CStreamParam() { ReleasePorts(); }

void CStreamParam::ReleasePorts() {
    if (m_nMediaTransMode == 1) return;  // redirect: the gateway holds no port
    if (m_nBusinessType == 5 || m_nBusinessType == 6) {
        Release(VUZ_MEDIA_SEND_UDP, m_nSrcRtpAudioPort, m_strSrcCode, "Lens",
                m_nRecvStreamMode == 1 ? "for send/receive udp rtp audio stream to CU."
                                       : "for send/receive udp rtp audio stream to MU.");
        return;
    }
    if (m_nSrcTransProtocol == 2 || m_nSrcTransProtocol == 4) {
        Release(VUZ_MEDIA_SEND_TCP, m_nSrcRtpVideoPort, m_strSrcCode, "Lens",
                "for send/receive tcp rtp video stream to MU/CU.");
        return;
    }
    Release(VUZ_MEDIA_SEND_UDP, m_nSrcRtpVideoPort, m_strSrcCode, "Lens ",
            "for send/receive udp rtp video stream to MU/CU.");
    Release(VUZ_MEDIA_SEND_UDP, m_nSrcRtpAudioPort, m_strSrcCode, "Lens ",
            "for send/receive udp rtp audio stream to MU/CU.");
}

void CStreamParam::print() const {
    if (!KEP_LogDebugEnabled()) return;
    KEP_LOGLINE_DEBUG("%s", "====================REAL_STREAM_PARA begin=====================");
    KEP_LOGLINE_DEBUG("m_strServiceID=%s", m_strServiceID.c_str());
    KEP_LOGLINE_DEBUG("m_strSrcCode=%s", m_strSrcCode.c_str());
    KEP_LOGLINE_DEBUG("m_nBusinessType=%u", m_nBusinessType);
    KEP_LOGLINE_DEBUG("m_nRecvStreamMode=%u", m_nRecvStreamMode);
    KEP_LOGLINE_DEBUG("m_nDstCast=%u", m_nDstCast);
    KEP_LOGLINE_DEBUG("m_nStreamID=%u", m_nStreamID);
    KEP_LOGLINE_DEBUG("m_nVideoFormat=%u", m_nVideoFormat);
    KEP_LOGLINE_DEBUG("m_nAudioFormat=%u", m_nAudioFormat);
    KEP_LOGLINE_DEBUG("m_nSrcTransProtocol=%u", m_nSrcTransProtocol);
    KEP_LOGLINE_DEBUG("m_nDstTransProtocol=%u", m_nDstTransProtocol);
    KEP_LOGLINE_DEBUG("m_nDstVideoIP=%s", AddressText(m_nDstVideoIP).c_str());
    KEP_LOGLINE_DEBUG("m_nDstVideoPort=%u", m_nDstVideoPort);
    KEP_LOGLINE_DEBUG("m_nDstAudioIP=%s", AddressText(m_nDstAudioIP).c_str());
    KEP_LOGLINE_DEBUG("m_nDstAudioPort=%u", m_nDstAudioPort);
    KEP_LOGLINE_DEBUG("m_nMediaTransMode=%u", m_nMediaTransMode);
    KEP_LOGLINE_DEBUG("m_nSrcRtpVideoPort=%u", m_nSrcRtpVideoPort);
    KEP_LOGLINE_DEBUG("m_nSrcRtpAudioPort=%u", m_nSrcRtpAudioPort);
    KEP_LOGLINE_DEBUG("m_nSrcRtpVideoIp=%s", AddressText(m_nSrcRtpVideoIp).c_str());
    KEP_LOGLINE_DEBUG("m_nSrcRtpAudioIp=%s", AddressText(m_nSrcRtpAudioIp).c_str());
    KEP_LOGLINE_DEBUG("m_strRecordFileName=%s", m_strRecordFileName.c_str());
    KEP_LOGLINE_DEBUG("m_strRecordStartTime=%s", m_strRecordStartTime.c_str());
    KEP_LOGLINE_DEBUG("m_strRecordEndTime=%s", m_strRecordEndTime.c_str());
    KEP_LOGLINE_DEBUG("m_nMediaSecurityEnable=%u", m_nMediaSecurityEnable);
    KEP_LOGLINE_DEBUG("m_nNeedURI=%u", m_nNeedURI);
    KEP_LOGLINE_DEBUG("m_nDstNatIP=%s", AddressText(m_nDstNatIP).c_str());
    KEP_LOGLINE_DEBUG("%s", "====================REAL_STREAM_PARA end=====================");
}
