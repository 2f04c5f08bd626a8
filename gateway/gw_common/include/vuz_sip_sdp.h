// CServiceSDP: writes and reads the SDP texts (RFC 4566 line syntax) that the
// gateway exchanges about one media stream:
// - EncodeSDP: the RTSP-style description of the gateway's start-stream answer;
// - EncodeT28181SDP / EncodeT28181TalkSDP: GB/T 28181 INVITE and answer bodies;
// - DecodeSDP: a device's answer (address, ports, transport, payload types);
// - DecodeT28181TalkSDP: a device's broadcast audio offer.
//
// The writers only format what the caller put into the stream fields; the
// readers store what they find into them. A stream record is given as the
// SDP subset of its fields (SdpStreamFields, same names as in the stream
// record), so the texts can be written and read without the rest of the
// gateway. Addresses: destination and NAT addresses are IPv4 host-order
// numbers, source addresses are in network byte order (as inet_addr gives).
//
// Results: 0 success, 2 missing argument, 1 any other failure. An output
// string is assigned only on success. The readers change the fields line by
// line; lines read before a failing one keep their effect.
//
// Threads: an instance is used by one thread; callers make one per text.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>

extern const std::string SDP_LINE_TERMINAL_TAG;    // "\r\n", ends every written line
extern const std::string SDP_LINE_TERMINAL_TAG_N;  // "\n", the general reader splits on it

enum VUZ_SDP_MEDIA_ENUM {
    VUZ_SDP_MEDIA_INVALID = 0,
    VUZ_SDP_MEDIA_APP = 1,
    VUZ_SDP_MEDIA_VIDEO = 2,
    VUZ_SDP_MEDIA_AUDIO = 3,
    VUZ_SDP_MEDIA_MAX = 4,
};

// Video codec numbers of the GB/T 28181 f= line.
enum T28181_SIP_ENCODE_MODE {
    T28181_SIP_ENCODE_MODE_H264 = 1,
    T28181_SIP_ENCODE_MODE_MPEG4 = 2,
    T28181_SIP_ENCODE_MODE_SVAC = 3,
    T28181_SIP_ENCODE_MODE_3PG = 4,
    T28181_SIP_ENCODE_MODE_H265 = 5,
};

// The stream-record video codecs that converVideoEncode maps.
enum {
    ZORV_VUZ_VIDEO_H264 = 1,
    ZORV_VUZ_VIDEO_MJPEG = 2,
    ZORV_VUZ_VIDEO_H265 = 6,
    ZORV_VUZ_VIDEO_SVAC = 7,
};

// The fields of a stream record that SDP texts carry, with the stream
// record's names and start values.
struct SdpStreamFields {
    std::string m_strServiceID;
    std::string m_strSessionID;
    std::string m_strRecordStartTime;  // UTC "YYYYMMDDhhmmss"
    std::string m_strRecordEndTime;
    char m_securityKeyOfMedia[200];  // zero-terminated
    char m_securityKeyOfAudio[200];
    uint32_t m_nBusinessType = 0;
    uint32_t m_nRecvStreamMode = 1;
    uint32_t m_nStreamID = 0;
    uint32_t m_nVideoFormat = 1;
    uint32_t m_nAudioFormat = 1;
    uint32_t m_nSrcTransProtocol = 1;
    uint32_t m_nDstTransProtocol = 1;
    uint32_t m_nDstVideoIP = 0;  // host order
    uint32_t m_nDstVideoPort = 0;
    uint32_t m_nDstAudioIP = 0;
    uint32_t m_nDstAudioPort = 0;
    uint32_t m_nSrcRtpVideoPort = 0;
    uint32_t m_nSrcRtpAudioPort = 0;
    uint32_t m_nSrcRtpVideoIp = 0;  // network order
    uint32_t m_nSrcRtpAudioIp = 0;
    uint32_t m_nVideoPayLoadType = 0;
    uint32_t m_nAudioPayLoadType = 0;
    uint32_t m_nMediaSecurityEnable = 0;
    uint32_t m_nMediaSecurityAlgorithm = 0;
    uint32_t m_nDstNatIP = 0;  // host order
    uint32_t m_nNatVideoPort = 0;
    uint32_t m_nNatAudioPort = 0;

    SdpStreamFields() {
        memset(m_securityKeyOfMedia, 0, sizeof(m_securityKeyOfMedia));
        memset(m_securityKeyOfAudio, 0, sizeof(m_securityKeyOfAudio));
    }
};

