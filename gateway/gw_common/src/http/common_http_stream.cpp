// HTTP client for device snapshots.
#include "VuzHttpStream.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "BPMemStat.h"
#include "Base64.h"
#include "KepBaseUtil.h"
#include "KepErrorCode.h"
#include "KepLogLine.h"
#include "KepSecurity.h"
#include "VuzConfigMgr.h"
#include "VuzPasswordDecrypter.h"

namespace {
const int kPasswordRoom = 256;
const int kSnapPiece = 1500;
const int kBodyPiece = 1024;

void Wipe(void* p, size_t n) {
    volatile unsigned char* v = static_cast<volatile unsigned char*>(p);
    while (n-- > 0) *v++ = 0;
}

// Copies the quoted text that follows `key` up to the next '"' into out
// (room size); false when the key or the closing quote is missing.
bool QuotedParam(const char* value, const char* key, char* out, size_t size) {
    const char* p = std::strstr(value, key);
    if (p == nullptr) return false;
    p += std::strlen(key);
    const char* end = std::strchr(p, '"');
    if (end == nullptr) return false;
    size_t n = static_cast<size_t>(end - p);
    if (n >= size) n = size - 1;
    std::memset(out, 0, size);
    std::memcpy(out, p, n);
    return true;
}
}  // namespace

CCommonHttpStream::CCommonHttpStream()
    : m_RequestLength(0),
      m_port(80),
      m_bConnected(false),
      m_nCurIndex(0),
      m_nResponseSize(0),
      m_nResponseHeaderSize(-1),
      m_pResponse(nullptr),
      m_bResponsed(false),
      m_pContent(nullptr),
      m_uResponseRoom(0) {
    m_pResponse = new (std::nothrow) char[RESPONSE_BUFFER_SIZE];
    if (m_pResponse != nullptr) {
        BP_MemInc(BP_MEM_ID_MAX);
        std::memset(m_pResponse, 0, RESPONSE_BUFFER_SIZE);
        m_uResponseRoom = RESPONSE_BUFFER_SIZE;
    }
    std::memset(m_RequestBody, 0, sizeof(m_RequestBody));
    std::memset(m_RequestHeader, 0, sizeof(m_RequestHeader));
    std::memset(m_ipaddr, 0, sizeof(m_ipaddr));
    std::memset(m_ResponseHeader, 0, sizeof(m_ResponseHeader));
    std::memset(m_UserName, 0, sizeof(m_UserName));
    std::memset(m_PassWord, 0, sizeof(m_PassWord));
    std::memset(m_AuthMsg, 0, sizeof(m_AuthMsg));
    m_oSocketStream.SetTimeout(RECV_TYPE, ACE_Time_Value(8, 0));
}

CCommonHttpStream::~CCommonHttpStream() {
    if (m_bConnected) m_oSocketStream.Close();
    if (m_pContent != nullptr) {
        delete[] m_pContent;
        m_pContent = nullptr;
        BP_MemDec(BP_MEM_ID_MAX);
    }
    if (m_pResponse != nullptr) {
        delete[] m_pResponse;
        m_pResponse = nullptr;
        BP_MemDec(BP_MEM_ID_MAX);
    }
    Wipe(m_PassWord, sizeof(m_PassWord));
    Wipe(m_AuthMsg, sizeof(m_AuthMsg));
}

int CCommonHttpStream::Init(const char* szHost, ACE_UINT16 uPort, const char* Username, const char* PassWord) {
    if (szHost == nullptr) {
        KEP_LOGLINE_ERROR(KEP_PARA_INVALID, "Init", "szHost is NULL.");
        return KEP_PARA_INVALID;
    }
    if (m_bConnected) m_oSocketStream.Close();
    if (std::strlen(szHost) >= sizeof(m_ipaddr)) {
        KEP_LOGLINE_ERROR(KEP_FAIL, "VUZ common http stream init failed.", "strncpy_s  failed.");
        return KEP_FAIL;
    }
    std::memset(m_ipaddr, 0, sizeof(m_ipaddr));
    std::strcpy(m_ipaddr, szHost);
    m_port = uPort;
    const int ret = m_oSocketStream.Connect(m_ipaddr, m_port, 0);
    if (ret == 0) m_bConnected = true;
    if (Username == nullptr) {
        KEP_LOGLINE_INFO("Http stream init end.", "invalid user.");
        return KEP_PARA_INVALID;
    }
    if (std::strlen(Username) >= sizeof(m_UserName)) {
        KEP_LOGLINE_ERROR(KEP_FAIL, "VUZ comm http stream init failed.", "strncpy_s  failed.");
        return KEP_FAIL;
    }
    std::memset(m_UserName, 0, sizeof(m_UserName));
    std::strcpy(m_UserName, Username);
    if (PassWord == nullptr) {
        KEP_LOGLINE_INFO("Http stream init end.", "invalid pass.");
        return KEP_PARA_INVALID;
    }
    if (std::strlen(PassWord) >= sizeof(m_PassWord)) {
        KEP_LOGLINE_ERROR(KEP_FAIL, "VUZ common http stream init failed.", "strncpy_s  failed.");
        return KEP_FAIL;
    }
    Wipe(m_PassWord, sizeof(m_PassWord));
    std::strcpy(m_PassWord, PassWord);
    return ret == 0 ? 0 : KEP_FAIL;
}

