// CCloudConfigMgr: the node's cloud-configuration flag (CloudConfig/inited of
// "/home/kep_common/cloudconfig.xml"), watched so that a change takes effect
// without a restart. True until the file says otherwise.
//
// Threads: Init runs once at start-up; the callback runs on the watcher's
// thread; the flag is atomic and may be read from any thread.
#pragma once

#include <atomic>

class bpInotifyEventWatcher;
class InotifyConfigHandler;

const char* const VUZ_CLOUD_CONFIG_PATH = "/home/kep_common/cloudconfig.xml";

class CCloudConfigMgr {
public:
    static CCloudConfigMgr& Instance();
    ~CCloudConfigMgr();

    // Reads the flag and sets up the watch; 0, or 1 (flag unchanged, no watch).
    int Init();
    // Re-reads the flag: true when the file loaded (flag set when the item is
    // there), false when the item is missing.
    static bool CloudConfigFileCallBack();
    bool GetCloudConfigInited() const { return m_inited.load(); }
    void SetCloudConfigInited(bool inited) { m_inited = inited; }

private:
    CCloudConfigMgr();
    CCloudConfigMgr(const CCloudConfigMgr&) = delete;
    CCloudConfigMgr& operator=(const CCloudConfigMgr&) = delete;

    static CCloudConfigMgr m_instance;

    bpInotifyEventWatcher* m_pInotifyWatcher;          // owned
    InotifyConfigHandler* m_notifyCloudConfigHandler;  // owned
    std::atomic<bool> m_inited;
};

CCloudConfigMgr& CloudConfigMgr();
