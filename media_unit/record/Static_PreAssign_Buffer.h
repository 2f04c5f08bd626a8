// A fixed-capacity byte buffer allocated once and reused: data are written
// behind the write position, consumed from the read position, and a rest is
// moved back to the start with copy(). It never grows.
// Thread notes: not locked; one owner thread.
#pragma once

#include <cstddef>

class Static_PreAssign_Buffer {
public:
    Static_PreAssign_Buffer();
    explicit Static_PreAssign_Buffer(size_t n);
    virtual ~Static_PreAssign_Buffer();
    Static_PreAssign_Buffer(const Static_PreAssign_Buffer&) = delete;
    Static_PreAssign_Buffer& operator=(const Static_PreAssign_Buffer&) = delete;

    // Zeroed storage of n bytes; n 0 or no memory leaves no storage.
    void init(size_t n);
    // n bytes to the start (areas may overlap): n, or -1 when n exceeds the capacity (nothing changes).
    int copy(const char* data, size_t n);
    void wr_ptr(size_t n);
    char* wr_ptr() const { return m_pTail; }
    void rd_ptr(size_t n);
    char* rd_ptr() const { return m_pHead; }
    size_t size() const { return m_nBufferLength; }
    size_t length() const { return m_iLength; }
    char* base() const { return m_bufBlock; }

private:
    void release();

    char* m_bufBlock;
    size_t m_nBufferLength;
    char* m_pHead;
    char* m_pTail;
    size_t m_iLength;
};
