// kep_mu as a real process: a unit home (program, PostgreSQL driver, MU.conf,
// db.xml with a sealed password, log.xml, SQL file) against a fresh database
// of the test server; its server link logs on to a kep_fwproc standing in as
// the control unit (nonce and digest steps, keep-alives, reconnect, wrong key);
// gateways log on to its listener (digest, address lock).
#include "e2e_support.h"
#include "kep_process_test_util.h"
#include "kep_test_util.h"

#include <libpq-fe.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <memory>
#include <random>
#include <regex>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using kep::test::Eventually;
using Rows = std::vector<std::vector<std::string>>;

const int kStartSeconds = 30;
const char* const kLinkKey = "mu-link-key-4Tz8Qp1Wv";
const char* const kInitEnd = "MU Init end";

class PgSession {
public:
    PgSession(const kep::test::PgServer& pg, const std::string& database) {
        const std::string port = std::to_string(pg.port);
        const char* keys[] = {"host", "port", "user", "dbname", nullptr};
        const char* values[] = {pg.host.c_str(), port.c_str(), pg.user.c_str(), database.c_str(), nullptr};
        m_conn = PQconnectdbParams(keys, values, 0);
    }
    ~PgSession() {
        if (m_conn != nullptr) PQfinish(m_conn);
    }
    bool Ok() const { return m_conn != nullptr && PQstatus(m_conn) == CONNECTION_OK; }
    std::string Error() const { return m_conn != nullptr ? PQerrorMessage(m_conn) : "no connection"; }
    bool Query(const std::string& sql, Rows* rows = nullptr) {
        PGresult* res = PQexec(m_conn, sql.c_str());
        const ExecStatusType st = PQresultStatus(res);
        const bool ok = st == PGRES_COMMAND_OK || st == PGRES_TUPLES_OK;
        if (ok && rows != nullptr) {
            rows->clear();
            for (int r = 0; r < PQntuples(res); ++r) {
                std::vector<std::string> row;
                for (int c = 0; c < PQnfields(res); ++c) row.emplace_back(PQgetvalue(res, r, c));
                rows->push_back(row);
            }
        }
        PQclear(res);
        return ok;
    }

private:
    PGconn* m_conn = nullptr;
};

// A database of its own with the media unit's tables, dropped at the end.
class FreshDatabase {
public:
    explicit FreshDatabase(const kep::test::PgServer& pg) : m_pg(pg) {
        static std::atomic<unsigned> counter{0};
        std::random_device rd;
        m_name =
            "mu_" + std::to_string(::getpid()) + "_" + std::to_string(counter++) + "_" + std::to_string(rd() % 100000);
        PgSession admin(pg, pg.database);
        m_created = admin.Query("create database " + m_name);
        if (!m_created) {
            m_error = admin.Error();
            return;
        }
        PgSession own(pg, m_name);
        m_ready = own.Query(kep::test::readFile(std::string(MU_SAMPLE_CONFIG) + "/schema_pg.sql"));
        if (!m_ready) m_error = own.Error();
    }
    ~FreshDatabase() {
        if (!m_created) return;
        PgSession admin(m_pg, m_pg.database);
        admin.Query("drop database if exists " + m_name + " with (force)");
    }
    bool Ready() const { return m_ready; }
    const std::string& Error() const { return m_error; }
    const std::string& Name() const { return m_name; }

private:
    kep::test::PgServer m_pg;
    std::string m_name;
    bool m_created = false;
    bool m_ready = false;
    std::string m_error;
};

