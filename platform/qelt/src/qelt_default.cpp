// Built-in platform callbacks: C streams, pthread locks, OpenSSL random bytes.
#include <fcntl.h>
#include <openssl/rand.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "qelt.h"

namespace {

// Slot 3: mode 0 "rb", 1 "wb", anything else "rb+". Files written are key
// material: created for the owner only, also when the file existed with a wider mode.
void* fileOpen(const char* path, int mode) {
    if (path == nullptr) return nullptr;
    if (mode == VLOX_FILE_READ) return fopen(path, "rb");
    if (mode == VLOX_FILE_WRITE) {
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

// Slots 5 and 6 move single bytes.
size_t fileRead(void* buffer, size_t count, void* s) {
    return s != nullptr && buffer != nullptr ? fread(buffer, 1, count, static_cast<FILE*>(s)) : 0;
}
size_t fileWrite(const void* buffer, size_t count, void* s) {
    return s != nullptr && buffer != nullptr ? fwrite(buffer, 1, count, static_cast<FILE*>(s)) : 0;
}
int fileFlush(void* s) { return s != nullptr ? fflush(static_cast<FILE*>(s)) : -1; }
int fileRemove(const char* p) { return p != nullptr ? remove(p) : -1; }
long fileTell(void* s) { return s != nullptr ? ftell(static_cast<FILE*>(s)) : -1; }
int fileSeek(void* s, long offset, int origin) {
    return s != nullptr ? fseek(static_cast<FILE*>(s), offset, origin) : -1;
}

// Slot 11: -1 at end of file, otherwise the value the pointer points to.
int fileEof(void* s, int* value) {
    if (s == nullptr || feof(static_cast<FILE*>(s))) return -1;
    return value != nullptr ? *value : 0;
}
int fileError(void* s) { return s != nullptr ? ferror(static_cast<FILE*>(s)) : 1; }

// Slot 13: 1 when the file opens for reading.
int fileExist(const char* path) {
    FILE* fp = path != nullptr ? fopen(path, "r") : nullptr;
    if (fp == nullptr) return 0;
    fclose(fp);
    return 1;
}

// Slots 14-21: locks allocated through the component.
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
int lockTake(void* lock) {
    return lock != nullptr && pthread_mutex_lock(static_cast<pthread_mutex_t*>(lock)) == 0 ? 1 : 0;
}
int lockRelease(void* lock) {
    return lock != nullptr && pthread_mutex_unlock(static_cast<pthread_mutex_t*>(lock)) == 0 ? 1 : 0;
}

int noop() { return 0; }

// Slots 25-27: random bytes from OpenSSL.
int randomBytes(unsigned char* buffer, unsigned int length) {
    if (buffer == nullptr || length == 0) return 0;
    return RAND_bytes(buffer, static_cast<int>(length)) == 1 ? 1 : 0;
}
int randomBytesPtr(unsigned char** buffer, unsigned int length) {
    return buffer != nullptr ? randomBytes(*buffer, length) : 0;
}
int randomBytesRaw(unsigned char* buffer, unsigned int length) {
    if (buffer == nullptr) return 0;
    if (length == 0) return 1;
    return RAND_bytes(buffer, static_cast<int>(length));
}

// Slot 28: the component's environment check.
int check() { return 1; }

}  // namespace

extern "C" void KEP_QELT_FillDefaultCallbacks(VLOX_FUNC_EX* f) {
    if (f == nullptr) return;
    memset(f, 0, sizeof(*f));
    f->pfnFileOpen = fileOpen;
    f->pfnFileClose = fileClose;
    f->pfnFileRead = fileRead;
    f->pfnFileWrite = fileWrite;
    f->pfnFileFlush = fileFlush;
    f->pfnFileRemove = fileRemove;
    f->pfnFileTell = fileTell;
    f->pfnFileSeek = fileSeek;
    f->pfnFileEof = fileEof;
    f->pfnFileError = fileError;
    f->pfnFileExist = fileExist;
    f->pfnLockCreate = lockCreate;
    f->pfnLockDestroy = lockDestroy;
    f->pfnLockTake = lockTake;
    f->pfnLockRelease = lockRelease;
    f->pfnLock2Create = lockCreate;
    f->pfnLock2Destroy = lockDestroy;
    f->pfnLock2Take = lockTake;
    f->pfnLock2Release = lockRelease;
    f->pfnNoop22 = noop;
    f->pfnNoop23 = noop;
    f->pfnNoop24 = noop;
    f->pfnRandom = randomBytes;
    f->pfnRandomPtr = randomBytesPtr;
    f->pfnRandomRaw = randomBytesRaw;
    f->pfnCheck = check;
}

extern "C" int KEP_QELT_InitDefault(const char* keyStoreFile, const char* keyStoreBackupFile) {
    if (keyStoreFile == nullptr || keyStoreBackupFile == nullptr) return VLOX_ERR_PARAM;
    if (KEP_QELT_PrepareKeyStoreDir(keyStoreFile) != VLOX_OK ||
        KEP_QELT_PrepareKeyStoreDir(keyStoreBackupFile) != VLOX_OK) {
        return VLOX_ERR_KEYSTORE;
    }
    VLOX_FUNC_EX f;
    KEP_QELT_FillDefaultCallbacks(&f);
    VloxRegFuncEx(&f);
    VLOX_KEYSTORE_INFO ks = {keyStoreFile, keyStoreBackupFile};
    return VloxInitializeEx(1, &ks, 0, nullptr);
}
