// The port manager's pools without media threads: port ranges, NAT maps,
// receive and send port choice, bind map, multicast runs, TCP acceptors,
// stream transfers, bandwidth accounting and the loss list.
#include "Input_Port.h"
#include "Input_TCP_Acceptor.h"
#include "Media_Client_Base.h"
#include "Output_Port.h"
#include "Output_TCP_Acceptor.h"
#include "Port_Manager.h"
#include "MediaTypes.h"
#include "Stream_Transfer.h"
#include "port_test_util.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <memory>
#include <vector>

namespace {

struct RangeCase {
    const char* name;
    const char* text;
    int count;
    std::vector<std::pair<uint16_t, uint16_t>> segments;
};

TEST(PortRangeTextTest, SegmentsCountsAndSkippedSegments) {
    const RangeCase cases[] = {
        {"eleven ports", "20000-20010", 11, {{20000, 20010}}},
        {"reversed segment skipped", "20010-20000", 0, {}},
        {"no dash skipped", "20000", 0, {}},
        {"ends at 65535", "65530-65535", 6, {{65530, 65535}}},
        {"kept in 16 bits", "70000-70002", 3, {{4464, 4466}}},
        {"empty text", "", 0, {}},
        {"two segments in text order", "30000-30002,20000-20001", 5, {{30000, 30002}, {20000, 20001}}},
        {"bad segment between good ones", "1-2,x,5-5", 3, {{1, 2}, {5, 5}}},
    };
    for (const RangeCase& c : cases) {
        std::list<PortSegment> segments;
        EXPECT_EQ(c.count, ParsePortCfg("UdpRecvMediaPort", c.text, segments)) << c.name;
        std::vector<std::pair<uint16_t, uint16_t>> got;
        for (const PortSegment& s : segments) got.emplace_back(s.startPort, s.endPort);
        EXPECT_EQ(c.segments, got) << c.name;
    }
}

TEST(PortRangeTextTest, NatListRefusesSinglePortAndBadBounds) {
    const struct {
        const char* text;
        int result;
    } cases[] = {{"40000-40099,50000-50099", 0}, {"40000-40000", 1}, {"40000", 1}, {"0-5", 1}, {"5-70000", 1}};
    for (const auto& c : cases) {
        std::list<PortSegment> list;
        int count = -1;
        EXPECT_EQ(c.result, CPort_Manager::ParseMultiPort(c.text, list, count)) << c.text;
    }
    std::string a, b = "kept";
    EXPECT_EQ("abc", SplitString("abc", a, b, ','));
    EXPECT_EQ("kept", b);
    EXPECT_EQ("x", SplitString("x,y,z", a, b, ','));
    EXPECT_EQ("y,z", b);
}

TEST(StreamedIdTest, KeyFormsAndCuts) {
    std::string key;
    EXPECT_EQ(-1, get_streamed_lensid(nullptr, 1, key));
    EXPECT_EQ(0, get_streamed_lensid("CAM", 1, KEP_SERVICE_TYPE_REALVIDEO, 0, key));
    EXPECT_EQ("CAM1", key);
    EXPECT_EQ(0, get_streamed_lensid("CAM", 1, KEP_SERVICE_TYPE_PU_PRECORD, -1, key));
    EXPECT_EQ("CAM128", key);
    EXPECT_EQ(0, get_streamed_lensid("CAM", 1, KEP_SERVICE_TYPE_AUDIO_CALL, 0, key));
    EXPECT_EQ("CAM1", key);
    EXPECT_EQ(0, get_streamed_lensid("CAM", 1, KEP_SERVICE_TYPE_AUDIO_CALL, 1, key));
    EXPECT_EQ("CAM15", key);
    const std::string cam32(32, 'c');
    EXPECT_EQ(0, get_streamed_lensid(cam32.c_str(), 1, key));
    EXPECT_EQ(cam32 + "1", key);
    EXPECT_EQ(0, get_streamed_lensid(cam32.c_str(), 1, KEP_SERVICE_TYPE_PU_PRECORD, -1, key));
    EXPECT_EQ(cam32 + "12", key);  // 34 characters kept
    TIMESPAN_INFO span{};
    std::strcpy(span.StartTime, "20260101T000000Z");
    std::strcpy(span.EndTime, "20260101T010000Z");
    EXPECT_EQ(0, get_streamed_lensid("CAM", 1, KEP_SERVICE_TYPE_PLAYBACK, span, "rtsp-7", key));
    EXPECT_EQ("CAM1420260101T000000Z20260101T010000Zrtsp-7", key);
}

// A port manager of the test's own, pools filled, no media threads.
class PortManagerTest : public ::testing::Test {
protected:
    void Start(const std::string& media, const std::string& extra = "", int maxLens = 10) {
        mutest::LoadMuConf(m_dir, media, extra);
        m_pm.reset(new CPort_Manager());
        m_pm->config();
        m_pm->set_lens_limits(maxLens, 4);
        ASSERT_EQ(0, m_pm->init_reactor());
        ASSERT_EQ(0, m_pm->init_message_queue());
        ASSERT_EQ(0, m_pm->init_port());
        m_pm->UpdateMaxRecordBandWidth();
        m_pm->UpdateMaxReplayBandWidth();
    }
    std::vector<uint16_t> Ports(CInput_Port** ports, int n) {
        std::vector<uint16_t> v;
        for (int i = 0; i < n; ++i) v.push_back(ports[i] != nullptr ? ports[i]->get_port() : 0);
        return v;
    }

