#include <gtest/gtest.h>

#include <memory>

#include "BPMemStat.h"
#include "ILink.h"
#include "ZORVLinkCreater.h"
#include "ZORVMsgHandle.h"
#include "ZORVP.h"
#include "zorv_test_link.h"

using namespace BP;

TEST(ZorvPlugin, CreatersAreIndependentAndHandTheirSettingsOn) {
    std::unique_ptr<ILinkCreater> a(CreateLinkCreater());
    std::unique_ptr<ILinkCreater> b(CreateLinkCreater());
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    ASSERT_NE(a.get(), b.get());
    a->SetHeartBeat(7);
    a->SetTimeout(11);
    a->SetBufferSize(4096);
    a->SetAuthType(AUTH_PASSWD);
    a->SetAuthKey("cipher");
    a->SetAuthKeyIv("iv");
    a->SetAuthMessageList({0x0500, 0x0503});

    std::unique_ptr<IProtocol> p(a->BuildProtocol());
    auto* zp = dynamic_cast<CZORVP*>(p.get());
    ASSERT_NE(zp, nullptr);
    EXPECT_EQ(zp->GetHeartbeatInterval(), 7U);
    EXPECT_EQ(zp->GetTimeout(), 11U);
    EXPECT_EQ(zp->GetBufferSize(), 4096U);
    EXPECT_EQ(zp->GetAuthType(), AUTH_PASSWD);
    EXPECT_EQ(zp->GetAuthKey(), "cipher");
    EXPECT_EQ(zp->GetAuthKeyIv(), "iv");
    EXPECT_TRUE(zp->IsInAuthMsgList(0x0500));
    EXPECT_TRUE(zp->IsInAuthMsgList(0x0503));
    EXPECT_FALSE(zp->IsInAuthMsgList(0x0501));
    EXPECT_EQ(zp->GetLoginState(), LOGIN_INIT);

    // The other factory kept its defaults; zeros mean the net.xml defaults, a tiny buffer the default size.
    std::unique_ptr<IProtocol> q(b->BuildProtocol());
    auto* zq = dynamic_cast<CZORVP*>(q.get());
    ASSERT_NE(zq, nullptr);
    EXPECT_EQ(zq->GetHeartbeatInterval(), 10U);
    EXPECT_EQ(zq->GetTimeout(), 30U);
    EXPECT_EQ(zq->GetBufferSize(), 1048576U);
    EXPECT_EQ(zq->GetAuthType(), AUTH_NONE);
    EXPECT_TRUE(zq->GetAuthMessageList().empty());
    BP_MemDec(BP_MEM_ID_MAX);
    BP_MemDec(BP_MEM_ID_MAX);
    BP_MemDec(BP_MEM_ID_MAX);
    BP_MemDec(BP_MEM_ID_MAX);
}

TEST(ZorvPlugin, LinkCreationJoinsLinkProtocolAndHandler) {
    std::unique_ptr<ILinkCreater> creater(CreateLinkCreater());
    std::unique_ptr<ILink> link(creater->CreateLink());
    ASSERT_NE(link, nullptr);
    auto* proto = dynamic_cast<CZORVP*>(link->m_pProtocol);
    ASSERT_NE(proto, nullptr);
    EXPECT_EQ(proto->m_pILink, link.get());
    EXPECT_NE(dynamic_cast<CZORVMsgHandle*>(proto->m_pMsgHandle), nullptr);
    EXPECT_TRUE(proto->m_pMsgHandle->OnLoginServer("", 0, "", nullptr, 0));
}

TEST(ZorvPlugin, ProtocolInterfaceDefaults) {
    const int before = BP_MemGet(BP_MEM_ID_MAX);
    {
        CZORVP p;
        EXPECT_TRUE(p.GetAuthFlag());
        EXPECT_EQ(p.GetAuthType(), AUTH_NONE);
        EXPECT_EQ(p.m_pMsgHandle, nullptr);
        EXPECT_EQ(p.m_pILink, nullptr);
        EXPECT_TRUE(p.GetAuthMessageList().empty());
        EXPECT_FALSE(p.IsInAuthMsgList(0));
        // Without a link nothing is sent or reported, and nothing crashes.
        EXPECT_EQ(p.NotifyRecv(), 1);
        EXPECT_EQ(p.SendRequest("x", 1, false, false), 1);
        EXPECT_EQ(p.LinkStatusReport(2, "T"), 1);
    }
    EXPECT_EQ(BP_MemGet(BP_MEM_ID_MAX), before);
}
