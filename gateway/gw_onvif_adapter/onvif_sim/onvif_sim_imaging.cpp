// Imaging settings and options of a video source, kept as values "img.<f>"
// (absent or empty: the part is not given): backlight_mode (OFF/ON),
// backlight_level, brightness, saturation, contrast, exposure_mode
// (AUTO/MANUAL), exposure_priority (LowNoise/FrameRate), window ("left top
// right bottom"), exposure_time, gain, iris, min_iris, max_iris, focus_mode,
// focus_speed, near, far, ircut (ON/OFF/AUTO), sharpness, wdr_mode,
// wdr_level, wb_mode, cr, cb, stab_mode (OFF/ON/AUTO/Extended), stab_level;
// "img.none" answers without settings. A write replaces them all and sets
// "img.persist". Options "imgopt.<brightness|saturation|contrast|sharpness|
// iris>" ("min max"); "imgopt.none" answers without options.
#include "onvif_sim_server.h"
#include "soapH.h"

#include <sstream>
#include <vector>

namespace {

const OnvifSimServer& Sim(struct soap* soap) { return *static_cast<const OnvifSimServer*>(soap->user); }

std::string V(struct soap* soap, const char* f) { return Sim(soap).Value(std::string("img.") + f); }

float* F(struct soap* soap, const char* f) {
    std::string text = V(soap, f);
    if (text.empty()) {
        return nullptr;
    }
    float* p = static_cast<float*>(soap_malloc(soap, sizeof(float)));
    *p = static_cast<float>(atof(text.c_str()));
    return p;
}

void Put(struct soap* soap, const char* f, const std::string& value) {
    Sim(soap).SetValue(std::string("img.") + f, value);
}

void PutF(struct soap* soap, const char* f, const float* v) {
    Put(soap, f, v == nullptr ? std::string() : std::to_string(*v));
}

tt__FloatRange* Range(struct soap* soap, const char* f) {
    std::string text = Sim(soap).Value(std::string("imgopt.") + f);
    if (text.empty()) {
        return nullptr;
    }
    std::istringstream in(text);
    auto* r = soap_new_tt__FloatRange(soap);
    in >> r->Min >> r->Max;
    return r;
}

int NoSource(struct soap* soap, const std::string& token) {
    for (const auto& vs : Sim(soap).Config().videoSources) {
        if (vs == token) {
            return SOAP_OK;
        }
    }
    return soap_sender_fault_subcode(soap, "ter:NoSource", "The requested VideoSource does not exist", nullptr);
}

}  // namespace

