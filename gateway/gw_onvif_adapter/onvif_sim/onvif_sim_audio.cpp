// Audio encoder configurations, kept as values "aud.<token>.<field>"
// (encoding G711/G726/AAC or any text for media2, bitrate, rate; defaults
// the configuration's codec, 64 and 8); a write records them and
// "aud.<token>.writes".
#include "onvif_sim_server.h"
#include "soapH.h"

namespace {

const OnvifSimServer& Sim(struct soap* soap) { return *static_cast<const OnvifSimServer*>(soap->user); }

std::string Key(const std::string& token, const char* field) { return "aud." + token + "." + field; }

std::string EncodingNow(struct soap* soap, const std::string& token) {
    for (const auto& e : Sim(soap).AudioEncoders()) {
        if (e.first == token) {
            return Sim(soap).Value(Key(token, "encoding"), e.second);
        }
    }
    return std::string();
}

tt__AudioEncoderConfiguration* Make(struct soap* soap, const std::string& token, const std::string& encoding) {
    auto* c = soap_new_tt__AudioEncoderConfiguration(soap);
    c->token = token;
    c->Name = token;
    c->UseCount = 1;
    c->Encoding = encoding == "G726"  ? tt__AudioEncoding__G726
                  : encoding == "AAC" ? tt__AudioEncoding__AAC
                                      : tt__AudioEncoding__G711;
    c->Bitrate = Sim(soap).IntValue(Key(token, "bitrate"), 64);
    c->SampleRate = Sim(soap).IntValue(Key(token, "rate"), 8);
    return c;
}

int NoConfig(struct soap* soap) {
    return soap_sender_fault_subcode(soap, "ter:NoConfig", "The requested configuration does not exist", nullptr);
}

}  // namespace

int __trt__GetAudioEncoderConfigurations(struct soap* soap, _trt__GetAudioEncoderConfigurations*,
                                         _trt__GetAudioEncoderConfigurationsResponse& out) {
    int rc = Sim(soap).Enter(soap, "GetAudioEncoderConfigurations");
    if (rc != SOAP_OK) {
        return rc;
    }
    for (const auto& e : Sim(soap).AudioEncoders()) {
        out.Configurations.push_back(Make(soap, e.first, EncodingNow(soap, e.first)));
    }
    return SOAP_OK;
}

int __tr2__GetAudioEncoderConfigurations(struct soap* soap, tr2__GetConfiguration*,
                                         _tr2__GetAudioEncoderConfigurationsResponse& out) {
    int rc = Sim(soap).Enter(soap, "GetAudioEncoderConfigurations2");
    if (rc != SOAP_OK) {
        return rc;
    }
    for (const auto& e : Sim(soap).AudioEncoders()) {
        auto* c = soap_new_tt__AudioEncoder2Configuration(soap);
        c->token = e.first;
        c->Name = e.first;
        c->Encoding = EncodingNow(soap, e.first);
        out.Configurations.push_back(c);
    }
    return SOAP_OK;
}

int __trt__GetAudioSourceConfiguration(struct soap* soap, _trt__GetAudioSourceConfiguration* in,
                                       _trt__GetAudioSourceConfigurationResponse& out) {
    int rc = Sim(soap).Enter(soap, "GetAudioSourceConfiguration");
    if (rc != SOAP_OK) {
        return rc;
    }
    if (in->ConfigurationToken.compare(0, 4, "ASC_") != 0) {
        return NoConfig(soap);
    }
    out.Configuration = soap_new_tt__AudioSourceConfiguration(soap);
    out.Configuration->token = in->ConfigurationToken;
    out.Configuration->Name = in->ConfigurationToken;
    out.Configuration->SourceToken = "AudioSource_1";
    return SOAP_OK;
}

int __trt__GetAudioEncoderConfiguration(struct soap* soap, _trt__GetAudioEncoderConfiguration* in,
                                        _trt__GetAudioEncoderConfigurationResponse& out) {
    int rc = Sim(soap).Enter(soap, "GetAudioEncoderConfiguration");
    if (rc != SOAP_OK) {
        return rc;
    }
    std::string encoding = EncodingNow(soap, in->ConfigurationToken);
    if (encoding.empty()) {
        return NoConfig(soap);
    }
    out.Configuration = Make(soap, in->ConfigurationToken, encoding);
    return SOAP_OK;
}

