// Time texts, record-type letters and small text helpers of ZORV_SS_UTILITIES.
#include "SSUtilities.h"

#include "KepLogLine.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Writes the fields of t (broken down by `breakDown`) with `format`; an empty
// text when the buffer is not larger than the text.
char* WriteTime(char* buf, unsigned int size, const struct tm& f, const char* format, int addMinute) {
    char text[64];
    const int n = std::snprintf(text, sizeof(text), format, f.tm_year + 1900, f.tm_mon + 1, f.tm_mday, f.tm_hour,
                                f.tm_min + addMinute, f.tm_sec);
    if (n < 0 || static_cast<unsigned int>(n) >= size) {
        buf[0] = '\0';
    } else {
        std::memcpy(buf, text, static_cast<size_t>(n) + 1);
    }
    return buf;
}

struct tm LocalFields(long t) {
    struct tm f;
    std::memset(&f, 0, sizeof(f));
    const time_t tt = static_cast<time_t>(t);
    if (localtime_r(&tt, &f) == nullptr) {
        KEP_LOGLINE_ERROR(0, "An error occurred when the internationalstandard time",
                          " [%d] was converted to the local time", static_cast<int>(t));
        std::memset(&f, 0, sizeof(f));
    }
    return f;
}

int Digits(const char* p, int n) {
    int v = 0;
    for (int i = 0; i < n; ++i) v = v * 10 + (p[i] - '0');
    return v;
}

time_t LocalNoDst(struct tm& f) {
    f.tm_isdst = 0;
    return mktime(&f);
}

}  // namespace

