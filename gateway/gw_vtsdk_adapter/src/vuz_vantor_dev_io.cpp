// CVantorDev: alarm inputs and outputs, serial ports and master/slave linkage.
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "KepBaseUtil.h"
#include "KepErrorCode.h"
#include "KepLogLine.h"
#include "VuzErrorMgr.h"
#include "boundsafe.h"
#include "vtpusdk.h"
#include "vuz_vantor_convert.h"
#include "vuz_vantor_dev.h"

namespace {

void Report(bool hst, const std::string& link, const std::string& dev, const char* channel, int code, const char* title,
            const char* fmt, ...) __attribute__((format(printf, 7, 8)));
void Report(bool hst, const std::string& link, const std::string& dev, const char* channel, int code, const char* title,
            const char* fmt, ...) {
    char detail[1024];
    va_list ap;
    va_start(ap, fmt);
    vsnprintf(detail, sizeof(detail), fmt, ap);
    va_end(ap);
    VUZErrorMgr* mgr = VUZErrorMgr::getInstance();
    if (mgr == nullptr) return;
    if (hst)
        mgr->reportHstError(link.c_str(), dev.c_str(), channel, code, title, "%s", detail);
    else
        mgr->reportError(dev.c_str(), channel, code, title, "%s", detail);
}

// The record index (last digit - 1, 0..7) of an alarm channel code; -1 when it has none.
int RecordIndex(const char* code) {
    size_t n = strnlen(code, 33);
    if (n == 0) return -1;
    char last = code[n - 1];
    if (last < '1' || last > '8') return -1;
    return last - '1';
}

// The device number: the decimal value of the code's last three characters; -1 when they are not digits.
long DeviceNumber(const char* code) {
    size_t n = strnlen(code, 33);
    if (n < 3) return -1;
    for (size_t i = n - 3; i < n; ++i) {
        if (code[i] < '0' || code[i] > '9') return -1;
    }
    return strtol(code + n - 3, nullptr, 10);
}

void CopyText(char* dst, size_t room, const char* src, size_t max) {
    size_t n = strnlen(src, max);
    if (n >= room) n = room - 1;
    memset(dst, 0, room);
    memcpy(dst, src, n);
}

}  // namespace

