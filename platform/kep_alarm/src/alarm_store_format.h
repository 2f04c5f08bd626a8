// File format of the alarm-status store:
//   "KEPALRM1" (8 bytes), item count (u32, little-endian),
//   count x 266-byte items, FNV-1a 32-bit checksum of everything before (u32, little-endian).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "KepAlarmStore.h"

namespace kepalarm {

// Whether both texts end inside their fields.
bool ItemIsTerminated(const VESK::Alarm_Item& item);

// The file image of the items.
std::string EncodeStore(const std::vector<VESK::Alarm_Item>& items);

// Reads a file image; false (and `items` empty) when it is not a valid store.
bool DecodeStore(const uint8_t* data, size_t size, std::vector<VESK::Alarm_Item>& items);

}  // namespace kepalarm
