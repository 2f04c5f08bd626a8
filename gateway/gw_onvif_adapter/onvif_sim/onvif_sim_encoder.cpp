// Video encoder configurations and their options (media and media2).
#include "onvif_sim_encoder.h"

#include "onvif_sim_server.h"
#include "soapH.h"

#include <sstream>
#include <vector>

namespace {

const OnvifSimServer& Sim(struct soap* soap) { return *static_cast<const OnvifSimServer*>(soap->user); }

std::string Key(const std::string& token, const char* field) { return "enc." + token + "." + field; }

// The encoding the configuration has now; empty for an unknown token.
std::string EncodingNow(struct soap* soap, const std::string& token) {
    for (const auto& e : Sim(soap).VideoEncoders()) {
        if (e.first == token) {
            return Sim(soap).Value(Key(token, "encoding"), e.second);
        }
    }
    return std::string();
}

tt__VideoEncoding EncodingOf(const std::string& text) {
    if (text == "JPEG") {
        return tt__VideoEncoding__JPEG;
    }
    if (text == "MPEG4") {
        return tt__VideoEncoding__MPEG4;
    }
    if (text == "H265") {
        return tt__VideoEncoding__H265;
    }
    return tt__VideoEncoding__H264;
}

const char* EncodingText(tt__VideoEncoding e) {
    switch (e) {
        case tt__VideoEncoding__JPEG:
            return "JPEG";
        case tt__VideoEncoding__MPEG4:
            return "MPEG4";
        case tt__VideoEncoding__H265:
            return "H265";
        default:
            return "H264";
    }
}

tt__H264Profile H264ProfileOf(const std::string& text) {
    if (text == "Baseline") {
        return tt__H264Profile__Baseline;
    }
    if (text == "Extended") {
        return tt__H264Profile__Extended;
    }
    if (text == "High") {
        return tt__H264Profile__High;
    }
    return tt__H264Profile__Main;
}

const char* H264ProfileText(tt__H264Profile p) {
    static const char* const kNames[] = {"Baseline", "Main", "Extended", "High"};
    return kNames[static_cast<int>(p) & 3];
}

std::vector<std::string> Words(const std::string& text) {
    std::istringstream in(text);
    std::vector<std::string> out;
    std::string w;
    while (in >> w) {
        out.push_back(w);
    }
    return out;
}

// An option of the token ("opt.<token>.<field>"), else of every token.
std::string Opt(struct soap* soap, const std::string& token, const char* field, const char* def) {
    std::string own = Sim(soap).Value("opt." + token + "." + field);
    return own.empty() ? Sim(soap).Value(std::string("opt.") + field, def) : own;
}

tt__IntRange* Range(struct soap* soap, const std::string& text) {
    std::vector<std::string> w = Words(text);
    auto* r = soap_new_tt__IntRange(soap);
    r->Min = w.empty() ? 0 : atoi(w.front().c_str());
    r->Max = w.empty() ? 0 : atoi(w.back().c_str());
    return r;
}

std::vector<tt__VideoResolution*> Resolutions(struct soap* soap, const std::string& token) {
    std::vector<tt__VideoResolution*> out;
    for (const auto& w : Words(Opt(soap, token, "resolutions", "1920*1080 1280*720"))) {
        auto* r = soap_new_tt__VideoResolution(soap);
        r->Width = atoi(w.c_str());
        size_t star = w.find('*');
        r->Height = star == std::string::npos ? 0 : atoi(w.c_str() + star + 1);
        out.push_back(r);
    }
    return out;
}

bool Offers(struct soap* soap, const std::string& token, const char* codec) {
    for (const auto& w : Words(Opt(soap, token, "codecs", "H264 JPEG"))) {
        if (w == codec) {
            return true;
        }
    }
    return false;
}

int NoConfig(struct soap* soap) {
    return soap_sender_fault_subcode(soap, "ter:NoConfig", "The requested configuration does not exist", nullptr);
}

tt__VideoEncoder2Configuration* SimVideoEncoder2(struct soap* soap, const std::string& token,
                                                 const std::string& encoding) {
    const OnvifSimServer& sim = Sim(soap);
    auto* vec = soap_new_tt__VideoEncoder2Configuration(soap);
    vec->token = token;
    vec->Name = token;
    vec->UseCount = 1;
    vec->Encoding = sim.Value(Key(token, "encoding2"), encoding);
    vec->Resolution = soap_new_tt__VideoResolution(soap);
    vec->Resolution->Width = sim.IntValue(Key(token, "width"), 1920);
    vec->Resolution->Height = sim.IntValue(Key(token, "height"), 1080);
    vec->Quality = static_cast<float>(sim.NumberValue(Key(token, "quality"), 5));
    if (sim.Value(Key(token, "no_rate_control")) != "true") {
        vec->RateControl = soap_new_tt__VideoRateControl2(soap);
        vec->RateControl->FrameRateLimit = static_cast<float>(sim.NumberValue(Key(token, "fps"), 25));
        vec->RateControl->BitrateLimit = sim.IntValue(Key(token, "bitrate"), 4096);
        std::string cbr = sim.Value(Key(token, "cbr"));
        if (!cbr.empty()) {
            vec->RateControl->ConstantBitRate = soap_new_bool(soap);
            *vec->RateControl->ConstantBitRate = cbr == "true";
        }
    }
    if (sim.Value(Key(token, "no_gov")) != "true") {
        vec->GovLength = soap_new_int(soap);
        *vec->GovLength = sim.IntValue(Key(token, "gov"), 50);
    }
    std::string profile = sim.Value(Key(token, "profile"), encoding == "H265" ? "Main" : "Main");
    if (profile != "none") {
        vec->Profile = soap_new_std__string(soap);
        *vec->Profile = profile;
    }
    return vec;
}

}  // namespace

