// The adapter against SIPp playing a GB/T 28181 device on loopback: digest
// registration, lock after three wrong passwords, keep-alive online and a
// missed keep-alive taking the device offline.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <string>
#include <vector>

#include "BPDirectory.h"
#include "BPOSTime.h"
#include "SipStack/SipStackAgentClient.h"
#include "SipStack/SipStackAgentMgr.h"
#include "VuzConfigMgr.h"
#include "VuzSecurityMgr.h"
#include "kep_process_test_util.h"
#include "kep_test_util.h"
#include "vuz_t28181_dev.h"
#include "vuz_t28181_lens.h"
#include "t28181_test_fixture.h"
#include "vuz_t28181_pu_connector.h"
#include "vuz_t28181_record_search.h"
#include "vuz_t28181_record_session.h"
#include "vuz_t28181_sdk.h"

namespace {

std::mutex g_catalogMutex;
std::vector<std::string> g_catalogDone;

void OnCatalogDone(ADAPTER_COMMON_MESSAGE& message) {
    std::lock_guard<std::mutex> lock(g_catalogMutex);
    if (message.ExceptionType == 21) g_catalogDone.push_back(message.chDevId);
}

uint16_t FreeUdpPort() { return static_cast<uint16_t>(kep::test::freeUdpTcpPort()); }

struct Received {
    std::string method, deviceId, body;
};

// The requests SIPp received, in order, from its message trace; a
// retransmission right after its original is dropped.
std::vector<Received> ReceivedRequests(const std::string& trace) {
    std::vector<Received> out;
    const std::string mark = "message received";
    for (size_t at = trace.find(mark); at != std::string::npos; at = trace.find(mark, at + 1)) {
        const size_t next = trace.find(mark, at + 1);
        const std::string block = trace.substr(at, next == std::string::npos ? std::string::npos : next - at);
        size_t line = block.find('\n');
        while (line != std::string::npos && line + 1 < block.size() &&
               (block[line + 1] == '\n' || block[line + 1] == '\r')) {
            line = block.find('\n', line + 1);
        }
        if (line == std::string::npos) continue;
        const std::string first = block.substr(line + 1, block.find(' ', line + 1) - line - 1);
        if (first == "SIP/2.0") continue;
        Received r;
        r.method = first;
        const size_t d = block.find("<DeviceID>");
        if (d != std::string::npos) r.deviceId = block.substr(d + 10, block.find("</DeviceID>", d) - d - 10);
        r.body = block;
        if (!out.empty() && out.back().method == r.method && out.back().body.find("Call-ID") != std::string::npos &&
            out.back().deviceId == r.deviceId &&
            out.back().body.substr(out.back().body.find("Call-ID")) == r.body.substr(r.body.find("Call-ID"))) {
            continue;
        }
        out.push_back(r);
    }
    return out;
}

class SippDeviceTest : public T28181AdapterTest {
protected:
    void SetUp() override {
        if (std::string(GB_SIPP_PROGRAM).find("NOTFOUND") != std::string::npos || GB_SIPP_PROGRAM[0] == '\0') {
            KEP_TEST_SKIP("sipp is not installed (Debian package sip-tester)");
        }
        T28181AdapterTest::SetUp();
    }

    // SIPp as a device that answers the adapter's queries (server mode).
    std::unique_ptr<kep::test::ChildProcess> StartAnsweringSipp(const std::string& scenario, int calls = 1,
                                                                const std::vector<std::string>& extra = {}) {
        std::vector<std::string> args = {"-sf",
                                         std::string(GB_SIPP_DIR) + "/" + scenario,
                                         "-s",
                                         kDevice,
                                         "-i",
                                         "127.0.0.1",
                                         "-p",
                                         std::to_string(m_sippPort),
                                         "-m",
                                         std::to_string(calls),
                                         "-recv_timeout",
                                         "8000",
                                         "-timeout",
                                         "30s",
                                         "-nostdin"};
        args.insert(args.end(), extra.begin(), extra.end());
        std::unique_ptr<kep::test::ChildProcess> sipp(new kep::test::ChildProcess(GB_SIPP_PROGRAM, args));
        // Its socket is bound once it answers a probe: wait until it takes UDP packets.
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        m_dev->SetIP("127.0.0.1");
        m_dev->SetPort(m_sippPort);
        return sipp;
    }

