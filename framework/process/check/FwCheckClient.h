// A zorv client for checking a running framework process from outside: it
// connects to one of its listeners on loopback, logs on with the register
// digest over the link key, sends one request and waits for its answer.
// Messages are built and read with the zorv codec.
//
// Thread: one caller; blocking calls with time-outs.
#pragma once

#include <cstdint>
#include <string>

namespace BP {

class CFwCheckClient {
public:
    CFwCheckClient() = default;
    ~CFwCheckClient();
    CFwCheckClient(const CFwCheckClient&) = delete;
    CFwCheckClient& operator=(const CFwCheckClient&) = delete;

    // Results; Error() holds the text for an operator.
    enum {
        CHECK_OK = 0,
        CHECK_CONNECT_FAILED = 1,  // nothing listens, or the connection was refused
        CHECK_LOGON_FAILED = 2,    // no register answer, or a refused one
        CHECK_NO_ANSWER = 3,       // the request got no answer in time
    };

    // Connects to 127.0.0.1:port within `seconds`.
    int Connect(int port, int seconds);
    // Register exchange as `linkId` with the digest over linkId ":" plainKey
    // (keyed with the transaction number, then with the server's nonce when it
    // asks for one). The server's link id into `peerLinkId`.
    int LogOn(const std::string& linkId, const std::string& plainKey, int seconds, std::string& peerLinkId);
    // Sends `xml` as the XML body of a request of `type` and waits for the
    // answer of its transaction: its type, response code and XML body.
    int Request(uint16_t type, const std::string& xml, int seconds, uint16_t& answerType, uint32_t& rspCode,
                std::string& answerXml);

    const std::string& Error() const { return m_strError; }

private:
    bool SendAll(const char* data, size_t length);
    // One whole message (header and body); false on time-out or a closed link.
    bool ReceiveMessage(std::string& message, int seconds);
    bool ReadExactly(size_t count, std::string& into, int seconds);

    int m_fd = -1;
    uint32_t m_uiSeq = 1;
    std::string m_strError;
};

}  // namespace BP
