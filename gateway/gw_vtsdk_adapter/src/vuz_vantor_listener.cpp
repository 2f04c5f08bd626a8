#include "vuz_vantor_listener.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <new>
#include <vector>

#include <ace/Message_Block.h>

#include "KepErrorCode.h"
#include "KepLogLine.h"
#include "VuzAdapterCommonMessage.h"
#include "boundsafe.h"
#include "vuz_vantor_sdk.h"

namespace {

const size_t kReadChunk = 32768;

// Production sink: the camera's main device among the adapter's logged-in
// devices, then a type-23 common message carrying the data block.
class AdapterDcSink : public IVtDcSink {
public:
    int Deliver(const std::string& cameraCode, const std::string& data) override {
        if (cameraCode.empty()) {
            KEP_LOGLINE_WARN("VTConnector::HandleDcMessageNotHit ", "cameracode is empty!");
            return KEP_NULL_POINTER;
        }
        CVantorSDK* sdk = CVantorSDK::Instance();
        std::string mainCode;
        if (sdk == nullptr || sdk->FindMainDevIdOfLens(cameraCode, mainCode) != 0) {
            KEP_LOGLINE_ERROR(KEP_VUZ_FIND_LENS_INVALID, "VTConnector::PushMsgCmd2DevThread ",
                              "Lens[%s]: Find sub device failed!", cameraCode.c_str());
            return KEP_NULL_POINTER;
        }
        if (CVantorSDK::m_pComMsgCallback == nullptr) return KEP_NULL_POINTER;
        ACE_Message_Block* block = new (std::nothrow) ACE_Message_Block(data.size() + 1);
        if (block == nullptr || block->base() == nullptr) {
            delete block;
            KEP_LOGLINE_NULLPTR("reAllocAceMem failure, is null.");
            return KEP_NULL_POINTER;
        }
        memcpy(block->wr_ptr(), data.data(), data.size());
        block->wr_ptr()[data.size()] = '\0';
        block->wr_ptr(data.size() + 1);
        ADAPTER_COMMON_MESSAGE msg;
        memset_s(&msg, sizeof(msg), 0, sizeof(msg));
        msg.ExceptionType = 23;
        strncpy_s(msg.chDevId, sizeof(msg.chDevId), mainCode.c_str(), sizeof(msg.chDevId) - 1);
        msg.m_pExtend = block;  // the receiver releases it
        CVantorSDK::m_pComMsgCallback(msg);
        return 0;
    }
};

}  // namespace

VTListener* VTListener::m_instance = nullptr;
std::mutex VTListener::m_instanceMutex;

VTConnector::~VTConnector() {
    if (m_fd >= 0) close(m_fd);
}

bool VTConnector::HandleInput(IVtDcSink& sink) {
    char buf[kReadChunk];
    ssize_t n = recv(m_fd, buf, sizeof(buf), MSG_DONTWAIT);
    if (n == 0) return false;
    if (n < 0) {
        if (errno == EINTR || errno == EAGAIN || errno == ETIMEDOUT) return true;
        KEP_LOGLINE_ERROR(KEP_FAIL, "VTConnector::handle_input ", "errno[%d], m_sockHandle[%d]: m_getMsgCount[%u].",
                          errno, m_fd, m_getMsgCount);
        return false;
    }
    uint32_t dropped = m_framer.Dropped();
    m_framer.Append(buf, static_cast<size_t>(n));
    if (m_framer.Dropped() != dropped)
        KEP_LOGLINE_WARN("VTConnector::handle_input ", "peer[%s] sent more than %d bytes without a message; dropped.",
                         m_peerIp.c_str(), KEP_DC_RECV_BUFFER_MAX);
    VtDcMessage msg;
    while (m_framer.Next(msg) == 0) {
        ++m_getMsgCount;
        if (HandleDcMessage(msg, sink) != 0)
            KEP_LOGLINE_WARN("VTConnector::handle_input ",
                             "m_sockHandle[%d] fail to handle m_getMsgCount[%u] dc message", m_fd, m_getMsgCount);
    }
    return true;
}

int VTConnector::HandleDcMessage(const VtDcMessage& msg, IVtDcSink& sink) {
    if (msg.cmd != KEP_DC_MESSAGE_TYPE_UPLOAD_IPC_DATA) {
        KEP_LOGLINE_WARN("VTConnector::HandleDcMessage ",
                         "m_sockHandle[%d] m_getMsgCount[%u] fail to handle unsupported method method[%u]", m_fd,
                         m_getMsgCount, static_cast<unsigned>(msg.cmd));
        return 1;
    }
    std::string camera;
    std::string data;
    if (VtDcParseUploadIpcData(msg.payload, camera, data) != 0) {
        KEP_LOGLINE_WARN("VTConnector::HandleDcMessageNotHit ",
                         "m_getMsgCount[%u] iDataLen is not equal to true datalen. trueDataLen[%d]", m_getMsgCount,
                         static_cast<int>(msg.payload.size()) - 24);
        return 1;
    }
    return sink.Deliver(camera, data);
}

VTListener* VTListener::GetInstance() {
    std::lock_guard<std::mutex> lock(m_instanceMutex);
    if (m_instance == nullptr) m_instance = new (std::nothrow) VTListener();
    if (m_instance == nullptr) errno = ENOMEM;
    return m_instance;
}

void VTListener::Destory() {
    std::lock_guard<std::mutex> lock(m_instanceMutex);
    delete m_instance;
    m_instance = nullptr;
}

VTListener::~VTListener() { StopSocket(); }

