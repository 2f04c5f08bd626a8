#include "TestBusinessService.h"

#include "Dispatcher.h"
#include "KeyExchange.h"
#include "SecurityClient.h"
#include "SecurityServer.h"
#include "TransactionMgr.h"
#include "Xml.h"
#include "ZorvMsgType.h"
#include "zorv_msg_header.h"

#include <arpa/inet.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <thread>
#include <vector>

namespace BP {

namespace {

const unsigned kDefaultTimeout = 5;
const unsigned kMaxTimeout = 300;
const unsigned kMaxLoadBody = 64u * 1024u * 1024u;
const char* const kXmlHead = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
const char* const kSecretReplyPrefix = "ack:";

// Reads the XML of a body item (u16 tag 1, u32 length, text).
bool ParseXmlBody(const char* body, size_t length, VESK::CXml& xml) {
    if (body == nullptr || length < ZORV_TAG_LENGTH_SIZE) {
        return false;
    }
    uint16_t tag = 0;
    uint32_t size = 0;
    std::memcpy(&tag, body, sizeof(tag));
    std::memcpy(&size, body + sizeof(tag), sizeof(size));
    tag = ntohs(tag);
    size = ntohl(size);
    if (tag != ZORV_TAG_XML_CONTENT || size > length - ZORV_TAG_LENGTH_SIZE) {
        return false;
    }
    const std::string text(body + ZORV_TAG_LENGTH_SIZE, size);
    return xml.Parse(text.c_str());
}

std::string XmlValue(VESK::CXml& xml, const char* path) {
    const char* value = xml.GetElemValueEx(path);
    return value != nullptr ? std::string(value) : std::string();
}

// Unsigned number in decimal or 0x-hex; false for anything else.
bool ParseNumber(const std::string& text, unsigned long& value) {
    if (text.empty()) {
        return false;
    }
    char* end = nullptr;
    errno = 0;
    value = std::strtoul(text.c_str(), &end, 0);
    return errno == 0 && end != nullptr && *end == '\0' && text[0] != '-';
}

unsigned NumberOr(const std::string& text, unsigned fallback, unsigned limit) {
    unsigned long value = 0;
    if (!ParseNumber(text, value) || value > limit) {
        return fallback;
    }
    return static_cast<unsigned>(value);
}

std::string Escape(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '&':
                out += "&amp;";
                break;
            case '"':
                out += "&quot;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

std::string Hex(const char* data, size_t length) {
    static const char* const kDigits = "0123456789abcdef";
    std::string out;
    out.reserve(length * 2);
    for (size_t i = 0; i < length; ++i) {
        const unsigned char byte = static_cast<unsigned char>(data[i]);
        out += kDigits[byte >> 4];
        out += kDigits[byte & 0x0F];
    }
    return out;
}

// A body item of tag 1 holding `xml`.
std::string XmlBody(const std::string& xml) {
    std::string out(ZORV_TAG_LENGTH_SIZE, '\0');
    const uint16_t tag = htons(ZORV_TAG_XML_CONTENT);
    const uint32_t size = htonl(static_cast<uint32_t>(xml.size()));
    std::memcpy(&out[0], &tag, sizeof(tag));
    std::memcpy(&out[sizeof(tag)], &size, sizeof(size));
    return out + xml;
}

// A whole zorv message (header and body) in a counted block.
ACE_Message_Block* MakeMessage(unsigned type, const std::string& transId, uint32_t rspCode, unsigned traceId,
                               const char* body, size_t length) {
    ACE_Message_Block* block = NewMsgBlock(ZORV_HEADER_LENGTH + length);
    if (block == nullptr) {
        return nullptr;
    }
    CZorvMsgBase message(static_cast<uint16_t>(type), 0, transId.c_str(), rspCode, traceId);
    message.GetHeader().uiPacketLength = static_cast<uint32_t>(ZORV_HEADER_LENGTH + length);
    CZorvMsgBase::HeaderToNet(message.GetHeader(), block->wr_ptr());
    block->wr_ptr(ZORV_HEADER_LENGTH);
    if (length > 0) {
        std::memcpy(block->wr_ptr(), body, length);
        block->wr_ptr(length);
    }
    return block;
}

uint32_t RspCodeOf(const CCmd& cmd) {
    const ACE_Message_Block* block = cmd.GetMsgBlock();
    uint32_t code = 0;
    if (block == nullptr || !CZorvMsgBase::DecodeRspCode(block->rd_ptr(), static_cast<int>(block->length()), &code)) {
        return static_cast<uint32_t>(-1);
    }
    return code;
}

void Wipe(std::string& text) {
    volatile char* p = text.empty() ? nullptr : &text[0];
    for (size_t i = 0; i < text.size(); ++i) {
        p[i] = 0;
    }
    text.clear();
}

void Wipe(std::vector<char>& buffer) {
    volatile char* p = buffer.data();
    for (size_t i = 0; i < buffer.size(); ++i) {
        p[i] = 0;
    }
}

}  // namespace

CTestBusinessService::CTestBusinessService() : m_lastSweep(std::chrono::steady_clock::now()) {}

CTestBusinessService::~CTestBusinessService() = default;

int CTestBusinessService::Init() {
    std::printf("test service %s init, id=%u\n", GetServiceName().c_str(), GetServiceID());
    std::fflush(stdout);
    return GetServiceName() == "FailInit" ? 1 : 0;
}

unsigned CTestBusinessService::Routing() {
    if (GetServiceName() == "Hang") {
        for (;;) {
            std::this_thread::sleep_for(std::chrono::seconds(1));
        }
    }
    unsigned work = 0;
    const auto now = std::chrono::steady_clock::now();
    for (auto it = m_mapRelay.begin(); it != m_mapRelay.end();) {
        if (now < it->second.deadline) {
            ++it;
            continue;
        }
        CTransactionMgr::instance().RemoveTransaction(it->first);
        (void)AnswerOrigin(it->second.origin, nullptr, 0, TEST_SERVICE_NO_ANSWER);
        it = m_mapRelay.erase(it);
        ++work;
    }
    if (m_pLoad && now >= m_pLoad->deadline) {
        FinishLoad();
        ++work;
    }
    if (m_pSecurity && now - m_lastSweep >= std::chrono::seconds(10)) {
        m_pSecurity->RemoveTimeoutExchangeKey();
        m_lastSweep = now;
    }
    return work;
}

int CTestBusinessService::HandleCmd(CCmd* cmd) {
    if (cmd == nullptr) {
        return 1;
    }
    ++m_uiHandled;
    const unsigned type = cmd->GetReqID();
    ACE_Message_Block* block = cmd->GetMsgBlock();
    const char* body = block != nullptr ? block->rd_ptr() : nullptr;
    size_t length = block != nullptr ? block->length() : 0;
    const bool fromLink = !cmd->GetNetLinkID().empty();
    if (fromLink) {
        // A message from a link is whole: the body follows the header.
        if (length < ZORV_HEADER_LENGTH) {
            return 1;
        }
        body += ZORV_HEADER_LENGTH;
        length -= ZORV_HEADER_LENGTH;
    }
    if (type >= TEST_SERVICE_RSP_BASE) {
        return fromLink ? HandleAnswer(*cmd, body, length) : 0;
    }
    switch (type) {
        case ZORV_GET_PUBKEY_REQ:
        case ZORV_KEY_EXCHANGE_REQ:
            return fromLink ? HandleSecurityRequest(*cmd) : 1;
        case TEST_SERVICE_RELAY_REQ:
            return fromLink ? StartRelay(*cmd, body, length) : 1;
        case TEST_SERVICE_LOAD_REQ:
            return fromLink ? StartLoad(*cmd, body, length) : 1;
        case TEST_SERVICE_KEYX_REQ:
            return fromLink ? RunKeyExchange(*cmd, body, length) : 1;
        case TEST_SERVICE_SECRET_REQ:
            return fromLink ? HandleSecret(*cmd, body, length) : 1;
        case TEST_SERVICE_SINK_REQ:
            return fromLink ? AnswerLink(*cmd, nullptr, 0) : Answer(*cmd, nullptr, 0);
        default:
            break;
    }
    if (type == TEST_SERVICE_SLOW_REQ && body != nullptr) {
        const std::string text(body, length);
        const long ms = std::strtol(text.c_str(), nullptr, 10);
        if (ms > 0 && ms <= 60000) {
            std::this_thread::sleep_for(std::chrono::milliseconds(ms));
        }
    }
    return fromLink ? AnswerLink(*cmd, body, length) : Answer(*cmd, body, length);
}

int CTestBusinessService::AnswerOrigin(const Origin& origin, const char* body, size_t length, uint32_t rspCode) {
    const unsigned type = origin.uiType + TEST_SERVICE_RSP_BASE;
    ACE_Message_Block* block = MakeMessage(type, origin.strTransId, rspCode, origin.uiTraceId, body, length);
    if (block == nullptr) {
        return 1;
    }
    return CDispatcher::instance().dispatcherOutWithoutTransaction(
        origin.iElemType, origin.strLinkId.c_str(), origin.strTransId.c_str(), type, block, false, origin.uiTraceId);
}

int CTestBusinessService::AnswerOriginXml(const Origin& origin, const std::string& xml) {
    const std::string body = XmlBody(kXmlHead + xml);
    return AnswerOrigin(origin, body.data(), body.size(), 0);
}

int CTestBusinessService::AnswerLink(const CCmd& request, const char* body, size_t length, uint32_t rspCode) {
    Origin origin;
    origin.iElemType = request.GetNetElemType();
    origin.strLinkId = request.GetNetLinkID();
    origin.strTransId = request.GetTransID();
    origin.uiTraceId = request.GetTraceID();
    origin.uiType = request.GetReqID();
    return AnswerOrigin(origin, body, length, rspCode);
}

int CTestBusinessService::Answer(const CCmd& request, const char* body, size_t length) {
    CCmd* answer = new (std::nothrow) CCmd();
    if (answer == nullptr) {
        return 1;
    }
    answer->SetCmdType(CMD_RECEIVE);
    answer->SetReqID(request.GetReqID() + TEST_SERVICE_RSP_BASE);
    answer->SetTransID(request.GetTransID());
    answer->SetTraceID(request.GetTraceID());
    answer->SetNetLinkID(request.GetNetLinkID());
    if (body != nullptr && length > 0) {
        answer->CopyMsgBlockData(body, static_cast<unsigned>(length));
    }
    return CDispatcher::instance().dispatcherMsgIn(answer, false, 0, false);
}

int CTestBusinessService::SendRequest(int elemType, const std::string& linkId, const std::string& transId,
                                      unsigned type, const char* body, size_t length, unsigned timeout, bool compress) {
    ACE_Message_Block* block = MakeMessage(type, transId, 0, 0, body, length);
    if (block == nullptr) {
        return 1;
    }
    return CDispatcher::instance().dispatcherOutWithTransaction(GetServiceID(), elemType, linkId.c_str(),
                                                                transId.c_str(), type, block, timeout, compress);
}

// ---- relay ----

int CTestBusinessService::StartRelay(const CCmd& request, const char* body, size_t length) {
    VESK::CXml xml;
    unsigned long elemType = 0;
    unsigned long msgType = 0;
    if (!ParseXmlBody(body, length, xml) || !ParseNumber(XmlValue(xml, "Content/ElemType"), elemType) ||
        !ParseNumber(XmlValue(xml, "Content/MsgType"), msgType) || msgType >= TEST_SERVICE_RSP_BASE) {
        return AnswerLink(request, nullptr, 0, TEST_SERVICE_BAD_REQUEST);
    }
    const unsigned timeout = NumberOr(XmlValue(xml, "Content/Timeout"), kDefaultTimeout, kMaxTimeout);
    const std::string text = XmlValue(xml, "Content/Body");
    const std::string item = text.empty() ? std::string() : XmlBody(text);
    const std::string transId = CMKTransID::Instance().GenerateTransID();
    const bool compress = XmlValue(xml, "Content/Compress") == "1";
    const int result = SendRequest(static_cast<int>(elemType), XmlValue(xml, "Content/LinkId"), transId,
                                   static_cast<unsigned>(msgType), item.data(), item.size(), timeout, compress);
    if (result != 0) {
        return AnswerLink(request, nullptr, 0, static_cast<uint32_t>(result));
    }
    PendingRelay& pending = m_mapRelay[transId];
    pending.origin.iElemType = request.GetNetElemType();
    pending.origin.strLinkId = request.GetNetLinkID();
    pending.origin.strTransId = request.GetTransID();
    pending.origin.uiTraceId = request.GetTraceID();
    pending.origin.uiType = request.GetReqID();
    pending.deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeout);
    return 0;
}

int CTestBusinessService::HandleAnswer(CCmd& answer, const char* body, size_t length) {
    const std::string transId = answer.GetTransID();
    auto relay = m_mapRelay.find(transId);
    if (relay != m_mapRelay.end()) {
        CTransactionMgr::instance().RemoveTransaction(transId);
        const Origin origin = relay->second.origin;
        m_mapRelay.erase(relay);
        const std::string xml = "<Content><RspType>" + std::to_string(answer.GetReqID()) + "</RspType><RspCode>" +
                                std::to_string(RspCodeOf(answer)) + "</RspCode><BodyHex>" + Hex(body, length) +
                                "</BodyHex></Content>";
        return AnswerOriginXml(origin, xml);
    }
    if (!m_pLoad) {
        return 0;
    }
    auto out = m_pLoad->outstanding.find(transId);
    if (out == m_pLoad->outstanding.end()) {
        return 0;
    }
    CTransactionMgr::instance().RemoveTransaction(transId);
    const size_t index = out->second;
    m_pLoad->outstanding.erase(out);
    if (RspCodeOf(answer) == 0) {
        ++m_pLoad->uiDone;
    } else {
        ++m_pLoad->uiFailed;
    }
    LoadLink& link = m_pLoad->links[index];
    if (link.uiInFlight > 0) {
        --link.uiInFlight;
    }
    if (m_pLoad->uiSent < m_pLoad->uiTotal) {
        (void)SendLoadRequest(index);
    }
    if (m_pLoad->uiDone + m_pLoad->uiFailed >= m_pLoad->uiTotal) {
        FinishLoad();
    }
    return 0;
}

// ---- load ----

int CTestBusinessService::StartLoad(const CCmd& request, const char* body, size_t length) {
    if (m_pLoad) {
        return AnswerLink(request, nullptr, 0, TEST_SERVICE_BUSY);
    }
    VESK::CXml xml;
    if (!ParseXmlBody(body, length, xml)) {
        return AnswerLink(request, nullptr, 0, TEST_SERVICE_BAD_REQUEST);
    }
    std::unique_ptr<LoadRun> run(new (std::nothrow) LoadRun());
    if (!run) {
        return AnswerLink(request, nullptr, 0, TEST_SERVICE_BAD_REQUEST);
    }
    const std::string types = XmlValue(xml, "Content/ElemTypes");
    size_t at = 0;
    while (at <= types.size()) {
        const size_t comma = types.find(',', at);
        const std::string one = types.substr(at, comma == std::string::npos ? std::string::npos : comma - at);
        unsigned long value = 0;
        if (!ParseNumber(one, value) || value == 0 || value > 0x7FFFFFFF) {
            return AnswerLink(request, nullptr, 0, TEST_SERVICE_BAD_REQUEST);
        }
        LoadLink link;
        link.iElemType = static_cast<int>(value);
        run->links.push_back(link);
        if (comma == std::string::npos) {
            break;
        }
        at = comma + 1;
    }
    unsigned long count = 0;
    if (!ParseNumber(XmlValue(xml, "Content/Count"), count) || count == 0 || count > 10000000) {
        return AnswerLink(request, nullptr, 0, TEST_SERVICE_BAD_REQUEST);
    }
    run->uiTotal = static_cast<unsigned>(count);
    run->uiWindow = NumberOr(XmlValue(xml, "Content/Window"), 1, 4096);
    if (run->uiWindow == 0) {
        run->uiWindow = 1;
    }
    run->uiMsgType = NumberOr(XmlValue(xml, "Content/MsgType"), TEST_SERVICE_ECHO_REQ, TEST_SERVICE_RSP_BASE - 1);
    const unsigned size = NumberOr(XmlValue(xml, "Content/Size"), 0, kMaxLoadBody);
    const unsigned timeout = NumberOr(XmlValue(xml, "Content/Timeout"), 30, kMaxTimeout);
    run->strBody.assign(size, 'x');
    run->origin.iElemType = request.GetNetElemType();
    run->origin.strLinkId = request.GetNetLinkID();
    run->origin.strTransId = request.GetTransID();
    run->origin.uiTraceId = request.GetTraceID();
    run->origin.uiType = request.GetReqID();
    run->start = std::chrono::steady_clock::now();
    run->deadline = run->start + std::chrono::seconds(timeout);
    m_pLoad = std::move(run);
    for (size_t i = 0; i < m_pLoad->links.size(); ++i) {
        while (m_pLoad && m_pLoad->links[i].uiInFlight < m_pLoad->uiWindow && m_pLoad->uiSent < m_pLoad->uiTotal) {
            (void)SendLoadRequest(i);
        }
    }
    if (m_pLoad && m_pLoad->uiDone + m_pLoad->uiFailed >= m_pLoad->uiTotal) {
        FinishLoad();
    }
    return 0;
}

bool CTestBusinessService::SendLoadRequest(size_t linkIndex) {
    LoadRun& run = *m_pLoad;
    const std::string transId = CMKTransID::Instance().GenerateTransID();
    ++run.uiSent;
    const unsigned timeout =
        static_cast<unsigned>(std::chrono::duration_cast<std::chrono::seconds>(run.deadline - run.start).count()) + 1;
    const int result = SendRequest(run.links[linkIndex].iElemType, std::string(), transId, run.uiMsgType,
                                   run.strBody.data(), run.strBody.size(), timeout);
    if (result != 0) {
        ++run.uiFailed;
        return false;
    }
    run.outstanding[transId] = linkIndex;
    ++run.links[linkIndex].uiInFlight;
    return true;
}

void CTestBusinessService::FinishLoad() {
    std::unique_ptr<LoadRun> run = std::move(m_pLoad);
    const auto micros =
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - run->start).count();
    for (const auto& entry : run->outstanding) {
        CTransactionMgr::instance().RemoveTransaction(entry.first);
    }
    const unsigned failed =
        run->uiFailed + static_cast<unsigned>(run->outstanding.size()) + (run->uiTotal - run->uiSent);
    const std::string xml = "<Content><Done>" + std::to_string(run->uiDone) + "</Done><Failed>" +
                            std::to_string(failed) + "</Failed><Micros>" + std::to_string(micros) +
                            "</Micros></Content>";
    (void)AnswerOriginXml(run->origin, xml);
}

