#include "VuzGb35114.h"

#include <openssl/bio.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include <cctype>
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "KepErrorCode.h"
#include "KepLogLine.h"
#include "VuzDeviceMgr.h"
#include "VuzUtility.h"
#include "Xml.h"
#include "kep_mediator.h"
#include "zorv_xml_msg.h"

namespace BP {

namespace {

const char* const kMediatorFolder = "/home/kep_vuz_big/config";
const int kMaxServersInList = 4;

struct FieldRef {
    const char* element;
    char* text;
    size_t size;
    uint16_t* port;
};

// The elements of one kind, in XML order.
int FieldsOf(GB35114_SERVER_CFG& c, int kind, FieldRef* out) {
    switch (kind) {
        case GB35114_THIRD_SERVER_TYPE_CA:
            out[0] = {"CaIp", c.szCaIp, sizeof(c.szCaIp), nullptr};
            out[1] = {"CaPort", nullptr, 0, &c.iCaPort};
            out[2] = {"CaCert", c.szCaCert, sizeof(c.szCaCert), nullptr};
            out[3] = {"RaCert", c.szRaCert, sizeof(c.szRaCert), nullptr};
            out[4] = {"RaKeyIndex", c.szRaKeyIndex, sizeof(c.szRaKeyIndex), nullptr};
            return 5;
        case GB35114_THIRD_SERVER_TYPE_KMS:
            out[0] = {"KmsIp", c.szKmsIp, sizeof(c.szKmsIp), nullptr};
            out[1] = {"KmsPort", nullptr, 0, &c.iKmsPort};
            out[2] = {"KmsConnKey", c.szKmsConnKey, sizeof(c.szKmsConnKey), nullptr};
            return 3;
        case GB35114_THIRD_SERVER_TYPE_HSM:
            out[0] = {"HsmIp", c.szHsmIp, sizeof(c.szHsmIp), nullptr};
            out[1] = {"HsmPort", nullptr, 0, &c.iHsmPort};
            out[2] = {"HsmConnKey", c.szHsmConnKey, sizeof(c.szHsmConnKey), nullptr};
            return 3;
        case GB35114_THIRD_SERVER_TYPE_SVS:
            out[0] = {"SvsIp", c.szSvsIp, sizeof(c.szSvsIp), nullptr};
            out[1] = {"SvsPort", nullptr, 0, &c.iSvsPort};
            out[2] = {"SvsConnKey", c.szSvsConnKey, sizeof(c.szSvsConnKey), nullptr};
            return 3;
        default:
            return 0;
    }
}

// A decimal port of 0..65535 written with digits only (empty is 0).
bool ParsePort(const char* text, uint16_t& port) {
    unsigned long value = 0;
    for (const char* p = text; *p != '\0'; ++p) {
        if (!std::isdigit(static_cast<unsigned char>(*p)) || p - text >= 5) {
            return false;
        }
        value = value * 10 + static_cast<unsigned long>(*p - '0');
    }
    if (value > 65535) {
        return false;
    }
    port = static_cast<uint16_t>(value);
    return true;
}

bool IsPemCertificate(const char* text) {
    std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new_mem_buf(text, -1), &BIO_free);
    if (!bio) {
        return false;
    }
    X509* cert = PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr);
    if (cert == nullptr) {
        return false;
    }
    X509_free(cert);
    return true;
}

bool IsKeyIndex(const char* text) {
    if (*text == '\0') {
        return false;
    }
    for (const char* p = text; *p != '\0'; ++p) {
        if (!std::isalnum(static_cast<unsigned char>(*p)) && *p != '_' && *p != '-') {
            return false;
        }
    }
    return true;
}

bool CheckAddress(const char* ip, uint16_t port, const char* what) {
    if (!CVuzUtility::Instance().IsIPv4(ip)) {
        KEP_LOGLINE_ERROR(1, "Check 35114 server ip", "%s ip error.", what);
        return false;
    }
    if (port == 0) {
        KEP_LOGLINE_ERROR(1, "Check 35114 server port", "%s port error.", what);
        return false;
    }
    return true;
}

