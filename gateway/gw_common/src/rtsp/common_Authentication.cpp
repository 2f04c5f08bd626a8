// Authorization values for RTSP and HTTP requests.
#include "VuzAuthenticator.h"

#include <sys/time.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "BPMemStat.h"
#include "Base64.h"
#include "KepErrorCode.h"
#include "KepLogLine.h"
#include "KepSecurity.h"
#include "VuzPasswordDecrypter.h"

namespace {
const char* const kTitle = "Common authenticator.";
const int kPasswordRoom = 256;

std::atomic<IVuzPasswordDecrypter*> g_decrypter(nullptr);
std::atomic<unsigned int> g_nonceCounter(0);

void Wipe(void* p, size_t n) {
    volatile unsigned char* v = static_cast<volatile unsigned char*>(p);
    while (n-- > 0) *v++ = 0;
}

// Zeroed on destruction: clear passwords and texts made from them.
struct SecretBuffer {
    explicit SecretBuffer(size_t n) : data(n, '\0') {}
    ~SecretBuffer() { Wipe(&data[0], data.size()); }
    char* get() { return &data[0]; }
    std::string data;
};

// A value handed to the caller, who frees it with delete[]: not counted.
char* NewText(const std::string& text) {
    char* out = new (std::nothrow) char[text.size() + 1];
    if (out == nullptr) return nullptr;
    std::memcpy(out, text.c_str(), text.size() + 1);
    return out;
}
}  // namespace

void VuzSetPasswordDecrypter(IVuzPasswordDecrypter* decrypter) { g_decrypter = decrypter; }

int VuzDecryptPassword(const char* stored, char* out, int size) {
    if (stored == nullptr || out == nullptr || size < 1) return KEP_FAIL;
    std::memset(out, 0, size);
    if (stored[0] == '\0') return 0;
    IVuzPasswordDecrypter* d = g_decrypter.load();
    if (d == nullptr || d->DecryptString(stored, out, size) != 0) {
        Wipe(out, size);
        return KEP_FAIL;
    }
    out[size - 1] = '\0';
    return 0;
}

CCommonAuthenticator::CCommonAuthenticator()
    : fRealm(nullptr), fNonce(nullptr), fAlgo(nullptr), fUsername(nullptr), fPassword(nullptr), fPasswordIsMD5(false) {}

CCommonAuthenticator::CCommonAuthenticator(const char* szusername, const char* szpassword, bool passwordIsMD5)
    : CCommonAuthenticator() {
    AssignUsernameAndPassword(szusername, szpassword, passwordIsMD5);
}

CCommonAuthenticator::CCommonAuthenticator(const CCommonAuthenticator& orig) : CCommonAuthenticator() { assign(orig); }

CCommonAuthenticator& CCommonAuthenticator::operator=(const CCommonAuthenticator& rightSide) {
    if (&rightSide != this) {
        reset();
        assign(rightSide);
    }
    return *this;
}

CCommonAuthenticator::~CCommonAuthenticator() { reset(); }

void CCommonAuthenticator::assign(const CCommonAuthenticator& other) {
    AssignRealmAndNonce(other.fRealm, other.fNonce, other.fAlgo);
    AssignUsernameAndPassword(other.fUsername, other.fPassword, other.fPasswordIsMD5);
}

char* CCommonAuthenticator::strDup(const char* str) {
    if (str == nullptr) return nullptr;
    const size_t n = std::strlen(str);
    char* out = new (std::nothrow) char[n + 1];
    if (out == nullptr) return nullptr;
    BP_MemInc(BP_MEM_ID_MAX);
    std::memcpy(out, str, n + 1);
    return out;
}

void CCommonAuthenticator::strFree(char*& str, bool wipe) {
    if (str == nullptr) return;
    if (wipe) Wipe(str, std::strlen(str));
    delete[] str;
    str = nullptr;
    BP_MemDec(BP_MEM_ID_MAX);
}

void CCommonAuthenticator::reset() {
    ResetRealmAndNonce();
    ResetUsernameAndPassword();
}

void CCommonAuthenticator::ResetRealmAndNonce() {
    strFree(fRealm, false);
    strFree(fNonce, false);
    strFree(fAlgo, false);
}

