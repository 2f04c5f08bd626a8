// CT28181Lens: the adapter's object for one channel (camera) of a GB/T 28181
// device. Made by CT28181Dev::CreateLens (the gateway owns it and deletes it
// through the virtual destructor); its parent is always a CT28181Dev, which
// every operation checks by a checked down-cast.
//
// It never carries media: a stream's session (CT28181StreamSession) points
// the device at the media unit's address. Between a successful
// NegotiateStreamParam and StopStream the stream parameters' m_pUserData
// hold the session, owned by the channel and freed when the stream stops.
//
// Threads: the gateway calls a channel from its device's reactor thread, one
// request at a time; VcuSnapShotReqInfo runs on the channel's snapshot queue
// thread and SetPresetInfo / SetHomePostionInfo on the SIP worker thread.
// m_mutexListStPtzPresetInfo guards the preset answers and the home-position
// answer; nothing else is shared.
//
// Results: 0 or an enKepError code; operations GB/T 28181 channels do not
// offer give KEP_VUZ_DEV_UN_SUPPORT (189108033) and touch no argument.
#pragma once

#include <netinet/in.h>

#include <cstdint>
#include <list>
#include <mutex>
#include <string>
#include <vector>

#include "AdapterLensBase.h"
#include "vuz_t28181_msg_trans.h"

class CT28181Dev;

namespace VESK {
class CXml;
}

// The PTZ movement started last (decides the stop word).
enum PTZ_CMD_TYPE : int32_t {
    PTZ_CMD_RUNNING = 0,  // pan, tilt or zoom
    FI_CMD_RUNNING = 1,   // focus or iris
    NO_CMD_RUNNING = 2,   // stopped
};

// What one cruise-track word sets.
enum _enCuriseOptionType {
    TYPE_ADD_CURISE_PRESET = 0,
    TYPE_SET_CURISE_SPEED = 1,
    TYPE_SET_CURISE_TIME = 2,
};

class CT28181Lens : public CAdapterLensBase {
public:
    // id: the platform's code of the channel (also its GB/T 28181 id until
    // setConnectId names another).
    CT28181Lens(const char* id, const short& channelNo, CAdapterDevBase& parent);
    // Unbinds the channel's SIP handler (when its id is not the device's)
    // and its connect-id mapping.
    ~CT28181Lens() override;

    // Streams.
    CStreamParam* CreateStreamParam(const std::string& serviceId) override;
    int NegotiateStreamParam(CStreamParam* param) override;
    int CheckSpecialCase(CStreamParam* param) override;
    int StartVoiceStream(void* ctx, SEND_VOICE_STREAM_FUNC* func, CStreamParam* param) override;
    int StartStream(void* ctx, SEND_STREAM_FUNC* func, CStreamParam* param, bool multiplexing) override;
    int StopStream(CStreamParam* param, bool flag) override;
    int RequestKeyframe(CStreamParam* param) override;
    void EnqueueAudioData(ACE_Message_Block* block) override;
    int StopVoiceStream(CStreamParam* param) override;
    int PlayBackStreamControl(const STREAM_CONTROL_PARAM_S& control, CStreamParam* param) override;
    virtual int StopPlayBackStream(CStreamParam* param);
    // Stops and frees the stream's session; 0 when there is none.
    int StopStreamSession(CStreamParam* param);

    // Audio parameters, masks (not offered), motion detection (set: an alarm
    // subscription for the camera; read: not offered).
    int GetAudioParam(VUZ_PU_AUDIO_INFO& info) override;
    int SetAudioParam(const VUZ_PU_AUDIO_INFO& info) override;
    int SetVideoMaskParam(const PU_SET_VIDEO_MASK_STRU& mask, std::list<_AREA_INFO>& areas) override;
    int GetVideoMaskParam(PU_GET_VIDEO_MASK_STRU& mask, std::list<_AREA_INFO>& areas) override;
    int SetMotionDetectionAlarmParam(const MSG_SET_MOTION_DETECTION_ALARM_REQ& req, std::list<_AREA_INFO>& areas,
                                     std::list<_MOTION_DETECTION_ALARM_GUARD_TIME>& times) override;
    int GetMotionDetectionAlarmParam(MSG_GET_MOTION_DETECTION_ALARM_REQ& req, std::list<_AREA_INFO>& areas,
                                     std::list<_MOTION_DETECTION_ALARM_GUARD_TIME>& times) override;
    int SetPuGuardState(PU_Guard_State state) override;
    int GetPuGuardState(PU_Guard_State& state) override;
    int GetOSDParam(PU_OSD_CONF_STRU& conf) override;
    int SetOSDParam(const PU_OSD_CONF_STRU& conf) override;

