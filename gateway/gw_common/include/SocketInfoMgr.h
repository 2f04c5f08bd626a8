// CSocketInfoMgr: the process-wide pool of pre-made SOCKET_INFO records. The
// gateway service fills it at start (Init, "MAX_SOCKET_SIZE" records) and
// empties it at stop (UnInit); a channel device takes one record per stream
// when it opens the stream's sockets and gives it back when they are cleared.
// The pool never makes a record on demand.
//
// Ownership: records in the queue belong to the pool; a taken record belongs
// to its taker until pushed back. Push accepts any record, pooled or not.
//
// Threads: Pop and Push from any thread (m_MutexSocketInfo); Init and UnInit
// run at service start and stop, when no stream is active, without the lock.
#pragma once

#include <cstddef>
#include <deque>

#include <ace/Recursive_Thread_Mutex.h>

class SOCKET_INFO;

class CSocketInfoMgr {
public:
    static CSocketInfoMgr& Instance();
    virtual ~CSocketInfoMgr();

    // Adds "MAX_SOCKET_SIZE" (default "1000", atoi) new records; 0, or 1 when
    // one cannot be allocated (those made so far stay).
    int Init();
    // Destroys every record in the pool; records that are out stay untouched.
    void UnInit();
    // The oldest record; 0, or 1 when the pool is empty, holds a null entry
    // or cannot be locked. Never waits.
    int PopSocketQueue(SOCKET_INFO*& out_pSocketInfo);
    // Appends the record; 0, or 1 for a null record or a failed lock.
    int PushSocketQueue(SOCKET_INFO* inSocketInfo);
    // Records in the pool now.
    size_t Size();

private:
    CSocketInfoMgr();
    CSocketInfoMgr(const CSocketInfoMgr&) = delete;
    CSocketInfoMgr& operator=(const CSocketInfoMgr&) = delete;

    static CSocketInfoMgr m_instance;

    std::deque<SOCKET_INFO*> m_SocketQueue;  // guarded by m_MutexSocketInfo (see the thread note)
    ACE_Recursive_Thread_Mutex m_MutexSocketInfo;
};
