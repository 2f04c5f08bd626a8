// VtFrame: the frame format of the device protocol and its stream decoder.
// Pure encode/decode; no sockets, threads or globals (fuzzed directly).
//
// A frame is a 12-byte head and a body:
//   bytes 0-1  magic "VT"
//   byte  2    version (1)
//   byte  3    frame type (VtFrameType)
//   bytes 4-7  sequence number, big-endian
//   bytes 8-11 body length, big-endian, at most kVtMaxBody
// The body is a list of fields "key=value\n"; keys are [A-Za-z0-9_], values
// carry no '\n' and no '\0'. A key may appear once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

namespace vtproto {

enum : uint32_t {
    kVtHeadSize = 12,
    kVtMaxBody = 65536,
    kVtVersion = 1,
};

enum class VtFrameType : uint8_t {
    Hello = 1,           // client -> device: user
    Challenge = 2,       // device -> client: nonce, realm
    Auth = 3,            // client -> device: user, proof
    Request = 4,         // client -> device: op, fields of the op
    Answer = 5,          // device -> client: same seq as the request; err (0 success)
    Event = 6,           // device -> client: pushed event (kind, fields)
    Register = 7,        // device -> gateway on the registration port: device_id, ...
    RegisterAnswer = 8,  // gateway -> device: code, redirect_ip, redirect_port
    Bye = 9,             // either side: the link is closed on purpose
};

struct VtFrame {
    VtFrameType type = VtFrameType::Request;
    uint32_t seq = 0;
    std::map<std::string, std::string> fields;

    // The field's value, or def when absent.
    std::string Get(const std::string& key, const std::string& def = std::string()) const;
    // The field read as an unsigned decimal; def when absent or not a number.
    uint64_t GetU64(const std::string& key, uint64_t def = 0) const;
};

// Values that may hold any byte but '\0' (JSON texts): '\\' becomes "\\\\"
// and '\n' becomes "\\n". Unescape gives false for a broken escape.
std::string EscapeValue(const std::string& raw);
bool UnescapeValue(const std::string& escaped, std::string& raw);

// Results of the decoder and the body parser.
enum VtDecodeResult {
    kVtOk = 0,
    kVtNeedMore = 1,    // the buffer holds no whole frame yet
    kVtBadMagic = 2,    // the head does not start with "VT"
    kVtBadVersion = 3,  // an unknown version
    kVtBadType = 4,     // an unknown frame type
    kVtTooLong = 5,     // the body length exceeds kVtMaxBody
    kVtBadBody = 6,     // a field without '=', a bad key or a repeated key
};

// The frame as bytes. False when a key or value cannot be encoded or the body
// would exceed kVtMaxBody (out is then left unchanged).
bool EncodeFrame(const VtFrame& frame, std::string& out);

// Parses a body into fields; kVtOk or kVtBadBody.
int ParseBody(const char* data, size_t length, std::map<std::string, std::string>& fields);

// Cuts frames out of a byte stream: Append what arrives, then call Next until
// it stops returning kVtOk. After an error other than kVtNeedMore the stream
// is unusable and the decoder keeps returning that error.
class VtFrameDecoder {
public:
    void Append(const char* data, size_t length);
    int Next(VtFrame& frame);
    size_t Buffered() const { return m_buffer.size() - m_offset; }

private:
    std::string m_buffer;
    size_t m_offset = 0;
    int m_error = kVtOk;
};

}  // namespace vtproto
