// Readers and writers of the device configuration requests' bodies.
#include "VuzDeviceConfigXml.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "KepByteOrder.h"
#include "KepErrorCode.h"
#include "KepLogLine.h"
#include "VuzUtility.h"
#include "Xml.h"
#include "main_device_xml.h"

namespace BP {

namespace {

const char* Text(VESK::CXml& xml, const char* path) { return xml.GetElemValueEx(path); }

std::string Decimal(long long value) { return std::to_string(value); }

bool HasDotDot(const char* text) { return std::strstr(text, "..") != nullptr; }

bool HasControlOrBackslash(const char* text) {
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p != 0; ++p) {
        if (*p < 0x20 || *p == 0x7F || *p == '\\') {
            return true;
        }
    }
    return false;
}

bool IsUrl(const char* text) {
    if (text[0] == 0) {
        return true;
    }
    const char* rest = nullptr;
    for (const char* scheme : {"http://", "https://", "ftp://"}) {
        if (std::strncmp(text, scheme, std::strlen(scheme)) == 0) {
            rest = text + std::strlen(scheme);
            break;
        }
    }
    if (rest == nullptr || *rest == 0) {
        return false;
    }
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(rest); *p != 0; ++p) {
        if (*p <= 0x20 || *p >= 0x7F) {
            return false;
        }
    }
    return true;
}

// An optional unsigned number element with an upper bound; absent leaves 0.
bool ReadBounded(VESK::CXml& xml, const char* path, uint32_t maximum, void* field) {
    const char* value = Text(xml, path);
    if (value == nullptr) {
        return true;
    }
    uint32_t number = 0;
    if (!ParseUnsignedText(value, number) || number > maximum) {
        KEP_LOGLINE_ERROR(KEP_PARA_INVALID, "Serial parameter out of range.", "%s[%s]", path, value);
        return false;
    }
    KEP_PutHost<uint32_t>(field, number);
    return true;
}

}  // namespace

bool CopyField(char* field, size_t size, const char* text) {
    if (field == nullptr || size == 0) {
        return false;
    }
    std::memset(field, 0, size);
    if (text == nullptr) {
        return true;
    }
    const size_t length = std::strlen(text);
    if (length >= size) {
        return false;
    }
    std::memcpy(field, text, length);
    return true;
}

std::string FieldString(const char* field, size_t size) {
    size_t length = 0;
    while (length < size && field[length] != 0) {
        ++length;
    }
    return std::string(field, length);
}

bool ParseUnsignedText(const char* text, uint32_t& value) {
    if (text == nullptr || text[0] == 0) {
        return false;
    }
    uint64_t number = 0;
    for (const char* p = text; *p != 0; ++p) {
        if (*p < '0' || *p > '9') {
            return false;
        }
        number = number * 10 + static_cast<uint64_t>(*p - '0');
        if (number > 0xFFFFFFFFull) {
            return false;
        }
    }
    value = static_cast<uint32_t>(number);
    return true;
}

int ParseSerialParamFromXml(VESK::CXml& xml, PU_SERIAL_CONF_STRU& conf) {
    if (!xml.FindElemEx("Content/SerialChanInfo")) {
        return KEP_PARA_INVALID;
    }
    const char* name = Text(xml, "Content/SerialChanInfo/SerialName");
    if (name != nullptr && (name[0] == 0 || !CopyField(conf.szSerialName, name))) {
        return KEP_PARA_INVALID;
    }
    const char* type = Text(xml, "Content/SerialChanInfo/SerialType");
    if (type == nullptr) {
        KEP_LOGLINE_WARN("SetPuSerialConfStru", "%s", "Find elem serial type error");
        conf.SerialMode = 0;
    } else if (std::strcmp(type, "RS485") == 0) {
        conf.SerialMode = 0;
    } else if (std::strcmp(type, "RS232") == 0) {
        conf.SerialMode = 1;
    } else {
        KEP_LOGLINE_ERROR(KEP_PARA_INVALID, "SetPuSerialConfStru", "serial type[%s] is neither RS485 nor RS232", type);
        return KEP_PARA_INVALID;
    }
    const bool ok = ReadBounded(xml, "Content/SerialChanInfo/BaudRate", 4000000, &conf.SerialBautRate) &&
                    ReadBounded(xml, "Content/SerialChanInfo/DataBit", 8, &conf.SerialDataBit) &&
                    ReadBounded(xml, "Content/SerialChanInfo/Parity", 4, &conf.SerialParity) &&
                    ReadBounded(xml, "Content/SerialChanInfo/StopBit", 2, &conf.SerialStopBit) &&
                    ReadBounded(xml, "Content/SerialChanInfo/FlowControl", 2, &conf.SerialFlowControl);
    return ok ? 0 : KEP_PARA_INVALID;
}

void BuildSerialParamXml(VESK::CXml& xml, const PU_SERIAL_CONF_STRU& conf) {
    xml.AddDeclaration("1.0", "UTF-8", nullptr);
    xml.AddElem("Content");
    XmlChildWriter content(xml);
    content.Add("SerialPort", Decimal(conf.ComNum));
    content.Add("DevCode", FieldString(conf.szDevCode, sizeof(conf.szDevCode)));
    content.Open("SerialChanInfo");
    XmlChildWriter info(xml);
    info.Add("SerialName", "");
    const char* type = "";
    if (conf.SerialMode == 0) {
        type = "RS485";
    } else if (conf.SerialMode == 1) {
        type = "RS232";
    } else {
        KEP_LOGLINE_WARN("SendSerialParamToScu", "SerialMode[%u]", conf.SerialMode);
    }
    info.Add("SerialType", type);
    info.Add("BaudRate", Decimal(static_cast<int>(conf.SerialBautRate)));
    info.Add("DataBit", Decimal(static_cast<int>(conf.SerialDataBit)));
    info.Add("Parity", Decimal(static_cast<int>(conf.SerialParity)));
    info.Add("StopBit", Decimal(static_cast<int>(conf.SerialStopBit)));
    info.Add("FlowControl", Decimal(static_cast<int>(conf.SerialFlowControl)));
}

int ParseTimeParamFromXml(VESK::CXml& xml, PU_TIME_CONF_STRU& conf) {
    const char* const title = "HandleSetTimeParaReq";
    if (!xml.FindElemEx("Content/TimeInfo")) {
        KEP_LOGLINE_ERROR(KEP_DATA_INVALID, title, "%s", "Can not found TimeInfo.");
        return KEP_DATA_INVALID;
    }
    const char* timeType = Text(xml, "Content/TimeInfo/TimeType");
    if (timeType == nullptr) {
        return KEP_DATA_INVALID;
    }
    if (std::strcmp(timeType, "NTP") == 0) {
        conf.nTimeType = 1;
    } else if (std::strcmp(timeType, "MANUAL") == 0) {
        conf.nTimeType = 0;
    } else if (std::strcmp(timeType, "DEFAULT") == 0) {
        conf.nTimeType = 2;
    } else {
        KEP_LOGLINE_ERROR(KEP_DATA_INVALID, title, "TimeType[%s].", timeType);
        return KEP_DATA_INVALID;
    }
    const char* ntpType = Text(xml, "Content/TimeInfo/NTPType");
    if (ntpType == nullptr) {
        return KEP_DATA_INVALID;
    }
    if (std::strcmp(ntpType, "DHCP") == 0) {
        conf.nNTPType = 0;
    } else if (std::strcmp(ntpType, "MANUAL") == 0) {
        conf.nNTPType = 1;
    } else {
        KEP_LOGLINE_ERROR(KEP_DATA_INVALID, title, "NTPType[%s].", ntpType);
        return KEP_DATA_INVALID;
    }
    const char* ipType = Text(xml, "Content/TimeInfo/NTPIPType");
    if (ipType == nullptr || (std::strcmp(ipType, "0") != 0 && std::strcmp(ipType, "1") != 0)) {
        KEP_LOGLINE_ERROR(KEP_DATA_INVALID, title, "NTPIPType[%s].", ipType != nullptr ? ipType : "");
        return KEP_DATA_INVALID;
    }
    conf.nNTPIPType = static_cast<uint8_t>(ipType[0] - '0');
    const char* server = Text(xml, "Content/TimeInfo/NTPServerIP");
    if (server == nullptr) {
        return KEP_IP_INVALID;
    }
    if (std::strlen(server) > 128) {
        return KEP_FAIL;
    }
    const bool addressOk =
        conf.nNTPIPType == 1 ? CVuzUtility::Instance().IsIPv6(server) : CVuzUtility::Instance().IsIPv4(server);
    if (!addressOk) {
        KEP_LOGLINE_ERROR(KEP_IP_INVALID, title, "NTPServerIP[%s].", server);
        return KEP_IP_INVALID;
    }
    CopyField(conf.uNTPServerIP, server);
    const char* dns = Text(xml, "Content/TimeInfo/NTPDns");
    if (dns == nullptr) {
        KEP_LOGLINE_WARN(title, "%s", "NTPDns is not exist");
    } else if (!CopyField(conf.uNTPDnsName, dns)) {
        return KEP_FAIL;
    }
    const char* zone = Text(xml, "Content/TimeInfo/DevTimeZone");
    if (zone == nullptr || zone[0] == 0) {
        return KEP_DATA_INVALID;
    }
    conf.nDevTimeZone = std::atoi(zone);
    const char* dst = Text(xml, "Content/TimeInfo/DevDSTType");
    if (dst == nullptr) {
        return KEP_DATA_INVALID;
    }
    if (std::strcmp(dst, "ON") == 0) {
        conf.bDevDSTType = true;
    } else if (std::strcmp(dst, "OFF") == 0) {
        conf.bDevDSTType = false;
    } else {
        KEP_LOGLINE_ERROR(KEP_DATA_INVALID, title, "DevDSTType[%s].", dst);
        return KEP_DATA_INVALID;
    }
    return 0;
}

