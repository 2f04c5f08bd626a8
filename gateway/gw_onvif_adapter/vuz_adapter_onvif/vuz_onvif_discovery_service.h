// COnvifDiscoveryService: the adapter's WS-Discovery side. This holds the
// unicast probe that asks one device for its device service address and the
// table of sessions waiting for that answer; reading the probe matches comes
// with the adapter's SDK object.
//
// Threads: every call may come from any thread; the table is under m_mutex.
#pragma once

#include <map>
#include <mutex>
#include <string>

class COnvifSoap;

class COnvifDiscoveryService {
public:
    static COnvifDiscoveryService* Instance();

    // Remembers `session` under `ip` (replacing an earlier one) and sends a
    // unicast probe for network video transmitters to port 3702 of `ip`.
    // 0 sent; 1 not sent (bad address, send failure); 119101350 (KEP_NULL_POINTER)
    // a null session or no probe socket.
    int SendProbeForGetDevServiceAddr(const std::string& ip, COnvifSoap* session);
    // Forgets the session remembered under `ip`.
    void CleanMapByIP(const char* ip);
    // The session waiting under `ip`, or null.
    COnvifSoap* FindSessionByIP(const std::string& ip);

    // The probe text sent, with its message id (exposed for tests).
    static std::string BuildProbe(const std::string& messageId);

private:
    COnvifDiscoveryService();
    ~COnvifDiscoveryService();

    std::mutex m_mutex;
    std::map<std::string, COnvifSoap*> m_mapSession;  // under m_mutex; sessions not owned
    int m_socket = -1;
};
