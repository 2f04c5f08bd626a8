#include "VuzSecurityMgr.h"

#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include <ace/Guard_T.h>

#include "BPMemStat.h"
#include "BPOSTime.h"
#include "Base64.h"
#include "KepBaseUtil.h"
#include "KepErrorCode.h"
#include "KepLogLine.h"
#include "boundsafe.h"
#include "kep_syspath.h"
#include "qelt.h"

namespace {

const char* const kTitle = "CSecurityMgr";
const int KEY_LEN = 32;
const int SALT_LEN = 16;
const int SPLIT_BUF = 256;
const size_t QELT_PLAIN_BUF = 256;
const time_t SWEEP_INTERVAL = 600;

std::atomic<unsigned int> g_keyStoreChanges{0};

}  // namespace

CSecurityMgr CSecurityMgr::m_instance;

CSecurityMgr::CSecurityMgr()
    : m_init(false),
      m_initTried(false),
      m_lastTime(0),
      m_KSFStateHandler(nullptr),
      m_watcherOpen(false),
      m_watchFailureReported(false) {}

CSecurityMgr::~CSecurityMgr() {
    m_FileWatcher.close();
    BP_Delete(m_KSFStateHandler, BP_MEM_ID_MAX);
}

CSecurityMgr& CSecurityMgr::Instance() {
    if (!m_instance.m_initTried.load()) {
        ACE_Guard<ACE_Recursive_Thread_Mutex> guard(m_instance.m_Mutex);
        if (!m_instance.m_initTried.load()) {
            (void)m_instance.Init();
            m_instance.m_initTried = true;
        }
    }
    return m_instance;
}

bool CSecurityMgr::Init() {
    if (!m_securityServer.Init()) {
        KEP_LOGLINE_ERROR(1, kTitle, "%s", "m_securityServer init failed");
        return false;
    }
    (void)WatchKeyStore();
    unsigned char key[KEY_LEN + 1] = {0};
    if (GenerateRandom(key, KEY_LEN) != 0) {
        KEP_LOGLINE_ERROR(1, kTitle, "%s", "Failed to generate decryptKey");
        return false;
    }
    SetKey(key, KEY_LEN);
    (void)memset_s(key, sizeof(key), 0, sizeof(key));
    m_lastTime = static_cast<time_t>(BP::OSTime::Time());
    m_init = true;
    return true;
}

bool CSecurityMgr::WatchKeyStore() {
    ACE_Guard<ACE_Recursive_Thread_Mutex> guard(m_Mutex);
    if (m_KSFStateHandler != nullptr) {
        return true;
    }
    const bool report = !m_watchFailureReported;
    if (!m_watcherOpen) {
        if (m_FileWatcher.open(nullptr) != 0) {
            if (report) {
                KEP_LOGLINE_ERROR(1, kTitle, "%s", "File watcher open failed");
            }
            m_watchFailureReported = true;
            return false;
        }
        m_watcherOpen = true;
    }
    InotifyConfigHandler* handler = BP_New<InotifyConfigHandler>(BP_MEM_ID_MAX);
    if (handler == nullptr) {
        KEP_LOGLINE_ERROR(1, kTitle, "%s", "failed to alloc memory for m_KSFStateHandler");
        return false;
    }
    handler->setFullFilePath(VESK::SystemPath(KSF_FILE));
    handler->setCallback([]() { (void)HandleKSFEventCallBack(); });
    if (m_FileWatcher.AddWatch(handler) != 0) {
        // Without the key-store folder there is nothing to watch yet; the rest
        // of the manager works. Reported once, tried again by the sweep.
        if (report) {
            KEP_LOGLINE_ERROR(1, kTitle, "File watcher add handler failed, key store[%s] is not watched",
                              VESK::SystemPath(KSF_FILE).c_str());
        }
        m_watchFailureReported = true;
        BP_Delete(handler, BP_MEM_ID_MAX);
        return false;
    }
    m_KSFStateHandler = handler;
    return true;
}

int CSecurityMgr::VUZHandlePublicKeyRequest(BP::CCmd* pCmd) { return m_securityServer.HandlePublicKeyRequest(pCmd); }

int CSecurityMgr::VUZHandleExchangeKeyRequest(BP::CCmd* pCmd) {
    return m_securityServer.HandleExchangeKeyRequest(pCmd, nullptr);
}

