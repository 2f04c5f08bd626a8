#include "SocketInfo.h"

#include <cstring>

SOCKET_INFO::SOCKET_INFO() { ResetSocketInfo(); }

SOCKET_INFO::~SOCKET_INFO() {}

void SOCKET_INFO::ResetSocketInfo() {
    protocol = TRANS_PROTOCOL_BUTS;
    enStreamType = STREAM_TYPE_BUTT;
    memset(chServiceID, 0, sizeof(chServiceID));
    bVideoStream = false;
    audioSockDgram.set_handle(ACE_INVALID_HANDLE);
    audioSockStream.set_handle(ACE_INVALID_HANDLE);
    videoSockDgram.set_handle(ACE_INVALID_HANDLE);
    videoSockStream.set_handle(ACE_INVALID_HANDLE);
    acceptor.set_handle(ACE_INVALID_HANDLE);
}
