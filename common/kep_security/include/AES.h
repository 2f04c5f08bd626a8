// AES with 16-, 24- or 32-byte keys and Base64 text forms.
//
// Forms of cipher text (none carries the IV or the length):
//   string form      EncryptString: the text and its terminator, zero-filled
//                    to a multiple of 16, each block enciphered on its own
//   CBC string form  EncryptCbcString: the text without terminator,
//                    zero-filled to a multiple of 16, AES-CBC with a 16-byte IV
//   CBC counted form EncryptCbcByRandomIV: the given bytes, zero-filled to a
//                    multiple of 16, AES-CBC with the caller's IV bytes
// Rules of the text operations: false until SetKey has succeeded or for a null
// pointer or a size <= 0; an empty input gives the empty text and true; after
// a failure the output is the empty text; "size" is the output capacity
// including the terminator. The IV passed is never changed.
// Once its key is set, one object may be used by several threads at a time.
#pragma once

#include <cstddef>

#include "UnCopy.h"

namespace VESK {

class CAES : public CUnCopy {
public:
    CAES();
    ~CAES() override;

    // 16, 24 or 32 bytes; a failure leaves no key set.
    bool SetKey(const unsigned char* key, int length);

    bool EncryptString(const char* in, char* out, int size) const;
    bool DecryptString(const char* in, char* out, int size) const;

    // Each 16-byte block on its own; length must be a positive multiple of 16.
    bool EncryptBinary(const unsigned char* in, int length, unsigned char* out) const;
    bool DecryptBinary(const unsigned char* in, int length, unsigned char* out) const;

    // iv: the first 16 bytes are used.
    bool EncryptCbcString(const char* in, const char* iv, char* out, int size) const;
    // The plain text ends at the first zero byte; an empty result is a failure.
    bool DecryptCbcString(const char* in, const char* iv, char* out, int size) const;

    // iv: ivLength bytes, of which the first 16 are used (fewer than 16 fail).
    bool EncryptCbcByRandomIV(const char* in, int inLength, const char* iv, int ivLength, char* out, int size) const;
    // outLength: capacity in (at least GetDecodeBinarySize(strlen(in))),
    // deciphered length (zero padding included) out; a zero byte follows it.
    bool DecryptCbcByRandomIV(const char* in, const char* iv, int ivLength, char* out, int& outLength) const;

    // Base64 of the text's characters (no cipher); needs a key like the others.
    bool EncodeCbcSaltString(const char* in, char* out, int size) const;
    // Base64 decoding of a value whose length is a multiple of 16 and at most
    // size; the rest of the size bytes is zero-filled.
    bool DncodeCbcSaltString(const char* in, char* out, int size) const;

    // CBase64::GetEncodeBinarySize(((length + 16) / 16) * 16) + 1; 0 for null.
    static int GetStringEncryptedBufferLen(int length);
    static int GetStringEncryptedBufferLen(const char* text);
    // CBase64::GetDecodeBinarySize(length); 0 for null.
    static int GetStringDecryptedBufferLen(int length);
    static int GetStringDecryptedBufferLen(const char* text);

private:
    bool CheckStateAndArgument(const void* p, const void* q, int length) const;
    bool CheckCbcStateAndArgument(const void* p, const void* iv, const void* q, int length) const;
    bool CheckCbcSecurityStateAndArgument(const void* p, const void* iv, int ivLength, const void* q, int length) const;
    // The two halves of EncryptCbcByRandomIV: cipher, then Base64 into out.
    bool EncryptByRandomIV(const unsigned char* plain, int length, const unsigned char* iv,
                           unsigned char* cipher) const;
    bool EncodeByRandomIV(const unsigned char* cipher, int length, char* out, int size) const;
    // The encrypting text operations after their argument checks: len bytes of in (and a
    // terminator when withTerminator), zero-filled to a multiple of 16, enciphered block by
    // block (iv null) or in CBC (iv: 16 bytes), as Base64 text into out.
    bool EncryptToText(const char* in, size_t len, bool withTerminator, const unsigned char* iv, char* out,
                       int size) const;

    // mode: 0 block by block, 1 CBC; encrypt or decrypt length bytes (a
    // multiple of 16) from in to out.
    bool Cipher(int mode, bool encrypt, const unsigned char* iv, const unsigned char* in, int length,
                unsigned char* out) const;

    bool m_bKeySet;
    unsigned char m_aucKey[32];
    int m_iKeyLength;
};

}  // namespace VESK