tt__VideoEncoderConfiguration* SimVideoEncoder(struct soap* soap, const std::string& token,
                                               const std::string& encoding) {
    const OnvifSimServer& sim = Sim(soap);
    auto* vec = soap_new_tt__VideoEncoderConfiguration(soap);
    vec->token = token;
    vec->Name = token;
    vec->UseCount = 1;
    vec->Encoding = EncodingOf(sim.Value(Key(token, "encoding"), encoding));
    vec->Resolution = soap_new_tt__VideoResolution(soap);
    vec->Resolution->Width = sim.IntValue(Key(token, "width"), 1920);
    vec->Resolution->Height = sim.IntValue(Key(token, "height"), 1080);
    vec->Quality = static_cast<float>(sim.NumberValue(Key(token, "quality"), 5));
    if (sim.Value(Key(token, "no_rate_control")) != "true") {
        vec->RateControl = soap_new_tt__VideoRateControl(soap);
        vec->RateControl->FrameRateLimit = sim.IntValue(Key(token, "fps"), 25);
        vec->RateControl->EncodingInterval = sim.IntValue(Key(token, "interval"), 1);
        vec->RateControl->BitrateLimit = sim.IntValue(Key(token, "bitrate"), 4096);
    }
    if (vec->Encoding == tt__VideoEncoding__H264 && sim.Value(Key(token, "no_h264")) != "true") {
        vec->H264 = soap_new_tt__H264Configuration(soap);
        vec->H264->GovLength = sim.IntValue(Key(token, "gov"), 50);
        vec->H264->H264Profile = H264ProfileOf(sim.Value(Key(token, "profile"), "Main"));
    }
    if (vec->Encoding == tt__VideoEncoding__MPEG4) {
        vec->MPEG4 = soap_new_tt__Mpeg4Configuration(soap);
        vec->MPEG4->GovLength = sim.IntValue(Key(token, "gov"), 50);
        vec->MPEG4->Mpeg4Profile =
            sim.Value(Key(token, "profile")) == "SP" ? tt__Mpeg4Profile__SP : tt__Mpeg4Profile__ASP;
    }
    vec->SessionTimeout = static_cast<LONG64*>(soap_malloc(soap, sizeof(LONG64)));
    *vec->SessionTimeout = static_cast<LONG64>(sim.NumberValue(Key(token, "session_timeout"), 60000));
    return vec;
}

