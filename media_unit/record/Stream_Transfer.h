// One camera stream inside the media unit, as far as the port layer needs it:
// its identity and state flags, its input ports, its clients, and the media
// it is handed. The fan-out to clients, recording and conversion belongs to
// the stream hub; until that exists a transfer counts what it is handed
// (packets, bytes, sequence gaps, which it files as packet loss with the
// port manager) and frees the buffers through the send thread.
// Ownership: input ports and clients are borrowed; the port manager owns the transfer.
// Thread notes: send_media from the media send threads (counters atomic,
// sequence tracking under m_seqMutex); set-up calls from stream threads under mutex_.
#pragma once

#include "MediaTypes.h"
#include "Media_Client_Base.h"

#include <ace/Message_Block.h>

#include <atomic>
#include <list>
#include <map>
#include <mutex>
#include <ctime>
#include <string>

class CInput_Port;
class CInput_TCP_Acceptor;

class CStream_Transfer {
public:
    CStream_Transfer();
    ~CStream_Transfer() = default;
    CStream_Transfer(const CStream_Transfer&) = delete;
    CStream_Transfer& operator=(const CStream_Transfer&) = delete;

    int init(int maxForwards);
    // Back to the pooled state (ports and clients dropped, counters cleared).
    void reset();

    // State and flags.
    void set_transfer_state(_TRANSFER_STATE state);
    _TRANSFER_STATE get_transfer_state() const { return m_enTransferState; }
    bool getIniting() const { return m_bIsIniting; }
    void setIniting(bool initing) { m_bIsIniting = initing; }
    // Polls every 5 ms until the initialising flag is clear.
    void waitIniting() const;
    void SetReset(bool reset) { m_isReset = reset; }
    bool get_singal_complete() const { return m_bSignalComplete; }
    void set_singal_complete(bool complete) { m_bSignalComplete = complete; }
    std::string getSdpInfo() const;
    void setSdpInfo(const std::string& sdp);

    // Identity.
    void set_stream_trans_info(const Stream_Trans_Info& info);
    Stream_Trans_Info get_stream_trans_info() const;
    std::string get_stream_newId() const;
    void set_service_type(unsigned type) { m_unServiceType = type; }
    unsigned get_service_type() const { return m_unServiceType; }
    void set_unExDomain(unsigned flag) { m_unExDomain = flag; }
    unsigned get_unExDomain() const { return m_unExDomain; }
    int Is_FEC_Type() const { return m_isFEC; }
    void setProgressionTransmit(unsigned flag, const std::string& domain);
    unsigned getIsProgressionTransmit() const { return m_progression; }
    std::string get_agent_domain() const;
    void set_mdu_client_num(int n) { m_mduClients = n; }
    // A stream taken from the external video management system: passed on unparsed.
    void setMilestone(bool milestone) { m_isMilestone = milestone; }
    bool IsMilestone() const { return m_isMilestone; }
    void setMilestoneCurrent(uint64_t position) { m_milestoneCurrent = position; }
    uint64_t getMilestoneCurrent() const { return m_milestoneCurrent; }
    void setSessionID(const std::string& id);
    std::string get_stream_sessionId() const;
    bool GetIsSendRTCP() const { return true; }
    unsigned getIntelligentFlag() const { return 0; }
    void setAlarmSrcPort(unsigned port) { m_alarmSrcPort = port; }
    unsigned getAlarmSrcPort() const { return m_alarmSrcPort; }
    void CheckNeedRtpExHead(bool& /*need*/) const {}
    void CheckNeedPadding(bool& /*need*/) const {}
    void SetStreamConflict(const std::string& cameraIp, const std::string& conflictIp);
    std::list<std::string> getStreamConflicts() const;
    // The conflict record when a conflicting source was noted within the last 14 s: true and `info`.
    bool GetStreamConflict(_STREAM_CONFLITC_INFO& info) const;
    // Writes "camera id,stream type" into the buffer: 0, or 1 when it does not fit.
    int GetParaMeter(char* alarm, int len) const;