// ---- key exchange ----

int CTestBusinessService::RunKeyExchange(const CCmd& request, const char* body, size_t length) {
    VESK::CXml xml;
    unsigned long elemType = 0;
    if (!ParseXmlBody(body, length, xml) || !ParseNumber(XmlValue(xml, "Content/ElemType"), elemType)) {
        return AnswerLink(request, nullptr, 0, TEST_SERVICE_BAD_REQUEST);
    }
    const std::string linkId = XmlValue(xml, "Content/LinkId");
    std::string field = XmlValue(xml, "Content/Field");
    const int elem = static_cast<int>(elemType);

    // Steps: 1 exchange, 2 encryption, 3 sending, 4 peer's answer, 5 decryption.
    int result = 0;
    std::string cipher;
    std::string reply;
    CSecurityClient client;
    if (client.RequestExchangeKey(GetServiceID(), elem, linkId.c_str(), "", "", "", "", "", DOMAIN_NONE) != 0) {
        result = 1;
    } else if (!client.SecurityEncrypt(field.data(), static_cast<int>(field.size()), cipher)) {
        result = 2;
    } else {
        const std::string secret =
            XmlBody(std::string(kXmlHead) + "<Content><SecurityDataTransID>" + Escape(client.GetSecurityDataTransID()) +
                    "</SecurityDataTransID><Secret>" + Escape(cipher) + "</Secret></Content>");
        const std::string transId = CMKTransID::Instance().GenerateTransID();
        ACE_Message_Block* block = MakeMessage(TEST_SERVICE_SECRET_REQ, transId, 0, 0, secret.data(), secret.size());
        CCmd* answer = block == nullptr ? nullptr
                                        : CDispatcher::instance().dispatcherSyncMsgOut(
                                              GetServiceID(), elem, linkId.c_str(), transId.c_str(),
                                              TEST_SERVICE_SECRET_REQ, block, false, kDefaultTimeout);
        if (answer == nullptr) {
            result = 3;
        } else {
            const ACE_Message_Block* got = answer->GetMsgBlock();
            VESK::CXml answerXml;
            if (RspCodeOf(*answer) != 0 || got == nullptr || got->length() < ZORV_HEADER_LENGTH ||
                !ParseXmlBody(got->rd_ptr() + ZORV_HEADER_LENGTH, got->length() - ZORV_HEADER_LENGTH, answerXml)) {
                result = 4;
            } else {
                const std::string sealed = XmlValue(answerXml, "Content/Secret");
                const int size = CSecurityClient::GetSecurityDecryptBufferLen(sealed);
                std::vector<char> plain(size > 0 ? static_cast<size_t>(size) + 1 : 1, '\0');
                int plainLength = size;
                if (size <= 0 || !client.SecurityDecrypt(sealed, plain.data(), plainLength)) {
                    result = 5;
                } else {
                    reply.assign(plain.data(), strnlen(plain.data(), plain.size()));
                }
                Wipe(plain);
            }
            delete answer;
        }
    }
    Wipe(field);
    const std::string xmlOut = "<Content><Result>" + std::to_string(result) + "</Result><Cipher>" + Escape(cipher) +
                               "</Cipher><Reply>" + Escape(reply) + "</Reply></Content>";
    Wipe(reply);
    Origin origin;
    origin.iElemType = request.GetNetElemType();
    origin.strLinkId = request.GetNetLinkID();
    origin.strTransId = request.GetTransID();
    origin.uiTraceId = request.GetTraceID();
    origin.uiType = request.GetReqID();
    return AnswerOriginXml(origin, xmlOut);
}