    kep::test::ScopedSystemRoot m_root;
    kep::test::TempDir m_dir{"mu-port"};
    std::unique_ptr<CPort_Manager> m_pm;
};

TEST_F(PortManagerTest, PoolsFilledFromEveryKeyAndThreadCountZeroRefused) {
    Start(
        "UdpRecvMediaPort=20000-20009\nUdpSendMediaPort=21000-21003\nTcpRecvMediaPort=22000-22001\n"
        "TcpSendMediaPort=23000-23002\nMultiUdpRecvMediaPort=24000-24005\nInerUdpSendMediaPort=25000-25001\n",
        "", 1500);
    EXPECT_EQ(10u, m_pm->freeUdpInputCount());
    EXPECT_EQ(4u, m_pm->freeUdpOutputCount());
    EXPECT_EQ(2u, m_pm->freeTcpInputCount());
    EXPECT_EQ(3u, m_pm->freeTcpOutputCount());
    EXPECT_EQ(6u, m_pm->freeMultiInputCount());
    EXPECT_EQ(2u, m_pm->freeInerOutputCount());
    EXPECT_EQ(2048, m_pm->transferTotal());  // 2 x 1500, capped
    EXPECT_EQ(2048u, m_pm->freeTransferCount());
    // Ports alternate over the two receive reactors by their position in the key.
    CInput_Port* a = nullptr;
    ASSERT_EQ(0, m_pm->allocate_input_port(a));
    EXPECT_EQ(20000, a->get_port());
    EXPECT_EQ(0, m_pm->free_input_port(a));

    CPort_Manager zero;
    const std::string file = m_dir.file("zero.conf");
    kep::test::writeFile(file, "[KEP_MU]\nMUType=0\n[MU_MEDIA]\nRecvMediaThread=0\nSendMediaThread=1\n");
    ASSERT_EQ(0, CGE_Config::instance()->load(file.c_str()));
    zero.config();
    EXPECT_EQ(0, zero.recvThreadCount());
    EXPECT_EQ(1, zero.init_port());
}

TEST_F(PortManagerTest, NatMapsFromStartPortListAndRefusals) {
    Start(
        "TcpRecvMediaPort=30000-30009\nUdpRecvMediaPort=31000-31099\nNatTcpStartPort=40000\n"
        "NatUdpStartPort=40000-40099,50000-50099\n");
    const auto tcp = m_pm->natMap(true);
    ASSERT_EQ(10u, tcp.size());
    EXPECT_EQ(40000, tcp.at(30000));
    EXPECT_EQ(40009, tcp.at(30009));
    EXPECT_TRUE(m_pm->natMap(false).empty());  // two NAT segments against one local segment

    unsigned short v = 30000, a = 30000, i = 30000, nv = 1, na = 2, ni = 3;
    EXPECT_EQ(0, m_pm->apply_input_shineport(TRANS_PROTOCAL_RTP_TCP, false, v, a, i, nv, na, ni));
    EXPECT_EQ(40000, nv);
    EXPECT_EQ(40000, ni);
    unsigned short other = 30500;
    nv = 1, na = 2, ni = 3;
    EXPECT_EQ(0, m_pm->apply_input_shineport(TRANS_PROTOCAL_RTP_TCP, false, other, other, other, nv, na, ni));
    EXPECT_EQ(1, nv);
    EXPECT_EQ(3, ni);
    EXPECT_EQ(-1, m_pm->apply_input_shineport(5, false, v, a, i, nv, na, ni));

    m_pm->FlushNatPort("NatTcpStartPort", false, "0");  // "0" switches nothing
    EXPECT_EQ(10u, m_pm->natMap(true).size());
    m_pm->FlushNatPort("NatUdpStartPort", false, "45000");
    EXPECT_EQ(45099, m_pm->natMap(false).at(31099));
}

TEST_F(PortManagerTest, FourPortTakeSkipsOddStartsAndBrokenRuns) {
    Start("UdpRecvMediaPort=20001-20010\n");
    CInput_Port* ports[4] = {};
    CInput_Port* intel[2] = {};
    ASSERT_EQ(0, m_pm->AllocateUdpInputPort(ports, intel, "CAM9", true, false));
    EXPECT_EQ((std::vector<uint16_t>{20002, 20003, 20004, 20005}), Ports(ports, 4));
    EXPECT_EQ((std::vector<uint16_t>{20006, 20007}), Ports(intel, 2));
    EXPECT_EQ(4u, m_pm->freeUdpInputCount());
    EXPECT_EQ(1, m_pm->AllocateUdpInputPort(ports, intel, "", false, false));  // empty key

    PortManagerTest::TearDown();
    Start("UdpRecvMediaPort=20000-20001,20003-20007\n");
    CInput_Port* more[4] = {};
    ASSERT_EQ(0, m_pm->AllocateUdpInputPort(more, intel, "CAM9", false, false));
    EXPECT_EQ((std::vector<uint16_t>{20004, 20005, 20006, 20007}), Ports(more, 4));
    // Only odd-aligned runs left and nothing bound: no take.
    CInput_Port* none[4] = {};
    EXPECT_EQ(1, m_pm->AllocateUdpInputPort(none, intel, "CAM9", false, false));
}

TEST_F(PortManagerTest, BoundStreamKeepsItsSixPortsAndIdleEntriesAreLent) {
    Start("UdpRecvMediaPort=20000-20007\n");
    CInput_Port* ports[4] = {};
    CInput_Port* intel[2] = {};
    ASSERT_EQ(0, m_pm->AllocateUdpInputPort(ports, intel, "CAM1", false, true));
    const auto first = Ports(ports, 4);
    EXPECT_EQ(1u, m_pm->bindMapSize());
    EXPECT_EQ(2u, m_pm->freeUdpInputCount());
    // In use and asked again: the same ports.
    CInput_Port* again[4] = {};
    ASSERT_EQ(0, m_pm->AllocateUdpInputPort(again, intel, "CAM1", false, true));
    EXPECT_EQ(first, Ports(again, 4));
    // Idle, then taken again by the same stream: the same video port as last time.
    m_pm->SetUsedFlag("CAM1", true);
    ASSERT_EQ(0, m_pm->AllocateUdpInputPort(again, intel, "CAM1", false, true));
    EXPECT_EQ(first, Ports(again, 4));
    // Another stream finds no free run and takes the idle entry; the spare pair goes back.
    m_pm->SetUsedFlag("CAM1", true);
    CInput_Port* other[4] = {};
    CInput_Port* otherIntel[2] = {};
    ASSERT_EQ(0, m_pm->AllocateUdpInputPort(other, otherIntel, "CAM2", false, false));
    EXPECT_EQ(first, Ports(other, 4));
    EXPECT_EQ(0u, m_pm->bindMapSize());
    EXPECT_EQ(4u, m_pm->freeUdpInputCount());
    // A bound stream needs its spare pair too: a lone run of four is given back.
    EXPECT_EQ(1, m_pm->AllocateUdpInputPort(ports, intel, "CAM3", false, true));
    EXPECT_EQ(4u, m_pm->freeUdpInputCount());
    ASSERT_EQ(0, m_pm->AllocateUdpInputPort(ports, intel, "CAM3", false, false));
    CInput_Port* last[4] = {};
    EXPECT_EQ(1, m_pm->AllocateUdpInputPort(last, intel, "CAM4", false, false));
    EXPECT_EQ(0, m_pm->free_input_port(ports[0], ports[1]));
    EXPECT_EQ(2u, m_pm->freeUdpInputCount());
    EXPECT_EQ(0, m_pm->ReleaseBindToUnBind("NONE"));
    // Without its SQL statement the camera's bound ports stay as they are.
    EXPECT_EQ(1, m_pm->Del_Bind_Map("CAM1"));
}

TEST_F(PortManagerTest, PortsThatCannotStartArePassedOverAndComeBackAfterTheRequest) {
    // Eight free receive ports; the third is held by another socket, so the first run cannot start.
    int held = -1;
    int base = 0;
    for (int candidate = 23000; candidate < 24000 && base == 0; candidate += 16) {
        held = ::socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons(static_cast<uint16_t>(candidate + 2));
        if (::bind(held, reinterpret_cast<sockaddr*>(&a), sizeof(a)) == 0) {
            base = candidate;
        } else {
            ::close(held);
        }
    }
    ASSERT_NE(0, base);
    Start("UdpRecvMediaPort=" + std::to_string(base) + "-" + std::to_string(base + 7) + "\n");
    CStream_Transfer* t = nullptr;
    STREAM_REUSED_STATUS reused = STREAM_REUSED_UNAVAILABLE;
    ASSERT_EQ(0, m_pm->apply_stream_transfer("CAMRETRY", 1, KEP_SERVICE_TYPE_DOWNLOAD, t, reused, 0, 0));
    Stream_Trans_Info info{};
    std::strcpy(info.str_lens_id, "CAMRETRY");
    std::strcpy(info.str_newLens_id, "CAMRETRY1");
    t->set_stream_trans_info(info);
    unsigned short v = 0, a = 0, i = 0;
    ASSERT_EQ(0, m_pm->apply_input_port(t, TRANS_PROTOCAL_RTP_UDP, 0, false, v, a, i, SIGNAL_OVER_ZORV));
    EXPECT_EQ(base + 4, a);  // the second run
    EXPECT_EQ(base + 6, v);
    EXPECT_EQ(4u, m_pm->freeUdpInputCount());                                          // the first run is free again
    EXPECT_EQ(-1, m_pm->apply_input_port(t, 5, 0, false, v, a, i, SIGNAL_OVER_ZORV));  // a bad transport
    for (int slot = 0; slot < 4; ++slot) t->input(slot)->end_recv_data();
    CInput_Port* audioRtp = t->input(AUDIO_RTP_HANDLE);
    CInput_Port* audioRtcp = t->input(AUDIO_RTCP_HANDLE);
    CInput_Port* videoRtp = t->input(VIDEO_RTP_HANDLE);
    CInput_Port* videoRtcp = t->input(VIDEO_RTCP_HANDLE);
    EXPECT_EQ(0, m_pm->free_input_port(audioRtp, audioRtcp));
    EXPECT_EQ(0, m_pm->free_input_port(videoRtp, videoRtcp));
    EXPECT_EQ(8u, m_pm->freeUdpInputCount());
    ::close(held);
}

TEST_F(PortManagerTest, MulticastRunMustBeWholeAndComesBackSorted) {
    Start("MultiUdpRecvMediaPort=30000-30007\n");
    CInput_Port* first[4] = {};
    CInput_Port* intel[2] = {};
    ASSERT_EQ(0, m_pm->allocate_input_port(first, 30000, false, intel));
    EXPECT_EQ((std::vector<uint16_t>{30000, 30001, 30002, 30003}), Ports(first, 4));
    CInput_Port* busy[4] = {};
    EXPECT_EQ(-1, m_pm->allocate_input_port(busy, 30002, false, intel));  // 30002 is lent
    EXPECT_EQ(-1, m_pm->allocate_input_port(busy, 30004, true, intel));   // six needed, four left
    ASSERT_EQ(0, m_pm->free_input_port(first, false, intel));
    EXPECT_EQ(8u, m_pm->freeMultiInputCount());
    ASSERT_EQ(0, m_pm->allocate_input_port(busy, 30002, true, intel));
    EXPECT_EQ((std::vector<uint16_t>{30002, 30003, 30004, 30005}), Ports(busy, 4));
    EXPECT_EQ((std::vector<uint16_t>{30006, 30007}), Ports(intel, 2));
    CInput_Port* nulls[4] = {};
    EXPECT_EQ(-1, m_pm->free_input_port(nulls, false, intel));
}

TEST_F(PortManagerTest, SendPairsParityReturnOrderAndInternalPool) {
    Start("UdpSendMediaPort=30001-30004\nInerUdpSendMediaPort=31001-31002\n");
    COutput_Port* rtp = nullptr;
    COutput_Port* rtcp = nullptr;
    ASSERT_EQ(0, m_pm->allocate_output_port(rtp, rtcp));
    EXPECT_EQ(30002, rtp->port());
    EXPECT_EQ(30003, rtcp->port());
    EXPECT_EQ(NET_HANDLE_RTCP, rtcp->handleType());
    ASSERT_EQ(0, m_pm->free_output_port(rtp, rtcp));
    EXPECT_EQ(NET_HANDLE_RTP, rtcp->handleType());  // reset on return
    EXPECT_EQ((std::list<uint16_t>{30001, 30004, 30002, 30003}), m_pm->freeUdpOutputPorts());
    ASSERT_EQ(0, m_pm->allocate_output_port(rtp, rtcp));
    EXPECT_EQ(30002, rtp->port());
    COutput_Port* none1 = nullptr;
    COutput_Port* none2 = nullptr;
    EXPECT_EQ(-1, m_pm->allocate_output_port(none1, none2));  // 30001 odd, 30004 alone
    // The internal pool takes any parity.
    COutput_Port* i1 = nullptr;
    COutput_Port* i2 = nullptr;
    ASSERT_EQ(0, m_pm->allocate_iner_output_port(i1, i2));
    EXPECT_EQ(31001, i1->port());
    EXPECT_EQ(31002, i2->port());
    EXPECT_EQ(-1, m_pm->free_output_port(none1, none2));
}

TEST_F(PortManagerTest, FourSendPortsWithOnePairGiveTheAudioPairBack) {
    Start("UdpSendMediaPort=32000-32001\n");
    COutput_Port* ports[4] = {};
    COutput_Port* intel[2] = {};
    EXPECT_EQ(-1, m_pm->apply_output_port(ports, intel, false, false));
    for (COutput_Port* p : ports) EXPECT_EQ(nullptr, p);
    EXPECT_EQ(2u, m_pm->freeUdpOutputCount());
}

TEST_F(PortManagerTest, TcpAcceptorOnABusyPortIsPassedOver) {
    // Ports the system picked a moment ago; the first is then held by another socket.
    int holder = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(0, ::bind(holder, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)));
    ASSERT_EQ(0, ::listen(holder, 1));
    socklen_t len = sizeof(addr);
    ::getsockname(holder, reinterpret_cast<sockaddr*>(&addr), &len);
    const int busy = ntohs(addr.sin_port);
    const int next = kep::test::freeTcpPort();
    Start("TcpRecvMediaPort=" + std::to_string(busy) + "-" + std::to_string(busy) + "," + std::to_string(next) + "-" +
          std::to_string(next) + "\nTcpSendMediaPort=" + std::to_string(busy) + "-" + std::to_string(busy) + "\n");
    CInput_TCP_Acceptor* acceptor = nullptr;
    ASSERT_EQ(0, m_pm->allocate_input_port(acceptor));
    EXPECT_EQ(next, acceptor->get_port());
    EXPECT_EQ(1u, m_pm->freeTcpInputCount());
    CInput_TCP_Acceptor* none = nullptr;
    EXPECT_EQ(-1, m_pm->allocate_input_port(none));
    COutput_TCP_Acceptor* out = nullptr;
    EXPECT_EQ(-1, m_pm->allocate_output_port(out));
    acceptor->reset();
    EXPECT_EQ(0, m_pm->free_input_port(acceptor));
    EXPECT_EQ(2u, m_pm->freeTcpInputCount());
    ::close(holder);
}

