// The SDP writers of CServiceSDP: the RTSP-style description and the
// GB/T 28181 bodies. The readers are in vuz_sip_sdp_decode.cpp.
#include "vuz_sip_sdp.h"

#include <arpa/inet.h>

#include <cstdio>
#include <ctime>

#include "BPOSTime.h"
#include "KepLogLine.h"
#include "VuzConfigMgr.h"
#include "vuz_sdp_internal.h"

const std::string SDP_LINE_TERMINAL_TAG = "\r\n";
const std::string SDP_LINE_TERMINAL_TAG_N = "\n";

namespace {

using namespace vuzsdp;

const std::string& EOL = SDP_LINE_TERMINAL_TAG;

// Host-order IPv4 number as dotted text, most significant byte first.
std::string HostOrderIp(uint32_t ip) {
    char buf[INET_ADDRSTRLEN] = {};
    in_addr a;
    a.s_addr = htonl(ip);
    inet_ntop(AF_INET, &a, buf, sizeof(buf));
    return buf;
}

// Network-order IPv4 number (as inet_addr gives it) as dotted text.
std::string NetOrderIp(uint32_t ip) {
    char buf[16] = {};
    in_addr a;
    a.s_addr = ip;
    inet_ntop(AF_INET, &a, buf, sizeof(buf));
    return buf;
}

// "YYYYMMDDhhmmss" (UTC) as epoch seconds; texts of 13 characters or fewer
// give an empty value. False when a longer text is no such time.
bool RecordTime(const std::string& text, std::string& out) {
    out.clear();
    if (text.size() <= 13) return true;
    struct tm t = {};
    int consumed = 0;
    if (sscanf(text.c_str(), "%4d%2d%2d%2d%2d%2d%n", &t.tm_year, &t.tm_mon, &t.tm_mday, &t.tm_hour, &t.tm_min,
               &t.tm_sec, &consumed) != 6 ||
        consumed != 14 || t.tm_mon < 1 || t.tm_mon > 12 || t.tm_mday < 1 || t.tm_mday > 31 || t.tm_hour > 23 ||
        t.tm_min > 59 || t.tm_sec > 60) {
        return false;
    }
    t.tm_year -= 1900;
    t.tm_mon -= 1;
    char buf[20];
    if (snprintf(buf, sizeof(buf), "%ld", static_cast<long>(timegm(&t))) <= 0) return false;
    out = buf;
    return true;
}

// Session id: the record's, else the clock cut to 32 bits as "%d".
std::string SessionId(const SdpStreamFields* p, int64_t now) {
    if (!p->m_strSessionID.empty()) return p->m_strSessionID;
    char buf[32];
    snprintf(buf, sizeof(buf), "%d", static_cast<int32_t>(static_cast<uint32_t>(now)));
    return buf;
}

// The t= line of a description; false (logged) when a record time is unreadable.
bool TimeLine(const SdpStreamFields* p, const char* title, std::string& line) {
    if (p->m_nBusinessType != SERVICE_PU_DOWNLOAD && p->m_nBusinessType != SERVICE_PU_PLAYBACK &&
        p->m_nBusinessType != SERVICE_PU_UPLOAD) {
        line = "t=0 0" + EOL;
        return true;
    }
    std::string start;
    std::string end;
    if (!RecordTime(p->m_strRecordStartTime, start)) {
        KEP_LOGLINE_ERROR(1, title, "snprintf_s czStartTime failed");
        return false;
    }
    if (!RecordTime(p->m_strRecordEndTime, end)) {
        KEP_LOGLINE_ERROR(1, title, "snprintf_s czEndTime failed");
        return false;
    }
    line = "t=" + start + " " + end + EOL;
    return true;
}

bool SimpleCrypto(const SdpStreamFields* p) {
    return p->m_nMediaSecurityEnable == MEDIA_SECURITY_ENABLE && p->m_nMediaSecurityAlgorithm == ENCRYPT_SIMPLE;
}

std::string KeyText(const char* key, size_t size) { return std::string(key, strnlen(key, size - 1)); }

// The audio payload type and codec name of a record.
void AudioCodec(const SdpStreamFields* p, uint32_t& pt, std::string& codec) {
    switch (p->m_nAudioFormat) {
        case AUDIO_G711A:
            pt = 8;
            codec = "PCMA/8000";
            break;
        case AUDIO_G711U:
            pt = 0;
            codec = "PCMU/8000";
            break;
        case AUDIO_G726:
            pt = 4;
            codec = "G723/8000";
            break;
        default:
            KEP_LOGLINE_WARN("encode media - unsupport audio format - use default", "Unsupported_Format=%u.",
                             p->m_nAudioFormat);
            pt = 8;
            codec = "PCMA/8000";
            break;
    }
    if (p->m_nAudioPayLoadType != 0) pt = p->m_nAudioPayLoadType;
}

}  // namespace

