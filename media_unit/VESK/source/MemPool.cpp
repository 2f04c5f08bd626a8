#include "MemPool.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

struct mem_pool_global_infos {
    int initialized;
    mem_pool_header* mem_pool_heads[MEM_POOL_MAX];
    pthread_mutex_t mem_pool_mutex;
};

mem_pool_global_infos __g_mem_pools;

const size_t kHeader = sizeof(mem_pool_header);
const size_t kNode = sizeof(avl_tree_node_t);
const size_t kMiB = 1048576;

// AVL balance factors: right height minus left height, kept in avl_balance.
// Each step reports whether the subtree's height changed.
avl_tree_node_t*& L(avl_tree_node_t* n) { return n->avl_link[0]; }
avl_tree_node_t*& R(avl_tree_node_t* n) { return n->avl_link[1]; }

// root->avl_balance == 2: rotate; true when the subtree got shorter.
bool FixRightHeavy(avl_tree_node_t*& root) {
    avl_tree_node_t* r = R(root);
    if (r->avl_balance >= 0) {
        R(root) = L(r);
        L(r) = root;
        const bool shrank = r->avl_balance == 1;
        root->avl_balance = shrank ? 0 : 1;
        r->avl_balance = shrank ? 0 : -1;
        root = r;
        return shrank;
    }
    avl_tree_node_t* rl = L(r);
    L(r) = R(rl);
    R(root) = L(rl);
    R(rl) = r;
    L(rl) = root;
    root->avl_balance = rl->avl_balance == 1 ? -1 : 0;
    r->avl_balance = rl->avl_balance == -1 ? 1 : 0;
    rl->avl_balance = 0;
    root = rl;
    return true;
}

bool FixLeftHeavy(avl_tree_node_t*& root) {
    avl_tree_node_t* l = L(root);
    if (l->avl_balance <= 0) {
        L(root) = R(l);
        R(l) = root;
        const bool shrank = l->avl_balance == -1;
        root->avl_balance = shrank ? 0 : -1;
        l->avl_balance = shrank ? 0 : 1;
        root = l;
        return shrank;
    }
    avl_tree_node_t* lr = R(l);
    R(l) = L(lr);
    L(root) = R(lr);
    L(lr) = l;
    R(lr) = root;
    root->avl_balance = lr->avl_balance == -1 ? 1 : 0;
    l->avl_balance = lr->avl_balance == 1 ? -1 : 0;
    lr->avl_balance = 0;
    root = lr;
    return true;
}

// Insert: true when the subtree grew.
bool Insert(avl_tree_node_t*& root, avl_tree_node_t* node) {
    if (root == nullptr) {
        root = node;
        return true;
    }
    if (node->key > root->key) {  // equal keys go left
        if (!Insert(R(root), node)) return false;
        if (++root->avl_balance == 2) {
            FixRightHeavy(root);
            return false;
        }
        return root->avl_balance == 1;
    }
    if (!Insert(L(root), node)) return false;
    if (--root->avl_balance == -2) {
        FixLeftHeavy(root);
        return false;
    }
    return root->avl_balance == -1;
}

bool LeftShrank(avl_tree_node_t*& root) {
    if (++root->avl_balance == 2) return FixRightHeavy(root);
    return root->avl_balance == 0;
}

bool RightShrank(avl_tree_node_t*& root) {
    if (--root->avl_balance == -2) return FixLeftHeavy(root);
    return root->avl_balance == 0;
}

bool RemoveMin(avl_tree_node_t*& root, avl_tree_node_t*& min) {
    if (L(root) == nullptr) {
        min = root;
        root = R(root);
        return true;
    }
    return RemoveMin(L(root), min) ? LeftShrank(root) : false;
}

