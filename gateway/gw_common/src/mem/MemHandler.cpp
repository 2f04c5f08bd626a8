#include "MemHandler.h"

#include <climits>
#include <cstring>
#include <new>
#include <vector>

#include "KepLogLine.h"

MediaMemPool g_mediaPool;

namespace {
const unsigned int PAGE_SHIFT = 11;
const unsigned int PAGE_MASK = MemHandler::PAGE_SIZE - 1;
MediaMemPool* s_pagePool = &g_mediaPool;

bool LengthValid(unsigned int length) { return length != 0 && length <= MemHandler::MAX_LEN; }
}  // namespace

void MemHandler::SetPagePool(MediaMemPool* pool) { s_pagePool = pool != nullptr ? pool : &g_mediaPool; }

MediaMemPool& MemHandler::PagePool() { return *s_pagePool; }

MemHandler::MemHandler() : m_headPage(nullptr), m_presentPage(nullptr), m_allocLen(0) {}

MemHandler::~MemHandler() {
    m_headPage = nullptr;
    m_presentPage = nullptr;
    m_allocLen = 0;
}

void MemHandler::Init() {
    m_headPage = nullptr;
    m_presentPage = nullptr;
    m_allocLen = 0;
}

unsigned int MemHandler::AllocMem(unsigned int allocLen, unsigned int& retPos) {
    retPos = 0;
    if (!LengthValid(allocLen) || allocLen > UINT_MAX - PAGE_SIZE - m_allocLen) {
        KEP_LOGLINE_ERROR(1, "MemHandler::AllocMem", "allocLen = %u", allocLen);
        return 1;
    }
    retPos = m_allocLen;
    const unsigned int room = (m_allocLen == 0) ? 0 : PAGE_SIZE - (m_allocLen & PAGE_MASK);
    const unsigned int pages = (allocLen < room) ? 0 : ((allocLen - room) >> PAGE_SHIFT) + 1;
    std::vector<ACE_Message_Block*> taken;
    taken.reserve(pages);
    for (unsigned int i = 0; i < pages; ++i) {
        ACE_Message_Block* page = PagePool().Alloc(__FILE__, __LINE__);
        if (page == nullptr) {
            for (ACE_Message_Block* back : taken) PagePool().free_1mb(back, __FILE__, __LINE__);
            return 1;
        }
        page->reset();
        page->cont(nullptr);
        taken.push_back(page);
    }
    for (ACE_Message_Block* page : taken) {
        if (m_headPage == nullptr) {
            m_headPage = page;
        } else {
            m_presentPage->cont(page);
        }
        m_presentPage = page;
    }
    m_allocLen += allocLen;
    return 0;
}

void MemHandler::FreeMem() {
    ACE_Message_Block* page = m_headPage;
    while (page != nullptr) {
        ACE_Message_Block* next = page->cont();
        PagePool().free_1mb(page, __FILE__, __LINE__);
        page = next;
    }
    m_headPage = nullptr;
    m_presentPage = nullptr;
    KEP_LOGLINE_INFO("MemHandler::FreeMem", "Free success.m_allocLen:%u.", m_allocLen);
    m_allocLen = 0;
}

bool MemHandler::CheckPtrPair(const PosPtrPair& pair) const {
    if (pair.first == nullptr || pair.second == nullptr) return false;
    const char* start = pair.first->rd_ptr();
    return pair.second >= start && pair.second <= start + PAGE_SIZE;
}

bool MemHandler::CheckLength(unsigned int pos, unsigned int length) const {
    return pos < MAX_LEN && pos <= m_allocLen && length <= m_allocLen - pos;
}

unsigned int MemHandler::Pos2Ptr(unsigned int pos, PosPtrPair& retPair) const {
    retPair = PosPtrPair(nullptr, nullptr);
    if (pos > m_allocLen) {
        KEP_LOGLINE_ERROR(1, "MemHandler::Pos2Ptr", "pos invalid. pos:%u,m_allocLen:%u", pos, m_allocLen);
        return 1;
    }
    if (pos == 0 && m_allocLen == 0) {
        KEP_LOGLINE_ERROR(1, "MemHandler::Pos2Ptr", "no mem. pos:%u,m_allocLen:%u", pos, m_allocLen);
        return 1;
    }
    ACE_Message_Block* page = m_headPage;
    for (unsigned int i = pos >> PAGE_SHIFT; i > 0 && page != nullptr; --i) page = page->cont();
    if (page == nullptr) {
        KEP_LOGLINE_ERROR(1, "MemHandler::Pos2Ptr", "page is NULL. pos:%u,m_allocLen:%u", pos, m_allocLen);
        return 1;
    }
    retPair = PosPtrPair(page, page->rd_ptr() + (pos & PAGE_MASK));
    return 0;
}

