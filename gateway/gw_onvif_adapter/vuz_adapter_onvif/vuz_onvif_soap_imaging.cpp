// Imaging settings of a video source: the basic values and ranges, and the
// extended groups read and written through the imaging service.
#include <cstring>

#include "KepBaseUtil.h"
#include "KepErrorCode.h"
#include "KepLogLine.h"
#include "soapH.h"
#include "vuz_onvif_soap.h"
#include "vuz_onvif_soap_call.h"

namespace {

const char* const kExtTitle = "Onvif  get imag ext param.";

uint32_t ToU32(float v) { return v <= 0 ? 0u : static_cast<uint32_t>(v); }

void SetText(char (&field)[17], const char* text) {
    memset(field, 0, sizeof(field));
    KEP_SNPRINTF(field, sizeof(field), sizeof(field) - 1, "%s", text);
}

bool Is(const char (&field)[17], const char* text) { return strncmp(field, text, sizeof(field)) == 0; }

float* NewFloat(struct soap* ctx, float v) {
    float* p = static_cast<float*>(soap_malloc(ctx, sizeof(float)));
    if (p != nullptr) {
        *p = v;
    }
    return p;
}

// The record is packed: its fields are written by value, never bound to references.
#define READ_RANGE(range, lo, hi, exists)              \
    do {                                               \
        if ((range) != nullptr) {                      \
            (lo) = static_cast<int32_t>((range)->Min); \
            (hi) = static_cast<int32_t>((range)->Max); \
            (exists) = true;                           \
        }                                              \
    } while (0)

SoapOp ImagingOp(const char* title, const char* reportTitle, const std::string& ip) {
    SoapOp op(ONVIF_SERVICE_IMAGING, title);
    if (reportTitle != nullptr) {
        op.report = SoapReport::Device;
        op.reportTitle = reportTitle;
        op.param = "Device[" + ip + "]";
    }
    return op;
}

// The extended record's flagged groups laid over the settings to send.
void LayOver(struct soap* ctx, tt__ImagingSettings20& s, const _PU_EXTENDED_IMAGE_PARAM_CONFIG& p) {
    if (p.bBacklightInfo) {
        bool hadLevel = s.BacklightCompensation != nullptr && s.BacklightCompensation->Level != nullptr;
        auto* b = soap_new_tt__BacklightCompensation20(ctx);
        b->Mode =
            Is(p.strBacklightMode, "OFF") ? tt__BacklightCompensationMode__OFF : tt__BacklightCompensationMode__ON;
        if (hadLevel) {
            b->Level = NewFloat(ctx, static_cast<float>(p.uiBacklightLevel));
        }
        s.BacklightCompensation = b;
    }
    if (p.bExposureInfo) {
        auto* e = soap_new_tt__Exposure20(ctx);
        e->Mode = Is(p.strExposureMode, "AUTO") ? tt__ExposureMode__AUTO : tt__ExposureMode__MANUAL;
        e->Priority = static_cast<tt__ExposurePriority*>(soap_malloc(ctx, sizeof(tt__ExposurePriority)));
        *e->Priority =
            Is(p.strExposurePriority, "LowNoise") ? tt__ExposurePriority__LowNoise : tt__ExposurePriority__FrameRate;
        e->Window = soap_new_tt__Rectangle(ctx);
        e->Window->left = NewFloat(ctx, static_cast<float>(p.uiX1));
        e->Window->top = NewFloat(ctx, static_cast<float>(p.uiY1));
        e->Window->right = NewFloat(ctx, static_cast<float>(p.uiX2));
        e->Window->bottom = NewFloat(ctx, static_cast<float>(p.uiY2));
        e->ExposureTime = NewFloat(ctx, static_cast<float>(p.uiExposureTime) * 1000.0f);
        e->Gain = NewFloat(ctx, static_cast<float>(p.uiExposureGain));
        e->Iris = NewFloat(ctx, p.fExposureIris);
        s.Exposure = e;
    }
    if (p.bFocusInfo) {
        auto* f = soap_new_tt__FocusConfiguration20(ctx);
        f->AutoFocusMode = Is(p.strFocusMode, "AUTO") ? tt__AutoFocusMode__AUTO : tt__AutoFocusMode__MANUAL;
        f->DefaultSpeed = NewFloat(ctx, static_cast<float>(p.uiFocusSpeed));
        f->NearLimit = NewFloat(ctx, static_cast<float>(p.uiNearLimit) / 1000.0f);
        f->FarLimit = NewFloat(ctx, static_cast<float>(p.uiFarLimit) / 1000.0f);
        s.Focus = f;
    }
    if (p.bIrCutFilter) {
        auto* m = static_cast<tt__IrCutFilterMode*>(soap_malloc(ctx, sizeof(tt__IrCutFilterMode)));
        *m = Is(p.strIrCutFilter, "AUTO") ? tt__IrCutFilterMode__AUTO
             : Is(p.strIrCutFilter, "ON") ? tt__IrCutFilterMode__ON
                                          : tt__IrCutFilterMode__OFF;
        s.IrCutFilter = m;
    }
    if (p.bWideDynamic) {
        auto* w = soap_new_tt__WideDynamicRange20(ctx);
        if (Is(p.strWideDynamicMode, "ON")) {
            w->Mode = tt__WideDynamicMode__ON;
            w->Level = NewFloat(ctx, static_cast<float>(p.uiWideDynamicLevel));
        } else {
            w->Mode = tt__WideDynamicMode__OFF;
        }
        s.WideDynamicRange = w;
    }
    if (p.bSharpness) {
        s.Sharpness = NewFloat(ctx, static_cast<float>(p.uiSharpness));
    }
    if (p.bWhiteBalanceInfo) {
        auto* w = soap_new_tt__WhiteBalance20(ctx);
        w->Mode = Is(p.strWhiteBalanceMode, "AUTO") ? tt__WhiteBalanceMode__AUTO : tt__WhiteBalanceMode__MANUAL;
        w->CrGain = NewFloat(ctx, static_cast<float>(p.uiCrGain));
        w->CbGain = NewFloat(ctx, static_cast<float>(p.uiCbGain));
        s.WhiteBalance = w;
    }
    if (p.bStabilizationInfo) {
        auto* st = soap_new_tt__ImageStabilization(ctx);
        st->Mode = Is(p.strStabilizationMode, "OFF")    ? tt__ImageStabilizationMode__OFF
                   : Is(p.strStabilizationMode, "ON")   ? tt__ImageStabilizationMode__ON
                   : Is(p.strStabilizationMode, "AUTO") ? tt__ImageStabilizationMode__AUTO
                                                        : tt__ImageStabilizationMode__Extended;
        st->Level = NewFloat(ctx, static_cast<float>(p.uiStabilizationLevel));
        s.Extension = soap_new_tt__ImagingSettingsExtension20(ctx);
        s.Extension->ImageStabilization = st;
    }
}

}  // namespace

