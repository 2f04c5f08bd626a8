// Media description record of a DESCRIBE answer.
#include "VuzCommonSession.h"

#include <cstdlib>
#include <cstring>

#include "KepErrorCode.h"
#include "KepLogLine.h"

namespace {
const char* const kTitle = "Common session set media type.";
}

CCommonSession::CCommonSession() { CCommonSession::Clear(); }

CCommonSession::~CCommonSession() {}

void CCommonSession::Clear() {
    std::memset(m_szSessionName, 0, sizeof(m_szSessionName));
    std::memset(m_szCtrlPath, 0, sizeof(m_szCtrlPath));
    std::memset(m_szSessionType, 0, sizeof(m_szSessionType));
    std::memset(m_szContentBase, 0, sizeof(m_szContentBase));
}

int CCommonSession::SetMediaType(const char* szLine) {
    if (szLine == nullptr) {
        KEP_LOGLINE_ERROR(KEP_FAIL, kTitle, "Input parameter szLine is NULL!");
        return KEP_FAIL;
    }
    const size_t len = std::strlen(szLine);
    if (len == 0 || szLine[len - 1] < '0' || szLine[len - 1] > '9') {
        KEP_LOGLINE_ERROR(KEP_FAIL, kTitle, "Line \"%s\" is not end with INT!", szLine);
        return KEP_FAIL;
    }
    size_t start = len - 1;
    while (start > 0 && szLine[start - 1] >= '0' && szLine[start - 1] <= '9') --start;
    // Digits beyond ten cannot be a payload format; strtoul saturates them.
    const unsigned long format = std::strtoul(szLine + start, nullptr, 10);
    if (format > 127) {
        KEP_LOGLINE_ERROR(KEP_FAIL, kTitle, "Bad \"m=\" line: %s! PayloadFormat > 127", szLine);
        return KEP_FAIL;
    }
    std::memset(m_szSessionType, 0, sizeof(m_szSessionType));
    if (std::strstr(szLine, "RTP/AVP") != nullptr) {
        std::strcpy(m_szSessionType, "RTP/AVP");
    } else if (std::strstr(szLine, "UDP") != nullptr || std::strstr(szLine, "udp") != nullptr) {
        std::strcpy(m_szSessionType, "RAW/RAW/UDP");
    } else {
        KEP_LOGLINE_ERROR(KEP_FAIL, kTitle, "Bad \"m=\" line: %s.", szLine);
        return KEP_FAIL;
    }
    return 0;
}