class Viewer : public CMedia_Client_Base {};

TEST_F(PortManagerTest, TransfersSharedLimitedAndReclaimed) {
    Start("UdpRecvMediaPort=20000-20099\n", "[MU_RECORD]\nMaxRecordBandWidth=100\n", 2);
    CStream_Transfer* t1 = nullptr;
    CStream_Transfer* t2 = nullptr;
    STREAM_REUSED_STATUS reused = STREAM_REUSED_UNAVAILABLE;
    ASSERT_EQ(0, m_pm->apply_stream_transfer("CAM1", 1, KEP_SERVICE_TYPE_REALVIDEO, t1, reused, 512, 0));
    EXPECT_EQ(STREAM_REUSED_UNAVAILABLE, reused);
    EXPECT_TRUE(t1->getIniting());
    t1->setIniting(false);
    ASSERT_EQ(0, m_pm->apply_stream_transfer("CAM1", 1, KEP_SERVICE_TYPE_REALVIDEO, t2, reused, 512, 0));
    EXPECT_EQ(t1, t2);
    EXPECT_EQ(STREAM_REUSED_WITHOUT_SDP, reused);
    EXPECT_EQ(3u, m_pm->freeTransferCount());

    Viewer a, b;
    a.set_identity("s-a", "CAM1", 1, KEP_SERVICE_TYPE_REALVIDEO, 0);
    b.set_identity("s-b", "CAM1", 1, KEP_SERVICE_TYPE_REALVIDEO, 0);
    t1->add_client(&a);
    t1->add_client(&b);
    std::list<const char*> sessions;
    EXPECT_EQ(0, m_pm->lens_all_stream("CAM1", sessions));
    EXPECT_EQ(2u, sessions.size());
    EXPECT_EQ(0, m_pm->client_stop_media(&a, false));
    EXPECT_EQ(1u, m_pm->runningTransferCount());
    EXPECT_EQ(0, m_pm->client_stop_media(&b, false));
    EXPECT_EQ(0u, m_pm->runningTransferCount());
    EXPECT_EQ(4u, m_pm->freeTransferCount());
    EXPECT_EQ(TRANSFER_IS_FREE, t1->get_transfer_state());

    // The receive-camera limit (2): two are admitted, the third counts 3 > 2 ... admitted at 2, refused at 3.
    CStream_Transfer* t = nullptr;
    std::vector<CStream_Transfer*> taken;
    for (const char* cam : {"C1", "C2", "C3"}) {
        ASSERT_EQ(0, m_pm->apply_stream_transfer(cam, 1, KEP_SERVICE_TYPE_REALVIDEO, t, reused, 0, 0)) << cam;
        Stream_Trans_Info info{};
        std::strcpy(info.str_lens_id, cam);
        info.stream_type = 1;
        t->set_stream_trans_info(info);
        taken.push_back(t);
    }
    EXPECT_EQ(ZORV_RESPCODE_OVERLOAD,
              m_pm->apply_stream_transfer("C4", 1, KEP_SERVICE_TYPE_REALVIDEO, t, reused, 0, 0));
    // A camera-side pre-record is never limited; an empty pool refuses everyone.
    ASSERT_EQ(0, m_pm->apply_stream_transfer("C1", 1, KEP_SERVICE_TYPE_PU_PRECORD, t, reused, 0, -1));
    taken.push_back(t);
    EXPECT_EQ(ZORV_RESPCODE_OVERLOAD,
              m_pm->apply_stream_transfer("C9", 1, KEP_SERVICE_TYPE_PU_PRECORD, t, reused, 0, -1));

    unsigned type = 0;
    EXPECT_EQ(0, m_pm->find_exist_stream_transfer("C2", type));
    EXPECT_EQ(1u, type);
    CStream_Transfer* found = nullptr;
    EXPECT_EQ(0, m_pm->find_stream_transfer("C1", 1, KEP_SERVICE_TYPE_PU_PRECORD, found));
    EXPECT_EQ(-1, m_pm->find_stream_transfer("C5", 1, KEP_SERVICE_TYPE_REALVIDEO, found));

    char alarm[64];
    EXPECT_EQ(0, m_pm->GetAlarmSendInfor("C2", alarm, sizeof(alarm)));
    EXPECT_STREQ("C2,1", alarm);

    // The idle sweep skips transfers still being set up and reclaims one
    // without clients at the fourth check.
    EXPECT_EQ(0, m_pm->sweep_idle_transfers());
    for (CStream_Transfer* each : taken) each->setIniting(false);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(0, m_pm->sweep_idle_transfers()) << i;
    EXPECT_EQ(4, m_pm->sweep_idle_transfers());
    EXPECT_EQ(4u, m_pm->freeTransferCount());
}

