#include "SendSignalQueue.h"

#include "GeSubSystem.h"
#include "KepLogLine.h"
#include "MuInfo.h"
#include "ZorvHeader.h"

#include <ace/OS_NS_sys_time.h>

#include <cerrno>
#include <cstring>

bool CSend_Signal_Queue::m_bSendSignalThreadExitFlag = true;
bool CSend_Alarm_Queue::m_bSendAlarmThreadExitFlag = true;

namespace {

// Reads the prefix and moves the read position to the header.
void TakePrefix(ACE_Message_Block* mb, int& index, ACE_Time_Value& time) {
    _ZORV_LOCAL_PREFIX prefix;
    std::memcpy(&prefix, mb->rd_ptr(), sizeof(prefix));
    index = prefix.SocketIndex;
    time.set(static_cast<time_t>(prefix.Seconds), static_cast<suseconds_t>(prefix.Microseconds));
    mb->rd_ptr(ZORV_PREFIX_LEN);
}

bool RegisteredBefore(int index, const ACE_Time_Value& time) {
    CGE_Sub_System* sub = CGE_Sub_System::instance();
    if (sub == nullptr) return false;
    timeval tv;
    tv.tv_sec = time.sec();
    tv.tv_usec = time.usec();
    return !sub->socket_invalid(index, tv);
}

int Enqueue(ACE_Message_Queue<ACE_MT_SYNCH>& queue, ACE_Message_Block* mb, bool head, const char* failure) {
    if (mb == nullptr) return -1;
    ACE_Time_Value deadline(ACE_OS::gettimeofday().sec() + 5, 0);
    const int rc = head ? queue.enqueue_head(mb, &deadline) : queue.enqueue_tail(mb, &deadline);
    if (rc == -1) {
        KEP_LOGLINE_ERROR(0, failure, "errno = %d", errno);
        mb->release();
        return -1;
    }
    return 0;
}

}  // namespace

CSend_Signal_Queue::CSend_Signal_Queue() : brunning_(true), send_signal_queue_(16384, 16384) {}

CSend_Signal_Queue* CSend_Signal_Queue::instance() {
    static CSend_Signal_Queue sendSignalQ_;
    return &sendSignalQ_;
}

int CSend_Signal_Queue::init() {
    send_signal_queue_.close();
    send_signal_queue_.open(MU_SEND_QUEUE_MARK, MU_SEND_QUEUE_MARK);
    brunning_ = true;
    return 0;
}

int CSend_Signal_Queue::stop() {
    brunning_ = false;
    send_signal_queue_.close();
    return 0;
}

int CSend_Signal_Queue::send_msg(int, ACE_Message_Block* mb) {
    return Enqueue(send_signal_queue_, mb, false, "Enqueue the single message failed, ");
}

int CSend_Signal_Queue::send_prior_msg(int, ACE_Message_Block* mb) {
    return Enqueue(send_signal_queue_, mb, true, "Enqueue the single message failed, ");
}

int CSend_Signal_Queue::add_handler(CSvc_Handler_Base* handler) {
    std::lock_guard<std::mutex> g(m_ThreadHandlerMutex);
    handler_vector_.push_back(handler);
    return static_cast<int>(handler_vector_.size()) - 1;
}

int CSend_Signal_Queue::getHandlerSize() {
    std::lock_guard<std::mutex> g(m_ThreadHandlerMutex);
    return static_cast<int>(handler_vector_.size());
}

ACE_INET_Addr CSend_Signal_Queue::peer_addr(unsigned int nSocketIndex) {
    std::lock_guard<std::mutex> g(m_ThreadHandlerMutex);
    ACE_INET_Addr addr(static_cast<u_short>(0), static_cast<ACE_UINT32>(0));
    if (nSocketIndex >= handler_vector_.size() || handler_vector_[nSocketIndex] == nullptr) {
        KEP_LOGLINE_ERROR(0, "peer_addr function failed.", " nSocketIndex[%d]", static_cast<int>(nSocketIndex));
        return addr;
    }
    handler_vector_[nSocketIndex]->peer().get_remote_addr(addr);
    return addr;
}

void CSend_Signal_Queue::handlerSendMsg(int socketIndex, ACE_Message_Block* mb, ACE_Time_Value time) {
    std::lock_guard<std::mutex> g(m_ThreadHandlerMutex);
    if (socketIndex < 0 || static_cast<size_t>(socketIndex) >= handler_vector_.size()) {
        mb->release();
        return;
    }
    handler_vector_[socketIndex]->send_msg(mb, time);
}

