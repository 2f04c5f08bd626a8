// SDP parser.
#include "VuzSdp.h"

#include <strings.h>

#include <cstring>
#include <new>

#include "BPMemStat.h"
#include "KepErrorCode.h"
#include "KepLogLine.h"

namespace {
const char* const kParseTitle = "CCommonSdp sdp parse sdp.";
const char* const kLineTitle = "CCommonSdp sdp parse line.";
const char* const kGetTitle = "CCommonSdp sdp get media element.";

// Copies value into a buffer of size bytes when it fits with its terminator.
bool CopyOut(const std::string& value, char* out, unsigned int size) {
    if (out == nullptr || value.size() + 1 > size) return false;
    std::memcpy(out, value.c_str(), value.size() + 1);
    return true;
}
bool CopyOut(const ACE_CString& value, char* out, unsigned int size) {
    if (out == nullptr || value.length() + 1 > size) return false;
    std::memcpy(out, value.c_str(), value.length() + 1);
    return true;
}
}  // namespace

CCommonSdp::CCommonSdp() : m_nSdpLen(0), m_pMediaName(nullptr) {
    std::memset(m_szSdpContent, 0, sizeof(m_szSdpContent));
    std::memset(m_szLineContent, 0, sizeof(m_szLineContent));
}

CCommonSdp::~CCommonSdp() {
    Clear();
    if (m_pMediaName != nullptr) {
        delete m_pMediaName;
        m_pMediaName = nullptr;
        BP_MemDec(BP_MEM_ID_MAX);
    }
}

int CCommonSdp::Init() {
    if (m_pMediaName == nullptr) {
        m_pMediaName = BP_New<std::list<std::string>>(BP_MEM_ID_MAX);
        if (m_pMediaName == nullptr) {
            KEP_LOGLINE_ERROR(KEP_FAIL, "CCommonSdp sdp init.", "New media name error.");
            return KEP_FAIL;
        }
    }
    Clear();
    return 0;
}

void CCommonSdp::ClearElement(CommonSdpElement& element) {
    element.mapCommonSdpElement.clear();
    element.hmAttriInfo.unbind_all();
}

void CCommonSdp::Clear() {
    ClearElement(m_stSession);
    for (HMCommonSdpElement::iterator it = m_hmMedia.begin(); it != m_hmMedia.end(); ++it) {
        CommonSdpElement* element = (*it).int_id_;
        BP_Delete(element, BP_MEM_ID_MAX);
    }
    m_hmMedia.unbind_all();
    if (m_pMediaName != nullptr) m_pMediaName->clear();
}

int CCommonSdp::InitSdpPack(const char* szSdpContent, int nLen) {
    if (szSdpContent == nullptr || nLen < 0) {
        KEP_LOGLINE_ERROR(KEP_FAIL, "CCommonSdp sdp init pack.", "Input parameter error, len is [%d].", nLen);
        return KEP_FAIL;
    }
    const size_t len = std::strlen(szSdpContent);
    std::memset(m_szSdpContent, 0, sizeof(m_szSdpContent));
    if (len >= sizeof(m_szSdpContent)) {
        KEP_LOGLINE_ERROR(KEP_FAIL, "CCommonSdp sdp init pack.", "strncpy_s m_szSdpContent failed!");
        return KEP_FAIL;
    }
    std::memcpy(m_szSdpContent, szSdpContent, len);
    m_nSdpLen = static_cast<unsigned int>(nLen);
    return 0;
}

int CCommonSdp::FormatSdpLine(const char* inputLine, const char*& line, const char*& nextLine) {
    if (inputLine == nullptr) {
        KEP_LOGLINE_ERROR(KEP_PARA_INVALID, kLineTitle, "Input parameter is null.");
        return KEP_PARA_INVALID;
    }
    const char* p = inputLine;
    while (IsNewline(*p)) ++p;
    if (*p == '\0') {
        KEP_LOGLINE_ERROR(KEP_FAIL, kLineTitle, "Line end.");
        return KEP_FAIL;
    }
    const char* end = p;
    while (*end != '\0' && !IsNewline(*end)) ++end;
    const char* after = end;
    while (IsNewline(*after)) ++after;
    nextLine = (*after == '\0') ? nullptr : after;
    if (end - p < 2 || p[1] != '=' || !IsLowercase(p[0])) {
        KEP_LOGLINE_ERROR(KEP_FAIL, kLineTitle, "Invalid sdp line: %s.", p);
        return KEP_FAIL;
    }
    line = p;
    return 0;
}