TEST_F(PortManagerTest, ForwardingStateCountsForwardingClientsPerStreamType) {
    Start("", "", 10);
    STREAM_REUSED_STATUS reused = STREAM_REUSED_UNAVAILABLE;
    const struct {
        const char* cam;
        int streamType;
        unsigned progression;
        unsigned exDomain;
        int clients;
    } streams[] = {{"FWD", 1, 1, 0, 2}, {"FWD", 2, 1, 0, 3}, {"XDOM", 1, 0, 1, 4}, {"LOCAL", 1, 0, 0, 9}};
    for (const auto& st : streams) {
        CStream_Transfer* t = nullptr;
        ASSERT_EQ(0, m_pm->apply_stream_transfer(st.cam, static_cast<unsigned>(st.streamType),
                                                 KEP_SERVICE_TYPE_REALVIDEO, t, reused, 0, 0));
        Stream_Trans_Info info{};
        std::strcpy(info.str_lens_id, st.cam);
        info.stream_type = st.streamType;
        t->set_stream_trans_info(info);
        t->setProgressionTransmit(st.progression, "DOMAIN#1");
        t->set_unExDomain(st.exDomain);
        t->set_mdu_client_num(st.clients);
    }
    std::map<std::string, _FORWARD_STATUS_INFO> lens;
    EXPECT_EQ(0, m_pm->get_transmit_lens_info(lens));
    ASSERT_EQ(2u, lens.size());  // the local-only camera is left out
    EXPECT_EQ(2, lens["FWD"].streamMainCnt);
    EXPECT_EQ(3, lens["FWD"].streamSub1Cnt);
    EXPECT_STREQ("DOMAIN#1", lens["FWD"].dev_domain);
    EXPECT_EQ(4, lens["XDOM"].streamMainCnt);
    EXPECT_STREQ("", lens["XDOM"].dev_domain);  // cross-domain only: no agent domain
}

