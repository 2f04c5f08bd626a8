#include "StreamBuff.h"

#include "KepLogLine.h"

#include <cstring>

IStreamBuff::IStreamBuff(void* pBuff, int iBuffLen)
    : m_pBuff(static_cast<char*>(pBuff)),
      m_iDataSize(pBuff != nullptr && iBuffLen > 0 ? iBuffLen : 0),
      m_iCurPos(0),
      m_iError(NOT_ERROR),
      m_iBuffCap(m_iDataSize) {}

IStreamBuff::~IStreamBuff() { m_pBuff = nullptr; }

void IStreamBuff::PutBytes(uint64_t v, int n) {
    if (!Fits(n)) {
        m_iError = EPT_NO_ORGBUFF;
        KEP_LOGLINE_WARN("ResizeBuff ", "[%d-%d]", m_iCurPos, m_iDataSize);
        return;
    }
    for (int i = 0; i < n; ++i) m_pBuff[m_iCurPos + i] = static_cast<char>((v >> (8 * (n - 1 - i))) & 0xFF);
    m_iCurPos += n;
}

bool IStreamBuff::GetBytes(uint64_t& v, int n) {
    if (!Fits(n)) {
        m_iError = EPT_NO_DESTBUFF;
        KEP_LOGLINE_WARN("ResizeBuff ", "[%d-%d]", m_iCurPos, m_iDataSize);
        return false;
    }
    v = 0;
    for (int i = 0; i < n; ++i) v = (v << 8) | static_cast<unsigned char>(m_pBuff[m_iCurPos + i]);
    m_iCurPos += n;
    return true;
}

IStreamBuff& IStreamBuff::operator<<(unsigned char v) {
    PutBytes(v, 1);
    return *this;
}
IStreamBuff& IStreamBuff::operator<<(unsigned short v) {
    PutBytes(v, 2);
    return *this;
}
IStreamBuff& IStreamBuff::operator<<(unsigned int v) {
    PutBytes(v, 4);
    return *this;
}
IStreamBuff& IStreamBuff::operator<<(unsigned long v) {
    PutBytes(static_cast<uint64_t>(v), 8);
    return *this;
}

IStreamBuff& IStreamBuff::operator<<(const COctect& o) {
    if (o.m_pOcect == nullptr || o.m_iLen <= 0) return *this;
    int n = o.m_iLen;
    if (!Fits(n)) {
        n = m_iDataSize > m_iCurPos ? m_iDataSize - m_iCurPos : 0;
        m_iError = EPT_NO_ORGBUFF;
        KEP_LOGLINE_WARN("ResizeBuff ", "[%d-%d-%d]", m_iCurPos, o.m_iLen, m_iDataSize);
    }
    if (n > 0) std::memcpy(m_pBuff + m_iCurPos, o.m_pOcect, static_cast<size_t>(n));
    m_iCurPos += n;
    return *this;
}

IStreamBuff& IStreamBuff::operator<<(const char* text) {
    if (text == nullptr) return *this;
    return *this << COctect(text, static_cast<int>(std::strlen(text)) + 1, 1);
}

IStreamBuff& IStreamBuff::operator>>(unsigned char& v) {
    uint64_t x;
    if (GetBytes(x, 1)) v = static_cast<unsigned char>(x);
    return *this;
}
IStreamBuff& IStreamBuff::operator>>(unsigned short& v) {
    uint64_t x;
    if (GetBytes(x, 2)) v = static_cast<unsigned short>(x);
    return *this;
}
IStreamBuff& IStreamBuff::operator>>(unsigned int& v) {
    uint64_t x;
    if (GetBytes(x, 4)) v = static_cast<unsigned int>(x);
    return *this;
}
IStreamBuff& IStreamBuff::operator>>(unsigned long& v) {
    uint64_t x;
    if (GetBytes(x, 8)) v = static_cast<unsigned long>(x);
    return *this;
}
IStreamBuff& IStreamBuff::operator>>(long& v) {
    uint64_t x;
    if (GetBytes(x, 8)) v = static_cast<long>(x);
    return *this;
}

IStreamBuff& IStreamBuff::operator>>(const COctect& o) {
    if (o.m_pOcect == nullptr || o.m_iLen < 0) return *this;
    if (o.m_bZeroEnd) {
        const int zero = GetZeroPos();
        if (zero < 0) {
            m_iError = INVALID_DATA;
            KEP_LOGLINE_WARN("ResizeBuff ", "[%d]", m_iError);
            return *this;
        }
        const int len = zero - m_iCurPos + 1;
        if (len > o.m_iLen) {
            m_iError = INVALID_DATA;
            KEP_LOGLINE_WARN("ResizeBuff ", "[%d-%d-%d]", len, o.m_iLen, m_iCurPos);
            return *this;
        }
        std::memcpy(o.m_pOcect, m_pBuff + m_iCurPos, static_cast<size_t>(len));
        m_iCurPos += len;
        return *this;
    }
    if (!Fits(o.m_iLen)) {
        m_iError = EPT_NO_ORGBUFF;
        KEP_LOGLINE_WARN("ResizeBuff ", "[%d-%d-%d]", m_iCurPos, o.m_iLen, m_iDataSize);
        return *this;
    }
    if (o.m_iLen > 0) std::memcpy(o.m_pOcect, m_pBuff + m_iCurPos, static_cast<size_t>(o.m_iLen));
    m_iCurPos += o.m_iLen;
    return *this;
}

void IStreamBuff::Seek(eFROM from, int iOffset) {
    long target;
    switch (from) {
        case FROM_BEGIN:
            target = iOffset;
            break;
        case FROM_CUR:
            target = static_cast<long>(m_iCurPos) + iOffset;
            break;
        case FROM_END:
            target = static_cast<long>(m_iDataSize) + iOffset;
            break;
        default:
            m_iError = BAD_SEEK;
            KEP_LOGLINE_WARN("ResizeBuff ", "%s", "default");
            return;
    }
    if (target < 0 || target > m_iDataSize) {
        m_iError = BAD_SEEK;
        KEP_LOGLINE_WARN("ResizeBuff ", "[%d-%ld]", m_iDataSize, target);
        return;
    }
    m_iCurPos = static_cast<int32_t>(target);
}

void IStreamBuff::ResizeBuff(int iBuffLen) {
    if (iBuffLen < 0 || iBuffLen < m_iCurPos || iBuffLen > m_iBuffCap) {
        m_iError = BAD_SEEK;
        KEP_LOGLINE_WARN("ResizeBuff ", "[%d-%d]", m_iCurPos, iBuffLen);
        return;
    }
    m_iDataSize = iBuffLen;
}

int IStreamBuff::GetZeroPos() const {
    for (int i = m_iCurPos; i < m_iDataSize; ++i) {
        if (m_pBuff[i] == '\0') return i;
    }
    return -1;
}