unsigned int MemHandler::Ptr2Pos(const PosPtrPair& ptrPair) const {
    if (!CheckPtrPair(ptrPair)) {
        KEP_LOGLINE_ERROR(1, "MemHandler::Ptr2Pos", "CheckPtrPair Fail.ptrPair.first:%p,ptrPair.second:%p",
                          static_cast<void*>(ptrPair.first), static_cast<void*>(ptrPair.second));
        return 0;
    }
    unsigned int pos = 0;
    for (ACE_Message_Block* page = m_headPage; page != nullptr; page = page->cont()) {
        if (page == ptrPair.first) return pos + static_cast<unsigned int>(ptrPair.second - page->rd_ptr());
        pos += PAGE_SIZE;
    }
    KEP_LOGLINE_ERROR(1, "MemHandler::Ptr2Pos", "CheckPtrPair Fail.Cannot find page.ptrPair.first:%p,ptrPair.second:%p",
                      static_cast<void*>(ptrPair.first), static_cast<void*>(ptrPair.second));
    return 0;
}

unsigned int MemHandler::MemcpyFromChar(PosPtrPair& dstPair, const char* src, unsigned int copylen) {
    if (!CheckPtrPair(dstPair)) {
        KEP_LOGLINE_ERROR(1, "MemHandler::MemcpyFromChar", "CheckPtrPair Fail.dstPair.first:%p,dstPair.second:%p",
                          static_cast<void*>(dstPair.first), static_cast<void*>(dstPair.second));
        return 1;
    }
    if (src == nullptr || !LengthValid(copylen)) {
        KEP_LOGLINE_ERROR(1, "MemHandler::MemcpyFromChar", "invalid Para.src:%p,copylen:%u",
                          static_cast<const void*>(src), copylen);
        return 1;
    }
    ACE_Message_Block* page = dstPair.first;
    page->wr_ptr(dstPair.second);
    const size_t room = page->space();
    if (copylen <= room) {
        page->copy(src, copylen);
        return 0;
    }
    page->copy(src, room);
    size_t done = room;
    page = page->cont();
    while (done < copylen && page != nullptr) {
        page->reset();
        const size_t n = (copylen - done < PAGE_SIZE) ? copylen - done : PAGE_SIZE;
        page->copy(src + done, n);
        done += n;
        page = page->cont();
    }
    if (done < copylen) {
        KEP_LOGLINE_ERROR(1, "MemHandler::MemcpyFromChar", "pages ran out.copylen:%u,done:%zu", copylen, done);
        return 1;
    }
    return 0;
}

unsigned int MemHandler::AddCharBuf(const char* src, unsigned int copylen, unsigned int& pos) {
    if (src == nullptr || !LengthValid(copylen)) {
        KEP_LOGLINE_ERROR(1, "MemHandler::AddCharBuf", "invalid Para.src:%p,copylen:%u", static_cast<const void*>(src),
                          copylen);
        return 1;
    }
    if (AllocMem(copylen, pos) != 0) {
        KEP_LOGLINE_ERROR(1, "MemHandler::AddCharBuf", "AllocMem failed.copylen:%u,pos:%u", copylen, pos);
        return 1;
    }
    PosPtrPair pair;
    if (Pos2Ptr(pos, pair) != 0) {
        KEP_LOGLINE_ERROR(1, "MemHandler::AddCharBuf", "Pos2Ptr Fail.pos:%u", pos);
        return 1;
    }
    if (!CheckLength(pos, copylen)) {
        KEP_LOGLINE_ERROR(1, "MemHandler::AddCharBuf", "CheckLength failed.copylen:%u,pos:%u", copylen, pos);
        return 1;
    }
    if (MemcpyFromChar(pair, src, copylen) != 0) {
        KEP_LOGLINE_ERROR(1, "MemHandler::AddCharBuf", "MemcpyFromChar failed.page:%p,ptr:%p,src:%p,copylen:%u",
                          static_cast<void*>(pair.first), static_cast<void*>(pair.second),
                          static_cast<const void*>(src), copylen);
        return 1;
    }
    return 0;
}