TEST_F(PortManagerTest, PlaybackTransfersPerRtspIdAndInboundBandwidthRefusal) {
    Start("UdpRecvMediaPort=20000-20099\n", "[MU_RECORD]\nMaxRecordBandWidth=1\n", 10);
    TIMESPAN_INFO span{};
    std::strcpy(span.StartTime, "20260101T000000Z");
    std::strcpy(span.EndTime, "20260101T010000Z");
    CStream_Transfer* p1 = nullptr;
    CStream_Transfer* p2 = nullptr;
    ASSERT_EQ(0, m_pm->apply_stream_transfer("CAM", 1, KEP_SERVICE_TYPE_PLAYBACK, span, "r1", p1));
    ASSERT_EQ(0, m_pm->apply_stream_transfer("CAM", 1, KEP_SERVICE_TYPE_PLAYBACK, span, "r2", p2));
    EXPECT_NE(p1, p2);
    CStream_Transfer* p3 = nullptr;
    EXPECT_EQ(ZORV_RESPCODE_OTHER_ERROR,
              m_pm->apply_stream_transfer("CAM", 1, KEP_SERVICE_TYPE_PLAYBACK, span, "r1", p3));
    EXPECT_EQ(18u, m_pm->freeTransferCount());  // the failed take went back

    // 1 Mbit/s gives a recording budget of 1075 kbit/s: a 2048 kbit/s recording is refused with 47.
    EXPECT_EQ(1075u, m_pm->recordLimit());
    CStream_Transfer* rec = nullptr;
    STREAM_REUSED_STATUS reused = STREAM_REUSED_UNAVAILABLE;
    EXPECT_EQ(ZORV_RESPCODE_NOT_ENOUGH_BANDWIDTH,
              m_pm->apply_stream_transfer("REC", 1, KEP_SERVICE_TYPE_RECORD, rec, reused, 2048, -1));
    EXPECT_EQ(0u, m_pm->runningTransferCount() - 2);
    ASSERT_EQ(0, m_pm->apply_stream_transfer("REC", 1, KEP_SERVICE_TYPE_RECORD, rec, reused, 1000, -1));
    // A rate of 0 skips the check.
    ASSERT_EQ(0, m_pm->apply_stream_transfer("REC2", 1, KEP_SERVICE_TYPE_RECORD, rec, reused, 0, -1));
}

