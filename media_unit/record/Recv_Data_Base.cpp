#include "Recv_Data_Base.h"

#include "KepLogLine.h"
#include "Live_Media_Queue.h"
#include "MediaFraming.h"
#include "SSUtilities.h"
#include "Stream_Transfer.h"

#include <ace/OS_NS_sys_time.h>
#include <ace/OS_NS_unistd.h>
#include <arpa/inet.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

std::map<int, LAST_RTCP_CYCL> CRecv_Data_Base::lastRTCPCyclMap;
std::mutex CRecv_Data_Base::mapMutex_;

bool need_ext_hdr_service_type(uint32_t serviceType) {
    return serviceType == KEP_SERVICE_TYPE_REALVIDEO || serviceType == KEP_SERVICE_TYPE_RECORD ||
           serviceType == KEP_SERVICE_TYPE_PU_UPLOAD || serviceType == KEP_SERVICE_TYPE_PU_PRECORD ||
           serviceType == KEP_SERVICE_TYPE_NEW_PU_PRECORD;
}

bool NotH264(char payloadType) {
    switch (static_cast<unsigned char>(payloadType)) {
        case 0:
        case 4:
        case 8:
        case 9:
        case 26:
        case 104:
        case 108:
            return true;
        default:
            return false;
    }
}

char* FormatHexString(const unsigned char* src, size_t srcLen, char* dst, size_t dstLen) {
    if (dst == nullptr || dstLen == 0) return dst;
    if (src == nullptr || dstLen < 2 * srcLen + 2) {
        dst[0] = '\0';
        return dst;
    }
    for (size_t i = 0; i < srcLen; ++i) std::snprintf(dst + 2 * i, 3, "%02x", src[i]);
    dst[2 * srcLen] = '\0';
    return dst;
}

CRecv_Data_Base::CRecv_Data_Base()
    : beforeTimeStamp(0),
      beforeTime(0),
      circleTimes(0),
      totalReceiveNum(0),
      totalLostNum(0),
      nt_currentSeq(0),
      isFirstFlag(true),
      isLastFlag(true),
      nt_firstNum(0),
      nt_secondNum(0),
      appCount(0),
      senderSSRC(0),
      localSSRC(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(this) >> 16)),
      ulBandWidth(0),
      appDatas{},
      trans_info_{},
      handle_(-1),
      port_(0),
      handle_type_(NET_HANDLE_RTP),
      last_recv_time_(0),
      last_recv_rtp_time_(0),
      last_recv_rtp_tv_(ACE_OS::gettimeofday()),
      last_recv_milestone_time(static_cast<uint64_t>(ACE_OS::gettimeofday().msec())),
      stream_rate_(0),
      mb_list_{nullptr, nullptr, 0},
      m_pmedia_queue_(nullptr),
      speed_count_size_(0),
      p_stream_transfer_(nullptr),
      m_enSignalInteractMode(SIGNAL_OVER_ZORV),
      m_bAddExtHead(true),
      m_needPadding(false),
      pu_addr_{},
      m_iPrintEnqueueFailCnt(0),
      m_stXpsInfo{},
      m_pXpsMsgBlock(nullptr),
      m_usAddRtpNum(0) {}

CRecv_Data_Base::~CRecv_Data_Base() {
    free_pending();
    if (m_pXpsMsgBlock != nullptr) m_pXpsMsgBlock->release();
}

int CRecv_Data_Base::init(ACE_Reactor* reactor, uint16_t port, CLive_Media_Queue* queue, CInput_Port* parent) {
    if (reactor == nullptr || queue == nullptr || parent == nullptr) {
        KEP_LOGLINE_ERROR(0, "Recv data base assistant fail to init",
                          "invalid param of message queue local port[%u], errno: %d.", port, errno);
        return -1;
    }
    if (m_pXpsMsgBlock == nullptr) {
        m_pXpsMsgBlock = new (std::nothrow) ACE_Message_Block(static_cast<size_t>(g_iRtpPacketMaxBytes));
        if (m_pXpsMsgBlock == nullptr || m_pXpsMsgBlock->base() == nullptr) {
            KEP_LOGLINE_ERROR(0, "Recv data base assistant fail to init", "initialize xps msg blocak failed .");
            return -1;
        }
    }
    port_ = port;
    m_pmedia_queue_ = queue;
    this->reactor(reactor);
    return 0;
}

