// Gateway message sending: every message leaves through the main-service link.
#include "VuzConnectionMgr.h"

#include <ace/Guard_T.h>
#include <arpa/inet.h>
#include <json/json.h>

#include <cstring>

#include "KepErrorCode.h"
#include "OMAdapter.h"
#include "TransactionMgr.h"
#include "VuzConfigMgr.h"
#include "VuzUtility.h"
#include "ZorvMsgType.h"
#include "zorv_msg_body.h"
#include "zorv_msg_header.h"
#include "zorv_xml_msg.h"
#include "KepLogLine.h"

namespace {

const uint32_t kResponseOffset = 0x9000;
// Largest body of a message the protocol carries (packet length at most 104857599).
const uint32_t kMaxBodyLength = 104857599u - ZORV_HEADER_LENGTH;

std::string NewTransId() { return BP::CMKTransID::Instance().GenerateTransID(); }

// The request header of a received command; false (logged) when it cannot be decoded.
bool DecodeRequest(BP::CCmd* cmd, const char* title, ZorvMsgHeader& header) {
    if (cmd == nullptr) {
        KEP_LOGLINE_ERROR(2, title, "%s", "Cmd pointer is null.");
        return false;
    }
    BP::CZorvMsgBase request;
    const uint32_t result = request.decode(cmd->GetMsgBlock());
    if (result != 0) {
        KEP_LOGLINE_ERROR(1, title, "Zorv msg base decode fail, rspCode[%u]", result);
        return false;
    }
    header = request.GetHeader();
    return true;
}

std::string TransText(const ZorvMsgHeader& header) {
    return std::string(header.szTransactionNo, strnlen(header.szTransactionNo, ZORV_TRANSNO_MAX_CHARS));
}

// A block holding a hand-made header followed by the body; null (logged) on failure.
ACE_Message_Block* BuildStructMessage(uint32_t msgType, uint32_t seqId, const std::string& transId, const void* body,
                                      uint32_t bodyLength, const char* title, const char* transCopyError) {
    if (transId.size() > ZORV_TRANSNO_MAX_CHARS) {
        KEP_LOGLINE_ERROR(1, title, "%s", transCopyError);
        return nullptr;
    }
    ACE_Message_Block* block = BP::NewMsgBlock(ZORV_HEADER_LENGTH + bodyLength);
    if (block == nullptr) {
        KEP_LOGLINE_NULLPTR("Point pMsgBlock is null.");
        return nullptr;
    }
    ZorvMsgHeader header;
    std::memset(&header, 0, sizeof(header));
    header.usiProtocolVersion = ZORV_PROTOCOL_VERSION;
    header.usiMsgType = static_cast<uint16_t>(msgType);
    header.uiSeqID = seqId;
    header.uiTraceID = 0;
    std::memcpy(header.szTransactionNo, transId.data(), transId.size());
    header.uiRspCode = 0;
    header.uiPacketLength = ZORV_HEADER_LENGTH + bodyLength;
    BP::CZorvMsgBase::HeaderToNet(header, block->wr_ptr());
    block->wr_ptr(ZORV_HEADER_LENGTH);
    if (bodyLength != 0) {
        std::memcpy(block->wr_ptr(), body, bodyLength);
        block->wr_ptr(bodyLength);
    }
    return block;
}

}  // namespace

uint32_t CVuzConnectionMgr::ServiceId(bool& present) {
    ACE_Guard<ACE_Recursive_Thread_Mutex> guard(m_recordMutex);
    present = m_pVuzService != nullptr;
    return present ? m_pVuzService->GetServiceID() : 0;
}

