// VtSimDevice: a simulated camera or recorder speaking the device protocol,
// used by the tests of the SDK and of the adapter (program vtsdk_sim).
//
// Threads: one accept thread, one thread per link. PushAlarm, DropAll and
// Stop may be called from any thread.
#pragma once

#include <atomic>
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
};

}  // namespace vtsim
