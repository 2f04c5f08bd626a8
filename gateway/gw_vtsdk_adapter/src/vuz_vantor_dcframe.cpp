#include "vuz_vantor_dcframe.h"

#include <cstring>

namespace {

int32_t GetLE32(const char* p) {
    int32_t v;
    memcpy(&v, p, sizeof(v));  // the wire is little-endian, as the host
    return v;
}

void PutLE32(std::string& out, int32_t v) { out.append(reinterpret_cast<const char*>(&v), sizeof(v)); }

const char kMagicBytes[4] = {static_cast<char>(0xDF), static_cast<char>(0x9B), static_cast<char>(0x57),
                             static_cast<char>(0x13)};

}  // namespace

void VtDcFramer::Append(const char* data, size_t length) {
    if (m_offset > 0) {
        m_buffer.erase(0, m_offset);
        m_offset = 0;
    }
    if (m_buffer.size() + length > static_cast<size_t>(KEP_DC_RECV_BUFFER_MAX)) {
        m_buffer.clear();
        ++m_dropped;
        if (length > static_cast<size_t>(KEP_DC_RECV_BUFFER_MAX)) {
            data += length - KEP_DC_RECV_BUFFER_MAX;
            length = KEP_DC_RECV_BUFFER_MAX;
        }
    }
    m_buffer.append(data, length);
}

int VtDcFramer::Next(VtDcMessage& out) {
    for (;;) {
        size_t avail = m_buffer.size() - m_offset;
        if (avail < static_cast<size_t>(KEP_DC_MESSAGE_HEAD_SIZE)) return 1;
        const char* base = m_buffer.data() + m_offset;
        size_t at = 0;
        while (at + 4 < avail + 1 && memcmp(base + at, kMagicBytes, 4) != 0) ++at;
        if (at + 4 > avail) {
            // No magic: keep the last 3 bytes, which may start one.
            ++m_framingErrors;
            m_offset += avail - 3;
            return 1;
        }
        m_offset += at;
        avail -= at;
        if (avail < static_cast<size_t>(KEP_DC_MESSAGE_HEAD_SIZE)) return 1;
        base = m_buffer.data() + m_offset;
        int32_t msgLen = GetLE32(base + 8);
        if (msgLen < KEP_DC_MESSAGE_HEAD_SIZE || msgLen > KEP_DC_RECV_BUFFER_MAX) {
            ++m_framingErrors;
            m_offset += 4;  // pass over this magic
            continue;
        }
        if (avail < static_cast<size_t>(msgLen)) return 1;
        out.cmd = GetLE32(base + 4);
        out.payload.assign(base + KEP_DC_MESSAGE_HEAD_SIZE, static_cast<size_t>(msgLen - KEP_DC_MESSAGE_HEAD_SIZE));
        m_offset += static_cast<size_t>(msgLen);
        return 0;
    }
}

int VtDcParseUploadIpcData(const std::string& payload, std::string& cameraCode, std::string& data) {
    if (payload.size() < static_cast<size_t>(KEP_DC_CAMERA_CODE_SIZE + 4)) return 1;
    int32_t dataLen = GetLE32(payload.data() + KEP_DC_CAMERA_CODE_SIZE);
    int64_t msgLen = static_cast<int64_t>(payload.size()) + KEP_DC_MESSAGE_HEAD_SIZE;
    if (dataLen < 0 || msgLen != static_cast<int64_t>(dataLen) + 36) return 1;
    cameraCode.assign(payload.data(), strnlen(payload.data(), KEP_DC_CAMERA_CODE_SIZE));
    data.assign(payload.data() + KEP_DC_CAMERA_CODE_SIZE + 4, static_cast<size_t>(dataLen));
    return 0;
}

std::string VtDcBuild(int32_t cmd, const std::string& payload) {
    std::string out(kMagicBytes, 4);
    PutLE32(out, cmd);
    PutLE32(out, static_cast<int32_t>(payload.size() + KEP_DC_MESSAGE_HEAD_SIZE));
    out += payload;
    return out;
}

std::string VtDcBuildUploadIpcData(const std::string& cameraCode, const std::string& data) {
    std::string payload(KEP_DC_CAMERA_CODE_SIZE, '\0');
    memcpy(&payload[0], cameraCode.data(), cameraCode.size() < 20 ? cameraCode.size() : 20);
    PutLE32(payload, static_cast<int32_t>(data.size()));
    payload += data;
    return VtDcBuild(KEP_DC_MESSAGE_TYPE_UPLOAD_IPC_DATA, payload);
}