TEST_F(PortManagerTest, RecordingBackupAndPlaybackBudgets) {
    Start("",
          "[MU_RECORD]\nMaxRecordBandWidth=100\n[MU_REPLAY]\nMaxReplayBandWidth=100\nMaxReplayWays=64\n"
          "MinReplayWays=16\n");
    EXPECT_EQ(107520u, m_pm->recordLimit());
    EXPECT_EQ(107520u, m_pm->replayLimit());
    EXPECT_EQ(80640u, m_pm->srcBackupLimit());

    EXPECT_TRUE(m_pm->verifyDiskWriteBandWidth(107520));
    EXPECT_FALSE(m_pm->verifyDiskWriteBandWidth(107521));
    m_pm->CountBandWidth("CAMR", KEP_SERVICE_TYPE_RECORD, 100000);
    m_pm->CountBandWidth("CAMR", KEP_SERVICE_TYPE_RECORD, 5000);  // duplicate: nothing changes
    EXPECT_EQ(100000u, m_pm->recordTotal());
    EXPECT_FALSE(m_pm->verifyDiskWriteBandWidth(8000));
    EXPECT_EQ(KEP_MU_NOTENOUGH_BANDWIDTH, m_pm->verifyTotalINBandWidthChange(99999));
    EXPECT_EQ(0u, m_pm->verifyTotalINBandWidthChange(100000));
    EXPECT_TRUE(m_pm->verifyINBandWidthChange("CAMR", 90000, 2));   // lower rate
    EXPECT_TRUE(m_pm->verifyINBandWidthChange("CAMR", 107520, 2));  // fits after the old one goes
    EXPECT_FALSE(m_pm->verifyINBandWidthChange("CAMR", 107521, 2));
    m_pm->CountBandWidth("CAMB", KEP_SERVICE_TYPE_PURECORD_BACKUP, 2048);
    EXPECT_EQ(2048u, m_pm->backupTotal());
    m_pm->RelaseBackUpBandWidth("CAMB", KEP_SERVICE_TYPE_PURECORD_BACKUP);
    EXPECT_EQ(0u, m_pm->backupTotal());
    m_pm->RelaseRecordBandWidth("CAMR");
    EXPECT_EQ(0u, m_pm->recordTotal());

    // Playback reserves four times its rate, once per RTSP id.
    EXPECT_TRUE(m_pm->AllocReplayBandWidth("r1", 1024, false));
    EXPECT_EQ(4096u, m_pm->replayTotal());
    EXPECT_TRUE(m_pm->AllocReplayBandWidth("r1", 1024, false));
    EXPECT_EQ(4096u, m_pm->replayTotal());
    unsigned old = 0;
    EXPECT_TRUE(m_pm->UpdateReplayBandWidth("r1", 512, old));
    EXPECT_EQ(4096u, old);
    EXPECT_EQ(512u, m_pm->replayTotal());
    m_pm->ReleaseReplayBandWidth("r1");
    EXPECT_EQ(0u, m_pm->replayTotal());
    EXPECT_FALSE(m_pm->AllocReplayBandWidth("", 1, false));
}