int __timg__GetImagingSettings(struct soap* soap, _timg__GetImagingSettings* in,
                               _timg__GetImagingSettingsResponse& out) {
    int rc = Sim(soap).Enter(soap, "GetImagingSettings");
    if (rc != SOAP_OK || (rc = NoSource(soap, in->VideoSourceToken)) != SOAP_OK) {
        return rc;
    }
    if (V(soap, "none") == "true") {
        return SOAP_OK;
    }
    auto* s = soap_new_tt__ImagingSettings20(soap);
    if (!V(soap, "backlight_mode").empty()) {
        s->BacklightCompensation = soap_new_tt__BacklightCompensation20(soap);
        s->BacklightCompensation->Mode =
            V(soap, "backlight_mode") == "ON" ? tt__BacklightCompensationMode__ON : tt__BacklightCompensationMode__OFF;
        s->BacklightCompensation->Level = F(soap, "backlight_level");
    }
    s->Brightness = F(soap, "brightness");
    s->ColorSaturation = F(soap, "saturation");
    s->Contrast = F(soap, "contrast");
    if (!V(soap, "exposure_mode").empty()) {
        auto* e = soap_new_tt__Exposure20(soap);
        e->Mode = V(soap, "exposure_mode") == "MANUAL" ? tt__ExposureMode__MANUAL : tt__ExposureMode__AUTO;
        if (!V(soap, "exposure_priority").empty()) {
            e->Priority = static_cast<tt__ExposurePriority*>(soap_malloc(soap, sizeof(tt__ExposurePriority)));
            *e->Priority = V(soap, "exposure_priority") == "LowNoise" ? tt__ExposurePriority__LowNoise
                                                                      : tt__ExposurePriority__FrameRate;
        }
        std::string window = V(soap, "window");
        if (!window.empty()) {
            std::istringstream w(window);
            float l = 0, t = 0, r = 0, b = 0;
            w >> l >> t >> r >> b;
            e->Window = soap_new_tt__Rectangle(soap);
            for (auto pair : {std::make_pair(&e->Window->left, l), std::make_pair(&e->Window->top, t),
                              std::make_pair(&e->Window->right, r), std::make_pair(&e->Window->bottom, b)}) {
                *pair.first = static_cast<float*>(soap_malloc(soap, sizeof(float)));
                **pair.first = pair.second;
            }
        }
        e->ExposureTime = F(soap, "exposure_time");
        e->Gain = F(soap, "gain");
        e->Iris = F(soap, "iris");
        e->MinIris = F(soap, "min_iris");
        e->MaxIris = F(soap, "max_iris");
        s->Exposure = e;
    }
    if (!V(soap, "focus_mode").empty()) {
        s->Focus = soap_new_tt__FocusConfiguration20(soap);
        s->Focus->AutoFocusMode =
            V(soap, "focus_mode") == "MANUAL" ? tt__AutoFocusMode__MANUAL : tt__AutoFocusMode__AUTO;
        s->Focus->DefaultSpeed = F(soap, "focus_speed");
        s->Focus->NearLimit = F(soap, "near");
        s->Focus->FarLimit = F(soap, "far");
    }
    if (!V(soap, "ircut").empty()) {
        s->IrCutFilter = static_cast<tt__IrCutFilterMode*>(soap_malloc(soap, sizeof(tt__IrCutFilterMode)));
        std::string m = V(soap, "ircut");
        *s->IrCutFilter = m == "ON"    ? tt__IrCutFilterMode__ON
                          : m == "OFF" ? tt__IrCutFilterMode__OFF
                                       : tt__IrCutFilterMode__AUTO;
    }
    s->Sharpness = F(soap, "sharpness");
    if (!V(soap, "wdr_mode").empty()) {
        s->WideDynamicRange = soap_new_tt__WideDynamicRange20(soap);
        s->WideDynamicRange->Mode = V(soap, "wdr_mode") == "ON" ? tt__WideDynamicMode__ON : tt__WideDynamicMode__OFF;
        s->WideDynamicRange->Level = F(soap, "wdr_level");
    }
    if (!V(soap, "wb_mode").empty()) {
        s->WhiteBalance = soap_new_tt__WhiteBalance20(soap);
        s->WhiteBalance->Mode =
            V(soap, "wb_mode") == "MANUAL" ? tt__WhiteBalanceMode__MANUAL : tt__WhiteBalanceMode__AUTO;
        s->WhiteBalance->CrGain = F(soap, "cr");
        s->WhiteBalance->CbGain = F(soap, "cb");
    }
    if (!V(soap, "stab_mode").empty()) {
        static const char* const kModes[] = {"OFF", "ON", "AUTO", "Extended"};
        s->Extension = soap_new_tt__ImagingSettingsExtension20(soap);
        s->Extension->ImageStabilization = soap_new_tt__ImageStabilization(soap);
        for (int i = 0; i < 4; ++i) {
            if (V(soap, "stab_mode") == kModes[i]) {
                s->Extension->ImageStabilization->Mode = static_cast<tt__ImageStabilizationMode>(i);
            }
        }
        s->Extension->ImageStabilization->Level = F(soap, "stab_level");
    }
    out.ImagingSettings = s;
    return SOAP_OK;
}

