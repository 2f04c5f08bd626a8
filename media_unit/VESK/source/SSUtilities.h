// Time, text and storage-id helpers of the media unit (a part of them is
// called back by the storage engine under these names).
// Pure functions unless said otherwise; safe from any thread.
#pragma once

#include <ctime>
#include <string>
#include <vector>

namespace ZORV_SS_UTILITIES {

// Seconds since the epoch from the framework's clock.
time_t TimeNowSByFD();
// Local midnight of today (or of the day holding tmSrc); weekDay 0 Sunday..6.
time_t get_midnight(int& weekDay);
time_t get_midnight(long tmSrc, int& weekDay);
enum ZORV_TIME_FORMAT { TIME_FORMAT_YYYYMMDDHHMMSS = 0, TIME_FORMAT_YYYYMMDDTHHMMSSZ = 1 };

// Formatting (a buffer not larger than the text gets an empty text; null
// buffer gives null): local compact, with "000" milliseconds, the start of
// the next minute, and UTC (compact or "YYYYMMDDThhmmssZ").
char* time2str(char* pDestBuf, unsigned int nbuflen, long t);
char* time2str(char* pDestBuf, unsigned int nbuflen, const time_t* t);
char* time2millistr(char* pDestBuf, unsigned int nbuflen, long t);
char* time2minutestr(char* pDestBuf, unsigned int nbuflen, long t);
char* time2utcstr(char* pDestBuf, unsigned int nbuflen, long t, ZORV_TIME_FORMAT eFormat);
// Parsing: local compact text (at least 14 characters; -1 for null or short).
time_t str2time(const char* pStr);
// Text laid out by a format of the same length ("YYYYMMDDhhmmss" letters): local; 0 on a bad argument.
time_t str2time(const char* pStr, const char* pFormat);
// The same, the text being UTC.
time_t utcstr2time(const char* pStr, const char* pFormat);
// A 17-digit local time with milliseconds: seconds (milliseconds ignored); 0 otherwise.
time_t ull2second(unsigned long long time);
// 14 or 17 digits to milliseconds since the epoch: true and the result, false (unchanged) otherwise.
bool TimestrToTimeintMs(const std::string& strTime, unsigned long long& result);
unsigned long long ULLTimeToMs(unsigned long long time);
// "hhmmss" to seconds (24:00:00 allowed); -1 otherwise.
int hh24miss2second(const char* strTime);
std::string UlltoStr(unsigned long long nValue);
// 8 characters "0"/"1", bit 0 first.
char* bit2str(char* strWeekFlag, unsigned char by);
unsigned char str2bit(const char* strWeekFlag);
// 0 when every character is a decimal digit (also empty); 1 otherwise.
int isDigitString(const char* str);
// Runs `program` (an absolute path) with `args`, no shell, and logs each line
// of its output. 0 when it ran and ended with 0; -1 when the path is not
// absolute, the program is missing or not executable (logged as an error),
// or it could not be started; otherwise its exit status.
int run_program(const std::string& program, const std::vector<std::string>& args);
// 0 when every character is a letter, digit, space, "-", ".", "/", ":" or "_"; 1 otherwise.
int checCmdPath(const char* cmdPath);
// A new session index: 24 random bytes in Base64 (32 characters); empty on failure.
std::string getLocalSessionIndex();
// Addresses of the local interfaces other than "lo*": 0 when any was found.
int ioctl_get_ip(std::vector<std::string>& ips);
// 0 when the text is one of those addresses, -1 otherwise.
int check_local_ip(const std::string& ip);
void SplitString(const std::string& src, const std::string& delimiter, std::vector<std::string>& infos);

}  // namespace ZORV_SS_UTILITIES

// Local time zone offset in seconds west of UTC (-28800 for UTC+8).
long get_time_zone_offset();
// 0 when every character is a decimal digit (also empty); -1 for null or any other.
int digit_check(const char* str);
// 0 for digits and "."; 1 for null or any other character.
int float_check(const char* str);
// Leading and trailing blanks removed in place (tabs and line ends stay).
void trimString(std::string& s);
bool hasEnding(const std::string& fullString, const std::string& ending);
// True for the message types whose handlers report progress to the watchdog.
bool NeedReport(unsigned short msgType);
// Record types and their letters in storage device ids.
enum _E_RECORD_TYPE {
    RECORD_TYPE_NONE = -1,
    MANUAL_RECORD = 0,
    ALARM_RECORD = 1,
    PLAN_RECORD = 2,
    PRE_RECORD = 3,
    MEND_RECORD = 4,
    LOCK_RECORD = 5,
    PRE_TO_RECORD = 6,
    RECORD_TYPE_MAX = 7,
    RECORD_TYPE_REAL_SNAPSHOT = 64,
    RECORD_TYPE_HIS_SNAPSHOT = 65,
    RECORD_TYPE_ILLEGAL_SNAPSHORT = 66,
    RECORD_TYPE_IMG_END = 67,
    RECORD_TYPE_HOLDER = 96
};
// The first 20 characters of pOldID and "h" (upload) or "n"; 22 bytes written.
char* get_devid_for_bsm(char* pNewID, const char* pOldID, bool bUpload);
// The first 20 (27 with bDevHead) characters and the type's letter; null when
// an argument is null or the buffer is shorter than 22 (29) bytes.
char* get_devid_for_bsm_by_type(char* pNewID, unsigned int newIDLen, const char* pOldID, unsigned char ucRecordType,
                                bool bDevHead);
void AppendRecordType(unsigned char recordType, char* newID, unsigned int pos);
// The letter of types 0 to 6 in cPostfix (0 for any other type).
void postfix_for_devid(unsigned char ucRecordType, char& cPostfix);
// The type of the letter at position 20 (7 for a null id).
void get_record_type_by_devID(const char* pDevID, unsigned char& ucRecordType);
bool IsImageIPC(unsigned char ucRecordType);
bool hasImgPrefix(const std::string& fullString);
// 0 when the trimmed name is "vantor" in any case; 1 otherwise.
int trans_dev_vendor(const std::string& vendorName);
