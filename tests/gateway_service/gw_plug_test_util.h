// Helpers of the plug-in manager tests: a unit home with an adapter folder,
// the test adapter plug-ins, the plug-in list and the module information.
#pragma once

#include <filesystem>
#include <string>

#include "BPDirectory.h"
#include "VuzConfigMgr.h"
#include "VuzConnectionMgr.h"
#include "VuzPluginMgr.h"
#include "VuzService.h"
#include "kep_test_util.h"

namespace gwplugtest {

// The gateway service the link manager sends requests under (set once per process).
inline void EnsureVuzService() {
    static BP::CVuzService* service = new BP::CVuzService();
    CVuzConnectionMgr::Instance().SetVuzService(service);
}

// A unit home for the test's lifetime; the plug-in manager starts empty and
// is emptied again at the end.
class PlugHome {
public:
    PlugHome() : m_dir("gwplug") {
        (void)get_home_directory(m_oldHome);
        kep::test::makeDirs(m_dir.file("config"));
        kep::test::makeDirs(m_dir.file("lib/adapters"));
        set_home_directory(m_dir.path());
        EnsureVuzService();
        CPluginMgr::Instance()->Reset();
        CVuzConfigMgr::Instance()->ClearConfValues();
    }
    ~PlugHome() {
        CPluginMgr::Instance()->Reset();
        CVuzConfigMgr::Instance()->ClearConfValues();
        set_home_directory(m_oldHome);
    }
    PlugHome(const PlugHome&) = delete;
    PlugHome& operator=(const PlugHome&) = delete;

    // Copies a built plug-in into the adapter folder as lib<name>.so.
    void AddPlugin(const std::string& builtFile, const std::string& name) const {
        std::filesystem::copy_file(builtFile, AdapterFile(name), std::filesystem::copy_options::overwrite_existing);
    }
    std::string AdapterFile(const std::string& name) const { return m_dir.file("lib/adapters/lib" + name + ".so"); }
    void WritePluginList(const std::string& xml) const {
        kep::test::writeFile(m_dir.file("config/vuz_plugin_config.xml"), xml);
    }
    void WriteModuleInfo(const std::string& xml) const { kep::test::writeFile(m_dir.file("module_info.xml"), xml); }
    const std::string& Path() const { return m_dir.path(); }

private:
    kep::test::TempDir m_dir;
    std::string m_oldHome;
};

// One plug-in entry of the list.
inline std::string PlugInEntry(int protocol, const std::string& dll, const std::string& loadOnStart = "0",
                               int port = 0) {
    return "<PlugIn><ProtocolType>" + std::to_string(protocol) + "</ProtocolType><DllName>" + dll +
           "</DllName><IsLoadOnStart>" + loadOnStart + "</IsLoadOnStart><DevicePort>" + std::to_string(port) +
           "</DevicePort><StreamTransType>0</StreamTransType><RegisterType>Server</RegisterType>"
           "<KeepAliveTime>60</KeepAliveTime></PlugIn>";
}

inline std::string PlugInList(const std::string& entries) { return "<PlugInList>" + entries + "</PlugInList>"; }

}  // namespace gwplugtest