namespace vuzsdp {

std::string WithoutCryptoKeys(const std::string& text) {
    std::string out;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t nl = text.find('\n', pos);
        size_t end = nl == std::string::npos ? text.size() : nl + 1;
        std::string line = text.substr(pos, end - pos);
        size_t k = line.find("inline:");
        if (line.find("crypto") != std::string::npos && k != std::string::npos) {
            bool cr = line.size() >= 2 && line[line.size() - 2] == '\r';
            line = line.substr(0, k + 7) + "***" + (cr ? "\r\n" : (nl == std::string::npos ? "" : "\n"));
        }
        out += line;
        pos = end;
    }
    return out;
}

}  // namespace vuzsdp

SdpT28181Settings SdpT28181Settings::FromConfig() {
    SdpT28181Settings s;
    CVuzConfigMgr* cfg = VuzConfigMgr();
    s.supportAreaType = cfg->GetConfValue("SUPPORT_AREA_TYPE", "0");
    s.liveViewVideo = cfg->GetConfValue("LIVE_VIEW_VIDEO", "recvonly");
    s.audioBroadcast = cfg->GetConfValue("AUDIO_BROADCAST", "sendonly");
    s.audioTalkSend = cfg->GetConfValue("AUDIO_TALK_SEND", "sendonly");
    s.audioTalkRecv = cfg->GetConfValue("AUDIO_TALK_RECV", "sendonly");
    return s;
}

int CServiceSDP::EncodeSDP(const std::string& strLensID, const SdpStreamFields* pStreamParam, std::string& strOutputSDP,
                           bool bIsResp) {
    return EncodeSDPAt(strLensID, pStreamParam, strOutputSDP, bIsResp, BP::OSTime::Instance()->Time());
}

