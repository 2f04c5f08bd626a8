// CVantorLens: the adapter's object for one video channel of a device of the
// product line's own protocol. Live video, playback and voice are device
// pushes in direct mode: negotiation asks the device to send RTP straight to
// the destination the gateway gives (KEP_PU_MediaPlay_V2), confirmation starts
// it and stop ends it; no frame passes through the adapter. The other
// operations turn the gateway's configuration and PTZ requests into device SDK
// calls on the parent device's login handle and the lens's SDK channel id.
//
// Results: 0 or an enKepError code as each operation's comment says;
// "Lens[%s] not login" (handle 0) gives the operation's own failure code.
//
// Threads: the gateway calls every operation on the device's reactor thread,
// one at a time; m_SetCameraStreamFuncMutex serialises camera stream setting.
#pragma once

#include <arpa/inet.h>

#include <cstdint>
#include <map>
#include <mutex>
#include <string>

#include "AdapterLensBase.h"
#include "StreamParam.h"
#include "vtpusdk.h"
#include "vuz_vantor_stream.h"

class CVantorDev;

typedef enum { MEDIA_SEC_CONSULT_SUCCESS = 0, MEDIA_SEC_CONSULT_FAIL = 1 } MEDIA_SEC_CONSULT_E;

// Aspect-ratio mode of a stream record (byte 1 of its trailing reserve).
enum VUZ_VT_RESOLUTION_MODE {
    VUZ_VT_RESOLUTION_MODE_SCREEN_16_9 = 0,
    VUZ_VT_RESOLUTION_MODE_SCREEN_4_3 = 1,
    VUZ_VT_RESOLUTION_MODE_MAX = 2,
};

// The stream record of this adapter: the device's media session of the stream.
class CVantorStreamParam : public CStreamParam {
public:
    explicit CVantorStreamParam(const std::string& serviceId);
    ~CVantorStreamParam() override {}

    uint64_t m_ulSessionId;  // 0 until negotiated
    MEDIA_SEC_CONSULT_E m_enMediaSecConsult;
};

class CVantorLens : public CAdapterLensBase {
public:
    CVantorLens(const char* lensId, const short& channelNo, unsigned long realChannelId, CAdapterDevBase& parent);
    ~CVantorLens() override;

    // Streams (device push, direct mode).
    CStreamParam* CreateStreamParam(const std::string& serviceId) override;  // null without memory
    // 0; 2 null; 1 no Vantor parent, no stream address or a key that does not
    // fit; 189108033 front-end playback; 189115035 / 189115036 / 189115026 refused.
    int NegotiateStreamParam(CStreamParam* param) override;
    int CheckSpecialCase(CStreamParam* param) override;  // direct mode; 0, 2 null
    int StartVoiceStream(void* ctx, SEND_VOICE_STREAM_FUNC* func, CStreamParam* param) override;  // 0, 2, 189145001
    int StartStream(void* ctx, SEND_STREAM_FUNC* func, CStreamParam* param,
                    bool multiplexing) override;               // 0, 2, 189115005
    int StopStream(CStreamParam* param, bool flag) override;   // 0, 2, 189115009
    int RequestKeyframe(CStreamParam* param) override;         // 0, 189115010
    void EnqueueAudioData(ACE_Message_Block* block) override;  // releases the block
    int StopVoiceStream(CStreamParam* param) override;         // 0, 1, 189140005
    int PlayBackStreamControl(const STREAM_CONTROL_PARAM_S& control, CStreamParam* param) override;  // 0
    int PopFrontRecordIndex(CStreamParam*& param) override;                                          // 0
    void PushBackRecordIndex(const CStreamParam* param) override;
    // Metadata streams answer with their URL; others with the gateway's SDP. 2 bad parameters.
    int EncodeRspSDP(const CStreamParam* param, std::string& sdp) override;
    // The address devices register on (or the server address).
    std::string GetLocalListenedIP();
    // Destination or NAT address as dotted text by the device's registration; empty without a Vantor parent.
    std::string GetStreamServerIP(struct in_addr destination, struct in_addr nat);

