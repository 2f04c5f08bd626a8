// VTListener: the listener for the image unit's data connections (TCP, DC
// framing), one connection per peer address and at most 64. Each connection
// (VTConnector) reassembles DC messages; upload-IPC-data messages go to the
// sink, everything else is skipped. The adapter never writes to these links.
//
// Threads: one thread of the listener's own runs accepting, reading and
// framing; StartSocket, StopSocket, GetInstance and Destory run on the
// adapter's thread. The connection table is only touched by the listener
// thread while it runs.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "vuz_vantor_dcframe.h"

// Where a camera's data goes: 0 handed on, otherwise a code.
class IVtDcSink {
public:
    virtual ~IVtDcSink() {}
    virtual int Deliver(const std::string& cameraCode, const std::string& data) = 0;
};

// One accepted connection.
class VTConnector {
public:
    VTConnector(int fd, const std::string& peerIp) : m_fd(fd), m_peerIp(peerIp) {}
    ~VTConnector();
    // Reads once and handles the whole messages: false when the peer closed or failed.
    bool HandleInput(IVtDcSink& sink);
    int Fd() const { return m_fd; }
    uint32_t MessageCount() const { return m_getMsgCount; }

private:
    int HandleDcMessage(const VtDcMessage& msg, IVtDcSink& sink);

    int m_fd;
    std::string m_peerIp;
    VtDcFramer m_framer;
    uint32_t m_getMsgCount = 0;
};

class VTListener {
public:
    static const int kMaxConnectors = 64;

    // The singleton, made on first use; null when it cannot be made.
    static VTListener* GetInstance();
    static void Destory();

    // Listens on ip:port (port "0": the system picks) with the given sink
    // (null: the adapter's production sink); 0 listening, 1 otherwise.
    int StartSocket(const std::string& ip, const std::string& port, IVtDcSink* sink = nullptr);
    void StopSocket();
    uint16_t LocalPort() const { return m_localPort; }
    size_t ConnectorCount();

private:
    VTListener() = default;
    ~VTListener();
    void Run();
    void Accept();

    static VTListener* m_instance;
    static std::mutex m_instanceMutex;

    int m_listenFd = -1;
    int m_wakePipe[2] = {-1, -1};
    uint16_t m_localPort = 0;
    std::thread m_thread;
    IVtDcSink* m_sink = nullptr;  // not owned
    std::unique_ptr<IVtDcSink> m_ownSink;
    std::mutex m_mapMutex;
    std::map<std::string, std::unique_ptr<VTConnector>> m_mapConnector;  // guarded by m_mapMutex
};
