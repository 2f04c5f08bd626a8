// Time texts of the gateway's utility object.
#include <cstdio>
#include <cstring>
#include <ctime>

#include "KepLogLine.h"
#include "VuzUtility.h"

namespace {

const char* const kPlain = "%04d%02d%02d%02d%02d%02d";
const char* const kZulu = "%04d%02d%02dT%02d%02d%02dZ";
const char* const kDisplay = "%04d-%02d-%02d %02d:%02d:%02d";

// The pattern of the conversions: the plain one by name, otherwise the display one.
const char* ConversionPattern(const char* pFormat) {
    return std::strcmp(pFormat, "YYYYMMDDhhmmss") == 0 ? kPlain : kDisplay;
}

// The pattern of the clock texts, which also know the "Z" form.
const char* ClockPattern(const char* pFormat) {
    if (pFormat != nullptr && std::strcmp(pFormat, "YYYYMMDDhhmmss") == 0) return kPlain;
    if (pFormat != nullptr && std::strcmp(pFormat, "YYYYMMDDThhmmssZ") == 0) return kZulu;
    return kDisplay;
}

// Six fields of a time text taken as local time; fields not read count as
// the epoch's (1970-01-01 00:00:00).
time_t ScanLocal(const char* pSrc, const char* scanFormat) {
    int f[6] = {1970, 1, 1, 0, 0, 0};
    const int n = std::sscanf(pSrc, scanFormat, &f[0], &f[1], &f[2], &f[3], &f[4], &f[5]);
    if (n != 6) KEP_LOGLINE_ERROR(1, "Vuz utility", "sscanf_s fail, return len[%d]", n);
    struct tm t;
    std::memset(&t, 0, sizeof(t));
    t.tm_year = f[0] - 1900;
    t.tm_mon = f[1] - 1;
    t.tm_mday = f[2];
    t.tm_hour = f[3];
    t.tm_min = f[4];
    t.tm_sec = f[5];
    t.tm_isdst = -1;
    return mktime(&t);
}

bool Print(char* out, size_t size, const char* pattern, const struct tm& t) {
    const int n =
        std::snprintf(out, size, pattern, t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec);
    return n >= 0 && static_cast<size_t>(n) < size;
}

// Local time of the instant whose UTC reading is the text; the DST flag.
int UtcTextToLocal(const char* pSrc, const char* scanFormat, struct tm& local) {
    tzset();
    time_t t = ScanLocal(pSrc, scanFormat) - timezone;
    localtime_r(&t, &local);
    const int isdst = local.tm_isdst;
    if (isdst > 0) {
        t += isdst * 3600;
        localtime_r(&t, &local);
    }
    return isdst;
}

}  // namespace

void CVuzUtility::ParseGLUTCTimeToLocalTime(time_t GlUtcTime, std::string& pLocalTime, std::string strFormat) {
    struct tm local;
    if (localtime_r(&GlUtcTime, &local) == nullptr) {
        KEP_LOGLINE_ERROR(1, "ParseGLUTCTimeToLocalTime", "%s", "snprintf_s strTime failed");
        return;
    }
    char buf[20] = {0};
    if (!Print(buf, sizeof(buf), ClockPattern(strFormat.c_str()), local)) {
        KEP_LOGLINE_ERROR(1, "ParseGLUTCTimeToLocalTime", "%s", "snprintf_s strTime failed");
        return;
    }
    pLocalTime = buf;
}

int CVuzUtility::TransISOUTCFormatToString(std::string& strUtcTime, const char* pcTime) {
    if (pcTime == nullptr) {
        KEP_LOGLINE_ERROR(1, "TransISOUTCFormatToString", "fail, time[%s]", "null");
        return 1;
    }
    int f[6] = {0, 0, 0, 0, 0, 0};
    const int n = std::sscanf(pcTime, "%04d-%02d-%02dT%02d:%02d:%02d", &f[0], &f[1], &f[2], &f[3], &f[4], &f[5]);
    if (n != 6) {
        KEP_LOGLINE_ERROR(1, "TransISOUTCFormatToString", "sscanf_s fail, return len[%d]", n);
        return 1;
    }
    char buf[32] = {0};
    const int w = std::snprintf(buf, sizeof(buf), kPlain, f[0], f[1], f[2], f[3], f[4], f[5]);
    if (w < 0 || static_cast<size_t>(w) >= sizeof(buf)) return 1;
    strUtcTime = buf;
    return 0;
}

void CVuzUtility::TransLocalFormatToGMTUTC(time_t& iDst, const char* pSrc, const char* pFormat) {
    if (pSrc == nullptr || pFormat == nullptr) return;
    iDst = ScanLocal(pSrc, ConversionPattern(pFormat));
}

void CVuzUtility::TransLocalFormatToUTC(char* pDst, const char* pSrc, const char* pFormat) {
    if (pDst == nullptr || pSrc == nullptr || pFormat == nullptr) return;
    const char* pattern = ConversionPattern(pFormat);
    const time_t t = ScanLocal(pSrc, pattern);
    struct tm utc;
    if (gmtime_r(&t, &utc) == nullptr || !Print(pDst, 30, pattern, utc)) {
        KEP_LOGLINE_ERROR(1, "TransLocalFormatToUTC", "%s", "snprintf_s pDst failed");
    }
}

bool CVuzUtility::TransUTCFormatToLocal(char* pDst, const char* pSrc, const char* pFormat) {
    if (pDst == nullptr || pSrc == nullptr || pFormat == nullptr) return false;
    const char* pattern = ConversionPattern(pFormat);
    struct tm local;
    const int isdst = UtcTextToLocal(pSrc, pattern, local);
    if (!Print(pDst, 20, pattern, local)) {
        KEP_LOGLINE_ERROR(1, "TransUTCFormatToLocal", "%s", "snprintf_s pDst failed");
        return false;
    }
    KEP_LOGLINE_DEBUG("Vuz utility: Trans time from utc[%s] to local[%s]. isdst=[%d]", pSrc, pDst, isdst);
    return isdst > 0;
}

void CVuzUtility::TransUTCFormatToLocalEx(char* pDst, const char* pSrc, const char* pSrcFormat,
                                          const char* pDstFormat) {
    if (pDst == nullptr || pSrc == nullptr || pSrcFormat == nullptr || pDstFormat == nullptr) return;
    struct tm local;
    const int isdst = UtcTextToLocal(pSrc, pSrcFormat, local);
    char buf[30] = {0};
    // The caller's print format takes six ints, like the scan format.
    const int n = std::snprintf(buf, sizeof(buf), pDstFormat, local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                                local.tm_hour, local.tm_min, local.tm_sec);
    if (n < 0 || static_cast<size_t>(n) >= sizeof(buf)) {
        KEP_LOGLINE_ERROR(1, "TransUTCFormatToLocalEx", "%s", "snprintf_s pDst failed");
        return;
    }
    std::memcpy(pDst, buf, static_cast<size_t>(n) + 1);
    KEP_LOGLINE_DEBUG("Vuz utility: Trans time Ex from utc[%s] to local[%s]. isdst=[%d]", pSrc, pDst, isdst);
}
