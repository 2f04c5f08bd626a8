#include "VtSimDevice.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstring>
#include <sys/socket.h>
#include <unistd.h>

#include <ctime>

#include "KepBaseUtil.h"
#include "VtAuth.h"
#include "vtpusdk.h"

namespace vtsim {

using vtproto::VtFrame;
using vtproto::VtFrameType;

VtSimDevice::VtSimDevice(const VtSimConfig& config) : m_config(config) {}

VtSimDevice::~VtSimDevice() { Stop(); }

bool VtSimDevice::Start(std::string& err) {
    if (!m_config.certFile.empty()) {
        m_tls = vtproto::VtTlsContext::MakeServer(m_config.certFile, m_config.keyFile, m_config.keyPassword,
                                                  m_config.clientCaFile, err);
        if (!m_tls) return false;
    }
    m_listenFd = vtproto::VtListen(m_config.listenIp, m_config.port, m_port);
    if (m_listenFd < 0) {
        err = "listen failed";
        return false;
    }
    m_acceptThread = std::thread(&VtSimDevice::AcceptLoop, this);
    if (!m_config.discoveryIp.empty()) {
        struct sockaddr_in sa;
        memset(&sa, 0, sizeof(sa));
        sa.sin_family = AF_INET;
        sa.sin_port = htons(m_config.discoveryPort);
        m_udpFd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        if (m_udpFd < 0 || inet_pton(AF_INET, m_config.discoveryIp.c_str(), &sa.sin_addr) != 1 ||
            bind(m_udpFd, reinterpret_cast<sockaddr*>(&sa), sizeof(sa)) != 0) {
            err = "discovery port: " + std::string(strerror(errno));
            return false;
        }
        m_udpThread = std::thread(&VtSimDevice::DiscoveryLoop, this);
    }
    return true;
}

std::string VtSimDevice::DiscoveryAnswer() {
    return "<?xml version=\"1.0\"?><MESSAGE Version=\"1.0\"><RESPONSE Type=\"DEVICE_INFOMATION_RSP\"/></MESSAGE>";
}

void VtSimDevice::DiscoveryLoop() {
    while (!m_stop.load()) {
        struct pollfd p = {m_udpFd, POLLIN, 0};
        if (poll(&p, 1, 200) <= 0) continue;
        char buf[2048];
        struct sockaddr_in from;
        socklen_t len = sizeof(from);
        ssize_t n = recvfrom(m_udpFd, buf, sizeof(buf), 0, reinterpret_cast<sockaddr*>(&from), &len);
        if (n <= 0 || std::string(buf, static_cast<size_t>(n)).find("DEVICE_INFOMATION_REQ") == std::string::npos)
            continue;
        std::string answer = m_config.discoveryAnswer.empty() ? DiscoveryAnswer() : m_config.discoveryAnswer;
        sendto(m_udpFd, answer.data(), answer.size(), 0, reinterpret_cast<sockaddr*>(&from), len);
        ++m_probes;
    }
}

void VtSimDevice::Stop() {
    if (m_stop.exchange(true)) return;
    if (m_listenFd >= 0) shutdown(m_listenFd, SHUT_RDWR);
    if (m_acceptThread.joinable()) m_acceptThread.join();
    if (m_udpThread.joinable()) m_udpThread.join();
    if (m_udpFd >= 0) close(m_udpFd);
    m_udpFd = -1;
    if (m_listenFd >= 0) close(m_listenFd);
    m_listenFd = -1;
    DropAll();
    std::lock_guard<std::mutex> lock(m_mutex);
    for (auto& kv : m_media) StopMedia(kv.second);
    m_media.clear();
}

void VtSimDevice::DropAll() {
    std::list<std::unique_ptr<Link>> links;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        links.swap(m_links);
    }
    for (auto& l : links) l->link->Shutdown();
    for (auto& l : links) {
        if (l->thread.joinable()) l->thread.join();
    }
}

void VtSimDevice::AcceptLoop() {
    while (!m_stop.load()) {
        struct pollfd p = {m_listenFd, POLLIN, 0};
        if (poll(&p, 1, 200) <= 0) continue;
        int fd = accept4(m_listenFd, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) continue;
        std::string err;
        std::unique_ptr<vtproto::VtLink> link = vtproto::VtLink::Adopt(fd, m_tls.get(), 3000, err);
        if (!link) continue;
        std::lock_guard<std::mutex> lock(m_mutex);
        m_links.emplace_back(new Link());
        Link* l = m_links.back().get();
        l->link = std::move(link);
        l->thread = std::thread(&VtSimDevice::Serve, this, l);
    }
}

