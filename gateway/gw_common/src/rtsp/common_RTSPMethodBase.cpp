// RTSP request and answer text.
#include "VuzRtspMethodBase.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "BPMemStat.h"
#include "KepErrorCode.h"
#include "KepLogLine.h"

namespace {
const char* const kTitle = "Rtsp method base.";

// Copies a quoted value that starts at from and ends before the next '"'.
// 0; 1 without closing quote or for a value of `limit` characters or more.
int QuotedValue(const char* from, std::string& out, size_t limit) {
    const char* end = std::strchr(from, '"');
    if (end == nullptr) return KEP_FAIL;
    if (static_cast<size_t>(end - from) >= limit) {
        KEP_LOGLINE_ERROR(KEP_FAIL, kTitle, "strncpy_s szNonce failed!");
        return KEP_FAIL;
    }
    out.assign(from, end - from);
    return 0;
}
}  // namespace

CCommonRtspMethodBase::CCommonRtspMethodBase(const char* szName)
    : m_pSdp(nullptr), m_nRetCode(0), m_nSendPackLen(0), m_nRecvPackLen(0), m_pCurrLine(nullptr) {
    std::memset(m_szHead, 0, sizeof(m_szHead));
    std::memset(m_szSendPack, 0, sizeof(m_szSendPack));
    std::memset(m_szRecvPack, 0, sizeof(m_szRecvPack));
    std::memset(m_szMethodName, 0, sizeof(m_szMethodName));
    std::memset(m_szUrl, 0, sizeof(m_szUrl));
    if (szName != nullptr && std::strlen(szName) < sizeof(m_szMethodName)) {
        std::strcpy(m_szMethodName, szName);
    }
}

CCommonRtspMethodBase::~CCommonRtspMethodBase() {
    ClearParamSet(m_hmSendParamSet);
    ClearParamSet(m_hmRecvParamSet);
}

int CCommonRtspMethodBase::Init() {
    ClearParamSet(m_hmSendParamSet);
    ClearParamSet(m_hmRecvParamSet);
    return 0;
}

void CCommonRtspMethodBase::ClearParamSet(HMParamSet& hmParamSet) {
    for (HMParamSet::iterator it = hmParamSet.begin(); it != hmParamSet.end(); ++it) {
        ParamSet* p = (*it).int_id_;
        BP_Delete(p, BP_MEM_ID_MAX);
    }
    hmParamSet.unbind_all();
}

ParamSet* CCommonRtspMethodBase::BindSendParamSet(const char* szName) {
    if (szName == nullptr) {
        KEP_LOGLINE_ERROR(KEP_FAIL, kTitle, "szName is null.");
        return nullptr;
    }
    ParamSet* p = BP_New<ParamSet>(BP_MEM_ID_MAX);
    if (p == nullptr) {
        KEP_LOGLINE_ERROR(KEP_FAIL, kTitle, "New ParamSet error.");
        return nullptr;
    }
    p->bSet = false;
    std::memset(p->szValue, 0, sizeof(p->szValue));
    const int ret = m_hmSendParamSet.bind(ACE_String_Base<char>(szName), p);
    if (ret != 0) {
        KEP_LOGLINE_ERROR(KEP_FAIL, kTitle, "Bind error: [%d].", ret);
        BP_Delete(p, BP_MEM_ID_MAX);
        return nullptr;
    }
    return p;
}

void CCommonRtspMethodBase::SetUrl(const char* szUrl) {
    if (szUrl == nullptr) {
        KEP_LOGLINE_ERROR(KEP_FAIL, kTitle, "szUrl is null.");
        return;
    }
    std::memset(m_szUrl, 0, sizeof(m_szUrl));
    if (std::strlen(szUrl) >= sizeof(m_szUrl)) {
        KEP_LOGLINE_ERROR(KEP_FAIL, kTitle, "strncpy_s m_szUrl failed!");
        return;
    }
    std::strcpy(m_szUrl, szUrl);
}