void CCommonHttpStream::Close() {
    ClearLastReq();
    if (m_bConnected) m_oSocketStream.Close();
}

void CCommonHttpStream::ClearLastReq() {
    std::memset(m_RequestBody, 0, sizeof(m_RequestBody));
    std::memset(m_RequestHeader, 0, sizeof(m_RequestHeader));
    std::memset(m_ResponseHeader, 0, sizeof(m_ResponseHeader));
    if (m_pResponse != nullptr) std::memset(m_pResponse, 0, RESPONSE_BUFFER_SIZE);
    m_bResponsed = false;
    m_nResponseSize = 0;
    m_nResponseHeaderSize = 0;
    if (m_pContent != nullptr) {
        delete[] m_pContent;
        m_pContent = nullptr;
        BP_MemDec(BP_MEM_ID_MAX);
    }
}

bool CCommonHttpStream::Append(char* buffer, size_t size, const char* text) {
    const size_t used = std::strlen(buffer);
    const size_t n = std::strlen(text);
    if (used + n + 1 > size) return false;
    std::memcpy(buffer + used, text, n + 1);
    return true;
}

char* CCommonHttpStream::FormatRequestHeader(const char* pServer, const char* pPort, const char* pObject,
                                             long long& Length, const char* RequestType, const char* pCookie,
                                             const char* pReferer, long long nFrom, long long nTo, int) {
    ClearLastReq();
    if (pServer == nullptr || pObject == nullptr || RequestType == nullptr) {
        KEP_LOGLINE_ERROR(KEP_PARA_INVALID, "VUZ format requese header failed.", "Input param is null.");
        return nullptr;
    }
    char* h = m_RequestHeader;
    const size_t s = sizeof(m_RequestHeader);
    bool ok = Append(h, s, RequestType) && Append(h, s, pObject) && Append(h, s, " HTTP/1.1\r\n");
    if (ok && pReferer != nullptr) ok = Append(h, s, "Referer:") && Append(h, s, pReferer) && Append(h, s, "\r\n");
    ok = ok &&
         Append(h, s,
                "Accept: image/jpeg, application/x-ms-application, image/gif, application/xaml+xml, image/pjpeg, "
                "application/x-ms-xbap, application/vnd.ms-excel, application/vnd.ms-powerpoint, application/msword, "
                "*/*\r\n") &&
         Append(h, s,
                "User-Agent:Mozilla/4.0 (compatible; MSIE 5.00; Windows 98)User-Agent: Mozilla/4.0 (compatible; MSIE "
                "7.0; Windows NT 6.1; Trident/4.0; SLCC2; .NET CLR 2.0.50727; .NET CLR 3.5.30729; .NET CLR 3.0.30729; "
                "Media Center PC 6.0; .NET4.0C; .NET4.0E; aff-kingsoft-ciba)\r\n") &&
         Append(h, s, "Accept-Encoding: gzip, deflate\r\n") && Append(h, s, "Host: ") && Append(h, s, pServer);
    if (ok && pPort != nullptr) ok = Append(h, s, ":") && Append(h, s, pPort);
    ok = ok && Append(h, s, "\r\n") && Append(h, s, "Connection: close\r\n");
    if (ok && pCookie != nullptr) ok = Append(h, s, "Set Cookie:0") && Append(h, s, pCookie) && Append(h, s, "\r\n");
    if (ok && nFrom > 0) {
        char range[64];
        if (nTo > nFrom) {
            std::snprintf(range, sizeof(range), "Range: bytes=%lld-%lld\r\n", nFrom, nTo);
        } else {
            std::snprintf(range, sizeof(range), "Range: bytes=%lld-\r\n", nFrom);
        }
        ok = Append(h, s, range);
    }
    ok = ok && Append(h, s, "\r\n");
    if (!ok) {
        KEP_LOGLINE_ERROR(KEP_FAIL, "VUZ format requese header failed.", "strncat_s  failed.");
        return nullptr;
    }
    Length = static_cast<long long>(std::strlen(h));
    return h;
}

