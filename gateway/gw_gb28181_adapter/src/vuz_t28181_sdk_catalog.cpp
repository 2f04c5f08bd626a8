// CT28181SDK: catalog answers and catalog notices.
#include <cstdlib>
#include <cstring>

#include <ace/Guard_T.h>

#include "KepLogLine.h"
#include "VuzAdapterCommonMessage.h"
#include "VuzUtility.h"
#include "Xml.h"
#include "vuz_t28181_dev.h"
#include "vuz_t28181_sdk.h"

using KepVesk::SipStack::SipStackAgentMsg;

namespace {

const char kParseTitle[] = "T28181 sdk parse respond catalog xml msg failed.";
const size_t kNameBytes = 32;

}  // namespace

_CATALOG_DEV_STATUS CT28181SDK::ConverStrStatusEnum(const std::string& status) {
    if (status == "ON" || status == "ONLINE") return catalog_dev_Status_Online;
    if (status == "OFF" || status == "OFFLINE") return catalog_dev_Status_Offline;
    if (status == "NODEV") return catalog_dev_Status_Nodev;
    return catalog_dev_Status_Lostvideo;
}

std::string CT28181SDK::CutGb2312(const std::string& text, size_t maxBytes) {
    size_t end = 0;
    while (end < text.size()) {
        const size_t step = static_cast<unsigned char>(text[end]) >= 0x81 ? 2 : 1;
        if (end + step > maxBytes || end + step > text.size()) break;
        end += step;
    }
    return text.substr(0, end);
}

void CT28181SDK::HandleCatalogNotify(SipStackAgentMsg* msg) {
    const char title[] = "T28181 sdk handle notify msg of device catalog request failed.";
    if (msg == nullptr || msg->GetBody().empty()) {
        KEP_LOGLINE_ERROR(1, title, "%s", "The param is invalid.");
        return;
    }
    CT28181Dev* dev = nullptr;
    if (GetDevInfo(msg->GetFrom().c_str(), dev) != 0 || dev == nullptr) {
        KEP_LOGLINE_ERROR(1, title, "Find t28181 device[%s] in device map failed.", msg->GetFrom().c_str());
        return;
    }
    if (ParseSipCatalogAndSendXml(msg->GetBody(), dev, false) != 0) {
        KEP_LOGLINE_ERROR(1, title, "Respond msg of catalog resquest is invalid, t28181 device[%s].",
                          msg->GetFrom().c_str());
        return;
    }
    KEP_LOGLINE_DEBUG("T28181 sdk handle notify msg of device catalog request succeed, T28181 device[%s].",
                      msg->GetFrom().c_str());
}

void CT28181SDK::handleDeviceCatalogResp(SipStackAgentMsg* msg) {
    const char title[] = "T28181 sdk handle respond msg of device catalog request failed.";
    if (msg == nullptr || msg->GetBody().empty()) {
        KEP_LOGLINE_ERROR(1, title, "%s", "The param is invalid.");
        return;
    }
    CT28181Dev* dev = nullptr;
    if (GetDevInfo(msg->GetFrom().c_str(), dev) != 0 || dev == nullptr) {
        KEP_LOGLINE_ERROR(1, title, "Find t28181 device[%s] in device map failed.", msg->GetFrom().c_str());
        return;
    }
    if (ParseSipCatalogAndSendXml(msg->GetBody(), dev, true) != 0) {
        KEP_LOGLINE_ERROR(1, title, "t28181 device[%s] ParseSipCatalogAndSendXml failed.", msg->GetFrom().c_str());
        return;
    }
    dev->SetCatalogGotStatus(true);
}

