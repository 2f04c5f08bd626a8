// CT28181Lens: audio parameters, device configuration and motion detection,
// video stream parameters, encode capabilities and OSD. These MANSCDP
// exchanges are not offered by this adapter yet: each gives
// KEP_VUZ_DEV_UN_SUPPORT and touches no argument.
#include "KepErrorCode.h"
#include "vuz_t28181_lens.h"

int CT28181Lens::GetAudioParam(VUZ_PU_AUDIO_INFO&) { return KEP_VUZ_DEV_UN_SUPPORT; }
int CT28181Lens::SetAudioParam(const VUZ_PU_AUDIO_INFO&) { return KEP_VUZ_DEV_UN_SUPPORT; }
int CT28181Lens::SetMotionDetectionAlarmParam(const MSG_SET_MOTION_DETECTION_ALARM_REQ&, std::list<_AREA_INFO>&,
                                              std::list<_MOTION_DETECTION_ALARM_GUARD_TIME>&) {
    return KEP_VUZ_DEV_UN_SUPPORT;
}
int CT28181Lens::GetMotionDetectionAlarmParam(MSG_GET_MOTION_DETECTION_ALARM_REQ&, std::list<_AREA_INFO>&,
                                              std::list<_MOTION_DETECTION_ALARM_GUARD_TIME>&) {
    return KEP_VUZ_DEV_UN_SUPPORT;
}
int CT28181Lens::GetOSDParam(PU_OSD_CONF_STRU&) { return KEP_VUZ_DEV_UN_SUPPORT; }
int CT28181Lens::SetOSDParam(const PU_OSD_CONF_STRU&) { return KEP_VUZ_DEV_UN_SUPPORT; }
int CT28181Lens::setDeviceConfigParam(MSG_DEVICE_CONFIG_REQ&) { return KEP_VUZ_DEV_UN_SUPPORT; }
int CT28181Lens::getDeviceConfigParam(MSG_DEVICE_CONFIG_GET_RSP&) { return KEP_VUZ_DEV_UN_SUPPORT; }
int CT28181Lens::SetCameraStreamParam(const PU_CAMERA_STREAM_CONFIG&) { return KEP_VUZ_DEV_UN_SUPPORT; }
int CT28181Lens::GetCameraStreamParam(PU_CAMERA_STREAM_CONFIG&) { return KEP_VUZ_DEV_UN_SUPPORT; }
int CT28181Lens::GetVideoEncodeOptions(VIDEO_ENCODE_OPTIONS&) { return KEP_VUZ_DEV_UN_SUPPORT; }