    // Runs one SIPp scenario as the device; its exit status.
    int RunSipp(const std::string& scenario, const std::string& password, int calls = 1,
                const std::vector<std::string>& extra = {}) {
        std::vector<std::string> args = {"127.0.0.1:" + std::to_string(m_port),
                                         "-sf",
                                         std::string(GB_SIPP_DIR) + "/" + scenario,
                                         "-s",
                                         kDevice,
                                         "-au",
                                         kDevice,
                                         "-ap",
                                         password,
                                         "-i",
                                         "127.0.0.1",
                                         "-p",
                                         std::to_string(m_sippPort),
                                         "-m",
                                         std::to_string(calls),
                                         "-l",
                                         "1",
                                         "-recv_timeout",
                                         "8000",
                                         "-timeout",
                                         "30s",
                                         "-nostdin"};
        args.insert(args.end(), extra.begin(), extra.end());
        kep::test::ChildProcess sipp(GB_SIPP_PROGRAM, args);
        int status = sipp.Wait(40);
        if (status != 0) ADD_FAILURE() << scenario << " output:\n" << sipp.Output();
        return status;
    }

    uint16_t m_sippPort = FreeUdpPort();
};

}  // namespace

TEST_F(SippDeviceTest, DigestRegistrationKeepAliveAndTimeOut) {
    ASSERT_EQ(0, RunSipp("register_online.xml", kPassword));
    ASSERT_TRUE(kep::test::Eventually([&] { return m_dev->GetLoginStatus(); }, 5))
        << "the DeviceInfo answer logs it in";
    EXPECT_FALSE(m_dev->GetNeedSendDeviceInfo());
    EXPECT_EQ("127.0.0.1", m_dev->GetIP());
    EXPECT_EQ(m_sippPort, m_dev->GetPort());
    EXPECT_EQ(std::string(kDevice) + "@3402000000", m_dev->GetUserName());
    EXPECT_EQ(4u, m_dev->GetVideoChannelMaxAbilityNum());
    VUZ_DEVICE_ABILITY_INFO ability;
    ASSERT_EQ(0, m_dev->GetDeviceAbility(ability));
    EXPECT_STREQ("Maker", ability.Fac);
    EXPECT_EQ(1, ability.VideoInputChannelNum) << "no catalog yet: the device is its own channel";
    EXPECT_STREQ(kDevice, ability.VideoChannelInfo[0].aucConnectCode);

    // Keep-alives keep it online.
    m_dev->SetKeepaliveTime(static_cast<time_t>(BP::OSTime::Time() - 150));
    ASSERT_EQ(0, RunSipp("keepalive_ok.xml", kPassword));
    EXPECT_TRUE(kep::test::Eventually([&] { return BP::OSTime::Time() - m_dev->GetKeepaliveTime() < 10; }, 5));
    EXPECT_EQ(0, m_dev->SendHeartbeat());
    EXPECT_TRUE(m_dev->GetLoginStatus());

    // A missed keep-alive (more than twice the heartbeat time) fails the
    // liveness check; the gateway then logs the device out, and its next
    // keep-alive is refused until it registers again.
    m_dev->SetKeepaliveTime(static_cast<time_t>(BP::OSTime::Time() - 2 * CT28181SDK::GetHeartBeatTime() - 1));
    EXPECT_EQ(1, m_dev->SendHeartbeat());
    EXPECT_TRUE(m_dev->GetCatalogSearch().empty());
    EXPECT_EQ(0, m_dev->ResetLogin());
    EXPECT_FALSE(m_dev->GetLoginStatus());
    ASSERT_EQ(0, RunSipp("keepalive_refused.xml", kPassword));
}

