// Common base of the two receive handlers of an input port (TCP and UDP):
// the handler's stream binding, the receive extension header written into
// every kept packet, the rate measurement, the chained hand-over of receive
// buffers to the stream's media queue, and the loss analysis whose receiver
// reports go to the stream transfer.
// Ownership: receive buffers are the handler's until queued (then the
// queue's); the stream transfer and the queue are borrowed.
// Thread notes: handle_input and everything under it run on the socket's
// reactor thread; begin/end of reception, the binding and reset run on
// stream threads under mutex_. lastRTCPCyclMap is process-wide, under mapMutex_.
#pragma once

#include "MediaTypes.h"
#include "RecvMediaBuf.h"

#include <ace/Event_Handler.h>
#include <ace/Reactor.h>
#include <ace/Time_Value.h>
#include <netinet/in.h>

#include <map>
#include <mutex>

class CStream_Transfer;
class CLive_Media_Queue;
class CInput_Port;

struct LAST_RTCP_CYCL {
    uint32_t lastUnLossPercent;
    uint32_t lastUnLostCount;
    uint32_t lastUnMaxReceivedSeq;
};

// Send and arrival time of one bandwidth probe of the camera.
struct ARRIVE_TIME {
    uint32_t nSendTimeSecond;       // as received
    uint32_t nSendTimeMicroSecond;  // as received
    uint32_t nRecvTimeSecond;       // big-endian
    uint32_t nRecvTimeMicroSecond;  // big-endian
};

const int IPC_APP_MAX_PROBES = 30;
const int IPC_APP_RESP_LEN = 544;

struct Trimem_Mb_List {
    ACE_Message_Block* head;
    ACE_Message_Block* tail;
    unsigned count;
};

enum SPEED_COUNT_FREQUENCE { INTEVAL_IN_MS = 5000, MS_PER_SEC = 1000 };

// True for the service types whose packets get the receive extension header.
bool need_ext_hdr_service_type(uint32_t serviceType);
// True for the payload types that are not treated as H.264.
bool NotH264(char payloadType);
// Lower-case hex of the source and a terminator; only the terminator when it does not fit.
char* FormatHexString(const unsigned char* src, size_t srcLen, char* dst, size_t dstLen);

class CRecv_Data_Base : public ACE_Event_Handler {
public:
    CRecv_Data_Base();
    ~CRecv_Data_Base() override;
    CRecv_Data_Base(const CRecv_Data_Base&) = delete;
    CRecv_Data_Base& operator=(const CRecv_Data_Base&) = delete;

    // 0, or -1 for a null argument.
    virtual int init(ACE_Reactor* reactor, uint16_t port, CLive_Media_Queue* queue, CInput_Port* parent);
    virtual void reset();
    virtual int begin_recv_data(int handle, _enRTP_HANDLE_TYPE type, _enSIGNAL_INTERACT_MODE mode, bool multicast) = 0;
    virtual int end_recv_data() = 0;
    virtual int send_data(const char* buf, int len) = 0;
    virtual bool isAudioHandle() const { return false; }

    void set_stream_transfer(CStream_Transfer* transfer, NET_HANDLE_TYPE type);
    ACE_HANDLE get_handle() const override { return handle_; }
    int handle_close(ACE_HANDLE handle, ACE_Reactor_Mask mask) override;
    uint16_t get_port() const { return port_; }
    time_t get_last_recv_time() const { return last_recv_time_; }
    uint32_t get_stream_rate() const { return stream_rate_; }
    CStream_Transfer* stream_transfer() const { return p_stream_transfer_; }

    // The receive extension header (36-byte RTP header with the 20-byte private extension).
    void add_rtp_ext_hdr(ACE_Message_Block* mb);
    // True when the packet would grow past the buffer limit (or already has the extension).
    bool check_package_len(int size, const RTP_PACK_INFO& info) const;
    // Bits per second at the end of each 5-second interval, else 0.
    uint32_t calculate_traffic(uint32_t bytes, const ACE_Time_Value& now);

