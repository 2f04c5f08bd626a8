#include "vuz_onvif_discovery_service.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>

#include "KepErrorCode.h"
#include "KepLogLine.h"

namespace {
const int kDiscoveryPort = 3702;
std::atomic<unsigned> g_probeCounter{0};
}  // namespace

COnvifDiscoveryService* COnvifDiscoveryService::Instance() {
    static COnvifDiscoveryService instance;
    return &instance;
}

COnvifDiscoveryService::COnvifDiscoveryService() { m_socket = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0); }

COnvifDiscoveryService::~COnvifDiscoveryService() {
    if (m_socket >= 0) {
        close(m_socket);
    }
}

std::string COnvifDiscoveryService::BuildProbe(const std::string& messageId) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
           "<SOAP-ENV:Envelope xmlns:SOAP-ENV=\"http://www.w3.org/2003/05/soap-envelope\" "
           "xmlns:wsa=\"http://schemas.xmlsoap.org/ws/2004/08/addressing\" "
           "xmlns:wsd=\"http://schemas.xmlsoap.org/ws/2005/04/discovery\" "
           "xmlns:dn=\"http://www.onvif.org/ver10/network/wsdl\">"
           "<SOAP-ENV:Header><wsa:MessageID>" +
           messageId +
           "</wsa:MessageID>"
           "<wsa:To>urn:schemas-xmlsoap-org:ws:2005:04:discovery</wsa:To>"
           "<wsa:Action>http://schemas.xmlsoap.org/ws/2005/04/discovery/Probe</wsa:Action>"
           "</SOAP-ENV:Header><SOAP-ENV:Body><wsd:Probe><wsd:Types>dn:NetworkVideoTransmitter</wsd:Types>"
           "</wsd:Probe></SOAP-ENV:Body></SOAP-ENV:Envelope>";
}

int COnvifDiscoveryService::SendProbeForGetDevServiceAddr(const std::string& ip, COnvifSoap* session) {
    const char* title = "Onvif discovery send probe for service address.";
    if (session == nullptr || m_socket < 0) {
        KEP_LOGLINE_ERROR(KEP_NULL_POINTER, title, "Input param is null.");
        return KEP_NULL_POINTER;
    }
    struct sockaddr_in addr = {};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(kDiscoveryPort);
    if (inet_pton(AF_INET, ip.c_str(), &addr.sin_addr) != 1) {
        KEP_LOGLINE_ERROR(1, title, "Fail to rebind ip with soap.[ip:%s]", ip.c_str());
        return 1;
    }
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_mapSession[ip] = session;
    }
    char id[64];
    snprintf(id, sizeof(id), "uuid:00000000-0000-4000-8000-%012u", g_probeCounter.fetch_add(1) + 1);
    std::string probe = BuildProbe(id);
    ssize_t sent =
        sendto(m_socket, probe.data(), probe.size(), 0, reinterpret_cast<struct sockaddr*>(&addr), sizeof(addr));
    if (sent != static_cast<ssize_t>(probe.size())) {
        KEP_LOGLINE_ERROR(1, title, "Send probe to ip[%s] failed.", ip.c_str());
        return 1;
    }
    return 0;
}

void COnvifDiscoveryService::CleanMapByIP(const char* ip) {
    if (ip == nullptr) {
        KEP_LOGLINE_ERROR(KEP_NULL_POINTER, "Onvif discovery clean map by ip.", "Input param is null.");
        return;
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_mapSession.erase(ip) != 0) {
        KEP_LOGLINE_INFO("Onvif discovery clean map by ip.", "Find redundant ip[%s] in the map.", ip);
    }
}

COnvifSoap* COnvifDiscoveryService::FindSessionByIP(const std::string& ip) {
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_mapSession.find(ip);
    return it == m_mapSession.end() ? nullptr : it->second;
}
