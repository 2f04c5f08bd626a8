#include "onvif_sim_config.h"

#include <json/json.h>

#include <memory>

namespace {

bool ReadString(const Json::Value& obj, const char* key, std::string& out, std::string& err) {
    if (!obj.isMember(key)) {
        return true;
    }
    if (!obj[key].isString()) {
        err = std::string("\"") + key + "\" must be a text";
        return false;
    }
    out = obj[key].asString();
    return true;
}

bool ReadInt(const Json::Value& obj, const char* key, int& out, std::string& err) {
    if (!obj.isMember(key)) {
        return true;
    }
    if (!obj[key].isInt()) {
        err = std::string("\"") + key + "\" must be an integer";
        return false;
    }
    out = obj[key].asInt();
    return true;
}

bool ReadStringList(const Json::Value& obj, const char* key, std::vector<std::string>& out, std::string& err) {
    if (!obj.isMember(key)) {
        return true;
    }
    const Json::Value& list = obj[key];
    if (!list.isArray()) {
        err = std::string("\"") + key + "\" must be a list";
        return false;
    }
    out.clear();
    for (const auto& v : list) {
        if (!v.isString()) {
            err = std::string("\"") + key + "\" must hold texts";
            return false;
        }
        out.push_back(v.asString());
    }
    return true;
}

bool ReadAuth(const Json::Value& root, SimAuth& auth, std::string& err) {
    std::string text;
    if (!ReadString(root, "auth", text, err)) {
        return false;
    }
    if (text.empty() || text == "none") {
        auth = SimAuth::None;
    } else if (text == "wsse") {
        auth = SimAuth::Wsse;
    } else if (text == "digest") {
        auth = SimAuth::Digest;
    } else if (text == "basic") {
        auth = SimAuth::Basic;
    } else {
        err = "unknown \"auth\": " + text;
        return false;
    }
    return true;
}

bool ReadProfiles(const Json::Value& root, std::vector<SimProfile>& out, std::string& err) {
    if (!root.isMember("profiles")) {
        return true;
    }
    if (!root["profiles"].isArray()) {
        err = "\"profiles\" must be a list";
        return false;
    }
    out.clear();
    for (const auto& p : root["profiles"]) {
        if (!p.isObject()) {
            err = "\"profiles\" must hold objects";
            return false;
        }
        SimProfile prof;
        if (!ReadString(p, "token", prof.token, err) || !ReadString(p, "name", prof.name, err) ||
            !ReadString(p, "source", prof.source, err) || !ReadString(p, "encoder", prof.encoder, err) ||
            !ReadString(p, "audio", prof.audio, err)) {
            return false;
        }
        for (const char* key : {"ptz", "fixed"}) {
            if (p.isMember(key) && !p[key].isBool()) {
                err = std::string("\"") + key + "\" must be true or false";
                return false;
            }
        }
        prof.ptz = p.get("ptz", false).asBool();
        prof.fixed = p.get("fixed", false).asBool();
        out.push_back(prof);
    }
    return true;
}

bool ReadFaults(const Json::Value& root, std::map<std::string, SimFault>& out, std::string& err) {
    if (!root.isMember("faults")) {
        return true;
    }
    const Json::Value& faults = root["faults"];
    if (!faults.isObject()) {
        err = "\"faults\" must be an object";
        return false;
    }
    for (const auto& name : faults.getMemberNames()) {
        const Json::Value& f = faults[name];
        if (!f.isObject()) {
            err = "fault of " + name + " must be an object";
            return false;
        }
        SimFault fault;
        if (!ReadString(f, "reason", fault.reason, err) || !ReadString(f, "subcode", fault.subcode, err) ||
            !ReadString(f, "detail", fault.detail, err)) {
            return false;
        }
        if (f.isMember("soap11")) {
            if (!f["soap11"].isBool()) {
                err = "\"soap11\" must be true or false";
                return false;
            }
            fault.soap11 = f["soap11"].asBool();
        }
        out[name] = fault;
    }
    return true;
}

bool ReadDelays(const Json::Value& root, std::map<std::string, int>& out, std::string& err) {
    if (!root.isMember("delays")) {
        return true;
    }
    const Json::Value& delays = root["delays"];
    if (!delays.isObject()) {
        err = "\"delays\" must be an object";
        return false;
    }
    for (const auto& name : delays.getMemberNames()) {
        if (!delays[name].isInt() || delays[name].asInt() < 0) {
            err = "delay of " + name + " must be a count of milliseconds";
            return false;
        }
        out[name] = delays[name].asInt();
    }
    return true;
}

bool ReadServices(const Json::Value& root, std::map<std::string, std::string>& out, std::string& err) {
    if (!root.isMember("services")) {
        return true;
    }
    const Json::Value& services = root["services"];
    if (!services.isObject()) {
        err = "\"services\" must be an object";
        return false;
    }
    out.clear();
    for (const auto& name : services.getMemberNames()) {
        if (!services[name].isString()) {
            err = "service " + name + " must be a path";
            return false;
        }
        out[name] = services[name].asString();
    }
    return true;
}

}  // namespace

