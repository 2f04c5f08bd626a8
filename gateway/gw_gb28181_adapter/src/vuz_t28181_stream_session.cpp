#include "vuz_t28181_stream_session.h"

#include "BPMemStat.h"
#include "KepErrorCode.h"
#include "KepLogLine.h"
#include "StreamParam.h"
#include "VuzConfigMgr.h"
#include "vuz_t28181_broadcast.h"
#include "vuz_t28181_dev.h"
#include "vuz_t28181_lens.h"
#include "vuz_t28181_live.h"
#include "vuz_t28181_playback.h"
#include "vuz_t28181_sdk.h"
#include "vuz_t28181_talk.h"

std::atomic<uint32_t> T28181StreamSessionParam::s_mediaRecvSeq{0};

T28181StreamSessionParam::T28181StreamSessionParam(const std::string& deviceId, const std::string& cameraId,
                                                   const std::string& deviceIp, uint16_t devicePort,
                                                   CStreamParam* streamParam, bool nat, bool useCameraId)
    : m_deviceID(deviceId),
      m_cameraID(cameraId),
      m_deviceIP(deviceIp),
      m_devicePort(devicePort),
      m_streamParam(streamParam),
      m_bNat(nat),
      m_useCameraID(useCameraId) {}

std::string T28181StreamSessionParam::ToString() const {
    return "deviceID=" + m_deviceID + ",cameraID=" + m_cameraID + ",deviceIP=" + m_deviceIP + ":" +
           std::to_string(m_devicePort);
}

std::string T28181StreamSessionParam::GetUri() const {
    return (m_useCameraID ? m_cameraID : m_deviceID) + "@" + m_deviceIP + ":" + std::to_string(m_devicePort);
}

std::string T28181StreamSessionParam::GetCallID() const {
    const std::string service = m_streamParam != nullptr ? m_streamParam->m_strServiceID : std::string();
    return service + "@" + CVuzConfigMgr::Instance()->GetConfValue("VUZ_MESSAGE_IP", "127.0.0.1");
}

std::string T28181StreamSessionParam::GetSubject() const {
    const uint32_t type = m_streamParam != nullptr ? m_streamParam->m_nBusinessType : 0;
    const uint32_t seq = s_mediaRecvSeq.fetch_add(1);
    return m_cameraID + ":" + (type == 1 || type == 2 ? "0" : "1") + "," +
           CVuzConfigMgr::Instance()->GetConfValue("VUZ_SIP_SERVER_ID", "10000000000000000000") + ":" +
           std::to_string(seq);
}

int CT28181StreamSession::ControlStream(const STREAM_CONTROL_PARAM_S&) { return 0; }

CT28181Dev* CT28181StreamSession::FindDevice(const std::string& deviceId) {
    CT28181Dev* dev = nullptr;
    CT28181SDK* sdk = CT28181SDK::Instance();
    if (sdk == nullptr || sdk->GetDevInfo(deviceId.c_str(), dev) != 0) return nullptr;
    return dev;
}

CT28181StreamSession* CT28181StreamSession::CreateT28181StreamSessionFactory(CT28181Dev* dev, CT28181Lens* lens,
                                                                             const std::string& cameraId,
                                                                             CStreamParam* streamParam, bool nat,
                                                                             bool useCameraId) {
    if (streamParam == nullptr) {
        KEP_LOGLINE_ERROR(KEP_FAIL, "Point streamParam is null.", "%s", "Make sure there is something wrong");
        return nullptr;
    }
    if (dev == nullptr) {
        KEP_LOGLINE_ERROR(KEP_FAIL, "Point t2818Dev is null.", "%s", "Make sure there is something wrong");
        return nullptr;
    }
    if (lens == nullptr) return nullptr;
    T28181StreamSessionParam param(dev->GetDevID(), cameraId, dev->GetIP(), dev->GetPort(), streamParam, nat,
                                   useCameraId);
    param.SetTransParam(dev->GetDevTransPara());
    param.SetCallSeq(lens->GetStreamCallSeq());
    CT28181StreamSession* session = nullptr;
    switch (streamParam->m_nBusinessType) {
        case 1:  // SERVICE_TYPE_REALVIDEO
        case 2:  // SERVICE_TYPE_RECORD
            session = BP_New<CT28181Live>(BP_MEM_ID_MAX, param);
            break;
        case 3:   // SERVICE_TYPE_DOWNLOAD
        case 4:   // SERVICE_TYPE_PLAYBACK
        case 7:   // SERVICE_TYPE_PU_DOWNLOAD
        case 8:   // SERVICE_TYPE_PU_PLAYBACK
        case 27:  // SERVICE_TYPE_PU_UPLOAD
            session = BP_New<CT28181Playback>(BP_MEM_ID_MAX, param);
            break;
        case 5:  // SERVICE_TYPE_AUDIO_CALL
            session = BP_New<CT28181Talk>(BP_MEM_ID_MAX, param);
            break;
        case 6:  // SERVICE_TYPE_AUDIO_BROADCAST
            session = BP_New<CT28181Broadcast>(BP_MEM_ID_MAX, param);
            break;
        default:
            KEP_LOGLINE_ERROR(KEP_FAIL, "CreateT28181StreamSessionFactory", "Unsupport business type=%d",
                              static_cast<int>(streamParam->m_nBusinessType));
            return nullptr;
    }
    return session;
}

void CT28181StreamSession::FreeT28282StreamSession(CT28181StreamSession* session) {
    if (session == nullptr) {
        KEP_LOGLINE_ERROR(KEP_NULL_POINTER, "FreeT28282StreamSession", "%s", "Point streamSession is null.");
        return;
    }
    BP_Delete(session, BP_MEM_ID_MAX);
}