void CCommonAuthenticator::ResetUsernameAndPassword() {
    strFree(fUsername, false);
    strFree(fPassword, true);
    fPasswordIsMD5 = false;
}

void CCommonAuthenticator::ResetRealm() { strFree(fRealm, false); }

void CCommonAuthenticator::AssignRealmAndNonce(const char* realm, const char* nonce, const char* algo) {
    fRealm = strDup(realm);
    fNonce = strDup(nonce);
    fAlgo = strDup(algo);
}

void CCommonAuthenticator::AssignUsernameAndPassword(const char* username, const char* password, bool passwordIsMD5) {
    fUsername = strDup(username);
    fPassword = strDup(password);
    fPasswordIsMD5 = passwordIsMD5;
}

void CCommonAuthenticator::AssignRealm(const char* realm) { fRealm = strDup(realm); }

void CCommonAuthenticator::SetRealmAndNonce(const char* szrealm, const char* sznonce, const char* szalgo) {
    ResetRealmAndNonce();
    AssignRealmAndNonce(szrealm, sznonce, szalgo);
}

void CCommonAuthenticator::SetRealmAndRandomNonce(const char* szrealm, const char* szalgo) {
    ResetRealmAndNonce();
    struct {
        int64_t sec;
        int64_t usec;
        uint32_t counter;
        uint32_t zero;
    } seed;
    struct timeval tv;
    gettimeofday(&tv, nullptr);
    seed.sec = tv.tv_sec;
    seed.usec = tv.tv_usec;
    seed.counter = ++g_nonceCounter;
    seed.zero = 0;
    char hex[33] = {0};
    (void)KEP_Security_MD5_Hex(&seed, static_cast<int>(sizeof(seed)), hex);
    fNonce = strDup(hex);
    fRealm = strDup(szrealm);
    fAlgo = strDup(szalgo);
}

void CCommonAuthenticator::SetUsernameAndPassword(const char* szusername, const char* szpassword, bool passwordIsMD5) {
    ResetUsernameAndPassword();
    AssignUsernameAndPassword(szusername, szpassword, passwordIsMD5);
}

void CCommonAuthenticator::setAuthInfo(const char* szusername, const char* szpassword, bool passwordIsMD5,
                                       const char* szrealm, const char* sznonce, const char* szalgo) {
    SetUsernameAndPassword(szusername, szpassword, passwordIsMD5);
    if (sznonce != nullptr) {
        SetRealmAndNonce(szrealm, sznonce, szalgo);
    } else {
        SetRealmAndRandomNonce(szrealm, szalgo);
    }
}

void CCommonAuthenticator::SetRealm(const char* szrealm) {
    ResetRealm();
    AssignRealm(szrealm);
}

char* CCommonAuthenticator::base64Encode(const char* origSigned, unsigned int origLength) {
    if (origSigned == nullptr) return nullptr;
    const int size = VESK::CBase64::GetEncodeBinarySize(static_cast<int>(origLength));
    char* out = new (std::nothrow) char[size];
    if (out == nullptr) return nullptr;
    BP_MemInc(BP_MEM_ID_MAX);
    out[0] = '\0';
    int outLen = size;
    if (origLength > 0 &&
        !VESK::CBase64::EncodeBinary(reinterpret_cast<const unsigned char*>(origSigned), static_cast<int>(origLength),
                                     reinterpret_cast<unsigned char*>(out), outLen)) {
        strFree(out, false);
        return nullptr;
    }
    return out;
}

