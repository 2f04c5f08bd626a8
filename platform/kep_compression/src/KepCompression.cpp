#include "KepByteOrder.h"
#include "KepCompression.h"

#include <zlib.h>

#include <cstring>
#include <vector>

namespace VESK {

namespace {

const uint32_t kPrefixLength = 4;
// Inputs up to this size keep their compressed form for the Zip that follows GetZipBufferLength.
const uint32_t kCacheLimit = 4U * 1024U * 1024U;
// Deflate's best ratio: one 258-byte match in two bits. The slack covers the
// smallest streams (an empty body compresses to 8 bytes).
const uint64_t kMaxInflateRatio = 1032;
const uint64_t kInflateSlack = 1024;

bool ValidLevel(int iLevel) { return iLevel == Z_DEFAULT_COMPRESSION || (iLevel >= 0 && iLevel <= 9); }

// Compresses into out (prefix included); false on a zlib failure or a result beyond u32.
bool Compress(const char* pSrc, uint32_t uiLen, int iLevel, std::vector<char>& out) {
    uLong uBound = compressBound(uiLen);
    if (static_cast<unsigned long long>(uBound) + kPrefixLength > 0xFFFFFFFFULL) {
        return false;
    }
    try {
        out.resize(kPrefixLength + uBound);
    } catch (...) {
        return false;
    }
    uLongf uDestLen = uBound;
    static const Bytef kEmpty = 0;
    const Bytef* pIn = uiLen > 0 ? reinterpret_cast<const Bytef*>(pSrc) : &kEmpty;
    if (compress2(reinterpret_cast<Bytef*>(out.data() + kPrefixLength), &uDestLen, pIn, uiLen, iLevel) != Z_OK) {
        return false;
    }
    KEP_PutBE32(out.data(), uiLen);
    out.resize(kPrefixLength + uDestLen);
    return true;
}

// The last compression done by GetZipBufferLength on this thread.
struct ZipCache {
    int iLevel = 0;
    std::vector<char> input;
    std::vector<char> output;
    bool bValid = false;
};

thread_local ZipCache t_cache;

bool CacheHit(const char* pSrc, uint32_t uiLen, int iLevel) {
    return t_cache.bValid && t_cache.iLevel == iLevel && t_cache.input.size() == uiLen &&
           (uiLen == 0 || std::memcmp(t_cache.input.data(), pSrc, uiLen) == 0);
}

}  // namespace

bool CCompression::GetZipBufferLength(const char* pSrc, uint32_t uiLen, uint32_t& uiOutLen, int iLevel) {
    if ((pSrc == nullptr && uiLen > 0) || !ValidLevel(iLevel)) {
        return false;
    }
    if (CacheHit(pSrc, uiLen, iLevel)) {
        uiOutLen = static_cast<uint32_t>(t_cache.output.size());
        return true;
    }
    t_cache.bValid = false;
    std::vector<char> out;
    if (!Compress(pSrc, uiLen, iLevel, out)) {
        return false;
    }
    uiOutLen = static_cast<uint32_t>(out.size());
    if (uiLen <= kCacheLimit) {
        try {
            t_cache.input.assign(pSrc, pSrc + uiLen);
            t_cache.output.swap(out);
            t_cache.iLevel = iLevel;
            t_cache.bValid = true;
        } catch (...) {
            t_cache.bValid = false;
        }
    }
    return true;
}

bool CCompression::Zip(const char* pSrc, uint32_t uiLen, char* pDst, uint32_t& uiOutLen, int iLevel) {
    if ((pSrc == nullptr && uiLen > 0) || pDst == nullptr || !ValidLevel(iLevel)) {
        return false;
    }
    if (CacheHit(pSrc, uiLen, iLevel)) {
        if (t_cache.output.size() > uiOutLen) {
            return false;
        }
        std::memcpy(pDst, t_cache.output.data(), t_cache.output.size());
        uiOutLen = static_cast<uint32_t>(t_cache.output.size());
        t_cache.bValid = false;
        return true;
    }
    std::vector<char> out;
    if (!Compress(pSrc, uiLen, iLevel, out) || out.size() > uiOutLen) {
        return false;
    }
    std::memcpy(pDst, out.data(), out.size());
    uiOutLen = static_cast<uint32_t>(out.size());
    return true;
}

bool CCompression::GetUnZipBufferLength(const char* pSrc, uint32_t uiLen, uint32_t& uiOutLen) {
    if (pSrc == nullptr || uiLen < kPrefixLength) {
        return false;
    }
    const uint32_t uiAnnounced = KEP_GetBE32(pSrc);
    if (static_cast<uint64_t>(uiAnnounced) >
        static_cast<uint64_t>(uiLen - kPrefixLength) * kMaxInflateRatio + kInflateSlack) {
        return false;
    }
    uiOutLen = uiAnnounced;
    return true;
}

bool CCompression::UnZip(const char* pSrc, uint32_t uiLen, char* pDst, uint32_t& uiOutLen) {
    uint32_t uiExpected = 0;
    if (!GetUnZipBufferLength(pSrc, uiLen, uiExpected) || uiExpected > uiOutLen ||
        (pDst == nullptr && uiExpected > 0)) {
        return false;
    }
    z_stream zs;
    std::memset(&zs, 0, sizeof(zs));
    if (inflateInit(&zs) != Z_OK) {
        return false;
    }
    Bytef bDummy = 0;
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(pSrc + kPrefixLength));
    zs.avail_in = uiLen - kPrefixLength;
    // The output window is exactly the announced length: inflation never goes beyond it.
    zs.next_out = uiExpected > 0 ? reinterpret_cast<Bytef*>(pDst) : &bDummy;
    zs.avail_out = uiExpected;
    int iRet = inflate(&zs, Z_FINISH);
    bool bOk = iRet == Z_STREAM_END && zs.total_out == uiExpected && zs.avail_in == 0;
    inflateEnd(&zs);
    if (!bOk) {
        return false;
    }
    uiOutLen = uiExpected;
    return true;
}

}  // namespace VESK
