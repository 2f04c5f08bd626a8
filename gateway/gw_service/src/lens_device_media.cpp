// The channel's media path: sockets toward the receivers, start and stop of
// streams through the adapter channel, forwarding of the adapter's packets,
// talk and broadcast audio.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <new>
#include <vector>

#include <ace/Message_Block.h>

#include "AdapterLensBase.h"
#include "KepErrorCode.h"
#include "KepLogLine.h"
#include "SocketInfo.h"
#include "SocketInfoMgr.h"
#include "StreamParam.h"
#include "VuzConnectionMgr.h"
#include "VuzDeviceMgr.h"
#include "VuzLensDevice.h"
#include "VuzListenHandle.h"
#include "VuzMainDevice.h"
#include "VuzNvrReactor.h"
#include "VuzReactor.h"
#include "VuzRecvRtcpHandle.h"
#include "VuzRtpPacket.h"
#include "VuzStreamTask.h"
#include "ZorvMsgType.h"

namespace BP {

namespace {
typedef ACE_Guard<ACE_Recursive_Thread_Mutex> LensGuard;

const uint32_t kMaxFrameBytes = 6142466;
const int kInnerStopElemType = 40105;
const int kListenBacklog = 256;
const size_t kServiceIdMax = 32;
std::atomic<int> g_tcpStallLimitMs(10000);

int64_t NowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

bool SetNonBlocking(int handle) {
    const int flags = fcntl(handle, F_GETFL, 0);
    return flags >= 0 && fcntl(handle, F_SETFL, flags | O_NONBLOCK) == 0;
}

bool IsAudioBusiness(uint32_t type) { return type == 5 || type == 6; }

void CloseAll(SOCKET_INFO* info) {
    info->audioSockDgram.close();
    info->audioSockStream.close();
    info->videoSockDgram.close();
    info->videoSockStream.close();
    info->acceptor.close();
}
}  // namespace

void CLensDevice::SetTcpStallLimitMs(int ms) { g_tcpStallLimitMs.store(ms); }

// --- Sockets ---

int CLensDevice::SetSocketOpt(int& handle) {
    const int flags = fcntl(handle, F_GETFL, 0);
    if (flags < 0) {
        KEP_LOGLINE_ERROR(1, "Set socket option.", "%s", "Failure to call fcntl F_GETFL");
        return 1;
    }
    if (fcntl(handle, F_SETFL, flags | O_NONBLOCK) != 0) {
        KEP_LOGLINE_ERROR(1, "Set socket option.", "%s", "Failure to call fcntl F_GETFL");
        return 1;
    }
    int ttl = 128;
    if (setsockopt(handle, IPPROTO_IP, IP_MULTICAST_TTL, &ttl, sizeof(ttl)) != 0) {
        return -1;
    }
    int size = 0x60000;
    if (setsockopt(handle, SOL_SOCKET, SO_SNDBUF, &size, sizeof(size)) != 0) {
        return -1;
    }
    if (setsockopt(handle, SOL_SOCKET, SO_RCVBUF, &size, sizeof(size)) != 0) {
        return -1;
    }
    return 0;
}

void CLensDevice::ClearSocketInfo(SOCKET_INFO* info) {
    if (info == nullptr) {
        KEP_LOGLINE_ERROR(1, "Clear socket info.", "Socket info is NULL lens [%s]", m_strLensID.c_str());
        return;
    }
    CloseAll(info);
    CSocketInfoMgr::Instance().PushSocketQueue(info);
}

size_t CLensDevice::SocketCount() {
    LensGuard guard(m_socketMapMutex);
    return m_RealPlaySocketMap.size();
}

int CLensDevice::OpenSocket(CStreamParam* param) {
    if (param == nullptr) {
        KEP_LOGLINE_ERROR(KEP_PARA_INVALID, "Open socket.", "Lens[%s] input param invalid", m_strLensID.c_str());
        return KEP_PARA_INVALID;
    }
    const std::string serviceId = param->m_strServiceID.substr(0, kServiceIdMax);
    {
        // The id is reserved under the lock; the sockets are opened (a TCP
        // connect may block) without it and filed under it again.
        LensGuard guard(m_socketMapMutex);
        if (!guard.locked()) {
            return KEP_FAIL;
        }
        if (m_RealPlaySocketMap.count(serviceId) != 0 || m_openingSockets.count(serviceId) != 0) {
            KEP_LOGLINE_WARN("Open socket.", "Bind socket info error video src port[%u].", param->m_nSrcRtpVideoPort);
            return KEP_FAIL;
        }
        m_openingSockets.insert(serviceId);
    }
    auto unreserve = [this, &serviceId]() {
        LensGuard guard(m_socketMapMutex);
        m_openingSockets.erase(serviceId);
    };
    SOCKET_INFO* info = nullptr;
    if (CSocketInfoMgr::Instance().PopSocketQueue(info) != 0 || info == nullptr) {
        KEP_LOGLINE_ERROR(1, "Open socket.", "Lens[%s] get socket info fail.", m_strLensID.c_str());
        unreserve();
        return KEP_FAIL;
    }
    info->ResetSocketInfo();
    info->enStreamType = static_cast<STREAM_TYPE_EX>(param->m_nStreamID);
    std::memcpy(info->chServiceID, serviceId.data(), serviceId.size());
    info->videoDstAddr.set(static_cast<u_short>(param->m_nDstVideoPort), static_cast<ACE_UINT32>(param->m_nDstVideoIP));
    info->audioDstAddr.set(static_cast<u_short>(param->m_nDstAudioPort), static_cast<ACE_UINT32>(param->m_nDstAudioIP));
    info->videoSrcAddr.set(static_cast<u_short>(param->m_nSrcRtpVideoPort), ntohl(param->m_nSrcRtpVideoIp));
    info->audioSrcAddr.set(static_cast<u_short>(param->m_nSrcRtpAudioPort), ntohl(param->m_nSrcRtpAudioIp));
    info->protocol = static_cast<TRANS_PROTOCOL>(param->m_nDstTransProtocol);
    auto fail = [this, info, &unreserve](int code) {
        CloseAll(info);
        CSocketInfoMgr::Instance().PushSocketQueue(info);
        unreserve();
        return code;
    };
    if (info->protocol == RTP_OVER_UDP) {
        if (info->videoSockDgram.open(info->videoSrcAddr, AF_INET, 0, 0) != 0) {
            KEP_LOGLINE_ERROR(KEP_VUZ_UDP_OPEN_SOCKET_ERROR, "Open socket.", "Error code: %d. videoSrcAddr[%s:%d][%s].",
                              errno, info->videoSrcAddr.get_host_addr(), info->videoSrcAddr.get_port_number(),
                              m_strLensID.c_str());
            return fail(KEP_VUZ_UDP_OPEN_SOCKET_ERROR);
        }
        if (info->audioSockDgram.open(info->audioSrcAddr, AF_INET, 0, 0) != 0) {
            KEP_LOGLINE_ERROR(KEP_VUZ_UDP_OPEN_SOCKET_ERROR, "Open socket.", "Lens[%s], ErrorNo: %d. audioSrcPort[%d].",
                              m_strLensID.c_str(), errno, info->audioSrcAddr.get_port_number());
            return fail(KEP_VUZ_UDP_OPEN_SOCKET_ERROR);
        }
        int handle = info->videoSockDgram.get_handle();
        if (SetSocketOpt(handle) != 0) {
            return fail(KEP_VUZ_UDP_OPEN_SOCKET_ERROR);
        }
    } else if (info->protocol == RTP_OVER_TCP && param->m_nRecvStreamMode == 1) {
        if (info->acceptor.open(info->videoSrcAddr, 0, PF_INET, kListenBacklog) != 0) {
            KEP_LOGLINE_CRIT(KEP_VUZ_TCP_OPEN_SOCKET_ERROR, "Open socket.", "%s",
                             "Open socket acceptor open failed. [MEDIA_DIRECT_TRANS]");
            return fail(KEP_VUZ_TCP_OPEN_SOCKET_ERROR);
        }
    } else if (info->protocol == RTP_OVER_TCP) {
        if (info->connector.connect(info->videoSockStream, info->videoDstAddr, nullptr, info->videoSrcAddr, 0) != 0) {
            KEP_LOGLINE_ERROR(KEP_VUZ_TCP_SOCKET_CONNECT_ERROR, "Open socket.",
                              "Error code: %d, videoDstPort[%d], videoSrcPort[%d][%s].", errno,
                              info->videoDstAddr.get_port_number(), info->videoSrcAddr.get_port_number(),
                              m_strLensID.c_str());
            return fail(KEP_VUZ_TCP_SOCKET_CONNECT_ERROR);
        }
        SetNonBlocking(info->videoSockStream.get_handle());
    } else {
        return fail(KEP_FAIL);
    }
    CVuzReactor* reactor = m_pMainDev != nullptr ? m_pMainDev->GetDevReactor() : nullptr;
    CRecvRtcpHandle* rtcp = nullptr;
    CListenHandle* listen = nullptr;
    if (info->protocol == RTP_OVER_TCP && param->m_nRecvStreamMode == 2) {
        rtcp = new (std::nothrow) CRecvRtcpHandle();
        if (rtcp == nullptr) {
            KEP_LOGLINE_ERROR(KEP_ALLOC_MEMORY_ERROR, "Open socket.", "New malloc failed, LensID[%s]",
                              m_strLensID.c_str());
            return fail(KEP_ALLOC_MEMORY_ERROR);
        }
        rtcp->SetSocketHandle(info->videoSockStream.get_handle());
    } else if (info->protocol == RTP_OVER_TCP && param->m_nRecvStreamMode == 1) {
        LISTEN_INFO* listenInfo = new (std::nothrow) LISTEN_INFO();
        listen = listenInfo != nullptr ? new (std::nothrow) CListenHandle() : nullptr;
        if (listen == nullptr) {
            delete listenInfo;
            KEP_LOGLINE_ERROR(KEP_ALLOC_MEMORY_ERROR, "Open socket.", "%s", "new CListenHandle failed.");
            return fail(KEP_ALLOC_MEMORY_ERROR);
        }
        std::memset(listenInfo, 0, sizeof(*listenInfo));
        std::memcpy(listenInfo->chServiceID, serviceId.data(), serviceId.size());
        listenInfo->pSocketInfo = info;
        listenInfo->pObj = this;
        listen->SetListenInfo(listenInfo);
        listen->SetSocketHandle(info->acceptor.get_handle());
    }
    {
        LensGuard guard(m_socketMapMutex);
        m_openingSockets.erase(serviceId);
        Receiver receiver;
        receiver.info = info;
        m_RealPlaySocketMap.emplace(serviceId, receiver);
        if (rtcp != nullptr) {
            m_mapRecvRtcpHandle[serviceId] = rtcp;
        }
        if (listen != nullptr) {
            m_mapListenHandle[serviceId] = listen;
        }
    }
    // Reactor registration outside the socket lock: the reactor's own
    // handlers take that lock on the loop thread.
    if (rtcp != nullptr && (reactor == nullptr || reactor->RegistHandle(rtcp, ACE_Event_Handler::READ_MASK) != 0)) {
        KEP_LOGLINE_ERROR(1, "Open socket.", "RegistHandle(recvRtcp) failed, LensID[%s]", m_strLensID.c_str());
    }
    if (listen != nullptr &&
        (reactor == nullptr || reactor->RegistHandle(listen, ACE_Event_Handler::ACCEPT_MASK) != 0)) {
        KEP_LOGLINE_ERROR(1, "Open socket.", "RegistHandle(ListenSocket) failed, LensID[%s]", m_strLensID.c_str());
        LensGuard guard(m_socketMapMutex);
        m_mapListenHandle.erase(serviceId);
        m_RealPlaySocketMap.erase(serviceId);
        delete listen;
        CloseAll(info);
        CSocketInfoMgr::Instance().PushSocketQueue(info);
        return KEP_FAIL;
    }
    param->m_pSocketInfo = info;
    return 0;
}

int CLensDevice::AttachAcceptedStream(const std::string& serviceId, int handle) {
    LensGuard guard(m_socketMapMutex);
    auto it = m_RealPlaySocketMap.find(serviceId);
    if (it == m_RealPlaySocketMap.end() || it->second.info == nullptr) {
        return KEP_FAIL;
    }
    SetNonBlocking(handle);
    it->second.info->videoSockStream.set_handle(handle);
    return 0;
}

int CLensDevice::bindHandleMap(const std::string& serviceId, CRecvRtcpHandle* handler) {
    LensGuard guard(m_socketMapMutex);
    return m_mapRecvRtcpHandle.emplace(serviceId, handler).second ? 0 : KEP_FAIL;
}

int CLensDevice::unbindHandleMap(const std::string& serviceId) {
    LensGuard guard(m_socketMapMutex);
    return m_mapRecvRtcpHandle.erase(serviceId) != 0 ? 0 : KEP_FAIL;
}

void CLensDevice::CloseStreamHandleAndSocketInfo(const char* serviceId) {
    std::vector<CRecvRtcpHandle*> rtcps;
    std::vector<CListenHandle*> listens;
    std::vector<SOCKET_INFO*> infos;
    {
        LensGuard guard(m_socketMapMutex);
        auto take = [&](const std::string& id) {
            auto r = m_mapRecvRtcpHandle.find(id);
            if (r != m_mapRecvRtcpHandle.end()) {
                rtcps.push_back(r->second);
                m_mapRecvRtcpHandle.erase(r);
            }
            auto l = m_mapListenHandle.find(id);
            if (l != m_mapListenHandle.end()) {
                listens.push_back(l->second);
                m_mapListenHandle.erase(l);
            }
            auto s = m_RealPlaySocketMap.find(id);
            if (s != m_RealPlaySocketMap.end()) {
                infos.push_back(s->second.info);
                m_RealPlaySocketMap.erase(s);
            }
        };
        if (serviceId != nullptr) {
            take(serviceId);
        } else {
            std::vector<std::string> ids;
            for (const auto& e : m_RealPlaySocketMap) ids.push_back(e.first);
            for (const auto& e : m_mapRecvRtcpHandle) ids.push_back(e.first);
            for (const auto& e : m_mapListenHandle) ids.push_back(e.first);
            for (const std::string& id : ids) take(id);
        }
    }
    // Off the map no media thread reaches the sockets any more; the handlers
    // leave the reactor before their sockets close.
    CVuzReactor* reactor = m_pMainDev != nullptr ? m_pMainDev->GetDevReactor() : nullptr;
    for (CRecvRtcpHandle* h : rtcps) {
        if (h == nullptr) continue;
        if (reactor != nullptr) reactor->UnRegistHandle(h, ACE_Event_Handler::READ_MASK);
        delete h;
    }
    for (CListenHandle* h : listens) {
        if (h == nullptr) continue;
        if (reactor != nullptr) reactor->UnRegistHandle(h, ACE_Event_Handler::ACCEPT_MASK);
        delete h;
    }
    for (SOCKET_INFO* info : infos) {
        ClearSocketInfo(info);
    }
}

int CLensDevice::ClearRecvRtcpMap() {
    std::vector<CRecvRtcpHandle*> handlers;
    {
        LensGuard guard(m_socketMapMutex);
        for (auto& e : m_mapRecvRtcpHandle) handlers.push_back(e.second);
        m_mapRecvRtcpHandle.clear();
    }
    CVuzReactor* reactor = m_pMainDev != nullptr ? m_pMainDev->GetDevReactor() : nullptr;
    for (CRecvRtcpHandle* h : handlers) {
        if (h == nullptr) continue;
        if (reactor != nullptr) reactor->UnRegistHandle(h, ACE_Event_Handler::READ_MASK);
        delete h;
    }
    return 0;
}

int CLensDevice::ClearListenHandleMap() {
    std::vector<CListenHandle*> handlers;
    {
        LensGuard guard(m_socketMapMutex);
        for (auto& e : m_mapListenHandle) handlers.push_back(e.second);
        m_mapListenHandle.clear();
    }
    CVuzReactor* reactor = m_pMainDev != nullptr ? m_pMainDev->GetDevReactor() : nullptr;
    for (CListenHandle* h : handlers) {
        if (h == nullptr) continue;
        if (reactor != nullptr) reactor->UnRegistHandle(h, ACE_Event_Handler::ACCEPT_MASK);
        delete h;
    }
    return 0;
}

// --- Start and stop ---

bool CLensDevice::VerfiyStreamTransType(const CStreamParam* param) {
    return param != nullptr && param->m_nMediaTransMode == STREAM_FORWARDING &&
           (param->m_nBusinessType == 1 || param->m_nBusinessType == 2);
}

bool CLensDevice::IsStreamStarted(int key) {
    LensGuard guard(m_streamStartFlagMutex);
    auto it = m_mapStreamStartFlag.find(key);
    return it != m_mapStreamStartFlag.end() && it->second;
}

int CLensDevice::StartStream(CStreamParam* param) {
    if (param == nullptr || m_pAdapterLens == nullptr || !IsOnline()) {
        KEP_LOGLINE_ERROR(KEP_PARA_INVALID, "Start stream.",
                          "Fail to start stream.LensID[%s], pStreamParam[%p], m_pAdapterLens[%p].", m_strLensID.c_str(),
                          static_cast<void*>(param), static_cast<void*>(m_pAdapterLens));
        return KEP_PARA_INVALID;
    }
    if (param->m_nMediaTransMode == STREAM_FORWARDING &&
        ((param->m_nRecvStreamMode == 1 && param->m_nDstTransProtocol == RTP_OVER_UDP) ||
         param->m_nRecvStreamMode == 2)) {
        const int result = OpenSocket(param);
        if (result != 0) {
            KEP_LOGLINE_ERROR(KEP_VUZ_OPEN_SOCKET_ERROR, "Start stream.",
                              "Lens[%s] open socket failed with service id[%s], error number[%d].", m_strLensID.c_str(),
                              param->m_strServiceID.c_str(), result);
            return KEP_VUZ_OPEN_SOCKET_ERROR;
        }
    }
    if (IsAudioBusiness(param->m_nBusinessType)) {
        return StartAudioStream(param);
    }
    return StartVideoStream(param);
}

int CLensDevice::StartVideoStream(CStreamParam* param) {
    LensGuard guard(m_oTaskMapMutex);
    if (!guard.locked()) {
        return KEP_FAIL;
    }
    const bool sharing = VerfiyStreamTransType(param);
    const int key = StreamTypeAndProtocolKey(param->m_nStreamID, param->m_nDstTransProtocol);
    if (sharing && IsStreamStarted(key)) {
        return m_pAdapterLens->StartStream(this, &CLensDevice::SendMediaStream, param, true);
    }
    const int result = m_pAdapterLens->StartStream(this, &CLensDevice::SendMediaStream, param, false);
    if (result != 0) {
        KEP_LOGLINE_ERROR(result, "Start video stream.", "ServiceID[%s] failed to start main stream., LensID[%s]",
                          param->m_strServiceID.c_str(), m_strLensID.c_str());
        return result;
    }
    if (sharing) {
        LensGuard flags(m_streamStartFlagMutex);
        m_mapStreamStartFlag[key] = true;
    }
    return 0;
}

void CLensDevice::StopStream(const std::string& serviceId) {
    if (serviceId.empty()) {
        return;
    }
    CVuzStreamTask* task = nullptr;
    if (!FindStreamTaskAndIncRef(serviceId, task)) {
        KEP_LOGLINE_ERROR(KEP_VUZ_FIND_STREAM_PARAM_ERROR, "Stop stream.", "Can not find stream task, serviceID[%s]",
                          serviceId.c_str());
        return;
    }
    const int result = StopAdapterStream(task);
    if (result == 0 || result == KEP_VUZ_WRONG_STOPPING_STREAM_WITH_DEV) {
        CDeviceMgr::Instance().DelServiceIdAndMuId(serviceId);
        // The table still holds its reference, so this one is never the last.
        if (task->DecreaseRef()) {
            delete task;
            return;
        }
        DelStreamTask(task);
        return;
    }
    if (task->DecreaseRef()) {
        delete task;
    }
    KEP_LOGLINE_WARN("Stop stream.", "Vendor lens stop stream error, serviceID=%s", serviceId.c_str());
}

int CLensDevice::StopAdapterStream(CVuzStreamTask* task) {
    if (task == nullptr || m_pAdapterLens == nullptr) {
        KEP_LOGLINE_ERROR(KEP_PARA_INVALID, "Stop adapter stream.", "input param is invalid, LensID[%s]",
                          m_strLensID.c_str());
        return KEP_PARA_INVALID;
    }
    const std::string serviceId = task->GetServiceID();
    if (task->GetCurrentState() == STREAM_TASK_DEAL_BYE) {
        KEP_LOGLINE_ERROR(KEP_VUZ_STREAM_HAS_STOPED, "Stop adapter stream.", "repeat to stop stream, serviceID=%s",
                          serviceId.c_str());
        return KEP_VUZ_STREAM_HAS_STOPED;
    }
    if (TrySwitchTaskState(task, STREAM_TASK_DEAL_BYE) != 0) {
        KEP_LOGLINE_ERROR(KEP_VUZ_STOP_REAL_STREAM_ERROR, "Stop adapter stream.",
                          "switch task state to deal bye failed, serviceID=%s", serviceId.c_str());
        return KEP_VUZ_STREAM_HAS_STOPED;
    }
    CStreamParam* param = task->GetStreamParam();
    if (param == nullptr) {
        KEP_LOGLINE_ERROR(KEP_VUZ_FIND_STREAM_PARAM_ERROR, "Stop adapter stream.",
                          "Can not find stream param by ServiceID[%s].", serviceId.c_str());
        return KEP_VUZ_FIND_STREAM_PARAM_ERROR;
    }
    const bool audio = IsAudioBusiness(param->m_nBusinessType);
    if (audio) {
        // The receive thread ends before its socket is closed, so it never
        // reads a handle that was reused meanwhile.
        StopAudioThread();
    }
    if (param->m_nMediaTransMode == STREAM_FORWARDING) {
        CloseStreamHandleAndSocketInfo(serviceId.c_str());
    }
    const int result = audio ? StopAudioStream(param) : StopVideoStream(param);
    if (result != 0) {
        KEP_LOGLINE_ERROR(result, "Stop adapter stream.",
                          "There is someting wrong with device stopping stream, ServerID[%s].", serviceId.c_str());
        return KEP_VUZ_WRONG_STOPPING_STREAM_WITH_DEV;
    }
    return 0;
}

int CLensDevice::StopVideoStream(CStreamParam* param) {
    LensGuard guard(m_oTaskMapMutex);
    if (!guard.locked()) {
        return KEP_FAIL;
    }
    const unsigned sharers = GetStreamParamCount(param);
    if (param->m_nMediaTransMode == STREAM_REDIRECT || sharers == 1) {
        const int key = StreamTypeAndProtocolKey(param->m_nStreamID, param->m_nDstTransProtocol);
        if (VerfiyStreamTransType(param)) {
            LensGuard flags(m_streamStartFlagMutex);
            auto it = m_mapStreamStartFlag.find(key);
            if (it != m_mapStreamStartFlag.end()) {
                it->second = false;
            }
        }
        if (m_pAdapterLens->StopStream(param, false) != 0) {
            return KEP_VUZ_STOP_REAL_STREAM_ERROR;
        }
    }
    // The task stays filed: the stop path removes it from the table, the
    // registry and the reactor together (DelStreamTask).
    return 0;
}

int CLensDevice::RequestKeyFrame(CStreamParam* param) {
    if (param == nullptr || m_pAdapterLens == nullptr || !IsOnline()) {
        KEP_LOGLINE_ERROR(KEP_PARA_INVALID, "Request key frame.", "%s",
                          "Can not find stream param when request iframe.");
        return KEP_PARA_INVALID;
    }
    return m_pAdapterLens->RequestKeyframe(param);
}

int CLensDevice::EncodeRspSDP(const CStreamParam* param, std::string& sdp) {
    if (param == nullptr || m_pAdapterLens == nullptr) {
        return KEP_NULL_POINTER;
    }
    return param->m_bRTSP ? m_pAdapterLens->EncodeRTSPUrl(param, sdp) : m_pAdapterLens->EncodeRspSDP(param, sdp);
}

// --- Forwarding ---

int CLensDevice::SendMediaStream(const MEDIA_DATA& frame, const STREAM_TYPE_EX& streamType) {
    CLensDevice* lens = static_cast<CLensDevice*>(frame.pUserInfo);
    const uint64_t total = static_cast<uint64_t>(frame.nVideoSize) + frame.nAudioSize + frame.nMetaDataSize;
    if (lens == nullptr || frame.pDataBuf == nullptr || total == 0) {
        KEP_LOGLINE_ERROR(KEP_PARA_INVALID, "Send media stream.", "%s", "Input media param error.");
        return KEP_PARA_INVALID;
    }
    if (total > kMaxFrameBytes) {
        KEP_LOGLINE_ERROR(1, "Send media stream.", "Lens[%s] media size is too large!", lens->m_strLensID.c_str());
        return 0;
    }
    const int result = lens->SendMediaOverSocket(static_cast<const char*>(frame.pDataBuf), static_cast<int>(total),
                                                 streamType, frame.nVideoSize != 0, frame.eTransProtocol);
    return result == KEP_VUZ_OPEN_SOCKET_ERROR ? KEP_VUZ_OPEN_SOCKET_ERROR : 0;
}

bool CLensDevice::IsSockErrorOk(int err) {
    return err == EINTR || err == EAGAIN || err == EWOULDBLOCK || err == ETIME || err == ETIMEDOUT;
}

int CLensDevice::SendTcpNonBlocking(Receiver& receiver, const char* buf, int size) {
    const int fd = receiver.info->videoSockStream.get_handle();
    const int64_t now = NowMs();
    auto stalled = [&receiver, now]() {
        if (receiver.tcpStalledSinceMs == 0) {
            receiver.tcpStalledSinceMs = now;
        }
        return now - receiver.tcpStalledSinceMs > g_tcpStallLimitMs.load();
    };
    if (!receiver.tcpPending.empty()) {
        const ssize_t n = send(fd, receiver.tcpPending.data(), receiver.tcpPending.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
        if (n > 0) {
            receiver.tcpPending.erase(0, static_cast<size_t>(n));
            receiver.tcpStalledSinceMs = receiver.tcpPending.empty() ? 0 : now;
        } else if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
            return -1;
        }
        if (!receiver.tcpPending.empty()) {
            m_tcpDropped.fetch_add(1);
            if (stalled()) {
                errno = ECONNABORTED;
                return -1;
            }
            return 0;
        }
    }
    const ssize_t n = send(fd, buf, static_cast<size_t>(size), MSG_DONTWAIT | MSG_NOSIGNAL);
    if (n == size) {
        receiver.tcpStalledSinceMs = 0;
        return 0;
    }
    if (n < 0) {
        if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
            return -1;
        }
        // Nothing of the packet went out: dropping it keeps the framing whole.
        m_tcpDropped.fetch_add(1);
        if (stalled()) {
            errno = ECONNABORTED;
            return -1;
        }
        return 0;
    }
    receiver.tcpPending.assign(buf + n, static_cast<size_t>(size - n));
    receiver.tcpStalledSinceMs = now;
    return 0;
}

