// The DC framing of the image unit's data connections: cutting messages out
// of a byte stream and reading the one payload the adapter acts on. Pure
// code, no sockets (fuzzed directly).
//
// A message: iMagic 0x13579BDF, iCmd, iMsgLen (whole message, head
// included), then the payload; 32-bit little-endian integers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

enum : int32_t {
    KEP_DC_MESSAGE_MAGIC = 0x13579BDF,
    KEP_DC_MESSAGE_HEAD_SIZE = 12,
    KEP_DC_MESSAGE_TYPE_KEEPALIVE = 0x701,
    KEP_DC_MESSAGE_TYPE_UPLOAD_IPC_DATA = 0x718,
    KEP_DC_CAMERA_CODE_SIZE = 20,
    KEP_DC_RECV_BUFFER_MAX = 262144,  // buffered bytes of one connection, at most
};

struct VtDcMessage {
    int32_t cmd = 0;
    std::string payload;
};

// Reassembles messages. Bytes before a magic are skipped; a head whose
// length is below the head size or above KEP_DC_RECV_BUFFER_MAX is skipped
// as a framing error (its magic is passed over); when more than
// KEP_DC_RECV_BUFFER_MAX bytes are buffered without a whole message, the
// buffered bytes are dropped.
class VtDcFramer {
public:
    void Append(const char* data, size_t length);
    // 0 and a message; 1 when no whole message is buffered.
    int Next(VtDcMessage& out);
    size_t Buffered() const { return m_buffer.size() - m_offset; }
    uint32_t FramingErrors() const { return m_framingErrors; }
    uint32_t Dropped() const { return m_dropped; }  // times the buffer overflowed

private:
    std::string m_buffer;
    size_t m_offset = 0;
    uint32_t m_framingErrors = 0;
    uint32_t m_dropped = 0;
};

// Reads an upload-IPC-data payload (camera code of 20 bytes, iDataLen, data)
// of a message of msgLen bytes: 0 with the code (up to its first zero byte)
// and the data; 1 when iDataLen is negative or msgLen is not iDataLen + 36.
int VtDcParseUploadIpcData(const std::string& payload, std::string& cameraCode, std::string& data);
// Builds a message (for tests and peers).
std::string VtDcBuild(int32_t cmd, const std::string& payload);
std::string VtDcBuildUploadIpcData(const std::string& cameraCode, const std::string& data);
