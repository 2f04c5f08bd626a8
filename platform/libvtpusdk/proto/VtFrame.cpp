#include "VtFrame.h"

#include <cstdlib>

#include "KepByteOrder.h"

namespace vtproto {

namespace {

bool ValidKey(const std::string& key) {
    if (key.empty() || key.size() > 64) return false;
    for (char c : key) {
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
        if (!ok) return false;
    }
    return true;
}

bool ValidValue(const std::string& value) {
    return value.find('\n') == std::string::npos && value.find('\0') == std::string::npos;
}

bool KnownType(uint8_t type) {
    return type >= static_cast<uint8_t>(VtFrameType::Hello) && type <= static_cast<uint8_t>(VtFrameType::Bye);
}

}  // namespace

std::string VtFrame::Get(const std::string& key, const std::string& def) const {
    auto it = fields.find(key);
    return it == fields.end() ? def : it->second;
}

uint64_t VtFrame::GetU64(const std::string& key, uint64_t def) const {
    auto it = fields.find(key);
    if (it == fields.end() || it->second.empty() || it->second.size() > 20) return def;
    uint64_t value = 0;
    for (char c : it->second) {
        if (c < '0' || c > '9') return def;
        uint64_t next = value * 10 + static_cast<uint64_t>(c - '0');
        if (next / 10 != value) return def;
        value = next;
    }
    return value;
}

std::string EscapeValue(const std::string& raw) {
    std::string out;
    out.reserve(raw.size());
    for (char c : raw) {
        if (c == '\\') {
            out += "\\\\";
        } else if (c == '\n') {
            out += "\\n";
        } else {
            out += c;
        }
    }
    return out;
}

bool UnescapeValue(const std::string& escaped, std::string& raw) {
    std::string out;
    out.reserve(escaped.size());
    for (size_t i = 0; i < escaped.size(); ++i) {
        if (escaped[i] != '\\') {
            out += escaped[i];
            continue;
        }
        if (++i == escaped.size()) return false;
        if (escaped[i] == '\\') {
            out += '\\';
        } else if (escaped[i] == 'n') {
            out += '\n';
        } else {
            return false;
        }
    }
    raw.swap(out);
    return true;
}

bool EncodeFrame(const VtFrame& frame, std::string& out) {
    std::string body;
    for (const auto& kv : frame.fields) {
        if (!ValidKey(kv.first) || !ValidValue(kv.second)) return false;
        body += kv.first;
        body += '=';
        body += kv.second;
        body += '\n';
    }
    if (body.size() > kVtMaxBody) return false;
    char head[kVtHeadSize];
    head[0] = 'V';
    head[1] = 'T';
    head[2] = static_cast<char>(kVtVersion);
    head[3] = static_cast<char>(frame.type);
    KEP_PutBE32(head + 4, frame.seq);
    KEP_PutBE32(head + 8, static_cast<uint32_t>(body.size()));
    out.assign(head, kVtHeadSize);
    out += body;
    return true;
}

int ParseBody(const char* data, size_t length, std::map<std::string, std::string>& fields) {
    fields.clear();
    size_t pos = 0;
    while (pos < length) {
        size_t end = pos;
        while (end < length && data[end] != '\n') ++end;
        if (end == length) return kVtBadBody;  // every field ends with '\n'
        std::string line(data + pos, end - pos);
        size_t eq = line.find('=');
        if (eq == std::string::npos) return kVtBadBody;
        std::string key = line.substr(0, eq);
        std::string value = line.substr(eq + 1);
        if (!ValidKey(key) || !ValidValue(value)) return kVtBadBody;
        if (!fields.emplace(key, value).second) return kVtBadBody;
        pos = end + 1;
    }
    return kVtOk;
}

void VtFrameDecoder::Append(const char* data, size_t length) {
    if (m_error != kVtOk) return;
    if (m_offset > 0 && m_offset == m_buffer.size()) {
        m_buffer.clear();
        m_offset = 0;
    } else if (m_offset > 65536) {
        m_buffer.erase(0, m_offset);
        m_offset = 0;
    }
    m_buffer.append(data, length);
}

int VtFrameDecoder::Next(VtFrame& frame) {
    if (m_error != kVtOk) return m_error;
    size_t avail = m_buffer.size() - m_offset;
    if (avail < kVtHeadSize) {
        // A wrong first byte is known before the whole head is there.
        if (avail >= 1 && m_buffer[m_offset] != 'V') return m_error = kVtBadMagic;
        return kVtNeedMore;
    }
    const char* head = m_buffer.data() + m_offset;
    if (head[0] != 'V' || head[1] != 'T') return m_error = kVtBadMagic;
    if (static_cast<uint8_t>(head[2]) != kVtVersion) return m_error = kVtBadVersion;
    uint8_t type = static_cast<uint8_t>(head[3]);
    if (!KnownType(type)) return m_error = kVtBadType;
    uint32_t length = KEP_GetBE32(head + 8);
    if (length > kVtMaxBody) return m_error = kVtTooLong;
    if (avail < kVtHeadSize + length) return kVtNeedMore;
    std::map<std::string, std::string> fields;
    if (ParseBody(head + kVtHeadSize, length, fields) != kVtOk) return m_error = kVtBadBody;
    frame.type = static_cast<VtFrameType>(type);
    frame.seq = KEP_GetBE32(head + 4);
    frame.fields.swap(fields);
    m_offset += kVtHeadSize + length;
    return kVtOk;
}

}  // namespace vtproto
