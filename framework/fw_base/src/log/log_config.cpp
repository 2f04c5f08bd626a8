#include "BPLogConfig.h"

#include <openssl/crypto.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "AES.h"
#include "BPDirectory.h"
#include "BPKeyConfig.h"
#include "BPValueCheck.h"
#include "ConfigAlarm.h"
#include "KepErrorCode.h"
#include "KepLogLine.h"
#include "OMAdapter.h"
#include "Xml.h"

namespace {

const unsigned long kMiB = 1048576UL;
const unsigned long kMinFileSize = 10 * kMiB;
const unsigned long kMaxFileSize = 30 * kMiB;

const char* const kLevelNames[] = {"EMERG", "ALERT", "CRIT", "ERR", "WARNING", "NOTICE", "INFO"};

void alarm701(const char* file, const std::string& item, const char* value, const char* def) {
    CConfigAlarm::Instance().Alarm(CONFIG_ALARM_ITEM_INVALID, file, item.c_str(), value, def);
}

void copyText(char* dst, size_t size, const std::string& src) {
    size_t n = src.size() < size - 1 ? src.size() : size - 1;
    memcpy(dst, src.data(), n);
    dst[n] = '\0';
}

// The text of an element, or false when it is missing.
bool readValue(VESK::CXml& xml, const std::string& path, std::string& value) {
    if (!xml.FindElemEx(path.c_str())) return false;
    const char* v = xml.GetElemValue();
    value = v != nullptr ? v : "";
    return true;
}

bool exists(VESK::CXml& xml, const std::string& path) { return xml.FindElemEx(path.c_str()); }

// "True"/"False" with the alarm rules of the table; returns the switch.
bool readSwitch(VESK::CXml& xml, const char* file, const std::string& path, bool missingValue, bool alarmWhenMissing,
                bool invalidValue, const char* def) {
    std::string v;
    if (!readValue(xml, path, v)) {
        if (alarmWhenMissing) alarm701(file, path, "NA", def);
        return missingValue;
    }
    if (v == "True") return true;
    if (v == "False") return false;
    alarm701(file, path, v.c_str(), def);
    return invalidValue;
}

// Replaces "${NAME}" by the environment value. False on a malformed text or an unset variable.
bool expandEnv(const std::string& in, std::string& out) {
    out.clear();
    for (size_t i = 0; i < in.size(); ++i) {
        if (in[i] != '$') {
            out += in[i];
            continue;
        }
        if (i + 1 >= in.size() || in[i + 1] != '{') {
            printf("Log base path[%s]: '$' is not followed by '{'\n", in.c_str());
            return false;
        }
        size_t close = in.find('}', i + 2);
        if (close == std::string::npos) {
            printf("Log base path[%s]: missing '}'\n", in.c_str());
            return false;
        }
        std::string name = in.substr(i + 2, close - i - 2);
        const char* value = name.empty() ? nullptr : getenv(name.c_str());
        if (value == nullptr) return false;
        out += value;
        i = close;
    }
    return true;
}

void readSftp(VESK::CXml& xml, FW_LOG_SFTP_INFO* info) {
    memset(info, 0, sizeof(*info));
    info->usPort = 22;
    std::string v;
    if (readValue(xml, "Log/SftpServerInfo/WorkSpace", v) && !v.empty() && v.size() < sizeof(info->szWorkSpace) &&
        IsValidPathName(v.c_str(), 1)) {
        copyText(info->szWorkSpace, sizeof(info->szWorkSpace), v);
    }
    if (readValue(xml, "Log/SftpServerInfo/ServerAddr", v) && v.size() < sizeof(info->szRemoteAddr) &&
        CheckHostName(v.c_str())) {
        copyText(info->szRemoteAddr, sizeof(info->szRemoteAddr), v);
    }
    if (readValue(xml, "Log/SftpServerInfo/ServerPort", v) && CheckHostPort(v.c_str())) {
        info->usPort = static_cast<uint16_t>(atoi(v.c_str()));
    }
    if (readValue(xml, "Log/SftpServerInfo/Username", v) && v.size() < sizeof(info->szUsername)) {
        copyText(info->szUsername, sizeof(info->szUsername), v);
    }
    if (readValue(xml, "Log/SftpServerInfo/Password", v) && v.size() < sizeof(info->szPassword)) {
        copyText(info->szPassword, sizeof(info->szPassword), v);
    }
    if (readValue(xml, "Log/SftpServerInfo/Iv", v) && v.size() < sizeof(info->szIvSalt)) {
        copyText(info->szIvSalt, sizeof(info->szIvSalt), v);
    }
}

bool configLogXml(std::string& file) {
    std::string dir;
    if (get_config_directory(dir) != 0) return false;
    file = dir + "/log.xml";
    return true;
}

bool loadOrAlarm(VESK::CXml& xml, const std::string& file) {
    if (xml.Load(file.c_str())) return true;
    CConfigAlarm::Instance().Alarm(CONFIG_ALARM_LOAD_FAIL, file.c_str(), "", "", "");
    printf("Failed to read log file path[%s]\n", file.c_str());
    fflush(stdout);
    return false;
}

// Sets the element's value, adding it below the cursor's element when missing.
bool setOrAdd(VESK::CXml& xml, const char* name, const std::string& value) {
    if (!xml.FindElem(name) && !xml.AddElem(name)) return false;
    xml.ModifyElemValue(value.c_str());
    const char* now = xml.GetElemValue();
    return now != nullptr && value == now;
}

std::string fieldText(const char* field, size_t size) { return std::string(field, strnlen(field, size)); }

// Encrypts the plain password with the SFTP key of key.xml into a Base64 text.
bool encryptSftpPassword(const std::string& password, const std::string& ivText, std::string& cipherText) {
    std::string dir;
    if (get_config_directory(dir) != 0) {
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "write sftp conf", "%s", "Get DB config directory fail");
        return false;
    }
    BP::CLoadBPKeyConfig keyLoader;
    if (keyLoader.LoadConfigFile(dir + "/key.xml") != 0) {
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "write sftp conf", "%s", "Load BP key config file fail");
        return false;
    }
    unsigned char key[CQELT::MAX_KEY_LEN + 1];
    memset(key, 0, sizeof(key));
    CQELT qelt;
    bool ok = false;
    if (!qelt.getKey(reinterpret_cast<const unsigned char*>(keyLoader.GetBPKeyConfig().GetSFTPKey().c_str()), key)) {
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "Decrypt key from key.xml", "%s", "decrypt pSFTPKey fail");
    } else if (ivText.empty()) {
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "write sftp conf", "%s", "the IV of the SFTP password is empty");
    } else {
        VESK::CAES aes;
        char iv[64];
        memset(iv, 0, sizeof(iv));
        int outSize = VESK::CAES::GetStringEncryptedBufferLen(static_cast<int>(password.size()));
        std::vector<char> out(outSize > 0 ? static_cast<size_t>(outSize) : 1, 0);
        if (!aes.SetKey(key, CQELT::MAX_KEY_LEN)) {
            KEP_LOGLINE_ERROR(KEP_BP_ERROR, "write sftp conf", "%s", "set AES key fail");
        } else if (!aes.DncodeCbcSaltString(ivText.c_str(), iv, sizeof(iv))) {
            KEP_LOGLINE_ERROR(KEP_BP_ERROR, "write sftp conf", "%s", "decode IV of the SFTP password fail");
        } else if (outSize <= 0 || !aes.EncryptCbcString(password.c_str(), iv, out.data(), outSize)) {
            KEP_LOGLINE_ERROR(KEP_BP_ERROR, "write sftp conf", "%s", "encrypt SFTP password fail");
        } else {
            cipherText = out.data();
            ok = true;
        }
        OPENSSL_cleanse(out.data(), out.size());
        OPENSSL_cleanse(iv, sizeof(iv));
    }
    OPENSSL_cleanse(key, sizeof(key));
    return ok;
}

}  // namespace

