// The two flow-controlled queues of the adapter: device registrations
// ("VantorRegisterQ") and device alarms ("VantorAlarmsQ"), protocol
// "VantorSDK". Entries are made by the SDK callbacks and owned by the queue
// once enqueue_tail accepted them; QFC_MsgFree releases them.
//
// Threads: the SDK's callback threads enqueue; the queue's workers run
// QFC_MsgProc and QFC_MsgFree.
#pragma once

#include "VuzQfc.h"
#include "vtpusdk.h"

class CVantorDev;

// An alarm entry: the SDK's report and the device whose callback got it.
struct CVantorAlarmStruct {
    PU_ALARM_REPORT alarm_report;
    CVantorDev* vantor_dev;
};

class CVantorRegisterQueueFlowControl : public CQueueFlowControl {
public:
    CVantorRegisterQueueFlowControl() : CQueueFlowControl("VantorRegisterQ", "VantorSDK") {}
    // Entry: a PU_EVENT_NOTIFY_BODY of a registration. 0 answered and told
    // (also when no device has the connect id: no answer then); 1 the device
    // is logged in already or refused the id.
    int QFC_MsgProc(void* pData) override;
    void QFC_MsgFree(void* pData) override;
};

class CVantorAlarmQueueFlowControl : public CQueueFlowControl {
public:
    CVantorAlarmQueueFlowControl() : CQueueFlowControl("VantorAlarmsQ", "VantorSDK") {}
    // Entry: a CVantorAlarmStruct. 0 reported; 1 dropped; 2 null entry; the
    // mapping or building step's code when that failed.
    int QFC_MsgProc(void* pData) override;
    void QFC_MsgFree(void* pData) override;
};