    // Snapshots.
    int VcuSnapShotReqInfo(const PU_SNAP_CONF_REQ& req) override;
    int VcuUploadImgCompReq(PU_UPLOAD_IMAGE_COMP_REQ& req) override;

    // Presets and guard position.
    int SetPresetParam(MSG_PTZ_SET_PRESET_REQ& req) override;
    int GetPresetParam(std::list<_MSG_PTZ_GET_PRESET_RSP>& presets) override;
    int DelPresetParam(const MSG_PTZ_DEL_PRESET_REQ& req) override;
    int SetGuardPositionParam(const MSG_PTZ_SET_HOME_POSITION_REQ& req) override;
    int GetGuardPositionParam(MSG_PTZ_GET_HOME_POSITION_RSP& rsp) override;
    int SetPresetInfo(const char* info) override;
    int SetHomePostionInfo(const char* info) override;
    // 0 or KEP_VUZ_GET_PRESET_ERROR; appends to the list.
    int ParseSipPresetListXml(const std::string& xml, std::list<_MSG_PTZ_GET_PRESET_RSP>& presets);
    // 0, KEP_FAIL or KEP_VUZ_GET_PRESET_ERROR.
    int ParseSipHomePositionXml(const std::string& xml, MSG_PTZ_GET_HOME_POSITION_RSP& rsp);
    // 0 when the stack took it; KEP_FAIL without a device object or when refused.
    int SendSetGuardPositionCmd(const std::string& sn, const std::string& enabled, const std::string& resetTime,
                                const std::string& presetIndex);

    // Device configuration (BasicParam): 0, or KEP_VUZ_SET_DEVICE_CONFIG_ERROR /
    // KEP_VUZ_GET_DEVICE_CONFIG_ERROR (no answer, or one that is not "OK").
    int setDeviceConfigParam(MSG_DEVICE_CONFIG_REQ& req) override;
    int getDeviceConfigParam(MSG_DEVICE_CONFIG_GET_RSP& rsp) override;
    // 0, or KEP_VUZ_SET_DEVICE_CONFIG_ERROR for a number longer than 4 characters.
    int encodeDeviceConfigSipMsg(VESK::CXml& xml, const MSG_DEVICE_CONFIG_REQ& req);
    int parseDeviceConfigSipRespMsg(const std::string& answer, MSG_DEVICE_CONFIG_REQ& req);
    int ParseGetDeviceConfigSipRespMsg(const std::string& answer, MSG_DEVICE_CONFIG_GET_RSP& rsp);
    int ParseGetDeviceConfigItems(VESK::CXml& xml, MSG_DEVICE_CONFIG_GET_RSP& rsp);
    // One BasicParam item: 0 with its text, 1 when absent,
    // KEP_VUZ_GET_DEVICE_CONFIG_ERROR when it has no text.
    int ParseGetDeviceConfigItem(VESK::CXml& xml, const char* name, std::string& value);

    // Not offered by GB/T 28181 channels.
    int SetWatermark(bool on) override;
    int SetLayerCode(const PU_RECORD_LAYER_STRU& layer) override;
    int SetAlarmGuard(bool on) override;
    int SetImagParam(const PU_IMAGE_PARAM_CONFIG& conf) override;
    int GetImagParam(PU_IMAGE_PARAM_CONFIG& conf) override;
    int SetExtImagParam(const PU_EXTENDED_IMAGE_PARAM_CONFIG& conf) override;
    int GetExtImagParam(PU_EXTENDED_IMAGE_PARAM_CONFIG& conf) override;
    int SetRecordPlan(const PU_RECORD_PLAN_INFO& info, PU_RECORD_PLAN_MAP& plan) override;
    int GetRecordPlan(PU_RECORD_PLAN_INFO& info, PU_RECORD_PLAN_MAP& plan) override;
    int SetSnapShotPlan(std::list<_PU_SNAP_SHOT_PLAN>& plans) override;
    int GetSnapShotPlan(PU_GET_SNAP_SHOT_PLAN& query, std::list<_PU_SNAP_SHOT_PLAN>& plans) override;
    int GetPuRecordState(PU_RECORD_STATE& state) override;
    int SetIntelligentParam(RULE_COMMON_PARAM_S& common, std::list<RULE_ALARM_PARAM>& rules,
                            RULE_ALARM_PARAM_S& rule) override;
    int GetIntelligentParam(RULE_COMMON_PARAM_S& common, std::list<RULE_ALARM_PARAM>& rules) override;
    int SetCameraTamperParam(const PU_HIDE_ALARM_CONF_STRU& conf, const std::list<_AREA_INFO>& areas,
                             const std::list<_PU_Guard_Time>& times) override;
    int GetCameraTamperParam(PU_HIDE_ALARM_CONF_STRU& conf, std::list<_AREA_INFO>& areas,
                             std::list<_PU_Guard_Time>& times) override;
    int SetPtzParamReq(const MSG_PTZ_PARAM& param) override;
    int GetPtzParamReq(MSG_PTZ_PARAM& param) override;

