#include "CloudConfigMgr.h"

#include <string>

#include "BPMemStat.h"
#include "KepLogLine.h"
#include "Xml.h"
#include "bpInotifyEventWatcher.h"
#include "kep_syspath.h"

namespace {

const char* const kTitle = "CCloudConfigMgr";

// 1 loaded with the item, 0 loaded without it, -1 not loaded.
int ReadInited(bool& inited) {
    VESK::CXml xml;
    if (!xml.Load(VESK::SystemPath(VUZ_CLOUD_CONFIG_PATH).c_str())) return -1;
    const char* text = xml.GetElemValueEx("CloudConfig/inited");
    if (text == nullptr || *text == '\0') return 0;
    inited = std::string(text) == "true";
    return 1;
}

}  // namespace

CCloudConfigMgr CCloudConfigMgr::m_instance;

CCloudConfigMgr::CCloudConfigMgr() : m_pInotifyWatcher(nullptr), m_notifyCloudConfigHandler(nullptr), m_inited(true) {}

CCloudConfigMgr::~CCloudConfigMgr() {
    BP_Delete(m_pInotifyWatcher, BP_MEM_ID_MAX);
    BP_Delete(m_notifyCloudConfigHandler, BP_MEM_ID_MAX);
}

CCloudConfigMgr& CCloudConfigMgr::Instance() { return m_instance; }
CCloudConfigMgr& CloudConfigMgr() { return CCloudConfigMgr::Instance(); }

int CCloudConfigMgr::Init() {
    bool inited = true;
    const int read = ReadInited(inited);
    if (read < 0) {
        KEP_LOGLINE_INFO(kTitle, "xmlCloudConfig load failed:[%s].", VUZ_CLOUD_CONFIG_PATH);
        return 1;
    }
    if (read == 0) return 1;
    m_inited = inited;
    if (m_pInotifyWatcher != nullptr) return 0;  // watched already
    m_pInotifyWatcher = BP_New<bpInotifyEventWatcher>(BP_MEM_ID_MAX);
    if (m_pInotifyWatcher == nullptr) {
        KEP_LOGLINE_ERROR(1, kTitle, "%s", "CCloudConfigMgr create InotifyEventWatcher Object fail");
        return 1;
    }
    (void)m_pInotifyWatcher->open(nullptr);
    m_notifyCloudConfigHandler = BP_New<InotifyConfigHandler>(BP_MEM_ID_MAX);
    if (m_notifyCloudConfigHandler == nullptr) {
        BP_Delete(m_pInotifyWatcher, BP_MEM_ID_MAX);
        KEP_LOGLINE_ERROR(1, kTitle, "%s", "CCloudConfigMgr create m_notifyCloudConfigHandler Object fail");
        return 1;
    }
    m_notifyCloudConfigHandler->setFullFilePath(VESK::SystemPath(VUZ_CLOUD_CONFIG_PATH));
    m_notifyCloudConfigHandler->setCallback([]() { (void)CloudConfigFileCallBack(); });
    (void)m_pInotifyWatcher->AddWatch(m_notifyCloudConfigHandler);
    return 0;
}

bool CCloudConfigMgr::CloudConfigFileCallBack() {
    KEP_LOGLINE_INFO(kTitle, "%s", "CloudConfigFileCallBack ");
    bool inited = true;
    const int read = ReadInited(inited);
    if (read < 0) return true;
    if (read == 0) return false;
    m_instance.m_inited = inited;
    return true;
}