int CT28181SDK::ParseSipCatalogAndSendXml(std::string body, CT28181Dev* dev, bool bIsMessage) {
    if (dev == nullptr) {
        KEP_LOGLINE_ERROR(1, kParseTitle, "%s", "The pDev is NULL.");
        return 1;
    }
    const bool gb2312 = body.find("gb2312") != std::string::npos || body.find("GB2312") != std::string::npos;
    size_t open = body.find("<Response>");
    if (open != std::string::npos) body.replace(open, 10, "<Notify>");
    size_t close = body.rfind("</Response>");
    if (close != std::string::npos) body = body.substr(0, close) + "</Notify>";
    if (body.empty()) {
        KEP_LOGLINE_ERROR(1, kParseTitle, "%s", "The xml msg body is empty.");
        return 1;
    }
    VESK::CXml xml;
    if (!xml.Parse(body.c_str())) {
        KEP_LOGLINE_ERROR(1, kParseTitle, "%s", "Parse xml msg failed.");
        return 1;
    }
    if (!xml.FindElem("Notify")) {
        KEP_LOGLINE_ERROR(1, kParseTitle, "%s", "Find element Response failed.");
        return 1;
    }
    if (!xml.IntoElem()) {
        KEP_LOGLINE_ERROR(1, kParseTitle, "%s", "Into element Response failed.");
        return 1;
    }
    if (!xml.FindElem("DeviceID") || xml.GetElemValue()[0] == '\0') {
        KEP_LOGLINE_ERROR(1, kParseTitle, "%s", "Find element DeviceID is null.");
        return 1;
    }
    if (!xml.FindElem("SumNum") || xml.GetElemValue()[0] == '\0') {
        KEP_LOGLINE_ERROR(1, kParseTitle, "%s", "Find element SumNum failed.");
        return 1;
    }
    const uint32_t sumNum = static_cast<uint32_t>(std::atoi(xml.GetElemValue()));
    if (!xml.FindElem("DeviceList")) {
        KEP_LOGLINE_ERROR(1, kParseTitle, "%s", "Find element DeviceList failed.");
        return 1;
    }
    if (!xml.IntoElem()) {
        KEP_LOGLINE_ERROR(1, kParseTitle, "%s", "Into element DeviceList failed.");
        return 1;
    }
    if (!xml.FindElem("Item")) {
        KEP_LOGLINE_ERROR(1, kParseTitle, "%s", "Find element Item failed.");
        return 1;
    }
    uint32_t received = dev->GetMapCatalogNotifySize();
    const uint32_t changed = dev->getChannelStatusChangedNum();
    auto invalid = [&](const char* what, const std::string& id) {
        KEP_LOGLINE_ERROR(1, kParseTitle, "%s%s", what, id.c_str());
        dev->SetCatalogParseInvalidNum(dev->GetCatalogParseInvalidNum() + 1);
    };
    do {
        if (!xml.IntoElem()) {
            invalid("IntoElem failed.", "");
            continue;
        }
        if (!xml.FindElem("DeviceID")) {
            xml.OutOfElem();
            invalid("Find element Item DeviceID failed.", "");
            continue;
        }
        const std::string connectId = xml.GetElemValue();
        if (connectId.empty()) {
            xml.OutOfElem();
            invalid("Find DeviceID Item failed.", "");
            continue;
        }
        if (connectId.size() <= 19) {
            xml.OutOfElem();
            invalid(" Element Item ConnectId is invalid: ", connectId);
            continue;
        }
        std::string name;
        if (xml.FindElem("Name")) name = xml.GetElemValue();
        if (gb2312 && !name.empty()) {
            // Cut at a character boundary: a cut inside a two-byte character
            // would make the whole conversion fail.
            const std::string cut = CutGb2312(name, kNameBytes);
            std::string utf8;
            CVuzUtility::Instance().ConvertCharacterSet("GB2312", cut.data(), static_cast<unsigned int>(cut.size()),
                                                        "UTF-8", utf8, 256);
            name = utf8;
        }
        if (!xml.FindElem("Status") || xml.GetElemValue()[0] == '\0') {
            xml.OutOfElem();
            invalid("Get status Item failed.ConnectId: ", connectId);
            continue;
        }
        const std::string status = xml.GetElemValue();
        uint32_t itemStatus = 1;
        if (status == "OFF" || status == "OFFLINE") itemStatus = 4;
        if (bIsMessage) {
            dev->SetVecStrDevID(CatalogInfo(connectId, name, itemStatus), sumNum - dev->GetCatalogParseInvalidNum());
        }
        received = static_cast<uint32_t>(dev->SetMapCatalogNotify(connectId, ConverStrStatusEnum(status)));
        xml.OutOfElem();
    } while (xml.NextElem());
    dev->SetCataLogSumNumber(sumNum);
    if (sumNum - dev->GetCatalogParseInvalidNum() == received) {
        if (!bIsMessage) {
            dev->GetCatalogFromPu();
            KEP_LOGLINE_INFO("T28181 catalog.", "%s",
                             " Resend the catalog query message to get the full channel status");
            dev->ClearCatalogNotify();
            return 0;
        }
        dev->UpdateCatalogFromNotifyToSearch();
        KEP_LOGLINE_DEBUG("CT28181Dev::ParseSipCatalogAndSendXml T28181 Dev [%s] got [%u] channels' status changed.",
                          dev->GetMainDevID().c_str(), changed);
        ADAPTER_COMMON_MESSAGE message;
        std::memset(&message, 0, sizeof(message));
        message.ExceptionType = 21;
        if (dev->GetMainDevID().size() >= sizeof(message.chDevId)) {
            KEP_LOGLINE_ERROR(1, kParseTitle, "%s", "strncpy_s SdkParms.chDevId failed!");
            return 1;
        }
        std::memcpy(message.chDevId, dev->GetMainDevID().c_str(), dev->GetMainDevID().size() + 1);
        if (m_pComMsgCallback != nullptr) m_pComMsgCallback(message);
        dev->ClearCatalogNotify();
        dev->setChannelStatusChangedNum(0);
    }
    KEP_LOGLINE_DEBUG(
        "T28181 sdk parse respond catalog xml and notify msg succeed,         [%s][%u channels' status "
        "changed][channel num: %u/%d][invilid num:%u]",
        dev->GetMainDevID().c_str(), changed, received, static_cast<int>(sumNum), dev->GetCatalogParseInvalidNum());
    return 0;
}
