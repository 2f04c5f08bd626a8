// A small service plug-in that framework processes load in tests and in the
// sample configuration. What it does depends on the service name it is given:
//   "FailInit"  Init() fails;
//   "Hang"      its first Routing() never returns (the thread stops
//               refreshing its watchdog time);
//   any other   it answers requests (see the message types below): a request
//               from a link with a whole zorv message back to the link, an
//               in-process one through the dispatcher.
#pragma once

#include "IService.h"

namespace BP {

enum enTestServiceMsg {
    TEST_SERVICE_ECHO_REQ = 0x6F01,   // answered with the same body
    TEST_SERVICE_SLOW_REQ = 0x6F02,   // body: milliseconds to block, then answered
    TEST_SERVICE_LIMIT_REQ = 0x6F10,  // a type that configurations put under flux control
    TEST_SERVICE_RSP_BASE = 0x9000
};

class CTestBusinessService : public IService {
public:
    CTestBusinessService() = default;
    ~CTestBusinessService() override = default;

    int Init() override;
    int HandleCmd(CCmd* cmd) override;
    unsigned Routing() override;
    unsigned GetSessionCount() override { return 0; }

    unsigned GetHandledCount() const { return m_uiHandled; }

private:
    // Sends the answer (type + 0x9000, same transaction number, `body`) back
    // through the dispatcher.
    int Answer(const CCmd& request, const char* body, size_t length);
    // The same for a request from a link: a whole zorv message back to the link.
    int AnswerLink(const CCmd& request, const char* body, size_t length);

    unsigned m_uiHandled = 0;
};

}  // namespace BP
