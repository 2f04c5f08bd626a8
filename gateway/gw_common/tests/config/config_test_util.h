// A gateway home folder with its configuration files, a node root, and an
// alarm sink that records what the configuration manager raises.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "BPDirectory.h"
#include "VuzConfigMgr.h"
#include "VuzEmergencyProtection.h"
#include "kep_test_util.h"

namespace gwcfg_test {

struct Alarm {
    std::string type, inType, location, description;
};

// Records the alarms; the raise-once record is kept here too.
class CaptureSink : public CVuzConfigAlarmSink {
public:
    void ItemAlarm(const std::string& type, const std::string& inType, const std::string& location,
                   const std::string& description) override {
        items.push_back(Alarm{type, inType, location, description});
    }
    void ReadAlarm(const std::string& location, const std::string& description) override {
        reads.push_back(Alarm{"", "", location, description});
    }
    bool ReadAlarmRecorded() override { return recorded; }
    void RecordReadAlarm() override { recorded = true; }
    std::vector<Alarm> items;
    std::vector<Alarm> reads;
    bool recorded = false;
};

const char* const kNetXml =
    "<?xml version=\"1.0\"?>\n<Net><NetElements><NetElement>"
    "<Server><NetElementID>VUZ#SRV</NetElementID><LocalIP>1.1.1.1</LocalIP></Server>"
    "<ClientList><Client><NetElementID>VUZ#0042</NetElementID><LocalIP>1.1.1.1</LocalIP></Client></ClientList>"
    "</NetElement></NetElements><Other><Deep><LocalIP>2.2.2.2</LocalIP></Deep></Other></Net>\n";

const char* const kDescXml =
    "<AlarmInfoList>"
    "<AlarmInfo><AlarmType>ALARM_DISK_FULL</AlarmType><AlarmDetailEn>disk full</AlarmDetailEn>"
    "<ExtParam>ext-disk</ExtParam><AlarmMode>Business</AlarmMode></AlarmInfo>"
    "<AlarmInfo><AlarmType>ALARM_SD_CARD_FAULT</AlarmType><AlarmDetailEn>sd card fault</AlarmDetailEn>"
    "<AlarmMode>Device</AlarmMode></AlarmInfo>"
    "<AlarmInfo><AlarmType>ALARM_TYPE_DI</AlarmType><AlarmDetailEn>digital input</AlarmDetailEn></AlarmInfo>"
    "<AlarmInfo><AlarmType>ALARM_DEVICE_REMOVE</AlarmType><AlarmDetailEn>removed</AlarmDetailEn>"
    "<AlarmMode>Device</AlarmMode></AlarmInfo>"
    "<AlarmInfo><AlarmType>NOUNDERSCORE</AlarmType><AlarmDetailEn>plain</AlarmDetailEn>"
    "<AlarmMode>Device</AlarmMode></AlarmInfo>"
    "<AlarmInfo><AlarmType>ALARM_EMPTY_DESC</AlarmType><AlarmMode>device</AlarmMode></AlarmInfo>"
    "</AlarmInfoList>\n";

const char* const kConf =
    "; gateway settings\n"
    "[SERVICE_CAPACITY]\nMAX_CAPS=128\nBAND_WIDTH=256\nIS_SUPPORT_VSP=0\nREPORT_CAMERA_NAME=1\n"
    "[MEDIA]\nVUZ_MEDIA_IP=10.1.2.4\n"
    "[MESSAGE]\nVUZ_MESSAGE_IP=10.1.2.3\n"
    "[SIF_CFG]\nVUZ_SIP_SERVER_PORT=5080\nSIP_QUEUE_SIZE=1000\nVUZ_SIP_LOG_SWITCH=0\nSUPPORT_AREA_TYPE=0\n"
    "T28181_VIDEO_FORMAT_ABILITY=2\n"
    "[ALARM_CFG]\nALARM_KEEP_TIME=1800\n"
    "[SECURITY_CFG]\nDEVICE_VSP_IP_WHITELIST=10.0.0.0;172.16.0.0;192.168.100.0\n"
    "[TIME_SYNCHRONIZATION]\nVUZ_SDK_SYNC_TIME_SWITCH=1\nVUZ_SDK_SYNC_TIME_INTERVAL=7200\n"
    "[OTHER]\nVT_INIT_FORBID_RSA_SWITCH=0\nSIP_PORT=5060\n";

class ConfigHome : public ::testing::Test {
protected:
    void SetUp() override {
        set_home_directory(m_home.path());
        Write("alarm/vuz_nvt_alarm_description.xml", kDescXml);
        Write("net.xml", kNetXml);
        Write("kep_vuz_nat.conf", "[NAT]\nSUBNET_NAT_IP_LIST=10.0.0.0/8;192.168.1.0/24;\n");
        Write("kep_vuz.conf", kConf);
        CEmergencyProtection::Instance().Reset();
        m_mgr->SetAlarmSink(&m_sink);
    }
    void TearDown() override {
        m_mgr->SetAlarmSink(nullptr);
        m_mgr->SetServices(nullptr);
        m_mgr->ClearConfValues();
        m_mgr->ClearAlarmInfoDesccription();
        set_home_directory("");
    }
    void Write(const std::string& rel, const std::string& content) { kep::test::writeFile(Path(rel), content); }
    std::string Read(const std::string& rel) { return kep::test::readFile(Path(rel)); }
    std::string Path(const std::string& rel) { return m_home.path() + "/config/" + rel; }

    kep::test::TempDir m_home{"gwcfg"};
    kep::test::ScopedSystemRoot m_root;
    CaptureSink m_sink;
    CVuzConfigMgr* m_mgr = CVuzConfigMgr::Instance();
};

}  // namespace gwcfg_test
