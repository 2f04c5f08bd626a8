// The GB 35114 security servers (CA, KMS, HSM, SVS): their settings record,
// its XML form, validation, and handing the settings to the mediator; the
// O&M unit's settings edits and its answer to the gateway's query end here.
// Results: 0; 1 invalid or refused; KEP_XML_INVALID (109100027) a missing
// element or unknown configuration name; otherwise the mediator's code.
// Connection keys are never written to the logs.
// Thread: any; the mediator guards its own state.
#pragma once

#include <cstdint>

class ACE_Message_Block;
namespace VESK {
class CXml;
}

enum _GB35114_THIRD_SERVER_TYPE {
    GB35114_THIRD_SERVER_TYPE_CA = 0,
    GB35114_THIRD_SERVER_TYPE_KMS = 1,
    GB35114_THIRD_SERVER_TYPE_HSM = 2,
    GB35114_THIRD_SERVER_TYPE_SVS = 3,
    GB35114_THIRD_SERVER_TYPE_ALL = 4
};

struct GB35114_SERVER_CFG {
    char szCaIp[32];
    uint16_t iCaPort;
    char szCaCert[2048];
    char szRaCert[2048];
    char szRaKeyIndex[48];
    char szKmsIp[32];
    uint16_t iKmsPort;
    char szKmsConnKey[48];
    char szHsmIp[32];
    uint16_t iHsmPort;
    char szHsmConnKey[48];
    char szSvsIp[32];
    uint16_t iSvsPort;
    char szSvsConnKey[48];
};

namespace BP {

// A configuration edit of type "GB35114_CFG": one server's settings XML.
int HandleSetGB35114AuthServCfgReq(const char* name, const char* serverXml);
// Same entry under the name the configuration edit uses.
inline int SetGB35114AuthServCfg(const char* name, const char* serverXml) {
    return HandleSetGB35114AuthServCfgReq(name, serverXml);
}
// The O&M unit's answer with up to four servers' settings.
int HandleGetGB35114AuthServCfgRsp(ACE_Message_Block* pMb, GB35114_SERVER_CFG& config);

int parse35114ServCfgParamFromXML(VESK::CXml& xml, GB35114_SERVER_CFG& config, int kind);
int convertGB35114CfgCXml2Struct(const char* name, VESK::CXml& xml, GB35114_SERVER_CFG& config);
int convertGB35114CfgStruct2CXml(VESK::CXml& xml, const GB35114_SERVER_CFG& config);
// 0 valid, 1 invalid. Besides addresses and keys, a configured server needs
// a port of 1..65535; a configured CA needs PEM certificates and a key index.
int checkGB35114ServerCfgValid(const GB35114_SERVER_CFG& config, int kind);
int checkGB35114CfgValid(const GB35114_SERVER_CFG& config);

}  // namespace BP
