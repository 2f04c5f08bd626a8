// Peer link manager of the gateway: one record per link to the control
// units, media units, the O&M unit and the gateway main service; what is
// asked of a peer when its link opens and torn down when it closes; the one
// outbound route of every message the gateway sends (through the main-service
// link, element type 40105); the alarm reports to the control unit, the O&M
// unit and the alarm portal; the entry of the gateway's self alarms.
//
// One process-wide object: CVuzConnectionMgr::Instance() or VuzConnectionMgr().
#pragma once

#include <ace/Message_Block.h>
#include <ace/Recursive_Thread_Mutex.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <list>
#include <map>
#include <string>

#include "Cmd.h"
#include "Dispatcher.h"
#include "IService.h"
#include "VuzAdapterCommonMessage.h"
#include "VuzAlarmRecords.h"
#include "Xml.h"

namespace Json {
class Value;
}

// Most self alarms held while no O&M link has opened; beyond it the oldest
// is dropped (counted and logged).
const size_t VUZ_PENDING_SELF_ALARM_MAX = 1024;

// Element types of the gateway's net.xml.
enum enVuzNetElemType {
    VUZ_ELEM_TYPE_SCU = 10105,
    VUZ_ELEM_TYPE_MU = 30105,
    VUZ_ELEM_TYPE_VUZ = 40105,
    VUZ_ELEM_TYPE_OMU = 60105,
    VUZ_ELEM_TYPE_OTHER = 80105,
    VUZ_ELEM_TYPE_IMGU = 240105
};

// The same function type as the adapter interface's common-message callback.
typedef void ADAPTER_COMMON_MESSAGE_CALLBACK(_ADAPTER_COMMON_MESSAGE& message);

// One peer link.
class CVuzConnection {
public:
    CVuzConnection() : m_uElementType(0), m_bConnected(false), m_uElementPort(0) {}
    CVuzConnection(const CVuzConnection&) = default;
    CVuzConnection& operator=(const CVuzConnection&) = default;
    virtual ~CVuzConnection() {
        m_strLinkId.clear();
        m_bConnected = false;
    }

    bool IsConnected() const { return m_bConnected; }
    void SetConnected(bool connected) { m_bConnected = connected; }
    const std::string& GetLinkId() const { return m_strLinkId; }
    void SetLinkId(const std::string& linkId) { m_strLinkId = linkId; }
    uint32_t GetElementType() const { return m_uElementType; }
    void SetElementType(uint32_t type) { m_uElementType = type; }
    const std::string& GetElementIP() const { return m_strElementIP; }
    void SetElementIP(const std::string& ip) { m_strElementIP = ip; }
    uint32_t GetElementPort() const { return m_uElementPort; }
    void SetElementPort(uint32_t port) { m_uElementPort = port; }

private:
    std::string m_strElementIP;
    std::string m_strLinkId;
    uint32_t m_uElementType;
    bool m_bConnected;
    uint32_t m_uElementPort;
};

typedef std::map<std::string, CVuzConnection> NetConnectionMap;

// What the link manager asks of the process around it. Every member may be
// left empty: the step it serves is then skipped (the link operations and
// the port report count as failed, the cloud configuration counts as read).
struct CVuzLinkHooks {
    // The framework's link factory: a client link of an element; 0 on success.
    std::function<int(std::string& linkId, int elemType, const char* peerIP, int peerPort, const char* localIP,
                      bool needSwitchId, unsigned timeout)>
        createClientLink;
    // Closes the element's link to that peer; 0 when one was found.
    std::function<int(const char* peerIP, int peerPort, int elemType)> deleteClientLinkByAddr;
    // Registers the adapter plug-ins with the gateway main service.
    std::function<void()> registerPlugins;
    // Reports the media ports in use to the gateway main service; 0 on success.
    std::function<int()> sendUsedPortList;
    // Cluster task shift-in of the adapters' listening address (0, "").
    std::function<void(int, const std::string&)> clusterTaskShiftIn;
    // Whether the node's cloud configuration says it is set up.
    std::function<bool()> cloudConfigInited;
};

class CVuzConnectionMgr {
public:
    static CVuzConnectionMgr& Instance();
    virtual ~CVuzConnectionMgr();