char* CCommonHttpStream::FormatARequestHeader(const char* pServer, const char* pObject, long long& Length,
                                              const char* RequestType, const char* pCookie, const char* pReferer,
                                              long long nFrom, long long nTo, int) {
    ClearLastReq();
    if (pServer == nullptr || pObject == nullptr || RequestType == nullptr) {
        KEP_LOGLINE_ERROR(KEP_PARA_INVALID, "VUZ format request header failed.", "Input param is null.");
        return nullptr;
    }
    char* h = m_RequestHeader;
    const size_t s = sizeof(m_RequestHeader);
    bool ok = Append(h, s, RequestType) && Append(h, s, pObject) && Append(h, s, " HTTP/1.1\r\n") &&
              Append(h, s, "Host:") && Append(h, s, pServer) && Append(h, s, "\r\n");
    if (ok && pReferer != nullptr) ok = Append(h, s, "Referer:") && Append(h, s, pReferer) && Append(h, s, "\r\n");
    if (ok && pCookie != nullptr) ok = Append(h, s, "Set Cookie:0") && Append(h, s, pCookie) && Append(h, s, "\r\n");
    if (ok && nFrom > 0) {
        char range[64];
        if (nTo > nFrom) {
            std::snprintf(range, sizeof(range), "Range: bytes=%lld-%lld\r\n", nFrom, nTo);
        } else {
            std::snprintf(range, sizeof(range), "Range: bytes=%lld-\r\n", nFrom);
        }
        ok = Append(h, s, range);
    }
    ok = ok && Append(h, s, "\r\n");
    if (!ok) {
        KEP_LOGLINE_ERROR(KEP_FAIL, "VUZ format request header failed.", "strncat_s to resquest failed.");
        return nullptr;
    }
    KEP_LOGLINE_INFO("Format request header end.", "%s", "");
    Length = static_cast<long long>(std::strlen(h));
    return h;
}

char* CCommonHttpStream::FormatRequestHeaderEx(const char* pType, const char* pValue, long long& Length) {
    if (pType == nullptr || pValue == nullptr) {
        KEP_LOGLINE_ERROR(KEP_PARA_INVALID, "FormatRequestHeaderEx", "pType or pValue is null.");
        return nullptr;
    }
    const size_t len = std::strlen(m_RequestHeader);
    if (len < 2) {
        KEP_LOGLINE_ERROR(KEP_FAIL, "m_RequestHeader", "NULL or <2 bytes");
        return nullptr;
    }
    // A header value with a line break would smuggle further lines into the request.
    if (std::strpbrk(pType, "\r\n") != nullptr || std::strpbrk(pValue, "\r\n") != nullptr) {
        KEP_LOGLINE_ERROR(KEP_PARA_INVALID, "FormatRequestHeaderEx", "line break in a header line.");
        return nullptr;
    }
    const size_t s = sizeof(m_RequestHeader);
    if (len + std::strlen(pType) + 1 + std::strlen(pValue) + 4 + 1 - 2 > s) {
        KEP_LOGLINE_ERROR(KEP_FAIL, "VUZ format request headerex failed.", "strncat_s to head failed.");
        return nullptr;
    }
    m_RequestHeader[len - 2] = '\0';
    (void)(Append(m_RequestHeader, s, pType) && Append(m_RequestHeader, s, ":") && Append(m_RequestHeader, s, pValue) &&
           Append(m_RequestHeader, s, "\r\n\r\n"));
    Length = static_cast<long long>(std::strlen(m_RequestHeader));
    return m_RequestHeader;
}

char* CCommonHttpStream::FormatRequestBody(const char* pType, const char* pValue, long long& Length) {
    if (pType == nullptr || pValue == nullptr) {
        KEP_LOGLINE_ERROR(KEP_PARA_INVALID, "FormatRequestBody", "pType or pValue is null.");
        return nullptr;
    }
    const size_t bs = sizeof(m_RequestBody);
    if (!(Append(m_RequestBody, bs, pType) && Append(m_RequestBody, bs, "=") && Append(m_RequestBody, bs, pValue)) ||
        !Append(m_RequestHeader, sizeof(m_RequestHeader), m_RequestBody)) {
        KEP_LOGLINE_ERROR(KEP_FAIL, "VUZ format request body failed.", "strncat_s to body failed.");
        return nullptr;
    }
    Length = static_cast<long long>(std::strlen(m_RequestHeader));
    return m_RequestHeader;
}

bool CCommonHttpStream::SendRequest(const char* pRequestHeader, long long Length, bool) {
    const char* data = pRequestHeader != nullptr ? pRequestHeader : m_RequestHeader;
    if (Length == 0) Length = static_cast<long long>(std::strlen(m_RequestHeader));
    if (m_oSocketStream.Send(data, static_cast<ACE_UINT32>(Length)) == -1) {
        KEP_LOGLINE_ERROR(KEP_FAIL, "SendRequest", "failed, error: %d.", errno);
        return false;
    }
    m_RequestLength = Length;
    return true;
}

void CCommonHttpStream::IsResponseEnd(int nIndex, bool& bEndResponse) {
    if (nIndex < 4 || nIndex > RESPONSE_HEADER_SIZE) return;
    const char* e = m_ResponseHeader + nIndex;
    if (std::memcmp(e - 4, "\r\n\r\n", 4) == 0 || std::memcmp(e - 2, "\n\n", 2) == 0) bEndResponse = true;
}

int CCommonHttpStream::ReadHeader() {
    std::memset(m_ResponseHeader, 0, sizeof(m_ResponseHeader));
    int index = 0;
    bool end = false;
    // The last byte stays the terminator of the header text.
    while (!end && index < RESPONSE_HEADER_SIZE - 1) {
        const int n = m_oSocketStream.Recv(m_ResponseHeader + index, 1, 0);
        if (n < 1) return -1;
        ++index;
        IsResponseEnd(index, end);
    }
    return index;
}

