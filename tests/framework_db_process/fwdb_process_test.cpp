// kep_fwproc as a real process with a database: a unit home whose db.xml names
// a fresh database on the test server (password sealed by kep_keytool under
// the home's key store). Start-up with its pool, the operation and security
// log tables, connections killed on the server, start-up failures, clean stop.
#include "kep_process_test_util.h"
#include "kep_test_util.h"
#include "zorv_register_msg.h"
#include "zorv_xml_msg.h"

#include <ace/Message_Block.h>
#include <arpa/inet.h>
#include <fcntl.h>
#include <libpq-fe.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <ostream>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

const int kStartSeconds = 30;
const unsigned kAuditReq = 0x6F21;

using kep::test::Eventually;

size_t CountOf(const std::string& text, const std::string& what) {
    size_t count = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++count;
    return count;
}

using Rows = std::vector<std::vector<std::string>>;

// One libpq connection of the test itself to a database of the test server.
class PgSession {
public:
    PgSession(const kep::test::PgServer& pg, const std::string& database) {
        const std::string port = std::to_string(pg.port);
        const char* keys[] = {"host", "port", "user", "dbname", "application_name", nullptr};
        const char* values[] = {pg.host.c_str(), port.c_str(), pg.user.c_str(), database.c_str(), "fwdb_test", nullptr};
        m_conn = PQconnectdbParams(keys, values, 0);
    }
    ~PgSession() {
        if (m_conn != nullptr) PQfinish(m_conn);
    }
    PgSession(const PgSession&) = delete;
    PgSession& operator=(const PgSession&) = delete;

    bool Ok() const { return m_conn != nullptr && PQstatus(m_conn) == CONNECTION_OK; }
    std::string Error() const { return m_conn != nullptr ? PQerrorMessage(m_conn) : "no connection"; }

    // Runs one statement with text parameters; false (rows untouched) on failure.
    bool Query(const std::string& sql, const std::vector<std::string>& params, Rows* rows = nullptr) {
        if (!Ok()) return false;
        std::vector<const char*> values;
        for (const std::string& p : params) values.push_back(p.c_str());
        PGresult* res = PQexecParams(m_conn, sql.c_str(), static_cast<int>(values.size()), nullptr,
                                     values.empty() ? nullptr : values.data(), nullptr, nullptr, 0);
        const ExecStatusType status = PQresultStatus(res);
        const bool ok = status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK;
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
    bool Exec(const std::string& sql) { return Query(sql, {}); }

private:
    PGconn* m_conn = nullptr;
};

// A database of its own on the test server with the two log tables, dropped at the end.
class FreshDatabase {
public:
    explicit FreshDatabase(const kep::test::PgServer& pg) : m_pg(pg) {
        static std::atomic<unsigned> counter{0};
        std::random_device rd;
        char tag[16];
        std::snprintf(tag, sizeof(tag), "%06x", rd() & 0xFFFFFFu);
        m_name = "fwdb_" + std::to_string(::getpid()) + "_" + std::to_string(counter++) + "_" + tag;
        PgSession admin(pg, pg.database);
        m_created = admin.Exec("create database " + m_name);
        if (!m_created) {
            m_error = admin.Error();
            return;
        }
        PgSession own(pg, m_name);
        const std::string columns =
            "(id serial primary key, account varchar(33), client_ip varchar(16), grade int, "
            "service_code varchar(25), module_type varchar(25), node_code varchar(33), operation_code varchar(7), %s"
            "occur_time varchar(18), utc_offset int, err_code varchar(10), result varchar(3), "
            "additional_info varchar(1025))";
        std::string oper = columns;
        oper.replace(oper.find("%s"), 2, "operated_object_code varchar(1025), ");
        std::string sec = columns;
        sec.replace(sec.find("%s"), 2, "");
        m_ready =
            own.Exec("create table tbl_operation_log " + oper) && own.Exec("create table tbl_security_log " + sec);
        if (!m_ready) m_error = own.Error();
    }
    ~FreshDatabase() {
        if (!m_created) return;
        PgSession admin(m_pg, m_pg.database);
        admin.Exec("drop database if exists " + m_name + " with (force)");
    }
    FreshDatabase(const FreshDatabase&) = delete;
    FreshDatabase& operator=(const FreshDatabase&) = delete;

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

// A unit home: bin/kep_fwproc, lib/libdb_pgsql.so, lib/services (the sample
// plug-in and the audit plug-in), config from the sample plus db.xml, log.
class UnitHome : public kep::test::UnitHomeDir {
public:
    UnitHome() : UnitHomeDir("fwdb", {"bin", "config", "lib/services", "log"}) {
        CopyIn(FWDB_PROGRAM, "bin/kep_fwproc");
        CopyIn(FWDB_DRIVER, "lib/libdb_pgsql.so");
        CopyIn(FWDB_TEST_SERVICE, "lib/services/libfw_test_service.so");
        CopyIn(FWDB_AUDIT_SERVICE, "lib/services/libfwdb_audit_service.so");
        for (const char* name : {"service.xml", "log.xml", "fluxControl.xml", "net.xml"}) {
            CopyIn(std::string(FWDB_SAMPLE_CONFIG) + "/" + name, std::string("config/") + name);
        }
        m_port = kep::test::freeTcpPort();
        EditConfig("net.xml", "<ListenPort>9105</ListenPort>",
                   "<ListenPort>" + std::to_string(m_port) + "</ListenPort>");
        // The audit plug-in runs beside the sample's echo service.
        EditConfig("service.xml", "<RunService>Echo</RunService>",
                   "<RunService>Echo</RunService>\n                <RunService>Audit</RunService>");
        EditConfig("service.xml", "</Services>",
                   "    <Service>\n"
                   "            <ServiceName>Audit</ServiceName>\n"
                   "            <DllName>fwdb_audit_service</DllName>\n"
                   "            <CommandList>\n"
                   "                <Command id=\"6F21\">FWDB_AUDIT_REQ</Command>\n"
                   "            </CommandList>\n"
                   "        </Service>\n"
                   "    </Services>");
    }