TEST_F(SippDeviceTest, ThreeWrongPasswordsLockTheDevice) {
    ASSERT_EQ(0, RunSipp("register_refused.xml", "wrong-password", 3));
    // The last answer can reach SIPp before the adapter's worker has counted it.
    EXPECT_TRUE(kep::test::Eventually([&] { return m_dev->GetRegFailCount() == 3; }, 5));
    EXPECT_EQ(1, m_dev->CheckLockState("127.0.0.1"));
    // Locked: even the right password gets no answer.
    ASSERT_EQ(0, RunSipp("register_locked.xml", kPassword));
    EXPECT_FALSE(m_dev->GetLoginStatus());
    EXPECT_FALSE(m_dev->GetNeedSendDeviceInfo());
}

TEST_F(SippDeviceTest, StrangerWithWrongPasswordsCannotLockTheDeviceOut) {
    // Another host (127.0.0.2) guesses under the device's code three times.
    ASSERT_EQ(0, RunSipp("register_refused.xml", "guess", 3, {"-i", "127.0.0.2"}));
    EXPECT_TRUE(kep::test::Eventually([&] { return m_dev->CheckLockState("127.0.0.2"); }, 5));
    ASSERT_EQ(0, RunSipp("register_locked.xml", kPassword, 1, {"-i", "127.0.0.2"}))
        << "that host stays locked even with the right password";
    // The device itself still registers and comes online.
    ASSERT_EQ(0, RunSipp("register_online.xml", kPassword));
    EXPECT_TRUE(kep::test::Eventually([&] { return m_dev->GetLoginStatus(); }, 5));
    EXPECT_EQ("127.0.0.1", m_dev->GetIP());
}

TEST_F(SippDeviceTest, ThousandDevicesFromACsvFileRegister) {
    const int count = 1000;
    std::string csv = "SEQUENTIAL\n";
    std::vector<CT28181Dev*> devices;
    char stored[129] = {0};
    ASSERT_EQ(0, CSecurityMgr::Instance().EncryptString(kPassword, stored, sizeof(stored)));
    for (int i = 0; i < count; ++i) {
        char code[21];
        std::snprintf(code, sizeof(code), "3402000000132%07d", 1000 + i);
        csv += std::string(code) + ";" + kPassword + "\n";
        MainDeviceInfo info;
        std::memset(&info, 0, sizeof(info));
        std::snprintf(info.szDevID, sizeof(info.szDevID), "MAIN%d", i);
        std::strcpy(info.szConnectID, code);
        std::strcpy(info.szRegPassword, stored);
        CAdapterDevBase* dev = nullptr;
        ASSERT_EQ(0, m_sdk->CreateDevice(info, dev));
        devices.push_back(dynamic_cast<CT28181Dev*>(dev));
    }
    const std::string csvPath = m_home.path() + "/devices.csv";
    kep::test::writeFile(csvPath, csv);
    EXPECT_EQ(0, RunSipp("register_csv.xml", kPassword, count, {"-inf", csvPath, "-r", "200", "-l", "50"}));
    // The worker marks a device after its 200 went out: the last ones may lag.
    int registered = 0;
    EXPECT_TRUE(kep::test::Eventually(
        [&] {
            registered = 0;
            for (CT28181Dev* dev : devices) registered += dev->GetNeedSendDeviceInfo() ? 1 : 0;
            return registered == count;
        },
        10))
        << registered << " of " << count;
    for (CT28181Dev* dev : devices) dev->ClearAdapterInfo();
    delete CT28181SDK::Instance();  // its worker may still be busy with the last REGISTER
    for (CT28181Dev* dev : devices) delete dev;
}

TEST_F(SippDeviceTest, RegistrationOverTcp) {
    ASSERT_EQ(0, RunSipp("register_online.xml", kPassword, 1, {"-t", "t1"}));
    EXPECT_TRUE(kep::test::Eventually([&] { return m_dev->GetLoginStatus(); }, 5));
    EXPECT_EQ(std::string(kDevice) + "@3402000000", m_dev->GetUserName());
}