// Removes `target` (by address; equal keys may sit on either side). found
// tells whether it was in this subtree; the result whether the subtree shrank.
bool Remove(avl_tree_node_t*& root, avl_tree_node_t* target, bool& found) {
    if (root == nullptr) return false;
    if (root == target) {
        found = true;
        if (R(root) == nullptr) {
            root = L(root);
            return true;
        }
        if (L(root) == nullptr) {
            root = R(root);
            return true;
        }
        avl_tree_node_t* succ = nullptr;
        const bool shrank = RemoveMin(R(root), succ);
        L(succ) = L(root);
        R(succ) = R(root);
        succ->avl_balance = root->avl_balance;
        root = succ;
        return shrank ? RightShrank(root) : false;
    }
    if (target->key <= root->key) {
        const bool shrank = Remove(L(root), target, found);
        if (found) return shrank ? LeftShrank(root) : false;
    }
    if (target->key >= root->key) {
        const bool shrank = Remove(R(root), target, found);
        if (found) return shrank ? RightShrank(root) : false;
    }
    return false;
}

mem_pool_header* Pool(int sid) {
    if (sid < 0 || sid >= MEM_POOL_MAX) {
        std::printf("!!!!!!!!!!!!!!!!!!!!!invalid sid[%d]!!!!!!!!!!!!!!!!!!!!!\n", sid);
        return nullptr;
    }
    mem_pool_header* p = __g_mem_pools.mem_pool_heads[sid];
    if (p == nullptr) {
        std::printf("!!!!!!!!!!!!!!!!!!memory pool[%d] has not been initialized!!!!!!!!!!!!!!!!!\n", sid);
    }
    return p;
}

void ToFree(mem_pool_header* p, avl_tree_node_t* n) {
    n->key = reinterpret_cast<unsigned long>(n);
    n->magic = MEM_NODE_FREE_MAGIC;
    mem_avl_tree_insert(&p->mem_tree_free, n);
}

void ToAvail(mem_pool_header* p, avl_tree_node_t* n) {
    n->key = n->size;
    n->magic = MEM_NODE_FREE_MAGIC;
    mem_avl_tree_insert(&p->mem_tree_avail, n);
}

void Recycle(mem_pool_header* p) {
    avl_tree_node_t* n = nullptr;
    while (mem_avl_tree_delete(&p->mem_tree_avail, 0, &n) == MEM_POOL_BIG_NODE) {
        avl_tree_node_t* found = n;
        if (mem_avl_tree_delete(&p->mem_tree_avail, found->key, &n) != MEM_POOL_SUCCEED) {
            std::printf("mem_avl_tree_delete failed, key = %lu[0x%lx], ret = %d\n", found->key, found->key, -1);
            break;
        }
        ToFree(p, n);
    }
    avl_tree_node_t* current = nullptr;
    if (mem_avl_tree_delete(&p->mem_tree_free, 0, &n) != MEM_POOL_BIG_NODE) return;
    if (mem_avl_tree_delete(&p->mem_tree_free, n->key, &current) != MEM_POOL_SUCCEED) return;
    while (mem_avl_tree_delete(&p->mem_tree_free, 0, &n) == MEM_POOL_BIG_NODE) {
        avl_tree_node_t* next = nullptr;
        if (mem_avl_tree_delete(&p->mem_tree_free, n->key, &next) != MEM_POOL_SUCCEED) {
            std::printf("mem_avl_tree_delete node[0x%lx] failed\n", n->key);
            break;
        }
        if (reinterpret_cast<char*>(current) + kNode + current->size == reinterpret_cast<char*>(next)) {
            current->size += next->size + kNode;
        } else {
            ToAvail(p, current);
            current = next;
        }
    }
    ToAvail(p, current);
}

void PrintTree(const avl_tree_node_t* n) {
    if (n == nullptr) return;
    PrintTree(n->avl_link[0]);
    std::printf("node = %p key = %lu[0x%lx] size = %lu magic = 0x%x\n", static_cast<const void*>(n), n->key, n->key,
                n->size, n->magic);
    PrintTree(n->avl_link[1]);
}

}  // namespace

