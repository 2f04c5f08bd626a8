#include "vuz_vantor_stream.h"

#include <pthread.h>
#include <signal.h>

#include <cstring>

#include "KepErrorCode.h"
#include "KepLogLine.h"
#include "VuzRtpPacket.h"
#include "boundsafe.h"
#include "vtpusdk.h"
#include "vuz_vantor_dev.h"
#include "vuz_vantor_lens.h"
#include "vuz_vantor_sdk.h"

CVantorStreamInfo::CVantorStreamInfo()
    : m_eVideoFormat(VIDEO_DEC_H264),
      m_eAudioFormat(AUDIO_FORMAT_BUTS),
      m_lDevLoginHandle(0),
      m_lStreamHandle(0),
      m_lAudioHandle(0),
      m_pUserInfo(nullptr),
      m_bMainStream(true),
      m_AdapterLens(nullptr),
      m_streamType(STREAM_TYPE_BUTT),
      m_eTransProtocol(TRANS_PROTOCOL_BUTS),
      ser_sockfd(0),
      m_pSendStreamFunc(nullptr),
      m_pSendAudioFunc(nullptr) {
    memset(&ser_addr, 0, sizeof(ser_addr));
}

CVantorStreamInfo::~CVantorStreamInfo() {
    try {
        if (m_lDevLoginHandle != 0) {
            if (m_lStreamHandle != 0) StopStream(m_lStreamHandle);
            if (m_lAudioHandle != 0 && KEP_PU_StopVoiceTB(m_lDevLoginHandle, m_lAudioHandle) != 0) m_lAudioHandle = 0;
        }
    } catch (...) {
    }
    m_pSendStreamFunc = nullptr;
    m_pSendAudioFunc = nullptr;
    m_pUserInfo = nullptr;
    m_AdapterLens = nullptr;
}

int CVantorStreamInfo::Init(bool mainStream) {
    KEP_LOGLINE_DEBUG("VT stream: Init is called: Lens[%s].",
                      m_AdapterLens != nullptr ? m_AdapterLens->GetSubDevID() : "");
    m_bMainStream = mainStream;
    return 0;
}

void CVantorStreamInfo::SetVideoFormat(KEP_VIDEO_DEC_TYPE format) {
    KEP_LOGLINE_INFO("VT stream", "VT stream: Set Video Format is called: Lens[%s], VideoFormatType[%d].",
                     m_AdapterLens != nullptr ? m_AdapterLens->GetSubDevID() : "", static_cast<int>(format));
    m_eVideoFormat = format;
}

void CVantorStreamInfo::SetAudioFormat(AUDIO_FORMAT_TYPE format) {
    KEP_LOGLINE_INFO("VT stream", "VT stream: Set Audio Format is called: Lens[%s], AudioFormatType[%d].",
                     m_AdapterLens != nullptr ? m_AdapterLens->GetSubDevID() : "", static_cast<int>(format));
    m_eAudioFormat = format;
}

void CVantorStreamInfo::SetReceiver(SEND_STREAM_FUNC* func, void* user) {
    m_pSendStreamFunc = func;
    m_pUserInfo = user;
}