int VTListener::StartSocket(const std::string& ip, const std::string& port, IVtDcSink* sink) {
    if (m_listenFd >= 0) return 0;
    struct sockaddr_in sa;
    memset(&sa, 0, sizeof(sa));
    sa.sin_family = AF_INET;
    sa.sin_port = htons(static_cast<uint16_t>(atoi(port.c_str()) & 0xFFFF));
    int fd = -1;
    if (inet_pton(AF_INET, ip.c_str(), &sa.sin_addr) == 1) fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    int one = 1;
    socklen_t len = sizeof(sa);
    if (fd < 0 || setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof(one)) != 0 ||
        bind(fd, reinterpret_cast<sockaddr*>(&sa), sizeof(sa)) != 0 || listen(fd, 256) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&sa), &len) != 0 || pipe2(m_wakePipe, O_CLOEXEC) != 0) {
        KEP_LOGLINE_ERROR(KEP_FAIL, "VTListener::StartSocket ",
                          "Failed to open sock acceptor. ip=%s, port=%s, errno=[%d]", ip.c_str(), port.c_str(), errno);
        if (fd >= 0) close(fd);
        return 1;
    }
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL, 0) | O_NONBLOCK);
    m_listenFd = fd;
    m_localPort = ntohs(sa.sin_port);
    if (sink == nullptr) {
        m_ownSink.reset(new AdapterDcSink());
        sink = m_ownSink.get();
    }
    m_sink = sink;
    m_thread = std::thread(&VTListener::Run, this);
    KEP_LOGLINE_INFO("VTListener::StartSocket ", "start Listener at ip=%s, port=%u", ip.c_str(), m_localPort);
    return 0;
}

void VTListener::StopSocket() {
    if (m_listenFd < 0) {
        KEP_LOGLINE_ERROR(KEP_PARA_INVALID, "VTListener::StopSocket ",
                          "close event listen port. Socket handle is invalid.");
        return;
    }
    char c = 'x';
    ssize_t w = write(m_wakePipe[1], &c, 1);
    (void)w;
    if (m_thread.joinable()) m_thread.join();
    {
        std::lock_guard<std::mutex> lock(m_mapMutex);
        m_mapConnector.clear();
    }
    close(m_listenFd);
    m_listenFd = -1;
    for (int& p : m_wakePipe) {
        close(p);
        p = -1;
    }
}

size_t VTListener::ConnectorCount() {
    std::lock_guard<std::mutex> lock(m_mapMutex);
    return m_mapConnector.size();
}

void VTListener::Accept() {
    struct sockaddr_in peer;
    socklen_t len = sizeof(peer);
    int fd = accept4(m_listenFd, reinterpret_cast<sockaddr*>(&peer), &len, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (fd < 0) {
        if (errno != EAGAIN && errno != EINTR)
            KEP_LOGLINE_ERROR(KEP_VUZ_TCP_SOCKET_ACCEPT_ERROR, "VTListener::handle_input ",
                              "m_sockAcceptor handle[%d] Can't Accept.", m_listenFd);
        return;
    }
    char ip[INET_ADDRSTRLEN] = {0};
    inet_ntop(AF_INET, &peer.sin_addr, ip, sizeof(ip));
    std::lock_guard<std::mutex> lock(m_mapMutex);
    if (m_mapConnector.count(ip) != 0) {
        KEP_LOGLINE_WARN("VTListener::handle_input ", " connector existed. remote ip=%s, port=%d", ip,
                         ntohs(peer.sin_port));
        close(fd);
        return;
    }
    if (m_mapConnector.size() >= static_cast<size_t>(kMaxConnectors)) {
        KEP_LOGLINE_WARN("VTListener::handle_input ", "m_connectCount[%d] up to iConnectorMax[%d]",
                         static_cast<int>(m_mapConnector.size()), kMaxConnectors);
        close(fd);
        return;
    }
    int one = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof(one));
    setsockopt(fd, SOL_SOCKET, SO_KEEPALIVE, &one, sizeof(one));
    int idle = 30, cnt = 3;
    setsockopt(fd, IPPROTO_TCP, TCP_KEEPIDLE, &idle, sizeof(idle));
    setsockopt(fd, IPPROTO_TCP, TCP_KEEPINTVL, &idle, sizeof(idle));
    setsockopt(fd, IPPROTO_TCP, TCP_KEEPCNT, &cnt, sizeof(cnt));
    m_mapConnector[ip].reset(new VTConnector(fd, ip));
    KEP_LOGLINE_INFO("VTListener::handle_input ", " m_sockAcceptor.add a new connector succeed. ip=%s, port=%d", ip,
                     ntohs(peer.sin_port));
}

void VTListener::Run() {
    for (;;) {
        std::vector<struct pollfd> fds;
        std::vector<std::string> keys;
        fds.push_back({m_wakePipe[0], POLLIN, 0});
        fds.push_back({m_listenFd, POLLIN, 0});
        {
            std::lock_guard<std::mutex> lock(m_mapMutex);
            for (auto& kv : m_mapConnector) {
                fds.push_back({kv.second->Fd(), POLLIN, 0});
                keys.push_back(kv.first);
            }
        }
        int rc = poll(fds.data(), fds.size(), -1);
        if (rc < 0 && errno == EINTR) continue;
        if (rc < 0 || (fds[0].revents & POLLIN) != 0) return;
        if ((fds[1].revents & POLLIN) != 0) Accept();
        for (size_t i = 2; i < fds.size(); ++i) {
            if (fds[i].revents == 0) continue;
            std::lock_guard<std::mutex> lock(m_mapMutex);
            auto it = m_mapConnector.find(keys[i - 2]);
            if (it == m_mapConnector.end()) continue;
            if (!it->second->HandleInput(*m_sink)) {
                KEP_LOGLINE_INFO("VTListener::handle_timeout ", "clear connector:[%s].", it->first.c_str());
                m_mapConnector.erase(it);
            }
        }
    }
}
