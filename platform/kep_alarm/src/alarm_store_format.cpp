#include "alarm_store_format.h"

#include <cstring>

namespace kepalarm {

namespace {

const char kMagic[8] = {'K', 'E', 'P', 'A', 'L', 'R', 'M', '1'};
const size_t kItemSize = sizeof(VESK::Alarm_Item);
// A store holds a process's raised alarms: far fewer than this.
const uint32_t kMaxItems = 1000000;

uint32_t Fnv1a(const uint8_t* data, size_t size) {
    uint32_t hash = 2166136261u;
    for (size_t i = 0; i < size; ++i) {
        hash ^= data[i];
        hash *= 16777619u;
    }
    return hash;
}

void PutU32(std::string& out, uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        out.push_back(static_cast<char>((value >> (8 * i)) & 0xffu));
    }
}

uint32_t GetU32(const uint8_t* in) {
    return static_cast<uint32_t>(in[0]) | (static_cast<uint32_t>(in[1]) << 8) | (static_cast<uint32_t>(in[2]) << 16) |
           (static_cast<uint32_t>(in[3]) << 24);
}

}  // namespace

bool ItemIsTerminated(const VESK::Alarm_Item& item) {
    return std::memchr(item.AlarmType, '\0', sizeof(item.AlarmType)) != nullptr &&
           std::memchr(item.AlarmInfo, '\0', sizeof(item.AlarmInfo)) != nullptr;
}

std::string EncodeStore(const std::vector<VESK::Alarm_Item>& items) {
    std::string out(kMagic, sizeof(kMagic));
    PutU32(out, static_cast<uint32_t>(items.size()));
    for (const VESK::Alarm_Item& item : items) {
        out.append(reinterpret_cast<const char*>(&item), kItemSize);
    }
    PutU32(out, Fnv1a(reinterpret_cast<const uint8_t*>(out.data()), out.size()));
    return out;
}

bool DecodeStore(const uint8_t* data, size_t size, std::vector<VESK::Alarm_Item>& items) {
    items.clear();
    const size_t headerSize = sizeof(kMagic) + 4;
    if (data == nullptr || size < headerSize + 4 || std::memcmp(data, kMagic, sizeof(kMagic)) != 0) {
        return false;
    }
    const uint32_t count = GetU32(data + sizeof(kMagic));
    if (count > kMaxItems || size != headerSize + static_cast<size_t>(count) * kItemSize + 4) {
        return false;
    }
    if (GetU32(data + size - 4) != Fnv1a(data, size - 4)) {
        return false;
    }
    std::vector<VESK::Alarm_Item> read(count);
    for (uint32_t i = 0; i < count; ++i) {
        std::memcpy(&read[i], data + headerSize + static_cast<size_t>(i) * kItemSize, kItemSize);
        if (!ItemIsTerminated(read[i])) {
            return false;
        }
    }
    items.swap(read);
    return true;
}

}  // namespace kepalarm
