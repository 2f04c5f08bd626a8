// The channel's stream parameters, media ports and stream-task table.
#include <arpa/inet.h>

#include <chrono>
#include <cstring>
#include <ctime>
#include <new>
#include <thread>

#include "AdapterLensBase.h"
#include "KepErrorCode.h"
#include "KepLogLine.h"
#include "StreamParam.h"
#include "VuzConfigMgr.h"
#include "VuzLensDevice.h"
#include "VuzMainDevice.h"
#include "VuzPortMgr.h"
#include "VuzReactor.h"
#include "VuzStreamTask.h"
#include "VuzStreamTaskMgr.h"

namespace BP {

namespace {
typedef ACE_Guard<ACE_Recursive_Thread_Mutex> LensGuard;

const int kSwitchTries = 5;
std::atomic<int> g_switchRetryPauseMs(1000);

bool IsRecordBusiness(uint32_t type) {
    return type == 7 || type == 8 || type == 27 || type == 28 || type == 31 || type == 33;
}
bool AlikeBusiness(uint32_t a, uint32_t b) { return a == b || (a == 1 && b == 2) || (a == 2 && b == 1); }
}  // namespace

int StreamTypeAndProtocolKey(uint32_t streamId, uint32_t dstTransProtocol) {
    const int id = static_cast<int>(streamId);
    return (dstTransProtocol == RTP_OVER_TCP || dstTransProtocol == TCP) ? id + STREAM_TYPE_BUTT : id;
}

void CLensDevice::SetSwitchRetryPauseMs(int ms) { g_switchRetryPauseMs.store(ms); }

bool CLensDevice::IsOnline() const { return m_pMainDev != nullptr && m_pMainDev->GetDevStatus() == PU_ONLINE; }

int CLensDevice::CheckSpecialCase(CStreamParam* param) {
    if (m_pAdapterLens == nullptr || param == nullptr || !IsOnline()) {
        KEP_LOGLINE_ERROR(KEP_PARA_INVALID, "Check special case.", "Lens[%s] vendor lens is null.",
                          m_strLensID.c_str());
        return KEP_PARA_INVALID;
    }
    const int result = m_pAdapterLens->CheckSpecialCase(param);
    if (result != 0) {
        KEP_LOGLINE_ERROR(result, "Check special case.", "Failed to check, Lens[%s] vendor lens.", m_strLensID.c_str());
    }
    return result;
}

bool CLensDevice::AssignPort4Audio(CStreamParam* param) {
    uint32_t port = 0;
    if (!CVuzPortMgr::Instance().MakePort(VUZ_MEDIA_SEND_UDP, port, "UDP")) {
        KEP_LOGLINE_ERROR(1, "Assign port.",
                          param->m_nRecvStreamMode == 1
                              ? "Lens [%s] Failed to assign port for send/receive udp rtp audio stream to CU."
                              : "Lens [%s] Failed to assign port for send/receive udp rtp audio stream to MU.",
                          m_strLensID.c_str());
        return false;
    }
    param->m_nSrcRtpAudioPort = port;
    return true;
}

bool CLensDevice::AssignPort4NonAudio(CStreamParam* param) {
    uint32_t port = 0;
    if (param->m_nSrcTransProtocol == RTP_OVER_TCP || param->m_nSrcTransProtocol == TCP) {
        if (!CVuzPortMgr::Instance().MakePort(VUZ_MEDIA_SEND_TCP, port, "TCP")) {
            return false;
        }
        param->m_nSrcRtpVideoPort = port;
        return true;
    }
    if (!CVuzPortMgr::Instance().MakePort(VUZ_MEDIA_SEND_UDP, port, "UDP")) {
        return false;
    }
    param->m_nSrcRtpVideoPort = port;
    port = 0;
    if (!CVuzPortMgr::Instance().MakePort(VUZ_MEDIA_SEND_UDP, port, "UDP")) {
        return false;
    }
    param->m_nSrcRtpAudioPort = port;
    return true;
}

bool CLensDevice::AssignPort(CStreamParam* param) {
    if (param == nullptr) {
        return false;
    }
    if (param->m_nBusinessType == 5 || param->m_nBusinessType == 6) {
        return AssignPort4Audio(param);
    }
    return AssignPort4NonAudio(param);
}

void CLensDevice::GetTimeFromStreamReq(const char* text, size_t size, std::string& out) {
    out.clear();
    if (text == nullptr) {
        return;
    }
    const size_t kMaxLooked = 19;
    for (size_t i = 0; i < size && i < kMaxLooked && text[i] != '\0' && out.size() < kMaxLooked; ++i) {
        if (text[i] >= '0' && text[i] <= '9') {
            out.push_back(text[i]);
        }
    }
}

int CLensDevice::InitStreamParam(const STREAM_REQUEST_INFO_EXT& req, CStreamParam* param) {
    CMainDevice* mainDev = dynamic_cast<CMainDevice*>(m_pMainDev);
    if (param == nullptr || mainDev == nullptr || !IsOnline()) {
        KEP_LOGLINE_ERROR(KEP_NULL_POINTER, "Init stream param.", "Pointer is null. lens[%s]", m_strLensID.c_str());
        return KEP_NULL_POINTER;
    }
    param->m_strSrcCode = RecordText(req.chSrcCode);
    param->m_nBusinessType = NetWord(req.nBusinessType);
    param->m_nRecvStreamMode = NetWord(req.nDirect);
    param->m_nDstCast = NetWord(req.nDstCast);
    param->m_nStreamID = NetWord(req.nStreamType) - 1;
    param->m_nVideoFormat = NetWord(req.nVideoFormat);
    param->m_nAudioFormat = NetWord(req.nAudioFormat);
    param->m_nSrcTransProtocol = NetWord(req.nSrcTransProtocol);
    param->m_nDstTransProtocol = NetWord(req.nDstTransProtocol);
    param->m_nDstVideoIP = NetWord(req.nDstVideoIP);
    param->m_nDstVideoPort = NetWord(req.nDstVideoPort);
    param->m_nDstAudioIP = NetWord(req.nDstAudioIP);
    param->m_nDstAudioPort = NetWord(req.nDstAudioPort);
    param->m_nVedioAnalyseIP = NetWord(req.nVedioAnalyseIP);
    param->m_nVedioAnalysePort = NetWord(req.nVedioAnalysePort);
    param->m_strRecordFileName = RecordText(req.chRecordFileName);
    param->m_nNeedURI = NetWord(req.nNeedURI);
    param->m_nDstNatIP = NetWord(req.nDstNatIP);
    param->m_nNatVideoIP = NetWord(req.nDstNatVideoIP);
    param->m_nNatVideoPort = NetWord(req.nDstNatVideoPort);
    param->m_nNatAudioIP = NetWord(req.nDstNatAudioIP);
    param->m_nNatAudioPort = NetWord(req.nDstNatAudioPort);
    param->m_nNatIntelIP = NetWord(req.nDstNatIntelIP);
    param->m_nNatIntelPort = NetWord(req.nDstNatIntelPort);
    param->m_natURL = RecordText(req.TokenURL);
    param->m_nMediaTransMode = static_cast<uint32_t>(mainDev->GetStreamTransType());
    if (mainDev->GetMediaRTSPEnable() && (param->m_nBusinessType == 1 || param->m_nBusinessType == 2) &&
        (mainDev->GetDevProtocolType() == 3 || mainDev->GetDevProtocolType() == 5)) {
        param->m_nDstVideoPort = mainDev->GetRTSPPort();
        param->m_bRTSP = true;
    }
    int result = CheckSpecialCase(param);
    if (result != 0) {
        return result;
    }
    if (param->m_nMediaTransMode == STREAM_FORWARDING) {
        if (!AssignPort(param)) {
            KEP_LOGLINE_ERROR(1, "Init stream param.",
                              "Failed to assign port for receive rtp video/audio stream to MU/CU.[%s]",
                              m_strLensID.c_str());
            return KEP_FAIL;
        }
        const std::string ip = CVuzConfigMgr::Instance()->GetConfValue("VUZ_MEDIA_IP", "127.0.0.1");
        param->m_nSrcRtpVideoIp = inet_addr(ip.c_str());
        param->m_nSrcRtpAudioIp = param->m_nSrcRtpVideoIp;
    }
    const uint32_t business = param->m_nBusinessType;
    if (business == 5) {
        param->m_nStreamID = STREAM_AUDIO_TALKBACK;
    } else if (business == 6) {
        param->m_nStreamID = STREAM_AUDIO_BROADCAST;
    } else if (business == 30) {
        param->m_nStreamID = STREAM_TYPE_METADATA;
    } else if (IsRecordBusiness(business)) {
        GetTimeFromStreamReq(req.TimeSpan.chStartTime, sizeof(req.TimeSpan.chStartTime), param->m_strRecordStartTime);
        GetTimeFromStreamReq(req.TimeSpan.chEndTime, sizeof(req.TimeSpan.chEndTime), param->m_strRecordEndTime);
        param->m_nStreamID = STREAM_TYPE_PLAYBACK1;
        CStreamParam* same = param;
        result = m_pAdapterLens->PopFrontRecordIndex(same);
        if (result != 0) {
            return result;
        }
    }
    param->m_nMediaSecurityAlgorithm = NetWord(req.iMediaSecurityAlgorithm);
    if (param->m_nMediaSecurityAlgorithm == 5 || param->m_nMediaSecurityAlgorithm == 6) {
        std::memcpy(param->m_CBCSecurityAlgorithmIV, req.chSecurityKeyOfMedia + 32, 16);
        std::memcpy(param->m_securityKeyOfMedia, req.chSecurityKeyOfMedia, 32);
        std::memcpy(param->m_securityKeyOfAudio, req.chSecurityKeyOfAudio, 32);
    } else {
        std::memcpy(param->m_securityKeyOfMedia, req.chSecurityKeyOfMedia, sizeof(param->m_securityKeyOfMedia));
        std::memcpy(param->m_securityKeyOfAudio, req.chSecurityKeyOfAudio, sizeof(param->m_securityKeyOfAudio));
    }
    param->m_nMediaSecurityEnable = NetWord(req.iMediaSecurityEnable);
    return 0;
}

int CLensDevice::HandleStreamRequest(CVuzStreamTask* task) {
    if (m_pAdapterLens == nullptr || task == nullptr || !IsOnline()) {
        KEP_LOGLINE_ERROR(KEP_VUZ_VENDOR_LENS_INVALID, "Handle stream request.",
                          "Lens[%s], streamTask[%p], VendorLens[%p].", m_strLensID.c_str(), static_cast<void*>(task),
                          static_cast<void*>(m_pAdapterLens));
        return KEP_VUZ_VENDOR_LENS_INVALID;
    }
    CStreamParam* param = task->GetStreamParam();
    if (param == nullptr) {
        KEP_LOGLINE_ERROR(KEP_VUZ_FIND_STREAM_PARAM_ERROR, "Handle stream request.",
                          "Can not find stream param by ServerID[%s].", task->GetServiceID().c_str());
        return KEP_VUZ_FIND_STREAM_PARAM_ERROR;
    }
    return m_pAdapterLens->NegotiateStreamParam(param);
}

void CLensDevice::BuildStreamControlParam(const STREAM_CONTROL_REQUEST& req, STREAM_CONTROL_PARAM& out) {
    switch (NetWord(req.iControlCode)) {
        case 1:
            out.eControlCode = PLAYFAST;
            break;
        case 2:
            out.eControlCode = PLAYSLOW;
            break;
        case 3:
            out.eControlCode = PLAYRESTART;
            break;
        case 4:
            out.eControlCode = PLAYPAUSE;
            break;
        default:
            break;
    }
    static const struct {
        uint32_t wire;
        VUZ_STREAM_PLAY_RATE rate;
    } kRates[] = {{0x00010001, NORMAL},    {0x00010002, RATE_2X},    {0x00010004, RATE_4X},   {0x00010008, RATE_8X},
                  {0x00010010, RATE_16X},  {0x00010020, RATE_32X},   {0x00020002, RATE_1_2X}, {0x00020004, RATE_1_4X},
                  {0x00020008, RATE_1_8X}, {0x00020010, RATE_1_16X}, {0x00020020, RATE_1_32X}};
    const uint32_t rate = NetWord(req.iPlayRate);
    for (const auto& entry : kRates) {
        if (entry.wire == rate) {
            out.ePlayRate = entry.rate;
            break;
        }
    }
    const uint32_t playTime = NetWord(req.iPlayTime);
    out.tGMT = playTime == 0xFFFFFFFEu ? -2 : static_cast<int64_t>(playTime);
    const time_t when = static_cast<time_t>(playTime);
    struct tm local;
    char text[32] = {0};
    if (localtime_r(&when, &local) != nullptr && strftime(text, sizeof(text), "%Y%m%d%H%M%S", &local) >= 14) {
        std::memcpy(out.stTime.chYear, text, 4);
        out.stTime.chYear[4] = '\0';
        char* parts[] = {out.stTime.chMonth, out.stTime.chDay, out.stTime.chHour, out.stTime.chMinute,
                         out.stTime.chSecond};
        for (int i = 0; i < 5; ++i) {
            parts[i][0] = text[4 + 2 * i];
            parts[i][1] = text[5 + 2 * i];
            parts[i][2] = '\0';
        }
    }
    const std::string serviceId = RecordText(req.chServerID);
    std::memset(out.chServiceID, 0, sizeof(out.chServiceID));
    std::memcpy(out.chServiceID, serviceId.data(), serviceId.size());
    if (m_strLensID.size() >= sizeof(out.chCameraCode)) {
        KEP_LOGLINE_ERROR(1, "Build stream control param.", "%s",
                          "strncpy_s stStreamControlParam.chCameraCode failed!");
        return;
    }
    std::memset(out.chCameraCode, 0, sizeof(out.chCameraCode));
    std::memcpy(out.chCameraCode, m_strLensID.data(), m_strLensID.size());
}

unsigned CLensDevice::GetStreamParamCount(const CStreamParam* param) {
    if (param == nullptr) {
        KEP_LOGLINE_ERROR(KEP_PARA_INVALID, "Get stream param count.", "%s", "pstreamParam is NULL");
        return KEP_PARA_INVALID;
    }
    if (param->m_nBusinessType == 7 || param->m_nBusinessType == 8) {
        return 1;
    }
    unsigned count = 0;
    for (const auto& entry : m_mapStreamTask) {
        const CStreamParam* other = entry.second != nullptr ? entry.second->GetStreamParam() : nullptr;
        if (other == nullptr) {
            continue;
        }
        if (AlikeBusiness(other->m_nBusinessType, param->m_nBusinessType) && other->m_nStreamID == param->m_nStreamID &&
            other->m_nDstTransProtocol == param->m_nDstTransProtocol) {
            ++count;
        }
    }
    return count;
}

int CLensDevice::StreamControl(const STREAM_CONTROL_PARAM& control, CStreamParam* param) {
    if (m_pAdapterLens == nullptr || param == nullptr || !IsOnline()) {
        KEP_LOGLINE_ERROR(KEP_PARA_INVALID, "Stream control.", "Lens[%s] vendor lens is null.", m_strLensID.c_str());
        return KEP_PARA_INVALID;
    }
    return m_pAdapterLens->PlayBackStreamControl(control, param);
}

// --- Stream-task table ---

int CLensDevice::AddStreamTask(const STREAM_REQUEST_INFO_EXT& req, CVuzStreamTask*& task) {
    task = nullptr;
    if (m_pAdapterLens == nullptr || !IsOnline()) {
        KEP_LOGLINE_ERROR(KEP_VUZ_VENDOR_LENS_INVALID, "Add stream task.", "Lens=[%s], pointer adapter lens is null.",
                          m_strLensID.c_str());
        return KEP_VUZ_VENDOR_LENS_INVALID;
    }
    const std::string serviceId = RecordText(req.chServiceID);
    CStreamParam* param = m_pAdapterLens->CreateStreamParam(serviceId);
    if (param == nullptr) {
        KEP_LOGLINE_ERROR(KEP_VUZ_START_STREAM_ERROR, "Add stream task.", "Create param failed, lens=%s, serviceID=%s.",
                          m_strLensID.c_str(), serviceId.c_str());
        return KEP_VUZ_START_STREAM_ERROR;
    }
    int result = InitStreamParam(req, param);
    if (result != 0) {
        delete param;
        KEP_LOGLINE_ERROR(result, "Add stream task.", "Lens[%s] bulid real stream param failed with service id[%s].",
                          m_strLensID.c_str(), serviceId.c_str());
        return result;
    }
    CVuzStreamTask* created = new (std::nothrow) CVuzStreamTask();
    if (created == nullptr) {
        delete param;
        KEP_LOGLINE_ERROR(KEP_VUZ_START_STREAM_ERROR, "Add stream task.",
                          "Create stream task failed, lens=%s,service_id=%s.", m_strLensID.c_str(), serviceId.c_str());
        return KEP_VUZ_START_STREAM_ERROR;
    }
    if (created->Init(serviceId, param) != 0) {
        delete created;
        delete param;
        KEP_LOGLINE_ERROR(KEP_VUZ_START_STREAM_ERROR, "Add stream task.", "Init stream task failed, [DeviceId: %s]",
                          m_strLensID.c_str());
        return KEP_VUZ_START_STREAM_ERROR;
    }
    if (BindStreamTask(serviceId, created) != 0) {
        created->Fini();
        delete created;
        KEP_LOGLINE_ERROR(KEP_VUZ_START_STREAM_ERROR, "Add stream task.", "Bind stream task failed, [DeviceId: %s]",
                          m_strLensID.c_str());
        return KEP_VUZ_START_STREAM_ERROR;
    }
    CVuzReactor* reactor = m_pMainDev->GetDevReactor();
    if (reactor != nullptr) {
        created->SetTaskReactor(reactor);
        const long id = reactor->RegistTimer(created, nullptr, ACE_Time_Value(0, 5000), ACE_Time_Value(5, 0));
        if (id == -1) {
            KEP_LOGLINE_ERROR(1, "Add stream task.", "RegistTimer failed,[DeviceId: %s]", m_strLensID.c_str());
        } else {
            created->SetTimerID(id);
        }
    } else {
        KEP_LOGLINE_ERROR(1, "Add stream task.", "RegistTimer failed,[DeviceId: %s]", m_strLensID.c_str());
    }
    if (created->SwitchState(STREAM_TASK_DEAL_REQ) != STREAM_TASK_DEAL_REQ) {
        KEP_LOGLINE_ERROR(KEP_VUZ_START_STREAM_ERROR, "Add stream task.",
                          "Stream task switch state failed,[DeviceId: %s]", m_strLensID.c_str());
        DelStreamTask(created);
        return KEP_VUZ_START_STREAM_ERROR;
    }
    if (CStreamTaskMgr::Instance().AddStreamTask(created, this) != 0) {
        KEP_LOGLINE_ERROR(1, "Add stream task.", "Add stream task failed, lens=%s,service_id=%s.", m_strLensID.c_str(),
                          serviceId.c_str());
    }
    task = created;
    return 0;
}

void CLensDevice::DelStreamTask(CVuzStreamTask* task) {
    if (task == nullptr) {
        KEP_LOGLINE_ERROR(KEP_PARA_INVALID, "Del stream task.", "%s", "Input param is null.");
        return;
    }
    const std::string serviceId = task->GetServiceID();
    if (UnbindStreamTask(serviceId) != 0) {
        KEP_LOGLINE_ERROR(1, "Del stream task.", "lens[%s] unbind stream task failed, service id[%s]",
                          m_strLensID.c_str(), serviceId.c_str());
    }
    const long timer = task->GetTimerID();
    if (timer != -1 && task->GetTaskReactor() != nullptr) {
        task->GetTaskReactor()->UnRegistTimer(timer, 1);
    }
    task->SetTimerID(-1);
    if (CStreamTaskMgr::Instance().DeleteStreamTask(task) != 0) {
        KEP_LOGLINE_ERROR(1, "Del stream task.", "Del stream task failed,service_id=%s.", serviceId.c_str());
    }
    if (task->DecreaseRef()) {
        delete task;
    }
}

int CLensDevice::BindStreamTask(const std::string& serviceId, CVuzStreamTask* task) {
    if (serviceId.empty() || task == nullptr) {
        KEP_LOGLINE_ERROR(KEP_PARA_INVALID, "Bind stream task.", "%s", "Input param is invalid.");
        return KEP_PARA_INVALID;
    }
    LensGuard guard(m_oTaskMapMutex);
    if (!guard.locked()) {
        return KEP_FAIL;
    }
    auto it = m_mapStreamTask.find(serviceId);
    if (it != m_mapStreamTask.end()) {
        if (it->second != nullptr) {
            KEP_LOGLINE_ERROR(1, "Bind stream task.",
                              "Find repeat stream task by service id=%s, current task state[%d]", serviceId.c_str(),
                              static_cast<int>(it->second->GetCurrentState()));
        } else {
            KEP_LOGLINE_ERROR(1, "Bind stream task.", "Find repeat stream task by service id=%s, current task is null",
                              serviceId.c_str());
            m_mapStreamTask.erase(it);
        }
        return KEP_FAIL;
    }
    m_mapStreamTask.emplace(serviceId, task);
    return 0;
}

int CLensDevice::UnbindStreamTask(const std::string& serviceId) {
    if (serviceId.empty()) {
        KEP_LOGLINE_ERROR(KEP_PARA_INVALID, "Unbind stream task.", "Input param is invalid, lensID[%s].",
                          m_strLensID.c_str());
        return KEP_PARA_INVALID;
    }
    LensGuard guard(m_oTaskMapMutex);
    if (!guard.locked()) {
        return KEP_FAIL;
    }
    auto it = m_mapStreamTask.find(serviceId);
    if (it == m_mapStreamTask.end()) {
        KEP_LOGLINE_WARN("Unbind stream task.", "Unbind stream task failed with service id[%s].", serviceId.c_str());
        return KEP_FAIL;
    }
    const bool hadTask = it->second != nullptr;
    m_mapStreamTask.erase(it);
    if (!hadTask) {
        KEP_LOGLINE_ERROR(KEP_NULL_POINTER, "Unbind stream task.", "%s", "Point pOldStreamTask is null.");
        return KEP_NULL_POINTER;
    }
    return 0;
}

bool CLensDevice::FindStreamTaskAndIncRef(const std::string& serviceId, CVuzStreamTask*& task) {
    task = nullptr;
    if (serviceId.empty()) {
        KEP_LOGLINE_ERROR(KEP_PARA_INVALID, "Find stream task.", "The input param is invalid, lensID[%s].",
                          m_strLensID.c_str());
        return false;
    }
    LensGuard guard(m_oTaskMapMutex);
    if (!guard.locked()) {
        return false;
    }
    auto it = m_mapStreamTask.find(serviceId);
    if (it == m_mapStreamTask.end() || it->second == nullptr) {
        return false;
    }
    it->second->IncreaseRef();
    task = it->second;
    return true;
}

bool CLensDevice::VerifyStreamTaskState4Bye(int requested, int current) {
    return requested == STREAM_TASK_DEAL_BYE &&
           (current == STREAM_TASK_DEAL_KEY_FRAME || current == STREAM_TASK_WAIT_ACK ||
            current == STREAM_TASK_WAIT_KEY_FRAME || current == STREAM_TASK_WAIT_BYE);
}

int CLensDevice::TrySwitchTaskState(CVuzStreamTask* task, int requested) {
    if (task == nullptr) {
        KEP_LOGLINE_ERROR(1, "Try switch task state.", "Can not find stream task, lensID[%s].", m_strLensID.c_str());
        return KEP_FAIL;
    }
    for (int attempt = 1; attempt <= kSwitchTries; ++attempt) {
        const int current = task->GetCurrentState();
        const bool worth = (requested == STREAM_TASK_DEAL_ACK && current == STREAM_TASK_WAIT_ACK) ||
                           (requested == STREAM_TASK_DEAL_KEY_FRAME &&
                            (current == STREAM_TASK_WAIT_KEY_FRAME || current == STREAM_TASK_WAIT_BYE)) ||
                           VerifyStreamTaskState4Bye(requested, current);
        if (worth) {
            const int after = task->SwitchState(static_cast<_STREAM_TASK_STATE>(requested));
            if (after == requested) {
                return 0;
            }
            KEP_LOGLINE_ERROR(1, "Try switch task state.", " lensID[%s] switch to %d, current state is %d.",
                              m_strLensID.c_str(), requested, after);
            return KEP_FAIL;
        }
        KEP_LOGLINE_WARN("Try switch task state.", "Fail task state[%d]state[%d]", current, requested);
        if (attempt == kSwitchTries) {
            KEP_LOGLINE_ERROR(1, "Try switch task state.", " lensID[%s]state[%d]state[%d]request time out. ",
                              m_strLensID.c_str(), current, requested);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(g_switchRetryPauseMs.load()));
    }
    return KEP_FAIL;
}

size_t CLensDevice::StreamTaskCount() {
    LensGuard guard(m_oTaskMapMutex);
    return m_mapStreamTask.size();
}

int CLensDevice::UnitStream(char* serviceId) {
    LensGuard guard(m_oTaskMapMutex);
    if (!guard.locked()) {
        return KEP_FAIL;
    }
    std::vector<std::string> ids;
    ids.reserve(m_mapStreamTask.size());
    for (const auto& entry : m_mapStreamTask) {
        ids.push_back(entry.first);
    }
    if (serviceId != nullptr) {
        const std::string given(serviceId);
        for (const std::string& id : ids) {
            if (given.compare(0, id.size(), id) == 0) {
                StopStream(id);
                return 0;
            }
        }
        return static_cast<int>(m_mapStreamTask.size());
    }
    for (const std::string& id : ids) {
        StopStream(id);
    }
    return static_cast<int>(m_mapStreamTask.size());
}

}  // namespace BP
