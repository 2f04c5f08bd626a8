// The stream socket record starts, and is reset, with everything unset and
// no socket handle; resetting does not close the owner's sockets.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include "SocketInfo.h"

namespace {

TEST(SocketInfo, ResetMarksEverythingUnsetWithoutClosing) {
    SOCKET_INFO info;
    EXPECT_EQ(TRANS_PROTOCOL_BUTS, info.protocol);
    EXPECT_EQ(STREAM_TYPE_BUTT, info.enStreamType);
    EXPECT_EQ(ACE_INVALID_HANDLE, info.videoSockDgram.get_handle());
    EXPECT_EQ(ACE_INVALID_HANDLE, info.acceptor.get_handle());

    ACE_SOCK_Dgram open(ACE_sap_any_cast(const ACE_INET_Addr&));
    const ACE_HANDLE handle = open.get_handle();
    ASSERT_NE(ACE_INVALID_HANDLE, handle);
    info.videoSockDgram.set_handle(handle);
    info.protocol = RTP_OVER_UDP;
    info.bVideoStream = true;
    strcpy(info.chServiceID, "svc");
    info.ResetSocketInfo();
    EXPECT_EQ(ACE_INVALID_HANDLE, info.videoSockDgram.get_handle());
    EXPECT_FALSE(info.bVideoStream);
    EXPECT_STREQ("", info.chServiceID);
    EXPECT_EQ(TRANS_PROTOCOL_BUTS, info.protocol);
    EXPECT_EQ(0, fcntl(handle, F_GETFD) == -1 ? 1 : 0);  // still open: the owner closes it
    open.close();
}

}  // namespace