// ---------------------------------------------------------------- media

int __trt__GetVideoEncoderConfigurations(struct soap* soap, _trt__GetVideoEncoderConfigurations*,
                                         _trt__GetVideoEncoderConfigurationsResponse& out) {
    int rc = Sim(soap).Enter(soap, "GetVideoEncoderConfigurations");
    if (rc != SOAP_OK) {
        return rc;
    }
    for (const auto& e : Sim(soap).VideoEncoders()) {
        out.Configurations.push_back(SimVideoEncoder(soap, e.first, e.second));
    }
    return SOAP_OK;
}

int __trt__GetVideoEncoderConfiguration(struct soap* soap, _trt__GetVideoEncoderConfiguration* in,
                                        _trt__GetVideoEncoderConfigurationResponse& out) {
    int rc = Sim(soap).Enter(soap, "GetVideoEncoderConfiguration");
    if (rc != SOAP_OK) {
        return rc;
    }
    std::string encoding = EncodingNow(soap, in->ConfigurationToken);
    if (encoding.empty()) {
        return NoConfig(soap);
    }
    if (Sim(soap).Value("enc.answer_without_configuration") != "true") {
        out.Configuration = SimVideoEncoder(soap, in->ConfigurationToken, encoding);
    }
    return SOAP_OK;
}

// Records the written configuration; "enc.<token>.writes" counts the writes.
int __trt__SetVideoEncoderConfiguration(struct soap* soap, _trt__SetVideoEncoderConfiguration* in,
                                        _trt__SetVideoEncoderConfigurationResponse&) {
    int rc = Sim(soap).Enter(soap, "SetVideoEncoderConfiguration");
    if (rc != SOAP_OK) {
        return rc;
    }
    const OnvifSimServer& sim = Sim(soap);
    const tt__VideoEncoderConfiguration* c = in->Configuration;
    if (c == nullptr || EncodingNow(soap, c->token).empty()) {
        return NoConfig(soap);
    }
    const std::string& t = c->token;
    sim.SetValue(Key(t, "encoding"), EncodingText(c->Encoding));
    sim.SetValue(Key(t, "quality"), std::to_string(c->Quality));
    if (c->Resolution != nullptr) {
        sim.SetValue(Key(t, "width"), std::to_string(c->Resolution->Width));
        sim.SetValue(Key(t, "height"), std::to_string(c->Resolution->Height));
    }
    if (c->RateControl != nullptr) {
        sim.SetValue(Key(t, "fps"), std::to_string(c->RateControl->FrameRateLimit));
        sim.SetValue(Key(t, "interval"), std::to_string(c->RateControl->EncodingInterval));
        sim.SetValue(Key(t, "bitrate"), std::to_string(c->RateControl->BitrateLimit));
    }
    if (c->H264 != nullptr) {
        sim.SetValue(Key(t, "gov"), std::to_string(c->H264->GovLength));
        sim.SetValue(Key(t, "profile"), H264ProfileText(c->H264->H264Profile));
    }
    if (c->SessionTimeout != nullptr) {
        sim.SetValue(Key(t, "session_timeout"), std::to_string(*c->SessionTimeout));
    }
    sim.SetValue(Key(t, "persist"), in->ForcePersistence ? "true" : "false");
    if (c->Multicast != nullptr && c->Multicast->Address != nullptr && c->Multicast->Address->IPv4Address != nullptr) {
        sim.SetValue("mc." + t, *c->Multicast->Address->IPv4Address + ":" + std::to_string(c->Multicast->Port) + ":" +
                                    std::to_string(c->Multicast->TTL) + ":" + (c->Multicast->AutoStart ? "1" : "0"));
    }
    sim.SetValue(Key(t, "writes"), std::to_string(sim.IntValue(Key(t, "writes"), 0) + 1));
    return SOAP_OK;
}