void BuildTimeParamXml(VESK::CXml& xml, const std::string& devCode, const PU_TIME_CONF_STRU& conf) {
    xml.AddDeclaration("1.0", "UTF-8", nullptr);
    xml.AddElem("Content");
    XmlChildWriter content(xml);
    content.Add("DevCode", devCode);
    content.Open("TimeInfo");
    XmlChildWriter info(xml);
    const char* timeType = conf.nTimeType == 0 ? "MANUAL" : conf.nTimeType == 1 ? "NTP" : "";
    if (timeType[0] == 0) {
        KEP_LOGLINE_WARN("SendPuTimeParamToScu", "NTPType[%u]", static_cast<unsigned>(conf.nTimeType));
    }
    info.Add("TimeType", timeType);
    const char* ntpType = conf.nNTPType == 0 ? "DHCP" : conf.nNTPType == 1 ? "MANUAL" : "";
    if (ntpType[0] == 0) {
        KEP_LOGLINE_WARN("SendPuTimeParamToScu", "NTPType[%u]", static_cast<unsigned>(conf.nNTPType));
    }
    info.Add("NTPType", ntpType);
    info.Add("NTPIPType", Decimal(conf.nNTPIPType));
    info.Add("NTPServerIP", FieldString(conf.uNTPServerIP, sizeof(conf.uNTPServerIP)));
    info.Add("NTPDns", FieldString(conf.uNTPDnsName, sizeof(conf.uNTPDnsName)));
    info.Add("DevTimeZone", conf.nDevTimeZone == 20 ? std::string() : Decimal(conf.nDevTimeZone));
    info.Add("DevDSTType", conf.bDevDSTType ? "ON" : "OFF");
}

int ParseNetCfgParamFromXML(VESK::CXml& xml, PU_NET_CONF_STRU& conf) {
    if (!xml.FindElemEx("Content/NetInfo")) {
        return KEP_XML_INVALID;
    }
    const char* ipType = Text(xml, "Content/NetInfo/DevIPType");
    const char* ip = Text(xml, "Content/NetInfo/DevIP");
    const char* port = Text(xml, "Content/NetInfo/DevPort");
    const char* gw = Text(xml, "Content/NetInfo/DevGW");
    const char* mtu = Text(xml, "Content/NetInfo/MaxMTU");
    if (ipType == nullptr || ip == nullptr || port == nullptr || gw == nullptr || mtu == nullptr) {
        return KEP_XML_INVALID;
    }
    conf.nNTPIPType = static_cast<uint8_t>(std::atoi(ipType));
    if (ip[0] == 0 || !CopyField(conf.czDevIP, ip)) {
        return KEP_FAIL;
    }
    if (!CVuzUtility::Instance().IsIPv4(ip)) {
        KEP_LOGLINE_ERROR(KEP_IP_INVALID, "ParseNetCfgParamFromXML", "DevIP[%s] is invalid", ip);
        return KEP_IP_INVALID;
    }
    conf.nDevPort = static_cast<uint16_t>(std::atoi(port));
    if (gw[0] == 0 || !CopyField(conf.czDevGWIP, gw)) {
        return KEP_FAIL;
    }
    conf.nMaxMTU = static_cast<uint32_t>(std::atoi(mtu));
    const char* mask = Text(xml, "Content/NetInfo/SubNetMask");
    if (mask != nullptr && (mask[0] == 0 || !CopyField(conf.czSubNetMask, mask))) {
        return KEP_FAIL;
    }
    const char* rtspEnable = Text(xml, "Content/NetInfo/RTSPEnable");
    if (rtspEnable != nullptr) {
        conf.bMediaRTSPEnable = std::atoi(rtspEnable) != 0;
    }
    const char* rtspPort = Text(xml, "Content/NetInfo/RTSPPort");
    if (rtspPort != nullptr) {
        conf.nRTSPPort = static_cast<uint16_t>(std::atoi(rtspPort));
    }
    return 0;
}

void BuildNetParamXml(VESK::CXml& xml, const std::string& devCode, const PU_NET_CONF_STRU& conf) {
    xml.AddDeclaration("1.0", "UTF-8", nullptr);
    xml.AddElem("Content");
    XmlChildWriter content(xml);
    content.Add("DevCode", devCode);
    content.Open("NetInfo");
    XmlChildWriter info(xml);
    info.Add("DevIPType", Decimal(conf.nNTPIPType));
    info.Add("DevIP", FieldString(conf.czDevIP, sizeof(conf.czDevIP)));
    info.Add("DevPort", conf.nDevPort == 0xFFFF ? std::string() : Decimal(conf.nDevPort));
    info.Add("DevGW", FieldString(conf.czDevGWIP, sizeof(conf.czDevGWIP)));
    info.Add("MaxMTU", conf.nMaxMTU == 0xFFFFFFFFu ? std::string() : Decimal(static_cast<int>(conf.nMaxMTU)));
    info.Add("SubNetMask", FieldString(conf.czSubNetMask, sizeof(conf.czSubNetMask)));
    info.Add("MacAddress", FieldString(conf.czMACAddr, sizeof(conf.czMACAddr)));
}

int ParseAudioParamFromXML(VESK::CXml& xml, VUZ_PU_AUDIO_INFO& info) {
    if (!xml.FindElemEx("Content/VoiceChanInfo")) {
        return KEP_XML_INVALID;
    }
    const char* name = Text(xml, "Content/VoiceChanInfo/VoiceName");
    if (name == nullptr) {
        return KEP_XML_INVALID;
    }
    if (name[0] == 0 || !CopyField(info.strAudioName, name)) {
        return KEP_FAIL;
    }
    if (!xml.FindElemEx("Content/VoiceChanInfo/VoiceParam")) {
        return KEP_XML_INVALID;
    }
    const auto optional = [&xml](const char* path, void* field) {
        const char* value = Text(xml, path);
        if (value != nullptr) {
            KEP_PutHost<uint32_t>(field, static_cast<uint32_t>(std::atoi(value)));
        }
    };
    optional("Content/VoiceChanInfo/VoiceParam/Pitch", &info.uiPitch);
    optional("Content/VoiceChanInfo/VoiceParam/Volume", &info.uiVolume);
    optional("Content/VoiceChanInfo/VoiceParam/InputType", &info.uiInputType);
    const char* format = Text(xml, "Content/VoiceChanInfo/VoiceParam/DataFormat");
    if (format == nullptr) {
        return KEP_XML_INVALID;
    }
    if (format[0] == 0 || !CopyField(info.strDataFormat, format)) {
        return KEP_FAIL;
    }
    const char* rate = Text(xml, "Content/VoiceChanInfo/VoiceParam/SampleIngrate");
    if (rate == nullptr) {
        return KEP_XML_INVALID;
    }
    info.uiSampleIngrate = static_cast<uint64_t>(static_cast<int64_t>(std::atoi(rate)));
    optional("Content/VoiceChanInfo/VoiceParam/Channel", &info.uiChannel);
    optional("Content/VoiceChanInfo/VoiceParam/Gain", &info.uiGain);
    const char* bits = Text(xml, "Content/VoiceChanInfo/VoiceParam/SampleBits");
    if (bits == nullptr) {
        return KEP_XML_INVALID;
    }
    info.SampleBits = static_cast<uint32_t>(std::atoi(bits));
    return 0;
}

void CreateAudioParamXml(VESK::CXml& xml, const VUZ_PU_AUDIO_INFO& info) {
    xml.AddDeclaration("1.0", "UTF-8", nullptr);
    xml.AddElem("Content");
    XmlChildWriter content(xml);
    content.Add("VoiceCode", FieldString(info.strAudioCode, sizeof(info.strAudioCode)));
    content.Add("DevCode", FieldString(info.strDevCode, sizeof(info.strDevCode)));
    content.Open("VoiceChanInfo");
    XmlChildWriter chan(xml);
    chan.Add("VoiceName", FieldString(info.strAudioName, sizeof(info.strAudioName)));
    chan.Open("VoiceParam");
    XmlChildWriter param(xml);
    param.Add("DataFormat", FieldString(info.strDataFormat, sizeof(info.strDataFormat)));
    param.Add("SampleIngrate",
              info.uiSampleIngrate == 0xFFFFFFFFull ? std::string("8") : std::to_string(info.uiSampleIngrate));
    param.Add("SampleBits", info.SampleBits == 0xFFFFFFFFu ? std::string("64") : std::to_string(info.SampleBits));
}

