#include "BPToolHelp.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "KepErrorCode.h"
#include "KepLogLine.h"

namespace BP {

namespace {

bool AllDigits(const char* text, size_t length) {
    for (size_t i = 0; i < length; ++i) {
        if (text[i] < '0' || text[i] > '9') {
            return false;
        }
    }
    return true;
}

int TwoDigits(const char* text) { return (text[0] - '0') * 10 + (text[1] - '0'); }

bool IsWhite(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

}  // namespace

int CToolHelp::IsLegalParam(const char* text, unsigned int maxLength) {
    if (text == nullptr) {
        return 1;
    }
    return std::strlen(text) <= maxLength ? 0 : 1;
}

int CToolHelp::IsLegalInt(const char* text, int limit) {
    if (text == nullptr) {
        return 1;
    }
    const size_t length = std::strlen(text);
    if (!AllDigits(text, length)) {
        return 1;
    }
    if (std::strcmp(text, "2147483647") == 0) {
        return 0;
    }
    long long value = 0;
    for (size_t i = 0; i < length; ++i) {
        value = value * 10 + (text[i] - '0');
        if (value >= limit) {
            return 1;
        }
    }
    return value < limit ? 0 : 1;
}

bool CToolHelp::IsLegalUIntR(unsigned int& value, const char* text, unsigned int max, unsigned int min) {
    if (text == nullptr) {
        return false;
    }
    const size_t length = std::strlen(text);
    if (length < 1 || length > 10 || !AllDigits(text, length)) {
        return false;
    }
    if (length == 10 && std::strcmp(text, "4294967295") > 0) {
        return false;
    }
    unsigned long long number = 0;
    for (size_t i = 0; i < length; ++i) {
        number = number * 10 + static_cast<unsigned>(text[i] - '0');
    }
    value = static_cast<unsigned int>(number);
    return min <= value && value <= max;
}

bool CToolHelp::IsLegalSIntR(int& value, const char* text, int max, int min) {
    if (text == nullptr) {
        return false;
    }
    const bool negative = text[0] == '-';
    const char* digits = negative ? text + 1 : text;
    const size_t length = std::strlen(digits);
    if (length < 1 || length > 10 || !AllDigits(digits, length)) {
        return false;
    }
    long long magnitude = 0;
    for (size_t i = 0; i < length; ++i) {
        magnitude = magnitude * 10 + (digits[i] - '0');
    }
    if (magnitude > (negative ? 2147483648LL : 2147483647LL)) {
        return false;
    }
    value = static_cast<int>(negative ? -magnitude : magnitude);
    return min <= value && value <= max;
}

int CToolHelp::IsLegalEnum(const char* text, int min, int max) {
    if (IsLegalInt(text, 2147483647) != 0) {
        return 1;
    }
    long long value = 0;
    for (const char* p = text; *p != '\0'; ++p) {
        value = value * 10 + (*p - '0');
    }
    return (min <= value && value <= max) ? 0 : 1;
}

int CToolHelp::IsLegalDate(const char* text) {
    if (text == nullptr || std::strlen(text) != 8 || !AllDigits(text, 8)) {
        return 1;
    }
    const int year = TwoDigits(text) * 100 + TwoDigits(text + 2);
    const int month = TwoDigits(text + 4);
    const int day = TwoDigits(text + 6);
    struct tm parts;
    std::memset(&parts, 0, sizeof(parts));
    parts.tm_year = year - 1900;
    parts.tm_mon = month - 1;
    parts.tm_mday = day;
    parts.tm_isdst = -1;
    const time_t t = std::mktime(&parts);
    struct tm back;
    if (localtime_r(&t, &back) == nullptr) {
        return 1;
    }
    return (back.tm_year == year - 1900 && back.tm_mon == month - 1 && back.tm_mday == day) ? 0 : 1;
}

int CToolHelp::IsLegalTime(const char* text) {
    if (text == nullptr || std::strlen(text) != 6 || !AllDigits(text, 6)) {
        return 1;
    }
    return (TwoDigits(text) < 24 && TwoDigits(text + 2) < 60 && TwoDigits(text + 4) < 60) ? 0 : 1;
}

int CToolHelp::IsLegalDateTime(const char* text) {
    if (text == nullptr || std::strlen(text) < 8) {
        return 1;
    }
    if (IsLegalTime(text + 8) != 0) {
        return 1;
    }
    const std::string date(text, 8);
    return IsLegalDate(date.c_str());
}

int CToolHelp::IsLegalDateTimeMs(const char* text) {
    if (text == nullptr || std::strlen(text) != 18 || text[14] != '.' || !AllDigits(text + 15, 3)) {
        return 1;
    }
    const std::string dateTime(text, 14);
    return IsLegalDateTime(dateTime.c_str());
}

int CToolHelp::IsLegalNVRCode(const char* text) {
    if (text == nullptr || std::strlen(text) != 32) {
        return 1;
    }
    for (size_t i = 0; i < 32; ++i) {
        const char c = text[i];
        const bool alnum = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        if (!alnum) {
            return 1;
        }
    }
    return 0;
}

std::string CToolHelp::IntToStr(int value, bool hex) {
    char buffer[32] = {0};
    if (hex) {
        std::snprintf(buffer, sizeof(buffer), "%x", static_cast<unsigned int>(value));
    } else {
        std::snprintf(buffer, sizeof(buffer), "%d", value);
    }
    return buffer;
}

int CToolHelp::StrToInt(const std::string& text, bool hex) {
    if (text.empty()) {
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "VT_SSCANF is faild.", "errno [%d]", errno);
        return 0;
    }
    int value = 0;
    if (hex) {
        unsigned int number = 0;
        if (std::sscanf(text.c_str(), "%x", &number) != 1) {
            return 0;
        }
        value = static_cast<int>(number);
    } else if (std::sscanf(text.c_str(), "%d", &value) != 1) {
        return 0;
    }
    return value;
}

struct tm CToolHelp::ymdhmsToTime(const std::string& text) {
    struct tm parts;
    std::memset(&parts, 0, sizeof(parts));
    parts.tm_mday = 1;
    if (text.size() < 14) {
        return parts;
    }
    auto number = [&text](size_t from, size_t length) { return std::atoi(text.substr(from, length).c_str()); };
    parts.tm_year = number(0, 4) - 1900;
    parts.tm_mon = number(4, 2) - 1;
    parts.tm_mday = number(6, 2);
    parts.tm_hour = number(8, 2);
    parts.tm_min = number(10, 2);
    parts.tm_sec = number(12, 2);
    parts.tm_isdst = 0;
    return parts;
}

time_t CToolHelp::ymdhmsToTime_t(const std::string& text) {
    struct tm parts = ymdhmsToTime(text);
    return std::mktime(&parts);
}

void CToolHelp::timeadd(struct tm& value, int unit, int n) {
    time_t t = std::mktime(&value);
    switch (unit) {
        case 0:
            t += static_cast<time_t>(n) * 86400;
            break;
        case 1:
            t += static_cast<time_t>(n) * 3600;
            break;
        case 2:
            t += static_cast<time_t>(n) * 60;
            break;
        case 4:
            t += n;
            break;
        default:
            break;
    }
    struct tm result;
    if (localtime_r(&t, &result) != nullptr) {
        value = result;
    }
}

void CToolHelp::LTrim(std::string& text) {
    size_t start = 0;
    while (start < text.size() && IsWhite(text[start])) {
        ++start;
    }
    text.erase(0, start);
}

void CToolHelp::RTrim(std::string& text) {
    size_t end = text.size();
    while (end > 0 && IsWhite(text[end - 1])) {
        --end;
    }
    text.erase(end);
}

std::string CToolHelp::Trim(std::string& text) {
    RTrim(text);
    LTrim(text);
    return text;
}

std::string CToolHelp::ToUpper(const std::string& text) {
    std::string upper(text);
    for (char& c : upper) {
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return upper;
}

void CToolHelp::SplitString(const std::string& text, const std::string& separator, std::vector<std::string>& pieces) {
    pieces.clear();
    if (text.empty() || separator.empty()) {
        return;
    }
    size_t start = 0;
    for (;;) {
        const size_t found = text.find(separator, start);
        if (found == std::string::npos) {
            pieces.push_back(text.substr(start));
            return;
        }
        pieces.push_back(text.substr(start, found - start));
        start = found + separator.size();
    }
}

void CToolHelp::SplitString(const char* text, const char* separator, std::vector<std::string>& pieces) {
    pieces.clear();
    if (text == nullptr || separator == nullptr) {
        return;
    }
    SplitString(std::string(text), std::string(separator), pieces);
}

void CToolHelp::GetValueFromMap(const KeppNodeMap& map, const std::string& key, std::string& value) {
    KeppNodeMap::const_iterator it = map.find(key);
    if (it != map.end()) {
        value = it->second;
    }
}

const char* CToolHelp::ReadNextXmlNode(const char* text, const char* startTag, const char* endTag,
                                       const std::string& name, KeppNodeMap& map) {
    if (text == nullptr || startTag == nullptr || endTag == nullptr) {
        KEP_LOGLINE_NULLPTR("Point pszXmlData is null.");
        return nullptr;
    }
    const char* start = std::strstr(text, startTag);
    if (start == nullptr) {
        KEP_LOGLINE_NULLPTR("Point pszXmlTagStartPos is null.");
        return nullptr;
    }
    start += std::strlen(startTag);
    const char* end = std::strstr(start, endTag);
    if (end == nullptr) {
        KEP_LOGLINE_NULLPTR("Point pszXmlTagEndPos is null.");
        return nullptr;
    }
    map.insert(KeppNodeMap::value_type(name, std::string(start, static_cast<size_t>(end - start))));
    return end + std::strlen(endTag);
}

int CToolHelp::ReadKeppHeader(const std::string& text, KeppNodeMap& map) { return ReadKeppHeader(text.c_str(), map); }

int CToolHelp::ReadKeppHeader(const char* text, KeppNodeMap& map) {
    if (text == nullptr) {
        KEP_LOGLINE_NULLPTR("Point pszXmlData is null.");
        return 1;
    }
    const char* position = ReadNextXmlNode(text, "<VERSION>", "</VERSION>", "VERSION", map);
    if (position == nullptr) {
        position = text;
    }
    static const char* const kTags[3][3] = {{"<MSG_TYPE>", "</MSG_TYPE>", "MSG_TYPE"},
                                            {"<MSG_SEQ>", "</MSG_SEQ>", "MSG_SEQ"},
                                            {"<MSG_TransID>", "</MSG_TransID>", "MSG_TransID"}};
    for (const auto& tag : kTags) {
        position = ReadNextXmlNode(position, tag[0], tag[1], tag[2], map);
        if (position == nullptr) {
            KEP_LOGLINE_NULLPTR("Point pszResult is null.");
            return 1;
        }
    }
    return 0;
}

void CToolHelp::EraseStringSecurity(std::string& text) {
    for (size_t i = text.size(); i > 0; --i) {
        volatile char* p = &text[i - 1];
        *p = '\0';
    }
    text.clear();
}

}  // namespace BP