const char* CCommonAuthenticator::ComputeDigestResponse(const char* cmd, const char* url) {
    if (cmd == nullptr || url == nullptr) return nullptr;
    SecretBuffer password(kPasswordRoom);
    if (fPassword == nullptr || VuzDecryptPassword(fPassword, password.get(), kPasswordRoom) != 0) {
        KEP_LOGLINE_ERROR(KEP_FAIL, kTitle, "Failed.");
        return nullptr;
    }
    const char* user = fUsername != nullptr ? fUsername : "";
    const char* realm = fRealm != nullptr ? fRealm : "";
    const char* nonce = fNonce != nullptr ? fNonce : "";
    const bool sha256 = fAlgo != nullptr && std::strcmp(fAlgo, "SHA-256") == 0;
    SecretBuffer ha1(65);
    char response[65] = {0};
    if (sha256) {
        if (KEP_Security_Http_SHA256_DigestCalcHA1("", user, realm, password.get(), "", "", ha1.get()) != 0 ||
            KEP_Security_Http_SHA256_DigestCalcResponse(ha1.get(), nonce, "", "", "", cmd, url, "", response) != 0) {
            return nullptr;
        }
    } else {
        if (fPasswordIsMD5) {
            // The stored secret is HA1 itself: exactly 32 hex digits.
            const size_t n = std::strlen(password.get());
            if (n != 32 || std::strspn(password.get(), "0123456789abcdefABCDEF") != 32) {
                KEP_LOGLINE_ERROR(KEP_FAIL, kTitle, "strncpy_s ha1Buf failed!");
                return nullptr;
            }
            std::memcpy(ha1.get(), password.get(), 33);
        } else if (KEP_Security_Http_MD5_DigestCalcHA1("", user, realm, password.get(), "", "", ha1.get()) != 0) {
            KEP_LOGLINE_ERROR(KEP_FAIL, kTitle, "snprintf_s ha1Data failed");
            return nullptr;
        }
        if (KEP_Security_Http_MD5_DigestCalcResponse(ha1.get(), nonce, "", "", "", cmd, url, "", response) != 0) {
            KEP_LOGLINE_ERROR(KEP_FAIL, kTitle, "snprintf_s digestData failed");
            return nullptr;
        }
    }
    char* out = static_cast<char*>(std::malloc(std::strlen(response) + 1));
    if (out == nullptr) {
        KEP_LOGLINE_ERROR(KEP_FAIL, kTitle, "Fail to alloc memory.");
        return nullptr;
    }
    std::memcpy(out, response, std::strlen(response) + 1);
    return out;
}

void CCommonAuthenticator::ReclaimDigestResponse(const char* responseStr) const {
    std::free(const_cast<char*>(responseStr));
}

char* CCommonAuthenticator::CreateCCommonAuthenticatorString(const char* cmd, const char* url) {
    // No credentials, or the server has not asked: no Authorization line.
    if (fUsername == nullptr || fPassword == nullptr || fRealm == nullptr) return NewText("");
    if (fNonce != nullptr && fNonce[0] != '\0') {
        const char* response = ComputeDigestResponse(cmd, url);
        if (response == nullptr) return nullptr;
        std::string value = "Digest ";
        if (fAlgo != nullptr && fAlgo[0] != '\0') value += std::string("algorithm=") + fAlgo + ", ";
        value += std::string("username=\"") + fUsername + "\", realm=\"" + fRealm + "\", nonce=\"" + fNonce +
                 "\", uri=\"" + (url != nullptr ? url : "") + "\", response=\"" + response + "\"";
        ReclaimDigestResponse(response);
        return NewText(value);
    }
    // A realm without a nonce: the server asked for Basic.
    SecretBuffer password(kPasswordRoom);
    if (VuzDecryptPassword(fPassword, password.get(), kPasswordRoom) != 0) {
        KEP_LOGLINE_ERROR(KEP_FAIL, kTitle, "Failed.");
        return nullptr;
    }
    SecretBuffer userPass(std::strlen(fUsername) + std::strlen(password.get()) + 2);
    const int n = std::snprintf(userPass.get(), userPass.data.size(), "%s:%s", fUsername, password.get());
    if (n < 0 || static_cast<size_t>(n) >= userPass.data.size()) {
        KEP_LOGLINE_ERROR(KEP_FAIL, kTitle, "snprintf_s usernamePassword failed");
        return nullptr;
    }
    char* encoded = base64Encode(userPass.get(), static_cast<unsigned int>(n));
    if (encoded == nullptr) return nullptr;
    SecretBuffer value(std::strlen(encoded) + 8);
    std::snprintf(value.get(), value.data.size(), "Basic %s", encoded);
    Wipe(encoded, std::strlen(encoded));
    strFree(encoded, false);
    return NewText(value.get());
}
