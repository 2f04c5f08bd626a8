// Helpers of the media tests.
#include "media_test_util.h"

#include <cstdlib>
#include <cstring>

#include <unistd.h>

#include "kep_test_util.h"

namespace media_test {

bool HaveTool(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::string dirs = path != nullptr ? path : "/usr/bin:/bin";
    size_t start = 0;
    while (start <= dirs.size()) {
        const size_t end = dirs.find(':', start);
        const std::string dir = dirs.substr(start, end == std::string::npos ? std::string::npos : end - start);
        const std::string full = (dir.empty() ? "." : dir) + "/" + name;
        if (::access(full.c_str(), X_OK) == 0) return true;
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return false;
}

int Run(const std::vector<std::string>& argv, std::string* out) { return kep::test::runCommand(argv, out); }

std::vector<std::string> SplitAtPackHeaders(const std::string& ps) {
    std::vector<std::string> frames;
    static const char kPack[4] = {0, 0, 1, static_cast<char>(0xBA)};
    size_t start = 0;
    size_t pos = ps.find(std::string(kPack, 4), 1);
    while (pos != std::string::npos) {
        frames.push_back(ps.substr(start, pos - start));
        start = pos;
        pos = ps.find(std::string(kPack, 4), pos + 4);
    }
    std::string last = ps.substr(start);
    static const char kEnd[4] = {0, 0, 1, static_cast<char>(0xB9)};
    if (last.size() >= 4 && last.compare(last.size() - 4, 4, std::string(kEnd, 4)) == 0) last.resize(last.size() - 4);
    if (!last.empty()) frames.push_back(last);
    return frames;
}

}  // namespace media_test
