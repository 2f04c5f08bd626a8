// Device information and the inventory of video and audio sources, audio
// outputs, alarm inputs, relays and PTZ nodes.
#include "vuz_onvif_soap.h"

#include <cstring>

#include "KepBaseUtil.h"
#include "KepErrorCode.h"
#include "KepLogLine.h"
#include "VuzErrorMgr.h"
#include "VuzUtility.h"
#include "soapH.h"

namespace {

void CopyOrDefault(char* field, size_t size, const std::string& text) {
    memset(field, 0, size);
    KEP_SNPRINTF(field, size, size - 1, "%s", text.empty() ? "Default" : text.c_str());
}

}  // namespace

int COnvifSoap::GetDeviceInformation(_OnvifDeviceInfo& out) {
    const char* title = "Onvif soap get device information.";
    CVuzSoap owner;
    if (owner.pSoap == nullptr) {
        KEP_LOGLINE_ERROR(KEP_NULL_POINTER, "GetDeviceInformation by soap error,", "Fail to malloc memory for soap.");
        return KEP_NULL_POINTER;
    }
    struct soap& ctx = *owner.pSoap;
    char* endpoint = nullptr;
    if (InitSoapCallParamForAuth(ONVIF_SERVICE_DEVICE, ctx, endpoint) != 0) {
        DestroySoap(&ctx);
        return KEP_FAIL;
    }
    _tds__GetDeviceInformation req;
    _tds__GetDeviceInformationResponse rsp;
    soap_call___tds__GetDeviceInformation(&ctx, endpoint, "", &req, rsp);
    if (ctx.error != SOAP_OK) {
        KEP_LOGLINE_ERROR(KEP_VUZ_ONVIF_SOAP_OPER_FAIL, title, "Failed to get information, Soap error code is [%d].",
                          ctx.error);
        VUZErrorMgr* errMgr = VUZErrorMgr::getInstance();
        if (m_pOnvifDev != nullptr && errMgr != nullptr) {
            errMgr->reportHstError(m_strSCULinkID.c_str(), m_strMainDevID.c_str(), "", KEP_VUZ_ONVIF_SOAP_OPER_FAIL,
                                   "OnvifSDK : Get Device Information",
                                   "errorNo[%d], errorMsg[%s], param is soap_action[%s]", ctx.error,
                                   getErrorMsg(ctx).c_str(), "");
        }
        DestroySoap(&ctx);
        return KEP_VUZ_ONVIF_SOAP_OPER_FAIL;
    }
    std::string maker = rsp.Manufacturer;
    VuzUtility().toUpper(maker);
    CopyOrDefault(out.Manufacturer, sizeof(out.Manufacturer), maker);
    CopyOrDefault(out.Model, sizeof(out.Model), rsp.Model);
    CopyOrDefault(out.FirmwareVersion, sizeof(out.FirmwareVersion), rsp.FirmwareVersion);
    CopyOrDefault(out.HardwareId, sizeof(out.HardwareId), rsp.HardwareId);
    CopyOrDefault(out.SerialNumber, sizeof(out.SerialNumber), rsp.SerialNumber);
    DestroySoap(&ctx);
    return 0;
}

int COnvifSoap::GetVideoSources() {
    const char* title = "Onvif soap get video sources.";
    {
        std::lock_guard<std::mutex> lock(m_VideoSourceMutex);
        m_VideoSourceList.clear();
    }
    CVuzSoap owner;
    if (owner.pSoap == nullptr) {
        KEP_LOGLINE_ERROR(KEP_NULL_POINTER, "GetVideoSources by soap error,", "Fail to malloc memory for soap.[%s]",
                          toString().c_str());
        return KEP_NULL_POINTER;
    }
    struct soap& ctx = *owner.pSoap;
    char* endpoint = nullptr;
    if (InitSoapCallParam(ONVIF_SERVICE_MEDIA, ctx, endpoint) != 0) {
        DestroySoap(&ctx);
        return KEP_FAIL;
    }
    _trt__GetVideoSources req;
    _trt__GetVideoSourcesResponse rsp;
    soap_call___trt__GetVideoSources(&ctx, endpoint, "", &req, rsp);
    if (ctx.error != SOAP_OK) {
        KEP_LOGLINE_ERROR(KEP_VUZ_ONVIF_SOAP_OPER_FAIL, title, "Operate failed with error[%d][%s].", ctx.error,
                          toString().c_str());
        (void)HandleSpecialSoapError(ctx);
        DestroySoap(&ctx);
        return KEP_VUZ_ONVIF_SOAP_OPER_FAIL;
    }
    std::list<std::string> tokens;
    int index = 0;
    for (const tt__VideoSource* vs : rsp.VideoSources) {
        if (vs == nullptr || vs->token.empty()) {
            continue;
        }
        tokens.push_back(vs->token);
        KEP_LOGLINE_DEBUG("Onvif soap get video sources, Video source[%d]'s token[%s].", index++, vs->token.c_str());
    }
    DestroySoap(&ctx);
    size_t count = tokens.size();
    {
        std::lock_guard<std::mutex> lock(m_VideoSourceMutex);
        m_VideoSourceList.swap(tokens);
    }
    KEP_LOGLINE_INFO(title, "Video source number[%lu][%s].", static_cast<unsigned long>(count), toString().c_str());
    return 0;
}

