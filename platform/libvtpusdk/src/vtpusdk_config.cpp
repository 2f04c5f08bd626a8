// The KEP_PU_* configuration and control calls: each one record exchange
// (op "cfg", see PROTOCOL.md), plus SDK-received real play and talk-back.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include <openssl/crypto.h>

#include "KepBaseUtil.h"
#include "VtFrame.h"
#include "VtSdkInternal.h"
#include "vtpusdk.h"

static_assert(sizeof(PU_REAL_PLAY_INFO) == 172, "PU_REAL_PLAY_INFO");
static_assert(sizeof(PU_VOICE_INFO) == 60, "PU_VOICE_INFO");
static_assert(sizeof(PU_VIDEO_ATTRIBUTE) == 84, "PU_VIDEO_ATTRIBUTE");
static_assert(sizeof(PU_VIDEO_STREAM_INFO_V2) == 484, "PU_VIDEO_STREAM_INFO_V2");
static_assert(sizeof(PU_DYNAMIC_STREAM_INFO) == 60, "PU_DYNAMIC_STREAM_INFO");
static_assert(sizeof(PU_VIDEO_DISPLAY_INFO) == 80, "PU_VIDEO_DISPLAY_INFO");
static_assert(sizeof(PU_MASTER_SLAVER_CHANNEL_INFO) == 768, "PU_MASTER_SLAVER_CHANNEL_INFO");
static_assert(sizeof(PU_MASTER_SLAVE_GROUP_PARA) == 44, "PU_MASTER_SLAVE_GROUP_PARA");
static_assert(sizeof(PU_MASTER_SLAVE_PER_GROUP_PARA) == 80, "PU_MASTER_SLAVE_PER_GROUP_PARA");
static_assert(sizeof(PU_VLPR_PARA) == 112, "PU_VLPR_PARA");
static_assert(sizeof(PU_ITS_DT_LINE_PARAM) == 2229, "PU_ITS_DT_LINE_PARAM");
static_assert(sizeof(PU_FACE_DETC_DL_ALARM_PARA) == 8244, "PU_FACE_DETC_DL_ALARM_PARA");
static_assert(sizeof(PU_FACE_DETC_ALARM_PARA) == 4420, "PU_FACE_DETC_ALARM_PARA");
static_assert(sizeof(PU_VHD_PARA) == 128, "PU_VHD_PARA");
static_assert(sizeof(PU_HOTMAP_PARA) == 1656, "PU_HOTMAP_PARA");
static_assert(sizeof(PU_CAM_GEOG_POSITION) == 100, "PU_CAM_GEOG_POSITION");
static_assert(sizeof(PU_NTP_PARA) == 300, "PU_NTP_PARA");
static_assert(sizeof(PU_SYSTEM_TIME) == 68, "PU_SYSTEM_TIME");
static_assert(sizeof(PU_DEVICE_ETHERNET_PARA) == 116, "PU_DEVICE_ETHERNET_PARA");
static_assert(sizeof(PU_LOG_REQ_PARA) == 88, "PU_LOG_REQ_PARA");
static_assert(sizeof(PU_LOG_INFO) == 25656, "PU_LOG_INFO");
static_assert(sizeof(PU_PTZ_CONTROL_PARA) == 32, "PU_PTZ_CONTROL_PARA");
static_assert(sizeof(PU_PTZ_CURRENT_LOCATION) == 96, "PU_PTZ_CURRENT_LOCATION");
static_assert(sizeof(PU_PTZ_PARA) == 36, "PU_PTZ_PARA");
static_assert(sizeof(PU_PTZ_PRESET_PARA_EX) == 88, "PU_PTZ_PRESET_PARA_EX");
static_assert(sizeof(PU_PTZ_PRESET_LIST_PARA_EX) == 824, "PU_PTZ_PRESET_LIST_PARA_EX");
static_assert(sizeof(GUARD_POSITION_PARA) == 60, "GUARD_POSITION_PARA");
static_assert(sizeof(PU_PTZ_CRUISE_TRACK_PARA) == 836, "PU_PTZ_CRUISE_TRACK_PARA");
static_assert(sizeof(PU_IPCA_RULES) == 140, "PU_IPCA_RULES");

