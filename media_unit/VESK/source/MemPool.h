// Up to 128 memory pools, each one large block cut into chunks by best fit.
// Free space is kept in two AVL trees (available chunks by size, freed chunks
// by address); each chunk carries a guard word that catches double frees and
// overruns; neighbouring freed chunks are merged only when an allocation finds
// no fitting chunk. Diagnostics go to standard output.
// Thread notes: the table mutex guards pool creation; each pool's mutex guards
// its allocations and frees; destroy and print take no lock.
#pragma once

#include <pthread.h>

#include <cstddef>

enum mem_pool_ret_status { MEM_POOL_FAIL = -1, MEM_POOL_SUCCEED = 0, MEM_POOL_BIG_NODE = 1, MEM_POOL_NO_AVAIL = 2 };

struct avl_tree_node_t {
    avl_tree_node_t* avl_link[2];
    unsigned long key;
    unsigned long size;
    int avl_balance;
    unsigned int magic;
};

struct avl_table_t {
    avl_tree_node_t* avl_root;
    int avl_count;
    int avl_generation;
};

struct mem_pool_header {
    avl_table_t mem_tree_avail;
    avl_table_t mem_tree_free;
    char* mem_pool_start_addr;
    char* mem_pool_last_addr;
    size_t split_size;
    size_t free_size;
    pthread_mutex_t mem_mutex;
};

const unsigned int MEM_NODE_FREE_MAGIC = 0xBFB79751;
const unsigned int MEM_NODE_USED_MAGIC = 0xEFEA9757;
const int MEM_POOL_MAX = 128;

extern "C" {
int mem_pool_init();
int mem_pool_create(size_t size, size_t splitSize);
void* __mem_pool_alloc(int sid, size_t size);
void __mem_pool_free(int sid, void* ptr);
size_t mem_pool_get_mem_size(void* ptr);
void mem_pool_destroy();
void mem_pool_destory_by_id(int sid);
void mem_pool_print(int sid);
// The tree operations (exposed for tests).
int mem_avl_tree_insert(avl_table_t* tree, avl_tree_node_t* node);
// 0 exact key removed; 1 the node with the smallest larger key (not removed); 2 none; -1 bad argument.
int mem_avl_tree_delete(avl_table_t* tree, unsigned long key, avl_tree_node_t** node);
}
