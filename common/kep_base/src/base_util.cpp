#include "KepBaseUtil.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <algorithm>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include <openssl/crypto.h>
#include <openssl/rand.h>

#include "Xml.h"
#include "kep_syspath.h"

namespace {

const char kUpper[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
const char kLower[] = "abcdefghijklmnopqrstuvwxyz";
const char kDigit[] = "0123456789";
const char kSpecial[] = "`~!@#$%^&*()-_=+\\|[{}];:'\",<.>/?";
const char kRandomAlphabet[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz+-";
const char kHexDigits[] = "0123456789abcdef";

const int kXmlInvalid = 109100027;

bool IsUpper(unsigned char c) { return c >= 'A' && c <= 'Z'; }
bool IsLower(unsigned char c) { return c >= 'a' && c <= 'z'; }
bool IsDigit(unsigned char c) { return c >= '0' && c <= '9'; }
bool IsSpecial(unsigned char c) { return c != 0 && std::strchr(kSpecial, c) != nullptr; }

struct CharClass {
    unsigned int uiFlag;
    const char* pszChars;
    size_t uiSize;
};

const CharClass kClasses[] = {
    {KEP_PWD_CLASS_UPPER, kUpper, sizeof(kUpper) - 1},
    {KEP_PWD_CLASS_LOWER, kLower, sizeof(kLower) - 1},
    {KEP_PWD_CLASS_DIGIT, kDigit, sizeof(kDigit) - 1},
    {KEP_PWD_CLASS_SPECIAL, kSpecial, sizeof(kSpecial) - 1},
};

// Uniform values below a bound from the cryptographic generator.
class CCryptoDraw {
public:
    CCryptoDraw() : m_uiPos(sizeof(m_aucPool)), m_bFailed(false) {}
    ~CCryptoDraw() { OPENSSL_cleanse(m_aucPool, sizeof(m_aucPool)); }
    CCryptoDraw(const CCryptoDraw&) = delete;
    CCryptoDraw& operator=(const CCryptoDraw&) = delete;

    bool Failed() const { return m_bFailed; }

    // A value in [0, uiBound); rejection sampling keeps it unbiased.
    uint32_t Below(uint32_t uiBound) {
        if (uiBound <= 1) {
            return 0;
        }
        const uint64_t ullSpan = uint64_t(1) << 32;
        const uint64_t ullLimit = ullSpan - ullSpan % uiBound;
        for (;;) {
            uint32_t uiValue = Next32();
            if (m_bFailed) {
                return 0;
            }
            if (uiValue < ullLimit) {
                return uiValue % uiBound;
            }
        }
    }

private:
    uint32_t Next32() {
        if (m_uiPos + 4 > sizeof(m_aucPool)) {
            if (RAND_bytes(m_aucPool, static_cast<int>(sizeof(m_aucPool))) != 1) {
                m_bFailed = true;
                return 0;
            }
            m_uiPos = 0;
        }
        uint32_t uiValue = 0;
        std::memcpy(&uiValue, m_aucPool + m_uiPos, sizeof(uiValue));
        m_uiPos += sizeof(uiValue);
        return uiValue;
    }

    unsigned char m_aucPool[256];
    size_t m_uiPos;
    bool m_bFailed;
};

}  // namespace

extern "C" {

int KEP_SNPRINTF(char* pszBuffer, size_t uiSize, size_t uiCount, const char* pszFormat, ...) {
    if (pszBuffer == nullptr || uiSize == 0) {
        return -1;
    }
    if (pszFormat == nullptr) {
        pszBuffer[0] = '\0';
        return -1;
    }
    const size_t uiLimit = std::min(uiCount, uiSize - 1);
    va_list args;
    va_start(args, pszFormat);
    const int iLen = std::vsnprintf(pszBuffer, uiLimit + 1, pszFormat, args);
    va_end(args);
    if (iLen < 0) {
        pszBuffer[0] = '\0';
        return -1;
    }
    if (static_cast<size_t>(iLen) > uiLimit) {
        return -1;
    }
    return iLen;
}

int CheckNormalString(const char* pszText, const char* pszExtra) {
    if (pszText == nullptr) {
        return 1;
    }
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(pszText); *p != 0; ++p) {
        const unsigned char c = *p;
        if (IsUpper(c) || IsLower(c) || IsDigit(c) || c == '_' || c == '-') {
            continue;
        }
        if (pszExtra != nullptr && std::strchr(pszExtra, c) != nullptr) {
            continue;
        }
        return 1;
    }
    return 0;
}

int CheckNumberString(const char* pszText, const char* pszSetA, const char* pszSetB) {
    if (pszText == nullptr || pszText[0] == '\0') {
        return 1;
    }
    std::string strSet;
    if (pszSetA != nullptr) {
        strSet += pszSetA;
    }
    if (pszSetB != nullptr) {
        strSet += pszSetB;
    }
    if (strSet.empty()) {
        return 1;
    }
    for (const char* p = pszText; *p != '\0'; ++p) {
        if (strSet.find(*p) == std::string::npos) {
            return 1;
        }
    }
    return 0;
}

int CheckSpecialString(const char* pszText, const std::vector<std::string>& ignoreSet,
                       const std::vector<std::string>& invalidSet) {
    if (pszText == nullptr) {
        return 1;
    }
    const std::string strText(pszText);
    const size_t uiTextLen = strText.size();
    for (const std::string& strBad : invalidSet) {
        if (strBad.empty() || std::find(ignoreSet.begin(), ignoreSet.end(), strBad) != ignoreSet.end()) {
            continue;
        }
        size_t uiPos = strText.find(strBad);
        while (uiPos != std::string::npos) {
            const size_t uiStart = uiPos;
            const size_t uiEnd = uiPos + strBad.size();
            bool bExcused = false;
            for (const std::string& strIgnore : ignoreSet) {
                if (strIgnore.size() < strBad.size()) {
                    continue;
                }
                const size_t uiFrom = uiEnd >= strIgnore.size() ? uiEnd - strIgnore.size() : 0;
                const size_t uiTo = std::min(uiStart + strIgnore.size(), uiTextLen);
                if (strText.substr(uiFrom, uiTo - uiFrom).find(strIgnore) != std::string::npos) {
                    bExcused = true;
                    break;
                }
            }
            if (!bExcused) {
                return 1;
            }
            uiPos = strText.find(strBad, uiEnd);
        }
    }
    return 0;
}

int CheckStringLength(const char* pszText, unsigned int uiMax, unsigned int uiMin) {
    if (pszText == nullptr) {
        return 1;
    }
    const size_t uiLen = std::strlen(pszText);
    return (uiLen >= uiMin && uiLen <= uiMax) ? 0 : 1;
}

int CheckPassword(const char* pszPassword, unsigned int uiFlags, int iMinLen, int iMaxLen) {
    if (pszPassword == nullptr) {
        return 1;
    }
    const long long llLen = static_cast<long long>(std::strlen(pszPassword));
    if (llLen < iMinLen || (iMaxLen != -1 && llLen > iMaxLen)) {
        return 1;
    }
    unsigned int uiNeed = uiFlags & KEP_PWD_CLASS_ALL;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(pszPassword); *p != 0; ++p) {
        if (IsUpper(*p)) {
            uiNeed &= ~KEP_PWD_CLASS_UPPER;
        } else if (IsLower(*p)) {
            uiNeed &= ~KEP_PWD_CLASS_LOWER;
        } else if (IsDigit(*p)) {
            uiNeed &= ~KEP_PWD_CLASS_DIGIT;
        } else if (IsSpecial(*p)) {
            uiNeed &= ~KEP_PWD_CLASS_SPECIAL;
        } else {
            return 1;
        }
    }
    return uiNeed == 0 ? 0 : 1;
}

int GeneratePassword(char* pszBuffer, int iLength, unsigned int uiFlags) {
    if (pszBuffer == nullptr) {
        return 1;
    }
    if (iLength < 7) {
        if (iLength > 0) {
            pszBuffer[0] = '\0';
        }
        return 1;
    }
    pszBuffer[0] = '\0';
    std::string strAlphabet;
    std::vector<const CharClass*> classes;
    for (const CharClass& cls : kClasses) {
        if ((uiFlags & cls.uiFlag) != 0) {
            classes.push_back(&cls);
            strAlphabet.append(cls.pszChars, cls.uiSize);
        }
    }
    if (classes.empty()) {
        return 1;
    }
    const size_t uiCount = static_cast<size_t>(iLength) - 1;
    CCryptoDraw draw;
    size_t uiPos = 0;
    // One character of each selected class, then any of the alphabet.
    for (const CharClass* cls : classes) {
        pszBuffer[uiPos++] = cls->pszChars[draw.Below(static_cast<uint32_t>(cls->uiSize))];
    }
    for (; uiPos < uiCount; ++uiPos) {
        pszBuffer[uiPos] = strAlphabet[draw.Below(static_cast<uint32_t>(strAlphabet.size()))];
    }
    // Shuffle so the guaranteed characters do not sit in front.
    for (size_t i = 1; i <= uiCount && !draw.Failed(); ++i) {
        std::swap(pszBuffer[i - 1], pszBuffer[draw.Below(static_cast<uint32_t>(i))]);
    }
    if (draw.Failed()) {
        OPENSSL_cleanse(pszBuffer, uiCount);
        pszBuffer[0] = '\0';
        return 1;
    }
    pszBuffer[uiCount] = '\0';
    return 0;
}

int GetPasswordReliability(const char* pszPassword) {
    if (pszPassword == nullptr) {
        return 0;
    }
    const size_t uiLen = std::strlen(pszPassword);
    if (uiLen <= 6) {
        return 0;
    }
    bool bUpper = false, bLower = false, bDigit = false, bSpecial = false;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(pszPassword); *p != 0; ++p) {
        bUpper = bUpper || IsUpper(*p);
        bLower = bLower || IsLower(*p);
        bDigit = bDigit || IsDigit(*p);
        bSpecial = bSpecial || IsSpecial(*p);
    }
    const int iClasses = int(bUpper) + int(bLower) + int(bDigit) + int(bSpecial);
    if (iClasses < 2) {
        return 0;
    }
    if (iClasses == 2) {
        return uiLen == 7 ? 1 : 2;
    }
    return uiLen == 7 ? 2 : 3;
}

