// The simulator's answers: one function per operation of onvif_services.h.
#include "onvif_sim_server.h"
#include "onvif_sim_encoder.h"

#include "soapH.h"

#include <ctime>

namespace {

const OnvifSimServer& Sim(struct soap* soap) { return *static_cast<const OnvifSimServer*>(soap->user); }

std::string ServiceUrl(struct soap* soap, const char* service) {
    const SimConfig& cfg = Sim(soap).Config();
    auto it = cfg.services.find(service);
    if (it == cfg.services.end()) {
        return std::string();
    }
    return Sim(soap).BaseUrl() + it->second;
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

tt__AudioEncoding AudioEncodingOf(const std::string& text) {
    if (text == "G726") {
        return tt__AudioEncoding__G726;
    }
    if (text == "AAC") {
        return tt__AudioEncoding__AAC;
    }
    return tt__AudioEncoding__G711;
}

tt__VideoSourceConfiguration* MakeVideoSourceConfiguration(struct soap* soap, const SimProfile& p) {
    auto* vsc = soap_new_tt__VideoSourceConfiguration(soap);
    vsc->token = "VSC_" + p.source;
    vsc->Name = "VSC_" + p.source;
    vsc->UseCount = 1;
    vsc->SourceToken = p.source;
    vsc->Bounds = soap_new_tt__IntRectangle(soap);
    vsc->Bounds->width = 1920;
    vsc->Bounds->height = 1080;
    return vsc;
}

tt__AudioSourceConfiguration* MakeAudioSourceConfiguration(struct soap* soap) {
    auto* asc = soap_new_tt__AudioSourceConfiguration(soap);
    asc->token = "ASC_1";
    asc->Name = "ASC_1";
    asc->UseCount = 1;
    asc->SourceToken = "AudioSource_1";
    return asc;
}

tt__PTZConfiguration* MakePtzConfiguration(struct soap* soap) {
    auto* ptz = soap_new_tt__PTZConfiguration(soap);
    ptz->token = "PTZ_1";
    ptz->Name = "PTZ_1";
    ptz->UseCount = 1;
    ptz->NodeToken = "PTZNode_1";
    return ptz;
}

std::string Padded(struct soap* soap, std::string uri) {
    size_t want = static_cast<size_t>(Sim(soap).Config().uriLength);
    if (uri.size() < want) {
        uri.append(want - uri.size(), 'x');
    }
    return uri;
}

tt__Profile* MakeProfile(struct soap* soap, const SimProfile& p) {
    auto* prof = soap_new_tt__Profile(soap);
    prof->token = p.token;
    prof->Name = p.name;
    if (p.fixed) {
        prof->fixed = soap_new_bool(soap);
        *prof->fixed = true;
    }
    if (!p.source.empty()) {
        prof->VideoSourceConfiguration = MakeVideoSourceConfiguration(soap, p);
    }
    if (!p.audio.empty() || p.audioSource) {
        prof->AudioSourceConfiguration = MakeAudioSourceConfiguration(soap);
    }
    if (!p.audio.empty()) {
        auto* aec = soap_new_tt__AudioEncoderConfiguration(soap);
        aec->token = p.audioToken.empty() ? "AEC_" + p.token : p.audioToken;
        aec->Name = aec->token;
        aec->UseCount = 1;
        aec->Encoding = AudioEncodingOf(p.audio);
        aec->Bitrate = 64;
        aec->SampleRate = 8;
        prof->AudioEncoderConfiguration = aec;
    }
    if (p.ptz) {
        prof->PTZConfiguration = MakePtzConfiguration(soap);
    }
    if (!p.encoder.empty()) {
        prof->VideoEncoderConfiguration =
            SimVideoEncoder(soap, p.encoderToken.empty() ? "VEC_" + p.token : p.encoderToken, p.encoder);
    }
    return prof;
}

}  // namespace

// ---------------------------------------------------------------- device

int __tds__GetDeviceInformation(struct soap* soap, _tds__GetDeviceInformation*,
                                _tds__GetDeviceInformationResponse& out) {
    int rc = Sim(soap).Enter(soap, "GetDeviceInformation");
    if (rc != SOAP_OK) {
        return rc;
    }
    const SimConfig& cfg = Sim(soap).Config();
    out.Manufacturer = cfg.manufacturer;
    out.Model = cfg.model;
    out.FirmwareVersion = cfg.firmware;
    out.SerialNumber = cfg.serial;
    out.HardwareId = cfg.hardware;
    return SOAP_OK;
}

int __tds__GetCapabilities(struct soap* soap, _tds__GetCapabilities*, _tds__GetCapabilitiesResponse& out) {
    int rc = Sim(soap).Enter(soap, "GetCapabilities");
    if (rc != SOAP_OK) {
        return rc;
    }
    const SimConfig& cfg = Sim(soap).Config();
    auto* caps = soap_new_tt__Capabilities(soap);
    caps->Device = soap_new_tt__DeviceCapabilities(soap);
    caps->Device->XAddr = Sim(soap).BaseUrl() + "/onvif/device_service";
    caps->Device->System = soap_new_tt__SystemCapabilities(soap);
    caps->Device->System->DiscoveryResolve = true;
    caps->Device->System->FirmwareUpgrade = true;
    caps->Device->System->SystemLogging = true;
    auto* ver = soap_new_tt__OnvifVersion(soap);
    ver->Major = 2;
    ver->Minor = 60;
    caps->Device->System->SupportedVersions.push_back(ver);
    caps->Device->IO = soap_new_tt__IOCapabilities(soap);
    caps->Device->IO->InputConnectors = soap_new_int(soap);
    *caps->Device->IO->InputConnectors = cfg.inputs;
    caps->Device->IO->RelayOutputs = soap_new_int(soap);
    *caps->Device->IO->RelayOutputs = cfg.relays;
    std::string url = ServiceUrl(soap, "media");
    if (!url.empty()) {
        caps->Media = soap_new_tt__MediaCapabilities(soap);
        caps->Media->XAddr = url;
        caps->Media->StreamingCapabilities = soap_new_tt__RealTimeStreamingCapabilities(soap);
        caps->Media->StreamingCapabilities->RTP_USCORERTSP_USCORETCP = soap_new_bool(soap);
        *caps->Media->StreamingCapabilities->RTP_USCORERTSP_USCORETCP = true;
    }
    url = ServiceUrl(soap, "ptz");
    if (!url.empty()) {
        caps->PTZ = soap_new_tt__PTZCapabilities(soap);
        caps->PTZ->XAddr = url;
    }
    url = ServiceUrl(soap, "imaging");
    if (!url.empty()) {
        caps->Imaging = soap_new_tt__ImagingCapabilities(soap);
        caps->Imaging->XAddr = url;
    }
    url = ServiceUrl(soap, "events");
    if (!url.empty()) {
        caps->Events = soap_new_tt__EventCapabilities(soap);
        caps->Events->XAddr = url;
        caps->Events->WSPullPointSupport = true;
    }
    url = ServiceUrl(soap, "analytics");
    caps->Analytics = soap_new_tt__AnalyticsCapabilities(soap);
    caps->Analytics->XAddr = url;  // may be empty: rule support without an address
    caps->Analytics->RuleSupport = Sim(soap).Value("an.rule_support") != "false";
    caps->Analytics->AnalyticsModuleSupport = Sim(soap).Value("an.module_support") != "false";
    std::string search = ServiceUrl(soap, "search");
    std::string replay = ServiceUrl(soap, "replay");
    std::string deviceio = ServiceUrl(soap, "deviceio");
    if (!search.empty() || !replay.empty() || !deviceio.empty()) {
        caps->Extension = soap_new_tt__CapabilitiesExtension(soap);
        if (!search.empty()) {
            caps->Extension->Search = soap_new_tt__SearchCapabilities(soap);
            caps->Extension->Search->XAddr = search;
        }
        if (!replay.empty()) {
            caps->Extension->Replay = soap_new_tt__ReplayCapabilities(soap);
            caps->Extension->Replay->XAddr = replay;
        }
        if (!deviceio.empty()) {
            caps->Extension->DeviceIO = soap_new_tt__DeviceIOCapabilities(soap);
            caps->Extension->DeviceIO->XAddr = deviceio;
        }
    }
    out.Capabilities = caps;
    return SOAP_OK;
}

int __tds__GetServices(struct soap* soap, _tds__GetServices*, _tds__GetServicesResponse& out) {
    int rc = Sim(soap).Enter(soap, "GetServices");
    if (rc != SOAP_OK) {
        return rc;
    }
    static const struct {
        const char* key;
        const char* ns;
    } kServices[] = {{"media", "http://www.onvif.org/ver10/media/wsdl"},
                     {"media2", "http://www.onvif.org/ver20/media/wsdl"},
                     {"ptz", "http://www.onvif.org/ver20/ptz/wsdl"},
                     {"imaging", "http://www.onvif.org/ver20/imaging/wsdl"},
                     {"events", "http://www.onvif.org/ver10/events/wsdl"}};
    auto* dev = soap_new_tds__Service(soap);
    dev->Namespace = "http://www.onvif.org/ver10/device/wsdl";
    dev->XAddr = Sim(soap).BaseUrl() + "/onvif/device_service";
    dev->Version = soap_new_tds__Version(soap);
    dev->Version->Major = 2;
    out.Service.push_back(dev);
    for (const auto& s : kServices) {
        std::string url = ServiceUrl(soap, s.key);
        if (url.empty()) {
            continue;
        }
        auto* svc = soap_new_tds__Service(soap);
        svc->Namespace = s.ns;
        svc->XAddr = url;
        svc->Version = soap_new_tds__Version(soap);
        svc->Version->Major = 2;
        out.Service.push_back(svc);
    }
    return SOAP_OK;
}

int __tds__GetSystemDateAndTime(struct soap* soap, _tds__GetSystemDateAndTime*,
                                _tds__GetSystemDateAndTimeResponse& out) {
    int rc = Sim(soap).Enter(soap, "GetSystemDateAndTime");
    if (rc != SOAP_OK) {
        return rc;
    }
    SimClock clock = Sim(soap).Clock();
    if (clock.noRecord) {
        return SOAP_OK;
    }
    time_t now = time(nullptr);
    struct tm utc;
    gmtime_r(&now, &utc);
    auto* sdt = soap_new_tt__SystemDateTime(soap);
    sdt->DateTimeType = clock.ntp ? tt__SetDateTimeType__NTP : tt__SetDateTimeType__Manual;
    sdt->DaylightSavings = clock.dst;
    sdt->TimeZone = soap_new_tt__TimeZone(soap);
    sdt->TimeZone->TZ = clock.tz;
    sdt->UTCDateTime = soap_new_tt__DateTime(soap);
    sdt->UTCDateTime->Date = soap_new_tt__Date(soap);
    sdt->UTCDateTime->Date->Year = utc.tm_year + 1900;
    sdt->UTCDateTime->Date->Month = utc.tm_mon + 1;
    sdt->UTCDateTime->Date->Day = utc.tm_mday;
    sdt->UTCDateTime->Time = soap_new_tt__Time(soap);
    sdt->UTCDateTime->Time->Hour = utc.tm_hour;
    sdt->UTCDateTime->Time->Minute = utc.tm_min;
    sdt->UTCDateTime->Time->Second = utc.tm_sec;
    out.SystemDateAndTime = sdt;
    return SOAP_OK;
}

int __tds__SetSystemDateAndTime(struct soap* soap, _tds__SetSystemDateAndTime* in,
                                _tds__SetSystemDateAndTimeResponse&) {
    int rc = Sim(soap).Enter(soap, "SetSystemDateAndTime");
    if (rc != SOAP_OK) {
        return rc;
    }
    if (in == nullptr) {
        return soap_sender_fault(soap, "Empty request", nullptr);
    }
    SimClock clock = Sim(soap).Clock();
    clock.ntp = in->DateTimeType == tt__SetDateTimeType__NTP;
    clock.dst = in->DaylightSavings;
    if (in->TimeZone != nullptr) {
        clock.tz = in->TimeZone->TZ;
    }
    Sim(soap).SetClock(clock);
    return SOAP_OK;
}

int __tds__GetNTP(struct soap* soap, _tds__GetNTP*, _tds__GetNTPResponse& out) {
    int rc = Sim(soap).Enter(soap, "GetNTP");
    if (rc != SOAP_OK) {
        return rc;
    }
    SimClock clock = Sim(soap).Clock();
    out.NTPInformation = soap_new_tt__NTPInformation(soap);
    out.NTPInformation->FromDHCP = clock.ntpFromDhcp;
    for (const std::string& host : clock.ntpHosts) {
        auto* h = soap_new_tt__NetworkHost(soap);
        size_t colon = host.find(':');
        std::string kind = host.substr(0, colon);
        std::string* value = soap_new_std__string(soap);
        *value = colon == std::string::npos ? std::string() : host.substr(colon + 1);
        if (kind == "IPv4") {
            h->Type = tt__NetworkHostType__IPv4;
            h->IPv4Address = value;
        } else if (kind == "IPv6") {
            h->Type = tt__NetworkHostType__IPv6;
            h->IPv6Address = value;
        } else {
            h->Type = tt__NetworkHostType__DNS;
            h->DNSname = value;
        }
        (clock.ntpFromDhcp ? out.NTPInformation->NTPFromDHCP : out.NTPInformation->NTPManual).push_back(h);
    }
    return SOAP_OK;
}

int __tds__SetNTP(struct soap* soap, _tds__SetNTP* in, _tds__SetNTPResponse&) {
    int rc = Sim(soap).Enter(soap, "SetNTP");
    if (rc != SOAP_OK) {
        return rc;
    }
    if (in == nullptr) {
        return soap_sender_fault(soap, "Empty request", nullptr);
    }
    SimClock clock = Sim(soap).Clock();
    clock.ntpFromDhcp = in->FromDHCP;
    clock.ntpHosts.clear();
    for (const tt__NetworkHost* h : in->NTPManual) {
        if (h == nullptr) {
            continue;
        }
        if (h->Type == tt__NetworkHostType__IPv4 && h->IPv4Address != nullptr) {
            clock.ntpHosts.push_back("IPv4:" + *h->IPv4Address);
        } else if (h->Type == tt__NetworkHostType__IPv6 && h->IPv6Address != nullptr) {
            clock.ntpHosts.push_back("IPv6:" + *h->IPv6Address);
        } else if (h->DNSname != nullptr) {
            clock.ntpHosts.push_back("DNS:" + *h->DNSname);
        }
    }
    Sim(soap).SetClock(clock);
    return SOAP_OK;
}

int __tds__GetWsdlUrl(struct soap* soap, _tds__GetWsdlUrl*, _tds__GetWsdlUrlResponse& out) {
    int rc = Sim(soap).Enter(soap, "GetWsdlUrl");
    if (rc != SOAP_OK) {
        return rc;
    }
    out.WsdlUrl = "http://www.onvif.org/";
    return SOAP_OK;
}

int __tds__SystemReboot(struct soap* soap, _tds__SystemReboot*, _tds__SystemRebootResponse& out) {
    int rc = Sim(soap).Enter(soap, "SystemReboot");
    if (rc != SOAP_OK) {
        return rc;
    }
    out.Message = "Rebooting";
    return SOAP_OK;
}

int __tds__SetSystemFactoryDefault(struct soap* soap, _tds__SetSystemFactoryDefault* in,
                                   _tds__SetSystemFactoryDefaultResponse&) {
    int rc = Sim(soap).Enter(soap, "SetSystemFactoryDefault");
    if (rc != SOAP_OK) {
        return rc;
    }
    if (in == nullptr || in->FactoryDefault != tt__FactoryDefaultType__Soft) {
        return soap_sender_fault(soap, "Only a soft reset is simulated", nullptr);
    }
    return SOAP_OK;
}

int __tds__GetUsers(struct soap* soap, _tds__GetUsers*, _tds__GetUsersResponse& out) {
    int rc = Sim(soap).Enter(soap, "GetUsers");
    if (rc != SOAP_OK) {
        return rc;
    }
    auto* user = soap_new_tt__User(soap);
    user->Username = Sim(soap).Config().user;
    user->UserLevel = tt__UserLevel__Administrator;
    out.User.push_back(user);
    return SOAP_OK;
}

// ---------------------------------------------------------------- media

int __trt__GetProfiles(struct soap* soap, _trt__GetProfiles*, _trt__GetProfilesResponse& out) {
    int rc = Sim(soap).Enter(soap, "GetProfiles");
    if (rc != SOAP_OK) {
        return rc;
    }
    for (const auto& p : Sim(soap).Profiles()) {
        out.Profiles.push_back(MakeProfile(soap, p));
    }
    return SOAP_OK;
}

int __trt__CreateProfile(struct soap* soap, _trt__CreateProfile* in, _trt__CreateProfileResponse& out) {
    int rc = Sim(soap).Enter(soap, "CreateProfile");
    if (rc != SOAP_OK) {
        return rc;
    }
    SimProfile p;
    p.name = in == nullptr ? std::string() : in->Name;
    p.token = Sim(soap).CreateProfile(p.name);
    out.Profile = MakeProfile(soap, p);
    return SOAP_OK;
}

int __trt__DeleteProfile(struct soap* soap, _trt__DeleteProfile* in, _trt__DeleteProfileResponse&) {
    int rc = Sim(soap).Enter(soap, "DeleteProfile");
    if (rc != SOAP_OK) {
        return rc;
    }
    switch (Sim(soap).DeleteProfile(in == nullptr ? std::string() : in->ProfileToken)) {
        case 0:
            return SOAP_OK;
        case 2:
            return soap_sender_fault_subcode(soap, "ter:DeletionOfFixedProfile", "The fixed profile cannot be deleted",
                                             nullptr);
        default:
            return soap_sender_fault_subcode(soap, "ter:NoProfile", "The requested profile token does not exist",
                                             nullptr);
    }
}

// ---------------------------------------------------------------- media2

int __tr2__GetProfiles(struct soap* soap, _tr2__GetProfiles*, _tr2__GetProfilesResponse& out) {
    int rc = Sim(soap).Enter(soap, "GetProfiles2");
    if (rc != SOAP_OK) {
        return rc;
    }
    for (const auto& p : Sim(soap).Profiles()) {
        auto* prof = soap_new_tr2__MediaProfile(soap);
        prof->token = p.token;
        prof->Name = p.name;
        if (p.fixed) {
            prof->fixed = soap_new_bool(soap);
            *prof->fixed = true;
        }
        // A profile with neither source nor encoder comes without configurations.
        if (!p.source.empty() || !p.encoder.empty() || !p.audio.empty() || p.ptz) {
            auto* set = soap_new_tr2__ConfigurationSet(soap);
            if (!p.source.empty()) {
                set->VideoSource = MakeVideoSourceConfiguration(soap, p);
            }
            if (!p.encoder.empty()) {
                set->VideoEncoder = soap_new_tt__VideoEncoder2Configuration(soap);
                set->VideoEncoder->token = "VEC_" + p.token;
                set->VideoEncoder->Name = set->VideoEncoder->token;
                set->VideoEncoder->Encoding = p.encoder;
            }
            if (!p.audio.empty()) {
                set->AudioSource = MakeAudioSourceConfiguration(soap);
                set->AudioEncoder = soap_new_tt__AudioEncoder2Configuration(soap);
                set->AudioEncoder->token = "AEC_" + p.token;
                set->AudioEncoder->Name = set->AudioEncoder->token;
                set->AudioEncoder->Encoding = p.audio;
            }
            if (p.ptz) {
                set->PTZ = MakePtzConfiguration(soap);
            }
            prof->Configurations = set;
        }
        out.Profiles.push_back(prof);
    }
    return SOAP_OK;
}

int __trt__GetProfile(struct soap* soap, _trt__GetProfile* in, _trt__GetProfileResponse& out) {
    int rc = Sim(soap).Enter(soap, "GetProfile");
    if (rc != SOAP_OK) {
        return rc;
    }
    for (const auto& p : Sim(soap).Profiles()) {
        if (in != nullptr && p.token == in->ProfileToken) {
            out.Profile = MakeProfile(soap, p);
            return SOAP_OK;
        }
    }
    return soap_sender_fault_subcode(soap, "ter:NoProfile", "The requested profile token does not exist", nullptr);
}

int __trt__GetStreamUri(struct soap* soap, _trt__GetStreamUri* in, _trt__GetStreamUriResponse& out) {
    int rc = Sim(soap).Enter(soap, "GetStreamUri");
    if (rc != SOAP_OK) {
        return rc;
    }
    for (const auto& p : Sim(soap).Profiles()) {
        if (in != nullptr && p.token == in->ProfileToken) {
            out.MediaUri = soap_new_tt__MediaUri(soap);
            out.MediaUri->Uri = Padded(soap, "rtsp://" + Sim(soap).Host() + ":554/" + p.token);
            out.MediaUri->Timeout = 60000;
            return SOAP_OK;
        }
    }
    return soap_sender_fault_subcode(soap, "ter:NoProfile", "The requested profile token does not exist", nullptr);
}

int __trt__GetVideoSources(struct soap* soap, _trt__GetVideoSources*, _trt__GetVideoSourcesResponse& out) {
    int rc = Sim(soap).Enter(soap, "GetVideoSources");
    if (rc != SOAP_OK) {
        return rc;
    }
    for (const auto& token : Sim(soap).Config().videoSources) {
        auto* vs = soap_new_tt__VideoSource(soap);
        vs->token = token;
        vs->Framerate = 25;
        vs->Resolution = soap_new_tt__VideoResolution(soap);
        vs->Resolution->Width = 1920;
        vs->Resolution->Height = 1080;
        out.VideoSources.push_back(vs);
    }
    return SOAP_OK;
}

int __trt__GetAudioSources(struct soap* soap, _trt__GetAudioSources*, _trt__GetAudioSourcesResponse& out) {
    int rc = Sim(soap).Enter(soap, "GetAudioSources");
    if (rc != SOAP_OK) {
        return rc;
    }
    int i = 0;
    for (int channels : Sim(soap).Config().audioSources) {
        auto* as = soap_new_tt__AudioSource(soap);
        as->token = "AudioSource_" + std::to_string(++i);
        as->Channels = channels;
        out.AudioSources.push_back(as);
    }
    return SOAP_OK;
}

int __trt__GetAudioOutputs(struct soap* soap, _trt__GetAudioOutputs*, _trt__GetAudioOutputsResponse& out) {
    int rc = Sim(soap).Enter(soap, "GetAudioOutputs");
    if (rc != SOAP_OK) {
        return rc;
    }
    for (int i = 0; i < Sim(soap).Config().audioOutputs; ++i) {
        auto* ao = soap_new_tt__AudioOutput(soap);
        ao->token = "AudioOutput_" + std::to_string(i + 1);
        out.AudioOutputs.push_back(ao);
    }
    return SOAP_OK;
}

// ---------------------------------------------------------------- PTZ

int __tptz__GetNodes(struct soap* soap, _tptz__GetNodes*, _tptz__GetNodesResponse& out) {
    int rc = Sim(soap).Enter(soap, "GetNodes");
    if (rc != SOAP_OK) {
        return rc;
    }
    for (int i = 0; i < Sim(soap).Config().ptzNodes; ++i) {
        auto* node = soap_new_tt__PTZNode(soap);
        node->token = "PTZNode_" + std::to_string(i + 1);
        node->MaximumNumberOfPresets = 128;
        node->HomeSupported = true;
        out.PTZNode.push_back(node);
    }
    return SOAP_OK;
}

// WS-Addressing fault relay: the simulator never asks for one, so none is expected.
int SOAP_ENV__Fault(struct soap* soap, char*, char*, char*, struct SOAP_ENV__Detail*, struct SOAP_ENV__Code*,
                    struct SOAP_ENV__Reason*, char*, char*, struct SOAP_ENV__Detail*) {
    return soap_send_empty_response(soap, SOAP_OK);
}

// ---------------------------------------------------------------- media: configurations

namespace {

int NoConfig(struct soap* soap) {
    return soap_sender_fault_subcode(soap, "ter:NoConfig", "The requested configuration does not exist", nullptr);
}

int NoProfile(struct soap* soap) {
    return soap_sender_fault_subcode(soap, "ter:NoProfile", "The requested profile token does not exist", nullptr);
}

tt__VideoEncoderConfiguration* MakeEncoder(struct soap* soap, const std::string& token, const std::string& encoding) {
    auto* vec = soap_new_tt__VideoEncoderConfiguration(soap);
    vec->token = token;
    vec->Name = token;
    vec->Encoding = EncodingOf(encoding);
    vec->Resolution = soap_new_tt__VideoResolution(soap);
    vec->Resolution->Width = 1280;
    vec->Resolution->Height = 720;
    return vec;
}

}  // namespace

int __trt__GetVideoSourceConfigurations(struct soap* soap, _trt__GetVideoSourceConfigurations*,
                                        _trt__GetVideoSourceConfigurationsResponse& out) {
    int rc = Sim(soap).Enter(soap, "GetVideoSourceConfigurations");
    if (rc != SOAP_OK) {
        return rc;
    }
    for (const auto& vs : Sim(soap).Config().videoSources) {
        SimProfile p;
        p.source = vs;
        out.Configurations.push_back(MakeVideoSourceConfiguration(soap, p));
    }
    return SOAP_OK;
}

int __trt__GetAudioSourceConfigurations(struct soap* soap, _trt__GetAudioSourceConfigurations*,
                                        _trt__GetAudioSourceConfigurationsResponse& out) {
    int rc = Sim(soap).Enter(soap, "GetAudioSourceConfigurations");
    if (rc != SOAP_OK) {
        return rc;
    }
    for (int i = 0; i < Sim(soap).Config().audioSourceConfigs; ++i) {
        auto* asc = MakeAudioSourceConfiguration(soap);
        asc->token = "ASC_" + std::to_string(i + 1);
        out.Configurations.push_back(asc);
    }
    return SOAP_OK;
}

int __trt__GetCompatibleVideoSourceConfigurations(struct soap* soap, _trt__GetCompatibleVideoSourceConfigurations* in,
                                                  _trt__GetCompatibleVideoSourceConfigurationsResponse& out) {
    _trt__GetVideoSourceConfigurationsResponse all;
    int rc = __trt__GetVideoSourceConfigurations(soap, nullptr, all);
    (void)in;
    out.Configurations = all.Configurations;
    return rc;
}

int __trt__GetCompatibleVideoEncoderConfigurations(struct soap* soap, _trt__GetCompatibleVideoEncoderConfigurations*,
                                                   _trt__GetCompatibleVideoEncoderConfigurationsResponse& out) {
    int rc = Sim(soap).Enter(soap, "GetCompatibleVideoEncoderConfigurations");
    if (rc != SOAP_OK) {
        return rc;
    }
    for (const auto& e : Sim(soap).VideoEncoders()) {
        out.Configurations.push_back(MakeEncoder(soap, e.first, e.second));
    }
    return SOAP_OK;
}

int __trt__GetCompatibleAudioEncoderConfigurations(struct soap* soap, _trt__GetCompatibleAudioEncoderConfigurations*,
                                                   _trt__GetCompatibleAudioEncoderConfigurationsResponse& out) {
    int rc = Sim(soap).Enter(soap, "GetCompatibleAudioEncoderConfigurations");
    if (rc != SOAP_OK) {
        return rc;
    }
    for (const auto& e : Sim(soap).AudioEncoders()) {
        auto* aec = soap_new_tt__AudioEncoderConfiguration(soap);
        aec->token = e.first;
        aec->Name = e.first;
        aec->Encoding = AudioEncodingOf(e.second);
        out.Configurations.push_back(aec);
    }
    return SOAP_OK;
}

int __trt__AddVideoSourceConfiguration(struct soap* soap, _trt__AddVideoSourceConfiguration* in,
                                       _trt__AddVideoSourceConfigurationResponse&) {
    int rc = Sim(soap).Enter(soap, "AddVideoSourceConfiguration");
    if (rc != SOAP_OK) {
        return rc;
    }
    std::string source;
    for (const auto& vs : Sim(soap).Config().videoSources) {
        if (in != nullptr && in->ConfigurationToken == "VSC_" + vs) {
            source = vs;
        }
    }
    if (in == nullptr || source.empty()) {
        return NoConfig(soap);
    }
    rc = Sim(soap).ChangeProfile(in->ProfileToken, [&source](SimProfile& p) {
        p.source = source;
        return 0;
    });
    return rc == 0 ? SOAP_OK : NoProfile(soap);
}

int __trt__AddAudioSourceConfiguration(struct soap* soap, _trt__AddAudioSourceConfiguration* in,
                                       _trt__AddAudioSourceConfigurationResponse&) {
    int rc = Sim(soap).Enter(soap, "AddAudioSourceConfiguration");
    if (rc != SOAP_OK) {
        return rc;
    }
    if (in == nullptr || in->ConfigurationToken.compare(0, 4, "ASC_") != 0) {
        return NoConfig(soap);
    }
    rc = Sim(soap).ChangeProfile(in->ProfileToken, [](SimProfile& p) {
        p.audioSource = true;
        return 0;
    });
    return rc == 0 ? SOAP_OK : NoProfile(soap);
}

int __trt__AddVideoEncoderConfiguration(struct soap* soap, _trt__AddVideoEncoderConfiguration* in,
                                        _trt__AddVideoEncoderConfigurationResponse&) {
    int rc = Sim(soap).Enter(soap, "AddVideoEncoderConfiguration");
    if (rc != SOAP_OK) {
        return rc;
    }
    std::string encoding;
    for (const auto& e : Sim(soap).VideoEncoders()) {
        if (in != nullptr && e.first == in->ConfigurationToken) {
            encoding = e.second;
        }
    }
    if (in == nullptr || encoding.empty()) {
        return NoConfig(soap);
    }
    rc = Sim(soap).ChangeProfile(in->ProfileToken, [&](SimProfile& p) {
        p.encoder = encoding;
        p.encoderToken = in->ConfigurationToken;
        return 0;
    });
    return rc == 0 ? SOAP_OK : NoProfile(soap);
}

int __trt__AddAudioEncoderConfiguration(struct soap* soap, _trt__AddAudioEncoderConfiguration* in,
                                        _trt__AddAudioEncoderConfigurationResponse&) {
    int rc = Sim(soap).Enter(soap, "AddAudioEncoderConfiguration");
    if (rc != SOAP_OK) {
        return rc;
    }
    std::string encoding;
    for (const auto& e : Sim(soap).AudioEncoders()) {
        if (in != nullptr && e.first == in->ConfigurationToken) {
            encoding = e.second;
        }
    }
    if (in == nullptr || encoding.empty()) {
        return NoConfig(soap);
    }
    rc = Sim(soap).ChangeProfile(in->ProfileToken, [&](SimProfile& p) {
        p.audio = encoding;
        p.audioToken = in->ConfigurationToken;
        return 0;
    });
    return rc == 0 ? SOAP_OK : NoProfile(soap);
}

int __trt__RemoveVideoEncoderConfiguration(struct soap* soap, _trt__RemoveVideoEncoderConfiguration* in,
                                           _trt__RemoveVideoEncoderConfigurationResponse&) {
    int rc = Sim(soap).Enter(soap, "RemoveVideoEncoderConfiguration");
    if (rc != SOAP_OK) {
        return rc;
    }
    rc = in == nullptr ? 1 : Sim(soap).ChangeProfile(in->ProfileToken, [](SimProfile& p) {
        p.encoder.clear();
        p.encoderToken.clear();
        return 0;
    });
    return rc == 0 ? SOAP_OK : NoProfile(soap);
}

int __trt__RemoveAudioEncoderConfiguration(struct soap* soap, _trt__RemoveAudioEncoderConfiguration* in,
                                           _trt__RemoveAudioEncoderConfigurationResponse&) {
    int rc = Sim(soap).Enter(soap, "RemoveAudioEncoderConfiguration");
    if (rc != SOAP_OK) {
        return rc;
    }
    rc = in == nullptr ? 1 : Sim(soap).ChangeProfile(in->ProfileToken, [](SimProfile& p) {
        p.audio.clear();
        p.audioToken.clear();
        return 0;
    });
    return rc == 0 ? SOAP_OK : NoProfile(soap);
}

// ---------------------------------------------------------------- snapshot, key frame, replay

int __trt__GetSnapshotUri(struct soap* soap, _trt__GetSnapshotUri* in, _trt__GetSnapshotUriResponse& out) {
    int rc = Sim(soap).Enter(soap, "GetSnapshotUri");
    if (rc != SOAP_OK) {
        return rc;
    }
    for (const auto& p : Sim(soap).Profiles()) {
        if (in != nullptr && p.token == in->ProfileToken) {
            if (!Sim(soap).Config().noSnapshot) {
                out.MediaUri = soap_new_tt__MediaUri(soap);
                out.MediaUri->Uri = Padded(soap, Sim(soap).BaseUrl() + "/snapshot/" + p.token);
                out.MediaUri->Timeout = 0;
            }
            return SOAP_OK;
        }
    }
    return NoProfile(soap);
}

int __trt__SetSynchronizationPoint(struct soap* soap, _trt__SetSynchronizationPoint* in,
                                   _trt__SetSynchronizationPointResponse&) {
    int rc = Sim(soap).Enter(soap, "SetSynchronizationPoint");
    if (rc != SOAP_OK) {
        return rc;
    }
    for (const auto& p : Sim(soap).Profiles()) {
        if (in != nullptr && p.token == in->ProfileToken) {
            return SOAP_OK;
        }
    }
    return NoProfile(soap);
}

int __trp__GetReplayUri(struct soap* soap, _trp__GetReplayUri* in, _trp__GetReplayUriResponse& out) {
    int rc = Sim(soap).Enter(soap, "GetReplayUri");
    if (rc != SOAP_OK) {
        return rc;
    }
    if (in == nullptr || in->RecordingToken.empty()) {
        return soap_sender_fault_subcode(soap, "ter:InvalidArgVal", "No recording token", nullptr);
    }
    out.Uri = Padded(soap, "rtsp://" + Sim(soap).Host() + ":554/replay/" + in->RecordingToken);
    return SOAP_OK;
}

// ---------------------------------------------------------------- PTZ moves and presets

namespace {

bool KnownProfile(struct soap* soap, const std::string& token) {
    for (const auto& p : Sim(soap).Profiles()) {
        if (p.token == token) {
            return true;
        }
    }
    return false;
}

}  // namespace

#define SIM_PTZ_PROFILE_OP(Op)                                                                      \
    int __tptz__##Op(struct soap* soap, _tptz__##Op* in, _tptz__##Op##Response&) {                  \
        int rc = Sim(soap).Enter(soap, #Op);                                                        \
        if (rc != SOAP_OK) {                                                                        \
            return rc;                                                                              \
        }                                                                                           \
        return (in != nullptr && KnownProfile(soap, in->ProfileToken)) ? SOAP_OK : NoProfile(soap); \
    }

SIM_PTZ_PROFILE_OP(Stop)
SIM_PTZ_PROFILE_OP(ContinuousMove)
SIM_PTZ_PROFILE_OP(AbsoluteMove)
SIM_PTZ_PROFILE_OP(RelativeMove)
SIM_PTZ_PROFILE_OP(GotoHomePosition)
SIM_PTZ_PROFILE_OP(SetHomePosition)
#undef SIM_PTZ_PROFILE_OP

int __tptz__GetPresets(struct soap* soap, _tptz__GetPresets* in, _tptz__GetPresetsResponse& out) {
    int rc = Sim(soap).Enter(soap, "GetPresets");
    if (rc != SOAP_OK) {
        return rc;
    }
    if (in == nullptr || !KnownProfile(soap, in->ProfileToken)) {
        return NoProfile(soap);
    }
    for (const auto& p : Sim(soap).Presets()) {
        auto* preset = soap_new_tt__PTZPreset(soap);
        preset->token = soap_new_std__string(soap);
        *preset->token = p.first;
        preset->Name = soap_new_std__string(soap);
        *preset->Name = p.second;
        out.Preset.push_back(preset);
    }
    return SOAP_OK;
}

int __tptz__SetPreset(struct soap* soap, _tptz__SetPreset* in, _tptz__SetPresetResponse& out) {
    int rc = Sim(soap).Enter(soap, "SetPreset");
    if (rc != SOAP_OK) {
        return rc;
    }
    if (in == nullptr || !KnownProfile(soap, in->ProfileToken)) {
        return NoProfile(soap);
    }
    out.PresetToken = Sim(soap).SetPreset(in->PresetToken == nullptr ? std::string() : *in->PresetToken,
                                          in->PresetName == nullptr ? std::string() : *in->PresetName);
    return SOAP_OK;
}

int __tptz__RemovePreset(struct soap* soap, _tptz__RemovePreset* in, _tptz__RemovePresetResponse&) {
    int rc = Sim(soap).Enter(soap, "RemovePreset");
    if (rc != SOAP_OK) {
        return rc;
    }
    if (in == nullptr || !Sim(soap).RemovePreset(in->PresetToken)) {
        return soap_sender_fault_subcode(soap, "ter:NoToken", "The requested preset token does not exist", nullptr);
    }
    return SOAP_OK;
}

int __tptz__GotoPreset(struct soap* soap, _tptz__GotoPreset* in, _tptz__GotoPresetResponse&) {
    int rc = Sim(soap).Enter(soap, "GotoPreset");
    if (rc != SOAP_OK) {
        return rc;
    }
    for (const auto& p : Sim(soap).Presets()) {
        if (in != nullptr && p.first == in->PresetToken) {
            return SOAP_OK;
        }
    }
    return soap_sender_fault_subcode(soap, "ter:NoToken", "The requested preset token does not exist", nullptr);
}

// ---------------------------------------------------------------- imaging: focus

namespace {

bool KnownSource(struct soap* soap, const std::string& token) {
    for (const auto& vs : Sim(soap).Config().videoSources) {
        if (vs == token) {
            return true;
        }
    }
    return false;
}

int NoSource(struct soap* soap) {
    return soap_sender_fault_subcode(soap, "ter:NoSource", "The requested video source does not exist", nullptr);
}

}  // namespace

int __timg__Move(struct soap* soap, _timg__Move* in, _timg__MoveResponse&) {
    int rc = Sim(soap).Enter(soap, "Move");
    if (rc != SOAP_OK) {
        return rc;
    }
    if (in == nullptr || !KnownSource(soap, in->VideoSourceToken)) {
        return NoSource(soap);
    }
    if (in->Focus == nullptr || in->Focus->Continuous == nullptr) {
        return soap_sender_fault_subcode(soap, "ter:InvalidArgVal", "Only continuous focus moves are simulated",
                                         nullptr);
    }
    return SOAP_OK;
}

int __timg__Stop(struct soap* soap, _timg__Stop* in, _timg__StopResponse&) {
    int rc = Sim(soap).Enter(soap, "Stop");
    if (rc != SOAP_OK) {
        return rc;
    }
    return (in != nullptr && KnownSource(soap, in->VideoSourceToken)) ? SOAP_OK : NoSource(soap);
}

int __timg__GetMoveOptions(struct soap* soap, _timg__GetMoveOptions* in, _timg__GetMoveOptionsResponse& out) {
    int rc = Sim(soap).Enter(soap, "GetMoveOptions");
    if (rc != SOAP_OK) {
        return rc;
    }
    if (in == nullptr || !KnownSource(soap, in->VideoSourceToken)) {
        return NoSource(soap);
    }
    out.MoveOptions = soap_new_tt__MoveOptions20(soap);
    if (Sim(soap).Config().focusContinuous) {
        out.MoveOptions->Continuous = soap_new_tt__ContinuousFocusOptions(soap);
        out.MoveOptions->Continuous->Speed = soap_new_tt__FloatRange(soap);
        out.MoveOptions->Continuous->Speed->Min = Sim(soap).Config().focusMin;
        out.MoveOptions->Continuous->Speed->Max = Sim(soap).Config().focusMax;
    }
    return SOAP_OK;
}
