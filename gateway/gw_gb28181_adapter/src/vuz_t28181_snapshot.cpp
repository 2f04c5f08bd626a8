#include "vuz_t28181_snapshot.h"

#include "KepErrorCode.h"
#include "KepLogLine.h"
#include "VuzErrorMgr.h"
#include "Xml.h"
#include "vuz_t28181_dev.h"
#include "vuz_t28181_msg_trans.h"
#include "vuz_t28181_pu_connector.h"
#include "vuz_t28181_sdk.h"

std::string T28181SnapshotParam::ToString() const {
    return "deviceID=" + m_deviceID + ",cameraID=" + m_cameraID + ",deviceIP=" + m_deviceIP + ":" +
           std::to_string(m_devicePort);
}

std::string T28181Snapshot::BuildSnapshotRequestMessage(unsigned int snapNum, unsigned int snapInterval) {
    const std::string body = CMsgTrans::BuildBody("UTF-8", "Control",
                                                  {{"CmdType", "Snap"},
                                                   {"SN", CT28181SDK::GetT28181CmdSn()},
                                                   {"DeviceID", m_param.GetCameraID()},
                                                   {"SnapNum", std::to_string(snapNum)},
                                                   {"Interval", std::to_string(snapInterval)}});
    KEP_LOGLINE_DEBUG("T28181 SendSnapshotRequest, req xml: %s", body.c_str());
    return body;
}

KEP_INT32 T28181Snapshot::SendSnapshotRequest(unsigned int snapNum, unsigned int snapInterval) {
    const std::string body = BuildSnapshotRequestMessage(snapNum, snapInterval);
    CT28181Dev* dev = nullptr;
    CT28181SDK* sdk = CT28181SDK::Instance();
    if (sdk == nullptr || sdk->GetDevInfo(m_param.GetDeviceID().c_str(), dev) != 0 || dev == nullptr) {
        KEP_LOGLINE_ERROR(KEP_FAIL, "T28181 snapshot failed.", "%s", "Get dev info fail.");
        return KEP_FAIL;
    }
    CT28181PuConnector* connector = CT28181PuConnector::GetInstance();
    const uint16_t port = static_cast<uint16_t>(m_param.GetDevicePort());
    KepVesk::SipStack::SipStackAgentMsgPtr answer;
    switch (dev->GetDevSipProtocolType()) {
        case DEV_SIP_PROTOCOL_TYPE_T28181:
            answer = connector->sendSyncMessageReq(body, m_param.GetDeviceIP(), port, m_param.GetDeviceID(), "", 0);
            break;
        case DEV_SIP_PROTOCOL_TYPE_GB35114:
            answer = connector->sendSync35114MessageReq(body, m_param.GetDeviceIP(), port, dev->getGB35114MsgHeader(),
                                                        m_param.GetDeviceID(), 0);
            break;
        default:
            return KEP_FAIL;
    }
    return HandleSnapshotMessageResponse(answer.get());
}

KEP_INT32 T28181Snapshot::HandleSnapshotMessageResponse(KepVesk::SipStack::SipStackAgentMsg* answer) {
    const std::string desc = m_param.ToString();
    const char* title = "T28181SDK: Snapshot: handle response msg";
    VUZErrorMgr* errors = VUZErrorMgr::getInstance();
    const std::string dev = m_param.GetDeviceID(), cam = m_param.GetCameraID();
    if (answer == nullptr) {
        KEP_LOGLINE_ERROR(KEP_VUZ_DEV_UN_SUPPORT, "T28181 snapshot failed.", "sipmsg is empty, %s", desc.c_str());
        return KEP_VUZ_DEV_UN_SUPPORT;
    }
    const std::string& body = answer->GetBody();
    if (body.empty()) {
        KEP_LOGLINE_ERROR(KEP_VUZ_GET_SNAP_SHOT_ERROR, "T28181 snapshot failed.", "body is empty, %s", desc.c_str());
        errors->reportError(dev.c_str(), cam.c_str(), KEP_VUZ_GET_SNAP_SHOT_ERROR, title, "%s",
                            "errorMsg[sip msg body is empty]");
        return KEP_VUZ_GET_SNAP_SHOT_ERROR;
    }
    VESK::CXml xml;
    if (!xml.Parse(body.c_str())) {
        KEP_LOGLINE_ERROR(KEP_VUZ_GET_SNAP_SHOT_ERROR, "T28181 snapshot failed.", "Failed to parse msg, body=%s,%s",
                          body.c_str(), desc.c_str());
        errors->reportError(dev.c_str(), cam.c_str(), KEP_VUZ_GET_SNAP_SHOT_ERROR, title, "%s",
                            "errorMsg[xml struct is invalid]");
        return KEP_VUZ_GET_SNAP_SHOT_ERROR;
    }
    const char* result = xml.FindElemEx("Response/Result") ? xml.GetElemValue() : nullptr;
    if (result == nullptr || result[0] == '\0') {
        KEP_LOGLINE_ERROR(KEP_VUZ_GET_SNAP_SHOT_ERROR, "T28181 snapshot failed.", "result is empty, body=%s,%s",
                          body.c_str(), desc.c_str());
        errors->reportError(dev.c_str(), cam.c_str(), KEP_VUZ_GET_SNAP_SHOT_ERROR, title, "%s",
                            "errorMsg[the value of xml node 'Response/Result' is empty]");
        return KEP_VUZ_GET_SNAP_SHOT_ERROR;
    }
    if (std::string(result) != "OK") {
        errors->reportError(dev.c_str(), cam.c_str(), KEP_VUZ_GET_SNAP_SHOT_ERROR, title,
                            "errorMsg[the value of xml node 'Response/Result' is not OK], param is Result[%s]", result);
        return KEP_VUZ_GET_SNAP_SHOT_ERROR;
    }
    return 0;
}