    // Keeps the first service given (its id is used when sending); null is refused.
    void SetVuzService(BP::IService* service);
    BP::IService* GetVuzService();
    // Receiver of link events (the latest wins); null is refused.
    void SetException(ADAPTER_COMMON_MESSAGE_CALLBACK* callback);
    void SetLinkHooks(const CVuzLinkHooks& hooks);
    // Forgets every link record, cached alarm, the service, callback and hooks
    // (for a business restart of the gateway).
    void Reset();

    // Link events of the process (any element type); the peer is told by its link id.
    void OnLinkOpened(const std::string& devName, int elemType, const std::string& linkId, const std::string& ip,
                      unsigned port);
    void OnLinkClosed(const std::string& devName, int elemType, const std::string& linkId, const std::string& ip,
                      unsigned port);
    // Element type of a link by its id: "SCU", "OMU", "MU", "IMGU", "VUZ"
    // anywhere in it, tested in that order; 80105 for any other.
    int JudgeElementType(int unused, const std::string& linkId);

    // The main-service link (element type as recorded, link id) when it is
    // up, whatever the subsystem asked for; false (outputs untouched) otherwise.
    bool GetLinkInfoByType(BP::enSubsysType subsysType, uint32_t& elemType, std::string& linkId);
    // Smallest recorded control-unit link id, or "".
    std::string GetScuLinkId();
    // The O&M link id as last opened (kept after it closes).
    std::string GetOmuLinkId();

    // Opens the client link to the media unit of the control unit's node.
    void NotifyConnectMU(const std::string& scuLinkId, uint32_t muPort);

    // Peer queries.
    void SendQueryLinkPortToScu(const std::string& scuLinkId);
    void SendQueryCGInfoToScu();
    void SendGet35114SevCfgParamReqToOMU();
    void SendVuzTypeToSCU(const std::string& vuzType, const std::string& scuLinkId);

    // Senders. A request returns its sequence id (3..60000) on success, else
    // 2 (no gateway service), 109100004 (no message block) or 1.
    uint32_t SendReqMsgWithXml(BP::enSubsysType subsysType, uint32_t elemType, uint32_t msgType, VESK::CXml& xml,
                               const std::string& linkId, const std::string& transId);
    uint32_t SendReqMsgWithStruct(BP::enSubsysType subsysType, uint32_t elemType, uint32_t msgType, const void* body,
                                  uint32_t bodyLength, const std::string& linkId);
    // 0 on success, 109100004 or 1.
    uint32_t SendRetMsgWithJson(uint16_t msgType, const std::string& json, int elemType, const std::string& linkId,
                                const std::string& transId);
    void SendRespMsgWithXml(BP::CCmd* cmd, VESK::CXml* xml, uint32_t rspCode, bool withTransaction);
    void SendRespMsgWithStruct(BP::CCmd* cmd, const void* body, uint32_t bodyLength, uint32_t rspCode);
    void SendRespMsgWithJson(BP::CCmd* cmd, const Json::Value& value, uint32_t rspCode);
    // The answer (owned by the caller) or null. An empty transaction number is replaced by a new one.
    BP::CCmd* SyncSendReqMsg(uint32_t serviceId, int elemType, const char* linkId, const std::string& transId,
                             uint32_t msgType, const void* body, uint32_t bodyLength, uint32_t timeout);
    // To the main-service link whatever element type and link id are named;
    // the block is taken over in every case. 0 or 1.
    int SendMsgOut(uint32_t elemType, const std::string& linkId, const std::string& transId, uint32_t msgType,
                   ACE_Message_Block*& block, uint32_t serviceId, bool compress);
    // Into the own process as if received on that link; the block is taken over. 0 or 1.
    int SendMsgIn(int elemType, const std::string& linkId, uint16_t msgType, const std::string& transId,
                  ACE_Message_Block*& block);

    // Alarm reports. The record is not changed.
    uint32_t SendDevAlarmReqMsgToSCU(const KEP_ALARM_REPORT& report);
    uint32_t SendVuzAlarmReqMsgToOMU(const VUZ_ALARM_REPORT& report, bool resend, bool unused);
    uint32_t sendVUZAlarmReportToKVO(const VUZ_ALARM_REPORT& report);
    uint32_t sendVUZDeviceAlarmReportToKVO(const KEP_ALARM_REPORT& report, const enPuDevFormType& formType);

