// Packets per second and Mbit/s through one media receive thread (the UDP
// receive handler on its epoll reactor, its media queue drained by a send
// loop into a stream transfer) against a bare recvmmsg loop on the same
// socket, in the same program, with senders blasting 1200-byte RTP
// datagrams over loopback (three sender threads, so the receiver is the bottleneck). The argument is StreamLoopCount (datagrams per
// reactor upcall). "x_bare" is the handler's packet rate over the bare loop's.
#include <benchmark/benchmark.h>

#include <ace/Dev_Poll_Reactor.h>
#include <ace/Thread.h>
#include <arpa/inet.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

#include "GeConfig.h"
#include "Live_Media_Queue.h"
#include "NVR_Reactor.h"
#include "Port_Manager.h"
#include "RecvMediaBuf.h"
#include "Recv_Udp_Data.h"
#include "Stream_Transfer.h"

namespace {

const size_t kPacket = 1200;
const auto kWindow = std::chrono::milliseconds(400);

class Parent {};

struct Rig {
    Rig() : impl(), reactor(&impl, false) {
        g_RecvMediaBuffer.Init();
        queue.init(200000);
        handler.init(&reactor, PickPort(), &queue, reinterpret_cast<CInput_Port*>(&parent));
        handler.begin_recv_data(-1, VIDEO_RTP_HANDLE, SIGNAL_OVER_ZORV, false);
        transfer.set_service_type(KEP_SERVICE_TYPE_PLAYBACK);  // no extension header
        handler.set_stream_transfer(&transfer, NET_HANDLE_RTP);
        reactorThread = std::thread([this] {
            reactor.owner(ACE_Thread::self());
            while (!stop) {
                if (!receiving) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                    continue;
                }
                ACE_Time_Value wait(0, 20000);
                reactor.handle_events(wait);
            }
        });
        drainThread = std::thread([this] {
            while (!stop) {
                if (CPort_Manager::drain_media_queue(&queue, 0) == 0) std::this_thread::yield();
            }
        });
        for (auto& sender : senderThreads) sender = std::thread([this] { Send(); });
    }
    ~Rig() {
        stop = true;
        for (auto& sender : senderThreads) sender.join();
        ::close(senderSocket);
        reactorThread.join();
        drainThread.join();
        handler.end_recv_data();
    }
    static uint16_t PickPort() {
        const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof(a));
        socklen_t len = sizeof(a);
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
        ::close(fd);
        return ntohs(a.sin_port);
    }
    // All senders share one socket: the handler takes datagrams from one source only.
    void Send() {
        const int fd = senderSocket;
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        to.sin_port = htons(handler.get_port());
        std::vector<std::vector<char>> packets(64, std::vector<char>(kPacket, 0x41));
        std::vector<mmsghdr> msgs(64);
        std::vector<iovec> iov(64);
        uint16_t seq = 0;
        while (!stop) {
            for (size_t i = 0; i < packets.size(); ++i) {
                char* p = packets[i].data();
                p[0] = static_cast<char>(0x80);
                p[1] = static_cast<char>(((seq % 5) == 4 ? 0x80 : 0) | 96);
                p[2] = static_cast<char>(seq >> 8);
                p[3] = static_cast<char>(seq & 0xFF);
                const uint32_t ts = htonl(seq / 5);
                std::memcpy(p + 4, &ts, 4);
                ++seq;
                iov[i] = iovec{p, kPacket};
                std::memset(&msgs[i], 0, sizeof(msgs[i]));
                msgs[i].msg_hdr.msg_iov = &iov[i];
                msgs[i].msg_hdr.msg_iovlen = 1;
                msgs[i].msg_hdr.msg_name = &to;
                msgs[i].msg_hdr.msg_namelen = sizeof(to);
            }
            ::sendmmsg(fd, msgs.data(), static_cast<unsigned>(msgs.size()), 0);
        }
    }
    // Packets the bare loop takes from the handler's socket in the window.
    uint64_t BareWindow(uint64_t& bytes) {
        std::vector<std::vector<char>> buffers(64, std::vector<char>(2048));
        std::vector<mmsghdr> msgs(64);
        std::vector<iovec> iov(64);
        uint64_t packets = 0;
        const auto end = std::chrono::steady_clock::now() + kWindow;
        while (std::chrono::steady_clock::now() < end) {
            for (size_t i = 0; i < msgs.size(); ++i) {
                iov[i] = iovec{buffers[i].data(), buffers[i].size()};
                std::memset(&msgs[i], 0, sizeof(msgs[i]));
                msgs[i].msg_hdr.msg_iov = &iov[i];
                msgs[i].msg_hdr.msg_iovlen = 1;
            }
            pollfd p{handler.get_handle(), POLLIN, 0};
            if (::poll(&p, 1, 20) <= 0) continue;
            const int got = ::recvmmsg(handler.get_handle(), msgs.data(), static_cast<unsigned>(msgs.size()),
                                       MSG_DONTWAIT, nullptr);
            for (int i = 0; i < got; ++i) bytes += msgs[i].msg_len;
            if (got > 0) packets += static_cast<uint64_t>(got);
        }
        return packets;
    }

    Parent parent;
    ACE_Dev_Poll_Reactor impl;
    NVR_Reactor reactor;
    CLive_Media_Queue queue;
    CRecv_Udp_Data handler;
    CStream_Transfer transfer;
    int senderSocket = ::socket(AF_INET, SOCK_DGRAM, 0);
    std::atomic<bool> stop{false};
    std::atomic<bool> receiving{false};
    std::thread reactorThread;
    std::thread drainThread;
    // Three senders, so that the receiving side and not the sender sets the rate.
    std::thread senderThreads[3];
};

void BM_MediaReceiveThread(benchmark::State& state) {
    static Rig* rig = new Rig();
    g_StreamLoopCount = static_cast<int>(state.range(0));
    double handlerPackets = 0, handlerBytes = 0, barePackets = 0, bareBytes = 0, seconds = 0;
    for (auto _ : state) {
        // The bare loop reads while the reactor is idle ...
        rig->receiving = false;
        uint64_t bytes = 0;
        barePackets += static_cast<double>(rig->BareWindow(bytes));
        bareBytes += static_cast<double>(bytes);
        // ... then the media receive thread takes the same socket.
        const uint64_t before = rig->transfer.packetCount();
        const uint64_t beforeBytes = rig->transfer.byteCount();
        rig->receiving = true;
        std::this_thread::sleep_for(kWindow);
        rig->receiving = false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));  // the queue drains
        handlerPackets += static_cast<double>(rig->transfer.packetCount() - before);
        handlerBytes += static_cast<double>(rig->transfer.byteCount() - beforeBytes);
        seconds += std::chrono::duration<double>(kWindow).count();
    }
    state.counters["handler_pps"] = handlerPackets / seconds;
    state.counters["handler_Mbps"] = handlerBytes * 8 / 1e6 / seconds;
    state.counters["bare_pps"] = barePackets / seconds;
    state.counters["bare_Mbps"] = bareBytes * 8 / 1e6 / seconds;
    state.counters["x_bare"] = barePackets > 0 ? handlerPackets / barePackets : 0;
}
BENCHMARK(BM_MediaReceiveThread)->Arg(5)->Arg(64)->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