int COnvifSoap::GetImagingSettings(const std::string& strVideoSource, _PU_IMAGE_PARAM_CONFIG& stImageParam) {
    const char* title = "Onvif soap get imag param.";
    std::string token;
    if (!MainToken(strVideoSource, VIDEO_SOURCE_TOKEN, title, token)) {
        return KEP_FAIL;
    }
    _timg__GetImagingSettings req;
    req.VideoSourceToken = token;
    _timg__GetImagingSettingsResponse rsp;
    return Call(
        ImagingOp(title, "OnvifSDK Get Imaging ", m_szIP),
        [&](struct soap& ctx, const char* ep) { soap_call___timg__GetImagingSettings(&ctx, ep, "", &req, rsp); },
        [&](struct soap&) -> int {
            ParseImagingSettings(rsp, stImageParam);
            KEP_LOGLINE_INFO(title,
                             "Device[%s] parse imaging settings success with brightness[%d], saturation[%d], "
                             "contrast[%d], sharpness[%d].",
                             m_szIP, stImageParam.nVideoBrightness, stImageParam.nVideoSaturation,
                             stImageParam.nVideoContrast, stImageParam.nVideoHue);
            return 0;
        });
}

int COnvifSoap::ParseImagingSettings(const _timg__GetImagingSettingsResponse& answer,
                                     _PU_IMAGE_PARAM_CONFIG& stImageParam) {
    stImageParam.nVideoBrightness = 0;
    stImageParam.nVideoSaturation = 0;
    stImageParam.nVideoContrast = 0;
    stImageParam.nVideoHue = 0;
    const tt__ImagingSettings20* s = answer.ImagingSettings;
    if (s != nullptr) {
        if (s->Brightness != nullptr) {
            stImageParam.nVideoBrightness = static_cast<int32_t>(*s->Brightness);
        }
        if (s->Contrast != nullptr) {
            stImageParam.nVideoContrast = static_cast<int32_t>(*s->Contrast);
        }
        if (s->ColorSaturation != nullptr) {
            stImageParam.nVideoSaturation = static_cast<int32_t>(*s->ColorSaturation);
        }
        // The gateway's hue carries the device's sharpness.
        if (s->Sharpness != nullptr) {
            stImageParam.nVideoHue = static_cast<int32_t>(*s->Sharpness);
        }
    }
    return 0;
}

