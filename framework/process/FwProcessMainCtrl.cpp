#include "FwProcessMainCtrl.h"

#include "BPDirectory.h"
#include "DBDriverManager.h"
#include "KepErrorCode.h"
#include "KepLogLine.h"

#include <sys/stat.h>

#include <string>

namespace BP {

int CFwProcessMainCtrl::Init() {
    // A unit with a database names it in db.xml; the pools come first, since
    // the base start-up decides about the database monitor from them.
    std::string dir;
    if (get_config_directory(dir) == 0) {
        const std::string dbFile = dir + "/db.xml";
        struct stat info;
        if (::stat(dbFile.c_str(), &info) == 0 && CDBDriverManager::Instance(0).Init(nullptr) != 0) {
            KEP_LOGLINE_ERROR(KEP_BP_ERROR, "Init database failed.", "%s", ("file=" + dbFile).c_str());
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
