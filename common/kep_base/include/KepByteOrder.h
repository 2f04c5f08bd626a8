// Big-endian (network order) reads and writes of unaligned fields in byte
// buffers. The one helper for wire formats and stored records.
#pragma once

#include <cstdint>
#include <cstring>

inline uint16_t KEP_GetBE16(const void* p) {
    const unsigned char* b = static_cast<const unsigned char*>(p);
    return static_cast<uint16_t>((b[0] << 8) | b[1]);
}

inline uint32_t KEP_GetBE32(const void* p) {
    const unsigned char* b = static_cast<const unsigned char*>(p);
    return (static_cast<uint32_t>(b[0]) << 24) | (static_cast<uint32_t>(b[1]) << 16) |
           (static_cast<uint32_t>(b[2]) << 8) | static_cast<uint32_t>(b[3]);
}

inline uint64_t KEP_GetBE64(const void* p) {
    const unsigned char* b = static_cast<const unsigned char*>(p);
    return (static_cast<uint64_t>(KEP_GetBE32(b)) << 32) | KEP_GetBE32(b + 4);
}

inline void KEP_PutBE16(void* p, uint16_t v) {
    unsigned char* b = static_cast<unsigned char*>(p);
    b[0] = static_cast<unsigned char>(v >> 8);
    b[1] = static_cast<unsigned char>(v);
}

inline void KEP_PutBE32(void* p, uint32_t v) {
    unsigned char* b = static_cast<unsigned char*>(p);
    b[0] = static_cast<unsigned char>(v >> 24);
    b[1] = static_cast<unsigned char>(v >> 16);
    b[2] = static_cast<unsigned char>(v >> 8);
    b[3] = static_cast<unsigned char>(v);
}

inline void KEP_PutBE64(void* p, uint64_t v) {
    unsigned char* b = static_cast<unsigned char*>(p);
    KEP_PutBE32(b, static_cast<uint32_t>(v >> 32));
    KEP_PutBE32(b + 4, static_cast<uint32_t>(v));
}

// Host-order copies into and out of a field that may lie unaligned (a member
// of a packed record): a reference or typed access there is undefined.
template <typename T>
inline T KEP_GetHost(const void* p) {
    T v;
    std::memcpy(&v, p, sizeof(v));
    return v;
}

template <typename T>
inline void KEP_PutHost(void* p, T v) {
    std::memcpy(p, &v, sizeof(v));
}