void CCommonRtspMethodBase::SetSendParam(const char* szName, const char* szValue) {
    if (szName == nullptr || szValue == nullptr) {
        KEP_LOGLINE_ERROR(KEP_FAIL, kTitle, "Input parameter is null.");
        return;
    }
    ParamSet* p = nullptr;
    if (m_hmSendParamSet.find(ACE_String_Base<char>(szName), p) != 0 || p == nullptr) {
        p = BindSendParamSet(szName);
        if (p == nullptr) return;
    }
    std::memset(p->szValue, 0, sizeof(p->szValue));
    if (std::strlen(szValue) >= sizeof(p->szValue)) {
        KEP_LOGLINE_ERROR(KEP_FAIL, kTitle, "strncpy_s pParamSet->szValue failed!");
        return;
    }
    std::strcpy(p->szValue, szValue);
    p->bSet = true;
}

void CCommonRtspMethodBase::SetSendParam(const char* szName, int nValue) {
    if (szName == nullptr) {
        KEP_LOGLINE_ERROR(KEP_FAIL, kTitle, "Input parameter is null.");
        return;
    }
    char value[32];
    std::snprintf(value, sizeof(value), "%d", nValue);
    SetSendParam(szName, value);
}

void CCommonRtspMethodBase::BuidHead() {
    std::memset(m_szHead, 0, sizeof(m_szHead));
    std::snprintf(m_szHead, sizeof(m_szHead), "%s %s %s", m_szMethodName, m_szUrl, "RTSP/1.0");
}

void CCommonRtspMethodBase::BuidSendPack() {
    BuidHead();
    std::memset(m_szSendPack, 0, sizeof(m_szSendPack));
    size_t len = static_cast<size_t>(std::snprintf(m_szSendPack, sizeof(m_szSendPack), "%s\r\n", m_szHead));
    m_nSendPackLen = static_cast<unsigned int>(len);
    for (HMParamSet::iterator it = m_hmSendParamSet.begin(); it != m_hmSendParamSet.end(); ++it) {
        const ParamSet* p = (*it).int_id_;
        if (p == nullptr || !p->bSet) continue;
        const int n = std::snprintf(m_szSendPack + len, sizeof(m_szSendPack) - len, "%s: %s%s", (*it).ext_id_.c_str(),
                                    p->szValue, "\r\n");
        if (n < 0 || static_cast<size_t>(n) >= sizeof(m_szSendPack) - len) {
            KEP_LOGLINE_ERROR(KEP_FAIL, kTitle, "snprintf_s failed");
            m_szSendPack[len] = '\0';  // the line that did not fit is not sent half
            return;
        }
        len += static_cast<size_t>(n);
        m_nSendPackLen = static_cast<unsigned int>(len);
    }
    if (len + 2 >= sizeof(m_szSendPack)) {
        KEP_LOGLINE_ERROR(KEP_FAIL, kTitle, "snprintf_s failed");
        return;
    }
    std::memcpy(m_szSendPack + len, "\r\n", 3);
    m_nSendPackLen = static_cast<unsigned int>(len + 2);
}

int CCommonRtspMethodBase::GetSendPack(char* szPack, unsigned int ulength) {
    if (szPack == nullptr) {
        KEP_LOGLINE_ERROR(KEP_FAIL, kTitle, "szPack is null.");
        return KEP_FAIL;
    }
    const size_t len = std::strlen(m_szSendPack);
    if (ulength <= len) {
        KEP_LOGLINE_ERROR(KEP_FAIL, kTitle, "strncpy_s szPack failed!");
        return KEP_FAIL;
    }
    std::memcpy(szPack, m_szSendPack, len + 1);
    return static_cast<int>(m_nSendPackLen);
}

int CCommonRtspMethodBase::SetRecvPack(const char* szPack, int nPackLen) {
    if (szPack == nullptr || nPackLen < 0) {
        KEP_LOGLINE_ERROR(KEP_FAIL, kTitle, "Pack is NULL or Pack len %d < 0.", nPackLen);
        return KEP_FAIL;
    }
    if (nPackLen > RECV_PACK_SIZE - 1) {
        KEP_LOGLINE_ERROR(KEP_FAIL, kTitle, "PackLen %d is too long.", nPackLen);
        return KEP_FAIL;
    }
    std::memset(m_szRecvPack, 0, sizeof(m_szRecvPack));
    // The text is copied up to its NUL, never beyond the given length.
    const size_t len = strnlen(szPack, static_cast<size_t>(nPackLen));
    std::memcpy(m_szRecvPack, szPack, len);
    m_nRecvPackLen = static_cast<unsigned int>(nPackLen);
    return 0;
}

