// Registry of the plug-in libraries (service and protocol plug-ins) a process loads.
#pragma once

#include <map>
#include <string>

#include <ace/DLL.h>

namespace BP {

// One library. The file opened is "lib" + name + ".so" (a name that already
// ends in ".so" is used as it is): for a service plug-in in the process's
// service folder, otherwise found by the system's library search.
class CDllLoad {
public:
    CDllLoad(const std::string& name, bool isService);
    virtual ~CDllLoad();

    // Builds the path; false when a service plug-in's name is not a plain file
    // name or the service folder is unknown.
    bool Init();
    // 0 when loaded (or loaded before), -1 otherwise.
    int Load();
    // The symbol's address, or null.
    void* GetFunctionPtr(const std::string& function);

    const std::string& GetName() const { return m_strName; }
    const std::string& GetPath() const { return m_strPath; }
    bool IsLoaded() const { return m_bLoaded; }
    // The loader's error text of the last failed Load (empty when none).
    const std::string& GetError() const { return m_strError; }

private:
    CDllLoad(const CDllLoad&) = delete;
    CDllLoad& operator=(const CDllLoad&) = delete;

    bool m_bService;
    std::string m_strName;
    std::string m_strPath;
    ACE_DLL m_dll;
    bool m_bLoaded;
    std::string m_strError;
};

// Loads each library once by name; used by the main control's thread only.
class CDllLoadMgr {
public:
    static CDllLoadMgr& Instance() { return m_Instance; }
    virtual ~CDllLoadMgr();

    // 0 when the library is (or already was) loaded, -1 otherwise.
    int LoadDll(const std::string& name, bool isService);
    // The symbol's address in a loaded library, or null.
    void* GetFunctionPtr(const std::string& name, const std::string& function);
    // Unloads and deletes every library.
    void UnloadAllDlls();
    // What the last failed LoadDll tried: "<path>: <loader's error>".
    const std::string& GetLastError() const { return m_strLastError; }

private:
    CDllLoadMgr() {}
    CDllLoadMgr(const CDllLoadMgr&) = delete;
    CDllLoadMgr& operator=(const CDllLoadMgr&) = delete;

    CDllLoad* GetDll(const std::string& name);

    std::map<std::string, CDllLoad*> m_mapDll;
    std::string m_strLastError;

    static CDllLoadMgr m_Instance;
};

}  // namespace BP
