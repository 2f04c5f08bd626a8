// The media unit program: started from <home>/bin, it becomes the media unit
// whose configuration (config/MU.conf, db.xml, log.xml, pg_sql.xml) its home
// folder holds.
#include "BPDirectory.h"
#include "MuStartup.h"

#include <unistd.h>

#include <string>

int main(int argc, char** argv) {
    // Relative paths of the configuration ("../log/", "../lib/") are meant from bin.
    std::string bin;
    if (get_bin_directory(bin) == 0) {
        const int moved = ::chdir(bin.c_str());
        (void)moved;
    }
    return MuMain(argc, argv);
}