    int Port() const { return m_port; }
    std::string Program() const { return Path("bin/kep_fwproc"); }
    // Both database copies of the logs on.
    void LogToDatabase() const {
        EditConfig("log.xml", "<OperationLogSwitch>False</OperationLogSwitch>",
                   "<OperationLogSwitch>True</OperationLogSwitch>");
        EditConfig("log.xml", "<SecurityLogSwitch>False</SecurityLogSwitch>",
                   "<SecurityLogSwitch>True</SecurityLogSwitch>");
    }

    // db.xml with its children (password and iv are set by the key tool),
    // then the password sealed through kep_keytool. Empty text when it worked.
    std::string WriteDbXml(const std::string& children) const {
        kep::test::writeFile(Path("config/db.xml"), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<database>\n" +
                                                        children +
                                                        "    <password>x</password>\n    <iv>x</iv>\n"
                                                        "</database>\n");
        const std::string valueFile = Path("db-password");
        kep::test::writeFile(valueFile, "trust-does-not-check-it\n");
        ::chmod(valueFile.c_str(), 0600);
        std::string output;
        const int rc = kep::test::runCommand(
            {FWDB_KEYTOOL, "--config", Path("config"), "set-db-password", "database", "--value-file", valueFile},
            &output);
        fs::remove(valueFile);
        return rc == 0 ? std::string() : "kep_keytool ended with " + std::to_string(rc) + ": " + output;
    }

