// Do-nothing reactor implementation behind NVR_Reactor.
#include "VuzNvrReactor.h"

#include "BPMemStat.h"

RdlReactor::RdlReactor() : timer_queue_(0), delete_timer_queue_(false), m_myLock(BP_New<MyLock>(BP_MEM_ID_MAX)) {}

RdlReactor::~RdlReactor() { BP_Delete(m_myLock, BP_MEM_ID_MAX); }

int RdlReactor::open(size_t, bool, ACE_Sig_Handler*, ACE_Timer_Queue*, int, ACE_Reactor_Notify*) { return 0; }
int RdlReactor::current_info(ACE_HANDLE, size_t&) { return 0; }
int RdlReactor::set_sig_handler(ACE_Sig_Handler*) { return 0; }

int RdlReactor::timer_queue(ACE_Timer_Queue* tq) {
    if (timer_queue_ != 0) {
        if (delete_timer_queue_) {
            delete timer_queue_;
        } else {
            timer_queue_->close();
        }
    }
    timer_queue_ = tq;
    delete_timer_queue_ = false;
    return 0;
}

ACE_Timer_Queue* RdlReactor::timer_queue() const { return timer_queue_; }
int RdlReactor::close() { return 0; }
int RdlReactor::work_pending(const ACE_Time_Value&) { return 0; }
int RdlReactor::handle_events(ACE_Time_Value*) { return 0; }
int RdlReactor::alertable_handle_events(ACE_Time_Value*) { return 0; }
int RdlReactor::handle_events(ACE_Time_Value&) { return 0; }
int RdlReactor::alertable_handle_events(ACE_Time_Value&) { return 0; }
int RdlReactor::deactivated() { return 0; }
void RdlReactor::deactivate(int) {}
int RdlReactor::register_handler(ACE_Event_Handler*, ACE_Reactor_Mask) { return 0; }
int RdlReactor::register_handler(ACE_HANDLE, ACE_Event_Handler*, ACE_Reactor_Mask) { return 0; }
int RdlReactor::register_handler(ACE_HANDLE, ACE_HANDLE, ACE_Event_Handler*, ACE_Reactor_Mask) { return 0; }
int RdlReactor::register_handler(const ACE_Handle_Set&, ACE_Event_Handler*, ACE_Reactor_Mask) { return 0; }
int RdlReactor::register_handler(int, ACE_Event_Handler*, ACE_Sig_Action*, ACE_Event_Handler**, ACE_Sig_Action*) {
    return 0;
}
int RdlReactor::register_handler(const ACE_Sig_Set&, ACE_Event_Handler*, ACE_Sig_Action*) { return 0; }
int RdlReactor::remove_handler(ACE_Event_Handler*, ACE_Reactor_Mask) { return 0; }
int RdlReactor::remove_handler(ACE_HANDLE, ACE_Reactor_Mask) { return 0; }
int RdlReactor::remove_handler(const ACE_Handle_Set&, ACE_Reactor_Mask) { return 0; }
int RdlReactor::remove_handler(int, ACE_Sig_Action*, ACE_Sig_Action*, int) { return 0; }
int RdlReactor::remove_handler(const ACE_Sig_Set&) { return 0; }
int RdlReactor::suspend_handler(ACE_Event_Handler*) { return 0; }
int RdlReactor::suspend_handler(ACE_HANDLE) { return 0; }
int RdlReactor::suspend_handler(const ACE_Handle_Set&) { return 0; }
int RdlReactor::suspend_handlers() { return 0; }
int RdlReactor::resume_handler(ACE_Event_Handler*) { return 0; }
int RdlReactor::resume_handler(ACE_HANDLE) { return 0; }
int RdlReactor::resume_handler(const ACE_Handle_Set&) { return 0; }
int RdlReactor::resume_handlers() { return 0; }
int RdlReactor::resumable_handler() { return 0; }
bool RdlReactor::uses_event_associations() { return true; }
long RdlReactor::schedule_timer(ACE_Event_Handler*, const void*, const ACE_Time_Value&, const ACE_Time_Value&) {
    return 0;
}
int RdlReactor::reset_timer_interval(long, const ACE_Time_Value&) { return 0; }
int RdlReactor::cancel_timer(ACE_Event_Handler*, int) { return 0; }
int RdlReactor::cancel_timer(long, const void**, int) { return 0; }
int RdlReactor::schedule_wakeup(ACE_Event_Handler*, ACE_Reactor_Mask) { return 0; }
int RdlReactor::schedule_wakeup(ACE_HANDLE, ACE_Reactor_Mask) { return 0; }
int RdlReactor::cancel_wakeup(ACE_Event_Handler*, ACE_Reactor_Mask) { return 0; }
int RdlReactor::cancel_wakeup(ACE_HANDLE, ACE_Reactor_Mask) { return 0; }
int RdlReactor::notify(ACE_Event_Handler*, ACE_Reactor_Mask, ACE_Time_Value*) { return 0; }
void RdlReactor::max_notify_iterations(int) {}
int RdlReactor::max_notify_iterations() { return 0; }
int RdlReactor::purge_pending_notifications(ACE_Event_Handler*, ACE_Reactor_Mask) { return 0; }
ACE_Event_Handler* RdlReactor::find_handler(ACE_HANDLE) { return 0; }
int RdlReactor::handler(ACE_HANDLE, ACE_Reactor_Mask, ACE_Event_Handler**) { return 0; }
int RdlReactor::handler(int, ACE_Event_Handler**) { return 0; }
bool RdlReactor::initialized() { return true; }
size_t RdlReactor::size() const { return 0; }
ACE_Lock& RdlReactor::lock() {
    static MyLock s_spare;
    return m_myLock != 0 ? *m_myLock : s_spare;
}
void RdlReactor::wakeup_all_threads() {}
int RdlReactor::owner(ACE_thread_t, ACE_thread_t*) { return 0; }
int RdlReactor::owner(ACE_thread_t*) { return 0; }
bool RdlReactor::restart() { return true; }
bool RdlReactor::restart(bool) { return true; }
void RdlReactor::requeue_position(int) {}
int RdlReactor::requeue_position() { return 0; }
int RdlReactor::mask_ops(ACE_Event_Handler*, ACE_Reactor_Mask, int) { return 0; }
int RdlReactor::mask_ops(ACE_HANDLE, ACE_Reactor_Mask, int) { return 0; }
int RdlReactor::ready_ops(ACE_Event_Handler*, ACE_Reactor_Mask, int) { return 0; }
int RdlReactor::ready_ops(ACE_HANDLE, ACE_Reactor_Mask, int) { return 0; }
void RdlReactor::dump() const {}
