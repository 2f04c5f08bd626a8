#include "kep_mediator.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <tinyxml2.h>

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
ServerAddress g_ca;
ServerAddress g_kms;
ServerAddress g_svs;

const int kConnectTimeoutMs = 2000;

std::string Text(const tinyxml2::XMLElement* root, const char* name) {
    const tinyxml2::XMLElement* element = root->FirstChildElement(name);
    const char* text = element != nullptr ? element->GetText() : nullptr;
    return text != nullptr ? text : "";
}

bool ReadAddress(const tinyxml2::XMLElement* root, const char* ipName, const char* portName, ServerAddress& out) {
    out.ip = Text(root, ipName);
    const std::string port = Text(root, portName);
    char* end = nullptr;
    const long value = std::strtol(port.c_str(), &end, 10);
    if (!port.empty() && (end == nullptr || *end != '\0' || value < 0 || value > 65535)) {
        return false;
    }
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

int CheckOne(const ServerAddress& (*pick)()) {
    ServerAddress server;
    {
        std::lock_guard<std::mutex> guard(g_mutex);
        if (!g_initialised) {
            return KEP_MEDIATOR_NOT_INITIALISED;
        }
        server = pick();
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

extern "C" int setConnectionInfo(const char* configFolder, const char* serverXml) {
    if (configFolder == nullptr || serverXml == nullptr) {
        return KEP_MEDIATOR_BAD_ARGUMENT;
    }
    tinyxml2::XMLDocument document;
    if (document.Parse(serverXml) != tinyxml2::XML_SUCCESS || document.RootElement() == nullptr ||
        std::string(document.RootElement()->Name()) != "Content") {
        return KEP_MEDIATOR_BAD_SERVER_XML;
    }
    const tinyxml2::XMLElement* root = document.RootElement();
    ServerAddress ca;
    ServerAddress kms;
    ServerAddress svs;
    if (!ReadAddress(root, "CaIp", "CaPort", ca) || !ReadAddress(root, "KmsIp", "KmsPort", kms) ||
        !ReadAddress(root, "SvsIp", "SvsPort", svs)) {
        return KEP_MEDIATOR_BAD_SERVER_XML;
    }
    std::lock_guard<std::mutex> guard(g_mutex);
    if (!g_initialised) {
        return KEP_MEDIATOR_NOT_INITIALISED;
    }
    // A settings text names one server; the others keep theirs.
    if (!ca.ip.empty()) g_ca = ca;
    if (!kms.ip.empty()) g_kms = kms;
    if (!svs.ip.empty()) g_svs = svs;
    return KEP_MEDIATOR_OK;
}

extern "C" int caCheckServerStatus(void) {
    return CheckOne([]() -> const ServerAddress& { return g_ca; });
}

extern "C" int kmsCheckServerStatus(void) {
    return CheckOne([]() -> const ServerAddress& { return g_kms; });
}

extern "C" int svsCheckServerStatus(void) {
    return CheckOne([]() -> const ServerAddress& { return g_svs; });
}
