// Send port allocation.
#include "KepLogLine.h"
#include "Output_Port.h"
#include "Output_TCP_Acceptor.h"
#include "Port_Manager.h"
#include "ZorvDaemonThread.h"

#include <algorithm>

namespace {

// Takes the first pair whose ports follow each other in list order (RTP port
// even unless `anyParity`); both move to the used list, the second marked RTCP.
int TakePair(std::list<COutput_Port*>& freeList, std::list<COutput_Port*>& usedList, bool anyParity, COutput_Port*& rtp,
             COutput_Port*& rtcp) {
    if (freeList.empty()) {
        KEP_LOGLINE_ERROR(0, "send media port used out.", "%s", "");
        return -1;
    }
    for (auto it = freeList.begin(); it != freeList.end(); ++it) {
        auto next = std::next(it);
        if (next == freeList.end()) break;
        if (!anyParity && (*it)->port() % 2 != 0) continue;
        if ((*next)->port() != (*it)->port() + 1) continue;
        rtp = *it;
        rtcp = *next;
        freeList.erase(next);
        freeList.erase(it);
        usedList.push_back(rtp);
        usedList.push_back(rtcp);
        rtcp->setHandleType(NET_HANDLE_RTCP);
        return 0;
    }
    KEP_LOGLINE_ERROR(0, "send media port used out.may not have port", "%s", "");
    return -1;
}

}  // namespace

int CPort_Manager::allocate_output_port(COutput_Port*& pOutputRtpPort, COutput_Port*& pOutputRtcpPort) {
    std::lock_guard<std::recursive_mutex> lock(output_udp_port_mutex_);
    if (TakePair(output_udp_port_free_list_, output_udp_port_used_list_, false, pOutputRtpPort, pOutputRtcpPort) != 0) {
        return -1;
    }
    KEP_LOGLINE_DEBUG("allocate_output_port: output port used:[%lu] free:[%lu]",
                      static_cast<unsigned long>(output_udp_port_used_list_.size()),
                      static_cast<unsigned long>(output_udp_port_free_list_.size()));
    return 0;
}

int CPort_Manager::allocate_iner_output_port(COutput_Port*& pOutputRtpPort, COutput_Port*& pOutputRtcpPort) {
    std::lock_guard<std::recursive_mutex> lock(iner_output_udp_port_mutex_);
    return TakePair(iner_output_udp_port_free_list_, iner_output_udp_port_used_list_, true, pOutputRtpPort,
                    pOutputRtcpPort);
}

int CPort_Manager::allocate_output_port(COutput_TCP_Acceptor*& pOutputAcceptor) {
    std::lock_guard<std::recursive_mutex> lock(output_tcp_port_mutex_);
    if (output_tcp_port_free_list_.empty()) {
        KEP_LOGLINE_ERROR(0, "send media port used out", "%s", "");
        return -1;
    }
    for (auto it = output_tcp_port_free_list_.begin(); it != output_tcp_port_free_list_.end(); ++it) {
        if ((*it)->OpenAcceptor() != 0) {
            KEP_LOGLINE_INFO("Port manager allocate port for send media", "port[%u] is used by other process",
                             (*it)->get_port());
            continue;
        }
        pOutputAcceptor = *it;
        output_tcp_port_free_list_.erase(it);
        output_tcp_port_used_list_.push_back(pOutputAcceptor);
        KEP_LOGLINE_DEBUG("allocate_output_port: output port used:[%lu] free:[%lu]",
                          static_cast<unsigned long>(output_tcp_port_used_list_.size()),
                          static_cast<unsigned long>(output_tcp_port_free_list_.size()));
        return 0;
    }
    KEP_LOGLINE_CRIT(0, "Port manager allocate port for send media", "The tcp port is used up");
    return -1;
}

int CPort_Manager::free_output_locked(OUTPUT_UDP_PORT_LIST& freeList, OUTPUT_UDP_PORT_LIST& usedList,
                                      COutput_Port* port) {
    const uint16_t number = port->port();
    if (std::any_of(freeList.begin(), freeList.end(), [number](COutput_Port* p) { return p->port() == number; })) {
        KEP_LOGLINE_ERROR(0, "free output source logic error!", "port[%u]", number);
        appexit();
    }
    auto it = std::find_if(usedList.begin(), usedList.end(), [number](COutput_Port* p) { return p->port() == number; });
    if (it != usedList.end()) usedList.erase(it);
    freeList.push_back(port);
    return 0;
}