// Copies the fields the writers read from a stream record (any type with
// these members, the stream record CStreamParam among them).
template <class Record>
void SdpFieldsFromRecord(const Record& r, SdpStreamFields& f) {
    f.m_strServiceID = r.m_strServiceID;
    f.m_strSessionID = r.m_strSessionID;
    f.m_strRecordStartTime = r.m_strRecordStartTime;
    f.m_strRecordEndTime = r.m_strRecordEndTime;
    memcpy(f.m_securityKeyOfMedia, r.m_securityKeyOfMedia, sizeof(f.m_securityKeyOfMedia));
    memcpy(f.m_securityKeyOfAudio, r.m_securityKeyOfAudio, sizeof(f.m_securityKeyOfAudio));
    f.m_nBusinessType = r.m_nBusinessType;
    f.m_nRecvStreamMode = r.m_nRecvStreamMode;
    f.m_nStreamID = r.m_nStreamID;
    f.m_nVideoFormat = r.m_nVideoFormat;
    f.m_nAudioFormat = r.m_nAudioFormat;
    f.m_nSrcTransProtocol = r.m_nSrcTransProtocol;
    f.m_nDstTransProtocol = r.m_nDstTransProtocol;
    f.m_nDstVideoIP = r.m_nDstVideoIP;
    f.m_nDstVideoPort = r.m_nDstVideoPort;
    f.m_nDstAudioIP = r.m_nDstAudioIP;
    f.m_nDstAudioPort = r.m_nDstAudioPort;
    f.m_nSrcRtpVideoPort = r.m_nSrcRtpVideoPort;
    f.m_nSrcRtpAudioPort = r.m_nSrcRtpAudioPort;
    f.m_nSrcRtpVideoIp = r.m_nSrcRtpVideoIp;
    f.m_nSrcRtpAudioIp = r.m_nSrcRtpAudioIp;
    f.m_nVideoPayLoadType = r.m_nVideoPayLoadType;
    f.m_nAudioPayLoadType = r.m_nAudioPayLoadType;
    f.m_nMediaSecurityEnable = r.m_nMediaSecurityEnable;
    f.m_nMediaSecurityAlgorithm = r.m_nMediaSecurityAlgorithm;
    f.m_nDstNatIP = r.m_nDstNatIP;
    f.m_nNatVideoPort = r.m_nNatVideoPort;
    f.m_nNatAudioPort = r.m_nNatAudioPort;
}

// Copies back the fields the readers write.
template <class Record>
void SdpFieldsToRecord(const SdpStreamFields& f, Record& r) {
    r.m_strSessionID = f.m_strSessionID;
    r.m_nSrcRtpVideoIp = f.m_nSrcRtpVideoIp;
    r.m_nSrcRtpAudioIp = f.m_nSrcRtpAudioIp;
    r.m_nSrcRtpVideoPort = f.m_nSrcRtpVideoPort;
    r.m_nSrcRtpAudioPort = f.m_nSrcRtpAudioPort;
    r.m_nSrcTransProtocol = f.m_nSrcTransProtocol;
    r.m_nVideoPayLoadType = f.m_nVideoPayLoadType;
    r.m_nAudioPayLoadType = f.m_nAudioPayLoadType;
}

// The configuration items of the GB/T 28181 writer, with their defaults.
struct SdpT28181Settings {
    std::string supportAreaType = "0";        // SUPPORT_AREA_TYPE
    std::string liveViewVideo = "recvonly";   // LIVE_VIEW_VIDEO
    std::string audioBroadcast = "sendonly";  // AUDIO_BROADCAST
    std::string audioTalkSend = "sendonly";   // AUDIO_TALK_SEND
    std::string audioTalkRecv = "sendonly";   // AUDIO_TALK_RECV
    // Reads the five items from the gateway configuration.
    static SdpT28181Settings FromConfig();
};

class CServiceSDP {
public:
    CServiceSDP() : m_playbackType(0) {}
    virtual ~CServiceSDP() {}

    void SetPlaybackType(int type) { m_playbackType = type; }

