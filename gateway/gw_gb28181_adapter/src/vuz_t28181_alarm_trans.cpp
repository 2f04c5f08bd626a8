#include "vuz_t28181_alarm_trans.h"

#include <cstring>

#include "Xml.h"

namespace {

std::string Text(VESK::CXml& xml) {
    unsigned int length = 0;
    const char* text = xml.GetXMLStream(length);
    return text == nullptr ? std::string() : std::string(text);
}

}  // namespace

std::string CAlarmTrans::AlarmNotifyResp(const std::string& alarmId, const T28181_ALARM_STRU& info, int result) {
    VESK::CXml xml;
    xml.AddDeclaration("1.0", "GB2312", "");
    xml.AddElem("Response");
    xml.AddChildElem("CmdType");
    xml.IntoElem();
    xml.SetElemValue(info.CmdType);
    xml.AddElem("SN");
    xml.SetElemValue(info.AlarmSN);
    xml.AddElem("DeviceID");
    xml.SetElemValue(alarmId.c_str());
    xml.AddElem("Result");
    xml.SetElemValue(result == 0 ? "OK" : "ERROR");
    xml.OutOfElem();
    return Text(xml);
}

std::string CAlarmTrans::buildAlarmResetXml(const std::string& alarmId, const T28181_ALARM_STRU& info) {
    VESK::CXml xml;
    xml.AddDeclaration("1.0", "GB2312", "");
    xml.AddElem("Control");
    xml.AddChildElem("CmdType");
    xml.IntoElem();
    xml.SetElemValue("DeviceControl");
    xml.AddElem("SN");
    xml.SetElemValue(info.AlarmSN);
    xml.AddElem("DeviceID");
    xml.SetElemValue(alarmId.c_str());
    xml.AddElem("AlarmCmd");
    xml.SetElemValue("ResetAlarm");
    xml.AddElem("Info");
    xml.AddChildElem("AlarmMethod");
    xml.IntoElem();
    xml.SetElemValue(info.AlarmMethod);
    xml.OutOfElem();
    xml.OutOfElem();
    return Text(xml);
}

bool CAlarmTrans::IsResponseMsg(const std::string& text) {
    return !text.empty() && text.find("<Response>") != std::string::npos &&
           text.find("</Response>") != std::string::npos;
}

bool T28181CopyField(char* field, size_t size, const std::string& value) {
    if (field == nullptr || value.size() >= size) return false;
    std::memcpy(field, value.c_str(), value.size() + 1);
    return true;
}