int MakeRandomFromSys(unsigned char* pBuffer, int iLength) {
    if (pBuffer == nullptr || iLength <= 0) {
        return 1;
    }
    return RAND_bytes(pBuffer, iLength) == 1 ? 0 : 1;
}

int GenerateRandom(unsigned char* pBuffer, int iLength) {
    if (pBuffer == nullptr || iLength <= 0) {
        return 1;
    }
    return MakeRandomFromSys(pBuffer, iLength);
}

int GenerateRandomChars(unsigned char* pBuffer, int iLength) {
    if (pBuffer == nullptr || iLength <= 0) {
        return 1;
    }
    if (MakeRandomFromSys(pBuffer, iLength) != 0) {
        return 1;
    }
    KEP_BinaryToChars(pBuffer, iLength);
    return 0;
}

int MakeRandomCharsFromSys(unsigned char* pBuffer, int iLength) {
    if (MakeRandomFromSys(pBuffer, iLength) != 0) {
        return 1;
    }
    KEP_BinaryToChars(pBuffer, iLength);
    return 0;
}

int MakeRandomFromLib(unsigned char* pBuffer, int iLength) {
    if (pBuffer == nullptr || iLength <= 0) {
        return 1;
    }
    int iDone = 0;
    while (iDone < iLength) {
        FILE* pFile = std::fopen("/proc/sys/kernel/random/uuid", "r");
        if (pFile == nullptr) {
            return 1;
        }
        const size_t uiWant = static_cast<size_t>(std::min(iLength - iDone, 8));
        const size_t uiGot = std::fread(pBuffer + iDone, 1, uiWant, pFile);
        std::fclose(pFile);
        if (uiGot < uiWant) {
            return 1;
        }
        iDone += static_cast<int>(uiWant);
    }
    return 0;
}

