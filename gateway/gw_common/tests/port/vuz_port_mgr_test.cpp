// Media port pools: leases from a fake main service, test binds against real
// sockets, used-port reports, release rules, range parsing, and the table
// lock not being held while a lease waits.
#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <future>
#include <mutex>
#include <string>
#include <vector>

#include "VuzPortMgr.h"

namespace {

// The gateway main service as scripted answers; records every request.
class FakeMainService : public IPortLeasePeer {
public:
    struct Request {
        uint32_t msgType;
        std::string body;
        uint32_t timeout;
    };

    int Exchange(uint32_t msgType, const std::string& body, uint32_t timeoutSec, std::string& answerBody) override {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_requests.push_back(Request{msgType, body, timeoutSec});
        ++m_waiting;
        m_changed.notify_all();
        m_changed.wait(lock, [&] { return !m_hold; });
        --m_waiting;
        if (msgType == ZORV_PLUGIN_SEND_PORTLIST_DATA_REQ) return m_reportResult;
        if (m_answers.empty()) return 1;
        answerBody = m_answers.front();
        m_answers.pop_front();
        return answerBody == "<none>" ? 1 : 0;
    }

    void Answer(const std::string& body) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_answers.push_back(body);
    }
    void Hold(bool hold) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_hold = hold;
        m_changed.notify_all();
    }
    bool WaitUntilWaiting() {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::seconds(10), [&] { return m_waiting > 0; });
    }
    std::vector<Request> Requests() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_requests;
    }

    int m_reportResult = 0;

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<std::string> m_answers;
    std::vector<Request> m_requests;
    bool m_hold = false;
    int m_waiting = 0;
};

// Ports the system handed out a moment ago (bound to 0 and closed), ascending.
std::vector<uint32_t> FreshPorts(int type, size_t count) {
    std::vector<uint32_t> ports;
    while (ports.size() < count) {
        const int fd = socket(AF_INET, type, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        socklen_t len = sizeof(addr);
        bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr));
        getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
        ports.push_back(ntohs(addr.sin_port));
        close(fd);
    }
    std::sort(ports.begin(), ports.end());
    return ports;
}

std::string LeaseAnswer(const std::vector<uint32_t>& ports, int type) {
    std::string list;
    for (uint32_t p : ports) list += (list.empty() ? "" : ",") + std::to_string(p);
    return "{\"ApplyPortReturnList\":[" + list + "],\"ApplyPortReturnType\":" + std::to_string(type) + "}";
}

// Holds a port on the host for the test's duration.
class Holder {
public:
    Holder(int type, uint32_t port) : m_fd(socket(AF_INET, type, 0)) {
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_port = htons(static_cast<uint16_t>(port));
        EXPECT_EQ(0, bind(m_fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)));
    }
    ~Holder() { close(m_fd); }

private:
    int m_fd;
};

class PortMgrTest : public ::testing::Test {
protected:
    PortMgrTest() : m_mgr(&m_main) { EXPECT_TRUE(m_mgr.Init()); }

    FakeMainService m_main;
    CVuzPortMgr m_mgr;
};

TEST_F(PortMgrTest, LeasedPortsAreHandedOutInOrderThenLeasedAgain) {
    const std::vector<uint32_t> ports = FreshPorts(SOCK_DGRAM, 3);
    m_main.Answer(LeaseAnswer(ports, 1));
    for (uint32_t expect : ports) {
        uint32_t port = 0;
        ASSERT_TRUE(m_mgr.MakePort(VUZ_MEDIA_SEND_UDP, port, "UDP"));
        EXPECT_EQ(expect, port);
    }
    ASSERT_EQ(1u, m_main.Requests().size());
    EXPECT_EQ(ZORV_PLUGIN_APPLY_PORTLIST_DATA_REQ, m_main.Requests()[0].msgType);
    EXPECT_EQ("{\"ApplyPortNumber\":10,\"ApplyPortType\":1}\n", m_main.Requests()[0].body);
    EXPECT_EQ(5u, m_main.Requests()[0].timeout);

    uint32_t port = 7;
    EXPECT_FALSE(m_mgr.MakePort(VUZ_MEDIA_SEND_UDP, port, "UDP"));  // the service has nothing more
    EXPECT_EQ(0u, port);
    EXPECT_EQ(2u, m_main.Requests().size());
}

