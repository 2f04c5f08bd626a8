#include "QELTStartup.h"

#include <fcntl.h>
#include <openssl/rand.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "KepErrorCode.h"
#include "OMAdapter.h"
#include "kep_syspath.h"
#include "qelt.h"

namespace {

void logLine(const char* text, int code, const char* func) {
    char err[512] = {0};
    KEP_LogFormatErrCode(err, sizeof(err), code, text);
    OMAdapter::getInstance()->getLogger()->logRun(3, "InitQELT", __FILE__, __LINE__, func, "%s", err);
}

// Slot 3: mode 0 "rb", 1 "wb", anything else "rb+". Files written are key
// material: created for the owner only.
void* qeltOpen(const char* path, int mode) {
    if (path == nullptr) return nullptr;
    if (mode == 0) return fopen(path, "rb");
    if (mode == 1) {
        int fd = open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (fd < 0) return nullptr;
        if (fchmod(fd, 0600) != 0) {
            close(fd);
            return nullptr;
        }
        FILE* fp = fdopen(fd, "wb");
        if (fp == nullptr) close(fd);
        return fp;
    }
    return fopen(path, "rb+");
}

int qeltClose(void* s) { return s != nullptr ? fclose(static_cast<FILE*>(s)) : -1; }

// Slots 5 and 6 move single bytes.
size_t qeltRead(void* buffer, size_t count, void* s) {
    return s != nullptr && buffer != nullptr ? fread(buffer, 1, count, static_cast<FILE*>(s)) : 0;
}
size_t qeltWrite(const void* buffer, size_t count, void* s) {
    return s != nullptr && buffer != nullptr ? fwrite(buffer, 1, count, static_cast<FILE*>(s)) : 0;
}
int qeltFlush(void* s) { return s != nullptr ? fflush(static_cast<FILE*>(s)) : -1; }
int qeltRemove(const char* p) { return p != nullptr ? remove(p) : -1; }
long qeltTell(void* s) { return s != nullptr ? ftell(static_cast<FILE*>(s)) : -1; }
int qeltSeek(void* s, long offset, int origin) { return s != nullptr ? fseek(static_cast<FILE*>(s), offset, origin) : -1; }

// Slot 11: -1 at end of file, otherwise the value the pointer points to.
int qeltEof(void* s, int* value) {
    if (s == nullptr || feof(static_cast<FILE*>(s))) return -1;
    return value != nullptr ? *value : 0;
}
int qeltError(void* s) { return s != nullptr ? ferror(static_cast<FILE*>(s)) : 1; }

// Slot 13: 1 when the file opens for reading.
int qeltExists(const char* path) {
    FILE* fp = path != nullptr ? fopen(path, "r") : nullptr;
    if (fp == nullptr) return 0;
    fclose(fp);
    return 1;
}

// Slots 14-21: locks allocated through the component.
int qeltLockCreate(void** lock) {
    if (lock == nullptr) return 0;
    void* mem = VloxMemAlloc(sizeof(pthread_mutex_t), "", __LINE__);
    if (mem == nullptr) return 0;
    pthread_mutex_init(static_cast<pthread_mutex_t*>(mem), nullptr);
    *lock = mem;
    return 1;
}
int qeltLockDestroy(void* lock) {
    if (lock == nullptr) return 0;
    pthread_mutex_destroy(static_cast<pthread_mutex_t*>(lock));
    VloxMemFree(lock, "", __LINE__);
    return 1;
}
int qeltLockTake(void* lock) {
    return lock != nullptr && pthread_mutex_lock(static_cast<pthread_mutex_t*>(lock)) == 0 ? 1 : 0;
}
int qeltLockRelease(void* lock) {
    return lock != nullptr && pthread_mutex_unlock(static_cast<pthread_mutex_t*>(lock)) == 0 ? 1 : 0;
}

int qeltNothing() { return 0; }

// Slots 25-27: random bytes from OpenSSL.
int qeltRandom(unsigned char* buffer, unsigned int length) {
    if (buffer == nullptr || length == 0) return 0;
    return RAND_bytes(buffer, static_cast<int>(length)) == 1 ? 1 : 0;
}
int qeltRandomPtr(unsigned char** buffer, unsigned int length) {
    return buffer != nullptr ? qeltRandom(*buffer, length) : 0;
}
int qeltRandomRaw(unsigned char* buffer, unsigned int length) {
    if (buffer == nullptr) return 0;
    if (length == 0) return 1;
    return RAND_bytes(buffer, static_cast<int>(length));
}

// Slot 28: the component's environment check.
int qeltCheck() { return 1; }

VLOX_FUNC_EX g_funcs;

int startComponent(const char* func) {
    logLine("BEGIN", 0, func);
    KEP_FillQELTCallbacks(&g_funcs);
    VloxRegFuncEx(&g_funcs);
    static std::string keyStore;
    static std::string keyStoreBackup;
    keyStore = VESK::SystemPath(QELT_KEYSTORE_FILE);
    keyStoreBackup = VESK::SystemPath(QELT_KEYSTORE_BACKUP_FILE);
    KEP_QELT_PrepareKeyStoreDir(keyStore.c_str());
    KEP_QELT_PrepareKeyStoreDir(keyStoreBackup.c_str());
    VLOX_KEYSTORE_INFO info = {keyStore.c_str(), keyStoreBackup.c_str()};
    int rc = VloxInitializeEx(1, &info, 0, nullptr);
    if (rc != 0) {
        char text[64];
        snprintf(text, sizeof(text), "nRet is %d", rc);
        logLine(text, KEP_BP_ERROR, func);
        return 1;
    }
    logLine("SUCCESS", 0, func);
    return 0;
}

}  // namespace

extern "C" {

void KEP_FillQELTCallbacks(VLOX_FUNC_EX* f) {
    if (f == nullptr) return;
    memset(f, 0, sizeof(*f));
    f->pfnFileOpen = qeltOpen;
    f->pfnFileClose = qeltClose;
    f->pfnFileRead = qeltRead;
    f->pfnFileWrite = qeltWrite;
    f->pfnFileFlush = qeltFlush;
    f->pfnFileRemove = qeltRemove;
    f->pfnFileTell = qeltTell;
    f->pfnFileSeek = qeltSeek;
    f->pfnFileEof = qeltEof;
    f->pfnFileError = qeltError;
    f->pfnFileExist = qeltExists;
    f->pfnLockCreate = qeltLockCreate;
    f->pfnLockDestroy = qeltLockDestroy;
    f->pfnLockTake = qeltLockTake;
    f->pfnLockRelease = qeltLockRelease;
    f->pfnLock2Create = qeltLockCreate;
    f->pfnLock2Destroy = qeltLockDestroy;
    f->pfnLock2Take = qeltLockTake;
    f->pfnLock2Release = qeltLockRelease;
    f->pfnNoop22 = qeltNothing;
    f->pfnNoop23 = qeltNothing;
    f->pfnNoop24 = qeltNothing;
    f->pfnRandom = qeltRandom;
    f->pfnRandomPtr = qeltRandomPtr;
    f->pfnRandomRaw = qeltRandomRaw;
    f->pfnCheck = qeltCheck;
}

int InitQELT() { return startComponent("InitQELT"); }

int InitQELT_SDK() { return startComponent("InitQELT_SDK"); }

int UninitQELT() { return VloxFinalizeEx(); }

void InitExceptionFilter() {}

}  // extern "C"
