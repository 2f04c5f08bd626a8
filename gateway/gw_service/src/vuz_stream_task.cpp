#include "VuzStreamTask.h"

#include <cstring>

#include "BPOSTime.h"
#include "KepErrorCode.h"
#include "KepLogLine.h"
#include "StreamParam.h"
#include "AdapterDevBase.h"
#include "AdapterLensBase.h"
#include "VuzAdapterCommonMessage.h"
#include "VuzLensDevice.h"
#include "VuzNvrReactor.h"
#include "VuzPluginMgr.h"
#include "VuzReactor.h"
#include "VuzStreamTaskMgr.h"

typedef ACE_Guard<ACE_Recursive_Thread_Mutex> TaskGuard;

CVuzStreamTask::CVuzStreamTask()
    : m_taskState(STREAM_TASK_MAX),
      m_pStreamParam(nullptr),
      m_referCnt(1),
      m_switchStateTime(static_cast<time_t>(BP::OSTime::Time())),
      m_lCheckTimerID(-1),
      m_StreamTaskSocketHandle(-1),
      m_bIsSocketException(false),
      m_pTaskReactor(nullptr) {}

CVuzStreamTask::~CVuzStreamTask() {
    KEP_LOGLINE_DEBUG("Destructors is called. serviceID[%s]", m_strServiceID.c_str());
    if (m_pTaskReactor != nullptr) {
        CancelTimer();
        if (m_pTaskReactor->GetEventLoop() != nullptr) {
            m_pTaskReactor->GetEventLoop()->purge_pending_notifications(this, ACE_Event_Handler::ALL_EVENTS_MASK);
        }
    }
}

void CVuzStreamTask::CancelTimer() {
    const long id = m_lCheckTimerID.exchange(-1);
    if (id != -1 && m_pTaskReactor != nullptr) {
        m_pTaskReactor->UnRegistTimer(id, 1);
    }
}

int CVuzStreamTask::Init(const std::string& serviceId, CStreamParam* param) {
    if (serviceId.empty() || param == nullptr) {
        KEP_LOGLINE_ERROR(KEP_PARA_INVALID, "Stream task init.",
                          "The input param is invalid, serviceID size=%d, streamParam=%p",
                          static_cast<int>(serviceId.size()), static_cast<void*>(param));
        return KEP_PARA_INVALID;
    }
    TaskGuard guard(m_taskMutex);
    m_strServiceID = serviceId;
    m_pStreamParam = param;
    return 0;
}

void CVuzStreamTask::Fini() {
    TaskGuard guard(m_taskMutex);
    delete m_pStreamParam;
    m_pStreamParam = nullptr;
}

_STREAM_TASK_STATE CVuzStreamTask::SwitchState(_STREAM_TASK_STATE requested) {
    TaskGuard guard(m_taskMutex);
    const _STREAM_TASK_STATE current = m_taskState.load();
    bool allowed = false;
    switch (requested) {
        case STREAM_TASK_DEAL_REQ:
            allowed = current == STREAM_TASK_MAX;
            break;
        case STREAM_TASK_WAIT_ACK:
            allowed = current == STREAM_TASK_DEAL_REQ;
            break;
        case STREAM_TASK_DEAL_ACK:
            allowed = current == STREAM_TASK_WAIT_ACK;
            break;
        case STREAM_TASK_WAIT_KEY_FRAME:
            allowed = current == STREAM_TASK_DEAL_ACK;
            break;
        case STREAM_TASK_DEAL_KEY_FRAME:
            allowed = current == STREAM_TASK_WAIT_KEY_FRAME || current == STREAM_TASK_WAIT_BYE;
            break;
        case STREAM_TASK_WAIT_BYE:
            allowed = current == STREAM_TASK_DEAL_KEY_FRAME;
            break;
        case STREAM_TASK_DEAL_BYE:
            if (current == STREAM_TASK_DEAL_BYE) {
                return STREAM_TASK_MAX;
            }
            allowed = true;
            break;
        default:
            break;
    }
    if (allowed) {
        m_taskState.store(requested);
        m_switchStateTime = static_cast<time_t>(BP::OSTime::Time());
    }
    return m_taskState.load();
}

void CVuzStreamTask::IncreaseRef() {
    TaskGuard guard(m_taskMutex);
    ++m_referCnt;
}

bool CVuzStreamTask::DecreaseRef() {
    bool last = false;
    {
        TaskGuard guard(m_taskMutex);
        if (m_referCnt > 0) {
            --m_referCnt;
        }
        last = m_referCnt == 0;
    }
    if (last) {
        Fini();
    }
    return last;
}

uint32_t CVuzStreamTask::GetRefCount() {
    TaskGuard guard(m_taskMutex);
    return m_referCnt;
}

bool CVuzStreamTask::CheckStreamTaskState() {
    std::string serviceId;
    std::string srcCode;
    {
        TaskGuard guard(m_taskMutex);
        if (m_taskState.load() != STREAM_TASK_WAIT_ACK) {
            return false;
        }
        const time_t now = static_cast<time_t>(BP::OSTime::Time());
        if (now - m_switchStateTime <= ACK_WAIT_SECONDS || m_pStreamParam == nullptr) {
            return false;
        }
        serviceId = m_pStreamParam->m_strServiceID;
        srcCode = m_pStreamParam->m_strSrcCode;
    }
    CancelTimer();
    ADAPTER_COMMON_MESSAGE message;
    std::memset(&message, 0, sizeof(message));
    const BP::CLensDevice* constLens = CStreamTaskMgr::Instance().FindLensByStreamID(serviceId);
    if (constLens == nullptr) {
        KEP_LOGLINE_WARN("Stream task check.", "Lens find error. serviceID[%s]", serviceId.c_str());
        return false;
    }
    BP::CLensDevice* lens = const_cast<BP::CLensDevice*>(constLens);
    CAdapterLensBase* adapterLens = lens->GetAdapterLens();
    if (adapterLens == nullptr) {
        KEP_LOGLINE_WARN("Stream task check.", "adapter find error. serviceID[%s]", serviceId.c_str());
        return false;
    }
    const KEP_INT32 exception = adapterLens->GetParentDev().FindDevException();
    message.ExceptionType = static_cast<uint16_t>(exception != 0 ? exception : 4);
    const std::string devId = lens->GetMainDevID();
    if (devId.size() >= sizeof(message.chDevId) || serviceId.size() >= sizeof(message.chServiceID) ||
        srcCode.size() >= sizeof(message.chSubDevId)) {
        KEP_LOGLINE_ERROR(1, "Stream task check.", "%s", "strncpy_s failed");
        return false;
    }
    std::memcpy(message.chDevId, devId.data(), devId.size());
    std::memcpy(message.chServiceID, serviceId.data(), serviceId.size());
    std::memcpy(message.chSubDevId, srcCode.data(), srcCode.size());
    CPluginMgr::AdapterCommonMessageCallback(message);
    KEP_LOGLINE_WARN("Stream task check.", "Lens[%s] with service id[%s] wait ACK timeout.", srcCode.c_str(),
                     serviceId.c_str());
    return true;
}

int CVuzStreamTask::handle_timeout(const ACE_Time_Value& /*now*/, const void* /*arg*/) {
    if (CheckStreamTaskState()) {
        KEP_LOGLINE_WARN("Stream task check.", "Socket exception or Can not recv ACK msg from mu.ServiceID[%s]",
                         m_strServiceID.c_str());
    }
    return 0;
}
