// Device configuration session: requests about a main device (serial ports,
// time, network, logs, upgrade, configuration files, cache recording, linkage
// switch, transparent parameter, abilities).
#include <arpa/inet.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ace/Message_Block.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "BPDirectory.h"
#include "KepErrorCode.h"
#include "KepLogLine.h"
#include "VuzConnectionMgr.h"
#include "VuzDeviceConfigSession.h"
#include "VuzDeviceConfigXml.h"
#include "VuzDeviceMgr.h"
#include "VuzMainDevice.h"
#include "VuzUtility.h"
#include "Xml.h"
#include "zorv_msg_header.h"

namespace BP {

namespace {

const size_t kZorvHeader = 116;

const char* Text(VESK::CXml& xml, const char* path) { return xml.GetElemValueEx(path); }

}  // namespace

int CVuzDeviceConfigSession::HandleSetSerialParaReq(ACE_Message_Block* pMb) {
    const char* const title = "HandleSetSerialParaReq";
    VESK::CXml xml;
    int result = ReadXmlBody(pMb, xml);
    if (result != 0) {
        return result;
    }
    PU_SERIAL_CONF_STRU conf;
    std::memset(&conf, 0, sizeof(conf));
    const char* port = Text(xml, "Content/SerialPort");
    if (port == nullptr) {
        return KEP_XML_INVALID;
    }
    if (port[0] == 0 || !CopyField(conf.strComCode, port)) {
        KEP_LOGLINE_ERROR(KEP_FAIL, title, "%s", "snprintf_s failed");
        return KEP_FAIL;
    }
    conf.ComNum = static_cast<uint32_t>(std::atoi(port));
    const char* devCode = Text(xml, "Content/DevCode");
    if (devCode == nullptr) {
        return KEP_XML_INVALID;
    }
    const std::string code = devCode;
    CMainDevice* device = FindMainDev(code.c_str());
    if (device == nullptr) {
        KEP_LOGLINE_ERROR(KEP_VUZ_VENDOR_DEV_INVALID, title, "devId[%s], can not found", code.c_str());
        return KEP_VUZ_VENDOR_DEV_INVALID;
    }
    result = ParseSerialParamFromXml(xml, conf);
    if (result != 0) {
        KEP_LOGLINE_ERROR(result, title, "%s", "Set Pu Serial Conf Stru Failed");
        return result;
    }
    result = device->SetSerialParam(conf);
    if (result != 0) {
        KEP_LOGLINE_ERROR(result, title, "Set serial param fail serialNum[%s] DevID[%s]", conf.strComCode,
                          code.c_str());
    }
    return result;
}

int CVuzDeviceConfigSession::HandleGetSerialParaReq(ACE_Message_Block* pMb) {
    const char* const title = "HandleGetSerialParaReq";
    std::string port;
    std::string devCode;
    VESK::CXml copy;
    int result = AnalyticGetParamReqXmlInfo(pMb, "Content/SerialPortInfo/SerialPort", "Content/SerialPortInfo/DevCode",
                                            port, devCode, copy);
    if (result != 0) {
        return result;
    }
    PU_SERIAL_CONF_STRU conf;
    std::memset(&conf, 0, sizeof(conf));
    if (port.empty() || !CopyField(conf.strComCode, port.c_str())) {
        KEP_LOGLINE_ERROR(KEP_FAIL, title, "%s", "snprintf_s failed");
        return KEP_FAIL;
    }
    conf.ComNum = static_cast<uint32_t>(std::atoi(port.c_str()));
    if (!CopyField(conf.szDevCode, devCode.c_str())) {
        KEP_LOGLINE_ERROR(KEP_FAIL, title, "%s", "strncpy_s serialConf.szDevCode failed!");
        return KEP_FAIL;
    }
    CMainDevice* device = FindMainDev(devCode.c_str());
    if (device == nullptr) {
        KEP_LOGLINE_ERROR(KEP_VUZ_VENDOR_DEV_INVALID, title, "find dev fasil devID[%s]", devCode.c_str());
        return KEP_VUZ_VENDOR_DEV_INVALID;
    }
    result = device->GetSerialParam(conf);
    if (result != 0) {
        KEP_LOGLINE_ERROR(result, title, "Get serial param error ComNub[%s],DevID[%s]", port.c_str(), devCode.c_str());
        return result;
    }
    // The record's device code is the request's, whatever the adapter wrote.
    CopyField(conf.szDevCode, devCode.c_str());
    VESK::CXml answer;
    BuildSerialParamXml(answer, conf);
    SendXmlAnswer(&answer, 0);
    return 0;
}

int CVuzDeviceConfigSession::HandleSetTimeParaReq(ACE_Message_Block* pMb) {
    VESK::CXml xml;
    int result = ReadXmlBody(pMb, xml);
    if (result != 0) {
        return result;
    }
    const char* devCode = Text(xml, "Content/DevCode");
    if (devCode == nullptr) {
        return KEP_XML_INVALID;
    }
    const std::string code = devCode;
    CMainDevice* device = FindMainDev(code.c_str());
    if (device == nullptr) {
        KEP_LOGLINE_ERROR(KEP_VUZ_VENDOR_DEV_INVALID, "HandleSetTimeParaReq", "devId[%s], can not found", code.c_str());
        return KEP_VUZ_VENDOR_DEV_INVALID;
    }
    PU_TIME_CONF_STRU conf;
    std::memset(&conf, 0, sizeof(conf));
    result = ParseTimeParamFromXml(xml, conf);
    if (result != 0) {
        return result;
    }
    return device->SetTimePara(conf);
}

int CVuzDeviceConfigSession::HandleGetTimeParaReq(ACE_Message_Block* pMb) {
    const char* const title = "HandleGetTimeParaReq";
    VESK::CXml xml;
    const int result = ReadXmlBody(pMb, xml);
    if (result != 0) {
        return result;
    }
    const char* devCode = Text(xml, "Content/DevCode");
    if (devCode == nullptr) {
        KEP_LOGLINE_ERROR(KEP_XML_INVALID, title, "%s", "not find element DevCode!");
        return KEP_XML_INVALID;
    }
    const std::string code = devCode;
    CMainDevice* device = FindMainDev(code.c_str());
    if (device == nullptr) {
        KEP_LOGLINE_ERROR(KEP_VUZ_FIND_MAIN_DEV_ERROR, title, "Dev[%s]: Find Main Device failed!", code.c_str());
        return KEP_VUZ_FIND_MAIN_DEV_ERROR;
    }
    PU_TIME_CONF_STRU conf;
    std::memset(&conf, 0, sizeof(conf));
    if (device->GetTimePara(conf) != 0) {
        KEP_LOGLINE_ERROR(KEP_FAIL, title, "%s", "GetTimePara fail!");
        return KEP_FAIL;
    }
    VESK::CXml answer;
    BuildTimeParamXml(answer, code, conf);
    SendXmlAnswer(&answer, 0);
    return 0;
}

int CVuzDeviceConfigSession::HandleSetNetParaReq(CCmd* pCmd, bool& isSendedResponse) {
    const char* const title = "HandleSetNetParaReq";
    isSendedResponse = false;
    ACE_Message_Block* pMb = pCmd != nullptr ? pCmd->GetMsgBlock() : nullptr;
    if (pMb == nullptr) {
        KEP_LOGLINE_ERROR(KEP_PARA_INVALID, title, "%s", "The input param of pMb is NULL");
        return KEP_PARA_INVALID;
    }
    VESK::CXml xml;
    int result = ReadXmlBody(pMb, xml);
    if (result != 0) {
        return result;
    }
    const char* devCode = Text(xml, "Content/DevCode");
    if (devCode == nullptr) {
        KEP_LOGLINE_ERROR(KEP_XML_INVALID, title, "%s", "Failed to parse XML due to miss the element of DevCode!");
        return KEP_XML_INVALID;
    }
    const std::string code = devCode;
    CMainDevice* device = FindMainDev(code.c_str());
    if (device == nullptr) {
        KEP_LOGLINE_ERROR(KEP_VUZ_FIND_MAIN_DEV_ERROR, title, "Dev[%s]: Find Main Device failed!", code.c_str());
        return KEP_VUZ_FIND_MAIN_DEV_ERROR;
    }
    PU_NET_CONF_STRU conf;
    std::memset(&conf, 0, sizeof(conf));
    result = ParseNetCfgParamFromXML(xml, conf);
    if (result != 0) {
        KEP_LOGLINE_ERROR(result, title, "%s", "Failed to parse XML due to lack some important element!");
        return result;
    }
    return device->SetNetPara(conf, pCmd, isSendedResponse);
}

int CVuzDeviceConfigSession::HandleGetNetParaReq(ACE_Message_Block* pMb) {
    const char* const title = "HandleGetNetParaReq";
    VESK::CXml xml;
    const int result = ReadXmlBody(pMb, xml);
    if (result != 0) {
        return result;
    }
    const char* devCode = Text(xml, "Content/DevCode");
    if (devCode == nullptr) {
        KEP_LOGLINE_ERROR(KEP_XML_INVALID, title, "%s", "not find element DevCode!");
        return KEP_XML_INVALID;
    }
    const std::string code = devCode;
    CMainDevice* device = FindMainDev(code.c_str());
    if (device == nullptr) {
        KEP_LOGLINE_ERROR(KEP_VUZ_FIND_MAIN_DEV_ERROR, title, "Dev[%s]: Find Main Device failed!", code.c_str());
        return KEP_VUZ_FIND_MAIN_DEV_ERROR;
    }
    PU_NET_CONF_STRU conf;
    std::memset(&conf, 0, sizeof(conf));
    if (device->GetNetPara(conf) != 0) {
        KEP_LOGLINE_ERROR(KEP_FAIL, title, "%s", "GetNetPara fail!");
        return KEP_FAIL;
    }
    VESK::CXml answer;
    BuildNetParamXml(answer, code, conf);
    SendXmlAnswer(&answer, 0);
    return 0;
}

int CVuzDeviceConfigSession::HandleGetLogReq(ACE_Message_Block* pMb) {
    const char* const title = "HandleGetLogReq";
    VESK::CXml xml;
    int result = ReadXmlBody(pMb, xml);
    if (result != 0) {
        return result;
    }
    PU_VUZ_LOG_INFO info;
    std::memset(&info, 0, sizeof(info));
    result = ParseLogQueryFromXml(xml, info);
    if (result != 0) {
        return result;
    }
    CMainDevice* device = FindMainDev(info.chDevCode);
    if (device == nullptr) {
        KEP_LOGLINE_ERROR(KEP_VUZ_FIND_MAIN_DEV_ERROR, title, "Dev[%s]: Find Main Device failed!", info.chDevCode);
        return KEP_VUZ_FIND_MAIN_DEV_ERROR;
    }
    if (device->GetDevProtocolType() != DEV_PROTOCOL_TYPE_ONVIF) {
        const bool ordered = std::strcmp(info.chStartDate, info.chEndDate) <= 0;
        if (!IsLogDate(info.chStartDate) || !IsLogDate(info.chEndDate) || !ordered) {
            KEP_LOGLINE_ERROR(KEP_TIME_INVALID, title, "Time format is wrong! StartTime[%s], EndTime[%s].",
                              info.chStartDate, info.chEndDate);
            return KEP_TIME_INVALID;
        }
    }
    std::list<std::string> lines;
    result = device->GetPuLogInfo(info, lines);
    if (result != 0) {
        return result;
    }
    VESK::CXml answer;
    BuildLogInfoXml(answer, info, lines);
    SendXmlAnswer(&answer, 0);
    return 0;
}

int CVuzDeviceConfigSession::HandleUpGradeReq(ACE_Message_Block* pMb) {
    const char* const title = "HandleUpGradeReq";
    VESK::CXml xml;
    int result = ReadXmlBody(pMb, xml);
    if (result != 0) {
        return result;
    }
    UPGRADE_PARAM param;
    std::memset(&param, 0, sizeof(param));
    result = ParseUpgradeDevCode(xml, param);
    if (result != 0) {
        return result;
    }
    CMainDevice* device = FindMainDev(param.chDevCode);
    if (device == nullptr) {
        KEP_LOGLINE_ERROR(KEP_VUZ_FIND_MAIN_DEV_ERROR, title, "Dev[%s]: Find Main Device failed!", param.chDevCode);
        return KEP_VUZ_FIND_MAIN_DEV_ERROR;
    }
    result = ParseUpgradeRest(xml, param);
    if (result != 0) {
        return result;
    }
    result = device->Upgrade(param);
    if (result != 0) {
        KEP_LOGLINE_ERROR(result, title, "pMainDev->Upgrade fail DeviceCode[%s]", param.chDevCode);
    }
    VESK::CXml answer;
    answer.AddDeclaration("1.0", "UTF-8", nullptr);
    answer.AddElem("Content");
    answer.MkAndSetElemValueEx("Content/DeviceCode", param.chDevCode);
    SendXmlAnswer(&answer, result);
    return 0;
}

int CVuzDeviceConfigSession::HandleGetDevCfgReq(ACE_Message_Block* pMb) {
    const char* const title = "HandleGetDevCfgReq";
    VESK::CXml xml;
    const int result = ReadXmlBody(pMb, xml);
    if (result != 0) {
        return result;
    }
    const char* devCode = Text(xml, "Content/DevCode");
    if (devCode == nullptr || devCode[0] == 0) {
        KEP_LOGLINE_ERROR(KEP_XML_INVALID, title, "%s", "not find element DevCode!");
        return KEP_XML_INVALID;
    }
    const std::string code = devCode;
    CMainDevice* device = FindMainDev(code.c_str());
    if (device == nullptr) {
        KEP_LOGLINE_ERROR(KEP_VUZ_FIND_MAIN_DEV_ERROR, title, "Dev[%s]: Find Main Device failed!", code.c_str());
        return KEP_VUZ_FIND_MAIN_DEV_ERROR;
    }
    std::string path;
    if (device->GetDevCfg(path) != 0) {
        return KEP_FAIL;
    }
    return SendBinFileToSCU(path);
}

int CVuzDeviceConfigSession::SendBinFileToSCU(const std::string& path) {
    const char* const title = "SendBinFileToSCU";
    FILE* file = path.empty() ? nullptr : std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        KEP_LOGLINE_ERROR(KEP_VUZ_DEV_UPDATE_ERROR, title, "%s", "open file failed.");
        return KEP_ALLOC_MEMORY_ERROR;
    }
    long size = -1;
    if (std::fseek(file, 0, SEEK_END) == 0) {
        size = std::ftell(file);
    }
    if (size < 0 || static_cast<unsigned long>(size) > VUZ_DEV_CFG_EXPORT_MAX || std::fseek(file, 0, SEEK_SET) != 0) {
        KEP_LOGLINE_ERROR(KEP_FAIL, title, "export file of [%ld] bytes is refused", size);
        std::fclose(file);
        return KEP_FAIL;
    }
    const uint32_t length = static_cast<uint32_t>(size);
    std::vector<unsigned char> body;
    try {
        body.resize(6 + static_cast<size_t>(length));
    } catch (const std::bad_alloc&) {
        std::fclose(file);
        return KEP_ALLOC_MEMORY_ERROR;
    }
    const uint16_t tag = htons(4);
    const uint32_t netLength = htonl(length);
    std::memcpy(body.data(), &tag, 2);
    std::memcpy(body.data() + 2, &netLength, 4);
    const size_t read = length == 0 ? 0 : std::fread(body.data() + 6, 1, length, file);
    std::fclose(file);
    if (read != length) {
        KEP_LOGLINE_ERROR(KEP_FAIL, title, "%s", "export file could not be read whole");
        return KEP_FAIL;
    }
    CVuzConnectionMgr::Instance().SendRespMsgWithStruct(m_cCmd, body.data(), static_cast<uint32_t>(body.size()), 0);
    std::remove(path.c_str());
    return 0;
}

