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
#include "vuz_onvif_soap_call.h"

namespace {

void CopyOrDefault(char* field, size_t size, const std::string& text) {
    memset(field, 0, size);
    KEP_SNPRINTF(field, size, size - 1, "%s", text.empty() ? "Default" : text.c_str());
}

}  // namespace

int COnvifSoap::GetDeviceInformation(_OnvifDeviceInfo& out) {
    SoapOp op(ONVIF_SERVICE_DEVICE, "Onvif soap get device information.");
    op.forAuth = true;
    op.report = SoapReport::Link;
    op.reportTitle = "OnvifSDK : Get Device Information";
    op.reportCode = KEP_VUZ_ONVIF_SOAP_OPER_FAIL;
    op.faultResult = KEP_VUZ_ONVIF_SOAP_OPER_FAIL;
    _tds__GetDeviceInformation req;
    _tds__GetDeviceInformationResponse rsp;
    return Call(
        op, [&](struct soap& ctx, const char* ep) { soap_call___tds__GetDeviceInformation(&ctx, ep, "", &req, rsp); },
        [&](struct soap&) -> int {
            std::string maker = rsp.Manufacturer;
            VuzUtility().toUpper(maker);
            CopyOrDefault(out.Manufacturer, sizeof(out.Manufacturer), maker);
            CopyOrDefault(out.Model, sizeof(out.Model), rsp.Model);
            CopyOrDefault(out.FirmwareVersion, sizeof(out.FirmwareVersion), rsp.FirmwareVersion);
            CopyOrDefault(out.HardwareId, sizeof(out.HardwareId), rsp.HardwareId);
            CopyOrDefault(out.SerialNumber, sizeof(out.SerialNumber), rsp.SerialNumber);
            return 0;
        });
}

int COnvifSoap::GetVideoSources() {
    const char* title = "Onvif soap get video sources.";
    {
        std::lock_guard<std::mutex> lock(m_VideoSourceMutex);
        m_VideoSourceList.clear();
    }
    SoapOp op(ONVIF_SERVICE_MEDIA, title);
    op.faultResult = KEP_VUZ_ONVIF_SOAP_OPER_FAIL;
    _trt__GetVideoSources req;
    _trt__GetVideoSourcesResponse rsp;
    std::list<std::string> tokens;
    int r = Call(
        op, [&](struct soap& ctx, const char* ep) { soap_call___trt__GetVideoSources(&ctx, ep, "", &req, rsp); },
        [&](struct soap&) -> int {
            int index = 0;
            for (const tt__VideoSource* vs : rsp.VideoSources) {
                if (vs == nullptr || vs->token.empty()) {
                    continue;
                }
                tokens.push_back(vs->token);
                KEP_LOGLINE_DEBUG("Onvif soap get video sources, Video source[%d]'s token[%s].", index++,
                                  vs->token.c_str());
            }
            return 0;
        });
    if (r != 0) {
        return r;
    }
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
    SoapOp op(ONVIF_SERVICE_MEDIA, "Onvif soap get audio channel.");
    op.report = SoapReport::Link;
    op.reportTitle = "OnvifSDK Get Audio ";
    op.param = std::string("Device[") + m_szIP + "]";
    _trt__GetAudioSources req;
    _trt__GetAudioSourcesResponse rsp;
    return Call(
        op, [&](struct soap& ctx, const char* ep) { soap_call___trt__GetAudioSources(&ctx, ep, "", &req, rsp); },
        [&](struct soap&) -> int {
            if (audioSource < rsp.AudioSources.size() && rsp.AudioSources[audioSource] != nullptr) {
                channels = static_cast<unsigned>(rsp.AudioSources[audioSource]->Channels);
            }
            KEP_LOGLINE_INFO(op.title, "Device[%s] operate success.", m_szIP);
            return 0;
        },
        [&](struct soap&, int code) -> int {
            channels = 1;
            return code;
        });
}