int CVantorDev::SetAlarmOutParam(const PU_ALARM_SWITCH_INFO& info) {
    int index = RecordIndex(info.strAlarmChannelCode);
    long number = DeviceNumber(info.strAlarmChannelCode);
    if (index < 0 || number < 0) {
        KEP_LOGLINE_ERROR(KEP_VUZ_GET_ALARM_IN_PARAM_ERROR, "VantorDev Set AlarmOut Param KEP_PU_ChannelCode error ",
                          "DevID[%s] IP[%s] Handle[%lu]", m_strMainDevID.c_str(), m_strIP.c_str(),
                          static_cast<unsigned long>(m_Handle));
        return KEP_VUZ_GET_ALARM_IN_PARAM_ERROR;
    }
    PU_DIO_PARA dio;
    memset_s(&dio, sizeof(dio), 0, sizeof(dio));
    if (KEP_PU_GetDIOPara(m_Handle, &dio) == 0) {
        ULONG no = KEP_PU_GetLastError();
        KEP_LOGLINE_ERROR(KEP_VUZ_GET_ALARM_IN_PARAM_ERROR, "VantorDev Set AlarmOut Param", "DevID[%s] errorNo[%d] %s",
                          m_strMainDevID.c_str(), static_cast<int>(no), KEP_PU_GetErrorMsg(no));
        Report(false, m_strSCULinkID, m_strMainDevID, "", KEP_VUZ_GET_ALARM_IN_PARAM_ERROR,
               "VTSDK: Set AlarmOut: Get DIO.", "errorNo[%d], errorMsg[%s], param is DioNum[%d]", static_cast<int>(no),
               KEP_PU_GetErrorMsg(no), index);
        return KEP_VUZ_GET_ALARM_IN_PARAM_ERROR;
    }
    PU_SWITCH_OUTPUT_PARA& out = dio.stOutput[index];
    CopyText(out.szOutputName, sizeof(out.szOutputName), info.strAlarmChannelName, 35);
    out.ulHoldTime = info.HoldTime;
    if (KEP_PU_SetDIOPara(m_Handle, &dio) == 0) {
        ULONG no = KEP_PU_GetLastError();
        KEP_LOGLINE_ERROR(KEP_VUZ_SET_ALARM_OUT_STATE_ERROR, "VantorDev Set AlarmOut Param", "DevID[%s] errorNo[%d] %s",
                          m_strMainDevID.c_str(), static_cast<int>(no), KEP_PU_GetErrorMsg(no));
        Report(false, m_strSCULinkID, m_strMainDevID, "", KEP_VUZ_SET_ALARM_OUT_STATE_ERROR,
               "VTSDK: Set AlarmOut: Set DIO.", "errorNo[%d], errorMsg[%s], param is DioNum[%d], HoldTime[%d]",
               static_cast<int>(no), KEP_PU_GetErrorMsg(no), index, static_cast<int>(info.HoldTime));
        return KEP_VUZ_SET_ALARM_OUT_STATE_ERROR;
    }
    if (KEP_PU_SetDOState(m_Handle, static_cast<ULONG>(number), info.SwitchType ? 1 : 0) == 0) {
        ULONG no = KEP_PU_GetLastError();
        KEP_LOGLINE_ERROR(KEP_VUZ_SET_ALARM_OUT_STATE_ERROR, "VantorDev Set AlarmOut Param", "DevID[%s] errorNo[%d] %s",
                          m_strMainDevID.c_str(), static_cast<int>(no), KEP_PU_GetErrorMsg(no));
        Report(false, m_strSCULinkID, m_strMainDevID, "", KEP_VUZ_SET_ALARM_OUT_STATE_ERROR,
               "VTSDK: Set AlarmOut: Set DO State.", "errorNo[%d], errorMsg[%s], param is Dionum[%d], SwitchType[%d]",
               static_cast<int>(no), KEP_PU_GetErrorMsg(no), static_cast<int>(number), info.SwitchType ? 1 : 0);
        return KEP_VUZ_SET_ALARM_OUT_STATE_ERROR;
    }
    return 0;
}

int CVantorDev::GetAlarmOutParam(PU_ALARM_SWITCH_INFO& info) {
    int index = RecordIndex(info.strAlarmChannelCode);
    if (index < 0) {
        KEP_LOGLINE_ERROR(KEP_FAIL, "Invalid PU_ALARM_SWITCH_INFO ", "the length of stAlarmInParam is [%d]",
                          static_cast<int>(strnlen(info.strAlarmChannelCode, sizeof(info.strAlarmChannelCode))));
        return KEP_FAIL;
    }
    PU_DIO_PARA dio;
    memset_s(&dio, sizeof(dio), 0, sizeof(dio));
    if (KEP_PU_GetDIOPara(m_Handle, &dio) == 0) {
        ULONG no = KEP_PU_GetLastError();
        KEP_LOGLINE_ERROR(KEP_VUZ_GET_ALARM_IN_PARAM_ERROR, "VantorDev Get AlarmOut Param", "DevID[%s] errorNo[%d] %s",
                          m_strMainDevID.c_str(), static_cast<int>(no), KEP_PU_GetErrorMsg(no));
        Report(true, m_strSCULinkID, m_strMainDevID, "", KEP_VUZ_GET_ALARM_IN_PARAM_ERROR,
               "VTSDK: Get AlarmOut: Get DIO.", "errorNo[%d], errorMsg[%s], param is Dionum[%d]", static_cast<int>(no),
               KEP_PU_GetErrorMsg(no), index);
        return KEP_VUZ_GET_ALARM_IN_PARAM_ERROR;
    }
    const PU_SWITCH_OUTPUT_PARA& out = dio.stOutput[index];
    CopyText(info.strAlarmChannelName, sizeof(info.strAlarmChannelName), out.szOutputName, sizeof(out.szOutputName));
    info.HoldTime = static_cast<uint32_t>(out.ulHoldTime);
    LONG state = 0;
    if (KEP_PU_GetDOState(m_Handle, out.ulOutputId, &state) == 0) {
        ULONG no = KEP_PU_GetLastError();
        KEP_LOGLINE_ERROR(KEP_VUZ_GET_ALARM_OUT_STATE_ERROR, "VantorDev Get AlarmOut Param", "DevID[%s] errorNo[%d] %s",
                          m_strMainDevID.c_str(), static_cast<int>(no), KEP_PU_GetErrorMsg(no));
        Report(true, m_strSCULinkID, m_strMainDevID, "", KEP_VUZ_GET_ALARM_OUT_STATE_ERROR,
               "VTSDK: Get AlarmOut: Get DO State.", "errorNo[%lu], errorMsg[%s], param is OutputId[%lu]",
               static_cast<unsigned long>(no), KEP_PU_GetErrorMsg(no), static_cast<unsigned long>(out.ulOutputId));
        return KEP_VUZ_GET_ALARM_OUT_STATE_ERROR;
    }
    info.SwitchType = state == 1;
    return 0;
}

