// Device-management session: device search and validation through the
// protocol's adapter plug-in.
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "AdapterSdkBase.h"
#include "DiscoveryDeviceInfo.h"
#include "KepErrorCode.h"
#include "KepLogLine.h"
#include "VuzDeviceManageSession.h"
#include "VuzDeviceMgr.h"
#include "VuzPluginInfo.h"
#include "VuzPluginMgr.h"
#include "VuzUtility.h"
#include "Xml.h"

namespace BP {

namespace {

const size_t kProtocolNameMax = 64;
const size_t kPasswordBuffer = 256;

void Wipe(char* buffer, size_t length) {
    volatile char* p = buffer;
    for (size_t i = 0; i < length; ++i) {
        p[i] = 0;
    }
}

template <size_t N>
bool CopyBounded(char (&to)[N], const char* from) {
    const size_t length = std::strlen(from);
    if (length >= N) {
        return false;
    }
    std::memcpy(to, from, length + 1);
    return true;
}

}  // namespace

int CDeviceManageSession::GetIpRangeForSearch(VESK::CXml& xmlReq, CDiscoveryDeviceInfo* pDiscDevInfo) {
    return ReadSearchIpRanges(xmlReq, pDiscDevInfo, TransId());
}

int CDeviceManageSession::HandleStartSearchDevice(ACE_Message_Block* pMb) {
    if (pMb == nullptr) {
        return KEP_PARA_INVALID;
    }
    LogInterface("ZORV_START_SEARCH_DEVICE_REQ", "vuz receive search device start request from scu");
    VESK::CXml xml;
    const int read = ReadBody(pMb, xml);
    if (read != 0) {
        return read;
    }
    const char* title = "Handle start search device.";
    const char* protocolText = xml.GetElemValueEx("Content/SearchInfo/ProtocolType");
    if (protocolText == nullptr) {
        KEP_LOGLINE_ERROR(KEP_PARA_INVALID, title, "%s", "Xml protocol type is null.");
        return KEP_PARA_INVALID;
    }
    const std::string protocolName = protocolText;
    if (protocolName.empty()) {
        KEP_LOGLINE_ERROR(KEP_XML_INVALID, title, "%s", "Xml protocol type is null.");
        return KEP_XML_INVALID;
    }
    const int protocol = CPluginMgr::Instance()->ConvertDevProtocolType(protocolName);
    if (protocol == DEV_PROTOCOL_TYPE_MAX) {
        KEP_LOGLINE_ERROR(KEP_VUZ_UN_SUPPORT_PROTOCOL, title,
                          "Can not support this protocol[%s] when start search device.", protocolName.c_str());
        return KEP_VUZ_UN_SUPPORT_PROTOCOL;
    }
    xml.GetRootPos();
    const char* serverText = xml.GetElemValueEx("Content/SearchInfo/ServerCode");
    const bool hasServerCode = serverText != nullptr;
    const std::string serverCode = hasServerCode ? serverText : "";
    CPluginInfo* plugin = CPluginMgr::Instance()->InstallPlugin(protocol, nullptr);
    if (plugin == nullptr || plugin->GetAdapterSdk() == nullptr) {
        KEP_LOGLINE_ERROR(KEP_VUZ_LOAD_PLUGIN_ERROR, title, "InstallPlugin failed! DevProtocol[%d]", protocol);
        return KEP_VUZ_LOAD_PLUGIN_ERROR;
    }
    const std::string transId = TransId();
    if (CDeviceMgr::Instance().BindTransIDWithProtocol(transId, static_cast<enDevProtocolType>(protocol)) != 0) {
        KEP_LOGLINE_INFO(title, "%s", "Search device is running.");
        return KEP_SUCCEED;
    }
    std::unique_ptr<CDiscoveryDeviceInfo> task(new (std::nothrow) CDiscoveryDeviceInfo());
    if (!task) {
        KEP_LOGLINE_ERROR(KEP_NULL_POINTER, title, "%s", "Point pDiscDevInfo is null.");
        return KEP_NULL_POINTER;
    }
    task->enProtocolType = static_cast<enDevProtocolType>(protocol);
    task->strSCULinkID = LinkId();
    const int ranges = GetIpRangeForSearch(xml, task.get());
    if (ranges != 0) {
        KEP_LOGLINE_ERROR(ranges, title, "%s", "Get ip range for onvif failed.");
        return ranges;
    }
    CDeviceMgr::Instance().GetMainDevIPList(task->AddedDevList);
    task->strTransID = transId;
    if (hasServerCode) {
        task->strServerCode = serverCode;
    }
    const int started = plugin->GetAdapterSdk()->StartSearchDevice(task.get());
    if (started != 0) {
        KEP_LOGLINE_ERROR(started, title, "%s", "Start search device failed.");
        return started;
    }
    return KEP_SUCCEED;
}

int CDeviceManageSession::HandleStopSearchDevice(const ACE_Message_Block* pMb) {
    if (pMb == nullptr) {
        return KEP_PARA_INVALID;
    }
    LogInterface("ZORV_STOP_SEARCH_DEVICE_REQ", "vuz receive search device stop request from scu");
    const std::string transId = TransId();
    enDevProtocolType protocol = DEV_PROTOCOL_TYPE_MAX;
    if (CDeviceMgr::Instance().FindDiscProtocolByTransID(transId, protocol) != 0) {
        KEP_LOGLINE_ERROR(KEP_VUZ_LOAD_PLUGIN_ERROR, "Handle stop search device.",
                          "Find search task with trans id[%s] failed.", transId.c_str());
        return KEP_FAIL;
    }
    CPluginInfo* plugin = CPluginMgr::Instance()->InstallPlugin(protocol, nullptr);
    if (plugin == nullptr || plugin->GetAdapterSdk() == nullptr) {
        KEP_LOGLINE_ERROR(KEP_VUZ_LOAD_PLUGIN_ERROR, "Handle stop search device.",
                          "Install plugin failed with protocol[%d]", static_cast<int>(protocol));
        return KEP_VUZ_LOAD_PLUGIN_ERROR;
    }
    plugin->GetAdapterSdk()->StopSearchDevice();
    return KEP_SUCCEED;
}

int CDeviceManageSession::HandleValidateDevice(ACE_Message_Block* pMb, VESK::CXml& xmlRsp) {
    if (pMb == nullptr) {
        return KEP_PARA_INVALID;
    }
    LogInterface("ZORV_VALIDATE_DEVICE_REQ", "vuz receive validate device request from scu");
    VESK::CXml xml;
    const int read = ReadBody(pMb, xml);
    if (read != 0) {
        return read;
    }
    const char* title = "Handle validate device.";
    const char* protocolText = xml.GetElemValueEx("Content/ValidateInfo/ProtocolType");
    if (protocolText == nullptr) {
        KEP_LOGLINE_ERROR(KEP_PARA_INVALID, title, "%s", "Xml ProtocolType type is null.");
        return KEP_PARA_INVALID;
    }
    const std::string protocolName = protocolText;
    if (protocolName.empty() || protocolName.size() > kProtocolNameMax) {
        KEP_LOGLINE_ERROR(KEP_PARA_INVALID, title, "ProtocolType[%s] is invalid when start search device.",
                          protocolName.c_str());
        return KEP_PARA_INVALID;
    }
    const int protocol = CPluginMgr::Instance()->ConvertDevProtocolType(protocolName);
    if (protocol == DEV_PROTOCOL_TYPE_MAX) {
        KEP_LOGLINE_ERROR(KEP_VUZ_UN_SUPPORT_PROTOCOL, title,
                          "Can not support this protocol when start validate device, protocol[%s].",
                          protocolName.c_str());
        return KEP_VUZ_UN_SUPPORT_PROTOCOL;
    }
    xml.GetRootPos();
    const char* ipText = xml.GetElemValueEx("Content/ValidateInfo/DevIP");
    const std::string ip = ipText != nullptr ? ipText : "";
    xml.GetRootPos();
    const char* portText = xml.GetElemValueEx("Content/ValidateInfo/DevPort");
    const std::string port = portText != nullptr ? portText : "";
    xml.GetRootPos();
    const char* userText = xml.GetElemValueEx("Content/ValidateInfo/DevUser");
    const std::string user = userText != nullptr ? userText : "";
    xml.GetRootPos();
    const char* pwdText = xml.GetElemValueEx("Content/ValidateInfo/DevPWD");
    const std::string pwd = pwdText != nullptr ? pwdText : "";
    const bool onvif = protocol == DEV_PROTOCOL_TYPE_ONVIF;
    if (ipText == nullptr || !CVuzUtility::Instance().IsIPv4(ip.c_str()) || portText == nullptr ||
        (!onvif && (userText == nullptr || pwdText == nullptr))) {
        KEP_LOGLINE_ERROR(KEP_XML_INVALID, title, "%s", "Xml params is error.");
        return KEP_XML_INVALID;
    }
    // The port goes to the adapter as a 16-bit number: only 1..65535 is taken.
    if (!IsValidPortText(port.c_str())) {
        KEP_LOGLINE_ERROR(KEP_PORT_INVALID, title, "DevPort[%s] is not a port number.", port.c_str());
        return KEP_PORT_INVALID;
    }
    CPluginInfo* plugin = CPluginMgr::Instance()->InstallPlugin(protocol, nullptr);
    if (plugin == nullptr || plugin->GetAdapterSdk() == nullptr) {
        KEP_LOGLINE_ERROR(KEP_VUZ_LOAD_PLUGIN_ERROR, title, "Install plugin failed with protocol[%u] and ip[%s].",
                          static_cast<unsigned>(protocol), ip.c_str());
        return KEP_VUZ_LOAD_PLUGIN_ERROR;
    }
    VALIDATE_DEVICE_INFO record;
    std::memset(&record, 0, sizeof(record));
    if (!CopyBounded(record.DevIp, ip.c_str())) {
        KEP_LOGLINE_ERROR(KEP_FAIL, title, "%s", "strncpy_s DevIp failed!");
        return KEP_FAIL;
    }
    if (userText != nullptr && !CopyBounded(record.DevUserName, user.c_str())) {
        KEP_LOGLINE_ERROR(KEP_FAIL, title, "%s", "strncpy_s DevUserName failed!");
        return KEP_FAIL;
    }
    if (pwdText != nullptr) {
        std::string stored;
        int decrypted = 0;
        if (TransitToStoredPassword(pwd.c_str(), stored, decrypted) != 0) {
            if (decrypted != 0) {
                KEP_LOGLINE_ERROR(KEP_FAIL, title, "Decrypt pwd error Ip[%s] DevPort[%s] DevProtocolType[%s] code[%d]",
                                  ip.c_str(), port.c_str(), protocolName.c_str(), decrypted);
            } else {
                KEP_LOGLINE_ERROR(KEP_FAIL, title, "%s", "Encrypt device password fail");
            }
            return KEP_FAIL;
        }
        const bool fits = CopyBounded(record.DevPwd, stored.c_str());
        Wipe(&stored[0], stored.size());
        if (!fits) {
            return KEP_FAIL;
        }
    }
    record.uiPort = static_cast<uint16_t>(std::atoi(port.c_str()));
    xmlRsp.AddDeclaration("1.0", "UTF-8", "");
    xmlRsp.AddElem("Content");
    const int validated = plugin->GetAdapterSdk()->ValidateDevice(record);
    Wipe(record.DevPwd, sizeof(record.DevPwd));
    if (validated != 0) {
        KEP_LOGLINE_ERROR(validated, title, "Failed to validate device[%s].", ip.c_str());
        return validated;
    }
    record.Fac[sizeof(record.Fac) - 1] = 0;
    record.Type[sizeof(record.Type) - 1] = 0;
    record.SN[sizeof(record.SN) - 1] = 0;
    xmlRsp.AddChildElem("DevInfo");
    xmlRsp.IntoElem();
    xmlRsp.AddChildElem("DevVendor");
    xmlRsp.IntoElem();
    xmlRsp.SetElemValue(record.Fac);
    xmlRsp.AddElem("DevModelType");
    xmlRsp.SetElemValue(record.Type);
    xmlRsp.AddElem("DevSN");
    xmlRsp.SetElemValue(record.SN);
    return KEP_SUCCEED;
}

}  // namespace BP
