// Reads arbitrary bytes as net.xml.
#include "LoadNetServcieByConfig.h"
#include "OMAdapter.h"
#include "ThreadMgr.h"

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

class QuietLogger : public Logger {
protected:
    void writeLine(int, int, const std::string&) override {}
};

class FuzzLoader : public BP::CLoadNetServcieByConfig {
public:
    using BP::CLoadNetServcieByConfig::LoadConfig;
};

std::string g_dir;
std::string g_file;

void RemoveFiles() {
    if (!g_file.empty()) {
        std::remove(g_file.c_str());
    }
    if (!g_dir.empty()) {
        ::rmdir(g_dir.c_str());
    }
}

// One private folder per process, removed at exit.
bool Prepare() {
    if (!g_file.empty()) {
        return true;
    }
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/netcfg-fuzz-XXXXXX";
    if (::mkdtemp(&pattern[0]) == nullptr) {
        return false;
    }
    g_dir = pattern;
    g_file = g_dir + "/net.xml";
    std::atexit(RemoveFiles);
    static QuietLogger logger;
    OMAdapter::getInstance()->registerLogger(&logger);
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!Prepare()) {
        return 0;
    }
    FILE* out = std::fopen(g_file.c_str(), "wb");
    if (out == nullptr) {
        return 0;
    }
    std::fwrite(data, 1, size, out);
    std::fclose(out);
    FuzzLoader loader;
    (void)loader.LoadConfig(g_file);
    CNetElemenThreadMgr::instance().SetMultiLinkConfig(false);
    return 0;
}
