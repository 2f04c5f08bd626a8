#include "SvcHandlerBase.h"

#include "KepLogLine.h"
#include "ZorvDaemonThread.h"
#include "ZorvHeader.h"

#include <ace/OS_NS_sys_time.h>
#include <ace/SOCK_Stream.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <new>

void _RECONNECT_EVENT_MSG::InitMsg(void* object) {
    Hdr.Event = MONITOR_EVENT_RECONNECT;
    Dummy = 0;
    Object = object;
    DisconnectTime = static_cast<int64_t>(std::time(nullptr));
}

CSvc_Handler_Base::CSvc_Handler_Base() : object_index_(-1), connect_time_(ACE_OS::gettimeofday()) {}

CSvc_Handler_Base::CSvc_Handler_Base(ACE_Reactor* reactor)
    : ACE_Svc_Handler<ACE_SOCK_Stream, ACE_MT_SYNCH>(nullptr, nullptr, reactor),
      object_index_(-1),
      connect_time_(ACE_OS::gettimeofday()) {}

CSvc_Handler_Base::~CSvc_Handler_Base() {}

void CSvc_Handler_Base::object_index(int index) {
    if (object_index_ != -1) {
        KEP_LOGLINE_ERROR(0, "object_index function failed.", " object_index_[%d]", object_index_);
        return;
    }
    object_index_ = index;
}

bool CSvc_Handler_Base::is_keep_alive(uint16_t type) {
    return type == ZORV_KEEPALIVE_REQ || type == ZORV_KEEPALIVE_RSP || type == ZORV_ALARM_PU_LOCUS_REPORT_REQ;
}

ACE_Time_Value CSvc_Handler_Base::connect_time() {
    std::lock_guard<std::mutex> g(connect_time_mutex_);
    return connect_time_;
}

void CSvc_Handler_Base::connect_time(const ACE_Time_Value& t) {
    std::lock_guard<std::mutex> g(connect_time_mutex_);
    connect_time_ = t;
}

int CSvc_Handler_Base::send_msg(ACE_Message_Block* mb, ACE_Time_Value& time) {
    if (mb == nullptr) return 0;
    _ZORV_HEADER* hdr = GetCommonHdr(mb->base());
    const uint16_t type = hdr->MsgType;
    const uint32_t length = hdr->PacketLength;
    zorv_header_hton(*hdr);
    const ACE_Time_Value connected = connect_time();
    if (time < connected || peer().get_handle() == ACE_INVALID_HANDLE) {
        KEP_LOGLINE_WARN("Message", "[0x%04x] expired, Discarded now! time[%ld.%ld].", type,
                         static_cast<long>(time.sec()), static_cast<long>(time.usec()));
        KEP_LOGLINE_DEBUG("Connect Info: Connect time:[%ld.%ld], Descriptor:[0x%x].",
                          static_cast<long>(connected.sec()), static_cast<long>(connected.usec()),
                          static_cast<unsigned>(peer().get_handle()));
        mb->release();
        return 0;
    }
    if (is_keep_alive(type)) KEP_LOGLINE_DEBUG("Send MSG [0x%04x, %u] to peer.", type, length);
    const size_t toWrite = length <= mb->length() ? length : mb->length();
    ACE_Time_Value wait(5);
    size_t sent = 0;
    const ssize_t n = peer().send_n(mb->rd_ptr(), toWrite, &wait, &sent);
    if (n <= 0 || sent != toWrite) {
        KEP_LOGLINE_ERROR(0, "Failure to send ", "message[0x%04x], errno: %d", type, errno);
        peer().close_writer();
    }
    mb->release();
    return 0;
}