int CLensDevice::SendMediaOverSocket(const char* buf, int size, STREAM_TYPE_EX streamType, bool isVideo,
                                     TRANS_PROTOCOL protocol) {
    if (buf == nullptr || size <= 0) {
        KEP_LOGLINE_ERROR(1, "Send media over socket.", "%s", "Rtp buf is null or iRtpSize is 0.");
        return KEP_FAIL;
    }
    std::string failedId;
    int failedErrno = 0;
    {
        LensGuard guard(m_socketMapMutex);
        if (!guard.locked()) {
            return KEP_FAIL;
        }
        for (auto& entry : m_RealPlaySocketMap) {
            Receiver& receiver = entry.second;
            SOCKET_INFO* info = receiver.info;
            if (info == nullptr || info->enStreamType != streamType || info->protocol != protocol) {
                continue;
            }
            ssize_t sent = 0;
            if (protocol == RTP_OVER_UDP) {
                if (info->videoSockDgram.get_handle() == ACE_INVALID_HANDLE ||
                    info->audioSockDgram.get_handle() == ACE_INVALID_HANDLE) {
                    continue;
                }
                const int fd = isVideo ? info->videoSockDgram.get_handle() : info->audioSockDgram.get_handle();
                const ACE_INET_Addr& to = isVideo ? info->videoDstAddr : info->audioDstAddr;
                sent = sendto(fd, buf, static_cast<size_t>(size), MSG_DONTWAIT,
                              static_cast<const sockaddr*>(to.get_addr()), static_cast<socklen_t>(to.get_size()));
            } else if (protocol == RTP_OVER_TCP) {
                if (info->videoSockStream.get_handle() == ACE_INVALID_HANDLE) {
                    continue;
                }
                sent = SendTcpNonBlocking(receiver, buf, size);
            } else {
                continue;
            }
            if (sent >= 0) {
                continue;
            }
            const int err = errno;
            if (IsSockErrorOk(err)) {
                KEP_LOGLINE_DEBUG("Send media over socket failed. errno[%d] serviceID[%s]", err, entry.first.c_str());
                continue;
            }
            if (receiver.failed) {
                continue;
            }
            receiver.failed = true;
            failedId = entry.first;
            failedErrno = err;
            break;
        }
    }
    if (failedId.empty()) {
        return 0;
    }
    KEP_LOGLINE_ERROR(KEP_VUZ_OPEN_SOCKET_ERROR, "Send media over socket.", "Send media over socket failed. errno[%d]",
                      failedErrno);
    CreateStopSteamInnerMsg(failedId.c_str());
    KEP_LOGLINE_ERROR(KEP_VUZ_OPEN_SOCKET_ERROR, "Send media over socket.", "%s",
                      "SendSocketException(Set SocketException to the stream task)");
    return KEP_VUZ_OPEN_SOCKET_ERROR;
}

