// The framework process: a unit's home folder (bin, config, lib, log) turns it
// into that unit's process. The program lives in <home>/bin; its service
// plug-ins in <home>/lib/services, its protocol plug-ins in <home>/lib/protocols.
#include "BPDirectory.h"
#include "FrameworkProcess.h"
#include "FwProcessMainCtrl.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <new>
#include <string>

namespace {

BP::CMainCtrl* CreateMainCtrl() { return new (std::nothrow) BP::CFwProcessMainCtrl(); }

const char* const kUsage =
    "Usage: kep_fwproc [-v | -h]\n"
    "Runs the framework unit whose home folder holds this program in bin/:\n"
    "  config/log.xml      logging (run log and console output under log/)\n"
    "  config/service.xml  service threads and plug-ins (lib/services/lib<DllName>.so)\n"
    "  config/net.xml      communication threads, network elements and protocol\n"
    "                      plug-ins (lib/protocols/lib<DllName>.so)\n"
    "  config/key.xml      encrypted keys; config/db.xml when the unit has a database\n"
    "  bin/cacer_kep.cer, bin/PrivateKey_kep.pem  certificate chain and key of a TLS listener\n"
    "The node's key store and single-instance locks live below $KEP_ROOT when it is set.\n"
    "A start-up failure is told in one line on stderr and in the run log; exit code\n"
    "0 after SIGTERM or SIGINT, 255 when the start-up fails or is stopped, 1 when\n"
    "logging cannot start.\n"
    "  -v, -V      check key management and end\n"
    "  -h, --help  print this text and end\n";

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1 && argv[1] != nullptr && (std::strcmp(argv[1], "-h") == 0 || std::strcmp(argv[1], "--help") == 0)) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    // Relative paths of the configuration ("../log/", "../lib/", "Bug") are
    // meant from the bin folder, whatever folder the process was started in.
    std::string bin;
    if (get_bin_directory(bin) == 0) {
        // A bin folder that cannot be entered leaves the process where it started.
        const int moved = ::chdir(bin.c_str());
        (void)moved;
    }
    return BP::FrameworkProcessMain(argc, argv, &CreateMainCtrl);
}
