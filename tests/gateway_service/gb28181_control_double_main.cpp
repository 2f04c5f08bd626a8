// kep_gw_control_double: the control unit and gateway main service as seen by
// a gateway process that scripts/run.sh starts. It links to the gateway's
// main-service and control-unit listeners, adds one GB/T 28181 device with
// the registration password read from a file (the file is not kept open and
// the password is never printed), then prints the device's status and
// ability reports as they come, until SIGINT or SIGTERM.
//
// Usage: kep_gw_control_double --main-port N --scu-port N --device CODE --password-file FILE
#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "gb28181_control_double.h"

namespace {

volatile sig_atomic_t g_stop = 0;

void OnSignal(int) { g_stop = 1; }

int Usage() {
    std::fprintf(stderr,
                 "usage: kep_gw_control_double --main-port N --scu-port N --device CODE --password-file FILE\n");
    return 2;
}

bool ReadPort(const char* text, int& port) {
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || value < 1 || value > 65535) return false;
    port = static_cast<int>(value);
    return true;
}

// What one report of the device says, or "" for other messages.
std::string Describe(const e2e::Message& m, const std::string& device) {
    if (gwproc::ReportField(m, "DevCode") != device) return std::string();
    if (m.type == 0x012D) {
        return "status report: device " + device + (gwproc::ReportField(m, "Status") == "1" ? " online" : " offline");
    }
    if (m.type == 0x012C) {
        return "ability report: device " + device + ", " + gwproc::ReportField(m, "VideoInputChannelNum") +
               " video channel(s)";
    }
    return std::string();
}

}  // namespace

int main(int argc, char** argv) {
    int mainPort = 0;
    int scuPort = 0;
    std::string device;
    std::string passwordFile;
    for (int i = 1; i < argc; i += 2) {
        const std::string name = argv[i];
        if (i + 1 >= argc) return Usage();
        const char* value = argv[i + 1];
        if (name == "--main-port") {
            if (!ReadPort(value, mainPort)) return Usage();
        } else if (name == "--scu-port") {
            if (!ReadPort(value, scuPort)) return Usage();
        } else if (name == "--device") {
            device = value;
        } else if (name == "--password-file") {
            passwordFile = value;
        } else {
            return Usage();
        }
    }
    if (mainPort == 0 || scuPort == 0 || device.empty() || passwordFile.empty()) return Usage();
    std::string password;
    {
        std::ifstream in(passwordFile);
        if (!std::getline(in, password) || password.empty()) {
            std::fprintf(stderr, "control unit: no password in %s\n", passwordFile.c_str());
            return 1;
        }
    }
    ::signal(SIGINT, OnSignal);
    ::signal(SIGTERM, OnSignal);
    ::signal(SIGPIPE, SIG_IGN);

    gwproc::PeerDouble main;
    gwproc::PeerDouble scu;
    main.SetAnswerer(&gwproc::AcceptDeviceReports);
    if (!main.Connect(mainPort, "VUZ#0000") || !scu.Connect(scuPort, "SCU#0001")) {
        std::fprintf(stderr, "control unit: cannot link to the gateway on ports %d and %d\n", mainPort, scuPort);
        return 1;
    }
    uint32_t code = 1;
    std::string error;
    if (gwproc::AddGbDevice(scu, main, device, password, code, error) != 0) {
        std::fprintf(stderr, "control unit: %s\n", error.c_str());
        return 1;
    }
    password.assign(password.size(), '\0');
    if (code != 0) {
        std::fprintf(stderr, "control unit: the gateway refused device %s (code %u)\n", device.c_str(), code);
        return 1;
    }
    std::printf("control unit: device %s added to the gateway\n", device.c_str());
    std::fflush(stdout);
    size_t seen = 0;
    while (g_stop == 0) {
        const std::vector<e2e::Message> all = main.All();
        for (; seen < all.size(); ++seen) {
            const std::string line = Describe(all[seen], device);
            if (!line.empty()) std::printf("control unit: %s\n", line.c_str());
        }
        std::fflush(stdout);
        e2e::WaitUntil([] { return g_stop != 0; }, 1, 100);
    }
    return 0;
}
