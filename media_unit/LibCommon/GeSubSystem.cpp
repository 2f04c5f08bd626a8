#include "GeSubSystem.h"

#include "KepLogLine.h"

#include <cstring>

CGE_Sub_System* CGE_Sub_System::p_instance_ = nullptr;

CGE_Sub_System::CGE_Sub_System() : store_type(0), backup_space(0), record_space(0) {
    std::memset(str_local_ip_, 0, sizeof(str_local_ip_));
    std::memset(str_self_id_, 0, sizeof(str_self_id_));
    for (int i = 0; i < 10; ++i) server_socket_vector_[i] = -1;
}

CGE_Sub_System::~CGE_Sub_System() {
    if (p_instance_ == this) p_instance_ = nullptr;
}

int CGE_Sub_System::register_msg(char* buffer, unsigned int size) {
    if (buffer == nullptr || size < 412) {
        KEP_LOGLINE_ERROR(0, "CGE_Sub_System", "Input parameter error.");
        return -1;
    }
    std::memset(buffer + 116, 0, 296);
    std::memcpy(buffer + 116, str_self_id_, strnlen(str_self_id_, 40));
    return 0;
}

bool CGE_Sub_System::check_id(const char* id, int type, int /*spare*/) const {
    if (id == nullptr) return false;
    KEP_LOGLINE_DEBUG("To check id: %40s, type: %d.", id, type);
    if (std::strncmp(id, "MU#", 3) != 0) {
        KEP_LOGLINE_WARN("Ge sub system", "MU ID [%.40s] is invalid.", id);
        return false;
    }
    return true;
}

void CGE_Sub_System::set_local_ip(const char* ip) {
    std::memset(str_local_ip_, 0, sizeof(str_local_ip_));
    if (ip != nullptr) std::strncpy(str_local_ip_, ip, sizeof(str_local_ip_) - 1);
}

void CGE_Sub_System::set_self_id(const char* id) {
    std::memset(str_self_id_, 0, sizeof(str_self_id_));
    if (id != nullptr) std::strncpy(str_self_id_, id, sizeof(str_self_id_) - 1);
}

void CGE_Sub_System::server_socket_index(int serverType, int socketIndex) {
    if (serverType >= 0 && serverType < 10) server_socket_vector_[serverType] = socketIndex;
}

int CGE_Sub_System::server_socket_index(int serverType) const {
    return (serverType >= 0 && serverType < 10) ? server_socket_vector_[serverType] : -1;
}

void CGE_Sub_System::LogBindings(const char* title) {
    for (const auto& e : server_socket_map_) {
        KEP_LOGLINE_INFO(title, "socket bind info: [%.40s <--> %d].", e.first.c_str(), e.second);
    }
}

void CGE_Sub_System::server_socket_index(const std::string& peerCode, int socketIndex) {
    std::lock_guard<std::recursive_mutex> g(server_socket_mutex_);
    if (!server_socket_map_.emplace(peerCode, socketIndex).second) {
        KEP_LOGLINE_ERROR(0, "bind failed", "socket bind info: [%.40s <--> %d].", peerCode.c_str(), socketIndex);
    } else if (peerCode.compare(0, 3, "PCG") == 0) {
        str_pcg_ = peerCode;
    }
    LogBindings("after bind ");
}

int CGE_Sub_System::server_socket_index(const std::string& peerCode) {
    std::lock_guard<std::recursive_mutex> g(server_socket_mutex_);
    auto it = server_socket_map_.find(peerCode);
    if (it == server_socket_map_.end()) {
        KEP_LOGLINE_ERROR(0, "find failed", "socket bind info: [%.40s <--> %d].", peerCode.c_str(), -1);
        return -1;
    }
    return it->second;
}

void CGE_Sub_System::unbind_server_socket_index(const std::string& peerCode, int socketIndex) {
    std::lock_guard<std::recursive_mutex> g(server_socket_mutex_);
    LogBindings("before unbind ");
    if (server_socket_map_.erase(peerCode) == 0) {
        KEP_LOGLINE_ERROR(0, "unbind failed", "socket bind info: [%.40s <--> %d].", peerCode.c_str(), socketIndex);
    }
    LogBindings("after unbind ");
}

bool CGE_Sub_System::server_registered(int socketIndex) {
    std::lock_guard<std::recursive_mutex> g(server_socket_mutex_);
    for (const auto& e : server_socket_map_) {
        if (e.second == socketIndex) return true;
    }
    return false;
}

void CGE_Sub_System::refresh_socket(int socketIndex, bool offline) {
    if (offline) {
        std::lock_guard<std::recursive_mutex> g(socket_birth_mutex_);
        socket_birth_map_.erase(socketIndex);
        KEP_LOGLINE_WARN("server with socket", "[%d] offline.", socketIndex);
        return;
    }
    timeval now;
    ::gettimeofday(&now, nullptr);
    set_socket_birth(socketIndex, now);
}

void CGE_Sub_System::set_socket_birth(int socketIndex, const timeval& birth) {
    std::lock_guard<std::recursive_mutex> g(socket_birth_mutex_);
    socket_birth_map_[socketIndex] = _ZORV_SOCKET_BIRTH{birth.tv_sec, birth.tv_usec};
    KEP_LOGLINE_INFO("refresh_socket success,", "socket birth info: [%d <--> %ld.%ld].", socketIndex,
                     static_cast<long>(birth.tv_sec), static_cast<long>(birth.tv_usec));
}

bool CGE_Sub_System::socket_invalid(int socketIndex, const timeval& arrival) {
    std::lock_guard<std::recursive_mutex> g(socket_birth_mutex_);
    auto it = socket_birth_map_.find(socketIndex);
    if (it == socket_birth_map_.end()) return true;
    const _ZORV_SOCKET_BIRTH& b = it->second;
    return !(b.seconds_ < arrival.tv_sec || (b.seconds_ == arrival.tv_sec && b.microseconds_ < arrival.tv_usec));
}