    // Video stream parameters and encode capabilities. Set: 0 when the
    // device's Result begins with "OK", else KEP_VUZ_SET_VIDEO_PARAM_ERROR.
    // Get: 0 with the record filled, else KEP_VUZ_GET_VIDEO_PARAM_ERROR.
    int SetCameraStreamParam(const PU_CAMERA_STREAM_CONFIG& conf) override;
    int GetCameraStreamParam(PU_CAMERA_STREAM_CONFIG& conf) override;
    int GetVideoEncodeOptions(VIDEO_ENCODE_OPTIONS& options) override;
    // The ConfigDownload query for the lowest known bit of configType (0x02
    // VideoParamConfig, 0x04 VideoParamOpt, 0x08 AudioParamConfig, 0x10
    // AudioParamOpt, 0x20 BasicParam); 0, or 1 when none is set.
    int EncodeConfigDownloadSipMsg(VESK::CXml& query, unsigned int configType);
    int EncodeSetCameraStreamPara(VESK::CXml& body, const PU_CAMERA_STREAM_CONFIG& conf);
    int ParseSetCameraSipRespMsg(const std::string& answer);
    // 0; KEP_VUZ_GET_VIDEO_PARAM_ERROR for an empty or unparsable answer; 1
    // for a wrong structure.
    int ParseGetVideoStreamSipRespMsg(const std::string& answer, PU_CAMERA_STREAM_CONFIG& conf);
    int ParseGetVideoStreamItems(VESK::CXml& xml, int itemCount, PU_CAMERA_STREAM_CONFIG& conf);
    int ParseStreamParamOfItem(VESK::CXml& xml, _PU_STREAM_PARAM* stream);
    static int BuildDefaultStreamParam(PU_CAMERA_STREAM_CONFIG& conf);
    // Texts and GB/T 28181 codes of video format, resolution, bit-rate type.
    static int ParseVideoFormatTo28181(const char* name, int& code);
    static int ParseResolutionTo28181(const char* text, int& code);
    static void ParseBitRateTypeTo28181(const char* name, int& code);
    static void ParseVideoFormatFrom28181(char* out, unsigned int size, int code);
    static void ParseResolutionFrom28181(char* out, unsigned int size, int code);
    static void ParseBitRateTypeFrom28181(char* out, unsigned int size, int code);
    int GetStreamCount() const { return m_iStreamCnt; }

    // Encode capabilities (VideoParamOpt): the device is asked and its
    // answer read; devices forced to H.265 (transport bit 0x04) get an H.265
    // unit added. 0; 1 for no answer or a refused one; KEP_VUZ_GET_VIDEO_PARAM_ERROR
    // for an answer that is no XML.
    int ParseGetVideoCapaSipRespMsg(const std::string& answer, VIDEO_ENCODE_OPTIONS& options);
    int ParseGetVideoCapaSipRespMsgItems(VESK::CXml& xml, VIDEO_ENCODE_OPTIONS& options);
    static int ParseGetVideoCapaEncodeModeOption(const std::string& text, int& count, std::string modes[3]);
    static int getEncodeListFromDecString(const std::string& text, std::list<unsigned int>& codes);
    static void GetListFromDecString(const std::string& text, std::list<unsigned int>& numbers);
    static int GetMinMaxByString(const std::string& text, unsigned int& min, unsigned int& max);
    static void TransResolutionToStringListOpt(const std::string& text, std::string& list);
    static void BuildDefaultEncodeOptions(_VIDEO_ENCODE_OPTIONS_UNIT& unit);
    int AppendFocesH265ToEncodeOptions(VIDEO_ENCODE_OPTIONS& options);

