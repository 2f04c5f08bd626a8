#include "Recv_Udp_Data.h"

#include "GeConfig.h"
#include "KepLogLine.h"
#include "MediaFraming.h"
#include "MduRtspService.h"
#include "SSUtilities.h"
#include "Stream_Transfer.h"

#include <ace/OS_NS_sys_time.h>
#include <arpa/inet.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>

namespace {
size_t g_udpAllocFail = 0;
time_t g_udpAllocFailSec = 0;
const int kMaxBatch = 64;

bool ReadSwitch(const char* key, bool fallback) {
    char text[16] = {0};
    if (CGE_Config::instance()->get("MU_MEDIA", key, text, sizeof(text)) != 0 || text[0] == '\0') return fallback;
    return std::atoi(text) == 1;
}
}  // namespace

CRecv_Udp_Data::CRecv_Udp_Data()
    : bMultiBroast(false),
      multi_addr_(0),
      local_addr_(0),
      m_enRTPHandleType(HANDLE_TYPE_MAX),
      m_iAntiInterferenceCount(0),
      bNetPackAnalyse(false),
      m_lockSource(true),
      m_puKnown(false),
      m_refused(0) {}

CRecv_Udp_Data::~CRecv_Udp_Data() { end_recv_data(); }

void CRecv_Udp_Data::setMultiAddr(uint32_t multiAddr, uint32_t localAddr) {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    multi_addr_ = multiAddr;
    local_addr_ = localAddr;
    bMultiBroast = true;
}

void CRecv_Udp_Data::set_pu_address(const sockaddr_in& addr) {
    if (m_puKnown && addr.sin_addr.s_addr == pu_addr_.sin_addr.s_addr && addr.sin_port == pu_addr_.sin_port) return;
    pu_addr_ = addr;
    m_puKnown = addr.sin_addr.s_addr != 0;
    const uint32_t ip = ntohl(addr.sin_addr.s_addr);
    KEP_LOGLINE_DEBUG("Recv data udp assistant lens actual address[%u.%u.%u.%u:%d] local port[%u]", ip >> 24,
                      (ip >> 16) & 0xFF, (ip >> 8) & 0xFF, ip & 0xFF, ntohs(addr.sin_port), port_);
}

void CRecv_Udp_Data::reset() {
    CRecv_Data_Base::reset();
    std::memset(&pu_addr_, 0, sizeof(pu_addr_));
    m_puKnown = false;
    bMultiBroast = false;
    bNetPackAnalyse = false;
    m_enRTPHandleType = HANDLE_TYPE_MAX;
    m_iAntiInterferenceCount = 0;
    m_refused = 0;
}

int CRecv_Udp_Data::init_socket(_enRTP_HANDLE_TYPE type) {
    if (handle_ != -1) {
        ::close(handle_);
        handle_ = -1;
    }
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_port = htons(port_);
    if (bMultiBroast) {
        local.sin_addr.s_addr = htonl(INADDR_ANY);
    } else {
        char ip[128] = {0};
        CGE_Config::instance()->get("MU_MEDIA", "InternalMediaIp", ip, sizeof(ip));
        if (inet_pton(AF_INET, ip, &local.sin_addr) != 1) local.sin_addr.s_addr = htonl(INADDR_ANY);
    }
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof(local)) != 0) {
        KEP_LOGLINE_ERROR(0, "Recv data udp assistant fail to open socket",
                          "receiving local port[%u] for lens[%s] errno[%d]", port_, trans_info_.str_lens_id, errno);
        if (fd >= 0) ::close(fd);
        return -1;
    }
    int size = 0;
    if (type == AUDIO_RTP_HANDLE) {
        size = 32768;
        if (::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &size, sizeof(size)) != 0) {
            KEP_LOGLINE_ERROR(0, "Recv data udp assistant fail to set sockopt for audio", "errno[%d] local port[%u]",
                              errno, port_);
        }
    } else if (type == VIDEO_RTP_HANDLE) {
        CGE_Config::instance()->getSocketBuffer(TRANS_PROTOCAL_UDP, 2097152, size);
        if (::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &size, sizeof(size)) != 0) {
            KEP_LOGLINE_ERROR(0, "Recv data udp assistant fail to set sockopt for video", "errno[%d] local port[%u]",
                              errno, port_);
        }
    }
    KEP_LOGLINE_DEBUG("Recv data udp assistant new buffer size: %d", size);
    const int flags = ::fcntl(fd, F_GETFL, 0);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags | O_NONBLOCK) != 0) {
        KEP_LOGLINE_ERROR(0, "Recv data udp assistant failed to set I/O as ACE_NONBLOCK", "errno[%d] local port[%u]",
                          errno, port_);
    }
    if (bMultiBroast) {
        ip_mreq mreq{};
        mreq.imr_multiaddr.s_addr = multi_addr_;
        mreq.imr_interface.s_addr = local_addr_;
        const uint32_t g = ntohl(multi_addr_);
        const uint32_t l = ntohl(local_addr_);
        if (::setsockopt(fd, IPPROTO_IP, IP_ADD_MEMBERSHIP, &mreq, sizeof(mreq)) != 0) {
            KEP_LOGLINE_ERROR(0, "Recv data udp assistant failed to set I/O ",
                              "as add multiship[%u.%u.%u.%u] local[%u.%u.%u.%u] errno[%d] local port[%u]", g >> 24,
                              (g >> 16) & 0xFF, (g >> 8) & 0xFF, g & 0xFF, l >> 24, (l >> 16) & 0xFF, (l >> 8) & 0xFF,
                              l & 0xFF, errno, port_);
            ::close(fd);
            return -1;
        }
        KEP_LOGLINE_INFO("Recv data udp assistant success to set I/O ",
                         "as add multiship[%u.%u.%u.%u] local[%u.%u.%u.%u] errno[%d] local port[%u]", g >> 24,
                         (g >> 16) & 0xFF, (g >> 8) & 0xFF, g & 0xFF, l >> 24, (l >> 16) & 0xFF, (l >> 8) & 0xFF,
                         l & 0xFF, 0, port_);
    }
    handle_ = fd;
    return 0;
}