    std::string RunLog() const {
        const std::string file = Path("log/BP_Run.log");
        return fs::exists(file) ? kep::test::readFile(file) : std::string();
    }

private:
    int m_port = 0;
};

std::string DbChildren(const std::string& type, const std::string& name, const std::string& user, const std::string& ip,
                       int port, const std::string& extra) {
    return "    <type>" + type + "</type>\n    <name>" + name + "</name>\n    <user>" + user + "</user>\n    <ip>" +
           ip + "</ip>\n    <port>" + std::to_string(port) + "</port>\n" + extra;
}

using Child = kep::test::ChildProcess;

// A plain TCP peer of the sample's zorv server element.
class ZorvPeer {
public:
    ~ZorvPeer() {
        if (m_fd >= 0) ::close(m_fd);
    }
    bool Connect(int port, int seconds) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (std::chrono::steady_clock::now() < deadline) {
            m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
            sockaddr_in addr;
            std::memset(&addr, 0, sizeof(addr));
            addr.sin_family = AF_INET;
            addr.sin_port = htons(static_cast<uint16_t>(port));
            addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            if (::connect(m_fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) == 0) return true;
            ::close(m_fd);
            m_fd = -1;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }
    // Connects and registers; the answer's response code, or -1.
    long Register(int port) {
        if (!Connect(port, kStartSeconds)) return -1;
        BP::CZorvRegisterMsg reg(0x0000, 1, TransId().c_str(), 0, 0);
        reg.GetHeader().usiProtocolVersion = ZORV_PROTOCOL_VERSION_NONCE;
        reg.GetHeader().szReserve[ZORV_RESERVE_LINK_VERSION_BYTE] = 1;
        reg.SetDeviceCode("SCU#fwdb-test");
        if (!Send(reg)) return -1;
        ZorvMsgHeader header;
        if (!Receive(header) || header.usiMsgType != 0x9000) return -1;
        return static_cast<long>(header.uiRspCode);
    }
    // One audit request for `account`; the answer's response code, or -1.
    long Audit(const std::string& account) {
        const std::string xml = "<Content><Account>" + account + "</Account></Content>";
        BP::CZorvXMLMsg request(static_cast<uint16_t>(kAuditReq), ++m_seq, TransId().c_str(), 0, 0);
        request.SetXML(xml.c_str(), static_cast<uint32_t>(xml.size()));
        if (!Send(request)) return -1;
        ZorvMsgHeader header;
        if (!Receive(header) || header.usiMsgType != kAuditReq + 0x9000) return -1;
        return static_cast<long>(header.uiRspCode);
    }

private:
    std::string TransId() {
        char text[40];
        std::snprintf(text, sizeof(text), "SCU000000000202612170000%08u", ++m_trans);
        return text;
    }
    bool Send(BP::CZorvMsgBase& message) {
        ACE_Message_Block block(message.GetMsgLength());
        if (message.encode(&block) != 0) return false;
        return ::send(m_fd, block.rd_ptr(), block.length(), MSG_NOSIGNAL) == static_cast<ssize_t>(block.length());
    }
    bool Receive(ZorvMsgHeader& header) {
        std::string message;
        if (!ReadExactly(ZORV_HEADER_LENGTH, message)) return false;
        BP::CZorvMsgBase::HeaderFromNet(message.data(), header);
        return header.uiPacketLength >= ZORV_HEADER_LENGTH &&
               ReadExactly(header.uiPacketLength - ZORV_HEADER_LENGTH, message);
    }
    bool ReadExactly(size_t count, std::string& into) {
        return kep::test::readExactly(m_fd, count, into, kStartSeconds);
    }

