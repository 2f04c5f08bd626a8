#include "e2e_support.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <openssl/evp.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace e2e {

namespace fs = std::filesystem;

namespace {

const size_t kHeaderLength = 116;
const size_t kDevCodeLength = 40;
const uint16_t kRegisterReq = 0x0000;
const uint16_t kRegisterRsp = 0x9000;
const uint16_t kKeepAliveReq = 0x0002;
const uint16_t kKeepAliveRsp = 0x9002;

void Put16(std::string& s, size_t at, uint16_t v) {
    const uint16_t n = htons(v);
    std::memcpy(&s[at], &n, sizeof(n));
}

void Put32(std::string& s, size_t at, uint32_t v) {
    const uint32_t n = htonl(v);
    std::memcpy(&s[at], &n, sizeof(n));
}

uint16_t Get16(const std::string& s, size_t at) {
    uint16_t n;
    std::memcpy(&n, &s[at], sizeof(n));
    return ntohs(n);
}

uint32_t Get32(const std::string& s, size_t at) {
    uint32_t n;
    std::memcpy(&n, &s[at], sizeof(n));
    return ntohl(n);
}

// The header of a message in wire order.
std::string Header(uint16_t version, uint16_t type, uint32_t seq, const std::string& transId, uint32_t rspCode,
                   uint8_t reserve0, uint8_t reserve1, uint32_t packetLength) {
    std::string h(kHeaderLength, '\0');
    Put16(h, 0, version);
    Put16(h, 2, type);
    Put32(h, 4, seq);
    Put32(h, 8, 0);
    std::memcpy(&h[12], transId.data(), std::min<size_t>(transId.size(), 63));
    Put32(h, 76, rspCode);
    h[80] = static_cast<char>(reserve0);
    h[81] = static_cast<char>(reserve1);
    Put32(h, 112, packetLength);
    return h;
}

std::string Now14() {
    const std::time_t t = std::time(nullptr);
    std::tm tm;
    localtime_r(&t, &tm);
    char text[16];
    std::strftime(text, sizeof(text), "%Y%m%d%H%M%S", &tm);
    return text;
}

}  // namespace

// ---- files and processes ----

ScratchDir::ScratchDir(const std::string& tag) {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/" + tag + "-XXXXXX";
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (::mkdtemp(buffer.data()) == nullptr) {
        throw std::runtime_error("mkdtemp failed for " + pattern);
    }
    m_path = buffer.data();
}

ScratchDir::~ScratchDir() {
    std::error_code ec;
    fs::remove_all(m_path, ec);
}

int FreePort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return -1;
    }
    sockaddr_in addr;
    std::memset(&addr, 0, sizeof(addr));
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof(addr);
    int port = -1;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) == 0) {
        port = ntohs(addr.sin_port);
    }
    ::close(fd);
    return port;
}

int Run(const std::vector<std::string>& argv, std::string* output, const std::string& kepRoot) {
    if (argv.empty()) {
        return -1;
    }
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) {
        return -1;
    }
    const pid_t pid = ::fork();
    if (pid < 0) {
        ::close(fds[0]);
        ::close(fds[1]);
        return -1;
    }
    if (pid == 0) {
        const int null = ::open("/dev/null", O_RDONLY);
        if (null >= 0) {
            ::dup2(null, STDIN_FILENO);
        }
        ::dup2(fds[1], STDOUT_FILENO);
        ::dup2(fds[1], STDERR_FILENO);
        if (!kepRoot.empty()) {
            ::setenv("KEP_ROOT", kepRoot.c_str(), 1);
        }
        std::vector<char*> args;
        for (const std::string& a : argv) {
            args.push_back(const_cast<char*>(a.c_str()));
        }
        args.push_back(nullptr);
        ::execvp(args[0], args.data());
        ::_exit(127);
    }
    ::close(fds[1]);
    std::string out;
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(fds[0], buffer, sizeof(buffer));
        if (n > 0) {
            out.append(buffer, static_cast<size_t>(n));
        } else if (n == 0 || errno != EINTR) {
            break;
        }
    }
    ::close(fds[0]);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (output != nullptr) {
        *output = out;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool WaitUntil(const std::function<bool()>& condition, int seconds, int pollMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    for (;;) {
        if (condition()) {
            return true;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(pollMs));
    }
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

void WriteFile(const std::string& path, const std::string& text, unsigned mode) {
    fs::create_directories(fs::path(path).parent_path());
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
    if (fd < 0) {
        throw std::runtime_error("cannot write " + path);
    }
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n <= 0) {
            ::close(fd);
            throw std::runtime_error("cannot write " + path);
        }
        done += static_cast<size_t>(n);
    }
    ::fchmod(fd, mode);
    ::close(fd);
}

