// The storage service: the unit's identity and capacity limits, the server
// links and the signalling task; started once by start-up (open_service), and
// the record-lock housekeeping thread (expiry of timed record locks).
// It is the unit's sub-system registry (CGE_Sub_System).
// Thread notes: open_service runs on the start-up thread; the rest as noted.
#pragma once

#include "GeSubSystem.h"
#include "NetServerManager.h"
#include "StoreTask.h"

#include <ctime>
#include <memory>

class CStore_Service : public CGE_Sub_System {
public:
    static CStore_Service* instance();
    ~CStore_Service() override;

    bool open_service();
    int init_configure(bool& flag);
    int read_nvr_config();
    int read_storesv_config(bool& flag);
    int max_capacity();
    // The port manager with max_lens_ and max_reserved_lens_: true on success.
    bool init_live_stream_object();
    int stop();
    void release();
    static int client_off_line(int socketIndex);
    // Deletes the timed record locks whose time is over at `now`: the number
    // deleted, or -1 without a database connection.
    int expire_record_locks(time_t now);

    CNet_Server_Manager* server_manager() { return &center_servers_manager_; }
    CNet_Server_Manager* get_center_server_manager() { return &center_servers_manager_; }
    unsigned short signal_listen_port() const { return signal_listen_port_; }
    CStore_Task* get_signal_task() { return p_signal_task_.get(); }
    uint32_t get_max_lens() const { return max_lens_; }
    uint32_t get_max_pre_lens() const { return max_pre_lens_; }
    uint32_t get_max_pu_upload_lens() const { return max_upload_lens_; }
    uint32_t get_max_reserved_lens() const { return max_reserved_lens_; }
    int get_max_real_video_lens() const { return max_real_video_lens_; }
    int get_max_msg_threads() const { return max_msg_threads_; }

private:
    CStore_Service();
    void unlock_thread();
    // Reads a capacity key: 0 (value set, maybe the fallback), -1 when missing.
    int read_capacity(const char* section, const char* key, uint32_t lo, uint32_t hi, uint32_t fallback,
                      uint32_t& value);

    CNet_Server_Manager center_servers_manager_;
    std::unique_ptr<CStore_Task> p_signal_task_;
    int max_msg_threads_;
    unsigned short signal_listen_port_;
    uint32_t max_lens_;
    uint32_t max_pre_lens_;
    uint32_t max_upload_lens_;
    uint32_t max_reserved_lens_;
    int max_real_video_lens_;
};
