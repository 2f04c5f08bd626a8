// The gateway process (VUZ): the framework process of a gateway unit home,
// whose main control starts the gateway service plug-in and forwards link
// events to the gateway's link manager.
#include <unistd.h>

#include <new>
#include <string>

#include "BPDirectory.h"
#include "FrameworkProcess.h"
#include "VuzMainCtrl.h"

namespace {
BP::CMainCtrl* CreateMainCtrl() { return new (std::nothrow) CVuzMainCtrl(); }
}  // namespace

int main(int argc, char** argv) {
    std::string bin;
    if (get_bin_directory(bin) == 0) {
        const int moved = ::chdir(bin.c_str());
        (void)moved;
    }
    return BP::FrameworkProcessMain(argc, argv, &CreateMainCtrl);
}
