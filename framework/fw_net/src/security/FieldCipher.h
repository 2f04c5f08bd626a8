// The random-IV field form shared by the security client and server.
#pragma once

#include <string>

namespace VESK {
class CAES;
}

namespace BP {
namespace keyx {

// Buffer for an encrypted text of n plaintext bytes; 0 when n is negative or too large.
int EncryptedTextBufferLen(int n);
// Buffer for decrypting a Base64 text of n characters; 0 when n is negative or too large.
int DecryptedTextBufferLen(int n);
// The same for a text's length; 0 for null.
int EncryptedTextBufferLen(const char* pszText);
int DecryptedTextBufferLen(const char* pszText);
// Decrypted-buffer length of the part of a random-IV text before its first "$".
int RandomIvDecryptBufferLen(const std::string& strIn);

// Encrypts iLen bytes (zero-padded) with a fresh IV: Base64 cipher text, then
// "$#" and the Base64 IV when bBase64Iv, else "$" and 16 IV characters.
// Errors are logged under pszTitle.
bool RandomIvEncrypt(const VESK::CAES& oAes, bool bBase64Iv, const char* pPlain, int iLen, std::string& strOut,
                     const char* pszTitle);

// Checks the arguments of a random-IV decryption. False when there is nothing to
// decrypt: bResult false after an error line for a null or too small output,
// unchanged for the empty text (the output then emptied).
bool CheckRandomIvDecryptArgs(const std::string& strIn, char* pOut, int iOutLen, bool& bResult);

// Reads a random-IV text ("$#" Base64 IV, "$" IV characters) or, without "$",
// an ECB string text into pOut (zero-filled over iOutLen first). In the CBC
// case iOutLen receives the decrypted (padded) length. The caller has checked
// iOutLen against RandomIvDecryptBufferLen and handled the empty text.
bool RandomIvDecrypt(const VESK::CAES& oAes, const std::string& strIn, char* pOut, int& iOutLen, const char* pszTitle);

}  // namespace keyx
}  // namespace BP