int __timg__SetImagingSettings(struct soap* soap, _timg__SetImagingSettings* in, _timg__SetImagingSettingsResponse&) {
    int rc = Sim(soap).Enter(soap, "SetImagingSettings");
    if (rc != SOAP_OK || (rc = NoSource(soap, in->VideoSourceToken)) != SOAP_OK) {
        return rc;
    }
    const tt__ImagingSettings20* s = in->ImagingSettings;
    if (s == nullptr) {
        return soap_sender_fault(soap, "No settings", nullptr);
    }
    Put(soap, "persist", in->ForcePersistence == nullptr ? "absent" : (*in->ForcePersistence ? "true" : "false"));
    const tt__BacklightCompensation20* b = s->BacklightCompensation;
    Put(soap, "backlight_mode", b == nullptr ? "" : (b->Mode == tt__BacklightCompensationMode__ON ? "ON" : "OFF"));
    PutF(soap, "backlight_level", b == nullptr ? nullptr : b->Level);
    PutF(soap, "brightness", s->Brightness);
    PutF(soap, "saturation", s->ColorSaturation);
    PutF(soap, "contrast", s->Contrast);
    const tt__Exposure20* e = s->Exposure;
    Put(soap, "exposure_mode", e == nullptr ? "" : (e->Mode == tt__ExposureMode__MANUAL ? "MANUAL" : "AUTO"));
    Put(soap, "exposure_priority",
        e == nullptr || e->Priority == nullptr           ? ""
        : *e->Priority == tt__ExposurePriority__LowNoise ? "LowNoise"
                                                         : "FrameRate");
    std::string window;
    if (e != nullptr && e->Window != nullptr && e->Window->left && e->Window->top && e->Window->right &&
        e->Window->bottom) {
        window = std::to_string(static_cast<int>(*e->Window->left)) + " " +
                 std::to_string(static_cast<int>(*e->Window->top)) + " " +
                 std::to_string(static_cast<int>(*e->Window->right)) + " " +
                 std::to_string(static_cast<int>(*e->Window->bottom));
    }
    Put(soap, "window", window);
    PutF(soap, "exposure_time", e == nullptr ? nullptr : e->ExposureTime);
    PutF(soap, "gain", e == nullptr ? nullptr : e->Gain);
    PutF(soap, "iris", e == nullptr ? nullptr : e->Iris);
    PutF(soap, "min_iris", e == nullptr ? nullptr : e->MinIris);
    PutF(soap, "max_iris", e == nullptr ? nullptr : e->MaxIris);
    const tt__FocusConfiguration20* f = s->Focus;
    Put(soap, "focus_mode", f == nullptr ? "" : (f->AutoFocusMode == tt__AutoFocusMode__MANUAL ? "MANUAL" : "AUTO"));
    PutF(soap, "focus_speed", f == nullptr ? nullptr : f->DefaultSpeed);
    PutF(soap, "near", f == nullptr ? nullptr : f->NearLimit);
    PutF(soap, "far", f == nullptr ? nullptr : f->FarLimit);
    Put(soap, "ircut",
        s->IrCutFilter == nullptr                     ? ""
        : *s->IrCutFilter == tt__IrCutFilterMode__ON  ? "ON"
        : *s->IrCutFilter == tt__IrCutFilterMode__OFF ? "OFF"
                                                      : "AUTO");
    PutF(soap, "sharpness", s->Sharpness);
    const tt__WideDynamicRange20* w = s->WideDynamicRange;
    Put(soap, "wdr_mode", w == nullptr ? "" : (w->Mode == tt__WideDynamicMode__ON ? "ON" : "OFF"));
    PutF(soap, "wdr_level", w == nullptr ? nullptr : w->Level);
    const tt__WhiteBalance20* wb = s->WhiteBalance;
    Put(soap, "wb_mode", wb == nullptr ? "" : (wb->Mode == tt__WhiteBalanceMode__MANUAL ? "MANUAL" : "AUTO"));
    PutF(soap, "cr", wb == nullptr ? nullptr : wb->CrGain);
    PutF(soap, "cb", wb == nullptr ? nullptr : wb->CbGain);
    const tt__ImageStabilization* st = s->Extension == nullptr ? nullptr : s->Extension->ImageStabilization;
    static const char* const kModes[] = {"OFF", "ON", "AUTO", "Extended"};
    Put(soap, "stab_mode", st == nullptr ? "" : kModes[static_cast<int>(st->Mode) & 3]);
    PutF(soap, "stab_level", st == nullptr ? nullptr : st->Level);
    return SOAP_OK;
}

int __timg__GetOptions(struct soap* soap, _timg__GetOptions* in, _timg__GetOptionsResponse& out) {
    int rc = Sim(soap).Enter(soap, "GetOptions");
    if (rc != SOAP_OK || (rc = NoSource(soap, in->VideoSourceToken)) != SOAP_OK) {
        return rc;
    }
    if (Sim(soap).Value("imgopt.none") == "true") {
        return SOAP_OK;
    }
    auto* o = soap_new_tt__ImagingOptions20(soap);
    o->Brightness = Range(soap, "brightness");
    o->ColorSaturation = Range(soap, "saturation");
    o->Contrast = Range(soap, "contrast");
    o->Sharpness = Range(soap, "sharpness");
    if (Sim(soap).Value("imgopt.no_exposure") != "true") {
        o->Exposure = soap_new_tt__ExposureOptions20(soap);
        o->Exposure->Iris = Range(soap, "iris");
    }
    out.ImagingOptions = o;
    return SOAP_OK;
}
