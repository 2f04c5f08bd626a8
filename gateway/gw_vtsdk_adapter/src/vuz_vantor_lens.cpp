#include "vuz_vantor_lens.h"

#include <arpa/inet.h>
#include <netinet/in.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <new>

#include <ace/Message_Block.h>

#include "BPMemStat.h"
#include "KepErrorCode.h"
#include "KepBaseUtil.h"
#include "KepLogLine.h"
#include "VuzConfigMgr.h"
#include "VuzErrorMgr.h"
#include "VuzUtility.h"
#include "boundsafe.h"
#include "vuz_vantor_convert.h"
#include "vuz_vantor_dev.h"
#include "vuz_vantor_sdk.h"

CVantorStreamParam::CVantorStreamParam(const std::string& serviceId)
    : CStreamParam(serviceId), m_ulSessionId(0), m_enMediaSecConsult(MEDIA_SEC_CONSULT_SUCCESS) {
    m_nVideoPayLoadType = 0;
    m_nAudioPayLoadType = 0;
}

CVantorLens::CVantorLens(const char* lensId, const short& channelNo, unsigned long realChannelId,
                         CAdapterDevBase& parent)
    : CAdapterLensBase(lensId, channelNo, parent),
      m_nPtzCommand(0),
      m_ulRealChannelID(realChannelId),
      m_TamperGuardState(false),
      m_MotionGuardState(false) {
    uint64_t handle = GetDevHandle();
    CVantorStreamInfo* streams[] = {&m_MainStream, &m_SubStream, &m_AuidoStream};
    for (CVantorStreamInfo* s : streams) {
        s->SetOwner(this);
        s->SetLoginHandle(handle);
    }
    KEP_LOGLINE_DEBUG("VT Lens: Structure is called: Lens[%s], ChannelNo[%d].", m_chSubDevID,
                      static_cast<int>(m_nChannelId));
}

CVantorLens::~CVantorLens() {
    KEP_LOGLINE_INFO("VT Lens", "VT Lens: Destructor is called: Lens[%s], ChannelNo[%d].", m_chSubDevID,
                     static_cast<int>(m_nChannelId));
    m_mapPtz.clear();
}

CVantorDev* CVantorLens::VantorParent() const {
    return dynamic_cast<CVantorDev*>(&const_cast<CAdapterDevBase&>(m_ParentDev));
}

uint64_t CVantorLens::GetDevHandle() const {
    CVantorDev* dev = VantorParent();
    return dev == nullptr ? 0 : dev->GetHandle();
}

unsigned int CVantorLens::GetLensOldChannelId() const {
    CVantorDev* dev = VantorParent();
    unsigned int first = dev == nullptr ? 101 : dev->StartChannelNo();
    return (first & 0xFF) + static_cast<unsigned int>(m_nChannelId);
}

void CVantorLens::ReportHst(int code, const char* title, const char* detailFmt, ...) {
    char detail[1024];
    va_list ap;
    va_start(ap, detailFmt);
    vsnprintf(detail, sizeof(detail), detailFmt, ap);
    va_end(ap);
    VUZErrorMgr* mgr = VUZErrorMgr::getInstance();
    CAdapterDevBase& dev = GetParentDev();
    if (mgr != nullptr)
        mgr->reportHstError(dev.GetSCULinkID().c_str(), dev.GetMainDevID().c_str(), m_chSubDevID, code, title, "%s",
                            detail);
}

void CVantorLens::Report(int code, const char* title, const char* detailFmt, ...) {
    char detail[1024];
    va_list ap;
    va_start(ap, detailFmt);
    vsnprintf(detail, sizeof(detail), detailFmt, ap);
    va_end(ap);
    VUZErrorMgr* mgr = VUZErrorMgr::getInstance();
    if (mgr != nullptr)
        mgr->reportError(GetParentDev().GetMainDevID().c_str(), m_chSubDevID, code, title, "%s", detail);
}

CStreamParam* CVantorLens::CreateStreamParam(const std::string& serviceId) {
    CVantorStreamParam* param = new (std::nothrow) CVantorStreamParam(serviceId);
    if (param == nullptr) {
        KEP_LOGLINE_NULLPTR("pStreamParam");
        return nullptr;
    }
    BP_MemInc(BP_MEM_ID_MAX);
    return param;
}

