// CT28181Lens: basic device configuration (BasicParam) and motion detection.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "AdapterDevBase.h"
#include "KepErrorCode.h"
#include "KepLogLine.h"
#include "VuzErrorMgr.h"
#include "Xml.h"
#include "vuz_t28181_alarm_trans.h"
#include "vuz_t28181_dev.h"
#include "vuz_t28181_lens.h"
#include "vuz_t28181_sdk.h"

namespace {

const char* kSetParseTitle = "T28181SDK: Set Device Config: parse sip response msg";
const char* kGetParseTitle = "T28181SDK: Get Device Config: parse sip response msg";

// The decimal text of v in at most 4 characters; false when it needs more.
bool Short(int v, std::string& out) {
    char text[5] = {0};
    const int n = std::snprintf(text, sizeof(text), "%d", v);
    if (n < 0 || n >= static_cast<int>(sizeof(text))) return false;
    out = text;
    return true;
}

}  // namespace

int CT28181Lens::encodeDeviceConfigSipMsg(VESK::CXml& xml, const MSG_DEVICE_CONFIG_REQ& req) {
    std::string expiration, interval, count;
    if (!Short(req.iExpiration, expiration)) {
        KEP_LOGLINE_ERROR(KEP_VUZ_SET_DEVICE_CONFIG_ERROR, "T28181 lens set device config.", "%s",
                          "snprintf_s chExpiration failed");
        return KEP_VUZ_SET_DEVICE_CONFIG_ERROR;
    }
    if (!Short(req.iHeartBeatInterval, interval)) {
        KEP_LOGLINE_ERROR(KEP_VUZ_SET_DEVICE_CONFIG_ERROR, "T28181 lens set device config.", "%s",
                          "snprintf_s chHeartBeatInterval failed");
        return KEP_VUZ_SET_DEVICE_CONFIG_ERROR;
    }
    if (!Short(req.iHeartBeatCount, count)) {
        KEP_LOGLINE_ERROR(KEP_VUZ_SET_DEVICE_CONFIG_ERROR, "T28181 lens set device config.", "%s",
                          "snprintf_s chHeartBeatCount failed");
        return KEP_VUZ_SET_DEVICE_CONFIG_ERROR;
    }
    xml.AddDeclaration("1.0", "UTF-8", "");
    xml.AddElem("Control");
    xml.AddChildElem("CmdType");
    xml.IntoElem();
    xml.SetElemValue("DeviceConfig");
    xml.AddElem("SN");
    xml.SetElemValue(CT28181SDK::GetT28181CmdSn().c_str());
    xml.AddElem("DeviceID");
    xml.SetElemValue(m_strT28181DeviceID.c_str());
    xml.AddElem("BasicParam");
    xml.AddChildElem("Name");
    xml.IntoElem();
    xml.SetElemValue(std::string(req.strName, strnlen(req.strName, sizeof(req.strName))).c_str());
    xml.AddElem("Expiration");
    xml.SetElemValue(expiration.c_str());
    xml.AddElem("HeartBeatInterval");
    xml.SetElemValue(interval.c_str());
    xml.AddElem("HeartBeatCount");
    xml.SetElemValue(count.c_str());
    return 0;
}

