// The random-IV field form shared by the security client and server.
#include "FieldCipher.h"

#include <climits>
#include <cstring>

#include "AES.h"
#include "Base64.h"
#include "KepBaseUtil.h"
#include "KeyExchange.h"
#include "SecurityBuffer.h"
#include "KepErrorCode.h"
#include "KepLogLine.h"

namespace BP {
namespace keyx {

namespace {
// IV area of the decoding side: a Base64 IV of at most 40 characters, or fewer
// than 32 IV characters.
const int IV_AREA_SIZE = 32;
}  // namespace

int EncryptedTextBufferLen(int n) {
    if (n < 0) {
        return 0;
    }
    const long long llPadded = (static_cast<long long>(n) + 16) / 16 * 16;
    const long long llSize = (llPadded + 2) / 3 * 4 + 1 + 1;
    return llSize > INT_MAX ? 0 : static_cast<int>(llSize);
}

int DecryptedTextBufferLen(int n) {
    if (n < 0) {
        return 0;
    }
    const long long llSize = (static_cast<long long>(n) + 3) / 4 * 3 + 1;
    return llSize > INT_MAX ? 0 : static_cast<int>(llSize);
}

int EncryptedTextBufferLen(const char* pszText) {
    return pszText == nullptr ? 0 : EncryptedTextBufferLen(static_cast<int>(std::strlen(pszText)));
}

int DecryptedTextBufferLen(const char* pszText) {
    return pszText == nullptr ? 0 : DecryptedTextBufferLen(static_cast<int>(std::strlen(pszText)));
}

int RandomIvDecryptBufferLen(const std::string& strIn) {
    const size_t uiPos = strIn.find('$');
    const size_t uiLen = uiPos == std::string::npos ? strIn.size() : uiPos;
    return uiLen > static_cast<size_t>(INT_MAX) ? 0 : DecryptedTextBufferLen(static_cast<int>(uiLen));
}

bool RandomIvEncrypt(const VESK::CAES& oAes, bool bBase64Iv, const char* pPlain, int iLen, std::string& strOut,
                     const char* pszTitle) {
    const int iSize = EncryptedTextBufferLen(iLen);
    CScratchBuffer oCipher(iSize > 0 ? static_cast<size_t>(iSize) : 0);
    if (!oCipher.Valid()) {
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, pszTitle, "%s", "tempOutCipherBuff == NULL.");
        return false;
    }
    strOut.clear();
    unsigned char szIv[EXCHANGE_IV_LENGTH + 1] = {0};
    std::string strIvPart;  // what follows the cipher text
    if (bBase64Iv) {
        if (GenerateRandom(szIv, EXCHANGE_IV_LENGTH) != 0) {
            KEP_LOGLINE_ERROR(KEP_BP_ERROR, pszTitle, "%s", "GenerateRandom fail");
            return false;
        }
        unsigned char szIvText[IV_AREA_SIZE] = {0};
        int iIvTextLen = IV_AREA_SIZE;
        if (!VESK::CBase64::EncodeBinary(szIv, EXCHANGE_IV_LENGTH, szIvText, iIvTextLen)) {
            KEP_LOGLINE_ERROR(KEP_BP_ERROR, pszTitle, "%s", "EncodeBinary failed!");
            return false;
        }
        strIvPart.assign("$#").append(reinterpret_cast<const char*>(szIvText), static_cast<size_t>(iIvTextLen));
    } else {
        if (GenerateRandomChars(szIv, EXCHANGE_IV_LENGTH) != 0) {
            KEP_LOGLINE_ERROR(KEP_BP_ERROR, pszTitle, "%s", "GenerateRandomChars fail");
            return false;
        }
        strIvPart.assign("$").append(reinterpret_cast<const char*>(szIv), EXCHANGE_IV_LENGTH);
    }
    if (!oAes.EncryptCbcByRandomIV(pPlain, iLen, reinterpret_cast<const char*>(szIv), EXCHANGE_IV_LENGTH,
                                   oCipher.Text(), iSize)) {
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, pszTitle, "%s", "EncryptCbcByRandomIV failed!");
        return false;
    }
    strOut.assign(oCipher.Text());
    strOut.append(strIvPart);
    return true;
}

bool CheckRandomIvDecryptArgs(const std::string& strIn, char* pOut, int iOutLen, bool& bResult) {
    if (pOut == nullptr || iOutLen < RandomIvDecryptBufferLen(strIn) || iOutLen < 1) {
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "CheckSecurityDecryptArsg", "%s", "input para is wrong!");
        bResult = false;
        return false;
    }
    if (strIn.empty()) {
        pOut[0] = '\0';
        return false;
    }
    return true;
}

bool RandomIvDecrypt(const VESK::CAES& oAes, const std::string& strIn, char* pOut, int& iOutLen, const char* pszTitle) {
    const size_t uiDollar = strIn.find('$');
    const size_t uiCipherLen = uiDollar == std::string::npos ? strIn.size() : uiDollar;
    CScratchBuffer oCipher(uiCipherLen + 1);
    if (!oCipher.Valid()) {
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, pszTitle, "%s", "tempInCipherBuff == NULL.");
        return false;
    }
    std::memcpy(oCipher.Data(), strIn.data(), uiCipherLen);
    std::memset(pOut, 0, static_cast<size_t>(iOutLen));

    if (uiDollar == std::string::npos) {
        if (!oAes.DecryptString(oCipher.Text(), pOut, iOutLen)) {
            KEP_LOGLINE_ERROR(KEP_BP_ERROR, pszTitle, "%s", "DecryptString failed!");
            return false;
        }
        return true;
    }

    unsigned char szIv[IV_AREA_SIZE] = {0};
    const size_t uiHash = strIn.find("$#");
    if (uiHash != std::string::npos) {
        const std::string strIvText = strIn.substr(uiHash + 2);
        int iIvLen = IV_AREA_SIZE;
        if (strIvText.empty() || strIvText.size() > static_cast<size_t>(INT_MAX) ||
            !VESK::CBase64::DecodeBinary(reinterpret_cast<const unsigned char*>(strIvText.data()),
                                         static_cast<int>(strIvText.size()), szIv, iIvLen)) {
            KEP_LOGLINE_ERROR(KEP_BP_ERROR, pszTitle, "%s", "Decode base64iv failed!");
            return false;
        }
    } else {
        const std::string strIvText = strIn.substr(uiDollar + 1);
        if (strIvText.size() >= static_cast<size_t>(IV_AREA_SIZE)) {
            KEP_LOGLINE_ERROR(KEP_BP_ERROR, pszTitle, "%s", "iv is invalid!");
            return false;
        }
        std::memcpy(szIv, strIvText.data(), strIvText.size());
    }
    if (!oAes.DecryptCbcByRandomIV(oCipher.Text(), reinterpret_cast<const char*>(szIv), EXCHANGE_IV_LENGTH, pOut,
                                   iOutLen)) {
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, pszTitle, "%s", "DecryptCbcByRandomIV failed!");
        return false;
    }
    return true;
}

}  // namespace keyx
}  // namespace BP