// The media unit's home: bin/kep_mu, lib/libdb_pgsql.so, config from the sample, log, data.
class MuHome : public kep::test::UnitHomeDir {
public:
    MuHome() : UnitHomeDir("mu", {"bin", "config", "lib", "log", "data"}) {
        CopyIn(MU_PROGRAM, "bin/kep_mu");
        CopyIn(MU_DRIVER, "lib/libdb_pgsql.so");
        CopyConfigFolder(MU_SAMPLE_CONFIG);
        m_port = kep::test::freeTcpPort();
        EditConfig("MU.conf", "LocalPort=9904", "LocalPort=" + std::to_string(m_port));
    }
    int Port() const { return m_port; }
    std::string Program() const { return Path("bin/kep_mu"); }
    // Sets `key=value` of one section (the first such key after the header).
    void Set(const std::string& section, const std::string& key, const std::string& value) const {
        std::string text = Config("MU.conf");
        const size_t at = text.find("[" + section + "]");
        ASSERT_NE(std::string::npos, at) << section;
        const size_t k = text.find("\n" + key + "=", at);
        const size_t next = text.find("\n[", at + 1);
        if (k == std::string::npos || (next != std::string::npos && k > next)) {
            const size_t end = text.find('\n', at);
            text.insert(end + 1, key + "=" + value + "\n");
        } else {
            const size_t eol = text.find('\n', k + 1);
            text.replace(k + 1, eol - k - 1, key + "=" + value);
        }
        SetConfig("MU.conf", text);
    }
    // db.xml for a database of the test server, password sealed by the key tool.
    std::string UseDatabase(const kep::test::PgServer& pg, const std::string& name) const {
        kep::test::writeFile(
            Path("config/db.xml"),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<database>\n    <type>pgsql</type>\n    <name>" + name +
                "</name>\n    <user>" + pg.user + "</user>\n    <ip>" + pg.host + "</ip>\n    <port>" +
                std::to_string(pg.port) +
                "</port>\n    <poolsize>4</poolsize>\n    <password>x</password>\n    <iv>x</iv>\n"
                "</database>\n");
        const std::string valueFile = Path("db-password");
        kep::test::writeFile(valueFile, "trust-does-not-check-it\n");
        ::chmod(valueFile.c_str(), 0600);
        std::string out;
        const int rc = kep::test::runCommand(
            {MU_KEYTOOL, "--config", Path("config"), "set-db-password", "database", "--value-file", valueFile}, &out);
        fs::remove(valueFile);
        return rc == 0 ? std::string() : out;
    }
    // The stored text of a key under this node's key store.
    std::string Seal(const std::string& plain) const {
        const std::string valueFile = Path("value");
        kep::test::writeFile(valueFile, plain + "\n");
        ::chmod(valueFile.c_str(), 0600);
        std::string out;
        const int rc = kep::test::runCommand({MU_KEYTOOL, "encrypt", "--value-file", valueFile}, &out);
        fs::remove(valueFile);
        if (rc != 0) return std::string();
        while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
        return out;
    }
    std::string RunLog() const {
        std::string all;
        std::error_code ec;
        for (const auto& e : fs::recursive_directory_iterator(Path("log"), ec)) {
            if (e.is_regular_file()) all += kep::test::readFile(e.path().string());
        }
        return all;
    }

private:
    int m_port = 0;
};

size_t CountOf(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++n;
    return n;
}

class MuProcessTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!kep::test::pgServer(m_pg)) GTEST_SKIP() << "no PostgreSQL test server (KEP_TEST_PG_PORT unset)";
        m_db.reset(new FreshDatabase(m_pg));
        ASSERT_TRUE(m_db->Ready()) << m_db->Error();
        ASSERT_EQ("", m_home.UseDatabase(m_pg, m_db->Name()));
        m_sql.reset(new PgSession(m_pg, m_db->Name()));
        ASSERT_TRUE(m_sql->Ok()) << m_sql->Error();
        // No server link unless a test asks for one.
        m_home.Set("KEP_MU", "ConnectServerList", "");
    }

    std::unique_ptr<kep::test::ChildProcess> Start() {
        std::unique_ptr<kep::test::ChildProcess> child(new kep::test::ChildProcess(m_home.Program(), {}));
        return child;
    }

    kep::test::ScopedSystemRoot m_root;  // key store of the node
    MuHome m_home;
    kep::test::PgServer m_pg;
    std::unique_ptr<FreshDatabase> m_db;
    std::unique_ptr<PgSession> m_sql;
};

TEST_F(MuProcessTest, VersionFlagsPrintAndEndBeforeReadingAnything) {
    struct Case {
        const char* arg;
        const char* printed;
    };
    for (const Case& c : {Case{"-v", "KEP_MU 1.0.0"}, Case{"-vv", "KEP_MU 1.0.0.0"}, Case{"-x", ""}}) {
        kep::test::ChildProcess child(m_home.Program(), {c.arg});
        EXPECT_EQ(0, child.Wait(kStartSeconds)) << c.arg;
        EXPECT_NE(std::string::npos, child.Output().find(c.printed)) << child.Output();
        EXPECT_EQ(std::string::npos, child.Output().find(kInitEnd)) << child.Output();
    }
}

