#include "kep_mediator_security.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "gb35114_module.h"

namespace {

const int kTimeoutMs = 3000;
const size_t kMaxAnswer = 65536;

void PutField(std::string& out, const std::string& field) { out += std::to_string(field.size()) + ":" + field + ","; }

// Splits netstrings; false when the text is not a whole list of them.
bool ReadFields(const std::string& text, std::vector<std::string>& fields) {
    size_t at = 0;
    while (at < text.size()) {
        size_t colon = text.find(':', at);
        if (colon == std::string::npos || colon == at || colon - at > 6) return false;
        for (size_t i = at; i < colon; ++i) {
            if (text[i] < '0' || text[i] > '9') return false;
        }
        const size_t length = std::strtoul(text.substr(at, colon - at).c_str(), nullptr, 10);
        if (colon + 1 + length >= text.size() || text[colon + 1 + length] != ',') return false;
        fields.push_back(text.substr(colon + 1, length));
        at = colon + 2 + length;
    }
    return true;
}

bool WaitFor(int fd, short events) {
    pollfd p{fd, events, 0};
    return ::poll(&p, 1, kTimeoutMs) == 1 && (p.revents & (events | POLLHUP)) != 0;
}

// One exchange with the server; the answer's fields (result first) or a code.
int Call(const char* ipName, const char* portName, const std::vector<std::string>& request,
         std::vector<std::string>& answer) {
    char ip[64] = {0};
    char portText[16] = {0};
    if (getConnectionInfoItem(ipName, ip, sizeof(ip)) != 0 ||
        getConnectionInfoItem(portName, portText, sizeof(portText)) != 0) {
        return KEP_MEDIATOR_NOT_CONFIGURED;
    }
    char* end = nullptr;
    const long port = std::strtol(portText, &end, 10);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    if (end == nullptr || *end != '\0' || port <= 0 || port > 65535 || ::inet_pton(AF_INET, ip, &addr.sin_addr) != 1) {
        return KEP_MEDIATOR_NOT_CONFIGURED;
    }
    addr.sin_port = htons(static_cast<uint16_t>(port));
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) return KEP_MEDIATOR_NOT_REACHABLE;
    int result = KEP_MEDIATOR_NOT_REACHABLE;
    std::string out;
    for (const std::string& field : request) PutField(out, field);
    std::string in;
    do {
        if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0) {
            int error = 0;
            socklen_t length = sizeof(error);
            if (errno != EINPROGRESS || !WaitFor(fd, POLLOUT) ||
                ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0 || error != 0) {
                break;
            }
        }
        size_t sent = 0;
        while (sent < out.size()) {
            if (!WaitFor(fd, POLLOUT)) break;
            const ssize_t n = ::send(fd, out.data() + sent, out.size() - sent, MSG_NOSIGNAL);
            if (n <= 0) break;
            sent += static_cast<size_t>(n);
        }
        if (sent < out.size()) break;
        ::shutdown(fd, SHUT_WR);
        result = KEP_MEDIATOR_BAD_ANSWER;
        char buf[4096];
        bool closed = false;
        while (in.size() <= kMaxAnswer && WaitFor(fd, POLLIN)) {
            const ssize_t n = ::recv(fd, buf, sizeof(buf), 0);
            if (n == 0) {
                closed = true;
                break;
            }
            if (n < 0) break;
            in.append(buf, static_cast<size_t>(n));
        }
        if (!closed || !ReadFields(in, answer) || answer.empty()) break;
        const std::string& code = answer[0];
        if (code.empty() || code.size() > 10 || code.find_first_not_of("0123456789") != std::string::npos) break;
        result = static_cast<int>(std::strtol(code.c_str(), nullptr, 10));
    } while (false);
    ::close(fd);
    return result;
}

std::string Text(const char* text) { return text == nullptr ? std::string() : std::string(text); }

std::string Bytes(const void* data, int length) {
    return data == nullptr || length <= 0 ? std::string() : std::string(static_cast<const char*>(data), length);
}

// Copies an output into the caller's field (terminated when `text`).
bool Put(const std::string& value, void* field, int* length, bool text) {
    if (field == nullptr || length == nullptr || *length <= 0) return false;
    const size_t room = static_cast<size_t>(*length) - (text ? 1 : 0);
    if (value.size() > room) return false;
    std::memcpy(field, value.data(), value.size());
    if (text) static_cast<char*>(field)[value.size()] = '\0';
    *length = static_cast<int>(value.size());
    return true;
}