void CCommonRtspMethodBase::FindNewLine(char*& ptr) {
    while (*ptr != '\0' && *ptr != '\r' && *ptr != '\n') ++ptr;
}

char* CCommonRtspMethodBase::GetLine(char* startOfLine) {
    if (startOfLine == nullptr) {
        KEP_LOGLINE_ERROR(KEP_FAIL, kTitle, "Input parameter is null.");
        return nullptr;
    }
    char* p = startOfLine;
    FindNewLine(p);
    if (*p == '\0') return nullptr;
    if (*p == '\r' && p[1] == '\n') {
        *p = '\0';
        return p + 2;
    }
    *p = '\0';
    return p + 1;
}

int CCommonRtspMethodBase::ParseRspCode(const char* szLine) {
    if (szLine == nullptr) {
        KEP_LOGLINE_ERROR(KEP_FAIL, kTitle, "Input parameter is null.");
        return 1;
    }
    int code = 0;
    const int n = std::sscanf(szLine, "%*s%d", &code);
    if (n != 1) {
        KEP_LOGLINE_ERROR(KEP_FAIL, kTitle, "sscanf_s fail, return len[%d]", n);
        return 1;
    }
    return code;
}

int CCommonRtspMethodBase::ParseLine(const char* szLine) {
    if (szLine == nullptr) {
        KEP_LOGLINE_ERROR(KEP_FAIL, kTitle, "Input parameter is null.");
        return KEP_FAIL;
    }
    const char* colon = std::strchr(szLine, ':');
    if (colon == nullptr) {
        KEP_LOGLINE_ERROR(KEP_FAIL, kTitle, "Parse line [%.256s] not have ':'.", szLine);
        return KEP_FAIL;
    }
    const size_t nameLen = static_cast<size_t>(colon - szLine);
    if (nameLen >= 256) {
        KEP_LOGLINE_ERROR(KEP_FAIL, kTitle, "strncpy_s szName failed!");
        return KEP_FAIL;
    }
    const std::string name(szLine, nameLen);
    const char* v = colon + 1;
    while (*v == ' ') ++v;
    size_t valueLen = 0;
    while (v[valueLen] != '\0' && v[valueLen] != '\r' && v[valueLen] != '\n') ++valueLen;
    if (valueLen >= sizeof(static_cast<ParamSet*>(nullptr)->szValue)) {
        KEP_LOGLINE_ERROR(KEP_FAIL, kTitle, "Name [%s] content len is too long.", name.c_str());
        return KEP_FAIL;
    }
    ParamSet* p = BP_New<ParamSet>(BP_MEM_ID_MAX);
    if (p == nullptr) {
        KEP_LOGLINE_ERROR(KEP_FAIL, kTitle, "New ParamSet error.");
        return KEP_FAIL;
    }
    p->bSet = true;
    std::memset(p->szValue, 0, sizeof(p->szValue));
    std::memcpy(p->szValue, v, valueLen);
    const ACE_String_Base<char> key(name.c_str());
    ParamSet* existing = nullptr;
    if (m_hmRecvParamSet.find(key, existing) == 0) {
        BP_Delete(p, BP_MEM_ID_MAX);  // the first value of a name stays
        return 0;
    }
    const int ret = m_hmRecvParamSet.bind(key, p);
    if (ret != 0) {
        KEP_LOGLINE_ERROR(KEP_FAIL, kTitle, "RecvParamSet bind name [%s] error: %d.", name.c_str(), ret);
        BP_Delete(p, BP_MEM_ID_MAX);
        return KEP_FAIL;
    }
    return 0;
}

