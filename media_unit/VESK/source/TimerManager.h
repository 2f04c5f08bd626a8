// Reactor timers behind a manager: a plain call-back, a context, an event id
// and the delays; timer objects come from a free list and are filed by the
// reactor's timer id until freed.
// Results: alloc_timer the timer id or -1; free_timer 0 or -1.
// Thread notes: any thread may allocate and free (recursive mutex); the
// call-backs run in the thread that runs the manager's reactor.
#pragma once

#include <ace/Event_Handler.h>
#include <ace/Reactor.h>
#include <ace/Time_Value.h>

#include <list>
#include <mutex>
#include <unordered_map>

typedef void (*TIMER_CALL_BACK)(void* arg, int eventId, long timerId, int dummy);

class CGE_Timer : public ACE_Event_Handler {
public:
    enum TIMER_ID_VALUE { TIMER_MIN_VALUE = 0, TIMER_INIT_VALUE = -1, TIMER_VALUE_SETTING = -2 };

    explicit CGE_Timer(ACE_Reactor* reactor);
    ~CGE_Timer() override;
    // 0, or -1 for a null context (nothing stored).
    int init(long timerId, void* arg, TIMER_CALL_BACK func, int eventId, int dummy);
    int handle_timeout(const ACE_Time_Value& now, const void* arg) override;
    long time_id() const { return timer_id_; }
    void timer_id(long id) { timer_id_ = id; }

private:
    long timer_id_;
    void* p_arg_;
    int event_id_;
    int dummy_;
    TIMER_CALL_BACK p_func_;
};

class CGE_Timer_Manager {
public:
    explicit CGE_Timer_Manager(unsigned int count);
    ~CGE_Timer_Manager();
    CGE_Timer_Manager(const CGE_Timer_Manager&) = delete;
    CGE_Timer_Manager& operator=(const CGE_Timer_Manager&) = delete;

    static CGE_Timer_Manager* instance();

    bool init(ACE_Reactor* reactor);
    ACE_Reactor* reactor() const { return p_reactor_; }
    void reactor(ACE_Reactor* r) { p_reactor_ = r; }
    long alloc_timer(void* arg, TIMER_CALL_BACK func, int eventId, const ACE_Time_Value& delay,
                     const ACE_Time_Value& interval, int dummy);
    int reset_timer_interval(long timerId, const ACE_Time_Value& interval);
    int free_timer(long timerId);
    void release();
    CGE_Timer* allocate_timer_object();
    void clear_timer();
    void end_reactor_event_loop();
    size_t free_count();

private:
    ACE_Reactor* volatile p_reactor_;
    std::unordered_map<long, CGE_Timer*> timer_map_;
    std::list<CGE_Timer*> free_timer_list_;
    const unsigned int max_free_timers_;
    std::recursive_mutex mutex_;
};
