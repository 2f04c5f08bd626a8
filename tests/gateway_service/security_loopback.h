// A security channel for tests: carries a key exchange of a peer's security
// client straight to the gateway's security manager; the manager's answers
// leave through the link manager's outbound element and are taken from the
// send capture.
#pragma once

#include <chrono>
#include <string>
#include <thread>

#include "SecurityClient.h"
#include "VuzSecurityMgr.h"
#include "link_test_util.h"

namespace gwsvctest {

class LoopbackToGateway : public BP::ISecurityChannel {
public:
    BP::CCmd* SendRequest(unsigned int serviceId, int, const char* linkId, const std::string& transId,
                          unsigned int msgType, ACE_Message_Block*& block, unsigned int) override {
        linktest::SendCapture::Instance().Take();
        BP::CCmd request;
        request.SetCmdType(BP::CMD_RECEIVE);
        request.SetReqID(msgType);
        request.SetTransID(transId);
        request.SetNetLinkID(linkId);
        request.SetServiceID(serviceId);
        request.SetNetElemType(VUZ_ELEM_TYPE_VUZ);
        request.SetMsgBlock(block);
        block = nullptr;
        if (msgType == ZORV_GET_PUBKEY_REQ) {
            CSecurityMgr::Instance().VUZHandlePublicKeyRequest(&request);
        } else {
            CSecurityMgr::Instance().VUZHandleExchangeKeyRequest(&request);
        }
        for (int i = 0; i < 100; ++i) {
            for (const linktest::Seen& seen : linktest::SendCapture::Instance().Take()) {
                if (seen.type != msgType + 0x9000) continue;
                ACE_Message_Block* answerBlock = new ACE_Message_Block(seen.bytes.size() + 1);
                answerBlock->copy(seen.bytes.data(), seen.bytes.size());
                BP::CCmd* answer = new BP::CCmd();
                answer->SetReqID(seen.type);
                answer->SetTransID(transId);
                answer->SetNetLinkID(linkId);
                answer->SetMsgBlock(answerBlock);
                return answer;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return nullptr;
    }
    int SendAnswer(unsigned int, int, const char*, const char*, unsigned int, ACE_Message_Block*& block) override {
        delete block;
        block = nullptr;
        return 1;
    }
    void EndTransaction(const std::string&) override {}
};

}  // namespace gwsvctest