int VtSimDevice::RegisterOnce(std::string& redirect) {
    std::string err;
    std::unique_ptr<vtproto::VtTlsContext> tls;
    if (!m_config.registerCaFile.empty()) {
        tls = vtproto::VtTlsContext::MakeClient(m_config.registerCaFile, "", "", "", err);
        if (!tls) return -1;
    }
    std::unique_ptr<vtproto::VtLink> link =
        vtproto::VtLink::Connect(m_config.registerIp, m_config.registerPort, tls.get(), 3000, err);
    if (!link) return -1;
    VtFrame reg;
    reg.type = VtFrameType::Register;
    reg.fields["device_id"] = m_config.deviceId;
    reg.fields["device_type"] = m_config.deviceType;
    reg.fields["listen_port"] = std::to_string(m_port);
    if (!link->Send(reg)) return -1;
    VtFrame answer;
    if (link->Recv(answer, 10000) != vtproto::kVtLinkOk || answer.type != VtFrameType::RegisterAnswer) return -1;
    int code = static_cast<int>(answer.GetU64("code", 999));
    if (code != 0) {
        redirect = answer.Get("redirect_ip") + ":" + answer.Get("redirect_port");
        return code;
    }
    // Accepted: the gateway logs in over this link.
    std::lock_guard<std::mutex> lock(m_mutex);
    m_links.emplace_back(new Link());
    Link* l = m_links.back().get();
    l->link = std::move(link);
    l->thread = std::thread(&VtSimDevice::Serve, this, l);
    return 0;
}

int VtSimDevice::PushAlarm(uint64_t channel, uint64_t type, uint64_t action) {
    VtFrame ev;
    ev.type = VtFrameType::Event;
    ev.fields["kind"] = "alarm";
    ev.fields["channel"] = std::to_string(channel);
    ev.fields["type"] = std::to_string(type);
    ev.fields["action"] = std::to_string(action);
    static std::atomic<uint64_t> alarmId{1};
    ev.fields["alarm_id"] = std::to_string(alarmId.fetch_add(1));
    time_t now = time(nullptr);
    struct tm tmv;
    gmtime_r(&now, &tmv);
    char text[16];
    strftime(text, sizeof(text), "%Y%m%d%H%M%S", &tmv);
    ev.fields["time"] = text;
    int reached = 0;
    std::lock_guard<std::mutex> lock(m_mutex);
    for (auto& l : m_links) {
        if (l->loggedIn && l->link->Send(ev)) ++reached;
    }
    return reached;
}

std::string VtSimDevice::SdpPath(uint64_t session) const {
    return m_config.mediaDir + "/session-" + std::to_string(session) + ".sdp";
}

void VtSimDevice::StopMedia(Media& m) {
    if (m.pid > 0) {
        kill(m.pid, SIGTERM);
        waitpid(m.pid, nullptr, 0);
        m.pid = -1;
    }
}

int VtSimDevice::ActivePushes() {
    std::lock_guard<std::mutex> lock(m_mutex);
    int n = 0;
    for (auto& kv : m_media) n += kv.second.pid > 0 ? 1 : 0;
    return n;
}

std::map<std::string, std::string> VtSimDevice::LastAiSubscription() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_aiSubs;
}

std::vector<std::string> VtSimDevice::AiDataReceived() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_aiData;
}

std::string VtSimDevice::LastTask() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_lastTask;
}

int VtSimDevice::PushAiData(const std::string& raw) {
    std::string hex(raw.size() * 2, '0');
    if (!raw.empty())
        KEP_BinaryToHexes(reinterpret_cast<const unsigned char*>(raw.data()), static_cast<int>(raw.size()), &hex[0]);
    VtFrame ev;
    ev.type = VtFrameType::Event;
    ev.fields["kind"] = "ai_data";
    ev.fields["data"] = hex;
    int reached = 0;
    std::lock_guard<std::mutex> lock(m_mutex);
    for (auto& l : m_links) {
        if (l->loggedIn && l->link->Send(ev)) ++reached;
    }
    return reached;
}

