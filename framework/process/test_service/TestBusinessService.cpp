#include "TestBusinessService.h"

#include "Dispatcher.h"
#include "zorv_msg_header.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <thread>

namespace BP {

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
    return 0;
}

int CTestBusinessService::HandleCmd(CCmd* cmd) {
    if (cmd == nullptr) {
        return 1;
    }
    ++m_uiHandled;
    const unsigned type = cmd->GetReqID();
    if (type >= TEST_SERVICE_RSP_BASE) {
        return 0;  // answers to requests of this service are not expected
    }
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
    if (type == TEST_SERVICE_SLOW_REQ && body != nullptr) {
        const std::string text(body, length);
        const long ms = std::strtol(text.c_str(), nullptr, 10);
        if (ms > 0 && ms <= 60000) {
            std::this_thread::sleep_for(std::chrono::milliseconds(ms));
        }
    }
    return fromLink ? AnswerLink(*cmd, body, length) : Answer(*cmd, body, length);
}

int CTestBusinessService::AnswerLink(const CCmd& request, const char* body, size_t length) {
    const unsigned type = request.GetReqID() + TEST_SERVICE_RSP_BASE;
    CZorvMsgBase answer(static_cast<uint16_t>(type), 0, request.GetTransID().c_str(), 0, request.GetTraceID());
    answer.GetHeader().uiPacketLength = static_cast<uint32_t>(ZORV_HEADER_LENGTH + length);
    ACE_Message_Block* block = NewMsgBlock(ZORV_HEADER_LENGTH + length);
    if (block == nullptr) {
        return 1;
    }
    CZorvMsgBase::HeaderToNet(answer.GetHeader(), block->wr_ptr());
    block->wr_ptr(ZORV_HEADER_LENGTH);
    if (length > 0) {
        std::memcpy(block->wr_ptr(), body, length);
        block->wr_ptr(length);
    }
    return CDispatcher::instance().dispatcherOutWithoutTransaction(request.GetNetElemType(),
                                                                  request.GetNetLinkID().c_str(),
                                                                  request.GetTransID().c_str(), type, block, false,
                                                                  request.GetTraceID());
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

}  // namespace BP

extern "C" BP::IService* CreateBusinessService() { return new (std::nothrow) BP::CTestBusinessService(); }
