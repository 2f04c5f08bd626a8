#include "LogDbService.h"

#include <ace/Guard_T.h>

#include <cstring>
#include <string>

#include "DBDriverManager.h"
#include "KepErrorCode.h"
#include "KepLogLine.h"

namespace {

// Copies at most size - 1 bytes, never cutting a UTF-8 character in two.
void copyField(char* dst, size_t size, const char* src) {
    memset(dst, 0, size);
    if (src == nullptr) return;
    size_t n = strnlen(src, size);
    if (n >= size) {
        n = size - 1;
        while (n > 0 && (static_cast<unsigned char>(src[n]) & 0xC0) == 0x80) --n;
    }
    memcpy(dst, src, n);
}

void fillRecord(MemLogRecord& r, const char* account, const char* client_ip, int grade, const char* service_code,
                const char* module_type, const char* node_code, const char* operation_code,
                const char* operated_object_code, const char* occur_time, long utc_offset, const char* result,
                const char* err_code, const char* additional_info) {
    memset(&r, 0, sizeof(r));
    copyField(r.account, sizeof(r.account), account);
    copyField(r.client_ip, sizeof(r.client_ip), client_ip);
    r.grade = grade;
    copyField(r.service_code, sizeof(r.service_code), service_code);
    copyField(r.module_type, sizeof(r.module_type), module_type);
    copyField(r.node_code, sizeof(r.node_code), node_code);
    copyField(r.operation_code, sizeof(r.operation_code), operation_code);
    copyField(r.operated_object_code, sizeof(r.operated_object_code), operated_object_code);
    copyField(r.occur_time, sizeof(r.occur_time), occur_time);
    r.utc_offset = static_cast<int32_t>(utc_offset);
    copyField(r.err_code, sizeof(r.err_code), err_code);
    // A result that does not fit is cut one shorter, so that a cut text such as
    // "successful " is never read as "successful".
    copyField(r.result,
              result != nullptr && strlen(result) >= sizeof(r.result) ? sizeof(r.result) - 1 : sizeof(r.result),
              result);
    copyField(r.additional_info, sizeof(r.additional_info), additional_info);
}

const char kOperPg[] =
    "insert into tbl_operation_log (account, client_ip, grade, service_code, module_type, node_code, "
    "operation_code, operated_object_code, occur_time, utc_offset, err_code, result, additional_info) values "
    "(:account<char[33]>, :client_ip<char[16]>, :grade<int>, :service_code<char[25]>, :module_type<char[25]>, "
    ":node_code<char[33]>, :operation_code<char[7]>, :operated_object_code<char[1025]>, :occur_time<char[18]>, "
    ":utc_offset<int>, :err_code<char[10]>, :result<char[3]>, :additional_info<char[1025]>);";
const char kOperOracle[] =
    "insert into tbl_operation_log (id, account, client_ip, grade, service_code, module_type, node_code, "
    "operation_code, operated_object_code, occur_time, utc_offset, err_code, result, additional_info) values "
    "(seq_tbl_operation_log.nextval, :account<char[33]>, :client_ip<char[16]>, :grade<int>, "
    ":service_code<char[25]>, :module_type<char[25]>, :node_code<char[33]>, :operation_code<char[7]>, "
    ":operated_object_code<char[1025]>, :occur_time<char[18]>, :utc_offset<int>, :err_code<char[10]>, "
    ":result<char[3]>, :additional_info<char[1025]>)";
const char kSecPg[] =
    "insert into tbl_security_log (account, client_ip, grade, service_code, module_type, node_code, "
    "operation_code, occur_time, utc_offset, err_code, result, additional_info) values "
    "(:account<char[33]>, :client_ip<char[16]>, :grade<int>, :service_code<char[25]>, :module_type<char[25]>, "
    ":node_code<char[33]>, :operation_code<char[7]>, :occur_time<char[18]>, :utc_offset<int>, "
    ":err_code<char[10]>, :result<char[3]>, :additional_info<char[1025]>);";
const char kSecOracle[] =
    "insert into tbl_security_log (id, account, client_ip, grade, service_code, module_type, node_code, "
    "operation_code, occur_time, utc_offset, err_code, result, additional_info) values "
    "(seq_tbl_security_log.nextval, :account<char[33]>, :client_ip<char[16]>, :grade<int>, "
    ":service_code<char[25]>, :module_type<char[25]>, :node_code<char[33]>, :operation_code<char[7]>, "
    ":occur_time<char[18]>, :utc_offset<int>, :err_code<char[10]>, :result<char[3]>, "
    ":additional_info<char[1025]>)";

Logger* logger() { return OMAdapter::getInstance()->getLogger(); }

// The bind values of a record in column order; the security log has no object code.
int bindRecord(const MemLogRecord& r, bool withObject, CDBParam* p) {
    int n = 0;
    p[n++].SetAsString(r.account);
    p[n++].SetAsString(r.client_ip);
    p[n++].SetInt(r.grade);
    p[n++].SetAsString(r.service_code);
    p[n++].SetAsString(r.module_type);
    p[n++].SetAsString(r.node_code);
    p[n++].SetAsString(r.operation_code);
    if (withObject) p[n++].SetAsString(r.operated_object_code);
    p[n++].SetAsString(r.occur_time);
    p[n++].SetInt(r.utc_offset);
    if (strcmp(r.result, "successful") == 0) {
        p[n++].SetAsString("");
        p[n++].SetAsString("0");
    } else {
        p[n++].SetAsString(r.err_code);
        p[n++].SetAsString("1");
    }
    p[n++].SetAsString(r.additional_info);
    return n;
}

// One pass of a log service; see COperLogService::Routing.
template <typename Pop, typename Requeue>
unsigned insertOne(const char*& sql, IDBConnect*& conn, const char* oracleSql, const char* pgSql, bool withObject,
                   const char* what, const char* failTitle, Pop pop, Requeue requeue, bool secondInfoLine) {
    CDBDriverManager& mgr = CDBDriverManager::Instance(0);
    if (sql == nullptr) {
        DB_CONNECT_TYPE type = mgr.GetDbType();
        if (type == DB_ORACLE) {
            sql = oracleSql;
        } else if (type == DB_PGSQL) {
            sql = pgSql;
        } else {
            KEP_LOGLINE_ERROR(KEP_BP_ERROR, failTitle, "%s", "The SQL is null");
            return 0;
        }
    }
    // Fetched on every pass: another service of the thread may have renewed it.
    conn = mgr.GetThreadDBConnection();
    if (conn == nullptr) return 0;

    MemLogRecord record;
    if (pop(record) != 0) return 0;
    logger()->logRun(6, what, __FILE__, __LINE__, __FUNCTION__, "%s", "");
    CDBParam params[13];
    int count = bindRecord(record, withObject, params);
    IDBResultSet* rs = conn->Execute(sql, params, count);
    if (secondInfoLine) logger()->logRun(6, what, __FILE__, __LINE__, __FUNCTION__, "%s", "");
    if (rs == nullptr) {
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, failTitle, "%s", "$retset=null");
    } else if (conn->Commit() == 0) {
        return 1;
    } else {
        // A record whose commit failed is not written: handled as a failed insert.
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, failTitle, "%s", "$commit=fail");
    }
    bool alive = conn->IsConnected();
    conn->Rollback();
    if (mgr.RefreshThreadConn()) {
        conn = nullptr;
        logger()->logRun(6, "refresh Thread DB Connection success", __FILE__, __LINE__, __FUNCTION__, "%s", "");
    } else {
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "get thread connection fail ", "%s", "refresh thread connection");
    }
    // A record lost with its connection is tried again; one the database refused is dropped.
    if (!alive) requeue(record);
    return 0;
}

}  // namespace