    int m_fd = -1;
    unsigned m_seq = 1;
    unsigned m_trans = 0;
};

class FrameworkDbProcessTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!kep::test::pgServer(m_pg)) KEP_TEST_SKIP("no PostgreSQL test server (KEP_TEST_PG_PORT unset)");
        m_db.reset(new FreshDatabase(m_pg));
        ASSERT_TRUE(m_db->Ready()) << m_db->Error();
        m_admin.reset(new PgSession(m_pg, m_pg.database));
        ASSERT_TRUE(m_admin->Ok()) << m_admin->Error();
    }
    void TearDown() override {
        m_admin.reset();
        m_db.reset();
    }

    // db.xml for the test's database with extra children.
    void UseDatabase(const std::string& extra) {
        const std::string error =
            m_home.WriteDbXml(DbChildren("pgsql", m_db->Name(), m_pg.user, m_pg.host, m_pg.port, extra));
        ASSERT_EQ("", error);
    }

    // Backend pids of the framework's connections to the test's database.
    std::set<std::string> Backends() {
        Rows rows;
        std::set<std::string> pids;
        if (m_admin->Query("select pid from pg_stat_activity where datname = $1 and application_name = 'kep_db_pgsql'",
                           {m_db->Name()}, &rows)) {
            for (const auto& row : rows) pids.insert(row[0]);
        }
        return pids;
    }
    // Ends every server process of the framework's connections; the pids it ended.
    std::set<std::string> KillBackends() {
        std::set<std::string> killed;
        for (const std::string& pid : Backends()) {
            Rows rows;
            if (m_admin->Query("select pg_terminate_backend($1::int)", {pid}, &rows) && rows.size() == 1 &&
                rows[0][0] == "t") {
                killed.insert(pid);
            }
        }
        return killed;
    }

    Rows Table(const std::string& sql) {
        PgSession own(m_pg, m_db->Name());
        Rows rows;
        own.Query(sql, {}, &rows);
        return rows;
    }
    size_t RowCount(const char* table) { return Table(std::string("select id from ") + table).size(); }

    // Log lines written after `offset` bytes of the run log.
    std::string RunLogSince(size_t offset) {
        const std::string text = m_home.RunLog();
        return offset < text.size() ? text.substr(offset) : std::string();
    }

    // Stops with SIGTERM: exit 0 after the ordered shut-down, and the pool
    // released with `pooled` connections.
    void StopCleanly(Child& child, int pooled) {
        ASSERT_EQ(0, ::kill(child.Pid(), SIGTERM));
        EXPECT_EQ(0, child.Wait(kStartSeconds)) << child.Output();
        EXPECT_NE(std::string::npos, child.Output().find("Service Close....")) << child.Output();
        // Written at exit; after the log files are closed it goes to standard error.
        const std::string released = "dbType=0, freed " + std::to_string(pooled) + " conn";
        EXPECT_TRUE(child.Output().find(released) != std::string::npos ||
                    m_home.RunLog().find(released) != std::string::npos)
            << child.Output();
        EXPECT_TRUE(Eventually([&] { return Backends().empty(); }, 10));
    }

    kep::test::ScopedSystemRoot m_root;  // the key store of the home
    UnitHome m_home;
    kep::test::PgServer m_pg;
    std::unique_ptr<FreshDatabase> m_db;
    std::unique_ptr<PgSession> m_admin;
};

TEST_F(FrameworkDbProcessTest, StartsWithItsPoolWritesOperationAndSecurityRowsAndStopsCleanly) {
    m_home.LogToDatabase();
    UseDatabase("    <poolsize>3</poolsize>\n");
    Child child(m_home.Program());
    ASSERT_TRUE(child.WaitForOutput("Service Runing....", kStartSeconds)) << child.Output();

    // Three pooled connections of pool version 1 plus the log thread's own one.
    const std::string created = "version[1], srv[" + m_db->Name() + "], ip[" + m_pg.host + "]";
    EXPECT_EQ(3u, CountOf(m_home.RunLog(), created)) << m_home.RunLog();
    EXPECT_NE(std::string::npos, m_home.RunLog().find("the refresh time of DB conn is 10."));
    EXPECT_NE(std::string::npos, m_home.RunLog().find("size[3] dbType[0] version[1]"));
    ASSERT_TRUE(Eventually([&] { return Backends().size() == 4; }, kStartSeconds)) << Backends().size();
    EXPECT_TRUE(
        Eventually([&] { return m_home.RunLog().find("Open Thread DB Connection success") != std::string::npos; }, 10));

    ZorvPeer peer;
    ASSERT_EQ(0, peer.Register(m_home.Port())) << child.Output();
    ASSERT_EQ(0, peer.Audit("alice"));
    ASSERT_TRUE(Eventually([&] { return RowCount("tbl_operation_log") == 1 && RowCount("tbl_security_log") == 1; },
                           kStartSeconds))
        << m_home.RunLog();

    // A successful operation: result "0" and no error code.
    const Rows oper = Table(
        "select account, client_ip, grade, module_type, operation_code, operated_object_code, result, err_code, "
        "additional_info from tbl_operation_log");
    ASSERT_EQ(1u, oper.size());
    EXPECT_EQ((std::vector<std::string>{"alice", "127.0.0.1", "6", "BP", "0101", "camera-alice", "0", ""}),
              std::vector<std::string>(oper[0].begin(), oper[0].begin() + 8));
    EXPECT_NE(std::string::npos, oper[0][8].find("operation of alice")) << oper[0][8];
    // A failed log-on: result "1" with the error code of the line.
    const Rows sec =
        Table("select account, grade, operation_code, result, err_code, additional_info from tbl_security_log");
    ASSERT_EQ(1u, sec.size());
    EXPECT_EQ((std::vector<std::string>{"alice", "4", "0202", "1", "5"}),
              std::vector<std::string>(sec[0].begin(), sec[0].begin() + 5));
    EXPECT_NE(std::string::npos, sec[0][5].find("log-on of alice")) << sec[0][5];

    StopCleanly(child, 3);
}

