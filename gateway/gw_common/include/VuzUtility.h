// Process-wide helper object of the gateway: text, numbers, character sets,
// hashes, time texts, sequence ids, addresses, white lists, RTSP URLs, file
// and value checks, XML lookups and default bit rates. Reached through
// CVuzUtility::Instance() or VuzUtility(); usable from library load on.
//
// Threads: every operation may run on any thread at the same time; only
// CreatSeqID keeps state (under its own mutex).
#pragma once

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <list>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace tinyxml2 {
class XMLElement;
}
namespace VESK {
class CXml;
}

class CVuzUtility {
public:
    static CVuzUtility& Instance();
    virtual ~CVuzUtility();

    // Characters and case. A blank is a space, CR, LF or tab.
    bool isNum(const std::string& str);   // every byte '0'..'9' (empty: true)
    bool isChar(const std::string& str);  // every byte an ASCII letter (empty: true)
    // The last occurrence of strSuffix ends at the end of strTarget (empty suffix: true).
    bool endWith(const std::string& strTarget, const std::string& strSuffix);
    std::string& trimLeft(std::string& str);
    std::string& trimRight(std::string& str);
    std::string& trim(std::string& str);
    std::string& toUpper(std::string& str);
    std::string& toLower(std::string& str);

    // Splitting at one char or at any byte of chlist; every call appends to
    // the container and never clears it. split keeps empty pieces; splitTrim
    // trims each piece and drops empty results; splitTrim_EX drops empty
    // pieces untrimmed; the set forms insert the vector forms' pieces.
    void split(const std::string& src, char ch, std::vector<std::string>& vecDest);
    void split(const std::string& src, const std::string& chlist, std::vector<std::string>& vecDest);
    void splitTrim(const std::string& src, char ch, std::vector<std::string>& vecDest);
    void splitTrim(const std::string& src, const std::string& chlist, std::vector<std::string>& vecDest);
    void splitTrim_EX(const std::string& src, char ch, std::vector<std::string>& vecDest);
    void splitTrim_EX(const std::string& src, const std::string& chlist, std::vector<std::string>& vecDest);
    void split(const std::string& src, char ch, std::set<std::string>& setDest);
    void split(const std::string& src, const std::string& chlist, std::set<std::string>& setDest);
    void splitTrim(const std::string& src, char ch, std::set<std::string>& setDest);
    void splitTrim(const std::string& src, const std::string& chlist, std::set<std::string>& setDest);

    // Replaces strold by strnew until none is left, searching again from the
    // start (strnew must not contain strold; a call that would never end stops
    // after the text has grown past 1 MiB). Nothing for an empty strsrc or strold.
    std::string& strReplace(std::string& strsrc, const std::string& strold, std::string strnew);
    // The same, each search continuing behind the inserted text.
    std::string& strReplaceStep(std::string& strsrc, const std::string& strold, std::string strnew);

    // Numbers and text.
    int toInt(const std::string& strValue);  // as atoi
    std::string toStr(int nValue);
    std::string hexToStr(int nValue);             // lower-case, no prefix, 32-bit two's complement
    int hex2Dec(const std::string& strHexValue);  // -1 for empty text, a non-hex byte or over 8 digits
    // A hexadecimal text with or without "0x"; 0 when nothing can be read.
    uint32_t GetIntergerByHexString(const std::string& str);
    size_t lengthOfInt(size_t num);  // decimal digits; 1 for 0

    // Searching and cutting.
    // First case-insensitive (ASCII) occurrence; null for an empty subStr or none.
    const char* strcasestr(const char* str, const char* subStr);
    // First occurrence of the byte pattern within unSrcLength bytes; null when none.
    const unsigned char* BytesCompare(const unsigned char* pSrc, unsigned int unSrcLength, const unsigned char* pSub,
                                      unsigned int unSubLength);
    // Text between pBeginStr and the next pEndStr into strRet; strSrc is cut to
    // what follows pEndStr. 0, or 1 (nothing changed).
    int parseStr(std::string& strSrc, const char* pBeginStr, const char* pEndStr, std::string& strRet);
    // The 7-bit ASCII bytes of inputString, at most asciiStringLen - 1, terminated.
    void AsciiString(char* asciiString, unsigned int asciiStringLen, const char* inputString);

    // Character sets (iconv names such as "GB2312", "UTF-8"). 0; 1 on a bad
    // argument, an unknown set or a conversion that stops (strTo keeps what was
    // converted before); 109100004 when a work buffer cannot be had.
    int ConvertCharacterSet(const std::string& strInType, const char* szFrom, unsigned int uiFromLen,
                            const std::string& strOutType, std::string& strTo, unsigned int uiToMaxLen);
    // Not offered on this platform: 1.
    int ConvertMultiByteCharacterSetToWide(const std::string& strIn, std::wstring& wstrOut,
                                           const std::string& strInType);
    int ConvertWideByteCharacterSetToMulti(const std::wstring& strIn, const std::string& strOutType,
                                           std::string& strOut);

    // Bucket 0..count-1 of a rotating hash (count must not be 0).
    size_t RotatingHash(const std::string& key, size_t count);
    // CRC-16/XMODEM of len bytes; 1 for a null message.
    unsigned short CalcCRCXModem(const char* message, unsigned int len);

    template <typename T>
    T GetValueInValidRange(T value, T beginValue, T endValue) {
        if (value < beginValue) return beginValue;
        if (value > endValue) return endValue;
        return value;
    }

