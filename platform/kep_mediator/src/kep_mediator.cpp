#include "kep_mediator.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <tinyxml2.h>

#include "gb35114_module.h"

#include <cerrno>
#include <cstdlib>
#include <mutex>
#include <string>

namespace {

struct ServerAddress {
    std::string ip;
    int port = 0;
};

std::mutex g_mutex;
bool g_initialised = false;

const int kConnectTimeoutMs = 2000;

// The server's address from the settings the module holds (setConnectionInfo).
bool ReadAddress(const char* ipName, const char* portName, ServerAddress& out) {
    char ip[64] = {0};
    char port[16] = {0};
    if (getConnectionInfoItem(ipName, ip, sizeof(ip)) != 0) {
        return false;
    }
    (void)getConnectionInfoItem(portName, port, sizeof(port));
    char* end = nullptr;
    const long value = std::strtol(port, &end, 10);
    if (end == nullptr || *end != '\0' || value < 0 || value > 65535) {
        return false;
    }
    out.ip = ip;
    out.port = static_cast<int>(value);
    return true;
}

int CheckServer(const ServerAddress& server) {
    if (server.ip.empty() || server.port <= 0) {
        return KEP_MEDIATOR_NOT_CONFIGURED;
    }
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(server.port));
    if (::inet_pton(AF_INET, server.ip.c_str(), &addr.sin_addr) != 1) {
        return KEP_MEDIATOR_NOT_CONFIGURED;
    }
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) {
        return KEP_MEDIATOR_NOT_REACHABLE;
    }
    int result = KEP_MEDIATOR_NOT_REACHABLE;
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) == 0) {
        result = KEP_MEDIATOR_OK;
    } else if (errno == EINPROGRESS) {
        pollfd poller{fd, POLLOUT, 0};
        if (::poll(&poller, 1, kConnectTimeoutMs) == 1) {
            int error = 0;
            socklen_t length = sizeof(error);
            if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error == 0) {
                result = KEP_MEDIATOR_OK;
            }
        }
    }
    ::close(fd);
    return result;
}

int CheckOne(const char* ipName, const char* portName) {
    {
        std::lock_guard<std::mutex> guard(g_mutex);
        if (!g_initialised) {
            return KEP_MEDIATOR_NOT_INITIALISED;
        }
    }
    ServerAddress server;
    if (!ReadAddress(ipName, portName, server)) {
        return KEP_MEDIATOR_NOT_CONFIGURED;
    }
    return CheckServer(server);
}

}  // namespace

extern "C" int mediatorInit(const char* vendorFile, const char* configFolder) {
    if (vendorFile == nullptr || configFolder == nullptr) {
        return KEP_MEDIATOR_BAD_ARGUMENT;
    }
    tinyxml2::XMLDocument document;
    if (document.LoadFile(vendorFile) != tinyxml2::XML_SUCCESS || document.RootElement() == nullptr) {
        return KEP_MEDIATOR_NO_VENDOR_FILE;
    }
    std::lock_guard<std::mutex> guard(g_mutex);
    g_initialised = true;
    return KEP_MEDIATOR_OK;
}

extern "C" int caCheckServerStatus(void) { return CheckOne("CaIp", "CaPort"); }

extern "C" int kmsCheckServerStatus(void) { return CheckOne("KmsIp", "KmsPort"); }

extern "C" int svsCheckServerStatus(void) { return CheckOne("SvsIp", "SvsPort"); }
