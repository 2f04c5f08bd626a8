// Process-wide tables of registered GB/T 28181 devices, written by the
// adapter and read by other code of the gateway: the platform VKEK and the
// SIP protocol type per device code. Each under its own recursive mutex.
#pragma once

#include <string>
#include <unordered_map>

#include <ace/Recursive_Thread_Mutex.h>

typedef std::unordered_map<std::string, std::string> GB35114_VKEK_MAP;
typedef std::unordered_map<std::string, int> Dev_SipProType_MAP;

extern GB35114_VKEK_MAP g_GB35114_VkekMap;
extern ACE_Recursive_Thread_Mutex g_GB35114_VkekMutex;
extern Dev_SipProType_MAP g_Dev_SipProTypeMap;
extern ACE_Recursive_Thread_Mutex g_Dev_SipProTypeMutex;

// File (replacing) or remove a device code's entry.
void BindVkekMap(const std::string& from, const std::string& vkek);
void UnBindVkekMap(const std::string& from);
void BindDevSipPRoTypeMap(const std::string& from, int type);
void UnBindDevSipPRoTypeMap(const std::string& from);
