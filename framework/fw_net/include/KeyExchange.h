// Key exchange between modules: constants, the message layout of the two
// request/response pairs, the version rules, the derivation of the agreed key
// and the channel through which the exchange messages travel.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

class ACE_Message_Block;

namespace BP {

class CCmd;

// Bytes of the exchange key and of the agreed key.
const int EXCHANGE_KEY_LENGTH = 32;
// Bytes of an initialisation vector.
const int EXCHANGE_IV_LENGTH = 16;
// Age in seconds from which the server's sweep removes a filed RNS or agreed key.
const int EXCHANGE_KEY_TIMEOUT = 60;
// Exchange-key response code: decryption of the exchange key failed.
const unsigned int RSA_DECRYPT_FAIL = 2;
// The smallest security message: header and an empty body item.
const unsigned int SECURITY_MESSAGE_MIN_LENGTH = 122;

// The caller's kind of domain; only DOMAIN_CLUSTER changes a message.
enum DOMAIN_TYPE { DOMAIN_NONE = 0, DOMAIN_PILE = 1, DOMAIN_CLUSTER = 2, DOMAIN_SINGLE = 3, DOMAIN_MAX = 4 };

// Message layout and helpers shared by the security client and server.
namespace keyx {

const uint32_t SECURITY_HEADER_LENGTH = 116;
const uint32_t SECURITY_ITEM_HEAD_LENGTH = 6;  // u16 tag + u32 length
const uint16_t SECURITY_PROTOCOL_VERSION = 0x0100;
const uint16_t SECURITY_XML_TAG = 1;
const uint32_t SECURITY_TRANSNO_SIZE = 64;  // 63 characters and a zero
const uint32_t SECURITY_RESERVE_SIZE = 32;
const uint32_t SECURITY_RESPONSE_OFFSET = 0x9000;

// Offsets of the header fields on the wire.
const size_t HDR_OFF_VERSION = 0;
const size_t HDR_OFF_MSGTYPE = 2;
const size_t HDR_OFF_SEQID = 4;
const size_t HDR_OFF_TRACEID = 8;
const size_t HDR_OFF_TRANSNO = 12;
const size_t HDR_OFF_RSPCODE = 76;
const size_t HDR_OFF_RESERVE = 80;
const size_t HDR_OFF_PACKETLEN = 112;

// RNS and RNC: 32 characters (generation 1) or 32 bytes (generation 3).
const int EXCHANGE_RANDOM_LENGTH = 32;
// Exchange plaintext: 32 key bytes, the id (at most 64 characters), one zero byte.
const int EXCHANGE_ID_MAX_LENGTH = 64;
const int EXCHANGE_PLAIN_MIN_LENGTH = EXCHANGE_KEY_LENGTH + 1;
const int EXCHANGE_PLAIN_MAX_LENGTH = EXCHANGE_KEY_LENGTH + EXCHANGE_ID_MAX_LENGTH + 1;
// Salt: RNC then RNS.
const int EXCHANGE_SALT_LENGTH = 2 * EXCHANGE_RANDOM_LENGTH;
// PBKDF2 iteration counts.
const int EXCHANGE_KDF_ITERATIONS = 10000;
const int EXCHANGE_KDF_ITERATIONS_V1 = 1;
// The generation this side announces and the padding marker it sends.
const int EXCHANGE_NEWEST_VERSION = 3;
const char* const EXCHANGE_RSA_OAEP_VERSION = "2";
// Padding argument of the RSA operations that selects OAEP.
const int EXCHANGE_RSA_OAEP_PADDING = 4;
// Synchronous wait argument of both requests (the requester waits one second more).
const unsigned int EXCHANGE_SYNC_TIMEOUT = 5;

// XML paths.
const char* const XML_CAMERA_CODE = "Content/CameraCode";
const char* const XML_DOMAIN_CODE = "Content/DomainCode";
const char* const XML_DEST_MODULE = "Content/DestModule";
const char* const XML_DEVICE_CODE = "Content/DeviceCode";
const char* const XML_NVR_CODE = "Content/NVRCode";
const char* const XML_RNS_VERSION = "Content/RnsVersion";
const char* const XML_DOMAIN_TYPE = "Content/DomainType";
const char* const XML_PUBKEY_N = "Content/PublicKey/N";
const char* const XML_PUBKEY_E = "Content/PublicKey/E";
const char* const XML_VERSION = "Content/Version";
const char* const XML_SERVER_VERSION = "Content/ServerVersion";
const char* const XML_RNS = "Content/RNS";
const char* const XML_EXCHANGE_KEY = "Content/ExchangKeyAndTransID";
const char* const XML_RNC = "Content/RNC";
const char* const XML_CLIENT_VERSION = "Content/ClientVersion";

// The 116-byte header in host order.
struct SecurityMsgHeader {
    uint16_t usiProtocolVersion = SECURITY_PROTOCOL_VERSION;
    uint16_t usiMsgType = 0;
    uint32_t uiSeqID = 0;
    uint32_t uiTraceID = 0;
    char szTransNo[SECURITY_TRANSNO_SIZE] = {};
    uint32_t uiRspCode = 0;
    char szReserve[SECURITY_RESERVE_SIZE] = {};
    uint32_t uiPacketLength = 0;
};

// Writes the header in network order into 116 bytes.
void EncodeSecurityHeader(const SecurityMsgHeader& tHeader, unsigned char* pOut);
// Reads a header; false when fewer than 116 bytes are given.
bool DecodeSecurityHeader(const unsigned char* pIn, size_t uiLen, SecurityMsgHeader& tHeader);
// Sets the transaction number (cut to 63 characters, the rest zero).
void SetHeaderTransNo(SecurityMsgHeader& tHeader, const std::string& strTransNo);

// A request header: version 0x0100, the type, sequence id and transaction number.
SecurityMsgHeader MakeRequestHeader(uint16_t usiMsgType, uint32_t uiSeqID, const std::string& strTransNo);

// A new message block holding header, one body item of tag 1 and the XML text
// (uiXmlLen bytes, no terminator); the packet length is set to 122 + uiXmlLen.
// Null when the block cannot be made. The block counts as a framework object.
ACE_Message_Block* MakeSecurityMessage(const SecurityMsgHeader& tHeader, const char* pszXml, uint32_t uiXmlLen);

// An answer to a raw request message: the request's header bytes with only the
// message type, response code and packet length changed, then the body item
// and the XML (may be null with length 0). Null when the request holds fewer
// than 116 bytes or the block cannot be made.
ACE_Message_Block* MakeSecurityAnswer(const unsigned char* pRequest, size_t uiRequestLen, uint16_t usiAnswerType,
                                      uint32_t uiRspCode, const char* pszXml, uint32_t uiXmlLen);

// Frees a block made by the two functions above (or any framework block) and
// takes it off the framework's object count.
void ReleaseSecurityBlock(ACE_Message_Block*& pBlock);

// The XML text of a message: from byte 122 up to the first zero byte or the end.
std::string ExtractSecurityXml(const unsigned char* pMsg, size_t uiLen);

// "0", "7", "12": an unsigned decimal number without sign or leading zero.
// Larger values than INT_MAX give INT_MAX.
bool ParseUnsignedDecimal(const char* pszText, int& iValue);
// A non-empty run of decimal digits (leading zeros allowed); clamped to INT_MAX.
bool ParseDigitRun(const char* pszText, int& iValue);
// The integer the text begins with (white space, optional sign, digits), as
// strtol reads it, clamped to the int range; 0 when null or no number.
int ParseLeadingInt(const char* pszText);

// PBKDF2 with HMAC-SHA-256: password = the 32-byte exchange key, the 64-byte
// salt (RNC then RNS), the iteration count; 32 bytes out. False on failure.
bool DeriveAgreedKey(const unsigned char* pExchangeKey, const unsigned char* pSalt, int iIterations,
                     unsigned char* pOutKey);

// Iteration count that the client uses for a server version (1 below 3, else 10000).
int ClientIterations(int iServerVersion);
// Iteration count that the server uses for a client version; -1 when the
// version is refused (2).
int ServerIterations(int iClientVersion);

// Base64 buffer size for n bytes: (n + 2) / 3 * 4 + 1.
int Base64EncodedSize(int n);
// Decoded buffer size for a Base64 text of n characters: (n + 3) / 4 * 3 + 1.
int Base64DecodedSize(int n);

}  // namespace keyx

// How the exchange messages travel. The default goes through the dispatcher
// (synchronous send on the link for the client, send with transaction and
// removal of that transaction for the server); tests and relaying services can
// put their own in place.
class ISecurityChannel {
public:
    virtual ~ISecurityChannel() {}

    // Sends a request on a link and waits up to uiTimeout + 1 seconds for its
    // answer. The block passes to the channel (pBlock is null afterwards).
    // Returns the answer, which the caller then owns, or null.
    virtual CCmd* SendRequest(unsigned int uiServiceID, int iNetElemType, const char* pszNetLinkID,
                              const std::string& strTransID, unsigned int uiMsgType, ACE_Message_Block*& pBlock,
                              unsigned int uiTimeout) = 0;

    // Sends an answer under the request's transaction number. The block passes
    // to the channel. 0 when it was accepted.
    virtual int SendAnswer(unsigned int uiServiceID, int iNetElemType, const char* pszNetLinkID, const char* pszTransID,
                           unsigned int uiMsgType, ACE_Message_Block*& pBlock) = 0;

    // Ends the framework transaction filed under the number.
    virtual void EndTransaction(const std::string& strTransID) = 0;
};

// The process-wide channel over the dispatcher and the transaction table.
ISecurityChannel* GetDispatcherSecurityChannel();

}  // namespace BP
