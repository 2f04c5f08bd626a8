// Start-up of the media unit program: the fixed start order, the single exit
// path of every start-up failure, the run loop, and the call-backs through
// which the logging and database layers report trouble.
// Thread notes: all on the main thread except the two call-backs.
#pragma once

#include <string>

extern bool g_MuExit;
extern bool g_MuAgentFlag;
extern bool g_MduFlag;
extern const char* MU_EXIT_FILE;

enum NVR_TYPE {
    ZORV_NVR_TYPE_INVALID = -1,
    ZORV_NORMAL_NVR_TYPE = 0,
    ZORV_AGENT_NVR_TYPE = 1,
    ZORV_MBU_NVR_TYPE = 2,
    ZORV_MDU_NVR_TYPE = 4
};

// One argument: "-v"/"-vv" print name and version; any single argument ends with 0.
void version_print(int argc, char** argv);
// Logs, sleeps 5 s, kills the process.
[[noreturn]] void startupexit();
// 0 and the unit type (bad values give 0), -1 when MUType is missing.
int get_nvr_type(int& type);
// The whole start-up; never returns (run loop) unless a step fails, when the
// process ends through startupexit.
int MuMain(int argc, char** argv);
bool dBExceptionCallBack(int code, const char* user, const char* server);
bool initLogCallback(int code, const char* file);
std::string GenerateUUID();
