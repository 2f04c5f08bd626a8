// The scriptable test adapter plug-in: see test_adapter_control.h.
#include <json/json.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <map>
#include <mutex>
#include <set>
#include <new>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "KepErrorCode.h"
#include "StreamParam.h"
#include "test_adapter_control.h"
#include "test_adapter_objects.h"
#include "vuz_adapter_interface.h"

namespace {

// What the tests scripted and what the adapter saw.
class Script {
public:
    static Script& Instance() {
        static Script* script = new Script();
        return *script;
    }

    int Set(const std::string& text) {
        Json::Value root;
        Json::CharReaderBuilder builder;
        std::string errors;
        std::istringstream stream(text);
        if (!Json::parseFromStream(builder, stream, &root, &errors) || !root.isObject()) {
            return 1;
        }
        std::lock_guard<std::mutex> guard(m_mutex);
        m_root = root;
        m_positions.clear();
        m_raised.clear();
        return 0;
    }

    void Reset() {
        std::lock_guard<std::mutex> guard(m_mutex);
        m_root = Json::Value();
        m_positions.clear();
        m_raised.clear();
        m_counts.clear();
        m_status.clear();
        m_fileStamp = 0;
    }

    // Reloads the script file named by the environment when it changed.
    void ReloadFile() {
        const char* path = std::getenv("KEP_TEST_ADAPTER_SCRIPT");
        if (path == nullptr || *path == '\0') {
            return;
        }
        struct stat info;
        if (stat(path, &info) != 0) {
            return;
        }
        const long long stamp = static_cast<long long>(info.st_mtim.tv_sec) * 1000000000LL + info.st_mtim.tv_nsec +
                                static_cast<long long>(info.st_size);
        {
            std::lock_guard<std::mutex> guard(m_mutex);
            if (stamp == m_fileStamp) {
                return;
            }
            m_fileStamp = stamp;
        }
        std::ifstream file(path);
        std::stringstream text;
        text << file.rdbuf();
        Set(text.str());
    }

    // The device's entry (its own or "*"), a copy.
    Json::Value Entry(const std::string& devId) {
        std::lock_guard<std::mutex> guard(m_mutex);
        const Json::Value& devices = m_root["devices"];
        if (devices.isObject() && devices.isMember(devId)) {
            return devices[devId];
        }
        if (devices.isObject() && devices.isMember("*")) {
            return devices["*"];
        }
        return Json::Value(Json::objectValue);
    }

    // The next value of a sequence of the device's entry (the last repeats).
    int Next(const std::string& devId, const char* key, int fallback) {
        const Json::Value entry = Entry(devId);
        const Json::Value& list = entry[key];
        if (!list.isArray() || list.empty()) {
            return list.isInt() ? list.asInt() : fallback;
        }
        std::lock_guard<std::mutex> guard(m_mutex);
        unsigned& position = m_positions[devId + "/" + key];
        const unsigned index = position < list.size() ? position : list.size() - 1;
        ++position;
        return list[index].asInt();
    }

    int Int(const std::string& devId, const char* key, int fallback) {
        const Json::Value entry = Entry(devId);
        return entry[key].isInt() ? entry[key].asInt() : fallback;
    }

    bool Bool(const std::string& devId, const char* key, bool fallback) {
        const Json::Value entry = Entry(devId);
        return entry[key].isBool() ? entry[key].asBool() : fallback;
    }

    // True once per script for a device's heartbeat-raised event.
    bool TakeRaise(const std::string& devId) {
        std::lock_guard<std::mutex> guard(m_mutex);
        return m_raised.insert(devId).second;
    }

    void Count(const std::string& devId, const std::string& op) {
        std::lock_guard<std::mutex> guard(m_mutex);
        ++m_counts[devId][op];
    }

    int Counted(const std::string& devId, const std::string& op) {
        std::lock_guard<std::mutex> guard(m_mutex);
        int total = 0;
        for (const auto& device : m_counts) {
            if (devId == "*" || device.first == devId) {
                auto it = device.second.find(op);
                total += it == device.second.end() ? 0 : it->second;
            }
        }
        return total;
    }

