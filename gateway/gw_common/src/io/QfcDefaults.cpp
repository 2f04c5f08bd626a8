#include "QfcDefaults.h"

#include "VuzEmergencyProtection.h"
#include "VuzReactorManager.h"

namespace {

class CQfcSharedReactorTimer : public IQfcTimerSource {
public:
    long RegistTimer(ACE_Event_Handler* handler, const void* arg, const ACE_Time_Value& delay,
                     const ACE_Time_Value& interval) override {
        return CVuzReactorManager::Instance().RegistTimer(handler, arg, delay, interval);
    }
    int UnRegistTimer(long timer_id, int dont_call_handle_close) override {
        return CVuzReactorManager::Instance().UnRegistTimer(timer_id, dont_call_handle_close);
    }
};

class CQfcEmergencyProtectionSink : public IQfcAlarmSink {
public:
    void OnFluxControlWarn(std::string& strProtocal, std::string& strQueName, std::string& strReason) override {
        CEmergencyProtection::Instance().OnFluxControlWarn(strProtocal, strQueName, strReason);
    }
    void OnFluxControlResume(std::string& strProtocal, std::string& strQueName, std::string& strReason) override {
        CEmergencyProtection::Instance().OnFluxControlResume(strProtocal, strQueName, strReason);
    }
};

}  // namespace

IQfcTimerSource* QfcDefaultTimerSource() {
    static CQfcSharedReactorTimer source;
    return &source;
}

IQfcAlarmSink* QfcDefaultAlarmSink() {
    static CQfcEmergencyProtectionSink sink;
    return &sink;
}
