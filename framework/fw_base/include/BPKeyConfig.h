// Framework keys of key.xml (stored as key-management cipher text) and the
// wrapper that turns a stored key text into key bytes and back.
#pragma once

#include <string>

#include "ConfigAlarm.h"
#include "Xml.h"

namespace BP {

// The four stored (still encrypted) key texts.
class CBPKeyConfig {
public:
    CBPKeyConfig() {}
    CBPKeyConfig(const CBPKeyConfig& other) = default;
    CBPKeyConfig& operator=(const CBPKeyConfig& other) = default;

    const std::string& GetSSLTcpServerKey() const { return m_strSSLTcpServerKey; }
    const std::string& GetZORVPKey() const { return m_strZORVPKey; }
    const std::string& GetSFTPKey() const { return m_strSFTPKey; }
    const std::string& GetDBConectionKey() const { return m_strDBConectionKey; }
    void SetSSLTcpServerKey(const std::string& v) { m_strSSLTcpServerKey = v; }
    void SetZORVPKey(const std::string& v) { m_strZORVPKey = v; }
    void SetSFTPKey(const std::string& v) { m_strSFTPKey = v; }
    void SetDBConectionKey(const std::string& v) { m_strDBConectionKey = v; }

private:
    std::string m_strSSLTcpServerKey;
    std::string m_strZORVPKey;
    std::string m_strSFTPKey;
    std::string m_strDBConectionKey;
};

// Reads Keys/BP_SslKey, Keys/FW_NetKey, Keys/BP_SftpKey and Keys/BP_DBKey.
class CLoadBPKeyConfig : public CConfigAlarmer {
public:
    CLoadBPKeyConfig() {}
    virtual ~CLoadBPKeyConfig() {}

    // 0 when the file loaded and all four keys were read, else -1 (held keys unchanged).
    int LoadConfigFile(const std::string& file);
    // Reads the four keys from the loaded document: 0 or -1.
    int LoadBPKeyConfig(const std::string& file);
    const CBPKeyConfig& GetBPKeyConfig() const { return m_oKeyConfig; }

    bool GetSSLTcpServerKeyElement(std::string& value);
    bool GetZORVPKeyElement(std::string& value);
    bool GetSFTPKeyElement(std::string& value);
    bool GetDBConectionKeyElement(std::string& value);

private:
    bool GetKeyElement(const char* path, std::string& value);

    VESK::CXml m_oXml;
    CBPKeyConfig m_oKeyConfig;
};

}  // namespace BP

// Key texts (Base64 of the key-management cipher text) to key bytes and back.
// Plain keys are at most 32 bytes; callers decrypt into a zeroed 33-byte buffer
// and wipe it after use.
class CQELT {
public:
    CQELT() {}
    CQELT(const CQELT&) {}
    CQELT& operator=(const CQELT&) { return *this; }
    virtual ~CQELT() {}

    static constexpr int MAX_KEY_LEN = 32;

    // Decrypts a stored text into out (at most MAX_KEY_LEN bytes, not terminated).
    bool getKey(const unsigned char* storedText, unsigned char* out);
    bool DecryptKey(const unsigned char* storedText, int length, unsigned char* out);
    // Encrypts into out as Base64 text with its terminator; outSize is the room of out.
    bool EncryptKey(const unsigned char* plain, int length, unsigned char* out, int outSize);
    // The room EncryptKey needs for a plain length (text and terminator).
    void getEncryptKeyLen(int plainLength, int* textLength);
    // The text of any key.xml entry of the configuration folder.
    bool getKeyFromxml(std::string& value, const char* path);
};
