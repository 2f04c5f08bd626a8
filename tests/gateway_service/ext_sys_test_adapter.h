// A scripted adapter device of an external alarm system for the tests:
// each answer is set by the test, each call is counted, and the device-tree
// records handed over are kept (and owned once accepted, as a real adapter
// device owns them).
#pragma once

#include <map>
#include <string>

#include "AdapterDevBase.h"
#include "KepErrorCode.h"

namespace gwsvctest {

class ScriptedExtSysDev : public CAdapterDevBase {
public:
    ScriptedExtSysDev() : CAdapterDevBase("127.0.0.1", 0, "", "", "EXT-SYS") {}
    ~ScriptedExtSysDev() override {
        for (EXT_DEVICE_P_MAP* level : {&held[0], &held[1], &held[2]}) {
            for (auto& entry : *level) {
                delete entry.second;
            }
        }
        for (auto& entry : heldSubDevs) {
            delete entry.second;
        }
    }

    static constexpr int NS = KEP_VUZ_DEV_UN_SUPPORT;
    int Init() override {
        ++initCalls;
        return initResult;
    }
    int SendHeartbeat() override {
        ++heartbeatCalls;
        return heartbeatResult;
    }
    int ResetLogin() override {
        ++resetCalls;
        return 0;
    }
    int SetAlarmGuard(bool on) override {
        guardCalls += on ? "1" : "0";
        return guardResult;
    }
    int ClearAdapterInfo() override {
        ++clearCalls;
        return 0;
    }
    int GetTotalDevCount() override { return totalDevCount; }
    int GetExternDevList(EXT_DEVICE_MAP& a, EXT_DEVICE_MAP& b, EXT_DEVICE_MAP& c) override {
        a = report[0];
        b = report[1];
        c = report[2];
        return reportResult;
    }
    int SetExternDevList(EXT_DEVICE_P_MAP& a, EXT_DEVICE_P_MAP& b, EXT_DEVICE_P_MAP& c) override {
        return Take("set", a, b, c);
    }
    int AddExternDevList(EXT_DEVICE_P_MAP& a, EXT_DEVICE_P_MAP& b, EXT_DEVICE_P_MAP& c) override {
        return Take("add", a, b, c);
    }
    int ModExternDevNotify(CExtDevInfo* dev) override {
        lastModified = dev != nullptr ? *dev : CExtDevInfo();
        return treeResult;
    }
    int AddSubDev(CExtDevInfo* dev) override {
        if (treeResult == 0 && dev != nullptr) {
            delete heldSubDevs[dev->strUniqueCode];
            heldSubDevs[dev->strUniqueCode] = dev;
        }
        return treeResult;
    }
    int DelSubDev(const std::string& code) override {
        deleted += code + ";";
        return treeResult;
    }
    int GetDeviceAbility(VUZ_DEVICE_ABILITY_INFO&) override { return NS; }
    int CreateLens(const char*, const short&, CAdapterDevBase*&, CAdapterLensBase*& lens) override {
        lens = nullptr;
        return NS;
    }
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
    int SetAlarmLinkagePara(const char*, const std::list<PU_ALARM_LINKAGE_INFO_STRU>&) override { return NS; }

    int initResult = 0;
    int heartbeatResult = 0;
    int guardResult = 0;
    int reportResult = 0;
    int treeResult = 0;
    int totalDevCount = 0;
    int initCalls = 0;
    int heartbeatCalls = 0;
    int resetCalls = 0;
    int clearCalls = 0;
    std::string guardCalls;
    std::string lastTreeCall;
    std::string deleted;
    CExtDevInfo lastModified;
    EXT_DEVICE_MAP report[3];
    // Accepted records by level (owned).
    EXT_DEVICE_P_MAP held[3];
    std::map<std::string, CExtDevInfo*> heldSubDevs;

private:
    int Take(const char* call, EXT_DEVICE_P_MAP& a, EXT_DEVICE_P_MAP& b, EXT_DEVICE_P_MAP& c) {
        lastTreeCall = call;
        if (treeResult != 0) {
            return treeResult;
        }
        EXT_DEVICE_P_MAP* given[3] = {&a, &b, &c};
        for (int i = 0; i < 3; ++i) {
            for (auto& entry : *given[i]) {
                delete held[i][entry.first];
                held[i][entry.first] = entry.second;
            }
            given[i]->clear();
        }
        return 0;
    }
};

}  // namespace gwsvctest
