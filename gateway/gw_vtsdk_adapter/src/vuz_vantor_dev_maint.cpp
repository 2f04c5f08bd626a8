// CVantorDev: reboot, registration refusal, time, network, video standard,
// password, configuration files, upload address, alarm guard and device logs.
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>

#include "BPDirectory.h"
#include "BPKeyConfig.h"
#include "BPMemStat.h"
#include "KepBaseUtil.h"
#include "KepErrorCode.h"
#include "KepLogLine.h"
#include "VuzConfigMgr.h"
#include "VuzErrorMgr.h"
#include "VuzSecurityMgr.h"
#include "VuzUtility.h"
#include "boundsafe.h"
#include "vtpusdk.h"
#include "vuz_vantor_convert.h"
#include "vuz_vantor_dev.h"
#include "vuz_vantor_sdk.h"

namespace {

// Wipes a buffer on every path.
class Wipe {
public:
    Wipe(void* p, size_t n) : m_p(p), m_n(n) {}
    ~Wipe() { memset_s(m_p, m_n, 0, m_n); }

private:
    void* m_p;
    size_t m_n;
};

void Report(const std::string& dev, const char* channel, int code, const char* title, const char* fmt, ...)
    __attribute__((format(printf, 5, 6)));
void Report(const std::string& dev, const char* channel, int code, const char* title, const char* fmt, ...) {
    char detail[1024];
    va_list ap;
    va_start(ap, fmt);
    vsnprintf(detail, sizeof(detail), fmt, ap);
    va_end(ap);
    VUZErrorMgr* mgr = VUZErrorMgr::getInstance();
    if (mgr != nullptr) mgr->reportError(dev.c_str(), channel, code, title, "%s", detail);
}

void ReportHst(const std::string& link, const std::string& dev, const char* channel, int code, const char* title,
               const char* fmt, ...) __attribute__((format(printf, 6, 7)));
void ReportHst(const std::string& link, const std::string& dev, const char* channel, int code, const char* title,
               const char* fmt, ...) {
    char detail[1024];
    va_list ap;
    va_start(ap, fmt);
    vsnprintf(detail, sizeof(detail), fmt, ap);
    va_end(ap);
    VUZErrorMgr* mgr = VUZErrorMgr::getInstance();
    if (mgr != nullptr) mgr->reportHstError(link.c_str(), dev.c_str(), channel, code, title, "%s", detail);
}

void CopyText(char* dst, size_t room, const char* src, size_t max) {
    size_t n = strnlen(src, max);
    if (n >= room) n = room - 1;
    memcpy(dst, src, n);
    dst[n] = '\0';
}

// The gateway's local time as 14 digits.
std::string LocalStamp() {
    struct timeval tv;
    gettimeofday(&tv, nullptr);
    struct tm t;
    time_t now = tv.tv_sec;
    localtime_r(&now, &t);
    char text[80];
    snprintf(text, sizeof(text), "%04ld%02ld%02ld%02ld%02ld%02ld", static_cast<long>(t.tm_year + 1900),
             static_cast<long>(t.tm_mon + 1), static_cast<long>(t.tm_mday), static_cast<long>(t.tm_hour),
             static_cast<long>(t.tm_min), static_cast<long>(t.tm_sec));
    return text;
}

// The device clock record for now, in UTC, with the given zone.
void NowForDevice(PU_SYSTEM_TIME& t) {
    char utc[32] = {0};
    VuzUtility().TransLocalFormatToUTC(utc, LocalStamp().c_str(), "YYYYMMDDhhmmss");
    VTSDKCONVERT::ParseProRecordTimeTosdk(utc, t.stSystime);
}

// The configuration-file password: a sealed setting of the adapter. False when unset or unreadable.
bool ConfigFilePassword(char* out, size_t size) {
    std::string sealed = VuzConfigMgr()->GetConfValue("VTSDK_CFG_FILE_PWD", "");
    if (sealed.empty()) return false;
    unsigned char plain[256];
    Wipe wipe(plain, sizeof(plain));
    memset(plain, 0, sizeof(plain));
    if (!CQELT().DecryptKey(reinterpret_cast<const unsigned char*>(sealed.c_str()), static_cast<int>(sealed.size()),
                            plain))
        return false;
    size_t n = strnlen(reinterpret_cast<char*>(plain), sizeof(plain));
    if (n == 0 || n >= size) return false;
    memcpy(out, plain, n);
    out[n] = '\0';
    return true;
}

}  // namespace

