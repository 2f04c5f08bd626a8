#include "PgConnect.h"

#include <poll.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "DBExceptionAlarm.h"
#include "KepErrorCode.h"
#include "KepLogLine.h"
#include "PgBindParser.h"

namespace kep_pg {

namespace {

// PostgreSQL type ids of the bound values; 0 lets the server infer the type.
const Oid kInt4 = 23;
const Oid kInt8 = 20;
const Oid kFloat4 = 700;
const Oid kFloat8 = 701;

// The connection's error text without the lines that may quote values
// (detail, hint, context, query), one line per message joined by "; ".
std::string ConnectionErrorText(const PGconn* conn) {
    const char* all = PQerrorMessage(conn);
    std::string out;
    const char* line = all != nullptr ? all : "";
    while (*line != '\0') {
        const char* end = std::strchr(line, '\n');
        std::string text(line, end != nullptr ? static_cast<size_t>(end - line) : std::strlen(line));
        line = end != nullptr ? end + 1 : line + text.size();
        const bool quoted = text.rfind("DETAIL:", 0) == 0 || text.rfind("HINT:", 0) == 0 ||
                            text.rfind("CONTEXT:", 0) == 0 || text.rfind("QUERY:", 0) == 0 ||
                            text.rfind("LINE ", 0) == 0;
        if (text.empty() || text[0] == ' ' || text[0] == '\t' || quoted) {
            continue;  // indented lines only explain the line before
        }
        out += (out.empty() ? "" : "; ") + text;
    }
    return out.empty() ? std::string("no message") : out;
}

std::string floatText(double v, int digits) {
    if (std::isnan(v)) return "NaN";
    if (std::isinf(v)) return v > 0 ? "Infinity" : "-Infinity";
    char buf[64];
    snprintf(buf, sizeof(buf), "%.*g", digits, v);
    return buf;
}

// The text form of one value; false when it cannot be sent.
bool valueText(const CDBParam& p, std::string& text, Oid& type, std::string& why) {
    switch (p.GetType()) {
        case DB_PARAM_TYPE_INT:
            text = std::to_string(p.AsInt());
            type = kInt4;
            return true;
        case DB_PARAM_TYPE_INT_64:
            text = std::to_string(p.AsInt64());
            type = kInt8;
            return true;
        case DB_PARAM_TYPE_FLOAT:
            text = floatText(p.AsFloat(), 9);
            type = kFloat4;
            return true;
        case DB_PARAM_TYPE_BIGNUM:
            text = floatText(p.AsBignum(), 17);
            type = kFloat8;
            return true;
        case DB_PARAM_TYPE_CHAR:
            text = p.AsChar() == '\0' ? std::string() : std::string(1, p.AsChar());
            type = 0;
            return true;
        case DB_PARAM_TYPE_STRING:
        case DB_PARAM_TYPE_LOB:
            text = p.AsString();
            type = 0;
            if (text.find('\0') != std::string::npos) {
                why = "text value holds a zero byte";
                return false;
            }
            return true;
    }
    why = "unknown value type";
    return false;
}

}  // namespace

CDBExceptionAlarm& DriverAlarm() {
    static CDBExceptionAlarm* alarm = new CDBExceptionAlarm();
    return *alarm;
}

// ---- result set -----------------------------------------------------------------

void PgResultSet::Reset(PGresult* res) {
    Close();
    m_res = res;
    m_row = -1;
    m_col = 0;
}

void PgResultSet::Close() {
    if (m_res != nullptr) PQclear(m_res);
    m_res = nullptr;
    m_row = -1;
    m_col = 0;
}

bool PgResultSet::HasNext() {
    if (m_res == nullptr) return false;
    if (m_row < PQntuples(m_res)) ++m_row;
    m_col = 0;
    return m_row < PQntuples(m_res);
}

const char* PgResultSet::NextValue() {
    if (m_res == nullptr || m_row < 0 || m_row >= PQntuples(m_res)) return nullptr;
    int col = m_col++;
    if (col >= PQnfields(m_res) || PQgetisnull(m_res, m_row, col)) return nullptr;
    return PQgetvalue(m_res, m_row, col);
}

int PgResultSet::GetInt() {
    const char* v = NextValue();
    if (v == nullptr) return 0;
    if (strcmp(v, "t") == 0) return 1;
    if (strcmp(v, "f") == 0) return 0;
    return static_cast<int>(strtol(v, nullptr, 10));
}

float PgResultSet::GetFloat() {
    const char* v = NextValue();
    return v != nullptr ? strtof(v, nullptr) : 0.0f;
}

double PgResultSet::GetBignum() {
    const char* v = NextValue();
    return v != nullptr ? strtod(v, nullptr) : 0.0;
}

long long PgResultSet::GetInt64() {
    const char* v = NextValue();
    if (v == nullptr) return 0;
    if (strcmp(v, "t") == 0) return 1;
    if (strcmp(v, "f") == 0) return 0;
    return strtoll(v, nullptr, 10);
}

std::string PgResultSet::GetString() {
    const char* v = NextValue();
    return v != nullptr ? std::string(v) : std::string();
}

std::string PgResultSet::GetLob() { return GetString(); }

long PgResultSet::GetRpc() {
    if (m_res == nullptr) return 0;
    const char* t = PQcmdTuples(m_res);
    if (t != nullptr && *t != '\0') return strtol(t, nullptr, 10);
    return PQntuples(m_res);
}

int PgResultSet::GetRowCount() { return m_res != nullptr ? PQntuples(m_res) : 0; }

// ---- connection -----------------------------------------------------------------

PgConnect::PgConnect() {}

PgConnect::~PgConnect() {
    m_result.Close();
    if (m_conn != nullptr) PQfinish(m_conn);
}

void PgConnect::SetTarget(const char* host, const char* port) {
    m_strHost = host != nullptr ? host : "";
    m_strPort = port != nullptr ? port : "";
}

int PgConnect::Connect(const char* server, const char* user, const char* password) {
    m_result.Close();
    if (m_conn != nullptr) {
        PQfinish(m_conn);
        m_conn = nullptr;
    }
    const int center = m_iDbType;
    std::string target = m_strHost + ":" + m_strPort + "/" + (server != nullptr ? server : "");
    DriverAlarm().SetUser(user != nullptr ? user : "", center);
    DriverAlarm().SetServer(target, center);
    if (server == nullptr || user == nullptr || password == nullptr) {
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "Connect DB fail", "%s", std::string("parameter is invalid").c_str());
        return -1;
    }
    // Each setting is its own keyword: no connection-string text is assembled.
    std::vector<const char*> keys;
    std::vector<const char*> values;
    if (!m_strHost.empty()) {
        keys.push_back("host");
        values.push_back(m_strHost.c_str());
    }
    if (!m_strPort.empty()) {
        keys.push_back("port");
        values.push_back(m_strPort.c_str());
    }
    keys.push_back("dbname");
    values.push_back(server);
    keys.push_back("user");
    values.push_back(user);
    keys.push_back("password");
    values.push_back(password);
    keys.push_back("connect_timeout");
    values.push_back("5");
    keys.push_back("application_name");
    values.push_back("kep_db_pgsql");
    keys.push_back("client_encoding");
    values.push_back("UTF8");
    keys.push_back("keepalives");
    values.push_back("1");
    keys.push_back("keepalives_idle");
    values.push_back("30");
    keys.push_back(nullptr);
    values.push_back(nullptr);
    m_conn = PQconnectdbParams(keys.data(), values.data(), 0);
    if (m_conn == nullptr || PQstatus(m_conn) != CONNECTION_OK) {
        std::string why = m_conn != nullptr ? PQerrorMessage(m_conn) : "out of memory";
        while (!why.empty() && (why.back() == '\n' || why.back() == ' ')) why.pop_back();
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "Connect DB fail", "%s",
                          std::string("log on to " + target + " as " + user + " failed: " + why).c_str());
        if (m_conn != nullptr) PQfinish(m_conn);
        m_conn = nullptr;
        DriverAlarm().DBConnectFailAlarm(center);
        return -1;
    }
    DriverAlarm().DBConnectResumeAlarm(center);
    return 0;
}

