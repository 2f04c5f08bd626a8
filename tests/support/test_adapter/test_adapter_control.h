// The scriptable test adapter plug-in (libkep_test_adapter.so): an adapter
// that exports CreateSDK like the product adapters and whose device
// behaviour is scripted by the test. Not a product adapter.
//
// Protocol: it serves whatever protocol the plug-in list maps to it; the
// tests map "ONVIF" (1) to the library name "kep_test_adapter".
//
// Script (JSON text, given with TestAdapterSetScript or in the file named by
// the environment variable KEP_TEST_ADAPTER_SCRIPT, reloaded when the file
// changes): {"devices": {"<device code>" or "*": {...}}} with, per device:
//   "login": [codes]         results of successive Init calls (last repeats; default [0])
//   "loginDelayMs": n        Init sleeps this long first (default 0)
//   "heartbeat": [codes]     results of successive SendHeartbeat calls (default [0])
//   "raiseOnHeartbeat": t    the next heartbeat also raises exception type t (once per script)
//   "alarmOnHeartbeat": {"type", "code", "action"}  the next heartbeat also raises this
//                            device alarm through the alarm callback (once per script)
//   "heartbeatDelayMs", "abilityDelayMs": n   SendHeartbeat / GetDeviceAbility sleep first
//   "abilityResult": code    result of GetDeviceAbility (default 0)
//   "ability": {"name", "fac", "serial", "type", "ip", "audio", "talkbackIn",
//               "talkbackOut", "serialPorts", "alarmIn": [codes], "alarmOut": [codes],
//               "video": [{"state", "name", "connect", "realChannelID", "ip",
//                          "lon", "lat", "profileEmpty"}]}   (default: one normal channel)
//   "subAbility": {"result", "online", "streams", "name"}  GetSubDeviceAbility
//   "opResult": code         result of the other device operations (default 0)
//   "rebootResult", "resetLoginResult", "setNetResult", "modPasswordResult": codes
//   "needSendDeviceInfo": bool, "serviceAddr": bool (IsGetDevServiceAddr, default true)
// Channels (counted under the channel code): "CreateStreamParam",
// "NegotiateStreamParam", "StartStream", "StartStreamShared", "StopStream",
// "RequestKeyframe", "PlayBackStreamControl", "StartVoiceStream",
// "StopVoiceStream"; device script keys "negotiateResult",
// "streamStartResult", "keyframeResult", "controlResult", "noPorts".
// Calls are counted per device code and operation name ("Init",
// "SendHeartbeat", "ResetLogin", "ReBoot", "GetDeviceAbility", "CreateLens",
// "LensUninit", "SynDeviceTime", "GetCatalogFromPu", "InitEnableH265",
// "UnRegistRenewTimer", "ClearAdapterInfo", "StatusNotify", "ModPassWord",
// "SetNetPara", "SetIPCA", "Upgrade", "SetTimePara", "SendJsonMessage2IPC", ...).
//
// Thread: every entry point may be called from any thread (one lock inside).
#pragma once

#include <dlfcn.h>

#include <string>

extern "C" {
// Replaces the script and restarts every sequence; 0, or 1 for bad JSON.
int TestAdapterSetScript(const char* json);
// Forgets the script, the counters and the raised events.
void TestAdapterReset();
// Raises an adapter event for a device through the registered callback
// (time of receipt: now); 0, or 1 without a callback.
int TestAdapterRaise(const char* devId, int exceptionType, const char* subDevId);
// Raises a device alarm through the registered alarm callback (alarm-in
// code: the device code when empty); 0, or 1 without a callback.
int TestAdapterRaiseAlarm(const char* devId, const char* alarmType, const char* alarmInCode, int action);
// Calls of an operation for a device (all devices for "*").
int TestAdapterCount(const char* devId, const char* op);
// The last status the gateway told the device's adapter object; -1 none.
int TestAdapterLastStatus(const char* devId);
// Adapter device objects alive.
int TestAdapterLiveDevices();
// Plays an H.264 Annex B file into every stream the gateway started on the
// channel, as the adapter's media thread would (RTP packets to the gateway's
// frame callback), one frame per interval; frames played, -1 when no stream runs.
int TestAdapterPlayH264(const char* lensId, const char* path, int intervalMs);
// Device audio through the gateway's voice callback; 0, 1 without a voice stream.
int TestAdapterSendVoice(const char* lensId, const char* data, int size);
// Takes the audio payload the gateway queued for the device; bytes copied, -1 unknown channel.
int TestAdapterTakeAudio(const char* lensId, char* out, int capacity);
// The last playback control given to the channel; 0, or 1 for an unknown channel.
int TestAdapterLastControl(const char* lensId, int* code, int* rate);
}

namespace kep {
namespace test {

// Opens the plug-in by path and resolves its control entry points.
class TestAdapterLibrary {
public:
    explicit TestAdapterLibrary(const std::string& path) : m_handle(dlopen(path.c_str(), RTLD_NOW | RTLD_GLOBAL)) {
        if (m_handle == nullptr) return;
        Resolve(createSdk, "CreateSDK");
        Resolve(setScript, "TestAdapterSetScript");
        Resolve(reset, "TestAdapterReset");
        Resolve(raise, "TestAdapterRaise");
        Resolve(raiseAlarm, "TestAdapterRaiseAlarm");
        Resolve(count, "TestAdapterCount");
        Resolve(lastStatus, "TestAdapterLastStatus");
        Resolve(liveDevices, "TestAdapterLiveDevices");
        Resolve(playH264, "TestAdapterPlayH264");
        Resolve(sendVoice, "TestAdapterSendVoice");
        Resolve(takeAudio, "TestAdapterTakeAudio");
        Resolve(lastControl, "TestAdapterLastControl");
    }
    // The library stays loaded for the process (adapter objects may outlive the helper).
    bool Ok() const {
        return m_handle != nullptr && createSdk != nullptr && setScript != nullptr && reset != nullptr &&
               raise != nullptr && raiseAlarm != nullptr && count != nullptr && lastStatus != nullptr &&
               liveDevices != nullptr && playH264 != nullptr && sendVoice != nullptr && takeAudio != nullptr &&
               lastControl != nullptr;
    }

    int (*createSdk)(void** sdk) = nullptr;  // CreateSDK(CAdapterSdkBase**)
    int (*setScript)(const char*) = nullptr;
    void (*reset)() = nullptr;
    int (*raise)(const char*, int, const char*) = nullptr;
    int (*raiseAlarm)(const char*, const char*, const char*, int) = nullptr;
    int (*count)(const char*, const char*) = nullptr;
    int (*lastStatus)(const char*) = nullptr;
    int (*liveDevices)() = nullptr;
    int (*playH264)(const char*, const char*, int) = nullptr;
    int (*sendVoice)(const char*, const char*, int) = nullptr;
    int (*takeAudio)(const char*, char*, int) = nullptr;
    int (*lastControl)(const char*, int*, int*) = nullptr;

private:
    template <class F>
    void Resolve(F& function, const char* name) {
        function = reinterpret_cast<F>(dlsym(m_handle, name));
    }
    void* m_handle;
};

}  // namespace test
}  // namespace kep
