// Framework processes on loopback for cross-process tests and benchmarks:
// unit homes laid out from the sample pair configuration, started processes,
// and a plain TCP peer that speaks zorv (register exchange with the digest,
// keep-alives, whole messages).
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace e2e {

// Element types and link ids of the sample pair configuration.
const int kPeerElementType = 40105;            // a's client element towards b
const int kLocalElementType = 10105;           // a's own listener
const char* const kServerLinkId = "VUZ#0001";  // b's listener
const char* const kClientLinkId = "SCU#0001";  // a's client link and a's listener
const char* const kRunning = "Service Runing....";

// Message types of the framework-process test service.
const uint16_t kEchoReq = 0x6F01;
const uint16_t kRelayReq = 0x6F03;
const uint16_t kLoadReq = 0x6F04;
const uint16_t kSinkReq = 0x6F05;
const uint16_t kKeyxReq = 0x6F06;
const uint16_t kRspBase = 0x9000;

const uint32_t kNotSupportMsg = 109100063;  // KEP_NOT_SUPPORT_MSG
const uint32_t kLinkNotAuth = 109100065;    // KEP_LINK_NOT_AUTH

// A folder removed with its contents on destruction.
class ScratchDir {
public:
    explicit ScratchDir(const std::string& tag);
    ~ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;
    const std::string& Path() const { return m_path; }

private:
    std::string m_path;
};

// A TCP port on 127.0.0.1 that was free a moment ago.
int FreePort();

// Runs a program (no shell); its exit status, or -1. Output (stdout and
// stderr) into `output` when given. A non-empty `kepRoot` becomes its KEP_ROOT.
int Run(const std::vector<std::string>& argv, std::string* output = nullptr, const std::string& kepRoot = "");

bool WaitUntil(const std::function<bool()>& condition, int seconds, int pollMs = 20);

std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::string& text, unsigned mode = 0644);

// How a unit's links are carried.
enum class Transport {
    Plain,     // plain TCP: the sample with SecuritySocket switched off
    AsSample,  // as the sample configures it (TLS between the pair)
};

// A unit home: bin/kep_fwproc, config, lib/services/libfw_test_service.so,
// lib/protocols/libzorv.so, log. Its node root (KEP_ROOT: key store, locks)
// is `base`/root-`name`, so each unit of a pair has a key store of its own.
class UnitHome {
public:
    // `base`/`name` becomes the home; role 'a' or 'b' takes that side of the
    // sample pair configuration: the sample's top-level files with those of
    // pair/a or pair/b over them.
    UnitHome(const std::string& base, const std::string& name, char role, Transport transport = Transport::Plain);
    // A home laid out elsewhere (by scripts/run.sh) with its node root.
    static UnitHome Existing(const std::string& dir, const std::string& nodeRoot);

    const std::string& Dir() const { return m_dir; }
    const std::string& NodeRoot() const { return m_root; }
    std::string Path(const std::string& rel) const { return m_dir + "/" + rel; }
    std::string Program() const { return Path("bin/kep_fwproc"); }
    std::string Config(const std::string& name) const;
    void SetConfig(const std::string& name, const std::string& text) const;
    // Replaces every occurrence; false when there is none.
    bool Edit(const std::string& name, const std::string& from, const std::string& to) const;

    // Encrypts `plain` into key.xml entry `entry` (Keys/<entry>) with the key
    // tool and returns the stored text (empty on failure).
    std::string StoreKey(const std::string& entry, const std::string& plain) const;
    // Every ProtocolAuth/Key of net.xml gets the stored text of Keys/FW_NetKey.
    bool UseLinkKey(const std::string& plain) const;

    // Everything the process logged so far (every file below log/).
    std::string Logs() const;
    size_t LogCount(const std::string& text) const;

private:
    UnitHome() = default;

    std::string m_dir;
    std::string m_root;
};

// A started kep_fwproc with its home's node root; its output goes to
// log/stdout.txt of its home.
class Process {
public:
    explicit Process(const UnitHome& home);
    ~Process();
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;

    pid_t Pid() const { return m_pid; }
    std::string Output() const;
    bool WaitForOutput(const std::string& text, int seconds) const;
    // Sends the signal and waits: exit status, 128 + signal, or -1 on time-out.
    int Stop(int signal, int seconds);
    int Wait(int seconds);

private:
    std::string m_outFile;
    pid_t m_pid = -1;
    bool m_reaped = false;
};

// One received zorv message.
struct Message {
    uint16_t type = 0;
    uint32_t rspCode = 0;
    std::string transId;
    std::string raw;  // header and body as received
    std::string Body() const { return raw.size() > 116 ? raw.substr(116) : std::string(); }
};

struct LogOnResult {
    bool answered = false;  // the last register request was answered
    uint32_t code = 0;
    std::string peerLinkId;  // the server's link id (or the nonce for code KEP_LINK_NOT_AUTH)
    int nonceSteps = 0;
};

// HMAC-SHA256 of `text` keyed with `key`, as 64 lower-case hex characters.
std::string HmacSha256Hex(const std::string& key, const std::string& text);

// A zorv body item of tag 1 holding `xml`.
std::string XmlItem(const std::string& xml);
// Text of the first <name>...</name> in `xml` (empty when missing).
std::string XmlField(const std::string& xml, const std::string& name);

class ZorvPeer {
public:
    ZorvPeer() = default;
    ~ZorvPeer();
    ZorvPeer(const ZorvPeer&) = delete;
    ZorvPeer& operator=(const ZorvPeer&) = delete;

    // Connects to 127.0.0.1:port from `sourceIp` (any loopback address).
    bool Connect(int port, const std::string& sourceIp = "127.0.0.1", int seconds = 10);
    void Close();
    bool SendRaw(const std::string& bytes);
    bool Send(uint16_t type, const std::string& transId, const std::string& body = std::string(), uint32_t rspCode = 0,
              uint8_t reserve0 = 0);
    // A whole message, or false on time-out or end of stream.
    bool Receive(Message& out, int seconds);
    // True once the server has closed the connection (anything received
    // before is dropped).
    bool WaitClosed(int seconds);

    // Register exchange: version 0x0101, the digest over linkId + ":" + key
    // keyed with the nonce (or the transaction number before any). An empty
    // key sends no digest.
    LogOnResult LogOn(const std::string& linkId, const std::string& key, int seconds = 10);
    bool KeepAlive(int seconds = 10);

    // Sends a request and waits for the answer of the same transaction.
    bool Request(uint16_t type, const std::string& body, Message& answer, int seconds = 20);

private:
    bool ReadExactly(size_t count, std::string& into, int seconds);

    int m_fd = -1;
    unsigned m_seq = 0;
};

// A 116-byte header in wire order with any packet length.
std::string MakeHeader(uint16_t type, const std::string& transId, uint32_t packetLength, uint16_t version = 0x0100,
                       uint8_t reserve0 = 0, uint8_t reserve1 = 0);

// A new 32-character transaction number for tests.
std::string NewTransId();

}  // namespace e2e