int CVantorDev::SetAlarmOutState(const PU_ALARM_SWITCH_INFO& info) {
    int index = RecordIndex(info.strAlarmChannelCode);
    if (index < 0) {
        KEP_LOGLINE_ERROR(KEP_VUZ_GET_ALARM_IN_PARAM_ERROR, "VantorDev Set AlarmOut State", "DevID[%s] bad code",
                          m_strMainDevID.c_str());
        return KEP_VUZ_GET_ALARM_IN_PARAM_ERROR;
    }
    PU_DIO_PARA dio;
    memset_s(&dio, sizeof(dio), 0, sizeof(dio));
    if (KEP_PU_GetDIOPara(m_Handle, &dio) == 0) {
        ULONG no = KEP_PU_GetLastError();
        KEP_LOGLINE_ERROR(KEP_VUZ_GET_ALARM_IN_PARAM_ERROR, "VantorDev Set AlarmOut State", "DevID[%s] errorNo[%d] %s",
                          m_strMainDevID.c_str(), static_cast<int>(no), KEP_PU_GetErrorMsg(no));
        Report(false, m_strSCULinkID, m_strMainDevID, "", KEP_VUZ_GET_ALARM_IN_PARAM_ERROR,
               "VTSDK: Set AlarmOut: Get DIO.", "errorNo[%d], errorMsg[%s], param is DioNum[%d]", static_cast<int>(no),
               KEP_PU_GetErrorMsg(no), index);
        return KEP_VUZ_GET_ALARM_IN_PARAM_ERROR;
    }
    ULONG id = dio.stOutput[index].ulOutputId;
    if (KEP_PU_SetDOState(m_Handle, id, info.SwitchState ? 1 : 0) == 0) {
        ULONG no = KEP_PU_GetLastError();
        KEP_LOGLINE_ERROR(KEP_VUZ_SET_ALARM_OUT_STATE_ERROR, "VantorDev Set AlarmOut State", "DevID[%s] errorNo[%d] %s",
                          m_strMainDevID.c_str(), static_cast<int>(no), KEP_PU_GetErrorMsg(no));
        Report(false, m_strSCULinkID, m_strMainDevID, "", KEP_VUZ_SET_ALARM_OUT_STATE_ERROR,
               "VTSDK: Set AlarmOut: Set DO State.",
               "errorNo[%d], errorMsg[%s], param is OutputId[%d], OutputState[%d]", static_cast<int>(no),
               KEP_PU_GetErrorMsg(no), static_cast<int>(id), info.SwitchState ? 1 : 0);
        return KEP_VUZ_SET_ALARM_OUT_STATE_ERROR;
    }
    return 0;
}

