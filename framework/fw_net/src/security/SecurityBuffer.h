// Zeroed scratch buffers of the key exchange: counted as framework objects
// while they live and wiped before they are freed.
#pragma once

#include <cstddef>
#include <new>

#include <ace/Message_Block.h>

#include "BPMemStat.h"
#include "Cmd.h"
#include "boundsafe.h"

namespace BP {
namespace keyx {

class CScratchBuffer {
public:
    explicit CScratchBuffer(size_t uiSize) : m_pData(nullptr), m_uiSize(0) {
        if (uiSize == 0) {
            return;
        }
        m_pData = new (std::nothrow) unsigned char[uiSize]();
        if (m_pData != nullptr) {
            m_uiSize = uiSize;
            BP_MemInc(BP_MEM_ID_MAX);
        }
    }
    ~CScratchBuffer() { Release(); }
    CScratchBuffer(const CScratchBuffer&) = delete;
    CScratchBuffer& operator=(const CScratchBuffer&) = delete;

    void Release() {
        if (m_pData != nullptr) {
            memset_s(m_pData, m_uiSize, 0, m_uiSize);
            delete[] m_pData;
            m_pData = nullptr;
            m_uiSize = 0;
            BP_MemDec(BP_MEM_ID_MAX);
        }
    }

    bool Valid() const { return m_pData != nullptr; }
    unsigned char* Data() { return m_pData; }
    char* Text() { return reinterpret_cast<char*>(m_pData); }
    size_t Size() const { return m_uiSize; }

private:
    unsigned char* m_pData;
    size_t m_uiSize;
};

// The message a command carries: the bytes between the block's read and write
// positions. False without command, block or read position.
inline bool GetCmdMessage(const CCmd* pCmd, const unsigned char*& pData, size_t& uiLen) {
    pData = nullptr;
    uiLen = 0;
    if (pCmd == nullptr || pCmd->GetMsgBlock() == nullptr || pCmd->GetMsgBlock()->rd_ptr() == nullptr) {
        return false;
    }
    pData = reinterpret_cast<const unsigned char*>(pCmd->GetMsgBlock()->rd_ptr());
    uiLen = pCmd->GetMsgBlock()->length();
    return true;
}

}  // namespace keyx
}  // namespace BP
