#include "StoreService.h"

#include "AcceptHandler.h"
#include "DBInterface.h"
#include "GeConfig.h"
#include "KepLogLine.h"
#include "MuInfo.h"
#include "Port_Manager.h"
#include "SSUtilities.h"
#include "SendSignalQueue.h"

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <thread>

namespace {

void ConfigAlarm(const char* key, const char* desc) {
    // The alarm service is another subsystem of the unit; until it is built the
    // configuration alarm goes to the run log.
    KEP_LOGLINE_WARN("ALARM_MU_CONFIG_READ_FAIL", "Location=./kep_mu/config/MU.conf,ParaName=%s %s", key,
                     desc != nullptr ? desc : "");
}

// "YYYYMMDDhhmmss" read as UTC.
time_t UtcText(const std::string& text) {
    if (text.size() < 14 || digit_check(text.substr(0, 14).c_str()) != 0) return 0;
    struct tm t;
    std::memset(&t, 0, sizeof(t));
    t.tm_year = std::atoi(text.substr(0, 4).c_str()) - 1900;
    t.tm_mon = std::atoi(text.substr(4, 2).c_str()) - 1;
    t.tm_mday = std::atoi(text.substr(6, 2).c_str());
    t.tm_hour = std::atoi(text.substr(8, 2).c_str());
    t.tm_min = std::atoi(text.substr(10, 2).c_str());
    t.tm_sec = std::atoi(text.substr(12, 2).c_str());
    return timegm(&t);
}

}  // namespace

CStore_Service* CStore_Service::instance() {
    static CStore_Service service;
    return &service;
}

CStore_Service::CStore_Service()
    : max_msg_threads_(24),
      signal_listen_port_(0),
      max_lens_(2048),
      max_pre_lens_(16),
      max_upload_lens_(16),
      max_reserved_lens_(128),
      max_real_video_lens_(1400) {
    set_instance(this);
}

CStore_Service::~CStore_Service() {}

int CStore_Service::read_nvr_config() {
    char value[128] = {0};
    set_name(CGE_Config::instance()->get("KEP_MU", "Name", value, sizeof(value)) == 0 ? value
                                                                                      : "media managing server ");
    if (CGE_Config::instance()->get("KEP_MU", "LocalIp", value, sizeof(value)) != 0 || std::strlen(value) > 31) {
        KEP_LOGLINE_ERROR(0, "Failed to get  the ", "item [%s] in the config field [%s] ", "LocalIp", "KEP_MU");
        return -1;
    }
    set_local_ip(value);
    if (CGE_Config::instance()->get("KEP_MU", "ID", value, sizeof(value)) != 0 || std::strlen(value) > 40) {
        KEP_LOGLINE_ERROR(0, "Failure to get", " config item [%s] in secction[%s].", "ID", "KEP_MU");
        return -1;
    }
    set_self_id(value);
    if (!check_id(value, 5, 0)) {
        KEP_LOGLINE_ERROR(0, "Store subsytem ID type error", "%s", "");
        return -1;
    }
    return 0;
}

int CStore_Service::read_capacity(const char* section, const char* key, uint32_t lo, uint32_t hi, uint32_t fallback,
                                  uint32_t& value) {
    char text[128] = {0};
    if (CGE_Config::instance()->get(section, key, text, sizeof(text)) != 0) {
        KEP_LOGLINE_ERROR(0, "Failure to get ", "config item [%s] in secction[%s]", key, section);
        ConfigAlarm(key, nullptr);
        return -1;
    }
    char desc[300];
    std::snprintf(desc, sizeof(desc), "CurrentValue=%s,DefaultValue=%u", text, fallback);
    if (digit_check(text) != 0) {
        KEP_LOGLINE_DEBUG("The value[%s] config item[%s] includes non-digital character", text, key);
        ConfigAlarm(key, desc);
        value = fallback;
        return 0;
    }
    const unsigned long v = std::strtoul(text, nullptr, 10);
    if (v < lo || v > hi) {
        ConfigAlarm(key, desc);
        value = fallback;
        return 0;
    }
    value = static_cast<uint32_t>(v);
    return 0;
}

