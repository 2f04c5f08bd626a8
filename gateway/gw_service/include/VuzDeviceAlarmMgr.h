// Alarm reports of the gateway: device alarms of the adapters go to the
// alarm portal and the control unit, the gateway's own alarms to the portal
// and the O&M unit. The messages are built and sent by the link manager.
// Thread: any; the event-id counter is atomic.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "VuzAlarmRecords.h"

class CDeviceAlarmMgr {
public:
    static CDeviceAlarmMgr& Instance();
    virtual ~CDeviceAlarmMgr() {}

    // 0 with the form named in the alarm type ("IPC", "DVR", "DVS", "eNVR", in that order), else -1.
    static int getPuDevFormType(const char* alarmType, enPuDevFormType& formType);
    // "…TYPE_DI…" becomes "ALARM_TYPE_DI", "…SHIELD…" "ALARM_SHIELD": 0; otherwise -1, unchanged.
    static int convertVUZAlarmType(std::string& alarmType);
    // The device alarm to the portal as given, then to the control unit with the converted type.
    void SendDevAlarmReportToSCU(KEP_ALARM_REPORT& report, const enPuDevFormType& formType);
    // Builds a gateway alarm and sends it to the portal and the O&M unit.
    void SetVuzAlarmRepMsg(const std::string& alarmType, const std::string& alarmInType, const std::string& location,
                           const std::string& desc);
    // Fills a gateway alarm record; 0, or 1 when a text does not fit or the element id is too short.
    int BuildVuzAlarmReport(const std::string& alarmType, const std::string& alarmInType, const std::string& location,
                            const std::string& desc, VUZ_ALARM_REPORT& report);
    void SendVUZAlarmReportToOMU(VUZ_ALARM_REPORT& report);

private:
    CDeviceAlarmMgr() : m_VuzAlarmEventID(0) {}
    static CDeviceAlarmMgr m_Instance;
    std::atomic<uint64_t> m_VuzAlarmEventID;
};
