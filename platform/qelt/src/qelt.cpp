#include "qelt.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "qelt_base64.h"
#include "sealkit.h"

namespace {

const char kMagic[] = "KEPKS1";
const size_t kMaxStoreFile = 4096;

std::mutex g_mutex;  // guards everything below
VLOX_FUNC_EX g_funcs;
bool g_registered = false;
bool g_init = false;
std::string g_primary;
std::string g_backup;
void* g_lock = nullptr;

enum LoadResult { LOAD_OK, LOAD_MISSING, LOAD_BAD };

// Holds the component lock (when the process gave one) for a key-store pass.
class StoreLock {
public:
    StoreLock() {
        if (g_lock != nullptr && g_funcs.pfnLockTake != nullptr) {
            m_taken = g_funcs.pfnLockTake(g_lock) == 1;
        }
    }
    ~StoreLock() {
        if (m_taken && g_funcs.pfnLockRelease != nullptr) g_funcs.pfnLockRelease(g_lock);
    }

private:
    bool m_taken = false;
};

std::string digestHex(const unsigned char* key) {
    unsigned char in[sizeof(kMagic) - 1 + SDP_ROOT_KEY_LEN];
    memcpy(in, kMagic, sizeof(kMagic) - 1);
    memcpy(in + sizeof(kMagic) - 1, key, SDP_ROOT_KEY_LEN);
    unsigned char md[EVP_MAX_MD_SIZE];
    unsigned int mdLen = 0;
    std::string hex;
    if (EVP_Digest(in, sizeof(in), md, &mdLen, EVP_sha256(), nullptr) != 1) return hex;
    static const char digits[] = "0123456789abcdef";
    for (unsigned int i = 0; i < mdLen; ++i) {
        hex += digits[md[i] >> 4];
        hex += digits[md[i] & 15];
    }
    return hex;
}

bool haveFileCallbacks() {
    return g_funcs.pfnFileOpen != nullptr && g_funcs.pfnFileClose != nullptr && g_funcs.pfnFileRead != nullptr &&
           g_funcs.pfnFileWrite != nullptr && g_funcs.pfnFileFlush != nullptr && g_funcs.pfnFileExist != nullptr;
}

LoadResult loadStore(const std::string& path, unsigned char* key) {
    if (g_funcs.pfnFileExist(path.c_str()) != 1) return LOAD_MISSING;
    void* fp = g_funcs.pfnFileOpen(path.c_str(), VLOX_FILE_READ);
    if (fp == nullptr) return LOAD_BAD;
    std::string text;
    char buf[256];
    for (;;) {
        size_t n = g_funcs.pfnFileRead(buf, sizeof(buf), fp);
        text.append(buf, n);
        if (n < sizeof(buf) || text.size() > kMaxStoreFile) break;
    }
    g_funcs.pfnFileClose(fp);
    OPENSSL_cleanse(buf, sizeof(buf));

    LoadResult rc = LOAD_BAD;
    // "KEPKS1\n<base64 key>\n<sha256 hex>\n"
    std::vector<std::string> lines;
    size_t pos = 0;
    while (pos < text.size() && lines.size() < 4) {
        size_t nl = text.find('\n', pos);
        if (nl == std::string::npos) nl = text.size();
        lines.push_back(text.substr(pos, nl - pos));
        pos = nl + 1;
    }
    if (text.size() <= kMaxStoreFile && lines.size() == 3 && lines[0] == kMagic) {
        std::vector<unsigned char> raw;
        if (qelt::base64Decode(lines[1], raw) && raw.size() == SDP_ROOT_KEY_LEN && digestHex(raw.data()) == lines[2]) {
            memcpy(key, raw.data(), SDP_ROOT_KEY_LEN);
            rc = LOAD_OK;
        }
        OPENSSL_cleanse(raw.data(), raw.size());
        OPENSSL_cleanse(&lines[1][0], lines[1].size());
    }
    OPENSSL_cleanse(&text[0], text.size());
    return rc;
}

bool writeStore(const std::string& path, const unsigned char* key) {
    std::string text =
        std::string(kMagic) + "\n" + qelt::base64Encode(key, SDP_ROOT_KEY_LEN) + "\n" + digestHex(key) + "\n";
    bool ok = false;
    void* fp = g_funcs.pfnFileOpen(path.c_str(), VLOX_FILE_WRITE);
    if (fp != nullptr) {
        ok = g_funcs.pfnFileWrite(text.data(), text.size(), fp) == text.size() && g_funcs.pfnFileFlush(fp) == 0;
        ok = g_funcs.pfnFileClose(fp) == 0 && ok;
    }
    OPENSSL_cleanse(&text[0], text.size());
    return ok;
}

// Reads the store (creating it on first start) and installs the root key.
int loadAndInstall() {
    StoreLock lock;
    unsigned char primary[SDP_ROOT_KEY_LEN];
    unsigned char backup[SDP_ROOT_KEY_LEN];
    LoadResult p = loadStore(g_primary, primary);
    LoadResult b = loadStore(g_backup, backup);
    int rc = VLOX_OK;
    const unsigned char* key = nullptr;

    if (p == LOAD_OK) {
        key = primary;
        if (b != LOAD_OK || memcmp(primary, backup, SDP_ROOT_KEY_LEN) != 0) {
            writeStore(g_backup, primary);  // best effort: the primary is sound
        }
    } else if (b == LOAD_OK) {
        key = backup;
        if (!writeStore(g_primary, backup)) rc = VLOX_ERR_KEYSTORE;
    } else if (p == LOAD_MISSING && b == LOAD_MISSING) {
        // First start: a new root key.
        VLOX_PFN_RANDOM rnd = g_funcs.pfnRandom;
        if (rnd == nullptr || rnd(primary, SDP_ROOT_KEY_LEN) != 1) {
            rc = VLOX_ERR_RANDOM;
        } else if (!writeStore(g_primary, primary) || !writeStore(g_backup, primary)) {
            rc = VLOX_ERR_KEYSTORE;
        } else if (loadStore(g_primary, primary) != LOAD_OK) {
            // Another process may have written it at the same moment: use what is on disk.
            rc = VLOX_ERR_KEYSTORE;
        } else {
            key = primary;
        }
    } else {
        rc = VLOX_ERR_KEYSTORE;  // files present but none sound: never replace keys
    }

    if (rc == VLOX_OK && key != nullptr) {
        if (SealkitSetRootKey(key, SDP_ROOT_KEY_LEN) != SDP_OK) rc = VLOX_ERR_CRYPTO;
    }
    OPENSSL_cleanse(primary, sizeof(primary));
    OPENSSL_cleanse(backup, sizeof(backup));
    return rc;
}

struct MemHeader {
    size_t size;
    size_t pad;
};

}  // namespace

