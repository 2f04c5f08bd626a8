#include "Recv_Tcp_Data.h"

#include "GeConfig.h"
#include "KepLogLine.h"
#include "Live_Media_Queue.h"
#include "MduRtspService.h"
#include "Stream_Transfer.h"

#include <ace/OS_NS_sys_time.h>
#include <arpa/inet.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>

namespace {
size_t g_tcpAllocFail = 0;
time_t g_tcpAllocFailSec = 0;
unsigned g_tcpHandleFail = 0;
size_t g_milestoneAllocFail = 0;
const uint32_t kMilestoneChunk = 1460;
}  // namespace

CRecv_Tcp_Data::CRecv_Tcp_Data()
    : m_frame{INNER_MSG_RTP, 0, 0, 0},
      m_iPrintsendrrFailCnt(0),
      m_iRecvBuffFullCount(0),
      m_LastestRecvFulltime(0),
      m_logCount(0) {}

CRecv_Tcp_Data::~CRecv_Tcp_Data() { end_recv_data(); }

int CRecv_Tcp_Data::init(ACE_Reactor* reactor, uint16_t port, CLive_Media_Queue* queue, CInput_Port* parent) {
    if (CRecv_Data_Base::init(reactor, port, queue, parent) != 0) return -1;
    if (!m_pRecvBuffer) {
        m_pRecvBuffer.reset(new (std::nothrow)
                                Static_PreAssign_Buffer(static_cast<size_t>(g_iRtpPacketMaxBytes) + 4096));
        if (!m_pRecvBuffer || m_pRecvBuffer->size() == 0) return -1;
    }
    m_pRecvBuffer->copy(nullptr, 0);
    return 0;
}

void CRecv_Tcp_Data::reset() {
    CRecv_Data_Base::reset();
    if (m_pRecvBuffer) m_pRecvBuffer->copy(nullptr, 0);
    m_frame = TcpFrame{INNER_MSG_RTP, 0, 0, 0};
    m_iPrintsendrrFailCnt = 0;
    m_iRecvBuffFullCount = 0;
    m_LastestRecvFulltime = 0;
    m_logCount = 0;
}

int CRecv_Tcp_Data::begin_active_connect(int& handle, unsigned short localPort, const _ADDR_INFO& peer) {
    const uint32_t ip = ntohl(peer.IP);
    KEP_LOGLINE_INFO("begin active connect peer", "peer addr[%u:%u].", ip, ntohl(peer.Port));
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd >= 0) {
        const int on = 1;
        ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof(on));
        sockaddr_in local{};
        local.sin_family = AF_INET;
        local.sin_port = htons(localPort);
        ::bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof(local));
        sockaddr_in remote{};
        remote.sin_family = AF_INET;
        remote.sin_addr.s_addr = peer.IP;
        remote.sin_port = htons(static_cast<uint16_t>(ntohl(peer.Port)));
        int rc = ::connect(fd, reinterpret_cast<sockaddr*>(&remote), sizeof(remote));
        if (rc != 0 && errno == EINPROGRESS) {
            pollfd pfd{fd, POLLOUT, 0};
            int err = 0;
            socklen_t errLen = sizeof(err);
            rc = (::poll(&pfd, 1, 1000) == 1 && ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &errLen) == 0 && err == 0)
                     ? 0
                     : -1;
        }
        if (rc == 0) {
            handle = fd;
            char text[INET_ADDRSTRLEN] = {0};
            inet_ntop(AF_INET, &remote.sin_addr, text, sizeof(text));
            KEP_LOGLINE_INFO("active connect peer success", "LocalAddr port[%d], PeerAddr[%s:%d].", localPort, text,
                             ntohs(remote.sin_port));
            return 0;
        }
        ::close(fd);
    }
    KEP_LOGLINE_ERROR(0, "stream connect to peer fail", "PeerAddr[%u:%u], errNo[%d].", ip, ntohl(peer.Port), errno);
    return -1;
}

