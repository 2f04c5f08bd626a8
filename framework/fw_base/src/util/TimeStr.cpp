#include "BPTimeStr.h"

#include <cstring>
#include <string>

#include <ace/Log_Msg.h>

#include "BPToolHelp.h"
#include "KepBaseUtil.h"

namespace BP {

char* time2str(char* buffer, int size, time_t t, const char* format) {
    if (buffer == nullptr || format == nullptr || t <= 0 || size <= 0 ||
        static_cast<size_t>(size) < std::strlen(format) + 1) {
        return nullptr;
    }
    struct tm parts;
    if (gmtime_r(&t, &parts) == nullptr) {
        return nullptr;
    }
    const int year = parts.tm_year + 1900;
    const int month = parts.tm_mon + 1;
    const size_t count = static_cast<size_t>(size) - 1;
    int written = 0;
    if (std::strcmp(format, "YYYYMMDDhhmmss") == 0) {
        written = KEP_SNPRINTF(buffer, static_cast<size_t>(size), count, "%04d%02d%02d%02d%02d%02d", year, month,
                               parts.tm_mday, parts.tm_hour, parts.tm_min, parts.tm_sec);
    } else if (std::strcmp(format, "YYYYMMDDThhmmssZ") == 0) {
        written = KEP_SNPRINTF(buffer, static_cast<size_t>(size), count, "%04d%02d%02dT%02d%02d%02dZ", year, month,
                               parts.tm_mday, parts.tm_hour, parts.tm_min, parts.tm_sec);
    } else {
        written = KEP_SNPRINTF(buffer, static_cast<size_t>(size), count, "%04d-%02d-%02d %02d:%02d:%02d", year, month,
                               parts.tm_mday, parts.tm_hour, parts.tm_min, parts.tm_sec);
    }
    if (written < 1) {
        buffer[0] = '\0';
        return nullptr;
    }
    return buffer;
}

time_t str2time(const char* text) {
    bool valid = text != nullptr && std::strlen(text) >= 14;
    for (int i = 0; valid && i < 14; ++i) {
        valid = text[i] >= '0' && text[i] <= '9';
    }
    if (!valid) {
        ACE_DEBUG((LM_ERROR, ACE_TEXT("(%P|%t) %N, %l\n\tInput parameter illegal.\n")));
        return -1;
    }
    return CToolHelp::ymdhmsToTime_t(std::string(text, 14));
}

}  // namespace BP
