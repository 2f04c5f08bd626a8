// The port manager: the process-wide owner of the media unit's port pools
// (UDP, TCP and multicast receive ports, UDP, internal UDP and TCP send
// ports), the NAT port maps, the pool of stream transfers and the map of the
// running ones, the bandwidth limits and totals, the packet-loss list, and
// the media reactors, queues and threads.
// Ownership: every port object and stream transfer is created once by
// init_port and deleted by release; borrowers hold them between a take and a
// free. Reactors and queues are created by init_resource, deleted by release.
// Thread notes: init/config/init_port run on one thread before any media
// thread exists; afterwards each pool is used under its own recursive mutex
// (no operation holds two), the NAT maps under m_natPortMutex, the transfer
// map and free list under stream_trans_mutex_ (taken before any transfer
// lock and before a database connection), the bandwidth tables under their
// own mutexes (never held together), the loss list under cond_mutex_.
// Results: 0 success; -1 failure unless an operation lists others.
#pragma once

#include "MediaTypes.h"
#include "Media_Client_Base.h"

#include <ace/Event_Handler.h>
#include <ace/Reactor.h>

#include <atomic>
#include <list>
#include <map>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

class CInput_Port;
class CInput_TCP_Acceptor;
class COutput_Port;
class COutput_TCP_Acceptor;
class CStream_Transfer;
class CLive_Media_Queue;
class NVR_Reactor;

struct PortSegment {
    uint16_t startPort;
    uint16_t endPort;
};

enum STREAM_REUSED_STATUS { STREAM_REUSED_UNAVAILABLE = 0, STREAM_REUSED_WITH_SDP = 1, STREAM_REUSED_WITHOUT_SDP = 2 };

struct ReplayStreamBandWidth {
    uint32_t uiStreamBandWidth;
    bool bSrcBackup;
};

// Cuts `src` at the first `symbol`: before to dst1, after to dst2 (dst2 kept
// when there is none); returns a copy of dst1.
std::string SplitString(const std::string& src, std::string& dst1, std::string& dst2, char symbol);
// The segments of a port-range text ("a-b,c-d"); returns the number of ports.
// `key` only names the text in the log lines.
int ParsePortCfg(const std::string& key, const std::string& text, std::list<PortSegment>& portSegmentList);
// ParsePortCfg of MU_MEDIA/`portType` (at most 255 characters; missing reads as empty).
int GetPortCfg(const std::string& portType, std::list<PortSegment>& portSegmentList);

// The streamed camera id (the key of the transfer map). 0, or -1 for a null camera id.
int get_streamed_lensid(const char* lensId, unsigned streamType, std::string& key);
int get_streamed_lensid(const char* lensId, unsigned streamType, unsigned serviceType, int domainFlag,
                        std::string& key);
int get_streamed_lensid(const char* lensId, unsigned streamType, unsigned serviceType, const TIMESPAN_INFO& span,
                        const char* rtspId, std::string& key);

// The play scales of a camera's backups from TBL_MBU_CAMERA_BACKUP_CFG: 0,
// KEP_CONNECT_DB_ERROR or KEP_OPERATE_DB_ERROR. Zero columns leave the inputs.
int queryPlayScaleFromDB(const std::string& strCameraCode, int& iPlatScale, int& iPuScale);

class CPort_Manager : public ACE_Event_Handler {
public:
    typedef std::list<CInput_Port*> MULTI_INPUT_UDP_PORT_LIST;
    typedef std::map<uint16_t, CInput_Port*> INPUT_UDP_PORT_MAP;
    typedef std::vector<CInput_Port*> INPUT_UDP_PORT_VECTOR;
    struct UDPPortInfo {
        INPUT_UDP_PORT_VECTOR bindUdpPortVector;
        bool isInUsed = false;
    };
    typedef std::map<std::string, UDPPortInfo> INPUT_UDP_BIND_MAP;
    typedef std::list<COutput_Port*> OUTPUT_UDP_PORT_LIST;
    typedef std::list<CInput_TCP_Acceptor*> INPUT_TCP_PORT_LIST;
    typedef std::list<COutput_TCP_Acceptor*> OUTPUT_TCP_PORT_LIST;
    typedef std::unordered_map<std::string, CStream_Transfer*> STREAM_TRANSFER_MAP;
    typedef std::map<std::string, uint32_t> LENS_STREAM_MAP;
    typedef std::map<std::string, ReplayStreamBandWidth> LENS_REPLAY_STREAM_MAP;

