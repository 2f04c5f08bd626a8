// SimConfig: what the ONVIF camera simulator answers, read from a small JSON
// text. ParseSimConfig does no I/O, so tests and the fuzzer drive it alone.
//
// Keys (all optional):
//   "auth": "none" | "wsse" | "digest" | "basic"; "user", "password", "realm"
//   "tls_keyfile": PEM file with the server key and certificate: HTTPS only
//   "open": operations answered without credentials (GetSystemDateAndTime)
//   "device": {"manufacturer","model","firmware","serial","hardware"}
//   "services": {"media","media2","ptz","imaging","events","analytics",
//                "search","replay","deviceio"}: path of each service offered
//   "video_sources": [token, ...]; "audio_sources": [channels, ...]
//   "audio_outputs": n; "ptz_nodes": n; "inputs": n; "relays": n
//   "profiles": [{"token","name","source","encoder","audio","ptz","fixed"}]
//   "spare_encoders": ["H264", ...]: video encoder configurations in no profile
//   "spare_audio": ["G711", ...]: audio encoder configurations in no profile
//   "audio_source_configs": n (audio source configurations "ASC_1"...)
//   "uri_length": n: stream, replay and snapshot addresses padded to n characters
//   "no_snapshot": true: GetSnapshotUri answers without an address
//   "clock": {"type": "Manual"|"NTP", "dst": bool, "tz": text, "no_record": bool,
//             "ntp_dhcp": bool, "ntp": ["IPv4:addr" | "IPv6:addr" | "DNS:name"]}
//   "presets": n (presets "Preset_1".. named "Preset 1"..; "preset_names": [..] overrides the names)
//   "focus_speed": [min, max] of the continuous focus move; absent: no Continuous part
//   "values": {"key": text or number}: the camera's settings, read and written
//             by the operations (see each operation for its keys)
//   "faults": {"Operation": {"reason","subcode","detail","soap11"}}
//   "delays": {"Operation": milliseconds}
#pragma once

#include <map>
#include <string>
#include <vector>

enum class SimAuth { None, Wsse, Digest, Basic };

struct SimFault {
    std::string reason;   // empty: a fault with no reason text
    std::string subcode;  // e.g. "ter:ActionNotSupported"; empty: none
    std::string detail;   // text of the fault's Detail; empty: none
    bool soap11 = false;  // answer with a SOAP 1.1 fault string
};

struct SimProfile {
    std::string token;
    std::string name;
    std::string source;   // video source token; empty: no source configuration
    std::string encoder;  // "H264", "JPEG", "MPEG4", "H265"; empty: no encoder configuration
    std::string audio;    // "G711", "G726", "AAC"; empty: no audio configurations
    bool ptz = false;     // a PTZ configuration on node "PTZNode_1"
    bool fixed = false;   // the device refuses to delete it
    // Set when a configuration is added: the tokens then named.
    std::string encoderToken;
    std::string audioToken;
    bool audioSource = false;
};

struct SimClock {
    bool ntp = false;  // date-time type NTP (else Manual)
    bool dst = false;
    std::string tz = "UTC0";
    bool noRecord = false;  // GetSystemDateAndTime answers without its record
    bool ntpFromDhcp = false;
    std::vector<std::string> ntpHosts;  // "IPv4:...", "IPv6:...", "DNS:..."
};

struct SimConfig {
    SimAuth auth = SimAuth::None;
    std::string user = "admin";
    std::string password = "admin";
    std::string realm = "onvif_sim";
    std::string tlsKeyFile;
    std::vector<std::string> open = {"GetSystemDateAndTime"};
    std::string manufacturer = "SimVendor";
    std::string model = "SimCam";
    std::string firmware = "1.0";
    std::string serial = "SN0001";
    std::string hardware = "HW1";
    std::map<std::string, std::string> services = {
        {"media", "/onvif/Media"}, {"ptz", "/onvif/PTZ"}, {"imaging", "/onvif/Imaging"}, {"events", "/onvif/Events"}};
    std::vector<std::string> videoSources = {"VideoSource_1"};
    std::vector<int> audioSources;
    int audioOutputs = 0;
    int ptzNodes = 0;
    int inputs = 0;
    int relays = 0;
    std::vector<SimProfile> profiles = {
        {"Profile_1", "main", "VideoSource_1", "H264", "", false, false, "", "", false}};
    std::vector<std::string> spareEncoders;
    std::vector<std::string> spareAudio;
    int audioSourceConfigs = 1;
    SimClock clock;
    std::vector<std::string> presetNames;
    bool focusContinuous = false;
    float focusMin = 0;
    float focusMax = 0;
    int uriLength = 0;
    bool noSnapshot = false;
    std::map<std::string, std::string> values;
    std::map<std::string, SimFault> faults;
    std::map<std::string, int> delaysMs;
};

// 0 on success; 1 when the text is not JSON or a key has the wrong type
// (err then says which).
int ParseSimConfig(const std::string& text, SimConfig& out, std::string& err);
