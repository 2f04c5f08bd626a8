#include "TimerManager.h"

#include "KepLogLine.h"

#include <unistd.h>

#include <cerrno>
#include <new>
#include <vector>

CGE_Timer::CGE_Timer(ACE_Reactor* reactor)
    : ACE_Event_Handler(reactor), timer_id_(-1), p_arg_(nullptr), event_id_(-1), dummy_(0), p_func_(nullptr) {}

CGE_Timer::~CGE_Timer() {
    p_func_ = nullptr;
    p_arg_ = nullptr;
}

int CGE_Timer::init(long timerId, void* arg, TIMER_CALL_BACK func, int eventId, int dummy) {
    if (arg == nullptr) {
        KEP_LOGLINE_ERROR(0, "CGE_Timer::init Input parameter pArg is NULL.", "%s", "");
        return -1;
    }
    timer_id_ = timerId;
    p_arg_ = arg;
    p_func_ = func;
    event_id_ = eventId;
    dummy_ = dummy;
    return 0;
}

int CGE_Timer::handle_timeout(const ACE_Time_Value&, const void*) {
    if (p_func_ != nullptr) p_func_(p_arg_, event_id_, timer_id_, dummy_);
    return 0;
}

CGE_Timer_Manager::CGE_Timer_Manager(unsigned int count) : p_reactor_(nullptr), max_free_timers_(count) {}

CGE_Timer_Manager::~CGE_Timer_Manager() { clear_timer(); }

CGE_Timer_Manager* CGE_Timer_Manager::instance() {
    static CGE_Timer_Manager static_timer_manager_(300);
    return &static_timer_manager_;
}

bool CGE_Timer_Manager::init(ACE_Reactor* reactor) {
    if (reactor == nullptr) {
        KEP_LOGLINE_ERROR(0, "Timer manger init Input parameter is NULL.", "%s", "");
        return false;
    }
    if (p_reactor_ != nullptr) {
        KEP_LOGLINE_ERROR(0, "Timer manager has been initialized.", "%s", "");
        return false;
    }
    std::lock_guard<std::recursive_mutex> g(mutex_);
    for (unsigned int i = 0; i < max_free_timers_; ++i) {
        CGE_Timer* t = new (std::nothrow) CGE_Timer(reactor);
        if (t == nullptr) {
            clear_timer();
            KEP_LOGLINE_ERROR(0, "Timer manger init New timer error!", "%s", "");
            return false;
        }
        free_timer_list_.push_back(t);
    }
    p_reactor_ = reactor;
    KEP_LOGLINE_DEBUG("Initialize timer OK!");
    return true;
}

CGE_Timer* CGE_Timer_Manager::allocate_timer_object() {
    std::lock_guard<std::recursive_mutex> g(mutex_);
    if (!free_timer_list_.empty()) {
        CGE_Timer* t = free_timer_list_.front();
        free_timer_list_.pop_front();
        return t;
    }
    if (p_reactor_ == nullptr) {
        KEP_LOGLINE_ERROR(0, "Timer reactor pointor NULL", " ");
        return nullptr;
    }
    CGE_Timer* t = new (std::nothrow) CGE_Timer(p_reactor_);
    if (t == nullptr) KEP_LOGLINE_ERROR(0, "Timer manger allocate timer", "New timer error");
    return t;
}

long CGE_Timer_Manager::alloc_timer(void* arg, TIMER_CALL_BACK func, int eventId, const ACE_Time_Value& delay,
                                    const ACE_Time_Value& interval, int dummy) {
    while (p_reactor_ == nullptr) {
        KEP_LOGLINE_ERROR(0, "Reactor not ready. ", "%s", "");
        ::sleep(1);
    }
    CGE_Timer* t = allocate_timer_object();
    if (t == nullptr) return -1;
    auto giveBack = [&] {
        std::lock_guard<std::recursive_mutex> g(mutex_);
        free_timer_list_.push_back(t);
    };
    if (t->init(-1, arg, func, eventId, dummy) != 0) {
        giveBack();
        return -1;
    }
    const long id = p_reactor_->schedule_timer(t, t, delay, interval);
    if (id == -1) {
        KEP_LOGLINE_ERROR(0, "Failure to schedule timer! ", "errno = %d", errno);
        giveBack();
        return -1;
    }
    t->timer_id(id);
    std::lock_guard<std::recursive_mutex> g(mutex_);
    if (!timer_map_.emplace(id, t).second) {
        KEP_LOGLINE_ERROR(0, "Fail to bind timer! ", "timer = %ld, errno = %d,bindResult=%d", id, errno, 1);
    }
    return id;
}

int CGE_Timer_Manager::reset_timer_interval(long timerId, const ACE_Time_Value& interval) {
    if (interval == ACE_Time_Value::zero) {
        KEP_LOGLINE_ERROR(0, "Interval of the Timer can't be zero", " ");
        return 0;
    }
    return p_reactor_ != nullptr ? p_reactor_->reset_timer_interval(timerId, interval) : -1;
}

int CGE_Timer_Manager::free_timer(long timerId) {
    KEP_LOGLINE_DEBUG("Will free CGE timer_id: %ld.", timerId);
    const void* act = nullptr;
    const int rc = p_reactor_ != nullptr ? p_reactor_->cancel_timer(timerId, &act, 1) : 0;
    if (rc != 0 && rc != 1) {
        KEP_LOGLINE_ERROR(0, "Failure to free timer", "timerId = %ld, return value: %d, errno: %d.", timerId, rc,
                          errno);
        return -1;
    }
    std::lock_guard<std::recursive_mutex> g(mutex_);
    CGE_Timer* filed = nullptr;
    auto it = timer_map_.find(timerId);
    if (it == timer_map_.end()) {
        KEP_LOGLINE_ERROR(0, "Failure to unbind timer", "timerId = %ld, return value: %d, errno: %d.", timerId, rc,
                          errno);
    } else {
        filed = it->second;
        timer_map_.erase(it);
    }
    CGE_Timer* t = act != nullptr ? static_cast<CGE_Timer*>(const_cast<void*>(act)) : filed;
    if (t == nullptr) return 0;
    if (free_timer_list_.size() < max_free_timers_) {
        free_timer_list_.push_back(t);
    } else {
        delete t;
    }
    return 0;
}

void CGE_Timer_Manager::release() {
    std::lock_guard<std::recursive_mutex> g(mutex_);
    std::vector<CGE_Timer*> filed;
    for (auto& e : timer_map_) filed.push_back(e.second);
    timer_map_.clear();
    for (CGE_Timer* t : filed) {
        if (t->reactor() != nullptr) t->reactor()->cancel_timer(t, 1);
        delete t;
    }
    clear_timer();
}

void CGE_Timer_Manager::clear_timer() {
    std::lock_guard<std::recursive_mutex> g(mutex_);
    for (CGE_Timer* t : free_timer_list_) delete t;
    free_timer_list_.clear();
}

void CGE_Timer_Manager::end_reactor_event_loop() {
    if (p_reactor_ != nullptr) p_reactor_->end_reactor_event_loop();
}

size_t CGE_Timer_Manager::free_count() {
    std::lock_guard<std::recursive_mutex> g(mutex_);
    return free_timer_list_.size();
}
