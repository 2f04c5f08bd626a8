// CStreamParam: the record of one media stream, handed from the stream session
// through the channel device to the device adapter (adapters derive their own
// stream records from it). Destroying it gives the stream's gateway media
// ports back to the port pools (CVuzPortMgr).
//
// Addresses are 32-bit IPv4 numbers. m_nSrcRtpVideoIp and m_nSrcRtpAudioIp
// hold the inet_addr form (network byte order in memory); print() writes any
// address by taking its four bytes in memory order.
//
// Threads: one stream owner at a time; not shared between threads.
#pragma once

#include <cstdint>
#include <string>

class SOCKET_INFO;

class CStreamParam {
public:
    explicit CStreamParam(const std::string& strServiceID);
    // Releases the stream's gateway ports (none in redirect mode; only the
    // audio port for audio calls and broadcasts; only the video port over a
    // TCP transport; else video and audio); a failed release is logged.
    virtual ~CStreamParam();

    // Writes the record (keys and IV left out) to the debug log.
    void print() const;

    std::string m_strServiceID;
    std::string m_strSessionID;
    std::string m_strSrcCode;  // source camera; names the lens in the port lines
    std::string m_strRecordFileName;
    std::string m_strRecordStartTime;
    std::string m_strRecordEndTime;
    std::string m_strPuRecordStartTime;
    std::string m_strPuRecordEndTime;
    char m_securityKeyOfMedia[200];
    char m_securityKeyOfAudio[200];
    char m_CBCSecurityAlgorithmIV[16];
    uint32_t m_nBusinessType;    // KEP_SERVICE_TYPE: 5 audio call, 6 audio broadcast, ...
    uint32_t m_nRecvStreamMode;  // 1 a client ("CU"), else the media unit ("MU")
    uint32_t m_nDstCast;         // 1 unicast, 2 multicast
    uint32_t m_nStreamID;        // STREAM_TYPE_EX
    uint32_t m_nVideoFormat;
    uint32_t m_nAudioFormat;
    uint32_t m_nSrcTransProtocol;  // TRANS_PROTOCOL of the gateway's side
    uint32_t m_nDstTransProtocol;  // TRANS_PROTOCOL toward the receiver
    uint32_t m_nDstVideoIP;
    uint32_t m_nDstVideoPort;
    uint32_t m_nDstAudioIP;
    uint32_t m_nDstAudioPort;
    uint32_t m_nMediaTransMode;  // 0 forwarded by the gateway, 1 redirect (no gateway ports)
    uint32_t m_nSrcRtpVideoPort;
    uint32_t m_nSrcRtpAudioPort;
    uint32_t m_nSrcRtpVideoIp;
    uint32_t m_nSrcRtpAudioIp;
    uint32_t m_nVedioAnalyseIP;
    uint32_t m_nVedioAnalysePort;
    uint32_t m_nVideoPayLoadType;  // 0 none
    uint32_t m_nAudioPayLoadType;  // 0 none
    uint32_t m_nMediaSecurityEnable;
    uint32_t m_nMediaSecurityAlgorithm;  // 0 simple, 1 AES-256, 5 and 6 AES-256 CBC (32-byte keys, 16-byte IV)
    uint32_t m_nNeedURI;
    SOCKET_INFO* m_pSocketInfo;  // from CSocketInfoMgr; not owned (the channel device gives it back)
    uint32_t m_nDstNatIP;
    void* m_pUserData;  // the stream owner's; not owned
    bool m_bRTSP;
    uint32_t m_nNatVideoPort;
    uint32_t m_nNatAudioPort;
    uint32_t m_nNatIntelPort;
    uint32_t m_nNatVideoIP;
    uint32_t m_nNatAudioIP;
    uint32_t m_nNatIntelIP;
    std::string m_natURL;
    uint32_t m_nPlayBackStreamType;

private:
    CStreamParam(const CStreamParam&) = delete;
    CStreamParam& operator=(const CStreamParam&) = delete;

    void ReleasePorts();
};