namespace {

using vtproto::VtFrame;
using vtsdk::VtSession;

const size_t kMaxConfigFile = 16384;

enum class Act { Get, Set, Do };

const char* ActName(Act a) { return a == Act::Get ? "get" : a == Act::Set ? "set" : "do"; }

std::string Hex(const void* data, size_t size) {
    std::string hex(size * 2, '0');
    if (size != 0) KEP_BinaryToHexes(static_cast<const unsigned char*>(data), static_cast<int>(size), &hex[0]);
    return hex;
}

// One record exchange. The record goes out whole; for Get and Do the device's
// record of the same size comes back into it. keyed: the record's first 8
// bytes are its channel id.
BOOL RecordCall(ULONG handle, const char* kind, Act act, void* record, size_t size, bool keyed,
                std::map<std::string, std::string> extra = {}) {
    if (record == nullptr) return vtsdk::SetFail(PU_ERROR_CODE_PARAM);
    std::shared_ptr<VtSession> session = vtsdk::FindLoggedIn(handle);
    if (!session) return vtsdk::SetFail(PU_ERROR_CODE_INVALID_HANDLE);
    uint64_t channel = 0;
    if (keyed) memcpy(&channel, record, sizeof(channel));
    extra["kind"] = kind;
    extra["action"] = ActName(act);
    extra["channel"] = std::to_string(channel);
    extra["record"] = Hex(record, size);
    VtFrame answer;
    ULONG rc = session->Request("cfg", extra, answer);
    if (rc != 0) return vtsdk::SetFail(rc);
    if (act != Act::Set) {
        std::string hex = answer.Get("record");
        if (hex.size() != size * 2) return vtsdk::SetFail(PU_ERROR_CODE_PROTOCOL);
        std::string raw(size, '\0');
        if (size != 0 &&
            KEP_HexesToBinary(hex.data(), static_cast<int>(hex.size()), reinterpret_cast<unsigned char*>(&raw[0])) != 0)
            return vtsdk::SetFail(PU_ERROR_CODE_PROTOCOL);
        memcpy(record, raw.data(), size);
    }
    vtsdk::SetLastError(0);
    return 1;
}

template <class T>
BOOL Get(ULONG h, const char* kind, T* rec, bool keyed = true) {
    return RecordCall(h, kind, Act::Get, rec, sizeof(T), keyed);
}
template <class T>
BOOL Set(ULONG h, const char* kind, T* rec, bool keyed = true) {
    return RecordCall(h, kind, Act::Set, rec, sizeof(T), keyed);
}
template <class T>
BOOL Do(ULONG h, const char* kind, T* rec, bool keyed = true) {
    return RecordCall(h, kind, Act::Do, rec, sizeof(T), keyed);
}

// A plain request whose only answer is err.
BOOL Plain(ULONG handle, const std::string& op, const std::map<std::string, std::string>& fields) {
    std::shared_ptr<VtSession> session = vtsdk::FindLoggedIn(handle);
    if (!session) return vtsdk::SetFail(PU_ERROR_CODE_INVALID_HANDLE);
    VtFrame answer;
    ULONG rc = session->Request(op, fields, answer);
    if (rc != 0) return vtsdk::SetFail(rc);
    vtsdk::SetLastError(0);
    return 1;
}

std::string Text(const CHAR* s, size_t max) { return s == nullptr ? std::string() : std::string(s, strnlen(s, max)); }

// Real play received by the SDK: a UDP socket the device pushes to and the
// thread that hands each datagram to the caller.
struct RealPlay {
    ULONG login = 0;
    ULONG session = 0;
    int fd = -1;
    std::atomic<bool> stop{false};
    std::thread reader;
    pfRealDataCallBack callback = nullptr;
    void* user = nullptr;
};

std::mutex g_realMutex;
std::map<ULONG, std::shared_ptr<RealPlay>> g_realPlays;  // guarded by g_realMutex
std::atomic<ULONG> g_nextRealHandle{1};

void ReadRealPlay(RealPlay* rp) {
    std::unique_ptr<char[]> buf(new char[65536]);
    while (!rp->stop.load()) {
        struct pollfd p = {rp->fd, POLLIN, 0};
        int rc = poll(&p, 1, 100);
        if (rc <= 0) continue;
        ssize_t n = recv(rp->fd, buf.get(), 65536, 0);
        if (n > 0 && rp->callback != nullptr) rp->callback(buf.get(), static_cast<LONG>(n), rp->user);
    }
}

void EndRealPlay(const std::shared_ptr<RealPlay>& rp) {
    rp->stop = true;
    if (rp->reader.joinable()) rp->reader.join();
    if (rp->fd >= 0) close(rp->fd);
    rp->fd = -1;
}

std::mutex g_talkMutex;
std::map<ULONG, ULONG> g_talks;  // talk handle -> login handle; guarded by g_talkMutex
std::atomic<ULONG> g_nextTalk{1};

}  // namespace

