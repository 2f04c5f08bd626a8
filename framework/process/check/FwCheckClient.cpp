#include "FwCheckClient.h"

#include "KepErrorCode.h"
#include "KepSecurity.h"
#include "TransactionMgr.h"
#include "zorv_register_msg.h"
#include "zorv_xml_msg.h"

#include <ace/Message_Block.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <openssl/crypto.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

namespace BP {

namespace {

const uint16_t kRegisterReq = 0x0000;
const uint16_t kRegisterRsp = 0x9000;
const size_t kDigestHex = 65;

int MillisLeft(std::chrono::steady_clock::time_point deadline) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

bool Encode(CZorvMsgBase& message, std::string& out) {
    ACE_Message_Block block(message.GetMsgLength());
    if (message.encode(&block) != 0) {
        return false;
    }
    out.assign(block.rd_ptr(), block.length());
    return true;
}

}  // namespace

CFwCheckClient::~CFwCheckClient() {
    if (m_fd >= 0) {
        ::close(m_fd);
    }
}

int CFwCheckClient::Connect(int port, int seconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    int lastError = 0;
    do {
        m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (m_fd < 0) {
            m_strError = std::string("socket: ") + std::strerror(errno);
            return CHECK_CONNECT_FAILED;
        }
        sockaddr_in addr;
        std::memset(&addr, 0, sizeof(addr));
        addr.sin_family = AF_INET;
        addr.sin_port = htons(static_cast<uint16_t>(port));
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::connect(m_fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) == 0) {
            return CHECK_OK;
        }
        lastError = errno;
        ::close(m_fd);
        m_fd = -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    } while (MillisLeft(deadline) > 0);
    m_strError = "connect to 127.0.0.1:" + std::to_string(port) + ": " + std::strerror(lastError);
    return CHECK_CONNECT_FAILED;
}

int CFwCheckClient::LogOn(const std::string& linkId, const std::string& plainKey, int seconds,
                          std::string& peerLinkId) {
    std::string nonce;
    for (int attempt = 0; attempt < 2; ++attempt) {
        const std::string transId = CMKTransID::Instance().GenerateTransID();
        CZorvRegisterMsg request(kRegisterReq, m_uiSeq++, transId.c_str(), 0, 0);
        request.GetHeader().usiProtocolVersion = ZORV_PROTOCOL_VERSION_NONCE;
        request.GetHeader().szReserve[ZORV_RESERVE_LINK_VERSION_BYTE] = 1;
        request.SetDeviceCode(linkId.c_str());
        if (!plainKey.empty()) {
            std::string text = linkId + ":" + plainKey;
            const std::string& digestKey = nonce.empty() ? transId : nonce;
            char digest[kDigestHex] = {0};
            const int made = KEP_Security_HMAC_SHA256_Hex(text.data(), static_cast<int>(text.size()), digestKey.data(),
                                                          static_cast<int>(digestKey.size()), digest);
            OPENSSL_cleanse(&text[0], text.size());
            if (made == 0) {
                m_strError = "the register digest could not be made";
                return CHECK_LOGON_FAILED;
            }
            request.SetDigest(digest, static_cast<uint32_t>(std::strlen(digest)));
        }
        std::string wire;
        std::string answer;
        if (!Encode(request, wire) || !SendAll(wire.data(), wire.size()) || !ReceiveMessage(answer, seconds)) {
            m_strError = "no answer to the register request: " + m_strError;
            return CHECK_LOGON_FAILED;
        }
        CZorvRegisterMsg response;
        if (response.decodeStream(answer.data(), static_cast<int>(answer.size())) != 0 ||
            response.GetHeader().usiMsgType != kRegisterRsp) {
            m_strError = "the answer to the register request is not a register answer";
            return CHECK_LOGON_FAILED;
        }
        const uint32_t code = response.GetHeader().uiRspCode;
        peerLinkId = response.GetDeviceCode();
        if (code == 0) {
            return CHECK_OK;
        }
        if (code != KEP_LINK_NOT_AUTH || !nonce.empty()) {
            m_strError = "the log-on was refused with code " + std::to_string(code);
            return CHECK_LOGON_FAILED;
        }
        // The server asks for a digest keyed with its nonce.
        nonce = peerLinkId;
    }
    m_strError = "the log-on was not accepted";
    return CHECK_LOGON_FAILED;
}

int CFwCheckClient::Request(uint16_t type, const std::string& xml, int seconds, uint16_t& answerType, uint32_t& rspCode,
                            std::string& answerXml) {
    const std::string transId = CMKTransID::Instance().GenerateTransID();
    CZorvXMLMsg request(type, m_uiSeq++, transId.c_str(), 0, 0);
    request.SetXML(xml.data(), static_cast<uint32_t>(xml.size()));
    std::string wire;
    if (!Encode(request, wire) || !SendAll(wire.data(), wire.size())) {
        m_strError = "the request could not be sent: " + m_strError;
        return CHECK_NO_ANSWER;
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    std::string message;
    while (ReceiveMessage(message, (MillisLeft(deadline) + 999) / 1000)) {
        ZorvMsgHeader header;
        CZorvMsgBase::HeaderFromNet(message.data(), header);
        header.szTransactionNo[ZORV_TRANSNO_MAX_CHARS] = '\0';
        if (transId != header.szTransactionNo) {
            continue;  // keep-alives and other traffic
        }
        answerType = header.usiMsgType;
        rspCode = header.uiRspCode;
        answerXml.clear();
        CZorvXMLMsg answer;
        if (message.size() > ZORV_HEADER_LENGTH &&
            answer.decodeStream(message.data(), static_cast<int>(message.size())) == 0 && answer.GetXML() != nullptr) {
            answerXml.assign(answer.GetXML(), answer.GetXMLLength());
        }
        return CHECK_OK;
    }
    m_strError = "no answer within " + std::to_string(seconds) + " s: " + m_strError;
    return CHECK_NO_ANSWER;
}

bool CFwCheckClient::SendAll(const char* data, size_t length) {
    size_t done = 0;
    while (done < length) {
        const ssize_t n = ::send(m_fd, data + done, length - done, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            m_strError = std::string("send: ") + std::strerror(errno);
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

bool CFwCheckClient::ReceiveMessage(std::string& message, int seconds) {
    message.clear();
    if (!ReadExactly(ZORV_HEADER_LENGTH, message, seconds)) {
        return false;
    }
    uint32_t length = 0;
    if (!CZorvMsgBase::DecodePacketLength(message.data(), static_cast<int>(message.size()), &length) ||
        length < ZORV_HEADER_LENGTH) {
        m_strError = "a message with a bad length";
        return false;
    }
    return length == ZORV_HEADER_LENGTH || ReadExactly(length - ZORV_HEADER_LENGTH, message, seconds);
}

bool CFwCheckClient::ReadExactly(size_t count, std::string& into, int seconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    char buffer[16384];
    size_t got = 0;
    while (got < count) {
        struct pollfd p = {m_fd, POLLIN, 0};
        const int ready = ::poll(&p, 1, MillisLeft(deadline));
        if (ready < 0 && errno == EINTR) {
            continue;
        }
        if (ready <= 0) {
            m_strError = "timed out";
            return false;
        }
        const size_t want = count - got < sizeof(buffer) ? count - got : sizeof(buffer);
        const ssize_t n = ::recv(m_fd, buffer, want, 0);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            m_strError = n == 0 ? "the process closed the connection" : std::string("recv: ") + std::strerror(errno);
            return false;
        }
        into.append(buffer, static_cast<size_t>(n));
        got += static_cast<size_t>(n);
    }
    return true;
}

}  // namespace BP
