#include "AdapterLensBase.h"

#include <cstring>
#include <new>

#include "BPMemStat.h"
#include "KepErrorCode.h"
#include "KepLogLine.h"

namespace {
const int CONF_ITEM_COUNT = 60;
}

CAdapterLensBase::CAdapterLensBase(const char* code, const short& channelNo, CAdapterDevBase& parent)
    : m_ParentDev(parent),
      m_nChannelId(channelNo),
      m_pMediaChannel(nullptr),
      m_MainDevType(MAIN_DEV_TYPE_IPC),
      m_usMetaDataSeqNo(0),
      m_profileFlag(ONVIF_PROFILE_ABNORMAL_NORMAL),
      m_snapQueueThreadHandle(0),
      m_snapQueue(nullptr),
      m_snapQueueMutex(nullptr),
      m_snapQueueSema(nullptr),
      m_snapQueueExit(false) {
    memset(m_chSubDevID, 0, sizeof(m_chSubDevID));
    if (code != nullptr) {
        const size_t length = strnlen(code, sizeof(m_chSubDevID));
        if (length < sizeof(m_chSubDevID)) {
            memcpy(m_chSubDevID, code, length);
        } else {
            KEP_LOGLINE_ERROR(KEP_FAIL, "CAdapterLensBase", "strncpy_s failed!");
        }
    }
    m_pMediaChannel = new (std::nothrow) CMediaChannel[VUZ_MEDIA_CHANNEL_NUM];
    if (m_pMediaChannel != nullptr) {
        BP_MemInc(BP_MEM_ID_MAX);
        for (int i = 0; i < VUZ_MEDIA_CHANNEL_NUM; ++i) m_pMediaChannel[i].init();
    }
}

CAdapterLensBase::~CAdapterLensBase() {
    if (m_pMediaChannel != nullptr) {
        for (int i = 0; i < VUZ_MEDIA_CHANNEL_NUM; ++i) m_pMediaChannel[i].destroy();
        delete[] m_pMediaChannel;
        m_pMediaChannel = nullptr;
        BP_MemDec(BP_MEM_ID_MAX);
    }
    StopSnapQueueThread();
}

bool CAdapterLensBase::IsConfItemValid(const CONF_ITEM_MASK_STRU* mask, _DEVICE_CONFIG_INDEX index) {
    if (mask == nullptr || index < 0 || index >= CONF_ITEM_COUNT) return false;
    return mask->Mask[index] == 1;
}

bool CAdapterLensBase::IsSerialParam(const CONF_ITEM_MASK_STRU* mask) {
    static const _DEVICE_CONFIG_INDEX serialItems[] = {SERIAL_PORT_BAUT_RATE_INDEX, SERIAL_PORT_DATA_BITS_INDEX,
                                                       SERIAL_PORT_STOP_BITS_INDEX, SERIAL_PORT_PARITY_INDEX,
                                                       PTZ_CONTROL_PROTOCOL_INDEX,  COM_ADDR_INDEX};
    for (_DEVICE_CONFIG_INDEX item : serialItems) {
        if (IsConfItemValid(mask, item)) return true;
    }
    return false;
}

CMediaChannel* CAdapterLensBase::GetMediaChannel(int index) {
    if (m_pMediaChannel == nullptr || index < 0 || index >= VUZ_MEDIA_CHANNEL_NUM) return nullptr;
    return &m_pMediaChannel[index];
}