int CVuzConnectionMgr::SendMsgOut(uint32_t /*elemType*/, const std::string& /*linkId*/, const std::string& transId,
                                  uint32_t msgType, ACE_Message_Block*& block, uint32_t serviceId, bool compress) {
    const std::string mainLinkId = MainServiceLinkId();
    BP::CDispatcher& dispatcher = BP::CDispatcher::instance();
    int result = 0;
    if (serviceId != 0) {
        result = dispatcher.dispatcherOutWithTransaction(serviceId, VUZ_ELEM_TYPE_VUZ, mainLinkId.c_str(),
                                                         transId.c_str(), msgType, block, 0, compress);
        // Answers reach the gateway by their message type, never by this transaction.
        if (!transId.empty()) {
            BP::CTransactionMgr::instance().RemoveTransaction(transId);
        }
    } else {
        result = dispatcher.dispatcherOutWithoutTransaction(VUZ_ELEM_TYPE_VUZ, mainLinkId.c_str(), transId.c_str(),
                                                            msgType, block, compress, 0);
    }
    block = nullptr;
    if (msgType == ZORV_ALARM_REPORT_REQ) {
        return result;
    }
    bool present = false;
    const uint32_t ownServiceId = ServiceId(present);
    KEP_LOGLINE_INFO("Vuz connection mgr send msg out result:",
                     "%s, ServerID:%u, NetElemType:%u, NetLinkID:%s, TransID:%s, ReqID:0x%04x",
                     result == 0 ? "success" : "fail", ownServiceId, static_cast<unsigned>(VUZ_ELEM_TYPE_VUZ),
                     mainLinkId.c_str(), transId.c_str(), msgType);
    if (result != 0) {
        KEP_LOGLINE_ERROR(KEP_NET_SEND_ERROR, "Vuz connection mgr send msg out failed.", "ReqID is [0x%04x].", msgType);
        return 1;
    }
    return 0;
}

int CVuzConnectionMgr::SendMsgIn(int elemType, const std::string& linkId, uint16_t msgType, const std::string& transId,
                                 ACE_Message_Block*& block) {
    KEP_LOGLINE_INFO("Vuz connection mgr send msg in : dispatcherInWithTransaction is called",
                     "NetElemType[%d], NetLinkID[%s], MsgType[0x%04x], TransID[%s]", elemType, linkId.c_str(), msgType,
                     transId.c_str());
    const int result = BP::CDispatcher::instance().dispatcherInWithoutTransaction(elemType, linkId.c_str(), msgType,
                                                                                  transId.c_str(), block, 0);
    block = nullptr;
    if (result != 0) {
        KEP_LOGLINE_ERROR(KEP_NET_SEND_ERROR, "Vuz connection mgr send msg out failed.", "ReqID is [0x%04x].", msgType);
        return 1;
    }
    return 0;
}

uint32_t CVuzConnectionMgr::SendReqMsgWithXml(BP::enSubsysType subsysType, uint32_t elemType, uint32_t msgType,
                                              VESK::CXml& xml, const std::string& linkId, const std::string& transId) {
    const char* title = "Vuz connection mgr send req msg with xml.";
    bool present = false;
    const uint32_t serviceId = ServiceId(present);
    if (!present) {
        KEP_LOGLINE_ERROR(2, title, "%s", "Vuz service pointer is null.");
        return 2;
    }
    unsigned length = 0;
    const char* text = xml.GetXMLStream(length);
    const uint32_t seqId = VuzUtility().CreatSeqID();
    const std::string trans = transId.empty() ? NewTransId() : transId;
    if (trans.size() > ZORV_TRANSNO_MAX_CHARS) {
        KEP_LOGLINE_ERROR(1, title, "transaction number too long[%u]", static_cast<unsigned>(trans.size()));
        return 1;
    }
    BP::CZorvXMLMsg message(static_cast<uint16_t>(msgType), seqId, trans.c_str(), 0, 0);
    message.SetXML(text, length);
    ACE_Message_Block* block = BP::NewMsgBlock(message.GetMsgLength());
    if (block == nullptr) {
        KEP_LOGLINE_NULLPTR("Point pMsgBlock is null.");
        return KEP_ALLOC_MEMORY_ERROR;
    }
    if (message.encode(block) != 0) {
        BP::DeleteMsgBlock(block);
        return 1;
    }
    if (SendMsgOut(elemType, linkId, trans, msgType, block, serviceId, false) != 0) {
        KEP_LOGLINE_ERROR(1, title, "Send msg out failed, sub system type is [%d], element type is [%u]",
                          static_cast<int>(subsysType), elemType);
        return 1;
    }
    if (msgType == ZORV_DEV_STATUS_REPORT_REQ) {
        const std::string ownId = CVuzConfigMgr::Instance()->GetVuzNetElementID();
        OMAdapter::getInstance()->getLogger()->logInterface(
            6, "ZORV", "ZORV_DEV_STATUS_REPORT_REQ", ownId.c_str(), linkId.c_str(), trans.c_str(),
            "vuz send device status report to scu", "successful", __FILE__, __LINE__, __FUNCTION__);
    }
    return seqId;
}