int CCommonSdp::GetMediaName(const char* pSdpLine, char* szMediaName, unsigned int uiLen) {
    // The first blank-delimited word after "m=", at most uiLen - 1 characters.
    const char* p = pSdpLine + 2;
    while (*p == ' ' || *p == '\t') ++p;
    unsigned int n = 0;
    while (p[n] != '\0' && p[n] != ' ' && p[n] != '\t' && !IsNewline(p[n]) && n + 1 < uiLen) ++n;
    if (n == 0) return KEP_FAIL;
    std::memcpy(szMediaName, p, n);
    szMediaName[n] = '\0';
    return 0;
}

bool CCommonSdp::IsAudioBack(const char* pSdpLine) {
    if (pSdpLine == nullptr) {
        KEP_LOGLINE_ERROR(KEP_FAIL, kLineTitle, "Input parameter is null.");
        return false;
    }
    const char* cur = pSdpLine;
    while (cur != nullptr) {
        const char* line = nullptr;
        const char* next = nullptr;
        if (FormatSdpLine(cur, line, next) != 0) {
            KEP_LOGLINE_ERROR(KEP_FAIL, kLineTitle, "Failed to format sdp line.");
            return false;
        }
        if (strncasecmp(line, "a=sendonly", 10) == 0) return true;
        if (line[0] == 'm') {
            KEP_LOGLINE_INFO(kLineTitle, "Already find another session info.");
            return false;
        }
        cur = next;
    }
    return false;
}

int CCommonSdp::ParseSdpLine(const char* pSdpLine, char* szValue, unsigned int uiValueLen) {
    if (pSdpLine == nullptr || szValue == nullptr) {
        KEP_LOGLINE_ERROR(KEP_PARA_INVALID, kLineTitle, "Input parameter is null.");
        return KEP_PARA_INVALID;
    }
    const char* v = pSdpLine + 2;
    size_t n = 0;
    while (v[n] != '\0' && !IsNewline(v[n])) ++n;
    if (n == 0 || n >= uiValueLen) {
        KEP_LOGLINE_ERROR(KEP_FAIL, kLineTitle, "Parse sdp line failed.");
        return KEP_FAIL;
    }
    std::memcpy(szValue, v, n);
    szValue[n] = '\0';
    return 0;
}

int CCommonSdp::ParseAttriLine(const char* szAttriLine, char* szAttriName, unsigned int uiAttrNameLen,
                               char* szAttriValue, unsigned int uiAttrValueLen) {
    if (szAttriLine == nullptr || szAttriName == nullptr || szAttriValue == nullptr || uiAttrValueLen == 0) {
        KEP_LOGLINE_ERROR(KEP_PARA_INVALID, kLineTitle, "Input parameter is null.");
        return KEP_PARA_INVALID;
    }
    szAttriName[0] = '\0';
    szAttriValue[0] = '\0';
    const char* eq = std::strchr(szAttriLine, '=');
    if (eq == nullptr) {
        KEP_LOGLINE_ERROR(KEP_FAIL, kLineTitle, "AttriLine [%s] not has '='", szAttriLine);
        return KEP_FAIL;
    }
    // The name runs to the first ':' of the rest of the text, past line ends.
    const char* colon = std::strchr(szAttriLine, ':');
    if (colon == nullptr) {
        KEP_LOGLINE_INFO(kLineTitle, "AttriLine [%s] not has ':'", szAttriLine);
        return std::strstr(szAttriLine, "a=recvonly") != nullptr ? 0 : KEP_FAIL;
    }
    if (colon < eq) {
        KEP_LOGLINE_ERROR(KEP_FAIL, kLineTitle, "AttriLine [%s] not has '='", szAttriLine);
        return KEP_FAIL;
    }
    const size_t nameLen = static_cast<size_t>(colon - eq - 1);
    if (nameLen >= uiAttrNameLen) {
        KEP_LOGLINE_ERROR(KEP_FAIL, kLineTitle, "strncpy_s szAttriName failed!");
        return KEP_FAIL;
    }
    std::memcpy(szAttriName, eq + 1, nameLen);
    szAttriName[nameLen] = '\0';
    const char* v = colon + 1;
    while (*v == ' ') ++v;
    size_t n = 0;
    while (v[n] != '\0' && !IsNewline(v[n]) && n + 1 < uiAttrValueLen) ++n;
    std::memcpy(szAttriValue, v, n);
    szAttriValue[n] = '\0';
    KEP_LOGLINE_DEBUG("AttriLine [%.64s]  szAttriName[%s] szAttriValue[%s]", szAttriLine, szAttriName, szAttriValue);
    return 0;
}

