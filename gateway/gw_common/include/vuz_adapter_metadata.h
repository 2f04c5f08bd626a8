// The system's metadata form of analysis results (faces, vehicles) and
// heartbeats: three nested layers of TLV items (utils_tlv_codec.h), carried in
// RTP packets of payload type 107 whose payload starts with the byte 0xAA.
// The channel base (CAdapterLensBase::MetaDataToRtpAndSend and ...Ex) builds
// and sends it; readers find items by type.
#pragma once

#include <cstdint>

#include "vuz_adapter_datatype.h"

// Layer one: exactly one item.
enum LAYER_ONE_TYPE : int32_t {
    METADATA_TYPE = 0x4154454D,     // "META": the layer-two buffer of a face or vehicle result
    HEART_BEART_TYPE = 0x54425448,  // "HTBT": the 4-byte int 0x54425448
};

// Layer two: COMMON once and first, one TARGET per reported object.
enum LAYER_TWO_TYPE : int32_t {
    COMMON = 1,
    TARGET = 2,
    RULE = 3,
};

// Layer three.
enum LAYER_THREE_TYPE : int32_t {
    PTS = 0x9000001,
    GLOBAL_OBJID = 0x9000082,
    PANORAMA_PIC = 0xA00000A,
    FACE_POS = 0xB000011,
    FACE_PIC = 0xA000012,
    FACE_SCORE = 0x4000013,
    FACE_ANGLE = 0x4000014,
    FACE_PIC_TIME = 0x8000015,
    FACE_ID = 0x7000016,
    FACE_PANORAMA = 0xA000017,
    FACE_PANOPIC_SIZE = 0x7000018,
    FACE_FACEPIC_SIZE = 0x7000019,
    OBJ_ID = 0x7000021,
    OBJ_STATUS = 0x6000022,
    OBJ_POS = 0xB000023,
    OBJ_TYPE = 0x6000024,
    OBJ_SPEED = 0xC000025,
    OBJ_UPHALF_COLOR = 0xF000026,
    OBJ_DOWNHALF_COLOR = 0xF000027,
    RULE_TYPE = 0x7000031,
    RULE_LINE_POS = 0xD000032,
    RULE_LINE_DIR = 0x7000033,
    RULE_AREA_POS = 0xE000034,
    LANE_ID = 0x7000002,
    VEHICLE_TYPE_VT = 0x7000003,
    VEHICLE_COLOR = 0x7000004,
    VEHICLE_POS = 0xB000005,
    VEHICLE_POS_COM = 0xB000021,
    VEHICLE_POS_ABS = 0xB000020,
    PLATE_TYPE = 0x7000006,
    PLATE_POS = 0xB000007,
    PLATE_POS_COM = 0xB000027,
    PLATE_POS_ABS = 0xB000026,
    PLATE_CHAR = 0xA000008,
    PLATE_PIC = 0xA000009,
    PLATE_CONFIDENCE = 0x7000061,
    PLATE_COLOR = 0x7000062,
    PLATE_CHAR_POS = 0xB000063,
    PLATE_FACE_POS = 0xB000064,
    PLATE_MOVE_DIR = 0x7000065,
    PLATE_SNAPSHOT_TYPE = 0x7000066,
    VEHICLE_PIC = 0xA000067,
    PIC_SNAPSHOT_TIME = 0x7000068,
    VEHICLE_SPEED = 0x7000075,
};

#pragma pack(push, 1)
// A rectangle value: four unsigned 16-bit little-endian numbers.
typedef struct _META_RECT_S {
    uint16_t usX;
    uint16_t usY;
    uint16_t usWidth;
    uint16_t usHeight;
} META_RECT_S;
#pragma pack(pop)
static_assert(sizeof(META_RECT_S) == 8, "a rectangle value is 8 bytes");

// Copies the four fields of the rectangle, field by field.
void GetPlateRect(META_RECT_S& rect, const ObjectRect& objectRect);