UnitHome::UnitHome(const std::string& base, const std::string& name, char role, Transport transport)
    : m_dir(base + "/" + name), m_root(base + "/root-" + name) {
    for (const char* sub : {"bin", "config", "lib/services", "lib/protocols", "log"}) {
        fs::create_directories(Path(sub));
    }
    fs::create_directories(m_root);
    const auto overwrite = fs::copy_options::overwrite_existing;
    fs::copy_file(E2E_FWPROC, Program(), overwrite);
    fs::copy_file(E2E_TEST_SERVICE, Path("lib/services/libfw_test_service.so"), overwrite);
    fs::copy_file(E2E_ZORV, Path("lib/protocols/libzorv.so"), overwrite);
    const std::string sample = E2E_SAMPLE_CONFIG;
    for (const std::string& from : {sample, sample + "/pair/" + std::string(1, role)}) {
        for (const auto& entry : fs::directory_iterator(from)) {
            if (entry.is_regular_file()) {
                fs::copy_file(entry.path(), Path("config/" + entry.path().filename().string()), overwrite);
            }
        }
    }
    if (transport == Transport::Plain) {
        Edit("net.xml", "<SecuritySocket>1</SecuritySocket>", "<SecuritySocket>0</SecuritySocket>");
    }
}

UnitHome UnitHome::Existing(const std::string& dir, const std::string& nodeRoot) {
    UnitHome home;
    home.m_dir = dir;
    home.m_root = nodeRoot;
    return home;
}

std::string UnitHome::Config(const std::string& name) const { return ReadFile(Path("config/" + name)); }

void UnitHome::SetConfig(const std::string& name, const std::string& text) const {
    WriteFile(Path("config/" + name), text);
}

bool UnitHome::Edit(const std::string& name, const std::string& from, const std::string& to) const {
    std::string text = Config(name);
    size_t at = text.find(from);
    if (at == std::string::npos) {
        return false;
    }
    while (at != std::string::npos) {
        text.replace(at, from.size(), to);
        at = text.find(from, at + to.size());
    }
    SetConfig(name, text);
    return true;
}

std::string UnitHome::StoreKey(const std::string& entry, const std::string& plain) const {
    // The value reaches the key tool through an owner-only file, never argv.
    const std::string valueFile = Path("config/.value");
    WriteFile(valueFile, plain + "\n", 0600);
    std::string output;
    const int status =
        Run({E2E_KEYTOOL, "--config", Path("config"), "set-key", entry, "--value-file", valueFile}, &output, m_root);
    std::error_code ec;
    fs::remove(valueFile, ec);
    if (status != 0) {
        std::fprintf(stderr, "kep_keytool failed (%d): %s\n", status, output.c_str());
        return std::string();
    }
    return XmlField(Config("key.xml"), entry);
}

bool UnitHome::UseLinkKey(const std::string& plain) const {
    const std::string stored = StoreKey("FW_NetKey", plain);
    if (stored.empty()) {
        return false;
    }
    const std::string text = Config("net.xml");
    const std::string replaced = std::regex_replace(text, std::regex("<Key>[^<]*</Key>"), "<Key>" + stored + "</Key>");
    SetConfig("net.xml", replaced);
    return replaced != text;
}

std::string UnitHome::Logs() const {
    std::string all;
    std::error_code ec;
    for (const auto& entry : fs::recursive_directory_iterator(Path("log"), ec)) {
        if (entry.is_regular_file()) {
            all += ReadFile(entry.path().string());
        }
    }
    return all;
}

size_t UnitHome::LogCount(const std::string& text) const {
    const std::string logs = Logs();
    size_t count = 0;
    for (size_t at = logs.find(text); at != std::string::npos; at = logs.find(text, at + text.size())) {
        ++count;
    }
    return count;
}