int CVantorDev::ReBoot(int type) {
    KEP_LOGLINE_INFO("VT Device ReBoot", "DevID[%s] type[%d]", m_strMainDevID.c_str(), type);
    if (m_Handle == 0) {
        KEP_LOGLINE_ERROR(KEP_VUZ_DEV_LOGIN_HANDLE_INVALID, "VT Device: ReBoot m_Handle is invalid!",
                          " DevID[%s] IP[%s] Handle[%u]", m_strMainDevID.c_str(), m_strIP.c_str(),
                          static_cast<unsigned>(m_Handle));
        return KEP_VUZ_DEV_LOGIN_HANDLE_INVALID;
    }
    if (type == 1) {
        char user[30] = {0};
        if (m_strUserName.size() >= sizeof(user)) {
            KEP_LOGLINE_ERROR(KEP_FAIL, "VT Device ReBoot", "strncpy_s szUserName failed!");
            return KEP_FAIL;
        }
        memcpy(user, m_strUserName.data(), m_strUserName.size());
        char plain[256];
        Wipe wipe(plain, sizeof(plain));
        memset(plain, 0, sizeof(plain));
        if (CSecurityMgr::Instance().DecryptString(m_strPassword.c_str(), plain, sizeof(plain)) != 0) {
            KEP_LOGLINE_ERROR(KEP_FAIL, "VT Device ReBoot", "decrypt password fail");
            return KEP_FAIL;
        }
        if (KEP_PU_Restore(m_Handle, user, plain) == 0) {
            ULONG no = KEP_PU_GetLastError();
            KEP_LOGLINE_ERROR(KEP_VUZ_REBOOT_MAIN_DEV_ERROR, "VT Device ReBoot:KEP_PU_Restore Failed!",
                              "MainDevID[%s], IP[%s], Handle[%lu]: SDK_ErrorNo[%d]", m_strMainDevID.c_str(),
                              m_strIP.c_str(), static_cast<unsigned long>(m_Handle), static_cast<int>(no));
            Report(m_strMainDevID, " ", KEP_VUZ_REBOOT_MAIN_DEV_ERROR, "VTSDK ReBoot: Restore",
                   "errorNo[%d],errorMsg[%s],DevIP[%s],", static_cast<int>(no), KEP_PU_GetErrorMsg(no),
                   m_strIP.c_str());
            return KEP_VUZ_REBOOT_MAIN_DEV_ERROR;
        }
        KEP_LOGLINE_INFO("VT Device ReBoot", "DevID[%s] restored", m_strMainDevID.c_str());
    }
    if (KEP_PU_Reboot(m_Handle) != 0) {
        KEP_LOGLINE_INFO("VantorDev ReBoot", "DevID[%s], IP[%s], Handle[%lu]: VantorDev ReBoot KEP_PU_Reboot OK!",
                         m_strMainDevID.c_str(), m_strIP.c_str(), static_cast<unsigned long>(m_Handle));
        return 0;
    }
    ULONG no = KEP_PU_GetLastError();
    KEP_LOGLINE_ERROR(KEP_VUZ_REBOOT_MAIN_DEV_ERROR, "VT Device ReBoot:KEP_PU_Reboot Failed!", "errorNo[%d]",
                      static_cast<int>(no));
    Report(m_strMainDevID, " ", KEP_VUZ_REBOOT_MAIN_DEV_ERROR, "VTSDK ReBoot", "errorNo[%d], errorMsg[%s]",
           static_cast<int>(no), KEP_PU_GetErrorMsg(no));
    return KEP_VUZ_REBOOT_MAIN_DEV_ERROR;
}

void CVantorDev::DevBatchResultNotify() {
    PU_DEVICE_REGISTER_RSP rsp;
    memset_s(&rsp, sizeof(rsp), 0, sizeof(rsp));
    rsp.enErrorCode = PU_ERROR_CODE_REGISTER_FAIL;
    if (KEP_PU_ResponseDeviceRegister(m_Handle, &rsp) == 0)
        KEP_LOGLINE_ERROR(KEP_VUZ_DEV_LOGIN_ERROR, "VantorDev DevBatchResultNotify",
                          "DevID[%s] IP[%s] Handle[%d]: KEP_PU_ResponseDeviceRegister failed! SDK_ErrorNo[%d]",
                          m_strMainDevID.c_str(), m_strIP.c_str(), static_cast<int>(m_Handle),
                          static_cast<int>(KEP_PU_GetLastError()));
    else
        KEP_LOGLINE_DEBUG("DevID[%s] registration refused", m_strMainDevID.c_str());
}

int CVantorDev::GetTimePara(PU_TIME_CONF_STRU& conf) {
    PU_NTP_PARA ntp;
    memset_s(&ntp, sizeof(ntp), 0, sizeof(ntp));
    if (KEP_PU_GetNTPPara(m_Handle, &ntp) == 0) {
        ULONG no = KEP_PU_GetLastError();
        KEP_LOGLINE_ERROR(KEP_VUZ_GET_TIME_PARAM_ERROR, "VT Dev Get TimePara: KEP_PU_GetNTPPara failed !",
                          "DevID[%s], DevIP[%s], Handle[%u], errorNO[%u], errorMsg[%s]", m_strMainDevID.c_str(),
                          m_strIP.c_str(), static_cast<unsigned>(m_Handle), static_cast<unsigned>(no),
                          KEP_PU_GetErrorMsg(no));
        ReportHst(m_strSCULinkID, m_strMainDevID, " ", KEP_VUZ_GET_TIME_PARAM_ERROR, "VTSDK Get Time: Get NTP",
                  "errorNo[%d],errorMsg[%s],DevIP[%s],", static_cast<int>(no), KEP_PU_GetErrorMsg(no), m_strIP.c_str());
        return KEP_VUZ_GET_TIME_PARAM_ERROR;
    }
    conf.nTimeType = ntp.bNTPEnable == 1 ? 1 : 0;
    CopyText(conf.uNTPServerIP, sizeof(conf.uNTPServerIP), ntp.szNTPAddress, 128);
    conf.nNTPType = 1;
    conf.nNTPIPType = 0;
    PU_SYSTEM_TIME t;
    memset_s(&t, sizeof(t), 0, sizeof(t));
    if (KEP_PU_GetDeviceTime(m_Handle, &t) == 0) {
        ULONG no = KEP_PU_GetLastError();
        KEP_LOGLINE_ERROR(KEP_VUZ_GET_TIME_PARAM_ERROR, "VT Dev Get TimePara: KEP_PU_GetDeviceTime failed !",
                          "DevID[%s], DevIP[%s], Handle[%u], errorNO[%u], errorMsg[%s]", m_strMainDevID.c_str(),
                          m_strIP.c_str(), static_cast<unsigned>(m_Handle), static_cast<unsigned>(no),
                          KEP_PU_GetErrorMsg(no));
        ReportHst(m_strSCULinkID, m_strMainDevID, " ", KEP_VUZ_GET_TIME_PARAM_ERROR, "VTSDK Get Dev Time",
                  "errorNo[%d],errorMsg[%s],DevIP[%s],", static_cast<int>(no), KEP_PU_GetErrorMsg(no), m_strIP.c_str());
        return KEP_VUZ_GET_TIME_PARAM_ERROR;
    }
    int64_t minutes = static_cast<int64_t>(t.ulDotTimeZone);
    if (t.lTimeZone < 0) minutes = -minutes;
    conf.nDevTimeZone = static_cast<int32_t>(t.lTimeZone * 3600 + minutes * 60);
    conf.bDevDSTType = false;
    return 0;
}

int CVantorDev::SetTimePara(const PU_TIME_CONF_STRU& conf) {
    int ntp = SetNTP(conf);
    int clock = SetSysTime(conf);
    if (ntp == 0 || clock == 0) {
        KEP_LOGLINE_INFO("VT Dev Set TimePara", "success.MainDevID[%s]", m_strMainDevID.c_str());
        return 0;
    }
    KEP_LOGLINE_ERROR(KEP_VUZ_SET_TIME_PARAM_ERROR, "VT Dev Set TimePara", "failed.MainDevID[%s]",
                      m_strMainDevID.c_str());
    return KEP_VUZ_SET_TIME_PARAM_ERROR;
}