int CStore_Service::max_capacity() {
    uint32_t v = 0;
    if (read_capacity("KEP_MU", "MaxLens", 1, 2048, 2048, max_lens_) != 0) return -1;
    KEP_LOGLINE_DEBUG("MaxLens: %u", max_lens_);
    if (read_capacity("KEP_MU", "MaxPreLimit", 0, 0xFFFFFFFFu, 2048, max_pre_lens_) != 0) return -1;
    if (read_capacity("KEP_MU", "MaxPuUploadLimit", 0, 0xFFFFFFFFu, 2048, max_upload_lens_) != 0) return -1;
    if (read_capacity("KEP_MU", "MaxReservedLens", 1, 128, 128, max_reserved_lens_) != 0) return -1;
    if (read_capacity("KEP_MU", "MaxRealVideoLens", 1, 1400, 128, v) != 0) return -1;
    max_real_video_lens_ = static_cast<int>(v);
    return 0;
}

int CStore_Service::read_storesv_config(bool& flag) {
    uint32_t port = 0;
    if (read_capacity("KEP_MU", "LocalPort", 0, 65535, 9904, port) != 0) return -1;
    signal_listen_port_ = static_cast<unsigned short>(port);
    char text[128] = {0};
    if (CGE_Config::instance()->get("MU_MEDIA", "MsgThreads", text, sizeof(text)) == 0) {
        if (digit_check(text) != 0) {
            ConfigAlarm("MsgThreads", "CurrentValue=?,DefaultValue=24");
            max_msg_threads_ = 24;
        } else {
            const int n = std::atoi(text);
            max_msg_threads_ = (n >= 2 && n <= 23) ? n : 24;
        }
    }
    if (max_capacity() != 0) return -1;
    flag = true;
    return 0;
}

int CStore_Service::init_configure(bool& flag) {
    if (read_nvr_config() != 0) return -1;
    return read_storesv_config(flag);
}

bool CStore_Service::open_service() {
    CAccept_Handler::client_offline_callback(&CStore_Service::client_off_line);
    if (CSend_Signal_Queue::instance()->init() != 0) {
        KEP_LOGLINE_ERROR(0, "Failure ", "to initialize sending queue");
        return false;
    }
    if (CSend_Alarm_Queue::instance()->init() != 0) {
        KEP_LOGLINE_ERROR(0, "Failure ", "to initialize sending alarm queue");
        return false;
    }
    StoreTaskArgStruct arg{0, true};
    if (init_configure(arg.BlockRestartSwitch) != 0) {
        KEP_LOGLINE_DEBUG("Fail to initialize configure");
        return false;
    }
    if (!p_signal_task_) p_signal_task_.reset(new CStore_Task());
    if (!init_live_stream_object()) {
        KEP_LOGLINE_ERROR(0, "Initializing object error", "%s", "");
        return false;
    }
    arg.ThreadNum = max_msg_threads_;
    KEP_LOGLINE_DEBUG("To start service thread...");
    if (p_signal_task_->open(&arg) != 0) return false;
    KEP_LOGLINE_DEBUG("To start service OK!");
    if (!center_servers_manager_.logon(p_signal_task_->msg_queue(), p_signal_task_->event_queue())) {
        KEP_LOGLINE_ERROR(0, "CStore_Service: Logon to servers failed!", "%s", "");
        return false;
    }
    try {
        std::thread([this] { unlock_thread(); }).detach();
    } catch (...) {
        KEP_LOGLINE_ERROR(0, "Failure to create unlock_thread", " errno: %d.", errno);
        return false;
    }
    return true;
}

int CStore_Service::client_off_line(int socketIndex) {
    std::string id;
    const int rc = instance()->center_servers_manager_.off_line(socketIndex, id);
    if (!(rc == 0 && id.size() == 20 && id[9] == '1' && id[10] == '1')) {
        KEP_LOGLINE_DEBUG("Server[%s] off-line, not CAG", id.c_str());
    }
    return rc;
}