    void SetStatus(const std::string& devId, int status) {
        std::lock_guard<std::mutex> guard(m_mutex);
        m_status[devId] = status;
    }

    int Status(const std::string& devId) {
        std::lock_guard<std::mutex> guard(m_mutex);
        auto it = m_status.find(devId);
        return it == m_status.end() ? -1 : it->second;
    }

    void SetCallback(ADAPTER_COMMON_MESSAGE_CALLBACK* callback) {
        std::lock_guard<std::mutex> guard(m_mutex);
        if (callback != nullptr) m_callback = callback;
    }

    ADAPTER_COMMON_MESSAGE_CALLBACK* Callback() {
        std::lock_guard<std::mutex> guard(m_mutex);
        return m_callback;
    }

    void SetAlarmCallback(ADAPTER_ALARM_CALLBACK* callback) {
        std::lock_guard<std::mutex> guard(m_mutex);
        if (callback != nullptr) m_alarmCallback = callback;
    }

    ADAPTER_ALARM_CALLBACK* AlarmCallback() {
        std::lock_guard<std::mutex> guard(m_mutex);
        return m_alarmCallback;
    }

    std::atomic<int> liveDevices{0};

private:
    Script() : m_fileStamp(0), m_callback(nullptr), m_alarmCallback(nullptr) {}

    std::mutex m_mutex;
    Json::Value m_root;                                          // guarded by m_mutex
    std::map<std::string, unsigned> m_positions;                 // guarded by m_mutex
    std::set<std::string> m_raised;                              // guarded by m_mutex
    std::map<std::string, std::map<std::string, int>> m_counts;  // guarded by m_mutex
    std::map<std::string, int> m_status;                         // guarded by m_mutex
    long long m_fileStamp;                                       // guarded by m_mutex
    ADAPTER_COMMON_MESSAGE_CALLBACK* m_callback;                 // guarded by m_mutex
    ADAPTER_ALARM_CALLBACK* m_alarmCallback;                     // guarded by m_mutex
};

template <size_t N>
void Put(char (&field)[N], const std::string& text) {
    std::memset(field, 0, N);
    std::memcpy(field, text.data(), text.size() < N - 1 ? text.size() : N - 1);
}

int Raise(const std::string& devId, int type, const std::string& subDevId) {
    ADAPTER_COMMON_MESSAGE_CALLBACK* callback = Script::Instance().Callback();
    if (callback == nullptr) {
        return 1;
    }
    ADAPTER_COMMON_MESSAGE message;
    std::memset(&message, 0, sizeof(message));
    message.ExceptionType = static_cast<uint16_t>(type);
    message.ExceptionTime = static_cast<int64_t>(std::time(nullptr));
    Put(message.chDevId, devId);
    Put(message.chSubDevId, subDevId);
    callback(message);
    return 0;
}

int RaiseAlarm(const std::string& devId, const std::string& type, const std::string& inCode, int action) {
    ADAPTER_ALARM_CALLBACK* callback = Script::Instance().AlarmCallback();
    if (callback == nullptr) {
        return 1;
    }
    KEP_ALARM_REPORT report;
    std::memset(&report, 0, sizeof(report));
    Put(report.cAlarmInCode, inCode.empty() ? devId : inCode);
    Put(report.cAlarmType, type);
    Put(report.cAlarmID, "01");
    Put(report.cOccurTime, "20260101000000");
    Put(report.cReportTime, "20260101000000");
    report.bAction = action;
    callback(report);
    return 0;
}

// Sleeps for the entry's delay key, when set.
void Delay(const std::string& devId, const char* key) {
    const int delay = Script::Instance().Int(devId, key, 0);
    if (delay > 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(delay));
    }
}

class ScriptedLens;

// Live channels by code, for the media entry points.
class LensRegistry {
public:
    static LensRegistry& Instance() {
        static LensRegistry* registry = new LensRegistry();
        return *registry;
    }
    std::mutex mutex;
    std::map<std::string, ScriptedLens*> lenses;
};