std::string COnvifSoap::GetVideoSource(unsigned index) {
    std::lock_guard<std::mutex> lock(m_VideoSourceMutex);
    if (index >= m_VideoSourceList.size()) {
        KEP_LOGLINE_ERROR(KEP_PARA_INVALID, "GetVideoSources by channel id,", "the channel id[%u].", index);
        return std::string();
    }
    auto it = m_VideoSourceList.begin();
    std::advance(it, index);
    return *it;
}

unsigned COnvifSoap::GetVideoSourceCount() {
    std::lock_guard<std::mutex> lock(m_VideoSourceMutex);
    return static_cast<unsigned>(m_VideoSourceList.size());
}

int COnvifSoap::GetAudioSourceChannel(unsigned audioSource, unsigned& channels) {
    const char* title = "Onvif soap get audio channel.";
    CVuzSoap owner;
    if (owner.pSoap == nullptr) {
        KEP_LOGLINE_ERROR(KEP_NULL_POINTER, "GetAudioSourceChannel by soap error,", "Fail to malloc memory for soap.");
        return KEP_NULL_POINTER;
    }
    struct soap& ctx = *owner.pSoap;
    char* endpoint = nullptr;
    if (InitSoapCallParam(ONVIF_SERVICE_MEDIA, ctx, endpoint) != 0) {
        DestroySoap(&ctx);
        return KEP_FAIL;
    }
    _trt__GetAudioSources req;
    _trt__GetAudioSourcesResponse rsp;
    soap_call___trt__GetAudioSources(&ctx, endpoint, "", &req, rsp);
    if (ctx.error != SOAP_OK) {
        KEP_LOGLINE_ERROR(KEP_VUZ_ONVIF_SOAP_OPER_FAIL, title, "Device[%s] operate failed with error[%d].", m_szIP,
                          ctx.error);
        int r = HandleSpecialSoapError(ctx);
        VUZErrorMgr* errMgr = VUZErrorMgr::getInstance();
        if (m_pOnvifDev != nullptr && errMgr != nullptr) {
            errMgr->reportHstError(m_strSCULinkID.c_str(), m_strMainDevID.c_str(), "", r, "OnvifSDK Get Audio ",
                                   "errorNo[%d],errorMsg[%s],param is Device[%s]", ctx.error, getErrorMsg(ctx).c_str(),
                                   m_szIP);
        }
        channels = 1;
        DestroySoap(&ctx);
        return r;
    }
    if (audioSource < rsp.AudioSources.size() && rsp.AudioSources[audioSource] != nullptr) {
        channels = static_cast<unsigned>(rsp.AudioSources[audioSource]->Channels);
    }
    DestroySoap(&ctx);
    KEP_LOGLINE_INFO(title, "Device[%s] operate success.", m_szIP);
    return 0;
}

int COnvifSoap::GetAudioOutputs(short& count) {
    const char* title = "Onvif soap get audio output.";
    CVuzSoap owner;
    if (owner.pSoap == nullptr) {
        KEP_LOGLINE_ERROR(KEP_NULL_POINTER, "GetAudioOutputs by soap error,", "Fail to malloc memory for soap.");
        return KEP_NULL_POINTER;
    }
    struct soap& ctx = *owner.pSoap;
    char* endpoint = nullptr;
    if (InitSoapCallParam(ONVIF_SERVICE_MEDIA, ctx, endpoint) != 0) {
        DestroySoap(&ctx);
        return KEP_FAIL;
    }
    _trt__GetAudioOutputs req;
    _trt__GetAudioOutputsResponse rsp;
    soap_call___trt__GetAudioOutputs(&ctx, endpoint, "", &req, rsp);
    if (ctx.error != SOAP_OK) {
        KEP_LOGLINE_ERROR(KEP_VUZ_ONVIF_SOAP_OPER_FAIL, title, "Device[%s] operate failed with error[%d].", m_szIP,
                          ctx.error);
        int r = HandleSpecialSoapError(ctx);
        DestroySoap(&ctx);
        return r;
    }
    count = static_cast<short>(rsp.AudioOutputs.size());
    DestroySoap(&ctx);
    KEP_LOGLINE_INFO("Onvif handle get audio outputs.", "Device[%s] operate success.", m_szIP);
    return 0;
}