Process::Process(const UnitHome& home) : m_outFile(home.Path("log/stdout.txt")) {
    const std::string program = home.Program();
    const std::string root = home.NodeRoot();
    m_pid = ::fork();
    if (m_pid == 0) {
        ::setenv("KEP_ROOT", root.c_str(), 1);
        const int null = ::open("/dev/null", O_RDONLY);
        const int out = ::open(m_outFile.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        if (null >= 0) {
            ::dup2(null, STDIN_FILENO);
        }
        if (out >= 0) {
            ::dup2(out, STDOUT_FILENO);
            ::dup2(out, STDERR_FILENO);
        }
        // Ends with the test program, also when that one crashes.
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        // A fresh signal state: the caller may ignore or block some.
        sigset_t none;
        sigemptyset(&none);
        ::sigprocmask(SIG_SETMASK, &none, nullptr);
        ::signal(SIGINT, SIG_DFL);
        ::signal(SIGTERM, SIG_DFL);
        ::signal(SIGPIPE, SIG_DFL);
        char* argv[] = {const_cast<char*>(program.c_str()), nullptr};
        ::execv(program.c_str(), argv);
        ::_exit(127);
    }
}

Process::~Process() {
    if (m_pid > 0 && !m_reaped) {
        ::kill(m_pid, SIGKILL);
        (void)Wait(10);
    }
}

std::string Process::Output() const { return ReadFile(m_outFile); }

bool Process::WaitForOutput(const std::string& text, int seconds) const {
    return WaitUntil([&] { return Output().find(text) != std::string::npos; }, seconds);
}

int Process::Stop(int signal, int seconds) {
    if (m_pid <= 0 || m_reaped) {
        return -1;
    }
    ::kill(m_pid, signal);
    return Wait(seconds);
}

int Process::Wait(int seconds) {
    if (m_pid <= 0) {
        return -1;
    }
    int result = -1;
    WaitUntil(
        [&] {
            int status = 0;
            const pid_t done = ::waitpid(m_pid, &status, WNOHANG);
            if (done == m_pid) {
                m_reaped = true;
                result = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
                return true;
            }
            return false;
        },
        seconds);
    return result;
}

// ---- zorv ----

std::string HmacSha256Hex(const std::string& key, const std::string& text) {
    unsigned char mac[EVP_MAX_MD_SIZE];
    size_t length = 0;
    if (EVP_Q_mac(nullptr, "HMAC", nullptr, "SHA256", nullptr, key.data(), key.size(),
                  reinterpret_cast<const unsigned char*>(text.data()), text.size(), mac, sizeof(mac),
                  &length) == nullptr) {
        return std::string();
    }
    static const char* const kDigits = "0123456789abcdef";
    std::string hex;
    for (size_t i = 0; i < length; ++i) {
        hex += kDigits[mac[i] >> 4];
        hex += kDigits[mac[i] & 0x0F];
    }
    return hex;
}

std::string MakeHeader(uint16_t type, const std::string& transId, uint32_t packetLength, uint16_t version,
                       uint8_t reserve0, uint8_t reserve1) {
    return Header(version, type, 0, transId, 0, reserve0, reserve1, packetLength);
}

std::string XmlItem(const std::string& xml) {
    std::string item(6, '\0');
    Put16(item, 0, 1);
    Put32(item, 2, static_cast<uint32_t>(xml.size()));
    return item + xml;
}

std::string XmlField(const std::string& xml, const std::string& name) {
    const std::string open = "<" + name + ">";
    const std::string close = "</" + name + ">";
    const size_t from = xml.find(open);
    if (from == std::string::npos) {
        return std::string();
    }
    const size_t start = from + open.size();
    const size_t end = xml.find(close, start);
    return end == std::string::npos ? std::string() : xml.substr(start, end - start);
}

std::string NewTransId() {
    static std::atomic<unsigned> s_counter{0};
    char text[40];
    std::snprintf(text, sizeof(text), "E2ETEST0%04u%s%06u", static_cast<unsigned>(::getpid() % 10000), Now14().c_str(),
                  s_counter.fetch_add(1) % 1000000);
    return text;
}

ZorvPeer::~ZorvPeer() { Close(); }

void ZorvPeer::Close() {
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
}

bool ZorvPeer::Connect(int port, const std::string& sourceIp, int seconds) {
    Close();
    return WaitUntil(
        [&] {
            m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
            if (m_fd < 0) {
                return false;
            }
            sockaddr_in local;
            std::memset(&local, 0, sizeof(local));
            local.sin_family = AF_INET;
            if (::inet_pton(AF_INET, sourceIp.c_str(), &local.sin_addr) == 1 &&
                ::bind(m_fd, reinterpret_cast<sockaddr*>(&local), sizeof(local)) != 0) {
                Close();
                return false;
            }
            sockaddr_in addr;
            std::memset(&addr, 0, sizeof(addr));
            addr.sin_family = AF_INET;
            addr.sin_port = htons(static_cast<uint16_t>(port));
            addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            if (::connect(m_fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) == 0) {
                return true;
            }
            Close();
            return false;
        },
        seconds, 50);
}

bool ZorvPeer::SendRaw(const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::send(m_fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

bool ZorvPeer::Send(uint16_t type, const std::string& transId, const std::string& body, uint32_t rspCode,
                    uint8_t reserve0) {
    const std::string header = Header(0x0100, type, m_seq++, transId, rspCode, reserve0, 0,
                                      static_cast<uint32_t>(kHeaderLength + body.size()));
    return SendRaw(header + body);
}

bool ZorvPeer::ReadExactly(size_t count, std::string& into, int seconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    std::vector<char> buffer(65536);
    size_t got = 0;
    while (got < count) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        struct pollfd p = {m_fd, POLLIN, 0};
        if (left.count() <= 0 || ::poll(&p, 1, static_cast<int>(left.count())) <= 0) {
            return false;
        }
        const ssize_t n = ::recv(m_fd, buffer.data(), std::min(buffer.size(), count - got), 0);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        into.append(buffer.data(), static_cast<size_t>(n));
        got += static_cast<size_t>(n);
    }
    return true;
}

bool ZorvPeer::Receive(Message& out, int seconds) {
    if (m_fd < 0) {
        return false;
    }
    std::string raw;
    if (!ReadExactly(kHeaderLength, raw, seconds)) {
        return false;
    }
    const uint32_t length = Get32(raw, 112);
    if (length < kHeaderLength || (length > kHeaderLength && !ReadExactly(length - kHeaderLength, raw, seconds))) {
        return false;
    }
    out.type = Get16(raw, 2);
    out.rspCode = Get32(raw, 76);
    out.transId = std::string(raw.data() + 12, strnlen(raw.data() + 12, 64));
    out.raw = raw;
    return true;
}

bool ZorvPeer::WaitClosed(int seconds) {
    if (m_fd < 0) {
        return true;
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    char buffer[4096];
    for (;;) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            return false;
        }
        struct pollfd p = {m_fd, POLLIN, 0};
        if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) {
            continue;
        }
        const ssize_t n = ::recv(m_fd, buffer, sizeof(buffer), 0);
        if (n == 0 || (n < 0 && errno != EINTR && errno != EAGAIN)) {
            return true;
        }
    }
}

