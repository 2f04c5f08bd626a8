// onvif_sim [--host ADDR] [--discovery] [config.json]: serves a simulated
// ONVIF camera on a port the system picks (on 127.0.0.1 unless --host says
// otherwise) and prints "LISTEN <port>" once it accepts connections. With
// --discovery it also answers WS-Discovery probes on the host's interface.
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

#include "onvif_sim_discovery.h"
#include "onvif_sim_server.h"

int main(int argc, char** argv) {
    // A client that hangs up early must not end the camera.
    signal(SIGPIPE, SIG_IGN);
    SimConfig cfg;
    std::string host = "127.0.0.1";
    bool discovery = false;
    for (int i = 1; i < argc; ++i) {
        if (strcmp(argv[i], "--host") == 0 && i + 1 < argc) {
            host = argv[++i];
            continue;
        }
        if (strcmp(argv[i], "--discovery") == 0) {
            discovery = true;
            continue;
        }
        std::ifstream in(argv[i]);
        if (!in) {
            std::fprintf(stderr, "cannot read %s\n", argv[i]);
            return 2;
        }
        std::stringstream text;
        text << in.rdbuf();
        std::string err;
        if (ParseSimConfig(text.str(), cfg, err) != 0) {
            std::fprintf(stderr, "bad configuration %s: %s\n", argv[i], err.c_str());
            return 2;
        }
    }
    OnvifSimServer server(cfg);
    if (server.Bind(host, 0) != 0) {
        std::fprintf(stderr, "cannot bind a port on %s\n", host.c_str());
        return 1;
    }
    if (discovery && StartDiscoveryResponder(host, server.BaseUrl() + "/onvif/device_service") != 0) {
        std::fprintf(stderr, "cannot answer discovery on %s\n", host.c_str());
        return 1;
    }
    std::printf("LISTEN %d\n", server.Port());
    std::fflush(stdout);
    return server.Run();
}