int CVantorDev::SetAlarmInParam(const PU_ALARM_SWITCH_INFO& info) {
    long number = DeviceNumber(info.strAlarmChannelCode);
    if (number < 0) {
        KEP_LOGLINE_ERROR(KEP_VUZ_GET_ALARM_IN_PARAM_ERROR, "VantorDev Set AlarmIn Param", "DevID[%s] bad code",
                          m_strMainDevID.c_str());
        return KEP_VUZ_GET_ALARM_IN_PARAM_ERROR;
    }
    PU_INPUT_ALARM_PARA in;
    memset_s(&in, sizeof(in), 0, sizeof(in));
    in.ulDeviceId = static_cast<ULONG>(number);
    if (KEP_PU_GetAlarmPara(m_Handle, PU_ALARM_TYPE_DI, &in) == 0) {
        ULONG no = KEP_PU_GetLastError();
        KEP_LOGLINE_ERROR(KEP_VUZ_GET_ALARM_IN_PARAM_ERROR, "VantorDev Set AlarmIn Param", "DevID[%s] errorNo[%d] %s",
                          m_strMainDevID.c_str(), static_cast<int>(no), KEP_PU_GetErrorMsg(no));
        Report(false, m_strSCULinkID, m_strMainDevID, "", KEP_VUZ_GET_ALARM_IN_PARAM_ERROR,
               "VTSDK: Set AlarmIn: Get Alarm.", "errorNo[%d], errorMsg[%s]", static_cast<int>(no),
               KEP_PU_GetErrorMsg(no));
        return KEP_VUZ_GET_ALARM_IN_PARAM_ERROR;
    }
    in.lEnable = info.IsChannelEnable ? 1 : 0;
    in.ulType = info.SwitchType ? 0 : 1;
    CopyText(in.szName, sizeof(in.szName), info.strAlarmChannelName, 35);
    in.ulDeteInterval = info.AutoClearAlarmTime;
    // One schedule entry: the whole of today.
    time_t now = time(nullptr);
    struct tm t;
    localtime_r(&now, &t);
    memset(&in.stAlarmTimeList, 0, sizeof(in.stAlarmTimeList));
    in.stAlarmTimeList.ulNum = 1;
    PU_ALARM_TIME& day = in.stAlarmTimeList.stAlarmTime[0];
    day.ulCycleType = 1;
    day.ulPeriod = 0;
    PU_TIME_S* ends[] = {&day.stStart, &day.stEnd};
    for (PU_TIME_S* e : ends) {
        KEP_SNPRINTF(e->szYear, sizeof(e->szYear), 4, "%d", t.tm_year + 1900);
        KEP_SNPRINTF(e->szMonth, sizeof(e->szMonth), 2, "%02d", t.tm_mon + 1);
        KEP_SNPRINTF(e->szDay, sizeof(e->szDay), 2, "%02d", t.tm_mday);
    }
    memcpy(day.stStart.szHour, "00", 3);
    memcpy(day.stStart.szMinute, "00", 3);
    memcpy(day.stStart.szSecond, "00", 3);
    memcpy(day.stEnd.szHour, "23", 3);
    memcpy(day.stEnd.szMinute, "59", 3);
    memcpy(day.stEnd.szSecond, "59", 3);
    if (KEP_PU_SetAlarmPara(m_Handle, PU_ALARM_TYPE_DI, &in) == 0) {
        ULONG no = KEP_PU_GetLastError();
        KEP_LOGLINE_ERROR(KEP_VUZ_SET_ALARM_IN_PARAM_ERROR, "VantorDev Set AlarmIn Param", "DevID[%s] errorNo[%d] %s",
                          m_strMainDevID.c_str(), static_cast<int>(no), KEP_PU_GetErrorMsg(no));
        Report(false, m_strSCULinkID, m_strMainDevID, "", KEP_VUZ_SET_ALARM_IN_PARAM_ERROR,
               "VTSDK: Set AlarmIn: Set Alarm.", "errorNo[%d], errorMsg[%s], param is channelEnable[%d], alarmType[%d]",
               static_cast<int>(no), KEP_PU_GetErrorMsg(no), static_cast<int>(in.lEnable), static_cast<int>(in.ulType));
        return KEP_VUZ_SET_ALARM_IN_PARAM_ERROR;
    }
    return 0;
}

