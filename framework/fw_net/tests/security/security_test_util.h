// In-process plumbing for the key-exchange tests: a channel that hands the
// client's requests straight to a security server and its answers back, with
// hooks to change or drop messages on the way.
#pragma once

#include <ace/Message_Block.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "Cmd.h"
#include "KeyExchange.h"
#include "SecurityServer.h"
#include "ZorvMsgType.h"

namespace keyx_test {

inline std::string BlockBytes(const ACE_Message_Block* pBlock) {
    if (pBlock == nullptr) {
        return std::string();
    }
    return std::string(pBlock->rd_ptr(), pBlock->length());
}

inline ACE_Message_Block* BytesBlock(const std::string& strBytes) {
    ACE_Message_Block* pBlock = BP::NewMsgBlock(strBytes.size() == 0 ? 1 : strBytes.size());
    if (pBlock != nullptr && !strBytes.empty()) {
        std::memcpy(pBlock->wr_ptr(), strBytes.data(), strBytes.size());
        pBlock->wr_ptr(strBytes.size());
    }
    return pBlock;
}

// A received command as the link layer would deliver it.
inline BP::CCmd* MakeCmd(unsigned int uiMsgType, const std::string& strTransID, const std::string& strBytes,
                         const std::string& strLinkID = "SCU#link-1", unsigned int uiServiceID = 7, int iElemType = 3) {
    BP::CCmd* pCmd = new BP::CCmd();
    pCmd->SetCmdType(BP::CMD_RECEIVE);
    pCmd->SetReqID(uiMsgType);
    pCmd->SetTransID(strTransID);
    pCmd->SetNetLinkID(strLinkID);
    pCmd->SetServiceID(uiServiceID);
    pCmd->SetNetElemType(iElemType);
    pCmd->SetMsgBlock(BytesBlock(strBytes));
    return pCmd;
}

// XML text of a message (from byte 122).
inline std::string XmlOf(const std::string& strMsg) {
    return BP::keyx::ExtractSecurityXml(reinterpret_cast<const unsigned char*>(strMsg.data()), strMsg.size());
}

inline BP::keyx::SecurityMsgHeader HeaderOf(const std::string& strMsg) {
    BP::keyx::SecurityMsgHeader tHeader;
    BP::keyx::DecodeSecurityHeader(reinterpret_cast<const unsigned char*>(strMsg.data()), strMsg.size(), tHeader);
    return tHeader;
}

// Replaces the XML of a message and fixes its lengths.
inline std::string WithXml(const std::string& strMsg, const std::string& strXml) {
    BP::keyx::SecurityMsgHeader tHeader = HeaderOf(strMsg);
    ACE_Message_Block* pBlock =
        BP::keyx::MakeSecurityMessage(tHeader, strXml.data(), static_cast<uint32_t>(strXml.size()));
    std::string strOut = BlockBytes(pBlock);
    BP::keyx::ReleaseSecurityBlock(pBlock);
    return strOut;
}

// Text between <Name> and </Name> (first occurrence), or "" when absent.
inline std::string ElemText(const std::string& strXml, const std::string& strName) {
    const std::string strOpen = "<" + strName + ">";
    const std::string strClose = "</" + strName + ">";
    const size_t uiBegin = strXml.find(strOpen);
    if (uiBegin == std::string::npos) {
        return std::string();
    }
    const size_t uiEnd = strXml.find(strClose, uiBegin);
    if (uiEnd == std::string::npos) {
        return std::string();
    }
    return strXml.substr(uiBegin + strOpen.size(), uiEnd - uiBegin - strOpen.size());
}

inline bool HasElem(const std::string& strXml, const std::string& strName) {
    return strXml.find("<" + strName + ">") != std::string::npos ||
           strXml.find("<" + strName + "/>") != std::string::npos;
}

// Removes <Name>...</Name> or <Name/> (first occurrence).
inline std::string DropElem(const std::string& strXml, const std::string& strName) {
    std::string strOut = strXml;
    const std::string strEmpty = "<" + strName + "/>";
    size_t uiPos = strOut.find(strEmpty);
    if (uiPos != std::string::npos) {
        return strOut.erase(uiPos, strEmpty.size());
    }
    const std::string strOpen = "<" + strName + ">";
    const std::string strClose = "</" + strName + ">";
    uiPos = strOut.find(strOpen);
    if (uiPos == std::string::npos) {
        return strOut;
    }
    const size_t uiEnd = strOut.find(strClose, uiPos);
    return strOut.erase(uiPos, uiEnd + strClose.size() - uiPos);
}

inline std::string SetElem(const std::string& strXml, const std::string& strName, const std::string& strValue) {
    const std::string strOpen = "<" + strName + ">";
    const std::string strClose = "</" + strName + ">";
    std::string strOut = strXml;
    const size_t uiPos = strOut.find(strOpen);
    if (uiPos == std::string::npos) {
        const size_t uiRootEnd = strOut.rfind("</Content>");
        return strOut.insert(uiRootEnd, strOpen + strValue + strClose);
    }
    const size_t uiEnd = strOut.find(strClose, uiPos);
    return strOut.replace(uiPos + strOpen.size(), uiEnd - uiPos - strOpen.size(), strValue);
}

struct SentMessage {
    unsigned int uiMsgType;
    std::string strTransID;
    std::string strLinkID;
    std::string strBytes;
};

// Client requests go to the server; server answers come back to the client.
class LoopbackChannel : public BP::ISecurityChannel {
public:
    explicit LoopbackChannel(BP::CSecurityServer* pServer) : m_pServer(pServer) {}