void CLensDevice::CreateStopSteamInnerMsg(const char* serviceId) {
    if (serviceId == nullptr) {
        return;
    }
    const size_t idLen = std::strlen(serviceId);
    if (idLen > kServiceIdMax || m_strLensID.size() > kServiceIdMax) {
        KEP_LOGLINE_ERROR(1, "Create stop stream inner message.", "memcpy_s fail lens[%s], serviceID[%s]",
                          m_strLensID.c_str(), serviceId);
        return;
    }
    STREAM_STOP_OR_IFRAME_REQUEST req;
    std::memset(&req, 0, sizeof(req));
    std::memcpy(req.chServerID, serviceId, idLen);
    std::memcpy(req.chSrcCode, m_strLensID.data(), m_strLensID.size());
    ACE_Message_Block* block = new (std::nothrow) ACE_Message_Block(sizeof(req));
    if (block == nullptr || block->base() == nullptr) {
        delete block;
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "Create stop stream inner message.",
                          "new message block fail lens[%s], serviceID[%s]", m_strLensID.c_str(), serviceId);
        return;
    }
    block->copy(reinterpret_cast<const char*>(&req), sizeof(req));
    if (CVuzConnectionMgr::Instance().SendMsgIn(kInnerStopElemType, "", ZORV_STOP_STREAM_REQ, "", block) != 0) {
        KEP_LOGLINE_ERROR(1, "Create stop stream inner message.", "send inner stop failed lens[%s], serviceID[%s]",
                          m_strLensID.c_str(), serviceId);
    }
}