// Annex B access units (four-byte start codes); a unit ends with its picture's slice.
std::vector<std::string> H264Frames(const std::string& es) {
    std::vector<size_t> starts;
    for (size_t i = 0; i + 3 <= es.size(); ++i) {
        if (es[i] == 0 && es[i + 1] == 0 && es[i + 2] == 1) {
            starts.push_back(i + 3);
            i += 2;
        }
    }
    std::vector<std::string> frames;
    std::string cur;
    for (size_t k = 0; k < starts.size(); ++k) {
        size_t end = k + 1 < starts.size() ? starts[k + 1] - 3 : es.size();
        std::string nal = es.substr(starts[k], end - starts[k]);
        while (!nal.empty() && nal.back() == 0) nal.pop_back();
        if (nal.empty()) continue;
        cur += std::string("\0\0\0\1", 4) + nal;
        const uint8_t type = static_cast<uint8_t>(nal[0]) & 0x1F;
        if (type >= 1 && type <= 5) {
            frames.push_back(cur);
            cur.clear();
        }
    }
    return frames;
}

// A channel of the scripted device. Streams started by the gateway are kept
// per media slot; the tests play H.264 into them (TestAdapterPlayH264), send
// device audio (TestAdapterSendVoice) and read the audio the gateway queued
// (TestAdapterTakeAudio). Script keys of the device: "negotiateResult",
// "streamStartResult", "keyframeResult", "controlResult", "noPorts" (the
// channel redirects: no gateway ports).
class ScriptedLens : public adapter_test::TestLens {
public:
    ScriptedLens(const char* code, short channelNo, CAdapterDevBase& parent, const std::string& devId,
                 bool profileEmpty)
        : TestLens(code, channelNo, parent), m_code(code), m_devId(devId), m_profileEmpty(profileEmpty) {
        std::lock_guard<std::mutex> guard(LensRegistry::Instance().mutex);
        LensRegistry::Instance().lenses[m_code] = this;
    }
    ~ScriptedLens() override {
        std::lock_guard<std::mutex> guard(LensRegistry::Instance().mutex);
        auto it = LensRegistry::Instance().lenses.find(m_code);
        if (it != LensRegistry::Instance().lenses.end() && it->second == this) {
            LensRegistry::Instance().lenses.erase(it);
        }
    }

    int Uninit() override {
        Script::Instance().Count(m_devId, "LensUninit");
        return 0;
    }
    enProfileAbnormalType GetChannelAbnormalFlag() override {
        return m_profileEmpty ? ONVIF_PROFILE_ABNORMAL_EMPTY : ONVIF_PROFILE_ABNORMAL_NORMAL;
    }

