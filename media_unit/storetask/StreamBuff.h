// A cursor over a caller's buffer that reads and writes a binary message body
// in place: big-endian integers, octet strings and zero-terminated texts. A
// failing operation records its code in m_iError (never cleared), logs a
// warning and touches nothing outside the usable size; the position does not
// move on a failed integer operation.
// Thread notes: a local object of one codec call.
#pragma once

#include <cstdint>

class IStreamBuff {
public:
    enum eEXCEPTION {
        NOT_ERROR = 0,
        EPT_NO_ORGBUFF = 1,
        EPT_NO_DESTBUFF = 2,
        EPT_BUFF_END = 3,
        BAD_SEEK = 4,
        INVALID_DATA = 5,
        UNKOWN_ERR = 255
    };
    enum eFROM { FROM_BEGIN = 0, FROM_CUR = 1, FROM_END = 2 };

    class COctect {
    public:
        COctect(char* p, int len, int zeroEnd) : m_pOcect(p), m_iLen(len), m_bZeroEnd(zeroEnd) {}
        COctect(const char* p, int len, int zeroEnd)
            : m_pOcect(const_cast<char*>(p)), m_iLen(len), m_bZeroEnd(zeroEnd) {}
        ~COctect() { m_pOcect = nullptr; }
        char* m_pOcect;
        int m_iLen;
        int m_bZeroEnd;
    };

    IStreamBuff(void* pBuff, int iBuffLen);
    virtual ~IStreamBuff();

    IStreamBuff& operator<<(unsigned char v);
    IStreamBuff& operator<<(unsigned short v);
    IStreamBuff& operator<<(unsigned int v);
    IStreamBuff& operator<<(unsigned long v);
    IStreamBuff& operator<<(const COctect& o);
    IStreamBuff& operator<<(const char* text);
    IStreamBuff& operator>>(unsigned char& v);
    IStreamBuff& operator>>(unsigned short& v);
    IStreamBuff& operator>>(unsigned int& v);
    IStreamBuff& operator>>(unsigned long& v);
    IStreamBuff& operator>>(long& v);
    IStreamBuff& operator>>(const COctect& o);

    void Seek(eFROM from, int iOffset);
    // Sets the usable size: BAD_SEEK below the position or above the size
    // the stream was laid over.
    void ResizeBuff(int iBuffLen);
    // Position of the first zero byte from the position on; -1 when none.
    int GetZeroPos() const;
    bool IsReadToEnd() const { return m_iCurPos == m_iDataSize; }
    int GetCurDataPos() const { return m_iCurPos; }
    int GetError() const { return m_iError; }

private:
    bool Fits(int n) const { return n >= 0 && m_iCurPos <= m_iDataSize && n <= m_iDataSize - m_iCurPos; }
    void PutBytes(uint64_t v, int n);
    bool GetBytes(uint64_t& v, int n);

    char* m_pBuff;
    int32_t m_iDataSize;
    int32_t m_iCurPos;
    int32_t m_iError;
    int32_t m_iBuffCap;  // size given at construction: the usable size never grows past it
};