char* CCommonHttpStream::GetResponseHeader(int& nLength) {
    if (!m_bResponsed) {
        const int n = ReadHeader();
        if (n < 0) {
            KEP_LOGLINE_ERROR(KEP_PARA_INVALID, "GetResponseHeader", "error:%d.", errno);
            return nullptr;
        }
        m_nResponseHeaderSize = n;
        m_bResponsed = true;
    }
    nLength = m_nResponseHeaderSize;
    KEP_LOGLINE_INFO("GetResponseHeader", "HTTP Response, Header Length: %d", nLength);
    return m_ResponseHeader;
}

char* CCommonHttpStream::GetResponse(int& nLength, bool bNeedPrintResponse) {
    if (m_pResponse == nullptr) return nullptr;
    if (!m_bResponsed) {
        int index = 0;
        int timeouts = 0;
        char piece[kBodyPiece];
        while (index < RESPONSE_BUFFER_SIZE) {
            std::memset(piece, 0, sizeof(piece));
            const int n = m_oSocketStream.Recv(piece, sizeof(piece), 0);
            if (n == 0) break;
            if (n < 0) {
                if (timeouts > CMN_MAX_TIME_OUT_TIMES) {
                    KEP_LOGLINE_INFO("GetResponse", "HTTP  timeout > CMN_MAX_TIME_OUT_TIMES break.");
                    break;
                }
                const int err = errno;
                KEP_LOGLINE_ERROR(KEP_FAIL, "GetResponseHeader", "Fail. %d.", err);
                if (index == 0) {
                    KEP_LOGLINE_INFO("GetResponse", "len:%d, nIndex:%d.", n, index);
                    return nullptr;
                }
                if (err != ETIME) break;
                ++timeouts;
                continue;
            }
            // Only what fits is stored; the size never exceeds the bytes stored.
            const int take = n < RESPONSE_BUFFER_SIZE - index ? n : RESPONSE_BUFFER_SIZE - index;
            std::memcpy(m_pResponse + index, piece, take);
            index += take;
        }
        m_nResponseSize = index;
        m_bResponsed = true;
    }
    nLength = m_nResponseSize;
    if (bNeedPrintResponse) KEP_LOGLINE_DEBUG("GetResponse end, Length: %d", nLength);
    return m_pResponse;
}

int CCommonHttpStream::ParseSession(const char* pMsg, const char* param, char* outbuf, int* buflen, int*) {
    const char* title = "Http stream parse session.";
    if (pMsg == nullptr || param == nullptr || outbuf == nullptr || buflen == nullptr) {
        KEP_LOGLINE_ERROR(KEP_PARA_INVALID, title, "Input param is null.");
        return KEP_PARA_INVALID;
    }
    const char* begin = strcasestr(pMsg, param);
    if (begin == nullptr) {
        KEP_LOGLINE_ERROR(KEP_PARA_INVALID, title, "Begin is null.");
        return KEP_PARA_INVALID;
    }
    const char* assign = std::strchr(begin, ':');
    if (assign == nullptr) {
        KEP_LOGLINE_ERROR(KEP_PARA_INVALID, title, "Assign is null.");
        return KEP_PARA_INVALID;
    }
    const char* end = std::strstr(assign, "\r\n");
    if (end == nullptr) {
        KEP_LOGLINE_ERROR(KEP_PARA_INVALID, title, "End is null.");
        return KEP_PARA_INVALID;
    }
    const int len = static_cast<int>(end - assign - 1);
    if (len <= 0) {
        *buflen = 0;
        KEP_LOGLINE_ERROR(KEP_PARA_INVALID, title, "Length is zero.");
        return KEP_FAIL;
    }
    if (len > *buflen) {
        KEP_LOGLINE_ERROR(KEP_PARA_INVALID, title, "Length is longer than buffer length.");
        return KEP_FAIL;
    }
    std::memcpy(outbuf, assign + 1, len);
    *buflen = len;
    KEP_LOGLINE_INFO(title, "Parse");
    return 0;
}

int CCommonHttpStream::parseSession(const char* pMsg, const char* param, char* outbuf, int* buflen, int* offset) {
    if (pMsg == nullptr || param == nullptr || outbuf == nullptr || buflen == nullptr) return KEP_FAIL;
    const char* begin = std::strstr(pMsg, param);
    if (begin == nullptr) return KEP_FAIL;
    const char* assign = std::strchr(begin, ':');
    if (assign == nullptr) return KEP_FAIL;
    const char* end = std::strstr(assign, "\r\n");
    if (end == nullptr) {
        KEP_LOGLINE_INFO("parseSession", "no line end.");
        return KEP_FAIL;
    }
    const int len = static_cast<int>(end - assign - 1);
    if (len <= 0) {
        *buflen = 0;
        if (offset != nullptr) *offset = static_cast<int>(end - pMsg);
        return KEP_FAIL;
    }
    if (len >= *buflen) {
        KEP_LOGLINE_ERROR(KEP_FAIL, "VUZ parse session failed.", "strncpy_s  failed.");
        return KEP_FAIL;
    }
    std::memcpy(outbuf, assign + 1, len);
    outbuf[len] = '\0';
    *buflen = len;
    if (offset != nullptr) *offset = static_cast<int>(end - pMsg);
    KEP_LOGLINE_INFO("parseSession.", "%s", param);
    return 0;
}

