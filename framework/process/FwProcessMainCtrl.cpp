#include "FwProcessMainCtrl.h"

#include "BPDirectory.h"
#include "DBDriverManager.h"
#include "KepErrorCode.h"
#include "OMAdapter.h"

#include <sys/stat.h>

#include <string>

namespace BP {

namespace {

void LogError(const char* title, const std::string& detail) {
    char err[512] = {0};
    KEP_LogFormatErrCode(err, sizeof(err), KEP_BP_ERROR, detail.c_str());
    OMAdapter::getInstance()->getLogger()->logRun(3, title, __FILE__, __LINE__, __FUNCTION__, "%s", err);
}

}  // namespace

int CFwProcessMainCtrl::Init() {
    // A unit with a database names it in db.xml; the pools come first, since
    // the base start-up decides about the database monitor from them.
    std::string dir;
    if (get_config_directory(dir) == 0) {
        const std::string dbFile = dir + "/db.xml";
        struct stat info;
        if (::stat(dbFile.c_str(), &info) == 0 && CDBDriverManager::Instance(0).Init(nullptr) != 0) {
            LogError("Init database failed.", "file=" + dbFile);
            return -1;
        }
    }
    int result = CMainCtrl::Init();
    if (result != 0) {
        return result;
    }
    result = LoadBusinessService(true);
    if (result != 0) {
        return result;
    }
    return LoadNetService();
}

}  // namespace BP