namespace ZORV_SS_UTILITIES {

char* time2str(char* pDestBuf, unsigned int nbuflen, long t) {
    if (pDestBuf == nullptr) {
        KEP_LOGLINE_ERROR(0, "Input parameter NULL", "%s", "");
        return nullptr;
    }
    return WriteTime(pDestBuf, nbuflen, LocalFields(t), "%04d%02d%02d%02d%02d%02d", 0);
}

char* time2str(char* pDestBuf, unsigned int nbuflen, const time_t* t) {
    if (t == nullptr) {
        KEP_LOGLINE_ERROR(0, "Input parameter NULL", "%s", "");
        return nullptr;
    }
    return time2str(pDestBuf, nbuflen, static_cast<long>(*t));
}

char* time2millistr(char* pDestBuf, unsigned int nbuflen, long t) {
    if (pDestBuf == nullptr) return nullptr;
    return WriteTime(pDestBuf, nbuflen, LocalFields(t), "%04d%02d%02d%02d%02d%02d000", 0);
}

char* time2minutestr(char* pDestBuf, unsigned int nbuflen, long t) {
    if (pDestBuf == nullptr) return nullptr;
    struct tm f = LocalFields(t + 60);
    f.tm_sec = 0;
    return WriteTime(pDestBuf, nbuflen, f, "%04d%02d%02d%02d%02d00", 0);
}

char* time2utcstr(char* pDestBuf, unsigned int nbuflen, long t, ZORV_TIME_FORMAT eFormat) {
    if (pDestBuf == nullptr) {
        KEP_LOGLINE_ERROR(0, "ZORV util time to utc str", "Input parameter NULL");
        return nullptr;
    }
    const struct tm f = LocalFields(t + get_time_zone_offset());
    return WriteTime(
        pDestBuf, nbuflen, f,
        eFormat == TIME_FORMAT_YYYYMMDDTHHMMSSZ ? "%04d%02d%02dT%02d%02d%02dZ" : "%04d%02d%02d%02d%02d%02d", 0);
}

time_t str2time(const char* pStr) {
    if (pStr == nullptr || strnlen(pStr, 14) < 14) {
        KEP_LOGLINE_ERROR(0, "Input parameter illegal", "%s", "");
        return -1;
    }
    struct tm f;
    std::memset(&f, 0, sizeof(f));
    f.tm_year = Digits(pStr, 4) - 1900;
    f.tm_mon = Digits(pStr + 4, 2) - 1;
    f.tm_mday = Digits(pStr + 6, 2);
    f.tm_hour = Digits(pStr + 8, 2);
    f.tm_min = Digits(pStr + 10, 2);
    f.tm_sec = Digits(pStr + 12, 2);
    return LocalNoDst(f);
}

time_t str2time(const char* pStr, const char* pFormat) {
    if (pStr == nullptr) {
        KEP_LOGLINE_ERROR(0, "Point pStr is null.", "Make sure there is something wrong");
        return 0;
    }
    if (pFormat == nullptr) {
        KEP_LOGLINE_ERROR(0, "Point pFormat is null.", "Make sure there is something wrong");
        return 0;
    }
    if (std::strlen(pStr) != std::strlen(pFormat)) return 0;
    const char letters[] = {'Y', 'M', 'D', 'h', 'm', 's'};
    int values[6];
    for (int i = 0; i < 6; ++i) {
        const char* pch = std::strchr(pFormat, letters[i]);
        if (pch == nullptr) {
            KEP_LOGLINE_ERROR(0, "Point pch is null.", "Make sure there is something wrong");
            return 0;
        }
        const int width = i == 0 ? 4 : 2;
        const size_t at = static_cast<size_t>(pch - pFormat);
        if (at + width > std::strlen(pStr)) return 0;
        char field[5] = {0};
        std::memcpy(field, pStr + at, static_cast<size_t>(width));
        values[i] = std::atoi(field);
    }
    if (values[0] < 1900 || values[1] < 1 || values[2] < 0 || values[3] < 0 || values[4] < 0 || values[5] < 0) {
        return 0;
    }
    struct tm f;
    std::memset(&f, 0, sizeof(f));
    f.tm_year = values[0] - 1900;
    f.tm_mon = values[1] - 1;
    f.tm_mday = values[2];
    f.tm_hour = values[3];
    f.tm_min = values[4];
    f.tm_sec = values[5];
    return LocalNoDst(f);
}

time_t utcstr2time(const char* pStr, const char* pFormat) {
    const time_t local = str2time(pStr, pFormat);
    return local == 0 ? 0 : local - get_time_zone_offset();
}

time_t ull2second(unsigned long long time) {
    const std::string text = std::to_string(time);
    if (text.size() != 17) return 0;
    return str2time(text.c_str(), "YYYYMMDDhhmmss000");
}

bool TimestrToTimeintMs(const std::string& strTime, unsigned long long& result) {
    std::string text = strTime;
    if (text.size() == 14) text += "000";
    if (text.size() != 17 || digit_check(text.c_str()) != 0) {
        KEP_LOGLINE_ERROR(0, "TimestrToTimeintMs 2 ", "strTime %s, len %d, tempTime %s, temlen %d", strTime.c_str(),
                          static_cast<int>(strTime.size()), text.c_str(), static_cast<int>(text.size()));
        return false;
    }
    struct tm f;
    std::memset(&f, 0, sizeof(f));
    f.tm_year = Digits(text.c_str(), 4) - 1900;
    f.tm_mon = Digits(text.c_str() + 4, 2) - 1;
    f.tm_mday = Digits(text.c_str() + 6, 2);
    f.tm_hour = Digits(text.c_str() + 8, 2);
    f.tm_min = Digits(text.c_str() + 10, 2);
    f.tm_sec = Digits(text.c_str() + 12, 2);
    f.tm_isdst = -1;
    const time_t t = mktime(&f);
    if (t == static_cast<time_t>(-1)) return false;
    result =
        static_cast<unsigned long long>(t) * 1000ULL + static_cast<unsigned long long>(Digits(text.c_str() + 14, 3));
    return true;
}

unsigned long long ULLTimeToMs(unsigned long long time) {
    unsigned long long ms = 0;
    return TimestrToTimeintMs(std::to_string(time), ms) ? ms : 0;
}

int hh24miss2second(const char* strTime) {
    if (strTime == nullptr || strnlen(strTime, 6) < 6 || digit_check(std::string(strTime, 6).c_str()) != 0) {
        KEP_LOGLINE_ERROR(0, "Input parameter error", "%s", "");
        return -1;
    }
    const int h = Digits(strTime, 2);
    const int m = Digits(strTime + 2, 2);
    const int s = Digits(strTime + 4, 2);
    if (s > 59) {
        KEP_LOGLINE_ERROR(0, "Second", "%d", s);
        return -1;
    }
    if (m > 59) {
        KEP_LOGLINE_ERROR(0, "Minute", "%d", m);
        return -1;
    }
    if (h > 24 || (h == 24 && (m != 0 || s != 0))) {
        KEP_LOGLINE_ERROR(0, "Hour", "%d", h);
        return -1;
    }
    return h * 3600 + m * 60 + s;
}

std::string UlltoStr(unsigned long long nValue) { return std::to_string(nValue); }

char* bit2str(char* strWeekFlag, unsigned char by) {
    if (strWeekFlag == nullptr) {
        KEP_LOGLINE_ERROR(0, "ZORV util bit to str", "Input parameter error");
        return nullptr;
    }
    for (int i = 0; i < 8; ++i) strWeekFlag[i] = ((by >> i) & 1) != 0 ? '1' : '0';
    strWeekFlag[8] = '\0';
    return strWeekFlag;
}

unsigned char str2bit(const char* strWeekFlag) {
    if (strWeekFlag == nullptr) {
        KEP_LOGLINE_ERROR(0, "str2bit", "Input parameter error");
        return 0;
    }
    unsigned char by = 0;
    for (int i = 0; i < 8 && strWeekFlag[i] != '\0'; ++i) {
        if (strWeekFlag[i] == '1') by = static_cast<unsigned char>(by | (1u << i));
    }
    return by;
}

}  // namespace ZORV_SS_UTILITIES