int COnvifSoap::GetAudioOutputs(short& count) {
    SoapOp op(ONVIF_SERVICE_MEDIA, "Onvif soap get audio output.");
    _trt__GetAudioOutputs req;
    _trt__GetAudioOutputsResponse rsp;
    return Call(
        op, [&](struct soap& ctx, const char* ep) { soap_call___trt__GetAudioOutputs(&ctx, ep, "", &req, rsp); },
        [&](struct soap&) -> int {
            count = static_cast<short>(rsp.AudioOutputs.size());
            KEP_LOGLINE_INFO("Onvif handle get audio outputs.", "Device[%s] operate success.", m_szIP);
            return 0;
        });
}

int COnvifSoap::GetAlarmSources(short& inputs, short& outputs) {
    SoapOp op(ONVIF_SERVICE_DEVICE, "Onvif soap get alarm source.");
    _tds__GetCapabilities req;
    _tds__GetCapabilitiesResponse rsp;
    return Call(
        op, [&](struct soap& ctx, const char* ep) { soap_call___tds__GetCapabilities(&ctx, ep, "", &req, rsp); },
        [&](struct soap&) -> int {
            if (rsp.Capabilities != nullptr && rsp.Capabilities->Device != nullptr &&
                rsp.Capabilities->Device->IO != nullptr) {
                const tt__IOCapabilities* io = rsp.Capabilities->Device->IO;
                if (io->InputConnectors != nullptr) {
                    inputs = static_cast<short>(*io->InputConnectors);
                }
                if (io->RelayOutputs != nullptr) {
                    outputs = static_cast<short>(*io->RelayOutputs);
                }
            }
            KEP_LOGLINE_INFO("Onvif handle get alarm sources",
                             "Device[%s], sizeAlarmInSources[%d], sizeAlarmOutSources[%d].", m_szIP, inputs, outputs);
            return 0;
        });
}

int COnvifSoap::GetPTZNum(short& count) {
    SoapOp op(ONVIF_SERVICE_PTZ, "Onvif soap get ptz num.");
    _tptz__GetNodes req;
    _tptz__GetNodesResponse rsp;
    return Call(
        op, [&](struct soap& ctx, const char* ep) { soap_call___tptz__GetNodes(&ctx, ep, "", &req, rsp); },
        [&](struct soap&) -> int {
            count = static_cast<short>(rsp.PTZNode.size());
            KEP_LOGLINE_INFO(op.title, "Device[%s] operate success.", m_szIP);
            return 0;
        },
        [&](struct soap&, int code) -> int {
            count = 0;
            return code;
        });
}

int COnvifSoap::GetAudioSources(short& count) {
    SoapOp op(ONVIF_SERVICE_MEDIA, "Onvif soap get audio sources");
    _trt__GetAudioSources req;
    _trt__GetAudioSourcesResponse rsp;
    return Call(
        op, [&](struct soap& ctx, const char* ep) { soap_call___trt__GetAudioSources(&ctx, ep, "", &req, rsp); },
        [&](struct soap&) -> int {
            count = static_cast<short>(rsp.AudioSources.size());
            KEP_LOGLINE_DEBUG("Onvif soap get audio sources,Device[%s] operate success,sizeAudioSources[%d].", m_szIP,
                              count);
            return 0;
        },
        [&](struct soap&, int code) -> int {
            count = 0;
            return code;
        });
}

int COnvifSoap::GetAudioSourceBindWithVideoSource(std::string videoSource, std::string& audioSource) {
    if (GetToken(videoSource, STREAM_TYPE_REAL_MAIN, AUDIO_SOURCE_TOKEN, audioSource) != 0) {
        KEP_LOGLINE_ERROR(KEP_FAIL, "Onvif soap get audio source bind with video source.",
                          "Device[%s] get token failed.", m_szIP);
        return KEP_FAIL;
    }
    return 0;
}