extern "C" {

ULONG KEP_PU_RealPlay(ULONG ulHandle, PU_REAL_PLAY_INFO* pstRealPlay, pfRealDataCallBack pfCallBack, void* pUsrData) {
    if (pstRealPlay == nullptr || pfCallBack == nullptr) return vtsdk::SetFail(PU_ERROR_CODE_PARAM);
    std::shared_ptr<VtSession> session = vtsdk::FindLoggedIn(ulHandle);
    if (!session) return vtsdk::SetFail(PU_ERROR_CODE_INVALID_HANDLE);
    std::string ip = Text(pstRealPlay->szLocalIp, sizeof(pstRealPlay->szLocalIp));
    if (ip.empty()) ip = vtsdk::LocalIp();
    if (ip.empty()) ip = "127.0.0.1";
    auto rp = std::make_shared<RealPlay>();
    rp->login = ulHandle;
    rp->callback = pfCallBack;
    rp->user = pUsrData;
    rp->fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    struct sockaddr_in addr;
    memset(&addr, 0, sizeof(addr));
    addr.sin_family = AF_INET;
    socklen_t len = sizeof(addr);
    if (rp->fd < 0 || inet_pton(AF_INET, ip.c_str(), &addr.sin_addr) != 1 ||
        bind(rp->fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0 ||
        getsockname(rp->fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
        EndRealPlay(rp);
        return vtsdk::SetFail(PU_ERROR_CODE_PARAM);
    }
    PU_MEDIA_PLAY_INFO_V2 req;
    memset(&req, 0, sizeof(req));
    req.ulChannelId = pstRealPlay->ulChannelId;
    req.enStreamType = pstRealPlay->enStreamType;
    req.enProtocolType = PU_PROTOCOL_TYPE_UDP;
    req.enVideoType = PU_VIDEO_TYPE_MUX;
    snprintf(req.szLocalIp, sizeof(req.szLocalIp), "%s", ip.c_str());
    req.stLocalPortInfo.ulVideoRtpPort = ntohs(addr.sin_port);
    PU_MEDIA_PLAY_RSP rsp;
    if (KEP_PU_MediaPlay_V2(ulHandle, &req, &rsp) == 0) {
        ULONG e = KEP_PU_GetLastError();
        EndRealPlay(rp);
        return vtsdk::SetFail(e);
    }
    rp->session = rsp.ulSessionId;
    rp->reader = std::thread(ReadRealPlay, rp.get());
    if (KEP_PU_MeidaPlayAck(ulHandle, rsp.ulSessionId, PU_ENC_H264, 0, 0) == 0) {
        ULONG e = KEP_PU_GetLastError();
        EndRealPlay(rp);
        return vtsdk::SetFail(e);
    }
    ULONG id = g_nextRealHandle.fetch_add(1);
    std::lock_guard<std::mutex> lock(g_realMutex);
    g_realPlays[id] = rp;
    vtsdk::SetLastError(0);
    return id;
}

BOOL KEP_PU_StopRealPlay(ULONG ulHandle, ULONG ulRealHandle) {
    std::shared_ptr<RealPlay> rp;
    {
        std::lock_guard<std::mutex> lock(g_realMutex);
        auto it = g_realPlays.find(ulRealHandle);
        if (it == g_realPlays.end() || it->second->login != ulHandle)
            return vtsdk::SetFail(PU_ERROR_CODE_INVALID_HANDLE);
        rp = it->second;
        g_realPlays.erase(it);
    }
    EndRealPlay(rp);
    KEP_PU_MeidaStop(ulHandle, rp->session);  // the device may be gone already
    vtsdk::SetLastError(0);
    return 1;
}

ULONG KEP_PU_StartVoiceTB(ULONG ulHandle, PU_VOICE_INFO* pstVoice) {
    if (pstVoice == nullptr) return vtsdk::SetFail(PU_ERROR_CODE_PARAM);
    if (Plain(ulHandle, "talk_start", {{"channel", std::to_string(pstVoice->ulChannelId)}}) == 0) return 0;
    ULONG id = g_nextTalk.fetch_add(1);
    std::lock_guard<std::mutex> lock(g_talkMutex);
    g_talks[id] = ulHandle;
    return id;
}

BOOL KEP_PU_StopVoiceTB(ULONG ulHandle, ULONG ulTalkHandle) {
    {
        std::lock_guard<std::mutex> lock(g_talkMutex);
        auto it = g_talks.find(ulTalkHandle);
        if (it == g_talks.end() || it->second != ulHandle) return vtsdk::SetFail(PU_ERROR_CODE_INVALID_HANDLE);
        g_talks.erase(it);
    }
    return Plain(ulHandle, "talk_stop", {});
}

BOOL KEP_PU_GetAudioStreamInfo(ULONG h, PU_AUDIO_INFO* p) { return Get(h, "audio", p); }
BOOL KEP_PU_SetAudioStreamInfo(ULONG h, PU_AUDIO_INFO* p) { return Set(h, "audio", p); }
BOOL KEP_PU_GetVideoStreamInfoV2(ULONG h, PU_VIDEO_STREAM_INFO_V2* p) { return Get(h, "video_stream", p); }
BOOL KEP_PU_SetVideoStreamInfoV2(ULONG h, PU_VIDEO_STREAM_INFO_V2* p) { return Set(h, "video_stream", p); }
BOOL KEP_PU_GetDynamicStreamInfo(ULONG h, PU_DYNAMIC_STREAM_INFO* p) { return Get(h, "dynamic_stream", p); }
BOOL KEP_PU_SetDynamicStreamInfo(ULONG h, PU_DYNAMIC_STREAM_INFO* p) { return Set(h, "dynamic_stream", p); }
BOOL KEP_PU_GetVideoDisplayInfo(ULONG h, PU_VIDEO_DISPLAY_INFO* p) { return Get(h, "video_display", p); }
BOOL KEP_PU_SetVideoDisplayInfo(ULONG h, PU_VIDEO_DISPLAY_INFO* p) { return Set(h, "video_display", p); }

BOOL KEP_PU_GetWDR(ULONG h, ULONG ch, int32_t* penMode, int32_t* penAutoType, ULONG* pulLevel) {
    if (penMode == nullptr || penAutoType == nullptr || pulLevel == nullptr) return vtsdk::SetFail(PU_ERROR_CODE_PARAM);
    PU_WDR_PARA r;
    memset(&r, 0, sizeof(r));
    r.ulChannelId = ch;
    if (Get(h, "wdr", &r) == 0) return 0;
    *penMode = r.enWdrMode;
    *penAutoType = r.enAutoType;
    *pulLevel = r.ulLevel;
    return 1;
}
BOOL KEP_PU_SetWDR(ULONG h, ULONG ch, int32_t enMode, int32_t enAutoType, ULONG ulLevel) {
    PU_WDR_PARA r;
    memset(&r, 0, sizeof(r));
    r.ulChannelId = ch;
    r.enWdrMode = enMode;
    r.enAutoType = enAutoType;
    r.ulLevel = ulLevel;
    return Set(h, "wdr", &r);
}
BOOL KEP_PU_GetWhiteBalanceMode(ULONG h, ULONG ch, int32_t* penMode, ULONG* pulRed, ULONG* pulBlue) {
    if (penMode == nullptr || pulRed == nullptr || pulBlue == nullptr) return vtsdk::SetFail(PU_ERROR_CODE_PARAM);
    PU_WHITE_BALANCE_PARA r;
    memset(&r, 0, sizeof(r));
    r.ulChannelId = ch;
    if (Get(h, "white_balance", &r) == 0) return 0;
    *penMode = r.enMode;
    *pulRed = r.ulRedOffset;
    *pulBlue = r.ulBlueOffset;
    return 1;
}
BOOL KEP_PU_SetWhiteBalanceMode(ULONG h, ULONG ch, int32_t enMode, ULONG ulRed, ULONG ulBlue) {
    PU_WHITE_BALANCE_PARA r;
    memset(&r, 0, sizeof(r));
    r.ulChannelId = ch;
    r.enMode = enMode;
    r.ulRedOffset = ulRed;
    r.ulBlueOffset = ulBlue;
    return Set(h, "white_balance", &r);
}
BOOL KEP_PU_GetAEResponseTime(ULONG h, ULONG ch, ULONG* pulValue) {
    if (pulValue == nullptr) return vtsdk::SetFail(PU_ERROR_CODE_PARAM);
    PU_EXPOSURE_PARA r;
    memset(&r, 0, sizeof(r));
    r.ulChannelId = ch;
    if (Get(h, "exposure", &r) == 0) return 0;
    *pulValue = r.ulAEResponseTime;
    return 1;
}
BOOL KEP_PU_GetExposureCompensation(ULONG h, ULONG ch, ULONG* pulValue) {
    if (pulValue == nullptr) return vtsdk::SetFail(PU_ERROR_CODE_PARAM);
    PU_EXPOSURE_PARA r;
    memset(&r, 0, sizeof(r));
    r.ulChannelId = ch;
    if (Get(h, "exposure", &r) == 0) return 0;
    *pulValue = r.ulExposureCompensation;
    return 1;
}

BOOL KEP_PU_GetMasterSlaveChannelInfo(ULONG h, PU_MASTER_SLAVER_CHANNEL_INFO* p) {
    return Get(h, "ms_channels", p, false);
}
BOOL KEP_PU_GetMasterSlaveGroupPara(ULONG h, PU_MASTER_SLAVE_GROUP_PARA* p) {
    if (p == nullptr || p->stGroupPara == nullptr || p->iMasterSlaveGroupNum < 1)
        return vtsdk::SetFail(PU_ERROR_CODE_PARAM);
    PU_MASTER_SLAVE_PER_GROUP_PARA first;
    memcpy(&first, p->stGroupPara, sizeof(first));
    if (Get(h, "ms_group", &first, false) == 0) return 0;
    memcpy(p->stGroupPara, &first, sizeof(first));
    return 1;
}
BOOL KEP_PU_GetMasterSlaveTrackPara(ULONG h, PU_MASTER_SLAVE_TRACK_PARA* p) { return Get(h, "ms_track", p); }
BOOL KEP_PU_GetMasterSlaveLocateConfig(ULONG h, PU_MASTER_SLAVE_LOCATE_CONFIG* p) { return Get(h, "ms_locate", p); }
BOOL KEP_PU_GetVLPRPara(ULONG h, PU_VLPR_PARA* p) { return Get(h, "vlpr", p); }
BOOL KEP_PU_GetITSDtLineParam(ULONG h, PU_ITS_DT_LINE_PARAM* p) { return Get(h, "its_line", p); }
BOOL KEP_PU_GetFaceDetectPara(ULONG h, PU_FACE_DETC_ALARM_PARA* p) { return Get(h, "face_detect", p); }
BOOL KEP_PU_GetVHDPara(ULONG h, PU_VHD_PARA* p) { return Get(h, "vhd", p); }
BOOL KEP_PU_GetHotMapPara(ULONG h, PU_HOTMAP_PARA* p) { return Get(h, "hot_map", p); }
BOOL KEP_PU_GetCamGeogPostion(ULONG h, PU_CAM_GEOG_POSITION* p) { return Get(h, "geog", p); }
BOOL KEP_PU_SetCamGeogPostion(ULONG h, PU_CAM_GEOG_POSITION* p) { return Set(h, "geog", p); }
BOOL KEP_PU_GetInstallHeight(ULONG h, PU_CAM_INSTALL_HEIGHT* p) { return Get(h, "install_height", p); }
BOOL KEP_PU_SetInstallHeight(ULONG h, PU_CAM_INSTALL_HEIGHT* p) { return Set(h, "install_height", p); }

static BOOL AlarmPara(ULONG h, int32_t type, void* rec, Act act) {
    switch (type) {
        case PU_ALARM_TYPE_FD_DL:
            return RecordCall(h, "alarm_119", act, rec, sizeof(PU_FACE_DETC_DL_ALARM_PARA), true);
        case PU_ALARM_TYPE_MOVE_DECTION:
            return RecordCall(h, "alarm_4", act, rec, sizeof(PU_MOTION_DETECTION_PARA), true);
        case PU_ALARM_TYPE_SHIELD:
            return RecordCall(h, "alarm_6", act, rec, sizeof(PU_HIDE_ALARM_PARA), true);
        case PU_ALARM_TYPE_AUTOTRACKING:
            return RecordCall(h, "alarm_108", act, rec, sizeof(PU_VW_ITGT_AUTOTRACKING_PARAM), true);
        case PU_ALARM_TYPE_DI:
            return RecordCall(h, "alarm_1", act, rec, sizeof(PU_INPUT_ALARM_PARA), true);
        case PU_ALARM_TYPE_AUDIO_EXCEPTION_PARA:
            return RecordCall(h, "alarm_32", act, rec, sizeof(PU_AUDIO_DECT_ALARM_PARA), true);
        default:
            return vtsdk::SetFail(PU_ERROR_CODE_PARAM);
    }
}
BOOL KEP_PU_GetAlarmPara(ULONG h, int32_t t, void* rec) { return AlarmPara(h, t, rec, Act::Get); }
BOOL KEP_PU_SetAlarmPara(ULONG h, int32_t t, void* rec) { return AlarmPara(h, t, rec, Act::Set); }
BOOL KEP_PU_GetPrivacyMask(ULONG h, PU_PRIVACY_MASK_ARRAY* p) { return Get(h, "mask", p); }
BOOL KEP_PU_SetPrivacyMask(ULONG h, PU_PRIVACY_MASK_ARRAY* p) { return Set(h, "mask", p); }
BOOL KEP_PU_GetPrivacyMaskArea(ULONG h, PU_PRIVACY_MASK_AREA_ARRAY* p) { return Get(h, "mask_area", p); }
BOOL KEP_PU_SetPrivacyMaskArea(ULONG h, PU_PRIVACY_MASK_AREA_ARRAY* p) { return Set(h, "mask_area", p); }

BOOL KEP_PU_GetDIOPara(ULONG h, PU_DIO_PARA* p) { return Get(h, "dio", p, false); }
BOOL KEP_PU_SetDIOPara(ULONG h, PU_DIO_PARA* p) { return Set(h, "dio", p, false); }
BOOL KEP_PU_SetDOState(ULONG h, ULONG ulOutputId, LONG lState) {
    PU_DO_STATE_PARA r{ulOutputId, lState};
    return Set(h, "do_state", &r, false);
}
BOOL KEP_PU_GetDOState(ULONG h, ULONG ulOutputId, LONG* plState) {
    if (plState == nullptr) return vtsdk::SetFail(PU_ERROR_CODE_PARAM);
    PU_DO_STATE_PARA r{ulOutputId, 0};
    if (RecordCall(h, "do_state", Act::Get, &r, sizeof(r), false, {{"output", std::to_string(ulOutputId)}}) == 0)
        return 0;
    *plState = r.lState;
    return 1;
}
BOOL KEP_PU_GetSerialPortInfo(ULONG h, PU_SERIAL_PORT_PARA* p) { return Get(h, "serial", p); }
BOOL KEP_PU_SetSerialPortInfo(ULONG h, PU_SERIAL_PORT_PARA* p) { return Set(h, "serial", p); }
BOOL KEP_PU_SetMasterSlaveTrackPara(ULONG h, PU_MASTER_SLAVE_TRACK_PARA* p) { return Set(h, "ms_track", p); }
BOOL KEP_PU_SetMasterSlaveLocateConfig(ULONG h, PU_MASTER_SLAVE_LOCATE_CONFIG* p) { return Set(h, "ms_locate", p); }
BOOL KEP_PU_MasterSlaveManualTrack(ULONG h, PU_MASTER_SLAVE_MANUAL_TRACK_PARA* p) {
    return Do(h, "ms_manual_track", p);
}
BOOL KEP_PU_StartMasterSlaveLocate(ULONG h, PU_MASTER_SLAVE_LOCATE_PARA* p) { return Do(h, "ms_manual_locate", p); }

BOOL KEP_PU_GetSDCardRecordPlan(ULONG h, PU_LOCAL_RECORD_PLAN* p) {
    if (p == nullptr) return vtsdk::SetFail(PU_ERROR_CODE_PARAM);
    // The channel is the plan's second field.
    PU_LOCAL_RECORD_PLAN copy = *p;
    if (RecordCall(h, "record_plan", Act::Get, &copy, sizeof(copy), false,
                   {{"plan_channel", std::to_string(p->ulChannelID)}}) == 0)
        return 0;
    *p = copy;
    return 1;
}
BOOL KEP_PU_SetSDCardRecordPlan(ULONG h, PU_LOCAL_RECORD_PLAN plan) {
    return RecordCall(h, "record_plan", Act::Set, &plan, sizeof(plan), false,
                      {{"plan_channel", std::to_string(plan.ulChannelID)}});
}
BOOL KEP_PU_SetStreamFunctionPara(ULONG h, ULONG ch, ULONG stream, ULONG recordStream) {
    PU_STREAM_SWITCH_PARA r{ch, stream, recordStream};
    return Set(h, "record_stream", &r);
}
static BOOL RecordSearch(ULONG h, const char* kind, PU_RECORD_INQUIRE* q, PU_RECORD_LIST* l) {
    if (q == nullptr || l == nullptr) return vtsdk::SetFail(PU_ERROR_CODE_PARAM);
    PU_RECORD_SEARCH_PARA r;
    memset(&r, 0, sizeof(r));
    r.stInquire = *q;
    if (Do(h, kind, &r) == 0) return 0;
    *l = r.stList;
    return 1;
}
BOOL KEP_PU_GetRecordInfoListByUTC(ULONG h, PU_RECORD_INQUIRE* q, PU_RECORD_LIST* l) {
    return RecordSearch(h, "record_search_utc", q, l);
}
BOOL KEP_PU_GetRecordInfoList(ULONG h, PU_RECORD_INQUIRE* q, PU_RECORD_LIST* l) {
    return RecordSearch(h, "record_search_local", q, l);
}
BOOL KEP_PU_SetStreamLayerCodeMode(ULONG h, ULONG ch, ULONG stream, ULONG enable) {
    PU_STREAM_SWITCH_PARA r{ch, stream, enable};
    return Do(h, "layer_code", &r);
}
BOOL KEP_PU_GetOsdText(ULONG h, PU_OSD_STRING_ARRAY* p) { return Get(h, "osd", p); }
BOOL KEP_PU_SetOsdText(ULONG h, PU_OSD_STRING_ARRAY* p) { return Set(h, "osd", p); }
BOOL KEP_PU_StartSnapShot(ULONG h, ULONG ch, ULONG count, ULONG intervalMs, int32_t type) {
    PU_SNAPSHOT_PARA r{ch, count, intervalMs, type};
    return Do(h, "snapshot", &r);
}
BOOL KEP_PU_ResponseUploadImageCompleteNotify(ULONG h, ULONG session, ULONG result) {
    PU_UPLOAD_URL_PARA r;
    memset(&r, 0, sizeof(r));
    r.ulSessionId = session;
    r.ulResult = result;
    return Do(h, "upload_complete", &r, false);
}
BOOL KEP_PU_SetFECPara(ULONG h, PU_FEC_PARA* p) { return Set(h, "fec", p); }
BOOL KEP_PU_GetFECPara(ULONG h, PU_FEC_PARA* p) { return Get(h, "fec", p); }
BOOL KEP_PU_SetSECPara(ULONG h, PU_SEC_PARA p) { return Set(h, "sec", &p); }
BOOL KEP_PU_GetSECPara(ULONG h, PU_SEC_PARA* p) { return Get(h, "sec", p); }
BOOL KEP_PU_GetCurrentLensInfo(ULONG h, PU_LENS_INFO* p) { return Get(h, "lens_info", p); }
BOOL KEP_PU_GetCMOSSize(ULONG h, PU_CMOS_SIZE_PARA* p) { return Get(h, "cmos", p); }

BOOL KEP_PU_GetIgtPara(ULONG h, PU_IGT_ALARM_PARA* p) { return Get(h, "igt", p); }
BOOL KEP_PU_SetIgtPara(ULONG h, PU_IGT_ALARM_PARA* p) { return Set(h, "igt", p); }
BOOL KEP_PU_IgtTripwireLineItem(ULONG h, PU_IGT_TW_LINE_ITEM* p) { return Do(h, "igt_line", p); }
BOOL KEP_PU_GetIgtTripwireAlarmPara(ULONG h, PU_TW_ALARM_PARA* p) { return Get(h, "igt_tripwire", p); }
BOOL KEP_PU_SetIgtTripwireAlarmPara(ULONG h, PU_TW_ALARM_PARA* p) { return Set(h, "igt_tripwire", p); }
BOOL KEP_PU_IgtAreaItem(ULONG h, PU_IGT_AREA_ITEM* p) { return Do(h, "igt_area", p); }
BOOL KEP_PU_GetIgtAreaDtcAlarmPara(ULONG h, int32_t type, PU_IGT_AEREDTC_ALARM_PARA* p) {
    if (type < 0 || type > PU_IGT_TYPE_MAX) return vtsdk::SetFail(PU_ERROR_CODE_PARAM);
    return RecordCall(h, ("igt_area_" + std::to_string(type)).c_str(), Act::Get, p, sizeof(*p), true);
}
BOOL KEP_PU_SetIgtAreaDtcAlarmPara(ULONG h, int32_t type, PU_IGT_AEREDTC_ALARM_PARA* p) {
    if (type < 0 || type > PU_IGT_TYPE_MAX) return vtsdk::SetFail(PU_ERROR_CODE_PARAM);
    return RecordCall(h, ("igt_area_" + std::to_string(type)).c_str(), Act::Set, p, sizeof(*p), true);
}

BOOL KEP_PU_SetIPCAPara(ULONG h, PU_IPCA_RULES rules) { return Set(h, "ipca", &rules, false); }
BOOL KEP_PU_SetCacheRecordType(ULONG h, int32_t type) {
    if (type != PU_RECORD_CLOSE && type != PU_RECORD_OFFLINE) return vtsdk::SetFail(PU_ERROR_CODE_PARAM);
    return Plain(h, "set_cache_record", {{"type", std::to_string(type)}});
}

BOOL KEP_PU_Restore(ULONG h, const CHAR* szUserName, const CHAR* szPassword) {
    if (szUserName == nullptr || szPassword == nullptr) return vtsdk::SetFail(PU_ERROR_CODE_PARAM);
    std::map<std::string, std::string> f{{"user", vtproto::EscapeValue(szUserName)},
                                         {"password", vtproto::EscapeValue(szPassword)}};
    BOOL rc = Plain(h, "restore", f);
    OPENSSL_cleanse(&f["password"][0], f["password"].size());
    return rc;
}
BOOL KEP_PU_GetNTPPara(ULONG h, PU_NTP_PARA* p) { return Get(h, "ntp", p, false); }
BOOL KEP_PU_SetNTPPara(ULONG h, PU_NTP_PARA* p) { return Set(h, "ntp", p, false); }
BOOL KEP_PU_GetDeviceTime(ULONG h, PU_SYSTEM_TIME* p) { return Get(h, "time", p, false); }
BOOL KEP_PU_SetDeviceTime(ULONG h, PU_SYSTEM_TIME* p) { return Set(h, "time", p, false); }
BOOL KEP_PU_GetDeviceEthernetPara(ULONG h, PU_DEVICE_ETHERNET_PARA* p) { return Get(h, "ethernet", p, false); }
BOOL KEP_PU_SetDeviceEthernetPara(ULONG h, PU_DEVICE_ETHERNET_PARA* p) { return Set(h, "ethernet", p, false); }
BOOL KEP_PU_SetDeviceVideoFormat(ULONG h, ULONG ch, int32_t fmt) {
    if (fmt != PU_VIDEO_FORMAT_PAL && fmt != PU_VIDEO_FORMAT_NTSC) return vtsdk::SetFail(PU_ERROR_CODE_PARAM);
    PU_VIDEO_FORMAT_PARA r{ch, fmt};
    return Set(h, "video_format", &r);
}
BOOL KEP_PU_ChangeDevicePassword(ULONG h, const CHAR* szUserName, const CHAR* szOld, const CHAR* szNew) {
    if (szUserName == nullptr || szOld == nullptr || szNew == nullptr || szNew[0] == '\0')
        return vtsdk::SetFail(PU_ERROR_CODE_PARAM);
    std::map<std::string, std::string> f{{"user", vtproto::EscapeValue(szUserName)},
                                         {"old", vtproto::EscapeValue(szOld)},
                                         {"new", vtproto::EscapeValue(szNew)}};
    BOOL rc = Plain(h, "change_password", f);
    OPENSSL_cleanse(&f["old"][0], f["old"].size());
    OPENSSL_cleanse(&f["new"][0], f["new"].size());
    return rc;
}

BOOL KEP_PU_GetConfigFile(ULONG h, const CHAR* szFileName, const CHAR* szFilePassword) {
    if (szFileName == nullptr || szFilePassword == nullptr || szFileName[0] == '\0')
        return vtsdk::SetFail(PU_ERROR_CODE_PARAM);
    std::shared_ptr<VtSession> session = vtsdk::FindLoggedIn(h);
    if (!session) return vtsdk::SetFail(PU_ERROR_CODE_INVALID_HANDLE);
    VtFrame answer;
    ULONG rc = session->Request("config_export", {{"file_password", vtproto::EscapeValue(szFilePassword)}}, answer);
    if (rc != 0) return vtsdk::SetFail(rc);
    std::string hex = answer.Get("data");
    std::string raw(hex.size() / 2, '\0');
    if (hex.size() % 2 != 0 || raw.size() > kMaxConfigFile ||
        (!raw.empty() &&
         KEP_HexesToBinary(hex.data(), static_cast<int>(hex.size()), reinterpret_cast<unsigned char*>(&raw[0])) != 0))
        return vtsdk::SetFail(PU_ERROR_CODE_PROTOCOL);
    FILE* f = fopen(szFileName, "wb");
    if (f == nullptr) return vtsdk::SetFail(PU_ERROR_CODE_PARAM);
    bool ok = fwrite(raw.data(), 1, raw.size(), f) == raw.size();
    ok = fclose(f) == 0 && ok;
    if (!ok) return vtsdk::SetFail(PU_ERROR_CODE_GET_FAILED);
    vtsdk::SetLastError(0);
    return 1;
}

BOOL KEP_PU_SetConfigFile(ULONG h, const CHAR* szFileName, const CHAR* szUserName, const CHAR* szPassword,
                          const CHAR* szFilePassword) {
    if (szFileName == nullptr || szUserName == nullptr || szPassword == nullptr || szFilePassword == nullptr)
        return vtsdk::SetFail(PU_ERROR_CODE_PARAM);
    FILE* f = fopen(szFileName, "rb");
    if (f == nullptr) return vtsdk::SetFail(PU_ERROR_CODE_PARAM);
    std::string raw(kMaxConfigFile + 1, '\0');
    size_t n = fread(&raw[0], 1, raw.size(), f);
    fclose(f);
    if (n > kMaxConfigFile) return vtsdk::SetFail(PU_ERROR_CODE_PARAM);
    raw.resize(n);
    std::map<std::string, std::string> fields{{"data", Hex(raw.data(), raw.size())},
                                              {"user", vtproto::EscapeValue(szUserName)},
                                              {"password", vtproto::EscapeValue(szPassword)},
                                              {"file_password", vtproto::EscapeValue(szFilePassword)}};
    BOOL rc = Plain(h, "config_import", fields);
    OPENSSL_cleanse(&fields["password"][0], fields["password"].size());
    return rc;
}

BOOL KEP_PU_ResponseUploadImageURL(ULONG h, ULONG ulSessionId, ULONG ulResult, const CHAR* szUrl) {
    if (szUrl == nullptr || strlen(szUrl) >= sizeof(PU_UPLOAD_URL_PARA::szUrl))
        return vtsdk::SetFail(PU_ERROR_CODE_PARAM);
    PU_UPLOAD_URL_PARA r;
    memset(&r, 0, sizeof(r));
    r.ulSessionId = ulSessionId;
    r.ulResult = ulResult;
    snprintf(r.szUrl, sizeof(r.szUrl), "%s", szUrl);
    return Set(h, "upload_url", &r, false);
}

BOOL KEP_PU_GetDeviceLogInfo(ULONG h, ULONG enLogType, PU_LOG_REQ_PARA* pstReq, PU_LOG_INFO* pstInfo) {
    if (pstReq == nullptr || pstInfo == nullptr) return vtsdk::SetFail(PU_ERROR_CODE_PARAM);
    // The request travels as the first bytes of the answer record.
    memset(pstInfo, 0, sizeof(*pstInfo));
    memcpy(pstInfo->szLogInfoList[0], pstReq, sizeof(*pstReq));
    return RecordCall(h, "log", Act::Do, pstInfo, sizeof(*pstInfo), false, {{"log_type", std::to_string(enLogType)}});
}

BOOL KEP_PU_PTZControl(ULONG h, PU_PTZ_CONTROL_PARA* p) { return Do(h, "ptz_control", p); }
BOOL KEP_PU_RotatePTZLocation(ULONG h, PU_PTZ_CURRENT_LOCATION* p) { return Do(h, "ptz_rotate", p, false); }
BOOL KEP_PU_PTZMultiMotor(ULONG h, ULONG ulOpCode, ULONG ulXSpeed, ULONG ulYSpeed) {
    PU_PTZ_MULTI_MOTOR_PARA r{ulOpCode, ulXSpeed, ulYSpeed};
    return Do(h, "ptz_multi_motor", &r, false);
}
BOOL KEP_PU_GetPTZInfo(ULONG h, PU_PTZ_PARA* p) { return Get(h, "ptz", p); }
BOOL KEP_PU_SetPTZInfo(ULONG h, PU_PTZ_PARA* p) { return Set(h, "ptz", p); }
BOOL KEP_PU_PTZ_PresetWithFocusInfo(ULONG h, PU_PTZ_PRESET_PARA_EX* p) { return Do(h, "preset", p); }
BOOL KEP_PU_PTZ_GetPresetListWithFocusInfo(ULONG h, PU_PTZ_PRESET_LIST_PARA_EX* p) { return Do(h, "preset_list", p); }
BOOL KEP_PU_SetGuardPositionPara(ULONG h, GUARD_POSITION_PARA* p) { return Set(h, "guard_position", p); }
BOOL KEP_PU_GetGuardPositionPara(ULONG h, GUARD_POSITION_PARA* p) { return Get(h, "guard_position", p); }
BOOL KEP_PU_SetWaterMark(ULONG h, ULONG ch, int32_t enStreamType, BOOL bEnable) {
    PU_WATERMARK_PARA r{ch, enStreamType, bEnable};
    return Do(h, "watermark", &r);
}
BOOL KEP_PU_PTZ_CruiseTrack(ULONG h, PU_PTZ_CRUISE_TRACK_PARA* p) { return Do(h, "cruise", p); }
BOOL KEP_PU_GetPTZCurrentLocation(ULONG h, PU_PTZ_CURRENT_LOCATION* p) { return Get(h, "ptz_location", p, false); }

}  // extern "C"