void VtSimDevice::Serve(Link* l) {
    std::string nonce;
    std::string user;
    for (;;) {
        VtFrame in;
        if (l->link->Recv(in, -1) != vtproto::kVtLinkOk) break;
        VtFrame out;
        out.seq = in.seq;
        out.type = VtFrameType::Answer;
        if (in.type == VtFrameType::Bye) break;
        if (in.type == VtFrameType::Hello) {
            user = in.Get("user");
            nonce = vtproto::MakeNonce();
            out.type = VtFrameType::Challenge;
            out.fields["nonce"] = nonce;
        } else if (in.type == VtFrameType::Auth) {
            std::string expected = vtproto::AuthProof(nonce, user, m_config.password);
            nonce.clear();  // one proof per challenge
            if (m_config.loginError != 0) {
                out.fields["err"] = std::to_string(m_config.loginError);
            } else if (user != m_config.user || !vtproto::ProofMatches(expected, in.Get("proof"))) {
                out.fields["err"] = "2";
            } else {
                out.fields["err"] = "0";
                out.fields["device_id"] = m_config.deviceId;
                out.fields["model"] = m_config.model;
                out.fields["channels"] = std::to_string(m_config.channels);
                std::lock_guard<std::mutex> lock(m_mutex);
                if (!l->loggedIn) ++m_loggedIn;
                l->loggedIn = true;
            }
        } else if (in.type == VtFrameType::Request) {
            bool loggedIn;
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                loggedIn = l->loggedIn;
            }
            std::string op = in.Get("op");
            auto failing = m_config.opErrors.find(op);
            uint64_t runtimeError = ErrorFor(op);
            if (!loggedIn) {
                out.fields["err"] = "5";
            } else if (failing != m_config.opErrors.end()) {
                out.fields["err"] = std::to_string(failing->second);
            } else if (runtimeError != 0) {
                out.fields["err"] = std::to_string(runtimeError);
            } else if (op == "cfg") {
                HandleCfg(in, out);
            } else if (op == "restore" || op == "change_password" || op == "config_export" || op == "config_import" ||
                       op == "talk_start" || op == "talk_stop") {
                HandlePlain(op, in, out);
            } else if (op == "guard") {
                m_guardState = static_cast<int>(in.GetU64("state", 9));
                out.fields["err"] = "0";
            } else if (op == "get_platform") {
                out.fields["err"] = "0";
                out.fields["enable"] = "1";
                out.fields["device_id"] = m_config.deviceId;
                out.fields["platform_ip"] = m_config.platformIp;
                out.fields["backup_ip"] = m_config.backupIp;
                out.fields["platform_port"] = "5062";
                out.fields["connect_type"] = "1";
            } else if (op == "ai_option") {
                std::lock_guard<std::mutex> lock(m_mutex);
                if (in.Get("name") == "0") {
                    m_aiSubs = in.fields;
                } else {
                    m_aiData.push_back(in.Get("data"));
                }
                out.fields["err"] = "0";
            } else if (op == "task") {
                std::string raw;
                vtproto::UnescapeValue(in.Get("json"), raw);
                std::lock_guard<std::mutex> lock(m_mutex);
                m_lastTask = raw;
                out.fields["err"] = "0";
            } else if (op == "media_play") {
                {
                    std::lock_guard<std::mutex> lock(m_mutex);
                    m_lastMediaPlay = in.fields;
                }
                uint64_t ch = in.GetU64("channel");
                bool valid = ch == 101 || (ch > 2000 && ch <= 2000 + m_config.channels);
                uint64_t port = in.GetU64("video_port");
                std::string dst = in.Get("dst_ip");
                if (!valid) {
                    out.fields["err"] = "10006";
                } else if (port > 65535 || dst.empty()) {
                    out.fields["err"] = "3";
                } else {
                    std::lock_guard<std::mutex> lock(m_mutex);
                    uint64_t id = m_nextSession++;
                    Media& m = m_media[id];
                    m.dstIp = dst;
                    m.port = static_cast<uint16_t>(port);
                    out.fields["err"] = "0";
                    out.fields["session"] = std::to_string(id);
                    out.fields["peer_ip"] = m_config.mediaPeerIp.empty() ? m_config.listenIp : m_config.mediaPeerIp;
                    out.fields["video_port"] = "0";
                    out.fields["video_codec"] = std::to_string(m_config.videoCodec);
                    out.fields["audio_codec"] = std::to_string(m_config.audioCodec);
                }
            } else if (op == "media_ack") {
                std::lock_guard<std::mutex> lock(m_mutex);
                auto it = m_media.find(in.GetU64("session"));
                if (it == m_media.end()) {
                    out.fields["err"] = "5";
                } else if (it->second.port == 0) {
                    out.fields["err"] = "10004";  // nowhere to push to
                } else if (it->second.pid < 0) {
                    uint64_t pt = in.GetU64("video_pt", 96);
                    std::vector<std::string> args = {
                        m_config.ffmpeg,
                        "-nostdin",
                        "-hide_banner",
                        "-loglevel",
                        "error",
                        "-re",
                        "-f",
                        "lavfi",
                        "-i",
                        "testsrc=size=320x240:rate=25",
                        "-t",
                        "60",
                        "-c:v",
                        "libx264",
                        "-pix_fmt",
                        "yuv420p",
                        "-g",
                        "25",
                        "-payload_type",
                        std::to_string(pt),
                        "-f",
                        "rtp",
                        "-sdp_file",
                        SdpPath(it->first),
                        "rtp://" + it->second.dstIp + ":" + std::to_string(it->second.port)};
                    pid_t pid = fork();
                    if (pid == 0) {
                        std::vector<char*> argv;
                        for (auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
                        argv.push_back(nullptr);
                        execvp(argv[0], argv.data());
                        _exit(127);
                    }
                    it->second.pid = pid;
                    out.fields["err"] = pid > 0 ? "0" : "10004";
                } else {
                    out.fields["err"] = "0";
                }
            } else if (op == "media_stop") {
                std::lock_guard<std::mutex> lock(m_mutex);
                auto it = m_media.find(in.GetU64("session"));
                if (it == m_media.end()) {
                    out.fields["err"] = "5";
                } else {
                    StopMedia(it->second);
                    m_media.erase(it);
                    out.fields["err"] = "0";
                }
            } else if (op == "get_ability") {
                out.fields = {{"err", "0"},       {"video_in", std::to_string(m_config.channels)},
                              {"audio_in", "1"},  {"alarm_in", "2"},
                              {"alarm_out", "1"}, {"serial", "1"},
                              {"net_cards", "1"}, {"disks", m_config.deviceType == "NVR" ? "2" : "0"},
                              {"ptz", "1"},       {"talk_in", "1"},
                              {"talk_out", "1"},  {"rtp_over", "1"}};
            } else if (op == "get_device_info") {
                out.fields = {{"err", "0"},
                              {"name", m_config.deviceId},
                              {"fac", "SIMULATOR-MAKER-WITH-A-LONG-NAME"},
                              {"type", m_config.deviceType},
                              {"serial", m_config.serial},
                              {"software", "V1.2.3"}};
            } else if (op == "get_cache_record") {
                std::lock_guard<std::mutex> lock(m_mutex);
                out.fields = {{"err", "0"}, {"type", std::to_string(m_cacheRecord)}};
            } else if (op == "set_cache_record") {
                std::lock_guard<std::mutex> lock(m_mutex);
                m_cacheRecord = static_cast<int>(in.GetU64("type", 1));
                out.fields["err"] = "0";
            } else if (op == "key_frame") {
                ++m_keyFrames;
                out.fields["err"] = "0";
            } else if (op == "reboot") {
                out.fields["err"] = "0";
            } else if (op == "json") {
                {
                    std::lock_guard<std::mutex> lock(m_mutex);
                    vtproto::UnescapeValue(in.Get("path"), m_lastJsonPath);
                }
                out.fields["err"] = "0";
                out.fields["json"] = in.Get("json");
            } else {
                out.fields["err"] = "10003";
            }
        } else {
            break;  // a frame a device never accepts
        }
        if (!l->link->Send(out)) break;
    }
    l->link->Shutdown();
    std::lock_guard<std::mutex> lock(m_mutex);
    if (l->loggedIn) --m_loggedIn;
    l->loggedIn = false;
}