unsigned int MemHandler::MemcpyFromPtr(PosPtrPair& dstPtr, const PosPtrPair& srcPtr, unsigned int len,
                                       unsigned int /*srcEnd*/) {
    if (!CheckPtrPair(dstPtr)) {
        KEP_LOGLINE_ERROR(1, "MemHandler::MemcpyFromPtr", "CheckPtrPair Fail.dstPtr.first:%p,dstPtr.second:%p",
                          static_cast<void*>(dstPtr.first), static_cast<void*>(dstPtr.second));
        return 1;
    }
    if (!CheckPtrPair(srcPtr)) {
        KEP_LOGLINE_ERROR(1, "MemHandler::MemcpyFromPtr", "CheckPtrPair Fail.srcPtr.first:%p,srcPtr.second:%p",
                          static_cast<void*>(srcPtr.first), static_cast<void*>(srcPtr.second));
        return 1;
    }
    unsigned int dstPos = Ptr2Pos(dstPtr);
    unsigned int remaining = len;
    bool firstPage = true;
    for (ACE_Message_Block* page = srcPtr.first; page != nullptr && remaining > 0; page = page->cont()) {
        const char* start = firstPage ? srcPtr.second : page->rd_ptr();
        firstPage = false;
        const long avail = page->wr_ptr() - start;
        if (avail <= 0) continue;
        const unsigned int n =
            (remaining < static_cast<unsigned long>(avail)) ? remaining : static_cast<unsigned int>(avail);
        if (MemcpyFromChar(dstPtr, start, n) != 0) {
            KEP_LOGLINE_ERROR(1, "MemHandler::MemcpyFromPtr",
                              "MemcpyFromChar Fail.page:%p,start:%p,copylen:%u,totalLen:%u", static_cast<void*>(page),
                              static_cast<const void*>(start), n, len);
            return 1;
        }
        remaining -= n;
        dstPos += n;
        if (Pos2Ptr(dstPos, dstPtr) != 0) {
            KEP_LOGLINE_ERROR(1, "MemHandler::MemcpyFromPtr",
                              "Pos2Ptr Fail.page:%p,pagePos:%p,dstPtr.first:%p,dstPtr.second:%p,pagePos:%p,copylen:%u,"
                              "totalLen:%u",
                              static_cast<void*>(page), static_cast<const void*>(start),
                              static_cast<void*>(dstPtr.first), static_cast<void*>(dstPtr.second),
                              static_cast<const void*>(start), n, len);
            return 1;
        }
    }
    return 0;
}

unsigned int MemHandler::AddPtrBuf(const MemHandler& srcMem, unsigned int srcPos, unsigned int len, unsigned int& pos) {
    pos = 0;
    if (!LengthValid(len) || !srcMem.CheckLength(srcPos, len)) {
        KEP_LOGLINE_ERROR(1, "MemHandler::AddPtrBuf", "source range invalid.srcPos:%u,len:%u,srcLen:%u", srcPos, len,
                          srcMem.GetLength());
        return 1;
    }
    PosPtrPair srcPair;
    if (srcMem.Pos2Ptr(srcPos, srcPair) != 0) {
        KEP_LOGLINE_ERROR(1, "MemHandler::AddPtrBuf", "srcMem Pos2Ptr Fail.srcPos:%u", srcPos);
        return 1;
    }
    if (!CheckPtrPair(srcPair)) {
        KEP_LOGLINE_ERROR(1, "MemHandler::AddPtrBuf", "CheckPtrPair Fail.srcPtr.first:%p,srcPtr.second:%p",
                          static_cast<void*>(srcPair.first), static_cast<void*>(srcPair.second));
        return 1;
    }
    if (AllocMem(len, pos) != 0) {
        KEP_LOGLINE_ERROR(1, "MemHandler::AddPtrBuf", "AllocMem invalid.len:%u,pos:%u", len, pos);
        return 1;
    }
    PosPtrPair dstPair;
    if (Pos2Ptr(pos, dstPair) != 0) {
        KEP_LOGLINE_ERROR(1, "MemHandler::AddPtrBuf", "Pos2Ptr Fail.Pos:%u", pos);
        return 1;
    }
    if (!CheckLength(pos, len)) {
        KEP_LOGLINE_ERROR(1, "MemHandler::AddPtrBuf", "CheckLength invalid.len:%u,pos:%u", len, pos);
        return 1;
    }
    if (MemcpyFromPtr(dstPair, srcPair, len, srcMem.GetLength()) != 0) {
        KEP_LOGLINE_ERROR(1, "MemHandler::AddPtrBuf", "MemcpyFromPtr failed.len:%u", len);
        return 1;
    }
    return 0;
}

