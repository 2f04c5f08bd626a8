#include "VuzUtility.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <iconv.h>
#include <strings.h>

#include <mutex>

#include "BPMemStat.h"
#include "KepLogLine.h"

#include "BPOSTime.h"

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

void CVuzUtility::splitTrim(const std::string& src, const std::string& chlist, std::vector<std::string>& vecDest) {
    std::vector<std::string> pieces;
    split(src, chlist, pieces);
    for (std::string& piece : pieces) {
        trim(piece);
        if (!piece.empty()) vecDest.push_back(piece);
    }
}

void CVuzUtility::splitTrim_EX(const std::string& src, char ch, std::vector<std::string>& vecDest) {
    splitTrim_EX(src, std::string(1, ch), vecDest);
}

void CVuzUtility::splitTrim_EX(const std::string& src, const std::string& chlist, std::vector<std::string>& vecDest) {
    std::vector<std::string> pieces;
    split(src, chlist, pieces);
    for (const std::string& piece : pieces) {
        if (!piece.empty()) vecDest.push_back(piece);
    }
}

void CVuzUtility::split(const std::string& src, char ch, std::set<std::string>& setDest) {
    std::vector<std::string> pieces;
    split(src, ch, pieces);
    setDest.insert(pieces.begin(), pieces.end());
}

void CVuzUtility::split(const std::string& src, const std::string& chlist, std::set<std::string>& setDest) {
    std::vector<std::string> pieces;
    split(src, chlist, pieces);
    setDest.insert(pieces.begin(), pieces.end());
}

void CVuzUtility::splitTrim(const std::string& src, char ch, std::set<std::string>& setDest) {
    std::vector<std::string> pieces;
    splitTrim(src, ch, pieces);
    setDest.insert(pieces.begin(), pieces.end());
}

void CVuzUtility::splitTrim(const std::string& src, const std::string& chlist, std::set<std::string>& setDest) {
    std::vector<std::string> pieces;
    splitTrim(src, chlist, pieces);
    setDest.insert(pieces.begin(), pieces.end());
}

bool CVuzUtility::endWith(const std::string& strTarget, const std::string& strSuffix) {
    if (strSuffix.empty()) return true;
    const size_t pos = strTarget.rfind(strSuffix);
    return pos != std::string::npos && pos + strSuffix.size() == strTarget.size();
}

std::string& CVuzUtility::strReplace(std::string& strsrc, const std::string& strold, std::string strnew) {
    if (strsrc.empty() || strold.empty()) return strsrc;
    const size_t limit = 1024 * 1024;
    for (;;) {
        const size_t pos = strsrc.find(strold);
        if (pos == std::string::npos) break;
        strsrc.replace(pos, strold.size(), strnew);
        if (strsrc.size() > limit) {
            KEP_LOGLINE_ERROR(1, "strReplace", "%s", "replacement text holds the searched text; stopped");
            break;
        }
    }
    return strsrc;
}

std::string& CVuzUtility::strReplaceStep(std::string& strsrc, const std::string& strold, std::string strnew) {
    if (strsrc.empty() || strold.empty()) return strsrc;
    size_t from = 0;
    for (;;) {
        const size_t pos = strsrc.find(strold, from);
        if (pos == std::string::npos) break;
        strsrc.replace(pos, strold.size(), strnew);
        from = pos + strnew.size();
    }
    return strsrc;
}

uint32_t CVuzUtility::GetIntergerByHexString(const std::string& str) {
    std::string text = str.empty() ? std::string("0x00000000") : str;
    if (text.find("0x") == std::string::npos) text = "0x" + text;
    unsigned int value = 0;
    const int n = std::sscanf(text.c_str(), "%x", &value);
    if (n != 1) {
        KEP_LOGLINE_ERROR(1, "GetIntergerByHexString", "sscanf_s fail, return iret[%d]", n);
        return 0;
    }
    return value;
}

size_t CVuzUtility::lengthOfInt(size_t num) {
    size_t digits = 1;
    while (num >= 10) {
        num /= 10;
        ++digits;
    }
    return digits;
}

const char* CVuzUtility::strcasestr(const char* str, const char* subStr) {
    if (str == nullptr || subStr == nullptr || *subStr == '\0') return nullptr;
    const size_t n = std::strlen(subStr);
    for (const char* p = str; *p != '\0'; ++p) {
        if (strncasecmp(p, subStr, n) == 0) return p;
    }
    return nullptr;
}

const unsigned char* CVuzUtility::BytesCompare(const unsigned char* pSrc, unsigned int unSrcLength,
                                               const unsigned char* pSub, unsigned int unSubLength) {
    if (pSrc == nullptr || pSub == nullptr || unSrcLength == 0 || unSubLength == 0 || unSubLength > unSrcLength) {
        return nullptr;
    }
    for (unsigned int i = 0; i + unSubLength <= unSrcLength; ++i) {
        if (std::memcmp(pSrc + i, pSub, unSubLength) == 0) return pSrc + i;
    }
    return nullptr;
}

int CVuzUtility::parseStr(std::string& strSrc, const char* pBeginStr, const char* pEndStr, std::string& strRet) {
    if (pBeginStr == nullptr || pEndStr == nullptr) return 1;
    const size_t beginLen = std::strlen(pBeginStr);
    const size_t endLen = std::strlen(pEndStr);
    const size_t pos1 = strSrc.find(pBeginStr);
    if (pos1 == std::string::npos) return 1;
    const size_t pos2 = strSrc.find(pEndStr, pos1 + beginLen);
    if (pos2 == std::string::npos) return 1;
    strRet = strSrc.substr(pos1 + beginLen, pos2 - pos1 - beginLen);
    strSrc = strSrc.substr(pos2 + endLen);
    return 0;
}

