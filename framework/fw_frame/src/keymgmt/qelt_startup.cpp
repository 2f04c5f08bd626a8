#include "QELTStartup.h"

#include <cstdio>
#include <string>

#include "KepErrorCode.h"
#include "KepLogLine.h"
#include "kep_syspath.h"
#include "qelt.h"

namespace {

void logLine(const char* text, int code, const char* func) {
    KEP_LogRunLine(KEP_LOG_ERR, code, "InitQELT", __FILE__, __LINE__, func, "%s", text);
}

VLOX_FUNC_EX g_funcs;

int startComponent(const char* func) {
    logLine("BEGIN", 0, func);
    KEP_FillQELTCallbacks(&g_funcs);
    VloxRegFuncEx(&g_funcs);
    static std::string keyStore;
    static std::string keyStoreBackup;
    keyStore = VESK::SystemPath(QELT_KEYSTORE_FILE);
    keyStoreBackup = VESK::SystemPath(QELT_KEYSTORE_BACKUP_FILE);
    KEP_QELT_PrepareKeyStoreDir(keyStore.c_str());
    KEP_QELT_PrepareKeyStoreDir(keyStoreBackup.c_str());
    VLOX_KEYSTORE_INFO info = {keyStore.c_str(), keyStoreBackup.c_str()};
    int rc = VloxInitializeEx(1, &info, 0, nullptr);
    if (rc != 0) {
        char text[64];
        snprintf(text, sizeof(text), "nRet is %d", rc);
        logLine(text, KEP_BP_ERROR, func);
        return 1;
    }
    logLine("SUCCESS", 0, func);
    return 0;
}

}  // namespace

extern "C" {

void KEP_FillQELTCallbacks(VLOX_FUNC_EX* f) { KEP_QELT_FillDefaultCallbacks(f); }

int InitQELT() { return startComponent("InitQELT"); }

int InitQELT_SDK() { return startComponent("InitQELT_SDK"); }

int UninitQELT() { return VloxFinalizeEx(); }

void InitExceptionFilter() {}

}  // extern "C"