int CVantorDev::SetNTP(const PU_TIME_CONF_STRU& conf) {
    PU_NTP_PARA ntp;
    memset_s(&ntp, sizeof(ntp), 0, sizeof(ntp));
    if (KEP_PU_GetNTPPara(m_Handle, &ntp) == 0) {
        ULONG no = KEP_PU_GetLastError();
        KEP_LOGLINE_ERROR(KEP_VUZ_SET_TIME_PARAM_ERROR, "VT Dev Set TimePara: KEP_PU_GetNTPPara failed !",
                          "DevID[%s], errorNO[%u], errorMsg[%s]", m_strMainDevID.c_str(), static_cast<unsigned>(no),
                          KEP_PU_GetErrorMsg(no));
        Report(m_strMainDevID, " ", KEP_VUZ_SET_TIME_PARAM_ERROR, "VTSDK Set Time: Get NTP",
               "errorNo[%d],errorMsg[%s],DevIP[%s],", static_cast<int>(no), KEP_PU_GetErrorMsg(no), m_strIP.c_str());
        return KEP_VUZ_SET_TIME_PARAM_ERROR;
    }
    if (conf.nTimeType == 2) return 0;
    if (conf.nTimeType == 1) {
        ntp.bNTPEnable = 1;
        size_t n = strnlen(conf.uNTPServerIP, sizeof(conf.uNTPServerIP));
        if (n >= sizeof(ntp.szNTPAddress)) {
            KEP_LOGLINE_ERROR(KEP_FAIL, "VT Dev Set TimePara", "strncpy_s NTP Address fail!Lens[%s]",
                              m_strMainDevID.c_str());
            return KEP_FAIL;
        }
        memset(ntp.szNTPAddress, 0, sizeof(ntp.szNTPAddress));
        memcpy(ntp.szNTPAddress, conf.uNTPServerIP, n);
    } else if (conf.nTimeType == 0) {
        ntp.bNTPEnable = 0;
    }
    KEP_LOGLINE_DEBUG("VT Dev Set TimePara: NTPAddress[%s] NTPEnable[%d]", ntp.szNTPAddress, ntp.bNTPEnable);
    if (KEP_PU_SetNTPPara(m_Handle, &ntp) != 0) return 0;
    ULONG no = KEP_PU_GetLastError();
    KEP_LOGLINE_ERROR(KEP_VUZ_SET_TIME_PARAM_ERROR, "VT Dev Set TimePara: KEP_PU_SetNTPPara failed !",
                      "DevID[%s], errorNO[%u], errorMsg[%s]", m_strMainDevID.c_str(), static_cast<unsigned>(no),
                      KEP_PU_GetErrorMsg(no));
    Report(m_strMainDevID, " ", KEP_VUZ_SET_TIME_PARAM_ERROR, "VTSDK Set Time: Set NTP",
           "errorNo[%d],errorMsg[%s],DevIP[%s],", static_cast<int>(no), KEP_PU_GetErrorMsg(no), m_strIP.c_str());
    return KEP_VUZ_SET_TIME_PARAM_ERROR;
}

int CVantorDev::SetSysTime(const PU_TIME_CONF_STRU& conf) {
    PU_SYSTEM_TIME t;
    memset_s(&t, sizeof(t), 0, sizeof(t));
    NowForDevice(t);
    t.lTimeZone = conf.nDevTimeZone / 3600;
    float fraction = static_cast<float>(conf.nDevTimeZone) / 3600.0f - static_cast<float>(t.lTimeZone);
    t.ulDotTimeZone = static_cast<ULONG>(std::fabs(fraction * 60.0f));
    KEP_LOGLINE_DEBUG("VT Dev Set SysTime %s-%s-%s %s:%s:%s zone %ld dot %lu", t.stSystime.szYear, t.stSystime.szMonth,
                      t.stSystime.szDay, t.stSystime.szHour, t.stSystime.szMinute, t.stSystime.szSecond,
                      static_cast<long>(t.lTimeZone), static_cast<unsigned long>(t.ulDotTimeZone));
    if (KEP_PU_SetDeviceTime(m_Handle, &t) != 0) return 0;
    ULONG no = KEP_PU_GetLastError();
    KEP_LOGLINE_ERROR(KEP_VUZ_SET_TIME_PARAM_ERROR, "VT Device Set TimePara:KEP_PU_SetDeviceTime Failed!",
                      "DevID[%s], errorNO[%u], errorMsg[%s]", m_strMainDevID.c_str(), static_cast<unsigned>(no),
                      KEP_PU_GetErrorMsg(no));
    Report(m_strMainDevID, " ", KEP_VUZ_SET_TIME_PARAM_ERROR, "VTSDK Set Time: Set Dev Time",
           "errorNo[%d],errorMsg[%s],year[%s],month[%s],day[%s],hour[%s],min[%s],sec[%s],timezone[%d],DotTimeZone[%lu]",
           static_cast<int>(no), KEP_PU_GetErrorMsg(no), t.stSystime.szYear, t.stSystime.szMonth, t.stSystime.szDay,
           t.stSystime.szHour, t.stSystime.szMinute, t.stSystime.szSecond, static_cast<int>(t.lTimeZone),
           static_cast<unsigned long>(t.ulDotTimeZone));
    return KEP_VUZ_SET_TIME_PARAM_ERROR;
}

void CVantorDev::SynDeviceTime() {
    PU_SYSTEM_TIME t;
    memset_s(&t, sizeof(t), 0, sizeof(t));
    NowForDevice(t);
    tzset();
    t.lTimeZone = static_cast<LONG>(timezone / -3600);
    t.ulDotTimeZone = 0;
    if (KEP_PU_SetDeviceTime(m_Handle, &t) == 0) {
        ULONG no = KEP_PU_GetLastError();
        KEP_LOGLINE_ERROR(KEP_VUZ_SET_TIME_PARAM_ERROR, "VantorDev SynDeviceTime",
                          "Do KEP_PU_SetDeviceTime error DevID[%s], DevIP[%s], Handle[%u], errorNO[%u], errorMsg[%s]",
                          m_strMainDevID.c_str(), m_strIP.c_str(), static_cast<unsigned>(m_Handle),
                          static_cast<unsigned>(no), KEP_PU_GetErrorMsg(no));
        return;
    }
    KEP_LOGLINE_DEBUG("DevID[%s] clock synchronised", m_strMainDevID.c_str());
}

