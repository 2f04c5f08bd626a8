#include "vuz_t28181_sip_handler.h"

#include <new>

#include <ace/Message_Block.h>

#include "KepLogLine.h"
#include "vuz_t28181_pu_connector.h"
#include "vuz_t28181_sdk.h"

CT28181SipHandler::CT28181SipHandler() {
    m_cmdList = {"DeviceControl", "Alarm",      "Catalog",     "DeviceInfo", "DeviceStatus",
                 "Keepalive",     "RecordInfo", "MediaStatus", "REGISTER",   "InviteResp"};
}

void CT28181SipHandler::handRcvMsg(KepVesk::SipStack::SipStackAgentMsg* msg) {
    const char title[] = "T28181 handle msg receive from PU failed.";
    if (msg == nullptr) {
        KEP_LOGLINE_ERROR(1, title, "%s", "The msg pointer is null.");
        return;
    }
    CT28181SDK* sdk = CT28181SDK::Instance();
    T28181_SIP_QUEUE* queue = sdk == nullptr ? nullptr : sdk->getSipQueue();
    if (queue == nullptr) {
        KEP_LOGLINE_ERROR(1, title, "Enqueue_tail sip queue failed, cmd[%s], type[0x%x].", msg->GetBodyCode().c_str(),
                          static_cast<unsigned>(msg->GetType()));
        delete msg;
        return;
    }
    // Bounded by messages: every entry counts 0 bytes against ACE's byte marks.
    if (queue->message_count() >= sdk->getSipQueueLimit()) {
        KEP_LOGLINE_ERROR(1, title, "queue full (%zu), request of %s refused", sdk->getSipQueueLimit(),
                          msg->GetFrom().c_str());
        if (msg->GetResponseID() != 0) CT28181PuConnector::GetInstance()->sendCommonResp(msg, 503);
        delete msg;
        return;
    }
    ACE_Message_Block* block =
        new (std::nothrow) ACE_Message_Block(0, ACE_Message_Block::MB_DATA, nullptr, reinterpret_cast<char*>(msg));
    if (block == nullptr) {
        KEP_LOGLINE_ERROR(1, title, "Malloc msg block failed, cmd[%s], type[0x%x].", msg->GetBodyCode().c_str(),
                          static_cast<unsigned>(msg->GetType()));
        delete msg;
        return;
    }
    if (queue->enqueue_tail(block) < 0) {
        KEP_LOGLINE_ERROR(1, title, "Enqueue_tail sip queue failed, cmd[%s], type[0x%x].", msg->GetBodyCode().c_str(),
                          static_cast<unsigned>(msg->GetType()));
        block->release();
        delete msg;
    }
}