int __trt__GetVideoEncoderConfigurationOptions(struct soap* soap, _trt__GetVideoEncoderConfigurationOptions* in,
                                               _trt__GetVideoEncoderConfigurationOptionsResponse& out) {
    int rc = Sim(soap).Enter(soap, "GetVideoEncoderConfigurationOptions");
    if (rc != SOAP_OK) {
        return rc;
    }
    std::string token = in->ConfigurationToken == nullptr ? std::string() : *in->ConfigurationToken;
    if (Opt(soap, token, "none", "") == "true") {
        return SOAP_OK;
    }
    auto* o = soap_new_tt__VideoEncoderConfigurationOptions(soap);
    o->QualityRange = Range(soap, Opt(soap, token, "quality", "1 10"));
    o->Extension = soap_new_tt__VideoEncoderOptionsExtension(soap);
    if (Offers(soap, token, "H264")) {
        o->H264 = soap_new_tt__H264Options(soap);
        o->H264->ResolutionsAvailable = Resolutions(soap, token);
        o->H264->GovLengthRange = Range(soap, Opt(soap, token, "gov", "1 100"));
        o->H264->FrameRateRange = Range(soap, Opt(soap, token, "frame_rate", "1 30"));
        o->H264->EncodingIntervalRange = Range(soap, Opt(soap, token, "interval", "1 1"));
        for (const auto& w : Words(Opt(soap, token, "h264_profiles", "Baseline Main High"))) {
            o->H264->H264ProfilesSupported.push_back(H264ProfileOf(w));
        }
        o->Extension->H264 = soap_new_tt__H264Options2(soap);
        o->Extension->H264->BitrateRange = Range(soap, Opt(soap, token, "bitrate", "64 8192"));
    }
    if (Offers(soap, token, "JPEG")) {
        o->JPEG = soap_new_tt__JpegOptions(soap);
        o->JPEG->ResolutionsAvailable = Resolutions(soap, token);
        o->JPEG->FrameRateRange = Range(soap, Opt(soap, token, "jpeg_frame_rate", "1 15"));
        o->JPEG->EncodingIntervalRange = Range(soap, Opt(soap, token, "interval", "1 1"));
        o->Extension->JPEG = soap_new_tt__JpegOptions2(soap);
        o->Extension->JPEG->BitrateRange = Range(soap, Opt(soap, token, "jpeg_bitrate", "64 4096"));
    }
    if (Offers(soap, token, "MPEG4")) {
        o->MPEG4 = soap_new_tt__Mpeg4Options(soap);
        o->MPEG4->ResolutionsAvailable = Resolutions(soap, token);
        o->MPEG4->GovLengthRange = Range(soap, Opt(soap, token, "gov", "1 100"));
        o->MPEG4->FrameRateRange = Range(soap, Opt(soap, token, "frame_rate", "1 30"));
        o->MPEG4->EncodingIntervalRange = Range(soap, Opt(soap, token, "interval", "1 1"));
        o->MPEG4->Mpeg4ProfilesSupported.push_back(tt__Mpeg4Profile__SP);
        o->Extension->MPEG4 = soap_new_tt__Mpeg4Options2(soap);
        o->Extension->MPEG4->BitrateRange = Range(soap, Opt(soap, token, "bitrate", "64 8192"));
    }
    out.Options = o;
    return SOAP_OK;
}

// ---------------------------------------------------------------- media2

int __tr2__GetVideoEncoderConfigurations(struct soap* soap, tr2__GetConfiguration* in,
                                         _tr2__GetVideoEncoderConfigurationsResponse& out) {
    int rc = Sim(soap).Enter(soap, "GetVideoEncoderConfigurations2");
    if (rc != SOAP_OK) {
        return rc;
    }
    bool found = false;
    for (const auto& e : Sim(soap).VideoEncoders()) {
        if (in != nullptr && in->ConfigurationToken != nullptr && *in->ConfigurationToken != e.first) {
            continue;
        }
        found = true;
        out.Configurations.push_back(SimVideoEncoder2(soap, e.first, EncodingNow(soap, e.first)));
    }
    if (!found && in != nullptr && in->ConfigurationToken != nullptr) {
        return NoConfig(soap);
    }
    return SOAP_OK;
}