int CVantorDev::GetNetPara(PU_NET_CONF_STRU& conf) {
    PU_DEVICE_ETHERNET_PARA eth;
    memset_s(&eth, sizeof(eth), 0, sizeof(eth));
    if (KEP_PU_GetDeviceEthernetPara(m_Handle, &eth) == 0) {
        ULONG no = KEP_PU_GetLastError();
        KEP_LOGLINE_ERROR(KEP_VUZ_GET_NET_PARAM_ERROR, "VantorDev Get NetPara failed !", "DevID[%s], errorNO[%u]",
                          m_strMainDevID.c_str(), static_cast<unsigned>(no));
        ReportHst(m_strSCULinkID, m_strMainDevID, " ", KEP_VUZ_GET_NET_PARAM_ERROR, "VTSDK Get Net: Get Dev Ethernet",
                  "errorNo[%d],errorMsg[%s],DevIP[%s],", static_cast<int>(no), KEP_PU_GetErrorMsg(no), m_strIP.c_str());
        return KEP_VUZ_GET_NET_PARAM_ERROR;
    }
    CopyText(conf.czDevIP, sizeof(conf.czDevIP), eth.szIPAddress, sizeof(eth.szIPAddress));
    CopyText(conf.czDevGWIP, sizeof(conf.czDevGWIP), eth.szGateWayAddress, sizeof(eth.szGateWayAddress));
    CopyText(conf.czSubNetMask, sizeof(conf.czSubNetMask), eth.szSubNetMask, sizeof(eth.szSubNetMask));
    PU_DEVICE_INFO info;
    memset_s(&info, sizeof(info), 0, sizeof(info));
    if (KEP_PU_GetDeviceInfo(m_Handle, &info) == 0) {
        ULONG no = KEP_PU_GetLastError();
        KEP_LOGLINE_ERROR(KEP_VUZ_GET_NET_PARAM_ERROR, "VantorDev Get DeviceInfo failed !", "DevID[%s], errorNO[%u]",
                          m_strMainDevID.c_str(), static_cast<unsigned>(no));
        ReportHst(m_strSCULinkID, m_strMainDevID, " ", KEP_VUZ_GET_NET_PARAM_ERROR, "VTSDK Get Net: Get Dev Info",
                  "errorNo[%d],errorMsg[%s],DevIP[%s],", static_cast<int>(no), KEP_PU_GetErrorMsg(no), m_strIP.c_str());
        return KEP_VUZ_GET_NET_PARAM_ERROR;
    }
    CopyText(conf.czMACAddr, sizeof(conf.czMACAddr), info.stDeviceVersion.szReserved, 24);
    conf.nNTPIPType = 0;
    conf.nMaxMTU = 1500;
    conf.nDevPort = m_nPort;
    return 0;
}

int CVantorDev::SetNetPara(const PU_NET_CONF_STRU& conf) {
    PU_DEVICE_ETHERNET_PARA eth;
    memset_s(&eth, sizeof(eth), 0, sizeof(eth));
    if (KEP_PU_GetDeviceEthernetPara(m_Handle, &eth) == 0) {
        ULONG no = KEP_PU_GetLastError();
        KEP_LOGLINE_ERROR(KEP_VUZ_SET_NET_PARAM_ERROR, "VantorDev Set NetPara KEP_PU_GetDeviceEthernetPara failed !",
                          "DevID[%s], errorNO[%u]", m_strMainDevID.c_str(), static_cast<unsigned>(no));
        Report(m_strMainDevID, " ", KEP_VUZ_GET_NET_PARAM_ERROR, "VTSDK Set Net: Get Dev Ethernet",
               "errorNo[%d],errorMsg[%s],DevIP[%s],", static_cast<int>(no), KEP_PU_GetErrorMsg(no), m_strIP.c_str());
        return KEP_VUZ_SET_NET_PARAM_ERROR;
    }
    eth.bDhcpEnable = 0;
    CopyText(eth.szIPAddress, sizeof(eth.szIPAddress), conf.czDevIP, 15);
    CopyText(eth.szGateWayAddress, sizeof(eth.szGateWayAddress), conf.czDevGWIP, 15);
    CopyText(eth.szSubNetMask, sizeof(eth.szSubNetMask), conf.czSubNetMask, 15);
    if (KEP_PU_SetDeviceEthernetPara(m_Handle, &eth) != 0) return 0;
    ULONG no = KEP_PU_GetLastError();
    KEP_LOGLINE_ERROR(KEP_VUZ_SET_NET_PARAM_ERROR, "VantorDev Set NetPara KEP_PU_SetDeviceEthernetPara failed !",
                      "DevID[%s], errorNO[%u]", m_strMainDevID.c_str(), static_cast<unsigned>(no));
    Report(m_strMainDevID, " ", KEP_VUZ_SET_NET_PARAM_ERROR, "VTSDK Set Net: Set Dev Ethernet",
           "errorNo[%d],errorMsg[%s],IPAddress[%s],GateWayAddress[%s],SubNetMask[%s]", static_cast<int>(no),
           KEP_PU_GetErrorMsg(no), eth.szIPAddress, eth.szGateWayAddress, eth.szSubNetMask);
    return KEP_VUZ_SET_NET_PARAM_ERROR;
}

