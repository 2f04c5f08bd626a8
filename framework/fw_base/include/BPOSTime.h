// Process-wide clock of the framework. Works as OSTime::Time(),
// OSTime::Instance().Time() and OSTime::Instance()->Time().
#pragma once

#include <cstdint>
#include <ctime>

namespace BP {

class OSTime {
public:
    static OSTime& Instance() { return m_instance; }
    OSTime* operator->() { return this; }
    virtual ~OSTime() {}

    // Seconds since 1970-01-01 UTC from the wall clock.
    static int64_t Time();
    // The same as time_t.
    static time_t Now() { return static_cast<time_t>(Time()); }

private:
    OSTime() {}
    OSTime(const OSTime&) = delete;
    OSTime& operator=(const OSTime&) = delete;

    static OSTime m_instance;
};

}  // namespace BP