int CCommonHttpStream::GetField(const char* szDst, const char* szSession, char* szValue, int nMaxLength) const {
    if (!m_bResponsed) {
        KEP_LOGLINE_ERROR(KEP_FAIL, "GetField", "m_bResponsed is false.");
        return KEP_FAIL;
    }
    if (szValue == nullptr || szDst == nullptr || szSession == nullptr) {
        KEP_LOGLINE_ERROR(KEP_FAIL, "GetField", "szValue is NULL.");
        return KEP_FAIL;
    }
    const char* name = std::strstr(szDst, szSession);
    if (name == nullptr) {
        KEP_LOGLINE_ERROR(KEP_FAIL, "GetField", "can't find %s.", szSession);
        return -2;
    }
    const char* end = std::strstr(name, "\r\n");
    if (end == nullptr) {
        KEP_LOGLINE_ERROR(KEP_FAIL, "GetField", "can't find CRLF.");
        return KEP_FAIL;
    }
    const char* value = name + std::strlen(szSession) + 2;
    int len = static_cast<int>(end - value);
    if (len > nMaxLength) len = nMaxLength;
    if (len < 0) return KEP_FAIL;
    if (len >= nMaxLength) {
        KEP_LOGLINE_ERROR(KEP_FAIL, "VUZ GetField failed.", "strncpy_s  failed.");
        return KEP_FAIL;
    }
    std::memcpy(szValue, value, len);
    szValue[len] = '\0';
    return len;
}

void CCommonHttpStream::DumpResponse() {
    if (m_pResponse != nullptr && m_nResponseSize >= 1) {
        KEP_LOGLINE_INFO("Dumphttp.response", "m_nResponseSize: %d", m_nResponseSize);
    }
}

void CCommonHttpStream::DumpHttpContent() {
    char field[12] = {0};
    if (GetField(m_ResponseHeader, "Content-Length", field, sizeof(field)) < 1) {
        KEP_LOGLINE_ERROR(KEP_FAIL, "DumpHttpContent", "GetField error.");
    }
    KEP_LOGLINE_ERROR(KEP_FAIL, "DumpHttpContent", "Content-Length is :%s.", field);
    char piece[kBodyPiece + 1];
    for (;;) {
        std::memset(piece, 0, sizeof(piece));
        const int n = m_oSocketStream.Recv(piece, kBodyPiece, 0);
        KEP_LOGLINE_ERROR(KEP_FAIL, "DumpHttpContent", "RECV data error.iRecvSize is :%d", n);
        if (n < 1) break;
        KEP_LOGLINE_INFO("DumpHttpContent", "DUMP: %s.", piece);
    }
    m_oSocketStream.Close();
}

int CCommonHttpStream::GetBitCount(int nNumber) {
    if (nNumber < 0) return 0;
    if (nNumber > 9999999) return 8;
    if (nNumber > 999999) return 7;
    if (nNumber > 99999) return 6;
    if (nNumber > 9999) return 5;
    if (nNumber >= 1000) return 4;
    if (nNumber >= 100) return 3;
    if (nNumber >= 10) return 2;
    return 1;
}

const char* CCommonHttpStream::myStrStr(const char* pStr, int nMaxLen, const char* pSubStr) {
    if (pStr == nullptr || pSubStr == nullptr || pSubStr[0] == '\0') return nullptr;
    const int subLen = static_cast<int>(std::strlen(pSubStr));
    int matched = 0;
    for (int i = 0; i < nMaxLen && pStr[i] != '\0'; ++i) {
        if (pStr[i] == pSubStr[matched]) {
            if (++matched == subLen) return pStr + i - subLen + 1;
        } else {
            matched = 0;
        }
    }
    return nullptr;
}

int CCommonHttpStream::StatusCode(const char* pResponseHeader) {
    if (pResponseHeader == nullptr || std::strncmp(pResponseHeader, "HTTP/", 5) != 0) return -1;
    const char* sp = std::strchr(pResponseHeader, ' ');
    if (sp == nullptr || sp[1] < '1' || sp[1] > '9' || sp[2] < '0' || sp[2] > '9' || sp[3] < '0' || sp[3] > '9') {
        return -1;
    }
    return (sp[1] - '0') * 100 + (sp[2] - '0') * 10 + (sp[3] - '0');
}

