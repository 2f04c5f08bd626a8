// Checks of configuration values: IPv4 host, port, unsigned number, path names.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

// Dotted-decimal IPv4 address: four numbers 0..255 without leading zeros.
bool CheckHostName(const char* host);
// Decimal port 1..65535 without a leading zero.
bool CheckHostPort(const char* port);
// Non-empty decimal digits without a leading zero, or "0".
bool IsUnsignedInteger(const char* text);
// The part after the last '/' or '\\' (the whole text when there is none); null for null.
char* GetFileNameWithoutPath(const char* path);
// Modes 0 and 2 check a relative path (a drive "C:" may lead it); other modes
// (callers use 1) check a name, where ':' and '\\' are refused as well.
bool IsValidPathName(const char* path, int mode);

#ifdef __cplusplus
}
#endif