int COnvifSoap::GetImageParamOptions(const std::string& strVideoSource, _PU_IMAGE_PARAM_CONFIG& stImageParam) {
    const char* title = "Onvif soap get imag param option.";
    DEV_IMG_PARAM_OPTION& a = stImageParam.stPicAbility;
    a.bBrightnessExist = a.bContrastExist = a.bHueExist = a.bSaturationExist = false;
    a.iBrightMin = a.iContrastMin = a.iSaturationMin = a.iColorMin = 0;
    a.iBrightMax = a.iContrastMax = a.iSaturationMax = a.iColorMax = 255;
    std::string token;
    if (!MainToken(strVideoSource, VIDEO_SOURCE_TOKEN, title, token)) {
        return KEP_FAIL;
    }
    _timg__GetOptions req;
    req.VideoSourceToken = token;
    _timg__GetOptionsResponse rsp;
    return Call(
        ImagingOp(title, "OnvifSDK Get Image Param Options ", m_szIP),
        [&](struct soap& ctx, const char* ep) { soap_call___timg__GetOptions(&ctx, ep, "", &req, rsp); },
        [&](struct soap&) -> int {
            const tt__ImagingOptions20* o = rsp.ImagingOptions;
            if (o != nullptr) {
                READ_RANGE(o->Brightness, a.iBrightMin, a.iBrightMax, a.bBrightnessExist);
                READ_RANGE(o->ColorSaturation, a.iSaturationMin, a.iSaturationMax, a.bSaturationExist);
                READ_RANGE(o->Contrast, a.iContrastMin, a.iContrastMax, a.bContrastExist);
                READ_RANGE(o->Sharpness, a.iColorMin, a.iColorMax, a.bHueExist);
            }
            KEP_LOGLINE_INFO(title, "Device[%s] operate success.", m_szIP);
            return 0;
        });
}

int COnvifSoap::SetImagingSettings(const std::string& strVideoSource, tt__ImagingSettings20* ImagingSettings,
                                   bool ForcePersistence) {
    const char* title = "Onvif soap set imaging settings.";
    std::string token;
    if (!MainToken(strVideoSource, VIDEO_SOURCE_TOKEN, title, token)) {
        return KEP_FAIL;
    }
    _timg__SetImagingSettings req;
    req.VideoSourceToken = token;
    req.ImagingSettings = ImagingSettings;
    req.ForcePersistence = &ForcePersistence;
    _timg__SetImagingSettingsResponse rsp;
    int r = Call(
        ImagingOp(title, "OnvifSDK Set Imaging ", m_szIP),
        [&](struct soap& ctx, const char* ep) { soap_call___timg__SetImagingSettings(&ctx, ep, "", &req, rsp); },
        [&](struct soap&) -> int {
            KEP_LOGLINE_INFO(title, "Device[%s] operate success.", m_szIP);
            return 0;
        });
    req.ImagingSettings = nullptr;
    req.ForcePersistence = nullptr;
    return r;
}

int COnvifSoap::GetImagExtParam(const std::string& strVideoSource, _PU_EXTENDED_IMAGE_PARAM_CONFIG& stImageExtParam) {
    const char* title = "Onvif soap get image ext param.";
    std::string token;
    if (!MainToken(strVideoSource, VIDEO_SOURCE_TOKEN, title, token)) {
        return KEP_FAIL;
    }
    _timg__GetImagingSettings req;
    req.VideoSourceToken = token;
    _timg__GetImagingSettingsResponse rsp;
    return Call(
        ImagingOp(title, nullptr, m_szIP),
        [&](struct soap& ctx, const char* ep) { soap_call___timg__GetImagingSettings(&ctx, ep, "", &req, rsp); },
        [&](struct soap&) -> int {
            ParseImagExtParam(rsp, stImageExtParam);
            KEP_LOGLINE_INFO(title, "Onvif soap get image ext param succeed.");
            return 0;
        });
}