    // OSD ("SUPPORT_AREA_TYPE" 1 or 2 picks the dialect; any other value
    // fails): 0, or 1 for an unsupported dialect; the parse gives
    // KEP_VUZ_GET_OSD_ERROR for a bad answer.
    int EncodeQueryOsdSipMsg(VESK::CXml& xml);
    int ParseQueryOsdSipRespMsg(const std::string& answer, PU_OSD_CONF_STRU& conf);
    void ParseOsdTimeInfoList(VESK::CXml& xml, PU_OSD_CONF_STRU& conf);
    void parseOsdTextInfoList(VESK::CXml& xml, PU_OSD_CONF_STRU& conf, bool blink, bool translucent);
    void parseOsdTextInfoList(VESK::CXml& xml, PU_OSD_CONF_STRU& conf);
    int EncodeSetOsdSipMsg(VESK::CXml& xml, const PU_OSD_CONF_STRU& conf);
    int EncodeSetOsdNameInfoList(VESK::CXml& xml, const PU_OSD_CONF_STRU& conf);

    // Audio parameter steps.
    int ParseGetAudioParaSipRespMsg(const std::string& answer, VUZ_PU_AUDIO_INFO& info);
    int ParseGetAudioParaSipItem(VESK::CXml& xml, VUZ_PU_AUDIO_INFO& info);
    static int TransToAudioFormat(char* buffer, uint32_t size, const std::string& formatCode);
    int EncodeSetAudioPara(VESK::CXml& xml, const VUZ_PU_AUDIO_INFO& info);
    int ParseSetAudioSipRespMsg(const std::string& answer);
    static void TransAudioBitRateTo28181(uint32_t bitRate, int32_t& code);
    static void TransSamplingRateTo28181(uint64_t rate, int32_t& code);

    // Front-end recording.
    int StartPuRecord(const PU_RECORD_START_STRU& start) override;
    int StopPuRecord() override;
    int GetPuRecordList(GET_PU_RECORD_INFO& query, std::list<_GET_PU_RECORD_DATA_LIST>& records) override;
    // Sends the RecordCmd control; 0 when the stack took it, else KEP_FAIL.
    int ManualRecord(bool open);
    int PopFrontRecordIndex(CStreamParam*& param) override;
    void PushBackRecordIndex(const CStreamParam* param) override;

    // PTZ.
    int PtzControlReq(const MSG_PTZ_CTRL_REQ& req) override;
    int HandleAbsoluteMove(const MSG_PTZ_CTRL_REQ& req) override;
    virtual int HandleAutoScan(const MSG_PTZ_CTRL_REQ& req);
    int GetPtzAbsPosition(MSG_PTZ_ABS_POSITION_RSP& rsp) override;
    int SetCruiseTrackReq(const MSG_PTZ_SET_CRUISE_TRACK_REQ& req, MSG_PTZ_SET_CRUISE_TRACK_RSP& rsp) override;
    int GetCruiseTrackReq(MSG_PTZ_GET_CRUISE_TRACK_RSP& rsp) override;
    int DelCruiseTrackReq(const MSG_PTZ_DEL_CRUISE_TRACK_REQ& req) override;

    // Identity.
    void setConnectId(const KEP_CHAR* connectId) override;
    virtual void Release() {}
    const std::string& GetT28181DeviceID() const { return m_strT28181DeviceID; }
    // The value, then advanced by one (wrapping).
    uint32_t GetStreamCallSeq() { return m_streamCallSeq++; }
    int GetMainDeviceCode(std::string& code);
    PTZ_CMD_TYPE GetPtzRunningType() const { return m_enPtzRunningType; }
    const std::vector<uint32_t>& GetCruiseTracks() const { return m_vecCruiseTrack; }

