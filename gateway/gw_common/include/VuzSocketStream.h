// Small blocking TCP client for request-and-answer exchanges run from a
// worker thread: connect, send all, receive once or an exact count, close;
// every step bounded by its own time-out (3 s each by default).
//
// The destructor does not close the socket: call Close() first.
#pragma once

#include <ace/INET_Addr.h>
#include <ace/SOCK_Connector.h>
#include <ace/SOCK_Stream.h>
#include <ace/Time_Value.h>

enum SocketType { RECV_TYPE = 0, SEND_TYPE = 1, CONNECT_TYPE = 2 };

extern const ACE_Time_Value CONNECT_TIME;  // 3 s
extern const ACE_Time_Value DEF_TIME_OUT;  // 3 s

class CCommonSocketStream {
public:
    CCommonSocketStream();
    ~CCommonSocketStream();

    // nLocalVideoIp: local IPv4 address in host byte order, 0 for any. 0 connected, 1 failed.
    int Connect(const char* szIP, ACE_UINT16 nPort, ACE_UINT32 nLocalVideoIp);
    // nDataLen when everything was sent, 0 when the peer closed, -1 on error or time-out.
    int Send(const char* szData, ACE_UINT32 nDataLen);
    // One receive: the count, 0 when the peer closed, -1 on error or time-out (errno ETIME).
    int Recv(char* szData, ACE_UINT32 nDataLen, int nFlag) const;
    // Exactly nDataLen bytes: nDataLen, or -1 (bytes received so far stay in the buffer).
    int RecvEx(char* szData, ACE_UINT32 nDataLen, bool bErrMsgFlag, int nFlag);
    void SetTimeout(SocketType type, const ACE_Time_Value& tv);
    void GetTimeout(SocketType type, ACE_Time_Value& tv);
    void SetSockNoBlock(ACE_HANDLE handle);
    void Close();

    ACE_HANDLE GetHandle() const { return m_stream.get_handle(); }
    const char* GetPeerAddr() const { return m_szPeerAddr; }
    ACE_UINT16 GetPeerPort() const { return m_usPeerPort; }

private:
    CCommonSocketStream(const CCommonSocketStream&) = delete;
    CCommonSocketStream& operator=(const CCommonSocketStream&) = delete;

    ACE_SOCK_Stream m_stream;
    ACE_INET_Addr m_addr;
    ACE_INET_Addr m_localAddr;
    char m_szPeerAddr[128];
    ACE_UINT16 m_usPeerPort;
    ACE_Time_Value m_tvConnect;
    ACE_Time_Value m_tvSend;
    ACE_Time_Value m_tvRecv;
};