int ParseLogQueryFromXml(VESK::CXml& xml, PU_VUZ_LOG_INFO& info) {
    const char* const title = "HandleGetLogReq";
    const char* from = Text(xml, "Content/PageInfo/FromIndex");
    const char* to = Text(xml, "Content/PageInfo/ToIndex");
    if (from == nullptr || to == nullptr) {
        return KEP_XML_INVALID;
    }
    uint32_t begin = 0;
    uint32_t end = 0;
    if (!ParseUnsignedText(from, begin) || !ParseUnsignedText(to, end) || begin > end) {
        KEP_LOGLINE_ERROR(KEP_PARA_INVALID, title, "page window FromIndex[%s] ToIndex[%s] is invalid", from, to);
        return KEP_PARA_INVALID;
    }
    info.nBeginIndex = begin;
    info.nEndIndex = end;
    if (!xml.FindElemEx("Content/PageInfo/QueryCond")) {
        return 0;
    }
    // The conditions are the QueryField children of QueryCond (the paged-query
    // form, the one the service routes by); a QueryCond that holds its Field
    // directly makes each QueryCond sibling one condition. The path search
    // stops on the first child of an element with children.
    const char* at = xml.GetElem();
    if (at == nullptr || (std::strcmp(at, "QueryField") != 0 && std::strcmp(at, "QueryCond") != 0)) {
        xml.OutOfElem();
    }
    bool first = true;
    do {
        if (!xml.IntoElem()) {
            first = false;
            continue;
        }
        std::string field;
        std::string value;
        if (xml.FindElem("Field")) {
            field = xml.GetElemValue();
            value = field;
            if (xml.NextElem()) {
                value = xml.GetElemValue();
            } else {
                KEP_LOGLINE_WARN(title, "condition [%s] without value", field.c_str());
            }
        }
        xml.OutOfElem();
        if (first) {
            first = false;
            if (field == "DevCode" && !CopyField(info.chDevCode, value.c_str())) {
                KEP_LOGLINE_ERROR(KEP_FAIL, title, "%s", "strncpy_s stLogInfo.chDevCode failed!");
                return KEP_FAIL;
            }
            continue;
        }
        if (field == "LogType") {
            info.nLogType = static_cast<uint32_t>(std::atoi(value.c_str()));
        } else if (field == "StartLogDate") {
            if (!CopyField(info.chStartDate, value.c_str())) {
                return KEP_FAIL;
            }
        } else if (field == "EndLogDate") {
            if (!CopyField(info.chEndDate, value.c_str())) {
                return KEP_FAIL;
            }
        } else {
            KEP_LOGLINE_WARN(title, "pField[%s]", field.c_str());
        }
    } while (xml.NextElem());
    return 0;
}

bool IsLogDate(const char* text) {
    if (text == nullptr || std::strlen(text) != 14) {
        return false;
    }
    for (int i = 0; i < 14; ++i) {
        if (text[i] < '0' || text[i] > '9') {
            return false;
        }
    }
    const auto two = [text](int at) { return (text[at] - '0') * 10 + (text[at + 1] - '0'); };
    const int month = two(4);
    const int day = two(6);
    return month >= 1 && month <= 12 && day >= 1 && day <= 31 && two(8) <= 23 && two(10) <= 59 && two(12) <= 59;
}

void BuildLogInfoXml(VESK::CXml& xml, const PU_VUZ_LOG_INFO& info, const std::list<std::string>& lines) {
    xml.AddDeclaration("1.0", "UTF-8", nullptr);
    xml.AddElem("Content");
    XmlChildWriter content(xml);
    content.Open("PageInfo");
    {
        XmlChildWriter page(xml);
        page.Add("RealNum", std::to_string(info.nTotalNum));
        page.Add("FromIndex", std::to_string(info.nBeginIndex));
        page.Add("ToIndex", std::to_string(info.nEndIndex));
    }
    content.Open("LogInfoList");
    XmlChildWriter list(xml);
    for (const std::string& line : lines) {
        list.Add("LogInfo", line);
    }
}

int ParseUpgradeDevCode(VESK::CXml& xml, UPGRADE_PARAM& param) {
    const char* node = Text(xml, "Content/NodeCode");
    if (node == nullptr) {
        KEP_LOGLINE_ERROR(KEP_XML_INVALID, "HandleUpGradeReq", "%s", "Point pXmlValue is null.");
        return KEP_XML_INVALID;
    }
    if (!CopyField(param.chNVRCode, node)) {
        return KEP_FAIL;
    }
    const char* code = Text(xml, "Content/DeviceCode");
    if (code == nullptr) {
        KEP_LOGLINE_ERROR(KEP_XML_INVALID, "HandleUpGradeReq", "%s", "Point pXmlValue is null.");
        return KEP_XML_INVALID;
    }
    return CopyField(param.chDevCode, code) ? 0 : KEP_FAIL;
}

int ParseUpgradeRest(VESK::CXml& xml, UPGRADE_PARAM& param) {
    struct Item {
        const char* path;
        char* field;
        size_t size;
    };
    const Item items[] = {
        {"Content/DeviceType", param.chDeviceType, sizeof(param.chDeviceType)},
        {"Content/DevModelType", param.chDevModelType, sizeof(param.chDevModelType)},
        {"Content/VersionNo", param.chVersionNo, sizeof(param.chVersionNo)},
        {"Content/FilePath", param.chFilePath, sizeof(param.chFilePath)},
        {"Content/FileName", param.chFileName, sizeof(param.chFileName)},
        {"Content/FileSize", param.chFileSize, sizeof(param.chFileSize)},
        {"Content/URL", param.chFileURL, sizeof(param.chFileURL)},
    };
    for (const Item& item : items) {
        const char* value = Text(xml, item.path);
        if (value == nullptr) {
            KEP_LOGLINE_ERROR(KEP_XML_INVALID, "HandleUpGradeReq", "%s", "Point pXmlValue is null.");
            return KEP_XML_INVALID;
        }
        if (!CopyField(item.field, item.size, value)) {
            return KEP_FAIL;
        }
    }
    uint32_t size = 0;
    if (!ParseUnsignedText(param.chFileSize, size) || size == 0) {
        KEP_LOGLINE_ERROR(KEP_PARA_INVALID, "HandleUpGradeReq", "FileSize[%s] is not a size", param.chFileSize);
        return KEP_PARA_INVALID;
    }
    if (HasDotDot(param.chFilePath) || HasControlOrBackslash(param.chFilePath)) {
        KEP_LOGLINE_ERROR(KEP_PARA_INVALID, "HandleUpGradeReq", "%s", "FilePath is refused");
        return KEP_PARA_INVALID;
    }
    if (param.chFileName[0] == 0 || HasDotDot(param.chFileName) || HasControlOrBackslash(param.chFileName) ||
        std::strchr(param.chFileName, '/') != nullptr) {
        KEP_LOGLINE_ERROR(KEP_PARA_INVALID, "HandleUpGradeReq", "%s", "FileName is refused");
        return KEP_PARA_INVALID;
    }
    if (!IsUrl(param.chFileURL)) {
        KEP_LOGLINE_ERROR(KEP_PARA_INVALID, "HandleUpGradeReq", "%s", "URL is refused");
        return KEP_PARA_INVALID;
    }
    return 0;
}

int ParseFecParamFromXml(VESK::CXml& xml, PU_Fec_CONF_INFO& info) {
    const char* mode = Text(xml, "Content/FECInfo/ReliableTransmission");
    if (mode == nullptr || mode[0] == 0) {
        return KEP_XML_INVALID;
    }
    if (std::strcmp(mode, "FEC") == 0) {
        info.eReliableTransmission = FEC;
    } else if (std::strcmp(mode, "SEC") == 0) {
        info.eReliableTransmission = SEC;
    } else {
        info.eReliableTransmission = NONE;
    }
    const char* percent = Text(xml, "Content/FECInfo/DataDropPercent");
    if (percent == nullptr || percent[0] == 0) {
        return KEP_XML_INVALID;
    }
    info.uDataDropPercent = static_cast<uint32_t>(std::atoi(percent));
    info.bIsEnable = info.eReliableTransmission != NONE;
    return 0;
}

bool BuildFecParamXml(VESK::CXml& xml, const std::string& cameraCode, const PU_Fec_CONF_INFO& info) {
    const int mode = static_cast<int>(info.eReliableTransmission);
    if (mode < 0 || mode > 4) {
        return false;
    }
    xml.AddDeclaration("1.0", "UTF-8", nullptr);
    xml.AddElem("Content");
    XmlChildWriter content(xml);
    content.Add("CameraCode", cameraCode);
    content.Open("FECInfoOptions");
    XmlChildWriter options(xml);
    const std::string percent = std::to_string(static_cast<int>(info.uDataDropPercent));
    if (mode == FEC || mode == SEC) {
        const char* name = mode == FEC ? "FEC" : "SEC";
        if (info.bIsEnable) {
            options.Add("ReliableTransmission", name);
            options.Add("DataDropPercent", percent);
            options.Add("ReliableTransmission", "NONE");
            options.Add("DataDropPercent", "0");
        } else {
            options.Add("ReliableTransmission", "NONE");
            options.Add("DataDropPercent", "0");
            options.Add("ReliableTransmission", name);
            options.Add("DataDropPercent", percent);
        }
    } else if (mode == NONE) {
        options.Add("ReliableTransmission", "NONE");
        options.Add("DataDropPercent", "0");
    } else {
        options.Add("ReliableTransmission", "");
    }
    return true;
}