int GiveToMediator(const GB35114_SERVER_CFG& config, const char* description) {
    VESK::CXml xml;
    const int converted = convertGB35114CfgStruct2CXml(xml, config);
    if (converted != 0) {
        KEP_LOGLINE_ERROR(converted, description, "%s", "Convert GB35114 config struct to xml failed!");
        return converted;
    }
    unsigned length = 0;
    const char* text = xml.GetXMLStream(length);
    const int result = setConnectionInfo(kMediatorFolder, text != nullptr ? text : "");
    KEP_LOGLINE_INFO(description, "setConnectionInfo return[%d, 0x%x].", result, static_cast<unsigned>(result));
    if (result != 0) {
        KEP_LOGLINE_ERROR(result, description, "%s", "Failed to setConnectionInfo!");
    }
    return result;
}

}  // namespace

int parse35114ServCfgParamFromXML(VESK::CXml& xml, GB35114_SERVER_CFG& config, int kind) {
    FieldRef fields[5];
    const int count = FieldsOf(config, kind, fields);
    if (count == 0) {
        KEP_LOGLINE_DEBUG("%s", "parse35114ServCfgParamFromXML enServerType is wrong.");
        return 1;
    }
    xml.GetRootPos();
    for (int i = 0; i < count; ++i) {
        const char* value = xml.GetElemValueEx((std::string("/") + fields[i].element).c_str());
        if (value == nullptr && !xml.FindElemEx((std::string("/") + fields[i].element).c_str())) {
            KEP_LOGLINE_DEBUG("parse35114ServCfgParamFromXML XMl Node[%s] unexist.", fields[i].element);
            return KEP_XML_INVALID;
        }
        const char* text = value != nullptr ? value : "";
        if (fields[i].port != nullptr) {
            if (!ParsePort(text, *fields[i].port)) {
                KEP_LOGLINE_ERROR(1, "parse35114ServCfgParamFromXML", "%s is not a port number.", fields[i].element);
                return 1;
            }
            continue;
        }
        const size_t length = std::strlen(text);
        if (length >= fields[i].size) {
            KEP_LOGLINE_ERROR(1, "parse35114ServCfgParamFromXML", "snprintf_s %s failed", fields[i].element);
            return 1;
        }
        std::memcpy(fields[i].text, text, length + 1);
    }
    return 0;
}

int convertGB35114CfgCXml2Struct(const char* name, VESK::CXml& xml, GB35114_SERVER_CFG& config) {
    static const struct {
        const char* name;
        int kind;
        const char* label;
    } kinds[] = {{"CAServer", GB35114_THIRD_SERVER_TYPE_CA, "Ca"},
                 {"KMSServer", GB35114_THIRD_SERVER_TYPE_KMS, "Kms"},
                 {"HSMServer", GB35114_THIRD_SERVER_TYPE_HSM, "Hsm"},
                 {"SVSServer", GB35114_THIRD_SERVER_TYPE_SVS, "Svs"}};
    for (const auto& k : kinds) {
        if (name != nullptr && std::strcmp(name, k.name) == 0) {
            if (parse35114ServCfgParamFromXML(xml, config, k.kind) != 0) {
                KEP_LOGLINE_ERROR(1, "convertGB35114CfgCXml2Struct", "%s xmlServerReq parse failed.", k.label);
                return 1;
            }
            return 0;
        }
    }
    KEP_LOGLINE_ERROR(KEP_XML_INVALID, "convertGB35114CfgCXml2Struct", "%s", "XML Node[ConfigName] is worong.");
    return KEP_XML_INVALID;
}