bool CVuzDeviceConfigSession::ImportFilePath(const std::string& devCode, std::string& path) {
    std::string home;
    if (get_home_directory(home) != 0 || home.empty()) {
        return false;
    }
    const std::string var = home + "/var";
    const std::string folder = var + "/devcfg";
    ::mkdir(var.c_str(), 0750);
    ::mkdir(folder.c_str(), 0750);
    struct stat info;
    if (::stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
        return false;
    }
    path = folder + "/" + devCode + ".cfg";
    return true;
}

int CVuzDeviceConfigSession::HandleSetDevCfgReq(CCmd* pCmd) {
    const char* const title = "HandleSetDevCfgReq";
    ACE_Message_Block* pMb = pCmd != nullptr ? pCmd->GetMsgBlock() : nullptr;
    if (pMb == nullptr || pMb->rd_ptr() == nullptr || pMb->length() <= kZorvHeader) {
        KEP_LOGLINE_INFO(title, "%s", "Cmd MsgBlock is NULL!");
        return KEP_FAIL;
    }
    const unsigned char* body = reinterpret_cast<const unsigned char*>(pMb->rd_ptr()) + kZorvHeader;
    const size_t size = pMb->length() - kZorvHeader;
    std::string code;
    const unsigned char* data = nullptr;
    uint32_t dataLength = 0;
    // The device must be registered before anything is written for it; its
    // code is read from its 32-byte field only.
    if (size >= 64) {
        code = FieldString(reinterpret_cast<const char*>(body + 32), 32);
    }
    if (FindMainDev(code.c_str()) == nullptr) {
        KEP_LOGLINE_ERROR(KEP_VUZ_FIND_MAIN_DEV_ERROR, title, "Dev[%s]: Find Main Device failed!", code.c_str());
        return KEP_VUZ_FIND_MAIN_DEV_ERROR;
    }
    int result = ParseDevCfgImport(body, size, code, data, dataLength);
    if (result != 0) {
        return result;
    }
    CMainDevice* device = FindMainDev(code.c_str());
    if (device == nullptr) {
        return KEP_VUZ_FIND_MAIN_DEV_ERROR;
    }
    std::string path;
    if (!ImportFilePath(code, path)) {
        KEP_LOGLINE_ERROR(KEP_FAIL, title, "%s", "no folder for imported configuration files");
        return KEP_FAIL;
    }
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        KEP_LOGLINE_ERROR(KEP_FAIL, title, "%s", "import file cannot be written");
        return KEP_FAIL;
    }
    const size_t written = dataLength == 0 ? 0 : std::fwrite(data, 1, dataLength, file);
    const bool closed = std::fclose(file) == 0;
    if (written != dataLength || !closed) {
        KEP_LOGLINE_ERROR(KEP_FAIL, title, "%s", "import file could not be written whole");
        return KEP_FAIL;
    }
    return device->SetDevCfg(path);
}