// Runs the call and hands out `outputs` answer fields into the given fields.
struct Out {
    void* field;
    int* length;
    bool text;
};

int Run(const char* ipName, const char* portName, const std::vector<std::string>& request, std::vector<Out> outs) {
    for (const Out& o : outs) {
        if (o.field == nullptr || o.length == nullptr || *o.length <= 0) return KEP_MEDIATOR_BAD_ARGUMENT;
    }
    std::vector<std::string> answer;
    const int result = Call(ipName, portName, request, answer);
    if (result != KEP_MEDIATOR_OK) return result;
    if (answer.size() != outs.size() + 1) return KEP_MEDIATOR_BAD_ANSWER;
    for (size_t i = 0; i < outs.size(); ++i) {
        if (answer[i + 1].size() + (outs[i].text ? 1 : 0) > static_cast<size_t>(*outs[i].length)) {
            return KEP_MEDIATOR_BAD_ANSWER;
        }
    }
    for (size_t i = 0; i < outs.size(); ++i) Put(answer[i + 1], outs[i].field, outs[i].length, outs[i].text);
    return KEP_MEDIATOR_OK;
}

}  // namespace

extern "C" int svsGetCapability(char* capability, int* length) {
    return Run("SvsIp", "SvsPort", {"svsGetCapability"}, {{capability, length, true}});
}

extern "C" int svsGenRandom(int bytes, char* random, int* length) {
    if (bytes <= 0) return KEP_MEDIATOR_BAD_ARGUMENT;
    return Run("SvsIp", "SvsPort", {"svsGenRandom", std::to_string(bytes)}, {{random, length, true}});
}

extern "C" int caQueryCert(const char* objId, char* signCert, int* signCertLength, char* encCert, int* encCertLength) {
    return Run("CaIp", "CaPort", {"caQueryCert", Text(objId)},
               {{signCert, signCertLength, true}, {encCert, encCertLength, true}});
}

extern "C" int kmsRegistDev(const char* objId, const char* signCert, int signCertLength, const char* encCert,
                            int encCertLength) {
    return Run("KmsIp", "KmsPort",
               {"kmsRegistDev", Text(objId), Bytes(signCert, signCertLength), Bytes(encCert, encCertLength)}, {});
}

extern "C" int kmsGenVKEK(const char* devId, const char* keyVersion, char* vkek, int* vkekLength) {
    return Run("KmsIp", "KmsPort", {"kmsGenVKEK", Text(devId), Text(keyVersion)}, {{vkek, vkekLength, true}});
}

extern "C" int kmsQueryVKEK(const char* devId, const char* keyVersion, const char* peerId, char* vkek,
                            int* vkekLength) {
    return Run("KmsIp", "KmsPort", {"kmsQueryVKEK", Text(devId), Text(keyVersion), Text(peerId)},
               {{vkek, vkekLength, true}});
}

extern "C" int svsTransEncryptVKEK(const char* keyLabel, int keyFlag, const char* vkekCipher, int* vkekCipherLength,
                                   const char* cert, int certLength, char* out, int* outLength) {
    if (vkekCipherLength == nullptr) return KEP_MEDIATOR_BAD_ARGUMENT;
    return Run("SvsIp", "SvsPort",
               {"svsTransEncryptVKEK", Text(keyLabel), std::to_string(keyFlag), Bytes(vkekCipher, *vkekCipherLength),
                Bytes(cert, certLength)},
               {{out, outLength, true}});
}

extern "C" int svsVerifyData(const char* cert, int certLength, const char* data, int dataLength,
                             const unsigned char* signature, int signatureLength) {
    return Run("SvsIp", "SvsPort",
               {"svsVerifyData", Bytes(cert, certLength), Bytes(data, dataLength), Bytes(signature, signatureLength)},
               {});
}

extern "C" int svsSignData(const char* keyLabel, const char* data, int dataLength, unsigned char* signature,
                           int* signatureLength) {
    return Run("SvsIp", "SvsPort", {"svsSignData", Text(keyLabel), Bytes(data, dataLength)},
               {{signature, signatureLength, false}});
}
