// MemHandler: a growing byte sequence kept in a chain of 2048-byte pages
// taken from the media pool (g_mediaPool), so large metadata is assembled,
// nested and read out without one big heap buffer. Bytes are addressed by
// position (offset from the start) or by a position pair (page, pointer into
// the page).
//
// Ownership: the handler's pages go back to the pool only through FreeMem;
// copies of a handler describe the same chain and exactly one owner frees
// it. A handler is used by one thread at a time; the pool is thread-safe.
//
// Results: 0 success, 1 failure (refused argument or failed step, logged).
#pragma once

#include <cstdint>
#include <utility>

#include <ace/Message_Block.h>

#include "MediaMemPool.h"

typedef std::pair<ACE_Message_Block*, char*> PosPtrPair;

extern MediaMemPool g_mediaPool;

class MemHandler {
public:
    static const unsigned int PAGE_SIZE = 2048;
    static const unsigned int MAX_LEN = 0x40000000;  // largest single allocation, append or copy

    MemHandler();
    // Clears the fields; does not free pages.
    ~MemHandler();
    // Empty handler (for one placed in raw memory).
    void Init();

    unsigned int GetLength() const { return m_allocLen; }
    const ACE_Message_Block* GetHead() const { return m_headPage; }

    // Extends the sequence by allocLen unwritten bytes from position retPos
    // (the old length); on a dry pool the handler is left as it was.
    unsigned int AllocMem(unsigned int allocLen, unsigned int& retPos);
    // Gives every page back and leaves the handler empty.
    void FreeMem();
    // Appends copylen bytes of src; pos receives where they begin.
    unsigned int AddCharBuf(const char* src, unsigned int copylen, unsigned int& pos);
    // Appends len bytes of srcMem from srcPos; pos receives where they begin.
    unsigned int AddPtrBuf(const MemHandler& srcMem, unsigned int srcPos, unsigned int len, unsigned int& pos);
    // Copies copylen bytes from position pos into dst. A range beyond the
    // sequence's length is refused.
    unsigned int MemcpyToChar(char* dst, unsigned int copylen, unsigned int pos) const;

    // The pool pages come from; g_mediaPool unless a test puts its own in place.
    static void SetPagePool(MediaMemPool* pool);
    static MediaMemPool& PagePool();

private:
    unsigned int Pos2Ptr(unsigned int pos, PosPtrPair& retPair) const;
    unsigned int Ptr2Pos(const PosPtrPair& ptrPair) const;
    bool CheckPtrPair(const PosPtrPair& pair) const;
    bool CheckLength(unsigned int pos, unsigned int length) const;
    unsigned int MemcpyFromChar(PosPtrPair& dstPair, const char* src, unsigned int copylen);
    unsigned int MemcpyFromPtr(PosPtrPair& dstPtr, const PosPtrPair& srcPtr, unsigned int len, unsigned int srcEnd);
    unsigned int Forward(PosPtrPair& posPtr, unsigned int length) const;

    ACE_Message_Block* m_headPage;
    ACE_Message_Block* m_presentPage;
    unsigned int m_allocLen;
};

// A pool-held handler: the handler lies at the base of a pool block (the
// holder), so it can travel as a message block. 0, or 1 when the pool is dry
// (*mb null).
unsigned int CreateMemHandler(ACE_Message_Block** mb);
// The same with a sequence of length bytes from position 0 (pos unused).
unsigned int CreateMemHandlerAndAlloc(ACE_Message_Block** mb, unsigned int length, unsigned int pos);
// Frees the handler's pages and the holder and nulls *mb; 1 for a null block.
unsigned int ReleaseMemHandler(ACE_Message_Block** mb);
// The handler inside a holder.
inline MemHandler* MemHandlerOf(ACE_Message_Block* mb) { return reinterpret_cast<MemHandler*>(mb->base()); }