uint32_t CVuzConnectionMgr::SendReqMsgWithStruct(BP::enSubsysType subsysType, uint32_t elemType, uint32_t msgType,
                                                 const void* body, uint32_t bodyLength, const std::string& linkId) {
    const char* title = "Vuz connection mgr send req msg with struct.";
    bool present = false;
    const uint32_t serviceId = ServiceId(present);
    if (!present) {
        KEP_LOGLINE_ERROR(2, title, "%s", "Vuz service pointer is null.");
        return 2;
    }
    if ((body == nullptr && bodyLength != 0) || bodyLength > kMaxBodyLength) {
        KEP_LOGLINE_ERROR(KEP_PARA_INVALID, title, "invalid body, length[%u]", bodyLength);
        return 1;
    }
    const uint32_t seqId = VuzUtility().CreatSeqID();
    const std::string trans = NewTransId();
    ACE_Message_Block* block = BuildStructMessage(msgType, seqId, trans, body, bodyLength, title,
                                                  "strncpy_s aMsgHeader.szTransactionNo failed!");
    if (block == nullptr) {
        return trans.size() > ZORV_TRANSNO_MAX_CHARS ? 1 : KEP_ALLOC_MEMORY_ERROR;
    }
    if (SendMsgOut(elemType, linkId, trans, msgType, block, serviceId, false) != 0) {
        KEP_LOGLINE_ERROR(1, title, "Send msg out failed, sub system type is [%d], element type is [%u]",
                          static_cast<int>(subsysType), elemType);
        return 1;
    }
    return seqId;
}

uint32_t CVuzConnectionMgr::SendRetMsgWithJson(uint16_t msgType, const std::string& json, int elemType,
                                               const std::string& linkId, const std::string& transId) {
    const char* title = "Send req msg with json.";
    bool present = false;
    const uint32_t serviceId = ServiceId(present);
    const uint32_t seqId = VuzUtility().CreatSeqID();
    const std::string trans = transId.empty() ? NewTransId() : transId;
    if (trans.size() > ZORV_TRANSNO_MAX_CHARS || json.size() > kMaxBodyLength) {
        KEP_LOGLINE_ERROR(1, title, "Send msg out failed, linkID is [%s], msgType is [0x%04x]", linkId.c_str(),
                          msgType);
        return 1;
    }
    BP::CZorvMsgBody message(msgType, seqId, trans.c_str(), 0, 0, ZORV_TAG_JSON_CONTENT);
    message.SetValue(json.c_str(), static_cast<uint32_t>(json.size()));
    ACE_Message_Block* block = BP::NewMsgBlock(message.GetMsgLength());
    if (block == nullptr) {
        KEP_LOGLINE_NULLPTR("Point pMsgBlock is null.");
        return KEP_ALLOC_MEMORY_ERROR;
    }
    if (message.encode(block) != 0) {
        BP::DeleteMsgBlock(block);
        return 1;
    }
    if (SendMsgOut(static_cast<uint32_t>(elemType), linkId, trans, msgType, block, serviceId, false) != 0) {
        KEP_LOGLINE_ERROR(1, title, "Send msg out failed, linkID is [%s], msgType is [0x%04x]", linkId.c_str(),
                          msgType);
        return 1;
    }
    return 0;
}