int CTestBusinessService::HandleSecurityRequest(CCmd& request) {
    if (!m_pSecurity) {
        m_pSecurity.reset(new (std::nothrow) CSecurityServer());
        if (!m_pSecurity) {
            return 1;
        }
    }
    // Until Init succeeds every request is answered with code 1.
    (void)m_pSecurity->Init();
    return request.GetReqID() == ZORV_GET_PUBKEY_REQ ? m_pSecurity->HandlePublicKeyRequest(&request)
                                                     : m_pSecurity->HandleExchangeKeyRequest(&request);
}

int CTestBusinessService::HandleSecret(const CCmd& request, const char* body, size_t length) {
    VESK::CXml xml;
    if (!m_pSecurity || !ParseXmlBody(body, length, xml)) {
        return AnswerLink(request, nullptr, 0, TEST_SERVICE_BAD_REQUEST);
    }
    const std::string id = XmlValue(xml, "Content/SecurityDataTransID");
    const std::string sealed = XmlValue(xml, "Content/Secret");
    const int size = CSecurityServer::GetSecurityDecryptBufferLen(sealed);
    std::vector<char> plain(size > 0 ? static_cast<size_t>(size) + 1 : 1, '\0');
    int plainLength = size;
    if (size <= 0 || !m_pSecurity->SecurityDecrypt(id, sealed, plain.data(), plainLength)) {
        Wipe(plain);
        return AnswerLink(request, nullptr, 0, TEST_SERVICE_BAD_REQUEST);
    }
    std::string reply = kSecretReplyPrefix + std::string(plain.data(), strnlen(plain.data(), plain.size()));
    Wipe(plain);
    std::string resealed;
    const bool sealedOk = m_pSecurity->SecurityEncrypt(id, reply.data(), static_cast<int>(reply.size()), resealed);
    Wipe(reply);
    if (!sealedOk) {
        return AnswerLink(request, nullptr, 0, TEST_SERVICE_BAD_REQUEST);
    }
    const std::string answer =
        XmlBody(std::string(kXmlHead) + "<Content><Secret>" + Escape(resealed) + "</Secret></Content>");
    return AnswerLink(request, answer.data(), answer.size());
}

}  // namespace BP

extern "C" BP::IService* CreateBusinessService() { return new (std::nothrow) BP::CTestBusinessService(); }