int ParseSimConfig(const std::string& text, SimConfig& out, std::string& err) {
    Json::Value root;
    Json::CharReaderBuilder builder;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    std::string parseErr;
    if (!reader->parse(text.data(), text.data() + text.size(), &root, &parseErr)) {
        err = "not JSON: " + parseErr;
        return 1;
    }
    if (!root.isObject()) {
        err = "the configuration must be an object";
        return 1;
    }
    SimConfig cfg;
    const Json::Value& device = root.isMember("device") ? root["device"] : Json::Value(Json::objectValue);
    if (!device.isObject()) {
        err = "\"device\" must be an object";
        return 1;
    }
    std::vector<std::string> audio;
    bool ok = ReadAuth(root, cfg.auth, err) && ReadString(root, "user", cfg.user, err) &&
              ReadString(root, "password", cfg.password, err) && ReadString(root, "realm", cfg.realm, err) &&
              ReadString(root, "tls_keyfile", cfg.tlsKeyFile, err) && ReadStringList(root, "open", cfg.open, err) &&
              ReadString(device, "manufacturer", cfg.manufacturer, err) &&
              ReadString(device, "model", cfg.model, err) && ReadString(device, "firmware", cfg.firmware, err) &&
              ReadString(device, "serial", cfg.serial, err) && ReadString(device, "hardware", cfg.hardware, err) &&
              ReadServices(root, cfg.services, err) && ReadStringList(root, "video_sources", cfg.videoSources, err) &&
              ReadInt(root, "audio_outputs", cfg.audioOutputs, err) && ReadInt(root, "ptz_nodes", cfg.ptzNodes, err) &&
              ReadInt(root, "inputs", cfg.inputs, err) && ReadInt(root, "relays", cfg.relays, err) &&
              ReadProfiles(root, cfg.profiles, err) && ReadStringList(root, "spare_encoders", cfg.spareEncoders, err) &&
              ReadStringList(root, "spare_audio", cfg.spareAudio, err) &&
              ReadInt(root, "audio_source_configs", cfg.audioSourceConfigs, err) &&
              ReadInt(root, "uri_length", cfg.uriLength, err) && ReadFaults(root, cfg.faults, err) &&
              ReadDelays(root, cfg.delaysMs, err);
    if (!ok) {
        return 1;
    }
    if (root.isMember("values")) {
        const Json::Value& v = root["values"];
        if (!v.isObject()) {
            err = "\"values\" must be an object";
            return 1;
        }
        for (const auto& key : v.getMemberNames()) {
            const Json::Value& item = v[key];
            if (item.isString()) {
                cfg.values[key] = item.asString();
            } else if (item.isNumeric() || item.isBool()) {
                Json::StreamWriterBuilder w;
                w["indentation"] = "";
                cfg.values[key] = Json::writeString(w, item);
            } else {
                err = "\"values\" must hold texts or numbers";
                return 1;
            }
        }
    }
    if (root.isMember("clock")) {
        const Json::Value& c = root["clock"];
        std::string type;
        if (!c.isObject() || !ReadString(c, "type", type, err) || !ReadString(c, "tz", cfg.clock.tz, err) ||
            !ReadStringList(c, "ntp", cfg.clock.ntpHosts, err)) {
            if (err.empty()) {
                err = "\"clock\" must be an object";
            }
            return 1;
        }
        cfg.clock.ntp = type == "NTP";
        cfg.clock.dst = c.get("dst", false).asBool();
        cfg.clock.noRecord = c.get("no_record", false).asBool();
        cfg.clock.ntpFromDhcp = c.get("ntp_dhcp", false).asBool();
    }
    if (root.isMember("focus_speed")) {
        const Json::Value& r = root["focus_speed"];
        if (!r.isArray() || r.size() != 2 || !r[0].isNumeric() || !r[1].isNumeric()) {
            err = "\"focus_speed\" must be [min, max]";
            return 1;
        }
        cfg.focusContinuous = true;
        cfg.focusMin = r[0].asFloat();
        cfg.focusMax = r[1].asFloat();
    }
    int presets = 0;
    if (!ReadInt(root, "presets", presets, err) || !ReadStringList(root, "preset_names", cfg.presetNames, err)) {
        return 1;
    }
    for (int i = static_cast<int>(cfg.presetNames.size()); i < presets; ++i) {
        cfg.presetNames.push_back("Preset " + std::to_string(i + 1));
    }
    if (root.isMember("no_snapshot")) {
        if (!root["no_snapshot"].isBool()) {
            err = "\"no_snapshot\" must be true or false";
            return 1;
        }
        cfg.noSnapshot = root["no_snapshot"].asBool();
    }
    if (root.isMember("audio_sources")) {
        if (!root["audio_sources"].isArray()) {
            err = "\"audio_sources\" must be a list";
            return 1;
        }
        for (const auto& v : root["audio_sources"]) {
            if (!v.isInt()) {
                err = "\"audio_sources\" must hold channel counts";
                return 1;
            }
            cfg.audioSources.push_back(v.asInt());
        }
    }
    out = cfg;
    return 0;
}
