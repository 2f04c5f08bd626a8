// System-wide absolute paths ("/home/kep_common/...") may be moved below
// another root by the environment variable KEP_ROOT (used by tests).
#pragma once

#include <cstdlib>
#include <string>

namespace VESK {

inline std::string SystemPath(const char* absPath) {
    const char* root = std::getenv("KEP_ROOT");
    std::string p = absPath ? absPath : "";
    if (root != nullptr && *root != '\0' && !p.empty() && p[0] == '/') {
        return std::string(root) + p;
    }
    return p;
}

}  // namespace VESK
