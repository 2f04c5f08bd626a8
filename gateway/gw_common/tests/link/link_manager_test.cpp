// Peer link manager: classifying links, the per-peer reactions to link
// events, the media-unit link of a node and the peer queries.
#include "link_test_util.h"

#include "VuzInternalMsgType.h"
#include "ZorvMsgType.h"
#include "zorv_xml_msg.h"

namespace linktest {
namespace {

std::string XmlOf(const Seen& seen) {
    BP::CZorvXMLMsg message;
    if (message.decodeStream(seen.bytes.data(), static_cast<int>(seen.bytes.size())) != 0) return "<undecodable>";
    std::string text(message.GetXML(), message.GetXMLLength());
    return text.substr(0, text.find('\0'));
}

struct KindCase {
    const char* linkId;
    int type;
};

TEST(JudgeElementTypeTest, FirstTextFoundInTheLinkIdDecides) {
    const KindCase cases[] = {
        {"SCU#0001", 10105}, {"OMU#0001", 60105},   {"MU#0001", 30105},  {"SMU#0001", 30105},
        {"CMU#0001", 30105}, {"IMGU#0001", 240105}, {"VUZ#0001", 40105}, {"PCG#0001", 80105},
        {"client-7", 80105}, {"VUZ#SCU", 10105},    {"", 80105},
    };
    for (const KindCase& c : cases) {
        EXPECT_EQ(c.type, CVuzConnectionMgr::Instance().JudgeElementType(0, c.linkId)) << c.linkId;
    }
}

class LinkManagerTest : public LinkFixture {};

TEST_F(LinkManagerTest, ControlUnitLinkIsRecordedQueriedForItsPortAndReported) {
    OpenLink("VUZ#0000");
    Settle();
    OpenLink("SCU#0001", "10.0.0.9", 7001);
    EXPECT_TRUE(Links().IsScuLinkRecorded("SCU#0001"));
    EXPECT_EQ("SCU#0001", Links().GetScuLinkId());

    std::vector<Seen> sent = SendCapture::Instance().Take();
    ASSERT_EQ(1u, sent.size());
    EXPECT_EQ(static_cast<unsigned>(ZORV_NOTIFY_LINK_PORT_TO_VUZ_REQ), sent[0].type);
    EXPECT_EQ("VUZ#0000", sent[0].linkId);  // the one outbound route
    EXPECT_EQ(VUZ_ELEM_TYPE_VUZ, sent[0].elemType);
    EXPECT_NE(std::string::npos, XmlOf(sent[0]).find("<Content>query</Content>")) << XmlOf(sent[0]);
    EXPECT_EQ((std::vector<std::pair<int, std::string>>{{NET_ELE_SCU_OPEN, "SCU#0001"}}),
              LinkEvents::Instance().Take());

    // Opening it again keeps the record, but asks and reports again.
    OpenLink("SCU#0001", "10.0.0.10", 7002);
    EXPECT_EQ(1u, SendCapture::Instance().Take().size());
    EXPECT_EQ(1u, LinkEvents::Instance().Take().size());
    Links().NotifyConnectMU("SCU#0001", 5000);
    ASSERT_EQ(1u, m_calls.creates.size());
    EXPECT_EQ("10.0.0.9", m_calls.creates[0].peerIP);  // the first record's address
}

TEST_F(LinkManagerTest, ClosingTheOwnNodesControlLinkKeepsItsMediaLinkAnotherNodesIsDeleted) {
    OpenLink("SCU#0001");
    OpenLink("SCU#0002");
    OpenLink("MU#0001", "127.0.0.1", 6001);
    OpenLink("MU#0002", "10.0.0.2", 6002);
    Settle();

    CloseLink("SCU#0001");
    EXPECT_FALSE(Links().IsScuLinkRecorded("SCU#0001"));
    EXPECT_TRUE(Links().IsMuLinkRecorded("MU#0001"));
    EXPECT_TRUE(m_calls.deletes.empty());
    EXPECT_EQ((std::vector<std::pair<int, std::string>>{{NET_ELE_SCU_CLOSE, "SCU#0001"}}),
              LinkEvents::Instance().Take());

    CloseLink("SCU#0002");
    EXPECT_FALSE(Links().IsMuLinkRecorded("MU#0002"));
    EXPECT_EQ((std::vector<std::string>{"10.0.0.2:6002:30105"}), m_calls.deletes);

    // A node without a recorded media link: nothing to delete.
    OpenLink("SCU#0003");
    CloseLink("SCU#0003");
    EXPECT_EQ(1u, m_calls.deletes.size());
}

TEST_F(LinkManagerTest, MediaAndImageLinksReportOnlyTheirLoss) {
    OpenLink("MU#0001", "127.0.0.1", 6001);
    OpenLink("MU#0001", "127.0.0.2", 6009);
    OpenLink("IMGU#0001");
    EXPECT_TRUE(Links().IsMuLinkRecorded("MU#0001"));
    EXPECT_TRUE(LinkEvents::Instance().Take().empty());

    CloseLink("MU#0001");
    CloseLink("IMGU#0001");
    EXPECT_TRUE(Links().IsMuLinkRecorded("MU#0001"));  // stays until its node's control link goes
    EXPECT_EQ((std::vector<std::pair<int, std::string>>{{NET_ELE_MU, "MU#0001"}, {NET_ELE_IMGU, "IMGU#0001"}}),
              LinkEvents::Instance().Take());
}

TEST_F(LinkManagerTest, ALinkIdTooLongForTheEventRecordIsNotReported) {
    const std::string longId = "SCU#" + std::string(37, '7');  // 41 characters
    OpenLink(longId);
    CloseLink("MU#" + std::string(40, '1'));
    EXPECT_TRUE(Links().IsScuLinkRecorded(longId));
    EXPECT_TRUE(LinkEvents::Instance().Take().empty());
    const std::string fits = "SCU#" + std::string(36, '7');  // 40 characters
    OpenLink(fits);
    EXPECT_EQ(1u, LinkEvents::Instance().Take().size());
}

TEST_F(LinkManagerTest, OmuLinkIdOutlivesTheLink) {
    OpenLink("OMU#0001");
    EXPECT_TRUE(Links().IsOmuConnected());
    CloseLink("OMU#0001");
    EXPECT_FALSE(Links().IsOmuConnected());
    EXPECT_EQ("OMU#0001", Links().GetOmuLinkId());
    EXPECT_TRUE(LinkEvents::Instance().Take().empty());
}

TEST_F(LinkManagerTest, MainServiceLinkRegistersReportsAndOrdersTheAlarmSession) {
    uint32_t elemType = 1;
    std::string linkId = "untouched";
    EXPECT_FALSE(Links().GetLinkInfoByType(BP::SUBSYS_SCU, elemType, linkId));
    EXPECT_EQ("untouched", linkId);

    // A report cached while the link was down goes out between registration and the port report.
    CEmergencyProtection::Instance().CachePluginAlarm("ALARM_VUZ_CONFIG_READ_FAIL", "12", "Location=x", "");
    m_calls.portResult = 1;  // a failed port report does not stop the rest
    OpenLink("VUZ#0000", "127.0.0.1", 9105);
    EXPECT_EQ((std::vector<std::string>{"register", "ports"}), m_calls.order);
    EXPECT_EQ(0u, CEmergencyProtection::Instance().GetCachedAlarmCount());
    EXPECT_EQ(1u, OfType(SendCapture::Instance().Take(), ZORV_VUZ_PLUGIN_ALARM_REPORT_REQ).size());

    ASSERT_TRUE(WaitFor([] { return Inbox::Instance().Count() >= 3; }, 5));
    std::vector<Seen> injected = Inbox::Instance().Take();
    std::vector<Seen> notify = OfType(injected, ZORV_VUZ_ALALM_TYPE_REPORT_NOTIFY);
    std::vector<Seen> control = OfType(injected, ZORV_ALARM_CONTRON_REQ);
    ASSERT_EQ(1u, notify.size());
    ASSERT_EQ(1u, control.size());
    EXPECT_EQ(VUZ_ELEM_TYPE_VUZ, notify[0].elemType);
    EXPECT_EQ("", notify[0].linkId);
    EXPECT_EQ(ZORV_HEADER_LENGTH, notify[0].bytes.size());
    EXPECT_FALSE(control[0].hasBlock);
    EXPECT_EQ("", control[0].linkId);

    for (BP::enSubsysType type : {BP::SUBSYS_SCU, BP::SUBSYS_OMU, BP::SUBSYS_VUZ}) {
        ASSERT_TRUE(Links().GetLinkInfoByType(type, elemType, linkId));
        EXPECT_EQ(60105u, elemType);  // recorded under the O&M element's number
        EXPECT_EQ("VUZ#0000", linkId);
    }
    m_calls.order.clear();
    CloseLink("VUZ#0000");
    EXPECT_FALSE(Links().GetLinkInfoByType(BP::SUBSYS_VUZ, elemType, linkId));
    EXPECT_EQ((std::vector<std::string>{"shift 0 []"}), m_calls.order);
}

TEST_F(LinkManagerTest, ScuLinkIdIsTheSmallestRecorded) {
    EXPECT_EQ("", Links().GetScuLinkId());
    OpenLink("SCU#0009");
    OpenLink("SCU#0002");
    EXPECT_EQ("SCU#0002", Links().GetScuLinkId());
}

struct MuCase {
    const char* label;
    const char* scuIp;      // null: the control link is not recorded
    const char* messageIp;  // configured VUZ_MESSAGE_IP
    unsigned port;
    bool created;
    const char* peerIp;
    bool hasLocal;
    const char* localIp;
};

TEST_F(LinkManagerTest, MediaLinkOfANodeUsesTheControlUnitsAddress) {
    const MuCase cases[] = {
        {"local_peer", "127.0.0.1", "10.1.2.3", 6001, true, "127.0.0.1", false, ""},
        {"remote_peer", "10.0.0.5", "10.1.2.3", 6001, true, "10.0.0.5", true, "10.1.2.3"},
        {"remote_peer_default_local", "10.0.0.5", nullptr, 6001, true, "10.0.0.5", true, "127.0.0.1"},
        {"unknown_control_link", nullptr, "10.1.2.3", 6001, true, "", false, ""},
        {"port_zero", "127.0.0.1", "10.1.2.3", 0, false, "", false, ""},
        {"port_too_large", "127.0.0.1", "10.1.2.3", 70000, false, "", false, ""},
    };
    for (const MuCase& c : cases) {
        SCOPED_TRACE(c.label);
        Links().Reset();
        Links().SetVuzService(&m_service);
        InstallHooks();
        m_calls.creates.clear();
        if (c.messageIp != nullptr) {
            CVuzConfigMgr::Instance()->SetConfValue("VUZ_MESSAGE_IP", c.messageIp);
        } else {
            CVuzConfigMgr::Instance()->ClearConfValues();
        }
        if (c.scuIp != nullptr) OpenLink("SCU#0004", c.scuIp, 7000);
        Links().NotifyConnectMU("SCU#0004", c.port);
        ASSERT_EQ(c.created ? 1u : 0u, m_calls.creates.size());
        if (!c.created) continue;
        EXPECT_EQ("VUZ#0001", m_calls.creates[0].ownId);
        EXPECT_EQ(30105, m_calls.creates[0].elemType);
        EXPECT_EQ(c.peerIp, m_calls.creates[0].peerIP);
        EXPECT_EQ(static_cast<int>(c.port), m_calls.creates[0].peerPort);
        EXPECT_EQ(c.hasLocal, m_calls.creates[0].hasLocal);
        EXPECT_EQ(c.localIp, m_calls.creates[0].localIP);
    }
    Config().SetLocalIP("10.1.2.3");

    // A media link that is up already is not opened again.
    m_calls.creates.clear();
    OpenLink("MU#0004");
    Links().NotifyConnectMU("SCU#0004", 6001);
    EXPECT_TRUE(m_calls.creates.empty());
}

TEST_F(LinkManagerTest, PeerQueriesCarryTheNodeCode) {
    OpenMainAndOmu();
    Links().SendQueryCGInfoToScu();
    Links().SendGet35114SevCfgParamReqToOMU();
    std::vector<Seen> sent = SendCapture::Instance().Take();
    ASSERT_EQ(2u, sent.size());
    EXPECT_EQ(static_cast<unsigned>(ZORV_QUERY_VUZ_TYPE_REQ), sent[0].type);
    EXPECT_NE(std::string::npos,
              XmlOf(sent[0]).find("<Content><ClusterHeader><MsyType></MsyType><SrcNodeID>0001</SrcNodeID>"
                                  "<SrcContainerType></SrcContainerType><DstNodeID>0001</DstNodeID>"
                                  "<DstContainerType></DstContainerType></ClusterHeader></Content>"))
        << XmlOf(sent[0]);
    EXPECT_EQ(static_cast<unsigned>(ZORV_GET_GB35114_CONF_REQ), sent[1].type);
    EXPECT_NE(std::string::npos,
              XmlOf(sent[1]).find("<Content><NodeCode>0001</NodeCode><ConfigType>GB35114_CFG</ConfigType></Content>"))
        << XmlOf(sent[1]);

    // The type report goes once per recorded control link when none is named.
    Links().SendVuzTypeToSCU("CG", "");
    EXPECT_TRUE(SendCapture::Instance().Take().empty());
    OpenLink("SCU#0001");
    OpenLink("SCU#0002");
    SendCapture::Instance().Take();
    Links().SendVuzTypeToSCU("CG", "");
    sent = SendCapture::Instance().Take();
    ASSERT_EQ(2u, sent.size());
    EXPECT_NE(std::string::npos,
              XmlOf(sent[0]).find("<Content><CGInfo><NVRCode>0001</NVRCode><Type>CG</Type></CGInfo></Content>"));
    Links().SendVuzTypeToSCU("CG", "SCU#0009");
    EXPECT_EQ(1u, SendCapture::Instance().Take().size());
}

TEST_F(LinkManagerTest, PeerQueriesNeedAnOwnIdOfFourCharacters) {
    OpenMainAndOmu();
    Config().SetOwnId("VUZ");
    Links().SendQueryCGInfoToScu();
    Links().SendGet35114SevCfgParamReqToOMU();
    Links().SendVuzTypeToSCU("CG", "SCU#0001");
    const size_t sentWithShortId = SendCapture::Instance().Take().size();
    Config().SetOwnId("VUZ#");
    Links().SendVuzTypeToSCU("CG", "SCU#0001");
    const std::vector<Seen> sent = SendCapture::Instance().Take();
    Config().SetOwnId("VUZ#0001");
    EXPECT_EQ(0u, sentWithShortId);
    ASSERT_EQ(1u, sent.size());
    EXPECT_NE(std::string::npos, XmlOf(sent[0]).find("<NVRCode></NVRCode>"));
}

}  // namespace
}  // namespace linktest
