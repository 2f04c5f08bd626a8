#include "BPObjPool.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>

#include <ace/Guard_T.h>

#include "KepErrorCode.h"
#include "KepLogLine.h"

namespace BP {

CObjPool* CObjPool::m_pInstance = nullptr;
ACE_Recursive_Thread_Mutex CObjPool::m_mutex;

CObjPool* CObjPool::GetInstance() {
    ACE_Guard<ACE_Recursive_Thread_Mutex> guard(m_mutex);
    if (m_pInstance == nullptr) {
        m_pInstance = new (std::nothrow) CObjPool();
    }
    return m_pInstance;
}

void CObjPool::ReleaseInstance() {
    ACE_Guard<ACE_Recursive_Thread_Mutex> guard(m_mutex);
    delete m_pInstance;
    m_pInstance = nullptr;
}

CObjPool::~CObjPool() {
    ACE_Guard<ACE_Recursive_Thread_Mutex> guard(m_mutex);
    for (auto& kind : m_objects) {
        for (IObject* obj : kind.second) {
            delete obj;
        }
        kind.second.clear();
    }
    m_objects.clear();
}

int CObjPool::AddObjectTemplate(IObject* tpl) {
    if (tpl == nullptr) {
        return 2;
    }
    ACE_Guard<ACE_Recursive_Thread_Mutex> guard(m_mutex);
    std::list<IObject*>& objects = m_objects[tpl->GetObjectType()];
    if (objects.empty()) {
        objects.push_back(tpl);
    }
    return 0;
}

IObject* CObjPool::GetObject(int kind) {
    ACE_Guard<ACE_Recursive_Thread_Mutex> guard(m_mutex);
    auto it = m_objects.find(kind);
    if (it == m_objects.end() || it->second.empty()) {
        return nullptr;
    }
    std::list<IObject*>& objects = it->second;
    if (objects.size() > 1) {
        IObject* obj = objects.back();
        objects.pop_back();
        return obj;
    }
    return objects.front()->Clone();
}

void CObjPool::ReleaseObject(IObject* obj) {
    if (obj == nullptr) {
        return;
    }
    ACE_Guard<ACE_Recursive_Thread_Mutex> guard(m_mutex);
    auto it = m_objects.find(obj->GetObjectType());
    if (it == m_objects.end() || it->second.empty()) {
        return;
    }
    std::list<IObject*>& objects = it->second;
    // An object the pool holds already (the template, or one given back twice)
    // would be handed out and deleted twice.
    if (std::find(objects.begin(), objects.end(), obj) != objects.end()) {
        return;
    }
    obj->Reset();
    objects.push_back(obj);
}

namespace {

const size_t kHeaderSize = 4;

}  // namespace

CBuffPool::~CBuffPool() {
    ACE_Guard<ACE_Thread_Mutex> guard(m_mutex);
    for (auto& pool : m_pools) {
        for (char* buf : pool.second->freeList) {
            delete[] buf;
        }
        delete pool.second;
    }
    m_pools.clear();
}

int CBuffPool::CreatePool(int maxBufNum, int bufSize) {
    if (maxBufNum <= 0 || bufSize <= 0) {
        KEP_LOGLINE_WARN("Invalid arguments", "max_buf_num=%d, buf_size=%d", maxBufNum, bufSize);
        return 1;
    }
    ACE_Guard<ACE_Thread_Mutex> guard(m_mutex);
    if (m_pools.find(bufSize) != m_pools.end()) {
        return 0;
    }
    PoolRecord* pool = new (std::nothrow) PoolRecord();
    if (pool == nullptr) {
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "ALLOCATE MEM", "Fail, max_buf_num=%d, buf_size=%d", maxBufNum, bufSize);
        return 1;
    }
    pool->bufSize = bufSize;
    pool->maxBufNum = maxBufNum;
    m_pools[bufSize] = pool;
    return 0;
}

void* CBuffPool::GetBuff(int bufSize) {
    if (bufSize <= 0) {
        KEP_LOGLINE_WARN("Invalid arguments.", "buf_size=%d", bufSize);
        return nullptr;
    }
    ACE_Guard<ACE_Thread_Mutex> guard(m_mutex);
    auto it = m_pools.find(bufSize);
    if (it == m_pools.end()) {
        KEP_LOGLINE_WARN("NO buffer pool.", "buf_size=%d", bufSize);
        return nullptr;
    }
    PoolRecord* pool = it->second;
    if (!pool->freeList.empty()) {
        char* buf = pool->freeList.front();
        pool->freeList.pop_front();
        return buf + kHeaderSize;
    }
    if (pool->createdNum >= pool->maxBufNum) {
        KEP_LOGLINE_WARN("Mem used out", "buf_size=%d", bufSize);
        return nullptr;
    }
    char* buf = new (std::nothrow) char[kHeaderSize + static_cast<size_t>(bufSize)];
    if (buf == nullptr) {
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "Mem used out", "buf_size=%d", bufSize);
        return nullptr;
    }
    const int32_t size = bufSize;
    std::memcpy(buf, &size, kHeaderSize);
    ++pool->createdNum;
    return buf + kHeaderSize;
}

void CBuffPool::ReleaseBuff(void* buf) {
    if (buf == nullptr) {
        return;
    }
    char* whole = static_cast<char*>(buf) - kHeaderSize;
    int32_t size = 0;
    std::memcpy(&size, whole, kHeaderSize);
    ACE_Guard<ACE_Thread_Mutex> guard(m_mutex);
    auto it = m_pools.find(size);
    if (it == m_pools.end()) {
        KEP_LOGLINE_WARN("NO buffer pool", "buf_size=%d", size);
        return;
    }
    it->second->freeList.push_back(whole);
}

}  // namespace BP