int MakeRandomCharsFromLib(unsigned char* pBuffer, int iLength) {
    if (MakeRandomFromLib(pBuffer, iLength) != 0) {
        return 1;
    }
    KEP_BinaryToChars(pBuffer, iLength);
    return 0;
}

void KEP_BinaryToChars(unsigned char* pBuffer, int iLength) {
    if (pBuffer == nullptr || iLength <= 0) {
        return;
    }
    for (int i = 0; i < iLength; ++i) {
        pBuffer[i] = static_cast<unsigned char>(kRandomAlphabet[pBuffer[i] & 63]);
    }
}

void KEP_UCharToHexes(unsigned char ucByte, char* pszOut) {
    if (pszOut == nullptr) {
        return;
    }
    pszOut[0] = kHexDigits[ucByte >> 4];
    pszOut[1] = kHexDigits[ucByte & 0x0F];
}

void KEP_BinaryToHexes(const unsigned char* pData, int iLength, char* pszOut) {
    if (pData == nullptr || pszOut == nullptr || iLength <= 0) {
        return;
    }
    for (int i = 0; i < iLength; ++i) {
        KEP_UCharToHexes(pData[i], pszOut + 2 * static_cast<size_t>(i));
    }
}

int KEP_HexesToUChar(const char* pszTwoHex, unsigned char* pOut) {
    if (pszTwoHex == nullptr || pOut == nullptr) {
        return 1;
    }
    unsigned int uiValue = 0;
    for (int i = 0; i < 2; ++i) {
        const char c = pszTwoHex[i];
        unsigned int uiNibble = 0;
        if (c >= '0' && c <= '9') {
            uiNibble = static_cast<unsigned int>(c - '0');
        } else if (c >= 'a' && c <= 'f') {
            uiNibble = static_cast<unsigned int>(c - 'a' + 10);
        } else {
            return 1;
        }
        uiValue = (uiValue << 4) | uiNibble;
    }
    *pOut = static_cast<unsigned char>(uiValue);
    return 0;
}