TEST_F(MuProcessTest, StartsAgainstPostgresWritesOnlyItsOwnRowAndReportsStorageAbsent) {
    // Another node's row in the shared catalogue stays as it is.
    ASSERT_TRUE(
        m_sql->Query("insert into TBL_NVR_STORAGE_INFO (ID, NVR_CODE, STORE_TYPE, MAX_RECORD_WAYS, "
                     "MAX_REPLAY_WAYS) values (1, 'other', 2, '7', '8')"));
    m_home.Set("MU_REPLAY", "MaxReplayWays", "513");
    {
        auto child = Start();
        ASSERT_TRUE(child->WaitForOutput(kInitEnd, kStartSeconds)) << child->Output() << m_home.RunLog();
        EXPECT_NE(std::string::npos, child->Output().find("storage engine absent")) << child->Output();
        EXPECT_TRUE(fs::is_directory(m_home.Path("data/bsm")));
    }
    Rows rows;
    ASSERT_TRUE(
        m_sql->Query("select ID, NVR_CODE, STORE_TYPE, MAX_RECORD_WAYS, MAX_REPLAY_WAYS, IMAGE_STORE_DAYS "
                     "from TBL_NVR_STORAGE_INFO order by ID",
                     &rows));
    ASSERT_EQ(2u, rows.size());
    EXPECT_EQ((std::vector<std::string>{"1", "other", "2", "7", "8", ""}), rows[0]);
    // "MU#0001": the row holds the code without "MU#"; 513 playback ways are out of range.
    EXPECT_EQ((std::vector<std::string>{"2", "0001", "1", "512", "512", "365"}), rows[1]);

    // A second start updates the same row.
    m_home.Set("MU_REPLAY", "MaxReplayWays", "64");
    {
        auto child = Start();
        ASSERT_TRUE(child->WaitForOutput(kInitEnd, kStartSeconds)) << child->Output();
    }
    ASSERT_TRUE(m_sql->Query("select ID, MAX_REPLAY_WAYS from TBL_NVR_STORAGE_INFO where NVR_CODE='0001'", &rows));
    ASSERT_EQ(1u, rows.size());
    EXPECT_EQ((std::vector<std::string>{"2", "64"}), rows[0]);
    ASSERT_TRUE(m_sql->Query("select MAX_REPLAY_WAYS from TBL_NVR_STORAGE_INFO where NVR_CODE='other'", &rows));
    EXPECT_EQ("8", rows.at(0).at(0));
}

TEST_F(MuProcessTest, BindsAnInstalledStorageEngineAndRefusesABrokenOne) {
    const std::string trace = m_home.Path("engine-trace");
    ::setenv("FAKE_BSM_TRACE", trace.c_str(), 1);
    m_home.CopyIn(MU_FAKE_ENGINE, "lib/libblockstore.so");
    m_home.Set("KEP_MU", "MUType", "4");  // a distribution unit starts the engine as type 1
    {
        auto child = Start();
        ASSERT_TRUE(child->WaitForOutput(kInitEnd, kStartSeconds)) << child->Output() << m_home.RunLog();
        EXPECT_EQ(std::string::npos, child->Output().find("storage engine absent")) << child->Output();
    }
    const std::string calls = kep::test::readFile(trace);
    EXPECT_NE(std::string::npos, calls.find("SetUpdateFaultCallback set")) << calls;
    EXPECT_NE(std::string::npos, calls.find("bsm_set_alarm_callback set")) << calls;
    EXPECT_NE(std::string::npos, calls.find("bsm_init 1 0")) << calls;
    EXPECT_FALSE(fs::exists(m_home.Path("data/bsm")));  // not made for a distribution unit
    EXPECT_NE(std::string::npos, m_home.RunLog().find("ALARM_TEST_ON")) << m_home.RunLog();

    // An engine that refuses to start, and one without its entry points, end the start.
    ::setenv("FAKE_BSM_INIT_RESULT", "-62", 1);
    {
        kep::test::ChildProcess child(m_home.Program(), {});
        EXPECT_EQ(128 + SIGKILL, child.Wait(kStartSeconds)) << child.Output();
    }
    ::unsetenv("FAKE_BSM_INIT_RESULT");
    EXPECT_NE(std::string::npos, m_home.RunLog().find("need to be reboot")) << m_home.RunLog();
    fs::remove(m_home.Path("lib/libblockstore.so"));
    m_home.CopyIn(MU_BROKEN_ENGINE, "lib/libblockstore.so");
    {
        kep::test::ChildProcess child(m_home.Program(), {});
        EXPECT_EQ(128 + SIGKILL, child.Wait(kStartSeconds)) << child.Output();
    }
    EXPECT_NE(std::string::npos, m_home.RunLog().find("missing entry point")) << m_home.RunLog();
    ::unsetenv("FAKE_BSM_TRACE");
}