int CCommonRtspMethodBase::ParseRecvPack() {
    KEP_LOGLINE_INFO(kTitle, "Rtsp method base parse recv pack start.");
    char* line = m_szRecvPack;
    char* next = GetLine(line);
    m_nRetCode = ParseRspCode(line);
    if (m_nRetCode != 200 && m_nRetCode != 401 && m_nRetCode != 551) {
        KEP_LOGLINE_ERROR(KEP_FAIL, kTitle, "Response code %d error.", m_nRetCode);
        return KEP_FAIL;
    }
    if (m_nRetCode == 551) {
        KEP_LOGLINE_ERROR(KEP_VUZ_DEV_UN_SUPPORT, kTitle, "Option not supported by the PU.");
        return KEP_VUZ_DEV_UN_SUPPORT;
    }
    ClearParamSet(m_hmRecvParamSet);
    m_pCurrLine = nullptr;
    while (next != nullptr) {
        line = next;
        next = GetLine(line);
        if (*line == '\0') {
            if (next != nullptr) {
                m_pCurrLine = next;  // the body follows the empty line
                break;
            }
            break;
        }
        if (ParseLine(line) != 0) {
            KEP_LOGLINE_ERROR(KEP_FAIL, kTitle, "Failed to parse line.");
            return KEP_FAIL;
        }
    }
    return m_nRetCode == 200 ? 0 : RTSP_UNAUTHORIZED;
}

const char* CCommonRtspMethodBase::GetRecvParam(const char* szName, char* szValue, int nValueSize) {
    if (szName == nullptr) {
        KEP_LOGLINE_ERROR(KEP_FAIL, kTitle, "Input parameter is null.");
        return nullptr;
    }
    ParamSet* p = nullptr;
    if (szValue == nullptr || m_hmRecvParamSet.find(ACE_String_Base<char>(szName), p) != 0 || p == nullptr) {
        KEP_LOGLINE_ERROR(KEP_FAIL, kTitle, "[%s] is not exist.", szName);
        return nullptr;
    }
    const size_t len = std::strlen(p->szValue);
    if (nValueSize < 0 || len > static_cast<size_t>(nValueSize)) {
        KEP_LOGLINE_ERROR(KEP_FAIL, kTitle, "strncpy_s szValue failed!");
        szValue[0] = '\0';
        return nullptr;
    }
    std::memcpy(szValue, p->szValue, len + 1);
    return p->szValue;
}

int CCommonRtspMethodBase::GetRecvParam(const char* szName, int& nValue) {
    char value[64];
    if (GetRecvParam(szName, value, 63) == nullptr) {
        KEP_LOGLINE_ERROR(KEP_FAIL, kTitle, "Get recv param fail.");
        return KEP_FAIL;
    }
    nValue = std::atoi(value);
    return 0;
}

void CCommonRtspMethodBase::GetRealmAndNonce(std::string& Realm, std::string& Nonce, std::string& algo) const {
    Realm = m_strRealm;
    Nonce = m_strNonce;
    algo = m_strAlgo;
}

int CCommonRtspMethodBase::DivideRealmAndNonce(const char* szOpt, std::string& Realm, std::string& Nonce,
                                               std::string& algo) {
    if (szOpt == nullptr) {
        KEP_LOGLINE_ERROR(KEP_FAIL, kTitle, "Input parameter is null.");
        return KEP_FAIL;
    }
    KEP_LOGLINE_INFO(kTitle, "szOpt = %.400s.", szOpt);
    const char* realm = std::strstr(szOpt, "realm=");
    if (realm == nullptr) return KEP_FAIL;
    // Seven characters on: past "realm=" and its opening quote.
    if (std::strlen(realm) < 7 || QuotedValue(realm + 7, Realm, CHALLENGE_FIELD_SIZE) != 0) return KEP_FAIL;
    KEP_LOGLINE_INFO(kTitle, "divide Realm");
    Nonce.clear();
    const char* nonce = std::strstr(szOpt, "nonce=");
    if (nonce != nullptr) {
        if (std::strlen(nonce) < 7 || QuotedValue(nonce + 7, Nonce, CHALLENGE_FIELD_SIZE) != 0) {
            Nonce.clear();
            return KEP_FAIL;
        }
    }
    KEP_LOGLINE_INFO(kTitle, "divide Nonce");
    const char* alg = std::strstr(szOpt, "algorithm=");
    if (alg == nullptr) return 0;
    alg += std::strlen("algorithm=");
    size_t n = 0;
    while (alg[n] != '\0' && alg[n] != ',' && alg[n] != ' ' && n < 63) ++n;
    algo.assign(alg, n);
    return 0;
}
