// TLV decoder over arbitrary bytes: decoding, every getter on the types found
// and nested decoding down three levels must stay inside the buffer.
#include <cstdint>
#include <cstring>
#include <vector>

#include "utils_tlv_codec.h"

namespace {

uint32_t Le32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24); }

// The item types in the order they stand in the buffer.
std::vector<int> TypesOf(const uint8_t* data, size_t size) {
    std::vector<int> types;
    size_t offset = 0;
    while (size - offset >= 8 && types.size() < 64) {
        types.push_back(static_cast<int>(Le32(data + offset)));
        const uint32_t length = Le32(data + offset + 4);
        offset += 8;
        if (length > size - offset) break;
        offset += length;
    }
    return types;
}

void Exercise(const uint8_t* data, size_t size, int depth) {
    TLV_Decoder decoder;
    decoder.Decode(data, size);
    for (int type : TypesOf(data, size)) {
        const unsigned long count = decoder.GetValueCount(type);
        if (count == 0 || count > 16) continue;
        unsigned int lengths[16];
        decoder.GetValueLen(type, lengths, 16);
        unsigned long long u64[16];
        decoder.GetValue(type, u64, 16);
        short i16[16];
        decoder.GetValue(type, i16, 16);
        bool flags[16];
        decoder.GetValue(type, flags, 16);
        std::vector<std::vector<char>> buffers(count, std::vector<char>(64));
        std::vector<char*> pointers;
        std::vector<unsigned long> capacities;
        for (auto& b : buffers) {
            pointers.push_back(b.data());
            capacities.push_back(b.size());
        }
        decoder.GetValue(type, pointers.data(), capacities.data(), count);
        if (depth < 3) {
            std::vector<TLV_Decoder> nested(count);
            if (decoder.GetValue(type, nested.data(), count) == 0) {
                for (auto& n : nested) {
                    if (n.GetTlvBuf() != nullptr) Exercise(n.GetTlvBuf(), n.GetTlvDataLen(), depth + 1);
                }
            }
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 1 << 16) return 0;
    std::vector<uint8_t> copy(data, data + size);
    Exercise(copy.data(), copy.size(), 0);
    return 0;
}
