// A channel (camera) of a main device, as the registry keeps it: its code,
// its connect code, its number on the device, the main device it belongs to
// and the adapter's channel object (owned: destroyed with the channel).
// Besides it owns the stream tasks of its streams (task table), their media
// sockets (socket map) and the handlers on them, starts and stops streams
// through the adapter channel and writes the adapter's media packets to every
// receiver of a stream.
//
// Threads: the device's reactor thread (sessions), the adapter's media
// threads (SendMediaStream, SendVoiceStream), the channel's audio receive
// thread and the reactor loop (task timers, RTCP and listen handlers).
// Lock order: m_oTaskMapMutex, then the stream-task registry, then a task's
// own lock; m_socketMapMutex is taken on its own or after m_oTaskMapMutex
// and is never held across a blocking call (sockets are opened outside it,
// media is written without waiting).
#pragma once

#include <ace/Recursive_Thread_Mutex.h>

#include <atomic>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <unordered_map>

#include "AdapterConfigRecords.h"
#include "AdapterDeviceRecords.h"
#include "AdapterMediaRecords.h"
#include "VuzStreamRecords.h"

class CAdapterLensBase;
class CStreamParam;
class CVuzStreamTask;
class SOCKET_INFO;
class ACE_Message_Block;

namespace BP {

class CDeviceInfo;
class CMainDevice;
class CRecvRtcpHandle;
class CListenHandle;
class CLensDevice;

// What a listen handler or the audio receive thread is given (heap, owned by its user).
struct LISTEN_INFO {
    char chServiceID[33];
    SOCKET_INFO* pSocketInfo;
    CLensDevice* pObj;
};

// Stream-start flag key: the stream kind, + STREAM_TYPE_BUTT over a TCP transport.
int StreamTypeAndProtocolKey(uint32_t streamId, uint32_t dstTransProtocol);

class CLensDevice {
public:
    CLensDevice();
    // A channel known only by its code; the main device's code is then the
    // channel code's first 16 characters followed by "0000".
    CLensDevice(const std::string& strLensID, CDeviceInfo* pMainDev);
    // Destroys the adapter channel.
    virtual ~CLensDevice();

    void SetLensID(const char* lensID) { m_strLensID = lensID != nullptr ? lensID : ""; }
    std::string GetLensID() const { return m_strLensID; }
    void SetConnectLensID(const char* connectID) { m_strConnectLensID = connectID != nullptr ? connectID : ""; }
    std::string GetConnectLensID() const { return m_strConnectLensID; }
    void SetChannelNo(const short& channelNo) { m_nChannelNo = channelNo; }
    short GetChannelNo() const { return m_nChannelNo; }
    // The main device's code: that of the device set, else the one derived from the code.
    std::string GetMainDevID() const;
    void SetMainDev(CMainDevice* pMainDev);
    CDeviceInfo* GetMainDev() const { return m_pMainDev; }
    // Takes the adapter channel (owned from now on; a previous one is destroyed).
    void SetAdapterLens(CAdapterLensBase* pAdapterLens);
    CAdapterLensBase* GetAdapterLens() const { return m_pAdapterLens; }
    // Initialises the adapter channel; KEP_NULL_POINTER (119101350) without one.
    int Init();
    // The adapter channel's profile flag; 0 (logged) without one.
    enProfileAbnormalType GetChannelAbnormalFlag();

    // The channel's arming state from its adapter channel; the adapter's
    // result, KEP_NULL_POINTER (119101350) without one.
    int GetPuGuardState(PU_Guard_State& state);
    // A preset / home-position answer that arrived by SIP, kept by the
    // adapter channel; the adapter's result, KEP_NULL_POINTER without one.
    int SetPresetInfo(const char* info);
    int SetHomePositionInfo(const char* info);
    // The main device's abilities (read afresh); KEP_NULL_POINTER without a main device.
    int GetParentDeviceAbilities(VUZ_DEVICE_ABILITY_INFO& ability);

    // Releases the adapter side of the channel (Uninit); the object stays.
    virtual void UninitAdapter();
    // Stops the first stream whose id begins the given one (0), or every
    // stream for null (the number of tasks left); 1 when the table lock fails.
    virtual int UnitStream(char* serviceId);

    // --- Stream parameters and ports ---
    // Fills the parameters from the start request; 0 or a code (the caller
    // deletes the parameters on failure, giving back any port taken).
    int InitStreamParam(const STREAM_REQUEST_INFO_EXT& req, CStreamParam* param);
    int CheckSpecialCase(CStreamParam* param);
    bool AssignPort(CStreamParam* param);
    bool AssignPort4Audio(CStreamParam* param);
    bool AssignPort4NonAudio(CStreamParam* param);
    // The digits of a time text (at most 19 characters looked at).
    static void GetTimeFromStreamReq(const char* text, size_t size, std::string& out);
    // Negotiates the stream with the adapter channel.
    int HandleStreamRequest(CVuzStreamTask* task);
    void BuildStreamControlParam(const STREAM_CONTROL_REQUEST& req, STREAM_CONTROL_PARAM& out);
    // Streams of the table sharing the parameters' adapter stream; the caller holds m_oTaskMapMutex.
    unsigned GetStreamParamCount(const CStreamParam* param);
    // The adapter channel's playback control; KEP_PARA_INVALID without adapter or parameters.
    int StreamControl(const STREAM_CONTROL_PARAM& control, CStreamParam* param);