int CVantorStreamInfo::StartStream(CVantorLens* lens) {
    if (m_AdapterLens == nullptr) {
        KEP_LOGLINE_NULLPTR("m_AdapterLens");
        return KEP_NULL_POINTER;
    }
    CAdapterDevBase& dev = m_AdapterLens->GetParentDev();
    const char* devId = dev.GetMainDevID().c_str();
    std::string devIp = dev.GetIP();
    const char* lensId = m_AdapterLens->GetSubDevID();
    KEP_LOGLINE_DEBUG(
        "VT stream: Start Stream is called: DevID[%s], DevIP[%s], Lens[%s], TransProtocolType[%d], "
        "StreamType[%d]",
        devId, devIp.c_str(), lensId, static_cast<int>(m_eTransProtocol), static_cast<int>(m_streamType));
    if (lens == nullptr) {
        KEP_LOGLINE_ERROR(KEP_PARA_INVALID, "VT stream: Start Stream",
                          "Input param invalid. DevID[%s], DevIP[%s], Lens[%s].", devId, devIp.c_str(), lensId);
        return KEP_PARA_INVALID;
    }
    if (m_lDevLoginHandle == 0) {
        KEP_LOGLINE_ERROR(KEP_VUZ_DEV_LOGIN_HANDLE_INVALID, "VT stream: Start Stream",
                          "m_lDevLoginHandle is  invalid! DevID[%s], DevIP[%s], Lens[%s]", devId, devIp.c_str(),
                          lensId);
        return KEP_VUZ_DEV_LOGIN_HANDLE_INVALID;
    }
    if (m_lStreamHandle != 0) {
        KEP_LOGLINE_INFO("VT stream",
                         "m_lStreamHandle is not invalid! Real stream has started. DevID[%s], DevIP[%s], Lens[%s]",
                         devId, devIp.c_str(), lensId);
        return 0;
    }
    PU_REAL_PLAY_INFO info;
    memset_s(&info, sizeof(info), 0, sizeof(info));
    info.ulChannelId = lens->GetLensChannelId();
    info.hPlayWnd = nullptr;
    info.enStreamType = m_streamType == 0 ? PU_VIDEO_MAIN_STREAM : PU_VIDEO_SUB_STREAM1;
    info.enVideoType = PU_VIDEO_TYPE_VIDEO;
    if (m_eTransProtocol == RTP_OVER_UDP) {
        info.enProtocolType = PU_PROTOCOL_TYPE_UDP;
    } else if (m_eTransProtocol == RTP_OVER_TCP) {
        info.enProtocolType = PU_PROTOCOL_TYPE_TCP;
    } else {
        KEP_LOGLINE_WARN("VT stream", "TransProtocol=%d", static_cast<int>(m_eTransProtocol));
        info.enProtocolType = PU_PROTOCOL_TYPE_UDP;
    }
    info.enMediaCallbackType = PU_MEDIA_CALLBACK_TYPE_RTP;
    m_lStreamHandle = KEP_PU_RealPlay(m_lDevLoginHandle, &info, fRealplayMessageCallback, this);
    if (m_lStreamHandle == 0) {
        ULONG no = KEP_PU_GetLastError();
        KEP_LOGLINE_ERROR(KEP_PARA_INVALID, "VT stream: Start Stream", "KEP_PU_RealPlay failed, errno:%d, errorMsg[%s]",
                          static_cast<int>(no), KEP_PU_GetErrorMsg(no));
        return KEP_PARA_INVALID;
    }
    KEP_LOGLINE_INFO("VT stream",
                     "VT stream: Start Stream is OK. DevID[%s], DevIP[%s], Lens[%s], TransProtocolType[%d], "
                     "StreamType[%d]",
                     devId, devIp.c_str(), lensId, static_cast<int>(m_eTransProtocol), static_cast<int>(m_streamType));
    if (CVantorSDK::Instance() != nullptr) CVantorSDK::Instance()->AddRealHandle(m_lStreamHandle, lens);
    return 0;
}

int CVantorStreamInfo::StopStream(uint64_t /*handle*/) {
    if (m_lStreamHandle == 0) return 0;
    KEP_PU_StopRealPlay(m_lDevLoginHandle, m_lStreamHandle);
    if (CVantorSDK::Instance() != nullptr) CVantorSDK::Instance()->RemoveRealHandle(m_lStreamHandle);
    m_lStreamHandle = 0;
    return 0;
}

int CVantorStreamInfo::StartAudioStream(CVantorLens* lens, void* user, SEND_VOICE_STREAM_FUNC* func) {
    const char* lensId = m_AdapterLens != nullptr ? m_AdapterLens->GetSubDevID() : "";
    std::string devId = m_AdapterLens != nullptr ? m_AdapterLens->GetParentDev().GetMainDevID() : std::string();
    std::string devIp = m_AdapterLens != nullptr ? m_AdapterLens->GetParentDev().GetIP() : std::string();
    if (lens == nullptr || user == nullptr || func == nullptr) {
        KEP_LOGLINE_ERROR(KEP_PARA_INVALID, "VT stream: Start Audio Stream",
                          "Input param invalid. DevID[%s], DevIP[%s], Lens[%s].", devId.c_str(), devIp.c_str(), lensId);
        return KEP_PARA_INVALID;
    }
    if (m_lDevLoginHandle == 0) {
        KEP_LOGLINE_ERROR(KEP_VUZ_DEV_LOGIN_HANDLE_INVALID, "VT stream: Start Audio Stream",
                          "m_lDevLoginHandle is  invalid! DevID[%s], DevIP[%s], Lens[%s]", devId.c_str(), devIp.c_str(),
                          lensId);
        return KEP_VUZ_DEV_LOGIN_HANDLE_INVALID;
    }
    if (m_lAudioHandle != 0) {
        KEP_LOGLINE_INFO("VT stream",
                         "m_lAudioHandle is not invalid! Real audio stream has started. DevID[%s], DevIP[%s], Lens[%s]",
                         devId.c_str(), devIp.c_str(), lensId);
        return 0;
    }
    PU_AUDIO_INFO info;
    memset_s(&info, sizeof(info), 0, sizeof(info));
    info.ulAudioChannelId = lens->GetLensChannelId();
    if (KEP_PU_GetAudioStreamInfo(m_lDevLoginHandle, &info) == 0) return KEP_FAIL;
    if (m_eAudioFormat == VUZ_AUDIO_FORMAT_G711U) {
        info.enAudioEncodeMode = PU_ENC_G711U;
    } else if (m_eAudioFormat == VUZ_AUDIO_FORMAT_G711A) {
        info.enAudioEncodeMode = PU_ENC_G711A;
    } else {
        KEP_LOGLINE_WARN("VT stream", "AudioFormat=%d", static_cast<int>(m_eAudioFormat));
    }
    if (KEP_PU_SetAudioStreamInfo(m_lDevLoginHandle, &info) == 0) {
        KEP_LOGLINE_ERROR(KEP_FAIL, "VT stream: Start Audio Stream",
                          "CALL KEP_PU_SetAudioStreamInfo. DevID[%s], DevIP[%s], Lens[%s], errorNo[%d].", devId.c_str(),
                          devIp.c_str(), lensId, static_cast<int>(KEP_PU_GetLastError()));
        return KEP_FAIL;
    }
    // No talk-back session is opened on this path.
    ULONG no = KEP_PU_GetLastError();
    KEP_LOGLINE_ERROR(KEP_VUZ_START_VOICE_STREAM_ERROR, "VT stream: Start Audio Stream",
                      "KEP_PU_StartVoiceTB failed! DevID[%s], DevIP[%s], Lens[%s], LensSDK_ErrorNo[%d], ErrorMsg[%s].",
                      devId.c_str(), devIp.c_str(), lensId, static_cast<int>(no), KEP_PU_GetErrorMsg(no));
    return KEP_VUZ_START_VOICE_STREAM_ERROR;
}

