// JSON forms of the configuration-centre and port records.
#include "VuzConfigCenter.h"

#include <memory>

#include <json/reader.h>
#include <json/writer.h>

namespace {

void takeText(const Json::Value& json, const char* key, std::string& field) {
    const Json::Value* v = json.find(key, key + std::char_traits<char>::length(key));
    if (v != nullptr && v->isString()) {
        field = v->asString();
    }
}

template <typename Enum>
void takeKind(const Json::Value& json, const char* key, Enum& field) {
    const Json::Value* v = json.find(key, key + std::char_traits<char>::length(key));
    if (v != nullptr && v->isInt()) {
        field = static_cast<Enum>(v->asInt());
    }
}

void takeCount(const Json::Value& json, const char* key, unsigned int& field) {
    const Json::Value* v = json.find(key, key + std::char_traits<char>::length(key));
    if (v != nullptr && v->isUInt()) {
        field = v->asUInt();
    }
}

void takeList(const Json::Value& json, const char* key, std::list<unsigned int>& field) {
    const Json::Value* v = json.find(key, key + std::char_traits<char>::length(key));
    if (v == nullptr || !v->isArray()) {
        return;
    }
    std::list<unsigned int> ports;
    for (Json::ArrayIndex i = 0; i < v->size(); ++i) {
        const Json::Value& item = (*v)[i];
        if (item.isUInt()) {
            ports.push_back(item.asUInt());
        }
    }
    field.swap(ports);
}

Json::Value listToJson(const std::list<unsigned int>& ports) {
    Json::Value array(Json::arrayValue);
    for (std::list<unsigned int>::const_iterator it = ports.begin(); it != ports.end(); ++it) {
        array.append(Json::Value(*it));
    }
    return array;
}

}  // namespace

VUZ_35114_CONFIG_INFO::VUZ_35114_CONFIG_INFO(const CONFIG_35114_MODIFY_INFO& info)
    : strCaIp(info.caIp),
      strCaPort(info.caPort),
      strCaCert(info.caCert),
      strRaCert(info.raCert),
      strRaKeyIndex(info.raKeyIndex),
      strKmsIp(info.kmsIp),
      strKmsPort(info.kmsPort),
      strKmsConnkey(info.kmsConnkey),
      strHsmIp(info.hsmIp),
      strHsmPort(info.hsmPort),
      strHsmConnKey(info.hsmConnKey),
      strSvsIp(info.svsIp),
      strSvsPort(info.svsPort),
      strSvsConnkey(info.svsConnkey) {}

bool VuzConfigCenterFromJson(const Json::Value& json, CONFIG_MANAGER_DATA_JSON& out) {
    if (!json.isObject()) {
        return false;
    }
    takeText(json, "ConfigSection", out.configSection);
    takeText(json, "ConfigName", out.configName);
    takeText(json, "ConfigValue", out.configValue);
    takeKind(json, "ConfigValueType", out.configValueType);
    return true;
}

bool VuzConfigCenterFromJson(const Json::Value& json, CONFIG_35114_MODIFY_INFO& out) {
    if (!json.isObject()) {
        return false;
    }
    takeText(json, "CAIp", out.caIp);
    takeText(json, "CAPort", out.caPort);
    takeText(json, "CACert", out.caCert);
    takeText(json, "raCert", out.raCert);
    takeText(json, "raKeyIndex", out.raKeyIndex);
    takeText(json, "kmsIp", out.kmsIp);
    takeText(json, "kmsPort", out.kmsPort);
    takeText(json, "kmsConnkey", out.kmsConnkey);
    takeText(json, "hsmIp", out.hsmIp);
    takeText(json, "hsmPort", out.hsmPort);
    takeText(json, "hsmConnKey", out.hsmConnKey);
    takeText(json, "svsIp", out.svsIp);
    takeText(json, "svsPort", out.svsPort);
    takeText(json, "svsConnkey", out.svsConnkey);
    return true;
}

