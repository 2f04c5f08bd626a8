#include "osscipher.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

struct OSS_CIPHER_CTX {
    unsigned char workKey[16];
};

namespace {

const size_t KEY_LEN = 16;
const size_t IV_LEN = 16;
const size_t MAX_FILE_LEN = 4096;
const size_t MAX_CIPHER_TEXT = 64 * 1024;

struct CipherHandle {
    EVP_CIPHER* cipher = nullptr;
    ~CipherHandle() { EVP_CIPHER_free(cipher); }
};

// SM4-CBC of the default provider, or null when OpenSSL does not offer it.
EVP_CIPHER* FetchSm4() { return EVP_CIPHER_fetch(nullptr, "SM4-CBC", nullptr); }

std::string Base64Encode(const unsigned char* data, size_t length) {
    std::string out(4 * ((length + 2) / 3) + 1, '\0');
    const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(&out[0]), data, static_cast<int>(length));
    out.resize(n > 0 ? static_cast<size_t>(n) : 0);
    return out;
}

bool Base64Decode(const std::string& text, std::vector<unsigned char>& out) {
    if (text.empty() || text.size() % 4 != 0) return false;
    out.assign(text.size() / 4 * 3, 0);
    const int n =
        EVP_DecodeBlock(out.data(), reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
    if (n < 0) return false;
    size_t pad = 0;
    if (text[text.size() - 1] == '=') ++pad;
    if (text[text.size() - 2] == '=') ++pad;
    out.resize(static_cast<size_t>(n) - pad);
    return true;
}

// The file's text without surrounding white space; false when it cannot be read.
bool ReadKeyFile(const char* path, std::string& text) {
    FILE* file = std::fopen(path, "rb");
    if (file == nullptr) return false;
    char buffer[MAX_FILE_LEN + 1];
    const size_t n = std::fread(buffer, 1, MAX_FILE_LEN, file);
    std::fclose(file);
    text.assign(buffer, n);
    OPENSSL_cleanse(buffer, sizeof(buffer));
    const size_t begin = text.find_first_not_of(" \t\r\n");
    const size_t end = text.find_last_not_of(" \t\r\n");
    text = begin == std::string::npos ? std::string() : text.substr(begin, end - begin + 1);
    return true;
}

// IV || SM4-CBC(key, in); false on an OpenSSL failure.
bool Seal(EVP_CIPHER* cipher, const unsigned char* key, const unsigned char* in, size_t inLen,
          std::vector<unsigned char>& out) {
    out.assign(IV_LEN + inLen + 16, 0);
    if (RAND_bytes(out.data(), static_cast<int>(IV_LEN)) != 1) return false;
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    if (ctx == nullptr) return false;
    int n1 = 0;
    int n2 = 0;
    const bool ok = EVP_EncryptInit_ex2(ctx, cipher, key, out.data(), nullptr) == 1 &&
                    EVP_EncryptUpdate(ctx, out.data() + IV_LEN, &n1, in, static_cast<int>(inLen)) == 1 &&
                    EVP_EncryptFinal_ex(ctx, out.data() + IV_LEN + n1, &n2) == 1;
    EVP_CIPHER_CTX_free(ctx);
    out.resize(ok ? IV_LEN + static_cast<size_t>(n1 + n2) : 0);
    return ok;
}

bool Open(EVP_CIPHER* cipher, const unsigned char* key, const std::vector<unsigned char>& in,
          std::vector<unsigned char>& out) {
    if (in.size() < IV_LEN + 16 || (in.size() - IV_LEN) % 16 != 0) return false;
    out.assign(in.size(), 0);
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    if (ctx == nullptr) return false;
    int n1 = 0;
    int n2 = 0;
    const bool ok =
        EVP_DecryptInit_ex2(ctx, cipher, key, in.data(), nullptr) == 1 &&
        EVP_DecryptUpdate(ctx, out.data(), &n1, in.data() + IV_LEN, static_cast<int>(in.size() - IV_LEN)) == 1 &&
        EVP_DecryptFinal_ex(ctx, out.data() + n1, &n2) == 1;
    EVP_CIPHER_CTX_free(ctx);
    if (!ok) {
        OPENSSL_cleanse(out.data(), out.size());
        out.clear();
        return false;
    }
    out.resize(static_cast<size_t>(n1 + n2));
    return true;
}

void Wipe(std::vector<unsigned char>& v) {
    if (!v.empty()) OPENSSL_cleanse(v.data(), v.size());
    v.clear();
}

bool WriteSecretFile(const char* path, const std::string& text) {
    const int fd = ::open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    const std::string line = text + "\n";
    const bool ok = ::write(fd, line.data(), line.size()) == static_cast<ssize_t>(line.size());
    return ::close(fd) == 0 && ok;
}

}  // namespace