void CSecurityMgr::SecurityMgrExchangeKey() {
    const time_t now = static_cast<time_t>(BP::OSTime::Time());
    if (now - m_lastTime.load() >= SWEEP_INTERVAL) {
        if (m_init.load()) {
            (void)WatchKeyStore();
        }
        m_securityServer.RemoveTimeoutExchangeKey();
        m_lastTime = now;
    }
}

int CSecurityMgr::HandleSecurity(const char* srcSecurity, char* dstSecurity, int& dstSecurityLen, int /*unused*/,
                                 const std::string& transID) {
    if (srcSecurity == nullptr || dstSecurity == nullptr) {
        KEP_LOGLINE_ERROR(1, kTitle, "%s", "Handle security input param error.");
        return 1;
    }
    if (*srcSecurity == '\0') {
        KEP_LOGLINE_WARN(kTitle, "%s", "srcSecurity len is 0, no need to decrypt");
        dstSecurityLen = 0;
        return 0;
    }
    if (!m_securityServer.SecurityDecrypt(transID, srcSecurity, dstSecurity, dstSecurityLen)) {
        KEP_LOGLINE_ERROR(KEP_VUZ_DECRYPT_SECURITY_ERROR, "BP process decrypt security error.", "transID[%s]",
                          transID.c_str());
        return KEP_VUZ_DECRYPT_SECURITY_ERROR;
    }
    return 0;
}

int CSecurityMgr::EncryptForExternal(const std::string& strTransID, const char* input, int inputLen,
                                     std::string& output) {
    if (input == nullptr || inputLen == 0) {
        KEP_LOGLINE_ERROR(1, kTitle, "%s", "Handle security input param error.");
        return 1;
    }
    return m_securityServer.SecurityEncrypt(strTransID, input, inputLen, output) ? 0 : KEP_VUZ_DECRYPT_SECURITY_ERROR;
}

void CSecurityMgr::SetKey(const unsigned char* key, int length) { (void)m_aes.SetKey(key, length); }

int CSecurityMgr::EncryptString(const char* input, char* output, int outLen) {
    if (input == nullptr) {
        KEP_LOGLINE_ERROR(KEP_NULL_POINTER, kTitle, "%s", "inputString is null.");
        return KEP_NULL_POINTER;
    }
    if (*input == '\0') {
        KEP_LOGLINE_WARN(kTitle, "%s", "inputString len is 0, will not encrypt");
        return 0;
    }
    if (output == nullptr || outLen <= 0) {
        KEP_LOGLINE_ERROR(KEP_NULL_POINTER, kTitle, "%s", "outputString is null.");
        return KEP_NULL_POINTER;
    }
    const int size = VESK::CAES::GetStringEncryptedBufferLen(input);
    if (size <= 0) {
        KEP_LOGLINE_ERROR(1, kTitle, "%s", "Get length of buffer fail.");
        return 1;
    }
    std::unique_ptr<char[]> buffer(new (std::nothrow) char[size]());
    if (!buffer) {
        KEP_LOGLINE_ERROR(1, kTitle, "%s", "New a memory fail.");
        return 1;
    }
    BP_MemInc(BP_MEM_ID_MAX);
    const int ret = EncryptWithSalt(input, static_cast<int>(std::strlen(input)), buffer.get(), size, output, outLen);
    buffer.reset();
    BP_MemDec(BP_MEM_ID_MAX);
    if (ret != 0) {
        KEP_LOGLINE_ERROR(1, kTitle, "%s", "EncryptWithSalt failed");
        return 1;
    }
    return 0;
}