int PgConnect::ReConnect(const char* server, const char* user, const char* password) {
    DisConnect();
    return Connect(server, user, password);
}

void PgConnect::ReportFailure(PGresult* res, const char* what) {
    std::string text = what;
    const char* state = res != nullptr ? PQresultErrorField(res, PG_DIAG_SQLSTATE) : nullptr;
    const char* msg = res != nullptr ? PQresultErrorField(res, PG_DIAG_MESSAGE_PRIMARY) : nullptr;
    if (state != nullptr || msg != nullptr) {
        // The primary message and the state code only: details may quote values.
        text += std::string(": [") + (state != nullptr ? state : "") + "] " + (msg != nullptr ? msg : "");
    } else if (m_conn != nullptr) {
        // No server error in the result (a lost connection): the connection's own text.
        text += ": " + ConnectionErrorText(m_conn);
    }
    KEP_LOGLINE_ERROR(KEP_BP_ERROR, "Execute SQL fail", "%s", std::string(text).c_str());
    if (m_conn == nullptr || PQstatus(m_conn) != CONNECTION_OK) {
        DriverAlarm().DBExceptionFailAlarm(10057, false, m_iDbType);  // link not connected
    }
}

IDBResultSet* PgConnect::Execute(const char* sql, CDBParam* params, int count) {
    m_result.Close();
    if (sql == nullptr || count < 0 || (count > 0 && params == nullptr)) {
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "Execute SQL fail", "%s", std::string("parameter is invalid").c_str());
        return nullptr;
    }
    if (m_conn == nullptr || PQstatus(m_conn) != CONNECTION_OK) {
        ReportFailure(nullptr, "not connected");
        return nullptr;
    }
    PgStatement st;
    if (!ConvertNamedBinds(sql, count, st)) {
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "Execute SQL fail", "%s",
                          std::string(std::string("bad statement (") + st.error + "): " + sql).c_str());
        return nullptr;
    }
    std::vector<std::string> texts(st.paramIndex.size());
    std::vector<Oid> types(st.paramIndex.size(), 0);
    std::vector<const char*> values(st.paramIndex.size(), nullptr);
    for (size_t k = 0; k < st.paramIndex.size(); ++k) {
        std::string why;
        if (!valueText(params[st.paramIndex[k]], texts[k], types[k], why)) {
            KEP_LOGLINE_ERROR(KEP_BP_ERROR, "Execute SQL fail", "%s",
                              std::string("value " + std::to_string(st.paramIndex[k] + 1) + ": " + why).c_str());
            return nullptr;
        }
    }
    for (size_t k = 0; k < texts.size(); ++k) values[k] = texts[k].c_str();

    if (!m_bAutoCommit && PQtransactionStatus(m_conn) == PQTRANS_IDLE) {
        PGresult* begin = PQexec(m_conn, "BEGIN");
        bool ok = begin != nullptr && PQresultStatus(begin) == PGRES_COMMAND_OK;
        if (!ok) {
            ReportFailure(begin, "begin transaction");
            if (begin != nullptr) PQclear(begin);
            return nullptr;
        }
        PQclear(begin);
    }
    PGresult* res =
        PQexecParams(m_conn, st.sql.c_str(), static_cast<int>(values.size()), types.empty() ? nullptr : types.data(),
                     values.empty() ? nullptr : values.data(), nullptr, nullptr, 0);
    ExecStatusType status = res != nullptr ? PQresultStatus(res) : PGRES_FATAL_ERROR;
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
        ReportFailure(res, "statement failed");
        if (res != nullptr) PQclear(res);
        return nullptr;
    }
    DriverAlarm().DBExceptionResumeAlarm(m_iDbType);
    m_result.Reset(res);
    return &m_result;
}

