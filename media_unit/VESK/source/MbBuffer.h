// A process-wide pool of fixed-size message blocks with a free list chained
// through the blocks themselves. Pool blocks (made by init, type 0) always
// return to the list; blocks made on demand (type 1) only while the list is
// below its limit.
// Ownership: the caller of alloc_mb owns the block until free_mb (or release).
// Thread notes: any thread; the list and count under one mutex.
#pragma once

#include <ace/Malloc_Allocator.h>
#include <ace/Message_Block.h>

#include <cstddef>
#include <mutex>

class CGE_Mb_Buffer {
public:
    typedef ACE_New_Allocator ALLOCATOR_TYPE;

    CGE_Mb_Buffer();
    ~CGE_Mb_Buffer();
    CGE_Mb_Buffer(const CGE_Mb_Buffer&) = delete;
    CGE_Mb_Buffer& operator=(const CGE_Mb_Buffer&) = delete;

    static CGE_Mb_Buffer* instance();

    // Pre-fills `count` blocks of `size` bytes: 0, or -1 (errno ENOMEM).
    int init(unsigned int size, int count);
    ACE_Message_Block* alloc_mb();
    ACE_Message_Block* alloc_mb(size_t size);
    int free_mb(ACE_Message_Block* mb);
    int reset(int count);
    int free_count();

private:
    ACE_Message_Block* make_block(size_t size, ACE_Message_Block::ACE_Message_Type type);

    ALLOCATOR_TYPE* allocator_strategy;
    ALLOCATOR_TYPE* data_block_allocator;
    ALLOCATOR_TYPE* message_block_allocator;
    size_t mb_size_;
    int free_mb_count_;
    ACE_Message_Block* free_mb_list_;
    int max_free_mb_;
    std::mutex mutex_;
};
