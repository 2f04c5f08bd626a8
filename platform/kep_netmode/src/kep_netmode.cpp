#include "kep_netmode.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

extern "C" int KEP_GetNetworkMode(char* buf, size_t size) {
    if (buf == nullptr || size == 0) return 1;
    buf[0] = '\0';
    const char* root = std::getenv("KEP_ROOT");
    const std::string path = std::string(root != nullptr ? root : "") + KEP_NETWORK_MODE_FILE;
    FILE* file = std::fopen(path.c_str(), "r");
    if (file == nullptr) return 1;
    char line[256] = {0};
    const bool read = std::fgets(line, sizeof(line), file) != nullptr || std::feof(file) != 0;
    std::fclose(file);
    if (!read) return 1;
    std::string text(line);
    const size_t begin = text.find_first_not_of(" \t\r\n");
    const size_t end = text.find_last_not_of(" \t\r\n");
    text = begin == std::string::npos ? std::string() : text.substr(begin, end - begin + 1);
    if (text.size() >= size) return 1;
    std::memcpy(buf, text.c_str(), text.size() + 1);
    return 0;
}
