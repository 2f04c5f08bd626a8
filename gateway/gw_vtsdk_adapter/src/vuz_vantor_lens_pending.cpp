// CVantorLens operations this build does not carry out yet: they refuse with
// "unsupported" and touch neither the device nor the caller's record.
#include "KepErrorCode.h"
#include "vuz_vantor_lens.h"

int CVantorLens::GetAudioParam(VUZ_PU_AUDIO_INFO&) { return KEP_VUZ_DEV_UN_SUPPORT; }
int CVantorLens::SetAudioParam(const VUZ_PU_AUDIO_INFO&) { return KEP_VUZ_DEV_UN_SUPPORT; }
int CVantorLens::SetVideoMaskParam(const PU_SET_VIDEO_MASK_STRU&, std::list<_AREA_INFO>&) {
    return KEP_VUZ_DEV_UN_SUPPORT;
}
int CVantorLens::SetVideoMaskParamEx(const PU_SET_VIDEO_MASK_STRU&, std::list<_AREA_INFO_EX>&) {
    return KEP_VUZ_DEV_UN_SUPPORT;
}
int CVantorLens::GetVideoMaskParam(PU_GET_VIDEO_MASK_STRU&, std::list<_AREA_INFO>&) { return KEP_VUZ_DEV_UN_SUPPORT; }
int CVantorLens::GetVideoMaskParamEx(PU_GET_VIDEO_MASK_STRU&, std::list<_AREA_INFO_EX>&) {
    return KEP_VUZ_DEV_UN_SUPPORT;
}
int CVantorLens::SetMotionDetectionAlarmParam(const MSG_SET_MOTION_DETECTION_ALARM_REQ&, std::list<_AREA_INFO>&,
                                              std::list<_MOTION_DETECTION_ALARM_GUARD_TIME>&) {
    return KEP_VUZ_DEV_UN_SUPPORT;
}
int CVantorLens::GetMotionDetectionAlarmParam(MSG_GET_MOTION_DETECTION_ALARM_REQ&, std::list<_AREA_INFO>&,
                                              std::list<_MOTION_DETECTION_ALARM_GUARD_TIME>&) {
    return KEP_VUZ_DEV_UN_SUPPORT;
}
int CVantorLens::SetAudioAlarmParam(const MSG_SET_AUDIO_ALARM_INFO&) { return KEP_VUZ_DEV_UN_SUPPORT; }
int CVantorLens::GetAudioAlarmParam(MSG_GET_AUDIO_ALARM_INFO&) { return KEP_VUZ_DEV_UN_SUPPORT; }
int CVantorLens::SetPuGuardState(PU_Guard_State) { return KEP_VUZ_DEV_UN_SUPPORT; }
int CVantorLens::GetPuGuardState(PU_Guard_State&) { return KEP_VUZ_DEV_UN_SUPPORT; }
int CVantorLens::GetOSDParam(PU_OSD_CONF_STRU&) { return KEP_VUZ_DEV_UN_SUPPORT; }
int CVantorLens::SetOSDParam(const PU_OSD_CONF_STRU&) { return KEP_VUZ_DEV_UN_SUPPORT; }
int CVantorLens::VcuSnapShotReqInfo(const PU_SNAP_CONF_REQ&) { return KEP_VUZ_DEV_UN_SUPPORT; }
int CVantorLens::VcuUploadImgCompReq(PU_UPLOAD_IMAGE_COMP_REQ&) { return KEP_VUZ_DEV_UN_SUPPORT; }
int CVantorLens::setDeviceConfigParam(MSG_DEVICE_CONFIG_REQ&) { return KEP_VUZ_DEV_UN_SUPPORT; }
int CVantorLens::getDeviceConfigParam(MSG_DEVICE_CONFIG_GET_RSP&) { return KEP_VUZ_DEV_UN_SUPPORT; }
int CVantorLens::SetPuRecordStream(PU_RECORD_STREAM_STRU) { return KEP_VUZ_DEV_UN_SUPPORT; }
int CVantorLens::SetLayerCode(const PU_RECORD_LAYER_STRU&) { return KEP_VUZ_DEV_UN_SUPPORT; }
int CVantorLens::SetAlarmGuard(bool) { return KEP_VUZ_DEV_UN_SUPPORT; }
int CVantorLens::SetRecordPlan(const PU_RECORD_PLAN_INFO&, PU_RECORD_PLAN_MAP&) { return KEP_VUZ_DEV_UN_SUPPORT; }
int CVantorLens::GetRecordPlan(PU_RECORD_PLAN_INFO&, PU_RECORD_PLAN_MAP&) { return KEP_VUZ_DEV_UN_SUPPORT; }
int CVantorLens::SetSnapShotPlan(std::list<_PU_SNAP_SHOT_PLAN>&) { return KEP_VUZ_DEV_UN_SUPPORT; }
int CVantorLens::GetSnapShotPlan(PU_GET_SNAP_SHOT_PLAN&, std::list<_PU_SNAP_SHOT_PLAN>&) {
    return KEP_VUZ_DEV_UN_SUPPORT;
}
int CVantorLens::StartPuRecord(const PU_RECORD_START_STRU&) { return KEP_VUZ_DEV_UN_SUPPORT; }
int CVantorLens::StopPuRecord() { return KEP_VUZ_DEV_UN_SUPPORT; }
int CVantorLens::GetPuRecordState(PU_RECORD_STATE&) { return KEP_VUZ_DEV_UN_SUPPORT; }
int CVantorLens::GetPuRecordList(GET_PU_RECORD_INFO&, std::list<_GET_PU_RECORD_DATA_LIST>&) {
    return KEP_VUZ_DEV_UN_SUPPORT;
}
int CVantorLens::SetIntelligentParam(RULE_COMMON_PARAM_S&, std::list<RULE_ALARM_PARAM>&, RULE_ALARM_PARAM_S&) {
    return KEP_VUZ_DEV_UN_SUPPORT;
}
int CVantorLens::GetIntelligentParam(RULE_COMMON_PARAM_S&, std::list<RULE_ALARM_PARAM>&) {
    return KEP_VUZ_DEV_UN_SUPPORT;
}
int CVantorLens::setAutoTraceParam(AUTO_TRACE_PARAM_S&) { return KEP_VUZ_DEV_UN_SUPPORT; }
int CVantorLens::SetCameraTamperParam(const PU_HIDE_ALARM_CONF_STRU&, const std::list<_AREA_INFO>&,
                                      const std::list<_PU_Guard_Time>&) {
    return KEP_VUZ_DEV_UN_SUPPORT;
}
int CVantorLens::GetCameraTamperParam(PU_HIDE_ALARM_CONF_STRU&, std::list<_AREA_INFO>&, std::list<_PU_Guard_Time>&) {
    return KEP_VUZ_DEV_UN_SUPPORT;
}
int CVantorLens::SetPuFecParam(const PU_Fec_CONF_INFO&) { return KEP_VUZ_DEV_UN_SUPPORT; }
int CVantorLens::GetPuFecParam(PU_Fec_CONF_INFO&) { return KEP_VUZ_DEV_UN_SUPPORT; }
int CVantorLens::SetVisualAreaInfoReq(const VisualAreaInfo&) { return KEP_VUZ_DEV_UN_SUPPORT; }
KEP_INT32 CVantorLens::HandleSendJsonMessage(const std::string&, const std::string&, std::string&) {
    return KEP_VUZ_DEV_UN_SUPPORT;
}