bool CSend_Signal_Queue::deliver(ACE_Message_Block* mb) {
    int index = -1;
    ACE_Time_Value time;
    TakePrefix(mb, index, time);
    const _ZORV_HEADER* hdr = reinterpret_cast<const _ZORV_HEADER*>(mb->rd_ptr());
    std::lock_guard<std::mutex> g(m_ThreadHandlerMutex);
    const int size = static_cast<int>(handler_vector_.size());
    if (index < 0 || index >= size || !RegisteredBefore(index, time)) {
        KEP_LOGLINE_ERROR(0, "Message", "[0x%04x]Index[%d/%d]wrong, Discarded.", hdr->MsgType, index, size);
        mb->release();
        return false;
    }
    KEP_LOGLINE_DEBUG("send_signal_thread msg sending: MsgType[0x%04x], MsgLen[%lu].", hdr->MsgType,
                      static_cast<unsigned long>(hdr->PacketLength));
    handler_vector_[index]->send_msg(mb, time);
    return true;
}

int CSend_Signal_Queue::send_signal_thread() {
    m_bSendSignalThreadExitFlag = false;
    while (brunning_ && CMUInfo::instance().getIsRunning()) {
        ACE_Message_Block* mb = nullptr;
        if (take(mb, nullptr) == -1) {
            KEP_LOGLINE_ERROR(0, "dequeue msg from send_signal_queue_ failed...", "%s", "");
            if (brunning_) KEP_LOGLINE_ERROR(0, "Sending signal thread exits", " errno: %d.", errno);
            break;
        }
        deliver(mb);
    }
    m_bSendSignalThreadExitFlag = true;
    return 0;
}

CSend_Alarm_Queue::CSend_Alarm_Queue() : brunning_(true), send_alarm_queue_(16384, 16384) {}

CSend_Alarm_Queue* CSend_Alarm_Queue::instance() {
    static CSend_Alarm_Queue sendAlarmQ_;
    return &sendAlarmQ_;
}

int CSend_Alarm_Queue::init() {
    send_alarm_queue_.close();
    send_alarm_queue_.open(MU_SEND_QUEUE_MARK, MU_SEND_QUEUE_MARK);
    brunning_ = true;
    return 0;
}

int CSend_Alarm_Queue::stop() {
    brunning_ = false;
    send_alarm_queue_.close();
    return 0;
}

int CSend_Alarm_Queue::send_alarm_msg(int, ACE_Message_Block* mb) {
    return Enqueue(send_alarm_queue_, mb, false, "Enqueue the alarm message failed, ");
}

int CSend_Alarm_Queue::send_prior_alarm_msg(int, ACE_Message_Block* mb) {
    return Enqueue(send_alarm_queue_, mb, true, "Enqueue the alarm message failed, ");
}

int CSend_Alarm_Queue::send_alarm_thread() {
    m_bSendAlarmThreadExitFlag = false;
    while (brunning_ && CMUInfo::instance().getIsRunning()) {
        ACE_Message_Block* mb = nullptr;
        if (send_alarm_queue_.dequeue_head(mb) == -1) {
            KEP_LOGLINE_ERROR(0, "dequeue msg from send_alarm_queue_ failed...", "%s", "");
            if (brunning_) KEP_LOGLINE_ERROR(0, "Sending alarm thread exits", " errno: %d.", errno);
            break;
        }
        int index = -1;
        ACE_Time_Value time;
        TakePrefix(mb, index, time);
        const _ZORV_HEADER* hdr = reinterpret_cast<const _ZORV_HEADER*>(mb->rd_ptr());
        const int size = CSend_Signal_Queue::instance()->getHandlerSize();
        if (size < 0 || index < 0 || index >= size || !RegisteredBefore(index, time)) {
            KEP_LOGLINE_ERROR(0, "Message", "[0x%04x]Index[%d]-handleSize[%d]wrong, Discarded.", hdr->MsgType, index,
                              size);
            mb->release();
            continue;
        }
        KEP_LOGLINE_DEBUG("send_alarm_thread msg sending: MsgType[0x%04x], MsgLen[%lu].", hdr->MsgType,
                          static_cast<unsigned long>(hdr->PacketLength));
        CSend_Signal_Queue::instance()->handlerSendMsg(index, mb, time);
    }
    m_bSendAlarmThreadExitFlag = true;
    return 0;
}