int CT28181Lens::parseDeviceConfigSipRespMsg(const std::string& answer, MSG_DEVICE_CONFIG_REQ& req) {
    const std::string dev = GetParentDev().GetMainDevID();
    auto fail = [&](const char* log, const char* detail) {
        KEP_LOGLINE_ERROR(KEP_VUZ_SET_DEVICE_CONFIG_ERROR, "T28181 lens set device config.", log, dev.c_str());
        VUZErrorMgr::getInstance()->reportError(dev.c_str(), GetSubDevID(), KEP_VUZ_SET_DEVICE_CONFIG_ERROR,
                                                kSetParseTitle, "%s", detail);
        return KEP_VUZ_SET_DEVICE_CONFIG_ERROR;
    };
    if (answer.empty())
        return fail("The  Config Device para msg from T28181 device[%s] is empty.", "errorMsg[msg is empty]");
    VESK::CXml xml;
    if (!xml.Parse(answer.c_str()))
        return fail("Parse XML msg from T28181 device[%s] failed.", "errorMsg[xml struct is invalid]");
    if (!xml.FindElem("Response"))
        return fail("Find element Response failed.%s", "errorMsg[xml node 'Response' not found]");
    if (!xml.IntoElem()) return fail("Into element Response failed.%s", "errorMsg[xml struct is invalid]");
    if (!xml.FindElem("DeviceID"))
        return fail("Find element DeviceID failed.%s", "errorMsg[xml node 'DeviceID' not found]");
    const char* id = xml.GetElemValue();
    if (id == nullptr || id[0] == '\0')
        return fail("Get element DeviceID value failed.%s", "errorMsg[the value of xml node 'DeviceID' is empty]");
    if (std::strlen(id) >= sizeof(req.strDevID)) {
        KEP_LOGLINE_ERROR(KEP_FAIL, "T28181 lens set device config.", "%s",
                          "strncpy_s stDeviceConfigPara.strDevID failed!");
        return KEP_FAIL;
    }
    std::memcpy(req.strDevID, id, std::strlen(id) + 1);
    req.iResult = 0;
    if (!xml.FindElem("Result")) return fail("Find element Result failed.%s", "errorMsg[xml node 'Result' not found]");
    const char* result = xml.GetElemValue();
    if (result == nullptr || result[0] == '\0')
        return fail("Get element Result value failed.%s", "errorMsg[the value of xml node 'Result' is empty]");
    if (std::strcmp(result, "OK") != 0) {
        req.iResult = 1;
        KEP_LOGLINE_ERROR(KEP_VUZ_SET_DEVICE_CONFIG_ERROR, "T28181 lens set device config.", "%s",
                          "Element Result is not OK.");
        VUZErrorMgr::getInstance()->reportError(dev.c_str(), GetSubDevID(), KEP_VUZ_SET_DEVICE_CONFIG_ERROR,
                                                kSetParseTitle,
                                                "errorMsg[the value of xml node 'Result' is not OK], param is "
                                                "Result[%s]",
                                                result);
        return KEP_VUZ_SET_DEVICE_CONFIG_ERROR;
    }
    return 0;
}

int CT28181Lens::setDeviceConfigParam(MSG_DEVICE_CONFIG_REQ& req) {
    VESK::CXml body;
    if (encodeDeviceConfigSipMsg(body, req) != 0) return KEP_VUZ_SET_DEVICE_CONFIG_ERROR;
    std::string answer;
    if (SendSyncMessageReq(XmlText(body), answer, "", 0) != 0) {
        KEP_LOGLINE_ERROR(KEP_VUZ_SET_DEVICE_CONFIG_ERROR, "T28181 Config Device msg failed.", "lens[%s]",
                          GetSubDevID());
        VUZErrorMgr::getInstance()->reportError(GetParentDev().GetMainDevID().c_str(), GetSubDevID(),
                                                KEP_VUZ_SET_DEVICE_CONFIG_ERROR, "T28181SDK: Set Device Config.", "%s",
                                                "errorMsg[Send Msg Error, Perhaps param not support Or Net Error!]");
        return KEP_VUZ_SET_DEVICE_CONFIG_ERROR;
    }
    if (parseDeviceConfigSipRespMsg(answer, req) != 0) {
        KEP_LOGLINE_INFO("T28181 lens set device config.", "%s", "parseDeviceConfigSipRespMsg failed");
        return KEP_VUZ_SET_DEVICE_CONFIG_ERROR;
    }
    return 0;
}

int CT28181Lens::ParseGetDeviceConfigItem(VESK::CXml& xml, const char* name, std::string& value) {
    if (!xml.FindElem(name)) return 1;  // absent: the field stays
    const char* v = xml.GetElemValue();
    if (v == nullptr || v[0] == '\0') {
        KEP_LOGLINE_ERROR(KEP_VUZ_GET_DEVICE_CONFIG_ERROR, "T28181 lens get device config.", "Find item %s failed.",
                          name);
        VUZErrorMgr::getInstance()->reportError(GetParentDev().GetMainDevID().c_str(), GetSubDevID(),
                                                KEP_VUZ_GET_DEVICE_CONFIG_ERROR, kGetParseTitle,
                                                "errorMsg[the value of xml node '%s' is empty]", name);
        return KEP_VUZ_GET_DEVICE_CONFIG_ERROR;
    }
    value = v;
    return 0;
}