    // Audio, masks, motion, audio alarm, guard state.
    int GetAudioParam(VUZ_PU_AUDIO_INFO& info) override;
    int SetAudioParam(const VUZ_PU_AUDIO_INFO& info) override;
    int SetVideoMaskParam(const PU_SET_VIDEO_MASK_STRU& mask, std::list<_AREA_INFO>& areas) override;
    int SetVideoMaskParamEx(const PU_SET_VIDEO_MASK_STRU& mask, std::list<_AREA_INFO_EX>& areas) override;
    int GetVideoMaskParam(PU_GET_VIDEO_MASK_STRU& mask, std::list<_AREA_INFO>& areas) override;
    int GetVideoMaskParamEx(PU_GET_VIDEO_MASK_STRU& mask, std::list<_AREA_INFO_EX>& areas) override;
    int SetMotionDetectionAlarmParam(const MSG_SET_MOTION_DETECTION_ALARM_REQ& req, std::list<_AREA_INFO>& areas,
                                     std::list<_MOTION_DETECTION_ALARM_GUARD_TIME>& times) override;
    int GetMotionDetectionAlarmParam(MSG_GET_MOTION_DETECTION_ALARM_REQ& req, std::list<_AREA_INFO>& areas,
                                     std::list<_MOTION_DETECTION_ALARM_GUARD_TIME>& times) override;
    int SetAudioAlarmParam(const MSG_SET_AUDIO_ALARM_INFO& info) override;
    int GetAudioAlarmParam(MSG_GET_AUDIO_ALARM_INFO& info) override;
    int SetPuGuardState(PU_Guard_State state) override;
    int GetPuGuardState(PU_Guard_State& state) override;

    // OSD, snapshots, upload completion.
    int GetOSDParam(PU_OSD_CONF_STRU& conf) override;
    int SetOSDParam(const PU_OSD_CONF_STRU& conf) override;
    int VcuSnapShotReqInfo(const PU_SNAP_CONF_REQ& req) override;
    int VcuUploadImgCompReq(PU_UPLOAD_IMAGE_COMP_REQ& req) override;

    // PTZ, presets, guard position, cruise tracks, watermark.
    int SetPresetParam(MSG_PTZ_SET_PRESET_REQ& req) override;
    int GetPresetParam(std::list<_MSG_PTZ_GET_PRESET_RSP>& presets) override;
    int DelPresetParam(const MSG_PTZ_DEL_PRESET_REQ& req) override;
    int SetGuardPositionParam(const MSG_PTZ_SET_HOME_POSITION_REQ& req) override;
    int GetGuardPositionParam(MSG_PTZ_GET_HOME_POSITION_RSP& rsp) override;
    int SetWatermark(bool on) override;
    int SetPtzParamReq(const MSG_PTZ_PARAM& param) override;
    int GetPtzParamReq(MSG_PTZ_PARAM& param) override;
    int PtzControlReq(const MSG_PTZ_CTRL_REQ& req) override;
    int SetCruiseTrackReq(const MSG_PTZ_SET_CRUISE_TRACK_REQ& req, MSG_PTZ_SET_CRUISE_TRACK_RSP& rsp) override;
    int GetCruiseTrackReq(MSG_PTZ_GET_CRUISE_TRACK_RSP& rsp) override;
    int DelCruiseTrackReq(const MSG_PTZ_DEL_CRUISE_TRACK_REQ& req) override;
    int HandleAbsoluteMove(const MSG_PTZ_CTRL_REQ& req) override;
    int HandleDiectionMove(const MSG_PTZ_CTRL_REQ& req) override;
    int GetPtzAbsPosition(MSG_PTZ_ABS_POSITION_RSP& rsp) override;
    // "12.34" -> 12 and 34 hundredths; 0, or 2 for an empty text.
    int TransStrToNum(const std::string& text, long& whole, long& hundredths);

    // Front-end recording.
    int setDeviceConfigParam(MSG_DEVICE_CONFIG_REQ& req) override;
    int getDeviceConfigParam(MSG_DEVICE_CONFIG_GET_RSP& rsp) override;
    int SetPuRecordStream(PU_RECORD_STREAM_STRU stream) override;
    int SetLayerCode(const PU_RECORD_LAYER_STRU& layer) override;
    int SetAlarmGuard(bool on) override;
    int SetRecordPlan(const PU_RECORD_PLAN_INFO& info, PU_RECORD_PLAN_MAP& plan) override;
    int GetRecordPlan(PU_RECORD_PLAN_INFO& info, PU_RECORD_PLAN_MAP& plan) override;
    int SetSnapShotPlan(std::list<_PU_SNAP_SHOT_PLAN>& plans) override;
    int GetSnapShotPlan(PU_GET_SNAP_SHOT_PLAN& query, std::list<_PU_SNAP_SHOT_PLAN>& plans) override;
    int StartPuRecord(const PU_RECORD_START_STRU& start) override;
    int StopPuRecord() override;
    int GetPuRecordState(PU_RECORD_STATE& state) override;
    int GetPuRecordList(GET_PU_RECORD_INFO& query, std::list<_GET_PU_RECORD_DATA_LIST>& records) override;