int CVantorDev::SetVideoFormat(const std::string& format) {
    int32_t value;
    if (format == "PAL") {
        value = PU_VIDEO_FORMAT_PAL;
    } else if (format == "NTSC") {
        value = PU_VIDEO_FORMAT_NTSC;
    } else {
        KEP_LOGLINE_ERROR(KEP_PARA_INVALID, "VT Device: Set Video Format Time Failed.", "Video Format is invalid.");
        return KEP_PARA_INVALID;
    }
    if (KEP_PU_SetDeviceVideoFormat(m_Handle, StartChannelNo(), value) != 0) return 0;
    ULONG no = KEP_PU_GetLastError();
    KEP_LOGLINE_ERROR(
        KEP_FAIL, "VT Device: Set Video Format",
        "Do KEP_PU_SetDeviceVideoFormat error DevID[%s], DevIP[%s], Handle[%u], errorNO[%u], errorMsg[%s]",
        m_strMainDevID.c_str(), m_strIP.c_str(), static_cast<unsigned>(m_Handle), static_cast<unsigned>(no),
        KEP_PU_GetErrorMsg(no));
    return KEP_FAIL;
}

int CVantorDev::Upgrade(UPGRADE_PARAM& /*param*/) { return 0; }

void* CVantorDev::ProcessDownLoadFile(void* /*arg*/) {
    return reinterpret_cast<void*>(static_cast<intptr_t>(KEP_VUZ_DEV_UPDATE_ERROR));
}

int CVantorDev::ModPassWord(const PU_MOD_PASSWORD_STRU& pwd) {
    if (m_Handle == 0 && !m_bIntiativeReg) {
        KEP_LOGLINE_INFO("VantorDev ModPassWord", "the device is offline.");
        return 0;
    }
    if (m_strUserName != std::string(pwd.chDevUser, strnlen(pwd.chDevUser, sizeof(pwd.chDevUser)))) {
        KEP_LOGLINE_ERROR(KEP_VUZ_MOD_DEV_PASSWORD_ERROR, "VantorDev ModPassWord", "no match userName DevID[%s]",
                          m_strMainDevID.c_str());
        return KEP_VUZ_MOD_DEV_PASSWORD_ERROR;
    }
    if ((!m_bIntiativeReg && pwd.chNewPassWord[0] == '\0') || (m_bIntiativeReg && pwd.chDevRegPWD[0] == '\0')) {
        KEP_LOGLINE_ERROR(KEP_VUZ_MOD_DEV_PASSWORD_ERROR, "VantorDev ModPassWord", "new passWord is null");
        return KEP_VUZ_MOD_DEV_PASSWORD_ERROR;
    }
    if (m_bIntiativeReg) {
        char cipher[256] = {0};
        char plain[66] = {0};
        Wipe wipe(plain, sizeof(plain));
        CopyText(plain, sizeof(plain), pwd.chDevRegPWD, sizeof(pwd.chDevRegPWD));
        if (CSecurityMgr::Instance().EncryptString(plain, cipher, sizeof(cipher)) != 0) {
            KEP_LOGLINE_ERROR(KEP_FAIL, "VantorDev ModPassWord", "Encrypt register password fail.");
            return KEP_FAIL;
        }
        m_strPassword = cipher;
        return 0;
    }
    char old[256];
    Wipe wipe(old, sizeof(old));
    memset(old, 0, sizeof(old));
    if (CSecurityMgr::Instance().DecryptString(m_strPassword.c_str(), old, sizeof(old)) != 0) {
        KEP_LOGLINE_ERROR(KEP_FAIL, "VantorDev ModPassWord", "decrypt password fail");
        return KEP_FAIL;
    }
    char fresh[66] = {0};
    Wipe wipeFresh(fresh, sizeof(fresh));
    CopyText(fresh, sizeof(fresh), pwd.chNewPassWord, sizeof(pwd.chNewPassWord));
    if (KEP_PU_ChangeDevicePassword(m_Handle, m_strUserName.c_str(), old, fresh) != 0) return 0;
    ULONG no = KEP_PU_GetLastError();
    KEP_LOGLINE_ERROR(KEP_VUZ_MOD_DEV_PASSWORD_ERROR, "VantorDev ModPassWord",
                      "Handle[%u],errorNum[%d],errorMsg[%s] userName[%s]", static_cast<unsigned>(m_Handle),
                      static_cast<int>(no), KEP_PU_GetErrorMsg(no), m_strUserName.c_str());
    return KEP_VUZ_MOD_DEV_PASSWORD_ERROR;
}

std::string CVantorDev::ConfigFileFolder() {
    std::string home;
    if (get_home_directory(home) != 0 || home.empty()) return std::string();
    std::string folder = home + "/devcfg";
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return std::string();
    return folder;
}

int CVantorDev::GetDevCfg(std::string& fileName) {
    if (m_Handle == 0) {
        KEP_LOGLINE_ERROR(KEP_VUZ_DEV_LOGIN_HANDLE_INVALID, "VantorDev Get Dev Cfg Handle is invalid!", "DevID[%s]",
                          m_strMainDevID.c_str());
        return KEP_VUZ_DEV_LOGIN_HANDLE_INVALID;
    }
    std::string folder = ConfigFileFolder();
    fileName = folder + "/" + m_strMainDevID + ".cfg";
    char filePwd[256];
    Wipe wipe(filePwd, sizeof(filePwd));
    if (folder.empty() || m_strMainDevID.find('/') != std::string::npos ||
        !ConfigFilePassword(filePwd, sizeof(filePwd))) {
        KEP_LOGLINE_ERROR(KEP_VUZ_GET_CONFIG_FILE_ERROR, "VantorDev Get Dev Cfg",
                          " DevID[%s]: no configuration-file folder or password", m_strMainDevID.c_str());
        return KEP_VUZ_GET_CONFIG_FILE_ERROR;
    }
    if (KEP_PU_GetConfigFile(m_Handle, fileName.c_str(), filePwd) != 0) return 0;
    KEP_LOGLINE_ERROR(KEP_VUZ_GET_CONFIG_FILE_ERROR, "VantorDev Get Dev Cfg", " DevID[%s] Handle[%d] errorNo[%d]",
                      m_strMainDevID.c_str(), static_cast<int>(m_Handle), static_cast<int>(KEP_PU_GetLastError()));
    return KEP_VUZ_GET_CONFIG_FILE_ERROR;
}