namespace {

std::string ToHex(const std::string& raw) {
    std::string hex(raw.size() * 2, '0');
    if (!raw.empty())
        KEP_BinaryToHexes(reinterpret_cast<const unsigned char*>(raw.data()), static_cast<int>(raw.size()), &hex[0]);
    return hex;
}

bool FromHex(const std::string& hex, std::string& raw) {
    if (hex.size() % 2 != 0) return false;
    raw.assign(hex.size() / 2, '\0');
    return raw.empty() ||
           KEP_HexesToBinary(hex.data(), static_cast<int>(hex.size()), reinterpret_cast<unsigned char*>(&raw[0])) == 0;
}

std::string Key(const std::string& kind, uint64_t channel) { return kind + "/" + std::to_string(channel); }

// The device's sealed configuration: its content and a tag of the file password.
std::string SealConfig(const std::string& deviceId, const std::string& filePassword) {
    std::string body = "device=" + deviceId + "\nchannels=sim\n";
    return body + "seal=" + vtproto::AuthProof(body, deviceId, filePassword) + "\n";
}

}  // namespace

void VtSimDevice::SetRecord(const std::string& kind, uint64_t channel, const void* data, size_t size) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_records[Key(kind, channel)] = std::string(static_cast<const char*>(data), size);
}

