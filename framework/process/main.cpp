// The framework process: a unit's home folder (bin, config, lib, log) turns it
// into that unit's process. The program lives in <home>/bin; its service
// plug-ins in <home>/lib/services, its protocol plug-ins in <home>/lib/protocols.
#include "BPDirectory.h"
#include "FrameworkProcess.h"
#include "FwProcessMainCtrl.h"

#include <unistd.h>

#include <new>
#include <string>

namespace {

BP::CMainCtrl* CreateMainCtrl() { return new (std::nothrow) BP::CFwProcessMainCtrl(); }

}  // namespace

int main(int argc, char** argv) {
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