int CVantorLens::CheckSpecialCase(CStreamParam* param) {
    if (param == nullptr) {
        KEP_LOGLINE_ERROR(KEP_PARA_INVALID, "VantorLens Check Special Case", "pStreamParam[NULL]");
        return KEP_PARA_INVALID;
    }
    param->m_nMediaTransMode = 1;
    return 0;
}

std::string CVantorLens::GetLocalListenedIP() {
    CVantorSDK* sdk = CVantorSDK::Instance();
    std::string ip = sdk == nullptr ? std::string() : sdk->GetPuListenedIp();
    if (ip.empty()) {
        ip = sdk == nullptr ? std::string() : sdk->GetServerIP();
        KEP_LOGLINE_INFO("VantorLens", "listened server ip[%s].", ip.c_str());
    } else {
        KEP_LOGLINE_INFO("VantorLens", "listened float gate ip[%s].", ip.c_str());
    }
    return ip;
}

std::string CVantorLens::GetStreamServerIP(struct in_addr destination, struct in_addr nat) {
    CVantorDev* dev = VantorParent();
    if (dev == nullptr) return std::string();
    std::string platform = dev->GetPlatformIp();
    std::string listened = GetLocalListenedIP();
    char text[INET_ADDRSTRLEN] = {0};
    if (!dev->GetRegType() || listened == platform) {
        inet_ntop(AF_INET, &destination, text, sizeof(text));
        KEP_LOGLINE_INFO("VantorLens", "devcode=%s, server ip[%s] is same as platform ip[%s]",
                         dev->GetMainDevID().c_str(), listened.c_str(), platform.c_str());
    } else {
        inet_ntop(AF_INET, &nat, text, sizeof(text));
        KEP_LOGLINE_INFO("VantorLens", "devcode=%s, server ip[%s] is not same as platform ip[%s]",
                         dev->GetMainDevID().c_str(), listened.c_str(), platform.c_str());
    }
    return text;
}

namespace {

// The text after "TOKEN=" (any case) up to the next "&"; empty without one.
std::string NatSessionFromUrl(const std::string& url) {
    std::string upper = url;
    VuzUtility().toUpper(upper);
    size_t at = upper.find("TOKEN=");
    if (at == std::string::npos) return std::string();
    size_t from = at + 6;
    size_t end = url.find('&', from);
    return url.substr(from, end == std::string::npos ? std::string::npos : end - from);
}

void CopyBounded(char* dst, size_t room, const std::string& src, size_t max) {
    size_t n = src.size() < max ? src.size() : max;
    if (n >= room) n = room - 1;
    memcpy(dst, src.data(), n);
    dst[n] = '\0';
}

}  // namespace