bool VtSimDevice::GetRecord(const std::string& kind, uint64_t channel, std::string& bytes) {
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_records.find(Key(kind, channel));
    if (it == m_records.end()) return false;
    bytes = it->second;
    return true;
}

std::vector<VtSimAction> VtSimDevice::Actions(const std::string& kind) {
    std::lock_guard<std::mutex> lock(m_mutex);
    std::vector<VtSimAction> out;
    for (const auto& a : m_actions) {
        if (kind.empty() || a.kind == kind) out.push_back(a);
    }
    return out;
}

void VtSimDevice::ClearActions() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_actions.clear();
}

void VtSimDevice::SetError(const std::string& key, uint64_t err) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (err == 0)
        m_errors.erase(key);
    else
        m_errors[key] = err;
}

uint64_t VtSimDevice::ErrorFor(const std::string& key) {
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_errors.find(key);
    return it == m_errors.end() ? 0 : it->second;
}

void VtSimDevice::SetLogCount(uint64_t type, uint64_t count) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_logCounts[type] = count;
}

void VtSimDevice::SetRecordings(uint64_t count, bool utcSearch) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_recordings = count;
    m_utcSearch = utcSearch;
}

std::string VtSimDevice::LastJsonPath() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_lastJsonPath;
}

std::map<std::string, std::string> VtSimDevice::LastMediaPlay() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_lastMediaPlay;
}

std::string VtSimDevice::Password() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_config.password;
}

void VtSimDevice::HandlePlain(const std::string& op, const VtFrame& in, VtFrame& out) {
    std::lock_guard<std::mutex> lock(m_mutex);
    std::string user, password, fresh, filePassword, data;
    vtproto::UnescapeValue(in.Get("user"), user);
    vtproto::UnescapeValue(in.Get("password"), password);
    vtproto::UnescapeValue(in.Get("file_password"), filePassword);
    out.fields["err"] = "0";
    VtSimAction a;
    a.kind = op;
    a.action = "do";
    if (op == "restore") {
        if (user != m_config.user || password != m_config.password) out.fields["err"] = "2";
    } else if (op == "change_password") {
        std::string old;
        vtproto::UnescapeValue(in.Get("old"), old);
        vtproto::UnescapeValue(in.Get("new"), fresh);
        if (user != m_config.user || old != m_config.password)
            out.fields["err"] = "2";
        else
            m_config.password = fresh;
    } else if (op == "config_export") {
        m_exportPassword = filePassword;
        out.fields["data"] = ToHex(SealConfig(m_config.deviceId, filePassword));
    } else if (op == "config_import") {
        if (!FromHex(in.Get("data"), data) || data != SealConfig(m_config.deviceId, filePassword))
            out.fields["err"] = "10004";
        else if (user != m_config.user || password != m_config.password)
            out.fields["err"] = "2";
        a.bytes = data;
    } else {
        a.channel = in.GetU64("channel");
    }
    m_actions.push_back(a);
}