    // Change a request before the server sees it (return "" to drop it).
    std::function<std::string(unsigned int, const std::string&)> onRequest;
    // Change an answer before the client sees it (return "" to drop it).
    std::function<std::string(unsigned int, const std::string&)> onAnswer;
    // Result of the answer hand-over to the dispatcher.
    int iAnswerResult = 0;

    std::vector<SentMessage> requests;
    std::vector<SentMessage> answers;
    std::vector<std::string> endedTransactions;
    std::vector<int> serverResults;

    BP::CCmd* SendRequest(unsigned int uiServiceID, int iNetElemType, const char* pszNetLinkID,
                          const std::string& strTransID, unsigned int uiMsgType, ACE_Message_Block*& pBlock,
                          unsigned int /*uiTimeout*/) override {
        std::string strBytes = BlockBytes(pBlock);
        BP::keyx::ReleaseSecurityBlock(pBlock);
        requests.push_back(SentMessage{uiMsgType, strTransID, pszNetLinkID, strBytes});
        if (onRequest) {
            strBytes = onRequest(uiMsgType, strBytes);
        }
        if (strBytes.empty() || m_pServer == nullptr) {
            return nullptr;
        }
        m_strPendingAnswer.clear();
        m_bAnswered = false;
        BP::CCmd* pCmd = MakeCmd(uiMsgType, strTransID, strBytes, pszNetLinkID, uiServiceID, iNetElemType);
        const int iRet = uiMsgType == ZORV_GET_PUBKEY_REQ ? m_pServer->HandlePublicKeyRequest(pCmd)
                                                          : m_pServer->HandleExchangeKeyRequest(pCmd);
        delete pCmd;
        serverResults.push_back(iRet);
        if (!m_bAnswered) {
            return nullptr;
        }
        std::string strAnswer = m_strPendingAnswer;
        if (onAnswer) {
            strAnswer = onAnswer(uiMsgType + 0x9000, strAnswer);
        }
        if (strAnswer.empty()) {
            return nullptr;
        }
        return MakeCmd(uiMsgType + 0x9000, strTransID, strAnswer, pszNetLinkID, uiServiceID, iNetElemType);
    }

    int SendAnswer(unsigned int /*uiServiceID*/, int /*iNetElemType*/, const char* pszNetLinkID, const char* pszTransID,
                   unsigned int uiMsgType, ACE_Message_Block*& pBlock) override {
        const std::string strBytes = BlockBytes(pBlock);
        BP::keyx::ReleaseSecurityBlock(pBlock);
        answers.push_back(SentMessage{uiMsgType, pszTransID, pszNetLinkID, strBytes});
        if (iAnswerResult != 0) {
            return iAnswerResult;
        }
        m_strPendingAnswer = strBytes;
        m_bAnswered = true;
        return 0;
    }

    void EndTransaction(const std::string& strTransID) override { endedTransactions.push_back(strTransID); }

private:
    BP::CSecurityServer* m_pServer;
    std::string m_strPendingAnswer;
    bool m_bAnswered = false;
};

}  // namespace keyx_test