TEST_F(SippDeviceTest, CatalogQueryAnsweredInTwoPartsWithGb2312Names) {
    m_sdk->SetCommonMessageCallback(&OnCatalogDone);
    auto sipp = StartAnsweringSipp("catalog_answer.xml");
    ASSERT_EQ(0, m_dev->GetCatalogFromPu());
    const int status = sipp->Wait(30);
    EXPECT_EQ(0, status) << sipp->Output();
    ASSERT_TRUE(kep::test::Eventually(
        [] {
            std::lock_guard<std::mutex> lock(g_catalogMutex);
            return g_catalogDone.size() == 1;
        },
        5));
    EXPECT_EQ("MAINDEV001", g_catalogDone[0]);
    const auto channels = m_dev->GetChannelList();
    ASSERT_EQ(3u, channels.size());
    EXPECT_EQ("\xE4\xB8\xAD\xE4\xB8\xAD\xE4\xB8\xAD", channels[0].getCamerName());
    EXPECT_EQ(4u, channels[1].getCameraStatus());
    std::string cut = "A";
    for (int i = 0; i < 15; ++i) cut += "\xE4\xB8\xAD";
    EXPECT_EQ(cut, channels[2].getCamerName()) << "cut at 31 bytes, not inside a character";
}

TEST_F(SippDeviceTest, RecordQueryAnsweredOverTwoPages) {
    auto sipp = StartAnsweringSipp("record_answer.xml");
    const std::string sn = CT28181SDK::GetT28181RecordSearchSn();
    RecordSession* session = RecordSessionMgr::GetInstance()->CreateRecordSession("34020000001310000001", sn);
    ASSERT_NE(nullptr, session);
    const std::string query = "<?xml version=\"1.0\"?>\r\n<Query>\r\n<CmdType>RecordInfo</CmdType>\r\n<SN>" + sn +
                              "</SN>\r\n<DeviceID>34020000001310000001</DeviceID>\r\n<StartTime>2026-12-17T00:00:00"
                              "</StartTime>\r\n<EndTime>2026-12-17T23:59:59</EndTime>\r\n<Type>all</Type>\r\n"
                              "<IndistinctQuery>1</IndistinctQuery>\r\n</Query>\r\n";
    ASSERT_TRUE(
        CT28181PuConnector::GetInstance()->sendMessageReq(query, "127.0.0.1", m_sippPort, "34020000001310000001"));
    EXPECT_EQ(0, session->Wait(10));
    std::list<_GET_PU_RECORD_DATA_LIST> records;
    session->GetTotalRecords(records);
    RecordSessionMgr::GetInstance()->DestroyRecordSession(sn);
    EXPECT_EQ(3u, records.size());
    const int status = sipp->Wait(30);
    EXPECT_EQ(0, status) << sipp->Output();
}

TEST_F(SippDeviceTest, CatalogOfTenThousandItemsInPages) {
    {
        std::lock_guard<std::mutex> lock(g_catalogMutex);
        g_catalogDone.clear();
    }
    m_sdk->SetCommonMessageCallback(&OnCatalogDone);
    const int total = 10000, perPage = 50;
    m_dev->SetVideoChannelMaxAbilityNum(total);
    std::string csv = "SEQUENTIAL\n";
    for (int page = 0; page < total / perPage; ++page) {
        for (int i = 0; i < perPage; ++i) {
            const std::string n = std::to_string(page * perPage + i + 1);
            csv += "<Item><DeviceID>3402000000131" + std::string(7 - n.size(), '0') + n + "</DeviceID><Name>cam " + n +
                   "</Name><Status>" + (i % 2 == 0 ? "ON" : "OFF") + "</Status></Item>";
        }
        csv += ";" + std::to_string(total) + "\n";
    }
    const std::string csvPath = m_home.path() + "/catalog.csv";
    kep::test::writeFile(csvPath, csv);
    ASSERT_EQ(0, RunSipp("catalog_pages.xml", kPassword, total / perPage, {"-inf", csvPath, "-r", "200", "-l", "20"}));
    ASSERT_TRUE(kep::test::Eventually(
        [] {
            std::lock_guard<std::mutex> lock(g_catalogMutex);
            return g_catalogDone.size() == 1;
        },
        10))
        << "one completed catalog";
    const std::vector<CatalogInfo> channels = m_dev->GetChannelList();
    ASSERT_EQ(static_cast<size_t>(total), channels.size());
    const std::map<std::string, _CATALOG_DEV_STATUS> search = m_dev->GetCatalogSearch();
    EXPECT_EQ(static_cast<size_t>(total), search.size());
    EXPECT_EQ(catalog_dev_Status_Offline, search.at("34020000001310010000"));
    VUZ_DEVICE_ABILITY_INFO ability;
    ASSERT_EQ(0, m_dev->GetDeviceAbility(ability));
    EXPECT_EQ(256, ability.VideoInputChannelNum) << "the ability record holds at most 256 video channels";
}