void CRecv_Data_Base::drop_rtcp_cycle(int port) {
    std::lock_guard<std::mutex> lock(mapMutex_);
    lastRTCPCyclMap.erase(port);
}

void CRecv_Data_Base::reset() {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    drop_rtcp_cycle(port_);
    last_recv_time_ = 0;
    last_recv_rtp_time_ = 0;
    stream_rate_ = 0;
    speed_count_size_ = 0;
    speed_count_time_ = ACE_Time_Value::zero;
    nt_firstNum = nt_secondNum = nt_currentSeq = 0;
    circleTimes = 0;
    totalLostNum = totalReceiveNum = 0;
    isFirstFlag = isLastFlag = true;
    std::memset(&trans_info_, 0, sizeof(trans_info_));
    std::memset(&m_stXpsInfo, 0, sizeof(m_stXpsInfo));
    m_usAddRtpNum = 0;
    last_recv_rtp_tv_ = ACE_OS::gettimeofday();
    m_bAddExtHead = true;
    m_needPadding = false;
    handle_type_ = NET_HANDLE_RTP;
    if (handle_ != -1) {
        ::close(handle_);
        handle_ = -1;
    }
    free_pending();
    p_stream_transfer_ = nullptr;
    m_iPrintEnqueueFailCnt = 0;
}

void CRecv_Data_Base::free_pending() {
    if (mb_list_.head != nullptr) {
        ACE_Message_Block* cur = mb_list_.head;
        while (cur != nullptr) {
            ACE_Message_Block* next = cur->next();
            cur->next(nullptr);
            g_RecvMediaBuffer.Free(cur, __FILE__, __LINE__);
            cur = next;
        }
    }
    mb_list_ = Trimem_Mb_List{nullptr, nullptr, 0};
}

void CRecv_Data_Base::set_stream_transfer(CStream_Transfer* transfer, NET_HANDLE_TYPE type) {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    p_stream_transfer_ = transfer;
    if (transfer == nullptr) return;
    m_bAddExtHead = need_ext_hdr_service_type(transfer->get_service_type());
    transfer->CheckNeedRtpExHead(m_bAddExtHead);
    transfer->CheckNeedPadding(m_needPadding);
    trans_info_ = transfer->get_stream_trans_info();
    handle_type_ = type;
}

int CRecv_Data_Base::handle_close(ACE_HANDLE /*handle*/, ACE_Reactor_Mask /*mask*/) {
    if (handle_ != -1) {
        ::close(handle_);
        handle_ = -1;
    }
    KEP_LOGLINE_INFO("Recv data assistant close socket handler", "local port[%u]", port_);
    return 0;
}

bool CRecv_Data_Base::check_package_len(int size, const RTP_PACK_INFO& info) const {
    if (info.MuExtData != nullptr) return false;
    int growth = 24;
    if (info.ExtDataHaveFillIn != nullptr)
        growth = 8;
    else if (info.ExtData != nullptr)
        growth = 12;
    return size + growth > g_iRtpPacketMaxBytes;
}

namespace {
void PutBe16(unsigned char* p, uint16_t v) {
    p[0] = static_cast<unsigned char>(v >> 8);
    p[1] = static_cast<unsigned char>(v);
}
void PutBe32(unsigned char* p, uint32_t v) {
    p[0] = static_cast<unsigned char>(v >> 24);
    p[1] = static_cast<unsigned char>(v >> 16);
    p[2] = static_cast<unsigned char>(v >> 8);
    p[3] = static_cast<unsigned char>(v);
}
}  // namespace

