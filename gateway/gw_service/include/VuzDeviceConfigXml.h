// Readers and writers of the device configuration requests' bodies: XML
// documents with the root "Content" (elements found by name among the
// children of one element), and the binary body of a configuration-file
// import. No I/O, no device lookup: the configuration session calls these
// and acts on the records.
// Thread: free functions without shared state.
// Results: 0; KEP_XML_INVALID (109100027) a required element missing;
// KEP_FAIL (1) a text empty where one is needed or longer than its field;
// KEP_PARA_INVALID (2) a value out of its range or not in its format;
// KEP_DATA_INVALID (109100053) a time element with an unknown value;
// KEP_IP_INVALID (109100048) an address that is not one; KEP_TIME_INVALID
// (109100050) a date that is not "YYYYMMDDhhmmss".
#pragma once

#include <cstddef>
#include <cstdint>
#include <list>
#include <string>

#include "AdapterConfigRecords.h"

namespace VESK {
class CXml;
}

namespace BP {

// Largest import body data (bytes) and the export buffer (20 MiB).
const uint32_t VUZ_DEV_CFG_IMPORT_MAX = 0xFFFF;
const size_t VUZ_DEV_CFG_EXPORT_MAX = 20u * 1024u * 1024u;

// Copies text into a fixed field when it fits (zero-terminated); false
// (field cleared) when it is longer than the field less one.
bool CopyField(char* field, size_t size, const char* text);
template <size_t N>
bool CopyField(char (&field)[N], const char* text) {
    return CopyField(field, N, text);
}
// A fixed field as text (up to its first zero).
std::string FieldString(const char* field, size_t size);

// An unsigned decimal text (digits only, at least one, fits 32 bits).
bool ParseUnsignedText(const char* text, uint32_t& value);

// Serial port: Content/SerialChanInfo (SerialName, SerialType, BaudRate,
// DataBit, Parity, StopBit, FlowControl). Absent numbers stay 0; present ones
// must be unsigned decimal within range (baud rate up to 4,000,000, data bits
// up to 8, stop bits up to 2, parity up to 4, flow control up to 2); the type
// must be "RS485" or "RS232" when present. 0, or 2 on any refusal.
int ParseSerialParamFromXml(VESK::CXml& xml, PU_SERIAL_CONF_STRU& conf);
// The serial read answer (SerialName always empty).
void BuildSerialParamXml(VESK::CXml& xml, const PU_SERIAL_CONF_STRU& conf);

// Time: Content/TimeInfo. 0, 109100053, 109100048 or 1 (see the header).
int ParseTimeParamFromXml(VESK::CXml& xml, PU_TIME_CONF_STRU& conf);
void BuildTimeParamXml(VESK::CXml& xml, const std::string& devCode, const PU_TIME_CONF_STRU& conf);

// Network: Content/NetInfo. DevIP must be IPv4. 0, 109100027, 1 or 109100048.
int ParseNetCfgParamFromXML(VESK::CXml& xml, PU_NET_CONF_STRU& conf);
void BuildNetParamXml(VESK::CXml& xml, const std::string& devCode, const PU_NET_CONF_STRU& conf);

// Audio set: Content/VoiceChanInfo. 0, 109100027 or 1.
int ParseAudioParamFromXML(VESK::CXml& xml, VUZ_PU_AUDIO_INFO& info);
void CreateAudioParamXml(VESK::CXml& xml, const VUZ_PU_AUDIO_INFO& info);

// Log query: page window and conditions. Indexes unsigned decimal with
// FromIndex <= ToIndex (else 2); codes and dates over 32 characters 1.
int ParseLogQueryFromXml(VESK::CXml& xml, PU_VUZ_LOG_INFO& info);
// A log date "YYYYMMDDhhmmss" with month, day, hour, minute and second in range.
bool IsLogDate(const char* text);
void BuildLogInfoXml(VESK::CXml& xml, const PU_VUZ_LOG_INFO& info, const std::list<std::string>& lines);

// Firmware upgrade fields in request order; the device code is read first
// (ParseUpgradeDevCode), the rest after the device was found.
int ParseUpgradeDevCode(VESK::CXml& xml, UPGRADE_PARAM& param);
// The remaining fields, each required and bounded; then checked: FileSize a
// decimal 1..4 GiB; FilePath and FileName without "..", control characters or
// backslashes, FileName also without "/" and not empty; URL empty or
// "http://", "https://" or "ftp://" followed by printable characters without
// blanks. 0, 109100027, 1 or 2.
int ParseUpgradeRest(VESK::CXml& xml, UPGRADE_PARAM& param);

// FEC set: Content/FECInfo ("FEC", "SEC", anything else none). 0 or 109100027.
int ParseFecParamFromXml(VESK::CXml& xml, PU_Fec_CONF_INFO& info);
// The read answer; false for a mode outside 0..4.
bool BuildFecParamXml(VESK::CXml& xml, const std::string& cameraCode, const PU_Fec_CONF_INFO& info);

// Basic imaging write: Content/ImagingInfo/BasicInfo with Contrast, Bright,
// Hue and Saturation, each required (109100027) and read as by atoi.
int ParseImageParamFromXml(VESK::CXml& xml, PU_IMAGE_PARAM_CONFIG& conf);
void CreateImageParamXml(VESK::CXml& xml, const PU_IMAGE_PARAM_CONFIG& conf);

// Extended imaging write: the groups under Content/ImagingInfo, each found by
// name and each value by name (all values of a present group required, else
// 109100027). Checked: mode texts 1..16 printable characters without blanks
// (else 109100027); numbers unsigned decimal (else 2); levels, sharpness,
// focus speed, exposure gain and the Cr/Cb gains at most 255, window
// coordinates at most 65535 with X1 <= X2 and Y1 <= Y2, near limit at most
// the far limit, iris a decimal 0..1000 (else 2). 0 or a code.
int ParseExtImageParamFromXml(VESK::CXml& xml, PU_EXTENDED_IMAGE_PARAM_CONFIG& conf);
void CreateExtImageParamXml(VESK::CXml& xml, const PU_EXTENDED_IMAGE_PARAM_CONFIG& conf);

// Visual area write: Content/VisualAreaInfo and its optional children (texts
// of at most 15 characters, else 1; Height decimal). 0, 1 or 109100027.
int ParseVisualAreaInfoFromXML(VESK::CXml& xml, VisualAreaInfo& info);
// The read answer; every value trimmed of blanks at both ends.
void BuildVisualAreaInfo(VESK::CXml& xml, const VisualAreaInfo& info, const std::string& cameraCode);

// The encoding capabilities answer; counts above 3 stop at 3, a resolution
// entry keeps at most 31 characters.
void CreateVideoEncodeAbilitiesXml(VESK::CXml& xml, const VIDEO_ENCODE_OPTIONS& options);
// The resolution entries of a comma-separated text (an empty first piece is dropped).
std::list<std::string> ResolutionEntries(const char* text);

// Camera stream write, below Content/VideoInChanInfo (after the camera and
// device codes): VideoFormat ("PAL" when absent), StreamNum (0..3, else 2),
// the two variable switches (-1 when absent) and the streams of StreamList
// (the last StreamInfo is read again when fewer are given). 0, 109100027, 1 or 2.
int ParseCameraStreamFromXml(VESK::CXml& xml, PU_CAMERA_STREAM_CONFIG& conf);
// The read answer; at most three streams; a bit rate above 32768 is answered
// as the default of its resolution.
void CreateCameraStreamParamXml(VESK::CXml& xml, const PU_CAMERA_STREAM_CONFIG& conf);

// Device registration settings of a channel: the set request (DeviceID,
// DomainCode, Name, Expiration, HeartBeatInterval, HeartBeatCount, each
// required, texts bounded) is 0 or 109100027; the two answers.
int ParseDeviceConfigXml(VESK::CXml& xml, MSG_DEVICE_CONFIG_REQ& req);
void CreateDeviceConfigRespXml(VESK::CXml& xml, const MSG_DEVICE_CONFIG_REQ& req);
void CreateGetDeviceConfigRespXml(VESK::CXml& xml, const MSG_DEVICE_CONFIG_GET_RSP& rsp);

// OSD set bodies below Content/OSDParaInfo: the own-domain form (exactly one
// OSDTimeInfo, the last of its list; at most 8 text overlays from the first
// OSDNameInfo on) and the external-domain form (OSDCtlInfo, then at most 8
// areas from the first OSDAreaInfo on). 0, 109100027 or 1 (too many entries).
int parseOsdTimeParamFromXML(VESK::CXml& xml, PU_OSD_CONF_STRU& conf);
int parseOsdNameParamFromXML(VESK::CXml& xml, PU_OSD_CONF_STRU& conf);
int parseOsdNameParamFromExDomainXML(VESK::CXml& xml, PU_OSD_CONF_STRU& conf);
// The two read answers.
void BuildOsdParamXml(VESK::CXml& xml, const PU_OSD_CONF_STRU& conf);
void BuildOsdParamExDomainXml(VESK::CXml& xml, const PU_OSD_CONF_STRU& conf);

// Import body (after the 116-byte header): device code at 32 (bounded by its
// 32-byte field), length text at 66 (up to its zero, at most 255 characters
// and never past the message), data at 70.
// The code must be 1..32 characters of letters, digits, '-' or '_'; the length
// at most VUZ_DEV_CFG_IMPORT_MAX and within the body. 0 or 1.
int ParseDevCfgImport(const unsigned char* body, size_t size, std::string& devCode, const unsigned char*& data,
                      uint32_t& dataLength);

}  // namespace BP