int CServiceSDP::EncodeSDPAt(const std::string& strLensID, const SdpStreamFields* p, std::string& strOutputSDP,
                             bool bIsResp, int64_t now) {
    if (strLensID.empty() || p == nullptr) {
        KEP_LOGLINE_ERROR(2, "encode sdp - invalid param", "Lens count=%d, Stream Param=%p.",
                          static_cast<int>(strLensID.size()), static_cast<const void*>(p));
        return 2;
    }
    std::string addr = bIsResp ? NetOrderIp(p->m_nSrcRtpVideoIp) : HostOrderIp(p->m_nDstVideoIP);
    std::string sid = SessionId(p, now);
    const char* name = "Play";
    if (p->m_nBusinessType == SERVICE_PU_DOWNLOAD || p->m_nBusinessType == SERVICE_PU_UPLOAD) {
        name = "Download";
    } else if (p->m_nBusinessType == SERVICE_PU_PLAYBACK) {
        name = "Playback";
    }
    std::string urlAddr;
    uint32_t urlPort;
    if (p->m_nBusinessType == SERVICE_AUDIO_BROADCAST) {
        urlAddr = bIsResp ? NetOrderIp(p->m_nSrcRtpAudioIp) : HostOrderIp(p->m_nDstAudioIP);
        urlPort = bIsResp ? p->m_nSrcRtpAudioPort : p->m_nDstAudioPort;
    } else {
        urlAddr = addr;
        urlPort = bIsResp ? p->m_nSrcRtpVideoPort : p->m_nDstVideoPort;
    }
    std::string tline;
    if (!TimeLine(p, "CServiceSDP::EncodeSDP.", tline)) return 1;

    std::string sdp;
    sdp += "v=0" + EOL;
    sdp += "o=" + strLensID + " " + sid + " " + sid + " IN IP4 " + addr + EOL;
    sdp += std::string("s=") + name + EOL;
    sdp += std::string("i=") + name + " to Pu" + EOL;
    sdp += "u=rtsp://" + urlAddr + ":" + std::to_string(urlPort) + "/" + p->m_strServiceID + ".sdp" + EOL;
    sdp += "c=IN IP4 " + addr + EOL;
    sdp += tline;
    std::string media;
    if (p->m_nDstTransProtocol == RTP_OVER_TCP) {
        if (EncodeMedia(VUZ_SDP_MEDIA_APP, p, addr, p->m_nDstVideoPort, media, bIsResp) != 0) {
            KEP_LOGLINE_ERROR(1, "encode sdp - failure to encode media", "Lens_ID=%s, Service_ID=%s.",
                              strLensID.c_str(), p->m_strServiceID.c_str());
            return 1;
        }
        sdp += media;
    }
    if (p->m_nBusinessType != SERVICE_AUDIO_CALL && p->m_nBusinessType != SERVICE_AUDIO_BROADCAST) {
        media.clear();
        if (EncodeMedia(VUZ_SDP_MEDIA_VIDEO, p, addr, p->m_nDstVideoPort, media, bIsResp) != 0) {
            KEP_LOGLINE_ERROR(1, "encode sdp - failure to encode video.", "Lens_ID=%s, Service_ID=%s.",
                              strLensID.c_str(), p->m_strServiceID.c_str());
            return 1;
        }
        sdp += media;
    }
    media.clear();
    if (EncodeMedia(VUZ_SDP_MEDIA_AUDIO, p, addr, p->m_nDstAudioPort, media, bIsResp) != 0) {
        KEP_LOGLINE_ERROR(1, "encode sdp - failure to encode audio.", "Lens_ID=%s, Service_ID=%s.", strLensID.c_str(),
                          p->m_strServiceID.c_str());
        return 1;
    }
    sdp += media;
    sdp += (p->m_nBusinessType == SERVICE_AUDIO_BROADCAST ? "a=sendonly" : "a=sendrecv") + EOL;
    strOutputSDP = sdp;
    return 0;
}

