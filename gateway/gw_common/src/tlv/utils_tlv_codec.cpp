#include "utils_tlv_codec.h"

#include <new>

#include "KepLogLine.h"

namespace {
const unsigned int TLV_HEAD_LEN = 8;

void PutLe32(unsigned char* out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out[i] = static_cast<unsigned char>(v >> (8 * i));
}

uint32_t GetLe32(const unsigned char* in) {
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = (v << 8) | in[i];
    return v;
}

// The little-endian bytes of an integer value of the given width.
template <typename T>
void ToLe(T value, unsigned char* out) {
    uint64_t v = static_cast<uint64_t>(value);
    for (size_t i = 0; i < sizeof(T); ++i) out[i] = static_cast<unsigned char>(v >> (8 * i));
}

template <typename T>
T FromLe(const unsigned char* in) {
    uint64_t v = 0;
    for (size_t i = sizeof(T); i > 0; --i) v = (v << 8) | in[i - 1];
    return static_cast<T>(v);
}
}  // namespace

// ---- TLV ----

void TLV::SetValue(const void* value, unsigned int length) {
    m_uLength = length;
    m_pucValue = nullptr;
    if (length == 0 || value == nullptr) {
        KEP_LOGLINE_DEBUG("the result of lResult is KEP_FAIL.");
        return;
    }
    m_pucValue = new (std::nothrow) unsigned char[length];
    if (m_pucValue == nullptr) {
        KEP_LOGLINE_NULLPTR("Point m_pucValue is null.");
        return;
    }
    memcpy(m_pucValue, value, length);
}

#define TLV_SCALAR_CTOR(T)                                     \
    TLV::TLV(int type, T value) : m_nType(type) {              \
        unsigned char bytes[sizeof(T)];                        \
        ToLe<T>(value, bytes);                                 \
        SetValue(bytes, static_cast<unsigned int>(sizeof(T))); \
    }
TLV_SCALAR_CTOR(char)
TLV_SCALAR_CTOR(short)
TLV_SCALAR_CTOR(int)
TLV_SCALAR_CTOR(long)
TLV_SCALAR_CTOR(long long)
TLV_SCALAR_CTOR(unsigned char)
TLV_SCALAR_CTOR(unsigned short)
TLV_SCALAR_CTOR(unsigned int)
TLV_SCALAR_CTOR(unsigned long)
TLV_SCALAR_CTOR(unsigned long long)
#undef TLV_SCALAR_CTOR

TLV::TLV(int type, bool value) : m_nType(type) {
    unsigned char byte = value ? 1 : 0;
    SetValue(&byte, 1);
}

TLV::TLV(int type, const char* value) : m_nType(type) {
    if (value == nullptr) {
        SetValue(nullptr, 0);
        return;
    }
    SetValue(value, static_cast<unsigned int>(strlen(value) + 1));
}

TLV::TLV(int type, const unsigned char* value, unsigned int length) : m_nType(type) {
    SetValue(value, value == nullptr ? 0 : length);
}

TLV::~TLV() { delete[] m_pucValue; }

// ---- TLV_Codec ----

TLV_Codec::TLV_Codec() : m_pucTlvBuf(nullptr), m_ulDataLen(0) {}

TLV_Codec::~TLV_Codec() { TLV_Codec::Clear(); }

void TLV_Codec::Clear() {
    delete[] m_pucTlvBuf;
    m_pucTlvBuf = nullptr;
    m_ulDataLen = 0;
    for (auto& entry : m_TLVMap) delete entry.second;
    m_TLVMap.clear();
}

long TLV_Codec::InsertValueToMap(TLV* item) {
    m_TLVMap.insert(std::make_pair(item->m_nType, item));
    m_ulDataLen += TLV_HEAD_LEN + item->m_uLength;
    return 0;
}

// ---- TLV_Encoder ----

TLV_Encoder::TLV_Encoder() {}

TLV_Encoder::~TLV_Encoder() { m_memHandler.FreeMem(); }

void TLV_Encoder::Clear() {
    m_memHandler.FreeMem();
    TLV_Codec::Clear();
}