int CLensDevice::ParseInterleavedHeader(const unsigned char* data, uint32_t& bodyLen, uint32_t& channel) {
    if (data == nullptr) {
        return KEP_FAIL;
    }
    if (data[0] != 0x24) {
        KEP_LOGLINE_ERROR(1, "Parse interleaved header.", "Magic: 0x%x not 0x24 error.", data[0]);
        return KEP_FAIL;
    }
    channel = data[1];
    bodyLen = (static_cast<uint32_t>(data[2]) << 8) | data[3];
    return 0;
}

int CLensDevice::TransPayload(unsigned char* buf, uint32_t size) {
    if (buf == nullptr || size == 0) {
        return KEP_FAIL;
    }
    CRtpPacket packet;
    if (packet.ParsePacket(reinterpret_cast<const char*>(buf), size) != 0) {
        KEP_LOGLINE_ERROR(1, "Trans payload.", "%s", "Trans payload, Parse packet failed!");
        return KEP_FAIL;
    }
    if ((buf[1] & 0x7F) != 99) {
        buf[1] = static_cast<unsigned char>((buf[1] & 0x80) | 99);
    }
    return 0;
}

// --- Talk and broadcast ---

int CLensDevice::StartAudioStream(CStreamParam* param) {
    if (m_pAdapterLens == nullptr) {
        KEP_LOGLINE_ERROR(1, "Start audio stream.", "Adapter lens is null, LensID[%s]", m_strLensID.c_str());
        return KEP_FAIL;
    }
    if (param->m_nMediaTransMode == STREAM_REDIRECT) {
        return m_pAdapterLens->StartVoiceStream(nullptr, nullptr, param);
    }
    SOCKET_INFO* info = nullptr;
    {
        LensGuard guard(m_socketMapMutex);
        auto it = m_RealPlaySocketMap.find(param->m_strServiceID.substr(0, kServiceIdMax));
        if (it != m_RealPlaySocketMap.end()) {
            info = it->second.info;
        }
    }
    if (info == nullptr) {
        KEP_LOGLINE_ERROR(1, "Start audio stream.", "Can not found socket info from map serviceID[%s]",
                          param->m_strServiceID.c_str());
        return KEP_FAIL;
    }
    if (m_audioThread.joinable()) {
        // One receive thread per channel: a second forwarded audio stream is refused.
        KEP_LOGLINE_ERROR(1, "Start audio stream.", "Receive audio thread already runs, LensID[%s]",
                          m_strLensID.c_str());
        return KEP_FAIL;
    }
    m_bRecvAudioFlag.store(true);
    try {
        m_audioThread = std::thread(&CLensDevice::AudioReceiveLoop, this, info);
    } catch (...) {
        m_bRecvAudioFlag.store(false);
        KEP_LOGLINE_CRIT(KEP_VUZ_START_REVERSE_AUDIO_THREAD_ERROR, "Start audio stream.", "%s",
                         "Start receive audio thread failed.");
        return KEP_FAIL;
    }
    const int result = m_pAdapterLens->StartVoiceStream(this, &CLensDevice::SendVoiceStream, param);
    if (result != 0) {
        KEP_LOGLINE_ERROR(result, "Start audio stream.", "Start voice stream failed, LensID[%s]", m_strLensID.c_str());
    }
    return result;
}