    CStreamParam* CreateStreamParam(const std::string& serviceId) override {
        Script::Instance().Count(m_code, "CreateStreamParam");
        return new (std::nothrow) CStreamParam(serviceId);
    }
    int CheckSpecialCase(CStreamParam* param) override {
        if (Script::Instance().Int(m_devId, "noPorts", 0) != 0) {
            param->m_nMediaTransMode = 1;
        }
        return 0;
    }
    int NegotiateStreamParam(CStreamParam* param) override {
        Script::Instance().Count(m_code, "NegotiateStreamParam");
        param->m_nVideoPayLoadType = 96;
        return Script::Instance().Int(m_devId, "negotiateResult", 0);
    }
    int StartStream(void* ctx, SEND_STREAM_FUNC* func, CStreamParam* param, bool multiplexing) override {
        Script::Instance().Count(m_code, multiplexing ? "StartStreamShared" : "StartStream");
        const int result = Script::Instance().Int(m_devId, "streamStartResult", 0);
        if (result != 0 || multiplexing) {
            return result;
        }
        std::lock_guard<std::mutex> guard(m_mediaMutex);
        const bool tcp = param->m_nDstTransProtocol == RTP_OVER_TCP || param->m_nDstTransProtocol == TCP;
        const int slotIndex = static_cast<int>(param->m_nStreamID) + (tcp ? STREAM_TYPE_BUTT : 0);
        CMediaChannel* slot = GetMediaChannel(slotIndex);
        if (slot == nullptr) {
            return KEP_PARA_INVALID;
        }
        if (slot->m_pMediaBufWithRTP == nullptr) {
            slot->m_pMediaBufWithRTP = new (std::nothrow) ACE_Message_Block(1500);
        }
        slot->m_pSendStreamFunc = func;
        Started started;
        started.ctx = ctx;
        started.protocol = static_cast<TRANS_PROTOCOL>(param->m_nDstTransProtocol);
        m_started[slotIndex] = started;
        return 0;
    }
    int StopStream(CStreamParam* param, bool) override {
        Script::Instance().Count(m_code, "StopStream");
        std::lock_guard<std::mutex> guard(m_mediaMutex);
        const bool tcp = param->m_nDstTransProtocol == RTP_OVER_TCP || param->m_nDstTransProtocol == TCP;
        const int slotIndex = static_cast<int>(param->m_nStreamID) + (tcp ? STREAM_TYPE_BUTT : 0);
        m_started.erase(slotIndex);
        CMediaChannel* slot = GetMediaChannel(slotIndex);
        if (slot != nullptr) {
            slot->m_pSendStreamFunc = nullptr;
        }
        return 0;
    }
    int RequestKeyframe(CStreamParam*) override {
        Script::Instance().Count(m_code, "RequestKeyframe");
        return Script::Instance().Int(m_devId, "keyframeResult", 0);
    }
    int PlayBackStreamControl(const STREAM_CONTROL_PARAM_S& control, CStreamParam*) override {
        Script::Instance().Count(m_code, "PlayBackStreamControl");
        std::lock_guard<std::mutex> guard(m_mediaMutex);
        m_lastControl = control;
        return Script::Instance().Int(m_devId, "controlResult", 0);
    }
    int StartVoiceStream(void* ctx, SEND_VOICE_STREAM_FUNC* func, CStreamParam* param) override {
        Script::Instance().Count(m_code, "StartVoiceStream");
        std::lock_guard<std::mutex> guard(m_mediaMutex);
        m_voiceCtx = ctx;
        m_voiceFunc = func;
        m_voiceProtocol = param != nullptr ? static_cast<TRANS_PROTOCOL>(param->m_nDstTransProtocol) : RTP_OVER_UDP;
        return 0;
    }
    int StopVoiceStream(CStreamParam*) override {
        Script::Instance().Count(m_code, "StopVoiceStream");
        std::lock_guard<std::mutex> guard(m_mediaMutex);
        m_voiceCtx = nullptr;
        m_voiceFunc = nullptr;
        return 0;
    }
    void EnqueueAudioData(ACE_Message_Block* block) override {
        if (block == nullptr) return;
        {
            std::lock_guard<std::mutex> guard(m_mediaMutex);
            m_audio.append(block->rd_ptr(), block->length());
            ++m_audioBlocks;
        }
        block->release();
    }