bool CCommonHttpStream::IsUnauthorizedRsp(const char* pResponseHeader, _HTTP_AUTH& httpAuth) {
    if (pResponseHeader == nullptr) {
        KEP_LOGLINE_ERROR(KEP_PARA_INVALID, "Http stream: Is pResponseHeader is 401 Unauthorized.",
                          " Input param is null.");
        return false;
    }
    if (std::strstr(pResponseHeader, "401 Unauthorized") == nullptr && StatusCode(pResponseHeader) != 401) {
        KEP_LOGLINE_INFO("Http stream is 401.", "Http ResponseHeader is picture's data.");
        return false;
    }
    KEP_LOGLINE_INFO("Http stream is 401.", "Http ResponseHeader is 401 Unauthorized.");
    if (std::strstr(pResponseHeader, "Digest") == nullptr) {
        httpAuth.authType = HTTP_AUTH_BASIC;
        return true;
    }
    httpAuth.authType = HTTP_AUTH_DIGEST;
    const char* cursor = pResponseHeader;
    for (;;) {
        char value[513];
        std::memset(value, 0, sizeof(value));
        int len = 512;
        const char* at = strcasestr(cursor, "WWW-Authenticate");
        if (at == nullptr || ParseSession(at, "WWW-Authenticate", value, &len, nullptr) != 0) break;
        QuotedParam(value, "realm=\"", httpAuth.szRealm, sizeof(httpAuth.szRealm));
        QuotedParam(value, "qop=\"", httpAuth.szMsgQOP, sizeof(httpAuth.szMsgQOP));
        QuotedParam(value, "nonce=\"", httpAuth.szNonce, sizeof(httpAuth.szNonce));
        const char* alg = std::strstr(value, "algorithm=");
        if (alg != nullptr) {
            alg += std::strlen("algorithm=");
            char token[17] = {0};
            size_t n = 0;
            while (alg[n] != '\0' && alg[n] != ',' && alg[n] != ' ' && n < 16) {
                token[n] = alg[n];
                ++n;
            }
            if (std::strncmp(token, "SHA-256", 7) == 0) {
                httpAuth.uiAlgorithm |= HTTP_AUTH_ALGORTM_MASK_SHA256;
                KEP_LOGLINE_INFO("Http auth.", "Http auth algorithm got SHA256");
            } else if (std::strncmp(token, "MD5", 3) == 0) {
                httpAuth.uiAlgorithm |= HTTP_AUTH_ALGORTM_MASK_MD5;
                KEP_LOGLINE_INFO("Http auth.", "Http auth algorithm got MD5");
            } else {
                KEP_LOGLINE_WARN("Http auth.", "Unknown http auth algorithm");
            }
        }
        cursor = std::strstr(at, "\r\n");
        if (cursor == nullptr) break;
    }
    return true;
}

ACE_Byte* CCommonHttpStream::GenBasicAuthorization() {
    char password[kPasswordRoom];
    if (VuzDecryptPassword(m_PassWord, password, sizeof(password)) != 0) {
        KEP_LOGLINE_ERROR(KEP_FAIL, "decrypt password", "Failed.");
    }
    char auth[121];
    const int n = std::snprintf(auth, sizeof(auth), "%s:%s", m_UserName, password);
    Wipe(password, sizeof(password));
    if (n < 0 || n >= static_cast<int>(sizeof(auth))) {
        Wipe(auth, sizeof(auth));
        KEP_LOGLINE_ERROR(KEP_FAIL, "GenBasicAuthorization, ", "snprintf_s for szAuth failed");
        return nullptr;
    }
    unsigned char encoded[200] = {0};
    int encodedLen = sizeof(encoded);
    const bool ok =
        n == 0 || VESK::CBase64::EncodeBinary(reinterpret_cast<unsigned char*>(auth), n, encoded, encodedLen);
    Wipe(auth, sizeof(auth));
    if (!ok) return nullptr;
    std::memset(m_AuthMsg, 0, sizeof(m_AuthMsg));
    std::snprintf(reinterpret_cast<char*>(m_AuthMsg), sizeof(m_AuthMsg), "Basic %s", encoded);
    return m_AuthMsg;
}

