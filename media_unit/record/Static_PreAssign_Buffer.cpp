#include "Static_PreAssign_Buffer.h"

#include <cstring>
#include <new>

Static_PreAssign_Buffer::Static_PreAssign_Buffer()
    : m_bufBlock(nullptr), m_nBufferLength(0), m_pHead(nullptr), m_pTail(nullptr), m_iLength(0) {
    init(4096);
}

Static_PreAssign_Buffer::Static_PreAssign_Buffer(size_t n)
    : m_bufBlock(nullptr), m_nBufferLength(0), m_pHead(nullptr), m_pTail(nullptr), m_iLength(0) {
    init(n);
}

Static_PreAssign_Buffer::~Static_PreAssign_Buffer() { release(); }

void Static_PreAssign_Buffer::release() {
    delete[] m_bufBlock;
    m_bufBlock = nullptr;
    m_nBufferLength = 0;
    m_pHead = nullptr;
    m_pTail = nullptr;
    m_iLength = 0;
}

void Static_PreAssign_Buffer::init(size_t n) {
    release();
    if (n == 0) return;
    m_bufBlock = new (std::nothrow) char[n];
    if (m_bufBlock == nullptr) return;
    std::memset(m_bufBlock, 0, n);
    m_nBufferLength = n;
    m_pHead = m_bufBlock;
    m_pTail = m_bufBlock;
}

int Static_PreAssign_Buffer::copy(const char* data, size_t n) {
    if (n > m_nBufferLength) return -1;
    if (n > 0) std::memmove(m_bufBlock, data, n);
    m_pHead = m_bufBlock;
    m_pTail = m_bufBlock + n;
    m_iLength = n;
    return static_cast<int>(n);
}

void Static_PreAssign_Buffer::wr_ptr(size_t n) {
    if (m_bufBlock == nullptr || n > m_nBufferLength) return;
    m_pTail = m_bufBlock + n;
    m_iLength = n;
}

void Static_PreAssign_Buffer::rd_ptr(size_t n) {
    if (m_bufBlock == nullptr || n > m_nBufferLength) return;
    m_pHead = m_bufBlock + n;
}