    // Sends the frames to every started slot, one frame per slot in turn;
    // frames sent per slot, or -1 when no stream runs.
    int Play(const std::vector<std::string>& frames, int intervalMs) {
        int sent = 0;
        for (const std::string& frame : frames) {
            {
                std::lock_guard<std::mutex> guard(m_mediaMutex);
                if (m_started.empty()) {
                    return sent == 0 ? -1 : sent;
                }
                for (const auto& entry : m_started) {
                    std::string copy = frame;
                    MEDIA_DATA md;
                    std::memset(&md, 0, sizeof(md));
                    md.pUserInfo = entry.second.ctx;
                    md.nVideoSize = static_cast<uint32_t>(copy.size());
                    md.eVideoFormatType = VIDEO_DEC_H264;
                    md.nTimeTick = 3600;
                    md.eTransProtocol = entry.second.protocol;
                    H264ToRtp(reinterpret_cast<unsigned char*>(&copy[0]), static_cast<int>(copy.size()), md,
                              entry.first, entry.first >= STREAM_TYPE_BUTT, false, 0, 0, false);
                }
            }
            ++sent;
            if (intervalMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(intervalMs));
        }
        return sent;
    }
    int SendVoice(const char* data, int size) {
        std::lock_guard<std::mutex> guard(m_mediaMutex);
        if (m_voiceFunc == nullptr) return 1;
        MEDIA_DATA md;
        std::memset(&md, 0, sizeof(md));
        md.pUserInfo = m_voiceCtx;
        md.pDataBuf = const_cast<char*>(data);
        md.nAudioSize = static_cast<uint16_t>(size);
        md.eTransProtocol = m_voiceProtocol;
        m_voiceFunc(md, STREAM_AUDIO_TALKBACK);
        return 0;
    }
    std::string TakeAudio() {
        std::lock_guard<std::mutex> guard(m_mediaMutex);
        std::string out;
        out.swap(m_audio);
        return out;
    }
    STREAM_CONTROL_PARAM_S LastControl() {
        std::lock_guard<std::mutex> guard(m_mediaMutex);
        return m_lastControl;
    }

private:
    struct Started {
        void* ctx = nullptr;
        TRANS_PROTOCOL protocol = RTP_OVER_UDP;
    };
    std::string m_code;
    std::string m_devId;
    bool m_profileEmpty;
    std::mutex m_mediaMutex;
    std::map<int, Started> m_started;  // by media slot
    void* m_voiceCtx = nullptr;
    SEND_VOICE_STREAM_FUNC* m_voiceFunc = nullptr;
    TRANS_PROTOCOL m_voiceProtocol = RTP_OVER_UDP;
    std::string m_audio;
    int m_audioBlocks = 0;
    STREAM_CONTROL_PARAM_S m_lastControl{};
};

class ScriptedDev : public adapter_test::TestDev {
public:
    explicit ScriptedDev(const MainDeviceInfo& info) : TestDev(info), m_devId(info.szDevID) {
        ++Script::Instance().liveDevices;
    }
    ~ScriptedDev() override { --Script::Instance().liveDevices; }