int CVantorLens::NegotiateStreamParam(CStreamParam* base) {
    if (base == nullptr) {
        KEP_LOGLINE_ERROR(KEP_PARA_INVALID, "VantorLens Negotiate Stream Param", "pStreamParam[NULL]");
        return KEP_PARA_INVALID;
    }
    CVantorStreamParam* param = dynamic_cast<CVantorStreamParam*>(base);
    PU_MEDIA_PLAY_INFO_V2 req;
    PU_MEDIA_PLAY_RSP rsp;
    memset_s(&req, sizeof(req), 0, sizeof(req));
    memset_s(&rsp, sizeof(rsp), 0, sizeof(rsp));
    req.ulChannelId = m_ulRealChannelID;
    VTSDKCONVERT::ParseStreamStreamBusinessTypeToSdk(base->m_nBusinessType, req.enBusinessType);
    VTSDKCONVERT::ParseStreamTypeToSdk(static_cast<int32_t>(base->m_nStreamID), req.enStreamType);
    CVantorDev* dev = VantorParent();
    if (dev == nullptr) {
        KEP_LOGLINE_ERROR(KEP_NULL_POINTER, "VantorLens Negotiate Stream Param", "vantorDev[NULL]");
        return KEP_FAIL;
    }
    bool nat = dev->GetRegType() && GetLocalListenedIP() != dev->GetPlatformIp();
    req.stLocalPortInfo.ulIgtRtpPort = nat ? base->m_nNatIntelPort : base->m_nVedioAnalysePort;
    KEP_LOGLINE_INFO("VantorLens", "VantorLens Negotiate Stream Param: Lens[%s] VedioAnalysePort[%u].", m_chSubDevID,
                     static_cast<unsigned>(req.stLocalPortInfo.ulIgtRtpPort));
    uint32_t videoPort = nat ? base->m_nNatVideoPort : base->m_nDstVideoPort;
    uint32_t audioPort = nat ? base->m_nNatAudioPort : base->m_nDstAudioPort;
    if (base->m_nDstCast == MULTI_CAST) {
        req.enProtocolType = PU_PROTOCOL_TYPE_MULTICAST;
        req.stLocalPortInfo.ulVideoRtpPort = videoPort;
        req.stLocalPortInfo.ulAudioRtpPort = audioPort;
    } else if (base->m_nSrcTransProtocol == RTP_OVER_UDP) {
        req.enProtocolType = PU_PROTOCOL_TYPE_UDP;
        req.stLocalPortInfo.ulVideoRtpPort = videoPort;
        req.stLocalPortInfo.ulAudioRtpPort = audioPort;
    } else if (base->m_nSrcTransProtocol == RTP_OVER_TCP) {
        req.enProtocolType = PU_PROTOCOL_TYPE_TCP;
        req.stLocalPortInfo.ulInterLeavedPort = videoPort;
        req.stLocalPortInfo.ulVideoRtpPort = videoPort;
    }
    unsigned long muxType = strtoul(VuzConfigMgr()->GetConfValue("VTSDK_MUX_META_DATA_TYPE", "1").c_str(), nullptr, 10);
    struct in_addr dst;
    struct in_addr natAddr;
    uint32_t business = base->m_nBusinessType;
    if (business == VTSDKCONVERT::SERVICE_TYPE_PU_PLAYBACK) return KEP_VUZ_DEV_UN_SUPPORT;
    bool record = business == VTSDKCONVERT::SERVICE_TYPE_PU_DOWNLOAD ||
                  business == VTSDKCONVERT::SERVICE_TYPE_PU_UPLOAD ||
                  business == VTSDKCONVERT::SERVICE_TYPE_PU_PRERECORD ||
                  business == VTSDKCONVERT::SERVICE_TYPE_CACHED_METADATA_DOWNLOAD;
    bool meta = business == VTSDKCONVERT::SERVICE_TYPE_METADATA_DOWNLOAD ||
                business == VTSDKCONVERT::SERVICE_TYPE_CACHED_METADATA_DOWNLOAD;
    bool voice =
        business == VTSDKCONVERT::SERVICE_TYPE_AUDIO_CALL || business == VTSDKCONVERT::SERVICE_TYPE_AUDIO_BROADCAST;
    dst.s_addr = htonl(voice ? base->m_nDstAudioIP : base->m_nDstVideoIP);
    natAddr.s_addr = htonl(meta ? base->m_nNatVideoIP : base->m_nDstNatIP);
    if (voice) {
        req.enVideoType = PU_VIDEO_TYPE_AUDIO;
    } else if (meta) {
        req.enVideoType = PU_VIDEO_TYPE_META;
        req.szReserved[1] = 1;
    } else {
        req.enVideoType = PU_VIDEO_TYPE_MUX;
    }
    if (business == VTSDKCONVERT::SERVICE_TYPE_REALVIDEO || business == VTSDKCONVERT::SERVICE_TYPE_RECORD) {
        req.szReserved[1] = static_cast<char>(muxType);
        req.szReserved[20] = 1;
    }
    if (record) {
        VTSDKCONVERT::ParseProRecordTimeTosdk(base->m_strRecordStartTime.c_str(), req.stStartTime);
        VTSDKCONVERT::ParseProRecordTimeTosdk(base->m_strRecordEndTime.c_str(), req.stEndTime);
    }
    std::string server = GetStreamServerIP(dst, natAddr);
    if (server.empty()) {
        KEP_LOGLINE_ERROR(KEP_FAIL, "GetStreamServerIP is empty", "devcode=%s", m_chSubDevID);
        return KEP_FAIL;
    }
    CopyBounded(req.szLocalIp, sizeof(req.szLocalIp), server, 15);
    KEP_LOGLINE_INFO("VantorLens", "VantorLens Negotiate Stream Param: Lens[%s],LocalIP[%s].", m_chSubDevID,
                     req.szLocalIp);
    req.enTansmitType = 0;  // PU_VIDEO_CODE_TYPE_ES
    req.ulLinkMode = base->m_nRecvStreamMode == 1 ? 0 : 1;
    KEP_LOGLINE_INFO("VantorLens", "stMediaPlayInfo.szReserved[1][%d],stMediaPlayInfo.szReserved[20][%d].",
                     req.szReserved[1], req.szReserved[20]);
    if (base->m_nMediaSecurityEnable == MEDIA_SECURITY_ENABLE) {
        size_t keyLen = strnlen(base->m_securityKeyOfMedia, sizeof(base->m_securityKeyOfMedia));
        CopyBounded(req.szVideoCrypto, sizeof(req.szVideoCrypto), base->m_securityKeyOfMedia, 43);
        CopyBounded(req.szAudioCrypto, sizeof(req.szAudioCrypto), base->m_securityKeyOfAudio, 43);
        bool metaFits = keyLen < sizeof(req.szMetaCrypto);
        if (metaFits) memcpy(req.szMetaCrypto, base->m_securityKeyOfMedia, keyLen + 1);
        // The key is not kept in the parameters once it is in the request.
        memset_s(base->m_securityKeyOfMedia, sizeof(base->m_securityKeyOfMedia), 0, sizeof(base->m_securityKeyOfMedia));
        if (!metaFits) {
            KEP_LOGLINE_ERROR(KEP_FAIL, "VantorLens Negotiate Stream Param",
                              "strncpy_s to szMetaCrypto failed! return: %d", 1);
            memset_s(&req, sizeof(req), 0, sizeof(req));
            return KEP_FAIL;
        }
        VTSDKCONVERT::ParseProSecurityAlgorithmToSdk(static_cast<int32_t>(base->m_nMediaSecurityAlgorithm),
                                                     req.enMediaCryptoType);
        if (base->m_nMediaSecurityAlgorithm == VT_KEP_IPC_ENCRYPT_AES256_CBC &&
            strnlen(base->m_CBCSecurityAlgorithmIV, sizeof(base->m_CBCSecurityAlgorithmIV)) == 16)
            memcpy(req.szReserved + 2, base->m_CBCSecurityAlgorithmIV, 16);
    }
    std::string url;
    std::string natSession;
    if (meta) {
        url = base->m_natURL;
        if (!url.empty()) natSession = NatSessionFromUrl(url);
    } else {
        url = "rtsp://" + server + ":" + std::to_string(nat ? base->m_nNatVideoPort : base->m_nDstVideoPort) + "/" +
              base->m_strServiceID + ".sdp";
        natSession = base->m_strServiceID;
    }
    CopyBounded(req.szSessionUrl, sizeof(req.szSessionUrl), url, 255);
    CopyBounded(req.szSessionIDForNAT, sizeof(req.szSessionIDForNAT), natSession, 31);
    VTSDKCONVERT::PrintStreamRequest(req);
    uint64_t handle = GetDevHandle();
    BOOL ok = KEP_PU_MediaPlay_V2(handle, &req, &rsp);
    memset_s(&req, sizeof(req), 0, sizeof(req));  // the keys leave the stack
    if (ok != 0) {
        base->m_nAudioPayLoadType = rsp.enAudioEncodeType == PU_ENC_G711A ? 8 : 0;
        base->m_nVideoPayLoadType = rsp.enVideoEncodeType == PU_ENC_H265    ? 108
                                    : rsp.enVideoEncodeType == PU_ENC_MJPEG ? 26
                                                                            : 99;
        if (param != nullptr) {
            param->m_ulSessionId = rsp.ulSessionId;
            param->m_enMediaSecConsult = MEDIA_SEC_CONSULT_SUCCESS;
        }
        if (voice) base->m_nSrcRtpAudioIp = inet_addr(rsp.szPeerIp);
        base->m_nSrcRtpVideoIp = inet_addr(dev->GetIP().c_str());
        if (base->m_nDstCast == MULTI_CAST || base->m_nSrcTransProtocol == RTP_OVER_UDP) {
            base->m_nSrcRtpVideoPort = static_cast<uint32_t>(rsp.stPeerPortInfo.ulVideoRtpPort);
            base->m_nSrcRtpAudioPort = static_cast<uint32_t>(rsp.stPeerPortInfo.ulAudioRtpPort);
        } else if (base->m_nSrcTransProtocol == RTP_OVER_TCP) {
            base->m_nSrcRtpVideoPort = static_cast<uint32_t>(rsp.stPeerPortInfo.ulInterLeavedPort);
        }
        KEP_LOGLINE_INFO("VantorLens", "VantorLens Negotiate Stream Param Success!");
        return 0;
    }
    ULONG no = KEP_PU_GetLastError();
    const char* msg = KEP_PU_GetErrorMsg(no);
    int code = no == 10109                               ? KEP_VUZ_USER_OVER_LIMIT
               : no == PU_ERROR_CODE_NOT_SUPPORT_ABILITY ? KEP_VUZ_UNSUPPORTED_CBC_SECURITY
                                                         : KEP_VUZ_REV_STREAM_REQUEST_ERROR;
    KEP_LOGLINE_ERROR(
        code, "Vantor lens negotiate stream param media play error.",
        "errorNo[%d], errorMsg[%s], serviceID[%s], channelNo[%d], stream type[%d], DevHandle[%d] Lens[%s].",
        static_cast<int>(no), msg, base->m_strServiceID.c_str(), static_cast<int>(m_nChannelId),
        static_cast<int>(base->m_nStreamID), static_cast<int>(handle), m_chSubDevID);
    ReportHst(code, "VTSDK: Negotiate Stream Param: Media Play", "errorNo[%d], errorMsg[%s], param is stream type[%d]",
              static_cast<int>(no), msg, static_cast<int>(base->m_nStreamID));
    return code;
}