int CVantorDev::GetAlarmInParam(PU_ALARM_SWITCH_INFO& info) {
    long number = DeviceNumber(info.strAlarmChannelCode);
    if (number < 0) {
        KEP_LOGLINE_ERROR(KEP_VUZ_GET_ALARM_IN_PARAM_ERROR, "VantorDev Get AlarmIn Param", "DevID[%s] bad code",
                          m_strMainDevID.c_str());
        return KEP_VUZ_GET_ALARM_IN_PARAM_ERROR;
    }
    PU_INPUT_ALARM_PARA in;
    memset_s(&in, sizeof(in), 0, sizeof(in));
    in.ulDeviceId = static_cast<ULONG>(number);
    if (KEP_PU_GetAlarmPara(m_Handle, PU_ALARM_TYPE_DI, &in) == 0) {
        ULONG no = KEP_PU_GetLastError();
        KEP_LOGLINE_ERROR(KEP_VUZ_GET_ALARM_IN_PARAM_ERROR, "VantorDev Get AlarmIn Param", "DevID[%s] errorNo[%d] %s",
                          m_strMainDevID.c_str(), static_cast<int>(no), KEP_PU_GetErrorMsg(no));
        Report(true, m_strSCULinkID, m_strMainDevID, "", KEP_VUZ_GET_ALARM_IN_PARAM_ERROR,
               "VTSDK: Get AlarmIn: Get Alarm.", "errorNo[%d], errorMsg[%s]", static_cast<int>(no),
               KEP_PU_GetErrorMsg(no));
        return KEP_VUZ_GET_ALARM_IN_PARAM_ERROR;
    }
    CopyText(info.strAlarmChannelName, sizeof(info.strAlarmChannelName), in.szName, sizeof(in.szName));
    info.SwitchType = in.ulType == 0;
    info.AutoClearAlarmTime = static_cast<uint32_t>(in.ulDeteInterval);
    info.IsChannelEnable = in.lEnable == 1;
    return 0;
}

int CVantorDev::GetSerialInfo(PU_SERIAL_CONF_STRU& conf) {
    PU_SERIAL_PORT_PARA port;
    memset_s(&port, sizeof(port), 0, sizeof(port));
    port.ulSerialPort = conf.ComNum;
    if (KEP_PU_GetSerialPortInfo(m_Handle, &port) == 0) {
        ULONG no = KEP_PU_GetLastError();
        KEP_LOGLINE_ERROR(KEP_VUZ_GET_SERIAL_PARAM_ERROR, "VantorDev Get Serial", "DevID[%s] errorNo[%d] %s",
                          m_strMainDevID.c_str(), static_cast<int>(no), KEP_PU_GetErrorMsg(no));
        Report(true, m_strSCULinkID, m_strMainDevID, " ", KEP_VUZ_GET_SERIAL_PARAM_ERROR, "VTSDK Get Serial",
               "errorNo[%d],errorMsg[%s],ComNum[%d]", static_cast<int>(no), KEP_PU_GetErrorMsg(no),
               static_cast<int>(conf.ComNum));
        return KEP_VUZ_GET_SERIAL_PARAM_ERROR;
    }
    conf.SerialBautRate = VTSDKCONVERT::ParseSdkBautRateToPro(port.enBaudRate);
    conf.SerialDataBit = VTSDKCONVERT::ParseSdkDataBitToPro(port.enDataBit);
    conf.SerialStopBit = static_cast<uint32_t>(port.enStopBit + 1);
    conf.SerialParity = static_cast<uint32_t>(port.enParityBit);
    conf.SerialFlowControl = static_cast<uint32_t>(port.enFlowControl);
    if (port.enPortMode == PU_SERIAL_PORT_RS485)
        conf.SerialMode = 0;
    else if (port.enPortMode == PU_SERIAL_PORT_RS232)
        conf.SerialMode = 1;
    else
        KEP_LOGLINE_WARN("VantorDev Get Serial", "DevID[%s] DEvIP[%s] enPortMode[%d]", m_strMainDevID.c_str(),
                         m_strIP.c_str(), port.enPortMode);
    return 0;
}

