// Copies of the operation and security logs in the database: the memory output
// that queues the records handed over by the logging library, and the two
// services of "LogDbServiceThread" that insert them into tbl_operation_log and
// tbl_security_log.
#pragma once

#include <ace/Thread_Mutex.h>

#include <atomic>
#include <cstdint>
#include <list>

#include "DBInterface.h"
#include "IService.h"
#include "OMAdapter.h"

#pragma pack(push, 1)
// One queued log line; text fields are zero-terminated and cut to their size less one.
struct MemLogRecord {
    char account[33];
    char client_ip[16];
    int32_t grade;
    char service_code[25];
    char module_type[25];
    char node_code[33];
    char operation_code[7];
    char operated_object_code[1025];  // empty in security records
    char occur_time[18];
    int32_t utc_offset;
    char err_code[10];
    char result[11];
    char additional_info[1025];
};
#pragma pack(pop)

static_assert(sizeof(MemLogRecord) == 2236, "MemLogRecord is 2236 bytes");

namespace BP {

class CMemOutput : public ILogOutput {
public:
    CMemOutput();
    ~CMemOutput() override;
    CMemOutput(const CMemOutput&) = delete;
    CMemOutput& operator=(const CMemOutput&) = delete;

    // Queues one operation record: the number queued, or -1 (nothing queued).
    int OperationOutput(const char* account, const char* client_ip, int grade, const char* service_code,
                        const char* module_type, const char* node_code, const char* operation_code,
                        const char* operated_object_code, const char* occur_time, long utc_offset, const char* result,
                        const char* err_code, const char* additional_info) override;
    // Queues one security record: 0, or -1 (nothing queued).
    int SecurityOutput(const char* account, const char* client_ip, int grade, const char* service_code,
                       const char* module_type, const char* node_code, const char* operation_code,
                       const char* occur_time, long utc_offset, const char* result, const char* err_code,
                       const char* additional_info) override;
    // Takes the oldest record: 0, or -1 when the queue is empty.
    virtual int PopOperationLog(MemLogRecord& record);
    virtual int PopSecurityLog(MemLogRecord& record);

    // Puts a record back at the front (an insert lost with its connection).
    void RequeueOperationLog(const MemLogRecord& record);
    void RequeueSecurityLog(const MemLogRecord& record);
    // A queue takes records only once a service reads it; records of a copy
    // that is switched off are not kept.
    void SetOperationReader(bool on) { m_bOperReader = on; }
    void SetSecurityReader(bool on) { m_bSecReader = on; }
    size_t OperationCount();
    size_t SecurityCount();

private:
    ACE_Thread_Mutex m_operMutex;
    std::list<MemLogRecord> m_operList;
    ACE_Thread_Mutex m_secMutex;
    std::list<MemLogRecord> m_secList;
    std::atomic<bool> m_bOperReader;
    std::atomic<bool> m_bSecReader;
};

// Inserts one queued operation record per pass into tbl_operation_log.
class COperLogService : public IService {
public:
    explicit COperLogService(CMemOutput* output);
    ~COperLogService() override;
    int HandleCmd(CCmd* cmd) override;
    unsigned Routing() override;

private:
    CMemOutput* m_pMemOutput;
    IDBConnect* m_pDBConnect;
    const char* m_pszInsertSql;
};

// Inserts one queued security record per pass into tbl_security_log.
class CSecLogService : public IService {
public:
    explicit CSecLogService(CMemOutput* output);
    ~CSecLogService() override;
    int HandleCmd(CCmd* cmd) override;
    unsigned Routing() override;

private:
    CMemOutput* m_pMemOutput;
    IDBConnect* m_pDBConnect;
    const char* m_pszInsertSql;
};

}  // namespace BP
