// Time-zone texts of devices to UTC offsets and back, with the vendor's
// zone table where one is configured.
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "AdapterConfigRecords.h"
#include "KepErrorCode.h"
#include "KepLogLine.h"
#include "soapH.h"
#include "vuz_onvif_config_mgr.h"
#include "vuz_onvif_soap.h"

namespace {

const char* const kTzTitle = "Onvif soap get utc offset.";

// T[i], or 0 outside the text.
char At(const std::string& t, long i) {
    return (i < 0 || static_cast<size_t>(i) >= t.size()) ? '\0' : t[static_cast<size_t>(i)];
}
bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

const std::string* TzText(const tt__SystemDateTime* sdt) {
    if (sdt == nullptr || sdt->TimeZone == nullptr) {
        return nullptr;
    }
    return &sdt->TimeZone->TZ;
}

// The vendor's table for the device's model, else its "Default" table.
const OnvifTimeZone* FindTable(const _PU_TIME_CONF_STRU& conf, const char* fallbackLog) {
    COnvifConfigManager* mgr = COnvifConfigManager::Instance();
    if (mgr == nullptr) {
        return nullptr;
    }
    std::string brand(conf.Brand, strnlen(conf.Brand, sizeof(conf.Brand)));
    std::string model(conf.Model, strnlen(conf.Model, sizeof(conf.Model)));
    const OnvifTimeZone* table = mgr->GetVendorTimeZoneInfo(brand, model);
    if (table == nullptr) {
        KEP_LOGLINE_INFO(kTzTitle, fallbackLog, model.c_str());
        table = mgr->GetVendorTimeZoneInfo(brand, "Default");
    }
    return table;
}

time_t CalendarSeconds(const tt__DateTime& dt) {
    struct tm tm = {};
    tm.tm_year = dt.Date->Year - 1900;
    tm.tm_mon = dt.Date->Month - 1;
    tm.tm_mday = dt.Date->Day;
    tm.tm_hour = dt.Time->Hour;
    tm.tm_min = dt.Time->Minute;
    tm.tm_sec = dt.Time->Second;
    return timegm(&tm);
}

}  // namespace

int COnvifSoap::GetUtcOffsetSec(const tt__SystemDateTime* pSystemDateAndTime, _PU_TIME_CONF_STRU& stTimeConf) {
    const std::string* tz = TzText(pSystemDateAndTime);
    if (tz == nullptr) {
        KEP_LOGLINE_ERROR(KEP_NULL_POINTER, kTzTitle, "SystemDateTime[%p].",
                          static_cast<const void*>(pSystemDateAndTime));
        return KEP_NULL_POINTER;
    }
    const OnvifTimeZone* table = FindTable(stTimeConf, "Not support this model[%s], use default timezone.");
    if (table == nullptr) {
        KEP_LOGLINE_ERROR(KEP_VUZ_DEV_UN_SUPPORT, kTzTitle, "Get time zone info by sec fail.");
        return KEP_VUZ_DEV_UN_SUPPORT;
    }
    for (const auto& entry : *table) {
        if (tz->find(entry.second.chNormal) != std::string::npos) {
            stTimeConf.nDevTimeZone = entry.second.iOffsetSec;
            return 0;
        }
    }
    KEP_LOGLINE_ERROR(KEP_FAIL, kTzTitle, "Onvif soap get utc offset fail.");
    return KEP_FAIL;
}

int COnvifSoap::GetCommonBefZone(const std::string& strTz, size_t ipos, std::string& strdst, int& flag) {
    long p = static_cast<long>(ipos);
    if (p >= 2 && IsDigit(At(strTz, p - 2)) && IsDigit(At(strTz, p - 1))) {
        strdst = strTz.substr(ipos - 2, 2);
        if (p >= 3 && At(strTz, p - 3) == '-') {
            flag = 1;
        }
        return 0;
    }
    if (p >= 1 && IsDigit(At(strTz, p - 1))) {
        strdst = strTz.substr(ipos - 1, 1);
        if (p >= 2 && At(strTz, p - 2) == '-') {
            flag = 1;
        }
        return 0;
    }
    return 1;
}