int CVantorDev::SetSerialInfo(const PU_SERIAL_CONF_STRU& conf) {
    PU_SERIAL_PORT_PARA port;
    memset_s(&port, sizeof(port), 0, sizeof(port));
    port.ulSerialPort = conf.ComNum;
    if (KEP_PU_GetSerialPortInfo(m_Handle, &port) == 0) {
        ULONG no = KEP_PU_GetLastError();
        KEP_LOGLINE_ERROR(KEP_VUZ_SET_SERIAL_PARAM_ERROR, "VantorDev Set Serial", "DevID[%s] errorNo[%d] %s",
                          m_strMainDevID.c_str(), static_cast<int>(no), KEP_PU_GetErrorMsg(no));
        Report(false, m_strSCULinkID, m_strMainDevID, " ", KEP_VUZ_SET_SERIAL_PARAM_ERROR,
               "VTSDK Set Serial: GetSerial", "errorNo[%d],errorMsg[%s],ComNum[%d]", static_cast<int>(no),
               KEP_PU_GetErrorMsg(no), static_cast<int>(conf.ComNum));
        return KEP_VUZ_SET_SERIAL_PARAM_ERROR;
    }
    port.enBaudRate = VTSDKCONVERT::ParseProBautRateToSdk(conf.SerialBautRate);
    port.enDataBit = VTSDKCONVERT::ParseProDataBitToSdk(conf.SerialDataBit);
    port.enStopBit = static_cast<int32_t>(conf.SerialStopBit) - 1;
    port.enParityBit = static_cast<int32_t>(conf.SerialParity);
    port.enFlowControl = static_cast<int32_t>(conf.SerialFlowControl);
    if (conf.SerialMode == 0)
        port.enPortMode = PU_SERIAL_PORT_RS485;
    else if (conf.SerialMode == 1)
        port.enPortMode = PU_SERIAL_PORT_RS232;
    else
        KEP_LOGLINE_WARN("VantorDev Set Serial", "DevID[%s] IP[%s] SerialMode[%u]", m_strMainDevID.c_str(),
                         m_strIP.c_str(), conf.SerialMode);
    KEP_LOGLINE_DEBUG("BaudRate[%d] DataBit[%d] StopBit[%d] ParityBit[%d] PortMode[%d]", port.enBaudRate,
                      port.enDataBit, port.enStopBit, port.enParityBit, port.enPortMode);
    if (KEP_PU_SetSerialPortInfo(m_Handle, &port) != 0) return 0;
    ULONG no = KEP_PU_GetLastError();
    KEP_LOGLINE_ERROR(KEP_VUZ_SET_SERIAL_PARAM_ERROR, "VantorDev Set Serial", "DevID[%s] errorNo[%d] %s",
                      m_strMainDevID.c_str(), static_cast<int>(no), KEP_PU_GetErrorMsg(no));
    Report(false, m_strSCULinkID, m_strMainDevID, " ", KEP_VUZ_SET_SERIAL_PARAM_ERROR, "VTSDK Set Serial",
           "errorNo[%d],errorMsg[%s],param is BaudRate[%d] DataBit[%d] StopBit[%d] ParityBit[%d] PortMode[%d]",
           static_cast<int>(no), KEP_PU_GetErrorMsg(no), port.enBaudRate, port.enDataBit, port.enStopBit,
           port.enParityBit, port.enPortMode);
    return KEP_VUZ_SET_SERIAL_PARAM_ERROR;
}