void CRecv_Data_Base::add_rtp_ext_hdr(ACE_Message_Block* mb) {
    NRU_MEDIA_RECV_HDR* hdr = RecvHeader(mb);
    RTP_PACK_INFO& info = hdr->RtpPack;
    const uint32_t oldHead = info.HeadLen;
    // The new header must end where the payload begins and start inside the buffer.
    char* packet = info.FixedHead;
    if (packet == nullptr || packet + oldHead < mb->base() + sizeof(NRU_MEDIA_RECV_HDR) + 36) return;
    unsigned char scratch[36];
    std::memcpy(scratch, packet, 12);
    scratch[0] |= 0x10;
    scratch[0] &= 0xF0;  // the CSRC list is not kept
    unsigned char* ext = scratch + 16;
    uint16_t waterType = 1;
    if (info.ExtDataHaveFillIn != nullptr && info.ExtData != info.ExtDataHaveFillIn) {
        std::memcpy(ext, info.ExtDataHaveFillIn, 12);
        waterType = static_cast<uint16_t>((ext[2] << 8) | ext[3]);
    } else if (info.ExtData != nullptr) {
        std::memcpy(ext, info.ExtData, 8);
        PutBe32(ext + 8, 0);
        waterType = static_cast<uint16_t>((ext[2] << 8) | ext[3]);
    } else {
        ext[0] = 0x03;
        ext[1] = 0x00;
        PutBe16(ext + 2, 1);
        PutBe32(ext + 4, 0);
        PutBe32(ext + 8, 0);
    }
    PutBe16(scratch + 12, waterType == 6 ? 0x484B : 0x5654);
    PutBe16(scratch + 14, 5);
    PutBe16(ext + 12, 0);
    PutBe16(ext + 14, static_cast<uint16_t>(hdr->TimeStamp.uiMSecond));
    PutBe32(ext + 16, hdr->TimeStamp.uiSecond);
    char* newHead = packet + oldHead - 36;
    std::memmove(newHead, scratch, 36);
    info.PacketLen = info.PacketLen - oldHead + 36;
    info.HeadLen = 36;
    info.FixedHeadLen = 12;
    info.FixedHead = newHead;
    info.ExtHead = newHead + 12;
    info.ExtData = info.ExtDataHaveFillIn = info.MuExtData = newHead + 16;
    mb->rd_ptr(newHead);
}

uint32_t CRecv_Data_Base::calculate_traffic(uint32_t bytes, const ACE_Time_Value& now) {
    speed_count_size_ += bytes;
    const ACE_Time_Value elapsed = now - speed_count_time_;
    const long ms = static_cast<long>(elapsed.msec());
    if (ms <= INTEVAL_IN_MS) return 0;
    const long seconds = ms / MS_PER_SEC;
    const uint32_t rate = seconds > 0 ? static_cast<uint32_t>(speed_count_size_ / seconds * 8) : 0;
    const bool first = speed_count_time_ == ACE_Time_Value::zero;
    stream_rate_ = rate;
    speed_count_time_ = now;
    speed_count_size_ = 0;
    return first ? 0 : rate;
}

void CRecv_Data_Base::queue_packet(ACE_Message_Block* mb, bool marker, const char* lensTag) {
    mb->next(nullptr);
    if (mb_list_.tail == nullptr) {
        mb_list_.head = mb_list_.tail = mb;
    } else {
        mb_list_.tail->next(mb);
        mb_list_.tail = mb;
    }
    ++mb_list_.count;
    if (mb_list_.count <= 4 && !marker) return;
    ACE_Message_Block* rest = mb_list_.head;
    mb_list_ = Trimem_Mb_List{nullptr, nullptr, 0};
    if (m_pmedia_queue_ != nullptr && m_pmedia_queue_->enqueue_chain(rest) == 0) return;
    if (m_iPrintEnqueueFailCnt++ % 1000 == 0) {
        KEP_LOGLINE_ERROR(0, lensTag, "lens[%s] errno[%d] msg count[%ld] local port[%u]", trans_info_.str_lens_id,
                          errno, m_pmedia_queue_ != nullptr ? static_cast<long>(m_pmedia_queue_->message_count()) : 0L,
                          port_);
    }
    while (rest != nullptr) {
        ACE_Message_Block* next = rest->next();
        rest->next(nullptr);
        g_RecvMediaBuffer.Free(rest, __FILE__, __LINE__);
        rest = next;
    }
}

