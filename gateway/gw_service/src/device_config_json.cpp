// Device configuration session: JSON pass-through to cameras, device
// functions (calibration, master/slave positioning) and the control unit's
// answer naming its media unit's port.
#include <ace/Message_Block.h>

#include <cstdlib>
#include <cstring>
#include <memory>

#include "AdapterLensBase.h"
#include "KepErrorCode.h"
#include "KepLogLine.h"
#include "VuzConnectionMgr.h"
#include "VuzDeviceConfigSession.h"
#include "VuzDeviceConfigXml.h"
#include "VuzDeviceMgr.h"
#include "VuzLensDevice.h"
#include "Xml.h"

namespace BP {

namespace {

const int kDeviceFuncSuccess = 200;
const int kDeviceFuncFail = 400;

bool ParseJson(const std::string& text, Json::Value& value) {
    Json::CharReaderBuilder builder;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    std::string errors;
    return reader->parse(text.data(), text.data() + text.size(), &value, &errors);
}

std::string Compact(const Json::Value& value) {
    Json::StreamWriterBuilder builder;
    builder["indentation"] = "";
    return Json::writeString(builder, value);
}

}  // namespace

int CVuzDeviceConfigSession::handleSendJsonData2IPCReq(ACE_Message_Block* pMb, Json::Value& answer) {
    const char* const title = "handleSendJsonData2IPCReq";
    Json::Value request;
    if (ReadJsonBody(pMb, request) != 0 || !request.isArray()) {
        KEP_LOGLINE_ERROR(KEP_PARA_INVALID, title, "%s", "parse Json failed! ");
        return KEP_PARA_INVALID;
    }
    const Json::Value element = request.empty() ? Json::Value() : request[0];
    int result = 0;
    Json::Value reply;
    try {
        const std::string cameraCode = element.isObject() ? element.get("CameraCode", "").asString() : "";
        CLensDevice* lens = CDeviceMgr::Instance().FindSubDevice(cameraCode);
        if (lens == nullptr) {
            result = KEP_VUZ_FIND_LENS_INVALID;
        } else {
            const Json::Value& info = element["Data"]["info"];
            const std::string url = info.get("requestUrl", "").asString();
            const std::string param = info.get("param", "").asString();
            CAdapterLensBase* adapterLens = nullptr;
            if (url.empty()) {
                KEP_LOGLINE_ERROR(KEP_PARA_INVALID, title, "%s", "requestUrl is empty !");
                result = KEP_PARA_INVALID;
            } else if ((result = UsableAdapterLens(lens, KEP_VUZ_VENDOR_LENS_INVALID, adapterLens)) == 0) {
                std::string text;
                result = adapterLens->HandleSendJsonMessage(url, param, text);
                if (result == 0 && !ParseJson(text, reply)) {
                    KEP_LOGLINE_ERROR(KEP_PARA_INVALID, title, "%s", "IPC return Json ERROR!");
                    reply = Json::Value();
                    result = KEP_PARA_INVALID;
                }
            }
        }
    } catch (const std::exception&) {
        KEP_LOGLINE_ERROR(KEP_PARA_INVALID, title, "member of an unsuitable type in [%s]", Compact(element).c_str());
        reply = Json::Value();
        result = KEP_PARA_INVALID;
    }
    Json::Value out = element.isObject() ? element : Json::Value(Json::objectValue);
    if (!element.isObject()) {
        out["CameraCode"] = Json::Value();
    }
    out["Data"] = reply;
    out["RspCode"] = result;
    answer.append(out);
    return result;
}

int CVuzDeviceConfigSession::HandleDeviceFuncVuzReq(ACE_Message_Block* pMb, Json::Value& answer) {
    const char* const title = "HandleDeviceFuncVuzReq";
    Json::Value request;
    if (ReadJsonBody(pMb, request) != 0 || request.isNull()) {
        return KEP_PARA_INVALID;
    }
    try {
        const char* const required[][2] = {{"DevCode", "DeviceCode is empty !"},
                                           {"CameraCode", "CameraCode is empty !"},
                                           {"DomainCode", "DomainCode is empty !"},
                                           {"Method", "Method is empty !"}};
        for (const auto& item : required) {
            if (request.get(item[0], "").asString().empty()) {
                KEP_LOGLINE_ERROR(KEP_PARA_INVALID, title, "%s", item[1]);
                return KEP_PARA_INVALID;
            }
        }
        CLensDevice* lens = CDeviceMgr::Instance().FindSubDevice(request["CameraCode"].asString());
        if (lens == nullptr) {
            return KEP_VUZ_FIND_LENS_INVALID;
        }
        const std::string method = request["Method"].asString();
        const auto handler = m_messageHandlerMap.find(method);
        if (handler == m_messageHandlerMap.end()) {
            KEP_LOGLINE_ERROR(KEP_PARA_INVALID, title, "Unsupported method: %s", method.c_str());
            return KEP_PARA_INVALID;
        }
        const int result = handler->second(request, lens, answer);
        if (result != 0) {
            KEP_LOGLINE_ERROR(result, title, "method[%s] failed!", method.c_str());
        }
        answer["ResultCode"] = result == 0 ? kDeviceFuncSuccess : kDeviceFuncFail;
        answer["Method"] = method;
        return result;
    } catch (const std::exception&) {
        KEP_LOGLINE_ERROR(KEP_PARA_INVALID, title, "%s", "request members of an unsuitable type");
        return KEP_PARA_INVALID;
    }
}

int CVuzDeviceConfigSession::HandleStartCalibration(const Json::Value& request, CLensDevice* lens,
                                                    Json::Value& /*answer*/) {
    CAdapterLensBase* adapterLens = nullptr;
    const int result = UsableAdapterLens(lens, KEP_VUZ_VENDOR_LENS_INVALID, adapterLens);
    if (result != 0) {
        return result;
    }
    const Json::Value& cancel = request["Params"]["isCancelCalibration"];
    return adapterLens->HandleStartCalibration(cancel.isBool() && cancel.asBool());
}

int CVuzDeviceConfigSession::HandleGetMasterSlaveCalibrationStatus(const Json::Value& /*request*/, CLensDevice* lens,
                                                                   Json::Value& answer) {
    MASTER_SLAVE_CALIBRATION_STATUS_PARA status;
    std::memset(&status, 0, sizeof(status));
    CAdapterLensBase* adapterLens = nullptr;
    int result = UsableAdapterLens(lens, KEP_VUZ_VENDOR_LENS_INVALID, adapterLens);
    if (result == 0) {
        result = adapterLens->HandleGetMasterSlaveCalibrationStatus(status);
    }
    answer["ResultInfo"]["Status"] = status.status;
    return result;
}

int CVuzDeviceConfigSession::ParseJsonToMasterSlaveLocatePara(const Json::Value& request,
                                                              MASTER_SLAVE_LOCATE_PARA& para) {
    const Json::Value& params = request["Params"];
    const std::string type = params.get("LocateType", "").asString();
    if (type == "point") {
        para.enType = LOCATE_POINT;
        para.config.stPointLocate.usPosX = static_cast<uint16_t>(params["Point"].get("X", 0).asInt() & 0xFFFF);
        para.config.stPointLocate.usPosY = static_cast<uint16_t>(params["Point"].get("Y", 0).asInt() & 0xFFFF);
        return 0;
    }
    if (type == "rect") {
        const Json::Value& rect = params["Rect"];
        para.enType = LOCATE_RECT;
        const std::string direction = rect.get("Direction", "").asString();
        para.config.stRectLocate.enDirection =
            direction == "bottomToTop" ? DIR_RIGHT_BOTTOM_TO_TOP_LEFT : DIR_TOP_LEFT_TO_RIGHT_BOTTOM;
        const auto wide = [&rect](const char* name) {
            return static_cast<uint64_t>(static_cast<int64_t>(rect.get(name, 0).asInt()));
        };
        para.config.stRectLocate.stRect.ulStartX = wide("X");
        para.config.stRectLocate.stRect.ulStartY = wide("Y");
        para.config.stRectLocate.stRect.ulWidth = wide("Width");
        para.config.stRectLocate.stRect.ulHeight = wide("Height");
        return 0;
    }
    KEP_LOGLINE_ERROR(KEP_PARA_INVALID, "ParseJsonToMasterSlaveLocatePara", "enType=[%s]!", type.c_str());
    return KEP_PARA_INVALID;
}

int CVuzDeviceConfigSession::HandleStartMasterSlaveLocate(const Json::Value& request, CLensDevice* lens,
                                                          Json::Value& /*answer*/) {
    MASTER_SLAVE_LOCATE_PARA para;
    std::memset(&para, 0, sizeof(para));
    int result = ParseJsonToMasterSlaveLocatePara(request, para);
    if (result != 0) {
        return result;
    }
    CAdapterLensBase* adapterLens = nullptr;
    result = UsableAdapterLens(lens, KEP_VUZ_VENDOR_LENS_INVALID, adapterLens);
    if (result != 0) {
        return result;
    }
    return adapterLens->HandleStartMasterSlaveLocate(para);
}

int CVuzDeviceConfigSession::HandleQueryLinkPortFromSCU(CCmd* pCmd) {
    VESK::CXml xml;
    const int result = ReadXmlBody(pCmd != nullptr ? pCmd->GetMsgBlock() : nullptr, xml);
    if (result != 0) {
        return result;
    }
    const char* text = xml.GetElemValueEx("Content/MuInnerPort");
    if (text == nullptr) {
        return 0;
    }
    uint32_t port = 0;
    if (!ParseUnsignedText(text, port) || port == 0 || port > 65535) {
        KEP_LOGLINE_WARN("HandleQueryLinkPortFromSCU", "media unit port [%s] is not a port; no link opened", text);
        return 0;
    }
    CVuzConnectionMgr::Instance().NotifyConnectMU(pCmd->GetNetLinkID(), port);
    return 0;
}

}  // namespace BP
