// Value records of configuration-centre changes and of the media-port lists
// exchanged with the gateway main service, with their JSON forms.
//
// Reading a JSON object takes a key only when it is present, not null and of
// the right kind (text, or an integer for the kinds and counts); otherwise the
// field keeps its value. Reading never fails on a key of the wrong kind.
#pragma once

#include <list>
#include <string>

#include <json/value.h>

enum CONFIG_MANAGER_DATA_TYPE { TYPE_NULL = 0, TYPE_INT = 1, TYPE_STRING = 2, TYPE_LIST = 3, TYPE_UNORDEREDMAP = 4 };

enum PORT_PROCOTOL_TYPE { NULL_PROCOTOL_PORT = 0, UDP_PROCOTOL_PORT = 1, TCP_PROCOTOL_PORT = 2 };

// One configuration item changed through the configuration centre
// (body of ZORV_SET_VUZ_PLUGIN_CONFIG_REQ).
typedef struct _CONFIG_MANAGER_DATA_JSON {
    std::string configSection;                 // "ConfigSection"
    std::string configName;                    // "ConfigName"
    std::string configValue;                   // "ConfigValue"
    CONFIG_MANAGER_DATA_TYPE configValueType;  // "ConfigValueType"; set only from a message

    _CONFIG_MANAGER_DATA_JSON() : configValueType(TYPE_NULL) {}
} CONFIG_MANAGER_DATA_JSON;

// A GB 35114 security-configuration change (body of ZORV_MODIFY_GB35114_CONF_REQ).
// The three connection keys are cipher text.
typedef struct _CONFIG_35114_MODIFY_INFO {
    std::string caIp;        // "CAIp"
    std::string caPort;      // "CAPort"
    std::string caCert;      // "CACert"
    std::string raCert;      // "raCert"
    std::string raKeyIndex;  // "raKeyIndex"
    std::string kmsIp;       // "kmsIp"
    std::string kmsPort;     // "kmsPort"
    std::string kmsConnkey;  // "kmsConnkey"
    std::string hsmIp;       // "hsmIp"
    std::string hsmPort;     // "hsmPort"
    std::string hsmConnKey;  // "hsmConnKey"
    std::string svsIp;       // "svsIp"
    std::string svsPort;     // "svsPort"
    std::string svsConnkey;  // "svsConnkey"
} CONFIG_35114_MODIFY_INFO;

// The gateway's GB 35114 configuration as handed to the device registry.
struct VUZ_35114_CONFIG_INFO {
    std::string strCaIp;
    std::string strCaPort;
    std::string strCaCert;
    std::string strRaCert;
    std::string strRaKeyIndex;
    std::string strKmsIp;
    std::string strKmsPort;
    std::string strKmsConnkey;
    std::string strHsmIp;
    std::string strHsmPort;
    std::string strHsmConnKey;
    std::string strSvsIp;
    std::string strSvsPort;
    std::string strSvsConnkey;

    VUZ_35114_CONFIG_INFO() {}
    // Every field from the change record of the same name; keys stay cipher text.
    explicit VUZ_35114_CONFIG_INFO(const CONFIG_35114_MODIFY_INFO& info);
};

// A request for media ports.
typedef struct _PLUGIN_APPLY_PORT_REQ_DATA {
    unsigned int applyPortNumber;      // "ApplyPortNumber"
    PORT_PROCOTOL_TYPE applyPortType;  // "ApplyPortType"

    _PLUGIN_APPLY_PORT_REQ_DATA() : applyPortNumber(0), applyPortType(NULL_PROCOTOL_PORT) {}
} PLUGIN_APPLY_PORT_REQ_DATA;

// The answer: the ports granted, in the order of the array.
typedef struct _PLUGIN_APPLY_PORT_RSP_DATA {
    std::list<unsigned int> applyPortReturnList;  // "ApplyPortReturnList"
    PORT_PROCOTOL_TYPE applyPortReturnType;       // "ApplyPortReturnType"; set only from an answer

    _PLUGIN_APPLY_PORT_RSP_DATA() : applyPortReturnType(NULL_PROCOTOL_PORT) {}
} PLUGIN_APPLY_PORT_RSP_DATA;

// The media ports in use, reported to the main service.
typedef struct _PLUGIN_SEND_PORT_DATA {
    std::list<unsigned int> tcpUsedPortlist;  // "TCPUsedPortlist"
    std::list<unsigned int> udpUsedPortlist;  // "UDPUsedPortlist"
} PLUGIN_SEND_PORT_DATA;

// JSON forms. The readers return false only when `json` is not an object.
bool VuzConfigCenterFromJson(const Json::Value& json, CONFIG_MANAGER_DATA_JSON& out);
bool VuzConfigCenterFromJson(const Json::Value& json, CONFIG_35114_MODIFY_INFO& out);
bool VuzConfigCenterFromJson(const Json::Value& json, PLUGIN_APPLY_PORT_REQ_DATA& out);
bool VuzConfigCenterFromJson(const Json::Value& json, PLUGIN_APPLY_PORT_RSP_DATA& out);
bool VuzConfigCenterFromJson(const Json::Value& json, PLUGIN_SEND_PORT_DATA& out);
Json::Value VuzConfigCenterToJson(const CONFIG_MANAGER_DATA_JSON& in);
Json::Value VuzConfigCenterToJson(const CONFIG_35114_MODIFY_INFO& in);
Json::Value VuzConfigCenterToJson(const PLUGIN_APPLY_PORT_REQ_DATA& in);
Json::Value VuzConfigCenterToJson(const PLUGIN_APPLY_PORT_RSP_DATA& in);
// Empty lists are written as empty arrays.
Json::Value VuzConfigCenterToJson(const PLUGIN_SEND_PORT_DATA& in);
// Parses text (a body) into a JSON object; false for text that is not a JSON object.
bool VuzConfigCenterParse(const char* text, size_t length, Json::Value& out);
// Compact text of a JSON value followed by a line feed.
std::string VuzConfigCenterWrite(const Json::Value& json);
