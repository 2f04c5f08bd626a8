// Test helpers of the ONVIF adapter: a started camera simulator, a device
// object whose gateway slots answer "unsupported", and stored passwords.
#pragma once

#include <memory>
#include <string>

#include "KepErrorCode.h"
#include "kep_process_test_util.h"
#include "kep_test_util.h"
#include "vuz_onvif_dev.h"

namespace onvif_test {

// One simulator process with its configuration, on a port it picked.
class SimProcess {
public:
    explicit SimProcess(const std::string& configJson);
    int Port() const { return m_port; }
    std::string DeviceUrl() const;
    // The simulator's value under `key` (empty when unset).
    std::string Value(const std::string& key) const;

private:
    kep::test::TempDir m_dir;
    std::unique_ptr<kep::test::ChildProcess> m_child;
    int m_port = 0;
};

class TestOnvifDev : public COnvifDev {
public:
    TestOnvifDev(const std::string& ip, uint16_t port) : COnvifDev(ip, port, "admin", "", "dev0001") {
        SetSCULinkID("link-1");
    }
    static const int NS = KEP_VUZ_DEV_UN_SUPPORT;
    int Init() override { return NS; }
    int GetDeviceAbility(VUZ_DEVICE_ABILITY_INFO&) override { return NS; }
    int ResetLogin() override { return NS; }
    int CreateLens(const char*, const short&, CAdapterDevBase*&, CAdapterLensBase*&) override { return NS; }
    int ReBoot(int) override { return NS; }
    int SetTimePara(const PU_TIME_CONF_STRU&) override { return NS; }
    int GetTimePara(PU_TIME_CONF_STRU&) override { return NS; }
    int SetNetPara(const PU_NET_CONF_STRU&) override { return NS; }
    int GetNetPara(PU_NET_CONF_STRU&) override { return NS; }
    int Upgrade(UPGRADE_PARAM&) override { return NS; }
    int GetSerialInfo(PU_SERIAL_CONF_STRU&) override { return NS; }
    int SetSerialInfo(const PU_SERIAL_CONF_STRU&) override { return NS; }
    int SetAlarmOutParam(const PU_ALARM_SWITCH_INFO&) override { return NS; }
    int GetAlarmOutParam(PU_ALARM_SWITCH_INFO&) override { return NS; }
    int SetAlarmInParam(const PU_ALARM_SWITCH_INFO&) override { return NS; }
    int GetAlarmInParam(PU_ALARM_SWITCH_INFO&) override { return NS; }
    int SetAlarmOutState(const PU_ALARM_SWITCH_INFO&) override { return NS; }
    int GetPuLogInfo(PU_VUZ_LOG_INFO&, std::list<std::string>&) override { return NS; }
    int VcuGetUploadImgRsp(PU_UPLOAD_IMAGE_RSP&) override { return NS; }
    int SetAlarmGuard(bool) override { return NS; }
    int SetAlarmLinkagePara(const char*, const std::list<PU_ALARM_LINKAGE_INFO_STRU>&) override { return NS; }
};

// A system root with the key-store folder, so that passwords can be stored.
class StoredPasswords {
public:
    StoredPasswords();
    // The stored (encrypted) form of `plain`.
    std::string Store(const std::string& plain) const;

private:
    kep::test::ScopedSystemRoot m_root;
};

}  // namespace onvif_test