TEST_F(FrameworkDbProcessTest, KilledConnectionRaisesTheDatabaseAlarmAndIsReplaced) {
    m_home.LogToDatabase();
    UseDatabase("    <poolsize>2</poolsize>\n");
    Child child(m_home.Program());
    ASSERT_TRUE(child.WaitForOutput("Service Runing....", kStartSeconds)) << child.Output();
    ZorvPeer peer;
    ASSERT_EQ(0, peer.Register(m_home.Port())) << child.Output();
    ASSERT_EQ(0, peer.Audit("before"));
    ASSERT_TRUE(Eventually([&] { return RowCount("tbl_operation_log") == 1 && RowCount("tbl_security_log") == 1; },
                           kStartSeconds))
        << m_home.RunLog();
    ASSERT_EQ(3u, Backends().size());

    // Every connection of the process ends on the server side.
    const size_t offset = m_home.RunLog().size();
    const std::set<std::string> killed = KillBackends();
    ASSERT_EQ(3u, killed.size());
    ASSERT_TRUE(Eventually([&] { return Backends().empty(); }, 10));

    // The next insert fails on the dead link: the statement alarm (601)
    // reaches the main control, the log thread's connection is renewed and
    // statements work again (603). The record is written on the new link.
    ASSERT_EQ(0, peer.Audit("after"));
    ASSERT_TRUE(Eventually([&] { return RowCount("tbl_operation_log") == 2 && RowCount("tbl_security_log") == 2; },
                           kStartSeconds))
        << RunLogSince(offset);
    const std::string log = RunLogSince(offset);
    EXPECT_NE(std::string::npos, log.find("iErrCode=601")) << log;
    // Both the alarm and its clearance reach the main control.
    EXPECT_TRUE(Eventually([&] { return CountOf(RunLogSince(offset), "push db warn") >= 2; }, 10))
        << RunLogSince(offset);
    EXPECT_NE(std::string::npos, log.find("get new connection successfully")) << log;
    EXPECT_TRUE(Eventually([&] { return RunLogSince(offset).find("iErrCode=603") != std::string::npos; }, 10))
        << RunLogSince(offset);
    EXPECT_LT(log.find("iErrCode=601"), log.find("push db warn")) << log;
    EXPECT_EQ((Rows{{"before"}, {"after"}}), Table("select account from tbl_operation_log order by id"));
    EXPECT_EQ((Rows{{"before"}, {"after"}}), Table("select account from tbl_security_log order by id"));

    // The replacement is a new server process.
    const std::set<std::string> now = Backends();
    ASSERT_EQ(1u, now.size());
    EXPECT_EQ(0u, killed.count(*now.begin()));

    // The two dead pooled connections are still in the pool: at exit all
    // of them are released.
    StopCleanly(child, 2);
}

