// The gateway's string-keyed hash table: an ACE hash map manager with its own
// mutex, opened with 1,024 buckets. Binding a key already present leaves the
// old value and fails, so the first binding wins. Each operation locks itself;
// iterating takes no lock.
#pragma once

#include <ace/Functor_String.h>
#include <ace/Functor_T.h>
#include <ace/Hash_Map_Manager_T.h>
#include <ace/Null_Mutex.h>
#include <ace/SString.h>
#include <ace/Thread_Mutex.h>

template <class K, class V>
class Hash_Map : public ACE_Hash_Map_Manager_Ex<K, V, ACE_Hash<K>, ACE_Equal_To<K>, ACE_Thread_Mutex> {
public:
    typedef ACE_Hash_Map_Manager_Ex<K, V, ACE_Hash<K>, ACE_Equal_To<K>, ACE_Thread_Mutex> Base;
    Hash_Map() : Base(1024) {}
    ~Hash_Map() { this->close(); }

private:
    Hash_Map(const Hash_Map&) = delete;
    Hash_Map& operator=(const Hash_Map&) = delete;
};