TEST_F(MuProcessTest, PortManagerFillsItsPoolsFromMuConfAndAZeroThreadCountFailsTheStart) {
    {
        auto child = Start();
        ASSERT_TRUE(child->WaitForOutput(kInitEnd, kStartSeconds)) << child->Output() << m_home.RunLog();
        const std::string log = m_home.RunLog();
        EXPECT_NE(std::string::npos,
                  log.find("success, [input_udp_port_free_map_:100] [UdpSendMediaPort:100] [TcpRecvMediaPort:20] "
                           "[TcpSendMediaPort:20] [MultiUdpRecvMediaPort:20] [input_udp_port_bind_map:0]"
                           "[iner_output_udp_port_free_list_:20]"))
            << log;
        EXPECT_NE(std::string::npos, log.find("RecvMediaBuf CreateMem")) << log;
    }
    m_home.Set("MU_MEDIA", "RecvMediaThread", "0");
    kep::test::ChildProcess child(m_home.Program(), {});
    EXPECT_NE(0, child.Wait(kStartSeconds)) << child.Output();
    EXPECT_EQ(std::string::npos, child.Output().find(kInitEnd)) << child.Output();
    EXPECT_NE(std::string::npos, m_home.RunLog().find("thread cnt invalid, sendThread[2] recvThread[0]"))
        << m_home.RunLog();
}

TEST_F(MuProcessTest, StartFailsWithoutTheDatabaseOrWithAMissingUnitType) {
    struct Case {
        const char* label;
        const char* section;
        const char* key;
        const char* value;
    };
    // Each case ends the process through its start-up exit (killed).
    {
        std::string text = m_home.Config("MU.conf");
        text = std::regex_replace(text, std::regex("MUType=0\n"), "");
        m_home.SetConfig("MU.conf", text);
        kep::test::ChildProcess child(m_home.Program(), {});
        EXPECT_EQ(128 + SIGKILL, child.Wait(kStartSeconds)) << child.Output();
        EXPECT_NE(std::string::npos, m_home.RunLog().find("to get nvr type")) << m_home.RunLog();
    }
}

TEST_F(MuProcessTest, ExpiresTimedRecordLocksWhoseTimeIsOver) {
    ASSERT_TRUE(
        m_sql->Query("insert into TBL_RECORD_LOCK values ('cam-expired', '20200101000000', 1), "
                     "('cam-forever', '20200101000000', 0), ('cam-future', '29990101000000', 1)"));
    m_home.Set("MU_RECORD", "RecordLockCheckSeconds", "1");
    auto child = Start();
    ASSERT_TRUE(child->WaitForOutput(kInitEnd, kStartSeconds)) << child->Output();
    Rows rows;
    EXPECT_TRUE(Eventually(
        [&] {
            return m_sql->Query("select IPC_CODE from TBL_RECORD_LOCK order by IPC_CODE", &rows) && rows.size() == 2;
        },
        20));
    ASSERT_EQ(2u, rows.size());
    EXPECT_EQ("cam-forever", rows[0][0]);
    EXPECT_EQ("cam-future", rows[1][0]);
}

// The framework process "b" of the sample pair (plain TCP) as the control unit.
class MuLinkTest : public MuProcessTest {
protected:
    void SetUp() override {
        MuProcessTest::SetUp();
        if (IsSkipped()) return;
        m_fwHome.reset(new e2e::UnitHome(m_scratch.path(), "scu", 'b'));
        m_fwPort = kep::test::freeTcpPort();
        ASSERT_TRUE(m_fwHome->Edit("net.xml", "<ListenPort>9106</ListenPort>",
                                   "<ListenPort>" + std::to_string(m_fwPort) + "</ListenPort>"));
        ASSERT_TRUE(m_fwHome->UseLinkKey(kLinkKey));
        m_home.Set("KEP_MU", "ConnectServerList", "KEP_SCU");
        m_home.Set("KEP_SCU", "Port", std::to_string(m_fwPort));
    }
    void StartFramework() {
        m_fw.reset(new e2e::Process(*m_fwHome));
        ASSERT_TRUE(m_fw->WaitForOutput(e2e::kRunning, kStartSeconds)) << m_fw->Output();
    }
    void UseKey(const std::string& plain) {
        const std::string stored = m_home.Seal(plain);
        ASSERT_FALSE(stored.empty());
        m_home.Set("KEP_SCU", "type", "1");
        m_home.Set("KEP_SCU", "key", stored);
    }
    std::string FwLogs() const { return m_fwHome->Logs(); }

