// Alarm-status store: the raised alarms of a process as (alarm id,
// description) items in one file, so that they survive a restart.
//
// One store per process. Every change is written to the file before the call
// returns (a new file is written beside it and renamed over it), so a crash
// leaves either the old or the new contents. Items are kept in the order they
// were added; the same item may be stored more than once.
#pragma once

namespace VESK {

#pragma pack(push, 1)
// One stored item; both texts are zero-terminated inside their fields.
struct Alarm_Item {
    char AlarmType[10];   // alarm id, at most 9 characters
    char AlarmInfo[256];  // description, at most 255 characters
};
#pragma pack(pop)

static_assert(sizeof(Alarm_Item) == 266, "Alarm_Item is 266 bytes");

}  // namespace VESK

// Opens the store kept in the file at `path`, creating an empty one when the
// file does not exist; a store opened before is closed first. 0 on success;
// 1 for a null, empty or overlong path, a file that cannot be read or
// created, or a file that is not a store (it is then left untouched and no
// store is open).
int KEP_AlarmInit(const char* path);

// Appends the item and writes the file. 0 on success; 1 without an open store,
// for a null item, a text not terminated inside its field, or a write failure
// (the store then keeps its former contents).
int KEP_AddAlarmItem(const VESK::Alarm_Item* item);

// Removes one stored item with the same id and description and writes the
// file. 0 on success, also when no such item is stored (afterwards it is not);
// 1 without an open store, for a null or unterminated item, or a write failure.
int KEP_DelAlarmItem(const VESK::Alarm_Item* item);

// With a null `items`: sets *count to the number of stored items. Otherwise
// *count is the room of `items` on entry; the first items (in store order)
// are copied and *count is set to how many. 0 on success; 1 without an open
// store, for a null count or a negative room (*count is then 0 when it could
// be written).
int KEP_GetAllAlarmItem(VESK::Alarm_Item* items, int* count);

// Closes the store (nothing is lost: every change is already in the file).
void KEP_AlarmUninit();