int ParseDevCfgImport(const unsigned char* body, size_t size, std::string& devCode, const unsigned char*& data,
                      uint32_t& dataLength) {
    const size_t kCodeAt = 32;
    const size_t kCodeField = 32;
    const size_t kLengthAt = 66;
    // The length text is read up to its zero, as senders write it, but never
    // past 255 characters or the message.
    const size_t kLengthTextMax = 255;
    const size_t kDataAt = 70;
    if (body == nullptr || size < kDataAt) {
        return KEP_FAIL;
    }
    devCode = FieldString(reinterpret_cast<const char*>(body + kCodeAt), kCodeField);
    if (devCode.empty()) {
        return KEP_FAIL;
    }
    for (const char c : devCode) {
        const bool ok =
            (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-' || c == '_';
        if (!ok) {
            KEP_LOGLINE_ERROR(KEP_FAIL, "HandleSetDevCfgReq", "%s", "device code holds characters not allowed");
            return KEP_FAIL;
        }
    }
    const size_t lengthRoom = size - kLengthAt;
    const std::string lengthText = FieldString(reinterpret_cast<const char*>(body + kLengthAt),
                                               lengthRoom < kLengthTextMax ? lengthRoom : kLengthTextMax);
    const long length = std::strtol(lengthText.c_str(), nullptr, 10);
    if (length < 0 || static_cast<unsigned long>(length) > VUZ_DEV_CFG_IMPORT_MAX) {
        KEP_LOGLINE_ERROR(KEP_FAIL, "HandleSetDevCfgReq", "Stream length[%ld] is invalid", length);
        return KEP_FAIL;
    }
    if (static_cast<size_t>(length) > size - kDataAt) {
        KEP_LOGLINE_ERROR(KEP_FAIL, "HandleSetDevCfgReq", "Stream length[%ld] exceeds the message", length);
        return KEP_FAIL;
    }
    data = body + kDataAt;
    dataLength = static_cast<uint32_t>(length);
    return 0;
}

}  // namespace BP

namespace BP {

namespace {

std::string Signed(int32_t value) { return std::to_string(value); }

// A mode text: 1..16 printable characters without blanks.
bool IsModeText(const char* text) {
    const size_t length = std::strlen(text);
    if (length == 0 || length > 16) {
        return false;
    }
    for (size_t i = 0; i < length; ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c <= 0x20 || c >= 0x7F) {
            return false;
        }
    }
    return true;
}

// Reads the values of one extended-imaging group; 0, 109100027 or 2.
class ExtGroupReader {
public:
    ExtGroupReader(VESK::CXml& xml, const std::string& group) : m_xml(xml), m_group(group) {}

    int Mode(const char* name, char* field, size_t size) {
        const char* value = Value(name);
        if (value == nullptr) {
            return KEP_XML_INVALID;
        }
        if (!IsModeText(value) || !CopyField(field, size, value)) {
            KEP_LOGLINE_ERROR(KEP_XML_INVALID, "HandleSetExtendedImagingParaReq", "%s/%s is not a mode text",
                              m_group.c_str(), name);
            return KEP_XML_INVALID;
        }
        return 0;
    }
    int Number(const char* name, uint32_t maximum, void* field) {
        const char* value = Value(name);
        if (value == nullptr) {
            return KEP_XML_INVALID;
        }
        uint32_t number = 0;
        if (!ParseUnsignedText(value, number) || number > maximum) {
            KEP_LOGLINE_ERROR(KEP_PARA_INVALID, "HandleSetExtendedImagingParaReq", "%s/%s[%s] is out of range",
                              m_group.c_str(), name, value);
            return KEP_PARA_INVALID;
        }
        KEP_PutHost<uint32_t>(field, number);
        return 0;
    }
    int Iris(const char* name, void* field) {
        const char* value = Value(name);
        if (value == nullptr) {
            return KEP_XML_INVALID;
        }
        char* end = nullptr;
        const double number = std::strtod(value, &end);
        const bool digitsOnly = value[0] >= '0' && value[0] <= '9';
        if (!digitsOnly || end == value || *end != 0 || !(number >= 0.0 && number <= 1000.0)) {
            KEP_LOGLINE_ERROR(KEP_PARA_INVALID, "HandleSetExtendedImagingParaReq", "%s/%s[%s] is out of range",
                              m_group.c_str(), name, value);
            return KEP_PARA_INVALID;
        }
        KEP_PutHost<float>(field, static_cast<float>(number));
        return 0;
    }

private:
    const char* Value(const char* name) {
        const std::string path = "Content/ImagingInfo/" + m_group + (name[0] != 0 ? "/" + std::string(name) : "");
        const char* value = m_xml.GetElemValueEx(path.c_str());
        if (value == nullptr) {
            KEP_LOGLINE_ERROR(KEP_XML_INVALID, "HandleSetExtendedImagingParaReq", "%s has no %s", m_group.c_str(),
                              name);
        }
        return value;
    }

    VESK::CXml& m_xml;
    std::string m_group;
};

bool HasGroup(VESK::CXml& xml, const char* group) {
    const std::string path = std::string("Content/ImagingInfo/") + group;
    return xml.FindElemEx(path.c_str());
}

}  // namespace

int ParseImageParamFromXml(VESK::CXml& xml, PU_IMAGE_PARAM_CONFIG& conf) {
    struct Item {
        const char* path;
        int32_t* field;
    };
    const Item items[] = {
        {"Content/ImagingInfo/BasicInfo/Contrast", &conf.nVideoContrast},
        {"Content/ImagingInfo/BasicInfo/Bright", &conf.nVideoBrightness},
        {"Content/ImagingInfo/BasicInfo/Hue", &conf.nVideoHue},
        {"Content/ImagingInfo/BasicInfo/Saturation", &conf.nVideoSaturation},
    };
    for (const Item& item : items) {
        const char* value = Text(xml, item.path);
        if (value == nullptr) {
            return KEP_XML_INVALID;
        }
        KEP_PutHost<int32_t>(item.field, std::atoi(value));
    }
    return 0;
}

void CreateImageParamXml(VESK::CXml& xml, const PU_IMAGE_PARAM_CONFIG& conf) {
    xml.AddDeclaration("1.0", "UTF-8", nullptr);
    xml.AddElem("Content");
    XmlChildWriter content(xml);
    content.Add("CameraCode", FieldString(conf.strCameraCode, sizeof(conf.strCameraCode)));
    content.Add("DevCode", FieldString(conf.strDevCode, sizeof(conf.strDevCode)));
    content.Open("ImagingInfo");
    {
        XmlChildWriter info(xml);
        info.Open("BasicInfo");
        XmlChildWriter basic(xml);
        basic.Add("Contrast", Signed(conf.nVideoContrast));
        basic.Add("Bright", Signed(conf.nVideoBrightness));
        basic.Add("Hue", Signed(conf.nVideoHue));
        basic.Add("Saturation", Signed(conf.nVideoSaturation));
    }
    content.Open("ImagingOption");
    XmlChildWriter option(xml);
    const DEV_IMG_PARAM_OPTION& range = conf.stPicAbility;
    option.Add("HueMin", Signed(range.iColorMin));
    option.Add("HueMax", Signed(range.iColorMax));
    option.Add("ContrastMin", Signed(range.iContrastMin));
    option.Add("ContrastMax", Signed(range.iContrastMax));
    option.Add("BrightMin", Signed(range.iBrightMin));
    option.Add("BrightMax", Signed(range.iBrightMax));
    option.Add("SaturationMin", Signed(range.iSaturationMin));
    option.Add("SaturationMax", Signed(range.iSaturationMax));
}