int CRecv_Tcp_Data::begin_recv_data(int handle, _enRTP_HANDLE_TYPE /*type*/, _enSIGNAL_INTERACT_MODE mode,
                                    bool /*multicast*/) {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    reset();
    m_enSignalInteractMode = mode;
    if (mode != SIGNAL_OVER_ZORV) return 0;  // the RTSP client owns the connection
    if (handle == -1 || reactor() == nullptr) {
        KEP_LOGLINE_ERROR(0, "Recv data tcp assistant begin recv data", "invalid handle[%d] local port[%u]", handle,
                          port_);
        return -1;
    }
    handle_ = handle;
    sockaddr_in peer{};
    socklen_t len = sizeof(peer);
    if (::getpeername(handle_, reinterpret_cast<sockaddr*>(&peer), &len) == 0) pu_addr_ = peer;
    const int flags = ::fcntl(handle_, F_GETFL, 0);
    if (flags >= 0) ::fcntl(handle_, F_SETFL, flags | O_NONBLOCK);
    if (reactor()->register_handler(handle_, this, ACE_Event_Handler::READ_MASK) != 0) {
        KEP_LOGLINE_ERROR(0, "Recv data tcp assistant fail to register input handler", "local port[%u] errno[%d]",
                          port_, errno);
        ::close(handle_);
        handle_ = -1;
        return -1;
    }
    last_recv_time_ = std::time(nullptr);
    return 0;
}

int CRecv_Tcp_Data::end_recv_data() {
    drop_rtcp_cycle(port_);
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    if (handle_ != -1 && reactor() != nullptr) {
        reactor()->remove_handler(handle_, ACE_Event_Handler::ALL_EVENTS_MASK | ACE_Event_Handler::DONT_CALL);
    }
    if (handle_ != -1) {
        ::close(handle_);
        handle_ = -1;
    }
    free_pending();
    if (m_pRecvBuffer) m_pRecvBuffer->copy(nullptr, 0);
    return 0;
}

int CRecv_Tcp_Data::send_data(const char* buf, int len) {
    if (buf == nullptr || len <= 0 || handle_ == -1) {
        KEP_LOGLINE_ERROR(0, "Recv data tcp assistant fail to send data", "invalid parameter local port[%u]", port_);
        return -1;
    }
    int sent = 0;
    while (sent < len) {
        const ssize_t n = ::send(handle_, buf + sent, static_cast<size_t>(len - sent), MSG_NOSIGNAL);
        if (n > 0) {
            sent += static_cast<int>(n);
            continue;
        }
        if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
            pollfd pfd{handle_, POLLOUT, 0};
            if (::poll(&pfd, 1, 2000) > 0) continue;
        }
        KEP_LOGLINE_ERROR(0, "Recv data tcp assistant fail to send data", "errno[%d] local port[%u]", errno, port_);
        return -1;
    }
    return 0;
}

int CRecv_Tcp_Data::handle_input(ACE_HANDLE /*handle*/) {
    if (!m_pRecvBuffer || handle_ == -1) {
        KEP_LOGLINE_ERROR(0, "Recv data tcp assistant handle input, stream tcp connect recv data fail",
                          "port[%u] m_pRecvBuffer[%p] handle_[%d]", port_, static_cast<void*>(m_pRecvBuffer.get()),
                          handle_);
        return -1;
    }
    check_rtcp_status();
    const size_t room = m_pRecvBuffer->size() - m_pRecvBuffer->length();
    if (room == 0) {
        ::usleep(1000);
        ++m_iRecvBuffFullCount;
        m_LastestRecvFulltime = std::time(nullptr);
        handleBufferData();
        return 0;
    }
    const ssize_t n = ::recv(handle_, m_pRecvBuffer->wr_ptr(), room, 0);
    if (n == 0) {
        KEP_LOGLINE_ERROR(0, "Recv data tcp assistant receiving abnormity ", "local port[%u] errno[%d] handle_[%d]",
                          port_, errno, handle_);
        return -1;
    }
    if (n < 0) {
        if (errno == EAGAIN || errno == EINTR) return 0;
        KEP_LOGLINE_ERROR(0, "Recv data tcp assistant receiving abnormity ", "port[%u] errno[%d] handle_[%d]", port_,
                          errno, handle_);
        return -1;
    }
    m_pRecvBuffer->wr_ptr(m_pRecvBuffer->length() + static_cast<size_t>(n));
    handleBufferData();
    return 0;
}