int CVuzDeviceConfigSession::HandleSetCacheRecordReq(ACE_Message_Block* pMb) {
    VESK::CXml xml;
    const int result = ReadXmlBody(pMb, xml);
    if (result != 0) {
        return result;
    }
    const char* devCode = Text(xml, "Content/DevCode");
    if (devCode == nullptr || devCode[0] == 0) {
        return KEP_XML_INVALID;
    }
    const std::string code = devCode;
    CMainDevice* device = FindMainDev(code.c_str());
    if (device == nullptr) {
        KEP_LOGLINE_ERROR(KEP_VUZ_FIND_LENS_INVALID, "HandleSetCacheRecordReq", "can not find devCode :%s",
                          code.c_str());
        return KEP_VUZ_FIND_LENS_INVALID;
    }
    const char* enable = Text(xml, "Content/CacheRecordEnable");
    if (enable == nullptr || enable[0] == 0) {
        return KEP_XML_INVALID;
    }
    const int value = std::atoi(enable);
    const int set = device->SetCacheRecord(value != 0);
    if (set != 0) {
        KEP_LOGLINE_ERROR(set, "HandleSetCacheRecordReq", " enable[%d]", value);
    }
    return set;
}

int CVuzDeviceConfigSession::HandleSetLinkageSwitchReq(ACE_Message_Block* pMb) {
    const char* const title = "HandleSetLinkageSwitchReq";
    VESK::CXml xml;
    int result = ReadXmlBody(pMb, xml);
    if (result != 0) {
        return result;
    }
    const char* devCode = Text(xml, "Content/DeviceCode");
    if (devCode == nullptr || devCode[0] == 0) {
        return KEP_XML_INVALID;
    }
    const std::string code = devCode;
    CMainDevice* device = FindMainDev(code.c_str());
    if (device == nullptr) {
        KEP_LOGLINE_ERROR(KEP_VUZ_FIND_MAIN_DEV_ERROR, title, "Dev[%s]: Find Main Device failed!", code.c_str());
        return KEP_VUZ_FIND_MAIN_DEV_ERROR;
    }
    MASTER_SLAVE_TRACK_PARA track;
    std::memset(&track, 0, sizeof(track));
    MASTER_SLAVE_LOCATE_CONFIG locate;
    std::memset(&locate, 0, sizeof(locate));
    const auto present = [&xml](const char* path) -> const char* {
        const char* value = Text(xml, path);
        return value != nullptr && value[0] != 0 ? value : nullptr;
    };
    const char* trackSwitch = present("Content/LinkageInfo/TrackSwitch");
    if (trackSwitch == nullptr) {
        return KEP_XML_INVALID;
    }
    track.bEnable = std::strcmp(trackSwitch, "1") == 0 ? 1 : 0;
    uint32_t number = 0;
    const char* mode = present("Content/LinkageInfo/EnMode");
    if (mode == nullptr || !ParseUnsignedText(mode, number) || number > 1) {
        KEP_LOGLINE_ERROR(KEP_XML_INVALID, title, "%s", "iEnMode value is not correct");
        return KEP_XML_INVALID;
    }
    track.enMode = static_cast<MASTER_SLAVE_TRACK_MODE>(number);
    const char* size = present("Content/LinkageInfo/EnObjectSize");
    if (size == nullptr || !ParseUnsignedText(size, number) || number > 3) {
        KEP_LOGLINE_ERROR(KEP_XML_INVALID, title, "%s", "EnObjectSize value is not correct");
        return KEP_XML_INVALID;
    }
    track.enObjectSize = static_cast<TRACK_OBJECT_SIZE>(number);
    const char* time = present("Content/LinkageInfo/ITrackTime");
    if (time == nullptr || !ParseUnsignedText(time, number) || number > 0x7FFFFFFFu) {
        KEP_LOGLINE_ERROR(KEP_XML_INVALID, title, "%s", "ITrackTime is not num!");
        return KEP_XML_INVALID;
    }
    track.iTrackTime = static_cast<int32_t>(number);
    const char* manPos = present("Content/LinkageInfo/ManPosSwitch");
    if (manPos == nullptr) {
        return KEP_XML_INVALID;
    }
    locate.bEnable = std::strcmp(manPos, "1") == 0;
    result = device->SetLinkageTrackSwitchParam(track);
    if (result != 0) {
        return result;
    }
    return device->SetManualPosSwitchParam(locate);
}

