// The key exchange over the dispatcher and the transaction table.
#include "Dispatcher.h"
#include "KeyExchange.h"
#include "TransactionMgr.h"

namespace BP {

namespace {

class CDispatcherSecurityChannel : public ISecurityChannel {
public:
    CCmd* SendRequest(unsigned int uiServiceID, int iNetElemType, const char* pszNetLinkID,
                      const std::string& strTransID, unsigned int uiMsgType, ACE_Message_Block*& pBlock,
                      unsigned int uiTimeout) override {
        return CDispatcher::instance().dispatcherSyncMsgOut(uiServiceID, iNetElemType, pszNetLinkID, strTransID.c_str(),
                                                            uiMsgType, pBlock, false, uiTimeout);
    }

    int SendAnswer(unsigned int uiServiceID, int iNetElemType, const char* pszNetLinkID, const char* pszTransID,
                   unsigned int uiMsgType, ACE_Message_Block*& pBlock) override {
        return CDispatcher::instance().dispatcherOutWithTransaction(uiServiceID, iNetElemType, pszNetLinkID, pszTransID,
                                                                    uiMsgType, pBlock, 0, false);
    }

    void EndTransaction(const std::string& strTransID) override {
        if (!strTransID.empty()) {
            CTransactionMgr::instance().RemoveTransaction(strTransID);
        }
    }
};

}  // namespace

ISecurityChannel* GetDispatcherSecurityChannel() {
    static CDispatcherSecurityChannel s_oChannel;
    return &s_oChannel;
}

}  // namespace BP