size_t CRecv_Tcp_Data::feed(const char* data, size_t len) {
    if (!m_pRecvBuffer || data == nullptr) return 0;
    size_t taken = 0;
    while (taken < len) {
        const size_t room = m_pRecvBuffer->size() - m_pRecvBuffer->length();
        if (room == 0) break;
        const size_t n = len - taken < room ? len - taken : room;
        std::memcpy(m_pRecvBuffer->wr_ptr(), data + taken, n);
        m_pRecvBuffer->wr_ptr(m_pRecvBuffer->length() + n);
        taken += n;
        handleBufferData();
    }
    return taken;
}

void CRecv_Tcp_Data::handleBufferData() {
    const size_t held = m_pRecvBuffer->length();
    char* base = m_pRecvBuffer->base();
    if (m_iRecvBuffFullCount > 0 && m_logCount++ % 100 == 0 && held >= 14) {
        char hex[40];
        FormatHexString(reinterpret_cast<const unsigned char*>(base), 14, hex, sizeof(hex));
        KEP_LOGLINE_INFO("TCP recv buff full, Record maybe lost, ",
                         "count:%d local port:%u lastest full time:%ld m_usInnerMsgType:%u m_unSize:%u "
                         "m_unDataOffset:%u recvBufStartedAt:%s",
                         m_iRecvBuffFullCount, port_, static_cast<long>(m_LastestRecvFulltime), m_frame.kind,
                         m_frame.size, m_frame.dataOffset, hex);
        m_iRecvBuffFullCount = 0;
    }
    size_t processed = 0;
    while (processed < held) {
        const int used = handleRecvedData(base + processed, static_cast<uint32_t>(held - processed));
        if (used == 0) break;
        if (used < 0) {
            if (g_tcpHandleFail++ % 10000 == 0) {
                KEP_LOGLINE_ERROR(0, "handle recv data failed", "local port[%u] length[%u] processedSize[%u]", port_,
                                  static_cast<unsigned>(held), static_cast<unsigned>(processed));
            }
            if (processed == 0) {
                // Resynchronise at the next interleave start (past the byte that failed).
                const size_t skip = held > 1 ? 1 + SearchInterleaveFlag(base + 1, held - 1) : held;
                processed = skip;
            }
            break;
        }
        processed += static_cast<size_t>(used);
    }
    m_pRecvBuffer->copy(base + processed, held - processed);
}

TcpFramingRule CRecv_Tcp_Data::framing_rule() const {
    TcpFramingRule rule{false, false};
    if (p_stream_transfer_ != nullptr && p_stream_transfer_->get_unExDomain() == 1) rule.lengthPrefixed = true;
    rule.gbDevice = trans_info_.unProtocol == TRANS_PROTOCAL_RTP_TCP && trans_info_.lens_info.ProtocolType == 4;
    return rule;
}

