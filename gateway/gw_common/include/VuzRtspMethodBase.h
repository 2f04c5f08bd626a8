// One RTSP/1.0 client request and its answer: method name, URL and named
// header values to send; the answer's status code, header lines by name
// (case-sensitive, the first of a name wins), the body start, and the digest
// challenge of a 401. No network I/O here: the user sends GetSendPack's text
// and hands what came back to SetRecvPack. Every header, the sequence number
// and any authorization included, is a send parameter of the user.
//
// Results: 0 success, 1 failure unless a call lists others.
// Thread: one thread at a time per object; each map locks its own operations.
#pragma once

#include <string>
#include <vector>

#include "VuzHashMap.h"

class CCommonSdp;

struct _ParamSet {
    bool bSet;
    char szValue[512];
};
typedef _ParamSet ParamSet;
typedef Hash_Map<ACE_String_Base<char>, _ParamSet*> HMParamSet;

class CCommonRtspMethodBase {
public:
    enum {
        HEAD_SIZE = 512,
        SEND_PACK_SIZE = 2048,
        RECV_PACK_SIZE = 4096,
        METHOD_NAME_SIZE = 128,
        URL_SIZE = 256,
        CHALLENGE_FIELD_SIZE = 64
    };
    // ParseRecvPack: 401 answer.
    static constexpr int RTSP_UNAUTHORIZED = -401;

    explicit CCommonRtspMethodBase(const char* szName);
    virtual ~CCommonRtspMethodBase();

    // Empties both parameter sets; 0.
    virtual int Init();
    // Parses the taken answer: 0 for 200, -401 for 401, 189108033
    // (KEP_VUZ_DEV_UN_SUPPORT) for 551, 1 otherwise. Consumes the text.
    virtual int ParseRecvPack();

    const char* GetMethodName() const { return m_szMethodName; }
    int GetRetCode() const { return m_nRetCode; }
    void SetUrl(const char* szUrl);
    void SetSendParam(const char* szName, const char* szValue);
    void SetSendParam(const char* szName, int nValue);
    void BuidSendPack();
    // The request length, or 1 when the buffer is null or not longer than it.
    int GetSendPack(char* szPack, unsigned int ulength);
    // 0, or 1 for null text, a length below 0 or above 4,095.
    int SetRecvPack(const char* szPack, int nPackLen);
    // Copies a received value into szValue (room nValueSize + 1); the stored
    // value, or null when absent or longer than nValueSize.
    const char* GetRecvParam(const char* szName, char* szValue, int nValueSize);
    int GetRecvParam(const char* szName, int& nValue);
    void GetRealmAndNonce(std::string& Realm, std::string& Nonce, std::string& algo) const;
    // Splits a WWW-Authenticate value (quoted realm and nonce, algorithm
    // token); 0, or 1 without a realm, without a closing quote, or for a
    // realm or nonce of 64 characters or more.
    int DivideRealmAndNonce(const char* szOpt, std::string& Realm, std::string& Nonce, std::string& algo);

    CCommonSdp* m_pSdp;

protected:
    void ClearParamSet(HMParamSet& hmParamSet);
    ParamSet* BindSendParamSet(const char* szName);
    void BuidHead();
    // Ends the line at its first CR or LF (CR LF counts once); the start of
    // the next line, or null when the text ends first.
    char* GetLine(char* startOfLine);
    void FindNewLine(char*& ptr);
    int ParseRspCode(const char* szLine);
    int ParseLine(const char* szLine);

    HMParamSet m_hmSendParamSet;
    HMParamSet m_hmRecvParamSet;
    char m_szHead[HEAD_SIZE];
    char m_szSendPack[SEND_PACK_SIZE];
    char m_szRecvPack[RECV_PACK_SIZE];
    int m_nRetCode;
    unsigned int m_nSendPackLen;
    unsigned int m_nRecvPackLen;
    char m_szMethodName[METHOD_NAME_SIZE];
    char m_szUrl[URL_SIZE];
    char* m_pCurrLine;
    std::string m_strRealm;
    std::string m_strNonce;
    std::string m_strAlgo;
    std::vector<std::string> m_vecMethodName;

private:
    CCommonRtspMethodBase(const CCommonRtspMethodBase&) = delete;
    CCommonRtspMethodBase& operator=(const CCommonRtspMethodBase&) = delete;
};
