#include "MbBuffer.h"

#include "KepLogLine.h"

#include <cerrno>
#include <new>

CGE_Mb_Buffer::CGE_Mb_Buffer()
    : allocator_strategy(nullptr),
      data_block_allocator(nullptr),
      message_block_allocator(nullptr),
      mb_size_(1024),
      free_mb_count_(300),
      free_mb_list_(nullptr),
      max_free_mb_(300) {}

CGE_Mb_Buffer::~CGE_Mb_Buffer() {
    if (free_mb_list_ != nullptr) free_mb_list_->release();
    free_mb_list_ = nullptr;
    delete allocator_strategy;
    delete data_block_allocator;
    mb_size_ = 0;
    free_mb_count_ = 0;
    max_free_mb_ = 0;
}

CGE_Mb_Buffer* CGE_Mb_Buffer::instance() {
    static CGE_Mb_Buffer mbBuffer_;
    return &mbBuffer_;
}

ACE_Message_Block* CGE_Mb_Buffer::make_block(size_t size, ACE_Message_Block::ACE_Message_Type type) {
    ACE_Message_Block* mb = new (std::nothrow) ACE_Message_Block(
        size, type, nullptr, nullptr, allocator_strategy, nullptr, ACE_DEFAULT_MESSAGE_BLOCK_PRIORITY,
        ACE_Time_Value::zero, ACE_Time_Value::max_time, data_block_allocator, message_block_allocator);
    if (mb == nullptr) {
        errno = ENOMEM;
        return nullptr;
    }
    if (mb->base() == nullptr) {
        KEP_LOGLINE_ERROR(0, "mb member null", " errno: %d", errno);
        mb->release();
        return nullptr;
    }
    return mb;
}

int CGE_Mb_Buffer::init(unsigned int size, int count) {
    max_free_mb_ = count;
    mb_size_ = size;
    free_mb_count_ = count;
    allocator_strategy = new (std::nothrow) ALLOCATOR_TYPE();
    data_block_allocator = new (std::nothrow) ALLOCATOR_TYPE();
    if (allocator_strategy == nullptr || data_block_allocator == nullptr) {
        errno = ENOMEM;
        return -1;
    }
    for (int i = 0; i < count; ++i) {
        ACE_Message_Block* mb = make_block(size, static_cast<ACE_Message_Block::ACE_Message_Type>(0));
        if (mb == nullptr) return -1;
        std::lock_guard<std::mutex> g(mutex_);
        mb->cont(free_mb_list_);
        free_mb_list_ = mb;
    }
    return 0;
}

ACE_Message_Block* CGE_Mb_Buffer::alloc_mb() {
    {
        std::lock_guard<std::mutex> g(mutex_);
        if (free_mb_list_ != nullptr) {
            ACE_Message_Block* mb = free_mb_list_;
            free_mb_list_ = mb->cont();
            mb->cont(nullptr);
            --free_mb_count_;
            return mb;
        }
    }
    return make_block(mb_size_, ACE_Message_Block::MB_DATA);
}

ACE_Message_Block* CGE_Mb_Buffer::alloc_mb(size_t size) {
    if (size <= mb_size_) return alloc_mb();
    return make_block(size, ACE_Message_Block::MB_DATA);
}

int CGE_Mb_Buffer::free_mb(ACE_Message_Block* mb) {
    if (mb == nullptr) return 0;
    if (mb->size() > mb_size_) {
        mb->release();
        return 0;
    }
    mb->reset();
    std::lock_guard<std::mutex> g(mutex_);
    if (free_mb_count_ < max_free_mb_ || mb->msg_type() == 0) {
        mb->cont(free_mb_list_);
        free_mb_list_ = mb;
        ++free_mb_count_;
    } else {
        mb->release();
    }
    return 0;
}

int CGE_Mb_Buffer::reset(int count) {
    std::lock_guard<std::mutex> g(mutex_);
    if (count >= free_mb_count_ || free_mb_list_ == nullptr) return 0;
    ACE_Message_Block* keep = nullptr;
    int kept = 0;
    ACE_Message_Block* mb = free_mb_list_;
    while (mb != nullptr) {
        ACE_Message_Block* next = mb->cont();
        mb->cont(nullptr);
        if (mb->msg_type() == 0) {
            mb->cont(keep);
            keep = mb;
            ++kept;
        } else {
            mb->release();
        }
        mb = next;
    }
    free_mb_list_ = keep;
    free_mb_count_ = kept;
    return 0;
}

int CGE_Mb_Buffer::free_count() {
    std::lock_guard<std::mutex> g(mutex_);
    return free_mb_count_;
}