int COnvifSoap::GetCommonAftZone(const std::string& strTz, size_t ipos, size_t len, std::string& strdst) {
    (void)strdst;
    size_t e = ipos + len;
    char next = At(strTz, static_cast<long>(e));
    bool decimal = strTz.find(".5") != std::string::npos || strTz.find(".75") != std::string::npos;
    if (e == strTz.size() || IsLetter(next)) {
        return 0;
    }
    return (!decimal && next == ':') ? 0 : 1;
}

int COnvifSoap::GetUncommonZone(const std::string& strTz, size_t ipos, std::string& strdst, int& flag) {
    (void)strdst;
    long p = static_cast<long>(ipos);
    if (p < 2) {
        return 1;
    }
    bool before = IsLetter(At(strTz, p - 1)) || (IsLetter(At(strTz, p - 2)) && At(strTz, p - 1) == '-');
    bool after = IsLetter(At(strTz, p + 1)) || (IsLetter(At(strTz, p + 2)) && IsDigit(At(strTz, p + 1)));
    if (!before || !after) {
        return 1;
    }
    if (At(strTz, p - 1) == '-') {
        flag = 1;
    }
    return 0;
}

int COnvifSoap::GetUtcOffsetSecByFuzzyMatch(const tt__SystemDateTime* pSystemDateAndTime,
                                            _PU_TIME_CONF_STRU& stTimeConf) {
    const std::string* tzp = TzText(pSystemDateAndTime);
    if (tzp == nullptr) {
        KEP_LOGLINE_ERROR(KEP_NULL_POINTER, kTzTitle, "SystemDateTime[%p].",
                          static_cast<const void*>(pSystemDateAndTime));
        return KEP_NULL_POINTER;
    }
    const std::string& t = *tzp;
    static const struct {
        const char* marker;
        int minutes;
        size_t length;
    } kMarkers[] = {{".5", 30, 2}, {":30", 30, 3}, {".75", 45, 3}, {":45", 45, 3}, {":00", 0, 3}};
    for (const auto& m : kMarkers) {
        size_t p = t.find(m.marker);
        if (p == std::string::npos) {
            continue;
        }
        std::string hours;
        int sign = -1;
        std::string unused;
        if (GetCommonBefZone(t, p, hours, sign) == 0 && GetCommonAftZone(t, p, m.length, unused) == 0) {
            stTimeConf.nDevTimeZone = (atoi(hours.c_str()) * 3600 + m.minutes * 60) * sign;
            return 0;
        }
    }
    for (int n = 14; n >= 0; --n) {
        std::string number = std::to_string(n);
        size_t pos = t.find(number);
        if (pos == std::string::npos) {
            continue;
        }
        long p = static_cast<long>(pos);
        int sign = -1;
        bool accepted = false;
        if (pos + 2 >= t.size()) {
            accepted = true;
        } else if (At(t, p + 1) == '-' || At(t, p + 2) == '-') {
            accepted = true;
        } else {
            std::string unused;
            int flag = -1;
            accepted = GetUncommonZone(t, pos, unused, flag) == 0;
        }
        if (accepted) {
            if (At(t, p - 1) == '-') {
                sign = 1;
            }
            stTimeConf.nDevTimeZone = n * 3600 * sign;
            return 0;
        }
    }
    return KEP_FAIL;
}

int COnvifSoap::GetTimeZoneInfoBySec(const _PU_TIME_CONF_STRU& stTimeConf, std::string& strTimeZone) {
    const char* title = "Onvif soap get time zone info by sec.";
    if (stTimeConf.nDevTimeZone < -43200 || stTimeConf.nDevTimeZone > 50400) {
        KEP_LOGLINE_ERROR(KEP_VUZ_TIMEZONE_SHIFT_INVALID, title, "Not support the time offset:[%d].",
                          stTimeConf.nDevTimeZone);
        return KEP_VUZ_TIMEZONE_SHIFT_INVALID;
    }
    const OnvifTimeZone* table = FindTable(stTimeConf, "Not support this model[%s], use default timezone.");
    if (table == nullptr) {
        KEP_LOGLINE_ERROR(KEP_VUZ_DEV_UN_SUPPORT, title, "Get time zone info by sec fail.");
        return KEP_VUZ_DEV_UN_SUPPORT;
    }
    for (const auto& entry : *table) {
        const _OnvifVendorTimeZoneInfo& z = entry.second;
        if (z.iMinSec <= stTimeConf.nDevTimeZone && stTimeConf.nDevTimeZone < z.iMaxSec) {
            strTimeZone = stTimeConf.bDevDSTType ? z.chDayLightSavings : z.chNormal;
            break;
        }
    }
    return 0;
}