int CAdapterLensBase::Init() { return 0; }
int CAdapterLensBase::Uninit() { return 0; }
int CAdapterLensBase::CheckSpecialCase(CStreamParam*) { return 0; }
int CAdapterLensBase::SetVideoMaskParamEx(const PU_SET_VIDEO_MASK_STRU&, std::list<_AREA_INFO_EX>&) {
    return KEP_VUZ_DEV_UN_SUPPORT;
}
int CAdapterLensBase::GetVideoMaskParamEx(PU_GET_VIDEO_MASK_STRU&, std::list<_AREA_INFO_EX>&) {
    return KEP_VUZ_DEV_UN_SUPPORT;
}
int CAdapterLensBase::SetAudioAlarmParam(const MSG_SET_AUDIO_ALARM_INFO&) { return KEP_VUZ_DEV_UN_SUPPORT; }
int CAdapterLensBase::GetAudioAlarmParam(MSG_GET_AUDIO_ALARM_INFO&) { return KEP_VUZ_DEV_UN_SUPPORT; }
int CAdapterLensBase::setDeviceConfigParam(MSG_DEVICE_CONFIG_REQ&) { return KEP_VUZ_DEV_UN_SUPPORT; }
int CAdapterLensBase::getDeviceConfigParam(MSG_DEVICE_CONFIG_GET_RSP&) { return KEP_VUZ_DEV_UN_SUPPORT; }
int CAdapterLensBase::GetGuardInfoParam(MSG_PTZ_GET_GUARD_INFO_RSP&) { return KEP_VUZ_UNSUPPORT_PTZ_CMD; }
int CAdapterLensBase::SetPuRecordStream(PU_RECORD_STREAM_STRU) { return KEP_VUZ_DEV_UN_SUPPORT; }
int CAdapterLensBase::setAutoTraceParam(AUTO_TRACE_PARAM_S&) { return KEP_VUZ_DEV_UN_SUPPORT; }
int CAdapterLensBase::HandleAbsoluteMove(const MSG_PTZ_CTRL_REQ&) { return KEP_VUZ_DEV_UN_SUPPORT; }
int CAdapterLensBase::HandleDiectionMove(const MSG_PTZ_CTRL_REQ&) { return KEP_VUZ_DEV_UN_SUPPORT; }
int CAdapterLensBase::SetPuFecParam(const PU_Fec_CONF_INFO&) { return KEP_VUZ_DEV_UN_SUPPORT; }
int CAdapterLensBase::GetPuFecParam(PU_Fec_CONF_INFO&) { return KEP_VUZ_DEV_UN_SUPPORT; }
int CAdapterLensBase::GetVideoEncodeOptions(VIDEO_ENCODE_OPTIONS&) { return KEP_VUZ_DEV_UN_SUPPORT; }
int CAdapterLensBase::GetPtzAbsPosition(MSG_PTZ_ABS_POSITION_RSP&) { return KEP_VUZ_DEV_UN_SUPPORT; }
int CAdapterLensBase::EncodeRTSPUrl(const CStreamParam*, std::string&) { return KEP_VUZ_DEV_UN_SUPPORT; }
int CAdapterLensBase::SetVisualAreaInfoReq(const VisualAreaInfo&) { return KEP_VUZ_DEV_UN_SUPPORT; }
int CAdapterLensBase::SetPresetInfo(const char*) { return KEP_VUZ_DEV_UN_SUPPORT; }
int CAdapterLensBase::SetHomePostionInfo(const char*) { return KEP_VUZ_DEV_UN_SUPPORT; }
void CAdapterLensBase::setConnectId(const KEP_CHAR*) {}
KEP_INT32 CAdapterLensBase::HandleSendJsonMessage(const std::string&, const std::string&, std::string&) {
    return KEP_VUZ_DEV_UN_SUPPORT;
}
KEP_INT32 CAdapterLensBase::HandleStartCalibration(bool) { return KEP_VUZ_DEV_UN_SUPPORT; }
KEP_INT32 CAdapterLensBase::HandleGetMasterSlaveCalibrationStatus(MASTER_SLAVE_CALIBRATION_STATUS_PARA&) {
    return KEP_VUZ_DEV_UN_SUPPORT;
}
KEP_INT32 CAdapterLensBase::HandleStartMasterSlaveLocate(MASTER_SLAVE_LOCATE_PARA&) { return KEP_VUZ_DEV_UN_SUPPORT; }
void CAdapterLensBase::GetVisualAreaBufferInfo(VisualAreaInfo&) {}
void CAdapterLensBase::SetLensChannelId(const unsigned long&) {}
enProfileAbnormalType CAdapterLensBase::GetChannelAbnormalFlag() { return ONVIF_PROFILE_ABNORMAL_NORMAL; }
