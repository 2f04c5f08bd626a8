// CVuzStreamTask: one media stream that the media unit asked a channel for,
// known by its service id. Owns the stream's parameters from Init until the
// last reference is dropped, records where the stream stands with the media
// unit and, as a reactor timer handler, reports a start answer that the media
// unit never acknowledged as an exception of the channel's device.
//
// Reference counting: born with one reference (the channel's task table's);
// each lookup that hands the task out adds one; DecreaseRef returns true to
// the holder of the last one, which then deletes the task.
//
// Thread: state, count and parameters under m_taskMutex; the plain getters
// read without it. The check timer runs on the device reactor's loop thread.
#pragma once

#include <ace/Event_Handler.h>
#include <ace/Recursive_Thread_Mutex.h>

#include <atomic>
#include <ctime>
#include <string>

class CStreamParam;
class CVuzReactor;

enum _STREAM_TASK_STATE : int32_t {
    STREAM_TASK_DEAL_REQ = 1,
    STREAM_TASK_DEAL_ACK = 3,
    STREAM_TASK_DEAL_KEY_FRAME = 5,
    STREAM_TASK_DEAL_BYE = 7,
    STREAM_TASK_MAX = 8,
    STREAM_TASK_WAIT_ACK = 0x1002,
    STREAM_TASK_WAIT_KEY_FRAME = 0x1004,
    STREAM_TASK_WAIT_BYE = 0x1006,
};

class CVuzStreamTask : public ACE_Event_Handler {
public:
    CVuzStreamTask();
    // Cancels a timer still set and purges the reactor's notifications for
    // the task; the parameters are Fini's.
    ~CVuzStreamTask() override;

    // Stores the id and takes the parameters; 0, or KEP_PARA_INVALID (2) for
    // an empty id or null parameters (nothing changed).
    int Init(const std::string& serviceId, CStreamParam* param);
    // Deletes the parameters.
    void Fini();

    // Tries one transition; returns the state after the call (callers compare
    // with the state asked for). Asking for STREAM_TASK_DEAL_BYE again while in
    // it returns STREAM_TASK_MAX.
    _STREAM_TASK_STATE SwitchState(_STREAM_TASK_STATE requested);
    _STREAM_TASK_STATE GetCurrentState() const { return m_taskState.load(); }
    CStreamParam* GetStreamParam() const { return m_pStreamParam; }
    std::string GetServiceID() const { return m_strServiceID; }

    void IncreaseRef();
    // True when the last reference went: Fini has run and the caller deletes the task.
    bool DecreaseRef();
    uint32_t GetRefCount();

    // The acknowledgement check; true when it reported a time-out.
    bool CheckStreamTaskState();

    // The reactor that runs the check timer (not owned).
    void SetTaskReactor(CVuzReactor* reactor) { m_pTaskReactor = reactor; }
    CVuzReactor* GetTaskReactor() const { return m_pTaskReactor; }
    void SetTimerID(long id) { m_lCheckTimerID.store(id); }
    long GetTimerID() const { return m_lCheckTimerID.load(); }
    void SetSocketHandle(int handle) { m_StreamTaskSocketHandle = handle; }
    ACE_HANDLE get_handle() const override { return m_StreamTaskSocketHandle; }
    void SetSocketException(bool on) { m_bIsSocketException.store(on); }
    bool IsSocketException() const { return m_bIsSocketException.load(); }

    // Runs the check; always 0 so that the reactor keeps the timer.
    int handle_timeout(const ACE_Time_Value& now, const void* arg) override;
    int handle_input(ACE_HANDLE) override { return 0; }
    int handle_close(ACE_HANDLE, ACE_Reactor_Mask) override { return 0; }

    // Seconds after the answer beyond which a missing acknowledgement is reported.
    static const time_t ACK_WAIT_SECONDS = 9;

private:
    CVuzStreamTask(const CVuzStreamTask&) = delete;
    CVuzStreamTask& operator=(const CVuzStreamTask&) = delete;
    void CancelTimer();

    std::string m_strServiceID;
    std::atomic<_STREAM_TASK_STATE> m_taskState;
    ACE_Recursive_Thread_Mutex m_taskMutex;
    CStreamParam* m_pStreamParam;
    uint32_t m_referCnt;
    time_t m_switchStateTime;
    std::atomic<long> m_lCheckTimerID;
    int m_StreamTaskSocketHandle;
    std::atomic<bool> m_bIsSocketException;
    CVuzReactor* m_pTaskReactor;
};
