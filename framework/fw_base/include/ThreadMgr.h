// Registry of every framework thread, and the table from network-element type
// to the communication thread that serves it.
#pragma once

#include "Cmd.h"
#include "Thread.h"

#include <ace/Recursive_Thread_Mutex.h>

#include <map>
#include <string>

namespace BP {

class CThreadMgr {
public:
    typedef std::map<unsigned long, CThread*> ThreadMap;
    static constexpr unsigned MAX_THREAD_NUM = 5120;

    static CThreadMgr& instance();
    CThreadMgr* operator->() { return this; }
    virtual ~CThreadMgr();

    // Files the thread under its id (the manager owns it); 1 for null, a
    // present id or a full map.
    int AddThread(CThread* thread);
    // Erases the entry without closing or deleting the thread.
    int DelThread(unsigned long threadId);
    CThread* GetThread(unsigned long threadId);
    CThread* GetThreadByName(const std::string& name);
    // The map itself, unlocked.
    ThreadMap* GetThreadMap() { return &m_mapThread; }
    int GetPayLoad(unsigned long threadId, unsigned& payload);
    // The thread's Notify result; 1 for null or unknown id. On any result but
    // 0 the caller keeps the command.
    int Notify(unsigned long threadId, CCmd* cmd);
    // The same with no line for an unknown id, which gives NOTIFY_NO_THREAD.
    // The thread's Notify runs under the manager's lock, so a thread that
    // close() is deleting is never reached.
    enum { NOTIFY_NO_THREAD = 2 };
    int TryNotify(unsigned long threadId, CCmd* cmd);
    // Whether the id is filed (no line when it is not).
    bool HasThread(unsigned long threadId);
    int NotifyEx(unsigned long threadId, CCmd* cmd, long arg);
    void PrintCmdQueueStatInfo();
    void PrintSessionStatInfo();
    // Closes, deletes and erases every thread; each one leaves the element
    // table (CNetElemenThreadMgr) before it is deleted.
    void close();
    // The same for every thread but `kept`, which stays filed (so that
    // commands for it are still queued while the others go down).
    void CloseOthers(const CThread* kept);

private:
    CThreadMgr() = default;
    static CThreadMgr& MakeInstance();
    CThreadMgr(const CThreadMgr&) = delete;
    CThreadMgr& operator=(const CThreadMgr&) = delete;

    ThreadMap m_mapThread;
    ACE_Recursive_Thread_Mutex m_mutex;
};

}  // namespace BP

class CNetElemenThreadMgr {
public:
    typedef std::map<int, BP::CThread*> ElemThreadMap;

    static CNetElemenThreadMgr& instance();
    CNetElemenThreadMgr* operator->() { return this; }
    virtual ~CNetElemenThreadMgr() = default;

    // Binds the type to the thread (a bound type keeps its first thread); -1
    // for a null thread.
    int addToMap(int elementType, BP::CThread* thread);
    // The thread of the type; an unbound type gets the next thread round-robin.
    // -1 when no thread is known.
    int addNetElemType(int elementType, BP::CThread*& thread);
    // The pointer stays valid only while the thread manager keeps the thread;
    // senders use NotifyBound instead.
    BP::CThread* getFromMap(int elementType);
    // The id of the thread bound to the type: 0, or -1 when none is bound.
    // Safe against a thread being deleted: the thread manager unbinds a
    // thread (Forget) before deleting it.
    int getThreadIdFromMap(int elementType, unsigned long& threadId);
    // Queues the command on the thread bound to the type, under this table's
    // lock: the thread's Notify result, or -1 (command kept by the caller)
    // when no thread is bound.
    int NotifyBound(int elementType, BP::CCmd* cmd);
    // Unbinds every type bound to the thread (the round-robin cursor stays on
    // the entry before it).
    void Forget(const BP::CThread* thread);
    void Close();

    void SetMultiLinkConfig(bool multiLink) { m_bMultiLink = multiLink; }
    bool GetMultiLinkConfig() const { return m_bMultiLink; }

private:
    CNetElemenThreadMgr() : m_cursor(m_mapElemThread.end()) {}
    CNetElemenThreadMgr(const CNetElemenThreadMgr&) = delete;
    CNetElemenThreadMgr& operator=(const CNetElemenThreadMgr&) = delete;

    ElemThreadMap m_mapElemThread;
    ElemThreadMap::iterator m_cursor;
    ACE_Recursive_Thread_Mutex m_mutex;
    bool m_bMultiLink = false;
};
