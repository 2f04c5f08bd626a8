// A channel whose parent is not a GB/T 28181 device object: every operation
// that needs the device reports a failure (none reports success), and
// nothing is sent.
#include <gtest/gtest.h>

#include <cstring>
#include <list>
#include <memory>

#include "KepErrorCode.h"
#include "StreamParam.h"
#include "test_adapter_objects.h"
#include "vuz_t28181_lens.h"

TEST(LensWithoutGbDevice, OperationsNeedingTheDeviceFail) {
    MainDeviceInfo info;
    std::memset(&info, 0, sizeof(info));
    std::strcpy(info.szIP, "127.0.0.1");
    std::strcpy(info.szDevID, "OTHERDEV");
    adapter_test::TestDev other(info);
    CT28181Lens lens("34020000001310000001", 1, other);

    MSG_PTZ_CTRL_REQ ptz;
    std::memset(&ptz, 0, sizeof(ptz));
    ptz.uiOpCode = 0x1002;
    std::strcpy(ptz.iParam1, "0");
    std::strcpy(ptz.iParam2, "5");
    MSG_PTZ_SET_PRESET_REQ preset;
    std::memset(&preset, 0, sizeof(preset));
    preset.index = 1;
    MSG_PTZ_SET_HOME_POSITION_REQ home;
    std::memset(&home, 0, sizeof(home));
    home.iPresetIndex = 1;
    MSG_PTZ_DEL_CRUISE_TRACK_REQ cruise;
    std::memset(&cruise, 0, sizeof(cruise));
    cruise.nInCruiseIndex = 1;
    std::list<_MSG_PTZ_GET_PRESET_RSP> presets;
    std::unique_ptr<CStreamParam> stream(lens.CreateStreamParam("svc"));
    stream->m_nRecvStreamMode = 2;
    MSG_SET_MOTION_DETECTION_ALARM_REQ motion;
    std::memset(&motion, 0, sizeof(motion));
    std::list<_AREA_INFO> areas;
    std::list<_MOTION_DETECTION_ALARM_GUARD_TIME> times;
    PU_SNAP_CONF_REQ snap;
    std::memset(&snap, 0, sizeof(snap));

    struct Case {
        const char* name;
        int result;
        int expected;
    };
    const Case cases[] = {
        {"PTZ move", lens.PtzControlReq(ptz), KEP_FAIL},
        {"set preset", lens.SetPresetParam(preset), KEP_FAIL},
        {"set guard position", lens.SetGuardPositionParam(home), KEP_FAIL},
        {"delete cruise track", lens.DelCruiseTrackReq(cruise), KEP_FAIL},
        {"preset list", lens.GetPresetParam(presets), KEP_FAIL},
        {"stream", lens.NegotiateStreamParam(stream.get()), KEP_NULL_POINTER},
        {"key frame", lens.RequestKeyframe(stream.get()), KEP_FAIL},
        {"motion detection", lens.SetMotionDetectionAlarmParam(motion, areas, times), KEP_NULL_POINTER},
        {"snapshot", lens.VcuSnapShotReqInfo(snap), KEP_FAIL},
    };
    for (const Case& c : cases) EXPECT_EQ(c.expected, c.result) << c.name;
    EXPECT_EQ(nullptr, stream->m_pUserData);
}
