#include "VTSDKURLSecurityClient.h"

#include <ace/Message_Block.h>
#include <arpa/inet.h>
#include <json/json.h>

#include <cstring>
#include <memory>

#include "Base64.h"
#include "Cmd.h"
#include "KepErrorCode.h"
#include "KepLogLine.h"
#include "RSAKey.h"
#include "TransactionMgr.h"
#include "VuzConnectionMgr.h"
#include "Xml.h"
#include "ZorvMsgType.h"
#include "zorv_msg_header.h"
#include "zorv_xml_msg.h"

namespace {

const char* const kTitle = "VTSDK URL security client.";
const uint32_t kSecurityMessageMinLength = 122;
const uint32_t kRsaDecryptFail = 2;
const size_t kListenInfoSize = 64;
const int kOaepPadding = 4;
const uint32_t kRequestTimeout = 20;

class ConnectionMgrLink : public IVtsdkUrlLink {
public:
    bool GetPeerLink(uint32_t& elemType, std::string& linkId) override {
        return CVuzConnectionMgr::Instance().GetLinkInfoByType(BP::SUBSYS_VUZ, elemType, linkId);
    }
    BP::CCmd* SyncSendReqMsg(uint32_t serviceId, int elemType, const char* linkId, const std::string& transId,
                             uint32_t msgType, const void* body, uint32_t bodyLength, uint32_t timeout) override {
        return CVuzConnectionMgr::Instance().SyncSendReqMsg(serviceId, elemType, linkId, transId, msgType, body,
                                                            bodyLength, timeout);
    }
};

ConnectionMgrLink& DefaultLink() {
    static ConnectionMgrLink link;
    return link;
}

}  // namespace

VTSDKURLSecurityClient::VTSDKURLSecurityClient() : VTSDKURLSecurityClient(&DefaultLink()) {}

VTSDKURLSecurityClient::VTSDKURLSecurityClient(IVtsdkUrlLink* link)
    : m_link(link != nullptr ? link : &DefaultLink()),
      m_init(false),
      m_rsaEncryptBuff(nullptr),
      m_rsaEncryptLen(0),
      m_rsaEncryptBase64EncodeBuff(nullptr),
      m_rsaEncryptBase64EncodeLen(0),
      m_rsaPubKey(nullptr),
      m_getPubKey(false) {}

VTSDKURLSecurityClient::~VTSDKURLSecurityClient() { UnInit(); }

bool VTSDKURLSecurityClient::Init() {
    m_init = true;
    return true;
}

void VTSDKURLSecurityClient::UnInit() {
    if (!m_init) {
        KEP_LOGLINE_WARN(kTitle, "%s", "is not init");
        return;
    }
    delete m_rsaPubKey;
    m_rsaPubKey = nullptr;
    delete[] m_rsaEncryptBuff;
    m_rsaEncryptBuff = nullptr;
    delete[] m_rsaEncryptBase64EncodeBuff;
    m_rsaEncryptBase64EncodeBuff = nullptr;
    m_rsaEncryptLen = 0;
    m_rsaEncryptBase64EncodeLen = 0;
    m_getPubKey = false;
}

std::string VTSDKURLSecurityClient::GetEncodedText() const {
    if (m_rsaEncryptBase64EncodeBuff == nullptr) {
        return std::string();
    }
    return std::string(reinterpret_cast<const char*>(m_rsaEncryptBase64EncodeBuff));
}

int VTSDKURLSecurityClient::RequestExchangeKey2VUZ(const std::string& url) {
    Init();
    uint32_t elemType = 0;
    std::string linkId;
    m_link->GetPeerLink(elemType, linkId);
    KEP_LOGLINE_INFO(kTitle, "before RequestPublicKey elementType[%u] netLinkID[%s]", elemType, linkId.c_str());
    if (RequestPublicKey(VUZ_ELEM_TYPE_VUZ, linkId.c_str()) != 0) {
        KEP_LOGLINE_ERROR(KEP_FAIL, kTitle, "%s", "RequestPublicKey fail");
        return 1;
    }
    unsigned char listenInfo[kListenInfoSize] = {0};
    if (url.size() >= kListenInfoSize) {
        KEP_LOGLINE_ERROR(KEP_FAIL, kTitle, "%s", "memcpy_s  fail");
        return 1;
    }
    std::memcpy(listenInfo, url.data(), url.size());
    const int built = BuildRequestExchangeKey(listenInfo, static_cast<int>(url.size() + 1));
    std::memset(listenInfo, 0, sizeof(listenInfo));
    if (built != 0) {
        KEP_LOGLINE_ERROR(KEP_FAIL, kTitle, "%s", "BuildRequestExchangeKey fail");
        UnInit();
        return 1;
    }
    KEP_LOGLINE_INFO(kTitle, "transID[%s].", m_strTransID.c_str());
    Json::Value body;
    body["URL"] = GetEncodedText();
    Json::StreamWriterBuilder writer;
    writer["indentation"] = "";
    // A compact object ended by a line feed, as peers read it.
    const std::string text = Json::writeString(writer, body) + "\n";
    std::unique_ptr<BP::CCmd> answer(m_link->SyncSendReqMsg(1, VUZ_ELEM_TYPE_VUZ, linkId.c_str(), m_strTransID,
                                                            ZORV_GET_TOKEN_CHECK_RESULT_REQ, text.data(),
                                                            static_cast<uint32_t>(text.size()), kRequestTimeout));
    if (answer == nullptr) {
        KEP_LOGLINE_ERROR(KEP_FAIL, kTitle, "%s", "[ZORV_GET_TOKEN_CHECK_RESULT_REQ]the cmdReturnData is null");
        UnInit();
        return 1;
    }
    return HandleExchangeKeyResponse(answer.get());
}

