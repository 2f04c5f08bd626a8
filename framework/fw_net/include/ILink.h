// One connection of a network element: the base of TCP and UDP links.
//
// A link is driven only by the communication thread of its element: the
// element calls Routing() once per polling pass and hands it commands through
// HandleCmd(). The link owns its socket, its send queue, its optional TLS
// session and its protocol object; message framing is the protocol's.
#pragma once

#include "NetLinkDefs.h"

#include <ace/INET_Addr.h>
#include <ace/SOCK_Dgram.h>
#include <ace/SOCK_Stream.h>

#include <cstdint>
#include <list>
#include <string>

typedef struct ssl_st SSL;

namespace BP {

class CCmd;
class IProtocol;
class INetElement;

// One queued outgoing message: a private copy of its bytes.
struct stSendBuffer {
    char* pBuffer;
    uint32_t uiLen;
    int64_t buftime;  // seconds since the epoch when queued
};

class ILink {
public:
    ILink();
    virtual ~ILink();

    ILink(const ILink&) = delete;
    ILink& operator=(const ILink&) = delete;

    // Hands a send command to the protocol object; the command stays with the caller.
    virtual int HandleCmd(CCmd* cmd);
    // One pass of the state machine; returns a work count (0 unless open).
    virtual uint32_t Routing();
    // Starts opening the link; true when the link is open after the call.
    virtual bool Open() = 0;
    // Ends the connection; the state machine decides between delay and complete.
    virtual void Close() = 0;
    // Sends the bytes in order behind what is queued: what the socket does not
    // take at once is queued as a copy (urgent: at the head, behind a
    // half-written message). The caller keeps its buffer.
    virtual int Send(const char* buf, uint32_t len, bool urgent);
    // As Send, for a message given in two parts (head then body; body may be
    // empty). On a plain TCP link with nothing queued the bytes go straight to
    // the socket and only what it does not take is copied into the queue.
    virtual int SendParts(const char* head, uint32_t headLen, const char* body, uint32_t bodyLen, bool urgent);
    // Reads at most len bytes; the count read, 0 or less when nothing was read.
    virtual int Recv(char* buf, uint32_t len) = 0;
    virtual const std::string& GetLinkID() const;
    virtual ACE_HANDLE GetHandle() const = 0;
    // Dotted IPv4 text of the socket's local address, empty when unknown.
    virtual std::string GetLocalIP() = 0;
    virtual void OnOpen();
    virtual void OnClose();
    virtual int OnReadEvent();
    virtual int DoSend();
    virtual void OnWriteEvent();
    virtual void OnExpEvent();
    // One socket or TLS write: bytes written, 0 when the socket takes nothing now, -1 on error.
    virtual int ExcuteSend(const char* buf, uint32_t len) = 0;

    // Answers the requester of an asynchronous create: the link is open.
    void NotifyCreateLink();
    // Answers the requester of a synchronous create. With a null request the
    // answer is built from what the link kept of the request when it was made.
    void NotifyCreateLinkSync(CCmd* request, bool ok);
    // Answers the requester of a synchronous destroy.
    static void NotifyDestoryLinkSync(CCmd* request, bool ok);

    std::string GetTransID() const { return m_strTransID; }
    // Marks the protocol object authenticated.
    void SetAuthed();
    ACE_INET_Addr GetPeerAddr() const { return m_peerAddr; }
    ACE_INET_Addr GetLocalAddr() const { return m_localAddr; }
    // Sets the deadline of a synchronous creation to now + seconds (0 clears it).
    void SetSyncDeadline(int seconds);

    // Spellings used by the protocol plug-in.
    const std::string& GetLinkId() const { return GetLinkID(); }
    std::string GetTransId() const { return GetTransID(); }

    enLinkState GetLinkState() const { return m_enLinkState; }
    void SetLinkState(enLinkState state) { m_enLinkState = state; }
    void SetLinkID(const std::string& linkId) { m_strLinkID = linkId; }
    const std::string& GetLoginLinkID() const { return m_strLoginLinkID; }
    void SetLoginLinkID(const std::string& id) { m_strLoginLinkID = id; }
    INetElement* GetElement() const { return m_pElement; }
    IProtocol* GetProtocol() const { return m_pProtocol; }
    size_t GetSendQueueSize() const { return m_sendList.size(); }
    bool HasPendingSend() const { return !m_sendList.empty(); }
    SSL* GetSSL() const { return m_pSSL; }
    // Decrypted TLS bytes wait in the session (the socket does not show them).
    bool HasBufferedInput() const;
    // Gives the link a TLS session made elsewhere (server side); the link owns it.
    void SetSSL(SSL* ssl) { m_pSSL = ssl; }
    // Keeps what a later answer to a synchronous create request needs.
    void KeepSyncRequest(const CCmd* request);
    bool IsSyncRequestKept() const { return m_bSyncRequestKept; }

    void HandleStateOpening();
    uint32_t HandleStateOpen();
    void HandleStateDelay();
    void sockStreamClose();
    void sockDgramClose();

    // Whether the element's TLS applies to this link.
    bool UsesTLS() const;
    // Whether the head message has been started: partly written, or a TLS
    // write of it waits to be retried with the same bytes. A started message
    // is finished before anything else is written.
    bool IsHeadStarted() const { return m_uiSentLen > 0 || m_bWriteRetry; }

    enLinkState m_enLinkState;
    int64_t m_tStateTime;
    std::string m_strLinkID;
    // The id this side presents in the register exchange (the link's own id).
    std::string m_strLoginLinkID;
    ACE_SOCK_Stream m_sockStream;
    ACE_SOCK_Dgram m_sockDgram;
    ACE_INET_Addr m_localAddr;
    std::string m_strLocalAddr;
    ACE_INET_Addr m_peerAddr;
    std::string m_strPeerAddr;
    uint32_t m_uiLinkVersion;
    IProtocol* m_pProtocol;
    INetElement* m_pElement;
    std::string m_strTransID;
    std::list<stSendBuffer*> m_sendList;
    uint32_t m_uiSentLen;
    // A TLS write of the head message asked to be retried (want read/write):
    // the next write must offer the same bytes.
    bool m_bWriteRetry;
    uint32_t m_uiSentCount;
    SSL* m_pSSL;
    int64_t m_tCreateDeadline;
    bool m_bSyncAnswered;
    unsigned char m_eventData[8];
    bool m_bReadReady;
    bool m_bWriteReady;
    bool m_bExpReady;
    bool m_bNoSSL;
    uint32_t m_ulConnectTimes;
    bool m_bVerifyServerCert;
    // The synchronous create request while the element handles it; null afterwards
    // (the command dies when its handling returns). Later answers use the copies below.
    CCmd* m_pSyncCreateCmd;
    // When false the register exchange never changes the link's id.
    bool m_bNeedSwitchId;
    // Copies of the synchronous create request kept for a later answer.
    bool m_bSyncRequestKept;
    uint32_t m_uiSyncReqID;
    std::string m_strSyncTransID;

protected:
    // Frees every queued message.
    void ClearSendList();
    // Writes what the socket takes now of a message while nothing is queued
    // (plain TCP only); the bytes written, 0 when none.
    uint32_t WriteDirect(const char* head, uint32_t headLen, const char* body, uint32_t bodyLen);
    // The head message starts again from its first byte (a new connection).
    void ResetSendProgress() {
        m_uiSentLen = 0;
        m_bWriteRetry = false;
    }
    void FreeSSL();
};

}  // namespace BP
