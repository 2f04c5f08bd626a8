// VtSimDevice: a simulated camera or recorder speaking the device protocol,
// used by the tests of the SDK and of the adapter (program vtsdk_sim). It
// keeps the configuration records clients write (op "cfg"), answers reads
// with them, logs every command, keeps presets, cruise tracks, device logs
// and card recordings, and pushes ffmpeg-made RTP for negotiated media.
// Failures are set per op or per record kind (SetError).
//
// Threads: one accept thread, one thread per link. PushAlarm, DropAll and
// Stop may be called from any thread.
#pragma once

#include <atomic>
#include <cstring>
#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "VtLink.h"

namespace vtsim {

// One control record a client sent (op "cfg", action "do" or "set").
struct VtSimAction {
    std::string kind;
    std::string action;
    uint64_t channel = 0;
    std::string bytes;
};

struct VtSimConfig {
    std::string listenIp = "127.0.0.1";
    uint16_t port = 0;
    std::string certFile, keyFile, keyPassword, clientCaFile;  // TLS when certFile is set
    std::string user = "admin";
    std::string password;
    std::string deviceId = "SIM0000001";
    std::string deviceType = "IPC";
    std::string model = "VT-SIM";
    std::string serial = "SN-0001";
    unsigned channels = 1;
    uint64_t loginError = 0;                   // non-zero: every log-in is refused with this error
    std::map<std::string, uint64_t> opErrors;  // op -> error number the device answers
    std::string platformIp, backupIp;
    // Active registration: gateway address and port; empty for none.
    std::string registerIp;
    uint16_t registerPort = 0;
    std::string registerCaFile;  // TLS to the gateway when set
    // Discovery: the address whose UDP port 8686 answers probes; empty for none.
    std::string discoveryIp;
    uint16_t discoveryPort = 8686;
    std::string discoveryAnswer;  // what is sent back; empty: the regular answer
    // Media: the folder where the SDP of each pushed session is written
    // ("session-<id>.sdp"); ffmpeg makes the RTP.
    std::string mediaDir = "/tmp";
    std::string ffmpeg = "ffmpeg";
    uint64_t videoCodec = 96;  // PU_ENCODE_TYPE_E of the media-play answer
    uint64_t audioCodec = 19;
    std::string mediaPeerIp;  // the answer's peer address; empty: listenIp
};

class VtSimDevice {
public:
    explicit VtSimDevice(const VtSimConfig& config);
    ~VtSimDevice();
    // Starts listening (and registering, when configured); false on failure.
    bool Start(std::string& err);
    uint16_t Port() const { return m_port; }
    // Sends one alarm to every logged-in link; the number of links reached.
    int PushAlarm(uint64_t channel, uint64_t type, uint64_t action);
    // Closes every link at once (a device restart as the gateway sees it).
    void DropAll();
    // Registers once to the configured gateway; the answer code, or -1.
    int RegisterOnce(std::string& redirect);
    void Stop();
    // The regular answer to a discovery probe.
    static std::string DiscoveryAnswer();
    int ProbesAnswered() const { return m_probes.load(); }
    int LoggedIn() const { return m_loggedIn.load(); }
    // The last guard state a client set (0 armed, 1 disarmed), -1 before any.
    int GuardState() const { return m_guardState.load(); }
    // Analysis: the last subscription fields and the data received so far.
    std::map<std::string, std::string> LastAiSubscription();
    std::vector<std::string> AiDataReceived();
    std::string LastTask();
    // Pushes analysis data (raw bytes) to every logged-in link; links reached.
    int PushAiData(const std::string& raw);
    // Media sessions: pushing now, and key frames asked for.
    int ActivePushes();
    int KeyFrames() const { return m_keyFrames.load(); }
    // The SDP file of a session id.
    std::string SdpPath(uint64_t session) const;