int ParseExtImageParamFromXml(VESK::CXml& xml, PU_EXTENDED_IMAGE_PARAM_CONFIG& conf) {
    const uint32_t kLevelMax = 255;
    const uint32_t kCoordinateMax = 65535;
    int result = 0;
    if (HasGroup(xml, "BacklightInfo")) {
        ExtGroupReader group(xml, "BacklightInfo");
        conf.bBacklightInfo = true;
        if ((result = group.Mode("BacklightMode", conf.strBacklightMode, sizeof(conf.strBacklightMode))) != 0 ||
            (result = group.Number("BacklightLevel", kLevelMax, &conf.uiBacklightLevel)) != 0) {
            return result;
        }
    }
    if (HasGroup(xml, "ExposureInfo")) {
        ExtGroupReader group(xml, "ExposureInfo");
        conf.bExposureInfo = true;
        if ((result = group.Mode("ExposureMode", conf.strExposureMode, sizeof(conf.strExposureMode))) != 0 ||
            (result = group.Mode("ExposurePriority", conf.strExposurePriority, sizeof(conf.strExposurePriority))) !=
                0 ||
            (result = group.Number("Window/X1", kCoordinateMax, &conf.uiX1)) != 0 ||
            (result = group.Number("Window/Y1", kCoordinateMax, &conf.uiY1)) != 0 ||
            (result = group.Number("Window/X2", kCoordinateMax, &conf.uiX2)) != 0 ||
            (result = group.Number("Window/Y2", kCoordinateMax, &conf.uiY2)) != 0 ||
            (result = group.Number("ExposureTime", 0xFFFFFFFFu, &conf.uiExposureTime)) != 0 ||
            (result = group.Number("ExposureGain", kLevelMax, &conf.uiExposureGain)) != 0 ||
            (result = group.Iris("ExposureIris", &conf.fExposureIris)) != 0) {
            return result;
        }
        if (conf.uiX1 > conf.uiX2 || conf.uiY1 > conf.uiY2) {
            KEP_LOGLINE_ERROR(KEP_PARA_INVALID, "HandleSetExtendedImagingParaReq", "%s",
                              "exposure window corners are swapped");
            return KEP_PARA_INVALID;
        }
    }
    if (HasGroup(xml, "FocusInfo")) {
        ExtGroupReader group(xml, "FocusInfo");
        conf.bFocusInfo = true;
        if ((result = group.Mode("FocusMode", conf.strFocusMode, sizeof(conf.strFocusMode))) != 0 ||
            (result = group.Number("FocusSpeed", kLevelMax, &conf.uiFocusSpeed)) != 0 ||
            (result = group.Number("NearLimit", 0xFFFFFFFFu, &conf.uiNearLimit)) != 0 ||
            (result = group.Number("FarLimit", 0xFFFFFFFFu, &conf.uiFarLimit)) != 0) {
            return result;
        }
        if (conf.uiNearLimit > conf.uiFarLimit) {
            KEP_LOGLINE_ERROR(KEP_PARA_INVALID, "HandleSetExtendedImagingParaReq", "%s",
                              "focus near limit beyond the far limit");
            return KEP_PARA_INVALID;
        }
    }
    if (HasGroup(xml, "IrCutFilter")) {
        ExtGroupReader group(xml, "IrCutFilter");
        conf.bIrCutFilter = true;
        if ((result = group.Mode("", conf.strIrCutFilter, sizeof(conf.strIrCutFilter))) != 0) {
            return result;
        }
    }
    if (HasGroup(xml, "WideDynamic")) {
        ExtGroupReader group(xml, "WideDynamic");
        conf.bWideDynamic = true;
        if ((result = group.Mode("WideDynamicMode", conf.strWideDynamicMode, sizeof(conf.strWideDynamicMode))) != 0 ||
            (result = group.Number("WideDynamicLevel", kLevelMax, &conf.uiWideDynamicLevel)) != 0) {
            return result;
        }
    }
    if (HasGroup(xml, "Sharpness")) {
        ExtGroupReader group(xml, "Sharpness");
        conf.bSharpness = true;
        if ((result = group.Number("", kLevelMax, &conf.uiSharpness)) != 0) {
            return result;
        }
    }
    if (HasGroup(xml, "WhiteBalanceInfo")) {
        ExtGroupReader group(xml, "WhiteBalanceInfo");
        conf.bWhiteBalanceInfo = true;
        if ((result = group.Mode("WhiteBalanceMode", conf.strWhiteBalanceMode, sizeof(conf.strWhiteBalanceMode))) !=
                0 ||
            (result = group.Number("CrGain", kLevelMax, &conf.uiCrGain)) != 0 ||
            (result = group.Number("CbGain", kLevelMax, &conf.uiCbGain)) != 0) {
            return result;
        }
    }
    if (HasGroup(xml, "StabilizationInfo")) {
        ExtGroupReader group(xml, "StabilizationInfo");
        conf.bStabilizationInfo = true;
        if ((result = group.Mode("StabilizationMode", conf.strStabilizationMode, sizeof(conf.strStabilizationMode))) !=
                0 ||
            (result = group.Number("StabilizationLevel", kLevelMax, &conf.uiStabilizationLevel)) != 0) {
            return result;
        }
    }
    return 0;
}

void CreateExtImageParamXml(VESK::CXml& xml, const PU_EXTENDED_IMAGE_PARAM_CONFIG& conf) {
    const auto text = [](const char* field, size_t size) { return FieldString(field, size); };
    const auto number = [](uint32_t value) { return std::to_string(value); };
    xml.AddDeclaration("1.0", "UTF-8", nullptr);
    xml.AddElem("Content");
    XmlChildWriter content(xml);
    content.Add("CameraCode", text(conf.strCameraCode, sizeof(conf.strCameraCode)));
    content.Add("DevCode", text(conf.strDevCode, sizeof(conf.strDevCode)));
    content.Open("ImagingInfo");
    XmlChildWriter info(xml);
    if (conf.bBacklightInfo) {
        info.Open("BacklightInfo");
        XmlChildWriter group(xml);
        group.Add("BacklightMode", text(conf.strBacklightMode, sizeof(conf.strBacklightMode)));
        group.Add("BacklightLevel", number(conf.uiBacklightLevel));
    }
    if (conf.bExposureInfo) {
        info.Open("ExposureInfo");
        XmlChildWriter group(xml);
        group.Add("ExposureMode", text(conf.strExposureMode, sizeof(conf.strExposureMode)));
        group.Add("ExposurePriority", text(conf.strExposurePriority, sizeof(conf.strExposurePriority)));
        group.Open("Window");
        if (conf.uiX1 != 0xFFFFFFFFu) {
            XmlChildWriter window(xml);
            window.Add("X1", number(conf.uiX1));
            window.Add("Y1", number(conf.uiY1));
            window.Add("X2", number(conf.uiX2));
            window.Add("Y2", number(conf.uiY2));
        }
        group.Add("ExposureTime", number(conf.uiExposureTime));
        group.Add("ExposureGain", number(conf.uiExposureGain));
        const float iris = conf.fExposureIris;
        group.Add("ExposureIris", number(iris > 0.0f && iris < 4294967295.0f ? static_cast<uint32_t>(iris) : 0u));
    }
    if (conf.bFocusInfo) {
        info.Open("FocusInfo");
        XmlChildWriter group(xml);
        group.Add("FocusMode", text(conf.strFocusMode, sizeof(conf.strFocusMode)));
        group.Add("FocusSpeed", number(conf.uiFocusSpeed));
        group.Add("NearLimit", number(conf.uiNearLimit));
        group.Add("FarLimit", number(conf.uiFarLimit));
    }
    if (conf.bIrCutFilter) {
        info.Add("IrCutFilter", text(conf.strIrCutFilter, sizeof(conf.strIrCutFilter)));
    }
    if (conf.bWideDynamic) {
        info.Open("WideDynamic");
        XmlChildWriter group(xml);
        group.Add("WideDynamicMode", text(conf.strWideDynamicMode, sizeof(conf.strWideDynamicMode)));
        group.Add("WideDynamicLevel", number(conf.uiWideDynamicLevel));
    }
    if (conf.bSharpness) {
        info.Add("Sharpness", number(conf.uiSharpness));
    }
    if (conf.bWhiteBalanceInfo) {
        info.Open("WhiteBalanceInfo");
        XmlChildWriter group(xml);
        group.Add("WhiteBalanceMode", text(conf.strWhiteBalanceMode, sizeof(conf.strWhiteBalanceMode)));
        group.Add("CrGain", number(conf.uiCrGain));
        group.Add("CbGain", number(conf.uiCbGain));
    }
    if (conf.bStabilizationInfo) {
        info.Open("StabilizationInfo");
        XmlChildWriter group(xml);
        group.Add("StabilizationMode", text(conf.strStabilizationMode, sizeof(conf.strStabilizationMode)));
        group.Add("StabilizationLevel", number(conf.uiStabilizationLevel));
    }
}

}  // namespace BP

namespace BP {

int ParseVisualAreaInfoFromXML(VESK::CXml& xml, VisualAreaInfo& info) {
    if (!xml.FindElemEx("Content/VisualAreaInfo")) {
        return KEP_XML_INVALID;
    }
    struct Item {
        const char* name;
        char* field;
        size_t size;
    };
    const Item items[] = {
        {"Azimuth", info.sAzimuth, sizeof(info.sAzimuth)},
        {"Pitch", info.sPitch, sizeof(info.sPitch)},
        {"HorDegree", info.sHorDegree, sizeof(info.sHorDegree)},
        {"VerDegree", info.sVerDegree, sizeof(info.sVerDegree)},
        {"VisualRange", info.sVisualRange, sizeof(info.sVisualRange)},
        {"SensorHorSize", info.sSensorHorSize, sizeof(info.sSensorHorSize)},
        {"SensorVerSize", info.sSensorVerSize, sizeof(info.sSensorVerSize)},
        {"Longitude", info.sLongitude, sizeof(info.sLongitude)},
        {"Latitude", info.sLatitude, sizeof(info.sLatitude)},
    };
    for (const Item& item : items) {
        const std::string path = std::string("Content/VisualAreaInfo/") + item.name;
        const char* value = Text(xml, path.c_str());
        if (value != nullptr && value[0] != 0 && !CopyField(item.field, item.size, value)) {
            return KEP_FAIL;
        }
    }
    const char* height = Text(xml, "Content/VisualAreaInfo/Height");
    if (height != nullptr && height[0] != 0) {
        info.iHeight = static_cast<uint32_t>(std::atoi(height));
    }
    return 0;
}

void BuildVisualAreaInfo(VESK::CXml& xml, const VisualAreaInfo& info, const std::string& cameraCode) {
    const auto trimmed = [](const char* field, size_t size) {
        std::string text = FieldString(field, size);
        return CVuzUtility::Instance().trim(text);
    };
    xml.AddDeclaration("1.0", "UTF-8", nullptr);
    xml.AddElem("Content");
    XmlChildWriter content(xml);
    content.Add("CameraCode", cameraCode);
    content.Open("VisualAreaInfo");
    XmlChildWriter area(xml);
    area.Add("Azimuth", trimmed(info.sAzimuth, sizeof(info.sAzimuth)));
    area.Add("Pitch", trimmed(info.sPitch, sizeof(info.sPitch)));
    area.Add("HorDegree", trimmed(info.sHorDegree, sizeof(info.sHorDegree)));
    area.Add("VerDegree", trimmed(info.sVerDegree, sizeof(info.sVerDegree)));
    area.Add("VisualRange", trimmed(info.sVisualRange, sizeof(info.sVisualRange)));
    area.Add("SensorHorSize", trimmed(info.sSensorHorSize, sizeof(info.sSensorHorSize)));
    area.Add("SensorVerSize", trimmed(info.sSensorVerSize, sizeof(info.sSensorVerSize)));
    area.Add("VisualLensZoom", trimmed(info.sLZoomRatio, sizeof(info.sLZoomRatio)));
    area.Add("VisualDigitalZoom", trimmed(info.sDZoomRatio, sizeof(info.sDZoomRatio)));
    area.Add("VisualFocus", trimmed(info.sFocalMillimeter, sizeof(info.sFocalMillimeter)));
}

}  // namespace BP