int CRecv_Udp_Data::begin_recv_data(int /*handle*/, _enRTP_HANDLE_TYPE type, _enSIGNAL_INTERACT_MODE /*mode*/,
                                    bool multicast) {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    if (reactor() == nullptr) {
        KEP_LOGLINE_ERROR(0, "Recv data udp assistant begin recv data", "invalid parameter local port[%u]", port_);
        return -1;
    }
    const bool keepGroup = true;
    const uint32_t group = multi_addr_;
    const uint32_t local = local_addr_;
    reset();
    if (keepGroup) {
        multi_addr_ = group;
        local_addr_ = local;
    }
    if (multicast) bMultiBroast = true;
    m_enRTPHandleType = type;
    m_lockSource = ReadSwitch("LockMediaSource", true);
    if (init_socket(type) != 0) {
        KEP_LOGLINE_ERROR(0, "Recv data udp assistant fail to init socket", "local port[%u]", port_);
        return -1;
    }
    if (reactor()->register_handler(handle_, this, ACE_Event_Handler::READ_MASK) != 0) {
        KEP_LOGLINE_ERROR(0, "Recv data udp assistant fail to register input handler", "local port[%u] errno[%d]",
                          port_, errno);
        ::close(handle_);
        handle_ = -1;
        return -1;
    }
    last_recv_time_ = std::time(nullptr);
    return 0;
}

int CRecv_Udp_Data::end_recv_data() {
    drop_rtcp_cycle(port_);
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    if (handle_ != -1 && reactor() != nullptr) {
        if (reactor()->remove_handler(handle_, ACE_Event_Handler::ALL_EVENTS_MASK | ACE_Event_Handler::DONT_CALL) !=
            0) {
            KEP_LOGLINE_ERROR(0, "Recv data udp assistant fail to unregister input handler", "local port[%u] errno[%d]",
                              port_, errno);
        }
    }
    if (handle_ != -1) {
        ::close(handle_);
        handle_ = -1;
    }
    free_pending();
    return 0;
}

bool CRecv_Udp_Data::IsNotVideoFromPu(const sockaddr_in& source) const {
    return m_enRTPHandleType == VIDEO_RTP_HANDLE && !bMultiBroast &&
           (source.sin_addr.s_addr != pu_addr_.sin_addr.s_addr || source.sin_port != pu_addr_.sin_port);
}

bool CRecv_Udp_Data::IsNotPayloadForHandle(int payloadType) const {
    if (bMultiBroast) return false;
    return (m_enRTPHandleType == AUDIO_RTP_HANDLE && payloadType > 25) ||
           (m_enRTPHandleType == VIDEO_RTP_HANDLE && payloadType <= 25);
}