    int Init() override {
        Script& s = Script::Instance();
        s.ReloadFile();
        s.Count(m_devId, "Init");
        Delay(m_devId, "loginDelayMs");
        const int result = s.Next(m_devId, "login", 0);
        SetLoginStatus(result == 0);
        return result;
    }
    int ResetLogin() override {
        Count("ResetLogin");
        SetLoginStatus(false);
        return Script::Instance().Int(m_devId, "resetLoginResult", 0);
    }
    int SendHeartbeat() override {
        Script& s = Script::Instance();
        s.ReloadFile();
        Count("SendHeartbeat");
        Delay(m_devId, "heartbeatDelayMs");
        const int raise = s.Int(m_devId, "raiseOnHeartbeat", 0);
        const Json::Value alarm = s.Entry(m_devId)["alarmOnHeartbeat"];
        if ((raise != 0 || alarm.isObject()) && s.TakeRaise(m_devId)) {
            if (raise != 0) {
                Raise(m_devId, raise, std::string());
            }
            if (alarm.isObject()) {
                RaiseAlarm(m_devId, alarm.get("type", "").asString(), alarm.get("code", "").asString(),
                           alarm.get("action", 1).asInt());
            }
        }
        return s.Next(m_devId, "heartbeat", 0);
    }
    int GetDeviceAbility(VUZ_DEVICE_ABILITY_INFO& ability) override {
        Script& s = Script::Instance();
        s.ReloadFile();
        Count("GetDeviceAbility");
        Delay(m_devId, "abilityDelayMs");
        const int result = s.Int(m_devId, "abilityResult", 0);
        if (result != 0) {
            return result;
        }
        const Json::Value wanted = s.Entry(m_devId)["ability"];
        Put(ability.DeviceName, wanted.get("name", "test device").asString());
        Put(ability.Fac, wanted.get("fac", "test").asString());
        Put(ability.SerialNumber, wanted.get("serial", "SN-1").asString());
        Put(ability.Type, wanted.get("type", "TEST").asString());
        Put(ability.DevIp, wanted.get("ip", GetIP()).asString());
        Json::Value video = wanted["video"];
        if (!video.isArray()) {
            video = Json::Value(Json::arrayValue);
            Json::Value one(Json::objectValue);
            one["state"] = 1;
            video.append(one);
        }
        ability.VideoInputChannelNum = static_cast<uint16_t>(video.size());
        ability.AudioInputChannelNum = static_cast<uint16_t>(wanted.get("audio", 1).asInt());
        ability.TalkbackInputNum = static_cast<uint16_t>(wanted.get("talkbackIn", 0).asInt());
        ability.TalkbackOutputNum = static_cast<uint16_t>(wanted.get("talkbackOut", 0).asInt());
        ability.SerialPortNum = static_cast<uint16_t>(wanted.get("serialPorts", 0).asInt());
        const Json::Value alarmIn = wanted["alarmIn"];
        const Json::Value alarmOut = wanted["alarmOut"];
        ability.AlarmDINum = static_cast<uint16_t>(alarmIn.isArray() ? alarmIn.size() : 0);
        ability.AlarmDONum = static_cast<uint16_t>(alarmOut.isArray() ? alarmOut.size() : 0);
        for (unsigned i = 0; i < ability.AlarmDINum && i < 16; ++i) {
            Put(ability.stAlarmInChannelInfo[i].aucAlarmCode, alarmIn[i].asString());
        }
        for (unsigned i = 0; i < ability.AlarmDONum && i < 16; ++i) {
            Put(ability.stAlarmOutChannelInfo[i].aucAlarmCode, alarmOut[i].asString());
        }
        VIDEO_CHANNEL_INFO* channels = GetVideoChannelInfo(ability);
        for (unsigned i = 0; channels != nullptr && i < ability.VideoInputChannelNum; ++i) {
            const Json::Value& channel = video[i];
            channels[i].VideoChannelState = static_cast<char>(channel.get("state", 1).asInt());
            Put(channels[i].VideoChannelName, channel.get("name", "").asString());
            Put(channels[i].aucConnectCode, channel.get("connect", "").asString());
            Put(channels[i].deviceIp, channel.get("ip", "").asString());
            Put(channels[i].longitude, channel.get("lon", "").asString());
            Put(channels[i].latitude, channel.get("lat", "").asString());
            channels[i].realChannelID = channel.get("realChannelID", static_cast<Json::UInt64>(i)).asUInt64();
        }
        return 0;
    }
    int GetSubDeviceAbility(LENS_ABILITY_INFO& info) override {
        Count("GetSubDeviceAbility");
        const Json::Value wanted = Script::Instance().Entry(m_devId)["subAbility"];
        if (!wanted.isObject()) {
            return KEP_VUZ_DEV_UN_SUPPORT;
        }
        Put(info.chSubDevID, wanted.get("code", m_devId).asString());
        Put(info.chSubDevName, wanted.get("name", "").asString());
        info.uIsOnline = static_cast<uint8_t>(wanted.get("online", 1).asInt());
        info.uStreamNum = static_cast<uint8_t>(wanted.get("streams", 1).asInt());
        return wanted.get("result", 0).asInt();
    }
    int CreateLens(const char* lensId, const short& channelNo, CAdapterDevBase*& parent,
                   CAdapterLensBase*& lens) override {
        Count("CreateLens");
        const Json::Value video = Script::Instance().Entry(m_devId)["ability"]["video"];
        bool empty = false;
        for (unsigned i = 0; video.isArray() && i < video.size(); ++i) {
            const Json::Value& channel = video[i];
            const int number = static_cast<int>(channel.get("realChannelID", i).asUInt64() & 0xFFFF);
            if (static_cast<short>(number) == channelNo) {
                empty = channel.get("profileEmpty", false).asBool();
            }
        }
        lens =
            parent == nullptr ? nullptr : new (std::nothrow) ScriptedLens(lensId, channelNo, *parent, m_devId, empty);
        return lens == nullptr ? 1 : 0;
    }
    int ClearAdapterInfo() override {
        Count("ClearAdapterInfo");
        return 0;
    }
    int ReBoot(int) override { return Op("ReBoot", "rebootResult"); }
    int SetTimePara(const PU_TIME_CONF_STRU&) override { return Op("SetTimePara"); }
    int GetTimePara(PU_TIME_CONF_STRU&) override { return Op("GetTimePara"); }
    int SetNetPara(const PU_NET_CONF_STRU&) override { return Op("SetNetPara", "setNetResult"); }
    int GetNetPara(PU_NET_CONF_STRU&) override { return Op("GetNetPara"); }
    int Upgrade(UPGRADE_PARAM&) override { return Op("Upgrade"); }
    int GetSerialInfo(PU_SERIAL_CONF_STRU&) override { return Op("GetSerialInfo"); }
    int SetSerialInfo(const PU_SERIAL_CONF_STRU&) override { return Op("SetSerialInfo"); }
    int SetAlarmOutParam(const PU_ALARM_SWITCH_INFO&) override { return Op("SetAlarmOutParam"); }
    int GetAlarmOutParam(PU_ALARM_SWITCH_INFO&) override { return Op("GetAlarmOutParam"); }
    int SetAlarmInParam(const PU_ALARM_SWITCH_INFO&) override { return Op("SetAlarmInParam"); }
    int GetAlarmInParam(PU_ALARM_SWITCH_INFO&) override { return Op("GetAlarmInParam"); }
    int SetAlarmOutState(const PU_ALARM_SWITCH_INFO&) override { return Op("SetAlarmOutState"); }
    int GetPuLogInfo(PU_VUZ_LOG_INFO&, std::list<std::string>&) override { return Op("GetPuLogInfo"); }
    int VcuGetUploadImgRsp(PU_UPLOAD_IMAGE_RSP&) override { return Op("VcuGetUploadImgRsp"); }
    int SetAlarmGuard(bool) override { return Op("SetAlarmGuard"); }
    int SetAlarmLinkagePara(const char*, const std::list<PU_ALARM_LINKAGE_INFO_STRU>&) override {
        return Op("SetAlarmLinkagePara");
    }
    int ModPassWord(const PU_MOD_PASSWORD_STRU&) override { return Op("ModPassWord", "modPasswordResult"); }
    int SetIPCA(const IPCA_RULE&) override { return Op("SetIPCA"); }
    int SendJsonMessage2IPC(char*, const std::string&) override { return Op("SendJsonMessage2IPC"); }
    void UnRegistRenewTimer() override { Count("UnRegistRenewTimer"); }
    void SynDeviceTime() override { Count("SynDeviceTime"); }
    void InitEnableH265() override { Count("InitEnableH265"); }
    int GetCatalogFromPu() override {
        Count("GetCatalogFromPu");
        return 0;
    }
    void handleDevStatusChangedNotify(MainDevStatus status) override {
        Count("StatusNotify");
        Script::Instance().SetStatus(m_devId, static_cast<int>(status));
    }
    bool GetNeedSendDeviceInfo() override { return Script::Instance().Bool(m_devId, "needSendDeviceInfo", false); }
    bool IsGetDevServiceAddr() override { return Script::Instance().Bool(m_devId, "serviceAddr", true); }

private:
    void Count(const char* op) { Script::Instance().Count(m_devId, op); }
    int Op(const char* op, const char* key = "opResult") {
        Count(op);
        Script& s = Script::Instance();
        return s.Int(m_devId, key, s.Int(m_devId, "opResult", 0));
    }

