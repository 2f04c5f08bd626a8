// onvif_sim [config.json]: serves a simulated ONVIF camera on a loopback port
// the system picks and prints "LISTEN <port>" once it accepts connections.
#include "onvif_sim_server.h"

#include <cstdio>
#include <fstream>
#include <sstream>

int main(int argc, char** argv) {
    SimConfig cfg;
    if (argc > 1) {
        std::ifstream in(argv[1]);
        if (!in) {
            std::fprintf(stderr, "cannot read %s\n", argv[1]);
            return 2;
        }
        std::stringstream text;
        text << in.rdbuf();
        std::string err;
        if (ParseSimConfig(text.str(), cfg, err) != 0) {
            std::fprintf(stderr, "bad configuration %s: %s\n", argv[1], err.c_str());
            return 2;
        }
    }
    OnvifSimServer server(cfg);
    if (server.Bind(0) != 0) {
        std::fprintf(stderr, "cannot bind a port\n");
        return 1;
    }
    std::printf("LISTEN %d\n", server.Port());
    std::fflush(stdout);
    return server.Run();
}
