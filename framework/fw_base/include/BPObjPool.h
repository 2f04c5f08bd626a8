// Pools offered to services: reusable objects by kind, fixed-size buffers.
#pragma once

#include <list>
#include <map>

#include <ace/Recursive_Thread_Mutex.h>
#include <ace/Thread_Mutex.h>

// Base of poolable objects.
class IObject {
public:
    explicit IObject(int objectType = 0) : m_iObjectType(objectType) {}
    virtual ~IObject() {}

    // A new object of the same kind (owned by the caller).
    virtual IObject* Clone() = 0;
    // Clears the object's state before it is reused.
    virtual void Reset() = 0;

    int GetObjectType() const { return m_iObjectType; }

protected:
    int m_iObjectType;
};

namespace BP {

// Objects by kind: the first entry of a kind's list is its template, the
// entries after it are objects given back for reuse. The pool owns them all.
class CObjPool {
public:
    static CObjPool* GetInstance();
    // Deletes the pool and every object it holds (a later GetInstance makes a new one).
    static void ReleaseInstance();

    // Makes tpl the template of its kind when the kind has none (the pool then
    // owns it); otherwise tpl stays with the caller. 0; 2 for null.
    int AddObjectTemplate(IObject* tpl);
    // The object given back last, or a clone of the template; null for a kind
    // without template. The caller owns it until ReleaseObject.
    IObject* GetObject(int kind);
    // Resets the object and keeps it for reuse. An object of a kind without
    // template (and the template itself) stays with the caller; null is ignored.
    void ReleaseObject(IObject* obj);

    virtual ~CObjPool();

private:
    CObjPool() {}
    CObjPool(const CObjPool&) = delete;
    CObjPool& operator=(const CObjPool&) = delete;

    std::map<int, std::list<IObject*> > m_objects;

    static CObjPool* m_pInstance;
    static ACE_Recursive_Thread_Mutex m_mutex;
};

// Buffers of fixed sizes. Each buffer is preceded by a 4-byte header that
// holds its size; callers see the address after the header.
class CBuffPool {
public:
    CBuffPool() {}
    virtual ~CBuffPool();

    // Pool of bufSize-byte buffers that may create up to maxBufNum of them.
    // 0 (also when the pool exists); 1 for an argument not above 0 or no memory.
    int CreatePool(int maxBufNum, int bufSize);
    // A buffer of that size, or null (no pool, pool used up, no memory).
    void* GetBuff(int bufSize);
    // Gives a buffer back to the pool of its size; null is ignored.
    void ReleaseBuff(void* buf);

private:
    CBuffPool(const CBuffPool&) = delete;
    CBuffPool& operator=(const CBuffPool&) = delete;

    struct PoolRecord {
        std::list<char*> freeList;  // whole buffers, header included
        int bufSize = 0;
        int maxBufNum = 0;
        int createdNum = 0;
    };

    std::map<int, PoolRecord*> m_pools;
    ACE_Thread_Mutex m_mutex;
};

}  // namespace BP