    // Inputs (borrowed from the port manager; given back by del_client_stream).
    int add_input(CInput_Port* port, int slot);
    int add_input_i(CInput_Port* port, int slot);
    int add_input_acceptor(CInput_TCP_Acceptor* acceptor);
    CInput_Port* input(int slot) const;
    CInput_Port* input_i(int slot) const;
    // How the inputs were taken, so that del_client_stream gives them back the same way.
    enum InputMode { INPUT_NONE = 0, INPUT_UNICAST = 1, INPUT_BOUND = 2, INPUT_MULTICAST = 3, INPUT_TCP = 4 };
    void set_input_mode(InputMode mode, bool intelligent);
    CInput_TCP_Acceptor* input_acceptor() const { return m_pAcceptor; }
    // Ends reception and gives every input back to the port manager; marks the transfer free.
    void del_client_stream();

    // Clients.
    int add_client(CMedia_Client_Base* client);
    // 1 when no client is left, else 0.
    int del_client_only(CMedia_Client_Base* client);
    void all_client(std::list<CMedia_Client_Base*>& clients) const;
    int get_client_num() const { return m_clients; }
    int get_mdu_client_num() const { return m_mduClients; }
    // True once the transfer has been found without clients on more than three consecutive checks.
    bool DecideTimeOut();

    // Media from the send threads. The buffer stays the caller's.
    int send_media(ACE_Message_Block* mb);
    int decodeFec(ACE_Message_Block* mb, unsigned long thread);
    int decodeSec(ACE_Message_Block* mb, unsigned long thread);
    // Data for the camera (talk-back audio, control requests) through the
    // stream's audio input port: the port's result, or -1 for null data or no audio input.
    long send_audio_stream(const char* buf, int size);
    // Receiver report from the loss analysis (kept; sending it to the camera is the hub's).
    void sendRtcpRR2Pu(const RTCP_RR_PACKET& rr);

    uint64_t packetCount() const { return m_packets; }
    uint64_t byteCount() const { return m_bytes; }
    uint64_t lostCount() const { return m_lost; }
    uint64_t rrCount() const { return m_rrCount; }
    RTCP_RR_PACKET lastRR() const;

private:
    mutable std::recursive_mutex mutex_;
    volatile _TRANSFER_STATE m_enTransferState;
    volatile bool m_bIsIniting;
    bool m_isReset;
    bool m_bSignalComplete;
    std::string m_sdp;         // guarded by mutex_
    Stream_Trans_Info m_info;  // guarded by mutex_
    unsigned m_unServiceType;
    unsigned m_unExDomain;
    int m_isFEC;
    char m_strRtspID[33];  // guarded by mutex_
    unsigned m_alarmSrcPort;
    std::list<std::string> m_conflicts;             // guarded by mutex_
    std::map<std::string, time_t> m_conflictTimes;  // guarded by mutex_
    std::string m_conflictCameraIp;                 // guarded by mutex_
    CInput_Port* m_inputs[4];                       // guarded by mutex_
    CInput_Port* m_inputsIntel[2];                  // guarded by mutex_
    CInput_TCP_Acceptor* m_pAcceptor;               // guarded by mutex_
    InputMode m_inputMode;                          // guarded by mutex_
    bool m_inputIntel;                              // guarded by mutex_
    std::list<CMedia_Client_Base*> m_clientList;    // guarded by mutex_
    volatile int m_clients;
    int m_emptyChecks;  // guarded by mutex_

    volatile bool m_isMilestone = false;
    volatile unsigned m_progression = 0;
    std::string m_domainCode;  // guarded by mutex_
    volatile int m_mduClients = 0;
    std::atomic<uint64_t> m_milestoneCurrent{0};
    std::atomic<uint64_t> m_packets;
    std::atomic<uint64_t> m_bytes;
    std::atomic<uint64_t> m_lost;
    std::atomic<uint64_t> m_rrCount;
    mutable std::mutex m_seqMutex;
    std::map<uint32_t, uint16_t> m_lastSeq;  // by SSRC; guarded by m_seqMutex
    uint64_t m_packetsSinceLoss;             // guarded by m_seqMutex
    RTCP_RR_PACKET m_lastRR;                 // guarded by m_seqMutex
};