    // Configuration records, by kind and channel (see PROTOCOL.md "cfg").
    // A record never set answers a read with the client's own record.
    void SetRecord(const std::string& kind, uint64_t channel, const void* data, size_t size);
    bool GetRecord(const std::string& kind, uint64_t channel, std::string& bytes);
    template <class T>
    bool Record(const std::string& kind, uint64_t channel, T& out) {
        std::string b;
        if (!GetRecord(kind, channel, b) || b.size() != sizeof(T)) return false;
        memcpy(&out, b.data(), sizeof(T));
        return true;
    }
    // What clients sent with "do" and "set", oldest first; kind empty: all.
    std::vector<VtSimAction> Actions(const std::string& kind = std::string());
    void ClearActions();
    // Makes an op (or "cfg:<kind>", "cfg:<kind>:<action>") fail with err; 0 clears.
    void SetError(const std::string& key, uint64_t err);
    // Device logs of a log type (1 operation, 2 exception, 3 alarm): count texts "<type>-<n>".
    void SetLogCount(uint64_t type, uint64_t count);
    // Recordings on the device's card: count of them, and whether the device searches in UTC (else 10003).
    void SetRecordings(uint64_t count, bool utcSearch);
    std::string LastJsonPath();
    // The fields of the latest media_play request.
    std::map<std::string, std::string> LastMediaPlay();
    // The password the device now has (after a change by a client).
    std::string Password();

private:
    struct Link {
        std::unique_ptr<vtproto::VtLink> link;
        bool loggedIn = false;
        std::thread thread;
    };
    void AcceptLoop();
    void DiscoveryLoop();
    void Serve(Link* link);

    VtSimConfig m_config;
    std::unique_ptr<vtproto::VtTlsContext> m_tls;
    int m_listenFd = -1;
    uint16_t m_port = 0;
    std::thread m_acceptThread;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_loggedIn{0};
    std::atomic<int> m_guardState{-1};
    int m_udpFd = -1;
    std::thread m_udpThread;
    std::atomic<int> m_probes{0};
    std::mutex m_mutex;
    std::list<std::unique_ptr<Link>> m_links;     // guarded by m_mutex
    std::map<std::string, std::string> m_aiSubs;  // guarded by m_mutex
    std::vector<std::string> m_aiData;            // guarded by m_mutex (hex)
    std::string m_lastTask;                       // guarded by m_mutex
    struct Media {
        std::string dstIp;
        uint16_t port = 0;
        int pid = -1;  // the ffmpeg child while pushing
    };
    std::map<uint64_t, Media> m_media;  // guarded by m_mutex
    uint64_t m_nextSession = 1;         // guarded by m_mutex
    std::atomic<int> m_keyFrames{0};
    void StopMedia(Media& m);
    // Answers op "cfg" (m_mutex taken inside).
    void HandleCfg(const vtproto::VtFrame& in, vtproto::VtFrame& out);
    void HandlePlain(const std::string& op, const vtproto::VtFrame& in, vtproto::VtFrame& out);
    uint64_t ErrorFor(const std::string& key);
    std::map<std::string, std::string> m_records;                   // "kind/channel" -> bytes; guarded by m_mutex
    std::vector<VtSimAction> m_actions;                             // guarded by m_mutex
    std::map<std::string, uint64_t> m_errors;                       // guarded by m_mutex
    std::map<uint64_t, std::map<uint64_t, std::string>> m_presets;  // channel -> index -> name; guarded by m_mutex
    std::map<std::string, std::string> m_cruises;                   // "channel/index" -> record; guarded by m_mutex
    std::map<uint64_t, uint64_t> m_logCounts;                       // guarded by m_mutex
    std::string m_exportPassword;                                   // guarded by m_mutex
    std::map<std::string, std::string> m_lastMediaPlay;             // guarded by m_mutex
    uint64_t m_recordings = 0;                                      // guarded by m_mutex
    bool m_utcSearch = true;                                        // guarded by m_mutex
    std::string m_lastJsonPath;
    int m_cacheRecord =
        1;  // guarded by m_mutex (PU_CACHERECORD)                                     // guarded by m_mutex
};

}  // namespace vtsim
