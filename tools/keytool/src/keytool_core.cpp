#include "keytool_core.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <sys/stat.h>

#include <cstring>
#include <vector>

#include "BPKeyConfig.h"
#include "DBDriverManager.h"
#include "Xml.h"
#include "qelt.h"

namespace keytool {

namespace {

const char* const kKeyEntries[] = {"Keys/BP_SslKey", "Keys/FW_NetKey", "Keys/BP_SftpKey", "Keys/BP_DBKey"};

bool fileExists(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

bool validEntry(const std::string& entry) {
    if (entry.empty() || entry.size() > 128 || entry.front() == '/' || entry.back() == '/') return false;
    for (char c : entry) {
        bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '/';
        if (!ok) return false;
    }
    return entry.find("//") == std::string::npos;
}

// Finds a section that is a top-level element or a child of the root; with
// enter set, moves the cursor onto its first child (false when it has none).
bool findSection(VESK::CXml& xml, const std::string& section, bool enter) {
    xml.GetRootPos();
    if (xml.FindElem(section.c_str())) return !enter || xml.IntoElem();
    if (!xml.FindElemEx(("/" + section).c_str())) return false;
    const char* at = xml.GetElem();
    return !enter || (at != nullptr && section != at);
}

bool setChild(VESK::CXml& xml, const char* name, const std::string& value) {
    if (!xml.FindElem(name) && !xml.AddElem(name)) return false;
    xml.ModifyElemValue(value.c_str());
    return value == xml.GetElemValue();
}

}  // namespace

bool EncryptValue(const std::string& plain, size_t maxLen, std::string& cipherText, std::string& err) {
    if (plain.empty()) {
        err = "the value is empty";
        return false;
    }
    if (plain.size() > maxLen) {
        err = "the value is longer than " + std::to_string(maxLen) + " bytes";
        return false;
    }
    if (plain.find('\0') != std::string::npos) {
        err = "the value holds a zero byte";
        return false;
    }
    int room = 0;
    if (KEP_QELT_GetEncryptKeyLen(static_cast<unsigned int>(plain.size()), &room) != VLOX_OK || room <= 0) {
        err = "key management cannot size the value";
        return false;
    }
    std::vector<char> out(static_cast<size_t>(room), 0);
    int outLen = room;
    int rc = KEP_QELT_EncryptKey(plain.data(), static_cast<unsigned int>(plain.size()), out.data(), &outLen, 1);
    if (rc != VLOX_OK) {
        err = "key management refused to encrypt (code " + std::to_string(rc) + ")";
        return false;
    }
    cipherText.assign(out.data(), static_cast<size_t>(outLen));
    return true;
}

bool SetKey(const std::string& configDir, const std::string& entry, const std::string& plain, std::string& err) {
    std::string path = entry.find('/') == std::string::npos ? "Keys/" + entry : entry;
    if (!validEntry(path)) {
        err = "bad key entry name: " + entry;
        return false;
    }
    std::string cipher;
    if (!EncryptValue(plain, kMaxKeyLen, cipher, err)) return false;
    std::string file = configDir + "/key.xml";
    VESK::CXml xml;
    if (!xml.Load(file.c_str())) {
        if (fileExists(file)) {
            err = file + " exists but is not a readable XML document";
            return false;
        }
        std::string root = path.substr(0, path.find('/'));
        std::string doc = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<" + root + "/>\n";
        if (!xml.Parse(doc.c_str())) {
            err = "cannot build a new key.xml";
            return false;
        }
    }
    if (!xml.MkAndSetElemValueEx(path.c_str(), cipher.c_str())) {
        err = "cannot set " + path + " in " + file;
        return false;
    }
    if (!xml.Save(file.c_str())) {
        err = "cannot write " + file;
        return false;
    }
    return true;
}

bool SetDbPassword(const std::string& configDir, const std::string& section, const std::string& plain,
                   std::string& err) {
    if (section != "database" && section != "center") {
        err = "the section must be database or center";
        return false;
    }
    std::string cipher;
    if (!EncryptValue(plain, kMaxKeyLen, cipher, err)) return false;
    std::string file = configDir + "/db.xml";
    VESK::CXml xml;
    if (!xml.Load(file.c_str())) {
        err = "cannot read " + file;
        return false;
    }
    if (!findSection(xml, section, true)) {
        err = file + " has no " + section + " section with settings";
        return false;
    }
    unsigned char ivBytes[16];
    if (RAND_bytes(ivBytes, sizeof(ivBytes)) != 1) {
        err = "no random bytes for the IV";
        return false;
    }
    unsigned char ivText[32] = {0};
    EVP_EncodeBlock(ivText, ivBytes, sizeof(ivBytes));
    if (!setChild(xml, "password", cipher) || !setChild(xml, "iv", reinterpret_cast<char*>(ivText))) {
        err = "cannot set the password of " + section;
        return false;
    }
    if (!xml.Save(file.c_str())) {
        err = "cannot write " + file;
        return false;
    }
    return true;
}

bool CheckConfig(const std::string& configDir, std::string& report) {
    bool ok = true;
    CQELT qelt;
    unsigned char plain[CQELT::MAX_KEY_LEN + 1];
    VESK::CXml xml;
    std::string keyFile = configDir + "/key.xml";
    if (!xml.Load(keyFile.c_str())) {
        report += keyFile + ": cannot read\n";
        ok = false;
    } else {
        for (const char* entry : kKeyEntries) {
            const char* text = xml.GetElemValueEx(entry);
            if (text == nullptr || *text == '\0') {
                report += std::string(entry) + ": missing\n";
                ok = false;
                continue;
            }
            memset(plain, 0, sizeof(plain));
            if (qelt.getKey(reinterpret_cast<const unsigned char*>(text), plain)) {
                report += std::string(entry) + ": ok (" + std::to_string(strlen(reinterpret_cast<char*>(plain))) +
                          " bytes)\n";
            } else {
                report += std::string(entry) + ": does not decrypt\n";
                ok = false;
            }
            OPENSSL_cleanse(plain, sizeof(plain));
        }
    }
    std::string dbFile = configDir + "/db.xml";
    if (fileExists(dbFile)) {
        for (int center = 0; center < 2; ++center) {
            const char* section = center ? "center" : "database";
            VESK::CXml db;
            if (!db.Load(dbFile.c_str()) || !findSection(db, section, false)) continue;
            BP::CLoadDatabaseConnectionConfig loader;
            if (loader.LoadConfigFile(dbFile, center != 0) != 0) {
                report += std::string(section) + ": settings incomplete or invalid\n";
                ok = false;
                continue;
            }
            memset(plain, 0, sizeof(plain));
            const std::string& pw = loader.GetDatabaseConnectionConfig().GetPassword();
            if (qelt.getKey(reinterpret_cast<const unsigned char*>(pw.c_str()), plain) && plain[0] != '\0') {
                report += std::string(section) + "/password: ok\n";
            } else {
                report += std::string(section) + "/password: does not decrypt\n";
                ok = false;
            }
            OPENSSL_cleanse(plain, sizeof(plain));
        }
    }
    return ok;
}

}  // namespace keytool