LogOnResult ZorvPeer::LogOn(const std::string& linkId, const std::string& key, int seconds) {
    LogOnResult result;
    std::string nonce;
    for (int attempt = 0; attempt < 2; ++attempt) {
        const std::string transId = NewTransId();
        std::string body(kDevCodeLength, '\0');
        std::memcpy(&body[0], linkId.data(), std::min(linkId.size(), kDevCodeLength));
        if (!key.empty()) {
            body += HmacSha256Hex(nonce.empty() ? transId : nonce, linkId + ":" + key);
        }
        const std::string header =
            Header(0x0101, kRegisterReq, 0, transId, 0, 0, 1, static_cast<uint32_t>(kHeaderLength + body.size()));
        Message answer;
        result.answered = false;
        if (!SendRaw(header + body) || !Receive(answer, seconds) || answer.type != kRegisterRsp) {
            return result;
        }
        result.answered = true;
        result.code = answer.rspCode;
        const std::string devCode = answer.raw.size() >= kHeaderLength + kDevCodeLength
                                        ? answer.raw.substr(kHeaderLength, kDevCodeLength)
                                        : std::string();
        result.peerLinkId = std::string(devCode.c_str());
        if (answer.rspCode != kLinkNotAuth || !nonce.empty()) {
            return result;
        }
        nonce = result.peerLinkId;
        ++result.nonceSteps;
    }
    return result;
}

bool ZorvPeer::KeepAlive(int seconds) {
    if (!Send(kKeepAliveReq, std::string())) {
        return false;
    }
    Message answer;
    while (Receive(answer, seconds)) {
        if (answer.type == kKeepAliveRsp) {
            return true;
        }
    }
    return false;
}

bool ZorvPeer::Request(uint16_t type, const std::string& body, Message& answer, int seconds) {
    const std::string transId = NewTransId();
    if (!Send(type, transId, body)) {
        return false;
    }
    while (Receive(answer, seconds)) {
        if (answer.transId == transId) {
            return true;
        }
    }
    return false;
}

}  // namespace e2e