TEST_F(SippDeviceTest, AlarmSubscriptionGuardAndReset) {
    const std::string trace = m_home.path() + "/guard.log";
    auto sipp = StartAnsweringSipp("device_answers.xml", 4, {"-trace_msg", "-message_file", trace});
    ASSERT_EQ(0, m_dev->SetAlarmGuard(true));
    ASSERT_EQ(0, sipp->Wait(30)) << sipp->Output();
    const std::vector<Received> got = ReceivedRequests(kep::test::readFile(trace));
    ASSERT_EQ(4u, got.size()) << kep::test::readFile(trace);
    const Received expected[] = {{"MESSAGE", "34020000001310000001", "<GuardCmd>SetGuard</GuardCmd>"},
                                 {"SUBSCRIBE", "34020000001310000001", "<CmdType>Alarm</CmdType>"},
                                 {"MESSAGE", "34020000001340000001", "<GuardCmd>SetGuard</GuardCmd>"},
                                 {"SUBSCRIBE", "34020000001340000001", "<StartAlarmPriority>1</StartAlarmPriority>"}};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(expected[i].method, got[i].method) << i;
        EXPECT_EQ(expected[i].deviceId, got[i].deviceId) << i;
        EXPECT_NE(std::string::npos, got[i].body.find(expected[i].body)) << i << got[i].body;
    }

    // The armed, logged-in device reports an alarm: answered OK, then reset
    // with the alarm's own SN, both sent to the device.
    m_dev->SetLoginStatus(true);
    m_dev->SetPort(m_sippPort);
    const std::string alarmTrace = m_home.path() + "/alarm.log";
    ASSERT_EQ(0, RunSipp("alarm_notice.xml", kPassword, 1,
                         {"-oocsf", std::string(GB_SIPP_DIR) + "/device_answers.xml", "-trace_msg", "-message_file",
                          alarmTrace}));
    const std::vector<Received> answers = ReceivedRequests(kep::test::readFile(alarmTrace));
    ASSERT_EQ(2u, answers.size()) << kep::test::readFile(alarmTrace);
    EXPECT_NE(std::string::npos, answers[0].body.find("<Result>OK</Result>")) << answers[0].body;
    EXPECT_NE(std::string::npos, answers[1].body.find("<AlarmCmd>ResetAlarm</AlarmCmd>")) << answers[1].body;
    EXPECT_NE(std::string::npos, answers[1].body.find("<SN>4711</SN>")) << answers[1].body;
    EXPECT_EQ("34020000001340000001", answers[1].deviceId);
}

TEST_F(SippDeviceTest, RebootAndPositionAndSensorSubscriptions) {
    const std::string trace = m_home.path() + "/control.log";
    auto sipp = StartAnsweringSipp("device_answers.xml", 3, {"-trace_msg", "-message_file", trace});
    EXPECT_EQ(0, m_dev->ReBoot(0));
    EXPECT_EQ(0, m_dev->SendGpsPositionSubscribe(0, "false", "DOMAIN7", 5, "", ""));
    EXPECT_EQ(0, m_dev->SendSensorInfoSubscribe("", "", 0, 0));
    ASSERT_EQ(0, sipp->Wait(30)) << sipp->Output();
    const std::vector<Received> got = ReceivedRequests(kep::test::readFile(trace));
    ASSERT_EQ(3u, got.size()) << kep::test::readFile(trace);
    const Received expected[] = {{"MESSAGE", kDevice, "<TeleBoot>Boot</TeleBoot>"},
                                 {"SUBSCRIBE", kDevice, "<CmdType>MobilePosition</CmdType>"},
                                 {"SUBSCRIBE", kDevice, "<CmdType>SensorInfo</CmdType>"}};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(expected[i].method, got[i].method) << i;
        EXPECT_EQ(expected[i].deviceId, got[i].deviceId) << i;
        EXPECT_NE(std::string::npos, got[i].body.find(expected[i].body)) << i << got[i].body;
    }
    EXPECT_NE(std::string::npos, got[1].body.find("<Interval>5</Interval>"));
    EXPECT_EQ("DOMAIN7", m_dev->GetGpsPositionSbuscribeDomainCode());
}

