// A small service plug-in that framework processes load in tests and in the
// sample configuration. What it does depends on the service name it is given:
//   "FailInit"  Init() fails;
//   "Hang"      its first Routing() never returns (the thread stops
//               refreshing its watchdog time);
//   any other   it serves the requests below: a request from a link gets a
//               whole zorv message back on that link, an in-process one an
//               answer through the dispatcher.
//
// Request bodies of the relay, load and key-exchange requests are zorv XML
// bodies (tag 1) with the root Content; see the message types below.
#pragma once

#include "IService.h"

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace BP {

class CSecurityServer;

enum enTestServiceMsg {
    TEST_SERVICE_ECHO_REQ = 0x6F01,  // answered with the same body
    TEST_SERVICE_SLOW_REQ = 0x6F02,  // body: milliseconds to block, then answered
    // Sends a request to a peer element and reports its answer. Body:
    //   ElemType, LinkId (empty: every link of the element), MsgType
    //   (decimal or 0x-hex), Body (sent as an XML body item), Timeout (s),
    //   Compress (1: the body travels compressed).
    // Answer body: RspType, RspCode, BodyHex (the answer's body in hex);
    // a request that cannot be sent or gets no answer in time is answered
    // header-only with a non-zero response code.
    TEST_SERVICE_RELAY_REQ = 0x6F03,
    // Round trips to a peer: Count requests of type MsgType (default echo)
    // with Size-byte bodies over the links of ElemTypes (comma separated),
    // Window of them in flight per link; Timeout (s) for the whole run.
    // Answer body: Done, Failed, Micros.
    TEST_SERVICE_LOAD_REQ = 0x6F04,
    TEST_SERVICE_SINK_REQ = 0x6F05,  // answered header-only, the body is dropped
    // Agrees a key with the peer (ElemType, LinkId) and sends it the Field
    // text encrypted under that key (TEST_SERVICE_SECRET_REQ). Answer body:
    // Result (0 or the failed step), Cipher (the field as sent), Reply
    // (the peer's encrypted reply, decrypted).
    TEST_SERVICE_KEYX_REQ = 0x6F06,
    // Body: SecurityDataTransID, Secret. Decrypted with the key agreed under
    // the id and answered with Secret = the encryption of "ack:" + plain text.
    TEST_SERVICE_SECRET_REQ = 0x6F07,
    TEST_SERVICE_LIMIT_REQ = 0x6F10,  // a type that configurations put under flux control
    TEST_SERVICE_RSP_BASE = 0x9000
};

// Response codes of this service's own refusals.
enum enTestServiceCode {
    TEST_SERVICE_BAD_REQUEST = 2,  // KEP_PARA_INVALID
    TEST_SERVICE_NO_ANSWER = 3,    // the peer did not answer in time
    TEST_SERVICE_BUSY = 4          // a load run is under way
};

class CTestBusinessService : public IService {
public:
    CTestBusinessService();
    ~CTestBusinessService() override;

    int Init() override;
    int HandleCmd(CCmd* cmd) override;
    unsigned Routing() override;
    unsigned GetSessionCount() override { return static_cast<unsigned>(m_mapRelay.size()); }

    unsigned GetHandledCount() const { return m_uiHandled; }

private:
    // The request to answer once the peer's answer is in.
    struct Origin {
        int iElemType = 0;
        std::string strLinkId;
        std::string strTransId;
        unsigned uiTraceId = 0;
        unsigned uiType = 0;
    };
    struct PendingRelay {
        Origin origin;
        std::chrono::steady_clock::time_point deadline;
    };
    struct LoadLink {
        int iElemType = 0;
        unsigned uiInFlight = 0;
    };
    struct LoadRun {
        Origin origin;
        std::vector<LoadLink> links;
        std::map<std::string, size_t> outstanding;  // transaction number -> link index
        unsigned uiMsgType = 0;
        unsigned uiTotal = 0;
        unsigned uiSent = 0;
        unsigned uiDone = 0;
        unsigned uiFailed = 0;
        unsigned uiWindow = 1;
        std::string strBody;
        std::chrono::steady_clock::time_point start;
        std::chrono::steady_clock::time_point deadline;
    };

    // Sends the answer (type + 0x9000, same transaction number, `body`) back
    // through the dispatcher.
    int Answer(const CCmd& request, const char* body, size_t length);
    // The same for a request from a link: a whole zorv message back to the link.
    int AnswerLink(const CCmd& request, const char* body, size_t length, uint32_t rspCode = 0);
    int AnswerOrigin(const Origin& origin, const char* body, size_t length, uint32_t rspCode);
    int AnswerOriginXml(const Origin& origin, const std::string& xml);

    int HandleAnswer(CCmd& answer, const char* body, size_t length);
    int StartRelay(const CCmd& request, const char* body, size_t length);
    int StartLoad(const CCmd& request, const char* body, size_t length);
    bool SendLoadRequest(size_t linkIndex);
    void FinishLoad();
    int RunKeyExchange(const CCmd& request, const char* body, size_t length);
    int HandleSecret(const CCmd& request, const char* body, size_t length);
    int HandleSecurityRequest(CCmd& request);

    // Sends a request whose answer comes back to this service by transaction.
    int SendRequest(int elemType, const std::string& linkId, const std::string& transId, unsigned type,
                    const char* body, size_t length, unsigned timeout, bool compress = false);

    unsigned m_uiHandled = 0;
    std::map<std::string, PendingRelay> m_mapRelay;
    std::unique_ptr<LoadRun> m_pLoad;
    // Made on the first key-exchange request (it draws the process's RSA key pair).
    std::unique_ptr<CSecurityServer> m_pSecurity;
    std::chrono::steady_clock::time_point m_lastSweep;
};

}  // namespace BP