int PgConnect::SEQNextVal(const char* sequence) {
    if (sequence == nullptr || m_conn == nullptr) return -1;
    const char* values[1] = {sequence};
    PGresult* res = PQexecParams(m_conn, "select nextval($1::regclass)", 1, nullptr, values, nullptr, nullptr, 0);
    int v = -1;
    if (res != nullptr && PQresultStatus(res) == PGRES_TUPLES_OK && PQntuples(res) == 1) {
        v = static_cast<int>(strtol(PQgetvalue(res, 0, 0), nullptr, 10));
    } else {
        ReportFailure(res, "next value of a sequence");
    }
    if (res != nullptr) PQclear(res);
    return v;
}

bool PgConnect::EndTransaction(const char* command) {
    if (m_conn == nullptr) return false;
    PGTransactionStatusType ts = PQtransactionStatus(m_conn);
    if (ts != PQTRANS_INTRANS && ts != PQTRANS_INERROR) return PQstatus(m_conn) == CONNECTION_OK;
    PGresult* res = PQexec(m_conn, command);
    bool ok = res != nullptr && PQresultStatus(res) == PGRES_COMMAND_OK;
    if (!ok) ReportFailure(res, command);
    if (res != nullptr) PQclear(res);
    return ok;
}

int PgConnect::Commit() { return EndTransaction("COMMIT") ? 0 : -1; }

int PgConnect::Rollback() { return EndTransaction("ROLLBACK") ? 0 : -1; }

int PgConnect::DisConnect() {
    m_result.Close();
    if (m_conn != nullptr) PQfinish(m_conn);
    m_conn = nullptr;
    return 0;
}

bool PgConnect::IsConnected() {
    if (m_conn == nullptr || PQstatus(m_conn) != CONNECTION_OK) return false;
    // Read what the server sent meanwhile; a closed connection shows up as end of file.
    for (int i = 0; i < 3; ++i) {
        struct pollfd pfd;
        pfd.fd = PQsocket(m_conn);
        pfd.events = POLLIN;
        pfd.revents = 0;
        if (pfd.fd < 0) return false;
        int r = poll(&pfd, 1, 0);
        if (r <= 0) break;
        if (PQconsumeInput(m_conn) == 0) return false;
        while (PGnotify* note = PQnotifies(m_conn)) PQfreemem(note);
        if (PQstatus(m_conn) != CONNECTION_OK) return false;
    }
    return PQstatus(m_conn) == CONNECTION_OK;
}

void PgConnect::Clear() {
    m_result.Close();
    m_bAutoCommit = false;
}

}  // namespace kep_pg

extern "C" {

__attribute__((visibility("default"))) void InitDBContext(DB_EXCEPTION_CALLBACK callback) {
    kep_pg::DriverAlarm().SetExceptionCallBack(callback);
}

__attribute__((visibility("default"))) IDBConnect* CreateDBConnect() { return new (std::nothrow) kep_pg::PgConnect(); }

}  // extern "C"
