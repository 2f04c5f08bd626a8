#include "BPOSTime.h"

#include <ctime>

namespace BP {

OSTime OSTime::m_instance;

int64_t OSTime::Time() { return static_cast<int64_t>(std::time(nullptr)); }

}  // namespace BP
