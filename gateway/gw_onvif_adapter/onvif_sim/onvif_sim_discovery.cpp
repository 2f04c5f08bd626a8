#include "onvif_sim_discovery.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <thread>

namespace {

std::string MessageIdOf(const std::string& probe) {
    size_t tag = probe.find("MessageID");
    if (tag == std::string::npos) {
        return std::string();
    }
    size_t start = probe.find('>', tag);
    size_t end = start == std::string::npos ? std::string::npos : probe.find('<', start);
    if (end == std::string::npos) {
        return std::string();
    }
    return probe.substr(start + 1, end - start - 1);
}

void Serve(int fd, std::string deviceUrl) {
    char buf[65536];
    for (;;) {
        struct sockaddr_in from = {};
        socklen_t len = sizeof(from);
        ssize_t n = recvfrom(fd, buf, sizeof(buf), 0, reinterpret_cast<struct sockaddr*>(&from), &len);
        if (n <= 0) {
            continue;
        }
        std::string probe(buf, static_cast<size_t>(n));
        if (probe.find("Probe") == std::string::npos || probe.find("ProbeMatch") != std::string::npos) {
            continue;
        }
        std::string answer = BuildProbeMatch(probe, deviceUrl);
        sendto(fd, answer.data(), answer.size(), 0, reinterpret_cast<struct sockaddr*>(&from), len);
    }
}

}  // namespace

std::string BuildProbeMatch(const std::string& probe, const std::string& deviceUrl) {
    std::string relates = MessageIdOf(probe);
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
           "<SOAP-ENV:Envelope xmlns:SOAP-ENV=\"http://www.w3.org/2003/05/soap-envelope\" "
           "xmlns:wsa=\"http://schemas.xmlsoap.org/ws/2004/08/addressing\" "
           "xmlns:d=\"http://schemas.xmlsoap.org/ws/2005/04/discovery\" "
           "xmlns:dn=\"http://www.onvif.org/ver10/network/wsdl\">"
           "<SOAP-ENV:Header><wsa:MessageID>uuid:5a1e0000-0000-4000-8000-000000000001</wsa:MessageID>"
           "<wsa:RelatesTo>" +
           relates +
           "</wsa:RelatesTo><wsa:To>http://schemas.xmlsoap.org/ws/2004/08/addressing/role/anonymous</wsa:To>"
           "<wsa:Action>http://schemas.xmlsoap.org/ws/2005/04/discovery/ProbeMatches</wsa:Action>"
           "</SOAP-ENV:Header><SOAP-ENV:Body><d:ProbeMatches><d:ProbeMatch>"
           "<wsa:EndpointReference><wsa:Address>urn:uuid:5a1e0000-0000-4000-8000-000000000002</wsa:Address>"
           "</wsa:EndpointReference><d:Types>dn:NetworkVideoTransmitter</d:Types>"
           "<d:Scopes>onvif://www.onvif.org/name/onvif_sim</d:Scopes><d:XAddrs>" +
           deviceUrl +
           "</d:XAddrs><d:MetadataVersion>1</d:MetadataVersion></d:ProbeMatch></d:ProbeMatches>"
           "</SOAP-ENV:Body></SOAP-ENV:Envelope>";
}

int StartDiscoveryResponder(const std::string& host, const std::string& deviceUrl) {
    int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return 1;
    }
    int on = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof(on));
    struct sockaddr_in addr = {};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(3702);
    addr.sin_addr.s_addr = htonl(INADDR_ANY);
    struct ip_mreq group = {};
    if (bind(fd, reinterpret_cast<struct sockaddr*>(&addr), sizeof(addr)) != 0 ||
        inet_pton(AF_INET, "239.255.255.250", &group.imr_multiaddr) != 1 ||
        inet_pton(AF_INET, host.c_str(), &group.imr_interface) != 1 ||
        setsockopt(fd, IPPROTO_IP, IP_ADD_MEMBERSHIP, &group, sizeof(group)) != 0) {
        close(fd);
        return 1;
    }
    std::thread(Serve, fd, deviceUrl).detach();
    return 0;
}
