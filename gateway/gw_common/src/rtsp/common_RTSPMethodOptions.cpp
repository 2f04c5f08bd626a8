// RTSP OPTIONS answer.
#include "VuzRtspMethodOptions.h"

#include <cstring>

#include "KepErrorCode.h"
#include "KepLogLine.h"

namespace {
const char* const kTitle = "Rtsp method options.";
const size_t kMaxMethodName = 127;
}  // namespace

CCommonRtspMethodOptions::CCommonRtspMethodOptions(const char* szName) : CCommonRtspMethodBase(szName) {}

CCommonRtspMethodOptions::~CCommonRtspMethodOptions() {}

int CCommonRtspMethodOptions::ParseRecvPack() {
    const int ret = CCommonRtspMethodBase::ParseRecvPack();
    if (ret != 0 && ret != RTSP_UNAUTHORIZED) {
        KEP_LOGLINE_ERROR(KEP_FAIL, kTitle, "Parse recv pack fail.");
        return KEP_FAIL;
    }
    m_vecMethodName.clear();
    char value[512];
    if (ret == RTSP_UNAUTHORIZED) {
        if (GetRecvParam("WWW-Authenticate", value, sizeof(value) - 1) == nullptr) {
            KEP_LOGLINE_ERROR(KEP_FAIL, kTitle, "Cant find name: %s", "WWW-Authenticate");
            return KEP_FAIL;
        }
        if (DivideRealmAndNonce(value, m_strRealm, m_strNonce, m_strAlgo) != 0) {
            KEP_LOGLINE_ERROR(KEP_FAIL, kTitle, "Divide realm and nonce fail.");
            return KEP_FAIL;
        }
        return RTSP_UNAUTHORIZED;
    }
    if (GetRecvParam("Public", value, sizeof(value) - 1) == nullptr) {
        KEP_LOGLINE_ERROR(KEP_FAIL, kTitle, "Cant find name: %s", "Public");
        return KEP_FAIL;
    }
    return DivideMethodName(value, m_vecMethodName);
}

int CCommonRtspMethodOptions::DivideMethodName(const char* szOpt, std::vector<std::string>& vecMethodName) {
    if (szOpt == nullptr) {
        KEP_LOGLINE_ERROR(KEP_FAIL, kTitle, "Input parameter is NULL.");
        return KEP_FAIL;
    }
    vecMethodName.clear();
    const char* p = szOpt;
    while (*p != '\0') {
        while (*p == ' ' || *p == ',') ++p;
        const char* start = p;
        while (*p != '\0' && *p != ' ' && *p != ',') ++p;
        if (p > start) {
            const size_t n = static_cast<size_t>(p - start);
            vecMethodName.push_back(std::string(start, n < kMaxMethodName ? n : kMaxMethodName));
        }
    }
    return 0;
}