int CT28181Lens::ParseGetDeviceConfigItems(VESK::CXml& xml, MSG_DEVICE_CONFIG_GET_RSP& rsp) {
    std::string value;
    int ret = ParseGetDeviceConfigItem(xml, "Name", value);
    if (ret == 0) {
        if (value.size() >= sizeof(rsp.strName)) {
            KEP_LOGLINE_ERROR(KEP_FAIL, "T28181 lens get device config.", "%s",
                              "strncpy_s stDeviceConfigPara.strName failed!");
            return KEP_FAIL;
        }
        std::memcpy(rsp.strName, value.c_str(), value.size() + 1);
        KEP_LOGLINE_DEBUG("name is[%s].", value.c_str());
    } else if (ret != 1) {
        return ret;
    }
    const char* ints[] = {"Expiration", "HeartBeatInterval", "HeartBeatCount", "PositionCapability"};
    for (const char* name : ints) {
        ret = ParseGetDeviceConfigItem(xml, name, value);
        if (ret == 1) continue;
        if (ret != 0) return ret;
        const int v = std::atoi(value.c_str());
        if (std::strcmp(name, "Expiration") == 0) rsp.iExpiration = v;
        if (std::strcmp(name, "HeartBeatInterval") == 0) rsp.iHeartBeatInterval = v;
        if (std::strcmp(name, "HeartBeatCount") == 0) rsp.iHeartBeatCount = v;
        if (std::strcmp(name, "PositionCapability") == 0) rsp.iPositionCapability = v;
        KEP_LOGLINE_DEBUG("%s is[%d].", name, v);
    }
    const char* doubles[] = {"Longitude", "Latitude"};
    for (const char* name : doubles) {
        ret = ParseGetDeviceConfigItem(xml, name, value);
        if (ret == 1) continue;
        if (ret != 0) return ret;
        const double v = std::atof(value.c_str());
        if (std::strcmp(name, "Longitude") == 0) rsp.dLongitude = v;
        if (std::strcmp(name, "Latitude") == 0) rsp.dLatitude = v;
        KEP_LOGLINE_DEBUG("%s is[%lf].", name, v);
    }
    return 0;
}

int CT28181Lens::ParseGetDeviceConfigSipRespMsg(const std::string& answer, MSG_DEVICE_CONFIG_GET_RSP& rsp) {
    const std::string dev = GetParentDev().GetMainDevID();
    auto fail = [&](const char* log, const char* detail) {
        if (log != nullptr)
            KEP_LOGLINE_ERROR(KEP_VUZ_GET_DEVICE_CONFIG_ERROR, "T28181 lens get device config.", log, dev.c_str());
        VUZErrorMgr::getInstance()->reportError(dev.c_str(), GetSubDevID(), KEP_VUZ_GET_DEVICE_CONFIG_ERROR,
                                                kGetParseTitle, "%s", detail);
        return KEP_VUZ_GET_DEVICE_CONFIG_ERROR;
    };
    if (answer.empty())
        return fail("The get DeviceConfig para msg from T28181 device[%s] is empty.", "errorMsg[msg is empty]");
    VESK::CXml xml;
    if (!xml.Parse(answer.c_str()))
        return fail("Parse XML msg from T28181 device[%s] failed.", "errorMsg[xml struct is invalid]");
    if (!xml.FindElem("Response"))
        return fail("Find element Response failed.%s", "errorMsg[xml node 'Response' not found]");
    if (!xml.IntoElem()) return fail("Into element Response failed.%s", "errorMsg[xml struct is invalid]");
    rsp.iResult = 0;
    if (!xml.FindElem("Result")) return fail("Find element Result failed.%s", "errorMsg[xml node 'Result' not found]");
    const char* result = xml.GetElemValue();
    if (result == nullptr || result[0] == '\0')
        return fail("Get element Result value failed.%s", "errorMsg[xml node 'Result' is empty]");
    if (std::strcmp(result, "OK") != 0) {
        rsp.iResult = 1;
        KEP_LOGLINE_ERROR(KEP_VUZ_GET_DEVICE_CONFIG_ERROR, "T28181 lens get device config.", "%s",
                          "Element Result is not OK.");
        VUZErrorMgr::getInstance()->reportError(dev.c_str(), GetSubDevID(), KEP_VUZ_GET_DEVICE_CONFIG_ERROR,
                                                kGetParseTitle,
                                                "errorMsg[the value of xml node 'Result' is not OK], param is "
                                                "Result[%s]",
                                                result);
        return KEP_VUZ_GET_DEVICE_CONFIG_ERROR;
    }
    if (!xml.FindElem("BasicParam"))
        return fail("Find element BasicParam failed.%s", "errorMsg[xml node 'BasicParam' not found]");
    if (!xml.IntoElem()) return fail(nullptr, "errorMsg[xml struct is invalid]");
    const int ret = ParseGetDeviceConfigItems(xml, rsp);
    if (ret != 0)
        KEP_LOGLINE_ERROR(ret, "T28181 lens get device config.", "item parse failed, lens[%s]", GetSubDevID());
    return ret;
}

