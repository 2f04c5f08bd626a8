// Flux control: each message type has a level (0..3), each level a limit in
// percent of a service thread's queue capacity; a command is queued only while
// the queue's fill is below the limit of its type's level. Settings come from
// "fluxControl.xml" in the configuration folder.
#pragma once

#include "ConfigAlarm.h"

#include <string>

namespace BP {

class CFluxControl : public CConfigAlarmer {
public:
    static constexpr int MSG_TYPE_NUM = 65536;
    static constexpr int LEVEL_NUM = 4;

    static CFluxControl& Instance();
    CFluxControl* operator->() { return this; }
    ~CFluxControl() override = default;

    // False for a type outside 0..65535, a capacity below 1 or a negative count
    // (level unchanged); otherwise level := the type's level, and true when
    // count * 100 / capacity is below that level's limit.
    bool CheckIfAllowPush(int msgType, int capacity, int count, unsigned short& level) const;
    // Types that are never refused: 0..2, 0x8001..0x8005, 0x9000..0x9002.
    bool CheckIfBPSystemMsg(int msgType) const;
    // True when count * 100 / capacity is at most the level's limit * 0.7.
    bool CheckIfResume(int capacity, int count, unsigned short level) const;

    int GetLevelOfMsg(int msgType, unsigned short& level) const;
    int SetLevelOfMsg(int msgType, unsigned short level);
    int GetLimitOfLevel(int level, unsigned short& limit) const;
    int SetLimitOfLevel(int level, unsigned short limit);

    // Reads "fluxControl.xml" of the configuration folder.
    void Init();
    // Reads the given file (what Init does once it has the path).
    void LoadFile(const std::string& path);
    // Back to the defaults (level 0 for every type, limit 100 for every level).
    void Uninit();

private:
    CFluxControl();
    CFluxControl(const CFluxControl&) = delete;
    CFluxControl& operator=(const CFluxControl&) = delete;
    void Reset();

    unsigned short m_szLevelOfMsg[MSG_TYPE_NUM];
    unsigned short m_szLimitOfLevel[LEVEL_NUM];
};

}  // namespace BP