int convertGB35114CfgStruct2CXml(VESK::CXml& xml, const GB35114_SERVER_CFG& c) {
    const std::pair<const char*, std::string> items[] = {{"CaIp", c.szCaIp},
                                                         {"CaPort", std::to_string(c.iCaPort)},
                                                         {"CaCert", c.szCaCert},
                                                         {"RaCert", c.szRaCert},
                                                         {"RaKeyIndex", c.szRaKeyIndex},
                                                         {"KmsIp", c.szKmsIp},
                                                         {"KmsPort", std::to_string(c.iKmsPort)},
                                                         {"KmsConnKey", c.szKmsConnKey},
                                                         {"HsmIp", c.szHsmIp},
                                                         {"HsmPort", std::to_string(c.iHsmPort)},
                                                         {"HsmConnKey", c.szHsmConnKey},
                                                         {"SvsIp", c.szSvsIp},
                                                         {"SvsPort", std::to_string(c.iSvsPort)},
                                                         {"SvsConnKey", c.szSvsConnKey}};
    if (!xml.AddDeclaration("1.0", "UTF-8", nullptr) || !xml.AddElem("Content")) {
        return 1;
    }
    xml.AddChildElem(items[0].first);
    xml.IntoElem();
    xml.SetElemValue(items[0].second.c_str());
    for (size_t i = 1; i < sizeof(items) / sizeof(items[0]); ++i) {
        xml.AddElem(items[i].first);
        xml.SetElemValue(items[i].second.c_str());
    }
    xml.OutOfElem();
    return 0;
}

int checkGB35114ServerCfgValid(const GB35114_SERVER_CFG& c, int kind) {
    CVuzUtility& util = CVuzUtility::Instance();
    switch (kind) {
        case GB35114_THIRD_SERVER_TYPE_CA:
            if (c.szCaIp[0] == '\0') {
                return 0;
            }
            if (!CheckAddress(c.szCaIp, c.iCaPort, "Ca")) {
                return 1;
            }
            if (!IsPemCertificate(c.szCaCert) || !IsPemCertificate(c.szRaCert)) {
                KEP_LOGLINE_ERROR(1, "Check 35114 server certificate", "%s",
                                  "Ca or Ra certificate is not a PEM certificate.");
                return 1;
            }
            if (!IsKeyIndex(c.szRaKeyIndex)) {
                KEP_LOGLINE_ERROR(1, "Check 35114 server key index", "%s", "RaKeyIndex error.");
                return 1;
            }
            return 0;
        case GB35114_THIRD_SERVER_TYPE_KMS:
        case GB35114_THIRD_SERVER_TYPE_HSM:
        case GB35114_THIRD_SERVER_TYPE_SVS: {
            const char* ip = kind == GB35114_THIRD_SERVER_TYPE_KMS   ? c.szKmsIp
                             : kind == GB35114_THIRD_SERVER_TYPE_HSM ? c.szHsmIp
                                                                     : c.szSvsIp;
            const uint16_t port = kind == GB35114_THIRD_SERVER_TYPE_KMS   ? c.iKmsPort
                                  : kind == GB35114_THIRD_SERVER_TYPE_HSM ? c.iHsmPort
                                                                          : c.iSvsPort;
            const char* key = kind == GB35114_THIRD_SERVER_TYPE_KMS   ? c.szKmsConnKey
                              : kind == GB35114_THIRD_SERVER_TYPE_HSM ? c.szHsmConnKey
                                                                      : c.szSvsConnKey;
            const char* label = kind == GB35114_THIRD_SERVER_TYPE_KMS   ? "Kms"
                                : kind == GB35114_THIRD_SERVER_TYPE_HSM ? "Hsm"
                                                                        : "Svs";
            if (ip[0] == '\0') {
                return 0;
            }
            if (!CheckAddress(ip, port, label)) {
                return 1;
            }
            if (!util.checkPassword(key, 32)) {
                KEP_LOGLINE_ERROR(1, "Check 35114 server connect key", "%sConnKey error.", label);
                return 1;
            }
            return 0;
        }
        default:
            KEP_LOGLINE_DEBUG("%s", "checkGB35114ServerCfgValid enServerType is wrong.");
            return 1;
    }
}

int checkGB35114CfgValid(const GB35114_SERVER_CFG& config) {
    for (int kind = GB35114_THIRD_SERVER_TYPE_CA; kind <= GB35114_THIRD_SERVER_TYPE_SVS; ++kind) {
        if (checkGB35114ServerCfgValid(config, kind) != 0) {
            return 1;
        }
    }
    return 0;
}