int COnvifSoap::GetAlarmSources(short& inputs, short& outputs) {
    const char* title = "Onvif soap get alarm source.";
    CVuzSoap owner;
    if (owner.pSoap == nullptr) {
        KEP_LOGLINE_ERROR(KEP_NULL_POINTER, "GetAlarmSources by soap error,", "Fail to malloc memory for soap.");
        return KEP_NULL_POINTER;
    }
    struct soap& ctx = *owner.pSoap;
    char* endpoint = nullptr;
    if (InitSoapCallParam(ONVIF_SERVICE_DEVICE, ctx, endpoint) != 0) {
        DestroySoap(&ctx);
        return KEP_FAIL;
    }
    _tds__GetCapabilities req;
    _tds__GetCapabilitiesResponse rsp;
    soap_call___tds__GetCapabilities(&ctx, endpoint, "", &req, rsp);
    if (ctx.error != SOAP_OK) {
        KEP_LOGLINE_ERROR(KEP_VUZ_ONVIF_SOAP_OPER_FAIL, title, "Device[%s] operate failed with error[%d].", m_szIP,
                          ctx.error);
        int r = HandleSpecialSoapError(ctx);
        DestroySoap(&ctx);
        return r;
    }
    if (rsp.Capabilities != nullptr && rsp.Capabilities->Device != nullptr && rsp.Capabilities->Device->IO != nullptr) {
        const tt__IOCapabilities* io = rsp.Capabilities->Device->IO;
        if (io->InputConnectors != nullptr) {
            inputs = static_cast<short>(*io->InputConnectors);
        }
        if (io->RelayOutputs != nullptr) {
            outputs = static_cast<short>(*io->RelayOutputs);
        }
    }
    DestroySoap(&ctx);
    KEP_LOGLINE_INFO("Onvif handle get alarm sources", "Device[%s], sizeAlarmInSources[%d], sizeAlarmOutSources[%d].",
                     m_szIP, inputs, outputs);
    return 0;
}

int COnvifSoap::GetPTZNum(short& count) {
    const char* title = "Onvif soap get ptz num.";
    CVuzSoap owner;
    if (owner.pSoap == nullptr) {
        KEP_LOGLINE_ERROR(KEP_NULL_POINTER, "GetPTZNum by soap error,", "Fail to malloc memory for soap.");
        return KEP_NULL_POINTER;
    }
    struct soap& ctx = *owner.pSoap;
    char* endpoint = nullptr;
    if (InitSoapCallParam(ONVIF_SERVICE_PTZ, ctx, endpoint) != 0) {
        DestroySoap(&ctx);
        return KEP_FAIL;
    }
    _tptz__GetNodes req;
    _tptz__GetNodesResponse rsp;
    soap_call___tptz__GetNodes(&ctx, endpoint, "", &req, rsp);
    if (ctx.error != SOAP_OK) {
        KEP_LOGLINE_ERROR(KEP_VUZ_ONVIF_SOAP_OPER_FAIL, title, "Device[%s] operate failed with error[%d].", m_szIP,
                          ctx.error);
        count = 0;
        int r = HandleSpecialSoapError(ctx);
        DestroySoap(&ctx);
        return r;
    }
    count = static_cast<short>(rsp.PTZNode.size());
    DestroySoap(&ctx);
    KEP_LOGLINE_INFO(title, "Device[%s] operate success.", m_szIP);
    return 0;
}

int COnvifSoap::GetAudioSources(short& count) {
    const char* title = "Onvif soap get audio sources";
    CVuzSoap owner;
    if (owner.pSoap == nullptr) {
        KEP_LOGLINE_ERROR(KEP_NULL_POINTER, "GetAudioSources by soap error,", "Fail to malloc memory for soap.");
        return KEP_NULL_POINTER;
    }
    struct soap& ctx = *owner.pSoap;
    char* endpoint = nullptr;
    if (InitSoapCallParam(ONVIF_SERVICE_MEDIA, ctx, endpoint) != 0) {
        DestroySoap(&ctx);
        return KEP_FAIL;
    }
    _trt__GetAudioSources req;
    _trt__GetAudioSourcesResponse rsp;
    soap_call___trt__GetAudioSources(&ctx, endpoint, "", &req, rsp);
    if (ctx.error != SOAP_OK) {
        KEP_LOGLINE_ERROR(KEP_VUZ_ONVIF_SOAP_OPER_FAIL, title, "Device[%s] operate failed with error[%d].", m_szIP,
                          ctx.error);
        count = 0;
        int r = HandleSpecialSoapError(ctx);
        DestroySoap(&ctx);
        return r;
    }
    count = static_cast<short>(rsp.AudioSources.size());
    DestroySoap(&ctx);
    KEP_LOGLINE_DEBUG("Onvif soap get audio sources,Device[%s] operate success,sizeAudioSources[%d].", m_szIP, count);
    return 0;
}

int COnvifSoap::GetAudioSourceBindWithVideoSource(std::string videoSource, std::string& audioSource) {
    if (GetToken(videoSource, STREAM_TYPE_REAL_MAIN, AUDIO_SOURCE_TOKEN, audioSource) != 0) {
        KEP_LOGLINE_ERROR(KEP_FAIL, "Onvif soap get audio source bind with video source.",
                          "Device[%s] get token failed.", m_szIP);
        return KEP_FAIL;
    }
    return 0;
}
