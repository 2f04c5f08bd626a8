// The alarm session: the report of the gateway's alarm types (the file
// "alarm_type.json" of the configuration folder) to the control unit with its
// re-sends, and the control unit's alarm control settings (suppression per
// alarm type), which go into the alarm suppression manager. The channel and
// device alarm requests of the alarm list are answered with
// KEP_NOT_SUPPORT_MSG: this gateway does not carry them out yet.
// Replaces the reactor's default session of this kind (VUZ_SESSION_ALARM).
// Ownership: nothing is kept but the process-wide re-send counter.
// Thread: the common-message reactor thread; no locks of its own.
// Results: 0 or an enKepError code: KEP_PARA_INVALID 2 (no block), KEP_FAIL 1
// (header unreadable, a settings body refused as a whole), KEP_XML_INVALID
// 109100027, the decoder's code, KEP_NOT_SUPPORT_MSG 109100063.
#pragma once

#include <ctime>
#include <string>
#include <vector>

#include "VuzDeviceSessions.h"

class ACE_Message_Block;
namespace VESK {
class CXml;
}

namespace BP {

// One alarm control entry: suppression on or off and its interval (seconds) for its alarm types.
struct AlarmSuppressInfo {
    bool enableSuppress = false;
    time_t interval = 0;
    std::vector<std::string> alarmTypeList;
};

// The entries of an alarm control body (root Content, cursor anywhere):
// 0; KEP_XML_INVALID without AlarmInfo or for an entry lacking IsAlarmControl,
// ControlTime or AlarmTypeList (nothing is returned then). Entries whose type
// list holds no AlarmType are skipped.
int ParseSuppressInfo(VESK::CXml& xml, std::vector<AlarmSuppressInfo>& entries);

class CVuzDeviceAlarmSession : public CDeviceAlarmSession {
public:
    CVuzDeviceAlarmSession();
    ~CVuzDeviceAlarmSession() override;

    // Dispatches by message type and answers; the report trigger, both answers
    // and types outside the list: 1 (or the handler's code), nothing sent.
    int HandleCmd(CCmd* pCmd) override;
    const char* GetSessionName() const override { return "CDeviceAlarmSession"; }

    void HandleReportAlarmTypeToScu();
    int HandleReportAlarmTypeRsp(ACE_Message_Block* pMb);
    static std::string GetAlarmTypeFile();
    static void GetAlarmTypeStrFromFile(std::string& out);
    static void UpdateAlarmTypeFile();
    // Injects one more trigger after 3 s on this thread, at most 4 times per process.
    static void SendAlarmTypeAgain();
    int HandleAlarmControlReq(CCmd* pCmd);
    int HandleAlarmControlRsp(ACE_Message_Block* pMb);
    // Applies an alarm control body all or nothing: 0; 2; the decoder's code;
    // KEP_XML_INVALID; KEP_FAIL for a body whose entries are refused.
    static int HandleAlarmlevelControl(ACE_Message_Block* pMb);

    // The re-sends made so far in this process.
    static int ResendCount();

private:
    void SendAnswer(VESK::CXml* xml, int result);

    CCmd* m_pCmd;
};

}  // namespace BP