int CVantorDev::SetDevCfg(std::string& fileName) {
    if (m_Handle == 0) {
        KEP_LOGLINE_ERROR(KEP_VUZ_DEV_LOGIN_HANDLE_INVALID, "VantorDev Set Dev Cfg Handle is invalid!", "DevID[%s]",
                          m_strMainDevID.c_str());
        return KEP_VUZ_DEV_LOGIN_HANDLE_INVALID;
    }
    // Only a regular file directly inside the adapter's own folder is read and deleted.
    std::string folder = ConfigFileFolder();
    char resolvedFolder[PATH_MAX] = {0};
    char resolved[PATH_MAX] = {0};
    struct stat st;
    bool inside = !folder.empty() && fileName.size() < 256 && realpath(folder.c_str(), resolvedFolder) != nullptr &&
                  realpath(fileName.c_str(), resolved) != nullptr && lstat(fileName.c_str(), &st) == 0 &&
                  S_ISREG(st.st_mode);
    if (inside) {
        std::string dir(resolvedFolder);
        std::string path(resolved);
        inside = path.size() > dir.size() + 1 && path.compare(0, dir.size() + 1, dir + "/") == 0 &&
                 path.find('/', dir.size() + 1) == std::string::npos;
    }
    if (!inside) {
        KEP_LOGLINE_ERROR(KEP_VUZ_GET_CONFIG_FILE_ERROR, "VantorDev Set Dev Cfg",
                          "DevID[%s]: the file is not one of the adapter's configuration files",
                          m_strMainDevID.c_str());
        return KEP_VUZ_GET_CONFIG_FILE_ERROR;
    }
    char user[30] = {0};
    CopyText(user, sizeof(user), m_strUserName.c_str(), 29);
    char plain[256];
    Wipe wipe(plain, sizeof(plain));
    memset(plain, 0, sizeof(plain));
    if (CSecurityMgr::Instance().DecryptString(m_strPassword.c_str(), plain, sizeof(plain)) != 0) {
        KEP_LOGLINE_ERROR(KEP_FAIL, "VantorDev Set Dev Cfg", "decrypt password fail");
        return KEP_FAIL;
    }
    char filePwd[256];
    Wipe wipeFile(filePwd, sizeof(filePwd));
    bool havePwd = ConfigFilePassword(filePwd, sizeof(filePwd));
    BOOL ok = havePwd && KEP_PU_SetConfigFile(m_Handle, resolved, user, plain, filePwd) != 0;
    ULONG no = ok ? 0 : KEP_PU_GetLastError();
    unlink(resolved);
    if (ok) return 0;
    KEP_LOGLINE_ERROR(KEP_VUZ_GET_CONFIG_FILE_ERROR, "VantorDev Set Dev Cfg",
                      " hanlde[%d] fileName[%s] userName[%s] errorNo[%d]", static_cast<int>(m_Handle), resolved, user,
                      static_cast<int>(no));
    Report(m_strMainDevID, "", KEP_VUZ_GET_CONFIG_FILE_ERROR, "VTSDK: Set Dev Cfg", "errorNo[%d], errorMsg[%s]",
           static_cast<int>(no), KEP_PU_GetErrorMsg(no));
    return KEP_VUZ_GET_CONFIG_FILE_ERROR;
}

bool CVantorDev::BuildUploadUrl(const std::string& offered, const std::string& contentId, const std::string& access,
                                std::string& url) const {
    size_t from = offered.find("https") != std::string::npos ? 8 : 7;
    size_t slash = offered.find('/', from);
    if (slash == std::string::npos) {
        KEP_LOGLINE_ERROR(KEP_FAIL, "VantorDev Vcu Get Upload Img Rsp",
                          "parse omu url error!! not find ip/port info Dev[%s]", m_strMainDevID.c_str());
        return false;
    }
    size_t eq = offered.find('=');
    if (eq == std::string::npos) {
        KEP_LOGLINE_ERROR(KEP_FAIL, "VantorDev Vcu Get Upload Img Rsp",
                          "parse omu url error!! not find sessionid info Dev[%s]", m_strMainDevID.c_str());
        return false;
    }
    url = offered.substr(0, slash) + "/imageupload/" + contentId + "?cameraid=" + m_strMainDevID.substr(0, 11) +
          "0101" + "&location=platform&sessionid=" + offered.substr(eq + 1) + "&stamptime=" + LocalStamp() +
          "&life=3600&cry=" + access;
    if (url.size() > 511) url.resize(511);
    return true;
}

int CVantorDev::VcuGetUploadImgRsp(PU_UPLOAD_IMAGE_RSP& rsp) {
    if (m_Handle == 0) {
        KEP_LOGLINE_ERROR(KEP_VUZ_DEV_LOGIN_HANDLE_INVALID, "VantorDev Vcu Get Upload Img Rsp m_Handle is invalid!",
                          "DevID[%s], DevIP[%s], Handle[%u]", m_strMainDevID.c_str(), m_strIP.c_str(),
                          static_cast<unsigned>(m_Handle));
        return KEP_VUZ_DEV_LOGIN_HANDLE_INVALID;
    }
    std::string offered(rsp.stUploadURL, strnlen(rsp.stUploadURL, sizeof(rsp.stUploadURL)));
    std::string content(rsp.stContentId, strnlen(rsp.stContentId, sizeof(rsp.stContentId)));
    // A fresh access value for every upload.
    unsigned char random[16];
    char access[33] = {0};
    if (GenerateRandom(random, sizeof(random)) != 0) {
        KEP_LOGLINE_ERROR(KEP_FAIL, "VantorDev Vcu Get Upload Img Rsp", "no random access value Dev[%s]",
                          m_strMainDevID.c_str());
        return KEP_FAIL;
    }
    static const char kHex[] = "0123456789ABCDEF";
    for (size_t i = 0; i < sizeof(random); ++i) {
        access[2 * i] = kHex[random[i] >> 4];
        access[2 * i + 1] = kHex[random[i] & 15];
    }
    std::string url;
    if (!BuildUploadUrl(offered, content, access, url)) return KEP_FAIL;
    uint64_t session = 0;
    CVantorSDK* sdk = CVantorSDK::Instance();
    if (sdk != nullptr) sdk->SearchSdkSessionIDFromContentID(content.c_str(), session);
    if (KEP_PU_ResponseUploadImageURL(m_Handle, session, 0, url.c_str()) != 0) {
        KEP_LOGLINE_DEBUG("DevID[%s] upload address sent", m_strMainDevID.c_str());
        if (sdk != nullptr) sdk->BindContentIDToSessionID(content.c_str(), std::to_string(rsp.sessionId).c_str());
        return 0;
    }
    ULONG no = KEP_PU_GetLastError();
    KEP_LOGLINE_ERROR(KEP_VUZ_GET_SNAP_SHOT_ERROR,
                      "VantorDev Vcu Get Upload Img Rsp KEP_PU_ResponseUploadImageURL failed!", "url[%s] Dev[%s]",
                      offered.c_str(), m_strMainDevID.c_str());
    ReportHst(m_strSCULinkID, m_strMainDevID, "", 1, "VTSDK: Upload Image URL", "errorNo[%d], errorMsg[%s].",
              static_cast<int>(no), KEP_PU_GetErrorMsg(no));
    return KEP_VUZ_GET_SNAP_SHOT_ERROR;
}