void CLensDevice::AudioReceiveLoop(SOCKET_INFO* info) {
    const int fd = info->audioSockDgram.get_handle();
    if (fd == ACE_INVALID_HANDLE) {
        KEP_LOGLINE_ERROR(1, "Receive audio.", "%s", "udp socket is invalid");
        return;
    }
    std::vector<char> buffer(1500);
    while (m_bRecvAudioFlag.load()) {
        pollfd pfd;
        pfd.fd = fd;
        pfd.events = POLLIN;
        pfd.revents = 0;
        // Short waits so that a stop is seen quickly.
        if (poll(&pfd, 1, 100) <= 0) {
            continue;
        }
        const ssize_t n = recv(fd, buffer.data(), buffer.size(), MSG_DONTWAIT);
        if (n <= 0) {
            continue;
        }
        if (++m_uiAudioRecvCount >= 1000) {
            KEP_LOGLINE_DEBUG("Recv Audio Data From CU or MU, Lens[%s]", m_strLensID.c_str());
            m_uiAudioRecvCount = 0;
        }
        ACE_Message_Block* block = nullptr;
        ParseZORVPacket(buffer.data(), static_cast<int>(n), block);
        if (block != nullptr && m_pAdapterLens != nullptr) {
            m_pAdapterLens->EnqueueAudioData(block);
        } else {
            delete block;
            KEP_LOGLINE_ERROR(1, "Receive audio.", "Drop a datagram that is no RTP, Lens[%s]", m_strLensID.c_str());
        }
    }
}