int CRecv_Tcp_Data::handleRecvedData(const char* data, uint32_t size) {
    if (p_stream_transfer_ == nullptr) {
        KEP_LOGLINE_ERROR(0, "handleRecvedData", "p_stream_transfer_ is null");
        return -1;
    }
    if (data == nullptr) {
        KEP_LOGLINE_ERROR(0, "Recv data tcp assistant fail to handle receive data",
                          "pdata pointer is null local port[%u] handle_[%d]", port_, handle_);
        return -1;
    }
    if (p_stream_transfer_->IsMilestone() && m_pmedia_queue_ != nullptr) return handleMilestoneData(data, size);
    const int cut = CutTcpFrame(data, size, framing_rule(), m_pRecvBuffer ? m_pRecvBuffer->size() : 4096, m_frame);
    if (cut == TCP_FRAME_INVALID) return -1;
    if (cut == TCP_FRAME_INCOMPLETE) {
        // A frame that can never fit the buffer is given up.
        if (m_frame.kind == INNER_MSG_RTP && m_frame.size + m_frame.dataOffset >= m_pRecvBuffer->size()) return -1;
        return 0;
    }
    const uint32_t whole = m_frame.dataOffset + m_frame.size;
    switch (m_frame.kind) {
        case INNER_MSG_RTP:
            return handleMediaData(data, whole);
        case INNER_MSG_RTCP:
            if (m_frame.dataOffset == 2 && framing_rule().gbDevice) {
                parseRTCP(data + m_frame.dataOffset, m_frame.size);
                if (probeCount() > 29) {
                    KEP_LOGLINE_INFO("Recv data udp assistant collect all tcp rtcp app and response to ipc",
                                     "sum of app is %d, local port[%u]", probeCount(), port_);
                    if (sendIPCApp() != 0) {
                        KEP_LOGLINE_DEBUG("Recv data udp assistant fail to send tcp rtcp data to ipc local port[%u]",
                                          port_);
                    }
                }
            } else {
                handleRTCPData(data + m_frame.dataOffset, m_frame.size);
            }
            return static_cast<int>(whole);
        default:
            // RTSP control text inside the stream; answering it needs the RTSP codec.
            KEP_LOGLINE_DEBUG("Recv data tcp assistant recv rtsp message local port[%u]", port_);
            return static_cast<int>(whole);
    }
}