int VTSDKURLSecurityClient::RequestPublicKey(const int& netElemType, const char* netLinkID) {
    if (!m_init) {
        KEP_LOGLINE_ERROR(KEP_FAIL, kTitle, "%s", "not yet init");
        return 1;
    }
    if (m_getPubKey) {
        return 0;
    }
    if (netLinkID == nullptr) {
        KEP_LOGLINE_ERROR(KEP_PARA_INVALID, kTitle, "%s", "header check");
        return 2;
    }
    VESK::CXml xml;
    if (BuildDestInfoXml(xml) != 0) {
        KEP_LOGLINE_ERROR(KEP_FAIL, kTitle, "%s", "BuildDestInfoXml fail");
        return 1;
    }
    unsigned length = 0;
    const char* text = xml.GetXMLStream(length);
    if (text == nullptr || length == 0) {
        KEP_LOGLINE_ERROR(KEP_FAIL, kTitle, "%s", "GetXMLStream fail");
        return 1;
    }
    m_strTransID = BP::CMKTransID::Instance().GenerateTransID();
    std::unique_ptr<BP::CCmd> answer(m_link->SyncSendReqMsg(0, netElemType, netLinkID, m_strTransID,
                                                            ZORV_GET_PUBKEY_REQ, text, length, kRequestTimeout));
    if (answer == nullptr) {
        KEP_LOGLINE_ERROR(KEP_FAIL, kTitle, "%s", "[ZORV_GET_PUBKEY_REQ]the cmdReturnData is null");
        return 1;
    }
    return HandlePublicKeyResponse(answer.get());
}

int VTSDKURLSecurityClient::BuildDestInfoXml(VESK::CXml& xml) {
    if (!xml.AddDeclaration("1.0", "UTF-8", nullptr)) {
        KEP_LOGLINE_ERROR(KEP_FAIL, kTitle, "%s", "AddDeclaration fail");
        return 1;
    }
    if (!xml.MkAndSetElemValueEx("Content/RnsVersion", "1")) {
        KEP_LOGLINE_ERROR(KEP_FAIL, kTitle, "%s", "MkAndSetElemValueEx(Version) fail");
        return 1;
    }
    return 0;
}

int VTSDKURLSecurityClient::HandlePublicKeyResponse(BP::CCmd* cmd) {
    if (!m_init) {
        KEP_LOGLINE_ERROR(KEP_FAIL, kTitle, "%s", "not yet init");
        return 1;
    }
    ACE_Message_Block* block = cmd != nullptr ? cmd->GetMsgBlock() : nullptr;
    if (block == nullptr || block->length() <= kSecurityMessageMinLength) {
        KEP_LOGLINE_ERROR(KEP_PARA_INVALID, kTitle, "%s", "header check fail");
        return 2;
    }
    if (block->rd_ptr() == nullptr) {
        KEP_LOGLINE_ERROR(KEP_FAIL, kTitle, "%s", "NULL == reqPubKeyHeader");
        UnInit();
        return 1;
    }
    ZorvMsgHeader header;
    BP::CZorvMsgBase::HeaderFromNet(block->rd_ptr(), header);
    if (header.uiPacketLength <= kSecurityMessageMinLength) {
        KEP_LOGLINE_ERROR(KEP_FAIL, kTitle, "PacketLength[%u] <= SECURITY_MESSAGE_MIN_LENGTH", header.uiPacketLength);
        return 1;
    }
    if (header.uiRspCode != 0) {
        KEP_LOGLINE_ERROR(KEP_FAIL, kTitle, "%s", "KEP_SUCCEED != uiRspCode");
        return static_cast<int>(header.uiRspCode);
    }
    BP::CZorvXMLMsg message;
    const uint32_t decoded = message.decode(block);
    if (decoded != 0) {
        return static_cast<int>(decoded);
    }
    VESK::CXml xml;
    if (message.GetXML() == nullptr || !xml.Parse(message.GetXML()) || xml.GetElem() == nullptr) {
        return KEP_XML_INVALID;
    }
    const int ret = ParseRSAPublicKeyFromXML(xml);
    if (ret != 0) {
        KEP_LOGLINE_ERROR(KEP_FAIL, kTitle, "%s", "ParseRSAPublicKeyFromXML failed ");
    }
    m_getPubKey = ret == 0;
    return ret;
}