int COnvifSoap::ParseImagExtParam(const _timg__GetImagingSettingsResponse& answer, _PU_EXTENDED_IMAGE_PARAM_CONFIG& p) {
    const tt__ImagingSettings20* s = answer.ImagingSettings;
    if (s == nullptr) {
        p.bBacklightInfo = p.bExposureInfo = p.bFocusInfo = p.bIrCutFilter = p.bWideDynamic = p.bSharpness =
            p.bWhiteBalanceInfo = p.bStabilizationInfo = false;
        return 0;
    }
    p.bBacklightInfo = s->BacklightCompensation != nullptr;
    if (p.bBacklightInfo) {
        switch (s->BacklightCompensation->Mode) {
            case tt__BacklightCompensationMode__OFF:
                SetText(p.strBacklightMode, "OFF");
                break;
            case tt__BacklightCompensationMode__ON:
                SetText(p.strBacklightMode, "ON");
                break;
            default:
                KEP_LOGLINE_ERROR(2, kExtTitle, "BacklightCompensation Mode is error");
                break;
        }
        if (s->BacklightCompensation->Level != nullptr) {
            p.uiBacklightLevel = ToU32(*s->BacklightCompensation->Level);
        }
    }
    const tt__Exposure20* e = s->Exposure;
    p.bExposureInfo = e != nullptr;
    if (e != nullptr) {
        SetText(p.strExposureMode, e->Mode == tt__ExposureMode__AUTO ? "AUTO" : "MANUAL");
        if (e->Priority != nullptr) {
            SetText(p.strExposurePriority, *e->Priority == tt__ExposurePriority__LowNoise ? "LowNoise" : "FrameRate");
        }
        if (e->Window != nullptr && e->Window->left != nullptr && e->Window->top != nullptr &&
            e->Window->right != nullptr && e->Window->bottom != nullptr) {
            p.uiX1 = ToU32(*e->Window->left);
            p.uiY1 = ToU32(*e->Window->top);
            p.uiX2 = ToU32(*e->Window->right);
            p.uiY2 = ToU32(*e->Window->bottom);
        }
        if (e->ExposureTime != nullptr) {
            p.uiExposureTime = ToU32(*e->ExposureTime / 1000.0f);
        }
        if (e->Gain != nullptr) {
            p.uiExposureGain = ToU32(*e->Gain);
        }
        if (e->Iris != nullptr) {
            p.fExposureIris = *e->Iris;
        }
        if (e->MaxIris != nullptr && e->MinIris != nullptr) {
            p.fMaxExposureIris = *e->MaxIris;
            p.fMinExposureIris = *e->MinIris;
        }
    }
    const tt__FocusConfiguration20* f = s->Focus;
    p.bFocusInfo = f != nullptr;
    if (f != nullptr) {
        SetText(p.strFocusMode, f->AutoFocusMode == tt__AutoFocusMode__AUTO ? "AUTO" : "MANUAL");
        if (f->DefaultSpeed != nullptr) {
            p.uiFocusSpeed = ToU32(*f->DefaultSpeed);
        }
        if (f->NearLimit != nullptr) {
            p.uiNearLimit = ToU32(*f->NearLimit * 1000.0f);
        }
        if (f->FarLimit != nullptr) {
            float mm = *f->FarLimit * 1000.0f;
            p.uiFarLimit = mm > 9999.0f ? 9999u : ToU32(mm);
        }
    }
    p.bIrCutFilter = s->IrCutFilter != nullptr;
    if (s->IrCutFilter != nullptr) {
        SetText(p.strIrCutFilter, *s->IrCutFilter == tt__IrCutFilterMode__ON    ? "ON"
                                  : *s->IrCutFilter == tt__IrCutFilterMode__OFF ? "OFF"
                                                                                : "AUTO");
    }
    p.bWideDynamic = s->WideDynamicRange != nullptr;
    if (s->WideDynamicRange != nullptr) {
        SetText(p.strWideDynamicMode, s->WideDynamicRange->Mode == tt__WideDynamicMode__ON ? "ON" : "OFF");
        if (s->WideDynamicRange->Level != nullptr) {
            p.uiWideDynamicLevel = ToU32(*s->WideDynamicRange->Level);
        }
    }
    p.bSharpness = s->Sharpness != nullptr;
    if (s->Sharpness != nullptr) {
        p.uiSharpness = ToU32(*s->Sharpness);
    }
    const tt__WhiteBalance20* w = s->WhiteBalance;
    p.bWhiteBalanceInfo = w != nullptr;
    if (w != nullptr) {
        SetText(p.strWhiteBalanceMode, w->Mode == tt__WhiteBalanceMode__AUTO ? "AUTO" : "MANUAL");
        if (w->CrGain != nullptr && w->CbGain != nullptr) {
            p.uiCrGain = ToU32(*w->CrGain);
            p.uiCbGain = ToU32(*w->CbGain);
        }
    }
    const tt__ImageStabilization* st = s->Extension == nullptr ? nullptr : s->Extension->ImageStabilization;
    p.bStabilizationInfo = st != nullptr;
    if (st != nullptr) {
        static const char* const kModes[] = {"OFF", "ON", "AUTO", "EXTENDED"};
        int m = static_cast<int>(st->Mode);
        if (m >= 0 && m < 4) {
            SetText(p.strStabilizationMode, kModes[m]);
        } else {
            KEP_LOGLINE_ERROR(2, kExtTitle, "ImageStabilization Mode is error");
        }
    }
    return 0;
}