int CSecurityMgr::EncryptWithSalt(const char* input, int inputLen, char* encryptBuff, int encryptBuffLen, char* output,
                                  int outLen) {
    unsigned char salt[SALT_LEN] = {0};
    if (GenerateRandom(salt, SALT_LEN) != 0) {
        KEP_LOGLINE_ERROR(1, kTitle, "%s", "Failed to generate random chars");
        return 1;
    }
    const int saltTextSize = VESK::CBase64::GetEncodeBinarySize(SALT_LEN) + 1;
    std::vector<unsigned char> saltText(static_cast<size_t>(saltTextSize), 0);
    int result = 0;
    int saltTextLen = saltTextSize;
    if (!m_aes.EncryptCbcByRandomIV(input, inputLen, reinterpret_cast<const char*>(salt), SALT_LEN, encryptBuff,
                                    encryptBuffLen)) {
        KEP_LOGLINE_ERROR(1, kTitle, "%s", "Encrypt failed.");
        result = 1;
    } else if (!VESK::CBase64::EncodeBinary(salt, SALT_LEN, saltText.data(), saltTextLen)) {
        KEP_LOGLINE_ERROR(1, kTitle, "%s", "CBase64::EncodeBinary error");
        result = 1;
    } else {
        result =
            BuildEncryptStringWithSalt(encryptBuff, reinterpret_cast<const char*>(saltText.data()), output, outLen);
    }
    (void)memset_s(encryptBuff, static_cast<size_t>(encryptBuffLen), 0, static_cast<size_t>(encryptBuffLen));
    (void)memset_s(salt, sizeof(salt), 0, sizeof(salt));
    (void)memset_s(saltText.data(), saltText.size(), 0, saltText.size());
    return result;
}

int CSecurityMgr::BuildEncryptStringWithSalt(const char* encryptStr, const char* salt, char* output, int outLen) {
    if (encryptStr == nullptr || salt == nullptr || output == nullptr || outLen <= 0) return 1;
    const size_t size = static_cast<size_t>(outLen);
    if (strncat_s(output, size, encryptStr, std::strlen(encryptStr)) != 0 ||
        strncat_s(output, size, SALT_VALUE_DELIMITER, std::strlen(SALT_VALUE_DELIMITER)) != 0 ||
        strncat_s(output, size, salt, std::strlen(salt)) != 0) {
        // A cut stored string could never be decrypted: report it, leave nothing.
        output[0] = '\0';
        KEP_LOGLINE_ERROR(1, kTitle, "%s", "strncat_s failed!");
        return 1;
    }
    return 0;
}

int CSecurityMgr::GetEncryptStringAndSalt(const char* input, size_t inputLen, char* encryptStr, char* salt,
                                          size_t buffSize) {
    if (input == nullptr || encryptStr == nullptr || salt == nullptr || inputLen == 0 || buffSize == 0) return 1;
    size_t pos = 0;
    while (pos + 1 < inputLen && !(input[pos] == '$' && input[pos + 1] == '#')) ++pos;
    if (pos + 1 >= inputLen) return 1;  // no delimiter: no salt part
    if (strncpy_s(encryptStr, buffSize, input, pos) != 0) {
        KEP_LOGLINE_ERROR(1, kTitle, "%s", "strncpy_s encryptStr failed!");
        return 1;
    }
    if (strncpy_s(salt, buffSize, input + pos + 2, inputLen - pos - 2) != 0) {
        KEP_LOGLINE_ERROR(1, kTitle, "%s", "strncpy_s encryptSalt failed!");
        return 1;
    }
    return 0;
}

int CSecurityMgr::DecryptString(const char* input, char* output, int outLen) {
    if (input == nullptr || output == nullptr) {
        KEP_LOGLINE_ERROR(KEP_NULL_POINTER, kTitle, "%s", "inputString or outputString is null.");
        return KEP_NULL_POINTER;
    }
    if (*input == '\0') {
        KEP_LOGLINE_WARN(kTitle, "%s", "inputString len is 0, no need to decrypt");
        return 0;
    }
    char encrypt[SPLIT_BUF] = {0};
    char saltText[SPLIT_BUF] = {0};
    if (GetEncryptStringAndSalt(input, std::strlen(input), encrypt, saltText, SPLIT_BUF) != 0) {
        (void)memset_s(encrypt, sizeof(encrypt), 0, sizeof(encrypt));
        (void)memset_s(saltText, sizeof(saltText), 0, sizeof(saltText));
        KEP_LOGLINE_ERROR(KEP_NULL_POINTER, kTitle, "%s", "GetEncryptStringAndSalt failed.");
        return KEP_NULL_POINTER;
    }
    const int saltSize = VESK::CBase64::GetDecodeBinarySize(static_cast<int>(std::strlen(saltText)));
    std::vector<unsigned char> salt(static_cast<size_t>(saltSize > 0 ? saltSize : 1), 0);
    int saltLen = saltSize;
    int result = 0;
    if (!VESK::CBase64::DecodeBinary(reinterpret_cast<const unsigned char*>(saltText),
                                     static_cast<int>(std::strlen(saltText)), salt.data(), saltLen)) {
        KEP_LOGLINE_ERROR(1, kTitle, "%s", "CBase64::DecodeBinary failed");
        result = 1;
    } else {
        int plainLen = outLen;
        if (!m_aes.DecryptCbcByRandomIV(encrypt, reinterpret_cast<const char*>(salt.data()), saltLen, output,
                                        plainLen)) {
            KEP_LOGLINE_ERROR(1, kTitle, "%s", "DecryptCbcByRandomIV failed.");
            result = 1;
        }
    }
    (void)memset_s(salt.data(), salt.size(), 0, salt.size());
    (void)memset_s(encrypt, sizeof(encrypt), 0, sizeof(encrypt));
    return result;
}

