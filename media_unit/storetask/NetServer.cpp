#include "NetServer.h"

#include "AcceptHandler.h"
#include "GeConfig.h"
#include "GeSubSystem.h"
#include "KepLogLine.h"
#include "SSUtilities.h"
#include "SendSignalQueue.h"
#include "ZorvHeader.h"

#include <arpa/inet.h>

#include <cstdio>
#include <cstring>
#include <new>

CNet_Server::CNet_Server(uint8_t serverType)
    : server_type_(serverType),
      send_msg_queue_(-1),
      ip_(0),
      port_(0),
      b_send_log_(true),
      m_tLastHeartbeatTime(0),
      m_nTimeOutTimes(0) {
    std::memset(str_server_id_, 0, sizeof(str_server_id_));
}

void CNet_Server::set_id(const char* id) {
    std::memset(str_server_id_, 0, sizeof(str_server_id_));
    std::strncpy(str_server_id_, id, 40);
}

int CNet_Server::init(const char* id, int socketIndex, uint32_t ipNet, uint32_t portNet) {
    if (id == nullptr) {
        KEP_LOGLINE_ERROR(0, "Input parameter incorrect: ", "SERVER ID is NULL.");
        return -1;
    }
    if (*id != '\0') set_id(id);
    send_msg_queue_ = socketIndex;
    ip_ = ntohl(ipNet);
    port_ = ntohs(static_cast<uint16_t>(portNet));
    m_strNonce.clear();
    return 0;
}

int CNet_Server::off_line() {
    CGE_Sub_System* sub = CGE_Sub_System::instance();
    if (sub == nullptr) {
        KEP_LOGLINE_ERROR(0, "off_line", "psubSytem is null");
        return 1;
    }
    const int index = sub->server_socket_index(std::string(str_server_id_));
    if (index == -1) {
        KEP_LOGLINE_WARN("server off line,", "invalid socket index:%d.", index);
        return 1;
    }
    sub->unbind_server_socket_index(str_server_id_, index);
    send_msg_queue_ = -1;
    KEP_LOGLINE_DEBUG("Server[%s] is offline!", str_server_id_);
    sub->server_socket_index(static_cast<int>(server_type_), -1);
    alarm_disconnect();
    return 0;
}

int CNet_Server::send_msg(ACE_Message_Block* mb) {
    if (mb == nullptr) return -1;
    std::memcpy(mb->rd_ptr(), &send_msg_queue_, sizeof(int));
    KEP_LOGLINE_INFO("CNet_Server", "send message to %d.", send_msg_queue_);
    return CSend_Signal_Queue::instance()->send_msg(send_msg_queue_, mb);
}

int CNet_Server::send_hb(const char* header) {
    ACE_Message_Block* mb = new (std::nothrow) ACE_Message_Block(ZORV_PREFIX_LEN + ZORV_HDR_LEN);
    if (mb == nullptr || mb->base() == nullptr) {
        delete mb;
        return -1;
    }
    recv_msg_hdr(mb, send_msg_queue_);
    std::memcpy(mb->wr_ptr(), header, ZORV_HDR_LEN);
    mb->wr_ptr(ZORV_HDR_LEN);
    KEP_LOGLINE_DEBUG("send msg to server[%d], id[%40s], socket[%d]...", server_type_, str_server_id_, send_msg_queue_);
    return CSend_Signal_Queue::instance()->send_prior_msg(send_msg_queue_, mb);
}

void CNet_Server::handle_heartbeat() {
    m_tLastHeartbeatTime = ZORV_SS_UTILITIES::TimeNowSByFD();
    m_nTimeOutTimes = 0;
    char text[32];
    time2str(m_tLastHeartbeatTime, text, sizeof(text));
    KEP_LOGLINE_DEBUG("[%s] receive heartbeat at [%s]", str_server_id_, text);
}