int CVantorDev::SetAlarmGuard(bool bGuard) {
    PU_GUARD_PARA guard;
    memset_s(&guard, sizeof(guard), 0, sizeof(guard));
    guard.ulDeviceId = 0;
    guard.ulState = bGuard ? 0 : 1;
    if (m_Handle == 0) {
        KEP_LOGLINE_ERROR(KEP_FAIL, "VantorDev SetAlarmGuard", "device handle is invalid DevID[%s].",
                          m_strMainDevID.c_str());
        Report(m_strMainDevID, "", KEP_FAIL, "VTSDK: Set Guard.", "errorNo[%d], errorMsg[%s]",
               static_cast<int>(PU_ERROR_CODE_INVALID_HANDLE), KEP_PU_GetErrorMsg(PU_ERROR_CODE_INVALID_HANDLE));
        return KEP_FAIL;
    }
    if (KEP_PU_GuardAlarm(m_Handle, &guard) != 0) {
        KEP_LOGLINE_INFO("VantorDev SetAlarmGuard", " DevID[%s], DevIP[%s], State[%d], Handle[%lu].",
                         m_strMainDevID.c_str(), m_strIP.c_str(), static_cast<int>(guard.ulState),
                         static_cast<unsigned long>(m_Handle));
        return 0;
    }
    int code = bGuard ? KEP_VUZ_MAIN_DEV_ALARM_GUARD_ERROR : KEP_VUZ_MAIN_DEV_ALARM_UNGUARD_ERROR;
    ULONG no = KEP_PU_GetLastError();
    KEP_LOGLINE_ERROR(code, "VantorDev SetAlarmGuard", "DevID[%s] IP[%s] Handle[%u]", m_strMainDevID.c_str(),
                      m_strIP.c_str(), static_cast<unsigned>(m_Handle));
    Report(m_strMainDevID, "", code, "VTSDK: Set Guard: Guard Alarm.", "errorNo[%d], errorMsg[%s], param is State[%d]",
           static_cast<int>(no), KEP_PU_GetErrorMsg(no), static_cast<int>(guard.ulState));
    return code;
}

int CVantorDev::SendGpsPositionSubscribe(unsigned int, const std::string&, const std::string&, KEP_UINT32,
                                         const std::string&, const std::string&) {
    return KEP_VUZ_DEV_UN_SUPPORT;
}

