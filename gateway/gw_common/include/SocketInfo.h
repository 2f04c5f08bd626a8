// SOCKET_INFO: the sockets and addresses of one forwarded stream, kept by the
// stream transmission code, which also opens and closes the sockets.
#pragma once

#include <ace/INET_Addr.h>
#include <ace/SOCK_Acceptor.h>
#include <ace/SOCK_Connector.h>
#include <ace/SOCK_Dgram.h>
#include <ace/SOCK_Stream.h>

#include "vuz_adapter_datatype.h"

class SOCKET_INFO {
public:
    SOCKET_INFO();
    virtual ~SOCKET_INFO();

    // Transport and stream kind unset, service id empty, no video, every
    // socket handle invalid; the sockets are not closed (their owner does that).
    void ResetSocketInfo();

    TRANS_PROTOCOL protocol;
    STREAM_TYPE_EX enStreamType;
    ACE_INET_Addr videoDstAddr;
    ACE_INET_Addr videoSrcAddr;
    ACE_INET_Addr audioDstAddr;
    ACE_INET_Addr audioSrcAddr;
    ACE_INET_Addr videoRecvSrcAddr;  // peer seen on received video
    ACE_INET_Addr audioRecvSrcAddr;  // peer seen on received audio
    ACE_SOCK_Dgram audioSockDgram;
    ACE_SOCK_Stream audioSockStream;
    ACE_SOCK_Dgram videoSockDgram;
    ACE_SOCK_Stream videoSockStream;
    ACE_SOCK_Connector connector;
    ACE_SOCK_Acceptor acceptor;
    char chServiceID[33];
    bool bVideoStream;
};