#define TLV_PUT(T)                                         \
    long TLV_Encoder::PutValue(int type, T value) {        \
        TLV* item = new (std::nothrow) TLV(type, value);   \
        if (item == nullptr) {                             \
            KEP_LOGLINE_NULLPTR("Point pTlvObj is null."); \
            return 1;                                      \
        }                                                  \
        return InsertValueToMap(item);                     \
    }
TLV_PUT(bool)
TLV_PUT(char)
TLV_PUT(short)
TLV_PUT(int)
TLV_PUT(long)
TLV_PUT(long long)
TLV_PUT(unsigned char)
TLV_PUT(unsigned short)
TLV_PUT(unsigned int)
TLV_PUT(unsigned long)
TLV_PUT(unsigned long long)
TLV_PUT(const char*)
#undef TLV_PUT

long TLV_Encoder::PutValue(int type, const unsigned char* value, unsigned long length) {
    if (length > UINT32_MAX) return 1;
    TLV* item = new (std::nothrow) TLV(type, value, static_cast<unsigned int>(length));
    if (item == nullptr) {
        KEP_LOGLINE_NULLPTR("Point pTlvObj is null.");
        return 1;
    }
    return InsertValueToMap(item);
}

long TLV_Encoder::PutValue(int type, TLV_Encoder& nested) {
    return PutValue(type, nested.GetTlvBuf(), nested.GetTlvDataLen());
}

long TLV_Encoder::Encode() {
    delete[] m_pucTlvBuf;
    m_pucTlvBuf = nullptr;
    if (m_ulDataLen == 0) return 0;
    m_pucTlvBuf = new (std::nothrow) unsigned char[m_ulDataLen];
    if (m_pucTlvBuf == nullptr) {
        KEP_LOGLINE_NULLPTR("Point m_pucTlvBuf is null.");
        return 1;
    }
    unsigned long offset = 0;
    for (const auto& entry : m_TLVMap) {
        const TLV* item = entry.second;
        PutLe32(m_pucTlvBuf + offset, static_cast<uint32_t>(item->m_nType));
        PutLe32(m_pucTlvBuf + offset + 4, item->m_uLength);
        offset += TLV_HEAD_LEN;
        if (item->m_uLength > 0) {
            if (item->m_pucValue != nullptr) {
                memcpy(m_pucTlvBuf + offset, item->m_pucValue, item->m_uLength);
            } else {
                // The item lost its value copy: its place is kept, zero-filled.
                KEP_LOGLINE_ERROR(1, "Encode", "memcpy_s failed!");
                memset(m_pucTlvBuf + offset, 0, item->m_uLength);
            }
        }
        offset += item->m_uLength;
    }
    return 0;
}

long TLV_Encoder::AppendStreamed(int type, const void* value, unsigned int length, long logValue) {
    unsigned int pos = 0;
    const uint32_t typeField = static_cast<uint32_t>(type);
    unsigned char head[4];
    PutLe32(head, typeField);
    if (m_memHandler.AddCharBuf(reinterpret_cast<const char*>(head), 4, pos) != 0) {
        KEP_LOGLINE_ERROR(1, "TLV_Encoder::EncodeValue", "AddCharBuf failed.type:%x,val:%ld,currentLen:%u", typeField,
                          logValue, m_memHandler.GetLength());
        return 1;
    }
    PutLe32(head, length);
    if (m_memHandler.AddCharBuf(reinterpret_cast<const char*>(head), 4, pos) != 0 ||
        m_memHandler.AddCharBuf(static_cast<const char*>(value), length, pos) != 0) {
        KEP_LOGLINE_ERROR(1, "TLV_Encoder::EncodeValue", "AddCharBuf failed.type:%x,val:%ld,len:%u,currentLen:%u",
                          typeField, logValue, length, m_memHandler.GetLength());
        return 1;
    }
    return 0;
}

long TLV_Encoder::RefuseNullPointer(int type) {
    KEP_LOGLINE_ERROR(1, "TLV_Encoder::EncodePtrValue", "val is NULL.type:%x,currentLen:%u",
                      static_cast<uint32_t>(type), m_memHandler.GetLength());
    return 1;
}

