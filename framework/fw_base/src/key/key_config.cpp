#include "BPKeyConfig.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "BPDirectory.h"
#include "KepErrorCode.h"
#include "KepLogLine.h"
#include "sealkit.h"

namespace {

const char kSslPath[] = "Keys/BP_SslKey";
const char kNetPath[] = "Keys/FW_NetKey";
const char kSftpPath[] = "Keys/BP_SftpKey";
const char kDbPath[] = "Keys/BP_DBKey";

}  // namespace

namespace BP {

bool CLoadBPKeyConfig::GetKeyElement(const char* path, std::string& value) {
    value.clear();
    if (!m_oXml.FindElemEx(path)) {
        FindFailAlarm(path, "NA");
        return false;
    }
    const char* text = m_oXml.GetElemValue();
    if (text == nullptr || *text == '\0') {
        InvalidValueAlarm(path, text != nullptr ? text : "", "NA");
        return false;
    }
    value = text;
    return true;
}

bool CLoadBPKeyConfig::GetSSLTcpServerKeyElement(std::string& value) { return GetKeyElement(kSslPath, value); }
bool CLoadBPKeyConfig::GetZORVPKeyElement(std::string& value) { return GetKeyElement(kNetPath, value); }
bool CLoadBPKeyConfig::GetSFTPKeyElement(std::string& value) { return GetKeyElement(kSftpPath, value); }
bool CLoadBPKeyConfig::GetDBConectionKeyElement(std::string& value) { return GetKeyElement(kDbPath, value); }

int CLoadBPKeyConfig::LoadBPKeyConfig(const std::string& file) {
    if (file.empty()) {
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "Load BP key Config File", "%s", "parameter is invalid.");
        return -1;
    }
    std::string ssl, net, sftp, db;
    if (!GetSSLTcpServerKeyElement(ssl)) {
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "Load BP key config", "%s", "fail to load BP SSL TCP server key.");
        return -1;
    }
    if (!GetZORVPKeyElement(net)) {
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "Load BP key config", "%s", "fail to load BP ZORVP key.");
        return -1;
    }
    if (!GetSFTPKeyElement(sftp)) {
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "Load BP key config", "%s", "fail to load BP SFTP key.");
        return -1;
    }
    if (!GetDBConectionKeyElement(db)) {
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "Load BP key config", "%s", "fail to load BP DBConnection key.");
        return -1;
    }
    m_oKeyConfig.SetSSLTcpServerKey(ssl);
    m_oKeyConfig.SetZORVPKey(net);
    m_oKeyConfig.SetSFTPKey(sftp);
    m_oKeyConfig.SetDBConectionKey(db);
    return 0;
}

int CLoadBPKeyConfig::LoadConfigFile(const std::string& file) {
    if (file.empty()) {
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "Load BP key Config File", "%s", "parameter is invalid.");
        return -1;
    }
    SetConfigFile(file);
    if (!m_oXml.Load(file.c_str())) {
        LoadFailAlarm();
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "Load BP key Config File", "load xml file %s failed.", file.c_str());
        return -1;
    }
    if (LoadBPKeyConfig(file) != 0) {
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "Load BP key config", "%s", "fail to load config.");
        return -1;
    }
    return 0;
}

}  // namespace BP

bool CQELT::getKey(const unsigned char* storedText, unsigned char* out) {
    if (storedText == nullptr || out == nullptr) return false;
    size_t textLen = strlen(reinterpret_cast<const char*>(storedText));
    if (textLen < 4) {
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "SDP Decrypt key fail", "%s", "stored key text too short");
        return false;
    }
    size_t decodedLen = textLen / 4 * 3;
    size_t extra = 4;
    const char* tail = reinterpret_cast<const char*>(storedText) + textLen - 3;
    int pads = (tail[0] == '=') + (tail[1] == '=') + (tail[2] == '=');
    if (pads == 2) extra = 3;
    if (pads >= 3) extra = 2;
    std::vector<unsigned char> scratch(decodedLen + extra, 0);
    int n = EVP_DecodeBlock(scratch.data(), storedText, static_cast<int>(textLen));
    bool ok = false;
    if (n < 0) {
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "SDP Decrypt key fail", "%s", "stored key text is not Base64");
    } else {
        unsigned int plainLen = MAX_KEY_LEN;
        int rc = SdpDecrypt(0, scratch.data(), static_cast<unsigned int>(decodedLen), out, &plainLen);
        if (rc != 0) {
            KEP_LOGLINE_ERROR(KEP_BP_ERROR, "SDP Decrypt key fail", "SDP_Decrypt return [%d]", rc);
        } else {
            ok = true;
        }
    }
    OPENSSL_cleanse(scratch.data(), scratch.size());
    return ok;
}

bool CQELT::DecryptKey(const unsigned char* storedText, int length, unsigned char* out) {
    if (storedText == nullptr || length == 0) return false;
    return getKey(storedText, out);
}

bool CQELT::EncryptKey(const unsigned char* plain, int length, unsigned char* out, int outSize) {
    if (plain == nullptr || length <= 0 || outSize <= 0 || out == nullptr) return false;
    unsigned int cipherLen = 100;
    if (SdpGetCipherDataLen(static_cast<unsigned int>(length), &cipherLen) != 0) {
        printf("Initialize failure \n");
        return false;
    }
    if (cipherLen == 0) return false;
    // The Base64 text and its terminator must fit the caller's buffer.
    int need = 0;
    getEncryptKeyLen(length, &need);
    if (need > outSize) {
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "SDP Encrypt key fail", "%s", "output buffer too small");
        return false;
    }
    std::vector<unsigned char> cipher(cipherLen, 0);
    unsigned int written = cipherLen;
    bool ok = false;
    if (SdpEncrypt(0, 7, 0, plain, static_cast<unsigned int>(length), cipher.data(), &written) == 0) {
        int n = EVP_EncodeBlock(out, cipher.data(), static_cast<int>(written));
        ok = n > 0;
    } else {
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "SDP Encrypt key fail", "%s", "SDP_Encrypt fail");
    }
    OPENSSL_cleanse(cipher.data(), cipher.size());
    return ok;
}

void CQELT::getEncryptKeyLen(int plainLength, int* textLength) {
    if (textLength == nullptr || plainLength < 0) return;
    unsigned int cipherLen = 0;
    if (SdpGetCipherDataLen(static_cast<unsigned int>(plainLength), &cipherLen) == 0) {
        *textLength = static_cast<int>(4 * ((cipherLen + 2) / 3) + 1);
    }
}

bool CQELT::getKeyFromxml(std::string& value, const char* path) {
    if (path == nullptr) return false;
    std::string dir;
    if (get_config_directory(dir) != 0) {
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "getKeyFromxml", "%s", "get config directory failed");
        return false;
    }
    std::string file = dir + "/key.xml";
    VESK::CXml xml;
    if (!xml.Load(file.c_str())) {
        KEP_LOGLINE_DEBUG("CQELT::Failed to read config file path[%s]", file.c_str());
        return false;
    }
    if (!xml.FindElemEx(path)) {
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "FindElemEx ", "element = %.500s failed", path);
        return false;
    }
    const char* v = xml.GetElemValue();
    value = v != nullptr ? v : "";
    return true;
}
