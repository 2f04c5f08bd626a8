#include "VuzSessionBase.h"

#include <cstring>
#include <string>

#include <ace/Message_Block.h>
#include <openssl/crypto.h>

#include "Dispatcher.h"
#include "KepErrorCode.h"
#include "KepLogLine.h"
#include "VuzConnectionMgr.h"
#include "VuzSecurityMgr.h"
#include "Xml.h"
#include "zorv_msg_header.h"
#include "zorv_xml_msg.h"

namespace BP {

namespace {
const unsigned int RESPONSE_TYPE_OFFSET = 0x9000;
}

CVuzPlainBuffer::CVuzPlainBuffer() { Wipe(); }

CVuzPlainBuffer::~CVuzPlainBuffer() { Wipe(); }

void CVuzPlainBuffer::Wipe() { OPENSSL_cleanse(m_buffer, sizeof(m_buffer)); }

CVuzSessionBase::CVuzSessionBase() : bSendTimeOut(false), m_pCmd(nullptr) {}

std::string CVuzSessionBase::GetTransID() const { return m_pCmd != nullptr ? m_pCmd->GetTransID() : std::string(); }

int CVuzSessionBase::close(unsigned long /*flags*/) {
    SetStatus(0);
    return 0;
}

void CVuzSessionBase::Timeout() {
    if (bSendTimeOut) {
        return;
    }
    const unsigned type = m_pCmd != nullptr ? m_pCmd->GetReqID() : 0;
    KEP_LOGLINE_WARN("Vuz session base.", "The session is time out with req id[0x%04x].", type);
    if (m_pCmd != nullptr) {
        CVuzConnectionMgr::Instance().SendRespMsgWithXml(const_cast<CCmd*>(m_pCmd), nullptr,
                                                         KEP_VUZ_DEAL_SESSION_TIME_OUT, true);
    }
    bSendTimeOut = true;
}

int CVuzSessionBase::AnalyticGetParamReqXmlInfo(ACE_Message_Block* pMb, const char* pParamFirst,
                                                const char* pParamSecond, std::string& strSubId, std::string& strDevId,
                                                VESK::CXml& reqxmlToOmu) {
    if (pMb == nullptr || pMb->rd_ptr() == nullptr || pParamFirst == nullptr || pParamSecond == nullptr) {
        KEP_LOGLINE_ERROR(KEP_PARA_INVALID, "Vuz session base.", "%s", "Input param is null.");
        return KEP_PARA_INVALID;
    }
    strSubId.clear();
    strDevId.clear();
    CZorvXMLMsg message;
    const int decoded = message.decode(pMb);
    if (decoded != 0) {
        KEP_LOGLINE_ERROR(decoded, "Vuz session base.", "%s", "Decode msg failed.");
        return decoded;
    }
    if (message.GetXML() == nullptr) {
        KEP_LOGLINE_ERROR(KEP_XML_INVALID, "Vuz session base.", "%s", "Msg has no xml.");
        return KEP_XML_INVALID;
    }
    VESK::CXml xml;
    if (!xml.Parse(message.GetXML())) {
        KEP_LOGLINE_ERROR(KEP_XML_INVALID, "Vuz session base.", "%s", "Parse xml failed.");
        return KEP_XML_INVALID;
    }
    xml.GetRootPos();
    if (!xml.IntoElem()) {
        KEP_LOGLINE_ERROR(KEP_XML_INVALID, "Vuz session base.", "%s", "Xml has no children.");
        return KEP_XML_INVALID;
    }
    unsigned length = 0;
    const char* text = xml.GetXMLStream(length);
    if (text == nullptr || !reqxmlToOmu.Parse(text)) {
        return KEP_XML_INVALID;
    }
    const char* first = xml.GetElemValueEx(pParamFirst);
    if (first == nullptr) {
        KEP_LOGLINE_ERROR(KEP_XML_INVALID, "Vuz session base.", "%s", "Point pParam_1 is null.");
        return KEP_XML_INVALID;
    }
    strSubId = first;
    if (xml.FindElemEx(pParamSecond)) {
        const char* second = xml.GetElemValue();
        if (second == nullptr || second[0] == '\0') {
            KEP_LOGLINE_ERROR(KEP_XML_INVALID, "Vuz session base.", "%s", "Point pParam_2 is null.");
            return KEP_XML_INVALID;
        }
        strDevId = second;
    }
    KEP_LOGLINE_DEBUG("Vuz session base.Analytic get param req xml info end, lensID[%s].", strSubId.c_str());
    return 0;
}

int CVuzSessionBase::InterProcDecrypt(const char* inputString, char* outputBuff, int outBuffLens) {
    if (inputString == nullptr || outputBuff == nullptr || outBuffLens <= 0) {
        KEP_LOGLINE_ERROR(KEP_PARA_INVALID, "Vuz session base.", "%s", "Input Param Is NULL");
        return KEP_PARA_INVALID;
    }
    if (inputString[0] == '\0') {
        return 0;
    }
    int length = outBuffLens;
    const int result = CSecurityMgr::Instance().HandleSecurity(inputString, outputBuff, length, 0, GetTransID());
    if (result != 0) {
        OPENSSL_cleanse(outputBuff, static_cast<size_t>(outBuffLens));
        KEP_LOGLINE_ERROR(result, "Vuz session base.", "Decrypt field of trans[%s] failed.", GetTransID().c_str());
    }
    return result;
}

int CVuzSessionBase::InterProcEncrypt(const char* inputString, int inputBuffLens, std::string& output) {
    if (inputString == nullptr || inputBuffLens <= 0) {
        KEP_LOGLINE_ERROR(KEP_PARA_INVALID, "Vuz session base.", "%s", "Input Param Is NULL");
        return KEP_PARA_INVALID;
    }
    const int result = CSecurityMgr::Instance().EncryptForExternal(GetTransID(), inputString, inputBuffLens, output);
    if (result != 0) {
        KEP_LOGLINE_ERROR(result, "Vuz session base.", "Encrypt field of trans[%s] failed.", GetTransID().c_str());
        return KEP_VUZ_DECRYPT_SECURITY_ERROR;
    }
    return 0;
}

CVuzSessionBase::~CVuzSessionBase() { m_pCmd = nullptr; }

int CVuzSessionBase::SetCmd(const CCmd* pCmd) {
    m_pCmd = pCmd;
    return 0;
}

int CVuzSessionBase::SendHeaderOnlyResp(const CCmd* pCmd, unsigned int uiRspCode) {
    if (pCmd == nullptr) {
        KEP_LOGLINE_NULLPTR("Point pCmd is null.");
        return 1;
    }
    const unsigned int reqType = pCmd->GetReqID();
    if (reqType >= RESPONSE_TYPE_OFFSET || pCmd->GetNetLinkID().empty()) {
        return 1;  // an answer, or a command injected inside the process: nobody to answer
    }
    uint32_t seqId = 0;
    ACE_Message_Block* reqBlock = pCmd->GetMsgBlock();
    if (reqBlock != nullptr && reqBlock->length() >= ZORV_HEADER_LENGTH) {
        ZorvMsgHeader reqHeader;
        CZorvMsgBase::HeaderFromNet(reqBlock->rd_ptr(), reqHeader);
        seqId = reqHeader.uiSeqID;
    }
    const unsigned int rspType = reqType + RESPONSE_TYPE_OFFSET;
    CZorvMsgBase rsp(static_cast<uint16_t>(rspType), seqId, pCmd->GetTransID().c_str(), uiRspCode, pCmd->GetTraceID());
    ACE_Message_Block* block = NewMsgBlock(ZORV_HEADER_LENGTH);
    if (block == nullptr) {
        KEP_LOGLINE_NULLPTR("Point pMsgBlock is null.");
        return 1;
    }
    if (rsp.encode(block) != 0) {
        KEP_LOGLINE_ERROR(1, "Send response", "encode response[0x%04x] failed", rspType);
        DeleteMsgBlock(block);
        return 1;
    }
    int ret = CDispatcher::instance().dispatcherOutWithoutTransaction(
        pCmd->GetNetElemType(), pCmd->GetNetLinkID().c_str(), pCmd->GetTransID().c_str(), rspType, block, false,
        pCmd->GetTraceID());
    if (ret != 0) {
        KEP_LOGLINE_ERROR(ret, "Send response", "send response[0x%04x] to link[%s] failed", rspType,
                          pCmd->GetNetLinkID().c_str());
        return 1;
    }
    return 0;
}

int CVuzSessionBase::HandleUnsupportedCmd(CCmd* pCmd) {
    SetStatus(0);
    if (pCmd == nullptr) {
        KEP_LOGLINE_NULLPTR("Point pCmd is null.");
        return KEP_PARA_INVALID;
    }
    const unsigned int type = pCmd->GetReqID();
    if (type < RESPONSE_TYPE_OFFSET && !pCmd->GetNetLinkID().empty()) {
        KEP_LOGLINE_WARN(GetSessionName(), "cmd[0x%04x] of dev[%s] is not supported yet, answered with code[%d]", type,
                         m_strRespDevID.c_str(), static_cast<int>(KEP_NOT_SUPPORT_MSG));
        (void)SendHeaderOnlyResp(pCmd, KEP_NOT_SUPPORT_MSG);
    } else {
        KEP_LOGLINE_DEBUG("%s: cmd[0x%04x] of dev[%s] is not supported yet, not answered", GetSessionName(), type,
                          m_strRespDevID.c_str());
    }
    return KEP_NOT_SUPPORT_MSG;
}

int CVuzSessionBase::GetRspCode(const ACE_Message_Block* pMb, ZorvMsgHeader& header) {
    if (pMb == nullptr || pMb->rd_ptr() == nullptr || pMb->length() < sizeof(header)) {
        KEP_LOGLINE_ERROR(KEP_NULL_POINTER, "CVuzSessionBase", "%s", ".Get rsp code fail: pMb is null.");
        return KEP_NULL_POINTER;
    }
    std::memcpy(&header, pMb->rd_ptr(), sizeof(header));
    return 0;
}

}  // namespace BP