void CRecv_Udp_Data::LogPkgFromWrongSrc(const sockaddr_in& source) {
    ++m_refused;
    if (m_iAntiInterferenceCount++ % 1000 != 0) return;
    const uint32_t p = ntohl(pu_addr_.sin_addr.s_addr);
    const uint32_t s = ntohl(source.sin_addr.s_addr);
    KEP_LOGLINE_ERROR(0, "Recv data udp assistant start stream anti-interference",
                      "Peer address[%u.%u.%u.%u:%d] Lens actual address[%u.%u.%u.%u:%d] local port[%u]", p >> 24,
                      (p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF, ntohs(pu_addr_.sin_port), s >> 24, (s >> 16) & 0xFF,
                      (s >> 8) & 0xFF, s & 0xFF, ntohs(source.sin_port), port_);
}

// Whether a datagram is refused for its source; reports a conflict and, under
// the older rule, may adopt the first refused source (FirstPackAnalyse 1).
bool CRecv_Udp_Data::source_refused(const sockaddr_in& source) {
    if (bMultiBroast) return false;
    bool refuse;
    if (m_lockSource) {
        refuse =
            m_puKnown && (source.sin_addr.s_addr != pu_addr_.sin_addr.s_addr || source.sin_port != pu_addr_.sin_port);
    } else {
        refuse = g_bAntiInterference && IsNotVideoFromPu(source);
    }
    if (!refuse) return false;
    if (p_stream_transfer_ != nullptr && m_puKnown) {
        char camera[32];
        char other[32];
        const uint32_t p = ntohl(pu_addr_.sin_addr.s_addr);
        const uint32_t s = ntohl(source.sin_addr.s_addr);
        std::snprintf(camera, sizeof(camera), "%u.%u.%u.%u", p >> 24, (p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
        std::snprintf(other, sizeof(other), "%u.%u.%u.%u", s >> 24, (s >> 16) & 0xFF, (s >> 8) & 0xFF, s & 0xFF);
        p_stream_transfer_->SetStreamConflict(camera, other);
    }
    if (!m_lockSource && !bNetPackAnalyse) {
        bNetPackAnalyse = true;
        char text[16] = {0};
        const bool adopt = CGE_Config::instance()->get("MU_MEDIA", "FirstPackAnalyse", text, sizeof(text)) == 0 &&
                           std::atoi(text) == 1;
        KEP_LOGLINE_INFO("success to create mdu recv address", "Recv Meta. m_unFirstPackAnalyse= %d", adopt ? 1 : 0);
        if (adopt) set_pu_address(source);
    }
    LogPkgFromWrongSrc(source);
    return true;
}

int CRecv_Udp_Data::handle_input(ACE_HANDLE /*handle*/) {
    if (m_pmedia_queue_ == nullptr || handle_ == -1) {
        KEP_LOGLINE_ERROR(0, "Recv data udp assistant fail to handle input",
                          "invalid parameter local port[%u] m_pmedia_queue_[%p] handle_[%d]", port_,
                          static_cast<void*>(m_pmedia_queue_), handle_);
        return -1;
    }
    int batch = g_StreamLoopCount >= 1 ? g_StreamLoopCount : 5;
    if (batch > kMaxBatch) batch = kMaxBatch;
    ACE_Message_Block* blocks[kMaxBatch];
    mmsghdr msgs[kMaxBatch];
    iovec iov[kMaxBatch];
    sockaddr_in sources[kMaxBatch];
    int taken = 0;
    for (; taken < batch; ++taken) {
        blocks[taken] = g_RecvMediaBuffer.Alloc(__FILE__, __LINE__);
        if (blocks[taken] == nullptr) break;
        iov[taken].iov_base = blocks[taken]->base() + MEDIA_PACKET_OFFSET;
        iov[taken].iov_len = blocks[taken]->size() - MEDIA_PACKET_OFFSET;
        std::memset(&msgs[taken], 0, sizeof(msgs[taken]));
        msgs[taken].msg_hdr.msg_iov = &iov[taken];
        msgs[taken].msg_hdr.msg_iovlen = 1;
        msgs[taken].msg_hdr.msg_name = &sources[taken];
        msgs[taken].msg_hdr.msg_namelen = sizeof(sources[taken]);
    }
    if (taken == 0) {
        const time_t now = std::time(nullptr);
        ++g_udpAllocFail;
        if (now != g_udpAllocFailSec) {
            g_udpAllocFailSec = now;
            KEP_LOGLINE_ERROR(0, "[CHECK] udp fail to alloc receive buffer", "fail count %zu", g_udpAllocFail);
        }
        ::usleep(1000);
        return 0;
    }
    const int got = ::recvmmsg(handle_, msgs, static_cast<unsigned>(taken), MSG_DONTWAIT, nullptr);
    const int used = got > 0 ? got : 0;
    if (used < taken) check_rtcp_status();  // the socket is drained
    for (int i = used; i < taken; ++i) g_RecvMediaBuffer.Free(blocks[i], __FILE__, __LINE__);
    for (int i = 0; i < used; ++i) {
        if (source_refused(sources[i])) {
            g_RecvMediaBuffer.Free(blocks[i], __FILE__, __LINE__);
            continue;
        }
        if (xpsActive()) {
            // Parameter sets go in front of the first packet of every I-frame.
            char* packet = blocks[i]->base() + MEDIA_PACKET_OFFSET;
            RTP_FIXED_HEADER hdr{};
            if (!checkXpsInfo(packet, msgs[i].msg_len) && IsFirstPacketOfIFrame(packet, msgs[i].msg_len, hdr)) {
                for (const bool sps : {true, false}) {
                    m_pXpsMsgBlock->reset();
                    if (BuildXpsInfo(sps, false, hdr, m_pXpsMsgBlock) == 0) {
                        handleMedia(m_pXpsMsgBlock->rd_ptr(), static_cast<uint32_t>(m_pXpsMsgBlock->length()),
                                    sources[i]);
                    }
                }
            }
        }
        handleMedia(blocks[i], msgs[i].msg_len, sources[i]);
    }
    return 0;
}

int CRecv_Udp_Data::handleMedia(const char* bytes, uint32_t len, const sockaddr_in& source) {
    ACE_Message_Block* mb = g_RecvMediaBuffer.Alloc(__FILE__, __LINE__);
    if (mb == nullptr) return static_cast<int>(KEP_MU_BUFFER_NOT_ENOUGH);
    const uint32_t room = static_cast<uint32_t>(mb->size() - MEDIA_PACKET_OFFSET);
    const uint32_t n = len < room ? len : room;
    std::memcpy(mb->base() + MEDIA_PACKET_OFFSET, bytes, n);
    return handleMedia(mb, n, source);
}

int CRecv_Udp_Data::handleMedia(ACE_Message_Block* mb, uint32_t len, const sockaddr_in& source) {
    char* packet = mb->base() + MEDIA_PACKET_OFFSET;
    mb->rd_ptr(packet);
    mb->wr_ptr(packet + len);
    NRU_MEDIA_RECV_HDR* hdr = RecvHeader(mb);
    if (len > 0 && packet[0] >= 'A' && packet[0] <= 'Z') {
        // RTSP control text from the camera; answering it needs the RTSP codec.
        KEP_LOGLINE_DEBUG("Recv data udp assistant recv rtsp message. local port[%u] len[%lu]", port_,
                          static_cast<unsigned long>(len));
        g_RecvMediaBuffer.Free(mb, __FILE__, __LINE__);
        return 0;
    }
    if (handle_type_ == NET_HANDLE_RTCP || m_enRTPHandleType == AUDIO_RTCP_HANDLE ||
        m_enRTPHandleType == VIDEO_RTCP_HANDLE) {
        if (m_lockSource && !m_puKnown && len >= 8 && (static_cast<uint8_t>(packet[0]) >> 6) == 2) {
            set_pu_address(source);
        }
        handleRTCPData(packet, len);
        g_RecvMediaBuffer.Free(mb, __FILE__, __LINE__);
        return 0;
    }
    hdr->PortPtr = p_stream_transfer_;
    if (ParseRtpPacket(packet, len, m_needPadding, hdr->RtpPack) != 0) {
        KEP_LOGLINE_DEBUG("Recv data udp assistant parse rtp packet fail. local port[%u] len[%lu]", port_,
                          static_cast<unsigned long>(len));
        g_RecvMediaBuffer.Free(mb, __FILE__, __LINE__);
        return 0;
    }
    // The first valid packet fixes the source when none was negotiated.
    if (m_lockSource && !m_puKnown && !bMultiBroast) set_pu_address(source);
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
    hdr->StreamRate = 0;
    const int pt = RtpPayloadType(rtp);
    if (g_bAntiInterference && IsNotPayloadForHandle(pt)) {
        LogPkgFromWrongSrc(source);
        g_RecvMediaBuffer.Free(mb, __FILE__, __LINE__);
        return 0;
    }
    if (pt == 107) {
        const uint8_t first =
            hdr->RtpPack.PacketLen > hdr->RtpPack.HeadLen ? static_cast<uint8_t>(rtp[hdr->RtpPack.HeadLen]) : 0;
        const bool known = first == 0xAA || first == 0xBB || first == 0xCC || first == 0xDD;
        if (!known || (p_stream_transfer_ != nullptr && p_stream_transfer_->getIntelligentFlag() != 0)) {
            g_RecvMediaBuffer.Free(mb, __FILE__, __LINE__);
            return 0;
        }
    }
    if (newFrame && pt > 25) hdr->StreamRate = calculate_traffic(len, last_recv_rtp_tv_);
    CMduRtspService::instance()->AddInputBytes(len);
    // Every video packet is analysed: counting only the first packet of each
    // frame against the sequence span would report the rest of every frame as lost.
    analyzeNetWorkCondition(rtp, port_ + 1);
    if (p_stream_transfer_ != nullptr && m_bAddExtHead &&
        !check_package_len(static_cast<int>(hdr->RtpPack.PacketLen), hdr->RtpPack)) {
        add_rtp_ext_hdr(mb);
    }
    const time_t sec = last_recv_rtp_tv_.sec();
    if (last_recv_time_ != 0 && sec > last_recv_time_ + 1) {
        KEP_LOGLINE_ERROR(0, "receive udp stream, maybe leap second forward",
                          "Lens[%s] local port[%u] last_recv_time_[%ld] CurSec[%ld]", trans_info_.str_lens_id, port_,
                          static_cast<long>(last_recv_time_), static_cast<long>(sec));
    } else if (sec < last_recv_time_) {
        KEP_LOGLINE_ERROR(0, "receive udp stream, maybe leap second backward",
                          "Lens[%s] local port[%u] last_recv_time_[%ld] CurSec[%ld]", trans_info_.str_lens_id, port_,
                          static_cast<long>(last_recv_time_), static_cast<long>(sec));
    }
    last_recv_time_ = sec;
    queue_packet(mb, RtpMarker(hdr->RtpPack.FixedHead), "UDP RECV STREAM");
    return 0;
}

int CRecv_Udp_Data::send_data(const char* buf, int len) {
    if (buf == nullptr || len <= 0) {
        KEP_LOGLINE_ERROR(0, "Recv data udp assistant fail to send data", "invalid parameter local port[%u]", port_);
        return -1;
    }
    if (handle_ == -1) {
        KEP_LOGLINE_ERROR(0, "Recv data udp assistant fail to send data", "invalid socket handler local port[%u]",
                          port_);
        return -1;
    }
    pollfd pfd{handle_, POLLOUT, 0};
    ssize_t sent = -1;
    if (::poll(&pfd, 1, 2000) > 0) {
        sent = ::sendto(handle_, buf, static_cast<size_t>(len), 0, reinterpret_cast<const sockaddr*>(&pu_addr_),
                        sizeof(pu_addr_));
    }
    if (sent != len) {
        const uint32_t p = ntohl(pu_addr_.sin_addr.s_addr);
        KEP_LOGLINE_ERROR(0, "Recv data udp assistant can't send audio",
                          "lens[%u.%u.%u.%u:%d] errno[%d] local port[%u]", p >> 24, (p >> 16) & 0xFF, (p >> 8) & 0xFF,
                          p & 0xFF, ntohs(pu_addr_.sin_port), errno, port_);
        return -1;
    }
    return 0;
}

int CRecv_Udp_Data::sendIPCApp() {
    if (handle_ == -1) {
        KEP_LOGLINE_ERROR(0, "handle is NULL", "local port[%u]", port_);
        return -1;
    }
    char buffer[1024] = {0};
    const int len = getIPCAppResp(buffer);
    pollfd pfd{handle_, POLLOUT, 0};
    ssize_t sent = -1;
    if (::poll(&pfd, 1, 2000) > 0) {
        sent = ::sendto(handle_, buffer, static_cast<size_t>(len), 0, reinterpret_cast<const sockaddr*>(&pu_addr_),
                        sizeof(pu_addr_));
    }
    if (sent != len) {
        const uint32_t p = ntohl(pu_addr_.sin_addr.s_addr);
        KEP_LOGLINE_ERROR(0, "Recv data udp assistant can't send IPC app resp",
                          "lens[%u.%u.%u.%u:%d] errno[%d] local port[%u]", p >> 24, (p >> 16) & 0xFF, (p >> 8) & 0xFF,
                          p & 0xFF, ntohs(pu_addr_.sin_port), errno, port_);
        return -1;
    }
    KEP_LOGLINE_DEBUG("Recv data udp assistant success to send app rtcp local port[%u]", port_);
    return 0;
}