int __tr2__SetVideoEncoderConfiguration(struct soap* soap, _tr2__SetVideoEncoderConfiguration* in,
                                        tr2__SetConfigurationResponse&) {
    int rc = Sim(soap).Enter(soap, "SetVideoEncoderConfiguration2");
    if (rc != SOAP_OK) {
        return rc;
    }
    const OnvifSimServer& sim = Sim(soap);
    const tt__VideoEncoder2Configuration* c = in->Configuration;
    if (c == nullptr || EncodingNow(soap, c->token).empty()) {
        return NoConfig(soap);
    }
    const std::string& t = c->token;
    sim.SetValue(Key(t, "encoding2"), c->Encoding);
    sim.SetValue(Key(t, "encoding"), c->Encoding == "JPEG" || c->Encoding == "H265" ? c->Encoding : "H264");
    sim.SetValue(Key(t, "quality"), std::to_string(c->Quality));
    if (c->Resolution != nullptr) {
        sim.SetValue(Key(t, "width"), std::to_string(c->Resolution->Width));
        sim.SetValue(Key(t, "height"), std::to_string(c->Resolution->Height));
    }
    if (c->RateControl != nullptr) {
        sim.SetValue(Key(t, "fps"), std::to_string(c->RateControl->FrameRateLimit));
        sim.SetValue(Key(t, "bitrate"), std::to_string(c->RateControl->BitrateLimit));
    }
    if (c->GovLength != nullptr) {
        sim.SetValue(Key(t, "gov"), std::to_string(*c->GovLength));
    }
    if (c->Profile != nullptr) {
        sim.SetValue(Key(t, "profile"), *c->Profile);
    }
    sim.SetValue(Key(t, "writes"), std::to_string(sim.IntValue(Key(t, "writes"), 0) + 1));
    return SOAP_OK;
}

int __tr2__GetVideoEncoderConfigurationOptions(struct soap* soap, tr2__GetConfiguration* in,
                                               _tr2__GetVideoEncoderConfigurationOptionsResponse& out) {
    int rc = Sim(soap).Enter(soap, "GetVideoEncoderConfigurationOptions2");
    if (rc != SOAP_OK) {
        return rc;
    }
    std::string token = in == nullptr || in->ConfigurationToken == nullptr ? std::string() : *in->ConfigurationToken;
    if (Opt(soap, token, "none", "") == "true") {
        return SOAP_OK;
    }
    for (const char* codec : {"H264", "JPEG", "H265"}) {
        if (!Offers(soap, token, codec)) {
            continue;
        }
        bool jpeg = std::string(codec) == "JPEG";
        auto* o = soap_new_tt__VideoEncoder2ConfigurationOptions(soap);
        o->Encoding = soap_new_std__string(soap);
        *o->Encoding = codec;
        std::vector<std::string> q = Words(Opt(soap, token, "quality", "1 10"));
        o->QualityRange = soap_new_tt__FloatRange(soap);
        o->QualityRange->Min = q.empty() ? 0 : static_cast<float>(atof(q.front().c_str()));
        o->QualityRange->Max = q.empty() ? 0 : static_cast<float>(atof(q.back().c_str()));
        o->ResolutionsAvailable = Resolutions(soap, token);
        o->BitrateRange =
            Range(soap, Opt(soap, token, jpeg ? "jpeg_bitrate" : "bitrate", jpeg ? "64 4096" : "64 8192"));
        o->FrameRatesSupported = soap_new_std__string(soap);
        *o->FrameRatesSupported =
            Opt(soap, token, jpeg ? "jpeg_frame_rates" : "frame_rates", jpeg ? "15 10 5 1" : "30 25 15 5 1");
        if (!jpeg) {
            o->GovLengthRange = soap_new_std__string(soap);
            *o->GovLengthRange = Opt(soap, token, "gov", "1 100");
            o->ProfilesSupported = soap_new_std__string(soap);
            *o->ProfilesSupported = Opt(soap, token, std::string(codec) == "H265" ? "h265_profiles" : "h264_profiles",
                                        std::string(codec) == "H265" ? "Main Main10" : "Baseline Main High");
        }
        out.Options.push_back(o);
    }
    return SOAP_OK;
}
