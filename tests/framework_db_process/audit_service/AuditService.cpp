// A service plug-in for the database process tests: every audit request that
// arrives over a link (an XML body <Content><Account>..</Account></Content>)
// writes one operation-log line (result "successful") and one security-log
// line (result "failed", error code 5) for that account, then is answered
// header-only on the same link.
#include "Cmd.h"
#include "Dispatcher.h"
#include "IService.h"
#include "OMAdapter.h"
#include "zorv_msg_header.h"
#include "zorv_xml_msg.h"

#include <new>
#include <string>

namespace {

const unsigned kAuditReq = 0x6F21;
const unsigned kRspBase = 0x9000;

std::string ElementText(const std::string& xml, const std::string& name) {
    const std::string open = "<" + name + ">";
    const size_t begin = xml.find(open);
    if (begin == std::string::npos) return std::string();
    const size_t from = begin + open.size();
    const size_t end = xml.find("</" + name + ">", from);
    return end == std::string::npos ? std::string() : xml.substr(from, end - from);
}

class CAuditService : public BP::IService {
public:
    int HandleCmd(BP::CCmd* cmd) override {
        if (cmd == nullptr || cmd->GetReqID() != kAuditReq || cmd->GetNetLinkID().empty()) return 1;
        const ACE_Message_Block* block = cmd->GetMsgBlock();
        if (block == nullptr) return 1;
        BP::CZorvXMLMsg request;
        uint32_t rspCode = 0;
        if (request.decodeStream(block->rd_ptr(), static_cast<int>(block->length())) != 0 ||
            request.GetXML() == nullptr) {
            rspCode = 2;
        } else {
            const std::string xml(request.GetXML(), request.GetXMLLength());
            const std::string account = ElementText(xml, "Account");
            Logger* log = OMAdapter::getInstance()->getLogger();
            log->logOperation(6, account.c_str(), "127.0.0.1", ("camera-" + account).c_str(), "0101", "audit",
                              "successful", __FILE__, __LINE__, __FUNCTION__, 0, "operation of %s", account.c_str());
            log->logSecurity(4, account.c_str(), "127.0.0.1", "0202", "login", "failed", __FILE__, __LINE__,
                             __FUNCTION__, 5, "log-on of %s", account.c_str());
        }
        return Answer(*cmd, rspCode);
    }

    unsigned Routing() override { return 0; }

private:
    int Answer(const BP::CCmd& request, uint32_t rspCode) {
        const unsigned type = request.GetReqID() + kRspBase;
        ACE_Message_Block* block = BP::NewMsgBlock(ZORV_HEADER_LENGTH);
        if (block == nullptr) return 1;
        BP::CZorvMsgBase message(static_cast<uint16_t>(type), 0, request.GetTransID().c_str(), rspCode,
                                 request.GetTraceID());
        message.GetHeader().uiPacketLength = ZORV_HEADER_LENGTH;
        BP::CZorvMsgBase::HeaderToNet(message.GetHeader(), block->wr_ptr());
        block->wr_ptr(ZORV_HEADER_LENGTH);
        return BP::CDispatcher::instance().dispatcherOutWithoutTransaction(
            request.GetNetElemType(), request.GetNetLinkID().c_str(), request.GetTransID().c_str(), type, block, false,
            request.GetTraceID());
    }
};

}  // namespace

extern "C" __attribute__((visibility("default"))) BP::IService* CreateBusinessService() {
    return new (std::nothrow) CAuditService();
}