int CPort_Manager::free_output_port(COutput_Port*& pOutputRtpPort, COutput_Port*& pOutputRtcpPort) {
    if (pOutputRtpPort == nullptr || pOutputRtcpPort == nullptr) {
        KEP_LOGLINE_ERROR(0, "Input paramter is NULL.", "%s", "");
        return -1;
    }
    {
        std::lock_guard<std::recursive_mutex> lock(output_udp_port_mutex_);
        free_output_locked(output_udp_port_free_list_, output_udp_port_used_list_, pOutputRtpPort);
        free_output_locked(output_udp_port_free_list_, output_udp_port_used_list_, pOutputRtcpPort);
        KEP_LOGLINE_DEBUG("free_output_port: output port used:[%lu] free:[%lu]",
                          static_cast<unsigned long>(output_udp_port_used_list_.size()),
                          static_cast<unsigned long>(output_udp_port_free_list_.size()));
    }
    pOutputRtpPort->reset();
    pOutputRtcpPort->reset();
    return 0;
}

int CPort_Manager::free_iner_output_port(COutput_Port*& pOutputRtpPort, COutput_Port*& pOutputRtcpPort) {
    if (pOutputRtpPort == nullptr || pOutputRtcpPort == nullptr) {
        KEP_LOGLINE_ERROR(0, "Input paramter is NULL.", "%s", "");
        return -1;
    }
    {
        std::lock_guard<std::recursive_mutex> lock(iner_output_udp_port_mutex_);
        free_output_locked(iner_output_udp_port_free_list_, iner_output_udp_port_used_list_, pOutputRtpPort);
        free_output_locked(iner_output_udp_port_free_list_, iner_output_udp_port_used_list_, pOutputRtcpPort);
    }
    pOutputRtpPort->reset();
    pOutputRtcpPort->reset();
    return 0;
}

int CPort_Manager::free_output_port(COutput_Port* pOutputPort) {
    if (pOutputPort == nullptr) {
        KEP_LOGLINE_ERROR(0, "Input paramter is NULL.", "%s", "");
        return -1;
    }
    {
        std::lock_guard<std::recursive_mutex> lock(output_udp_port_mutex_);
        free_output_locked(output_udp_port_free_list_, output_udp_port_used_list_, pOutputPort);
    }
    pOutputPort->reset();
    return 0;
}

int CPort_Manager::free_output_port(COutput_TCP_Acceptor* pOutputAcceptor) {
    if (pOutputAcceptor == nullptr) {
        KEP_LOGLINE_ERROR(0, "output paramter is NULL.", "%s", "");
        return -1;
    }
    std::lock_guard<std::recursive_mutex> lock(output_tcp_port_mutex_);
    const uint16_t number = pOutputAcceptor->get_port();
    if (std::any_of(output_tcp_port_free_list_.begin(), output_tcp_port_free_list_.end(),
                    [number](COutput_TCP_Acceptor* a) { return a->get_port() == number; })) {
        KEP_LOGLINE_ERROR(0, "free output source logic error!", "port[%u]", number);
        appexit();
    }
    output_tcp_port_free_list_.push_back(pOutputAcceptor);
    auto it = std::find_if(output_tcp_port_used_list_.begin(), output_tcp_port_used_list_.end(),
                           [number](COutput_TCP_Acceptor* a) { return a->get_port() == number; });
    if (it != output_tcp_port_used_list_.end()) output_tcp_port_used_list_.erase(it);
    KEP_LOGLINE_DEBUG("free_output_port: output port Acceptor used:[%lu] free:[%lu]",
                      static_cast<unsigned long>(output_tcp_port_used_list_.size()),
                      static_cast<unsigned long>(output_tcp_port_free_list_.size()));
    return 0;
}

int CPort_Manager::start_output_ports(COutput_Port** ports, COutput_Port** portsIntel, bool chechOutputTimeout,
                                      bool bpIntel) {
    for (int i = 0; i < 4; ++i) {
        if (ports[i]->start_working(TRANS_PROTOCAL_RTP_UDP, ACE_INVALID_HANDLE, static_cast<_enRTP_HANDLE_TYPE>(i),
                                    chechOutputTimeout) != 0) {
            KEP_LOGLINE_ERROR(0, "out port can't start working", "port[%u]", ports[i]->port());
            return -1;
        }
    }
    if (bpIntel) {
        for (int i = 0; i < 2; ++i) {
            if (portsIntel[i]->start_working(TRANS_PROTOCAL_RTP_UDP, ACE_INVALID_HANDLE, HANDLE_TYPE_MAX, false) != 0) {
                KEP_LOGLINE_ERROR(0, "out port can't start working", "port[%u]", portsIntel[i]->port());
                return -1;
            }
        }
    }
    return 0;
}

