// A unit home for kep_fwproc tests: bin/kep_fwproc, config (copied from the
// single-process sample, listening on a free port), lib/services with the
// test service plug-in, log.
#pragma once

#include "kep_process_test_util.h"
#include "kep_test_util.h"

#include <string>

namespace fwproc_test {

class UnitHome : public kep::test::UnitHomeDir {
public:
    UnitHome() : UnitHomeDir("fwproc", {"bin", "config", "lib/services", "log"}) {
        CopyIn(FWPROC_PROGRAM, "bin/kep_fwproc");
        CopyIn(FWPROC_TEST_SERVICE, "lib/services/libfw_test_service.so");
        // The single-process sample: its top-level files (the pair's are in subfolders).
        CopyConfigFolder(FWPROC_SAMPLE_CONFIG);
        // The sample listens on a fixed port; a test listens on a free one.
        m_port = kep::test::freeTcpPort();
        EditConfig("net.xml", "<ListenPort>9105</ListenPort>",
                   "<ListenPort>" + std::to_string(m_port) + "</ListenPort>");
    }
    int Port() const { return m_port; }
    std::string Program() const { return Path("bin/kep_fwproc"); }

private:
    int m_port = 0;
};

}  // namespace fwproc_test