void CRecv_Data_Base::SetbeforeTime(time_t now) {
    if (now < beforeTime) beforeTime = now - 5;
}

void CRecv_Data_Base::analyzeNetWorkCondition(const char* rtp, int key) {
    const int pt = RtpPayloadType(rtp);
    if (pt == 0 || pt == 4 || pt == 8 || pt == 9) return;
    ++totalReceiveNum;
    const uint32_t seq = RtpSeq(rtp);
    const uint32_t ts = RtpTimestamp(rtp);
    const time_t now = ZORV_SS_UTILITIES::TimeNowSByFD();
    if (nt_currentSeq == 0) {
        nt_currentSeq = static_cast<int32_t>(seq);
        beforeTimeStamp = ts;
        beforeTime = now;
    } else {
        SetbeforeTime(now);
        if (now - beforeTime >= 5) {
            const long drift = static_cast<long>(now - beforeTime) - static_cast<long>((ts - beforeTimeStamp) / 90000);
            const uint32_t jitter = static_cast<uint32_t>(std::labs(drift) / 16);
            if (seq >= 0x8000) {
                circleTimes = circleTimes == 0 ? 0 : (circleTimes - 1) / 2;
            } else {
                circleTimes = circleTimes / 2;
            }
            long expected = static_cast<long>(circleTimes) * 65536 + static_cast<long>(seq) - nt_currentSeq + 1;
            if (expected < 0) expected = totalReceiveNum;
            const long missing = expected - totalReceiveNum;
            const long percent = totalReceiveNum != 0 ? missing * 100 / totalReceiveNum : 0;
            totalLostNum += static_cast<int32_t>(std::labs(missing));
            RTCP_RR_PACKET rr{};
            rr.unReporterSSRC = localSSRC;
            rr.unReporteeSSRC = senderSSRC;
            rr.unLossPercent = static_cast<uint32_t>(percent) & 0xFF;
            rr.unLostCount = static_cast<uint32_t>(totalLostNum) & 0xFFFFFF;
            rr.unMaxReceivedSeq = circleTimes * 65536 + seq;
            rr.unJitter = jitter;
            {
                std::lock_guard<std::mutex> lock(mapMutex_);
                lastRTCPCyclMap[key] = LAST_RTCP_CYCL{rr.unLossPercent, rr.unLostCount, rr.unMaxReceivedSeq};
            }
            if (p_stream_transfer_ != nullptr) p_stream_transfer_->sendRtcpRR2Pu(rr);
            nt_currentSeq = 0;
            totalReceiveNum = 0;
            circleTimes = 0;
            isFirstFlag = isLastFlag = true;
        }
    }
    if (seq < 0x8000 && isFirstFlag) {
        if (++nt_firstNum > 100) {
            isFirstFlag = false;
            isLastFlag = true;
            nt_secondNum = 0;
            ++circleTimes;
        }
    } else if (seq > 0x8000 && isLastFlag) {
        if (++nt_secondNum > 100) {
            isLastFlag = false;
            isFirstFlag = true;
            nt_firstNum = 0;
            ++circleTimes;
        }
    }
}

bool CRecv_Data_Base::lastRtcpCycle(int port, LAST_RTCP_CYCL& out) {
    std::lock_guard<std::mutex> lock(mapMutex_);
    auto it = lastRTCPCyclMap.find(port);
    if (it == lastRTCPCyclMap.end()) return false;
    out = it->second;
    return true;
}

