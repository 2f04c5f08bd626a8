// CSecurityMgr: the gateway's one place for secrets. It keeps device and
// registration passwords as stored strings (AES-256-CBC under a key drawn at
// random per process run, a random 16-byte salt as IV: "<Base64 cipher>$#<Base64 salt>"),
// answers the key exchange with the other units through BP::CSecurityServer,
// decrypts and encrypts fields under an exchanged key, seals text through
// QELT, and resets QELT when the key-store file changes.
//
// Threads: Instance() initialises on first use under m_Mutex, once: a failed
// initialisation is reported once and not retried on every call. A key-store
// file that cannot be watched (its folder absent) is reported once; the
// manager works without the watch and each 600 s sweep
// (SecurityMgrExchangeKey) tries the watch again, quietly. After that the string calls
// may run on any thread; the key-exchange handlers and the sweep run on the
// gateway service's thread; the key-store callback on the watcher's thread.
//
// Results: 0 success; 1 an internal step failed; 2 bad QELT arguments or a
// short QELT output; KEP_NULL_POINTER (119101350) a null argument to
// EncryptString / DecryptString or a malformed stored string;
// KEP_VUZ_DECRYPT_SECURITY_ERROR (189115030) the exchanged-key cipher failed;
// KEP_OPERATE_MEMORY_ERROR (109100005) a copy failure in QELTDecryptString.
#pragma once

#include <atomic>
#include <cstddef>
#include <ctime>
#include <string>

#include <ace/Recursive_Thread_Mutex.h>

#include "AES.h"
#include "SecurityServer.h"
#include "bpInotifyEventWatcher.h"

namespace BP {
class CCmd;
}

const char* const SALT_VALUE_DELIMITER = "$#";
const char* const KSF_FILE = "/home/lib/keystore.txt";

class CSecurityMgr {
public:
    static CSecurityMgr& Instance();
    virtual ~CSecurityMgr();

    // Key exchange (the server answers the peer itself); 0 or non-zero.
    int VUZHandlePublicKeyRequest(BP::CCmd* pCmd);
    int VUZHandleExchangeKeyRequest(BP::CCmd* pCmd);
    // Drops exchanged keys older than 60 s, at most once every 600 s.
    void SecurityMgrExchangeKey();

    // Decrypts a field encrypted under the key exchanged for transID.
    // dstSecurityLen: the destination size in, the plain length out.
    int HandleSecurity(const char* srcSecurity, char* dstSecurity, int& dstSecurityLen, int unused,
                       const std::string& transID);
    int EncryptForExternal(const std::string& strTransID, const char* input, int inputLen, std::string& output);

    void SetKey(const unsigned char* key, int length);
    // Appends the stored string to `output` (which must hold an empty text);
    // an empty input leaves it untouched and gives 0.
    int EncryptString(const char* input, char* output, int outLen);
    // The plain text, zero-terminated, in output.
    int DecryptString(const char* input, char* output, int outLen);

    int QELTEncryptString(const char* input, size_t inputLen, std::string& output);
    int QELTDecryptString(const std::string& input, char* output, size_t outLen);

    // The time of the last sweep (settable for tests).
    void SetLastSweepTime(time_t when) { m_lastTime = when; }
    time_t GetLastSweepTime() const { return m_lastTime.load(); }
    bool IsInitialised() const { return m_init.load(); }
    // How many key-store changes the watch has reported.
    static unsigned int KeyStoreChanges();

private:
    CSecurityMgr();
    CSecurityMgr(const CSecurityMgr&) = delete;
    CSecurityMgr& operator=(const CSecurityMgr&) = delete;

    bool Init();
    // Adds the key-store watch unless it is in place; true when it is.
    bool WatchKeyStore();
    int EncryptWithSalt(const char* input, int inputLen, char* encryptBuff, int encryptBuffLen, char* output,
                        int outLen);
    // 0, or 1 when the pieces do not fit (output is then the empty text).
    int BuildEncryptStringWithSalt(const char* encryptStr, const char* salt, char* output, int outLen);
    int GetEncryptStringAndSalt(const char* input, size_t inputLen, char* encryptStr, char* salt, size_t buffSize);

    static CSecurityMgr m_instance;

    std::atomic<bool> m_init;
    std::atomic<bool> m_initTried;
    BP::CSecurityServer m_securityServer;
    std::atomic<time_t> m_lastTime;
    VESK::CAES m_aes;
    ACE_Recursive_Thread_Mutex m_Mutex;
    bpInotifyEventWatcher m_FileWatcher;
    InotifyConfigHandler* m_KSFStateHandler;  // owned; guarded by m_Mutex
    bool m_watcherOpen;                       // guarded by m_Mutex
    bool m_watchFailureReported;              // guarded by m_Mutex
};

// The key-store watch's change callback; always 1.
int HandleKSFEventCallBack();