void CVantorStreamInfo::StopAudioTalk() {
    if (m_lAudioHandle != 0 && m_lDevLoginHandle != 0 && KEP_PU_StopVoiceTB(m_lDevLoginHandle, m_lAudioHandle) != 0)
        m_lAudioHandle = 0;
}

int CVantorStreamInfo::RequestKeyframe(CVantorLens* /*lens*/) {
    if (m_AdapterLens != nullptr)
        KEP_LOGLINE_DEBUG("VT stream: Request Key frame is called. DevID[%s], DevIP[%s], Lens[%s].",
                          m_AdapterLens->GetParentDev().GetMainDevID().c_str(),
                          m_AdapterLens->GetParentDev().GetIP().c_str(), m_AdapterLens->GetSubDevID());
    return 0;
}

void CVantorStreamInfo::EnqueueAudioData(ACE_Message_Block* /*blk*/) {}

void CVantorStreamInfo::fRealplayMessageCallback(char* buffer, LONG length, void* user) {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGPIPE);
    if (pthread_sigmask(SIG_BLOCK, &set, nullptr) != 0) KEP_LOGLINE_WARN("VT stream", "pthread_sigmask Error!");
    CVantorStreamInfo* self = static_cast<CVantorStreamInfo*>(user);
    if (length <= 0 || buffer == nullptr || self == nullptr || self->m_AdapterLens == nullptr) {
        KEP_LOGLINE_WARN("VT stream", "Realplay Message Callback, param is invalid");
        return;
    }
    const char* lensId = self->m_AdapterLens->GetSubDevID();
    if (lensId == nullptr) {
        KEP_LOGLINE_NULLPTR("pSubDevID");
        return;
    }
    CRtpPacket packet;
    if (packet.ParsePacket(buffer, static_cast<unsigned int>(length)) != 0) {
        KEP_LOGLINE_WARN("TEST, ParsePacket Failed! maybe this is a rtsp packge", "deviceID[%s]", lensId);
        return;
    }
    KEP_LOGLINE_DEBUG("VT stream: Realplay Message Callback is called and receive rtp packet ! Lens[%s], seqNo[%u].",
                      lensId, static_cast<unsigned>(packet.GetSeqNum()));
    if (self->m_pSendStreamFunc == nullptr) return;  // no receiver installed
    MEDIA_DATA frame;
    memset(&frame, 0, sizeof(frame));
    frame.pUserInfo = self->m_pUserInfo;
    frame.pDataBuf = buffer;
    frame.nVideoSize = static_cast<uint32_t>(length);
    frame.nAudioSize = 0;
    frame.FrameType = FRAME_BP;
    frame.eVideoFormatType = self->m_eVideoFormat;
    self->m_pSendStreamFunc(frame, self->m_streamType);
}

void CVantorStreamInfo::fVoiceDataCallBack(char* /*buffer*/, LONG /*length*/) {}