long get_time_zone_offset() {
    tzset();
    return timezone;
}

namespace {
const char kLetters[] = {'m', 'a', 'n', 'p', 'h', 'l', 'w'};
}

void postfix_for_devid(unsigned char ucRecordType, char& cPostfix) {
    cPostfix = ucRecordType < sizeof(kLetters) ? kLetters[ucRecordType] : 0;
}

void AppendRecordType(unsigned char recordType, char* newID, unsigned int pos) {
    char letter = 0;
    postfix_for_devid(recordType, letter);
    if (recordType == RECORD_TYPE_REAL_SNAPSHOT) letter = 's';
    if (recordType == RECORD_TYPE_HIS_SNAPSHOT) letter = 't';
    if (recordType == RECORD_TYPE_ILLEGAL_SNAPSHORT) letter = 'i';
    if (letter == 0) {
        KEP_LOGLINE_ERROR(0, "get_devid_for_bsm_by_type", "unknown RecordType[%02x]", recordType);
        return;
    }
    newID[pos] = letter;
}

char* get_devid_for_bsm_by_type(char* pNewID, unsigned int newIDLen, const char* pOldID, unsigned char ucRecordType,
                                bool bDevHead) {
    const unsigned int head = bDevHead ? 27 : 20;
    if (pNewID == nullptr || pOldID == nullptr || newIDLen < head + 2) return nullptr;
    std::memset(pNewID, 0, head + 2);
    std::strncpy(pNewID, pOldID, head);
    AppendRecordType(ucRecordType, pNewID, head);
    pNewID[head + 1] = '\0';
    return pNewID;
}

void get_record_type_by_devID(const char* pDevID, unsigned char& ucRecordType) {
    if (pDevID == nullptr) {
        ucRecordType = RECORD_TYPE_MAX;
        return;
    }
    switch (strnlen(pDevID, 21) > 20 ? pDevID[20] : '\0') {
        case 'm':
        case 'M':
            ucRecordType = MANUAL_RECORD;
            break;
        case 'a':
        case 'A':
            ucRecordType = ALARM_RECORD;
            break;
        case 'p':
        case 'P':
            ucRecordType = PRE_RECORD;
            break;
        case 'h':
        case 'H':
            ucRecordType = MEND_RECORD;
            break;
        case 'l':
        case 'L':
            ucRecordType = LOCK_RECORD;
            break;
        case 'w':
        case 'W':
            ucRecordType = PRE_TO_RECORD;
            break;
        case 's':
        case 'S':
        case 'x':
            ucRecordType = RECORD_TYPE_REAL_SNAPSHOT;
            break;
        case 't':
        case 'T':
            ucRecordType = RECORD_TYPE_HIS_SNAPSHOT;
            break;
        case 'i':
        case 'I':
            ucRecordType = RECORD_TYPE_ILLEGAL_SNAPSHORT;
            break;
        default:
            ucRecordType = PLAN_RECORD;
            break;
    }
}

bool IsImageIPC(unsigned char ucRecordType) { return ucRecordType >= 64 && ucRecordType <= 66; }

bool hasImgPrefix(const std::string& fullString) { return fullString.compare(0, 11, "DEVICE_IMG_") == 0; }

int trans_dev_vendor(const std::string& vendorName) {
    std::string name = vendorName;
    trimString(name);
    if (name.size() != 6) return 1;
    for (size_t i = 0; i < 6; ++i) {
        if (std::tolower(static_cast<unsigned char>(name[i])) != "vantor"[i]) return 1;
    }
    return 0;
}