int CServiceSDP::EncodeMedia(uint32_t nMedia, const SdpStreamFields* p, const std::string& strDstMediaIP, unsigned int,
                             std::string& strMedia, bool bIsRespone) {
    if (strDstMediaIP.empty() || p == nullptr) {
        KEP_LOGLINE_ERROR(2, "encode media - invalid param", "Media=%d.", static_cast<int>(nMedia));
        return 2;
    }
    std::string out;
    if (nMedia == VUZ_SDP_MEDIA_APP || nMedia == VUZ_SDP_MEDIA_VIDEO) {
        uint32_t port = bIsRespone ? p->m_nSrcRtpVideoPort : p->m_nDstVideoPort;
        uint32_t trans = bIsRespone ? p->m_nSrcTransProtocol : p->m_nDstTransProtocol;
        if (trans != RTP_OVER_UDP && trans != RTP_OVER_TCP) {
            KEP_LOGLINE_ERROR(1,
                              nMedia == VUZ_SDP_MEDIA_APP ? "encode media - unsupport application protocol"
                                                          : "encode media - unsupport video protocol",
                              "Protocol=%d.", static_cast<int>(trans));
            return 1;
        }
        if (nMedia == VUZ_SDP_MEDIA_APP) {
            out += "m=application " + std::to_string(port) +
                   (trans == RTP_OVER_UDP ? " UDP vss_rtsp" : " TCP vss_rtsp") + EOL;
            out += std::string("a=setup:") + (p->m_nRecvStreamMode == 1 ? "active" : "passive") + EOL;
            out += "a=connection:new" + EOL;
            out += "a=Transport:interleaved=0-1" + EOL;
            out += "a=sendrecv" + EOL;
        } else {
            uint32_t pt;
            const char* codec;
            switch (p->m_nVideoFormat) {
                case VIDEO_MJPEG:
                    pt = 26;
                    codec = "JPEG/90000";
                    break;
                case VIDEO_H265:
                    pt = 108;
                    codec = "H265/90000";
                    break;
                case VIDEO_SVAC:
                    pt = 104;
                    codec = "SVAC/90000";
                    break;
                case VIDEO_HIK:
                    pt = 109;
                    codec = "HIK/90000";
                    break;
                default:
                    pt = 99;
                    codec = "H264/90000";
                    break;
            }
            if (!bIsRespone && p->m_nVideoPayLoadType != 0 && p->m_nVideoFormat != VIDEO_H265) {
                pt = p->m_nVideoPayLoadType;
            }
            out += "m=video " + std::to_string(port) + (trans == RTP_OVER_UDP ? " RTP/AVP " : " RTP/AVP/TCP ") +
                   std::to_string(pt) + EOL;
            if (SimpleCrypto(p)) {
                out += "a=crypto:1 VT_KEP_IPC_ENCRYPT_SIMPLE inline:" +
                       KeyText(p->m_securityKeyOfMedia, sizeof(p->m_securityKeyOfMedia)) + EOL;
            }
            out += "a=rtpmap:" + std::to_string(pt) + " " + codec + EOL;
            out += "a=control:trackID=1" + EOL;
        }
    } else if (nMedia == VUZ_SDP_MEDIA_AUDIO) {
        uint32_t port = bIsRespone ? p->m_nSrcRtpAudioPort : p->m_nDstAudioPort;
        uint32_t trans = bIsRespone ? p->m_nSrcTransProtocol : p->m_nDstTransProtocol;
        uint32_t pt;
        std::string codec;
        AudioCodec(p, pt, codec);
        out += "m=audio " + std::to_string(port) + (trans == RTP_OVER_TCP ? " RTP/AVP/TCP " : " RTP/AVP ") +
               std::to_string(pt) + EOL;
        if (SimpleCrypto(p)) {
            out += "a=crypto:1 VT_KEP_IPC_ENCRYPT_SIMPLE inline:" +
                   KeyText(p->m_securityKeyOfAudio, sizeof(p->m_securityKeyOfAudio)) + EOL;
        }
        out += "a=rtpmap:" + std::to_string(pt) + " " + codec + EOL;
        out += "a=control:trackID=2" + EOL;
    } else {
        KEP_LOGLINE_ERROR(1, "encode media - unsupport media", "Media=%d.", static_cast<int>(nMedia));
        return 1;
    }
    strMedia = out;
    return 0;
}

int CServiceSDP::EncodeT28181SDP(const std::string& strLensID, const SdpStreamFields* pStreamParam,
                                 std::string& strOutputSDP, bool bIsResp, bool bNat) {
    return EncodeT28181SDPWith(strLensID, pStreamParam, strOutputSDP, bIsResp, bNat, BP::OSTime::Instance()->Time(),
                               SdpT28181Settings::FromConfig());
}

