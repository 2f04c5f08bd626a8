// Device configuration session: dispatch, answer forms and shared lookups.
#include "VuzDeviceConfigSession.h"

#include <ace/Message_Block.h>

#include <cstring>
#include <functional>
#include <memory>
#include <new>

#include "AdapterLensBase.h"
#include "KepErrorCode.h"
#include "KepLogLine.h"
#include "VuzConfigMgr.h"
#include "VuzConnectionMgr.h"
#include "VuzDeviceMgr.h"
#include "VuzErrorMgr.h"
#include "VuzLensDevice.h"
#include "VuzMainDevice.h"
#include "VuzSessionTable.h"
#include "Xml.h"
#include "ZorvMsgType.h"
#include "zorv_msg_body.h"
#include "zorv_xml_msg.h"

namespace BP {

namespace {

CVuzSessionBase* MakeConfigSession() { return new (std::nothrow) CVuzDeviceConfigSession(); }

struct InstallConfigSession {
    InstallConfigSession() { VuzSetSessionMaker(VUZ_SESSION_CONFIG, &MakeConfigSession); }
    ~InstallConfigSession() { VuzSetSessionMaker(VUZ_SESSION_CONFIG, nullptr); }
} g_installConfigSession;

// Answer forms of the dispatch table.
enum AnswerForm {
    FORM_A,          // error detail of the thread, else no content
    FORM_B,          // the handler answered a success; a failure as form A
    FORM_C,          // no content, the code
    FORM_D,          // the JSON answer value
    FORM_E,          // the document on success (unless the handler cleared the body flag), else no content
    FORM_E_ALWAYS,   // the document whatever the code
    FORM_F,          // the handler answers
    FORM_F_REFUSAL,  // accepted work answers later; a refusal is answered at once without content
    FORM_G,          // a failure without content; the handler answered a success
    FORM_H,          // flagged: unless the handler answered, no content
    FORM_UNSUPP,     // carried by no handler here: no content, KEP_NOT_SUPPORT_MSG
};

}  // namespace

CVuzDeviceConfigSession::CVuzDeviceConfigSession() : m_messageHandlerMap(10), m_cCmd(nullptr) {
    using std::placeholders::_1;
    using std::placeholders::_2;
    using std::placeholders::_3;
    m_messageHandlerMap["KEP_PU_StartCalibration"] =
        std::bind(&CVuzDeviceConfigSession::HandleStartCalibration, this, _1, _2, _3);
    m_messageHandlerMap["KEP_PU_GetMasterSlaveCalibrationStatus"] =
        std::bind(&CVuzDeviceConfigSession::HandleGetMasterSlaveCalibrationStatus, this, _1, _2, _3);
    m_messageHandlerMap["KEP_PU_StartMasterSlaveLocate"] =
        std::bind(&CVuzDeviceConfigSession::HandleStartMasterSlaveLocate, this, _1, _2, _3);
}

CVuzDeviceConfigSession::~CVuzDeviceConfigSession() {}

int CVuzDeviceConfigSession::HandleCmd(CCmd* pCmd) {
    if (pCmd == nullptr) {
        return KEP_FAIL;
    }
    m_cCmd = pCmd;
    SetCmd(pCmd);
    ACE_Message_Block* pMb = pCmd->GetMsgBlock();
    const unsigned type = pCmd->GetReqID();
    KEP_LOGLINE_DEBUG("CDeviceConfigSession::HandleCmd request type[0x%04x]", type);
    int result = KEP_FAIL;
    AnswerForm form = FORM_C;
    Json::Value json;
    VESK::CXml xmlOut;
    bool sendXml = true;
    bool answered = false;
    switch (type) {
        case ZORV_SET_DEV_TIME_CFG_REQ:
            result = HandleSetTimeParaReq(pMb);
            form = FORM_A;
            break;
        case ZORV_SET_DEV_NET_CFG_REQ:
            result = HandleSetNetParaReq(pCmd, answered);
            form = FORM_H;
            break;
        case ZORV_CONF_VOICE_CHAN_REQ:
            result = HandleSetAudioParaReq(pMb);
            form = FORM_A;
            break;
        case ZORV_GET_VOICE_INFO_REQ:
            result = HandleGetAudioParaReq(pMb);
            form = FORM_B;
            break;
        case ZORV_CONF_SERIAL_CHAN_REQ:
            result = HandleSetSerialParaReq(pMb);
            form = FORM_A;
            break;
        case ZORV_GET_SERIAL_INFO_REQ:
            result = HandleGetSerialParaReq(pMb);
            form = FORM_B;
            break;
        case ZORV_SET_WATERMARK_REQ:
            result = HandleSetWatermarkReq(pMb);
            form = FORM_A;
            break;
        case ZORV_BATCH_MOD_DEV_WEB_PWD_REQ:
            result = HandleModWebPasswordReq(pMb, json);
            form = FORM_D;
            break;
        case ZORV_BATCH_SET_DEV_8021X_REQ:
            result = HandleSetDev8021XConfReq(pMb, json);
            form = FORM_D;
            break;
        case ZORV_BATCH_GET_DEV_8021X_REQ:
            result = HandleGetDev8021XConfReq(pMb, json);
            form = FORM_D;
            break;
        case ZORV_GET_DEV_NET_CFG_REQ:
            result = HandleGetNetParaReq(pMb);
            form = FORM_B;
            break;
        case ZORV_GET_DEV_TIME_CFG_REQ:
            result = HandleGetTimeParaReq(pMb);
            form = FORM_B;
            break;
        case ZORV_GET_DEV_LOG_REQ:
            result = HandleGetLogReq(pMb);
            form = FORM_B;
            break;
        case ZORV_SET_DEV_PWD_REQ:
            result = HandleModPasswordReq(pMb);
            form = FORM_C;
            break;
        case ZORV_GET_FEC_PARA_REQ:
            result = HandleGetFecParaReq(pMb);
            form = FORM_G;
            break;
        case ZORV_SET_FEC_PARA_REQ:
            result = HandleSetFecParaReq(pMb);
            form = FORM_A;
            break;
        case ZORV_SET_DEV_TRANSPARENT_PARAMETER_REQ:
            result = HandleSetDevTransparentParaReq(pMb);
            form = FORM_C;
            break;
        case ZORV_SET_CACHERECORD_REQ:
            result = HandleSetCacheRecordReq(pMb);
            form = FORM_A;
            break;
        case ZORV_SET_LINKAGE_SWITCH_REQ:
            result = HandleSetLinkageSwitchReq(pMb);
            form = FORM_C;
            break;
        case ZORV_GET_DEVICE_ABILITY_REQ:
            result = HandleGetDeviceAbilityReq(pCmd, json);
            form = FORM_D;
            break;
        case ZORV_IMPORT_DEV_CFG_FILE_REQ:
            result = HandleSetDevCfgReq(pCmd);
            form = FORM_A;
            break;
        case ZORV_EXPORT_DEV_CFG_FILE_REQ:
            result = HandleGetDevCfgReq(pMb);
            form = FORM_C;
            break;
        case ZORV_MODIFY_GB35114_CONF_REQ:
            result = CVuzConfigMgr::Instance()->Set35114ChangeFromFrame(pMb);
            if (result != 0) {
                KEP_LOGLINE_ERROR(result, "Set35114ChangeFromFrame.", "%s", "fail to edit config.");
            }
            form = FORM_C;
            break;
        case ZORV_SET_VUZ_PLUGIN_CONFIG_REQ:
            result = CVuzConfigMgr::Instance()->SetEditConfigFromFrame(pMb);
            if (result != 0) {
                KEP_LOGLINE_ERROR(result, "SetEditConfigFromFrame.", "%s", "fail to edit config.");
            }
            form = FORM_C;
            break;
        case ZORV_DEV_UPGRADE_REQ:
            result = HandleUpGradeReq(pMb);
            form = FORM_G;
            break;
        case ZORV_SET_IMAGING_PARA_REQ:
            result = HandleSetImagingParaReq(pMb);
            form = FORM_A;
            break;
        case ZORV_GET_BASIC_IMAGING_PARA_REQ:
            result = HandleGetImagingParaReq(pMb);
            form = FORM_B;
            break;
        case ZORV_SET_EXTENDED_IMAGING_PARA_REQ:
            result = HandleSetExtendedImagingParaReq(pMb);
            form = FORM_A;
            break;
        case ZORV_GET_EXTENDED_IMAGING_PARA_REQ:
            result = HandleGetExtendedImagingParaReq(pMb);
            form = FORM_B;
            break;
        case ZORV_GET_VISUAL_AREA_INFO_REQ:
            result = HandleGetVisualAreaInfoReq(pMb, xmlOut);
            form = FORM_E;
            break;
        case ZORV_SET_VISUAL_AREA_INFO_REQ:
            result = HandleSetVisualAreaInfoReq(pMb);
            form = FORM_A;
            break;
        case ZORV_GET_CAMERA_ENCODE_CAPABILITIES_REQ:
            result = HandleGetCameraEncodeCapabilitesReq(pMb);
            form = FORM_B;
            break;
        case ZORV_SET_CAMERA_STREAM_CFG_REQ:
            result = HandleSetCameraStreamCfgReq(pMb);
            form = FORM_A;
            break;
        case ZORV_GET_CAMERA_STREAM_CFG_REQ:
            result = HandleGetCameraStreamCfgReq(pMb);
            form = FORM_B;
            break;
        case ZORV_SET_OSD_PARA_REQ:
            KEP_LOGLINE_WARN("CDeviceConfigSession::HandleCmd", "request type[0x%04x] is not carried out", type);
            result = KEP_NOT_SUPPORT_MSG;
            form = FORM_UNSUPP;
            break;
        case ZORV_DEVICE_CONFIG_REQ:
            result = handleDeviceConfigReq(pMb, xmlOut, sendXml);
            form = FORM_E;
            break;
        case ZORV_CONFIG_DOWNLOAD_REQ:
            result = handleGetDeviceConfigReq(pMb, xmlOut, sendXml);
            form = FORM_E;
            break;
        case ZORV_IPC_TASK_SEND_REQ:
            result = HandleSendWhiteListTask2IPCReq(pMb);
            form = FORM_C;
            break;
        case ZORV_ADD_IPC_COORDINATE_COMMUNITY_REQ:
            result = HandleAddIPCCoordinateCommunityReq(pMb, xmlOut);
            form = FORM_E_ALWAYS;
            break;
        case ZORV_DEL_IPC_COORDINATE_COMMUNITY_REQ:
            result = HandleDelIPCCoordinateCommunityReq(pMb, xmlOut);
            form = FORM_E_ALWAYS;
            break;
        case ZORV_GET_MULTY_OSD_PARA_REQ:
            result = HandleGetOsdParaReq(pMb);
            form = FORM_B;
            break;
        case ZORV_EXDOMAIN_GET_OSD_PARA_REQ:
            result = handleGetOsdParaReqExDomain(pMb);
            form = FORM_B;
            break;
        case ZORV_EXDOMAIN_SET_OSD_PARA_REQ:
            result = handleSetOsdParaReqExDomain(pMb);
            form = FORM_F_REFUSAL;
            break;
        case ZORV_DEVICE_REQUEST_SEND_REQ:
            result = handleSendJsonData2IPCReq(pMb, json);
            form = FORM_D;
            break;
        case ZORV_DEVICE_FUNC_VUZ_REQ:
            result = HandleDeviceFuncVuzReq(pMb, json);
            form = FORM_D;
            break;
        case ZORV_NOTIFY_LINK_PORT_TO_VUZ_RSP:
            // The control unit's answer to the gateway's link-port query: nothing to answer.
            result = HandleQueryLinkPortFromSCU(pCmd);
            form = FORM_F;
            break;
        default:
            return KEP_FAIL;
    }
    switch (form) {
        case FORM_A:
            SendErrorDetailAnswer(result);
            break;
        case FORM_B:
            if (result != 0) {
                SendErrorDetailAnswer(result);
            }
            break;
        case FORM_C:
        case FORM_UNSUPP:
            SendPlainAnswer(result);
            break;
        case FORM_D:
            CVuzConnectionMgr::Instance().SendRespMsgWithJson(m_cCmd, json, static_cast<uint32_t>(result));
            break;
        case FORM_E:
            SendXmlAnswer(result == 0 && sendXml ? &xmlOut : nullptr, result);
            break;
        case FORM_E_ALWAYS:
            SendXmlAnswer(&xmlOut, result);
            break;
        case FORM_G:
            if (result != 0) {
                SendPlainAnswer(result);
            }
            break;
        case FORM_H:
            if (!answered) {
                SendPlainAnswer(result);
            }
            break;
        case FORM_F:
            break;
        case FORM_F_REFUSAL:
            if (result != 0) {
                SendPlainAnswer(result);
            }
            break;
    }
    return result;
}

void CVuzDeviceConfigSession::SendErrorDetailAnswer(int result) {
    VESK::CXml detail;
    VUZErrorMgr* errors = VUZErrorMgr::getInstance();
    if (errors != nullptr && errors->getXmlInfoByTidWithDestory(detail, result) == 0) {
        SendXmlAnswer(&detail, result);
    } else {
        SendXmlAnswer(nullptr, result);
    }
}

void CVuzDeviceConfigSession::SendPlainAnswer(int result) { SendXmlAnswer(nullptr, result); }

void CVuzDeviceConfigSession::SendXmlAnswer(VESK::CXml* xml, int result) {
    CVuzConnectionMgr::Instance().SendRespMsgWithXml(m_cCmd, xml, static_cast<uint32_t>(result), true);
}

int CVuzDeviceConfigSession::ReadXmlBody(ACE_Message_Block* pMb, VESK::CXml& xml) {
    if (pMb == nullptr || pMb->rd_ptr() == nullptr) {
        KEP_LOGLINE_ERROR(KEP_PARA_INVALID, "CDeviceConfigSession", "%s", "pMb is NULL");
        return KEP_PARA_INVALID;
    }
    CZorvXMLMsg message;
    const uint32_t decoded = message.decodeStream(pMb->rd_ptr(), static_cast<int>(pMb->length()));
    if (decoded != 0) {
        return static_cast<int>(decoded);
    }
    if (message.GetXML() == nullptr || !xml.Parse(message.GetXML())) {
        KEP_LOGLINE_ERROR(KEP_XML_INVALID, "CDeviceConfigSession", "%s", "body is no XML document");
        return KEP_XML_INVALID;
    }
    xml.GetRootPos();
    if (!xml.IntoElem()) {
        return KEP_XML_INVALID;
    }
    xml.GetRootPos();
    return 0;
}

int CVuzDeviceConfigSession::ReadJsonBody(ACE_Message_Block* pMb, Json::Value& value) {
    const char* const title = "CDeviceConfigSession";
    if (pMb == nullptr || pMb->rd_ptr() == nullptr || pMb->length() == 0) {
        KEP_LOGLINE_ERROR(KEP_PARA_INVALID, title, "%s", "pMb is NULL");
        return KEP_PARA_INVALID;
    }
    CZorvMsgBody body(7);
    if (body.decodeStream(pMb->rd_ptr(), static_cast<int>(pMb->length())) != 0 || body.GetValue() == nullptr) {
        KEP_LOGLINE_ERROR(KEP_PARA_INVALID, title, "%s", ": Decode msg block failed json body is null!");
        return KEP_PARA_INVALID;
    }
    const std::string text(body.GetValue(), body.GetValueLength());
    Json::CharReaderBuilder builder;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    std::string errors;
    if (!reader->parse(text.data(), text.data() + text.size(), &value, &errors)) {
        KEP_LOGLINE_ERROR(KEP_PARA_INVALID, title, "%s", "jsonData is error.");
        return KEP_PARA_INVALID;
    }
    return 0;
}

CMainDevice* CVuzDeviceConfigSession::FindMainDev(const char* code) {
    if (code == nullptr || code[0] == 0) {
        return nullptr;
    }
    return dynamic_cast<CMainDevice*>(CDeviceMgr::Instance().FindMainDevice(code));
}

int CVuzDeviceConfigSession::UsableAdapterLens(CLensDevice* lens, int refusal, CAdapterLensBase*& adapterLens) {
    adapterLens = nullptr;
    CAdapterLensBase* candidate = lens != nullptr ? lens->GetAdapterLens() : nullptr;
    CDeviceInfo* mainDev = lens != nullptr ? lens->GetMainDev() : nullptr;
    if (candidate == nullptr || mainDev == nullptr || mainDev->GetDevStatus() != PU_ONLINE) {
        KEP_LOGLINE_ERROR(refusal, "CDeviceConfigSession", "Lens[%s] adapter lens is null or device offline.",
                          lens != nullptr ? lens->GetLensID().c_str() : "");
        return refusal;
    }
    adapterLens = candidate;
    return 0;
}

int CVuzDeviceConfigSession::LensGuard(const char* code, int refusal, CLensDevice*& lens,
                                       CAdapterLensBase*& adapterLens) {
    lens = CDeviceMgr::Instance().FindSubDevice(code != nullptr ? code : "");
    if (lens == nullptr) {
        KEP_LOGLINE_ERROR(KEP_VUZ_FIND_LENS_INVALID, "CDeviceConfigSession", "Lens[%s], Find SubDevice failed!",
                          code != nullptr ? code : "");
        return KEP_VUZ_FIND_LENS_INVALID;
    }
    return UsableAdapterLens(lens, refusal, adapterLens);
}

}  // namespace BP
