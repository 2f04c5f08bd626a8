// Registry of the unit's signalling sockets: which connection (socket index)
// serves which server type and which peer code, and when the peer on each
// socket registered. One instance (the storage service) registers itself.
// Thread notes: the two maps each have their own recursive mutex; the
// server-type table is single int stores and loads.
#pragma once

#include <sys/time.h>

#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_map>

struct _ZORV_SOCKET_BIRTH {
    int64_t seconds_;
    int64_t microseconds_;
};

class CGE_Sub_System {
public:
    CGE_Sub_System();
    virtual ~CGE_Sub_System();

    static CGE_Sub_System* instance() { return p_instance_; }
    static void set_instance(CGE_Sub_System* s) { p_instance_ = s; }

    // Clears the 296 bytes behind the header and writes the unit id at offset
    // 116. 0, or -1 for a null buffer or fewer than 412 bytes.
    virtual int register_msg(char* buffer, unsigned int size);

    // True for a non-null id beginning "MU#".
    bool check_id(const char* id, int type, int spare) const;

    void set_local_ip(const char* ip);
    void set_self_id(const char* id);
    void set_name(const std::string& name) { str_name_ = name; }
    const char* get_local_ip() const { return str_local_ip_; }
    const char* get_self_id() const { return str_self_id_; }
    const std::string& get_name() const { return str_name_; }

    // Server types 0 to 9; others are ignored (read as -1).
    void server_socket_index(int serverType, int socketIndex);
    int server_socket_index(int serverType) const;
    // Binds a peer code to a socket index; an already bound code keeps its index.
    void server_socket_index(const std::string& peerCode, int socketIndex);
    // The bound index, or -1.
    int server_socket_index(const std::string& peerCode);
    void unbind_server_socket_index(const std::string& peerCode, int socketIndex);
    bool server_registered(int socketIndex);

    // Drops the index's birth; unless offline, enters now as its birth.
    void refresh_socket(int socketIndex, bool offline);
    // Sets a given birth (what refresh_socket does with now).
    void set_socket_birth(int socketIndex, const timeval& birth);
    // True when the index has no birth or its birth is not earlier than `arrival`.
    bool socket_invalid(int socketIndex, const timeval& arrival);

    uint32_t get_store_type() const { return store_type; }
    void set_store_type(uint32_t t) { store_type = t; }
    uint32_t get_backup_space() const { return backup_space; }
    uint32_t get_record_space() const { return record_space; }
    const std::string& get_pcg() const { return str_pcg_; }

private:
    void LogBindings(const char* title);

    char str_local_ip_[32];
    char str_self_id_[41];
    std::string str_name_;
    volatile int server_socket_vector_[10];
    std::unordered_map<std::string, int> server_socket_map_;
    std::recursive_mutex server_socket_mutex_;
    static CGE_Sub_System* p_instance_;
    uint32_t store_type;
    uint32_t backup_space;
    uint32_t record_space;
    std::string str_pcg_;
    std::unordered_map<int, _ZORV_SOCKET_BIRTH> socket_birth_map_;
    std::recursive_mutex socket_birth_mutex_;
};
