// Device clock settings and NTP servers through the device service.
#include <cstring>

#include "AdapterConfigRecords.h"
#include "KepBaseUtil.h"
#include "KepErrorCode.h"
#include "KepLogLine.h"
#include "VuzErrorMgr.h"
#include "soapH.h"
#include "vuz_onvif_soap_call.h"
#include "vuz_onvif_soap.h"

namespace {

const char* const kClockTitle = "Onvif soap device clock.";

}  // namespace

// The frame of a device-service clock call; a set call's report names the end point.
SoapOp COnvifSoap::ClockOp(const char* reportTitle, bool withEndpoint, int reportCode) {
    SoapOp op(ONVIF_SERVICE_DEVICE, kClockTitle);
    if (reportTitle != nullptr) {
        op.report = SoapReport::Device;
        op.reportTitle = reportTitle;
    }
    op.reportCode = reportCode;
    if (withEndpoint) {
        op.param = "endpoint[" + GetServiceEndPoint(ONVIF_SERVICE_DEVICE) + "]";
    }
    return op;
}

int COnvifSoap::GetSystemTimePara(_PU_TIME_CONF_STRU& stTimeConf) {
    _tds__GetSystemDateAndTime req;
    _tds__GetSystemDateAndTimeResponse rsp;
    return Call(
        ClockOp("OnvifSDK Get System Time", false, 0),
        [&](struct soap& ctx, const char* ep) { soap_call___tds__GetSystemDateAndTime(&ctx, ep, "", &req, rsp); },
        [&](struct soap&) -> int {
            int r = 1;
            const tt__SystemDateTime* sdt = rsp.SystemDateAndTime;
            if (sdt != nullptr) {
                stTimeConf.bDevDSTType = sdt->DaylightSavings;
                if (sdt->DateTimeType == tt__SetDateTimeType__Manual) {
                    stTimeConf.nTimeType = 0;
                } else if (sdt->DateTimeType == tt__SetDateTimeType__NTP) {
                    stTimeConf.nTimeType = 1;
                } else {
                    KEP_LOGLINE_ERROR(KEP_FAIL, kClockTitle, "Not support the mode:[%d]",
                                      static_cast<int>(sdt->DateTimeType));
                    return KEP_FAIL;
                }
                r = GetUtcOffsetSec(sdt, stTimeConf);
                if (r == KEP_FAIL) {
                    r = GetUtcOffsetSecByFuzzyMatch(sdt, stTimeConf);
                }
            }
            if (r != 0) {
                stTimeConf.nDevTimeZone = 20;
                KEP_LOGLINE_ERROR(KEP_VUZ_DEV_UN_SUPPORT, kClockTitle, "Device[%s] time zone is unknown.", m_szIP);
            }
            return 0;
        });
}

int COnvifSoap::GetNtpPara(_PU_TIME_CONF_STRU& stTimeConf) {
    _tds__GetNTP req;
    _tds__GetNTPResponse rsp;
    return Call(
        ClockOp("OnvifSDK Get Ntp", false, 0),
        [&](struct soap& ctx, const char* ep) { soap_call___tds__GetNTP(&ctx, ep, "", &req, rsp); },
        [&](struct soap&) -> int {
            const tt__NTPInformation* info = rsp.NTPInformation;
            if (info != nullptr) {
                stTimeConf.nNTPType = info->FromDHCP ? 0 : 1;
                const std::vector<tt__NetworkHost*>& hosts = info->FromDHCP ? info->NTPFromDHCP : info->NTPManual;
                bool haveIp = false;
                bool haveDns = false;
                for (const tt__NetworkHost* h : hosts) {
                    if (h == nullptr) {
                        continue;
                    }
                    if (!haveIp && h->Type == tt__NetworkHostType__IPv4 && h->IPv4Address != nullptr) {
                        KEP_SNPRINTF(stTimeConf.uNTPServerIP, sizeof(stTimeConf.uNTPServerIP), 128, "%s",
                                     h->IPv4Address->c_str());
                        stTimeConf.nNTPIPType = 0;
                        haveIp = true;
                    } else if (!haveIp && h->Type == tt__NetworkHostType__IPv6 && h->IPv6Address != nullptr) {
                        KEP_SNPRINTF(stTimeConf.uNTPServerIP, sizeof(stTimeConf.uNTPServerIP), 128, "%s",
                                     h->IPv6Address->c_str());
                        stTimeConf.nNTPIPType = 1;
                        haveIp = true;
                    } else if (!haveDns && h->Type == tt__NetworkHostType__DNS && h->DNSname != nullptr) {
                        KEP_SNPRINTF(stTimeConf.uNTPDnsName, sizeof(stTimeConf.uNTPDnsName), 128, "%s",
                                     h->DNSname->c_str());
                        haveDns = true;
                    }
                }
            }
            return 0;
        });
}