unsigned int MemHandler::MemcpyToChar(char* dst, unsigned int copylen, unsigned int pos) const {
    if (dst == nullptr || !LengthValid(copylen) || !CheckLength(pos, copylen)) {
        KEP_LOGLINE_ERROR(1, "MemHandler::MemcpyToChar", "invalid Para.dst:%p,copylen:%u", static_cast<void*>(dst),
                          copylen);
        return 1;
    }
    PosPtrPair pair;
    if (Pos2Ptr(pos, pair) != 0) {
        KEP_LOGLINE_ERROR(1, "MemHandler::MemcpyToChar", "Pos2Ptr Fail.pos:%u", pos);
        return 1;
    }
    if (!CheckPtrPair(pair)) {
        KEP_LOGLINE_ERROR(1, "MemHandler::MemcpyToChar", "CheckPtrPair Fail.posPtr.first:%p,posPtr.second:%p",
                          static_cast<void*>(pair.first), static_cast<void*>(pair.second));
        return 1;
    }
    const unsigned int offset = static_cast<unsigned int>(pair.second - pair.first->rd_ptr());
    if (offset + copylen <= PAGE_SIZE) {
        memcpy(dst, pair.second, copylen);
        return 0;
    }
    unsigned int done = PAGE_SIZE - offset;
    memcpy(dst, pair.second, done);
    for (ACE_Message_Block* page = pair.first->cont(); page != nullptr && done < copylen; page = page->cont()) {
        const unsigned int n = (copylen - done < PAGE_SIZE) ? copylen - done : PAGE_SIZE;
        memcpy(dst + done, page->rd_ptr(), n);
        done += n;
    }
    return 0;
}

unsigned int MemHandler::Forward(PosPtrPair& posPtr, unsigned int length) const {
    if (!LengthValid(length)) {
        KEP_LOGLINE_ERROR(1, "MemHandler::Forward", "length is invalid.length:%u", length);
        return 1;
    }
    if (!CheckPtrPair(posPtr)) {
        KEP_LOGLINE_ERROR(1, "MemHandler::Forward", "CheckPtrPair Fail.posPtr.first:%p,posPtr.second:%p",
                          static_cast<void*>(posPtr.first), static_cast<void*>(posPtr.second));
        return 1;
    }
    const unsigned int pos = Ptr2Pos(posPtr);
    if (!CheckLength(pos, length)) {
        KEP_LOGLINE_ERROR(1, "MemHandler::Forward", "CheckLength Fail.pos:%u,length:%u", pos, length);
        return 1;
    }
    const unsigned int room = PAGE_SIZE - static_cast<unsigned int>(posPtr.second - posPtr.first->rd_ptr());
    if (length < room) {
        posPtr.second += length;
        return 0;
    }
    const unsigned int rest = length - room;
    ACE_Message_Block* page = posPtr.first;
    for (unsigned int i = (rest >> PAGE_SHIFT) + 1; i > 0 && page != nullptr; --i) page = page->cont();
    if (page == nullptr) return 1;
    posPtr = PosPtrPair(page, page->rd_ptr() + (rest & PAGE_MASK));
    return 0;
}

unsigned int CreateMemHandler(ACE_Message_Block** mb) {
    if (mb == nullptr) return 1;
    *mb = nullptr;
    ACE_Message_Block* holder = MemHandler::PagePool().Alloc(__FILE__, __LINE__);
    if (holder == nullptr) return 1;
    holder->reset();
    holder->cont(nullptr);
    *mb = holder;
    MemHandler* handler = new (holder->base()) MemHandler();
    handler->Init();
    return 0;
}

unsigned int CreateMemHandlerAndAlloc(ACE_Message_Block** mb, unsigned int length, unsigned int pos) {
    if (CreateMemHandler(mb) != 0) return 1;
    unsigned int start = 0;
    if (MemHandlerOf(*mb)->AllocMem(length, start) != 0) {
        KEP_LOGLINE_ERROR(1, "MemHandler::CreateMemHandlerAndAlloc", "AllocMem failed.length:%u,pos:%u", length, pos);
        MemHandler::PagePool().free_1mb(*mb, __FILE__, __LINE__);
        *mb = nullptr;
        return 1;
    }
    return 0;
}

unsigned int ReleaseMemHandler(ACE_Message_Block** mb) {
    if (mb == nullptr || *mb == nullptr) {
        KEP_LOGLINE_ERROR(1, "MemHandler::ReleaseMemHandler", "mb is NULL.");
        return 1;
    }
    MemHandler* handler = MemHandlerOf(*mb);
    handler->FreeMem();
    handler->~MemHandler();
    MemHandler::PagePool().free_1mb(*mb, __FILE__, __LINE__);
    *mb = nullptr;
    return 0;
}