int CVantorLens::EncodeRspSDP(const CStreamParam* param, std::string& sdp) {
    if (param == nullptr) {
        KEP_LOGLINE_ERROR(KEP_PARA_INVALID, "VantorLens Encode Rsp SDP", "pStreamParam[NULL]");
        return KEP_PARA_INVALID;
    }
    if (dynamic_cast<const CVantorStreamParam*>(param) == nullptr) {
        KEP_LOGLINE_ERROR(KEP_PARA_INVALID, "VantorLens Encode Rsp SDP",
                          "dynamic_cast from pStreamParam to CVantorStreamParam failed");
        return KEP_PARA_INVALID;
    }
    if (param->m_nBusinessType == VTSDKCONVERT::SERVICE_TYPE_METADATA_DOWNLOAD ||
        param->m_nBusinessType == VTSDKCONVERT::SERVICE_TYPE_CACHED_METADATA_DOWNLOAD) {
        sdp = param->m_natURL;
        return 0;
    }
    return CAdapterLensBase::EncodeRspSDP(param, sdp);
}

int CVantorLens::StartStream(void* /*ctx*/, SEND_STREAM_FUNC* /*func*/, CStreamParam* base, bool /*multiplexing*/) {
    CVantorStreamParam* param = dynamic_cast<CVantorStreamParam*>(base);
    if (param == nullptr) {
        KEP_LOGLINE_ERROR(KEP_PARA_INVALID, "VantorLens Start Stream", "Input Param Is NULL");
        return KEP_PARA_INVALID;
    }
    uint64_t handle = GetDevHandle();
    if (KEP_PU_MeidaPlayAck(handle, param->m_ulSessionId, param->m_nVideoPayLoadType, param->m_nAudioPayLoadType,
                            107) != 0) {
        KEP_LOGLINE_INFO("VantorLens Start Stream Success", "Lens[%s] ServiceID[%s]", m_chSubDevID,
                         param->m_strServiceID.c_str());
        return 0;
    }
    ULONG no = KEP_PU_GetLastError();
    KEP_LOGLINE_ERROR(KEP_VUZ_START_STREAM_ERROR, "VantorLens Start Stream KEP_PU_MeidaPlayAck error",
                      "Lens[%s] ServiceID[%s] errorNo[%u] errorMsg[%s] Handle[%lu] SessionId[%lu]", m_chSubDevID,
                      param->m_strServiceID.c_str(), static_cast<unsigned>(no), KEP_PU_GetErrorMsg(no),
                      static_cast<unsigned long>(handle), static_cast<unsigned long>(param->m_ulSessionId));
    Report(KEP_VUZ_START_STREAM_ERROR, "VTSDK: Start Video Stream: Meida Play Ack.",
           "errorNo[%d], errorMsg[%s], param is SessionId[%lu], payLoadType[%lu]", static_cast<int>(no),
           KEP_PU_GetErrorMsg(no), static_cast<unsigned long>(param->m_ulSessionId),
           static_cast<unsigned long>(param->m_nVideoPayLoadType));
    return KEP_VUZ_START_STREAM_ERROR;
}