TEST_F(PortMgrTest, PortTakenOnTheHostGoesToTheBack) {
    const std::vector<uint32_t> ports = FreshPorts(SOCK_STREAM, 3);
    m_main.Answer(LeaseAnswer(ports, 2));
    uint32_t port = 0;
    {
        Holder taken(SOCK_STREAM, ports[0]);
        ASSERT_TRUE(m_mgr.MakePort(VUZ_MEDIA_SEND_TCP, port, "TCP"));
        EXPECT_EQ(ports[1], port);
        EXPECT_EQ("{\"ApplyPortNumber\":10,\"ApplyPortType\":2}\n", m_main.Requests()[0].body);
        ASSERT_TRUE(m_mgr.MakePort(VUZ_MEDIA_SEND_TCP, port, "TCP"));
        EXPECT_EQ(ports[2], port);
        EXPECT_FALSE(m_mgr.MakePort(VUZ_MEDIA_SEND_TCP, port, "TCP"));  // only the taken one is left
        EXPECT_EQ(1u, m_mgr.FreePortCount(VUZ_MEDIA_SEND_TCP));
    }
    ASSERT_TRUE(m_mgr.MakePort(VUZ_MEDIA_SEND_TCP, port, "TCP"));
    EXPECT_EQ(ports[0], port);
}

TEST_F(PortMgrTest, ReportListsUsedPortsAndDropsFreeOnes) {
    const std::vector<uint32_t> ports = FreshPorts(SOCK_DGRAM, 3);
    m_main.Answer(LeaseAnswer(ports, 1));
    uint32_t a = 0;
    uint32_t b = 0;
    ASSERT_TRUE(m_mgr.MakePort(VUZ_MEDIA_SEND_UDP, a, "UDP"));
    ASSERT_TRUE(m_mgr.MakePort(VUZ_MEDIA_SEND_UDP, b, "UDP"));
    EXPECT_EQ(1u, m_mgr.FreePortCount(VUZ_MEDIA_SEND_UDP));
    ASSERT_EQ(0, m_mgr.SendUsedPortlist());
    const FakeMainService::Request report = m_main.Requests().back();
    EXPECT_EQ(ZORV_PLUGIN_SEND_PORTLIST_DATA_REQ, report.msgType);
    EXPECT_EQ(0u, report.timeout);
    EXPECT_EQ("{\"TCPUsedPortlist\":[],\"UDPUsedPortlist\":[" + std::to_string(a) + "," + std::to_string(b) + "]}\n",
              report.body);
    EXPECT_EQ(0u, m_mgr.FreePortCount(VUZ_MEDIA_SEND_UDP));
    // The next request leases again although a port had been free before.
    m_main.Answer(LeaseAnswer({ports[2]}, 1));
    uint32_t c = 0;
    ASSERT_TRUE(m_mgr.MakePort(VUZ_MEDIA_SEND_UDP, c, "UDP"));
    EXPECT_EQ(ports[2], c);
    EXPECT_EQ(3u, m_main.Requests().size());

    m_main.m_reportResult = 1;
    EXPECT_EQ(1, m_mgr.SendUsedPortlist());
}

TEST_F(PortMgrTest, ReleaseRulesAndMissingPools) {
    uint32_t port = 40000;
    EXPECT_TRUE(m_mgr.FreePort(VUZ_MEDIA_SEND_UDP, port));  // never handed out: still appended
    EXPECT_EQ(0u, port);
    EXPECT_EQ(1u, m_mgr.FreePortCount(VUZ_MEDIA_SEND_UDP));
    port = 5;
    EXPECT_FALSE(m_mgr.FreePort("NO_SUCH_POOL", port));
    EXPECT_FALSE(m_mgr.MakePort("NO_SUCH_POOL", port, "UDP"));
    EXPECT_EQ(0u, port);
    EXPECT_TRUE(m_mgr.Init());  // a second Init keeps the pools
    EXPECT_EQ(1u, m_mgr.FreePortCount(VUZ_MEDIA_SEND_UDP));
    m_mgr.UnInit();
    EXPECT_FALSE(m_mgr.MakePort(VUZ_MEDIA_SEND_UDP, port, "UDP"));
    EXPECT_TRUE(m_mgr.Init());
}

struct AnswerCase {
    const char* name;
    const char* answer;  // "<none>": the service does not answer
    int result;
    size_t ports;
};

void PrintTo(const AnswerCase& c, std::ostream* os) { *os << c.name; }

const AnswerCase kAnswerCases[] = {
    {"no_answer", "<none>", 1, 0},
    {"empty_body", "", 1, 0},
    {"not_json", "ports please", 1, 0},
    {"array_missing_counts_as_empty", "{\"ApplyPortReturnType\":1}", 0, 0},
    {"two_ports", "{\"ApplyPortReturnList\":[30000,30002],\"ApplyPortReturnType\":1}", 0, 2},
};