void VtSimDevice::HandleCfg(const VtFrame& in, VtFrame& out) {
    std::string kind = in.Get("kind");
    std::string action = in.Get("action");
    uint64_t channel = in.fields.count("plan_channel") != 0 ? in.GetU64("plan_channel") : in.GetU64("channel");
    uint64_t err = ErrorFor("cfg:" + kind);
    if (err == 0) err = ErrorFor("cfg:" + kind + ":" + action);
    if (err != 0) {
        out.fields["err"] = std::to_string(err);
        return;
    }
    std::string rec;
    if (!FromHex(in.Get("record"), rec) || (action != "get" && action != "set" && action != "do")) {
        out.fields["err"] = "3";
        return;
    }
    bool channelKind = kind != "ntp" && kind != "time" && kind != "ethernet" && kind != "ms_channels" &&
                       kind != "dio" && kind != "do_state" && kind != "serial" && kind != "alarm_1" &&
                       kind != "ms_track" && kind != "ms_locate" && kind != "ms_manual_track" &&
                       kind != "ms_manual_locate" && kind != "ms_group" && kind != "ptz_location" &&
                       kind != "ptz_rotate" && kind != "ptz_multi_motor" && kind != "upload_url" && kind != "log";
    if (channelKind && channel != 0 && channel != 101 && !(channel > 2000 && channel < 2000 + m_config.channels) &&
        !(channel >= 10001 && channel < 10001 + m_config.channels)) {
        out.fields["err"] = "10006";
        return;
    }
    if (kind == "do_state" && rec.size() >= 8) memcpy(&channel, rec.data(), 8);  // keyed by the output id
    std::lock_guard<std::mutex> lock(m_mutex);
    out.fields["err"] = "0";
    if (action != "get") m_actions.push_back({kind, action, channel, rec});
    if (action == "set") {
        m_records[Key(kind, channel)] = rec;
        return;
    }
    if (action == "get") {
        auto it = m_records.find(Key(kind, channel));
        if (it != m_records.end() && it->second.size() == rec.size()) rec = it->second;
        if (kind == "ms_channels" && it == m_records.end() && rec.size() == sizeof(PU_MASTER_SLAVER_CHANNEL_INFO)) {
            PU_MASTER_SLAVER_CHANNEL_INFO info;
            memset(&info, 0, sizeof(info));
            unsigned n = m_config.channels < 8 ? m_config.channels : 8;
            info.ulMasterChanCap = n;
            info.ulMasterChanNum = n;
            for (unsigned i = 0; i < n; ++i) {
                info.astMasterChanInfo[i].ulChannelID = i == 0 ? 101 : 2000 + i;
                info.astMasterChanInfo[i].enSlaveChanStatus = CHANNEL_STATUS_NORMAL;
            }
            rec.assign(reinterpret_cast<const char*>(&info), sizeof(info));
        }
        out.fields["record"] = ToHex(rec);
        return;
    }
    // "do": commands; presets, cruise tracks and logs keep state here.
    if (kind == "preset" && rec.size() == sizeof(PU_PTZ_PRESET_PARA_EX)) {
        PU_PTZ_PRESET_PARA_EX p;
        memcpy(&p, rec.data(), sizeof(p));
        if (p.ulIndex == 0 || p.ulIndex > 255) {
            out.fields["err"] = "3";
        } else if (p.enPresetCmd == PU_PTZ_PRESET_SET) {
            m_presets[channel][p.ulIndex] = std::string(p.szPresetName, strnlen(p.szPresetName, 32)) +
                                            (p.bEnableFocusInfo ? std::string(1, '\1') : std::string(1, '\0'));
        } else if (p.enPresetCmd == PU_PTZ_PRESET_CLR) {
            if (m_presets[channel].erase(p.ulIndex) == 0) out.fields["err"] = "10005";
        }
    } else if (kind == "preset_list" && rec.size() == sizeof(PU_PTZ_PRESET_LIST_PARA_EX)) {
        PU_PTZ_PRESET_LIST_PARA_EX l;
        memcpy(&l, rec.data(), sizeof(l));
        const auto& all = m_presets[channel];
        uint64_t last = all.empty() ? 0 : all.rbegin()->first;
        l.ulTotalNum = last;
        memset(l.stPtzPresetInfo, 0, sizeof(l.stPtzPresetInfo));
        int n = 0;
        for (auto it = all.lower_bound(l.ulBeginIndex); it != all.end() && it->first <= l.ulEndIndex && n < 10; ++it) {
            PU_PTZ_PRESET_INFO_EX& e = l.stPtzPresetInfo[n++];
            e.ulIndex = it->first;
            std::string name = it->second.substr(0, it->second.size() - 1);
            memcpy(e.szPresetName, name.data(), name.size() < 31 ? name.size() : 31);
            e.bEnableFocusInfo = it->second.back() == '\1' ? 1 : 0;
        }
        rec.assign(reinterpret_cast<const char*>(&l), sizeof(l));
    } else if (kind == "cruise" && rec.size() == sizeof(PU_PTZ_CRUISE_TRACK_PARA)) {
        PU_PTZ_CRUISE_TRACK_PARA t;
        memcpy(&t, rec.data(), sizeof(t));
        std::string key = Key(std::to_string(channel), t.ulCruiseTrackIndex);
        if (t.ulCruiseTrackIndex == 0 || t.ulCruiseTrackIndex > 8) {
            out.fields["err"] = "3";
        } else if (t.enPtzCruiseTrack == PU_PTZ_CRUISE_TRACK_SET) {
            m_cruises[key] = rec;
        } else if (t.enPtzCruiseTrack == PU_PTZ_CRUISE_TRACK_CLR) {
            m_cruises.erase(key);
        } else if (t.enPtzCruiseTrack == PU_PTZ_CRUISE_TRACK_GET) {
            auto it = m_cruises.find(key);
            if (it != m_cruises.end()) {
                rec = it->second;
                PU_PTZ_CRUISE_TRACK_PARA* r = reinterpret_cast<PU_PTZ_CRUISE_TRACK_PARA*>(&rec[0]);
                r->enPtzCruiseTrack = PU_PTZ_CRUISE_TRACK_GET;
            } else {
                memset(t.stCruisePoint, 0, sizeof(t.stCruisePoint));
                memset(t.szCuriseTrackName, 0, sizeof(t.szCuriseTrackName));
                t.ulPointNum = 0;
                rec.assign(reinterpret_cast<const char*>(&t), sizeof(t));
            }
        }
    } else if ((kind == "record_search_utc" || kind == "record_search_local") &&
               rec.size() == sizeof(PU_RECORD_SEARCH_PARA)) {
        if (kind == "record_search_utc" && !m_utcSearch) {
            out.fields["err"] = "10003";
            return;
        }
        PU_RECORD_SEARCH_PARA r;
        memcpy(&r, rec.data(), sizeof(r));
        memset(&r.stList, 0, sizeof(r.stList));
        r.stList.ulTotalNum = m_recordings;
        uint64_t begin = r.stInquire.ulBeginIndex == 0 ? 1 : r.stInquire.ulBeginIndex;
        if (m_recordings > 0 && begin <= m_recordings) {
            uint64_t end = begin + 4 < m_recordings ? begin + 4 : m_recordings;
            r.stList.ulBeginIndex = begin;
            r.stList.ulEndIndex = end;
            for (uint64_t i = begin; i <= end; ++i) {
                PU_RECORD_INFO& e = r.stList.szRecordInfoList[i - begin];
                e.enRecordType = static_cast<int32_t>(i % 3);
                e.stBeginTime = r.stInquire.stBeginTime;
                e.stEndTime = r.stInquire.stEndTime;
                snprintf(e.szContentID, sizeof(e.szContentID), "rec-%llu", static_cast<unsigned long long>(i));
            }
        }
        rec.assign(reinterpret_cast<const char*>(&r), sizeof(r));
    } else if (kind == "log" && rec.size() == sizeof(PU_LOG_INFO)) {
        std::unique_ptr<PU_LOG_INFO> info(new PU_LOG_INFO);
        memcpy(info.get(), rec.data(), sizeof(PU_LOG_INFO));
        PU_LOG_REQ_PARA req;
        memcpy(&req, info->szLogInfoList[0], sizeof(req));
        uint64_t type = in.GetU64("log_type");
        if (type < PU_LOG_TYPE_OPERATION || type > PU_LOG_TYPE_ALARM || req.ulStartIndex == 0) {
            out.fields["err"] = "3";
            return;
        }
        uint64_t total = m_logCounts[type];
        memset(info.get(), 0, sizeof(PU_LOG_INFO));
        info->ulTotalNum = total;
        uint64_t page = req.ulPrePageNum == 0 || req.ulPrePageNum > 100 ? 100 : req.ulPrePageNum;
        info->ulBeginIndex = req.ulStartIndex;
        uint64_t end = req.ulStartIndex + page - 1;
        if (end > total) end = total;
        info->ulEndIndex = end;
        for (uint64_t i = req.ulStartIndex, j = 0; i <= end && j < 100; ++i, ++j)
            snprintf(info->szLogInfoList[j], 256, "%llu-%llu", static_cast<unsigned long long>(type),
                     static_cast<unsigned long long>(i));
        rec.assign(reinterpret_cast<const char*>(info.get()), sizeof(PU_LOG_INFO));
    }
    out.fields["record"] = ToHex(rec);
}

}  // namespace vtsim