    // Camera streams and imaging.
    int SetCameraStreamParam(const PU_CAMERA_STREAM_CONFIG& conf) override;
    int GetCameraStreamParam(PU_CAMERA_STREAM_CONFIG& conf) override;
    int SetImagParam(const PU_IMAGE_PARAM_CONFIG& conf) override;
    int GetImagParam(PU_IMAGE_PARAM_CONFIG& conf) override;
    int SetExtImagParam(const PU_EXTENDED_IMAGE_PARAM_CONFIG& conf) override;
    int GetExtImagParam(PU_EXTENDED_IMAGE_PARAM_CONFIG& conf) override;
    // The two variable-rate fields: 0; 1 refused; 189108033 not supported.
    int SetDynamicStreamInfo(const PU_CAMERA_STREAM_CONFIG& conf);
    int GetDynamicStreamInfo(PU_CAMERA_STREAM_CONFIG& conf);
    int GetResolutionMode(const PU_VIDEO_STREAM_INFO_V2& stream);  // 0, 1, or 3 unknown
    int GetResolutionModeByString(const std::string& resolution);  // 0, 1, or 3 unreadable
    void SetResolutionMode(PU_VIDEO_STREAM_INFO_V2& stream, const std::string& resolution);

    // Intelligent analysis, tamper, auto trace.
    int SetIntelligentParam(RULE_COMMON_PARAM_S& common, std::list<RULE_ALARM_PARAM>& rules,
                            RULE_ALARM_PARAM_S& rule) override;
    int GetIntelligentParam(RULE_COMMON_PARAM_S& common, std::list<RULE_ALARM_PARAM>& rules) override;
    int setAutoTraceParam(AUTO_TRACE_PARAM_S& param) override;
    int SetCameraTamperParam(const PU_HIDE_ALARM_CONF_STRU& conf, const std::list<_AREA_INFO>& areas,
                             const std::list<_PU_Guard_Time>& times) override;
    int GetCameraTamperParam(PU_HIDE_ALARM_CONF_STRU& conf, std::list<_AREA_INFO>& areas,
                             std::list<_PU_Guard_Time>& times) override;

    // FEC/SEC, visual area, JSON pass-through.
    int SetPuFecParam(const PU_Fec_CONF_INFO& info) override;
    int GetPuFecParam(PU_Fec_CONF_INFO& info) override;
    int SetVisualAreaInfoReq(const VisualAreaInfo& info) override;
    KEP_INT32 HandleSendJsonMessage(const std::string& method, const std::string& body, std::string& answer) override;

    // Plan off, no segments; channel and begin index kept.
    void ResetRecordPlanForDay(PU_LOCAL_RECORD_PLAN& plan);
    // One reliable-transmission mode: 0, its code (189109017 / 189109020) or 189108033.
    int SetPuFecParamSub(const PU_Fec_CONF_INFO& info);
    int SetPuSecParamSub(const PU_Fec_CONF_INFO& info);
    // Visual-area items: read the device's record, fill (set false) or write (set true). 0 or 1.
    int DealCamGeogPostion(VisualAreaInfo& info, bool set);
    int DealCurrentLensInfo(VisualAreaInfo& info, bool set);
    int DealCMOSSize(VisualAreaInfo& info, bool set);
    int DealInstallHeight(VisualAreaInfo& info, bool set);

    // The number of leading bytes of an OSD name that may be kept (64 characters or byte 96).
    int GetOSDNameMaxLength(const std::string& name);

    unsigned long GetLensChannelId() const { return m_ulRealChannelID; }
    // The parent's current login handle, 0 when not logged in.
    uint64_t GetDevHandle() const;
    unsigned int GetLensOldChannelId() const;
    uint32_t PtzCommand() const { return m_nPtzCommand; }
    bool TamperGuardState() const { return m_TamperGuardState; }
    bool MotionGuardState() const { return m_MotionGuardState; }
    CVantorStreamInfo& MainStream() { return m_MainStream; }

private:
    CVantorDev* VantorParent() const;
    // Error report for the device's control-unit link (asynchronous).
    void ReportHst(int code, const char* title, const char* detailFmt, ...) __attribute__((format(printf, 4, 5)));
    // Error report carried by the answer of the current request.
    void Report(int code, const char* title, const char* detailFmt, ...) __attribute__((format(printf, 4, 5)));
    int PtzStopSequence(PU_PTZ_CONTROL_PARA& para);

    std::recursive_mutex m_SetCameraStreamFuncMutex;
    uint32_t m_nPtzCommand;
    unsigned long m_ulRealChannelID;
    CVantorStreamInfo m_MainStream;
    CVantorStreamInfo m_SubStream;
    CVantorStreamInfo m_AuidoStream;
    std::map<int32_t, int32_t> m_mapPtz;
    bool m_TamperGuardState;
    bool m_MotionGuardState;
};