int HandleSetGB35114AuthServCfgReq(const char* name, const char* serverXml) {
    const char* const title = "Handle set 35114 sever config param request";
    VESK::CXml xml;
    if (serverXml == nullptr || !xml.Parse(serverXml)) {
        KEP_LOGLINE_ERROR(KEP_XML_INVALID, title, "%s", "xmlServerReq parse failed.");
        return KEP_XML_INVALID;
    }
    std::unique_ptr<GB35114_SERVER_CFG> config(new (std::nothrow) GB35114_SERVER_CFG());
    if (!config) {
        KEP_LOGLINE_ERROR(1, title, "%s", "Point pStCfgServParam is null.");
        return 1;
    }
    const int converted = convertGB35114CfgCXml2Struct(name, xml, *config);
    if (converted != 0) {
        KEP_LOGLINE_ERROR(converted, title, "%s", "Convert GB35114 config xml to struct failed!");
        return converted;
    }
    if (checkGB35114CfgValid(*config) != 0) {
        KEP_LOGLINE_ERROR(1, "Check 35114 cfg", "%s", "data is invalid.");
        return 1;
    }
    if (CDeviceMgr::Instance().getMediatorInitRes(nullptr) != 0) {
        return 1;
    }
    return GiveToMediator(*config, title);
}

int HandleGetGB35114AuthServCfgRsp(ACE_Message_Block* pMb, GB35114_SERVER_CFG& config) {
    const char* const title = "Handle get 35114 sever config param reponse";
    KEP_LOGLINE_INFO(title, "%s", "start.");
    if (pMb == nullptr || pMb->rd_ptr() == nullptr) {
        return KEP_PARA_INVALID;
    }
    CZorvXMLMsg message;
    const uint32_t decoded = message.decodeStream(pMb->rd_ptr(), static_cast<int>(pMb->length()));
    if (decoded != 0) {
        return static_cast<int>(decoded);
    }
    VESK::CXml xml;
    if (message.GetXML() == nullptr || !xml.Parse(message.GetXML())) {
        return KEP_XML_INVALID;
    }
    (void)CDeviceMgr::Instance().getMediatorInitRes(nullptr);
    xml.GetRootPos();
    if (!xml.IntoElem() || !xml.FindElem("ConfigList") || !xml.IntoElem()) {
        KEP_LOGLINE_ERROR(KEP_XML_INVALID, title, "%s", "XML Node[ConfigList] unexist.");
        return KEP_XML_INVALID;
    }
    int parsed = 0;
    for (int i = 0; i < kMaxServersInList && parsed == 0; ++i) {
        if (i > 0 && !xml.NextElem()) {
            break;
        }
        if (!xml.IntoElem()) {
            parsed = KEP_XML_INVALID;
            break;
        }
        const char* name = xml.FindElem("ConfigName") ? xml.GetElemValue() : nullptr;
        if (name == nullptr) {
            KEP_LOGLINE_ERROR(KEP_XML_INVALID, title, "%s", "XML Node[ConfigName] unexist.");
            parsed = KEP_XML_INVALID;
            break;
        }
        const std::string configName = name;
        const char* value = xml.FindElem("ConfigValue") ? xml.GetElemValue() : nullptr;
        if (value == nullptr) {
            KEP_LOGLINE_ERROR(KEP_XML_INVALID, title, "%s", "XML Node[ConfigValue] unexist.");
            parsed = KEP_XML_INVALID;
            break;
        }
        std::string serverText = value;
        CVuzUtility::Instance().strReplace(serverText, "&lt;", "<");
        CVuzUtility::Instance().strReplace(serverText, "&gt;", ">");
        xml.OutOfElem();
        VESK::CXml server;
        if (!server.Parse(serverText.c_str())) {
            KEP_LOGLINE_ERROR(KEP_XML_INVALID, title, "%s", "xmlServerReq parse failed.");
            parsed = KEP_XML_INVALID;
            break;
        }
        if (convertGB35114CfgCXml2Struct(configName.c_str(), server, config) != 0) {
            parsed = 1;
        }
    }
    if (parsed != 0) {
        KEP_LOGLINE_ERROR(parsed, title, "%s", "Failed to parse XML due to lack some important element!");
        return parsed;
    }
    if (checkGB35114CfgValid(config) != 0) {
        KEP_LOGLINE_ERROR(1, title, "%s", "data is invalid.");
        return 1;
    }
    return GiveToMediator(config, title);
}

}  // namespace BP