int CCommonSdp::ParseLine(const char* pSdpLine, CommonSdpElement* pCommonSdpElement) {
    if (pSdpLine == nullptr || pCommonSdpElement == nullptr) {
        KEP_LOGLINE_ERROR(KEP_PARA_INVALID, kLineTitle, "Input parameter is null.");
        return KEP_PARA_INVALID;
    }
    std::memset(m_szLineContent, 0, sizeof(m_szLineContent));
    if (pSdpLine[0] != 'a') {
        if (ParseSdpLine(pSdpLine, m_szLineContent, sizeof(m_szLineContent)) != 0) return KEP_FAIL;
        pCommonSdpElement->mapCommonSdpElement.insert(std::make_pair(pSdpLine[0], std::string(m_szLineContent)));
        return 0;
    }
    if (std::strncmp(pSdpLine, "a=sendonly", 10) == 0) return 0;
    char name[ATTR_NAME_SIZE];
    if (ParseAttriLine(pSdpLine, name, sizeof(name), m_szLineContent, sizeof(m_szLineContent)) != 0) {
        KEP_LOGLINE_ERROR(KEP_FAIL, kLineTitle, "Parse attri line failed.");
        return KEP_FAIL;
    }
    (void)pCommonSdpElement->hmAttriInfo.bind(ACE_CString(name), ACE_CString(m_szLineContent));
    return 0;
}

int CCommonSdp::ParseSdp() {
    KEP_LOGLINE_INFO(kParseTitle, "CCommonSdp sdp parse sdp start...");
    Clear();
    const char* cur = m_szSdpContent;
    const char* line = nullptr;
    const char* next = nullptr;
    // Session part: everything before the first media line.
    for (;;) {
        if (FormatSdpLine(cur, line, next) != 0) {
            KEP_LOGLINE_ERROR(KEP_FAIL, kParseTitle, "Format sdp line failed.");
            return KEP_FAIL;
        }
        if (line[0] == 'm') break;
        if (ParseLine(line, &m_stSession) != 0) {
            KEP_LOGLINE_ERROR(KEP_FAIL, kParseTitle, "Parse session line failed.");
            return KEP_FAIL;
        }
        if (next == nullptr) return 0;
        cur = next;
    }
    // Media part: line is a media line here.
    CommonSdpElement* element = nullptr;
    bool kept = false;
    ACE_CString boundName;
    for (;;) {
        if (line[0] == 'm') {
            if (element != nullptr && !kept) BP_Delete(element, BP_MEM_ID_MAX);
            element = nullptr;
            char name[ATTR_NAME_SIZE];
            if (GetMediaName(line, name, sizeof(name)) != 0) {
                KEP_LOGLINE_ERROR(KEP_FAIL, kParseTitle, "Get media name failed. Input line is [%.64s]", line);
                return KEP_FAIL;
            }
            element = BP_New<CommonSdpElement>(BP_MEM_ID_MAX);
            if (element == nullptr) {
                KEP_LOGLINE_ERROR(KEP_FAIL, kParseTitle, "New sdp element failed.");
                return KEP_FAIL;
            }
            if (strncasecmp(name, "audio", 5) == 0 && IsAudioBack(next)) std::strcpy(name, "audioback");
            boundName = ACE_CString(name);
            kept = m_hmMedia.bind(boundName, element) == 0;
            if (m_pMediaName != nullptr) m_pMediaName->push_back(name);
        }
        if (ParseLine(line, element) != 0) {
            KEP_LOGLINE_ERROR(KEP_FAIL, kParseTitle, "Parse media line failed.");
            if (kept) (void)m_hmMedia.unbind(boundName);
            BP_Delete(element, BP_MEM_ID_MAX);
            return KEP_FAIL;
        }
        if (next == nullptr) break;
        cur = next;
        if (FormatSdpLine(cur, line, next) != 0) {
            KEP_LOGLINE_ERROR(KEP_FAIL, kParseTitle, "Format sdp line failed.");
            if (!kept) BP_Delete(element, BP_MEM_ID_MAX);
            return KEP_FAIL;
        }
    }
    if (!kept) BP_Delete(element, BP_MEM_ID_MAX);
    return 0;
}