    static CPort_Manager* instance();
    CPort_Manager();
    ~CPort_Manager() override;
    CPort_Manager(const CPort_Manager&) = delete;
    CPort_Manager& operator=(const CPort_Manager&) = delete;

    // ---- configuration and pools ----
    int init(int nMaxLens, int nMaxReservedLens);
    // The camera limits and the number of stream transfers (what init takes first).
    void set_lens_limits(int nMaxLens, int nMaxReservedLens);
    int config();
    // 0, or 1 on failure.
    int init_port();
    int InitInerPort();
    int InitInerOutPort(const std::string& portType, unsigned short unmPort, int portCnt);
    void GetMulticastPort(unsigned short& minMulticastPort, unsigned short& maxMulticastPort);
    void FlushNatPort(const std::string& portType, bool isDelete, const std::string& portStr);
    void InsertPort2Map(std::map<unsigned short, unsigned short>& natPortList, const std::string& portType,
                        const std::string& portStr, bool isSinglePort);
    // 0, or 1 for a bad list.
    static int ParseMultiPort(const std::string& port, std::list<PortSegment>& portList, int& count);
    void Release_Bind_Port();
    void RealseInerPort();

    // ---- receive ports ----
    // Slots: [0] audio RTP, [1] audio RTCP, [2] video RTP, [3] video RTCP; intelligent pair [0] RTP, [1] RTCP.
    // The four-port take (plus the intelligent pair when asked or bound): 0, or 1 when nothing fits.
    int AllocateUdpInputPort(CInput_Port** inputPort, CInput_Port** inputPortIntel, const std::string& newLenId,
                             bool intelligent, bool needBind);
    int allocate_input_port(CInput_Port*& pInputRtpPort, CInput_Port*& pInputRtcpPort);
    int allocate_input_port(CInput_Port*& pInputPort);
    int allocate_input_port(CInput_Port** pInputPort, unsigned short port, bool bIntelligent,
                            CInput_Port** pInputPort_I);
    int allocate_input_port(CInput_TCP_Acceptor*& pInputAcceptor);
    // Receive ports for a camera stream, started and added to the transfer.
    int apply_input_port(CStream_Transfer* pStreamTransfer, unsigned int nProtocal, unsigned int brodCastType,
                         bool bIntelligent, unsigned short& nVPort, unsigned short& nAPort, unsigned short& nIPort,
                         _enSIGNAL_INTERACT_MODE enSignalInteractMode);
    // An audio-only pair (talk and broadcast).
    int apply_input_port(CStream_Transfer* pStreamTransfer, unsigned short& nAPort,
                         _enSIGNAL_INTERACT_MODE enSignalInteractMode);
    int apply_input_shineport(unsigned int nProtocal, bool bIntelligent, unsigned short& nVPort, unsigned short& nAPort,
                              unsigned short& nIPort, unsigned short& nNatVPort, unsigned short& nNatAPort,
                              unsigned short& nNatIPort);
    int free_input_port(CInput_Port* pInputPort);
    int free_input_port(CInput_Port*& pInputRtpPort, CInput_Port*& pInputRtcpPort);
    int free_input_port(CInput_Port** pInputPort, bool bIntelligent, CInput_Port** pInputPort_I);
    int free_input_port(CInput_TCP_Acceptor* pInputAcceptor);
    void SetUsedFlag(const char* newLenId, bool needBind);
    int ReleaseBindToUnBind(const std::string& newLenId);
    // 0, or 1 when the statement, connection or result set fails.
    int Del_Bind_Map(const std::string& cameraCode);