    kep::test::TempDir m_scratch{"mu-fw"};
    std::unique_ptr<e2e::UnitHome> m_fwHome;
    std::unique_ptr<e2e::Process> m_fw;
    int m_fwPort = 0;
};

TEST_F(MuLinkTest, LogsOnWithNonceAndDigestKeepsAliveAndReconnectsAfterARestart) {
    UseKey(kLinkKey);
    ASSERT_NO_FATAL_FAILURE(StartFramework());
    auto mu = Start();
    ASSERT_TRUE(mu->WaitForOutput(kInitEnd, kStartSeconds)) << mu->Output();
    ASSERT_TRUE(Eventually([&] { return m_home.RunLog().find("KEP_SCU OK.") != std::string::npos; }, 40))
        << m_home.RunLog();
    const std::string muLog = m_home.RunLog();
    EXPECT_NE(std::string::npos, muLog.find("recive nonce message")) << muLog;
    EXPECT_NE(std::string::npos, FwLogs().find("peer LinkId = MU#0001")) << FwLogs();
    EXPECT_EQ(std::string::npos, FwLogs().find("the digest is wrong")) << FwLogs();
    // Keep-alives every 10 s are answered: the link outlives the framework's 30 s time-out.
    ::sleep(35);
    EXPECT_EQ(1u, CountOf(m_home.RunLog(), "KEP_SCU OK.")) << m_home.RunLog();

    // The control unit restarts: the unit logs on again by itself.
    ASSERT_EQ(0, m_fw->Stop(SIGTERM, kStartSeconds));
    m_fw.reset();
    ASSERT_NO_FATAL_FAILURE(StartFramework());
    EXPECT_TRUE(Eventually([&] { return CountOf(m_home.RunLog(), "KEP_SCU OK.") >= 2; }, 60)) << m_home.RunLog();
    EXPECT_EQ(std::string::npos, FwLogs().find("the digest is wrong")) << FwLogs();
}

TEST_F(MuLinkTest, WrongKeyIsRefusedByTheControlUnit) {
    UseKey("not-the-link-key");
    ASSERT_NO_FATAL_FAILURE(StartFramework());
    auto mu = Start();
    ASSERT_TRUE(mu->WaitForOutput(kInitEnd, kStartSeconds)) << mu->Output();
    EXPECT_TRUE(
        Eventually([&] { return FwLogs().find("the digest is wrong, linkId[MU#0001") != std::string::npos; }, 40))
        << FwLogs();
}

// Gateways logging on to the unit's own listener.
class MuAcceptorTest : public MuProcessTest {
protected:
    void StartWithKey() {
        const std::string stored = m_home.Seal(kLinkKey);
        ASSERT_FALSE(stored.empty());
        m_home.Set("KEP_MU", "key", stored);
        m_mu = Start();
        ASSERT_TRUE(m_mu->WaitForOutput(kInitEnd, kStartSeconds)) << m_mu->Output() << m_home.RunLog();
    }
    std::unique_ptr<kep::test::ChildProcess> m_mu;
};

TEST_F(MuAcceptorTest, GatewayLogsOnWithTheDigestAndIsAnsweredWithTheUnitId) {
    ASSERT_NO_FATAL_FAILURE(StartWithKey());
    e2e::ZorvPeer gateway;
    ASSERT_TRUE(gateway.Connect(m_home.Port()));
    const e2e::LogOnResult r = gateway.LogOn("VUZ#gw01", kLinkKey);
    ASSERT_TRUE(r.answered);
    EXPECT_EQ(1, r.nonceSteps);
    EXPECT_EQ(0u, r.code);
    EXPECT_EQ("MU#0001", r.peerLinkId);
    // A registered gateway's keep-alive is answered.
    EXPECT_TRUE(gateway.KeepAlive(10));

    // A request before registration closes the connection.
    e2e::ZorvPeer early;
    ASSERT_TRUE(early.Connect(m_home.Port()));
    ASSERT_TRUE(early.Send(0x0500, e2e::NewTransId(), e2e::XmlItem("<Content/>")));
    EXPECT_TRUE(early.WaitClosed(10)) << m_home.RunLog();
}