int CRecv_Data_Base::getIPCAppOffset(const char* data, unsigned len) {
    if (len < 4) return -1;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(data);
    const unsigned first = ((static_cast<unsigned>(p[2]) << 8) | p[3]) * 4u + 4u;
    if (len < first || first < 8) return -1;
    std::memcpy(&senderSSRC, data + 4, 4);
    if (len - first < 4) return -1;
    const unsigned second = ((static_cast<unsigned>(p[first + 2]) << 8) | p[first + 3]) * 4u + 4u;
    if (first + second == len) return -2;
    const unsigned app = first + second;
    if (app > len || len - app < 40) return -1;
    const unsigned appLen = (static_cast<unsigned>(p[app + 2]) << 8) | p[app + 3];
    if (appLen != 9 || p[app + 8] != 'V' || p[app + 9] != 'T' || p[app + 10] != 0 || p[app + 11] != 1) return -1;
    return static_cast<int>(app + 12);
}

int CRecv_Data_Base::parseIPCApp(const char* probe, unsigned len) {
    if (probe == nullptr) {
        KEP_LOGLINE_ERROR(0, "Recv data udp assistant fail to parse ipc app", "invalid app data pointer local port[%u]",
                          port_);
        return 1;
    }
    if (len < 20) {
        KEP_LOGLINE_ERROR(0, "Recv data udp assistant fail to parse ipc app",
                          "the app data length[%u] is too short local port[%u]", len, port_);
        return 1;
    }
    uint32_t number = 0;
    std::memcpy(&number, probe, 4);
    number = ntohl(number);
    if (number > 29 || appDatas[number].nSendTimeSecond != 0) return 1;
    std::memcpy(&ulBandWidth, probe + 8, 4);
    std::memcpy(&appDatas[number].nSendTimeSecond, probe + 12, 4);
    std::memcpy(&appDatas[number].nSendTimeMicroSecond, probe + 16, 4);
    const ACE_Time_Value now = ACE_OS::gettimeofday();
    appDatas[number].nRecvTimeSecond = htonl(static_cast<uint32_t>(now.sec()));
    appDatas[number].nRecvTimeMicroSecond = htonl(static_cast<uint32_t>(now.usec()));
    if (appCount == 0) firstArrivedTime = now;
    KEP_LOGLINE_DEBUG("Recv data udp assistant received a rtcp packet of ipc app count is [%u], local port[%u]",
                      static_cast<unsigned>(appCount), port_);
    ++appCount;
    return 0;
}

int CRecv_Data_Base::parseRTCP(const char* data, unsigned len) {
    if (data == nullptr) {
        KEP_LOGLINE_ERROR(0, "Recv data base assistant fail to parse rtcp", "invalid pdata pointer local port[%u]",
                          port_);
        return -1;
    }
    const int offset = getIPCAppOffset(data, len);
    if (offset == -1) {
        KEP_LOGLINE_DEBUG(
            "Recv data base assistant received a rtcp packet but unrecognized local port[%u] "
            "unDataSize[%u]",
            port_, len);
        return -1;
    }
    if (offset == -2) {
        KEP_LOGLINE_DEBUG("Recv data base assistant received a rtcp sr+sdes package local port[%u] unDataSize[%u]",
                          port_, len);
        return 0;
    }
    if (parseIPCApp(data + offset, len - static_cast<unsigned>(offset)) != 0) {
        KEP_LOGLINE_DEBUG("Recv data base assistant fail to parse rtcp packet local port[%u]", port_);
        return -1;
    }
    KEP_LOGLINE_DEBUG("Recv data base assistant success to parse app rtcp packet local port[%u]", port_);
    return 0;
}

