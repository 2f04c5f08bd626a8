#include "VuzUtility.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <mutex>

#include "BPOSTime.h"
#include "../reactor/VuzGwLog.h"

namespace {

const unsigned int SEQ_ID_MIN = 3;
const unsigned int SEQ_ID_MAX = 60000;

bool IsBlank(char c) { return c == ' ' || c == '\r' || c == '\n' || c == '\t'; }

// Constant-initialised, so usable from any static constructor or destructor.
std::mutex g_seqMutex;

unsigned int g_uiSeqID = SEQ_ID_MIN;

}  // namespace

CVuzUtility::CVuzUtility() {}
CVuzUtility::~CVuzUtility() {}

CVuzUtility& CVuzUtility::Instance() { return m_pInstance; }
CVuzUtility& VuzUtility() { return CVuzUtility::Instance(); }

bool CVuzUtility::isNum(const std::string& str) {
    for (char c : str) {
        if (c < '0' || c > '9') return false;
    }
    return true;
}

bool CVuzUtility::isChar(const std::string& str) {
    for (char c : str) {
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))) return false;
    }
    return true;
}

std::string& CVuzUtility::trimLeft(std::string& str) {
    size_t i = 0;
    while (i < str.size() && IsBlank(str[i])) ++i;
    str.erase(0, i);
    return str;
}

std::string& CVuzUtility::trimRight(std::string& str) {
    size_t n = str.size();
    while (n > 0 && IsBlank(str[n - 1])) --n;
    str.erase(n);
    return str;
}

std::string& CVuzUtility::trim(std::string& str) { return trimRight(trimLeft(str)); }

std::string& CVuzUtility::toUpper(std::string& str) {
    for (char& c : str) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return str;
}

std::string& CVuzUtility::toLower(std::string& str) {
    for (char& c : str) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return str;
}

void CVuzUtility::split(const std::string& src, char ch, std::vector<std::string>& vecDest) {
    split(src, std::string(1, ch), vecDest);
}

void CVuzUtility::split(const std::string& src, const std::string& chlist, std::vector<std::string>& vecDest) {
    size_t start = 0;
    for (;;) {
        size_t pos = src.find_first_of(chlist, start);
        if (pos == std::string::npos) {
            vecDest.push_back(src.substr(start));
            return;
        }
        vecDest.push_back(src.substr(start, pos - start));
        start = pos + 1;
    }
}

void CVuzUtility::splitTrim(const std::string& src, char ch, std::vector<std::string>& vecDest) {
    std::vector<std::string> pieces;
    split(src, ch, pieces);
    for (std::string& piece : pieces) {
        trim(piece);
        if (!piece.empty()) vecDest.push_back(piece);
    }
}

int CVuzUtility::toInt(const std::string& strValue) { return std::atoi(strValue.c_str()); }

std::string CVuzUtility::toStr(int nValue) { return std::to_string(nValue); }

std::string CVuzUtility::hexToStr(int nValue) {
    char buf[16] = {0};
    std::snprintf(buf, sizeof(buf), "%x", static_cast<unsigned int>(nValue));
    return buf;
}

int CVuzUtility::hex2Dec(const std::string& strHexValue) {
    if (strHexValue.empty() || strHexValue.size() > 8) {
        return -1;
    }
    unsigned int value = 0;
    for (char c : strHexValue) {
        unsigned int digit;
        if (c >= '0' && c <= '9')
            digit = static_cast<unsigned int>(c - '0');
        else if (c >= 'a' && c <= 'f')
            digit = static_cast<unsigned int>(c - 'a' + 10);
        else if (c >= 'A' && c <= 'F')
            digit = static_cast<unsigned int>(c - 'A' + 10);
        else
            return -1;
        value = (value << 4) | digit;
    }
    return static_cast<int>(value);
}

bool CVuzUtility::IsIPv4(const char* s) {
    if (s == nullptr || s[0] == '.') {
        return false;
    }
    int dots = 0;
    unsigned int segValue = 0;
    bool segStarted = false;
    bool segLeadingZero = false;
    for (const char* p = s; *p != '\0'; ++p) {
        const char c = *p;
        if (c == '.') {
            if (!segStarted) return false;  // no digit before the dot
            if (++dots > 3) return false;
            segStarted = false;
            segValue = 0;
            segLeadingZero = false;
            continue;
        }
        if (c < '0' || c > '9') return false;
        if (!segStarted) {
            segStarted = true;
            segLeadingZero = (c == '0');
        }
        segValue = segValue * 10 + static_cast<unsigned int>(c - '0');
        if (segValue > 255) return false;
        if (segLeadingZero && segValue != 0) return false;
    }
    return dots == 3 && segStarted;
}