namespace BP {

CMemOutput::CMemOutput() : m_bOperReader(false), m_bSecReader(false) {}

CMemOutput::~CMemOutput() {}

int CMemOutput::OperationOutput(const char* account, const char* client_ip, int grade, const char* service_code,
                                const char* module_type, const char* node_code, const char* operation_code,
                                const char* operated_object_code, const char* occur_time, long utc_offset,
                                const char* result, const char* err_code, const char* additional_info) {
    if (!m_bOperReader) return 0;
    MemLogRecord r;
    fillRecord(r, account, client_ip, grade, service_code, module_type, node_code, operation_code, operated_object_code,
               occur_time, utc_offset, result, err_code, additional_info);
    ACE_Guard<ACE_Thread_Mutex> g(m_operMutex);
    if (!g.locked()) return -1;
    m_operList.push_back(r);
    return static_cast<int>(m_operList.size());
}

int CMemOutput::SecurityOutput(const char* account, const char* client_ip, int grade, const char* service_code,
                               const char* module_type, const char* node_code, const char* operation_code,
                               const char* occur_time, long utc_offset, const char* result, const char* err_code,
                               const char* additional_info) {
    if (!m_bSecReader) return 0;
    MemLogRecord r;
    fillRecord(r, account, client_ip, grade, service_code, module_type, node_code, operation_code, nullptr, occur_time,
               utc_offset, result, err_code, additional_info);
    ACE_Guard<ACE_Thread_Mutex> g(m_secMutex);
    if (!g.locked()) return -1;
    m_secList.push_back(r);
    return 0;
}

int CMemOutput::PopOperationLog(MemLogRecord& record) {
    ACE_Guard<ACE_Thread_Mutex> g(m_operMutex);
    if (!g.locked() || m_operList.empty()) return -1;
    record = m_operList.front();
    m_operList.pop_front();
    return 0;
}

int CMemOutput::PopSecurityLog(MemLogRecord& record) {
    ACE_Guard<ACE_Thread_Mutex> g(m_secMutex);
    if (!g.locked() || m_secList.empty()) return -1;
    record = m_secList.front();
    m_secList.pop_front();
    return 0;
}

void CMemOutput::RequeueOperationLog(const MemLogRecord& record) {
    ACE_Guard<ACE_Thread_Mutex> g(m_operMutex);
    m_operList.push_front(record);
}

void CMemOutput::RequeueSecurityLog(const MemLogRecord& record) {
    ACE_Guard<ACE_Thread_Mutex> g(m_secMutex);
    m_secList.push_front(record);
}

size_t CMemOutput::OperationCount() {
    ACE_Guard<ACE_Thread_Mutex> g(m_operMutex);
    return m_operList.size();
}

size_t CMemOutput::SecurityCount() {
    ACE_Guard<ACE_Thread_Mutex> g(m_secMutex);
    return m_secList.size();
}

COperLogService::COperLogService(CMemOutput* output)
    : m_pMemOutput(output), m_pDBConnect(nullptr), m_pszInsertSql(nullptr) {
    if (m_pMemOutput != nullptr) m_pMemOutput->SetOperationReader(true);
}

COperLogService::~COperLogService() {}

int COperLogService::HandleCmd(CCmd*) { return 0; }

unsigned COperLogService::Routing() {
    if (m_pMemOutput == nullptr) return 0;
    CMemOutput* out = m_pMemOutput;
    return insertOne(
        m_pszInsertSql, m_pDBConnect, kOperOracle, kOperPg, true, "insert operation log into db",
        "insert operation log into db fail", [out](MemLogRecord& r) { return out->PopOperationLog(r); },
        [out](const MemLogRecord& r) { out->RequeueOperationLog(r); }, false);
}

CSecLogService::CSecLogService(CMemOutput* output)
    : m_pMemOutput(output), m_pDBConnect(nullptr), m_pszInsertSql(nullptr) {
    if (m_pMemOutput != nullptr) m_pMemOutput->SetSecurityReader(true);
}

CSecLogService::~CSecLogService() {}

int CSecLogService::HandleCmd(CCmd*) { return 0; }

unsigned CSecLogService::Routing() {
    if (m_pMemOutput == nullptr) return 0;
    CMemOutput* out = m_pMemOutput;
    return insertOne(
        m_pszInsertSql, m_pDBConnect, kSecOracle, kSecPg, false, "insert security log into db",
        "insert security log into db fail", [out](MemLogRecord& r) { return out->PopSecurityLog(r); },
        [out](const MemLogRecord& r) { out->RequeueSecurityLog(r); }, true);
}

}  // namespace BP