bool VuzConfigCenterFromJson(const Json::Value& json, PLUGIN_APPLY_PORT_REQ_DATA& out) {
    if (!json.isObject()) {
        return false;
    }
    takeCount(json, "ApplyPortNumber", out.applyPortNumber);
    takeKind(json, "ApplyPortType", out.applyPortType);
    return true;
}

bool VuzConfigCenterFromJson(const Json::Value& json, PLUGIN_APPLY_PORT_RSP_DATA& out) {
    if (!json.isObject()) {
        return false;
    }
    takeList(json, "ApplyPortReturnList", out.applyPortReturnList);
    takeKind(json, "ApplyPortReturnType", out.applyPortReturnType);
    return true;
}

bool VuzConfigCenterFromJson(const Json::Value& json, PLUGIN_SEND_PORT_DATA& out) {
    if (!json.isObject()) {
        return false;
    }
    takeList(json, "TCPUsedPortlist", out.tcpUsedPortlist);
    takeList(json, "UDPUsedPortlist", out.udpUsedPortlist);
    return true;
}

Json::Value VuzConfigCenterToJson(const CONFIG_MANAGER_DATA_JSON& in) {
    Json::Value json(Json::objectValue);
    json["ConfigSection"] = in.configSection;
    json["ConfigName"] = in.configName;
    json["ConfigValue"] = in.configValue;
    json["ConfigValueType"] = static_cast<int>(in.configValueType);
    return json;
}

Json::Value VuzConfigCenterToJson(const CONFIG_35114_MODIFY_INFO& in) {
    Json::Value json(Json::objectValue);
    json["CAIp"] = in.caIp;
    json["CAPort"] = in.caPort;
    json["CACert"] = in.caCert;
    json["raCert"] = in.raCert;
    json["raKeyIndex"] = in.raKeyIndex;
    json["kmsIp"] = in.kmsIp;
    json["kmsPort"] = in.kmsPort;
    json["kmsConnkey"] = in.kmsConnkey;
    json["hsmIp"] = in.hsmIp;
    json["hsmPort"] = in.hsmPort;
    json["hsmConnKey"] = in.hsmConnKey;
    json["svsIp"] = in.svsIp;
    json["svsPort"] = in.svsPort;
    json["svsConnkey"] = in.svsConnkey;
    return json;
}

Json::Value VuzConfigCenterToJson(const PLUGIN_APPLY_PORT_REQ_DATA& in) {
    Json::Value json(Json::objectValue);
    json["ApplyPortNumber"] = in.applyPortNumber;
    json["ApplyPortType"] = static_cast<int>(in.applyPortType);
    return json;
}

Json::Value VuzConfigCenterToJson(const PLUGIN_APPLY_PORT_RSP_DATA& in) {
    Json::Value json(Json::objectValue);
    json["ApplyPortReturnList"] = listToJson(in.applyPortReturnList);
    json["ApplyPortReturnType"] = static_cast<int>(in.applyPortReturnType);
    return json;
}

Json::Value VuzConfigCenterToJson(const PLUGIN_SEND_PORT_DATA& in) {
    Json::Value json(Json::objectValue);
    json["TCPUsedPortlist"] = listToJson(in.tcpUsedPortlist);
    json["UDPUsedPortlist"] = listToJson(in.udpUsedPortlist);
    return json;
}

bool VuzConfigCenterParse(const char* text, size_t length, Json::Value& out) {
    if (text == nullptr || length == 0) {
        return false;
    }
    Json::CharReaderBuilder builder;
    builder["collectComments"] = false;
    builder["stackLimit"] = 64;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    Json::Value value;
    std::string errors;
    try {
        if (!reader->parse(text, text + length, &value, &errors) || !value.isObject()) {
            return false;
        }
    } catch (const Json::Exception&) {
        // Nesting beyond the stack limit is reported by an exception.
        return false;
    }
    out.swap(value);
    return true;
}

std::string VuzConfigCenterWrite(const Json::Value& json) {
    Json::StreamWriterBuilder builder;
    builder["indentation"] = "";
    return Json::writeString(builder, json) + "\n";
}