long TLV_Encoder::EncodeMemBuf(int type, unsigned int srcPos, unsigned int length, const MemHandler& src) {
    unsigned int pos = 0;
    const uint32_t typeField = static_cast<uint32_t>(type);
    unsigned char head[4];
    PutLe32(head, typeField);
    if (m_memHandler.AddCharBuf(reinterpret_cast<const char*>(head), 4, pos) != 0) {
        KEP_LOGLINE_ERROR(1, "TLV_Encoder::EncodeMemBuf", "AddCharBuf failed.type:%x,val Mem,currentLen:%u", typeField,
                          m_memHandler.GetLength());
        return 1;
    }
    PutLe32(head, length);
    if (m_memHandler.AddCharBuf(reinterpret_cast<const char*>(head), 4, pos) != 0) {
        KEP_LOGLINE_ERROR(1, "TLV_Encoder::EncodeMemBuf", "AddCharBuf failed.type:%x,val Mem,len:%u,currentLen:%u",
                          typeField, length, m_memHandler.GetLength());
        return 1;
    }
    if (m_memHandler.AddPtrBuf(src, srcPos, length, pos) != 0) {
        KEP_LOGLINE_ERROR(1, "TLV_Encoder::EncodeMemBuf", "AddPtrBuf failed.type:%x,val Mem,len:%u,currentLen:%u",
                          typeField, length, m_memHandler.GetLength());
        return 1;
    }
    return 0;
}

// ---- TLV_Decoder ----

long TLV_Decoder::Decode(const unsigned char* pucTlvBuf, unsigned long ulDataLen) {
    if (pucTlvBuf == nullptr) {
        KEP_LOGLINE_NULLPTR("Point pucTlvBuf is null.");
        return 1;
    }
    unsigned char* copy = new (std::nothrow) unsigned char[ulDataLen == 0 ? 1 : ulDataLen];
    if (copy == nullptr) {
        KEP_LOGLINE_NULLPTR("Point m_pucTlvBuf is null.");
        return 1;
    }
    if (ulDataLen == 0) {
        KEP_LOGLINE_ERROR(1, "Decode", "memcpy_s failed!");
    } else {
        memcpy(copy, pucTlvBuf, ulDataLen);
    }
    delete[] m_pucTlvBuf;
    m_pucTlvBuf = copy;
    m_ulDataLen = ulDataLen;

    unsigned long offset = 0;
    while (offset < ulDataLen) {
        if (ulDataLen - offset < TLV_HEAD_LEN) return 0;
        const int type = static_cast<int>(GetLe32(copy + offset));
        const uint32_t length = GetLe32(copy + offset + 4);
        offset += TLV_HEAD_LEN;
        const unsigned long remain = ulDataLen - offset;
        if (length > remain) {
            KEP_LOGLINE_ERROR(1, "Invalid Tlv Obj", "Length %u!,Buf Remain Length %lu", length, remain);
        }
        if (remain == 0) return 0;
        if (length > remain) return 1;
        TLV* item = new (std::nothrow) TLV(type, copy + offset, length);
        if (item == nullptr) {
            KEP_LOGLINE_NULLPTR("Point pTlvObj is null.");
            return 1;
        }
        m_TLVMap.insert(std::make_pair(type, item));
        offset += length;
    }
    return 0;
}

unsigned long TLV_Decoder::GetValueCount(int nType) { return m_TLVMap.count(nType); }

bool TLV_Decoder::CheckCount(int nType, unsigned long ulBufCnt) {
    const unsigned long count = m_TLVMap.count(nType);
    if (count == 0) {
        KEP_LOGLINE_DEBUG("the result of iter_beg != iter_end is wrong.");
        return false;
    }
    if (count > ulBufCnt) {
        KEP_LOGLINE_DEBUG("the result of m_TLVMap.count(nType) <= ulBufCnt is wrong.");
        return false;
    }
    return true;
}