int CVantorDev::SetLinkageTrackSwitchParam(const MASTER_SLAVE_TRACK_PARA& para) {
    PU_MASTER_SLAVE_TRACK_PARA rec;
    memset_s(&rec, sizeof(rec), 0, sizeof(rec));
    VTSDKCONVERT::ParseLinkageTrackSwitchParamToSdk(para, rec);
    if (KEP_PU_SetMasterSlaveTrackPara(m_Handle, &rec) != 0) return 0;
    KEP_LOGLINE_ERROR(KEP_VUZ_SET_LINK_AGE_SWITCH_ERROR, "VantorDev Set Linkage Track Switch", "DevID[%s] errorNo[%d]",
                      m_strMainDevID.c_str(), static_cast<int>(KEP_PU_GetLastError()));
    return KEP_VUZ_SET_LINK_AGE_SWITCH_ERROR;
}

int CVantorDev::SetManualPosSwitchParam(const MASTER_SLAVE_LOCATE_CONFIG& config) {
    KEP_LOGLINE_INFO("VantorDev Set Manual Pos Switch", " isEnable:%d", config.bEnable ? 1 : 0);
    PU_MASTER_SLAVE_LOCATE_CONFIG rec;
    memset_s(&rec, sizeof(rec), 0, sizeof(rec));
    VTSDKCONVERT::ParseManualPosSwitchParamToSdk(config, rec);
    if (KEP_PU_SetMasterSlaveLocateConfig(m_Handle, &rec) != 0) return 0;
    KEP_LOGLINE_ERROR(KEP_VUZ_SET_MANUAL_POS_SWITCH_ERROR, "VantorDev Set Manual Pos Switch", "DevID[%s] errorNo[%d]",
                      m_strMainDevID.c_str(), static_cast<int>(KEP_PU_GetLastError()));
    return KEP_VUZ_SET_MANUAL_POS_SWITCH_ERROR;
}

int CVantorDev::DealManualTraceInfo(const MASTER_SLAVE_MANUAL_TRACK_PARA& para) {
    PU_MASTER_SLAVE_MANUAL_TRACK_PARA rec;
    memset_s(&rec, sizeof(rec), 0, sizeof(rec));
    VTSDKCONVERT::ParseMasterSlaveManualTrackParamToSdk(para, rec);
    if (KEP_PU_MasterSlaveManualTrack(m_Handle, &rec) != 0) return 0;
    KEP_LOGLINE_ERROR(KEP_VUZ_LINKAGE_TRACK_ERROR, "VantorDev Manual Track", "DevID[%s] errorNo[%d]",
                      m_strMainDevID.c_str(), static_cast<int>(KEP_PU_GetLastError()));
    return KEP_VUZ_LINKAGE_TRACK_ERROR;
}

int CVantorDev::DealManualPosInfo(const MASTER_SLAVE_LOCATE_PARA& para) {
    PU_MASTER_SLAVE_LOCATE_PARA rec;
    memset_s(&rec, sizeof(rec), 0, sizeof(rec));
    VTSDKCONVERT::ParseMasterSlaveLocateParamToSdk(para, rec);
    if (KEP_PU_StartMasterSlaveLocate(m_Handle, &rec) != 0) return 0;
    KEP_LOGLINE_ERROR(KEP_VUZ_LINKAGE_LOCATE_ERROR, "VantorDev Manual Locate", "DevID[%s] errorNo[%d]",
                      m_strMainDevID.c_str(), static_cast<int>(KEP_PU_GetLastError()));
    return KEP_VUZ_LINKAGE_LOCATE_ERROR;
}
