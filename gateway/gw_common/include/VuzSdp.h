// SDP parser of RTSP DESCRIBE answers: one session-level record and one
// record per media section, looked up by line type letter or attribute name.
// Keeps its own copy of the text (at most 4,095 characters) and never
// changes it. Lines: a lower-case letter, "=", a value; any run of CR and LF
// ends a line. The first line of each letter and the first binding of each
// attribute name win; a repeated media name keeps its first section.
//
// Results: int 0 success, 1 failure, 2 missing argument; bool lookups true
// when found. Thread: one parser per RTSP method object, one thread at a time.
#pragma once

#include <list>
#include <map>
#include <string>

#include "VuzHashMap.h"

typedef std::map<char, std::string> MapCommonSdpElement;
typedef Hash_Map<ACE_CString, ACE_CString> HMAttriInfo;

struct _CommonSdpElement {
    MapCommonSdpElement mapCommonSdpElement;
    HMAttriInfo hmAttriInfo;
};
typedef _CommonSdpElement CommonSdpElement;
typedef Hash_Map<ACE_CString, CommonSdpElement*> HMCommonSdpElement;

class CCommonSdp {
public:
    enum { SDP_CONTENT_SIZE = 4096, LINE_CONTENT_SIZE = 1024, ATTR_NAME_SIZE = 128 };

    CCommonSdp();
    ~CCommonSdp();

    // Creates the media-name list when absent, then Clear(). 0 or 1.
    int Init();
    // Copies the text up to its terminator; nLen is stored only. 0 or 1.
    int InitSdpPack(const char* szSdpContent, int nLen);
    // Clears the results and parses the stored text. 0 or 1.
    int ParseSdp();
    void Clear();

    bool GetSessionElement(char cKey, unsigned int ulength, char* szElement);
    int GetSessionElementA(const char* szKey, char* szElement, unsigned int ulength);
    bool GetMediaElement(const char* szMediaName, char cKey, unsigned int ulength, char* szElement);
    int GetMediaElementA(const char* szMediaName, const char* szKey, char* szElement, unsigned int ulength);
    // Media names in order of appearance, repeats included; null before Init.
    // Owned by the parser.
    const std::list<std::string>* GetMediaNameList() const { return m_pMediaName; }

private:
    CCommonSdp(const CCommonSdp&) = delete;
    CCommonSdp& operator=(const CCommonSdp&) = delete;

    int FormatSdpLine(const char* inputLine, const char*& line, const char*& nextLine);
    int ParseLine(const char* pSdpLine, CommonSdpElement* pCommonSdpElement);
    int ParseSdpLine(const char* pSdpLine, char* szValue, unsigned int uiValueLen);
    int ParseAttriLine(const char* szAttriLine, char* szAttriName, unsigned int uiAttrNameLen, char* szAttriValue,
                       unsigned int uiAttrValueLen);
    int GetMediaName(const char* pSdpLine, char* szMediaName, unsigned int uiLen);
    bool IsAudioBack(const char* pSdpLine);
    static bool IsLowercase(char c) { return c >= 'a' && c <= 'z'; }
    static bool IsNewline(char c) { return c == '\r' || c == '\n'; }
    static void ClearElement(CommonSdpElement& element);

    unsigned int m_nSdpLen;
    char m_szSdpContent[SDP_CONTENT_SIZE];
    char m_szLineContent[LINE_CONTENT_SIZE];
    CommonSdpElement m_stSession;
    HMCommonSdpElement m_hmMedia;
    std::list<std::string>* m_pMediaName;
};