namespace BP {

std::list<std::string> ResolutionEntries(const char* text) {
    std::list<std::string> entries;
    if (text == nullptr || text[0] == 0) {
        return entries;
    }
    const std::string all(text);
    size_t start = 0;
    bool first = true;
    while (true) {
        const size_t comma = all.find(',', start);
        std::string piece = all.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        if (piece.size() > 31) {
            piece.resize(31);
        }
        if (!(first && piece.empty())) {
            entries.push_back(piece);
        }
        first = false;
        if (comma == std::string::npos) {
            break;
        }
        start = comma + 1;
    }
    return entries;
}

void CreateVideoEncodeAbilitiesXml(VESK::CXml& xml, const VIDEO_ENCODE_OPTIONS& options) {
    const auto range = [](uint32_t low, uint32_t high) { return std::to_string(low) + "," + std::to_string(high); };
    xml.AddDeclaration("1.0", "UTF-8", nullptr);
    xml.AddElem("Content");
    XmlChildWriter content(xml);
    content.Open("StreamInfoList");
    XmlChildWriter streams(xml);
    const uint32_t streamCount = options.uiStreamNum < 3 ? options.uiStreamNum : 3;
    for (uint32_t i = 0; i < streamCount; ++i) {
        const _DEV_VIDOE_INFO_ABILITY& stream = options.stVideoOptions[i];
        streams.Open("StreamInfo");
        XmlChildWriter info(xml);
        info.Add("StreamType", std::to_string(i + 1));
        info.Open("EncodeModeList");
        XmlChildWriter modes(xml);
        const uint32_t unitCount = stream.uiVideoOptionsNum < 3 ? stream.uiVideoOptionsNum : 3;
        for (uint32_t j = 0; j < unitCount; ++j) {
            const _VIDEO_ENCODE_OPTIONS_UNIT& unit = stream.stVideoEncodeOptionsUnit[j];
            modes.Open("EncodeModeInfo");
            XmlChildWriter mode(xml);
            mode.Add("EncodeMode", FieldString(unit.szEncodeModeOption, sizeof(unit.szEncodeModeOption)));
            mode.Open("ResolutionList");
            {
                XmlChildWriter resolutions(xml);
                const std::string frames = range(unit.nFrameRateMin, unit.nFrameRateMax);
                const std::string available =
                    FieldString(unit.szResolutionAvailable, sizeof(unit.szResolutionAvailable));
                for (const std::string& entry : ResolutionEntries(available.c_str())) {
                    resolutions.Open("ResolutionInfo");
                    XmlChildWriter resolution(xml);
                    resolution.Add("Resolution", entry);
                    for (const char* type : {"PType", "NType"}) {
                        resolution.Open(type);
                        XmlChildWriter frameList(xml);
                        frameList.Add("FrameList", frames);
                    }
                }
            }
            mode.Add("ProfileList", FieldString(unit.szEncodeProfilesOption, sizeof(unit.szEncodeProfilesOption)));
            mode.Open("IFrameInfo");
            {
                XmlChildWriter iframe(xml);
                for (const char* type : {"PType", "NType"}) {
                    iframe.Open(type);
                    XmlChildWriter interval(xml);
                    interval.Add("MinIFrameInterval", std::to_string(unit.nIFrameIntervalMin));
                    interval.Add("MaxIFrameInterval", std::to_string(unit.nIFrameIntervalMax));
                }
            }
            mode.Add("BitRateList", range(unit.nBitRateMin, unit.nBitRateMax));
        }
    }
}

}  // namespace BP

