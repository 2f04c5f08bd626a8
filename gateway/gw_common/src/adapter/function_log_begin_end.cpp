#include "FunctionLogBeginEnd.h"

#include "KepLogLine.h"

CFunction_Log_Begin_End::CFunction_Log_Begin_End(const char* logInfo, const char* extendInfo)
    : m_strLogInfo(logInfo != nullptr ? logInfo : "NULL"),
      m_strExtendInfo(extendInfo != nullptr ? extendInfo : "NULL") {
    if (m_strExtendInfo.empty()) {
        KEP_LOGLINE_DEBUG("Begin %s", m_strLogInfo.c_str());
    } else {
        KEP_LOGLINE_DEBUG("Begin %s, The extend info is %s", m_strLogInfo.c_str(), m_strExtendInfo.c_str());
    }
}

CFunction_Log_Begin_End::~CFunction_Log_Begin_End() {
    KEP_LOGLINE_DEBUG("End %s, The extend info is %s", m_strLogInfo.c_str(), m_strExtendInfo.c_str());
}
