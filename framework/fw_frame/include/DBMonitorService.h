// The service of "DBMonitorThread": reports the database connections on every
// pass and renews the pooled ones every half minute.
#pragma once

#include <ctime>

#include "IService.h"

class CDBMonitorService : public BP::IService {
public:
    CDBMonitorService();
    CDBMonitorService(const CDBMonitorService& other);
    CDBMonitorService& operator=(const CDBMonitorService& other);
    ~CDBMonitorService() override;

    // Ignores the command; 0.
    int HandleCmd(BP::CCmd* cmd) override;
    // One pass; always 0 so that the thread waits its idle time.
    unsigned Routing() override;

    time_t GetLastRefresh() const { return m_tLastRefresh; }
    void SetLastRefresh(time_t t) { m_tLastRefresh = t; }

private:
    time_t m_tLastRefresh;
};