// The monitor renews dead pooled connections on its first pass more than 30 s
// after start-up: this test runs that long.
TEST_F(FrameworkDbProcessTest, MonitorReplacesPooledConnectionsKilledOnTheServer) {
    UseDatabase("    <poolsize>2</poolsize>\n");
    Child child(m_home.Program());
    ASSERT_TRUE(child.WaitForOutput("Service Runing....", kStartSeconds)) << child.Output();
    ASSERT_EQ(2u, Backends().size());
    const std::set<std::string> killed = KillBackends();
    ASSERT_EQ(2u, killed.size());
    ASSERT_TRUE(Eventually([&] { return Backends().empty(); }, 10));

    const bool renewed = Eventually(
        [&] {
            const std::set<std::string> now = Backends();
            return now.size() == 2 &&
                   std::none_of(now.begin(), now.end(), [&](const std::string& pid) { return killed.count(pid) != 0; });
        },
        50);
    EXPECT_TRUE(renewed) << Backends().size() << "\n" << m_home.RunLog();
    EXPECT_EQ(std::string::npos, m_home.RunLog().find("refresh db conn fail"));

    StopCleanly(child, 2);
}

struct StartFailure {
    const char* label;
    const char* type;
    bool wrongPort;
    const char* extra;
    bool logCopies;                                     // the log thread opens a connection of its own as well
    std::vector<std::pair<std::string, size_t>> lines;  // text and how often (0: at least once)
};

void PrintTo(const StartFailure& c, std::ostream* os) { *os << c.label; }

class DatabaseStartFailureTest : public FrameworkDbProcessTest, public ::testing::WithParamInterface<StartFailure> {};

TEST_P(DatabaseStartFailureTest, EndsWithMinusOneBeforeRunning) {
    const StartFailure& c = GetParam();
    const int port = c.wrongPort ? kep::test::freeTcpPort() : m_pg.port;
    if (c.logCopies) m_home.LogToDatabase();
    ASSERT_EQ("", m_home.WriteDbXml(DbChildren(c.type, m_db->Name(), m_pg.user, m_pg.host, port, c.extra)));
    Child child(m_home.Program());
    // -1 from the process entry is the exit status 255.
    EXPECT_EQ(255, child.Wait(kStartSeconds)) << child.Output();
    EXPECT_EQ(std::string::npos, child.Output().find("Service Runing....")) << child.Output();
    const std::string log = m_home.RunLog();
    EXPECT_NE(std::string::npos, log.find("Init database failed.")) << log;
    for (const auto& line : c.lines) {
        if (line.second == 0) {
            EXPECT_NE(std::string::npos, log.find(line.first)) << line.first << "\n" << log;
        } else {
            EXPECT_EQ(line.second, CountOf(log, line.first)) << line.first << "\n" << log;
        }
    }
    EXPECT_EQ(std::string::npos, log.find("retry succ")) << log;
    EXPECT_TRUE(Backends().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Table, DatabaseStartFailureTest,
    ::testing::Values(
        // No Oracle driver is installed: the library load fails with a clear line.
        StartFailure{"oracle", "oracle", false, "", false, {{"DB dlopen failed", 0}, {"load db_oracle fail", 0}}},
        StartFailure{"unknown_type", "PGSQL", false, "", false, {{"unknow database type.", 1}}},
        // Every attempt of the first connection fails; the log-on alarm (600) is raised.
        StartFailure{
            "wrong_port",
            "pgsql",
            true,
            "    <retrytime>3</retrytime>\n    <intervaltime>50</intervaltime>\n",
            false,
            {{"Connect DB fail, SrvName: ", 3}, {"iErrCode=600", 0}, {"Create connection pool fail[size=10]", 1}}},
        StartFailure{"wrong_port_default_retry",
                     "pgsql",
                     true,
                     "    <poolsize>2</poolsize>\n",
                     false,
                     {{"Connect DB fail, SrvName: ", 1}, {"Create connection pool fail[size=2]", 1}}},
        // The log thread tries the database too; the start still fails.
        StartFailure{"wrong_port_with_log_copies",
                     "pgsql",
                     true,
                     "    <retrytime>3</retrytime>\n    <intervaltime>200</intervaltime>\n",
                     true,
                     {{"Connect DB fail, SrvName: ", 0}, {"Create connection pool fail[size=10]", 0}}}),
    [](const ::testing::TestParamInfo<StartFailure>& info) { return std::string(info.param.label); });

}  // namespace
