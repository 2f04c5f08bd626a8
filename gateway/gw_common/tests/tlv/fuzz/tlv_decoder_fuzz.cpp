// TLV decoder over arbitrary bytes: decoding, every getter on the types found
// and nested decoding down three levels must stay inside the buffer; the items
// read, put into an encoder and encoded again, decode to the same values.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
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

// Re-encodes the items of every type whose values are not empty and checks
// that decoding the result gives the same values in the same order.
void RoundTrip(const uint8_t* data, size_t size) {
    TLV_Decoder first;
    first.Decode(data, size);
    std::vector<int> types = TypesOf(data, size);
    std::sort(types.begin(), types.end());
    types.erase(std::unique(types.begin(), types.end()), types.end());
    TLV_Encoder encoder;
    std::vector<std::pair<int, std::vector<std::vector<char>>>> expected;
    for (int type : types) {
        const unsigned long count = first.GetValueCount(type);
        if (count == 0) continue;
        std::vector<unsigned int> lengths(count);
        if (first.GetValueLen(type, lengths.data(), count) != 0) abort();
        bool empty = false;
        for (unsigned int l : lengths) empty = empty || l == 0;
        if (empty) continue;
        std::vector<std::vector<char>> values;
        std::vector<char*> pointers;
        std::vector<unsigned long> capacities;
        for (unsigned int l : lengths) values.emplace_back(l);
        for (auto& v : values) {
            pointers.push_back(v.data());
            capacities.push_back(v.size());
        }
        if (first.GetValue(type, pointers.data(), capacities.data(), count) != 0) abort();
        for (const auto& v : values) {
            encoder.PutValue(type, reinterpret_cast<const unsigned char*>(v.data()),
                             static_cast<unsigned long>(v.size()));
        }
        expected.emplace_back(type, values);
    }
    if (encoder.Encode() != 0) return;
    if (encoder.GetTlvDataLen() == 0) return;
    TLV_Decoder second;
    if (second.Decode(encoder.GetTlvBuf(), encoder.GetTlvDataLen()) != 0) abort();
    for (const auto& entry : expected) {
        const unsigned long count = entry.second.size();
        if (second.GetValueCount(entry.first) != count) abort();
        std::vector<std::vector<char>> values;
        std::vector<char*> pointers;
        std::vector<unsigned long> capacities;
        for (const auto& v : entry.second) values.emplace_back(v.size());
        for (auto& v : values) {
            pointers.push_back(v.data());
            capacities.push_back(v.size());
        }
        if (second.GetValue(entry.first, pointers.data(), capacities.data(), count) != 0) abort();
        if (values != entry.second) abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 1 << 16) return 0;
    std::vector<uint8_t> copy(data, data + size);
    Exercise(copy.data(), copy.size(), 0);
    RoundTrip(copy.data(), copy.size());
    return 0;
}