void CNet_Server::check_heartbeat_keep_alive() {
    const time_t now = ZORV_SS_UTILITIES::TimeNowSByFD();
    const long d = static_cast<long>(now - m_tLastHeartbeatTime);
    if (d > 120) {
        m_tLastHeartbeatTime = now;
    } else if (d > 30) {
        ++m_nTimeOutTimes;
        m_tLastHeartbeatTime = now - 1;
        KEP_LOGLINE_DEBUG("Keep alive timeout once, Timeout Times=%u, Timeout Time=%d.", m_nTimeOutTimes,
                          static_cast<int>(d - 1));
    }
}

void CNet_Server::check_client_heartbeat() {
    KEP_LOGLINE_DEBUG("check client heartbeat, server:%s", str_server_id_);
    if (m_nTimeOutTimes < 3) return;
    CGE_Sub_System* sub = CGE_Sub_System::instance();
    if (sub == nullptr) {
        KEP_LOGLINE_ERROR(0, "The client heartbeat timeout times has reached the max,", "psubSytem is null");
    } else {
        char last[32];
        char now[32];
        time2str(m_tLastHeartbeatTime, last, sizeof(last));
        time2str(ZORV_SS_UTILITIES::TimeNowSByFD(), now, sizeof(now));
        KEP_LOGLINE_ERROR(0, "The client heartbeat timeout times has reached the max, ",
                          "max[%d]. lastRecvHeartbeatTime=%s, currentTime=%s, TimeoutTimes=%d, LocalIP[%s] and "
                          "server[%s %u.%u.%u.%u]",
                          3, last, now, static_cast<int>(m_nTimeOutTimes), sub->get_local_ip(), str_server_id_,
                          (ip_ >> 24) & 0xFF, (ip_ >> 16) & 0xFF, (ip_ >> 8) & 0xFF, ip_ & 0xFF);
    }
    off_line();
}

int CNet_Server::alarm_disconnect() {
    if (server_type_ == ZORV_PLATFORM_SERVER_TYPE_OMU) return 0;
    if (str_server_id_[0] == '\0') {
        KEP_LOGLINE_DEBUG("Not send alarm for no peer ID[%u.%u.%u.%u] on process starting.", (ip_ >> 24) & 0xFF,
                          (ip_ >> 16) & 0xFF, (ip_ >> 8) & 0xFF, ip_ & 0xFF);
        return 0;
    }
    CGE_Sub_System* sub = CGE_Sub_System::instance();
    if (sub == nullptr) {
        KEP_LOGLINE_ERROR(0, "alarm_disconnect", "psubSytem is null");
        return -1;
    }
    SendAlarm(0);
    KEP_LOGLINE_DEBUG("Disconnection between NRU[%s] and server[%s %u.%u.%u.%u]", sub->get_local_ip(), str_server_id_,
                      (ip_ >> 24) & 0xFF, (ip_ >> 16) & 0xFF, (ip_ >> 8) & 0xFF, ip_ & 0xFF);
    return 0;
}

void CNet_Server::SendAlarm(uint32_t kind) {
    if (server_type_ != ZORV_PLATFORM_SERVER_TYPE_SCU) return;
    const std::string ip = CGE_Config::GetConfig("MU_MEDIA", "InternalMediaIp");
    const std::string id = CGE_Config::GetConfig("KEP_MU", "ID");
    char location[128];
    std::snprintf(location, sizeof(location), "HostIP=%s,deviceCode=%s,LocalDesc=", ip.c_str(), id.c_str());
    // The alarm service is another subsystem of the unit; until it is built the
    // link alarm goes to the run log.
    KEP_LOGLINE_WARN(kind == 0 ? "ALARM_SCU_MU_LINK_ERROR_ON" : "ALARM_SCU_MU_LINK_ERROR_OFF", "kind=%u, location=%s",
                     kind, location);
}

void CNet_Server::time2str(time_t t, char* buf, int size) { ZORV_SS_UTILITIES::time2str(buf, size, t); }

void CNet_Server::AddBlackList(uint32_t ip) { CAccept_Handler::AddBlackList(ip); }

void CNet_Server::DeleteBlackList(uint32_t ip) { CAccept_Handler::DeleteBlackList(ip); }