int CServiceSDP::EncodeT28181SDPWith(const std::string& strLensID, const SdpStreamFields* p, std::string& strOutputSDP,
                                     bool bIsResp, bool bNat, int64_t now, const SdpT28181Settings& settings) {
    if (strLensID.empty() || p == nullptr) {
        KEP_LOGLINE_ERROR(2, "encode sdp - invalid param", "Lens_ID_Size=%d, Stream_Param=%p.",
                          static_cast<int>(strLensID.size()), static_cast<const void*>(p));
        return 2;
    }
    bool nat = false;
    std::string addr;
    if (bIsResp) {
        addr = NetOrderIp(p->m_nSrcRtpVideoIp);
    } else if (bNat) {
        addr = HostOrderIp(p->m_nDstNatIP);
        nat = true;
    } else {
        addr = HostOrderIp(p->m_nDstVideoIP);
    }
    std::string sid = SessionId(p, now);
    const char* name = "Play";
    switch (p->m_nBusinessType) {
        case SERVICE_AUDIO_CALL:
            name = "Talk";
            break;
        case SERVICE_AUDIO_BROADCAST:
            name = "BroadCast";
            break;
        case SERVICE_PU_DOWNLOAD:
        case SERVICE_PU_UPLOAD:
            name = "Download";
            break;
        case SERVICE_PU_PLAYBACK:
            name = "Playback";
            break;
        default:
            break;
    }
    bool talk = p->m_nBusinessType == SERVICE_AUDIO_CALL || p->m_nBusinessType == SERVICE_AUDIO_BROADCAST;
    std::string tline;
    if (!TimeLine(p, "CServiceSDP::EncodeT28181SDP. ", tline)) return 1;

    std::string sdp;
    sdp += "v=0" + EOL;
    sdp += "o=" + strLensID + " " + sid + " " + sid + " IN IP4 " + addr + EOL;
    sdp += std::string("s=") + name + EOL;
    if (!talk) {
        sdp += std::string("i=") + name + " to Pu" + EOL;
        sdp += "u=" + strLensID + ":" + std::to_string(m_playbackType) + EOL;
    }
    sdp += "c=IN IP4 " + addr + EOL;
    sdp += tline;
    std::string media;
    if (p->m_nBusinessType == SERVICE_AUDIO_CALL || p->m_nBusinessType == SERVICE_AUDIO_BROADCAST) {
        int sections = p->m_nBusinessType == SERVICE_AUDIO_CALL ? 2 : 1;
        for (int i = 0; i < sections; ++i) {
            media.clear();
            if (EncodeT28181Media(VUZ_SDP_MEDIA_AUDIO, p, addr, p->m_nDstAudioPort, media, bIsResp, nat, settings) !=
                0) {
                KEP_LOGLINE_ERROR(1, "encode sdp - failure to encode audio", "Lens_ID=%s, Service_ID=%s.",
                                  strLensID.c_str(), p->m_strServiceID.c_str());
                return 1;
            }
            sdp += media;
            if (p->m_nBusinessType == SERVICE_AUDIO_BROADCAST) {
                sdp += "a=" + settings.audioBroadcast + EOL;
            } else {
                sdp += "a=" + (i == 0 ? settings.audioTalkSend : settings.audioTalkRecv) + EOL;
            }
        }
    } else {
        if (EncodeT28181Media(VUZ_SDP_MEDIA_VIDEO, p, addr, p->m_nDstVideoPort, media, bIsResp, nat, settings) != 0) {
            KEP_LOGLINE_ERROR(1, "encode sdp - failure to encode video.", "Lens_ID=%s, Service_ID=%s.",
                              strLensID.c_str(), p->m_strServiceID.c_str());
            return 1;
        }
        sdp += media;
    }
    strOutputSDP = sdp;
    KEP_LOGLINE_DEBUG("T28181 encode sdp, the sdp string is:%s", WithoutCryptoKeys(sdp).c_str());
    return 0;
}

