// Addresses, white lists and RTSP URLs of the gateway's utility object.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "KepLogLine.h"
#include "VuzUtility.h"

namespace {

const uint16_t DEFAULT_PORT_NUM = 554;
const size_t CMN_MAX_LEN_128 = 128;

bool IsHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// The four numbers of a dotted address (already checked) as one host-order value.
bool DottedToNumber(const char* s, unsigned int& value) {
    unsigned int a = 0, b = 0, c = 0, d = 0;
    if (std::sscanf(s, "%u.%u.%u.%u", &a, &b, &c, &d) != 4) return false;
    value = (a << 24) | (b << 16) | (c << 8) | d;
    return true;
}

}  // namespace

bool CVuzUtility::IsIPv6(const char* s) {
    if (s == nullptr) return false;
    const size_t n = std::strlen(s);
    if (n < 3) return false;
    if (s[0] == ':' && s[1] != ':') return false;
    if (s[n - 1] == ':' && s[n - 2] != ':') return false;
    int run = 0;
    int colons = 0;
    int doubles = 0;
    for (size_t i = 0; i < n; ++i) {
        const char c = s[i];
        if (c == ':') {
            ++colons;
            if (colons >= 2) ++doubles;  // three in a row count as two
            run = 0;
            continue;
        }
        if (!IsHexDigit(c)) return false;
        colons = 0;
        if (++run > 4) return false;
    }
    return doubles <= 1;
}

bool CVuzUtility::IsValidDomainName(const std::string& str) {
    if (str.empty() || str.size() > 253 || str.front() == '.' || str.back() == '.' || str.back() == '-') return false;
    size_t labelStart = 0;
    for (size_t i = 0; i <= str.size(); ++i) {
        if (i == str.size() || str[i] == '.') {
            const size_t len = i - labelStart;
            if (len == 0 || len > 63) return false;  // ".." or an over-long label
            if (str[labelStart] == '-' || str[i - 1] == '-') return false;
            labelStart = i + 1;
            continue;
        }
        const char c = str[i];
        const bool ok = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-';
        if (!ok) return false;
    }
    const size_t lastDot = str.rfind('.');
    const std::string top = "|" + (lastDot == std::string::npos ? str : str.substr(lastDot + 1)) + "|";
    return std::string("|com|net|org|edu|gov|cn|").find(top) != std::string::npos;
}

int CVuzUtility::ConvertNetMaskFromStringToNum(const char* chNetMask, unsigned int& iPrefix) {
    if (chNetMask == nullptr || !IsIPv4(chNetMask)) return 1;
    unsigned int mask = 0;
    if (!DottedToNumber(chNetMask, mask)) return 1;
    const unsigned int complement = ~mask + 1u;
    if (complement != 0 && (complement & (complement - 1)) != 0) return 1;
    unsigned int prefix = 0;
    while (prefix < 32 && (mask & (0x80000000u >> prefix)) != 0) ++prefix;
    iPrefix = prefix;
    return 0;
}

int CVuzUtility::ConvertNetMaskFromNumToString(unsigned int iPrefix, char* chNetMask, unsigned int nSize) {
    if (iPrefix > 32 || chNetMask == nullptr) return 1;
    const unsigned int mask = iPrefix == 0 ? 0u : 0xFFFFFFFFu << (32 - iPrefix);
    const int n = std::snprintf(chNetMask, nSize, "%d.%d.%d.%d", static_cast<int>(mask >> 24),
                                static_cast<int>((mask >> 16) & 0xFF), static_cast<int>((mask >> 8) & 0xFF),
                                static_cast<int>(mask & 0xFF));
    if (n < 0 || static_cast<unsigned int>(n) >= nSize) {
        KEP_LOGLINE_ERROR(1, "ConvertNetMaskFromNumToString", "%s", "snprintf_s chNetMask failed");
        return 1;
    }
    return 0;
}

bool CVuzUtility::IsPort(unsigned int iPort) { return iPort < 65536; }

bool CVuzUtility::IsPort(const std::string& strPort) { return isNum(strPort); }

int CVuzUtility::convertNum2Ipv4(std::string& strIpv4, unsigned int unAddr) {
    char buf[16] = {0};
    const int n = std::snprintf(buf, sizeof(buf), "%u.%u.%u.%u", unAddr >> 24, (unAddr >> 16) & 0xFF,
                                (unAddr >> 8) & 0xFF, unAddr & 0xFF);
    if (n < 0 || static_cast<size_t>(n) >= sizeof(buf)) {
        KEP_LOGLINE_ERROR(1, "convertNum2Ipv4", "%s", "snprintf_s szBuff failed");
        return 1;
    }
    strIpv4 = buf;
    return 0;
}