class LeaseAnswerTest : public PortMgrTest, public ::testing::WithParamInterface<AnswerCase> {};

TEST_P(LeaseAnswerTest, ApplyPortList) {
    m_main.Answer(GetParam().answer);
    std::list<uint32_t> ports{1};
    EXPECT_EQ(GetParam().result, m_mgr.ApplyPortList(10, "UDP", ports));
    if (GetParam().result == 0) {
        EXPECT_EQ(GetParam().ports, ports.size());
    }
}

INSTANTIATE_TEST_SUITE_P(Answers, LeaseAnswerTest, ::testing::ValuesIn(kAnswerCases),
                         [](const ::testing::TestParamInfo<AnswerCase>& info) { return info.param.name; });

TEST_F(PortMgrTest, ReleasesGoOnWhileALeaseWaits) {
    m_main.Hold(true);
    const std::vector<uint32_t> ports = FreshPorts(SOCK_DGRAM, 1);
    m_main.Answer(LeaseAnswer(ports, 1));
    std::future<uint32_t> lease = std::async(std::launch::async, [&] {
        uint32_t port = 0;
        m_mgr.MakePort(VUZ_MEDIA_SEND_UDP, port, "UDP");
        return port;
    });
    ASSERT_TRUE(m_main.WaitUntilWaiting());
    // Another reactor releases a port meanwhile: it does not wait for the lease.
    std::future<bool> release = std::async(std::launch::async, [&] {
        uint32_t port = 41000;
        return m_mgr.FreePort(VUZ_MEDIA_SEND_TCP, port);
    });
    EXPECT_EQ(std::future_status::ready, release.wait_for(std::chrono::seconds(10)));
    EXPECT_TRUE(release.get());
    m_main.Hold(false);
    EXPECT_EQ(ports[0], lease.get());
}

struct RangeCase {
    const char* name;
    const char* text;
    bool accepted;
    std::vector<uint32_t> udpPorts;
};

void PrintTo(const RangeCase& c, std::ostream* os) { *os << c.name; }

const RangeCase kRangeCases[] = {
    {"two_ranges_second_swapped",
     "20000-20009, 30010-30000",
     true,
     {20000, 20002, 20004, 20006, 20008, 30000, 30002, 30004, 30006, 30008}},
    {"dash_first_skipped", "-20000", false, {}},
    {"no_dash_skipped", "20000", false, {}},
    {"two_dashes_skipped", "1-2-3", false, {}},
    {"letters_skipped", "2000a-2010", false, {}},
    {"trailing_dash_reads_zero", "6-", true, {0, 2, 4}},
    {"udp_range_of_two_refused", "20000-20001", false, {}},
    {"above_65535_refused", "65530-65540", false, {}},
};

class RangeTest : public ::testing::TestWithParam<RangeCase> {};

TEST_P(RangeTest, ParsePortRangeForUdp) {
    CUDPPortElement pool;
    pool.Init();
    EXPECT_EQ(GetParam().accepted, pool.ParsePortRange(GetParam().text));
    pool.StortPortInfo();
    std::list<uint32_t> ports;
    pool.RecyclePort(ports);
    EXPECT_EQ(GetParam().udpPorts, std::vector<uint32_t>(ports.begin(), ports.end()));
}

INSTANTIATE_TEST_SUITE_P(Texts, RangeTest, ::testing::ValuesIn(kRangeCases),
                         [](const ::testing::TestParamInfo<RangeCase>& info) { return info.param.name; });

TEST(PortElement, TcpRangesAndFreeListMerging) {
    CTCPPortElement pool;
    pool.Init();
    EXPECT_TRUE(pool.ParsePortRange("5000-5002"));
    pool.StortPortInfo();
    EXPECT_EQ(3u, pool.getPortListSize());
    pool.UpdatePort({5004, 5001, 4999}, false);
    std::list<uint32_t> ports;
    pool.RecyclePort(ports);
    EXPECT_EQ((std::list<uint32_t>{4999, 5000, 5001, 5002, 5004}), ports);
    EXPECT_TRUE(pool.PortIsEmpty());
    pool.UpdatePort({7, 3}, true);
    uint32_t port = 0;
    EXPECT_TRUE(pool.AssignPort(port));
    EXPECT_EQ(3u, port);
    EXPECT_EQ((std::list<uint32_t>{3}), pool.GetUsedPortlist());
    EXPECT_TRUE(pool.PortIsEmpty());  // the report drops the free ports
}

}  // namespace
