// Body compression over zlib.
//
// Compressed form: the inflated length as a big-endian u32, then a zlib stream.
// Every length argument named outLen is in/out: the capacity of dst on entry, the
// bytes written (or needed) on return.
#pragma once

#include <cstdint>

namespace VESK {

class CCompression {
public:
    // Default level of zlib.
    static constexpr int DEFAULT_LEVEL = -1;

    // Exact length that Zip writes for these bytes at this level (-1 or 0..9).
    static bool GetZipBufferLength(const char* pSrc, uint32_t uiLen, uint32_t& uiOutLen, int iLevel = DEFAULT_LEVEL);
    // Compresses into dst (capacity uiOutLen); uiOutLen becomes the length written.
    static bool Zip(const char* pSrc, uint32_t uiLen, char* pDst, uint32_t& uiOutLen, int iLevel = DEFAULT_LEVEL);
    // The inflated length that a compressed body announces; false (before any
    // allocation) when the body is too short to inflate to it, deflate packing
    // at most 1032 bytes into one.
    static bool GetUnZipBufferLength(const char* pSrc, uint32_t uiLen, uint32_t& uiOutLen);
    // Inflates into dst (capacity uiOutLen); fails when the body is damaged, inflates to
    // another length than it announces, or does not fit. uiOutLen becomes the length written.
    static bool UnZip(const char* pSrc, uint32_t uiLen, char* pDst, uint32_t& uiOutLen);
};

}  // namespace VESK