int CVuzUtility::AddrUint2Char(unsigned int name, std::string& addrstr) {
    std::string text;
    (void)convertNum2Ipv4(text, name);
    addrstr += text;
    return 0;
}

int CVuzUtility::AnalysisWhitelist(const std::string& strIpWhitelist,
                                   std::list<std::pair<unsigned int, unsigned int>>& listIpWhitelistPair) {
    std::string rest = strIpWhitelist;
    for (;;) {
        const size_t semi = rest.find(';');
        const std::string entry = rest.substr(0, semi);
        std::pair<unsigned int, unsigned int> range(0, 0);
        bool ok = false;
        const size_t comma = entry.find(',');
        if (comma != std::string::npos) {
            const std::string first = entry.substr(0, comma);
            const std::string last = entry.substr(comma + 1);
            ok = IsIPv4(first.c_str()) && IsIPv4(last.c_str()) && DottedToNumber(first.c_str(), range.first) &&
                 DottedToNumber(last.c_str(), range.second);
        } else if (entry == "0.0.0.0") {
            ok = true;
        } else if (entry == "*.*.*.*") {
            range.second = 0xFFFFFFFFu;
            ok = true;
        } else if (IsIPv4(entry.c_str()) && DottedToNumber(entry.c_str(), range.first)) {
            const unsigned int a = range.first;
            if ((a & 0x00FFFFFFu) == 0) {
                range.second = a | 0x00FFFFFFu;
            } else if ((a & 0x0000FFFFu) == 0) {
                range.second = a | 0x0000FFFFu;
            } else if ((a & 0x000000FFu) == 0) {
                range.second = a | 0x000000FFu;
            } else {
                range.second = a;
            }
            ok = true;
        }
        if (!ok) {
            KEP_LOGLINE_ERROR(2, "AnalysisWhitelist", "input param[%s].", strIpWhitelist.c_str());
            return 2;
        }
        listIpWhitelistPair.push_back(range);
        if (semi == std::string::npos) break;
        rest.erase(0, semi + 1);
        if (rest.empty()) break;
    }
    return 0;
}

int CVuzUtility::ParseRtspUrl(const std::string& strUrl, std::string& strIP, uint16_t& nPort, std::string& strAuthURI) {
    const char* const title = "ParseRtspUrl";
    if (strUrl.size() < 7 || strncasecmp(strUrl.c_str(), "rtsp://", 7) != 0) {
        KEP_LOGLINE_ERROR(1, title, "%s", "Url format error");
        return 1;
    }
    std::string rest = strUrl.substr(7);
    const size_t at = rest.rfind('@');
    if (at != std::string::npos) rest = rest.substr(at + 1);
    const size_t hostEnd = rest.find_first_of(":/");
    const std::string host = rest.substr(0, hostEnd);
    if (host.size() >= CMN_MAX_LEN_128) {
        KEP_LOGLINE_ERROR(1, title, "%s", "Url is too long.");
        return 1;
    }
    strIP = host;
    nPort = DEFAULT_PORT_NUM;
    if (hostEnd == std::string::npos || rest[hostEnd] != ':') {
        strAuthURI = hostEnd == std::string::npos ? std::string() : rest.substr(hostEnd);
        KEP_LOGLINE_INFO(title, "Auth url is [%s].", strAuthURI.c_str());
        return 0;
    }
    size_t digits = hostEnd + 1;
    while (digits < rest.size() && rest[digits] >= '0' && rest[digits] <= '9') ++digits;
    if (digits == hostEnd + 1) {
        KEP_LOGLINE_ERROR(1, title, "%s", "No port number follows.");
        return 1;
    }
    const std::string portText = rest.substr(hostEnd + 1, digits - hostEnd - 1);
    const long port = portText.size() > 6 ? 100000 : std::strtol(portText.c_str(), nullptr, 10);
    if (port < 1 || port > 65535) {
        KEP_LOGLINE_ERROR(1, title, "Bad port number is [%d].", static_cast<int>(port));
        return 1;
    }
    nPort = static_cast<uint16_t>(port);
    strAuthURI = rest.substr(digits);
    KEP_LOGLINE_INFO(title, "Auth url is [%s].", strAuthURI.c_str());
    return 0;
}
