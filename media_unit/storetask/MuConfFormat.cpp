#include "MuConfFormat.h"

namespace {

const size_t kChunk = 8190;
const size_t kNameMax = 128;

// Leading and trailing space characters only (tabs and carriage returns stay).
std::string TrimSpaces(const std::string& s) {
    const size_t first = s.find_first_not_of(' ');
    if (first == std::string::npos) return std::string();
    return s.substr(first, s.find_last_not_of(' ') - first + 1);
}

void ParseLine(const std::string& line, SECTION_LIST& out, COMMENT_LIST& pending) {
    // `line` holds its line end when it had one.
    const char first = line[0];
    if (first == '\n' || first == '\r') {
        pending.push_back("\n");
        return;
    }
    if (first == ';') {
        pending.push_back(line);
        return;
    }
    if (first == '[') {
        const size_t close = line.find(']', 1);
        const std::string name = close == std::string::npos ? line.substr(1) : line.substr(1, close - 1);
        if (name.empty() || name.size() > kNameMax) return;
        _stSecionItem section;
        section.ItemComment.swap(pending);
        section.Section = name;
        out.push_back(section);
        return;
    }
    const size_t eq = line.find('=');
    _stKeyValueItem item;
    if (eq == std::string::npos) {
        item.Key = line;
    } else {
        if (eq == 0 || eq > kNameMax) return;
        item.Key = line.substr(0, eq);
        std::string value = line.substr(eq + 1);
        if (!value.empty() && value.back() == '\n') value.pop_back();
        item.Value = TrimSpaces(value);
    }
    if (out.empty()) return;  // above the first section: dropped, comments stay pending
    item.ItemComment.swap(pending);
    out.back().KvList.push_back(item);
}

}  // namespace

SECTION_LIST ParseMuConf(const std::string& text) {
    SECTION_LIST out;
    COMMENT_LIST pending;
    size_t at = 0;
    while (at < text.size()) {
        size_t nl = text.find('\n', at);
        size_t end = nl == std::string::npos ? text.size() : nl + 1;
        if (end - at > kChunk) end = at + kChunk;
        ParseLine(text.substr(at, end - at), out, pending);
        at = end;
    }
    return out;
}

std::string DumpMuConf(const SECTION_LIST& sections) {
    std::string out;
    for (const _stSecionItem& s : sections) {
        for (const std::string& c : s.ItemComment) out += c;
        out += "[" + s.Section + "]\n";
        for (const _stKeyValueItem& kv : s.KvList) {
            for (const std::string& c : kv.ItemComment) out += c;
            out += kv.Key + "=" + kv.Value + "\n";
        }
    }
    return out;
}
