// CVantorLens operations this build does not carry out yet: they refuse with
// "unsupported" and touch neither the device nor the caller's record.
#include "KepErrorCode.h"
#include "vuz_vantor_lens.h"

int CVantorLens::SetIntelligentParam(RULE_COMMON_PARAM_S&, std::list<RULE_ALARM_PARAM>&, RULE_ALARM_PARAM_S&) {
    return KEP_VUZ_DEV_UN_SUPPORT;
}
int CVantorLens::GetIntelligentParam(RULE_COMMON_PARAM_S&, std::list<RULE_ALARM_PARAM>&) {
    return KEP_VUZ_DEV_UN_SUPPORT;
}
int CVantorLens::setAutoTraceParam(AUTO_TRACE_PARAM_S&) { return KEP_VUZ_DEV_UN_SUPPORT; }
int CVantorLens::SetCameraTamperParam(const PU_HIDE_ALARM_CONF_STRU&, const std::list<_AREA_INFO>&,
                                      const std::list<_PU_Guard_Time>&) {
    return KEP_VUZ_DEV_UN_SUPPORT;
}
int CVantorLens::GetCameraTamperParam(PU_HIDE_ALARM_CONF_STRU&, std::list<_AREA_INFO>&, std::list<_PU_Guard_Time>&) {
    return KEP_VUZ_DEV_UN_SUPPORT;
}