int CVantorLens::StartVoiceStream(void* /*ctx*/, SEND_VOICE_STREAM_FUNC* /*func*/, CStreamParam* base) {
    CVantorStreamParam* param = dynamic_cast<CVantorStreamParam*>(base);
    if (param == nullptr) {
        KEP_LOGLINE_ERROR(KEP_PARA_INVALID, "Vantor lens start voice stream input params invalid! ", "Lens[%s]",
                          m_chSubDevID);
        return KEP_PARA_INVALID;
    }
    uint64_t handle = GetDevHandle();
    if (KEP_PU_MeidaPlayAck(handle, param->m_ulSessionId, param->m_nVideoPayLoadType, param->m_nAudioPayLoadType,
                            107) != 0) {
        KEP_LOGLINE_INFO("VantorLens", "Vantor lens start voice stream media play ACK succeed Lens[%s] SerID[%s]",
                         m_chSubDevID, param->m_strServiceID.c_str());
        return 0;
    }
    ULONG no = KEP_PU_GetLastError();
    KEP_LOGLINE_ERROR(KEP_VUZ_START_VOICE_STREAM_ERROR, "Vantor lens start voice stream media play ACK error.",
                      "Lens[%s], service ID[%s], errorNo[%lu], errorMsg[%s], handle[%lu], session Id[%lu]",
                      m_chSubDevID, param->m_strServiceID.c_str(), static_cast<unsigned long>(no),
                      KEP_PU_GetErrorMsg(no), static_cast<unsigned long>(handle),
                      static_cast<unsigned long>(param->m_ulSessionId));
    Report(KEP_VUZ_START_VOICE_STREAM_ERROR, "VTSDK: Start Voice Stream: Meida Play Ack.",
           "errorNo[%d], errorMsg[%s], param is SessionId[%lu], payLoadType[%lu]", static_cast<int>(no),
           KEP_PU_GetErrorMsg(no), static_cast<unsigned long>(param->m_ulSessionId),
           static_cast<unsigned long>(param->m_nVideoPayLoadType));
    return KEP_VUZ_START_VOICE_STREAM_ERROR;
}

