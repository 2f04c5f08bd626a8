// Multicast streaming of a stream's profile: the multicast part of its
// encoder and metadata configurations, and the start and stop.
#include "KepErrorCode.h"
#include "KepLogLine.h"
#include "soapH.h"
#include "vuz_onvif_soap.h"
#include "vuz_onvif_soap_call.h"

namespace {

SoapOp McOp(const char* title, SoapReport report, const char* reportTitle) {
    SoapOp op(ONVIF_SERVICE_MEDIA, title);
    op.report = report;
    op.reportTitle = reportTitle;
    return op;
}

}  // namespace

int COnvifSoap::StartMulticastStreaming(const std::string& strVideoSource, STREAM_TYPE_EX enStreamType) {
    std::string token;
    if (GetToken(strVideoSource, enStreamType, PROFILE_TOKEN, token) != 0) {
        KEP_LOGLINE_ERROR(KEP_FAIL, "Onvif soap try to start multicast streaming", "Device[%s] get token failed.",
                          m_szIP);
        return KEP_FAIL;
    }
    SoapOp op = McOp("Onvif soap start multicast streaming.", SoapReport::Link, "OnvifSDK : Start Multicast Streaming");
    op.param = "Token[" + token + "]";
    _trt__StartMulticastStreaming req;
    req.ProfileToken = token;
    _trt__StartMulticastStreamingResponse rsp;
    return Call(
        op,
        [&](struct soap& ctx, const char* ep) { soap_call___trt__StartMulticastStreaming(&ctx, ep, "", &req, rsp); },
        [&](struct soap&) -> int {
            KEP_LOGLINE_INFO("Onvif soap start multicast streaming", "Device[%s] operate success.", m_szIP);
            return 0;
        });
}

int COnvifSoap::StopMulticastStreaming(const std::string& strVideoSource, STREAM_TYPE_EX enStreamType) {
    std::string token;
    if (GetToken(strVideoSource, enStreamType, PROFILE_TOKEN, token) != 0) {
        KEP_LOGLINE_ERROR(KEP_FAIL, "Onvif soap try to stop multicast streaming", "Device[%s] get token failed.",
                          m_szIP);
        return KEP_FAIL;
    }
    SoapOp op = McOp("Onvif soap stop multicast streaming.", SoapReport::Link,
                     "OnvifSDK : Set Audio Multicast Configuration : Stop Multicast Stream");
    op.reportCode = KEP_VUZ_ONVIF_SOAP_OPER_FAIL;
    _trt__StopMulticastStreaming req;
    req.ProfileToken = token;
    _trt__StopMulticastStreamingResponse rsp;
    return Call(
        op, [&](struct soap& ctx, const char* ep) { soap_call___trt__StopMulticastStreaming(&ctx, ep, "", &req, rsp); },
        [&](struct soap&) -> int {
            KEP_LOGLINE_INFO("Onvif soap stop multicast streaming.", "Device[%s] operate success.", m_szIP);
            return 0;
        });
}

int COnvifSoap::SetVideoEncoderMulticastConfiguration(const std::string& strVideoSource,
                                                      tt__MulticastConfiguration* pMulticast, bool ForcePersistence,
                                                      STREAM_TYPE_EX enStreamType) {
    const char* title = "Onvif soap try to set video encoder multicast configuration.";
    if (pMulticast == nullptr) {
        KEP_LOGLINE_ERROR(KEP_FAIL, title, "Video Encoder Multicast Configuration is null.");
        return KEP_FAIL;
    }
    std::string token;
    int r = GetToken(strVideoSource, enStreamType, VIDEO_ENCODE_CONFIG_TOKEN, token);
    if (r != 0) {
        KEP_LOGLINE_ERROR(KEP_FAIL, "Onvif soap try to get/set video multicast configuration.",
                          "Failed to get Video Encoder Multicast Configuration Token.");
        return r;
    }
    _trt__GetVideoEncoderConfiguration req;
    req.ConfigurationToken = token;
    _trt__GetVideoEncoderConfigurationResponse rsp;
    return Call(
        McOp(title, SoapReport::Link, "OnvifSDK : Set Video Multicast Configuration : Get Encoder Configuration"),
        [&](struct soap& ctx, const char* ep) {
            soap_call___trt__GetVideoEncoderConfiguration(&ctx, ep, "", &req, rsp);
        },
        [&](struct soap&) -> int {
            if (rsp.Configuration == nullptr) {
                return KEP_FAIL;
            }
            tt__MulticastConfiguration* own = rsp.Configuration->Multicast;
            rsp.Configuration->Multicast = pMulticast;
            _trt__SetVideoEncoderConfiguration set;
            set.Configuration = rsp.Configuration;
            set.ForcePersistence = ForcePersistence;
            _trt__SetVideoEncoderConfigurationResponse done;
            int w = Call(
                McOp(title, SoapReport::Link,
                     "OnvifSDK : Set Video Multicast Configuration : Set Encoder Configuration"),
                [&](struct soap& c, const char* ep) {
                    soap_call___trt__SetVideoEncoderConfiguration(&c, ep, "", &set, done);
                },
                [&](struct soap&) -> int {
                    KEP_LOGLINE_INFO("Onvif soap set video encoder multicast configuration .",
                                     "Device[%s] operate success.", m_szIP);
                    return 0;
                });
            // The caller's record goes back to the caller.
            rsp.Configuration->Multicast = own;
            return w;
        });
}

