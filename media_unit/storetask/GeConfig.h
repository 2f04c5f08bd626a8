// The MU.conf configuration manager: loads the INI file into an ordered list,
// answers lookups from any thread, writes single items back (keeping the
// comments) and reloads the file when its modification time changes (checked
// every 30 s by the "mu_config" thread). Every load also copies the signalling
// address and node code from the node's common.xml into the file and hands
// the run mode and store type to the shared settings.
// Results: 0 success, 1 failure (KEP_MU_NEW_FAILED is not produced: the line
// buffer is a std::string).
// Thread notes: m_ListMutex (recursive) is held for a whole load, each lookup
// and each set with its write.
#pragma once

#include "MuConfFormat.h"

#include <ctime>
#include <map>
#include <mutex>
#include <string>
#include <vector>

enum TRANS_PROTOCOL {
    TRANS_PROTOCAL_MIN = 0,
    TRANS_PROTOCAL_RTP_UDP = 1,
    TRANS_PROTOCAL_RTP_TCP = 2,
    TRANS_PROTOCAL_UDP = 3,
    TRANS_PROTOCAL_TCP = 4,
    TRANS_PROTOCAL_MAX = 5
};

// Path of MU.conf: the unit home's config folder (the home is the parent of
// the program's folder: /home/kep_mu/config/MU.conf when installed there).
std::string mu_conf_file();
// The unit's config folder ("/home/kep_mu/config" when installed there).
std::string mu_config_dir();

// One ONVIF vendor special case (fields cut to their width less one).
struct _OnvifVendorSpecialCaseInfo {
    char chDeviceBrand[16];
    char chDeviceModel[32];
    char chDeviceFirewareVersion[100];
    char chTestMessage[32];
    char chKeepAlive[32];
    char chKeepAliveTime[10];
    char chRtspKeepAlive[32];
    char chRtspKeepAliveTime[10];
    char chEventReport[16];
    char chEventReportTime[16];
    bool bAddSPSAndPPS;
};

class CGE_Config {
public:
    static CGE_Config* instance();

    // First load and the reload thread: 0, or 1 (null name, failed load).
    int init(const char* fileName);
    // One load of `fileName` without the reload thread (also used by it): 0,
    // 1 when the file cannot be opened, -1 when the path cannot be resolved.
    int load(const char* fileName);
    // 0 found (buffer gets the value, or empty when it does not fit); 1 missing.
    int get(const char* section, const char* key, char* buffer, int size);
    static std::string GetConfig(const std::string& section, const std::string& key);
    int get(const std::string& section, std::vector<std::map<std::string, std::string>>& items);
    // Changes an existing item and writes the file: 0, or 1 (old value kept).
    int set(const char* section, const char* key, const char* value);
    int save();
    void getSocketBuffer(TRANS_PROTOCOL protocol, int defaultSize, int& size);
    // Reads `key` from the node's product.config: 0 found, 1 otherwise.
    static int get_product_conf(const std::string& key, std::string& value);
    // One reload check (what the thread does every 30 s): true when it reloaded.
    bool reload_check();
    // The special case of that name, else "Default", else null. Records live until process end.
    const _OnvifVendorSpecialCaseInfo* GetVendorSpecialCase(const std::string& name);
    // Reads the vendor file (records already filed stay; the reading stops at a repeated name).
    void LoadOnvifVendorSpecialCaseConfig(const std::string& path);
    // Log/NodeCode of the unit's log.xml; unchanged on failure.
    static void getNodeCodeFromLogXml(std::string& nodeCode);

private:
    CGE_Config() = default;
    int loadLocked(const char* fileName);
    void loadCommonConfig();
    void reloadLoop();

    std::string m_strIniFilename;
    time_t m_LastModifyTime = 0;
    SECTION_LIST m_secList;
    std::recursive_mutex m_ListMutex;
    std::map<std::string, _OnvifVendorSpecialCaseInfo*> m_mapVendorSpecialCase;
    std::recursive_mutex m_vendorMutex;
};

// The stream-tuning values (section MU_MEDIA), refreshed after every load.
extern int g_StreamSmoothCoeffi;
extern int g_StreamSmoothCoeffiStream;
extern bool g_StreamSmoothCoeffiStreamFlag;
extern int g_StreamSmoothRation;
extern int g_StreamSmoothInterval;
extern int g_StreamLoopCount;
extern bool g_bAntiInterference;
extern bool g_bStaticUrlSupport;
extern bool g_bSendRtcp;

void RefreshGloabls();
void GetDigitValue(const char* item, int& value);
void GetSwitchValue(const char* item, bool& value);
