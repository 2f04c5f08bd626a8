// Process-wide helper object of the gateway: text, numbers, time texts and
// sequence ids. Reached through CVuzUtility::Instance() or VuzUtility().
#pragma once

#include <ctime>
#include <string>
#include <vector>

class CVuzUtility {
public:
    static CVuzUtility& Instance();
    virtual ~CVuzUtility();

    // Characters and case.
    bool isNum(const std::string& str);       // every byte '0'..'9' (empty: true)
    bool isChar(const std::string& str);      // every byte an ASCII letter (empty: true)
    std::string& trimLeft(std::string& str);  // blanks: space, CR, LF, tab
    std::string& trimRight(std::string& str);
    std::string& trim(std::string& str);
    std::string& toUpper(std::string& str);
    std::string& toLower(std::string& str);

    // Splitting: appends to the container, never clears it.
    void split(const std::string& src, char ch, std::vector<std::string>& vecDest);
    void split(const std::string& src, const std::string& chlist, std::vector<std::string>& vecDest);
    void splitTrim(const std::string& src, char ch, std::vector<std::string>& vecDest);

    // Numbers and text.
    int toInt(const std::string& strValue);  // as atoi
    std::string toStr(int nValue);
    std::string hexToStr(int nValue);             // lower-case, no prefix, no leading zeros
    int hex2Dec(const std::string& strHexValue);  // -1 for empty text or a non-hex byte

    // Addresses and checks.
    bool IsIPv4(const char* s);
    bool IsNetMask(const char* s);  // prefix length: digits only, 0..32 (empty: 0)
    bool Check35114Level(const std::string& strLevel, unsigned int iExpectLen);
    bool CheckKeyLabel(const std::string& strKeyLabel, unsigned int iExpectMinLen, unsigned int iExpectMaxLen);
    bool CheckServerID(const std::string& strServerID, unsigned int iExpectLen);

    // Time.
    std::string GetCurTime();            // local "%Y-%m-%d %H:%M:%S"
    std::string GetCurTimeNoSeperate();  // local "%Y%m%d%H%M%S"
    time_t GetCurTimeNoFormat();
    bool CheckTimingStatus(time_t& tLastTime, int iTimeoutInterval);
    // Current UTC time (framework clock) as "YYYYMMDDhhmmss", "YYYYMMDDThhmmssZ"
    // or, for any other format name, "YYYY-MM-DD hh:mm:ss".
    void GetCurrentUtcTime(std::string& strUtcTime, const char* pFormat);

    // Identifiers.
    // Next number of the process-wide sequence counter: 3..60000, then 3 again.
    unsigned int CreatSeqID();
    // Net element name, local time and the id as "%05d"; empty when over 63 characters.
    std::string GenerateTransactionNo(const std::string& strNetElementName, unsigned int uSeqID);

    // Kept for callers; the thread keeps the name it was created with.
    void pthreadSetThreadname(unsigned long threadId, const char* name);

private:
    CVuzUtility();
    CVuzUtility(const CVuzUtility&) = delete;
    CVuzUtility& operator=(const CVuzUtility&) = delete;

    static CVuzUtility m_pInstance;
};

CVuzUtility& VuzUtility();
