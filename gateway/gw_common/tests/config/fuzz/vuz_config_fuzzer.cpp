// The sectioned reading, changing and writing of a configuration file.
// Input: the file's bytes.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "VuzConfig.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static std::string path;
    if (path.empty()) {
        char name[] = "/tmp/vuz_config_fuzz_XXXXXX";
        const int fd = mkstemp(name);
        if (fd < 0) return 0;
        close(fd);
        path = name;
    }
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return 0;
    std::fwrite(data, 1, size, file);
    std::fclose(file);

    VUZ_Config config(path.c_str());
    for (const SECTION_ITEM& section : config.Sections()) {
        for (const KEYVALUE_ITEM& item : section.KvList) {
            char value[VUZ_Config::VALUE_BUF] = {0};
            (void)config.get(section.Section.c_str(), item.Key.c_str(), value, sizeof(value));
        }
    }
    if (!config.Sections().empty() && !config.Sections().front().KvList.empty()) {
        const std::string section = config.Sections().front().Section;
        const std::string key = config.Sections().front().KvList.front().Key;
        (void)config.set(section.c_str(), key.c_str(), "changed");
        VUZ_Config again(path.c_str());
        char value[16] = {0};
        if (again.get(section.c_str(), key.c_str(), value, sizeof(value)) == 0 && std::string(value) != "changed") {
            std::abort();  // a change that does not read back
        }
    }
    return 0;
}
