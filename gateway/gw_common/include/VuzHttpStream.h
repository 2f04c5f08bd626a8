// The gateway's small HTTP/1.1 client for device snapshots: one object holds
// one plain TCP connection, builds one request at a time in fixed buffers,
// sends it and reads the answer; Basic and Digest (MD5 / SHA-256)
// credentials after a 401 challenge; the snapshot download saves a picture
// only from a whole 2xx answer, into a fresh file written beside its name
// and renamed over it.
//
// The password is held as the gateway's stored (encrypted) text and
// decrypted (VuzDecryptPassword) only while a credential is computed.
// Ownership: the object owns its buffers; header builders return pointers
// into its own header buffer, valid until the next builder call.
// Thread: no locks; one thread uses one object at a time. Create it on the
// heap (about 630 KB).
#pragma once

#include <ace/Basic_Types.h>
#include <ace/Message_Queue_T.h>
#include <ace/Synch_Traits.h>

#include "VuzSocketStream.h"

enum HTTP_AUTH_TYPE { HTTP_AUTH_BASIC = 0, HTTP_AUTH_DIGEST = 1, HTTP_AUTH_MAX = 2 };
enum HTTP_AUTH_ALGORITHM_MASK {
    HTTP_AUTH_ALGORTM_MASK_MD5 = 1,
    HTTP_AUTH_ALGORTM_MASK_SHA256 = 2,
    HTTP_AUTH_ALGORTM_MASK_MIXED = 3
};

// What the client learns from a challenge and what it sent back. The caller
// zero-fills it and sets authType to HTTP_AUTH_MAX before the first attempt.
struct _HTTP_AUTH {
    HTTP_AUTH_TYPE authType;
    char szUserName[32];
    char szRealm[128];
    char szNonce[64];
    char szUri[256];
    char szNonceCount[32];
    char szCNonce[64];
    char szMsgQOP[16];
    char szResponse[64];
    char szIP[16];
    char szPort[8];
    unsigned char uiAlgorithm;
};
typedef _HTTP_AUTH Common_HTTP_AUTH;

#define NONCECOUNT "00000001"
#define CMN_MAX_TIME_OUT_TIMES 5

class CCommonHttpStream {
public:
    enum {
        REQUEST_BUFFER_SIZE = 10240,
        RESPONSE_BUFFER_SIZE = 614400,
        RESPONSE_HEADER_SIZE = 10240,
        AUTH_MSG_SIZE = 513,
        USER_SIZE = 60
    };

    CCommonHttpStream();
    virtual ~CCommonHttpStream();

    // Connects to the host (IPv4 text) and keeps user and encrypted password.
    // 0 connected; 1 not connected or a text does not fit; 2 a null argument.
    int Init(const char* szHost, ACE_UINT16 uPort, const char* Username, const char* PassWord);
    void Close();
    // Forgets the last request and answer (not the credentials or connection).
    void ClearLastReq();

    // Request builders: the header text (Length = its length), or null when a
    // piece does not fit in 10,239 characters or an argument is missing.
    char* FormatRequestHeader(const char* pServer, const char* pPort, const char* pObject, long long& Length,
                              const char* RequestType, const char* pCookie, const char* pReferer, long long nFrom,
                              long long nTo, int nServerType);
    char* FormatARequestHeader(const char* pServer, const char* pObject, long long& Length, const char* RequestType,
                               const char* pCookie, const char* pReferer, long long nFrom, long long nTo,
                               int nServerType);
    // Adds "pType:pValue" as the last header line.
    char* FormatRequestHeaderEx(const char* pType, const char* pValue, long long& Length);
    // Appends "pType=pValue" to the body and the body behind the header.
    char* FormatRequestBody(const char* pType, const char* pValue, long long& Length);
    // Null header: the built one; Length 0: the built header's length.
    bool SendRequest(const char* pRequestHeader, long long Length, bool bNeedResponse);
    void DumpRequest() {}
    int DealHttpContent(bool, ACE_Message_Queue<ACE_MT_SYNCH>*) { return 0; }

    // Answer readers.
    void IsResponseEnd(int nIndex, bool& bEndResponse);
    char* GetResponseHeader(int& nLength);
    char* GetResponse(int& nLength, bool bNeedPrintResponse);
    // Value of a header field (name in any case) between its colon and CR LF,
    // copied without terminator; *buflen: room in, length out. 0; 1 empty or
    // too long; 2 not found or a null argument.
    int ParseSession(const char* pMsg, const char* param, char* outbuf, int* buflen, int* unused);
    // Exact-case name; the value terminated, shorter than *buflen; offset of
    // its CR LF. 0, or 1.
    int parseSession(const char* pMsg, const char* param, char* outbuf, int* buflen, int* offset);
    // Value of a stored answer's field: its length; -2 name not found; 1 other failure.
    int GetField(const char* szDst, const char* szSession, char* szValue, int nMaxLength) const;
    void DumpHttpContent();
    void DumpResponse();

    // True for a 401 answer header; fills the challenge into httpAuth.
    bool IsUnauthorizedRsp(const char* pResponseHeader, _HTTP_AUTH& httpAuth);
    // "Basic " and Base64 of user:password, in the object's own buffer; null on failure.
    ACE_Byte* GenBasicAuthorization();
    // The Digest value for a GET of pUri; null on failure.
    ACE_Byte* GenDigestAuthorization(_HTTP_AUTH& httpAuth, const char* pUri);

    // Reads a snapshot answer and saves the picture. 0 saved;
    // KEP_VUZ_UNAUTHORIZED a 401 challenge, now in httpAuth; 2 no file name;
    // 1 any other failure (header unreadable, not a 2xx answer, no or refused
    // Content-Length, body cut short or not complete in time, file not
    // written); KEP_ALLOC_MEMORY_ERROR no memory for a large picture.
    int DealHttpSnapShot(const char* snapFileName, _HTTP_AUTH& httpAuth);
    // Writes buf into a fresh file beside snapFileName and renames it over
    // the name (permissions 0644). 0; 1 open, write or rename failed (nothing
    // left behind); 2 a null pointer.
    int save2file(const char* snapFileName, const char* buf, int buflen);

    // The status code of an answer header ("HTTP/1.x NNN ..."), or -1.
    static int StatusCode(const char* pResponseHeader);
    static int GetBitCount(int nNumber);
    static const char* myStrStr(const char* pStr, int nMaxLen, const char* pSubStr);

    CCommonSocketStream m_oSocketStream;

protected:
    long long m_RequestLength;
    char m_RequestBody[REQUEST_BUFFER_SIZE];
    char m_RequestHeader[REQUEST_BUFFER_SIZE];
    ACE_UINT16 m_port;
    char m_ipaddr[256];
    bool m_bConnected;
    int m_nCurIndex;
    int m_nResponseSize;
    int m_nResponseHeaderSize;
    char* m_pResponse;
    char m_ResponseHeader[RESPONSE_HEADER_SIZE];
    bool m_bResponsed;
    char* m_pContent;

private:
    CCommonHttpStream(const CCommonHttpStream&);
    CCommonHttpStream& operator=(const CCommonHttpStream&);

    bool Append(char* buffer, size_t size, const char* text);
    // Reads the answer header byte by byte into m_ResponseHeader; its length, or -1.
    int ReadHeader();

    char m_UserName[USER_SIZE];
    char m_PassWord[USER_SIZE];
    unsigned char m_AuthMsg[AUTH_MSG_SIZE];
    unsigned int m_uResponseRoom;
};