ACE_Byte* CCommonHttpStream::GenDigestAuthorization(_HTTP_AUTH& httpAuth, const char* pUri) {
    std::memset(m_AuthMsg, 0, sizeof(m_AuthMsg));
    if (pUri == nullptr) return nullptr;
    bool sha256 = false;
    const char* algoName = nullptr;
    if (httpAuth.uiAlgorithm == HTTP_AUTH_ALGORTM_MASK_MIXED) {
        KEP_LOGLINE_INFO("Http auth.", "Http auth algorithm in [MIXED] use MD5");
        algoName = "MD5";
    } else if (httpAuth.uiAlgorithm & HTTP_AUTH_ALGORTM_MASK_SHA256) {
        sha256 = true;
        algoName = "SHA-256";
        KEP_LOGLINE_INFO("Http auth.", "Http auth algorithm use %s", algoName);
    } else if (httpAuth.uiAlgorithm & HTTP_AUTH_ALGORTM_MASK_MD5) {
        algoName = "MD5";
        KEP_LOGLINE_INFO("Http auth.", "Http auth algorithm use %s", algoName);
    }
    httpAuth.szRealm[sizeof(httpAuth.szRealm) - 1] = '\0';
    httpAuth.szNonce[sizeof(httpAuth.szNonce) - 1] = '\0';
    httpAuth.szMsgQOP[sizeof(httpAuth.szMsgQOP) - 1] = '\0';

    char password[kPasswordRoom];
    if (VuzDecryptPassword(m_PassWord, password, sizeof(password)) != 0) {
        KEP_LOGLINE_ERROR(KEP_FAIL, "decrypt password", "Failed.");
    }
    char ha1[513] = {0};
    if (sha256) {
        (void)KEP_Security_Http_SHA256_DigestCalcHA1("", m_UserName, httpAuth.szRealm, password, httpAuth.szNonce, "",
                                                     ha1);
    } else {
        (void)KEP_Security_Http_MD5_DigestCalcHA1("", m_UserName, httpAuth.szRealm, password, httpAuth.szNonce, "",
                                                  ha1);
    }
    Wipe(password, sizeof(password));
    const bool qop = httpAuth.szMsgQOP[0] != '\0';
    if (qop) {
        std::memset(httpAuth.szNonceCount, 0, sizeof(httpAuth.szNonceCount));
        std::strcpy(httpAuth.szNonceCount, NONCECOUNT);
        unsigned char random[16];
        if (GenerateRandom(random, sizeof(random)) != 0) {
            KEP_LOGLINE_ERROR(KEP_FAIL, "VUZ Gen Digest Authorization failed.", "VESK::GenerateRandom failed");
            return nullptr;
        }
        unsigned char cnonce[64] = {0};
        int cnonceLen = sizeof(cnonce);
        if (!VESK::CBase64::EncodeBinary(random, sizeof(random), cnonce, cnonceLen)) {
            KEP_LOGLINE_ERROR(KEP_FAIL, "VUZ Gen Digest Authorization failed.", "CBase64::EncodeBinary failed");
            return nullptr;
        }
        std::memset(httpAuth.szCNonce, 0, sizeof(httpAuth.szCNonce));
        std::memcpy(httpAuth.szCNonce, cnonce, cnonceLen);
    }
    char response[65] = {0};
    const char* nc = qop ? httpAuth.szNonceCount : "";
    const char* cn = qop ? httpAuth.szCNonce : "";
    if (sha256) {
        (void)KEP_Security_Http_SHA256_DigestCalcResponse(ha1, httpAuth.szNonce, nc, cn, httpAuth.szMsgQOP, "GET", pUri,
                                                          "", response);
    } else {
        (void)KEP_Security_Http_MD5_DigestCalcResponse(ha1, httpAuth.szNonce, nc, cn, httpAuth.szMsgQOP, "GET", pUri,
                                                       "", response);
    }
    std::string value = "Digest ";
    if (algoName != nullptr) value += std::string("algorithm=") + algoName + ", ";
    value += std::string("username=\"") + m_UserName + "\", realm=\"" + httpAuth.szRealm + "\", nonce=\"" +
             httpAuth.szNonce + "\", uri=\"" + pUri + "\", response=\"" + response + "\"";
    if (qop) {
        value += std::string(", qop=") + httpAuth.szMsgQOP + ", nc=" + httpAuth.szNonceCount + ", cnonce=\"" +
                 httpAuth.szCNonce + "\"";
    }
    if (value.size() > AUTH_MSG_SIZE - 1) {
        KEP_LOGLINE_ERROR(KEP_FAIL, "VUZ Gen Digest Authorization failed.", "strncat_s  failed.");
        return nullptr;
    }
    std::memcpy(m_AuthMsg, value.c_str(), value.size() + 1);
    return m_AuthMsg;
}

