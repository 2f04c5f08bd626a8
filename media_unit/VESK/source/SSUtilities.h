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
// "%04d%02d%02d%02d%02d%02d" local; nothing for a null buffer.
void time2str(char* pDestBuf, int nbuflen, time_t t);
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

// 0 when every character is a decimal digit (also empty); -1 for null or any other.
int digit_check(const char* str);
// 0 for digits and "."; 1 for null or any other character.
int float_check(const char* str);
// Leading and trailing blanks removed in place (tabs and line ends stay).
void trimString(std::string& s);
bool hasEnding(const std::string& fullString, const std::string& ending);
// True for the message types whose handlers report progress to the watchdog.
bool NeedReport(unsigned short msgType);
// The first 20 characters of pOldID and "h" (upload) or "n"; 22 bytes written.
char* get_devid_for_bsm(char* pNewID, const char* pOldID, bool bUpload);
