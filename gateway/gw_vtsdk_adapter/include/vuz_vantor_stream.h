// CVantorStreamInfo: the state of one stream of a lens for real play
// received by the device SDK itself (its RTP packets reach
// fRealplayMessageCallback) and for voice talk-back. The lens's own streams
// are device pushes (CVantorLens); this path is used only by whoever installs
// a receiver (SetReceiver) before StartStream.
//
// Threads: owned by its lens and used on the device's reactor thread; the
// SDK's receive thread runs fRealplayMessageCallback, which reads only what is
// set before real play starts.
#pragma once

#include <netinet/in.h>

#include <cstdint>

#include "AdapterLensBase.h"
#include "AdapterMediaRecords.h"
#include "vtpusdk.h"

class CVantorLens;
class ACE_Message_Block;

class CVantorStreamInfo {
public:
    CVantorStreamInfo();
    // Closes an open real play or talk-back, then drops the callbacks and the owner.
    ~CVantorStreamInfo();
    CVantorStreamInfo(const CVantorStreamInfo&) = delete;
    CVantorStreamInfo& operator=(const CVantorStreamInfo&) = delete;

    int Init(bool mainStream);  // 0
    void SetVideoFormat(KEP_VIDEO_DEC_TYPE format);
    void SetAudioFormat(AUDIO_FORMAT_TYPE format);
    void SetLoginHandle(uint64_t handle) { m_lDevLoginHandle = handle; }
    void SetOwner(CAdapterLensBase* lens) { m_AdapterLens = lens; }
    void SetStreamType(STREAM_TYPE_EX type) { m_streamType = type; }
    void SetTransProtocol(TRANS_PROTOCOL protocol) { m_eTransProtocol = protocol; }
    // The receiver of real-play packets and its context (null: none; packets are then dropped).
    void SetReceiver(SEND_STREAM_FUNC* func, void* user);
    // 0; 2 null lens; 189108032 no login handle; 119101350 no owner; 2 refused by the SDK.
    int StartStream(CVantorLens* lens);
    int StopStream(uint64_t handle);  // always 0
    // 0 started already; 2 null argument; 189108032 no handle; 1 audio settings refused; 189145001 no talk session.
    int StartAudioStream(CVantorLens* lens, void* user, SEND_VOICE_STREAM_FUNC* func);
    void StopAudioTalk();
    int RequestKeyframe(CVantorLens* lens);         // 0, asks nothing
    void EnqueueAudioData(ACE_Message_Block* blk);  // nothing (the lens frees the block)
    static void fRealplayMessageCallback(char* buffer, LONG length, void* user);
    static void fVoiceDataCallBack(char* buffer, LONG length);

    uint64_t RealPlayHandle() const { return m_lStreamHandle; }

private:
    KEP_VIDEO_DEC_TYPE m_eVideoFormat;
    AUDIO_FORMAT_TYPE m_eAudioFormat;
    uint64_t m_lDevLoginHandle;
    uint64_t m_lStreamHandle;
    uint64_t m_lAudioHandle;
    void* m_pUserInfo;
    bool m_bMainStream;
    CAdapterLensBase* m_AdapterLens;
    STREAM_TYPE_EX m_streamType;
    TRANS_PROTOCOL m_eTransProtocol;
    int ser_sockfd;
    struct sockaddr_in ser_addr;
    SEND_STREAM_FUNC* m_pSendStreamFunc;
    SEND_VOICE_STREAM_FUNC* m_pSendAudioFunc;
};