int CCommonHttpStream::DealHttpSnapShot(const char* snapFileName, _HTTP_AUTH& httpAuth) {
    const char* title = "Deal http snap shot";
    if (snapFileName == nullptr) {
        KEP_LOGLINE_ERROR(KEP_PARA_INVALID, "CCommonHttpStream::DealHttpSnapShot", "invalid args");
        return KEP_PARA_INVALID;
    }
    KEP_LOGLINE_DEBUG("Deal http snap shot, Snap name = %s.", snapFileName);
    const int headerLen = ReadHeader();
    if (headerLen < 0) {
        KEP_LOGLINE_ERROR(KEP_FAIL, title, "failed, error: %d.", errno);
        return KEP_FAIL;
    }
    if (IsUnauthorizedRsp(m_ResponseHeader, httpAuth)) {
        KEP_LOGLINE_ERROR(KEP_FAIL, "Deal http snap shot.", "Unauthorized rsp.");
        return KEP_VUZ_UNAUTHORIZED;
    }
    // Only a success answer carries the picture; an error page is not saved.
    const int status = StatusCode(m_ResponseHeader);
    if (status < 200 || status > 299) {
        KEP_LOGLINE_ERROR(KEP_FAIL, "Deal http snap shot.", "answer status %d is not a success.", status);
        return KEP_FAIL;
    }
    char lengthText[21] = {0};
    int room = 20;
    const int sret = ParseSession(m_ResponseHeader, "Content-Length", lengthText, &room, nullptr);
    long long snapLen = 0;
    if (sret == 0) {
        const char* p = lengthText;
        while (*p == ' ') ++p;
        while (*p >= '0' && *p <= '9' && snapLen <= 0x7FFFFFFF) snapLen = snapLen * 10 + (*p++ - '0');
    }
    KEP_LOGLINE_DEBUG("Deal http snap shot, snapLen = %lld Sret = %d.", snapLen, sret);
    long long maxLen = 0;
    if (snapLen >= 1) {
        maxLen = std::atoll(VuzConfigMgr()->GetConfValue("SNASHOT_PIC_MAX_SIZE", "15728640").c_str());
    }
    if (snapLen < 1 || snapLen > maxLen) {
        KEP_LOGLINE_ERROR(KEP_FAIL, "Deal http snap shot.", "snapLen is negative or zero.");
        return KEP_FAIL;
    }
    const unsigned int length = static_cast<unsigned int>(snapLen);
    if (m_pResponse == nullptr || length > m_uResponseRoom) {
        if (m_pResponse != nullptr) {
            delete[] m_pResponse;
            m_pResponse = nullptr;
            m_uResponseRoom = 0;
            BP_MemDec(BP_MEM_ID_MAX);
        }
        const unsigned int minRoom = RESPONSE_BUFFER_SIZE;
        const unsigned int newRoom = length < minRoom ? minRoom : length;
        m_pResponse = new (std::nothrow) char[newRoom];
        if (m_pResponse == nullptr) {
            KEP_LOGLINE_ERROR(KEP_ALLOC_MEMORY_ERROR, "CCommonHttpStream::DealHttpSnapShot", "alloc memory failed");
            return KEP_ALLOC_MEMORY_ERROR;
        }
        BP_MemInc(BP_MEM_ID_MAX);
        m_uResponseRoom = newRoom;
    }
    unsigned int stored = 0;
    int timeouts = 0;
    while (stored < length) {
        const unsigned int want = length - stored < kSnapPiece ? length - stored : kSnapPiece;
        const int n = m_oSocketStream.Recv(m_pResponse + stored, want, 0);
        if (n == 0) break;
        if (n < 0) {
            const int err = errno;
            if (err != ETIME || stored == 0 || timeouts > CMN_MAX_TIME_OUT_TIMES) {
                KEP_LOGLINE_ERROR(KEP_FAIL, title, "failed, error:%d.", err);
                break;
            }
            ++timeouts;
            continue;
        }
        KEP_LOGLINE_DEBUG("Deal http snap shot, GetResponse, len:%d, nIndex:%u.", n, stored);
        stored += static_cast<unsigned int>(n);
    }
    KEP_LOGLINE_DEBUG("Deal http snap shot, HTTP Response header[%d] snap[%u] snapLen[%u]", headerLen, stored, length);
    // A picture cut short is not a picture.
    if (stored != length) {
        KEP_LOGLINE_ERROR(KEP_FAIL, title, "body cut short: %u of %u bytes.", stored, length);
        return KEP_FAIL;
    }
    const int ret = save2file(snapFileName, m_pResponse, static_cast<int>(length));
    if (ret != 0) KEP_LOGLINE_ERROR(KEP_FAIL, "CCommonHttpStream::DealHttpSnapShot", "save2file failed");
    return ret;
}

int CCommonHttpStream::save2file(const char* snapFileName, const char* buf, int buflen) {
    if (snapFileName == nullptr || buf == nullptr || buflen < 0) {
        KEP_LOGLINE_ERROR(KEP_PARA_INVALID, "Http stream save file.", "Pointer is null.");
        return KEP_PARA_INVALID;
    }
    std::string temp = std::string(snapFileName) + ".XXXXXX";
    const int fd = mkstemp(&temp[0]);
    if (fd < 0) {
        KEP_LOGLINE_ERROR(KEP_FAIL, "save2file", "Fail to open file, errno: %d!", errno);
        return KEP_FAIL;
    }
    int written = 0;
    while (written < buflen) {
        const ssize_t n = ::write(fd, buf + written, static_cast<size_t>(buflen - written));
        if (n <= 0) {
            if (n < 0 && errno == EINTR) continue;
            break;
        }
        written += static_cast<int>(n);
    }
    const int err = errno;
    const bool ok = written == buflen && ::fchmod(fd, 0644) == 0 && ::fsync(fd) == 0;
    const bool closed = ::close(fd) == 0;
    if (!ok || !closed || ::rename(temp.c_str(), snapFileName) != 0) {
        KEP_LOGLINE_ERROR(KEP_FAIL, "save2file", "save to %s failed, errorNO:[%d]  buflen[%d] dumplen[%d]",
                          snapFileName, err, buflen, written);
        ::unlink(temp.c_str());
        return KEP_FAIL;
    }
    KEP_LOGLINE_INFO("save2file", "save file %s success.", snapFileName);
    return 0;
}