    // PTZ command words (16 lower-case hex digits into a 17-byte buffer):
    // 0, or KEP_FAIL when the text does not fit (or, for the preset and
    // cruise builders, an unknown code or type).
    int Param2PtzCmd(uint16_t controlCode, uint32_t ulParam, uint8_t ucParam, char* ptzCmd, uint32_t size);
    static int Param2PresetCmd(uint16_t controlCode, uint8_t index, char* presetCmd, uint32_t size);
    static int Param2DelCruiseTrackCmd(uint8_t index, char* presetCmd, uint32_t size);
    static int Param2AddCruisePresetCmd(_enCuriseOptionType type, unsigned int cruise, const _CRUISE_PARAM& point,
                                        char* cruiseCmd, unsigned int size);
    static void Param2PtzSpeedForPtzMove(uint32_t level, uint8_t& speed);
    static void Param2PtzSpeedForZoom(uint32_t level, uint8_t& speed);
    // Sends the DeviceControl message with the word; 0 when the stack took
    // it, KEP_FAIL without a GB/T 28181 parent device or when the send fails.
    // waitAnswer: 0 only when the device answered the MESSAGE with 2xx
    // (KEP_FAIL when it refused it or stayed silent).
    int SendPtzCmd(const std::string& sn, const std::string& ptzCmd, const std::string& ctrlPriority,
                   bool waitAnswer = false);
    int SendCruiseAddCmd(const std::string& sn, const std::string& deviceId, const std::string& cmd,
                         const std::string& priority);
    int SendCruiseSpeedCmd(const std::string& sn, const std::string& deviceId, const std::string& cmd,
                           const std::string& priority);
    int SendCruiseTimeCmd(const std::string& sn, const std::string& deviceId, const std::string& cmd,
                          const std::string& priority);
    // PTZ steps.
    int HandleAutoScanSpeed(uint32_t speed, uint8_t group);
    int HandleAutoScanStart(uint8_t group);
    int TransParamAndSend3DPtzCmd(const char* location1, const char* location2);
    int Send3DCmd(const std::string& sn, const std::string& cmd, int midX, int midY, int lengthX, int lengthY);
    static int ParsePtzAbsPosPara(const std::string& param, std::string& x, std::string& y, std::string& z);
    static int parsePtzSpeedPara(const std::string& param, std::string& moveSpeed, std::string& zoomSpeed);
    int SetAbsoluteMove(const std::string& x, const std::string& y, const std::string& z);
    int setAbsoluteMove(const std::string& x, const std::string& y, const std::string& z, const std::string& moveSpeed,
                        const std::string& zoomSpeed);
    int ParseAbsPositionParaSipRespXml(const std::string& answer, MSG_PTZ_ABS_POSITION_RSP& rsp);

    // Channel messaging: the request goes to the parent device's address and
    // names the channel. SendSyncMessageReq: 0 with the answer's body, 1
    // without an answer or without a GB/T 28181 parent. sendMessageReq: 0
    // when the stack took the plain MESSAGE, else 1.
    // status: the answer's SIP status; targetId: another id than the channel's.
    int SendSyncMessageReq(const std::string& body, std::string& answer, const std::string& callId,
                           unsigned int timeoutSec, int* status = nullptr, const std::string& targetId = "");
    int sendMessageReq(const std::string& body);

    // NAT decision. True when the device lies outside every network of the
    // list ("a.b.c.d/N" entries; others skipped); an empty list gives true.
    static bool IsNeedCrossNetwork(const std::list<std::string>& privateIpList, const std::string& deviceIp);
    // Without a list: true when the local IP is private and both the NAT
    // and the device IP are public; false when one is not a dotted address.
    static bool IsNeedCrossNetworkWithoutPrivateIpList(const std::string& localIp, const std::string& natIp,
                                                       const std::string& deviceIp);
    static bool IsPublicNatIP(const std::string& ip);

private:
    int SendPtzCmdTo(const std::string& targetId, const std::string& sn, const std::string& ptzCmd,
                     const std::string& ctrlPriority, bool waitAnswer);
    // The parent as a GB/T 28181 device, or null.
    CT28181Dev* T28181Parent() const;
    // Sends a MANSCDP body to the device in its signalling form (plain or
    // GB 35114); 0 when the stack took it, 1 when not, 2 when the device's
    // signalling kind sends nothing, KEP_FAIL without a GB/T 28181 parent.
    int SendToDevice(const std::string& body, const std::string& targetId);
    // CmdType "DeviceControl", SN and DeviceID: the head of a Control body.
    static CMsgTrans::Elements ControlHead(const std::string& sn, const std::string& deviceId);
    // The text of a document the XML wrapper built.
    static std::string XmlText(VESK::CXml& xml);

    CAdapterLensBase* m_pVendorLensBase = nullptr;
    bool m_bUnixTransType = false;
    sockaddr_in m_MainMediaDstAddr{};
    sockaddr_in m_SubMediaDstAddr{};
    uint32_t m_iFlags = 0;
    bool m_MotionGuardState = false;
    std::string m_strT28181DeviceID;
    std::vector<uint32_t> m_vecCruiseTrack;
    PTZ_CMD_TYPE m_enPtzRunningType = NO_CMD_RUNNING;
    std::list<std::string> m_listStPtzPresetInfo;  // guarded by m_mutexListStPtzPresetInfo
    std::mutex m_mutexListStPtzPresetInfo;
    std::string m_strHomePostionInfo;  // guarded by m_mutexListStPtzPresetInfo
    int m_iStreamCnt = 1;
    uint32_t m_streamCallSeq = 0;
};
