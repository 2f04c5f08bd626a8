#include "QfcTimerDefault.h"

#include "VuzReactorManager.h"

namespace {

// Timers on the gateway's shared reactor.
class CQfcSharedReactorTimer : public IQfcTimerSource
{
public:
    long RegistTimer(ACE_Event_Handler* handler, const void* arg, const ACE_Time_Value& delay,
                     const ACE_Time_Value& interval) override
    {
        return CVuzReactorManager::Instance().RegistTimer(handler, arg, delay, interval);
    }
    int UnRegistTimer(long timer_id, int dont_call_handle_close) override
    {
        return CVuzReactorManager::Instance().UnRegistTimer(timer_id, dont_call_handle_close);
    }
};

}  // namespace

IQfcTimerSource* QfcDefaultTimerSource()
{
    static CQfcSharedReactorTimer source;
    return &source;
}