    // ---- send ports ----
    int apply_output_port(COutput_Port** ports, COutput_Port** portsIntel, bool chechOutputTimeout, bool bpIntel);
    int apply_output_port(COutput_Port*& rtpPort, COutput_Port*& rtcpPort);
    int ApplyInerPort(COutput_Port** ports, bool chechOutputTimeout);
    int allocate_output_port(COutput_Port*& rtpPort, COutput_Port*& rtcpPort);
    int allocate_iner_output_port(COutput_Port*& rtpPort, COutput_Port*& rtcpPort);
    int allocate_output_port(COutput_TCP_Acceptor*& acceptor);
    int free_output_port(COutput_Port*& rtpPort, COutput_Port*& rtcpPort);
    int free_iner_output_port(COutput_Port*& rtpPort, COutput_Port*& rtcpPort);
    int free_output_port(COutput_Port* port);
    int free_output_port(COutput_TCP_Acceptor* acceptor);

    // ---- reactors, queues, threads ----
    int init_resource();
    int init_reactor();
    int init_message_queue();
    int* getLastMsgNumByQueue(const CLive_Media_Queue* pMediaQueue);
    int init_thread();
    int handle_timeout(const ACE_Time_Value& now, const void* arg) override;
    int stop();
    bool isRunning() const { return running_; }
    void release();
    static long send_media_thread(void* arg);
    static long drive_recv_data_reactor_thread(void* arg);
    static long recv_reg_thread(void* arg);
    static long stream_tranfer_thread(void* arg);
    static long drive_pureactor_thread(void* arg);
    // One pass of a send thread over its queue (what each loop turn does): the number of blocks taken.
    static unsigned drain_media_queue(CLive_Media_Queue* queue, unsigned long threadHandle);

    // ---- stream transfers ----
    int apply_stream_transfer(const char* strLensId, unsigned nStreamType, unsigned nServiceType,
                              CStream_Transfer*& pStreamTransfer, STREAM_REUSED_STATUS& enStreamReused,
                              unsigned nStreamRate, int domainFlag);
    int apply_stream_transfer(const char* strLensId, unsigned nStreamType, unsigned nServiceType,
                              TIMESPAN_INFO& timeSpan, const char* strRtspId, CStream_Transfer*& pStreamTransfer);
    bool LimitMURecvLens(unsigned nServiceType);
    unsigned GetMURecvLens();
    int find_stream_transfer(const char* lensID, unsigned streamType, unsigned serviceType,
                             CStream_Transfer*& pStreamTrans);
    int find_stream_transfer(const char* lensID, unsigned streamType, unsigned serviceType, TIMESPAN_INFO& timeSpan,
                             const char* strRtspId, CStream_Transfer*& pStreamTrans);
    int find_exist_stream_transfer(const char* lensID, unsigned& streamType);
    int client_stop_media(CMedia_Client_Base* pClient, bool bIsRealRecordLens);
    int release_stream_transfer(const char* pLensId);
    int lens_all_stream(const char* strLensId, std::list<const char*>& streamList);
    // Every running transfer's conflict record (sources noted within 14 s): 0, -1.
    int GetStreamConflictInfo(std::list<_STREAM_CONFLITC_INFO>& streamConflistList);
    // Forwarding state of every camera that forwards progressively or across domains: 0, -1.
    int get_transmit_lens_info(std::map<std::string, _FORWARD_STATUS_INFO>& lensMap);
    // The idle sweep of the 10-second timer: the number of transfers reclaimed.
    int sweep_idle_transfers();

    // ---- bandwidth ----
    void UpdateMaxRecordBandWidth();
    void UpdateMaxReplayBandWidth();
    unsigned verifyTotalINBandWidthChange(unsigned bandwidth);
    bool verifyINBandWidthChange(std::string strLensCode, unsigned nStreamRate, unsigned nServiceType);
    bool verifyDiskWriteBandWidth(unsigned nStreamRate);
    bool verifyINBandWidth(std::string strLensCode, unsigned nStreamRate, unsigned nServiceType);
    void CountBandWidth(const char* strLensId, unsigned nServiceType, unsigned nStreamRate);
    void RelaseRecordBandWidth(const char* lensId);
    void UpdateRecordBandWidth(const char* lensId, unsigned nStreamRate, unsigned nStreamType);
    void RelaseBackUpBandWidth(const char* strLensId, unsigned nServiceType);
    bool AllocReplayBandWidth(std::string strRtspId, unsigned nStreamRate, bool bSrcBackup);
    bool UpdateReplayBandWidth(std::string strRtspId, unsigned nNewStreamRate, unsigned& nOldStreamRate);
    void ReleaseReplayBandWidth(std::string strRtspId);
    void getPlayScale(std::string strLensId, unsigned nServiceType, double& dPlayRate);