int COnvifSoap::SetSystemDateAndTime(const _PU_TIME_CONF_STRU& stTimeConf) {
    if (stTimeConf.nDevTimeZone == 20) {
        KEP_LOGLINE_ERROR(KEP_VUZ_SET_TIME_PARAM_ERROR, kClockTitle, "nDevTimeZone is wrong.");
        return KEP_VUZ_SET_TIME_PARAM_ERROR;
    }
    int type = stTimeConf.nTimeType;
    if (type == 2) {
        PU_TIME_CONF_STRU current;
        memset(&current, 0, sizeof(current));
        int r = GetSystemTimePara(current);
        if (r != 0) {
            KEP_LOGLINE_ERROR(KEP_VUZ_GET_TIME_PARAM_ERROR, kClockTitle, "Device[%s] get time type failed.", m_szIP);
            return r;
        }
        type = current.nTimeType;
    }
    std::string zone;
    int r = GetTimeZoneInfoBySec(stTimeConf, zone);
    if (r != 0) {
        KEP_LOGLINE_ERROR(KEP_VUZ_SET_TIME_PARAM_ERROR, kClockTitle, "Device[%s] time zone text failed.", m_szIP);
        return r;
    }
    if (zone.empty() || zone == "UNSUPPORT") {
        KEP_LOGLINE_ERROR(KEP_VUZ_DEV_UN_SUPPORT, kClockTitle, "timezone is [%d].", stTimeConf.nDevTimeZone);
        return KEP_VUZ_DEV_UN_SUPPORT;
    }
    _tds__SetSystemDateAndTime req;
    req.DateTimeType = type == 1 ? tt__SetDateTimeType__NTP : tt__SetDateTimeType__Manual;
    req.DaylightSavings = stTimeConf.bDevDSTType;
    tt__TimeZone tz;
    tz.TZ = zone;
    req.TimeZone = &tz;
    _tds__SetSystemDateAndTimeResponse rsp;
    r = Call(
        ClockOp("OnvifSDK Set Sys DateAndTime", true, 0),
        [&](struct soap& ctx, const char* ep) { soap_call___tds__SetSystemDateAndTime(&ctx, ep, "", &req, rsp); },
        [&](struct soap&) -> int {
            KEP_LOGLINE_INFO(kClockTitle, "Device[%s] operate success.", m_szIP);
            return 0;
        });
    req.TimeZone = nullptr;
    return r;
}

int COnvifSoap::SetNtpPara(const _PU_TIME_CONF_STRU& stTimeConf) {
    _tds__SetNTP req;
    req.FromDHCP = false;
    std::string address(stTimeConf.uNTPServerIP, strnlen(stTimeConf.uNTPServerIP, 128));
    tt__NetworkHost host;
    if (!address.empty() && (stTimeConf.nNTPIPType == 0 || stTimeConf.nNTPIPType == 1)) {
        if (stTimeConf.nNTPIPType == 0) {
            host.Type = tt__NetworkHostType__IPv4;
            host.IPv4Address = &address;
        } else {
            host.Type = tt__NetworkHostType__IPv6;
            host.IPv6Address = &address;
        }
        req.NTPManual.push_back(&host);
    } else {
        KEP_LOGLINE_ERROR(KEP_FAIL, kClockTitle, "Set ntp para fail.");
    }
    _tds__SetNTPResponse rsp;
    int r = Call(
        ClockOp("OnvifSDK Set Ntp", true, 0),
        [&](struct soap& ctx, const char* ep) { soap_call___tds__SetNTP(&ctx, ep, "", &req, rsp); },
        [](struct soap&) -> int { return 0; });
    req.NTPManual.clear();
    host.IPv4Address = nullptr;
    host.IPv6Address = nullptr;
    return r;
}