int CVuzDeviceConfigSession::HandleSetDevTransparentParaReq(ACE_Message_Block* pMb) {
    const char* const title = "HandleSetDevTransparentParaReq";
    VESK::CXml xml;
    const int result = ReadXmlBody(pMb, xml);
    if (result != 0) {
        return result;
    }
    const char* devCode = Text(xml, "Content/DevCode");
    if (devCode == nullptr || devCode[0] == 0) {
        return KEP_XML_INVALID;
    }
    const std::string code = devCode;
    CMainDevice* device = FindMainDev(code.c_str());
    if (device == nullptr) {
        KEP_LOGLINE_ERROR(KEP_VUZ_FIND_LENS_INVALID, title, "can not find devCode :%s", code.c_str());
        return KEP_VUZ_FIND_LENS_INVALID;
    }
    const char* text = Text(xml, "Content/TransparentParameter");
    if (text == nullptr) {
        return KEP_XML_INVALID;
    }
    std::string hex = text[0] == 0 ? std::string("0x00000000") : std::string(text);
    if (hex.find("0x") == std::string::npos) {
        hex = "0x" + hex;
    }
    const uint32_t value = CVuzUtility::Instance().GetIntergerByHexString(hex);
    const uint32_t kTransParaMax = 129;
    if (value > kTransParaMax) {
        KEP_LOGLINE_ERROR(KEP_VUZ_DEV_UN_SUPPORT, title, "para [%u] out of supported scope.", value);
        return KEP_VUZ_DEV_UN_SUPPORT;
    }
    device->SetDevTransPara(value);
    return 0;
}