namespace BP {

namespace {

// The text of a child of the element under the cursor, or null; the cursor stays.
const char* ChildText(VESK::CXml& xml, const char* name, std::string& value) {
    if (!xml.IntoElem()) {
        return nullptr;
    }
    const bool found = xml.FindElem(name);
    if (found) {
        value = xml.GetElemValue();
    }
    xml.OutOfElem();
    return found ? value.c_str() : nullptr;
}

int ReadStream(VESK::CXml& xml, _PU_STREAM_PARAM& stream) {
    std::string value;
    const auto required = [&](const char* name, void* field) -> int {
        if (ChildText(xml, name, value) == nullptr) {
            KEP_LOGLINE_ERROR(KEP_XML_INVALID, "GetStreamParamFromXML", "Find elem %s fail", name);
            return KEP_XML_INVALID;
        }
        KEP_PutHost<uint32_t>(field, static_cast<uint32_t>(std::atoi(value.c_str())));
        return 0;
    };
    const auto text = [&](const char* name, char* field, size_t size, bool mandatory) -> int {
        if (ChildText(xml, name, value) == nullptr) {
            return mandatory ? KEP_XML_INVALID : 0;
        }
        if (value.empty() || !CopyField(field, size, value.c_str())) {
            KEP_LOGLINE_ERROR(KEP_FAIL, "GetStreamParamFromXML", "%s", "snprintf_s failed");
            return KEP_FAIL;
        }
        return 0;
    };
    int result = 0;
    if ((result = required("StreamType", &stream.uiStreamType)) != 0 ||
        (result = text("EncodeMode", stream.szStreamEncodeMode, sizeof(stream.szStreamEncodeMode), true)) != 0) {
        return result;
    }
    stream.nIntelligenceEncode = ChildText(xml, "IntelligenceCode", value) != nullptr ? std::atoi(value.c_str()) : -1;
    if ((result = required("PicQuality", &stream.uiPicQuality)) != 0 ||
        (result = text("Resolution", stream.szStreamResolution, sizeof(stream.szStreamResolution), true)) != 0 ||
        (result = required("BitRate", &stream.uiStreamBitRate)) != 0 ||
        (result = text("BitRateType", stream.szStreamBitRateType, sizeof(stream.szStreamBitRateType), true)) != 0 ||
        (result = required("FrameRate", &stream.uiStreamFrameRate)) != 0) {
        return result;
    }
    if (ChildText(xml, "Profile", value) == nullptr) {
        KEP_LOGLINE_INFO("GetStreamParamFromXML", "%s", "Profile is empty. Set it to default value:BP.");
        CopyField(stream.szProfile, "BP");
    } else if ((result = text("Profile", stream.szProfile, sizeof(stream.szProfile), false)) != 0) {
        return result;
    }
    if ((result = required("IframeInterval", &stream.uiStreamIFrameInterval)) != 0) {
        return result;
    }
    stream.uiTransProtocol =
        ChildText(xml, "TransProtocol", value) != nullptr ? static_cast<uint32_t>(std::atoi(value.c_str())) : 1;
    stream.uiPktProtocol =
        ChildText(xml, "PktProtocol", value) != nullptr ? static_cast<uint32_t>(std::atoi(value.c_str())) : 1;
    return 0;
}

}  // namespace

int ParseCameraStreamFromXml(VESK::CXml& xml, PU_CAMERA_STREAM_CONFIG& conf) {
    const char* format = Text(xml, "Content/VideoInChanInfo/VideoFormat");
    if (format == nullptr) {
        CopyField(conf.strVideoFormat, "PAL");
    } else if (!CopyField(conf.strVideoFormat, format)) {
        return KEP_FAIL;
    }
    const char* number = Text(xml, "Content/VideoInChanInfo/StreamNum");
    if (number == nullptr) {
        KEP_LOGLINE_ERROR(KEP_XML_INVALID, "CheckElem2", "%s", "Find elem StreamNum fail");
        return KEP_XML_INVALID;
    }
    conf.nStreamNum = std::atoi(number);
    if (conf.nStreamNum < 0 || conf.nStreamNum > 3) {
        KEP_LOGLINE_ERROR(KEP_PARA_INVALID, "CheckElem2", "StreamNum[%s] is not 0 to 3", number);
        return KEP_PARA_INVALID;
    }
    const char* vbr = Text(xml, "Content/VideoInChanInfo/VariableBitRate");
    conf.nVariableBitRate = vbr != nullptr ? std::atoi(vbr) : -1;
    const char* vfr = Text(xml, "Content/VideoInChanInfo/VariableFrameRate");
    conf.nVariableFrameRate = vfr != nullptr ? std::atoi(vfr) : -1;
    if (!xml.FindElemEx("Content/VideoInChanInfo/StreamList")) {
        KEP_LOGLINE_ERROR(KEP_XML_INVALID, "CheckElem2", "%s", "Find elem StreamList fail");
        return KEP_XML_INVALID;
    }
    if (!xml.FindElemEx("Content/VideoInChanInfo/StreamList/StreamInfo")) {
        KEP_LOGLINE_ERROR(KEP_XML_INVALID, "CheckElem2", "%s", "Find elem StreamInfo fail");
        return KEP_XML_INVALID;
    }
    // The path search stops on the first child of StreamInfo: step back out.
    const char* at = xml.GetElem();
    if (at == nullptr || std::strcmp(at, "StreamInfo") != 0) {
        xml.OutOfElem();
    }
    for (int i = 0; i < conf.nStreamNum; ++i) {
        const int result = ReadStream(xml, conf.stVideoStreamParam[i]);
        if (result != 0) {
            KEP_LOGLINE_ERROR(result, "CheckElem2", "%s", "Get stream param from xml failed.");
            return result;
        }
        (void)xml.NextElem();
    }
    return 0;
}

void CreateCameraStreamParamXml(VESK::CXml& xml, const PU_CAMERA_STREAM_CONFIG& conf) {
    const auto text = [](const char* field, size_t size) { return FieldString(field, size); };
    const auto number = [](uint32_t value) { return std::to_string(static_cast<int32_t>(value)); };
    xml.AddDeclaration("1.0", "UTF-8", nullptr);
    xml.AddElem("Content");
    XmlChildWriter content(xml);
    content.Open("VideoInChanInfo");
    XmlChildWriter info(xml);
    info.Add("CameraCode", text(conf.strCameraCode, sizeof(conf.strCameraCode)));
    info.Add("DevCode", text(conf.strDevCode, sizeof(conf.strDevCode)));
    info.Add("VideoFormat", text(conf.strVideoFormat, sizeof(conf.strVideoFormat)));
    info.Add("StreamNum", std::to_string(conf.nStreamNum));
    info.Add("VariableBitRate", std::to_string(conf.nVariableBitRate));
    info.Add("VariableFrameRate", std::to_string(conf.nVariableFrameRate));
    info.Open("StreamList");
    XmlChildWriter list(xml);
    const int count = conf.nStreamNum < 0 ? 0 : (conf.nStreamNum > 3 ? 3 : conf.nStreamNum);
    for (int i = 0; i < count; ++i) {
        const _PU_STREAM_PARAM& stream = conf.stVideoStreamParam[i];
        list.Open("StreamInfo");
        XmlChildWriter entry(xml);
        entry.Add("StreamType", number(stream.uiStreamType));
        entry.Add("EncodeMode", text(stream.szStreamEncodeMode, sizeof(stream.szStreamEncodeMode)));
        entry.Add("IntelligenceCode", std::to_string(stream.nIntelligenceEncode));
        entry.Add("PicQuality", number(stream.uiPicQuality));
        const std::string resolution = text(stream.szStreamResolution, sizeof(stream.szStreamResolution));
        entry.Add("Resolution", resolution);
        int bitRate = static_cast<int32_t>(stream.uiStreamBitRate);
        if (bitRate > 32768) {
            KEP_LOGLINE_WARN("CreateCameraStreamParamXml", "the bit rate is too big:%d", bitRate);
            CVuzUtility::Instance().GetDefaultBitRateByResolution(resolution, bitRate);
        }
        entry.Add("BitRate", std::to_string(bitRate));
        entry.Add("BitRateType", text(stream.szStreamBitRateType, sizeof(stream.szStreamBitRateType)));
        entry.Add("FrameRate", number(stream.uiStreamFrameRate));
        entry.Add("Profile", text(stream.szProfile, sizeof(stream.szProfile)));
        entry.Add("IFrameInterval", number(stream.uiStreamIFrameInterval));
        entry.Add("PktProtocol", number(stream.uiPktProtocol));
        entry.Add("TransProtocol", number(stream.uiTransProtocol));
    }
}

}  // namespace BP

namespace BP {

int ParseDeviceConfigXml(VESK::CXml& xml, MSG_DEVICE_CONFIG_REQ& req) {
    struct TextItem {
        const char* path;
        char* field;
        size_t size;
    };
    const TextItem texts[] = {
        {"Content/DeviceID", req.strDevID, sizeof(req.strDevID)},
        {"Content/DomainCode", req.strDomainCode, sizeof(req.strDomainCode)},
        {"Content/Name", req.strName, sizeof(req.strName)},
    };
    for (const TextItem& item : texts) {
        const char* value = Text(xml, item.path);
        if (value == nullptr || !CopyField(item.field, item.size, value)) {
            return KEP_XML_INVALID;
        }
    }
    struct NumberItem {
        const char* path;
        int32_t* field;
    };
    const NumberItem numbers[] = {
        {"Content/Expiration", &req.iExpiration},
        {"Content/HeartBeatInterval", &req.iHeartBeatInterval},
        {"Content/HeartBeatCount", &req.iHeartBeatCount},
    };
    for (const NumberItem& item : numbers) {
        const char* value = Text(xml, item.path);
        if (value == nullptr) {
            return KEP_XML_INVALID;
        }
        KEP_PutHost<int32_t>(item.field, std::atoi(value));
    }
    return 0;
}

void CreateDeviceConfigRespXml(VESK::CXml& xml, const MSG_DEVICE_CONFIG_REQ& req) {
    xml.AddDeclaration("1.0", "UTF-8", nullptr);
    xml.AddElem("Content");
    XmlChildWriter content(xml);
    content.Add("DeviceID", FieldString(req.strDevID, sizeof(req.strDevID)));
    content.Add("DomainCode", FieldString(req.strDomainCode, sizeof(req.strDomainCode)));
    content.Add("Name", FieldString(req.strName, sizeof(req.strName)));
    content.Add("Result", "OK");
}

void CreateGetDeviceConfigRespXml(VESK::CXml& xml, const MSG_DEVICE_CONFIG_GET_RSP& rsp) {
    const auto fraction = [](double value) {
        char text[64];
        const int length = std::snprintf(text, sizeof(text), "%lf", value);
        return length > 0 && static_cast<size_t>(length) < sizeof(text) ? std::string(text) : std::string();
    };
    xml.AddDeclaration("1.0", "UTF-8", nullptr);
    xml.AddElem("Content");
    XmlChildWriter content(xml);
    content.Add("DeviceID", FieldString(rsp.strDevID, sizeof(rsp.strDevID)));
    content.Add("DomainCode", FieldString(rsp.strDomainCode, sizeof(rsp.strDomainCode)));
    content.Add("Name", FieldString(rsp.strName, sizeof(rsp.strName)));
    content.Add("Expiration", std::to_string(rsp.iExpiration));
    content.Add("HeartBeatInterval", std::to_string(rsp.iHeartBeatInterval));
    content.Add("HeartBeatCount", std::to_string(rsp.iHeartBeatCount));
    content.Add("PositionCapability", std::to_string(rsp.iPositionCapability));
    content.Add("Longitude", fraction(rsp.dLongitude));
    content.Add("Latitude", fraction(rsp.dLatitude));
}

}  // namespace BP