int CServiceSDP::EncodeT28181Media(uint32_t nMedia, const SdpStreamFields* p, const std::string& strDstMediaIP,
                                   unsigned int, std::string& strMedia, bool bIsRespone, bool bNat,
                                   const SdpT28181Settings& settings) {
    if (strDstMediaIP.empty() || p == nullptr) {
        KEP_LOGLINE_ERROR(2, "encode media - invalid param", "Media=%u.", nMedia);
        return 2;
    }
    uint32_t videoPort = bNat ? p->m_nNatVideoPort : p->m_nDstVideoPort;
    uint32_t audioPort = bNat ? p->m_nNatAudioPort : p->m_nDstAudioPort;
    KEP_LOGLINE_INFO("T28181 PortMap Send to pu Port:", "VideoPort[%u],AudioPort[%u]", videoPort, audioPort);
    if (bIsRespone) {
        videoPort = p->m_nSrcRtpVideoPort;
        audioPort = p->m_nSrcRtpAudioPort;
    }
    uint32_t trans = bIsRespone ? p->m_nSrcTransProtocol : p->m_nDstTransProtocol;
    std::string out;
    if (nMedia == VUZ_SDP_MEDIA_VIDEO) {
        if (trans != RTP_OVER_UDP && trans != RTP_OVER_TCP) {
            KEP_LOGLINE_ERROR(1, "encode media - unsupport video protocol", "Protocol=%d.", static_cast<int>(trans));
            return 1;
        }
        KEP_LOGLINE_INFO("encode media - GetConfValue", "strAreaType=%s.", settings.supportAreaType.c_str());
        int area = atoi(settings.supportAreaType.c_str());
        bool knownArea = area == 0 || area == 1 || area == 2;
        uint32_t h265 = area == 2 ? 108 : 111;
        out += "m=video " + std::to_string(videoPort) + (trans == RTP_OVER_UDP ? " RTP/AVP" : " TCP/RTP/AVP");
        if (knownArea) {
            out += area == 2 ? " 96 97 98 99 108" : " 96 97 98 99 111";
        } else {
            KEP_LOGLINE_ERROR(1, "Encode t28181 media fail.", "support area=%s.", settings.supportAreaType.c_str());
        }
        out += EOL;
        if (SimpleCrypto(p)) {
            out += "a=crypto:1 VT_KEP_IPC_ENCRYPT_SIMPLE inline:" +
                   KeyText(p->m_securityKeyOfMedia, sizeof(p->m_securityKeyOfMedia)) + EOL;
        }
        if (trans == RTP_OVER_TCP) {
            out += "a=setup:passive" + EOL;
            out += "a=connection:new" + EOL;
        }
        out += "a=rtpmap:96 PS/90000" + EOL;
        out += "a=rtpmap:97 MPEG4/90000" + EOL;
        out += "a=rtpmap:98 H264/90000" + EOL;
        out += "a=rtpmap:99 SVAC/90000" + EOL;
        if (knownArea) {
            out += "a=rtpmap:" + std::to_string(h265) + " H265/90000" + EOL;
        } else {
            KEP_LOGLINE_ERROR(1, "Encode t28181 media fail.", "support area=%s.", settings.supportAreaType.c_str());
        }
        out += "a=control:trackID=1" + EOL;
        if (area == 2) {
            out += "f=v/" + std::to_string(converVideoEncode(p->m_nVideoFormat)) + "/" +
                   std::to_string(p->m_nStreamID + 101) + "///a///" + EOL;
        }
        out += "a=" + settings.liveViewVideo + EOL;
    } else if (nMedia == VUZ_SDP_MEDIA_AUDIO) {
        if (trans != RTP_OVER_UDP && trans != RTP_OVER_TCP) {
            KEP_LOGLINE_ERROR(1, "encode media - unsupport audio protocol", "Protocol=%u.", trans);
            return 1;
        }
        uint32_t pt;
        std::string codec;
        AudioCodec(p, pt, codec);
        out += "m=audio " + std::to_string(audioPort) + (trans == RTP_OVER_UDP ? " RTP/AVP " : " TCP/RTP/AVP ") +
               std::to_string(pt) + EOL;
        if (SimpleCrypto(p)) {
            out += "a=crypto:1 VT_KEP_IPC_ENCRYPT_SIMPLE inline:" +
                   KeyText(p->m_securityKeyOfAudio, sizeof(p->m_securityKeyOfAudio)) + EOL;
        }
        out += "a=rtpmap:" + std::to_string(pt) + " " + codec + EOL;
        out += "a=control:trackID=2" + EOL;
    } else {
        KEP_LOGLINE_ERROR(1, "encode media - unsupport media", "Media=%u.", nMedia);
        return 1;
    }
    strMedia = out;
    return 0;
}