    // ---- queries and loss list ----
    void addLosePackage(const _LosePackageInfo_ST& losePackageInfo);
    void getLostPackageList(std::list<_LosePackageInfo_ST>& lostPackageList);
    // The transfer's result, or 1.
    int GetAlarmSendInfor(const char* strLensId, char* Alarm, int ilEN);

    // ---- read-only views (tests, O&M) ----
    size_t freeUdpInputCount();
    size_t bindMapSize();
    size_t freeUdpOutputCount();
    size_t freeInerOutputCount();
    size_t freeTcpInputCount();
    size_t freeTcpOutputCount();
    size_t freeMultiInputCount();
    size_t freeTransferCount();
    size_t runningTransferCount();
    std::list<uint16_t> freeUdpOutputPorts();
    std::map<unsigned short, unsigned short> natMap(bool tcp);
    uint32_t recordLimit() const { return m_uiStreamRateTotal; }
    uint32_t replayLimit() const { return m_uiReplayRateTotal; }
    uint32_t srcBackupLimit() const { return m_uiSrcBackupRateTotal; }
    uint32_t recordTotal() const { return m_uiRecordStreamRateTotal; }
    uint32_t backupTotal() const { return m_uiBackUpStreamRateTotal; }
    uint32_t replayTotal() const { return m_uiReplayStreamRateTotal; }
    uint32_t srcBackupTotal() const { return m_uiSrcBackUpStreamRateTotal; }
    int nvrType() const { return iNvrType; }
    uint16_t sendThreadCount() const { return send_thread_cnt_; }
    uint16_t recvThreadCount() const { return recv_thread_cnt_; }
    int16_t transferTotal() const { return trans_num_total_; }
    int platformBackupScale() const { return m_uiPlatformBackupCodeRateSpeed; }
    int puBackupScale() const { return m_uiPUBackupCodeRateSpeed; }
    const std::vector<NVR_Reactor*>& receiveReactors() const { return pu_reactor_vector_; }
    const std::vector<ACE_Reactor*>& sendReactors() const { return recv_data_reactor_vector_; }
    CLive_Media_Queue* mediaQueue(unsigned i) const;
    ACE_Reactor* streamTransferReactor() const { return p_Stream_tranfer_reactor_; }

private:
    int AllocateBindUdpInputPort(CInput_Port** inputPort, CInput_Port** inputPortIntel, const std::string& newLenId,
                                 bool intelligent);
    int AllocateUnbindUdpInputPort(CInput_Port** inputPort, CInput_Port** inputPortIntel, bool intelligent,
                                   bool needBind);
    int BindMoveUnBind(CInput_Port** inputPort, CInput_Port** inputPortIntel, bool intelligent, bool needBind);
    void UnBindMoveBind(CInput_Port** inputPort, CInput_Port** inputPortIntel, const std::string& newLenId);
    int start_output_ports(COutput_Port** ports, COutput_Port** portsIntel, bool chechOutputTimeout, bool bpIntel);
    int free_output_locked(OUTPUT_UDP_PORT_LIST& freeList, OUTPUT_UDP_PORT_LIST& usedList, COutput_Port* port);
    int take_transfer_locked(const std::string& key, CStream_Transfer*& transfer);
    void return_transfer(CStream_Transfer* transfer);
    int arm_timer();