void CVuzConnectionMgr::SendRespMsgWithXml(BP::CCmd* cmd, VESK::CXml* xml, uint32_t rspCode, bool withTransaction) {
    const char* title = "Vuz connection mgr send resp msg with xml.";
    ZorvMsgHeader request;
    if (!DecodeRequest(cmd, title, request)) {
        return;
    }
    BP::CZorvXMLMsg response(static_cast<uint16_t>(request.usiMsgType + kResponseOffset), request.uiSeqID,
                             TransText(request).c_str(), rspCode, request.uiTraceID);
    if (xml != nullptr) {
        unsigned length = 0;
        const char* text = xml->GetXMLStream(length);
        response.SetXML(text, length);
    }
    ACE_Message_Block* block = BP::NewMsgBlock(response.GetMsgLength());
    if (block == nullptr) {
        KEP_LOGLINE_NULLPTR("Point pMsgBlock is null.");
        return;
    }
    if (response.encode(block) != 0) {
        BP::DeleteMsgBlock(block);
        return;
    }
    KEP_LOGLINE_INFO(title, "RspCode: %u, MsgType:0x%x.", rspCode, cmd->GetReqID() + kResponseOffset);
    SendMsgOut(static_cast<uint32_t>(cmd->GetNetElemType()), cmd->GetNetLinkID(), cmd->GetTransID(),
               cmd->GetReqID() + kResponseOffset, block, withTransaction ? cmd->GetServiceID() : 0, false);
}

void CVuzConnectionMgr::SendRespMsgWithStruct(BP::CCmd* cmd, const void* body, uint32_t bodyLength, uint32_t rspCode) {
    const char* title = "Vuz connection mgr send resp msg with struct.";
    ZorvMsgHeader header;
    if (!DecodeRequest(cmd, title, header)) {
        return;
    }
    const bool withBody = body != nullptr && bodyLength != 0;
    if (withBody && bodyLength > kMaxBodyLength) {
        KEP_LOGLINE_ERROR(KEP_PARA_INVALID, title, "invalid body, length[%u]", bodyLength);
        return;
    }
    const uint32_t length = withBody ? bodyLength : 0;
    header.usiProtocolVersion = ZORV_PROTOCOL_VERSION;
    header.usiMsgType = static_cast<uint16_t>(header.usiMsgType + kResponseOffset);
    header.uiRspCode = rspCode;
    header.uiPacketLength = ZORV_HEADER_LENGTH + length;
    ACE_Message_Block* block = BP::NewMsgBlock(ZORV_HEADER_LENGTH + length);
    if (block == nullptr) {
        KEP_LOGLINE_NULLPTR("Point pMsgBlock is null.");
        return;
    }
    BP::CZorvMsgBase::HeaderToNet(header, block->wr_ptr());
    block->wr_ptr(ZORV_HEADER_LENGTH);
    if (withBody) {
        std::memcpy(block->wr_ptr(), body, length);
        block->wr_ptr(length);
    }
    KEP_LOGLINE_INFO(title, "ServerID:%u, NetElemType:%d, NetLinkID:%s, TransID:%s, ReqID:0x%04x, RspCode:%u.",
                     cmd->GetServiceID(), cmd->GetNetElemType(), cmd->GetNetLinkID().c_str(), cmd->GetTransID().c_str(),
                     cmd->GetReqID() + kResponseOffset, rspCode);
    SendMsgOut(static_cast<uint32_t>(cmd->GetNetElemType()), cmd->GetNetLinkID(), cmd->GetTransID(),
               cmd->GetReqID() + kResponseOffset, block, cmd->GetServiceID(), false);
}