int COnvifSoap::SetImagExtParam(const std::string& strVideoSource,
                                const _PU_EXTENDED_IMAGE_PARAM_CONFIG& stImageExtParam) {
    std::string token;
    if (!MainToken(strVideoSource, VIDEO_SOURCE_TOKEN, "Get img ext param.", token)) {
        return KEP_FAIL;
    }
    _timg__GetImagingSettings req;
    req.VideoSourceToken = token;
    _timg__GetImagingSettingsResponse rsp;
    return Call(
        ImagingOp("Get img ext param.", nullptr, m_szIP),
        [&](struct soap& ctx, const char* ep) { soap_call___timg__GetImagingSettings(&ctx, ep, "", &req, rsp); },
        [&](struct soap& ctx) -> int {
            // The device's answer (in the first context) is what goes back.
            tt__ImagingSettings20* settings = rsp.ImagingSettings;
            if (settings == nullptr) {
                settings = soap_new_tt__ImagingSettings20(&ctx);
            }
            LayOver(&ctx, *settings, stImageExtParam);
            _timg__SetImagingSettings set;
            set.VideoSourceToken = token;
            set.ImagingSettings = settings;
            bool persist = true;
            set.ForcePersistence = &persist;
            _timg__SetImagingSettingsResponse done;
            int r = Call(
                ImagingOp("Set img settings.", nullptr, m_szIP),
                [&](struct soap& c, const char* ep) { soap_call___timg__SetImagingSettings(&c, ep, "", &set, done); },
                [&](struct soap&) -> int {
                    KEP_LOGLINE_INFO("Set img settings.", "Set imag ext param succeed.");
                    return 0;
                });
            set.ImagingSettings = nullptr;
            set.ForcePersistence = nullptr;
            return r;
        });
}

int COnvifSoap::GetOptions(const std::string& strVideoSource, _PU_EXTENDED_IMAGE_PARAM_CONFIG& stImageExtParam) {
    const char* title = "Onvif soap get options.";
    std::string token;
    if (!MainToken(strVideoSource, VIDEO_SOURCE_TOKEN, title, token)) {
        return KEP_FAIL;
    }
    _timg__GetOptions req;
    req.VideoSourceToken = token;
    _timg__GetOptionsResponse rsp;
    return Call(
        ImagingOp(title, nullptr, m_szIP),
        [&](struct soap& ctx, const char* ep) { soap_call___timg__GetOptions(&ctx, ep, "", &req, rsp); },
        [&](struct soap&) -> int {
            ParseImagOptions(rsp, stImageExtParam);
            KEP_LOGLINE_INFO(title, "Onvif soap get image options succeed.");
            return 0;
        });
}

int COnvifSoap::ParseImagOptions(const _timg__GetOptionsResponse& answer,
                                 _PU_EXTENDED_IMAGE_PARAM_CONFIG& stImageExtParam) {
    const tt__ImagingOptions20* o = answer.ImagingOptions;
    if (o == nullptr || o->Exposure == nullptr) {
        stImageExtParam.bExposureInfo = false;
        return 0;
    }
    if (o->Exposure->Iris != nullptr) {
        stImageExtParam.fMaxExposureIris = o->Exposure->Iris->Max;
        stImageExtParam.fMinExposureIris = o->Exposure->Iris->Min;
        stImageExtParam.bExposureInfo = true;
    }
    return 0;
}