    volatile bool running_;
    int16_t lens_total_;
    int16_t max_lens_;
    int16_t max_reserved_lens_;
    int16_t trans_num_total_;
    CStream_Transfer* p_stream_transfer_v_;
    ACE_Reactor* p_cu_reactor_;
    ACE_Reactor* p_Stream_tranfer_reactor_;
    std::vector<NVR_Reactor*> pu_reactor_vector_;
    std::vector<ACE_Reactor*> recv_data_reactor_vector_;
    std::vector<ACE_Reactor_Impl*> reactor_impls_;  // implementations the reactors do not delete
    // Every port object made by init_port, lent or not; deleted by release.
    std::vector<CInput_Port*> all_input_ports_;
    std::vector<COutput_Port*> all_output_ports_;
    std::vector<CInput_TCP_Acceptor*> all_input_acceptors_;
    std::vector<COutput_TCP_Acceptor*> all_output_acceptors_;
    long timer_id_;
    int iNvrType;
    CLive_Media_Queue* p_media_queue_;
    int* m_pLastMsgNum;
    uint16_t send_thread_cnt_;
    MULTI_INPUT_UDP_PORT_LIST multi_input_udp_port_free_list_;  // guarded by multi_input_udp_port_mutex_
    MULTI_INPUT_UDP_PORT_LIST multi_input_udp_port_used_list_;  // guarded by multi_input_udp_port_mutex_
    std::recursive_mutex multi_input_udp_port_mutex_;
    INPUT_UDP_PORT_MAP input_udp_port_free_map_;  // guarded by input_udp_port_mutex_
    std::recursive_mutex input_udp_port_mutex_;
    INPUT_UDP_BIND_MAP input_udp_port_bind_map;       // guarded by input_udp_port_mutex_
    OUTPUT_UDP_PORT_LIST output_udp_port_free_list_;  // guarded by output_udp_port_mutex_
    OUTPUT_UDP_PORT_LIST output_udp_port_used_list_;  // guarded by output_udp_port_mutex_
    std::recursive_mutex output_udp_port_mutex_;
    INPUT_TCP_PORT_LIST input_tcp_port_free_list_;  // guarded by input_tcp_port_mutex_
    INPUT_TCP_PORT_LIST input_tcp_port_used_list_;  // guarded by input_tcp_port_mutex_
    std::recursive_mutex input_tcp_port_mutex_;
    OUTPUT_TCP_PORT_LIST output_tcp_port_free_list_;  // guarded by output_tcp_port_mutex_
    OUTPUT_TCP_PORT_LIST output_tcp_port_used_list_;  // guarded by output_tcp_port_mutex_
    std::recursive_mutex output_tcp_port_mutex_;
    OUTPUT_UDP_PORT_LIST iner_output_udp_port_free_list_;  // guarded by iner_output_udp_port_mutex_
    OUTPUT_UDP_PORT_LIST iner_output_udp_port_used_list_;  // guarded by iner_output_udp_port_mutex_
    std::recursive_mutex iner_output_udp_port_mutex_;
    STREAM_TRANSFER_MAP stream_transfer_map_;  // guarded by stream_trans_mutex_
    std::recursive_mutex stream_trans_mutex_;
    std::list<CStream_Transfer*> stream_trans_free_list_;  // guarded by stream_trans_mutex_
    uint16_t recv_thread_cnt_;
    std::list<_LosePackageInfo_ST> lose_Package_Info_List_;  // guarded by cond_mutex_
    std::mutex cond_mutex_;
    std::atomic<uint32_t> m_uiRecordStreamRateTotal;     // changed under Lens_stream_mutex_
    std::atomic<uint32_t> m_uiBackUpStreamRateTotal;     // changed under Lens_stream_mutex_
    std::atomic<uint32_t> m_uiReplayStreamRateTotal;     // changed under Lens_replayrate_mutex_
    std::atomic<uint32_t> m_uiSrcBackUpStreamRateTotal;  // changed under Lens_replayrate_mutex_
    LENS_STREAM_MAP m_LensStreamMap;                     // guarded by Lens_stream_mutex_
    std::mutex Lens_stream_mutex_;
    LENS_REPLAY_STREAM_MAP m_LensReplayRateMap;  // guarded by Lens_replayrate_mutex_
    std::mutex Lens_replayrate_mutex_;
    std::atomic<uint32_t> m_uiStreamRateTotal;
    std::atomic<uint32_t> m_uiReplayRateTotal;
    std::atomic<uint32_t> m_uiSrcBackupRateTotal;
    int m_uiPlatformBackupCodeRateSpeed;
    int m_uiPUBackupCodeRateSpeed;
    std::map<unsigned short, unsigned short> m_tcpRecvNatPortMap;  // guarded by m_natPortMutex
    std::map<unsigned short, unsigned short> m_udpRecvNatPortMap;  // guarded by m_natPortMutex
    std::mutex m_natPortMutex;
};