int COnvifSoap::SetAudioEncoderMulticastConfiguration(const std::string& strVideoSource,
                                                      tt__MulticastConfiguration* pMulticast, bool ForcePersistence,
                                                      STREAM_TYPE_EX enStreamType) {
    const char* title = "Onvif soap try to set audio encoder multicast configuration.";
    if (pMulticast == nullptr) {
        KEP_LOGLINE_ERROR(KEP_FAIL, title, "Audio Encoder Multicast Configuration is null.");
        return KEP_FAIL;
    }
    std::string token;
    int r = GetToken(strVideoSource, enStreamType, AUDIO_ENCODE_CONFIG_TOKEN, token);
    if (r != 0) {
        KEP_LOGLINE_ERROR(KEP_FAIL, "Onvif soap try to get/set audio multicast configuration.",
                          "Failed to get Audio Encoder Multicast Configuration Token.");
        return r;
    }
    _trt__GetAudioEncoderConfiguration req;
    req.ConfigurationToken = token;
    _trt__GetAudioEncoderConfigurationResponse rsp;
    return Call(
        McOp(title, SoapReport::Device, "OnvifSDK : Set Audio Multicast Configuration : Get Encoder Configuration"),
        [&](struct soap& ctx, const char* ep) {
            soap_call___trt__GetAudioEncoderConfiguration(&ctx, ep, "", &req, rsp);
        },
        [&](struct soap&) -> int {
            if (rsp.Configuration == nullptr) {
                return KEP_FAIL;
            }
            tt__MulticastConfiguration* own = rsp.Configuration->Multicast;
            rsp.Configuration->Multicast = pMulticast;
            _trt__SetAudioEncoderConfiguration set;
            set.Configuration = rsp.Configuration;
            set.ForcePersistence = ForcePersistence;
            _trt__SetAudioEncoderConfigurationResponse done;
            int w = Call(
                McOp(title, SoapReport::Device,
                     "OnvifSDK : Set Audio Multicast Configuration : Set Encoder Configuration"),
                [&](struct soap& c, const char* ep) {
                    soap_call___trt__SetAudioEncoderConfiguration(&c, ep, "", &set, done);
                },
                [&](struct soap&) -> int {
                    KEP_LOGLINE_INFO("Onvif soap set audio encoder multicast configuration.",
                                     "Device[%s] operate success.", m_szIP);
                    return 0;
                });
            rsp.Configuration->Multicast = own;
            return w;
        });
}

int COnvifSoap::SetMetadataMulticastConfiguration(const std::string& strVideoSource,
                                                  tt__MulticastConfiguration* pMulticast, bool ForcePersistence,
                                                  STREAM_TYPE_EX enStreamType) {
    const char* title = "Onvif soap try to set metadata multicast configuration.";
    if (pMulticast == nullptr) {
        KEP_LOGLINE_ERROR(KEP_FAIL, title, "Cfg is null.");
        return KEP_FAIL;
    }
    std::string token;
    int r = GetToken(strVideoSource, enStreamType, META_DATA_CONFIG_TOKEN, token);
    if (r != 0) {
        KEP_LOGLINE_ERROR(KEP_FAIL, title, "Device[%s] failed to get meta data cfg token.", m_szIP);
        return r;
    }
    _trt__GetMetadataConfiguration req;
    req.ConfigurationToken = token;
    _trt__GetMetadataConfigurationResponse rsp;
    return Call(
        McOp(title, SoapReport::None, ""),
        [&](struct soap& ctx, const char* ep) { soap_call___trt__GetMetadataConfiguration(&ctx, ep, "", &req, rsp); },
        [&](struct soap&) -> int {
            if (rsp.Configuration == nullptr) {
                return KEP_FAIL;
            }
            tt__MulticastConfiguration* own = rsp.Configuration->Multicast;
            rsp.Configuration->Multicast = pMulticast;
            _trt__SetMetadataConfiguration set;
            set.Configuration = rsp.Configuration;
            set.ForcePersistence = ForcePersistence;
            _trt__SetMetadataConfigurationResponse done;
            int w = Call(
                McOp(title, SoapReport::None, ""),
                [&](struct soap& c, const char* ep) {
                    soap_call___trt__SetMetadataConfiguration(&c, ep, "", &set, done);
                },
                [&](struct soap&) -> int {
                    KEP_LOGLINE_INFO("Onvif soap set metadata multicast configuration.", "Device[%s] operate success.",
                                     m_szIP);
                    return 0;
                });
            rsp.Configuration->Multicast = own;
            return w;
        });
}