TEST_F(SippDeviceTest, RecordSearchJoinsSplitAnswers) {
    auto sipp = StartAnsweringSipp("record_answer.xml");
    CT28181RecordSearch search("MAINDEV001", "34020000001310000001", "127.0.0.1", m_sippPort);
    GET_PU_RECORD_INFO info;
    std::memset(&info, 0, sizeof(info));
    std::strcpy(info.chFromTime, "20261217000000");
    std::strcpy(info.chToTime, "20261217235959");
    std::strcpy(info.chRecordType, "010");
    std::list<_GET_PU_RECORD_DATA_LIST> records(1);  // the caller's list keeps what it held
    std::memset(&records.front(), 0, sizeof(records.front()));
    ASSERT_EQ(0, search.SearchRecords(info, records));
    EXPECT_EQ(4u, records.size());
    EXPECT_EQ(4, info.iRealNum);
    EXPECT_EQ(1, info.iAdaptFromIndex);
    EXPECT_EQ(4, info.iAdaptToIndex);
    const _GET_PU_RECORD_DATA_LIST& last = records.back();
    EXPECT_STREQ("010", last.chRecordType);
    EXPECT_EQ(1, last.iRecordMethod);
    EXPECT_EQ(14u, std::strlen(last.chStartTime));
    EXPECT_EQ(0, sipp->Wait(30)) << sipp->Output();
}

TEST_F(SippDeviceTest, RegisteredDeviceCatalogBecomesChannelObjects) {
    ASSERT_EQ(0, RunSipp("register_online.xml", kPassword));
    ASSERT_TRUE(kep::test::Eventually([&] { return m_dev->GetLoginStatus(); }, 5));
    // The log-in's own catalog query and subscription went to the port of the
    // SIPp that has ended; the answering device listens on another one.
    m_sippPort = FreeUdpPort();
    auto sipp = StartAnsweringSipp("catalog_answer.xml");
    ASSERT_EQ(0, m_dev->GetCatalogFromPu());
    ASSERT_EQ(0, sipp->Wait(30)) << sipp->Output();
    ASSERT_TRUE(kep::test::Eventually([&] { return m_dev->GetChannelList().size() == 3; }, 5));
    EXPECT_EQ(0, m_dev->Init()) << "logged in with a catalog";

    VUZ_DEVICE_ABILITY_INFO ability;
    ASSERT_EQ(0, m_dev->GetDeviceAbility(ability));
    ASSERT_EQ(3, ability.VideoInputChannelNum);
    for (uint16_t i = 0; i < 3; ++i) {
        const std::string platformCode = ability.VideoChannelInfo[i].aucCameraCode;
        EXPECT_EQ("MAINDE010" + std::to_string(i + 1), platformCode);
        EXPECT_EQ("3402000000131000000" + std::to_string(i + 1), ability.VideoChannelInfo[i].aucConnectCode);
        CAdapterDevBase* parent = m_dev;
        CAdapterLensBase* lens = nullptr;
        ASSERT_EQ(0, m_dev->CreateLens(platformCode.c_str(), static_cast<short>(i), parent, lens));
        ASSERT_NE(nullptr, dynamic_cast<CT28181Lens*>(lens));
        delete lens;
    }
    EXPECT_EQ(4, ability.VideoChannelInfo[1].VideoChannelState) << "the second camera is off";
}