    // RTSP-style description; bIsResp: describe the source (gateway) side.
    int EncodeSDP(const std::string& strLensID, const SdpStreamFields* pStreamParam, std::string& strOutputSDP,
                  bool bIsResp);
    // GB/T 28181 media description (live, playback, download; talk and
    // broadcast by business type). Settings from the gateway configuration.
    int EncodeT28181SDP(const std::string& strLensID, const SdpStreamFields* pStreamParam, std::string& strOutputSDP,
                        bool bIsResp, bool bNat);
    // GB/T 28181 audio-only talk (5) or broadcast (6) body.
    int EncodeT28181TalkSDP(uint32_t enBusinessTpye, const std::string& strLensID, const SdpStreamFields* pStreamParam,
                            std::string& strOutputSDP, bool bIsResp, bool bNat);
    int DecodeSDP(const std::string& strSDP, SdpStreamFields* pStreamParam);
    int DecodeT28181TalkSDP(const std::string& strSDP, SdpStreamFields* pStreamParam);

    // The same operations on a whole stream record (CStreamParam or a record
    // derived from it), through its SDP fields.
    template <class Record>
    int EncodeSDP(const std::string& strLensID, const Record* pStreamParam, std::string& strOutputSDP, bool bIsResp) {
        SdpStreamFields f;
        if (pStreamParam != nullptr) SdpFieldsFromRecord(*pStreamParam, f);
        return EncodeSDP(strLensID, pStreamParam != nullptr ? &f : nullptr, strOutputSDP, bIsResp);
    }
    template <class Record>
    int EncodeT28181SDP(const std::string& strLensID, const Record* pStreamParam, std::string& strOutputSDP,
                        bool bIsResp, bool bNat) {
        SdpStreamFields f;
        if (pStreamParam != nullptr) SdpFieldsFromRecord(*pStreamParam, f);
        return EncodeT28181SDP(strLensID, pStreamParam != nullptr ? &f : nullptr, strOutputSDP, bIsResp, bNat);
    }
    template <class Record>
    int EncodeT28181TalkSDP(uint32_t enBusinessTpye, const std::string& strLensID, const Record* pStreamParam,
                            std::string& strOutputSDP, bool bIsResp, bool bNat) {
        SdpStreamFields f;
        if (pStreamParam != nullptr) SdpFieldsFromRecord(*pStreamParam, f);
        return EncodeT28181TalkSDP(enBusinessTpye, strLensID, pStreamParam != nullptr ? &f : nullptr, strOutputSDP,
                                   bIsResp, bNat);
    }
    template <class Record>
    int DecodeSDP(const std::string& strSDP, Record* pStreamParam) {
        return DecodeRecord(strSDP, pStreamParam, false);
    }
    template <class Record>
    int DecodeT28181TalkSDP(const std::string& strSDP, Record* pStreamParam) {
        return DecodeRecord(strSDP, pStreamParam, true);
    }

    // The same writers with the clock and the settings given (tests).
    int EncodeSDPAt(const std::string& strLensID, const SdpStreamFields* pStreamParam, std::string& strOutputSDP,
                    bool bIsResp, int64_t now);
    int EncodeT28181SDPWith(const std::string& strLensID, const SdpStreamFields* pStreamParam,
                            std::string& strOutputSDP, bool bIsResp, bool bNat, int64_t now,
                            const SdpT28181Settings& settings);
    int EncodeT28181TalkSDPAt(uint32_t enBusinessTpye, const std::string& strLensID,
                              const SdpStreamFields* pStreamParam, std::string& strOutputSDP, bool bIsResp, bool bNat,
                              int64_t now);

private:
    template <class Record>
    int DecodeRecord(const std::string& strSDP, Record* pStreamParam, bool talk) {
        SdpStreamFields f;
        if (pStreamParam != nullptr) SdpFieldsFromRecord(*pStreamParam, f);
        SdpStreamFields* fp = pStreamParam != nullptr ? &f : nullptr;
        int ret = talk ? DecodeT28181TalkSDP(strSDP, fp) : DecodeSDP(strSDP, fp);
        if (pStreamParam != nullptr) SdpFieldsToRecord(f, *pStreamParam);
        return ret;
    }
    int EncodeMedia(uint32_t nMedia, const SdpStreamFields* pStreamParam, const std::string& strDstMediaIP,
                    unsigned int, std::string& strMedia, bool bIsRespone);
    int EncodeT28181Media(uint32_t nMedia, const SdpStreamFields* pStreamParam, const std::string& strDstMediaIP,
                          unsigned int, std::string& strMedia, bool bIsRespone, bool bNat,
                          const SdpT28181Settings& settings);
    uint32_t converVideoEncode(uint32_t uiEnCoudeMode);

    int m_playbackType;
};