    std::string m_devId;
};

class ScriptedSdk : public CAdapterSdkBase {
public:
    bool Init(const char*) override {
        Script::Instance().ReloadFile();
        return true;
    }
    int CreateDevice(const MainDeviceInfo& info, CAdapterDevBase*& dev) override {
        Script::Instance().ReloadFile();
        dev = new (std::nothrow) ScriptedDev(info);
        return dev == nullptr ? KEP_ALLOC_MEMORY_ERROR : 0;
    }
    void SetCommonMessageCallback(ADAPTER_COMMON_MESSAGE_CALLBACK* func) override {
        Script::Instance().SetCallback(func);
    }
    void SetAlarmMessageCallback(ADAPTER_ALARM_CALLBACK* func) override { Script::Instance().SetAlarmCallback(func); }
};

}  // namespace

extern "C" __attribute__((visibility("default"))) int CreateSDK(CAdapterSdkBase** sdk) {
    static ScriptedSdk* s_sdk = new (std::nothrow) ScriptedSdk();
    if (sdk == nullptr) return KEP_PARA_INVALID;
    if (s_sdk == nullptr) return KEP_ALLOC_MEMORY_ERROR;
    *sdk = s_sdk;
    return 0;
}

extern "C" __attribute__((visibility("default"))) int TestAdapterSetScript(const char* json) {
    return json == nullptr ? 1 : Script::Instance().Set(json);
}