uint32_t CServiceSDP::converVideoEncode(uint32_t uiEnCoudeMode) {
    switch (uiEnCoudeMode) {
        case ZORV_VUZ_VIDEO_H264:
            return T28181_SIP_ENCODE_MODE_H264;
        case ZORV_VUZ_VIDEO_MJPEG:
            return T28181_SIP_ENCODE_MODE_MPEG4;
        case ZORV_VUZ_VIDEO_H265:
            return T28181_SIP_ENCODE_MODE_H265;
        case ZORV_VUZ_VIDEO_SVAC:
            return T28181_SIP_ENCODE_MODE_SVAC;
        default:
            KEP_LOGLINE_ERROR(1, "conver Video Encode failed!", "uiEnCoudeMode is [%d]",
                              static_cast<int>(uiEnCoudeMode));
            return T28181_SIP_ENCODE_MODE_H264;
    }
}

int CServiceSDP::EncodeT28181TalkSDP(uint32_t enBusinessTpye, const std::string& strLensID,
                                     const SdpStreamFields* pStreamParam, std::string& strOutputSDP, bool bIsResp,
                                     bool bNat) {
    return EncodeT28181TalkSDPAt(enBusinessTpye, strLensID, pStreamParam, strOutputSDP, bIsResp, bNat,
                                 BP::OSTime::Instance()->Time());
}

int CServiceSDP::EncodeT28181TalkSDPAt(uint32_t enBusinessTpye, const std::string& strLensID, const SdpStreamFields* p,
                                       std::string& strOutputSDP, bool bIsResp, bool bNat, int64_t now) {
    if (strLensID.empty() || p == nullptr) {
        KEP_LOGLINE_ERROR(2, "encode sdp - invalid param", "Lens_ID_Size=%d, Stream_Param=%p.",
                          static_cast<int>(strLensID.size()), static_cast<const void*>(p));
        return 2;
    }
    std::string addr;
    if (bIsResp) {
        addr = NetOrderIp(p->m_nSrcRtpVideoIp);
    } else if (bNat) {
        addr = HostOrderIp(p->m_nDstNatIP);
    } else {
        addr = HostOrderIp(p->m_nDstVideoIP);
    }
    std::string version = std::to_string(static_cast<uint32_t>(now));
    std::string sdp;
    sdp += "v=0" + EOL;
    sdp += "o=" + strLensID + " " + p->m_strServiceID + " " + version + " IN IP4 " + addr + EOL;
    sdp += std::string("s=") + (enBusinessTpye == SERVICE_AUDIO_BROADCAST ? "BroadCast" : "Play") + EOL;
    sdp += "c=IN IP4 " + addr + EOL;
    sdp += "t=0 0" + EOL;
    if (enBusinessTpye == SERVICE_AUDIO_BROADCAST || enBusinessTpye == SERVICE_AUDIO_CALL) {
        std::string media;
        if (EncodeMedia(VUZ_SDP_MEDIA_AUDIO, p, addr, p->m_nDstAudioPort, media, bIsResp) != 0) {
            KEP_LOGLINE_ERROR(1, "encode sdp - failure to encode audio", "Lens_ID=%s, Service_ID=%s.",
                              strLensID.c_str(), p->m_strServiceID.c_str());
            return 1;
        }
        sdp += media;
        if (enBusinessTpye == SERVICE_AUDIO_BROADCAST) {
            sdp += "f=v/////a/1/8/1" + EOL;
            sdp += "a=sendonly" + EOL;
        } else {
            sdp += "a=recvonly" + EOL;
        }
    }
    strOutputSDP = sdp;
    return 0;
}
