// Security records of GB 35114 signalling, carried between the gateway's
// adapter and the SIP stack. Plain values; copy freely.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The security header of one GB 35114 message. iGB35114ReqMsgRet on a
// received message: -7 no GB 35114 security, 0 verified, -1 not checked,
// any other value: the check failed.
struct GB35114_MSG_HEADER {
    std::string strDate;
    std::string strNonce;
    std::string strAlgorithm;
    std::string strMethod;
    std::string strCallID;
    std::string strFrom;
    std::string strTo;
    std::string strVKEK;
    std::string strKeyLabel;
    int32_t iGB35114ReqMsgRet = -1;
};

// The GB 35114 values of a REGISTER exchange.
struct GB35114_HEADER {
    std::string strAuthorizationValue;
    std::string strCapabilityAlgorithm;
    std::string strKeyVersion;
    std::string strRandom1;
    std::string strRandom2;
    std::string strDeviceID;
    std::string strServerID;
    std::string strSign1;
    std::string strRespVKEK;
    std::string strRespSign2;
};

// Algorithms one side offers, one list per class (A, H, S, SI).
struct CAPABILITYALGORITHM {
    std::vector<std::string> vecAlgorithmA;
    std::vector<std::string> vecAlgorithmH;
    std::vector<std::string> vecAlgorithmS;
    std::vector<std::string> vecAlgorithmSI;
};