int CPort_Manager::apply_output_port(COutput_Port** pOutputPort, COutput_Port** pOutputPort_i, bool chechOutputTimeout,
                                     bool bpIntel) {
    int attempt = 0;
    while (attempt < 10) {
        if (allocate_output_port(pOutputPort[0], pOutputPort[1]) != 0) {
            KEP_LOGLINE_ERROR(0, "allocate pu register audio media port used out", "%s", "");
            return -1;
        }
        if (allocate_output_port(pOutputPort[2], pOutputPort[3]) != 0) {
            KEP_LOGLINE_ERROR(0, "allocate pu register video media port used out.", "%s", "");
            free_output_port(pOutputPort[0], pOutputPort[1]);
            pOutputPort[0] = pOutputPort[1] = nullptr;
            return -1;
        }
        if (bpIntel && allocate_output_port(pOutputPort_i[0], pOutputPort_i[1]) != 0) {
            KEP_LOGLINE_ERROR(0, "allocate pu register meta port used out.", "%s", "");
            free_output_port(pOutputPort[0], pOutputPort[1]);
            free_output_port(pOutputPort[2], pOutputPort[3]);
            for (int i = 0; i < 4; ++i) pOutputPort[i] = nullptr;
            return -1;
        }
        if (start_output_ports(pOutputPort, pOutputPort_i, chechOutputTimeout, bpIntel) == 0) return 0;
        for (int i = 0; i < 4; ++i) pOutputPort[i]->stop_working();
        if (bpIntel) {
            pOutputPort_i[0]->stop_working();
            pOutputPort_i[1]->stop_working();
            free_output_port(pOutputPort_i[0], pOutputPort_i[1]);
            pOutputPort_i[0] = pOutputPort_i[1] = nullptr;
        }
        free_output_port(pOutputPort[0], pOutputPort[1]);
        free_output_port(pOutputPort[2], pOutputPort[3]);
        for (int i = 0; i < 4; ++i) pOutputPort[i] = nullptr;
        ++attempt;
        KEP_LOGLINE_ERROR(0, "retry to allocate output port.", "times is [%d]", attempt);
    }
    KEP_LOGLINE_ERROR(0, "Fail to retry to allocate output port.", "times is [%d]", attempt);
    return -1;
}

int CPort_Manager::apply_output_port(COutput_Port*& pOutputRtpPort, COutput_Port*& pOutputRtcpPort) {
    int attempt = 0;
    while (attempt < 10) {
        if (allocate_output_port(pOutputRtpPort, pOutputRtcpPort) != 0) {
            KEP_LOGLINE_ERROR(0, "allocate pu register media port used out", "%s", "");
            return -1;
        }
        if (pOutputRtpPort->start_working(TRANS_PROTOCAL_RTP_UDP, ACE_INVALID_HANDLE, AUDIO_RTP_HANDLE, false) == 0 &&
            pOutputRtcpPort->start_working(TRANS_PROTOCAL_RTP_UDP, ACE_INVALID_HANDLE, AUDIO_RTCP_HANDLE, false) == 0) {
            return 0;
        }
        KEP_LOGLINE_ERROR(0, "out port can't start working", "port[%u]", pOutputRtpPort->port());
        pOutputRtpPort->stop_working();
        pOutputRtcpPort->stop_working();
        free_output_port(pOutputRtpPort, pOutputRtcpPort);
        pOutputRtpPort = pOutputRtcpPort = nullptr;
        ++attempt;
        KEP_LOGLINE_ERROR(0, "retry to allocate output port.", "times is [%d]", attempt);
    }
    KEP_LOGLINE_ERROR(0, "Fail to retry to allocate output port.", "times is [%d]", attempt);
    return -1;
}

int CPort_Manager::ApplyInerPort(COutput_Port** pOutputPort, bool chechOutputTimeout) {
    int attempt = 0;
    while (attempt < 10) {
        if (allocate_iner_output_port(pOutputPort[0], pOutputPort[1]) != 0) {
            KEP_LOGLINE_ERROR(0, "allocate pu register audio media port used out", "%s", "");
            return -1;
        }
        if (allocate_iner_output_port(pOutputPort[2], pOutputPort[3]) != 0) {
            KEP_LOGLINE_ERROR(0, "allocate pu register video media port used out.", "%s", "");
            free_iner_output_port(pOutputPort[0], pOutputPort[1]);
            pOutputPort[0] = pOutputPort[1] = nullptr;
            return -1;
        }
        if (start_output_ports(pOutputPort, nullptr, chechOutputTimeout, false) == 0) return 0;
        for (int i = 0; i < 4; ++i) pOutputPort[i]->stop_working();
        free_iner_output_port(pOutputPort[0], pOutputPort[1]);
        free_iner_output_port(pOutputPort[2], pOutputPort[3]);
        for (int i = 0; i < 4; ++i) pOutputPort[i] = nullptr;
        ++attempt;
        KEP_LOGLINE_ERROR(0, "retry to allocate output port.", "times is [%d]", attempt);
    }
    KEP_LOGLINE_ERROR(0, "Fail to retry to allocate output port.", "times is [%d]", attempt);
    return -1;
}
