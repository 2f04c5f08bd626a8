#include "BPDllLoad.h"

#include <new>

#include "BPDirectory.h"
#include "BPMemStat.h"
#include "KepErrorCode.h"
#include "KepLogLine.h"

namespace BP {

namespace {

bool EndsWith(const std::string& text, const std::string& tail) {
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

std::string LibraryFileName(const std::string& name) { return EndsWith(name, ".so") ? name : "lib" + name + ".so"; }

// A service plug-in must stay inside the service folder.
bool IsPlainFileName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\\') == std::string::npos;
}

}  // namespace

CDllLoadMgr CDllLoadMgr::m_Instance;

CDllLoad::CDllLoad(const std::string& name, bool isService)
    : m_bService(isService), m_strName(name), m_bLoaded(false) {}

CDllLoad::~CDllLoad() {
    if (m_bLoaded) {
        m_dll.close();
    }
}

bool CDllLoad::Init() {
    const std::string fileName = LibraryFileName(m_strName);
    if (!m_bService) {
        m_strPath = fileName;
    } else {
        std::string folder;
        if (!IsPlainFileName(m_strName)) {
            KEP_LOGLINE_ERROR(KEP_BP_ERROR, "load dll", "dllname=%s, service plug-in name is not a plain file name.",
                              m_strName.c_str());
            return false;
        }
        if (get_service_directory(folder) != 0) {
            KEP_LOGLINE_ERROR(KEP_BP_ERROR, "load dll", "dllname=%s, service folder unknown.", m_strName.c_str());
            return false;
        }
        m_strPath = folder + "/" + fileName;
    }
    KEP_LOGLINE_INFO("load dll", "dllname=%s, path=%s", m_strName.c_str(), m_strPath.c_str());
    return true;
}

int CDllLoad::Load() {
    if (m_bLoaded) {
        return 0;
    }
    if (!Init()) {
        return -1;
    }
    if (m_dll.open(m_strPath.c_str(), ACE_DEFAULT_SHLIB_MODE, true) != 0) {
        const ACE_TCHAR* error = m_dll.error();
        m_strError = error != nullptr ? error : "";
        KEP_LOGLINE_INFO("load dll", "dllname=%s, error=%s.", m_strName.c_str(), error != nullptr ? error : "");
        return -1;
    }
    m_bLoaded = true;
    return 0;
}

void* CDllLoad::GetFunctionPtr(const std::string& function) {
    if (!m_bLoaded) {
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "dll has not been loaded", "dllname=%s", m_strName.c_str());
        return nullptr;
    }
    void* symbol = m_dll.symbol(function.c_str());
    if (symbol == nullptr) {
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "get function from dll failed", "dllname=%s, functionname=%s",
                          m_strName.c_str(), function.c_str());
    }
    return symbol;
}

CDllLoadMgr::~CDllLoadMgr() { UnloadAllDlls(); }

CDllLoad* CDllLoadMgr::GetDll(const std::string& name) {
    std::map<std::string, CDllLoad*>::iterator it = m_mapDll.find(name);
    return it == m_mapDll.end() ? nullptr : it->second;
}

int CDllLoadMgr::LoadDll(const std::string& name, bool isService) {
    if (name.empty()) {
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "Load Dll", "dllname=%s", name.c_str());
        return -1;
    }
    if (GetDll(name) != nullptr) {
        KEP_LOGLINE_INFO("Load Dll", "dllname=%s", name.c_str());
        return 0;
    }
    CDllLoad* dll = new (std::nothrow) CDllLoad(name, isService);
    if (dll == nullptr) {
        KEP_LOGLINE_NULLPTR("Point pNewDLL is null.");
        return -1;
    }
    BP_MemInc(BP_MEM_ID_MAX);
    if (dll->Load() != 0) {
        // The loader's text names the file itself when it could not open it.
        const std::string& path = dll->GetPath().empty() ? name : dll->GetPath();
        const std::string& error = dll->GetError();
        m_strLastError =
            error.compare(0, path.size(), path) == 0 ? error : path + ": " + (error.empty() ? "not loaded" : error);
        delete dll;
        BP_MemDec(BP_MEM_ID_MAX);
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "Load Dll", "dllname=%s", name.c_str());
        return -1;
    }
    m_mapDll[name] = dll;
    return 0;
}

void* CDllLoadMgr::GetFunctionPtr(const std::string& name, const std::string& function) {
    if (name.empty() || function.empty()) {
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "Try to Get Function Ptr", "dllname=%s, functionname=%s", name.c_str(),
                          function.c_str());
        return nullptr;
    }
    CDllLoad* dll = GetDll(name);
    if (dll == nullptr) {
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "Try to Get Function Ptr", "dllname=%s", name.c_str());
        return nullptr;
    }
    void* symbol = dll->GetFunctionPtr(function);
    if (symbol == nullptr) {
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "Try to Get Function Ptr", "dllname=%s, functionname=%s", name.c_str(),
                          function.c_str());
    }
    return symbol;
}

void CDllLoadMgr::UnloadAllDlls() {
    for (std::map<std::string, CDllLoad*>::iterator it = m_mapDll.begin(); it != m_mapDll.end(); ++it) {
        delete it->second;
        BP_MemDec(BP_MEM_ID_MAX);
    }
    m_mapDll.clear();
}

}  // namespace BP