extern "C" {

int mem_avl_tree_insert(avl_table_t* tree, avl_tree_node_t* node) {
    if (tree == nullptr || node == nullptr) return MEM_POOL_FAIL;
    node->avl_link[0] = node->avl_link[1] = nullptr;
    node->avl_balance = 0;
    ++tree->avl_count;
    ++tree->avl_generation;
    Insert(tree->avl_root, node);
    return MEM_POOL_SUCCEED;
}

int mem_avl_tree_delete(avl_table_t* tree, unsigned long key, avl_tree_node_t** node) {
    if (tree == nullptr || tree->avl_root == nullptr || node == nullptr) return MEM_POOL_FAIL;
    *node = nullptr;
    avl_tree_node_t* exact = nullptr;
    avl_tree_node_t* larger = nullptr;
    for (avl_tree_node_t* n = tree->avl_root; n != nullptr;) {
        if (key == n->key) {
            exact = n;
            break;
        }
        if (key < n->key) {
            larger = n;
            n = n->avl_link[0];
        } else {
            n = n->avl_link[1];
        }
    }
    if (exact == nullptr) {
        if (larger == nullptr) return MEM_POOL_NO_AVAIL;
        *node = larger;
        return MEM_POOL_BIG_NODE;
    }
    bool found = false;
    Remove(tree->avl_root, exact, found);
    exact->avl_link[0] = exact->avl_link[1] = nullptr;
    --tree->avl_count;
    ++tree->avl_generation;
    *node = exact;
    return MEM_POOL_SUCCEED;
}

int mem_pool_init() {
    if (__g_mem_pools.initialized == 1) {
        std::printf("!!!!!!!mem pool has already be initialized\n");
        return 0;
    }
    std::memset(__g_mem_pools.mem_pool_heads, 0, sizeof(__g_mem_pools.mem_pool_heads));
    pthread_mutex_init(&__g_mem_pools.mem_pool_mutex, nullptr);
    __g_mem_pools.initialized = 1;
    return 0;
}

int mem_pool_create(size_t size, size_t splitSize) {
    if (__g_mem_pools.initialized != 1) {
        std::printf("mem_pool_init has not been called, should call mem_pool_init first\n");
        return -1;
    }
    if (size < kMiB) {
        std::printf("memory pool size[%lu] is too small, expand to [%d]\n", static_cast<unsigned long>(size),
                    static_cast<int>(kMiB));
        size = kMiB;
    }
    if (splitSize < 1024) splitSize = 1024;
    if (size % kMiB != 0) size = (size / kMiB + 1) * kMiB;
    pthread_mutex_lock(&__g_mem_pools.mem_pool_mutex);
    int sid = -1;
    for (int i = 0; i < MEM_POOL_MAX; ++i) {
        if (__g_mem_pools.mem_pool_heads[i] == nullptr) {
            sid = i;
            break;
        }
    }
    if (sid == -1) {
        pthread_mutex_unlock(&__g_mem_pools.mem_pool_mutex);
        std::printf("mem pool exceed max number[128]\n");
        return -1;
    }
    char* block = static_cast<char*>(std::malloc(size));
    if (block == nullptr) {
        pthread_mutex_unlock(&__g_mem_pools.mem_pool_mutex);
        std::printf("malloc fail for sid[%d]\n", sid);
        return -1;
    }
    mem_pool_header* p = reinterpret_cast<mem_pool_header*>(block);
    __g_mem_pools.mem_pool_heads[sid] = p;
    pthread_mutex_unlock(&__g_mem_pools.mem_pool_mutex);
    std::memset(p, 0, kHeader);
    p->mem_pool_start_addr = block + kHeader;
    p->mem_pool_last_addr = block + size;
    p->split_size = splitSize;
    pthread_mutex_init(&p->mem_mutex, nullptr);
    avl_tree_node_t* first = reinterpret_cast<avl_tree_node_t*>(block + kHeader);
    first->size = size - kHeader - kNode;
    ToAvail(p, first);
    return sid;
}

void* __mem_pool_alloc(int sid, size_t size) {
    mem_pool_header* p = Pool(sid);
    if (p == nullptr) return nullptr;
    size = (size + 15) / 16 * 16;
    if (size == 0) size = 16;
    pthread_mutex_lock(&p->mem_mutex);
    avl_tree_node_t* chunk = nullptr;
    bool recycled = false;
    for (;;) {
        avl_tree_node_t* n = nullptr;
        const int rc = mem_avl_tree_delete(&p->mem_tree_avail, size, &n);
        if (rc == MEM_POOL_SUCCEED) {
            chunk = n;
            break;
        }
        if (rc == MEM_POOL_BIG_NODE) {
            avl_tree_node_t* taken = nullptr;
            if (mem_avl_tree_delete(&p->mem_tree_avail, n->key, &taken) == MEM_POOL_SUCCEED) {
                if (taken->key >= size && taken->key - size > p->split_size + kNode) {
                    avl_tree_node_t* rest =
                        reinterpret_cast<avl_tree_node_t*>(reinterpret_cast<char*>(taken) + kNode + size);
                    rest->size = taken->key - size - kNode;
                    ToAvail(p, rest);
                    taken->key = size;
                    taken->size = size;
                }
                chunk = taken;
            }
            break;
        }
        if (recycled) break;
        Recycle(p);
        recycled = true;
    }
    pthread_mutex_unlock(&p->mem_mutex);
    if (chunk == nullptr) {
        std::printf("!!!!!!!!!!!!!!!!!!no available memory!!!!!!!!!!!!!\n");
        return nullptr;
    }
    chunk->magic = MEM_NODE_USED_MAGIC;
    chunk->avl_balance = 0;
    return reinterpret_cast<char*>(chunk) + kNode;
}

void __mem_pool_free(int sid, void* ptr) {
    mem_pool_header* p = Pool(sid);
    if (p == nullptr || ptr == nullptr) return;
    avl_tree_node_t* n = reinterpret_cast<avl_tree_node_t*>(static_cast<char*>(ptr) - kNode);
    pthread_mutex_lock(&p->mem_mutex);
    if (n->magic == MEM_NODE_USED_MAGIC) {
        n->avl_balance = 0;
        ToFree(p, n);
    } else {
        std::printf("memory node magic error, it may be caused by memory overflow\n");
        if (n->magic == MEM_NODE_FREE_MAGIC) std::printf("memory node has been already freed\n");
    }
    pthread_mutex_unlock(&p->mem_mutex);
}

size_t mem_pool_get_mem_size(void* ptr) {
    if (ptr == nullptr) return 0;
    return reinterpret_cast<avl_tree_node_t*>(static_cast<char*>(ptr) - kNode)->size;
}

void mem_pool_destory_by_id(int sid) {
    if (sid < 0 || sid >= MEM_POOL_MAX || __g_mem_pools.mem_pool_heads[sid] == nullptr) return;
    pthread_mutex_destroy(&__g_mem_pools.mem_pool_heads[sid]->mem_mutex);
    std::free(__g_mem_pools.mem_pool_heads[sid]);
    __g_mem_pools.mem_pool_heads[sid] = nullptr;
}

void mem_pool_destroy() {
    std::printf("==========mem pool destroy==========\n");
    for (int i = 0; i < MEM_POOL_MAX; ++i) mem_pool_destory_by_id(i);
    if (__g_mem_pools.initialized == 1) pthread_mutex_destroy(&__g_mem_pools.mem_pool_mutex);
    __g_mem_pools.initialized = 0;
}

void mem_pool_print(int sid) {
    mem_pool_header* p = Pool(sid);
    if (p == nullptr) return;
    PrintTree(p->mem_tree_avail.avl_root);
    PrintTree(p->mem_tree_free.avl_root);
    for (char* at = p->mem_pool_start_addr; at + kNode <= p->mem_pool_last_addr;) {
        const avl_tree_node_t* n = reinterpret_cast<const avl_tree_node_t*>(at);
        std::printf("node = %p key = %lu[0x%lx] size = %lu magic = 0x%x\n", static_cast<const void*>(n), n->key, n->key,
                    n->size, n->magic);
        if (n->size == 0) break;
        at += kNode + n->size;
    }
}
}