bool CCommonSdp::GetSessionElement(char cKey, unsigned int ulength, char* szElement) {
    MapCommonSdpElement::const_iterator it = m_stSession.mapCommonSdpElement.find(cKey);
    if (it == m_stSession.mapCommonSdpElement.end()) {
        KEP_LOGLINE_ERROR(KEP_FAIL, "CCommonSdp sdp get session element.", "Key %c is not found.", cKey);
        return false;
    }
    if (szElement == nullptr) return true;
    if (!CopyOut(it->second, szElement, ulength)) {
        KEP_LOGLINE_ERROR(KEP_FAIL, "CCommonSdp sdp get session element.", "strncpy_s szElement failed!");
        return false;
    }
    return true;
}

int CCommonSdp::GetSessionElementA(const char* szKey, char* szElement, unsigned int ulength) {
    if (szKey == nullptr || szElement == nullptr) {
        KEP_LOGLINE_ERROR(KEP_PARA_INVALID, "CCommonSdp sdp get session element.", "Input parameter is null.");
        return KEP_PARA_INVALID;
    }
    ACE_CString value;
    if (m_stSession.hmAttriInfo.find(ACE_CString(szKey), value) != 0) {
        KEP_LOGLINE_ERROR(KEP_FAIL, "CCommonSdp sdp get session element.", "Can't find key: %s", szKey);
        return KEP_FAIL;
    }
    if (!CopyOut(value, szElement, ulength)) {
        KEP_LOGLINE_ERROR(KEP_FAIL, "CCommonSdp sdp get session element.", "strncpy_s szElement failed!");
        return KEP_FAIL;
    }
    return 0;
}

bool CCommonSdp::GetMediaElement(const char* szMediaName, char cKey, unsigned int ulength, char* szElement) {
    if (szMediaName == nullptr) {
        KEP_LOGLINE_ERROR(KEP_FAIL, kGetTitle, "Input parameter is null.");
        return false;
    }
    CommonSdpElement* element = nullptr;
    if (m_hmMedia.find(ACE_CString(szMediaName), element) != 0 || element == nullptr) {
        KEP_LOGLINE_ERROR(KEP_FAIL, kGetTitle, "Can't find media name: %s", szMediaName);
        return false;
    }
    MapCommonSdpElement::const_iterator it = element->mapCommonSdpElement.find(cKey);
    if (it == element->mapCommonSdpElement.end()) {
        KEP_LOGLINE_ERROR(KEP_FAIL, kGetTitle, "Key [%c] is not found in media name [%s]", cKey, szMediaName);
        return false;
    }
    if (szElement == nullptr) return true;
    if (!CopyOut(it->second, szElement, ulength)) {
        KEP_LOGLINE_ERROR(KEP_FAIL, kGetTitle, "strncpy_s szElement failed!");
        return false;
    }
    return true;
}

int CCommonSdp::GetMediaElementA(const char* szMediaName, const char* szKey, char* szElement, unsigned int ulength) {
    if (szMediaName == nullptr || szKey == nullptr || szElement == nullptr) {
        KEP_LOGLINE_ERROR(KEP_FAIL, kGetTitle, "Input parameter null.");
        return KEP_FAIL;
    }
    CommonSdpElement* element = nullptr;
    if (m_hmMedia.find(ACE_CString(szMediaName), element) != 0 || element == nullptr) {
        KEP_LOGLINE_ERROR(KEP_FAIL, kGetTitle, "Can't find media name: %s.", szMediaName);
        return KEP_FAIL;
    }
    ACE_CString value;
    if (element->hmAttriInfo.find(ACE_CString(szKey), value) != 0) {
        KEP_LOGLINE_ERROR(KEP_FAIL, kGetTitle, "Can't find key [%s] in media name [%s].", szKey, szMediaName);
        return KEP_FAIL;
    }
    if (!CopyOut(value, szElement, ulength)) {
        KEP_LOGLINE_ERROR(KEP_FAIL, kGetTitle, "strncpy_s szElement failed!");
        return KEP_FAIL;
    }
    return 0;
}
