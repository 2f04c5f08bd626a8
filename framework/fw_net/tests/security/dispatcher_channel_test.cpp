// The key exchange over the real dispatcher: a communication thread whose
// service stands for the link and the peer process behind it.
#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "AES.h"
#include "Dispatcher.h"
#include "SecurityClient.h"
#include "SecurityServer.h"
#include "Thread.h"
#include "ThreadMgr.h"
#include "TransactionMgr.h"
#include "security_test_util.h"

namespace {

const int kElem = 7101;
const char* const kLink = "SMU#peer-1";

struct Sent {
    unsigned int uiType;
    unsigned int uiServiceID;
    int iElem;
    std::string strLink;
    std::string strTrans;
    std::string strBytes;
};

// Sends nothing anywhere: requests go to the peer's security server, whose
// answers come back inbound as a link would deliver them.
class PeerLinkService : public BP::IService {
public:
    PeerLinkService() : m_oCapture(nullptr) {
        SetServiceID(BP::CDispatcher::COMMU_SERVICE_ID);
        m_oPeer.SetChannel(&m_oCapture);
        m_bPeerReady = m_oPeer.Init();
    }

    int HandleCmd(BP::CCmd* pCmd) override {
        const std::string strBytes = keyx_test::BlockBytes(pCmd->GetMsgBlock());
        {
            std::lock_guard<std::mutex> oGuard(m_mutex);
            m_aSent.push_back(Sent{pCmd->GetReqID(), pCmd->GetServiceID(), pCmd->GetNetElemType(), pCmd->GetNetLinkID(),
                                   pCmd->GetTransID(), strBytes});
        }
        if (pCmd->GetReqID() != ZORV_GET_PUBKEY_REQ && pCmd->GetReqID() != ZORV_KEY_EXCHANGE_REQ) {
            return 0;
        }
        BP::CCmd* pIn = keyx_test::MakeCmd(pCmd->GetReqID(), pCmd->GetTransID(), strBytes, pCmd->GetNetLinkID());
        const size_t uiAnswers = m_oCapture.answers.size();
        if (pCmd->GetReqID() == ZORV_GET_PUBKEY_REQ) {
            m_oPeer.HandlePublicKeyRequest(pIn);
        } else {
            m_oPeer.HandleExchangeKeyRequest(pIn);
        }
        delete pIn;
        if (m_oCapture.answers.size() == uiAnswers) {
            return 0;
        }
        const keyx_test::SentMessage& tAnswer = m_oCapture.answers.back();
        ACE_Message_Block* pBlock = keyx_test::BytesBlock(tAnswer.strBytes);
        return BP::CDispatcher::instance().dispatcherInWithoutTransaction(
            pCmd->GetNetElemType(), pCmd->GetNetLinkID().c_str(), static_cast<unsigned short>(tAnswer.uiMsgType),
            pCmd->GetTransID().c_str(), pBlock, 0);
    }

    unsigned Routing() override { return 0; }