void CLensDevice::ParseZORVPacket(const char* buf, int size, ACE_Message_Block*& out) {
    if (buf == nullptr || size <= 0) {
        KEP_LOGLINE_ERROR(1, "Parse audio packet.", "%s", "Input buffer is null.");
        return;
    }
    CRtpPacket packet;
    if (packet.ParsePacket(buf, static_cast<unsigned int>(size)) != 0) {
        return;
    }
    const unsigned int head = packet.GetHeadLen();
    if (head > static_cast<unsigned int>(size)) {
        return;
    }
    const size_t payload = static_cast<size_t>(size) - head;
    ACE_Message_Block* block = new (std::nothrow) ACE_Message_Block(payload);
    if (block == nullptr || (payload != 0 && block->base() == nullptr)) {
        delete block;
        KEP_LOGLINE_ERROR(KEP_ALLOC_MEMORY_ERROR, "Parse audio packet.", "%s", "new message block failed");
        return;
    }
    block->copy(buf + head, payload);
    out = block;
}

void CLensDevice::SendVoiceStream(const MEDIA_DATA& frame, const STREAM_TYPE_EX& /*streamType*/) {
    CLensDevice* lens = static_cast<CLensDevice*>(frame.pUserInfo);
    if (lens == nullptr || frame.pDataBuf == nullptr || frame.nAudioSize == 0) {
        return;
    }
    lens->SendMediaOverSocket(static_cast<const char*>(frame.pDataBuf), frame.nAudioSize, STREAM_AUDIO_TALKBACK, false,
                              frame.eTransProtocol);
}

void CLensDevice::StopAudioThread() {
    m_bRecvAudioFlag.store(false);
    if (m_audioThread.joinable()) {
        m_audioThread.join();
    }
}

int CLensDevice::StopAudioStream(CStreamParam* param) {
    if (IsOnline() && m_pAdapterLens != nullptr && m_pAdapterLens->StopVoiceStream(param) != 0) {
        KEP_LOGLINE_ERROR(1, "Stop audio stream.", "%s", "Vendor lens stop voice stream error.");
    }
    StopAudioThread();
    return 0;
}

}  // namespace BP
