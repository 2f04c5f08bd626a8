// Built-in platform callbacks for programs that are not framework processes.
#include <fcntl.h>
#include <openssl/rand.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "qelt.h"

namespace {

void* fileOpen(const char* path, int mode) {
    if (path == nullptr) return nullptr;
    if (mode == VLOX_FILE_READ) return fopen(path, "rb");
    if (mode == VLOX_FILE_WRITE) {
        // Key material: owner only, also when the file existed with a wider mode.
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
int fileClose(void* s) { return s != nullptr ? fclose(static_cast<FILE*>(s)) : -1; }
size_t fileRead(void* b, size_t n, void* s) { return fread(b, 1, n, static_cast<FILE*>(s)); }
size_t fileWrite(const void* b, size_t n, void* s) { return fwrite(b, 1, n, static_cast<FILE*>(s)); }
int fileFlush(void* s) { return fflush(static_cast<FILE*>(s)); }
int fileRemove(const char* p) { return remove(p); }
long fileTell(void* s) { return ftell(static_cast<FILE*>(s)); }
int fileSeek(void* s, long off, int origin) { return fseek(static_cast<FILE*>(s), off, origin); }
int fileEof(void* s, int* v) { return feof(static_cast<FILE*>(s)) ? -1 : (v != nullptr ? *v : 0); }
int fileError(void* s) { return ferror(static_cast<FILE*>(s)); }
int fileExist(const char* p) {
    FILE* fp = p != nullptr ? fopen(p, "r") : nullptr;
    if (fp == nullptr) return 0;
    fclose(fp);
    return 1;
}

int lockCreate(void** lock) {
    if (lock == nullptr) return 0;
    void* mem = VloxMemAlloc(sizeof(pthread_mutex_t), "", __LINE__);
    if (mem == nullptr) return 0;
    pthread_mutex_init(static_cast<pthread_mutex_t*>(mem), nullptr);
    *lock = mem;
    return 1;
}
int lockDestroy(void* lock) {
    if (lock == nullptr) return 0;
    pthread_mutex_destroy(static_cast<pthread_mutex_t*>(lock));
    VloxMemFree(lock, "", __LINE__);
    return 1;
}
int lockTake(void* lock) { return lock != nullptr && pthread_mutex_lock(static_cast<pthread_mutex_t*>(lock)) == 0 ? 1 : 0; }
int lockRelease(void* lock) {
    return lock != nullptr && pthread_mutex_unlock(static_cast<pthread_mutex_t*>(lock)) == 0 ? 1 : 0;
}
int noop() { return 0; }
int randomBytes(unsigned char* b, unsigned int n) {
    if (b == nullptr || n == 0) return 0;
    return RAND_bytes(b, static_cast<int>(n)) == 1 ? 1 : 0;
}
int randomBytesPtr(unsigned char** b, unsigned int n) { return b != nullptr ? randomBytes(*b, n) : 0; }
int check() { return 1; }

}  // namespace

extern "C" int KEP_QELT_InitDefault(const char* keyStoreFile, const char* keyStoreBackupFile) {
    if (keyStoreFile == nullptr || keyStoreBackupFile == nullptr) return VLOX_ERR_PARAM;
    if (KEP_QELT_PrepareKeyStoreDir(keyStoreFile) != VLOX_OK ||
        KEP_QELT_PrepareKeyStoreDir(keyStoreBackupFile) != VLOX_OK) {
        return VLOX_ERR_KEYSTORE;
    }
    VLOX_FUNC_EX f;
    memset(&f, 0, sizeof(f));
    f.pfnFileOpen = fileOpen;
    f.pfnFileClose = fileClose;
    f.pfnFileRead = fileRead;
    f.pfnFileWrite = fileWrite;
    f.pfnFileFlush = fileFlush;
    f.pfnFileRemove = fileRemove;
    f.pfnFileTell = fileTell;
    f.pfnFileSeek = fileSeek;
    f.pfnFileEof = fileEof;
    f.pfnFileError = fileError;
    f.pfnFileExist = fileExist;
    f.pfnLockCreate = lockCreate;
    f.pfnLockDestroy = lockDestroy;
    f.pfnLockTake = lockTake;
    f.pfnLockRelease = lockRelease;
    f.pfnLock2Create = lockCreate;
    f.pfnLock2Destroy = lockDestroy;
    f.pfnLock2Take = lockTake;
    f.pfnLock2Release = lockRelease;
    f.pfnNoop22 = noop;
    f.pfnNoop23 = noop;
    f.pfnNoop24 = noop;
    f.pfnRandom = randomBytes;
    f.pfnRandomPtr = randomBytesPtr;
    f.pfnRandomRaw = randomBytes;
    f.pfnCheck = check;
    VloxRegFuncEx(&f);
    VLOX_KEYSTORE_INFO ks = {keyStoreFile, keyStoreBackupFile};
    return VloxInitializeEx(1, &ks, 0, nullptr);
}