extern "C" {

int ossCipherInitFromFile(OSS_CIPHER_CTX** ctx, const char* rootKeyFile, const char* workKeyFile) {
    if (ctx == nullptr || rootKeyFile == nullptr || workKeyFile == nullptr) return RTN_ERR_PARM;
    *ctx = nullptr;
    if (*rootKeyFile == '\0' || *workKeyFile == '\0') return RTN_ERR_INIT_NO_FILE;
    CipherHandle sm4;
    sm4.cipher = FetchSm4();
    if (sm4.cipher == nullptr) return RTN_NOT_SUPPORT_ARG;

    std::string rootText;
    std::string workText;
    if (!ReadKeyFile(rootKeyFile, rootText) || !ReadKeyFile(workKeyFile, workText)) return RTN_ERR_INIT_NO_FILE;
    std::vector<unsigned char> root;
    if (!Base64Decode(rootText, root) || root.size() != KEY_LEN) {
        Wipe(root);
        return RTN_ERR_INIT_NO_ROOT_KEY;
    }
    std::vector<unsigned char> sealed;
    std::vector<unsigned char> work;
    const bool opened =
        Base64Decode(workText, sealed) && Open(sm4.cipher, root.data(), sealed, work) && work.size() == KEY_LEN;
    Wipe(root);
    if (!opened) {
        Wipe(work);
        return RTN_ERR_INIT_FILE;
    }
    OSS_CIPHER_CTX* made = new (std::nothrow) OSS_CIPHER_CTX;
    if (made == nullptr) {
        Wipe(work);
        return RTN_ERR_MALLOC;
    }
    std::memcpy(made->workKey, work.data(), KEY_LEN);
    Wipe(work);
    *ctx = made;
    return RTN_OK;
}

int ossDecrypt(OSS_CIPHER_CTX* ctx, char* plain, const char* cipher) {
    if (plain == nullptr || cipher == nullptr) return RTN_ERR_PARM;
    plain[0] = '\0';
    if (ctx == nullptr) return RTN_ERR_NOINIT;
    CipherHandle sm4;
    sm4.cipher = FetchSm4();
    if (sm4.cipher == nullptr) return RTN_NOT_SUPPORT_ARG;
    const size_t length = strnlen(cipher, MAX_CIPHER_TEXT + 1);
    if (length > MAX_CIPHER_TEXT) return RTN_ERR_DECODE;
    std::vector<unsigned char> sealed;
    std::vector<unsigned char> out;
    if (!Base64Decode(std::string(cipher, length), sealed) || !Open(sm4.cipher, ctx->workKey, sealed, out)) {
        return RTN_ERR_DECODE;
    }
    if (out.size() > OSS_MAX_PLAIN_LEN || std::memchr(out.data(), '\0', out.size()) != nullptr) {
        Wipe(out);
        return RTN_ERR_DECODE;
    }
    std::memcpy(plain, out.data(), out.size());
    plain[out.size()] = '\0';
    Wipe(out);
    return RTN_OK;
}

int ossEncrypt(OSS_CIPHER_CTX* ctx, const char* plain, char* out, size_t outSize) {
    if (plain == nullptr || out == nullptr || outSize == 0) return RTN_ERR_PARM;
    out[0] = '\0';
    if (ctx == nullptr) return RTN_ERR_NOINIT;
    const size_t length = strnlen(plain, OSS_MAX_PLAIN_LEN + 1);
    if (length > OSS_MAX_PLAIN_LEN) return RTN_ERR_PARM;
    CipherHandle sm4;
    sm4.cipher = FetchSm4();
    if (sm4.cipher == nullptr) return RTN_NOT_SUPPORT_ARG;
    std::vector<unsigned char> sealed;
    if (!Seal(sm4.cipher, ctx->workKey, reinterpret_cast<const unsigned char*>(plain), length, sealed)) {
        return RTN_ERR_DECODE;
    }
    const std::string text = Base64Encode(sealed.data(), sealed.size());
    if (text.size() >= outSize) return RTN_ERR_PARM;
    std::memcpy(out, text.c_str(), text.size() + 1);
    return RTN_OK;
}

int ossCipherContextCleanup(OSS_CIPHER_CTX* ctx) {
    if (ctx == nullptr) return RTN_OK;
    OPENSSL_cleanse(ctx->workKey, sizeof(ctx->workKey));
    delete ctx;
    return RTN_OK;
}

int ossCipherCreateKeyFiles(const char* rootKeyFile, const char* workKeyFile) {
    if (rootKeyFile == nullptr || workKeyFile == nullptr || *rootKeyFile == '\0' || *workKeyFile == '\0') {
        return RTN_ERR_PARM;
    }
    CipherHandle sm4;
    sm4.cipher = FetchSm4();
    if (sm4.cipher == nullptr) return RTN_NOT_SUPPORT_ARG;
    unsigned char root[KEY_LEN];
    unsigned char work[KEY_LEN];
    if (RAND_bytes(root, KEY_LEN) != 1 || RAND_bytes(work, KEY_LEN) != 1) return RTN_ERR_MALLOC;
    std::vector<unsigned char> sealed;
    const bool ok = Seal(sm4.cipher, root, work, KEY_LEN, sealed) &&
                    WriteSecretFile(rootKeyFile, Base64Encode(root, KEY_LEN)) &&
                    WriteSecretFile(workKeyFile, Base64Encode(sealed.data(), sealed.size()));
    OPENSSL_cleanse(root, sizeof(root));
    OPENSSL_cleanse(work, sizeof(work));
    return ok ? RTN_OK : RTN_ERR_INIT_NO_FILE;
}

}  // extern "C"