    // --- Stream-task table ---
    int AddStreamTask(const STREAM_REQUEST_INFO_EXT& req, CVuzStreamTask*& task);
    void DelStreamTask(CVuzStreamTask* task);
    int BindStreamTask(const std::string& serviceId, CVuzStreamTask* task);
    int UnbindStreamTask(const std::string& serviceId);
    bool FindStreamTaskAndIncRef(const std::string& serviceId, CVuzStreamTask*& task);
    int TrySwitchTaskState(CVuzStreamTask* task, int requested);
    static bool VerifyStreamTaskState4Bye(int requested, int current);
    size_t StreamTaskCount();
    // Pause between two tries of TrySwitchTaskState (1 s; tests shorten it).
    static void SetSwitchRetryPauseMs(int ms);

    // --- Start and stop ---
    int StartStream(CStreamParam* param);
    int StartVideoStream(CStreamParam* param);
    static bool VerfiyStreamTransType(const CStreamParam* param);
    void StopStream(const std::string& serviceId);
    int StopAdapterStream(CVuzStreamTask* task);
    int StopVideoStream(CStreamParam* param);
    int RequestKeyFrame(CStreamParam* param);
    int EncodeRspSDP(const CStreamParam* param, std::string& sdp);
    void CloseStreamHandleAndSocketInfo(const char* serviceId);
    int ClearRecvRtcpMap();
    int ClearListenHandleMap();
    // Whether the adapter stream of a flag key runs.
    bool IsStreamStarted(int key);

    // --- Sockets ---
    int OpenSocket(CStreamParam* param);
    static int SetSocketOpt(int& handle);
    void ClearSocketInfo(SOCKET_INFO* info);
    // Socket records filed now.
    size_t SocketCount();
    // A direct-play client accepted on the stream's listener: the connection
    // becomes the stream's video stream socket. 0, or 1 when the stream has
    // no record (the handle is then closed by the caller).
    int AttachAcceptedStream(const std::string& serviceId, int handle);
    int bindHandleMap(const std::string& serviceId, CRecvRtcpHandle* handler);
    int unbindHandleMap(const std::string& serviceId);

    // --- Forwarding ---
    // The adapter's frame callback.
    static int SendMediaStream(const MEDIA_DATA& frame, const STREAM_TYPE_EX& streamType);
    int SendMediaOverSocket(const char* buf, int size, STREAM_TYPE_EX streamType, bool isVideo,
                            TRANS_PROTOCOL protocol);
    static bool IsSockErrorOk(int err);
    void CreateStopSteamInnerMsg(const char* serviceId);
    static int ParseInterleavedHeader(const unsigned char* data, uint32_t& bodyLen, uint32_t& channel);
    static int TransPayload(unsigned char* buf, uint32_t size);
    // Longest time a TCP receiver may make no progress before it counts as failed (10 s).
    static void SetTcpStallLimitMs(int ms);
    // Packets dropped for slow TCP receivers so far.
    uint64_t TcpDroppedPackets() const { return m_tcpDropped.load(); }

    // --- Talk and broadcast ---
    int StartAudioStream(CStreamParam* param);
    int StopAudioStream(CStreamParam* param);
    static void SendVoiceStream(const MEDIA_DATA& frame, const STREAM_TYPE_EX& streamType);
    // The payload of one RTP datagram as a new block (null when it is no RTP).
    static void ParseZORVPacket(const char* buf, int size, ACE_Message_Block*& out);

private:
    CLensDevice(const CLensDevice&) = delete;
    CLensDevice& operator=(const CLensDevice&) = delete;

    // One filed socket record and the send state of its TCP receiver.
    struct Receiver {
        SOCKET_INFO* info = nullptr;
        std::string tcpPending;         // rest of a packet not yet written
        int64_t tcpStalledSinceMs = 0;  // when the rest was left (0: nothing left)
        // A send failed for good and the stop was asked for. Kept here, not in
        // the stream task: the media thread never takes the task table lock,
        // which the stop path holds across the adapter's stop.
        bool failed = false;
    };

    bool IsOnline() const;
    // One packet to one TCP receiver without waiting; 0 sent, queued or
    // dropped, -1 failed (errno set).
    int SendTcpNonBlocking(Receiver& receiver, const char* buf, int size);
    void AudioReceiveLoop(SOCKET_INFO* info);
    void StopAudioThread();

    std::string m_strLensID;
    std::string m_strConnectLensID;
    std::string m_strMainDevID;
    short m_nChannelNo;
    CDeviceInfo* m_pMainDev;
    CAdapterLensBase* m_pAdapterLens;

    ACE_Recursive_Thread_Mutex m_oTaskMapMutex;
    std::unordered_map<std::string, CVuzStreamTask*> m_mapStreamTask;  // holds one reference of each
    ACE_Recursive_Thread_Mutex m_streamStartFlagMutex;
    std::map<int, bool> m_mapStreamStartFlag;
    ACE_Recursive_Thread_Mutex m_socketMapMutex;  // guards the socket map, the pending set and both handler maps
    std::unordered_map<std::string, Receiver> m_RealPlaySocketMap;
    std::set<std::string> m_openingSockets;  // ids whose sockets are being opened outside the lock
    std::unordered_map<std::string, CRecvRtcpHandle*> m_mapRecvRtcpHandle;
    std::unordered_map<std::string, CListenHandle*> m_mapListenHandle;
    std::atomic<uint64_t> m_tcpDropped;

    std::atomic<bool> m_bRecvAudioFlag;
    std::thread m_audioThread;
    uint32_t m_uiAudioRecvCount;
};

}  // namespace BP
