// Entry points of the gateway service plug-in and its running flag.
// CreateBusinessService makes the service object (the framework owns it);
// the gateway process calls InitBusinessService once before its links carry
// requests (0 success, 1 failure) and UnInitBusinessService once at stop.
// While g_isRunning is false the service refuses every command.
#pragma once

#include "IService.h"

extern "C" {
extern bool g_isRunning;
BP::IService* CreateBusinessService();
int InitBusinessService();
void UnInitBusinessService();
}