    // Parameter-set injection: the sets to insert before every I-frame until
    // the camera sends its own (called after begin_recv_data, whose reset clears them).
    void set_xps_info(const XPS_INFO& info);
    // False only for an H.264 packet of NAL type 1 to 29 other than 7 and 8;
    // an SPS or PPS NAL unit ends the injection for the stream.
    bool checkXpsInfo(const char* packet, unsigned len);
    // Whether the packet starts an IDR frame (FU-A, start bit, type 5); fills
    // `hdr` and renumbers the packet in place past the packets injected so far.
    bool IsFirstPacketOfIFrame(char* packet, unsigned len, RTP_FIXED_HEADER& hdr);
    // Appends the SPS (`sps`) or PPS packet, behind a 4-byte interleave header
    // when `tcp`, to `mb`: 0, or 1 for a null block.
    int BuildXpsInfo(bool sps, bool tcp, const RTP_FIXED_HEADER& hdr, ACE_Message_Block* mb);
    bool xpsActive() const { return m_stXpsInfo.bAddSPSAndPPS; }

    // Loss analysis (one step per analysed RTP packet) and RTCP from the camera.
    void analyzeNetWorkCondition(const char* rtpFixedHeader, int key);
    void SetbeforeTime(time_t now);
    // RTCP from the camera: keeps its SSRC and collects bandwidth probes;
    // answers once 30 probes are held. Returns 0.
    int handleRTCPData(const char* data, unsigned len);
    static bool lastRtcpCycle(int port, LAST_RTCP_CYCL& out);

    // The probe exchange: offset of the probe data, -2 for a compound of
    // exactly two packets, -1 when not recognised.
    int getIPCAppOffset(const char* data, unsigned len);
    // 0 when the compound was understood, -1 otherwise.
    int parseRTCP(const char* data, unsigned len);
    // 0 when the probe was stored, 1 otherwise.
    int parseIPCApp(const char* probe, unsigned len);
    // Answers the probes one second after the first.
    void check_rtcp_status();
    // Writes the 544-byte answer and clears the probe state; -1 for a null buffer.
    int getIPCAppResp(char* buffer);
    // Sends the answer to the camera: 0, or -1.
    virtual int sendIPCApp() = 0;
    int probeCount() const { return appCount; }

protected:
    // Appends a kept buffer; hands the chain to the media queue after five buffers or at a marker.
    void queue_packet(ACE_Message_Block* mb, bool marker, const char* lensTag);
    void free_pending();
    void drop_rtcp_cycle(int port);

    // Loss-analysis window.
    uint32_t beforeTimeStamp;
    time_t beforeTime;
    uint32_t circleTimes;
    int32_t totalReceiveNum;
    int32_t totalLostNum;
    int32_t nt_currentSeq;
    bool isFirstFlag;
    bool isLastFlag;
    int32_t nt_firstNum;
    int32_t nt_secondNum;
    int32_t appCount;
    ACE_Time_Value firstArrivedTime;
    uint32_t senderSSRC;
    uint32_t localSSRC;
    uint32_t ulBandWidth;
    ARRIVE_TIME appDatas[IPC_APP_MAX_PROBES];

    Stream_Trans_Info trans_info_;
    ACE_HANDLE handle_;
    uint16_t port_;
    NET_HANDLE_TYPE handle_type_;
    time_t last_recv_time_;
    uint32_t last_recv_rtp_time_;
    ACE_Time_Value last_recv_rtp_tv_;
    uint64_t last_recv_milestone_time;
    uint32_t stream_rate_;
    Trimem_Mb_List mb_list_;
    CLive_Media_Queue* m_pmedia_queue_;
    ACE_Time_Value speed_count_time_;
    uint32_t speed_count_size_;
    CStream_Transfer* p_stream_transfer_;
    _enSIGNAL_INTERACT_MODE m_enSignalInteractMode;
    std::recursive_mutex mutex_;
    bool m_bAddExtHead;
    bool m_needPadding;
    sockaddr_in pu_addr_;
    int m_iPrintEnqueueFailCnt;
    XPS_INFO m_stXpsInfo;               // guarded by mutex_ for writes
    ACE_Message_Block* m_pXpsMsgBlock;  // owned; scratch for the injected packets
    uint16_t m_usAddRtpNum;

    static std::map<int, LAST_RTCP_CYCL> lastRTCPCyclMap;  // guarded by mapMutex_
    static std::mutex mapMutex_;
};
