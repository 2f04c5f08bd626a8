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
