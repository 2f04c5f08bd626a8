#include "common_RtpReceiver.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <ace/OS_NS_sys_time.h>

#include "KepLogLine.h"
#include "VuzConfigMgr.h"

namespace {

const uint16_t DEFAULT_PORT_BASE = 7788;
const int RECV_WAIT_MS = 2000;
const uint32_t MAX_RECV_FAILURES = 15000;
const int DEFAULT_SOCKET_BUFFER = 393216;  // 384 KiB
const size_t MAX_ID_LEN = 32;

// The leading decimal number of a text (0 without one), times 1024.
int SocketBufferBytes(const std::string& text) {
    long kib = strtol(text.c_str(), nullptr, 10);
    long bytes = kib * 1024;
    if (bytes < 0) return DEFAULT_SOCKET_BUFFER;
    if (bytes > 0x7FFFFFFFL) bytes = 0x7FFFFFFFL;
    return static_cast<int>(bytes);
}

bool QueueActive(VuzMediaQueue& q) { return q.state() == VuzMediaQueue::ACTIVATED; }

}  // namespace

CCommonRtpBase::CCommonRtpBase()
    : m_portbase(DEFAULT_PORT_BASE), m_iRTPSvrIP(0xFFFFFFFFu), m_iRTPSvrPort(0xFFFF), m_iRTPPayloadType(0) {
    memset(szIP, 0, sizeof(szIP));
    m_sessparams.portBase = DEFAULT_PORT_BASE;
    m_sessparams.timestampUnit = 1.0 / 8000;
}

CCommonRtpBase::~CCommonRtpBase() {}

void CCommonRtpBase::CheckError(int iRTPErrCode) {
    if (iRTPErrCode < 0) {
        KEP_LOGLINE_ERROR(1, "Rtp base check error", "Error number is %d, Error is %s.", errno,
                          kep::rtp::RtpErrorText(iRTPErrCode));
    }
}

int CCommonRtpBase::InitForRecv(const std::string& strServiceID, const std::string& strLensID, uint16_t uPort, double) {
    m_strSeviceID = strServiceID;
    m_strLensID = strLensID;
    m_portbase = uPort;
    return 0;
}

int CCommonRtpBase::InitForSend(uint16_t uPort, double TimestampUnit) {
    m_portbase = uPort;
    m_sessparams.timestampUnit = TimestampUnit;
    m_sessparams.usePollThread = true;
    m_sessparams.acceptOwnPackets = true;
    m_sessparams.portBase = uPort;
    int ret = m_sess.Create(m_sessparams);
    CheckError(ret);
    return ret;
}

int CCommonRtpBase::AddDst(const char* dstIP, uint16_t Port) {
    in_addr a;
    uint32_t ip = 0;
    if (dstIP != nullptr && inet_pton(AF_INET, dstIP, &a) == 1) ip = ntohl(a.s_addr);
    return AddDst(ip, Port);
}

int CCommonRtpBase::AddDst(uint32_t IP, uint16_t Port) {
    if (IP == m_iRTPSvrIP && Port == m_iRTPSvrPort) return 0;
    m_sess.SetReceiveMode(kep::rtp::RtpReceiveMode::AcceptSome);
    m_sess.ClearDestinations();
    m_sess.AddDestination(IP, Port);
    m_sess.ClearAcceptList();
    m_sess.AddToAcceptList(IP, Port);
    m_iRTPSvrIP = IP;
    m_iRTPSvrPort = Port;
    return 0;
}

CCommonRtpReceiver::CCommonRtpReceiver() : m_uiRecvExceptionCount(0), m_bRunning(true) {}

CCommonRtpReceiver::~CCommonRtpReceiver() {}