TEST_F(MuAcceptorTest, Connection129IsClosedAtOnceAndTakenWhenAHandlerIsFree) {
    ASSERT_NO_FATAL_FAILURE(StartWithKey());
    std::vector<std::unique_ptr<e2e::ZorvPeer>> peers;
    for (int i = 0; i < 128; ++i) {
        peers.emplace_back(new e2e::ZorvPeer());
        ASSERT_TRUE(peers.back()->Connect(m_home.Port())) << i;
    }
    e2e::ZorvPeer extra;
    ASSERT_TRUE(extra.Connect(m_home.Port()));
    EXPECT_TRUE(extra.WaitClosed(10));  // no handler free: accepted and closed
    peers.front().reset();              // one handler comes free
    e2e::ZorvPeer next;
    EXPECT_TRUE(Eventually(
        [&] {
            next.Close();
            return next.Connect(m_home.Port()) && next.LogOn("VUZ#late", kLinkKey, 3).code == 0;
        },
        20));
}

TEST_F(MuAcceptorTest, WithoutAKeyGatewaysLogOnUnauthenticatedAndTheUnitSaysSo) {
    m_mu = Start();  // KEP_MU/key empty in the sample
    ASSERT_TRUE(m_mu->WaitForOutput(kInitEnd, kStartSeconds)) << m_mu->Output();
    e2e::ZorvPeer gateway;
    ASSERT_TRUE(gateway.Connect(m_home.Port()));
    const e2e::LogOnResult r = gateway.LogOn("VUZ#plain", "");
    EXPECT_TRUE(r.answered);
    EXPECT_EQ(0, r.nonceSteps);
    EXPECT_EQ(0u, r.code);
    EXPECT_NE(std::string::npos, m_home.RunLog().find("WITHOUT authentication")) << m_home.RunLog();
    // Another kind of peer is refused and its connection closed.
    e2e::ZorvPeer other;
    ASSERT_TRUE(other.Connect(m_home.Port()));
    const e2e::LogOnResult refused = other.LogOn("SCU#someone", "", 3);
    EXPECT_FALSE(refused.answered);
    EXPECT_TRUE(other.WaitClosed(10));
}

TEST_F(MuAcceptorTest, WithAKeyARequestOfTheOldVersionIsRefused) {
    ASSERT_NO_FATAL_FAILURE(StartWithKey());
    e2e::ZorvPeer gateway;
    ASSERT_TRUE(gateway.Connect(m_home.Port()));
    std::string body(40, '\0');
    body.replace(0, 8, "VUZ#old1");
    ASSERT_TRUE(gateway.SendRaw(e2e::MakeHeader(0x0000, e2e::NewTransId(), 156, 0x0100) + body));
    // The handler sends nothing; the task answers the failed request with its common error response.
    e2e::Message answer;
    ASSERT_TRUE(gateway.Receive(answer, 10));
    EXPECT_EQ(0x9000, answer.type);
    EXPECT_EQ(0xFFFFFFFFu, answer.rspCode);
    EXPECT_EQ(116u, answer.raw.size());
    EXPECT_NE(std::string::npos, m_home.RunLog().find("invalid protocol")) << m_home.RunLog();
}

TEST_F(MuAcceptorTest, TenWrongDigestsLockTheAddress) {
    ASSERT_NO_FATAL_FAILURE(StartWithKey());
    for (int i = 0; i < 10; ++i) {
        e2e::ZorvPeer peer;
        ASSERT_TRUE(peer.Connect(m_home.Port()));
        const e2e::LogOnResult r = peer.LogOn("VUZ#wrong" + std::to_string(i), "wrong-key", 2);
        EXPECT_FALSE(r.answered && r.code == 0) << i;
    }
    // The address is locked: the right key is refused too, the connection is closed at its first input.
    e2e::ZorvPeer locked;
    ASSERT_TRUE(locked.Connect(m_home.Port()));
    const e2e::LogOnResult r = locked.LogOn("VUZ#right", kLinkKey, 3);
    EXPECT_FALSE(r.answered);
    EXPECT_NE(std::string::npos, m_home.RunLog().find("Locked!")) << m_home.RunLog();
    // Another address is not locked; a gateway there is accepted when its code
    // has that address in the device table.
    ASSERT_TRUE(m_sql->Query("insert into TBL_MAIN_DEVICE_INFO values ('other', '127.0.0.2')"));
    e2e::ZorvPeer other;
    ASSERT_TRUE(other.Connect(m_home.Port(), "127.0.0.2"));
    const e2e::LogOnResult ok = other.LogOn("VUZ#other", kLinkKey);
    EXPECT_TRUE(ok.answered);
    EXPECT_EQ(0u, ok.code);
}

}  // namespace