int CRecv_Data_Base::handleRTCPData(const char* data, unsigned len) {
    if (parseRTCP(data, len) == 0 && appCount > 29) {
        KEP_LOGLINE_INFO("Recv data udp assistant collect all udp rtcp app and response to ipc",
                         "sum of app is %d, local port[%u]", appCount, port_);
        sendIPCApp();
    }
    return 0;
}

void CRecv_Data_Base::check_rtcp_status() {
    if (appCount == 0) return;
    const ACE_Time_Value now = ACE_OS::gettimeofday();
    if ((now - firstArrivedTime).msec() <= 1000) return;
    KEP_LOGLINE_INFO(" rtcp app timeout for ", "first reveive in %ld.%06ld and now is %ld.%06ld",
                     static_cast<long>(firstArrivedTime.sec()), static_cast<long>(firstArrivedTime.usec()),
                     static_cast<long>(now.sec()), static_cast<long>(now.usec()));
    sendIPCApp();
}

int CRecv_Data_Base::getIPCAppResp(char* buffer) {
    if (buffer == nullptr) return -1;
    unsigned char* b = reinterpret_cast<unsigned char*>(buffer);
    std::memset(b, 0, IPC_APP_RESP_LEN);
    LAST_RTCP_CYCL cycle{};
    lastRtcpCycle(port_, cycle);
    b[0] = 0x81;
    b[1] = 201;
    PutBe16(b + 2, 7);
    std::memcpy(b + 4, &localSSRC, 4);  // little-endian on this platform, as peers expect
    std::memcpy(b + 8, &senderSSRC, 4);
    b[12] = static_cast<unsigned char>(cycle.lastUnLossPercent & 0xFF);
    b[13] = static_cast<unsigned char>(cycle.lastUnLostCount >> 16);
    b[14] = static_cast<unsigned char>(cycle.lastUnLostCount >> 8);
    b[15] = static_cast<unsigned char>(cycle.lastUnLostCount);
    PutBe32(b + 16, cycle.lastUnMaxReceivedSeq);
    b[32] = 0x81;
    b[33] = 202;
    PutBe16(b + 34, 2);
    std::memcpy(b + 36, &localSSRC, 4);
    b[40] = 1;
    b[41] = 1;
    b[44] = 0x81;
    b[45] = 204;
    PutBe16(b + 46, 124);
    std::memcpy(b + 48, &localSSRC, 4);
    b[52] = 'V';
    b[53] = 'T';
    b[54] = 0;
    b[55] = 2;
    PutBe32(b + 56, static_cast<uint32_t>(appCount));
    std::memcpy(b + 60, &ulBandWidth, 4);
    std::memcpy(b + 64, appDatas, sizeof(appDatas));
    appCount = 0;
    firstArrivedTime = ACE_Time_Value::zero;
    ulBandWidth = 0;
    std::memset(appDatas, 0, sizeof(appDatas));
    return IPC_APP_RESP_LEN;
}

void CRecv_Data_Base::set_xps_info(const XPS_INFO& info) {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    m_stXpsInfo = info;
    if (m_stXpsInfo.nSPSLength > sizeof(m_stXpsInfo.szSPS)) m_stXpsInfo.nSPSLength = sizeof(m_stXpsInfo.szSPS);
    if (m_stXpsInfo.nPPSLength > sizeof(m_stXpsInfo.szPPS)) m_stXpsInfo.nPPSLength = sizeof(m_stXpsInfo.szPPS);
    m_stXpsInfo.bAddSPSAndPPS = true;
}

namespace {
// The first payload byte and the one after it; false when the packet does not parse.
bool PayloadStart(const char* packet, unsigned len, RTP_PACK_INFO& info) {
    return ParseRtpPacket(const_cast<char*>(packet), len, false, info) == 0;
}
}  // namespace

