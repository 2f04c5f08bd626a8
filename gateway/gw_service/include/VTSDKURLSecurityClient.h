// Passes a listen URL to another gateway in encrypted form: fetches the
// other gateway's RSA public key once (ZORV_GET_PUBKEY_REQ), encrypts the
// URL with it (OAEP), codes it in Base64 and sends it in a JSON body
// (ZORV_GET_TOKEN_CHECK_RESULT_REQ). Both exchanges are synchronous.
//
// The public key is taken from the peer gateway's answer as it comes: the
// link to the peer is the only thing that vouches for it (peers rely on
// this exchange as it stands).
//
// Thread: one caller at a time; each request blocks the caller until the
// answer or the time-out (up to 21 s), so never call it on the thread that
// carries the answer. Holds no lock.
// Results: 0 success; 1 a failure of this side; 2 bad input (null link id,
// malformed answer); KEP_XML_INVALID (109100027) an unreadable key answer;
// otherwise the peer's response code.
#pragma once

#include <cstdint>
#include <string>

#include "UnCopy.h"

namespace BP {
class CCmd;
}
namespace VESK {
class CXml;
class CRSA_Public_Key;
}  // namespace VESK

// What the client asks of the link layer (the gateway's link manager in
// production; tests put their own in place).
class IVtsdkUrlLink {
public:
    virtual ~IVtsdkUrlLink() {}
    // The connected peer gateway's link (element type, link id); false when there is none.
    virtual bool GetPeerLink(uint32_t& elemType, std::string& linkId) = 0;
    // The answer (owned by the caller) or null on time-out or failure.
    virtual BP::CCmd* SyncSendReqMsg(uint32_t serviceId, int elemType, const char* linkId, const std::string& transId,
                                     uint32_t msgType, const void* body, uint32_t bodyLength, uint32_t timeout) = 0;
};

class VTSDKURLSecurityClient : public VESK::CUnCopy {
public:
    // Sends through the gateway's link manager.
    VTSDKURLSecurityClient();
    // Sends through the given link (not owned; must outlive the client).
    explicit VTSDKURLSecurityClient(IVtsdkUrlLink* link);
    ~VTSDKURLSecurityClient() override;

    bool Init();
    void UnInit();
    int RequestExchangeKey2VUZ(const std::string& url);
    int RequestPublicKey(const int& netElemType, const char* netLinkID);
    int BuildDestInfoXml(VESK::CXml& xml);
    int HandlePublicKeyResponse(BP::CCmd* cmd);
    int ParseRSAPublicKeyFromXML(VESK::CXml& xml);
    int BuildRequestExchangeKey(const unsigned char* listenInfo, int listenInfoLen);
    int HandleExchangeKeyResponse(BP::CCmd* cmd);

    bool HasPublicKey() const { return m_getPubKey; }
    const std::string& GetTransID() const { return m_strTransID; }
    // The Base64 text of the last encryption (empty without one).
    std::string GetEncodedText() const;

private:
    IVtsdkUrlLink* m_link;  // not owned
    bool m_init;
    unsigned char* m_rsaEncryptBuff;  // owned
    int m_rsaEncryptLen;
    unsigned char* m_rsaEncryptBase64EncodeBuff;  // owned
    int m_rsaEncryptBase64EncodeLen;
    VESK::CRSA_Public_Key* m_rsaPubKey;  // owned
    bool m_getPubKey;
    std::string m_version;
    std::string m_strTransID;
};
