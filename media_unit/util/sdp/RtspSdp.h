// Session descriptions exchanged over RTSP. Two decoders: the track decoder
// fills a caller's fixed-size record with every media description (up to 11)
// and leaves the object untouched; the rewrite decoder reads one video and
// one audio description into the object, which encodeSdp writes back as the
// system's normalized SDP.
//
// Threads: one thread at a time per object; no locks.
#pragma once

#include <cstdint>
#include <string>

#include "MuRetCode.h"

enum _enTRANS_TYPE {
    TRANS_TYPE_UDP = 0,
    TRANS_TYPE_TCP = 1,
    TRANS_TYPE_MAX_ = 2,
};

enum _enSDP_MEDIATYPE {
    SDP_MEDIA_VIDEO = 0,
    SDP_MEDIA_AUDIO_OUT = 1,
    SDP_MEDIA_AUDIO_IN = 2,
};

// Sections of the track decoder.
enum _enSDP_STATUS_EX {
    SDP_GLOBAL_INFO_EX = 0,
    SDP_APPILCATION_INFO_EX = 1,
    SDP_VIDEO_INFO_EX = 2,
    SDP_AUDIO_INFO_EX = 3,
};

const uint32_t SDP_MAX_MEDIA_NUM = 11;
const uint32_t SDP_MAX_PT_NUM = 6;
const uint32_t SDP_MAX_TEXT_LEN = 256;
#define SDP_END_TAG "\r\n"

typedef struct _srSDP_TIME_INFO {
    uint64_t unStartTime;
    uint64_t unEndTime;
} SDP_TIME_INFO;

struct _strSDP_MEDIA_INFO_EX {
    uint16_t unServerMediaPort;
    uint32_t unSdpMediaPtLen;
    uint32_t unSdpMediaTrackID;
    char szSdpMediaPt[SDP_MAX_PT_NUM];
    uint32_t unSdpMediaType;
    char szSdpMediaCtrolURL[SDP_MAX_TEXT_LEN + 1];
    char szSdpMediaSpropPara[SDP_MAX_TEXT_LEN + 1];
    bool bFullTrackInfo;
    char strRtpmap[SDP_MAX_TEXT_LEN + 1];
};

typedef struct _stSDP_OUTPUTPARAM {
    char szSessionID[33];
    uint32_t unLocalIP;   // host order
    uint32_t unServerIP;  // host order
    uint32_t unTransType;
    SDP_TIME_INFO stSdpTimeInfo;
    _strSDP_MEDIA_INFO_EX stSdpMediaInfo[SDP_MAX_MEDIA_NUM];
    uint32_t unSdpMediaNum;
    bool bSupportTrackID;
    bool bSupportSprop;
    bool bSupprtTrackNum;
} SDP_OUTPUTPARAM;

typedef struct _stSDP_MEDIA_INFO {
    uint8_t ucPayloadType = 255;  // 255: medium absent
    std::string strRtpmap;
    std::string strFmtp;
    std::string strControl;
    std::string strControlDecoderType;
    std::string strCrypto;
    std::string strSessionID;
} SDP_MEDIA_INFO;

class CRtspSdp {
public:
    enum _enSDP_STATUS {
        SDP_GLOBAL_INFO = 0,
        SDP_VIDEO_INFO = 1,
        SDP_AUDIO_INFO = 2,
    };

    CRtspSdp();
    virtual ~CRtspSdp();

    // Track decoder: 0 success, 1 malformed or refused text (the record keeps
    // what was read before), -1 missing argument. Zeroes the record first.
    int decodeSdp(const char* pszSdp, SDP_OUTPUTPARAM* pOutputParam);

    // Rewrite decoder into the object: 0, or 1 / RET_FAIL (logged). The flag
    // is set (never cleared) by the private attribute "encode" with value 1.
    int decodeSdp(const std::string& strSdp, bool& isSdpOrMedia);
    // Normalized SDP; always 0. currEncode is the stream's video codec (0 unknown).
    int encodeSdp(std::string& strSdp, int currEncode);

    void setUrl(const std::string& strUrl) { m_strUrl = strUrl; }
    std::string getUrl() const { return m_strUrl; }
    void getVideoInfo(SDP_MEDIA_INFO& info) const;
    void getAudioInfo(SDP_MEDIA_INFO& info) const;
    void setVideoInfo(const SDP_MEDIA_INFO& info);
    void setAudioInfo(const SDP_MEDIA_INFO& info);
    void setCrypto(const std::string& strCrypto);
    void setSessionID(const std::string& strSessionID);
    void setSsrcCode(uint32_t ssrcCode) { m_uiSsrc = ssrcCode; }
    void getRecordTime(uint64_t& ulStartTime, uint64_t& ulEndTime) const;
    // 0, or 1 (logged) for a codec number without rtpmap.
    int updateVideoRtpmap(uint32_t encodeMode);
    int updateAudioRtpmap(uint32_t encodeMode);

    // Steps of the track decoder: 0 success, 1 failure; they cut the line in place.
    int parseInfos(char* pszTmp, uint32_t& enParseStatus, SDP_OUTPUTPARAM* pOutputParam);
    int parseBussnissInfo(char* pszBuff, uint32_t& unLocalIp, char* psSessionId);
    int parseTimeInfo(char* pszBuff, SDP_TIME_INFO& stTimeInfo);
    int parseServerIP(char* pszBuff, uint32_t& unServerIp);
    int parseMediaDesc(uint32_t& unStatus, char* pszBuff, SDP_OUTPUTPARAM* pOutputParam);
    // Number of payload types (at most 6 stored).
    int parsePayloadType(char* pszBuff, char* szSdpPt);
    int parseAttributes(uint32_t unStatus, char* pszBuff, SDP_OUTPUTPARAM* pOutputParam);
    int parseMediaNAL(char* pszBuff, SDP_OUTPUTPARAM* pOutputParam);
    static uint64_t stringToTime(const char* pszBuffer);

    // Shared text operations.
    static char* strsep(char** stringp, const char* delim);
    static uint32_t AddrChar2Uint(const char* name);
    static int AddrUint2Char(uint32_t name, std::string& addr);

private:
    static bool getNextLine(const std::string& strSdpMsg, uint32_t& nNextStart, std::string& strBuff);
    int paraseSdpInfo(char letter, char* pszValue, bool& isSdpOrMedia);
    int parseMediaDesc(char* pszBuff);
    int parseAttributes(const char* pszBuff, bool& isSdpOrMedia);
    int parseTime(const char* pszBuff);
    void encodeMediaDesc(std::string& strSdp, uint32_t unStatus, int currEncode);
    static uint8_t MapIntToRtpEncode(int encode);
    static void ChangeStrRtpmap(int encode, std::string& strRtpmap);

    std::string m_strSession;
    std::string m_strUrl;
    SDP_MEDIA_INFO m_stVideoInfo;
    SDP_MEDIA_INFO m_stAudioInfo;
    uint32_t m_uiSsrc;
    uint64_t m_ulStartTime;
    uint64_t m_ulEndTime;
    uint32_t m_enParseStatus;
};