void CVuzUtility::AsciiString(char* asciiString, unsigned int asciiStringLen, const char* inputString) {
    if (asciiString == nullptr) {
        KEP_LOGLINE_NULLPTR("Point asciiString is null.");
        return;
    }
    if (inputString == nullptr) {
        KEP_LOGLINE_NULLPTR("Point inputString is null.");
        return;
    }
    if (asciiStringLen == 0) {
        KEP_LOGLINE_ERROR(1, "AsciiString", "%s", "memset_s asciiString failed.");
        return;
    }
    std::memset(asciiString, 0, asciiStringLen);
    unsigned int out = 0;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(inputString); *p != 0; ++p) {
        if (out + 1 >= asciiStringLen) break;
        if (*p < 128) asciiString[out++] = static_cast<char>(*p);
    }
}

int CVuzUtility::ConvertCharacterSet(const std::string& strInType, const char* szFrom, unsigned int uiFromLen,
                                     const std::string& strOutType, std::string& strTo, unsigned int /*uiToMaxLen*/) {
    if (szFrom == nullptr || *szFrom == '\0' || strInType.empty() || strOutType.empty()) return 1;
    if (strInType == strOutType) {
        strTo = szFrom;
        return 0;
    }
    strTo.clear();
    iconv_t cd = iconv_open(strOutType.c_str(), strInType.c_str());
    if (cd == reinterpret_cast<iconv_t>(-1)) return 1;
    const size_t inSize = static_cast<size_t>(uiFromLen) + 1;
    const size_t outSize = 2 * static_cast<size_t>(uiFromLen) + 1;
    char* in = new (std::nothrow) char[inSize]();
    if (in != nullptr) BP_MemInc(BP_MEM_ID_MAX);
    char* out = new (std::nothrow) char[outSize]();
    if (out != nullptr) BP_MemInc(BP_MEM_ID_MAX);
    int result = 1;
    if (in == nullptr || out == nullptr) {
        result = 109100004;
    } else {
        const size_t copy = strnlen(szFrom, uiFromLen);
        std::memcpy(in, szFrom, copy);
        char* inPtr = in;
        char* outPtr = out;
        size_t inLeft = uiFromLen;
        size_t outLeft = 2 * static_cast<size_t>(uiFromLen);
        const size_t rc = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
        strTo.append(out, static_cast<size_t>(outPtr - out));
        result = (rc == static_cast<size_t>(-1) || inLeft != 0) ? 1 : 0;
    }
    iconv_close(cd);
    if (in != nullptr) {
        delete[] in;
        BP_MemDec(BP_MEM_ID_MAX);
    }
    if (out != nullptr) {
        delete[] out;
        BP_MemDec(BP_MEM_ID_MAX);
    }
    return result;
}

int CVuzUtility::ConvertMultiByteCharacterSetToWide(const std::string&, std::wstring&, const std::string&) { return 1; }

int CVuzUtility::ConvertWideByteCharacterSetToMulti(const std::wstring&, const std::string&, std::string&) { return 1; }

size_t CVuzUtility::RotatingHash(const std::string& key, size_t count) {
    if (count == 0) return 0;
    uint64_t hash = key.size();
    for (char c : key) {
        const uint64_t widened = static_cast<uint64_t>(static_cast<int64_t>(static_cast<signed char>(c)));
        hash = (hash << 4) ^ (hash >> 28) ^ widened;
    }
    return static_cast<size_t>(hash % count);
}

unsigned short CVuzUtility::CalcCRCXModem(const char* message, unsigned int len) {
    if (message == nullptr) return 1;
    uint16_t crc = 0;
    for (unsigned int i = 0; i < len; ++i) {
        crc = static_cast<uint16_t>(crc ^ (static_cast<uint16_t>(static_cast<unsigned char>(message[i])) << 8));
        for (int bit = 0; bit < 8; ++bit) {
            crc = (crc & 0x8000) != 0 ? static_cast<uint16_t>((crc << 1) ^ 0x1021) : static_cast<uint16_t>(crc << 1);
        }
    }
    return crc;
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
    KEP_LOGLINE_INFO("Check 35114 level.", "%s", "start.");
    if (strLevel.size() != iExpectLen) return false;
    return strLevel == "A" || strLevel == "B" || strLevel == "C";
}

bool CVuzUtility::CheckKeyLabel(const std::string& strKeyLabel, unsigned int iExpectMinLen,
                                unsigned int iExpectMaxLen) {
    KEP_LOGLINE_INFO("Check key label.", "%s", "start.");
    if (strKeyLabel.size() < iExpectMinLen || strKeyLabel.size() > iExpectMaxLen) return false;
    for (char c : strKeyLabel) {
        const bool alnum = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        if (!alnum) return false;
    }
    return true;
}

bool CVuzUtility::CheckServerID(const std::string& strServerID, unsigned int iExpectLen) {
    KEP_LOGLINE_INFO("Check server id.", "%s", "start.");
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

// The process clock, which tests can move (BP::OSTime manual mode).
time_t CVuzUtility::GetCurTimeNoFormat() { return static_cast<time_t>(BP::OSTime::Time()); }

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
        KEP_LOGLINE_ERROR(1, "GetCurrentUtcTime", "%s", "snprintf_s strTime failed");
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
        KEP_LOGLINE_ERROR(1, "GetCurrentUtcTime", "%s", "snprintf_s strTime failed");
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
        KEP_LOGLINE_ERROR(1, "GenerateTransactionNo", "%s", "snprintf_s szTransID failed");
        return std::string();
    }
    return buf;
}

void CVuzUtility::pthreadSetThreadname(unsigned long /*threadId*/, const char* /*name*/) {}