extern "C" {

int VloxRegFuncEx(const VLOX_FUNC_EX* funcs) {
    if (funcs == nullptr) return VLOX_ERR_PARAM;
    std::lock_guard<std::mutex> g(g_mutex);
    g_funcs = *funcs;
    g_registered = true;
    return VLOX_OK;
}

int VloxInitializeEx(unsigned int version, const VLOX_KEYSTORE_INFO* keyStore, unsigned int reserved1,
                     void* reserved2) {
    if (version != 1 || keyStore == nullptr || keyStore->pszKeyStoreFile == nullptr ||
        keyStore->pszKeyStoreBackupFile == nullptr || *keyStore->pszKeyStoreFile == '\0' ||
        *keyStore->pszKeyStoreBackupFile == '\0' || reserved1 != 0 || reserved2 != nullptr ||
        strcmp(keyStore->pszKeyStoreFile, keyStore->pszKeyStoreBackupFile) == 0) {
        return VLOX_ERR_PARAM;
    }
    std::lock_guard<std::mutex> g(g_mutex);
    if (!g_registered || !haveFileCallbacks()) return VLOX_ERR_NOT_REGISTERED;
    if (g_funcs.pfnCheck != nullptr && g_funcs.pfnCheck() != 1) return VLOX_ERR_CHECK;
    if (g_init) return VLOX_OK;

    if (g_lock == nullptr && g_funcs.pfnLockCreate != nullptr) {
        void* lock = nullptr;
        if (g_funcs.pfnLockCreate(&lock) == 1) g_lock = lock;
    }
    g_primary = keyStore->pszKeyStoreFile;
    g_backup = keyStore->pszKeyStoreBackupFile;
    int rc = loadAndInstall();
    if (rc != VLOX_OK) {
        if (g_lock != nullptr && g_funcs.pfnLockDestroy != nullptr) g_funcs.pfnLockDestroy(g_lock);
        g_lock = nullptr;
        return rc;
    }
    g_init = true;
    return VLOX_OK;
}

int VloxFinalizeEx(void) {
    std::lock_guard<std::mutex> g(g_mutex);
    SealkitClearRootKey();
    if (g_lock != nullptr && g_funcs.pfnLockDestroy != nullptr) g_funcs.pfnLockDestroy(g_lock);
    g_lock = nullptr;
    bool was = g_init;
    g_init = false;
    return was ? VLOX_OK : VLOX_ERR_NOT_INIT;
}

void* VloxMemAlloc(size_t size, const char* /*file*/, int /*line*/) {
    if (size == 0 || size > (static_cast<size_t>(1) << 30)) return nullptr;
    unsigned char* p = static_cast<unsigned char*>(calloc(1, sizeof(MemHeader) + size));
    if (p == nullptr) return nullptr;
    reinterpret_cast<MemHeader*>(p)->size = size;
    return p + sizeof(MemHeader);
}

void VloxMemFree(void* ptr, const char* /*file*/, int /*line*/) {
    if (ptr == nullptr) return;
    unsigned char* p = static_cast<unsigned char*>(ptr) - sizeof(MemHeader);
    OPENSSL_cleanse(ptr, reinterpret_cast<MemHeader*>(p)->size);
    free(p);
}

int KEP_QELT_VloxResetEx(void) {
    std::lock_guard<std::mutex> g(g_mutex);
    if (!g_init) return VLOX_ERR_NOT_INIT;
    // A failed reload keeps the key in use.
    return loadAndInstall();
}

int KEP_QELT_IsReady(void) {
    std::lock_guard<std::mutex> g(g_mutex);
    return g_init && SealkitIsReady() ? 1 : 0;
}

int KEP_QELT_GetEncryptKeyLen(unsigned int inLen, int* cipherLen) {
    if (cipherLen == nullptr) return VLOX_ERR_PARAM;
    unsigned int sealed = 0;
    if (SdpGetCipherDataLen(inLen, &sealed) != SDP_OK) return VLOX_ERR_PARAM;
    *cipherLen = static_cast<int>(4 * ((sealed + 2) / 3) + 1);
    return VLOX_OK;
}

int KEP_QELT_EncryptKey(const char* in, unsigned int inLen, char* out, int* outLen, int iFlag) {
    if (in == nullptr || out == nullptr || outLen == nullptr || iFlag != 1 || *outLen <= 0) {
        return VLOX_ERR_PARAM;
    }
    int need = 0;
    if (KEP_QELT_GetEncryptKeyLen(inLen, &need) != VLOX_OK) return VLOX_ERR_PARAM;
    if (*outLen < need) return VLOX_ERR_BUFFER;
    unsigned int sealedLen = inLen + SDP_OVERHEAD;
    std::vector<unsigned char> sealed(sealedLen);
    int rc = SdpEncrypt(0, SDP_ALG_AES256_GCM, 0, reinterpret_cast<const unsigned char*>(in), inLen, sealed.data(),
                        &sealedLen);
    if (rc != SDP_OK) return rc == SDP_ERR_NOT_READY ? VLOX_ERR_NOT_INIT : VLOX_ERR_CRYPTO;
    std::string text = qelt::base64Encode(sealed.data(), sealedLen);
    memcpy(out, text.c_str(), text.size() + 1);
    *outLen = static_cast<int>(text.size());
    return VLOX_OK;
}

int KEP_QELT_DecryptKey(const char* cipherText, unsigned int length, char* out, int iFlag) {
    if (cipherText == nullptr || out == nullptr || length == 0 || iFlag != 1) return VLOX_ERR_PARAM;
    std::vector<unsigned char> sealed;
    if (!qelt::base64Decode(std::string(cipherText, strnlen(cipherText, length)), sealed)) {
        return VLOX_ERR_CRYPTO;
    }
    unsigned int plainLen = length - 1;  // room for the terminator
    int rc = SdpDecrypt(0, sealed.data(), static_cast<unsigned int>(sealed.size()),
                        reinterpret_cast<unsigned char*>(out), &plainLen);
    if (rc != SDP_OK) {
        return rc == SDP_ERR_NOT_READY ? VLOX_ERR_NOT_INIT : (rc == SDP_ERR_BUFFER ? VLOX_ERR_BUFFER : VLOX_ERR_CRYPTO);
    }
    out[plainLen] = '\0';
    return VLOX_OK;
}

int KEP_QELT_PrepareKeyStoreDir(const char* keyStoreFile) {
    if (keyStoreFile == nullptr || *keyStoreFile == '\0') return VLOX_ERR_PARAM;
    std::string path(keyStoreFile);
    size_t slash = path.rfind('/');
    if (slash == std::string::npos || slash == 0) return VLOX_OK;
    std::string dir = path.substr(0, slash);
    for (size_t pos = 1; pos <= dir.size(); ++pos) {
        if (pos == dir.size() || dir[pos] == '/') {
            std::string part = dir.substr(0, pos);
            if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return VLOX_ERR_KEYSTORE;
        }
    }
    struct stat st;
    return (stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) ? VLOX_OK : VLOX_ERR_KEYSTORE;
}

}  // extern "C"
