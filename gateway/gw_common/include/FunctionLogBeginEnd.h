// CFunction_Log_Begin_End: a scope logger; debug lines when the scope begins
// and ends. A null text stands for "NULL".
#pragma once

#include <string>

class CFunction_Log_Begin_End {
public:
    CFunction_Log_Begin_End(const char* logInfo, const char* extendInfo);
    ~CFunction_Log_Begin_End();

    const std::string& LogInfo() const { return m_strLogInfo; }
    const std::string& ExtendInfo() const { return m_strExtendInfo; }

private:
    CFunction_Log_Begin_End(const CFunction_Log_Begin_End&) = delete;
    CFunction_Log_Begin_End& operator=(const CFunction_Log_Begin_End&) = delete;

    std::string m_strLogInfo;
    std::string m_strExtendInfo;
};
