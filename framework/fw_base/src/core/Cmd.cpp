#include "Cmd.h"

#include "BPMemStat.h"
#include "CmdMemoryPool.h"
#include "KepLogLine.h"

#include <cstring>

namespace BP {

void CountFrameworkObject(int delta) {
    if (delta >= 0) {
        __atomic_fetch_add(&g_bp_memstat[BP_MEM_ID_MAX], delta, __ATOMIC_RELAXED);
    } else {
        __atomic_fetch_sub(&g_bp_memstat[BP_MEM_ID_MAX], -delta, __ATOMIC_RELAXED);
    }
}

void* CCmd::operator new(std::size_t size) { return CCmdMemoryPool::Allocate(size); }

void* CCmd::operator new(std::size_t size, const std::nothrow_t&) noexcept {
    return CCmdMemoryPool::AllocateNoThrow(size);
}

void CCmd::operator delete(void* block, std::size_t size) noexcept { CCmdMemoryPool::Release(block, size); }

void CCmd::operator delete(void* block, const std::nothrow_t&) noexcept {
    CCmdMemoryPool::Release(block, sizeof(CCmd));
}

ACE_Message_Block* NewMsgBlock(size_t size) {
    ACE_Message_Block* block = new (std::nothrow) ACE_Message_Block(size);
    if (block == nullptr) {
        return nullptr;
    }
    if (block->data_block() == nullptr || (size > 0 && block->base() == nullptr)) {
        block->release();
        return nullptr;
    }
    CountFrameworkObject(1);
    return block;
}

void DeleteMsgBlock(ACE_Message_Block*& block) {
    if (block == nullptr) {
        return;
    }
    // A block whose data is shared only gives up this holder's reference.
    block->release();
    block = nullptr;
    CountFrameworkObject(-1);
}

ACE_Message_Block* CloneMsgBlockWhole(const ACE_Message_Block* source) {
    if (source == nullptr) {
        return nullptr;
    }
    ACE_Message_Block* block = NewMsgBlock(source->total_size());
    if (block == nullptr) {
        return nullptr;
    }
    for (const ACE_Message_Block* part = source; part != nullptr; part = part->cont()) {
        if (part->size() == 0 || part->base() == nullptr) {
            continue;
        }
        if (block->copy(part->base(), part->size()) != 0) {
            DeleteMsgBlock(block);
            return nullptr;
        }
    }
    return block;
}

void CmdLogNull(const char* description, const char* file, int line, const char* function) {
    KEP_LogNullptrLine(description, file, line, function);
}

}  // namespace BP