int CVantorLens::StopStream(CStreamParam* base, bool /*flag*/) {
    CVantorStreamParam* param = dynamic_cast<CVantorStreamParam*>(base);
    if (param == nullptr) {
        KEP_LOGLINE_ERROR(KEP_PARA_INVALID, "VantorLens Stop Stream", "Input Param Is NULL");
        return KEP_PARA_INVALID;
    }
    uint64_t handle = GetDevHandle();
    if (KEP_PU_MeidaStop(handle, param->m_ulSessionId) != 0) {
        KEP_LOGLINE_INFO("VantorLens Stop Stream Success", "StreamType[%u], ServiceID[%s] Lens[%s].",
                         static_cast<unsigned>(param->m_nStreamID), param->m_strServiceID.c_str(), m_chSubDevID);
        return 0;
    }
    ULONG no = KEP_PU_GetLastError();
    KEP_LOGLINE_ERROR(KEP_VUZ_STOP_REAL_STREAM_ERROR, "VantorLens Stop Stream KEP_PU_MeidaStop Error",
                      "ErrorNo[%u] errorMsg[%s] ServiceID[%s] Lens[%s] Handle[%lu] SessionId[%lu]",
                      static_cast<unsigned>(no), KEP_PU_GetErrorMsg(no), param->m_strServiceID.c_str(), m_chSubDevID,
                      static_cast<unsigned long>(handle), static_cast<unsigned long>(param->m_ulSessionId));
    Report(KEP_VUZ_STOP_REAL_STREAM_ERROR, "VTSDK: Stop Stream: Media Stop.",
           "errorNo[%d], errorMsg[%s], param is SessionId[%d]", static_cast<int>(no), KEP_PU_GetErrorMsg(no),
           static_cast<int>(param->m_ulSessionId));
    return KEP_VUZ_STOP_REAL_STREAM_ERROR;
}