int KEP_HexesToBinary(const char* pszHex, int iLength, unsigned char* pOut) {
    if (pszHex == nullptr || pOut == nullptr) {
        return 1;
    }
    if (iLength <= 0) {
        return 0;
    }
    if (iLength % 2 != 0) {
        return 1;
    }
    for (int i = 0; i < iLength; i += 2) {
        if (KEP_HexesToUChar(pszHex + i, pOut + i / 2) != 0) {
            return 1;
        }
    }
    return 0;
}

int KEP_XOR(char* pBuffer, int iLength, const char* pKey, int iKeyLength) {
    if (pBuffer == nullptr || pKey == nullptr || iLength <= 0 || iKeyLength <= 0) {
        return 1;
    }
    for (int i = 0; i < iLength; ++i) {
        pBuffer[i] = static_cast<char>(pBuffer[i] ^ pKey[i % iKeyLength]);
    }
    return 0;
}

int KEP_GetWorkMode(std::string& strWorkMode) {
    VESK::CXml xml(nullptr);
    if (!xml.Load(VESK::SystemPath("/home/kep_common/cloudconfig.xml").c_str()) &&
        !xml.Load(VESK::SystemPath("/usr/local/Pilox/config/cloudconfig.xml").c_str())) {
        std::printf("open config file failed\n");
        return 1;
    }
    const char* pszMode = xml.GetElemValueEx("CloudConfig/WorkMode/WorkMode");
    if (pszMode == nullptr) {
        return kXmlInvalid;
    }
    strWorkMode = pszMode;
    return 0;
}

int KEP_GetIpByNetworkface(const char* pszInterface, char* pszAddress) {
    if (pszInterface == nullptr || pszAddress == nullptr) {
        return 1;
    }
    pszAddress[0] = '\0';
    struct ifaddrs* pList = nullptr;
    if (getifaddrs(&pList) != 0) {
        return 1;
    }
    int iRet = 1;
    for (struct ifaddrs* p = pList; p != nullptr; p = p->ifa_next) {
        if (p->ifa_addr == nullptr || p->ifa_addr->sa_family != AF_INET || p->ifa_name == nullptr ||
            std::strcmp(p->ifa_name, pszInterface) != 0) {
            continue;
        }
        const struct sockaddr_in* pIn = reinterpret_cast<const struct sockaddr_in*>(p->ifa_addr);
        if (inet_ntop(AF_INET, &pIn->sin_addr, pszAddress, INET_ADDRSTRLEN) != nullptr) {
            iRet = 0;
        } else {
            pszAddress[0] = '\0';
        }
        break;
    }
    freeifaddrs(pList);
    return iRet;
}

}  // extern "C"