int VTSDKURLSecurityClient::ParseRSAPublicKeyFromXML(VESK::CXml& xml) {
    const char* n = xml.GetElemValueEx("Content/PublicKey/N");
    std::string modulus = n != nullptr ? n : "";
    const char* e = xml.GetElemValueEx("Content/PublicKey/E");
    if (n == nullptr || e == nullptr) {
        KEP_LOGLINE_ERROR(KEP_PARA_INVALID, kTitle, "%s", " NULL == N || NULL == E ");
        return 2;
    }
    delete m_rsaPubKey;
    m_rsaPubKey = new (std::nothrow) VESK::CRSA_Public_Key(modulus.c_str(), e);
    if (m_rsaPubKey == nullptr) {
        KEP_LOGLINE_ERROR(KEP_FAIL, kTitle, "%s", "new m_rsaPubKey failed");
        return 1;
    }
    m_rsaEncryptLen = m_rsaPubKey->EncryptedBufferLength();
    m_rsaEncryptBase64EncodeLen = VESK::CBase64::GetEncodeBinarySize(m_rsaEncryptLen);
    delete[] m_rsaEncryptBuff;
    m_rsaEncryptBuff = nullptr;
    delete[] m_rsaEncryptBase64EncodeBuff;
    m_rsaEncryptBase64EncodeBuff = nullptr;
    if (m_rsaEncryptLen > 0 && m_rsaEncryptBase64EncodeLen > 0) {
        m_rsaEncryptBuff = new (std::nothrow) unsigned char[m_rsaEncryptLen];
        m_rsaEncryptBase64EncodeBuff = new (std::nothrow) unsigned char[m_rsaEncryptBase64EncodeLen + 1];
    }
    if (m_rsaEncryptLen <= 0 || m_rsaEncryptBase64EncodeLen <= 0 || m_rsaEncryptBuff == nullptr ||
        m_rsaEncryptBase64EncodeBuff == nullptr) {
        KEP_LOGLINE_ERROR(KEP_FAIL, kTitle, "%s", "failed");
        UnInit();
        return 1;
    }
    return 0;
}

int VTSDKURLSecurityClient::BuildRequestExchangeKey(const unsigned char* listenInfo, int listenInfoLen) {
    KEP_LOGLINE_INFO(kTitle, "encrypt version[%s]", m_version.c_str());
    if (m_rsaPubKey == nullptr || m_rsaEncryptBuff == nullptr || m_rsaEncryptBase64EncodeBuff == nullptr) {
        KEP_LOGLINE_ERROR(KEP_FAIL, kTitle, "%s", "Encrypt failed");
        return 1;
    }
    int cipherLength = m_rsaEncryptLen;
    if (!m_rsaPubKey->Encrypt(listenInfo, listenInfoLen, m_rsaEncryptBuff, cipherLength, kOaepPadding) ||
        cipherLength != m_rsaEncryptLen) {
        KEP_LOGLINE_ERROR(KEP_FAIL, kTitle, "%s", "Encrypt failed");
        return 1;
    }
    int textLength = m_rsaEncryptBase64EncodeLen;
    if (!VESK::CBase64::EncodeBinary(m_rsaEncryptBuff, cipherLength, m_rsaEncryptBase64EncodeBuff, textLength) ||
        textLength < 0 || textLength > m_rsaEncryptBase64EncodeLen) {
        KEP_LOGLINE_ERROR(KEP_FAIL, kTitle, "%s", "EncodeBinary failed");
        return 1;
    }
    m_rsaEncryptBase64EncodeBuff[textLength] = '\0';
    return 0;
}

int VTSDKURLSecurityClient::HandleExchangeKeyResponse(BP::CCmd* cmd) {
    if (!m_init) {
        KEP_LOGLINE_ERROR(KEP_FAIL, kTitle, "%s", "not yet init");
        return 1;
    }
    ACE_Message_Block* block = cmd != nullptr ? cmd->GetMsgBlock() : nullptr;
    if (block == nullptr || block->length() != kSecurityMessageMinLength) {
        KEP_LOGLINE_ERROR(KEP_PARA_INVALID, kTitle, "%s", "header check");
        UnInit();
        return 2;
    }
    if (block->rd_ptr() == nullptr) {
        KEP_LOGLINE_ERROR(KEP_FAIL, kTitle, "%s", "NULL == pszRespExchKeyHeader");
        UnInit();
        return 1;
    }
    ZorvMsgHeader header;
    BP::CZorvMsgBase::HeaderFromNet(block->rd_ptr(), header);
    if (header.uiRspCode == kRsaDecryptFail) {
        KEP_LOGLINE_ERROR(KEP_FAIL, kTitle, "%s", "RSA_DECRYPT_FAIL == uiRspCode");
        UnInit();
        return 1;
    }
    KEP_LOGLINE_INFO(kTitle, "success,uiRspCode:%u", header.uiRspCode);
    return static_cast<int>(header.uiRspCode);
}