int CVantorLens::StopVoiceStream(CStreamParam* base) {
    CVantorStreamParam* param = dynamic_cast<CVantorStreamParam*>(base);
    if (param == nullptr) {
        KEP_LOGLINE_ERROR(KEP_FAIL, "VantorLens Stop Voice Stream", "Input Param Is NULL");
        return KEP_FAIL;
    }
    uint64_t handle = GetDevHandle();
    if (KEP_PU_MeidaStop(handle, param->m_ulSessionId) != 0) {
        KEP_LOGLINE_DEBUG("VT Lens Stop Voice Stream succeed Lens[%s]!", m_chSubDevID);
        return 0;
    }
    ULONG no = KEP_PU_GetLastError();
    KEP_LOGLINE_ERROR(KEP_VUZ_STOP_PLAYBACK_STREAM_ERROR, "VantorLens Stop Voice Stream KEP_PU_MeidaStop error",
                      "Lens[%s] SerID[%s] errorMsg[%s] ErrorNo[%lu] Handle[%lu] SessionID[%lu]", m_chSubDevID,
                      param->m_strServiceID.c_str(), KEP_PU_GetErrorMsg(no), static_cast<unsigned long>(no),
                      static_cast<unsigned long>(handle), static_cast<unsigned long>(param->m_ulSessionId));
    Report(KEP_VUZ_STOP_PLAYBACK_STREAM_ERROR, "VTSDK: Stop Voice Stream: Media Stop.",
           "errorNo[%d], errorMsg[%s], param is SessionId[%d]", static_cast<int>(no), KEP_PU_GetErrorMsg(no),
           static_cast<int>(param->m_ulSessionId));
    return KEP_VUZ_STOP_PLAYBACK_STREAM_ERROR;
}

int CVantorLens::RequestKeyframe(CStreamParam* param) {
    if (param == nullptr) return KEP_PARA_INVALID;
    int32_t type = param->m_nStreamID <= 2 ? static_cast<int32_t>(param->m_nStreamID) : PU_VIDEO_STREAM_MAX;
    KEP_LOGLINE_INFO("VantorLens", "Stream type[%d], serviceID[%s] lens[%s] channelID[%lu]", type,
                     param->m_strServiceID.c_str(), m_chSubDevID, m_ulRealChannelID);
    uint64_t handle = GetDevHandle();
    if (KEP_PU_KeyFrameRequest(handle, m_ulRealChannelID, type) != 0) {
        KEP_LOGLINE_INFO("VantorLens", "Vantor lens request key frame success.");
        return 0;
    }
    ULONG no = KEP_PU_GetLastError();
    KEP_LOGLINE_ERROR(KEP_VUZ_REQUEST_IFRAME_ERROR, "Vantor lens request key frame error.",
                      "Lens[%s],  device handle[%lu], service Id[%s], errorNo[%lu], errorMsg[%s].", m_chSubDevID,
                      static_cast<unsigned long>(handle), param->m_strServiceID.c_str(), static_cast<unsigned long>(no),
                      KEP_PU_GetErrorMsg(no));
    ReportHst(KEP_VUZ_REQUEST_IFRAME_ERROR, "VTSDK: Request Key frame.", "errorNo[%d], errorMsg[%s]",
              static_cast<int>(no), KEP_PU_GetErrorMsg(no));
    return KEP_VUZ_REQUEST_IFRAME_ERROR;
}

void CVantorLens::EnqueueAudioData(ACE_Message_Block* block) {
    if (block == nullptr) {
        KEP_LOGLINE_ERROR(KEP_PARA_INVALID, "VT Lens: Enqueue Audio Data: ", "Input param invalid! Lens[%s].",
                          m_chSubDevID);
        return;
    }
    block->release();
}

int CVantorLens::PlayBackStreamControl(const STREAM_CONTROL_PARAM_S& /*control*/, CStreamParam* /*param*/) { return 0; }

int CVantorLens::PopFrontRecordIndex(CStreamParam*& /*param*/) { return 0; }

void CVantorLens::PushBackRecordIndex(const CStreamParam* /*param*/) {}
