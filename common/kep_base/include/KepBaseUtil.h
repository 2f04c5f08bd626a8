// Plain helpers of the base library: bounded formatting, input checks,
// password rules, random bytes and characters, hex and XOR conversions.
// Unless said otherwise, 0 means success or "valid" and 1 failure or "invalid".
#pragma once

#include <cstddef>
#include <string>
#include <vector>

// Password class flags.
#define KEP_PWD_CLASS_UPPER 8U
#define KEP_PWD_CLASS_LOWER 4U
#define KEP_PWD_CLASS_DIGIT 2U
#define KEP_PWD_CLASS_SPECIAL 1U
#define KEP_PWD_CLASS_ALL 15U

// Forbidden fragments of user-supplied text, and the default (empty) list of exceptions.
static const char* const s_aDefaultInvalidStringArray[12] = {"'", "\\'", "\"", "\\\"", ")", ";",
                                                             "<", ">",   "$",  "%",    "@", "--"};
static const std::vector<std::string> s_aDefaultInvalidStringSet(s_aDefaultInvalidStringArray,
                                                                 s_aDefaultInvalidStringArray + 12);
static const std::vector<std::string> s_aDefaultIgnoreStringSet;

extern "C" {

// Writes at most min(uiCount, uiSize - 1) characters and always a terminating zero.
// Returns the number of characters written, or -1 when formatting failed, the
// text was cut, the buffer is null or uiSize is 0.
int KEP_SNPRINTF(char* pszBuffer, size_t uiSize, size_t uiCount, const char* pszFormat, ...)
    __attribute__((format(printf, 4, 5)));

// Letters, digits, "_", "-" and the extra characters (may be null); the empty text is valid.
int CheckNormalString(const char* pszText, const char* pszExtra);
// Every character in pszSetA + pszSetB (either may be null); the empty text is invalid.
int CheckNumberString(const char* pszText, const char* pszSetA, const char* pszSetB);
// 1 when the text holds an entry of invalidSet not covered by an entry of ignoreSet.
// Usual call: CheckSpecialString(text, s_aDefaultIgnoreStringSet, s_aDefaultInvalidStringSet).
int CheckSpecialString(const char* pszText, const std::vector<std::string>& ignoreSet,
                       const std::vector<std::string>& invalidSet);
// 0 when uiMin <= strlen(pszText) <= uiMax (note: maximum first).
int CheckStringLength(const char* pszText, unsigned int uiMax, unsigned int uiMin);

// 0 when every character is upper, lower, digit or special, every class of
// uiFlags occurs, and iMinLen <= length <= iMaxLen (iMaxLen -1: no maximum).
int CheckPassword(const char* pszPassword, unsigned int uiFlags, int iMinLen, int iMaxLen);
// A zero-terminated password of iLength - 1 characters (iLength >= 7) holding
// at least one character of each class of uiFlags. On failure after the null
// check the buffer holds the empty text.
int GeneratePassword(char* pszBuffer, int iLength, unsigned int uiFlags);
// 0..3: strength by length and number of character classes.
int GetPasswordReliability(const char* pszPassword);

// Random bytes from the system's cryptographic generator.
int GenerateRandom(unsigned char* pBuffer, int iLength);
// As GenerateRandom, each byte then mapped to
// "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz+-"; no terminator.
int GenerateRandomChars(unsigned char* pBuffer, int iLength);
int MakeRandomFromSys(unsigned char* pBuffer, int iLength);
int MakeRandomCharsFromSys(unsigned char* pBuffer, int iLength);
// Hex digits of the kernel's random identifiers.
int MakeRandomFromLib(unsigned char* pBuffer, int iLength);
int MakeRandomCharsFromLib(unsigned char* pBuffer, int iLength);

// In place: each byte b becomes the random-character alphabet's entry at (b & 63).
void KEP_BinaryToChars(unsigned char* pBuffer, int iLength);
// Writes exactly 2 * iLength lower-case hex digits, no terminator.
void KEP_BinaryToHexes(const unsigned char* pData, int iLength, char* pszOut);
// Lower-case hex only; 1 for an odd length or a bad pair.
int KEP_HexesToBinary(const char* pszHex, int iLength, unsigned char* pOut);
int KEP_HexesToUChar(const char* pszTwoHex, unsigned char* pOut);
// Writes two lower-case hex digits, no terminator.
void KEP_UCharToHexes(unsigned char ucByte, char* pszOut);
// Byte i of the buffer ^= key byte (i mod iKeyLength), in place.
int KEP_XOR(char* pBuffer, int iLength, const char* pKey, int iKeyLength);

// The node's work mode from "CloudConfig/WorkMode/WorkMode" of cloudconfig.xml:
// 0 on success, 1 when no file can be loaded, 109100027 when the element is missing.
int KEP_GetWorkMode(std::string& strWorkMode);

// IPv4 address text of the named network interface into a buffer of at least 16 bytes.
// 0 on success; 1 otherwise (the buffer then holds the empty text when not null).
int KEP_GetIpByNetworkface(const char* pszInterface, char* pszAddress);

}  // extern "C"