    // Time.
    std::string GetCurTime();            // local "%Y-%m-%d %H:%M:%S"
    std::string GetCurTimeNoSeperate();  // local "%Y%m%d%H%M%S"
    time_t GetCurTimeNoFormat();
    bool CheckTimingStatus(time_t& tLastTime, int iTimeoutInterval);
    // Current UTC time (framework clock) as "YYYYMMDDhhmmss", "YYYYMMDDThhmmssZ"
    // or, for any other format name, "YYYY-MM-DD hh:mm:ss".
    void GetCurrentUtcTime(std::string& strUtcTime, const char* pFormat);
    // The local time of the given seconds in the pattern the format names.
    void ParseGLUTCTimeToLocalTime(time_t GlUtcTime, std::string& pLocalTime, std::string strFormat);
    // "YYYY-MM-DDThh:mm:ss..." to "YYYYMMDDhhmmss"; 0, or 1 (unchanged).
    int TransISOUTCFormatToString(std::string& strUtcTime, const char* pcTime);
    // The conversions below know "YYYYMMDDhhmmss" and otherwise the display
    // pattern. Fields a text does not give count as the epoch's (1970-01-01 00:00:00).
    void TransLocalFormatToGMTUTC(time_t& iDst, const char* pSrc, const char* pFormat);
    void TransLocalFormatToUTC(char* pDst, const char* pSrc, const char* pFormat);  // pDst: 30 bytes
    // pDst: 20 bytes; true when daylight-saving time is in force there.
    bool TransUTCFormatToLocal(char* pDst, const char* pSrc, const char* pFormat);
    // Six-field scan and print formats of the caller; pDst: 30 bytes.
    void TransUTCFormatToLocalEx(char* pDst, const char* pSrc, const char* pSrcFormat, const char* pDstFormat);

    // Identifiers.
    // Next number of the process-wide sequence counter: 3..60000, then 3 again.
    unsigned int CreatSeqID();
    // Net element name, local time and the id as "%05d"; empty when over 63 characters.
    std::string GenerateTransactionNo(const std::string& strNetElementName, unsigned int uSeqID);

    // Addresses. Numbers are host order, first dotted byte most significant.
    bool IsIPv4(const char* s);
    bool IsIPv6(const char* s);
    bool IsValidDomainName(const std::string& str);
    bool IsNetMask(const char* s);  // prefix length: digits only, 0..32 (empty: 0)
    // Dotted contiguous mask to its prefix length; 0 or 1.
    int ConvertNetMaskFromStringToNum(const char* chNetMask, unsigned int& iPrefix);
    // Prefix length 0..32 to a dotted mask in nSize bytes; 0 or 1.
    int ConvertNetMaskFromNumToString(unsigned int iPrefix, char* chNetMask, unsigned int nSize);
    bool IsPort(unsigned int iPort);                                 // below 65536
    bool IsPort(const std::string& strPort);                         // empty or digits only
    int convertNum2Ipv4(std::string& strIpv4, unsigned int unAddr);  // 0 or 1
    int AddrUint2Char(unsigned int name, std::string& addrstr);      // appends; 0
    // "a.b.c.d", "first,last", "0.0.0.0", "*.*.*.*" entries separated by ";":
    // 0, or 2 at the first bad entry (ranges read before it are appended).
    int AnalysisWhitelist(const std::string& strIpWhitelist,
                          std::list<std::pair<unsigned int, unsigned int>>& listIpWhitelistPair);
    // "rtsp://[user@]host[:port][/rest]": 0, or 1 (strIP and nPort may be set).
    int ParseRtspUrl(const std::string& strUrl, std::string& strIP, uint16_t& nPort, std::string& strAuthURI);

    // Files and command paths.
    bool fileExist(const std::string& fileName);
    bool fileClear(const std::string& fileName);  // true for a non-blank name; the file is not touched
    bool fileWrite(const std::string& fileName, const std::string& text);                // likewise; nothing is written
    bool fileReadlines(const std::string& fileName, std::vector<std::string>& vecLine);  // likewise; nothing read
    bool fileReadlinesTrim(const std::string& fileName, std::vector<std::string>& vecLine);
    // 0 when every byte is a letter, digit, '.', '/', '_', ':', ' ' or '-'; 2 otherwise or for null.
    int checkCmdPath(const char* command);
    // 1 when the path holds a space, '|', ';', '?' or '`'; 0 otherwise (0 for null).
    int FilePathJuge(const char* pfilepath);

    // Value checks.
    bool checkPassword(const std::string& strPwd, unsigned int iExpectLen);
    bool Check35114Level(const std::string& strLevel, unsigned int iExpectLen);
    bool CheckKeyLabel(const std::string& strKeyLabel, unsigned int iExpectMinLen, unsigned int iExpectMaxLen);
    bool CheckServerID(const std::string& strServerID, unsigned int iExpectLen);

    // XML lookups: texts of the elements whose name contains strName, depth first.
    bool GetXmlElmValues(const char* pXml, const std::string& strName, std::list<std::string>& strValueList);
    bool GetXmlElmValue(const char* pXml, const std::string& strName, std::string& strValue);
    void SearchNodePointerValueByName(const tinyxml2::XMLElement* pParentNode, const std::string& strNodeName,
                                      std::list<std::string>& strValueList);
    // The device code named by a log query's "DevCode" field.
    bool GetDevCodeFromGetLogMsg(VESK::CXml& xmlReq, std::string& value);

    // Defaults and threads.
    void GetDefaultBitRateByResolution(const std::string& strResolution, int& iResolution);
    // Kept for callers; threads keep the names they were created with.
    void pthreadSetThreadname(unsigned long threadId, const char* name);
    void pthreadSetThreadname(const unsigned long* threadIds, unsigned int uiThreadCnt, const char* name);

private:
    CVuzUtility();
    CVuzUtility(const CVuzUtility&) = delete;
    CVuzUtility& operator=(const CVuzUtility&) = delete;

    static CVuzUtility m_pInstance;
};

CVuzUtility& VuzUtility();
