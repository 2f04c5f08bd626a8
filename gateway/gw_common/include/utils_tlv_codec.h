// The system's type-length-value form of analysis metadata and its codec.
// An encoded buffer is a run of items, each a 4-byte type (signed,
// little-endian), a 4-byte length (unsigned, little-endian) and that many
// value bytes; nothing before, between or after the items.
//
// TLV_Encoder builds a buffer two ways: collected (PutValue, then Encode:
// items ordered by type, equal types in put order, one heap buffer) or
// streamed (EncodeValue, EncodePtrValue, EncodeMemBuf: items in call order in
// the encoder's paged memory, pictures copied page by page). TLV_Decoder reads
// a flat buffer.
//
// Ownership: a codec owns its items and its flat buffer, an encoder also its
// pages; GetTlvBuf and GetMemHandler are views valid until the next Clear,
// Encode or Decode. A codec is used by one thread at a time.
//
// Results (long): 0 success, 1 failure.
#pragma once

#include <cstdint>
#include <cstring>
#include <map>

#include "MemHandler.h"

// One item with its own copy of the value bytes.
class TLV {
public:
    TLV(int type, bool value);
    TLV(int type, char value);
    TLV(int type, short value);
    TLV(int type, int value);
    TLV(int type, long value);
    TLV(int type, long long value);
    TLV(int type, unsigned char value);
    TLV(int type, unsigned short value);
    TLV(int type, unsigned int value);
    TLV(int type, unsigned long value);
    TLV(int type, unsigned long long value);
    // The string with its terminating zero; a null string gives an empty item.
    TLV(int type, const char* value);
    TLV(int type, const unsigned char* value, unsigned int length);
    ~TLV();

    int m_nType;
    unsigned int m_uLength;
    unsigned char* m_pucValue;  // owned; null when the copy could not be made or the value is empty

private:
    TLV(const TLV&);
    TLV& operator=(const TLV&);
    void SetValue(const void* value, unsigned int length);
};

class TLV_Codec {
public:
    TLV_Codec();
    virtual ~TLV_Codec();
    // Frees the flat buffer and every item; the codec can be used again.
    virtual void Clear();
    // The flat buffer; null before Encode or Decode.
    unsigned char* GetTlvBuf() { return m_pucTlvBuf; }
    unsigned long GetTlvDataLen() { return m_ulDataLen; }

protected:
    // Files the item after any of equal type and takes it over; adds its
    // encoded size to m_ulDataLen. 0.
    long InsertValueToMap(TLV* item);

    std::multimap<int, TLV*> m_TLVMap;  // owns the items
    unsigned char* m_pucTlvBuf;         // owned
    unsigned long m_ulDataLen;

private:
    TLV_Codec(const TLV_Codec&);
    TLV_Codec& operator=(const TLV_Codec&);
};

class TLV_Encoder : public TLV_Codec {
public:
    TLV_Encoder();
    ~TLV_Encoder() override;
    // Gives the pages back, then clears the items and the flat buffer.
    void Clear() override;

    // Collected encoding.
    long PutValue(int type, bool value);
    long PutValue(int type, char value);
    long PutValue(int type, short value);
    long PutValue(int type, int value);
    long PutValue(int type, long value);
    long PutValue(int type, long long value);
    long PutValue(int type, unsigned char value);
    long PutValue(int type, unsigned short value);
    long PutValue(int type, unsigned int value);
    long PutValue(int type, unsigned long value);
    long PutValue(int type, unsigned long long value);
    long PutValue(int type, const char* value);
    long PutValue(int type, const unsigned char* value, unsigned long length);
    // Copies the other encoder's encoded buffer (it must have run Encode).
    long PutValue(int type, TLV_Encoder& nested);
    // Lays out every item in type order in a new flat buffer.
    long Encode();

    // Streamed encoding: appends type, length and the first length bytes of
    // value (length at most sizeof(T)).
    template <typename T>
    long EncodeValue(int type, T value, unsigned int length) {
        if (length > sizeof(T)) return 1;
        return AppendStreamed(type, &value, length, static_cast<long>(value));
    }
    // Appends type, length and length bytes from the pointer; a null pointer
    // appends nothing and gives 1.
    template <typename P>
    long EncodePtrValue(int type, P value, unsigned int length) {
        if (value == nullptr) return RefuseNullPointer(type);
        return AppendStreamed(type, value, length, 0);
    }
    // Appends type, length and length bytes of src from srcPos, page by page.
    long EncodeMemBuf(int type, unsigned int srcPos, unsigned int length, const MemHandler& src);
    const MemHandler& GetMemHandler() const { return m_memHandler; }
    unsigned int GetMemBufLength() const { return m_memHandler.GetLength(); }

private:
    long AppendStreamed(int type, const void* value, unsigned int length, long logValue);
    long RefuseNullPointer(int type);

    MemHandler m_memHandler;  // owns its pages
};

class TLV_Decoder : public TLV_Codec {
public:
    TLV_Decoder() {}
    ~TLV_Decoder() override {}

    // Reads the items of a flat buffer (adding to those already held). Stray
    // trailing bytes shorter than a header are ignored; an item longer than
    // the rest of the buffer ends decoding with 1, the items before it kept.
    long Decode(const unsigned char* pucTlvBuf, unsigned long ulDataLen);
    unsigned long GetValueCount(int nType);

    // Getters: 0 when there is at least one item of the type and no more than
    // ulBufCnt; entries 0.. are filled in item order. 1 otherwise, and 1 when
    // an item is shorter than the scalar asked for (nothing written).
    long GetValueLen(int nType, unsigned int* puLength, unsigned long ulBufCnt);
    long GetValue(int nType, bool* Val, unsigned long ulBufCnt);
    long GetValue(int nType, char* Val, unsigned long ulBufCnt);
    long GetValue(int nType, short* Val, unsigned long ulBufCnt);
    long GetValue(int nType, int* Val, unsigned long ulBufCnt);
    long GetValue(int nType, long* Val, unsigned long ulBufCnt);
    long GetValue(int nType, long long* Val, unsigned long ulBufCnt);
    long GetValue(int nType, unsigned char* Val, unsigned long ulBufCnt);
    long GetValue(int nType, unsigned short* Val, unsigned long ulBufCnt);
    long GetValue(int nType, unsigned int* Val, unsigned long ulBufCnt);
    long GetValue(int nType, unsigned long* Val, unsigned long ulBufCnt);
    long GetValue(int nType, unsigned long long* Val, unsigned long ulBufCnt);
    // Byte buffers: pulLength[i] holds buffer i's capacity on entry (at least
    // the item's length), its item's length on return; the buffer is zeroed
    // first, so a string comes back zero-terminated.
    long GetValue(int nType, char* const* Val, unsigned long* pulLength, unsigned long ulBufCnt);
    long GetValue(int nType, unsigned char* const* Val, unsigned long* pulLength, unsigned long ulBufCnt);
    // Nested levels: decodes item i into the fresh decoder Val[i].
    long GetValue(int nType, TLV_Decoder* Val, unsigned long ulBufCnt);

private:
    template <typename T>
    long GetScalar(int nType, T* Val, unsigned long ulBufCnt);
    bool CheckCount(int nType, unsigned long ulBufCnt);
};