int CVantorDev::GetPuLogInfo(PU_VUZ_LOG_INFO& q, std::list<std::string>& lines) {
    PU_LOG_REQ_PARA req;
    memset_s(&req, sizeof(req), 0, sizeof(req));
    if (q.nBeginIndex == 0) q.nBeginIndex = 1;
    req.ulStartIndex = q.nBeginIndex;
    req.ulPrePageNum = 30;
    char local[40] = {0};
    VuzUtility().TransUTCFormatToLocal(local, q.chStartDate, "YYYYMMDDhhmmss");
    CopyText(q.chStartDate, sizeof(q.chStartDate), local, sizeof(local));
    memset(local, 0, sizeof(local));
    VuzUtility().TransUTCFormatToLocal(local, q.chEndDate, "YYYYMMDDhhmmss");
    CopyText(q.chEndDate, sizeof(q.chEndDate), local, sizeof(local));
    VTSDKCONVERT::ParseProRecordTimeTosdk(q.chStartDate, req.stStartTime);
    VTSDKCONVERT::ParseProRecordTimeTosdk(q.chEndDate, req.stEndTime);
    KEP_LOGLINE_INFO("VantorDev GetPuLogInfo", "DevID[%s] window [%s, %s]", m_strMainDevID.c_str(), q.chStartDate,
                     q.chEndDate);
    PU_LOG_INFO* answer = BP_New<PU_LOG_INFO>(BP_MEM_ID_MAX);
    if (answer == nullptr) {
        KEP_LOGLINE_NULLPTR("Point pstDeviceLogInfo is null.");
        return KEP_ALLOC_MEMORY_ERROR;
    }
    auto fail = [&](const char* title, ULONG type) {
        ULONG no = KEP_PU_GetLastError();
        KEP_LOGLINE_ERROR(KEP_VUZ_GET_PU_LOG_ERROR, "VantorDev GetPuLogInfo",
                          "DevID[%s], DevIP[%s], Handle[%lu] LogType[%u] startIndex[%u] endIndex[%u]",
                          m_strMainDevID.c_str(), m_strIP.c_str(), static_cast<unsigned long>(m_Handle),
                          static_cast<unsigned>(type), static_cast<unsigned>(req.ulStartIndex), q.nEndIndex);
        ReportHst(m_strSCULinkID, m_strMainDevID, "", KEP_VUZ_GET_PU_LOG_ERROR, title, "errorNo[%d], errorMsg[%s].",
                  static_cast<int>(no), KEP_PU_GetErrorMsg(no));
    };
    auto take = [&](size_t j) {
        std::string text(answer->szLogInfoList[j], strnlen(answer->szLogInfoList[j], 256));
        if (text.empty())
            KEP_LOGLINE_WARN("VantorDev GetPuLogInfo", "DevID[%s] szLogInfoList[%d] is empty", m_strMainDevID.c_str(),
                             static_cast<int>(j));
        lines.push_back(text);
    };
    if (q.nLogType != 0) {
        ULONG type = 4 - q.nLogType;
        uint32_t i = q.nBeginIndex;
        bool any = false;
        while (req.ulStartIndex <= q.nEndIndex) {
            memset_s(answer, sizeof(*answer), 0, sizeof(*answer));
            if (KEP_PU_GetDeviceLogInfo(m_Handle, type, &req, answer) == 0) {
                fail("VTSDK: Get Pu LogInfo first", type);
                break;
            }
            any = true;
            for (size_t j = 0; i <= answer->ulTotalNum && j < 30 && i <= q.nEndIndex; ++i, ++j) take(j);
            req.ulStartIndex += 30;
            if (req.ulStartIndex > answer->ulTotalNum) break;
        }
        q.nTotalNum = any ? static_cast<uint32_t>(answer->ulTotalNum) : 0;
        if (any && q.nEndIndex > answer->ulEndIndex) q.nEndIndex = static_cast<uint32_t>(answer->ulEndIndex);
        BP_Delete(answer, BP_MEM_ID_MAX);
        return 0;
    }
    // All types as one list: alarm logs, then exception logs, then operation logs.
    uint64_t count[4] = {0, 0, 0, 0};
    q.nTotalNum = 0;
    for (int k = 1; k <= 3; ++k) {
        memset_s(answer, sizeof(*answer), 0, sizeof(*answer));
        req.ulStartIndex = 1;
        req.ulPrePageNum = 30;
        if (KEP_PU_GetDeviceLogInfo(m_Handle, static_cast<ULONG>(4 - k), &req, answer) == 0) {
            fail("VTSDK: Get Pu LogInfo second", static_cast<ULONG>(4 - k));
            continue;
        }
        count[k] = answer->ulTotalNum;
        q.nTotalNum += static_cast<uint32_t>(answer->ulTotalNum);
    }
    uint64_t before = 0;  // logs of the types before type k
    uint64_t wanted = q.nEndIndex >= q.nBeginIndex ? q.nEndIndex - q.nBeginIndex + 1 : 0;
    uint64_t next = q.nBeginIndex;  // index along the joined list of the next log to deliver
    for (int k = 1; k <= 3 && lines.size() < wanted; ++k) {
        uint64_t upto = before + count[k];
        if (next > upto || count[k] == 0) {
            before = upto;
            continue;
        }
        uint64_t local = next - before;  // within this type, from 1
        while (local <= count[k] && lines.size() < wanted) {
            memset_s(answer, sizeof(*answer), 0, sizeof(*answer));
            req.ulStartIndex = local;
            uint64_t rest = wanted - lines.size();
            req.ulPrePageNum = rest < 99 ? rest : 99;
            if (KEP_PU_GetDeviceLogInfo(m_Handle, static_cast<ULONG>(4 - k), &req, answer) == 0) {
                fail("VTSDK: Get Pu LogInfo third", static_cast<ULONG>(4 - k));
                break;
            }
            if (answer->ulEndIndex < answer->ulBeginIndex) break;
            uint64_t got = answer->ulEndIndex - answer->ulBeginIndex + 1;
            for (uint64_t n = 0; n < got && n < 99 && lines.size() < wanted; ++n) take(n);
            local += got;
            next = before + local;
        }
        before = upto;
    }
    q.nEndIndex = lines.empty() ? q.nBeginIndex : q.nBeginIndex + static_cast<uint32_t>(lines.size()) - 1;
    BP_Delete(answer, BP_MEM_ID_MAX);
    return 0;
}

int CVantorDev::SetIPCA(const IPCA_RULE& rule) {
    PU_IPCA_RULES r;
    memset_s(&r, sizeof(r), 0, sizeof(r));
    r.bEnable = rule.unEnable;
    r.ulPeriod = rule.ulPeriod;
    r.usSrcPort = rule.uiSrcPort;
    r.usDstPort = rule.uiDstPort;
    CopyText(r.szSrcIP, sizeof(r.szSrcIP), rule.szSrcIp, 15);
    CopyText(r.szDstIP, sizeof(r.szDstIP), rule.szDstIp, 15);
    r.enProtocolType = rule.ucProtocol;
    r.ulInstanceId = rule.ulTaskId;
    CopyText(r.szMcpIp, sizeof(r.szMcpIp), rule.szMcpIp, 15);
    CopyText(r.szDcpIp, sizeof(r.szDcpIp), m_strIP.c_str(), 15);
    r.ulTlpId = rule.ulTlpId;
    r.ulMcpPort = rule.uiMcpPort;
    if (KEP_PU_SetIPCAPara(m_Handle, r) != 0) return 0;
    ULONG no = KEP_PU_GetLastError();
    KEP_LOGLINE_ERROR(KEP_VUZ_SET_IPCA_PARAM_ERROR, "VantorDev SetIPCA", "DevID[%s] errorNo[%d] errorMsg[%s]",
                      m_strMainDevID.c_str(), static_cast<int>(no), KEP_PU_GetErrorMsg(no));
    if (no == PU_ERROR_CODE_SET_FAILED) return KEP_VUZ_SET_IPCA_PARAM_ERROR;
    if (no == PU_ERROR_CODE_UNSUPPORT_ERROR) return KEP_VUZ_DEV_UN_SUPPORT;
    return KEP_VUZ_GET_NET_PARAM_ERROR;
}

int CVantorDev::SetCacheRecord(bool on) {
    if (KEP_PU_SetCacheRecordType(m_Handle, on ? PU_RECORD_OFFLINE : PU_RECORD_CLOSE) != 0) return 0;
    ULONG no = KEP_PU_GetLastError();
    KEP_LOGLINE_ERROR(KEP_VUZ_SET_CACHE_RECORD_ERROR, "VantorDev SetCacheRecord", "DevID[%s] errorNo[%d] errorMsg[%s]",
                      m_strMainDevID.c_str(), static_cast<int>(no), KEP_PU_GetErrorMsg(no));
    Report(m_strMainDevID, " ", KEP_VUZ_SET_CACHE_RECORD_ERROR, "VTSDK Set Cache Record", "errorNo[%d],errorMsg[%s]",
           static_cast<int>(no), KEP_PU_GetErrorMsg(no));
    return no == PU_ERROR_CODE_UNSUPPORT_ERROR ? KEP_VUZ_DEV_UN_SUPPORT : KEP_VUZ_SET_CACHE_RECORD_ERROR;
}