int CSvc_Handler_Base::recv_message(MU_MSG_QUEUE* queue) {
    _ZORV_HEADER hdr;
    std::memset(&hdr, 0, sizeof(hdr));
    ACE_Time_Value wait(10);
    size_t got = 0;
    if (peer().recv_n(&hdr, sizeof(hdr), &wait, &got) <= 0 || got != sizeof(hdr)) {
        KEP_LOGLINE_ERROR(0, "Fail to recv header, ", "ernno: %d.", errno);
        return -1;
    }
    zorv_header_ntoh(hdr);
    if (is_keep_alive(hdr.MsgType)) {
        KEP_LOGLINE_DEBUG("RECV MSG[0x%04x, %u] from peer, %d", hdr.MsgType, hdr.PacketLength, object_index_);
    }
    if (!check_common_header(hdr)) {
        KEP_LOGLINE_ERROR(0, "Illegal message.", "%s", "");
        return -1;
    }
    // A peer may not make the unit allocate without bound.
    if (hdr.PacketLength > MU_ZORV_MAX_PACKET_LENGTH) {
        KEP_LOGLINE_ERROR(0, "Illegal message.", "packet length[%u] above limit[%u]", hdr.PacketLength,
                          MU_ZORV_MAX_PACKET_LENGTH);
        return -1;
    }
    ACE_Message_Block* mb = new (std::nothrow) ACE_Message_Block(static_cast<size_t>(hdr.PacketLength) + 21);
    if (mb == nullptr || mb->base() == nullptr) {
        delete mb;
        errno = ENOMEM;
        return 0;
    }
    recv_msg_hdr(mb, object_index_);
    std::memcpy(mb->wr_ptr(), &hdr, sizeof(hdr));
    mb->wr_ptr(sizeof(hdr));
    if (hdr.PacketLength > ZORV_HDR_LEN) {
        const size_t body = hdr.PacketLength - ZORV_HDR_LEN;
        ACE_Time_Value bodyWait(10);
        size_t bodyGot = 0;
        if (peer().recv_n(mb->wr_ptr(), body, &bodyWait, &bodyGot) <= 0 || bodyGot != body) {
            KEP_LOGLINE_ERROR(0, "Fail to recv message body, ", "ernno: %d.", errno);
            mb->release();
            return -1;
        }
        mb->wr_ptr(body);
    }
    *mb->wr_ptr() = '\0';
    mb->wr_ptr(1);
    ACE_Time_Value deadline(ACE_OS::gettimeofday().sec() + 10, 0);
    if (queue == nullptr || queue->enqueue_tail(mb, &deadline) == -1) {
        KEP_LOGLINE_ERROR(0, "Can't put signal into queue, ", "ernno: %d.", errno);
        mb->release();
    }
    return 0;
}

CGE_Client_Handler::CGE_Client_Handler() : p_owner_(nullptr), p_signal_queue_(nullptr), p_event_queue_(nullptr) {}

CGE_Client_Handler::CGE_Client_Handler(ACE_Reactor* reactor, MU_MSG_QUEUE* signalQueue, MU_MSG_QUEUE* eventQueue,
                                       void* owner)
    : CSvc_Handler_Base(reactor), p_owner_(owner), p_signal_queue_(signalQueue), p_event_queue_(eventQueue) {
    KEP_LOGLINE_DEBUG("CGE_Client_Handler() %p", static_cast<void*>(reactor));
}

CGE_Client_Handler::~CGE_Client_Handler() {}

int CGE_Client_Handler::open(void* /*arg*/) {
    if (reactor() == nullptr || reactor()->register_handler(this, ACE_Event_Handler::READ_MASK) == -1) {
        KEP_LOGLINE_ERROR(0, "Can't register client handler, ", "handler[%p], errno: %d.", static_cast<void*>(this),
                          errno);
        return -1;
    }
    return 0;
}

int CGE_Client_Handler::handle_input(ACE_HANDLE /*handle*/) { return recv_message(p_signal_queue_); }

int CGE_Client_Handler::handle_output(ACE_HANDLE /*handle*/) {
    KEP_LOGLINE_DEBUG("CGE_Client_Handler::handle_output()...");
    return 0;
}

int CGE_Client_Handler::handle_close(ACE_HANDLE handle, ACE_Reactor_Mask /*mask*/) {
    if (handle == ACE_INVALID_HANDLE) {
        KEP_LOGLINE_DEBUG("Invalid client handler::handle_close().");
        return 0;
    }
    KEP_LOGLINE_DEBUG("Client_Handler::handle_close()...");
    reconnect();
    return 0;
}

int CGE_Client_Handler::svc() {
    KEP_LOGLINE_ERROR(0, "Don't run here.", "%s", "");
    appexit();
    return 0;
}

int CGE_Client_Handler::reconnect() {
    ACE_Message_Block* mb = new (std::nothrow) ACE_Message_Block(sizeof(_RECONNECT_EVENT_MSG));
    if (mb == nullptr || mb->base() == nullptr) {
        delete mb;
        errno = ENOMEM;
        return -1;
    }
    reinterpret_cast<_RECONNECT_EVENT_MSG*>(mb->rd_ptr())->InitMsg(p_owner_);
    connect_time(ACE_OS::gettimeofday());
    if (reactor() != nullptr) {
        reactor()->remove_handler(this, ACE_Event_Handler::ALL_EVENTS_MASK | ACE_Event_Handler::DONT_CALL);
    }
    peer().close_reader();
    peer().close_writer();
    peer().close();
    if (p_event_queue_ == nullptr || p_event_queue_->enqueue_tail(mb) == -1) mb->release();
    return 0;
}

int CGE_Client_Handler::enqueue_signal(ACE_Message_Block* mb) {
    ACE_Time_Value deadline(ACE_OS::gettimeofday().sec() + 10, 0);
    if (p_signal_queue_ == nullptr) return -1;
    return p_signal_queue_->enqueue_tail(mb, &deadline) == -1 ? -1 : 0;
}