int COnvifSoap::GetUtcOffset(const tt__SystemDateTime* pSystemDateAndTime, int& iDevTimeZone) {
    const char* missing = nullptr;
    if (pSystemDateAndTime == nullptr) {
        missing = "Point pSystemDateAndTime is null.";
    } else if (pSystemDateAndTime->UTCDateTime == nullptr) {
        missing = "Point pSystemDateAndTime->UTCDateTime is null.";
    } else if (pSystemDateAndTime->UTCDateTime->Date == nullptr) {
        missing = "Point pSystemDateAndTime->UTCDateTime->Date is null.";
    } else if (pSystemDateAndTime->UTCDateTime->Time == nullptr) {
        missing = "Point pSystemDateAndTime->UTCDateTime->Time is null.";
    } else if (pSystemDateAndTime->LocalDateTime == nullptr) {
        missing = "Point pSystemDateAndTime->LocalDateTime is null.";
    } else if (pSystemDateAndTime->LocalDateTime->Date == nullptr) {
        missing = "Point pSystemDateAndTime->LocalDateTime->Date is null.";
    } else if (pSystemDateAndTime->LocalDateTime->Time == nullptr) {
        missing = "Point pSystemDateAndTime->LocalDateTime->Time is null.";
    }
    if (missing != nullptr) {
        KEP_LOGLINE_ERROR(KEP_FAIL, kTzTitle, "%s", missing);
        return KEP_FAIL;
    }
    time_t local = CalendarSeconds(*pSystemDateAndTime->LocalDateTime);
    time_t utc = CalendarSeconds(*pSystemDateAndTime->UTCDateTime);
    iDevTimeZone = static_cast<int>(local - utc);
    KEP_LOGLINE_INFO(kTzTitle, "Local time is[%ld], utc time is[%ld], offset sec is [%d].", static_cast<long>(local),
                     static_cast<long>(utc), iDevTimeZone);
    return 0;
}

int COnvifSoap::GetUtcOffsetSpecial(const tt__SystemDateTime* pSystemDateAndTime, int& iDevTimeZone) {
    if (pSystemDateAndTime == nullptr) {
        KEP_LOGLINE_ERROR(KEP_FAIL, kTzTitle, "Point pSystemDateAndTime is null.");
        return KEP_FAIL;
    }
    const std::string* tzp = TzText(pSystemDateAndTime);
    if (tzp == nullptr) {
        return 0;
    }
    std::string t = tzp->substr(0, tzp->find(','));
    if (t.size() > 70) {
        t.resize(70);
    }
    size_t start = t.find_first_of("0123456789+-");
    bool negative = start != std::string::npos && t[start] == '-';
    std::string hourText;
    if (start != std::string::npos) {
        size_t end = t.find_first_not_of("0123456789+-.", start);
        hourText = t.substr(start, end == std::string::npos ? std::string::npos : end - start);
    }
    std::string minuteText;
    size_t colon = t.find(':');
    if (colon != std::string::npos) {
        size_t end = t.find_first_not_of("0123456789", colon + 1);
        minuteText = t.substr(colon + 1, end == std::string::npos ? std::string::npos : end - colon - 1);
    }
    float hours = hourText.empty() ? 0.0f : strtof(hourText.c_str(), nullptr);
    float minutes = minuteText.empty() ? 0.0f : strtof(minuteText.c_str(), nullptr);
    float seconds = hours * -3600.0f + minutes * (negative ? 60.0f : -60.0f);
    // Digits beyond any zone (or beyond an int) are refused, not converted.
    if (!(seconds > -86400.0f * 7 && seconds < 86400.0f * 7)) {
        KEP_LOGLINE_ERROR(KEP_FAIL, kTzTitle, "Time offset of [%s] is out of range.", t.c_str());
        return KEP_FAIL;
    }
    iDevTimeZone = static_cast<int>(seconds);
    KEP_LOGLINE_INFO(kTzTitle, "Time offset sec is [%d].", iDevTimeZone);
    return 0;
}