    // Raises (or clears) a self alarm; held until the O&M link has opened once
    // (at most VUZ_PENDING_SELF_ALARM_MAX, the oldest dropped first).
    void SetVuzAlarmRepMsg(const std::string& alarmType, const std::string& alarmInType, const std::string& localInfo,
                           const std::string& desc);

    // Inspection.
    bool IsScuLinkRecorded(const std::string& linkId);
    bool IsMuLinkRecorded(const std::string& linkId);
    bool IsOmuConnected();
    size_t GetPendingSelfAlarmCount();
    // Held self alarms dropped from the full list since the start (or the last Reset).
    uint64_t GetDroppedSelfAlarmCount() const { return m_droppedSelfAlarmCount.load(); }

private:
    CVuzConnectionMgr();
    CVuzConnectionMgr(const CVuzConnectionMgr&) = delete;
    CVuzConnectionMgr& operator=(const CVuzConnectionMgr&) = delete;

    void OnSCULinkOpened(const std::string& devName, int elemType, const std::string& linkId, const std::string& ip,
                         unsigned port);
    void OnSCULinkClosed(const std::string& devName, int elemType, const std::string& linkId, const std::string& ip,
                         unsigned port);
    void OnMULinkOpened(const std::string& devName, int elemType, const std::string& linkId, const std::string& ip,
                        unsigned port);
    void OnMULinkClosed(const std::string& devName, int elemType, const std::string& linkId, const std::string& ip,
                        unsigned port);
    void OnOMULinkOpened(const std::string& devName, int elemType, const std::string& linkId, const std::string& ip,
                         unsigned port);
    void OnOMULinkClosed(const std::string& devName, int elemType, const std::string& linkId, const std::string& ip,
                         unsigned port);
    void OnIMGULinkOpened(const std::string& devName, int elemType, const std::string& linkId, const std::string& ip,
                          unsigned port);
    void OnIMGULinkClosed(const std::string& devName, int elemType, const std::string& linkId, const std::string& ip,
                          unsigned port);
    void OnVUZMainServiceLinkOpened(const std::string& devName, int elemType, const std::string& linkId,
                                    const std::string& ip, unsigned port);
    void OnVUZMainServiceLinkClosed(const std::string& devName, int elemType, const std::string& linkId,
                                    const std::string& ip, unsigned port);

    // Hands a link event to the callback; false when the link id does not fit.
    bool ReportLinkEvent(int event, const std::string& linkId, const char* title);
    CVuzLinkHooks Hooks();
    bool CloudConfigInited();
    std::string MainServiceLinkId();
    uint32_t ServiceId(bool& present);

    ADAPTER_COMMON_MESSAGE_CALLBACK* m_pException;
    ACE_Recursive_Thread_Mutex SCUConnectionMutex;
    ACE_Recursive_Thread_Mutex MUConnectionMutex;
    CVuzConnection m_OMUConnection;
    NetConnectionMap m_SCUConnections;
    NetConnectionMap m_MUConnections;
    CVuzConnection m_vuzMainServiceConnection;
    BP::IService* m_pVuzService;
    std::list<KEP_REPORT_LIST> m_sendMessageList;
    std::atomic<uint64_t> m_droppedSelfAlarmCount{0};
    std::string m_strOmuNetLinkID;

    // Guards the O&M and main-service records, the service, callback and hooks.
    ACE_Recursive_Thread_Mutex m_recordMutex;
    // Guards m_sendMessageList and its hand-over (held while self alarms are passed on, so they keep their order).
    ACE_Recursive_Thread_Mutex m_selfAlarmMutex;
    CVuzLinkHooks m_hooks;

    static CVuzConnectionMgr m_instance;
};

CVuzConnectionMgr& VuzConnectionMgr();

// GB 35114 failure code to its text; a code not in the table leaves `desc` as it is.
void getGB35114AlarmDesc(const std::string& code, std::string& desc);
// Location text of the alarms that carry one; 0, or 1 when the gateway's local IP is unknown.
int setLocationInfo(const std::string& alarmId, const std::string& devCode, const std::string& desc,
                    std::string& location);
// "NodeCode" of log.xml in the configuration folder; 0 or 1.
int getNodeCodeFromLogXml(std::string& nodeCode);
// Alarm-portal id of an alarm-type name, or "" when the table has none.
std::string getVuzAlarmIDByType(const std::string& alarmType);