int CStore_Service::expire_record_locks(time_t now) {
    KEP_LOGLINE_DEBUG("lock record del timer come");
    const char* query = "select ipc_code, lock_time, lock_duration from tbl_record_lock where lock_duration != 0";
    CMuDBConnection reader;
    IDBConnect* conn = reader.getConnection();
    if (conn == nullptr) {
        KEP_LogRunLine(KEP_LOG_CRIT, 109100009, "lock record del timer come", __FILE__, __LINE__, __FUNCTION__,
                       "fail to acquire database connection sql[%s]", query);
        return -1;
    }
    int deleted = 0;
    try {
        IDBResultSet* rs = conn->Execute(query, nullptr, 0);
        if (rs == nullptr) return -1;
        while (rs->HasNext()) {
            const std::string code = rs->GetString();
            const std::string lockTime = rs->GetString();
            const int days = rs->GetInt();
            const time_t locked = UtcText(lockTime);
            if (locked == 0 || locked + static_cast<time_t>(days) * 86400 >= now) continue;
            KEP_LOGLINE_INFO("it is time to auto unlock record",
                             "camra code is %s, locktime is %s, tLockTime %ld, iLockPeriod %d, now %ld", code.c_str(),
                             lockTime.c_str(), static_cast<long>(locked), days, static_cast<long>(now));
            const char* del =
                "delete from tbl_record_lock where ipc_code=:code<char[32]> and lock_time=:lockTime<char[32]>";
            CMuDBConnection writer;
            IDBConnect* w = writer.getConnection();
            if (w == nullptr) {
                KEP_LogRunLine(KEP_LOG_CRIT, 109100009, "delLockRecord", __FILE__, __LINE__, __FUNCTION__,
                               "fail to acquire database connection lens[%s] locktime[%s] sql[%s]", code.c_str(),
                               lockTime.c_str(), del);
                continue;
            }
            try {
                CDBParam params[2];
                params[0].SetString(code);
                params[1].SetString(lockTime);
                IDBResultSet* r = w->Execute(del, params, 2);
                if (r != nullptr) {
                    r->Close();
                    w->Commit();
                    ++deleted;
                }
            } catch (...) {
                KEP_LogRunLine(KEP_LOG_CRIT, 109100009, "delLockRecord", __FILE__, __LINE__, __FUNCTION__,
                               "fail to acquire database connection lens[%s] locktime[%s] sql[%s]", code.c_str(),
                               lockTime.c_str(), del);
            }
        }
        rs->Close();
    } catch (...) {
    }
    return deleted;
}

void CStore_Service::unlock_thread() {
    // The backup of changed record locks needs the record-lock manager of the
    // recording subsystem; until it is built only the expiry runs here.
    // A cycle is ten minutes; MU_RECORD/RecordLockCheckSeconds (1 to 600) shortens it.
    char text[10] = {0};
    int cycle = 600;
    if (CGE_Config::instance()->get("MU_RECORD", "RecordLockCheckSeconds", text, sizeof(text)) == 0 &&
        text[0] != '\0' && digit_check(text) == 0 && std::atoi(text) >= 1 && std::atoi(text) <= 600) {
        cycle = std::atoi(text);
    }
    while (CMUInfo::instance().getIsRunning()) {
        CMUInfo::instance().trySleep(1, static_cast<unsigned>(cycle));
        if (!CMUInfo::instance().getIsRunning()) break;
        expire_record_locks(std::time(nullptr));
    }
    KEP_LOGLINE_ERROR(0, "unlock_thread", "%s", "");
}

bool CStore_Service::init_live_stream_object() {
    // The recording strategy and real-time recording managers come with the
    // recording subsystem; the port manager starts here.
    return CPort_Manager::instance()->init(static_cast<int>(max_lens_), static_cast<int>(max_reserved_lens_)) == 0;
}

int CStore_Service::stop() {
    center_servers_manager_.stop();
    CPort_Manager::instance()->stop();
    if (p_signal_task_) p_signal_task_->stop();
    return center_servers_manager_.stop();
}

void CStore_Service::release() {
    center_servers_manager_.release();
    if (p_signal_task_) p_signal_task_->release();
}