bool CVuzUtility::IsNetMask(const char* s) {
    if (s == nullptr || !isNum(s)) return false;
    while (*s == '0') ++s;  // leading zeros do not change the value
    if (std::strlen(s) > 2) return false;
    return std::atoi(s) <= 32;
}

bool CVuzUtility::Check35114Level(const std::string& strLevel, unsigned int iExpectLen) {
    if (strLevel.size() != iExpectLen) return false;
    return strLevel == "A" || strLevel == "B" || strLevel == "C";
}

bool CVuzUtility::CheckKeyLabel(const std::string& strKeyLabel, unsigned int iExpectMinLen,
                                unsigned int iExpectMaxLen) {
    if (strKeyLabel.size() < iExpectMinLen || strKeyLabel.size() > iExpectMaxLen) return false;
    for (char c : strKeyLabel) {
        const bool alnum = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        if (!alnum) return false;
    }
    return true;
}

bool CVuzUtility::CheckServerID(const std::string& strServerID, unsigned int iExpectLen) {
    return strServerID.size() == iExpectLen && isNum(strServerID);
}

std::string CVuzUtility::GetCurTime() {
    time_t now = std::time(nullptr);
    struct tm local;
    char buf[32] = {0};
    if (localtime_r(&now, &local) == nullptr || std::strftime(buf, sizeof(buf), "%Y-%m-%d %H:%M:%S", &local) == 0) {
        return "1970-01-01 00:00:00";
    }
    return buf;
}

std::string CVuzUtility::GetCurTimeNoSeperate() {
    time_t now = std::time(nullptr);
    struct tm local;
    char buf[32] = {0};
    if (localtime_r(&now, &local) == nullptr || std::strftime(buf, sizeof(buf), "%Y%m%d%H%M%S", &local) == 0) {
        return "19700101000000";
    }
    return buf;
}

time_t CVuzUtility::GetCurTimeNoFormat() { return std::time(nullptr); }

bool CVuzUtility::CheckTimingStatus(time_t& tLastTime, int iTimeoutInterval) {
    time_t now = GetCurTimeNoFormat();
    if (now - tLastTime >= iTimeoutInterval) {
        tLastTime = now;
        return true;
    }
    return false;
}

void CVuzUtility::GetCurrentUtcTime(std::string& strUtcTime, const char* pFormat) {
    time_t now = static_cast<time_t>(BP::OSTime::Time());
    struct tm utc;
    if (gmtime_r(&now, &utc) == nullptr) {
        VUZ_LOG_ERR(1, "GetCurrentUtcTime", "%s", "snprintf_s strTime failed");
        return;
    }
    const char* pattern = "%04d-%02d-%02d %02d:%02d:%02d";
    if (pFormat != nullptr && std::strcmp(pFormat, "YYYYMMDDhhmmss") == 0) {
        pattern = "%04d%02d%02d%02d%02d%02d";
    } else if (pFormat != nullptr && std::strcmp(pFormat, "YYYYMMDDThhmmssZ") == 0) {
        pattern = "%04d%02d%02dT%02d%02d%02dZ";
    }
    char buf[20] = {0};
    int n = std::snprintf(buf, sizeof(buf), pattern, utc.tm_year + 1900, utc.tm_mon + 1, utc.tm_mday, utc.tm_hour,
                          utc.tm_min, utc.tm_sec);
    if (n < 0 || static_cast<size_t>(n) >= sizeof(buf)) {
        VUZ_LOG_ERR(1, "GetCurrentUtcTime", "%s", "snprintf_s strTime failed");
        return;
    }
    strUtcTime = buf;
}

unsigned int CVuzUtility::CreatSeqID() {
    std::lock_guard<std::mutex> guard(g_seqMutex);
    if (g_uiSeqID > SEQ_ID_MAX) {
        g_uiSeqID = SEQ_ID_MIN;
    }
    return g_uiSeqID++;
}

std::string CVuzUtility::GenerateTransactionNo(const std::string& strNetElementName, unsigned int uSeqID) {
    time_t now = std::time(nullptr);
    struct tm local;
    if (localtime_r(&now, &local) == nullptr) {
        std::memset(&local, 0, sizeof(local));
    }
    char buf[64] = {0};
    int n = std::snprintf(buf, sizeof(buf), "%s%04d%02d%02d%02d%02d%02d%05u", strNetElementName.c_str(),
                          local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
                          local.tm_sec, uSeqID);
    if (n < 0 || static_cast<size_t>(n) >= sizeof(buf)) {
        VUZ_LOG_ERR(1, "GenerateTransactionNo", "%s", "snprintf_s szTransID failed");
        return std::string();
    }
    return buf;
}

void CVuzUtility::pthreadSetThreadname(unsigned long /*threadId*/, const char* /*name*/) {}