int CSecurityMgr::QELTEncryptString(const char* input, size_t inputLen, std::string& output) {
    if (input == nullptr || inputLen == 0) {
        KEP_LOGLINE_ERROR(KEP_PARA_INVALID, kTitle, "%s", "invalid params, inputLen is 0");
        return KEP_PARA_INVALID;
    }
    int cipherLen = 0;
    (void)KEP_QELT_GetEncryptKeyLen(static_cast<unsigned int>(inputLen), &cipherLen);
    if (cipherLen <= 0) {
        KEP_LOGLINE_ERROR(1, kTitle, "%s", "KEP_QELT_GetEncryptKeyLen get buff len is 0");
        return 1;
    }
    std::unique_ptr<char[]> buffer(new (std::nothrow) char[static_cast<size_t>(cipherLen)]());
    if (!buffer) {
        KEP_LOGLINE_ERROR(1, kTitle, "%s", "alloc memory failed");
        return 1;
    }
    if (KEP_QELT_EncryptKey(input, static_cast<unsigned int>(inputLen), buffer.get(), &cipherLen, 1) != 0) {
        KEP_LOGLINE_ERROR(1, kTitle, "%s", "KEP_QELT_EncryptKey failed");
        return 1;
    }
    output.assign(buffer.get(), static_cast<size_t>(cipherLen));
    return 0;
}

int CSecurityMgr::QELTDecryptString(const std::string& input, char* output, size_t outLen) {
    if (input.empty()) {
        KEP_LOGLINE_ERROR(KEP_PARA_INVALID, kTitle, "%s", "invalid params, inputString is empty");
        return KEP_PARA_INVALID;
    }
    if (outLen == 0 || output == nullptr) {
        KEP_LOGLINE_ERROR(KEP_PARA_INVALID, kTitle, "%s", "invalid params, outLen is 0");
        return KEP_PARA_INVALID;
    }
    // QELT writes up to the sealed text's length: never less room than that.
    const size_t size = input.size() + 1 > QELT_PLAIN_BUF ? input.size() + 1 : QELT_PLAIN_BUF;
    std::vector<char> plain(size, 0);
    if (KEP_QELT_DecryptKey(input.c_str(), static_cast<unsigned int>(input.size()), plain.data(), 1) != 0) {
        KEP_LOGLINE_ERROR(1, kTitle, "%s", "KEP_QELT_DecryptKey failed");
        return 1;
    }
    const size_t length = strnlen(plain.data(), plain.size());
    int result = 0;
    if (length >= outLen) {
        KEP_LOGLINE_ERROR(KEP_PARA_INVALID, kTitle, "%s", "outLen is too short");
        result = KEP_PARA_INVALID;
    } else if (strncpy_s(output, outLen, plain.data(), length) != 0) {
        KEP_LOGLINE_ERROR(KEP_OPERATE_MEMORY_ERROR, kTitle, "%s", "strncpy_s failed");
        result = KEP_OPERATE_MEMORY_ERROR;
    }
    (void)memset_s(plain.data(), plain.size(), 0, plain.size());
    return result;
}

unsigned int CSecurityMgr::KeyStoreChanges() { return g_keyStoreChanges.load(); }

int HandleKSFEventCallBack() {
    ++g_keyStoreChanges;
    KEP_LOGLINE_INFO("FileStateHandler::HandleEvent", "%s", "KSF file has been modified");
    if (KEP_QELT_VloxResetEx() != 0) {
        KEP_LOGLINE_WARN("FileStateHandler::HandleEvent", "%s", "KEP_QELT_VloxResetEx failed");
    }
    return 1;
}