int CCommonRtpReceiver::Open(VuzMediaQueue& MediaQueue, CMediaBlockBuffer* pBuffer, bool) {
    if (pBuffer == nullptr) {
        KEP_LOGLINE_ERROR(2, "Point pBuffer is null.", "Make sure there is something wrong");
        return 2;
    }
    std::string mediaIp = VuzConfigMgr()->GetConfValue("VUZ_MEDIA_IP", "127.0.0.1");
    sockaddr_in local;
    memset(&local, 0, sizeof(local));
    local.sin_family = AF_INET;
    local.sin_port = htons(m_portbase);
    int fd = -1;
    if (inet_pton(AF_INET, mediaIp.c_str(), &local.sin_addr) == 1) {
        fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        if (fd >= 0 && bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof(local)) != 0) {
            close(fd);
            fd = -1;
        }
    }
    if (fd < 0) {
        KEP_LOGLINE_ERROR(1, "Rtp receiver open.", "sock dgram open fail.");
        return 1;
    }
    KEP_LOGLINE_INFO("Rtp receiver open, ", "sock dgram open success, port[%d]", static_cast<int>(m_portbase));
    std::string sizeText = VuzConfigMgr()->GetConfValue("SOCKET_BUFFER_SIZE", "384");
    KEP_LOGLINE_INFO("common_RtpReceiver::open ", "Socket Buffer Size is [%s]k.", sizeText.c_str());
    int bufferBytes = SocketBufferBytes(sizeText);
    int result = 0;
    if (setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &bufferBytes, sizeof(bufferBytes)) != 0) {
        KEP_LOGLINE_ERROR(1, "Rtp receiver open.", "set sockopt Send opt fail.");
        result = 1;
    } else if (setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &bufferBytes, sizeof(bufferBytes)) != 0) {
        KEP_LOGLINE_ERROR(1, "Rtp receiver open.", "set sockopt Recv opt fail.");
        result = 1;
    }
    while (result == 0) {
        if (!QueueActive(MediaQueue) || !m_bRunning) {
            KEP_LOGLINE_WARN("Rtp receiver open.", "Media queue close.");
            break;
        }
        ACE_Message_Block* block = pBuffer->allocMediaBlock();
        if (block == nullptr) {
            KEP_LOGLINE_ERROR(1, "Rtp receiver open", "alloc media block fail.");
            continue;
        }
        block->reset();
        pollfd pfd = {fd, POLLIN, 0};
        ssize_t n = -1;
        int err = ETIMEDOUT;
        int ready = poll(&pfd, 1, RECV_WAIT_MS);
        if (ready > 0) {
            n = recv(fd, block->wr_ptr(), block->space(), 0);
            err = errno;
        } else if (ready < 0) {
            err = errno;
        }
        if (n >= 1) {
            m_uiRecvExceptionCount = 0;
            block->wr_ptr(static_cast<size_t>(n));
            ACE_Time_Value until = ACE_OS::gettimeofday() + ACE_Time_Value(0, 50000);
            if (MediaQueue.enqueue_tail(block, &until) < 0) {
                KEP_LOGLINE_ERROR(1, "Rtp receiver open.", "Media queue.enqueue_tail queue_size[%d], error: %d.",
                                  static_cast<int>(MediaQueue.message_bytes()), errno);
                pBuffer->freeMediaBlock(block);
            }
            continue;
        }
        KEP_LOGLINE_ERROR(1, "Rtp receiver open.", "[%d] bytes received, Recv interleaved data error: %d.",
                          static_cast<int>(n), err);
        pBuffer->freeMediaBlock(block);
        if (++m_uiRecvExceptionCount < MAX_RECV_FAILURES) {
            usleep(1000);
            continue;
        }
        if (m_strSeviceID.size() > MAX_ID_LEN || m_strLensID.size() > MAX_ID_LEN) {
            KEP_LOGLINE_ERROR(1, " CCommonRtpReceiver::Open. ",
                              m_strSeviceID.size() > MAX_ID_LEN ? "strncpy_s SdkParams.chServiceID failed!"
                                                                : "strncpy_s SdkParams.chSubDevId failed!");
            result = 1;
            break;
        }
        KEP_LOGLINE_ERROR(1, "Rtp receiver open.", "Lens[%s] with service id[%s] recv video timeout.",
                          m_strLensID.c_str(), m_strSeviceID.c_str());
        break;
    }
    KEP_LOGLINE_INFO("FD close", "VUZ Close fd[%d] ", fd);
    close(fd);
    return result;
}

CCommonRtpSender::CCommonRtpSender() {}

CCommonRtpSender::~CCommonRtpSender() { m_sess.Destroy(); }

int CCommonRtpSender::Open(VuzMediaQueue& MediaQueue, CMediaBlockBuffer*, bool) {
    CheckError(m_sess.SetDefaultPayloadType(m_iRTPPayloadType));
    CheckError(m_sess.SetDefaultMark(true));
    std::vector<kep::rtp::RtpReceivedPacket> received;
    for (;;) {
        // The session polls on its own thread (InitForSend asks for it).
        if (!QueueActive(MediaQueue)) {
            KEP_LOGLINE_ERROR(1, "Rtp sender open.", "Media queue close.");
            m_sess.BYEDestroy(10, "");
            KEP_LOGLINE_INFO("Bye destroy called 1.", "%s", "");
            break;
        }
        if (MediaQueue.is_empty()) {
            usleep(5000);
            continue;
        }
        ACE_Message_Block* block = nullptr;
        ACE_Time_Value now = ACE_OS::gettimeofday();
        if (MediaQueue.dequeue_head(block, &now) < 0) {
            if (errno == EWOULDBLOCK) continue;  // emptied meanwhile
            KEP_LOGLINE_ERROR(1, "Rtp sender open.", "Media queue dequeue_head error: %d.", errno);
            break;
        }
        if (block == nullptr || block->length() == 0) {
            KEP_LOGLINE_ERROR(1, "Rtp sender open.", "Message block is null.");
            if (block != nullptr) block->release();
            continue;
        }
        CheckError(m_sess.SetDefaultTimestampIncrement(static_cast<uint32_t>(block->length())));
        CheckError(m_sess.SendPacket(block->rd_ptr(), block->length()));
        block->release();
        received.clear();
        m_sess.TakePackets(received);  // read and dropped
    }
    KEP_LOGLINE_INFO("Bye destroy called 4.", "%s", "");
    m_sess.BYEDestroy(5, "");
    return 0;
}