long TLV_Decoder::GetValueLen(int nType, unsigned int* puLength, unsigned long ulBufCnt) {
    if (puLength == nullptr || !CheckCount(nType, ulBufCnt)) return 1;
    auto range = m_TLVMap.equal_range(nType);
    unsigned long i = 0;
    for (auto it = range.first; it != range.second; ++it) puLength[i++] = it->second->m_uLength;
    return 0;
}

template <typename T>
long TLV_Decoder::GetScalar(int nType, T* Val, unsigned long ulBufCnt) {
    if (Val == nullptr || !CheckCount(nType, ulBufCnt)) return 1;
    auto range = m_TLVMap.equal_range(nType);
    for (auto it = range.first; it != range.second; ++it) {
        if (it->second->m_uLength < sizeof(T) || it->second->m_pucValue == nullptr) return 1;
    }
    unsigned long i = 0;
    for (auto it = range.first; it != range.second; ++it) Val[i++] = FromLe<T>(it->second->m_pucValue);
    return 0;
}

long TLV_Decoder::GetValue(int nType, bool* Val, unsigned long ulBufCnt) {
    unsigned char* bytes = nullptr;
    if (Val == nullptr || !CheckCount(nType, ulBufCnt)) return 1;
    auto range = m_TLVMap.equal_range(nType);
    for (auto it = range.first; it != range.second; ++it) {
        if (it->second->m_uLength < 1 || it->second->m_pucValue == nullptr) return 1;
    }
    unsigned long i = 0;
    for (auto it = range.first; it != range.second; ++it) {
        bytes = it->second->m_pucValue;
        Val[i++] = bytes[0] != 0;
    }
    return 0;
}

#define TLV_GET(T) \
    long TLV_Decoder::GetValue(int nType, T* Val, unsigned long ulBufCnt) { return GetScalar<T>(nType, Val, ulBufCnt); }
TLV_GET(char)
TLV_GET(short)
TLV_GET(int)
TLV_GET(long)
TLV_GET(long long)
TLV_GET(unsigned char)
TLV_GET(unsigned short)
TLV_GET(unsigned int)
TLV_GET(unsigned long)
TLV_GET(unsigned long long)
#undef TLV_GET

long TLV_Decoder::GetValue(int nType, char* const* Val, unsigned long* pulLength, unsigned long ulBufCnt) {
    if (Val == nullptr || pulLength == nullptr || !CheckCount(nType, ulBufCnt)) return 1;
    auto range = m_TLVMap.equal_range(nType);
    unsigned long i = 0;
    for (auto it = range.first; it != range.second; ++it, ++i) {
        const TLV* item = it->second;
        if (pulLength[i] < item->m_uLength) {
            KEP_LOGLINE_DEBUG("the result of pulLength[i] >= iter_beg->second->m_uLength is wrong.");
            return 1;
        }
        if (Val[i] == nullptr) {
            KEP_LOGLINE_ERROR(1, "GetValue", "memcpy_s failed!");
            continue;
        }
        memset(Val[i], 0, pulLength[i]);
        if (item->m_uLength > 0 && item->m_pucValue != nullptr) memcpy(Val[i], item->m_pucValue, item->m_uLength);
        pulLength[i] = item->m_uLength;
    }
    return 0;
}

long TLV_Decoder::GetValue(int nType, unsigned char* const* Val, unsigned long* pulLength, unsigned long ulBufCnt) {
    return GetValue(nType, reinterpret_cast<char* const*>(Val), pulLength, ulBufCnt);
}

long TLV_Decoder::GetValue(int nType, TLV_Decoder* Val, unsigned long ulBufCnt) {
    if (Val == nullptr || !CheckCount(nType, ulBufCnt)) return 1;
    auto range = m_TLVMap.equal_range(nType);
    unsigned long i = 0;
    for (auto it = range.first; it != range.second; ++it, ++i) {
        const TLV* item = it->second;
        static const unsigned char empty = 0;
        const unsigned char* value = item->m_pucValue != nullptr ? item->m_pucValue : &empty;
        if (Val[i].Decode(value, item->m_pucValue != nullptr ? item->m_uLength : 0) != 0) {
            KEP_LOGLINE_DEBUG("the result of lResult is KEP_FAIL.");
            return 1;
        }
    }
    return 0;
}