extern "C" __attribute__((visibility("default"))) void TestAdapterReset() { Script::Instance().Reset(); }

extern "C" __attribute__((visibility("default"))) int TestAdapterRaise(const char* devId, int exceptionType,
                                                                       const char* subDevId) {
    return Raise(devId != nullptr ? devId : "", exceptionType, subDevId != nullptr ? subDevId : "");
}

extern "C" __attribute__((visibility("default"))) int TestAdapterCount(const char* devId, const char* op) {
    return Script::Instance().Counted(devId != nullptr ? devId : "*", op != nullptr ? op : "");
}

extern "C" __attribute__((visibility("default"))) int TestAdapterLastStatus(const char* devId) {
    return Script::Instance().Status(devId != nullptr ? devId : "");
}

extern "C" __attribute__((visibility("default"))) int TestAdapterLiveDevices() {
    return Script::Instance().liveDevices.load();
}

extern "C" __attribute__((visibility("default"))) int TestAdapterRaiseAlarm(const char* devId, const char* alarmType,
                                                                            const char* alarmInCode, int action) {
    return RaiseAlarm(devId != nullptr ? devId : "", alarmType != nullptr ? alarmType : "",
                      alarmInCode != nullptr ? alarmInCode : "", action);
}

extern "C" __attribute__((visibility("default"))) int TestAdapterPlayH264(const char* lensId, const char* path,
                                                                          int intervalMs) {
    if (lensId == nullptr || path == nullptr) return -1;
    std::ifstream in(path, std::ios::binary);
    if (!in) return -1;
    std::stringstream content;
    content << in.rdbuf();
    const std::vector<std::string> frames = H264Frames(content.str());
    // The registry lock is held while playing, so the channel stays alive.
    std::lock_guard<std::mutex> guard(LensRegistry::Instance().mutex);
    auto it = LensRegistry::Instance().lenses.find(lensId);
    if (it == LensRegistry::Instance().lenses.end()) return -1;
    return it->second->Play(frames, intervalMs);
}

extern "C" __attribute__((visibility("default"))) int TestAdapterSendVoice(const char* lensId, const char* data,
                                                                           int size) {
    if (lensId == nullptr || data == nullptr || size <= 0) return 1;
    std::lock_guard<std::mutex> guard(LensRegistry::Instance().mutex);
    auto it = LensRegistry::Instance().lenses.find(lensId);
    return it == LensRegistry::Instance().lenses.end() ? 1 : it->second->SendVoice(data, size);
}

extern "C" __attribute__((visibility("default"))) int TestAdapterTakeAudio(const char* lensId, char* out,
                                                                           int capacity) {
    if (lensId == nullptr || out == nullptr || capacity <= 0) return -1;
    std::lock_guard<std::mutex> guard(LensRegistry::Instance().mutex);
    auto it = LensRegistry::Instance().lenses.find(lensId);
    if (it == LensRegistry::Instance().lenses.end()) return -1;
    const std::string audio = it->second->TakeAudio();
    const int n = static_cast<int>(audio.size()) < capacity ? static_cast<int>(audio.size()) : capacity;
    std::memcpy(out, audio.data(), static_cast<size_t>(n));
    return n;
}

extern "C" __attribute__((visibility("default"))) int TestAdapterLastControl(const char* lensId, int* code, int* rate) {
    if (lensId == nullptr || code == nullptr || rate == nullptr) return 1;
    std::lock_guard<std::mutex> guard(LensRegistry::Instance().mutex);
    auto it = LensRegistry::Instance().lenses.find(lensId);
    if (it == LensRegistry::Instance().lenses.end()) return 1;
    const STREAM_CONTROL_PARAM_S control = it->second->LastControl();
    *code = control.eControlCode;
    *rate = control.ePlayRate;
    return 0;
}