void CVuzConnectionMgr::SendRespMsgWithJson(BP::CCmd* cmd, const Json::Value& value, uint32_t rspCode) {
    const char* title = "Vuz connection mgr send resp msg with Json.";
    ZorvMsgHeader request;
    if (!DecodeRequest(cmd, title, request)) {
        return;
    }
    const uint32_t responseType = cmd->GetReqID() + kResponseOffset;
    BP::CZorvMsgBody response(static_cast<uint16_t>(request.usiMsgType + kResponseOffset), 0,
                              cmd->GetTransID().substr(0, ZORV_TRANSNO_MAX_CHARS).c_str(), rspCode, 0,
                              ZORV_TAG_JSON_CONTENT);
    response.GetHeader().usiProtocolVersion = request.usiProtocolVersion;
    // Compact text with a closing line end, as the gateway's peers read it.
    Json::StreamWriterBuilder builder;
    builder["indentation"] = "";
    const std::string text = Json::writeString(builder, value) + "\n";
    KEP_LOGLINE_DEBUG("Send request json: %s, length is[%u].", text.c_str(), static_cast<unsigned>(text.size()));
    response.SetValue(text.c_str(), static_cast<uint32_t>(text.size()));
    ACE_Message_Block* block = BP::NewMsgBlock(response.GetMsgLength());
    if (block == nullptr) {
        KEP_LOGLINE_NULLPTR("Point pMsgBlock is null.");
        return;
    }
    const uint32_t encoded = response.encode(block);
    if (encoded != 0) {
        KEP_LOGLINE_ERROR(static_cast<int>(encoded), title,
                          "Encode Message Fail. Transfer Target Id[%s], MsgType[0x%4x].", cmd->GetNetLinkID().c_str(),
                          responseType);
        BP::DeleteMsgBlock(block);
        return;
    }
    KEP_LOGLINE_INFO(title, "ServerID:%u, NetElemType:%d, NetLinkID:%s, TransID:%s, ReqID:0x%04x, RspCode:%u.",
                     cmd->GetServiceID(), cmd->GetNetElemType(), cmd->GetNetLinkID().c_str(), cmd->GetTransID().c_str(),
                     responseType, rspCode);
    if (SendMsgOut(static_cast<uint32_t>(cmd->GetNetElemType()), cmd->GetNetLinkID(), cmd->GetTransID(), responseType,
                   block, cmd->GetServiceID(), false) != 0) {
        KEP_LOGLINE_ERROR(1, title, "Seng Json Message Fail. Transfer Target Id[%s], MsgType[0x%4x].",
                          cmd->GetNetLinkID().c_str(), responseType);
    }
}

BP::CCmd* CVuzConnectionMgr::SyncSendReqMsg(uint32_t serviceId, int elemType, const char* linkId,
                                            const std::string& transId, uint32_t msgType, const void* body,
                                            uint32_t bodyLength, uint32_t timeout) {
    const char* title = "Vuz connection mgr sync send req msg.";
    const bool withBody = body != nullptr && bodyLength != 0;
    if (withBody && bodyLength > kMaxBodyLength) {
        KEP_LOGLINE_ERROR(KEP_PARA_INVALID, title, "invalid body, length[%u]", bodyLength);
        return nullptr;
    }
    const std::string trans = transId.empty() ? NewTransId() : transId;
    ACE_Message_Block* block =
        BuildStructMessage(msgType, VuzUtility().CreatSeqID(), trans, body, withBody ? bodyLength : 0, title,
                           "strncpy_s stZorvMsgHeader.szTransactionNo failed!");
    if (block == nullptr) {
        return nullptr;
    }
    return BP::CDispatcher::instance().dispatcherSyncMsgOut(serviceId, elemType, linkId != nullptr ? linkId : "",
                                                            trans.c_str(), msgType, block, false, timeout);
}