int CRecv_Tcp_Data::handleMediaData(const char* frame, uint32_t frameLength) {
    const uint32_t payloadLen = m_frame.size;
    const char* payload = frame + m_frame.dataOffset;
    if (m_pmedia_queue_ == nullptr || payloadLen + MEDIA_PACKET_OFFSET > static_cast<uint32_t>(g_iRtpPacketMaxBytes)) {
        KEP_LOGLINE_ERROR(0, "Recv data tcp assistant fail to handle media data",
                          "invalid param local port[%u] handle_[%d] m_unSize=%u m_unDataOffset %u, dev ip[%s]", port_,
                          handle_, m_frame.size, m_frame.dataOffset, trans_info_.lens_info.dev_ip);
        return static_cast<int>(frameLength);
    }
    ACE_Message_Block* mb = g_RecvMediaBuffer.Alloc(__FILE__, __LINE__);
    if (mb == nullptr) {
        const time_t now = std::time(nullptr);
        ++g_tcpAllocFail;
        if (now != g_tcpAllocFailSec) {
            g_tcpAllocFailSec = now;
            KEP_LOGLINE_ERROR(0, "[CHECK] fail to alloc receive buffer", "packet size(%u), offset(%u), fail count %zu",
                              m_frame.size, m_frame.dataOffset, g_tcpAllocFail);
        }
        return static_cast<int>(frameLength);
    }
    char* packet = mb->base() + MEDIA_PACKET_OFFSET;
    std::memcpy(packet, payload, payloadLen);
    mb->rd_ptr(packet);
    mb->wr_ptr(packet + payloadLen);
    NRU_MEDIA_RECV_HDR* hdr = RecvHeader(mb);
    hdr->PortPtr = p_stream_transfer_;
    if (ParseRtpPacket(packet, payloadLen, m_needPadding, hdr->RtpPack) != 0) {
        KEP_LOGLINE_DEBUG("Recv data tcp assistant fail to parse rtp packet invalid param local port[%u]", port_);
        g_RecvMediaBuffer.Free(mb, __FILE__, __LINE__);
        return static_cast<int>(frameLength);
    }
    mb->wr_ptr(packet + hdr->RtpPack.PacketLen);
    const char* rtp = hdr->RtpPack.FixedHead;
    const uint32_t ts = RtpTimestamp(rtp);
    const bool newFrame = ts != last_recv_rtp_time_;
    if (newFrame) {
        last_recv_rtp_time_ = ts;
        last_recv_rtp_tv_ = ACE_OS::gettimeofday();
    }
    hdr->TimeStamp.uiSecond = static_cast<uint32_t>(last_recv_rtp_tv_.sec());
    hdr->TimeStamp.uiMSecond = static_cast<uint32_t>(last_recv_rtp_tv_.usec() / 1000);
    hdr->StreamRate = calculate_traffic(payloadLen, last_recv_rtp_tv_);
    CMduRtspService::instance()->AddInputBytes(payloadLen);
    const int pt = RtpPayloadType(rtp);
    if (pt == 107) {
        const uint8_t first =
            hdr->RtpPack.PacketLen > hdr->RtpPack.HeadLen ? static_cast<uint8_t>(rtp[hdr->RtpPack.HeadLen]) : 0;
        if (!(first == 0xAA || first == 0xBB || first == 0xCC || first == 0xDD) ||
            p_stream_transfer_->getIntelligentFlag() != 0) {
            g_RecvMediaBuffer.Free(mb, __FILE__, __LINE__);
            return static_cast<int>(frameLength);
        }
    }
    if (p_stream_transfer_->GetIsSendRTCP()) {
        analyzeNetWorkCondition(rtp, port_);
    } else if (m_iPrintsendrrFailCnt++ % 1000 == 0) {
        KEP_LOGLINE_ERROR(0, "Recv date analyzeNetWorkCondition", "pData1[%02x] pData2[%02x]",
                          static_cast<uint8_t>(frame[1]), frameLength > 2 ? static_cast<uint8_t>(frame[2]) : 0);
    }
    if (m_bAddExtHead && !check_package_len(static_cast<int>(hdr->RtpPack.PacketLen), hdr->RtpPack)) {
        add_rtp_ext_hdr(mb);
    }
    const time_t sec = last_recv_rtp_tv_.sec();
    if (last_recv_time_ != 0 && sec > last_recv_time_ + 1) {
        KEP_LOGLINE_ERROR(0, "receive tcp stream, maybe leap second forward",
                          "Lens[%s] local port[%u] last_recv_time_[%ld] CurSec[%ld]", trans_info_.str_lens_id, port_,
                          static_cast<long>(last_recv_time_), static_cast<long>(sec));
    } else if (sec < last_recv_time_) {
        KEP_LOGLINE_ERROR(0, "receive tcp stream, maybe leap second backward",
                          "Lens[%s] local port[%u] last_recv_time_[%ld] CurSec[%ld]", trans_info_.str_lens_id, port_,
                          static_cast<long>(last_recv_time_), static_cast<long>(sec));
    }
    last_recv_time_ = sec;
    queue_packet(mb, RtpMarker(hdr->RtpPack.FixedHead),
                 "Recv data tcp assistant fail to put media packet into queue of lens");
    return static_cast<int>(frameLength);
}

int CRecv_Tcp_Data::sendIPCApp() {
    if (p_stream_transfer_ == nullptr) return -1;
    char buffer[1024] = {0};
    const int len = getIPCAppResp(buffer + 4);
    buffer[0] = '$';
    buffer[1] = 1;
    buffer[2] = static_cast<char>((len >> 8) & 0xFF);
    buffer[3] = static_cast<char>(len & 0xFF);
    if (send_data(buffer, len + 4) != 0) {
        KEP_LOGLINE_INFO("Recv data udp assistant fail to send rtcp app data", "local port[%u]", port_);
        return -1;
    }
    return 0;
}