namespace BP {

namespace {

const size_t kOsdNameMax = 8;

// Puts the cursor on the first child named `first` of the list element at
// `path`; false when there is none.
bool EnterListAt(VESK::CXml& xml, const char* path, const char* listName, const char* first) {
    if (!xml.FindElemEx(path)) {
        return false;
    }
    const char* at = xml.GetElem();
    if (at != nullptr && std::strcmp(at, listName) == 0) {
        return false;  // no element children
    }
    while (true) {
        at = xml.GetElem();
        if (at != nullptr && std::strcmp(at, first) == 0) {
            return true;
        }
        if (!xml.NextElem()) {
            return false;
        }
    }
}

}  // namespace

int parseOsdTimeParamFromXML(VESK::CXml& xml, PU_OSD_CONF_STRU& conf) {
    if (!EnterListAt(xml, "Content/OSDParaInfo/OSDTimeInfoList", "OSDTimeInfoList", "OSDTimeInfo")) {
        return KEP_XML_INVALID;
    }
    std::string enable;
    std::string format;
    std::string x;
    std::string y;
    if (ChildText(xml, "OSDTimeEnable", enable) == nullptr || ChildText(xml, "TimeFormatType", format) == nullptr ||
        ChildText(xml, "TimeX", x) == nullptr || ChildText(xml, "TimeY", y) == nullptr) {
        return KEP_XML_INVALID;
    }
    _OSD_TIME_INFO time{};
    time.bOSDTimeEnable = enable == "ON";
    time.nTimeFormatType = static_cast<uint8_t>(std::atoi(format.c_str()));
    time.fTimeX = std::atof(x.c_str());
    time.fTimeY = std::atof(y.c_str());
    conf.osdTimeInfoList.push_back(time);
    if (xml.NextElem()) {
        KEP_LOGLINE_ERROR(KEP_FAIL, "parseOsdTimeParamFromXML", "%s", "Set OSDTime elem overload");
        return KEP_FAIL;
    }
    return 0;
}

int parseOsdNameParamFromXML(VESK::CXml& xml, PU_OSD_CONF_STRU& conf) {
    if (!EnterListAt(xml, "Content/OSDParaInfo/OSDNameInfoList", "OSDNameInfoList", "OSDNameInfo")) {
        return KEP_XML_INVALID;
    }
    size_t count = 0;
    do {
        if (++count > kOsdNameMax) {
            KEP_LOGLINE_ERROR(KEP_FAIL, "parseOsdNameParamFromXML", "%s", "Set OSDName elem overload");
            return KEP_FAIL;
        }
        std::string enable, text, x, y, switchEnable, interval, blink, translucent;
        if (ChildText(xml, "OSDNameEnable", enable) == nullptr || ChildText(xml, "OSDNameText", text) == nullptr ||
            ChildText(xml, "TextX", x) == nullptr || ChildText(xml, "TextY", y) == nullptr ||
            ChildText(xml, "SwitchEnable", switchEnable) == nullptr ||
            ChildText(xml, "SwitchInterval", interval) == nullptr ||
            ChildText(xml, "TextBlinkEnable", blink) == nullptr ||
            ChildText(xml, "TextTranslucentEnable", translucent) == nullptr) {
            return KEP_XML_INVALID;
        }
        _OSD_NAME_INFO name{};
        name.bOSDNameEnable = enable == "ON";
        name.strOSDNameText = text;
        name.fTextX = std::atof(x.c_str());
        name.fTextY = std::atof(y.c_str());
        name.nSwitchEnable = static_cast<uint8_t>(std::atoi(switchEnable.c_str()));
        name.nSwitchInterval = static_cast<uint32_t>(std::atoi(interval.c_str()));
        name.nTextBlinkEnable = static_cast<uint8_t>(std::atoi(blink.c_str()));
        name.nTextTranslucentEnable = static_cast<uint8_t>(std::atoi(translucent.c_str()));
        conf.osdNameInfoList.push_back(name);
    } while (xml.NextElem());
    return 0;
}

int parseOsdNameParamFromExDomainXML(VESK::CXml& xml, PU_OSD_CONF_STRU& conf) {
    struct Control {
        const char* path;
        int32_t* field;
    };
    const Control controls[] = {
        {"Content/OSDParaInfo/OSDCtlInfo/OSDSize", &conf.OSDSize},
        {"Content/OSDParaInfo/OSDCtlInfo/OSDColor", &conf.OSDColor},
        {"Content/OSDParaInfo/OSDCtlInfo/OSDEffect", &conf.OSDEffect},
        {"Content/OSDParaInfo/OSDCtlInfo/OSDNum", &conf.OSDNum},
    };
    for (const Control& control : controls) {
        const char* value = Text(xml, control.path);
        if (value == nullptr) {
            return KEP_XML_INVALID;
        }
        *control.field = std::atoi(value);
    }
    if (!EnterListAt(xml, "Content/OSDParaInfo", "OSDParaInfo", "OSDAreaInfo")) {
        return KEP_XML_INVALID;
    }
    size_t count = 0;
    do {
        if (++count > kOsdNameMax) {
            KEP_LOGLINE_ERROR(KEP_FAIL, "parseOsdNameParamFromExDomainXML", "%s", "Set OSDName elem overload");
            return KEP_FAIL;
        }
        std::string index, type, enable, text, align, left, top, right, bottom;
        if (ChildText(xml, "OSDIndex", index) == nullptr || ChildText(xml, "OSDType", type) == nullptr ||
            ChildText(xml, "OSDEnable", enable) == nullptr || ChildText(xml, "OSDString", text) == nullptr ||
            ChildText(xml, "AlignType", align) == nullptr || ChildText(xml, "ulTopLeftX", left) == nullptr ||
            ChildText(xml, "ulTopLeftY", top) == nullptr || ChildText(xml, "ulBottomRightX", right) == nullptr ||
            ChildText(xml, "ulBottomRightY", bottom) == nullptr) {
            return KEP_XML_INVALID;
        }
        _OSD_NAME_INFO area{};
        area.OSDIndex = std::atoi(index.c_str());
        area.OSDType = std::atoi(type.c_str());
        area.bOSDNameEnable = enable == "1";
        area.strOSDNameText = text;
        area.alignType = std::atoi(align.c_str());
        area.fTextX = std::atof(left.c_str());
        area.fTextY = std::atof(top.c_str());
        area.textRightX = std::atof(right.c_str());
        area.textRightY = std::atof(bottom.c_str());
        conf.osdNameInfoList.push_back(area);
    } while (xml.NextElem());
    return 0;
}

namespace {

std::string Fixed6(double value) {
    char text[64];
    const int length = std::snprintf(text, sizeof(text), "%0.6f", value);
    return length > 0 && static_cast<size_t>(length) < sizeof(text) ? std::string(text) : std::string();
}

std::string TruncatedInt(double value) {
    if (!(value > -2147483648.0 && value < 2147483648.0)) {
        return "0";
    }
    return std::to_string(static_cast<int32_t>(value));
}

}  // namespace

void BuildOsdParamXml(VESK::CXml& xml, const PU_OSD_CONF_STRU& conf) {
    const auto byte = [](uint8_t value) { return value == 255 ? std::string() : std::to_string(value); };
    xml.AddDeclaration("1.0", "UTF-8", nullptr);
    xml.AddElem("Content");
    XmlChildWriter content(xml);
    content.Add("CameraCode", conf.strCameraCode);
    content.Add("DevCode", conf.strDevCode);
    content.Open("OSDParaInfo");
    XmlChildWriter para(xml);
    para.Open("OSDTimeInfoList");
    {
        XmlChildWriter times(xml);
        for (const _OSD_TIME_INFO& time : conf.osdTimeInfoList) {
            times.Open("OSDTimeInfo");
            XmlChildWriter entry(xml);
            entry.Add("OSDTimeEnable", time.bOSDTimeEnable ? "ON" : "OFF");
            entry.Add("TimeFormatType", std::to_string(time.nTimeFormatType));
            entry.Add("TimeX", Fixed6(time.fTimeX));
            entry.Add("TimeY", Fixed6(time.fTimeY));
        }
    }
    para.Open("OSDNameInfoList");
    XmlChildWriter names(xml);
    for (const _OSD_NAME_INFO& name : conf.osdNameInfoList) {
        names.Open("OSDNameInfo");
        XmlChildWriter entry(xml);
        entry.Add("OSDNameEnable", name.bOSDNameEnable ? "ON" : "OFF");
        entry.Add("OSDNameText", name.strOSDNameText);
        entry.Add("TextX", Fixed6(name.fTextX));
        entry.Add("TextY", Fixed6(name.fTextY));
        entry.Add("SwitchEnable", byte(name.nSwitchEnable));
        entry.Add("SwitchInterval", name.nSwitchInterval == 0xFFFFFFFFu
                                        ? std::string()
                                        : std::to_string(static_cast<int32_t>(name.nSwitchInterval)));
        entry.Add("TextBlinkEnable", byte(name.nTextBlinkEnable));
        entry.Add("TextTranslucentEnable", byte(name.nTextTranslucentEnable));
    }
}

void BuildOsdParamExDomainXml(VESK::CXml& xml, const PU_OSD_CONF_STRU& conf) {
    xml.AddDeclaration("1.0", "UTF-8", nullptr);
    xml.AddElem("Content");
    XmlChildWriter content(xml);
    content.Add("CameraCode", conf.strCameraCode);
    content.Add("DevCode", conf.strDevCode);
    content.Open("OSDParaInfo");
    XmlChildWriter para(xml);
    para.Open("OSDCtlInfo");
    {
        XmlChildWriter control(xml);
        control.Add("OSDSize", std::to_string(conf.OSDSize));
        control.Add("OSDColor", std::to_string(conf.OSDColor));
        control.Add("OSDEffect", std::to_string(conf.OSDEffect));
        control.Add("OSDNum", std::to_string(conf.OSDNum));
    }
    for (const _OSD_NAME_INFO& area : conf.osdNameInfoList) {
        para.Open("OSDAreaInfo");
        XmlChildWriter entry(xml);
        entry.Add("OSDIndex", std::to_string(area.OSDIndex));
        entry.Add("OSDType", std::to_string(area.OSDType));
        entry.Add("OSDEnable", area.bOSDNameEnable ? "1" : "0");
        entry.Add("OSDString", area.strOSDNameText);
        entry.Add("AlignType", std::to_string(area.alignType));
        entry.Add("ulTopLeftX", TruncatedInt(area.fTextX));
        entry.Add("ulTopLeftY", TruncatedInt(area.fTextY));
        entry.Add("ulBottomRightX", TruncatedInt(area.textRightX));
        entry.Add("ulBottomRightY", TruncatedInt(area.textRightY));
    }
}

}  // namespace BP