int CT28181Lens::getDeviceConfigParam(MSG_DEVICE_CONFIG_GET_RSP& rsp) {
    const std::string link = GetParentDev().GetSCULinkID(), dev = GetParentDev().GetMainDevID();
    VESK::CXml query;
    if (EncodeConfigDownloadSipMsg(query, 0x20) != 0) {
        KEP_LOGLINE_ERROR(KEP_VUZ_GET_DEVICE_CONFIG_ERROR, "T28181 encode DeviceConfigDownload msg failed.", "lens[%s]",
                          GetSubDevID());
        VUZErrorMgr::getInstance()->reportHstError(link.c_str(), dev.c_str(), GetSubDevID(),
                                                   KEP_VUZ_GET_DEVICE_CONFIG_ERROR, "T28181SDK: Get Device Config",
                                                   "errorMsg[VUZ Logic error, Config Type is vaild], param is "
                                                   "ConfigType[%d]",
                                                   32);
        return KEP_VUZ_GET_DEVICE_CONFIG_ERROR;
    }
    std::string answer;
    if (SendSyncMessageReq(XmlText(query), answer, "", 0) != 0) {
        KEP_LOGLINE_ERROR(KEP_VUZ_GET_DEVICE_CONFIG_ERROR, "T28181 send DeviceConfigDownload msg failed.", "lens[%s]",
                          GetSubDevID());
        VUZErrorMgr::getInstance()->reportHstError(link.c_str(), dev.c_str(), GetSubDevID(),
                                                   KEP_VUZ_GET_DEVICE_CONFIG_ERROR, "T28181SDK: Get Device Config",
                                                   "%s", "errorMsg[Send Msg Error, Perhaps Net Error!]");
        return KEP_VUZ_GET_DEVICE_CONFIG_ERROR;
    }
    return ParseGetDeviceConfigSipRespMsg(answer, rsp) == 0 ? 0 : KEP_VUZ_GET_DEVICE_CONFIG_ERROR;
}

int CT28181Lens::SetMotionDetectionAlarmParam(const MSG_SET_MOTION_DETECTION_ALARM_REQ& req, std::list<_AREA_INFO>&,
                                              std::list<_MOTION_DETECTION_ALARM_GUARD_TIME>&) {
    CT28181Dev* dev = T28181Parent();
    if (dev == nullptr) {
        KEP_LOGLINE_ERROR(KEP_NULL_POINTER, "Bad dynamic cast.", "%s", "from CAdapterDevBase& to CT28181Dev&");
        return KEP_NULL_POINTER;
    }
    const std::string camera(req.chCameraCode, strnlen(req.chCameraCode, sizeof(req.chCameraCode)));
    KEP_LOGLINE_INFO("T28181 Set Motion Detection guard.", "Lens device[%s] is setting alarm guard.", camera.c_str());
    dev->SendAlarmSubscribe(camera, T28181_ALARM_METHOD_ALL, "Alarm", "", "", 0, 0);
    return 0;
}

int CT28181Lens::GetMotionDetectionAlarmParam(MSG_GET_MOTION_DETECTION_ALARM_REQ& req, std::list<_AREA_INFO>&,
                                              std::list<_MOTION_DETECTION_ALARM_GUARD_TIME>&) {
    req.bEnable = m_MotionGuardState;
    return KEP_VUZ_ANALYTICS_UNSUPPORT;
}
