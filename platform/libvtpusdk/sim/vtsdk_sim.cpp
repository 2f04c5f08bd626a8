// vtsdk_sim: a simulated device of the device protocol for tests.
//
//   vtsdk_sim [--listen IP] [--port N] [--cert F --key F [--key-pass P] [--client-ca F]]
//             [--user U] --password P [--device-id D] [--type IPC|NVR] [--channels N]
//             [--login-error N] [--platform-ip IP] [--backup-ip IP]
//             [--register IP:PORT [--register-ca F]]
//
// Prints "VTSIM LISTEN <port>" when ready, then reads commands from stdin:
//   alarm <channel> <type> <action>   push an alarm to every logged-in link
//   drop                              close every link (a device restart)
//   register                          register once more to the gateway
//   status                            print "VTSIM LOGGEDIN <n>"
//   quit                              end (at the end of stdin it serves on until killed)
// Without --cert the device speaks plain TCP (connect type 0).
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <sstream>
#include <string>
#include <unistd.h>

#include "VtSimDevice.h"

namespace {

bool ParseArgs(int argc, char** argv, vtsim::VtSimConfig& c) {
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (i + 1 >= argc) return false;
        std::string v = argv[++i];
        if (a == "--listen")
            c.listenIp = v;
        else if (a == "--port")
            c.port = static_cast<uint16_t>(atoi(v.c_str()));
        else if (a == "--cert")
            c.certFile = v;
        else if (a == "--key")
            c.keyFile = v;
        else if (a == "--key-pass")
            c.keyPassword = v;
        else if (a == "--client-ca")
            c.clientCaFile = v;
        else if (a == "--user")
            c.user = v;
        else if (a == "--password")
            c.password = v;
        else if (a == "--device-id")
            c.deviceId = v;
        else if (a == "--type")
            c.deviceType = v;
        else if (a == "--channels")
            c.channels = static_cast<unsigned>(atoi(v.c_str()));
        else if (a == "--login-error")
            c.loginError = strtoull(v.c_str(), nullptr, 10);
        else if (a == "--platform-ip")
            c.platformIp = v;
        else if (a == "--backup-ip")
            c.backupIp = v;
        else if (a == "--register-ca")
            c.registerCaFile = v;
        else if (a == "--register") {
            size_t colon = v.rfind(':');
            if (colon == std::string::npos) return false;
            c.registerIp = v.substr(0, colon);
            c.registerPort = static_cast<uint16_t>(atoi(v.c_str() + colon + 1));
        } else
            return false;
    }
    return !c.password.empty();
}

void Register(vtsim::VtSimDevice& dev) {
    std::string redirect;
    int code = dev.RegisterOnce(redirect);
    if (code == 20) {
        std::cout << "VTSIM REDIRECT " << redirect << std::endl;
    } else {
        std::cout << "VTSIM REGISTERED " << code << std::endl;
    }
}

}  // namespace

int main(int argc, char** argv) {
    vtsim::VtSimConfig config;
    if (!ParseArgs(argc, argv, config)) {
        fprintf(stderr, "usage: see the head of vtsdk_sim.cpp\n");
        return 2;
    }
    vtsim::VtSimDevice dev(config);
    std::string err;
    if (!dev.Start(err)) {
        fprintf(stderr, "vtsdk_sim: %s\n", err.c_str());
        return 1;
    }
    std::cout << "VTSIM LISTEN " << dev.Port() << std::endl;
    if (!config.registerIp.empty()) Register(dev);
    std::string line;
    bool quit = false;
    while (!quit && std::getline(std::cin, line)) {
        std::istringstream in(line);
        std::string cmd;
        in >> cmd;
        if (cmd == "alarm") {
            uint64_t channel = 0, type = 0, action = 2;
            in >> channel >> type >> action;
            std::cout << "VTSIM ALARMED " << dev.PushAlarm(channel, type, action) << std::endl;
        } else if (cmd == "drop") {
            dev.DropAll();
            std::cout << "VTSIM DROPPED" << std::endl;
        } else if (cmd == "register") {
            Register(dev);
        } else if (cmd == "status") {
            std::cout << "VTSIM LOGGEDIN " << dev.LoggedIn() << std::endl;
        } else if (cmd == "quit") {
            quit = true;
        }
    }
    // Without commands (stdin closed) the device serves until it is killed.
    while (!quit) pause();
    dev.Stop();
    return 0;
}