extern "C" {

bool read_log_config(const char* path, FW_LOG_CONF* conf) {
    if (conf == nullptr) return false;
    memset(conf, 0, sizeof(*conf));
    if (path == nullptr) {
        copyText(conf->Path, sizeof(conf->Path), "../log/");
        printf("Failed to read log file path[%s]\n", "");
        fflush(stdout);
        return false;
    }
    VESK::CXml xml;
    if (!xml.Load(path)) {
        CConfigAlarm::Instance().Alarm(CONFIG_ALARM_LOAD_FAIL, path, "", "", "");
        copyText(conf->Path, sizeof(conf->Path), "../log/");
        printf("Failed to read log file path[%s]\n", path);
        fflush(stdout);
        return false;
    }

    std::string v;
    std::string basePath = "../log/";
    if (!readValue(xml, "Log/LogBasePath", v)) {
        alarm701(path, "Log/LogBasePath", "NA", "../log/");
    } else if (v.empty() || !IsValidPathName(v.c_str(), 0)) {
        alarm701(path, "Log/LogBasePath", v.c_str(), "../log/");
    } else {
        basePath = v;
    }

    std::string module = "BP";
    if (!readValue(xml, "Log/ModuleType", v)) {
        alarm701(path, "Log/ModuleType", "NA", "BP");
    } else if (v.empty()) {
        alarm701(path, "Log/ModuleType", "", "BP");
    } else {
        module = v;
    }
    copyText(conf->ModuleType, sizeof(conf->ModuleType), module);

    if (!readValue(xml, "Log/NodeCode", v)) {
        alarm701(path, "Log/NodeCode", "NA", "NA");
    } else {
        copyText(conf->NodeCode, sizeof(conf->NodeCode), v);
    }

    conf->LogBufferEnable = readSwitch(xml, path, "Log/LogBufferEnable", true, true, true, "True");
    conf->IsBufferDebugLog = readSwitch(xml, path, "Log/IsBufferDebugLog", true, true, true, "True");

    conf->BufferNumber = 100;
    if (!readValue(xml, "Log/BufferNumber", v)) {
        alarm701(path, "Log/BufferNumber", "NA", "100");
    } else if (!IsUnsignedInteger(v.c_str())) {
        alarm701(path, "Log/BufferNumber", v.c_str(), "100");
    } else {
        unsigned long n = strtoul(v.c_str(), nullptr, 10);
        if (n > static_cast<unsigned long>(INT_MAX)) n = INT_MAX;
        conf->BufferNumber = n < 100 ? 100 : static_cast<int>(n);
    }

    std::string expanded;
    if (basePath.find('$') == std::string::npos) {
        copyText(conf->Path, sizeof(conf->Path), basePath);
    } else if (expandEnv(basePath, expanded)) {
        copyText(conf->Path, sizeof(conf->Path), expanded);
    } else {
        std::string logDir;
        if (get_log_directory(logDir) == 0) {
            copyText(conf->Path, sizeof(conf->Path), logDir);
        } else {
            copyText(conf->Path, sizeof(conf->Path), "../log/");
        }
    }

    for (int type = 0; type < TYPE_LOG_MAX; ++type) {
        FW_LOG_INFO& info = conf->LogInfo[type];
        info.Level = KEP_LOG_INFO;
        std::string kind = std::string("Log/") + KEP_GetLogTypeName(type) + "Log";
        if (type == TYPE_RUN && readValue(xml, "Log/RunLog/LogLevel", v)) {
            for (int lv = 1; lv < 7; ++lv) {
                if (v == kLevelNames[lv]) info.Level = lv;
            }
        }
        info.Size = kMinFileSize;
        if (readValue(xml, kind + "/FileSize", v) && IsUnsignedInteger(v.c_str())) {
            unsigned long mb = v.size() > 6 ? 1000000UL : strtoul(v.c_str(), nullptr, 10);
            unsigned long size = mb * kMiB;
            info.Size = size < kMinFileSize ? kMinFileSize : (size > kMaxFileSize ? kMaxFileSize : size);
        }
        info.Number = 1;
        if (readValue(xml, kind + "/FileNumber", v) && IsUnsignedInteger(v.c_str())) {
            unsigned long n = v.size() > 6 ? 1000000UL : strtoul(v.c_str(), nullptr, 10);
            info.Number = n == 0 ? 1 : (n > 10 ? 10 : static_cast<unsigned int>(n));
        }
        if (type == TYPE_OPR) {
            conf->NeedOperationLog = exists(xml, "Log/OperationLog");
            conf->BackupOperationLog =
                readSwitch(xml, path, "Log/OperationLog/OperationLogSwitch", false, false, false, "False");
        } else if (type == TYPE_SEC) {
            conf->NeedSecurityLog = exists(xml, "Log/SecurityLog");
            conf->BackupSecurityLog =
                readSwitch(xml, path, "Log/SecurityLog/SecurityLogSwitch", false, false, false, "False");
        } else if (type == TYPE_DBG) {
            conf->BackupToDebugLog = readSwitch(xml, path, "Log/DebugLog/DebugLogSwitch", false, true, false, "False");
            info.Level = conf->BackupToDebugLog ? KEP_LOG_DEBUG : 0;
        }
    }

    readSftp(xml, &conf->SftpInfo);
    fflush(stdout);
    return true;
}

bool read_log_sftp_conf(FW_LOG_SFTP_INFO* info) {
    if (info == nullptr) return false;
    std::string file;
    if (!configLogXml(file)) return false;
    VESK::CXml xml;
    if (!loadOrAlarm(xml, file)) return false;
    readSftp(xml, info);
    return true;
}

bool write_log_sftp_conf(FW_LOG_SFTP_INFO* info) {
    if (info == nullptr) return false;
    KEP_LogSetSftp(info);
    std::string file;
    if (!configLogXml(file)) return false;
    VESK::CXml xml;
    if (!loadOrAlarm(xml, file)) return false;
    if (!xml.FindElem("Log") || !xml.IntoElem() || !xml.FindElem("SftpServerInfo") || !xml.IntoElem()) {
        return false;
    }
    bool ok = true;
    ok = setOrAdd(xml, "WorkSpace", fieldText(info->szWorkSpace, sizeof(info->szWorkSpace))) && ok;
    ok = setOrAdd(xml, "ServerAddr", fieldText(info->szRemoteAddr, sizeof(info->szRemoteAddr))) && ok;
    ok = setOrAdd(xml, "ServerPort", std::to_string(info->usPort)) && ok;
    ok = setOrAdd(xml, "Username", fieldText(info->szUsername, sizeof(info->szUsername))) && ok;

    std::string password = fieldText(info->szPassword, sizeof(info->szPassword));
    if (!password.empty()) {
        std::string cipher;
        if (encryptSftpPassword(password, fieldText(info->szIvSalt, sizeof(info->szIvSalt)), cipher)) {
            ok = setOrAdd(xml, "Password", cipher) && ok;
        } else {
            ok = false;
        }
        OPENSSL_cleanse(&password[0], password.size());
    }
    if (!xml.Save(file.c_str())) ok = false;
    return ok;
}

}  // extern "C"
