// ONVIF device log-on against the camera simulator, next to the simulator's
// own time to answer the same calls, in the same run.
//
// Project: one COnvifSoap log-on of a digest camera (authentication probes,
// vendor lookup, capabilities, services) followed by the profile table
// (video sources, profiles, the profile set-up's encoder inventories) and the
// video encoder options of the source, each log-on on a fresh session.
// Reference: the same data requests (device information, capabilities,
// services, video sources, profiles, encoder options), one bare gSOAP call
// each, against a
// second simulator with the same content that asks for no credentials.
// Counters: logons_per_s, conns_per_logon (TCP connections the simulator
// accepted per log-on), ref_conns, and "ratio" = wall time per log-on /
// reference time per round. The threaded case runs 100 log-ons at once (its
// ratio is the wall time of the batch divided by the log-ons in it).

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "VuzSecurityMgr.h"
#include "soapH.h"
#include "vuz_onvif_dev.h"
#include "vuz_onvif_soap.h"

namespace {

typedef std::chrono::steady_clock Clock;

const char* const kContent =
    R"("video_sources":["VideoSource_1"],"profiles":[{"token":"Main","source":"VideoSource_1","encoder":"H264"},)"
    R"({"token":"Sub","source":"VideoSource_1","encoder":"H264"}])";

class BenchDev : public COnvifDev {
public:
    explicit BenchDev(uint16_t port) : COnvifDev("127.0.0.1", port, "admin", "", "bench0001") {}
    int Init() override { return 0; }
    int GetDeviceAbility(VUZ_DEVICE_ABILITY_INFO&) override { return 0; }
    int ResetLogin() override { return 0; }
    int CreateLens(const char*, const short&, CAdapterDevBase*&, CAdapterLensBase*&) override { return 1; }
    int ReBoot(int) override { return 0; }
    int SetTimePara(const PU_TIME_CONF_STRU&) override { return 0; }
    int GetTimePara(PU_TIME_CONF_STRU&) override { return 0; }
    int SetNetPara(const PU_NET_CONF_STRU&) override { return 0; }
    int GetNetPara(PU_NET_CONF_STRU&) override { return 0; }
    int Upgrade(UPGRADE_PARAM&) override { return 0; }
    int GetSerialInfo(PU_SERIAL_CONF_STRU&) override { return 0; }
    int SetSerialInfo(const PU_SERIAL_CONF_STRU&) override { return 0; }
    int SetAlarmOutParam(const PU_ALARM_SWITCH_INFO&) override { return 0; }
    int GetAlarmOutParam(PU_ALARM_SWITCH_INFO&) override { return 0; }
    int SetAlarmInParam(const PU_ALARM_SWITCH_INFO&) override { return 0; }
    int GetAlarmInParam(PU_ALARM_SWITCH_INFO&) override { return 0; }
    int SetAlarmOutState(const PU_ALARM_SWITCH_INFO&) override { return 0; }
    int GetPuLogInfo(PU_VUZ_LOG_INFO&, std::list<std::string>&) override { return 0; }
    int VcuGetUploadImgRsp(PU_UPLOAD_IMAGE_RSP&) override { return 0; }
    int SetAlarmGuard(bool) override { return 0; }
    int SetAlarmLinkagePara(const char*, const std::list<PU_ALARM_LINKAGE_INFO_STRU>&) override { return 0; }
};

// One simulator process for the whole run.
class Sim {
public:
    explicit Sim(const std::string& config) {
        char dir[] = "/tmp/onvif-bench-XXXXXX";
        if (mkdtemp(dir) == nullptr) {
            return;
        }
        m_dir = dir;
        std::string path = m_dir + "/sim.json";
        FILE* f = fopen(path.c_str(), "w");
        if (f == nullptr) {
            return;
        }
        fputs(config.c_str(), f);
        fclose(f);
        int fds[2];
        if (pipe(fds) != 0) {
            return;
        }
        m_pid = fork();
        if (m_pid == 0) {
            dup2(fds[1], 1);
            close(fds[0]);
            execl(ONVIF_SIM_PATH, ONVIF_SIM_PATH, path.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        char line[64] = {0};
        ssize_t n = read(fds[0], line, sizeof(line) - 1);
        close(fds[0]);
        if (n > 0) {
            sscanf(line, "LISTEN %d", &m_port);
        }
    }
    ~Sim() {
        if (m_pid > 0) {
            kill(m_pid, SIGTERM);
            waitpid(m_pid, nullptr, 0);
        }
        if (!m_dir.empty()) {
            std::string cfg = m_dir + "/sim.json";
            unlink(cfg.c_str());
            rmdir(m_dir.c_str());
        }
    }
    int Port() const { return m_port; }
    std::string Url(const char* path) const { return "http://127.0.0.1:" + std::to_string(m_port) + path; }
    // Connections the simulator accepted (its /stats line itself included).
    unsigned long Connections() const {
        struct soap* s = soap_new();
        unsigned long count = 0;
        std::string url = Url("/stats");
        if (soap_GET(s, url.c_str(), nullptr) == SOAP_OK && soap_begin_recv(s) == SOAP_OK) {
            size_t len = 0;
            char* body = soap_http_get_body(s, &len);
            if (body != nullptr) {
                sscanf(body, "connections=%lu", &count);
            }
            soap_end_recv(s);
        }
        soap_closesock(s);
        soap_destroy(s);
        soap_end(s);
        soap_free(s);
        return count;
    }

private:
    std::string m_dir;
    pid_t m_pid = -1;
    int m_port = 0;
};

struct Env {
    Env() : digest(std::string(R"({"auth":"digest",)") + kContent + "}"), open(std::string("{") + kContent + "}") {
        char root[] = "/tmp/onvif-bench-root-XXXXXX";
        if (mkdtemp(root) != nullptr) {
            setenv("KEP_ROOT", root, 1);
            std::string home = std::string(root) + "/home";
            mkdir(home.c_str(), 0700);
            mkdir((home + "/lib").c_str(), 0700);
        }
        char out[512] = {0};
        CSecurityMgr::Instance().EncryptString("admin", out, sizeof(out));
        stored = out;
    }
    Sim digest;
    Sim open;
    std::string stored;
};

Env& TheEnv() {
    static Env env;
    return env;
}

double g_refSecondsPerRound = 0;

int LogOnOnce(Env& env) {
    BenchDev dev(static_cast<uint16_t>(env.digest.Port()));
    COnvifSoap soap;
    std::string url = env.digest.Url("/onvif/device_service");
    int r = soap.Init(url.c_str(), "127.0.0.1", static_cast<uint16_t>(env.digest.Port()), "admin", env.stored.c_str(),
                      false, &dev);
    if (r == 0) {
        enProfileAbnormalType empty = ONVIF_PROFILE_ABNORMAL_NORMAL;
        r = soap.GetVideoEncoderConfigurationOptions("VideoSource_1", empty);
    }
    return r;
}

// The same data requests, one bare call each, no credentials.
int ReferenceRound(Env& env) {
    std::string dev = env.open.Url("/onvif/device_service");
    std::string media = env.open.Url("/onvif/Media");
    int failures = 0;
    struct soap* s = soap_new();
    {
        _tds__GetDeviceInformation req;
        _tds__GetDeviceInformationResponse rsp;
        failures += soap_call___tds__GetDeviceInformation(s, dev.c_str(), "", &req, rsp) != SOAP_OK;
    }
    {
        _tds__GetCapabilities req;
        _tds__GetCapabilitiesResponse rsp;
        failures += soap_call___tds__GetCapabilities(s, dev.c_str(), "", &req, rsp) != SOAP_OK;
    }
    {
        _tds__GetServices req;
        _tds__GetServicesResponse rsp;
        failures += soap_call___tds__GetServices(s, dev.c_str(), "", &req, rsp) != SOAP_OK;
    }
    {
        _trt__GetVideoSources req;
        _trt__GetVideoSourcesResponse rsp;
        failures += soap_call___trt__GetVideoSources(s, media.c_str(), "", &req, rsp) != SOAP_OK;
    }
    {
        _trt__GetProfiles req;
        _trt__GetProfilesResponse rsp;
        failures += soap_call___trt__GetProfiles(s, media.c_str(), "", &req, rsp) != SOAP_OK;
    }
    for (std::string token : {"VEC_Main", "VEC_Sub"}) {
        _trt__GetVideoEncoderConfigurationOptions req;
        req.ConfigurationToken = &token;
        _trt__GetVideoEncoderConfigurationOptionsResponse rsp;
        failures += soap_call___trt__GetVideoEncoderConfigurationOptions(s, media.c_str(), "", &req, rsp) != SOAP_OK;
        req.ConfigurationToken = nullptr;
    }
    soap_destroy(s);
    soap_end(s);
    soap_free(s);
    return failures;
}

void BM_Reference(benchmark::State& state) {
    Env& env = TheEnv();
    unsigned long before = env.open.Connections();
    auto start = Clock::now();
    for (auto _ : state) {
        if (ReferenceRound(env) != 0) {
            state.SkipWithError("reference call failed");
            break;
        }
    }
    double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    double conns = static_cast<double>(env.open.Connections()) - static_cast<double>(before) - 1;
    g_refSecondsPerRound = seconds / static_cast<double>(state.iterations());
    state.counters["ref_conns"] = conns / static_cast<double>(state.iterations());
    state.counters["rounds_per_s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_LogOn(benchmark::State& state) {
    Env& env = TheEnv();
    unsigned long before = state.thread_index() == 0 ? env.digest.Connections() : 0;
    auto start = Clock::now();
    for (auto _ : state) {
        if (LogOnOnce(env) != 0) {
            state.SkipWithError("log-on failed");
            break;
        }
    }
    if (state.thread_index() == 0) {
        double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        double logons = static_cast<double>(state.iterations()) * state.threads();
        double conns = static_cast<double>(env.digest.Connections()) - static_cast<double>(before) - 1;
        state.counters["conns_per_logon"] = conns / logons;
        state.counters["logons_per_s"] = logons / seconds;
        if (g_refSecondsPerRound > 0) {
            state.counters["ratio"] = (seconds / logons) / g_refSecondsPerRound;
        }
    }
}

BENCHMARK(BM_Reference)->Iterations(200)->UseRealTime();
BENCHMARK(BM_LogOn)->Iterations(50)->UseRealTime();
BENCHMARK(BM_LogOn)->Threads(100)->Iterations(3)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
