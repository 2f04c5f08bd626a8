#include "SipStack/SipStackAgentClient.h"

#include "KepLogLine.h"
#include "SipStackEngine.h"

namespace KepVesk {
namespace SipStack {

SipStackAgentClient::SipStackAgentClient(SipStackEngine* engine) : m_engine(engine) {}

void SipStackAgentClient::SaveAgentMsgHandlerWithDeviceID(const std::string& deviceId,
                                                          SipStackAgentMsgHandler* handler) {
    m_engine->SaveHandler(deviceId, handler);
}

void SipStackAgentClient::DeleteAgentMsgHandlerWithDeviceID(const std::string& deviceId) {
    m_engine->DeleteHandler(deviceId);
}

bool SipStackAgentClient::SendRegisterResp(uint64_t responseId, unsigned int code, const std::string& ip,
                                           uint16_t port) {
    return m_engine->SendResponse(responseId, code, ip, port);
}

bool SipStackAgentClient::SendCommonMsgResp(uint64_t responseId, unsigned int code, const std::string& ip,
                                            uint16_t port) {
    return m_engine->SendResponse(responseId, code, ip, port);
}

bool SipStackAgentClient::SendKeepAliveResp(uint64_t responseId, unsigned int code, const std::string& ip,
                                            uint16_t port) {
    return m_engine->SendResponse(responseId, code, ip, port);
}

bool SipStackAgentClient::SendGB35114RegisterResp(uint64_t, unsigned int, const std::string&, uint16_t,
                                                  const GB35114_HEADER&, unsigned int) {
    KEP_LOGLINE_ERROR(1, "SipStack GB35114 answer refused.", "%s", "GB 35114 signing is not available in this stack");
    return false;
}

bool SipStackAgentClient::SendGB35114CommonMsgResp(uint64_t, unsigned int, const std::string&, uint16_t,
                                                   const GB35114_MSG_HEADER&) {
    KEP_LOGLINE_ERROR(1, "SipStack GB35114 answer refused.", "%s", "GB 35114 signing is not available in this stack");
    return false;
}

bool SipStackAgentClient::SendGB35114KeepAliveResp(uint64_t, unsigned int, const std::string&, uint16_t,
                                                   const GB35114_MSG_HEADER&) {
    KEP_LOGLINE_ERROR(1, "SipStack GB35114 answer refused.", "%s", "GB 35114 signing is not available in this stack");
    return false;
}

bool SipStackAgentClient::AsynSendMsgEx(const std::string& body, const std::string& reqUri, const std::string& ip,
                                        uint16_t port) {
    return !m_engine->SendRequest("MESSAGE", reqUri, ip, port, body, "", "").empty();
}

SipStackAgentMsgPtr SipStackAgentClient::SyncSendMsgEx(const std::string& body, const std::string& reqUri,
                                                       const std::string& ip, uint16_t port, const std::string& callId,
                                                       unsigned int timeoutSec) {
    return m_engine->SendRequestAndWait("MESSAGE", reqUri, ip, port, body, callId, timeoutSec);
}

std::string SipStackAgentClient::SendSubscribeReq(const std::string& body, const std::string& reqUri,
                                                  const std::string& ip, uint16_t port) {
    std::string sent =
        m_engine->SendRequest("SUBSCRIBE", reqUri, ip, port, body, "", "Event: Catalog\r\nExpires: 3600\r\n");
    size_t nl = sent.find('\n');
    return nl == std::string::npos ? std::string() : sent.substr(nl + 1);
}

namespace {

void Refuse35114(const char* operation) {
    KEP_LOGLINE_ERROR(1, "SipStack GB35114 request refused.", "%s: %s", operation,
                      "GB 35114 signing is not available in this stack");
}

}  // namespace

bool SipStackAgentClient::AsynSendMsgExFor35114(const std::string&, const std::string&, const std::string&, uint16_t,
                                                const GB35114_MSG_HEADER&) {
    Refuse35114("MESSAGE");
    return false;
}

SipStackAgentMsgPtr SipStackAgentClient::SyncSend35114MsgEx(const std::string&, const std::string&, const std::string&,
                                                            uint16_t, const GB35114_MSG_HEADER&, unsigned int) {
    Refuse35114("MESSAGE");
    return nullptr;
}

std::string SipStackAgentClient::Send35114SubscribeReq(const std::string&, const std::string&, const std::string&,
                                                       uint16_t, const GB35114_MSG_HEADER&) {
    Refuse35114("SUBSCRIBE");
    return std::string();
}

SipStackAgentMsgPtr SipStackAgentClient::SyncSendInviteEx(const std::string& callId, const std::string& sdp,
                                                          const std::string& reqUri, const std::string& subject,
                                                          const std::string& ip, uint16_t port) {
    bool ok = false;
    return m_engine->SendInvite(reqUri, callId, subject, sdp, ip, port, true, ok);
}

SipStackAgentMsgPtr SipStackAgentClient::SyncSend35114InviteEx(const std::string&, const std::string&,
                                                               const std::string&, const std::string&,
                                                               const std::string&, uint16_t,
                                                               const GB35114_MSG_HEADER&) {
    Refuse35114("INVITE");
    return nullptr;
}

bool SipStackAgentClient::SendInviteReq(const std::string& sdp, const std::string& reqUri, const std::string& callId,
                                        const std::string& subject, const std::string& ip, uint16_t port) {
    bool ok = false;
    m_engine->SendInvite(reqUri, callId, subject, sdp, ip, port, false, ok);
    return ok;
}

bool SipStackAgentClient::AsynSendAck(uint64_t key, const std::string& ip, uint16_t port) {
    return m_engine->SendAck(key, ip, port);
}

bool SipStackAgentClient::AsynSend35114Ack(uint64_t, const std::string&, uint16_t, const GB35114_MSG_HEADER&) {
    Refuse35114("ACK");
    return false;
}

bool SipStackAgentClient::SendInviteAck(uint64_t key, const std::string& ip, uint16_t port) {
    return m_engine->SendAck(key, ip, port);
}

bool SipStackAgentClient::SendByeReq(uint64_t key, const std::string& ip, uint16_t port) {
    return m_engine->SendBye(key, ip, port);
}

bool SipStackAgentClient::Send35114ByeReq(uint64_t, const std::string&, uint16_t, const GB35114_MSG_HEADER&) {
    Refuse35114("BYE");
    return false;
}

bool SipStackAgentClient::SendCancelReq(const std::string& callId) { return m_engine->SendCancel(callId); }

bool SipStackAgentClient::SendInfoReq(uint64_t key, const std::string& ip, uint16_t port, const std::string& body,
                                      const std::string& cameraId) {
    const bool sent = m_engine->SendInfo(key, ip, port, body);
    if (!sent)
        KEP_LOGLINE_WARN("SipStack INFO not sent.", "dialog %llu of %s unknown or unreachable",
                         static_cast<unsigned long long>(key), cameraId.c_str());
    return sent;
}

bool SipStackAgentClient::SendInviteResp(const std::string& sdp, uint64_t key, unsigned int code) {
    return m_engine->SendInviteAnswer(key, code, sdp);
}

bool SipStackAgentClient::SendGB35114InviteResp(const std::string&, uint64_t, unsigned int, const GB35114_MSG_HEADER&) {
    Refuse35114("INVITE answer");
    return false;
}

size_t SipStackAgentClient::DialogCount() const { return m_engine->DialogCount(); }

std::unique_ptr<SipStackSyncAgentMsgHandlerImpl> SipStackAgentClient::CreateSyncMsgHandle(_SIP_STACK_MSG_TYPE kind,
                                                                                          const std::string& deviceId) {
    std::unique_ptr<SipStackSyncAgentMsgHandlerImpl> handle(
        new SipStackSyncAgentMsgHandlerImpl(m_engine, kind, deviceId));
    m_engine->AddSyncHandle(handle.get());
    return handle;
}

SipStackAgentMsgPtr SipStackAgentClient::WaitMessageFromPU(_SIP_STACK_MSG_TYPE kind, const std::string& deviceId) {
    auto handle = CreateSyncMsgHandle(kind, deviceId);
    handle->Acquire();
    handle->WaitMsg(3);
    handle->Release();
    return handle->GetMsg();
}

uint16_t SipStackAgentClient::GetLocalPort() const { return m_engine->LocalPort(); }

}  // namespace SipStack
}  // namespace KepVesk