TEST_F(PortManagerTest, PlaybackRefusedAtHalfTheCombinedBudget) {
    Start("", "[MU_RECORD]\nMaxRecordBandWidth=10\n[MU_REPLAY]\nMaxReplayBandWidth=10\nMaxReplayWays=0\n");
    // Limits 10752 each: half of the combined 21504 is 10752.
    EXPECT_TRUE(m_pm->AllocReplayBandWidth("a", 1024, false));
    EXPECT_TRUE(m_pm->AllocReplayBandWidth("b", 1024, false));
    EXPECT_FALSE(m_pm->AllocReplayBandWidth("c", 1024, false));
    EXPECT_EQ(8192u, m_pm->replayTotal());
    unsigned old = 0;
    EXPECT_FALSE(m_pm->UpdateReplayBandWidth("b", 8000, old));
    EXPECT_EQ(8192u, m_pm->replayTotal());
}

TEST_F(PortManagerTest, LossReportsSummedPerCameraUntilTaken) {
    Start("");
    _LosePackageInfo_ST a{};
    std::strcpy(a.DevCode, "CAM1");
    a.LoseNum = 2;
    a.TotalNum = 100;
    _LosePackageInfo_ST b = a;
    b.LoseNum = 3;
    b.TotalNum = 50;
    _LosePackageInfo_ST c = a;
    std::strcpy(c.DevCode, "CAM2");
    m_pm->addLosePackage(a);
    m_pm->addLosePackage(c);
    m_pm->addLosePackage(b);
    std::list<_LosePackageInfo_ST> got;
    m_pm->getLostPackageList(got);
    ASSERT_EQ(2u, got.size());
    EXPECT_STREQ("CAM1", got.front().DevCode);
    EXPECT_EQ(5, got.front().LoseNum);
    EXPECT_EQ(150, got.front().TotalNum);
    got.clear();
    m_pm->getLostPackageList(got);
    EXPECT_TRUE(got.empty());
    char alarm[64];
    EXPECT_EQ(1, m_pm->GetAlarmSendInfor("NOPE", alarm, sizeof(alarm)));
    EXPECT_EQ(1, m_pm->GetAlarmSendInfor(nullptr, alarm, sizeof(alarm)));
}

}  // namespace
