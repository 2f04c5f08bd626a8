// CHttpsStreamUtil: uploads a local file to an HTTPS address with one POST
// whose body is the raw file, over a small pool of CHttpsClient connections
// (certificate and host checked) that stay open for the next upload to the
// same host and port. The address names host, explicit port, path and, in its
// query, the file session key "FILESESSIONID" (any letter case), which goes
// out as the cookie.
//
// Threads: any thread may call UploadFile; at most MAX_CACHED_HTTPS_CLIENT
// uploads run at once, later callers wait for a slot.
//
// UploadFile results: 0 uploaded and answered 200; 1 local failure, connect
// failure, another HTTP status, no session key, or a failure after a
// reconnect; 2 empty file name or URL, or not an HTTPS URL with host, port
// and path; 109100005 a lock or the slot was not obtained; 109100021 /
// 109100022 still timing out after 3 tries.
#pragma once

#include <atomic>
#include <string>
#include <vector>

#include <ace/Thread_Mutex.h>
#include <ace/Thread_Semaphore.h>

#include "https_client.h"

#define MAX_CACHED_HTTPS_CLIENT 5
#define SESSION_ID_KEY "FILESESSIONID"

class CHttpsStreamUtil {
public:
    static CHttpsStreamUtil* GetInstance();
    ~CHttpsStreamUtil();

    int UploadFile(const std::string& fileName, const std::string& url);
    // Longer than 8 characters and starting "https://" in any case.
    static bool IsHttpsProtocol(const std::string& url);

    // Trust anchors of the pooled clients; empty: the configuration folder's
    // CA file. Applies to clients made afterwards and to pooled ones.
    void SetCAFile(const std::string& path);

    // Parsing, apart from any I/O. 0 or 2.
    static int ParseURL(const std::string& url, std::string& host, unsigned short& port, std::string& path,
                        std::string& session);
    static bool CheckURL(const std::string& url);
    // Status 0 when there is no status line; keepAlive starts true.
    static void HandleResponse(const char* text, unsigned long length, unsigned int& status, bool& keepAlive);

private:
    CHttpsStreamUtil();
    CHttpsStreamUtil(const CHttpsStreamUtil&) = delete;
    CHttpsStreamUtil& operator=(const CHttpsStreamUtil&) = delete;

    bool Init();
    CHttpsClient* PopClientLocked();
    int RecyleClientLocked(CHttpsClient* client);

    std::atomic<bool> m_inited;               // set once under m_initMutex, read without it
    std::vector<CHttpsClient*> m_clientPool;  // owned, idle clients; under m_clientMutex
    ACE_Thread_Semaphore* m_poolSemaphore;    // owned; free upload slots
    ACE_Thread_Mutex m_clientMutex;
    static CHttpsStreamUtil m_instance;
    ACE_Thread_Mutex m_initMutex;
    std::string m_caFile;  // under m_clientMutex
};
