#include "DBMonitorService.h"

#include "DBDriverManager.h"

CDBMonitorService::CDBMonitorService() : m_tLastRefresh(time(nullptr)) {}

CDBMonitorService::CDBMonitorService(const CDBMonitorService& other)
    : BP::IService(other), m_tLastRefresh(other.m_tLastRefresh) {}

CDBMonitorService& CDBMonitorService::operator=(const CDBMonitorService& other) {
    if (this != &other) {
        BP::IService::operator=(other);
        m_tLastRefresh = other.m_tLastRefresh;
    }
    return *this;
}

CDBMonitorService::~CDBMonitorService() {}

int CDBMonitorService::HandleCmd(BP::CCmd*) { return 0; }

unsigned CDBMonitorService::Routing() {
    time_t now = time(nullptr);
    int64_t elapsed = static_cast<int64_t>(now) - static_cast<int64_t>(m_tLastRefresh);
    // A clock set back refreshes nothing until it has passed the last refresh again.
    if (elapsed > 30) {
        CDBDriverManager::RefreshAllConn();
        m_tLastRefresh = now;
    }
    CDBDriverManager::ReportAllDBConnectState();
    return 0;
}
