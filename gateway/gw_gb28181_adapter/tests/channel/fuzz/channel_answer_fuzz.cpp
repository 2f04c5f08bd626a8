// Fuzz target: the answers a device sends to a channel's queries and
// controls (preset list, guard position, absolute position in both dialects,
// video and audio parameters, encode options, OSD, basic configuration, Snap and Broadcast answers, GetPicURL query,
// UploadPic notice). The first
// byte picks the absolute-position dialect; the rest is the body.
#include <cstddef>
#include <cstdint>
#include <list>
#include <string>

#include "SipStack/SipStackAgentMsg.h"
#include "VuzConfigMgr.h"
#include "vuz_t28181_broadcast.h"
#include "vuz_t28181_dev.h"
#include "vuz_t28181_lens.h"
#include "vuz_t28181_snapshot_mgr.h"

namespace {

struct Objects {
    uint16_t port = 5060;
    CT28181Dev* dev;
    CT28181Lens* lens;
    Objects()
        : dev(new CT28181Dev("127.0.0.1", port, "", "", "", "34020000001320000001", "MAINDEV001")),
          lens(new CT28181Lens("34020000001310000001", 1, *dev)) {}
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Objects objects;  // kept for the whole run
    if (size == 0) return 0;
    CVuzConfigMgr::Instance()->SetConfValue("SUPPORT_AREA_TYPE", (data[0] & 1) != 0 ? "1" : "2");
    const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);

    std::list<_MSG_PTZ_GET_PRESET_RSP> presets;
    objects.lens->ParseSipPresetListXml(text, presets);
    MSG_PTZ_GET_HOME_POSITION_RSP home{};
    objects.lens->ParseSipHomePositionXml(text, home);
    MSG_PTZ_ABS_POSITION_RSP position{};
    objects.lens->ParseAbsPositionParaSipRespXml(text, position);
    PU_CAMERA_STREAM_CONFIG streams{};
    objects.lens->ParseGetVideoStreamSipRespMsg(text, streams);
    objects.lens->ParseSetCameraSipRespMsg(text);
    VIDEO_ENCODE_OPTIONS options{};
    objects.lens->ParseGetVideoCapaSipRespMsg(text, options);
    PU_OSD_CONF_STRU osd{};
    objects.lens->ParseQueryOsdSipRespMsg(text, osd);
    MSG_DEVICE_CONFIG_REQ configSet{};
    objects.lens->parseDeviceConfigSipRespMsg(text, configSet);
    MSG_DEVICE_CONFIG_GET_RSP configGet{};
    objects.lens->ParseGetDeviceConfigSipRespMsg(text, configGet);
    VUZ_PU_AUDIO_INFO audio{};
    objects.lens->ParseGetAudioParaSipRespMsg(text, audio);
    objects.lens->ParseSetAudioSipRespMsg(text);

    KepVesk::SipStack::SipParsedMessage parsed;
    parsed.body = text;
    parsed.fromUser = "34020000001320000001";
    KepVesk::SipStack::SipStackAgentMsg msg(parsed, KepVesk::SipStack::SIP_STACK_TYPE_MESSAGE, 0, "127.0.0.1", 5060);
    T28181Snapshot snapshot(T28181SnapshotParam("34020000001320000001", "34020000001310000001", "127.0.0.1", 5060));
    snapshot.HandleSnapshotMessageResponse(&msg);
    std::string deviceId, fileId, sn;
    T28181SnapshotMgr::GetInstance()->ParseGetPicURLRequest(&msg, deviceId, fileId, sn);
    T28181SnapshotMgr::GetInstance()->ParseUploadPicCompletedNotify(&msg, deviceId, fileId);
    CT28181Broadcast broadcast(T28181StreamSessionParam("34020000001320000001", "34020000001310000001", "127.0.0.1",
                                                        5060, nullptr, false, false));
    broadcast.HandleBroadcastMessageResponse(&msg);
    return 0;
}
