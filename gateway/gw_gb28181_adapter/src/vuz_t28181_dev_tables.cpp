#include "vuz_t28181_dev_tables.h"

#include <ace/Guard_T.h>

#include "KepLogLine.h"

GB35114_VKEK_MAP g_GB35114_VkekMap;
ACE_Recursive_Thread_Mutex g_GB35114_VkekMutex;
Dev_SipProType_MAP g_Dev_SipProTypeMap;
ACE_Recursive_Thread_Mutex g_Dev_SipProTypeMutex;

void BindVkekMap(const std::string& from, const std::string& vkek) {
    KEP_LOGLINE_INFO("BindVkekMap", "strFrom:%s", from.c_str());
    ACE_Guard<ACE_Recursive_Thread_Mutex> guard(g_GB35114_VkekMutex);
    if (!guard.locked()) return;
    g_GB35114_VkekMap[from] = vkek;
}

void UnBindVkekMap(const std::string& from) {
    KEP_LOGLINE_INFO("UnBindVkekMap", "strFrom:%s", from.c_str());
    ACE_Guard<ACE_Recursive_Thread_Mutex> guard(g_GB35114_VkekMutex);
    if (!guard.locked()) return;
    g_GB35114_VkekMap.erase(from);
}

void BindDevSipPRoTypeMap(const std::string& from, int type) {
    KEP_LOGLINE_INFO("BindDevSipPRoTypeMap start.", "strFrom: %s iDevSipProType: %d", from.c_str(), type);
    ACE_Guard<ACE_Recursive_Thread_Mutex> guard(g_Dev_SipProTypeMutex);
    if (!guard.locked()) return;
    g_Dev_SipProTypeMap[from] = type;
}

void UnBindDevSipPRoTypeMap(const std::string& from) {
    KEP_LOGLINE_INFO("UnBindDevSipPRoTypeMap", "strFrom: %s", from.c_str());
    ACE_Guard<ACE_Recursive_Thread_Mutex> guard(g_Dev_SipProTypeMutex);
    if (!guard.locked()) return;
    g_Dev_SipProTypeMap.erase(from);
}