int CRecv_Tcp_Data::handleRtspCallbackMedia(char* frame, uint64_t length, const MediaInfo& info) {
    if (frame == nullptr || length < 4 || p_stream_transfer_ == nullptr) return 1;
    const unsigned channel = static_cast<uint8_t>(frame[1]);
    if (channel == info.unVideoChannel) {
        frame[1] = 0;
    } else if (channel == info.unAudioChannel) {
        frame[1] = 2;
    } else if (channel == info.unMetaChannel) {
        frame[1] = 4;
    } else {
        return 1;
    }
    m_frame = TcpFrame{INNER_MSG_RTP, 4,
                       static_cast<uint32_t>((static_cast<uint8_t>(frame[2]) << 8) | static_cast<uint8_t>(frame[3])),
                       static_cast<uint8_t>(frame[1])};
    if (m_frame.size + 4u != length) {
        KEP_LOGLINE_ERROR(0, "[CHECK] rtsp callback tcp media failed", "invalid data, size[%u] m_unSize[%u]",
                          static_cast<unsigned>(length), m_frame.size);
        return 1;
    }
    RTP_FIXED_HEADER hdr{};
    if (xpsActive() && !checkXpsInfo(frame + 4, m_frame.size) && IsFirstPacketOfIFrame(frame + 4, m_frame.size, hdr)) {
        for (const bool sps : {true, false}) {
            m_pXpsMsgBlock->reset();
            if (BuildXpsInfo(sps, true, hdr, m_pXpsMsgBlock) != 0) continue;
            m_frame.size = static_cast<uint32_t>(m_pXpsMsgBlock->length() - 4);
            handleMediaData(m_pXpsMsgBlock->rd_ptr(), static_cast<uint32_t>(m_pXpsMsgBlock->length()));
        }
        m_frame.size = static_cast<uint32_t>((static_cast<uint8_t>(frame[2]) << 8) | static_cast<uint8_t>(frame[3]));
    }
    return handleMediaData(frame, static_cast<uint32_t>(length));
}

int CRecv_Tcp_Data::handleRtspCallbackMediaBatch(CallbackFrame* frames, size_t count, const MediaInfo& info) {
    for (size_t i = 0; i < count; ++i) handleRtspCallbackMedia(frames[i].data, frames[i].length, info);
    return 0;
}

// The external system's stream is passed on as raw chunks, unparsed.
int CRecv_Tcp_Data::handleMilestoneData(const char* data, uint32_t size) {
    const uint64_t position = p_stream_transfer_->getMilestoneCurrent();
    if (position != last_recv_milestone_time) {
        last_recv_time_ = std::time(nullptr);
        last_recv_milestone_time = position;
    }
    const uint32_t take = size < kMilestoneChunk ? size : kMilestoneChunk;
    ACE_Message_Block* mb = g_RecvMediaBuffer.Alloc(__FILE__, __LINE__);
    if (mb == nullptr) {
        if (g_milestoneAllocFail++ % 10000 == 0) {
            KEP_LOGLINE_ERROR(0, "handleRecvedData",
                              "fail to alloc receive buffer return copied length(%u), actual data size(%u)", take,
                              size);
        }
        return static_cast<int>(take);
    }
    char* at = mb->base() + MEDIA_PACKET_OFFSET;
    std::memcpy(at, data, take);
    mb->rd_ptr(at);
    mb->wr_ptr(at + take);
    RecvHeader(mb)->PortPtr = p_stream_transfer_;
    if (m_pmedia_queue_->enqueue_tail(mb) != 0) {
        if (m_iPrintEnqueueFailCnt++ % 1000 == 0) {
            KEP_LOGLINE_ERROR(0, "Recv data tcp assistant fail to put media packet into queue of lens",
                              "lens[%s] errno[%d] msg count[%ld] local port[%u]", trans_info_.str_lens_id, errno,
                              static_cast<long>(m_pmedia_queue_->message_count()), port_);
        }
        g_RecvMediaBuffer.Free(mb, __FILE__, __LINE__);
    }
    return static_cast<int>(take);
}