int CVuzDeviceConfigSession::HandleGetDeviceAbilityReq(CCmd* pCmd, Json::Value& answer) {
    const char* const title = "HandleGetDeviceAbilityReq";
    ACE_Message_Block* pMb = pCmd != nullptr ? pCmd->GetMsgBlock() : nullptr;
    if (pMb == nullptr) {
        KEP_LOGLINE_ERROR(KEP_PARA_INVALID, title, "%s", "pMb is null.");
        return KEP_PARA_INVALID;
    }
    std::string code;
    if (CDeviceMgr::Instance().GetDevIdFromJsonZorv(pMb, code) != 0) {
        KEP_LOGLINE_ERROR(KEP_PARA_INVALID, title, "%s", " parse json failed");
        return KEP_PARA_INVALID;
    }
    CMainDevice* device = FindMainDev(code.c_str());
    if (device == nullptr) {
        KEP_LOGLINE_ERROR(KEP_VUZ_FIND_MAIN_DEV_ERROR, title, "Dev[%s]: Find Main Device failed!", code.c_str());
        return KEP_VUZ_FIND_MAIN_DEV_ERROR;
    }
    const std::string kept = device->GetCacheDeviceAbility();
    if (!kept.empty()) {
        Json::CharReaderBuilder builder;
        std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
        std::string errors;
        if (reader->parse(kept.data(), kept.data() + kept.size(), &answer, &errors) && answer.isObject() &&
            answer.isMember("serialCapability")) {
            return 0;
        }
    }
    KEP_LOGLINE_INFO(title, "GetCacheDeviceAbility failed, result=%d", 1);
    return device->GetJsonDeivceAbility(answer);
}

}  // namespace BP