int COnvifSoap::GetandSetSystemDateAndTime(int& stGetDateType, const int& stSetDateType) {
    _tds__SetSystemDateAndTime write;
    write.DateTimeType = static_cast<tt__SetDateTimeType>(stSetDateType);
    tt__TimeZone zone;
    tt__DateTime utc;
    tt__Date date;
    tt__Time time;
    bool same = false;
    _tds__GetSystemDateAndTime req;
    _tds__GetSystemDateAndTimeResponse got;
    int r = Call(
        ClockOp("OnvifSDK Get/Set Sys DateAndTime: Get", false, KEP_VUZ_ONVIF_SOAP_OPER_FAIL),
        [&](struct soap& ctx, const char* ep) { soap_call___tds__GetSystemDateAndTime(&ctx, ep, "", &req, got); },
        [&](struct soap&) -> int {
            const tt__SystemDateTime* sdt = got.SystemDateAndTime;
            if (sdt != nullptr) {
                stGetDateType = static_cast<int>(sdt->DateTimeType);
                if (stGetDateType == stSetDateType) {
                    same = true;
                    return 0;
                }
            }
            // The device gets back its own UTC time and zone: copied out of the
            // reading's memory before that is released.
            if (sdt != nullptr && sdt->TimeZone != nullptr && sdt->UTCDateTime != nullptr &&
                sdt->UTCDateTime->Date != nullptr && sdt->UTCDateTime->Time != nullptr) {
                write.DaylightSavings = sdt->DaylightSavings;
                zone.TZ = sdt->TimeZone->TZ;
                date.Year = sdt->UTCDateTime->Date->Year;
                date.Month = sdt->UTCDateTime->Date->Month;
                date.Day = sdt->UTCDateTime->Date->Day;
                time.Hour = sdt->UTCDateTime->Time->Hour;
                time.Minute = sdt->UTCDateTime->Time->Minute;
                time.Second = sdt->UTCDateTime->Time->Second;
                utc.Date = &date;
                utc.Time = &time;
                write.TimeZone = &zone;
                write.UTCDateTime = &utc;
            }
            return 0;
        });
    if (r != 0 || same) {
        return r;
    }
    _tds__SetSystemDateAndTimeResponse rsp;
    r = Call(
        ClockOp("OnvifSDK Get/Set Sys DateAndTime: Set", true, 0),
        [&](struct soap& ctx, const char* ep) { soap_call___tds__SetSystemDateAndTime(&ctx, ep, "", &write, rsp); },
        [](struct soap&) -> int { return 0; });
    write.TimeZone = nullptr;
    write.UTCDateTime = nullptr;
    return r;
}

int COnvifSoap::EnableNTP() {
    _tds__SetSystemDateAndTime write;
    write.DateTimeType = tt__SetDateTimeType__NTP;
    tt__TimeZone zone;
    _tds__GetSystemDateAndTime req;
    _tds__GetSystemDateAndTimeResponse got;
    int r = Call(
        ClockOp("OnvifSDK Enable NTP:Get System Date And Time ", false, 0),
        [&](struct soap& ctx, const char* ep) { soap_call___tds__GetSystemDateAndTime(&ctx, ep, "", &req, got); },
        [&](struct soap&) -> int {
            if (got.SystemDateAndTime == nullptr) {
                KEP_LOGLINE_ERROR(KEP_NULL_POINTER, kClockTitle, "SystemDateAndTime is null");
                return KEP_NULL_POINTER;
            }
            if (got.SystemDateAndTime->TimeZone != nullptr) {
                zone.TZ = got.SystemDateAndTime->TimeZone->TZ;
                write.TimeZone = &zone;
                write.DaylightSavings = got.SystemDateAndTime->DaylightSavings;
            }
            return 0;
        });
    if (r != 0) {
        return r;
    }
    _tds__SetSystemDateAndTimeResponse rsp;
    r = Call(
        ClockOp("OnvifSDK Enable NTP:Set System Date And Time ", true, 0),
        [&](struct soap& ctx, const char* ep) { soap_call___tds__SetSystemDateAndTime(&ctx, ep, "", &write, rsp); },
        [](struct soap&) -> int { return 0; });
    write.TimeZone = nullptr;
    return r;
}

int COnvifSoap::GetSystemDateAndTime(tt__Date& UTCDate, tt__Time& UTCTime) {
    _tds__GetSystemDateAndTime req;
    _tds__GetSystemDateAndTimeResponse rsp;
    return Call(
        ClockOp(nullptr, false, 0),
        [&](struct soap& ctx, const char* ep) { soap_call___tds__GetSystemDateAndTime(&ctx, ep, "", &req, rsp); },
        [&](struct soap&) -> int {
            const char* missing = nullptr;
            const tt__SystemDateTime* sdt = rsp.SystemDateAndTime;
            if (sdt == nullptr) {
                missing = "Point tds__GetSystemDateAndTimeResponse.SystemDateAndTime is null.";
            } else if (sdt->UTCDateTime == nullptr) {
                missing = "Point tds__GetSystemDateAndTimeResponse.SystemDateAndTime->UTCDateTime is null.";
            } else if (sdt->UTCDateTime->Date == nullptr) {
                missing = "Point tds__GetSystemDateAndTimeResponse.SystemDateAndTime->UTCDateTime->Date is null.";
            } else if (sdt->UTCDateTime->Time == nullptr) {
                missing = "Point tds__GetSystemDateAndTimeResponse.SystemDateAndTime->UTCDateTime->Time is null.";
            }
            if (missing != nullptr) {
                KEP_LOGLINE_ERROR(KEP_FAIL, kClockTitle, "%s", missing);
                return KEP_NULL_POINTER;
            }
            UTCDate.Year = sdt->UTCDateTime->Date->Year;
            UTCDate.Month = sdt->UTCDateTime->Date->Month;
            UTCDate.Day = sdt->UTCDateTime->Date->Day;
            UTCTime.Hour = sdt->UTCDateTime->Time->Hour;
            UTCTime.Minute = sdt->UTCDateTime->Time->Minute;
            UTCTime.Second = sdt->UTCDateTime->Time->Second;
            return 0;
        });
}