    std::vector<Sent> WaitFor(size_t uiCount) {
        for (int i = 0; i < 5000; ++i) {
            {
                std::lock_guard<std::mutex> oGuard(m_mutex);
                if (m_aSent.size() >= uiCount) {
                    return m_aSent;
                }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        std::lock_guard<std::mutex> oGuard(m_mutex);
        return m_aSent;
    }

    BP::CSecurityServer& Peer() { return m_oPeer; }
    bool PeerReady() const { return m_bPeerReady; }

private:
    BP::CSecurityServer m_oPeer;
    keyx_test::LoopbackChannel m_oCapture;
    bool m_bPeerReady = false;
    std::mutex m_mutex;
    std::vector<Sent> m_aSent;
};

class DispatcherChannel : public ::testing::Test {
protected:
    void SetUp() override {
        m_pLink = new PeerLinkService();
        ASSERT_TRUE(m_pLink->PeerReady());
        m_pThread = new BP::CThread();
        m_pThread->SetThreadStackSize(1 << 20);
        m_pThread->SetIsCommuThread(true);
        ASSERT_EQ(m_pThread->AddService(m_pLink), 0);
        ASSERT_EQ(m_pThread->open("keyx-commu", true), 0);
        ASSERT_EQ(BP::CThreadMgr::instance().AddThread(m_pThread), 0);
        ASSERT_EQ(CNetElemenThreadMgr::instance().addToMap(kElem, m_pThread), 0);
    }

    void TearDown() override {
        CNetElemenThreadMgr::instance().Close();
        BP::CThreadMgr::instance().close();
    }

    PeerLinkService* m_pLink = nullptr;
    BP::CThread* m_pThread = nullptr;
};

std::string Fingerprint(VESK::CAES& oAes) {
    unsigned char aIn[16] = {0};
    unsigned char aOut[16] = {0};
    EXPECT_TRUE(oAes.EncryptBinary(aIn, 16, aOut));
    return std::string(reinterpret_cast<const char*>(aOut), 16);
}

}  // namespace

TEST_F(DispatcherChannel, ClientExchangesThroughTheLink) {
    BP::CSecurityClient oClient;
    ASSERT_EQ(oClient.RequestExchangeKey(9, kElem, kLink, "", "", "SMU", "", "", BP::DOMAIN_NONE), 0);
    const std::vector<Sent> aSent = m_pLink->WaitFor(2);
    ASSERT_EQ(aSent.size(), 2u);
    EXPECT_EQ(aSent[0].uiType, static_cast<unsigned>(ZORV_GET_PUBKEY_REQ));
    EXPECT_EQ(aSent[1].uiType, static_cast<unsigned>(ZORV_KEY_EXCHANGE_REQ));
    for (const Sent& t : aSent) {
        EXPECT_EQ(t.uiServiceID, BP::CDispatcher::COMMU_SERVICE_ID);
        EXPECT_EQ(t.iElem, kElem);
        EXPECT_EQ(t.strLink, kLink);
        EXPECT_EQ(t.strTrans, aSent[0].strTrans);
    }
    VESK::CAES oClientAes;
    ASSERT_EQ(oClient.DupAes(&oClientAes), 0);
    unsigned char aIn[16] = {0};
    unsigned char aOut[16] = {0};
    ASSERT_TRUE(m_pLink->Peer().EncryptBinary(oClient.GetSecurityDataTransID(), aIn, 16, aOut));
    EXPECT_EQ(Fingerprint(oClientAes), std::string(reinterpret_cast<const char*>(aOut), 16));
    EXPECT_EQ(BP::CTransactionMgr::instance().GetTransactionCount(), 0u);
}

TEST_F(DispatcherChannel, ServerAnswersOnTheRequestLinkAndEndsTheTransaction) {
    BP::CSecurityServer oServer;
    ASSERT_TRUE(oServer.Init());
    const std::string strReq = keyx_test::WithXml(
        std::string(122, '\0'), "<?xml version=\"1.0\"?><Content><RnsVersion>3</RnsVersion></Content>");
    BP::CCmd* pCmd =
        keyx_test::MakeCmd(ZORV_GET_PUBKEY_REQ, "000000BP000020990101000000000042", strReq, kLink, 12, kElem);
    EXPECT_EQ(oServer.HandlePublicKeyRequest(pCmd), 0);
    delete pCmd;
    const std::vector<Sent> aSent = m_pLink->WaitFor(1);
    ASSERT_EQ(aSent.size(), 1u);
    EXPECT_EQ(aSent[0].uiType, static_cast<unsigned>(ZORV_GET_PUBKEY_RSP));
    EXPECT_EQ(aSent[0].strTrans, "000000BP000020990101000000000042");
    EXPECT_EQ(aSent[0].strLink, kLink);
    EXPECT_EQ(keyx_test::HeaderOf(aSent[0].strBytes).uiRspCode, 0u);
    EXPECT_EQ(keyx_test::ElemText(keyx_test::XmlOf(aSent[0].strBytes), "ServerVersion"), "3");
    EXPECT_EQ(BP::CTransactionMgr::instance().GetTransactionCount(), 0u);
}
