// Base64 with the standard alphabet
// "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/" and "="
// padding. Every operation is static. In the checked operations the in/out
// length holds the output capacity on entry and the produced length on return.
#pragma once

namespace VESK {

class CBase64 {
public:
    // One line of text; out gets the text and a terminator, outLength the
    // characters written. False for a null pointer, length < 1 or a capacity
    // below GetEncodeBinarySize(length).
    static bool EncodeBinary(const unsigned char* in, int length, unsigned char* out, int& outLength);
    // outLength = decoded bytes without the "=" padding. False for a null
    // pointer, length < 1, a capacity below GetDecodeBinarySize(length) or text
    // that is not Base64 (bad character, length not a multiple of 4 once
    // surrounding white space is dropped).
    static bool DecodeBinary(const unsigned char* in, int length, unsigned char* out, int& outLength);
    // Lines of 64 characters, each ended by a line feed, and a terminator;
    // capacity at least ((length + 2) / 3) * 4 + (length / 48) * 2 + 83.
    static bool EncodeBinaryFormat(const unsigned char* in, int length, unsigned char* out, int& outLength);
    // Line-broken text; capacity at least ((length + 3) / 4) * 3 + 81. On a
    // decoding error the first output byte is 0.
    static bool DecodeBinaryFormat(const unsigned char* in, int length, unsigned char* out, int& outLength);

    // Zero-terminated text in and out; size is the output capacity. An empty
    // text gives the empty text; on failure out is the empty text.
    static bool EncodeString(const char* in, char* out, int size);
    static bool DecodeString(const char* in, char* out, int size);

    // ((length + 2) / 3) * 4 + 1: the text of length bytes and its terminator.
    static int GetEncodeBinarySize(int length);
    // ((length + 3) / 4) * 3 + 1.
    static int GetDecodeBinarySize(int length);
    // ((strlen + 2) / 3) * 4 + 2 and ((strlen + 3) / 4) * 3 + 2; 0 for null.
    static int GetEncodeStringSize(const char* text);
    static int GetDecodeStringSize(const char* text);

    // Unchecked coders: the caller sizes out (GetEncodeBinarySize /
    // GetDecodeBinarySize of the length). Both write a terminator and return
    // the number of characters or bytes written before it.
    static int base64_encode(const unsigned char* in, int length, unsigned char* out);
    // Characters outside the alphabet count as 0; a last group of k (1 to 3)
    // characters gives k bytes.
    static int base64_decode(const unsigned char* in, unsigned int length, unsigned char* out);
    // Index in the alphabet followed by "=" ("=" gives 64); 0 when absent.
    static int find_pos(char ch);
};

}  // namespace VESK