int __trt__SetAudioEncoderConfiguration(struct soap* soap, _trt__SetAudioEncoderConfiguration* in,
                                        _trt__SetAudioEncoderConfigurationResponse&) {
    int rc = Sim(soap).Enter(soap, "SetAudioEncoderConfiguration");
    if (rc != SOAP_OK) {
        return rc;
    }
    const tt__AudioEncoderConfiguration* c = in->Configuration;
    if (c == nullptr || EncodingNow(soap, c->token).empty()) {
        return NoConfig(soap);
    }
    static const char* const kNames[] = {"G711", "G726", "AAC"};
    Sim(soap).SetValue(Key(c->token, "encoding"), kNames[static_cast<int>(c->Encoding) % 3]);
    Sim(soap).SetValue(Key(c->token, "bitrate"), std::to_string(c->Bitrate));
    Sim(soap).SetValue(Key(c->token, "rate"), std::to_string(c->SampleRate));
    if (c->Multicast != nullptr && c->Multicast->Address != nullptr && c->Multicast->Address->IPv4Address != nullptr) {
        Sim(soap).SetValue("mc." + c->token,
                           *c->Multicast->Address->IPv4Address + ":" + std::to_string(c->Multicast->Port) + ":" +
                               std::to_string(c->Multicast->TTL) + ":" + (c->Multicast->AutoStart ? "1" : "0"));
    }
    Sim(soap).SetValue(Key(c->token, "writes"), std::to_string(Sim(soap).IntValue(Key(c->token, "writes"), 0) + 1));
    return SOAP_OK;
}

// Options from "aud.options": entries separated by ";", each
// "<G711|G726|AAC>:<bit rates, comma separated>:<sample rates>" (an empty
// part leaves that list out); absent: no options list.
int __trt__GetAudioEncoderConfigurationOptions(struct soap* soap, _trt__GetAudioEncoderConfigurationOptions*,
                                               _trt__GetAudioEncoderConfigurationOptionsResponse& out) {
    int rc = Sim(soap).Enter(soap, "GetAudioEncoderConfigurationOptions");
    if (rc != SOAP_OK) {
        return rc;
    }
    std::string fields = Sim(soap).Value("aud.options");
    if (fields.empty()) {
        return SOAP_OK;
    }
    out.Options = soap_new_tt__AudioEncoderConfigurationOptions(soap);
    size_t pos = 0;
    while (pos <= fields.size()) {
        size_t end = fields.find(';', pos);
        std::string entry = fields.substr(pos, end == std::string::npos ? std::string::npos : end - pos);
        size_t c1 = entry.find(':');
        size_t c2 = c1 == std::string::npos ? std::string::npos : entry.find(':', c1 + 1);
        std::string enc = entry.substr(0, c1);
        auto* o = soap_new_tt__AudioEncoderConfigurationOption(soap);
        o->Encoding = enc == "G726"  ? tt__AudioEncoding__G726
                      : enc == "AAC" ? tt__AudioEncoding__AAC
                                     : tt__AudioEncoding__G711;
        auto list = [soap](const std::string& text) -> tt__IntItems* {
            if (text.empty()) {
                return nullptr;
            }
            auto* l = soap_new_tt__IntItems(soap);
            size_t p = 0;
            while (p <= text.size()) {
                size_t e = text.find(',', p);
                l->Items.push_back(atoi(text.substr(p, e == std::string::npos ? std::string::npos : e - p).c_str()));
                if (e == std::string::npos) {
                    break;
                }
                p = e + 1;
            }
            return l;
        };
        if (c1 != std::string::npos) {
            o->BitrateList = list(entry.substr(c1 + 1, c2 == std::string::npos ? std::string::npos : c2 - c1 - 1));
        }
        if (c2 != std::string::npos) {
            o->SampleRateList = list(entry.substr(c2 + 1));
        }
        out.Options->Options.push_back(o);
        if (end == std::string::npos) {
            break;
        }
        pos = end + 1;
    }
    return SOAP_OK;
}