bool CRecv_Data_Base::checkXpsInfo(const char* packet, unsigned len) {
    if (packet == nullptr) {
        KEP_LOGLINE_ERROR(0, "Recv data base check sps and pps info", "invalid input param local port[%u]", port_);
        return true;
    }
    RTP_PACK_INFO info;
    if (!PayloadStart(packet, len, info)) {
        KEP_LOGLINE_ERROR(0, "Recv data base check sps and pps info", "parse packet failed local port[%u]", port_);
        return true;
    }
    if (NotH264(static_cast<char>(RtpPayloadType(packet))) || info.PacketLen <= info.HeadLen) return true;
    const unsigned nal = static_cast<uint8_t>(packet[info.HeadLen]) & 0x1F;
    if (nal == 7 || nal == 8) {
        KEP_LOGLINE_INFO("Recv data base check sps and pps info", "exist sps and pps info local port[%u]", port_);
        std::lock_guard<std::recursive_mutex> lock(mutex_);
        m_stXpsInfo.bAddSPSAndPPS = false;
        return true;
    }
    return !(nal >= 1 && nal <= 29);
}

bool CRecv_Data_Base::IsFirstPacketOfIFrame(char* packet, unsigned len, RTP_FIXED_HEADER& hdr) {
    if (packet == nullptr) {
        KEP_LOGLINE_ERROR(0, "is first packet of tcp iFrame.", "invalid input param local port[%u]", port_);
        return false;
    }
    RTP_PACK_INFO info;
    if (!PayloadStart(packet, len, info)) {
        KEP_LOGLINE_ERROR(0, "is first packet of tcp iFrame.", "parse packet failed local port[%u]", port_);
        return false;
    }
    bool first = false;
    if (info.PacketLen >= info.HeadLen + 2) {
        const uint8_t indicator = static_cast<uint8_t>(packet[info.HeadLen]);
        const uint8_t fu = static_cast<uint8_t>(packet[info.HeadLen + 1]);
        first = (indicator & 0x1F) == 28 && (fu & 0x80) != 0 && (fu & 0x1F) == 5;
    }
    const uint16_t seq = RtpSeq(packet);
    hdr.timestamp = RtpTimestamp(packet);
    hdr.payload = static_cast<uint8_t>(packet[1]) & 0x7F;
    hdr.ssrc = RtpSsrc(packet);
    hdr.seq_no = static_cast<uint16_t>(seq + m_usAddRtpNum);
    if (first) m_usAddRtpNum = static_cast<uint16_t>(m_usAddRtpNum + 2);
    const uint16_t renumbered = static_cast<uint16_t>(seq + m_usAddRtpNum);
    packet[2] = static_cast<char>(renumbered >> 8);
    packet[3] = static_cast<char>(renumbered & 0xFF);
    return first;
}

int CRecv_Data_Base::BuildXpsInfo(bool sps, bool tcp, const RTP_FIXED_HEADER& hdr, ACE_Message_Block* mb) {
    if (mb == nullptr) {
        KEP_LOGLINE_ERROR(0, "Rtsp client build onvif xps info", "alloc mb failed local port[%u]", port_);
        return 1;
    }
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    const char* set = sps ? m_stXpsInfo.szSPS : m_stXpsInfo.szPPS;
    const size_t length = sps ? m_stXpsInfo.nSPSLength : m_stXpsInfo.nPPSLength;
    if (mb->space() < length + 16) return 1;
    unsigned char head[16];
    size_t at = 0;
    if (tcp) {
        head[0] = '$';
        head[1] = 0;
        PutBe16(head + 2, static_cast<uint16_t>(length + 12));
        at = 4;
    }
    head[at] = 0x80;
    head[at + 1] = hdr.payload & 0x7F;
    PutBe16(head + at + 2, static_cast<uint16_t>(sps ? hdr.seq_no : hdr.seq_no + 1));
    PutBe32(head + at + 4, hdr.timestamp);
    PutBe32(head + at + 8, hdr.ssrc);
    mb->copy(reinterpret_cast<const char*>(head), at + 12);
    mb->copy(set, length);
    return 0;
}
