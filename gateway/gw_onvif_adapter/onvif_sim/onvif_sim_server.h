// OnvifSimServer: a camera that speaks the ONVIF device, media and PTZ
// services as its SimConfig says, on a loopback port the system picks.
//
// Threads: Run() accepts on the calling thread and serves each connection on
// a thread of its own; the configuration is read-only once Run() starts.
#pragma once

#include "onvif_sim_config.h"

#include <atomic>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

struct soap;

class OnvifSimServer {
public:
    explicit OnvifSimServer(const SimConfig& cfg)
        : m_cfg(cfg), m_profiles(cfg.profiles), m_clock(cfg.clock), m_values(cfg.values) {
        for (size_t i = 0; i < cfg.presetNames.size(); ++i) {
            m_presets.emplace_back("Preset_" + std::to_string(i + 1), cfg.presetNames[i]);
        }
    }

    // Binds `host` (an IPv4 address) on the given port (0: the system
    // picks). 0 or 1.
    int Bind(const std::string& host, int port);
    int Port() const { return m_port; }
    // Serves until the process ends; 1 when accepting fails. "GET /stats"
    // answers "connections=<accepted so far>", "GET /value?<key>" the value.
    int Run();
    unsigned long Connections() const { return m_connections.load(); }

    const SimConfig& Config() const { return m_cfg; }

    // The camera's current profiles (a copy); profiles change through
    // CreateProfile and DeleteProfile.
    std::vector<SimProfile> Profiles() const;
    // The new profile's token.
    std::string CreateProfile(const std::string& name) const;
    // 0 deleted; 1 no such profile; 2 the profile is fixed.
    int DeleteProfile(const std::string& token) const;
    // Runs `change` on the profile under the lock: its result, or 1 when
    // there is no such profile.
    int ChangeProfile(const std::string& token, const std::function<int(SimProfile&)>& change) const;
    // Presets (token, name), and their change: SetPreset answers the token.
    std::vector<std::pair<std::string, std::string>> Presets() const;
    std::string SetPreset(const std::string& token, const std::string& name) const;
    bool RemovePreset(const std::string& token) const;
    // The camera's clock settings (a copy) and their change.
    SimClock Clock() const;
    void SetClock(const SimClock& clock) const;
    // Token and encoding of every video (audio) encoder configuration.
    std::vector<std::pair<std::string, std::string>> VideoEncoders() const;
    std::vector<std::pair<std::string, std::string>> AudioEncoders() const;
    // The camera's settings by key ("values" of the configuration and what
    // the operations wrote since): the text, or `def` when unset.
    std::string Value(const std::string& key, const std::string& def = std::string()) const;
    int IntValue(const std::string& key, int def) const;
    double NumberValue(const std::string& key, double def) const;
    bool HasValue(const std::string& key) const;
    void SetValue(const std::string& key, const std::string& value) const;
    // Appends to a list kept under `key` (one text per line) and reads it.
    void AppendValue(const std::string& key, const std::string& value) const;
    std::string BaseUrl() const;
    const std::string& Host() const { return m_host; }

    // Called by each operation before it answers: the configured delay, the
    // credential check and the configured fault. SOAP_OK to go on, else the
    // code the operation returns.
    int Enter(struct soap* soap, const char* operation) const;

private:
    int CheckAuth(struct soap* soap, const char* operation) const;

    SimConfig m_cfg;
    mutable std::mutex m_profilesMutex;
    mutable std::vector<SimProfile> m_profiles;                          // under m_profilesMutex
    mutable int m_created = 0;                                           // under m_profilesMutex
    mutable SimClock m_clock;                                            // under m_profilesMutex
    mutable std::vector<std::pair<std::string, std::string>> m_presets;  // under m_profilesMutex
    mutable std::map<std::string, std::string> m_values;                 // under m_profilesMutex
    std::string m_host = "127.0.0.1";
    struct soap* m_listener = nullptr;
    int m_port = 0;
    std::atomic<unsigned long> m_connections{0};
};
