// Receive port allocation and binding.
#include "DBInterface.h"
#include "Input_Port.h"
#include "Input_TCP_Acceptor.h"
#include "KepLogLine.h"
#include "MduRtspService.h"
#include "MuInfo.h"
#include "Port_Manager.h"
#include "SSUtilities.h"
#include "Stream_Transfer.h"
#include "ZorvDaemonThread.h"

#include <algorithm>
#include <vector>
#include <cstring>

namespace {
void StampAllocTime(CInput_Port** ports, int count) {
    const long now = ZORV_SS_UTILITIES::TimeNowSByFD();
    for (int i = 0; i < count; ++i) {
        if (ports[i] != nullptr) ports[i]->set_alloc_time(now);
    }
}
}  // namespace

int CPort_Manager::allocate_input_port(CInput_Port*& pInputRtpPort, CInput_Port*& pInputRtcpPort) {
    std::lock_guard<std::recursive_mutex> lock(input_udp_port_mutex_);
    if (input_udp_port_free_map_.empty()) {
        KEP_LOGLINE_CRIT(0, "Port manager allocate port for recv unicast media", "The udp port is used up");
        return -1;
    }
    for (auto it = input_udp_port_free_map_.begin(); it != input_udp_port_free_map_.end(); ++it) {
        if (it->first % 2 != 0) continue;
        auto next = std::next(it);
        if (next == input_udp_port_free_map_.end() || next->first != it->first + 1) continue;
        pInputRtpPort = it->second;
        pInputRtcpPort = next->second;
        input_udp_port_free_map_.erase(it);
        input_udp_port_free_map_.erase(pInputRtcpPort->get_port());
        const long now = ZORV_SS_UTILITIES::TimeNowSByFD();
        pInputRtpPort->set_alloc_time(now);
        pInputRtcpPort->set_alloc_time(now);
        KEP_LOGLINE_DEBUG("Port manager allocate port for recv unicast media: input udp port free:[%lu]",
                          static_cast<unsigned long>(input_udp_port_free_map_.size()));
        return 0;
    }
    KEP_LOGLINE_CRIT(0, "Port manager allocate port for recv unicast media",
                     "Fail to find successive udp port for RTP and RTCP");
    return -1;
}

int CPort_Manager::allocate_input_port(CInput_Port*& pInputPort) {
    std::lock_guard<std::recursive_mutex> lock(input_udp_port_mutex_);
    if (input_udp_port_free_map_.empty()) {
        KEP_LOGLINE_CRIT(0, "Port manager allocate port for recv media", "The udp port is used up");
        return -1;
    }
    pInputPort = input_udp_port_free_map_.begin()->second;
    input_udp_port_free_map_.erase(input_udp_port_free_map_.begin());
    pInputPort->set_alloc_time(ZORV_SS_UTILITIES::TimeNowSByFD());
    return 0;
}

int CPort_Manager::allocate_input_port(CInput_Port** pInputPort, unsigned short port, bool bIntelligent,
                                       CInput_Port** pInputPort_I) {
    std::lock_guard<std::recursive_mutex> lock(multi_input_udp_port_mutex_);
    if (multi_input_udp_port_free_list_.empty()) {
        KEP_LOGLINE_CRIT(0, "Port manager allocate port for recv multicast media", "The udp port is used up");
        return -1;
    }
    const int need = bIntelligent ? 6 : 4;
    auto it = std::find_if(multi_input_udp_port_free_list_.begin(), multi_input_udp_port_free_list_.end(),
                           [port](CInput_Port* p) { return p->get_port() == port; });
    std::vector<MULTI_INPUT_UDP_PORT_LIST::iterator> run;
    for (int i = 0; it != multi_input_udp_port_free_list_.end() && i < need; ++i, ++it) {
        if ((*it)->get_port() != port + i) break;
        run.push_back(it);
    }
    if (static_cast<int>(run.size()) != need) {
        KEP_LOGLINE_CRIT(0, "Port manager allocate port for recv multicast media",
                         "Fail to find successive udp port for video/aduio/trace port[%d] ", port);
        return -1;
    }
    for (int i = 0; i < need; ++i) {
        CInput_Port* p = *run[static_cast<size_t>(i)];
        if (i < 4)
            pInputPort[i] = p;
        else
            pInputPort_I[i - 4] = p;
        multi_input_udp_port_used_list_.push_back(p);
        multi_input_udp_port_free_list_.erase(run[static_cast<size_t>(i)]);
    }
    StampAllocTime(pInputPort, 4);
    if (bIntelligent) StampAllocTime(pInputPort_I, 2);
    return 0;
}

int CPort_Manager::allocate_input_port(CInput_TCP_Acceptor*& pInputAcceptor) {
    std::lock_guard<std::recursive_mutex> lock(input_tcp_port_mutex_);
    for (auto it = input_tcp_port_free_list_.begin(); it != input_tcp_port_free_list_.end(); ++it) {
        if ((*it)->reopenAcceptor() != 0) {
            KEP_LOGLINE_INFO("Port manager allocate port for recv media", "port[%u] is used by other process",
                             (*it)->get_port());
            continue;
        }
        pInputAcceptor = *it;
        input_tcp_port_free_list_.erase(it);
        input_tcp_port_used_list_.push_back(pInputAcceptor);
        KEP_LOGLINE_DEBUG("Port manager allocate port for recv media: input tcp port used:[%lu] free:[%lu]",
                          static_cast<unsigned long>(input_tcp_port_used_list_.size()),
                          static_cast<unsigned long>(input_tcp_port_free_list_.size()));
        return 0;
    }
    KEP_LOGLINE_CRIT(0, "Port manager allocate port for recv media", "The tcp port is used up");
    return -1;
}

int CPort_Manager::AllocateUnbindUdpInputPort(CInput_Port** inputPort, CInput_Port** inputPortIntel, bool intelligent,
                                              bool needBind) {
    auto it = input_udp_port_free_map_.begin();
    while (it != input_udp_port_free_map_.end()) {
        if (it->first % 2 != 0) {
            ++it;
            continue;
        }
        auto cur = it;
        int run = 1;
        auto probe = std::next(it);
        while (run < 4 && probe != input_udp_port_free_map_.end() && probe->first == cur->first + 1) {
            cur = probe;
            ++probe;
            ++run;
        }
        if (run < 4) {
            it = probe;  // the walk goes on at the entry that broke the run
            continue;
        }
        auto walk = it;
        for (int i = 0; i < 4; ++i) {
            inputPort[i] = walk->second;
            walk = input_udp_port_free_map_.erase(walk);
        }
        if (intelligent || needBind) {
            if (allocate_input_port(inputPortIntel[0], inputPortIntel[1]) != 0) {
                KEP_LOGLINE_WARN("AllocateUnbindUdpInputPort", "free size=%lu bind size=%lu",
                                 static_cast<unsigned long>(input_udp_port_free_map_.size()),
                                 static_cast<unsigned long>(input_udp_port_bind_map.size()));
                free_input_port(inputPort[0], inputPort[1]);
                free_input_port(inputPort[2], inputPort[3]);
                return BindMoveUnBind(inputPort, inputPortIntel, intelligent, needBind);
            }
        }
        KEP_LOGLINE_DEBUG("%s success free size=%lu bind size=%lu needbind=%u", __FUNCTION__,
                          static_cast<unsigned long>(input_udp_port_free_map_.size()),
                          static_cast<unsigned long>(input_udp_port_bind_map.size()), needBind ? 1u : 0u);
        return 0;
    }
    return BindMoveUnBind(inputPort, inputPortIntel, intelligent, needBind);
}

int CPort_Manager::BindMoveUnBind(CInput_Port** inputPort, CInput_Port** inputPortIntel, bool intelligent,
                                  bool needBind) {
    KEP_LOGLINE_DEBUG("%s start free size=%lu bind size=%lu needbind=%u", __FUNCTION__,
                      static_cast<unsigned long>(input_udp_port_free_map_.size()),
                      static_cast<unsigned long>(input_udp_port_bind_map.size()), needBind ? 1u : 0u);
    auto it = std::find_if(input_udp_port_bind_map.begin(), input_udp_port_bind_map.end(),
                           [](const INPUT_UDP_BIND_MAP::value_type& e) { return !e.second.isInUsed; });
    if (it == input_udp_port_bind_map.end()) {
        KEP_LOGLINE_ERROR(1, "BindMoveUnBind", "not find bind port");
        return 1;
    }
    INPUT_UDP_PORT_VECTOR ports = it->second.bindUdpPortVector;
    input_udp_port_bind_map.erase(it);
    if (ports.size() != 6) {
        KEP_LOGLINE_ERROR(1, "BindMoveUnBind", "bindUdpPortVector size=%u is wrong ",
                          static_cast<unsigned>(ports.size()));
        for (CInput_Port* p : ports) input_udp_port_free_map_[p->get_port()] = p;
        return 1;
    }
    for (int i = 0; i < 4; ++i) inputPort[i] = ports[static_cast<size_t>(i)];
    if (intelligent || needBind) {
        inputPortIntel[0] = ports[4];
        inputPortIntel[1] = ports[5];
    } else {
        input_udp_port_free_map_[ports[4]->get_port()] = ports[4];
        input_udp_port_free_map_[ports[5]->get_port()] = ports[5];
    }
    KEP_LOGLINE_DEBUG("%s end free size=%lu bind size=%lu needbind=%u", __FUNCTION__,
                      static_cast<unsigned long>(input_udp_port_free_map_.size()),
                      static_cast<unsigned long>(input_udp_port_bind_map.size()), needBind ? 1u : 0u);
    return 0;
}

void CPort_Manager::UnBindMoveBind(CInput_Port** inputPort, CInput_Port** inputPortIntel, const std::string& newLenId) {
    UDPPortInfo info;
    for (int i = 0; i < 4; ++i) info.bindUdpPortVector.push_back(inputPort[i]);
    info.bindUdpPortVector.push_back(inputPortIntel[0]);
    info.bindUdpPortVector.push_back(inputPortIntel[1]);
    info.isInUsed = true;
    input_udp_port_bind_map[newLenId] = info;
    KEP_LOGLINE_DEBUG("%s free map size=%lu bind map size=%lu newLenId=%s", __FUNCTION__,
                      static_cast<unsigned long>(input_udp_port_free_map_.size()),
                      static_cast<unsigned long>(input_udp_port_bind_map.size()), newLenId.c_str());
}

int CPort_Manager::AllocateBindUdpInputPort(CInput_Port** inputPort, CInput_Port** inputPortIntel,
                                            const std::string& newLenId, bool intelligent) {
    UDPPortInfo& entry = input_udp_port_bind_map[newLenId];
    if (entry.isInUsed)
        KEP_LOGLINE_WARN("AllocateBindUdpInputPort", "bound ports already in use newLenId=%s", newLenId.c_str());
    if (entry.bindUdpPortVector.size() != 6) {
        KEP_LOGLINE_ERROR(1, "AllocateBindUdpInputPort", "bindUdpPortVector size=%u newLenId=%s",
                          static_cast<unsigned>(entry.bindUdpPortVector.size()), newLenId.c_str());
        ReleaseBindToUnBind(newLenId);
        return 1;
    }
    for (int i = 0; i < 4; ++i) inputPort[i] = entry.bindUdpPortVector[static_cast<size_t>(i)];
    if (intelligent) {
        inputPortIntel[0] = entry.bindUdpPortVector[4];
        inputPortIntel[1] = entry.bindUdpPortVector[5];
    }
    entry.isInUsed = true;
    KEP_LOGLINE_DEBUG("%s success free size=%lu bind size=%lu newLenId=%s", __FUNCTION__,
                      static_cast<unsigned long>(input_udp_port_free_map_.size()),
                      static_cast<unsigned long>(input_udp_port_bind_map.size()), newLenId.c_str());
    return 0;
}

int CPort_Manager::AllocateUdpInputPort(CInput_Port** inputPort, CInput_Port** inputPortIntel,
                                        const std::string& newLenId, bool intelligent, bool needBind) {
    if (newLenId.empty()) {
        KEP_LOGLINE_ERROR(1, "AllocateUdpInputPort", "newLenId is empty");
        return 1;
    }
    std::lock_guard<std::recursive_mutex> lock(input_udp_port_mutex_);
    if (needBind && input_udp_port_bind_map.count(newLenId) != 0) {
        if (AllocateBindUdpInputPort(inputPort, inputPortIntel, newLenId, intelligent) != 0) {
            KEP_LOGLINE_ERROR(1, "AllocateUdpInputPort", "fail to Allocate bind udp");
            return 1;
        }
    } else {
        if (AllocateUnbindUdpInputPort(inputPort, inputPortIntel, intelligent, needBind) != 0) {
            KEP_LOGLINE_ERROR(1, "AllocateUdpInputPort", "fail to Allocate unbind udp");
            return 1;
        }
        if (needBind) UnBindMoveBind(inputPort, inputPortIntel, newLenId);
    }
    StampAllocTime(inputPort, 4);
    if (intelligent) StampAllocTime(inputPortIntel, 2);
    return 0;
}

int CPort_Manager::apply_input_port(CStream_Transfer* pStreamTransfer, unsigned int nProtocal,
                                    unsigned int brodCastType, bool bIntelligent, unsigned short& nVPort,
                                    unsigned short& nAPort, unsigned short& nIPort,
                                    _enSIGNAL_INTERACT_MODE enSignalInteractMode) {
    if (pStreamTransfer == nullptr) {
        KEP_LOGLINE_ERROR(0, "Allocate input media port fail as transfer is null.", "%s", "");
        return -1;
    }
    const Stream_Trans_Info info = pStreamTransfer->get_stream_trans_info();
    const unsigned service = pStreamTransfer->get_service_type();
    const bool needBind =
        brodCastType == 0 && (service == KEP_SERVICE_TYPE_REALVIDEO || service == KEP_SERVICE_TYPE_RECORD);
    const std::string newLensId(info.str_newLens_id, strnlen(info.str_newLens_id, sizeof(info.str_newLens_id)));
    KEP_LOGLINE_INFO("apply_input_port", "[str_lens_id:%s],[str_newLens_id:%s],[str_orig_lens_id:%s]", info.str_lens_id,
                     info.str_newLens_id, info.str_orig_lens_id);
    int attempts = 0;
    // Unbound ports of failed attempts, returned to the free map whatever the outcome.
    std::vector<CInput_Port*> failedPorts;
    struct GiveBack {
        CPort_Manager* pm;
        std::vector<CInput_Port*>& ports;
        ~GiveBack() {
            for (CInput_Port* p : ports) pm->free_input_port(p);
        }
    } giveBack{this, failedPorts};
    while (attempts < 10) {
        if (nProtocal == TRANS_PROTOCAL_RTP_UDP || nProtocal == TRANS_PROTOCAL_UDP) {
            CInput_Port* ports[4] = {nullptr, nullptr, nullptr, nullptr};
            CInput_Port* intel[2] = {nullptr, nullptr};
            if (brodCastType == 1) {
                if (allocate_input_port(ports, info.lens_info.MultiPort, bIntelligent, intel) != 0) {
                    KEP_LOGLINE_ERROR(0, "Allocate udp multi media port used out.", "nruLensAddr.MultiPort:%u",
                                      info.lens_info.MultiPort);
                    return -1;
                }
                const uint32_t local = CMduRtspService::instance()->getRtspServiceIntIp(true);
                for (CInput_Port* p : ports) p->set_multi_addr(info.lens_info.MultiIp, local);
                if (bIntelligent) {
                    for (CInput_Port* p : intel) p->set_multi_addr(info.lens_info.MultiIp, local);
                }
            } else if (brodCastType == 0) {
                if (AllocateUdpInputPort(ports, intel, newLensId, bIntelligent, needBind) != 0) {
                    KEP_LOGLINE_ERROR(0, "Allocate udp audio media port used out.", "%s", "");
                    return -1;
                }
            } else {
                KEP_LOGLINE_ERROR(0, "Allocate input media port fail as brodcast type is wrong.", "%s", "");
                return -1;
            }
            bool failed = false;
            for (int i = 0; i < 4 && !failed; ++i) {
                if (ports[i]->begin_recv_data(-1, TRANS_PROTOCAL_RTP_UDP, static_cast<_enRTP_HANDLE_TYPE>(i),
                                              enSignalInteractMode, brodCastType != 0) != 0) {
                    KEP_LOGLINE_ERROR(0, "Begin_recv_data udp input port failed.", "port[%u]", ports[i]->get_port());
                    failed = true;
                }
            }
            if (bIntelligent) {
                for (CInput_Port* p : intel) {
                    if (p->begin_recv_data(-1, TRANS_PROTOCAL_RTP_UDP, HANDLE_TYPE_MAX, SIGNAL_OVER_ZORV, false) != 0) {
                        failed = true;
                    }
                }
            }
            if (failed) {
                for (CInput_Port* p : ports) p->end_recv_data();
                if (bIntelligent) {
                    for (CInput_Port* p : intel) p->end_recv_data();
                }
                if (brodCastType == 1) {
                    free_input_port(ports, bIntelligent, intel);
                } else if (!needBind) {
                    // Held aside so that the next attempt takes other ports; given back when the request ends.
                    for (CInput_Port* p : ports) failedPorts.push_back(p);
                    for (CInput_Port* p : intel) {
                        if (p != nullptr) failedPorts.push_back(p);
                    }
                }
                ++attempts;
                KEP_LOGLINE_ERROR(0, "retry to allocate input port.", "times is [%d]", attempts);
                SetUsedFlag(newLensId.c_str(), needBind);
                continue;
            }
            const _enNET_HANDLE_TYPE kinds[4] = {NET_HANDLE_RTP, NET_HANDLE_RTCP, NET_HANDLE_RTP, NET_HANDLE_RTCP};
            for (int slot : {VIDEO_RTP_HANDLE, VIDEO_RTCP_HANDLE, AUDIO_RTP_HANDLE, AUDIO_RTCP_HANDLE}) {
                ports[slot]->set_stream_transfer(pStreamTransfer, kinds[slot]);
                if (pStreamTransfer->add_input(ports[slot], slot) != 0) {
                    KEP_LOGLINE_ERROR(0, "Add input port failed.", "%s", "");
                    appexit();
                }
            }
            nVPort = ports[VIDEO_RTP_HANDLE]->get_port();
            nAPort = ports[AUDIO_RTP_HANDLE]->get_port();
            if (bIntelligent) {
                intel[0]->set_stream_transfer(pStreamTransfer, NET_HANDLE_RTP);
                intel[1]->set_stream_transfer(pStreamTransfer, NET_HANDLE_RTCP);
                if (pStreamTransfer->add_input_i(intel[0], 0) != 0 || pStreamTransfer->add_input_i(intel[1], 1) != 0) {
                    KEP_LOGLINE_ERROR(0, "Add input port intelligent failed.", "%s", "");
                    appexit();
                }
                nIPort = intel[0]->get_port();
            } else if (needBind && brodCastType == 0) {
                // Bound streams keep their spare pair; it is handed back with the entry.
            }
            pStreamTransfer->set_input_mode(brodCastType == 1 ? CStream_Transfer::INPUT_MULTICAST
                                            : needBind        ? CStream_Transfer::INPUT_BOUND
                                                              : CStream_Transfer::INPUT_UNICAST,
                                            bIntelligent);
            return 0;
        }
        if (nProtocal == TRANS_PROTOCAL_RTP_TCP || nProtocal == TRANS_PROTOCAL_TCP) {
            CInput_TCP_Acceptor* acceptor = nullptr;
            if (allocate_input_port(acceptor) != 0) {
                KEP_LOGLINE_ERROR(0, "Allocate input media port used out failed.", "%s", "");
                return -1;
            }
            if (pStreamTransfer->add_input_acceptor(acceptor) != 0) {
                KEP_LOGLINE_ERROR(0, "Add input acceptor port failed. ", "%s", "");
                appexit();
            }
            nVPort = nAPort = nIPort = acceptor->get_port();
            return 0;
        }
        KEP_LOGLINE_ERROR(0, "add input port failed ", "as Src protocol[%d] is not right.",
                          static_cast<int>(nProtocal));
        return -1;
    }
    KEP_LOGLINE_ERROR(0, "Fail to retry to allocate input port.", "times is [%d]", attempts);
    return -1;
}

int CPort_Manager::apply_input_port(CStream_Transfer* pStreamTransfer, unsigned short& nAPort,
                                    _enSIGNAL_INTERACT_MODE /*enSignalInteractMode*/) {
    if (pStreamTransfer == nullptr) {
        KEP_LOGLINE_ERROR(0, "Allocate input media port fail as transfer is null.", "%s", "");
        return -1;
    }
    int attempts = 0;
    while (attempts < 10) {
        CInput_Port* rtp = nullptr;
        CInput_Port* rtcp = nullptr;
        if (allocate_input_port(rtp, rtcp) != 0) {
            KEP_LOGLINE_ERROR(0, "Allocate udp audio media port used out.", "%s", "");
            return -1;
        }
        if (rtp->begin_recv_data(-1, TRANS_PROTOCAL_RTP_UDP, AUDIO_RTP_HANDLE, SIGNAL_OVER_ZORV, false) != 0 ||
            rtcp->begin_recv_data(-1, TRANS_PROTOCAL_RTP_UDP, AUDIO_RTCP_HANDLE, SIGNAL_OVER_ZORV, false) != 0) {
            rtp->end_recv_data();
            rtcp->end_recv_data();
            free_input_port(rtp, rtcp);
            ++attempts;
            KEP_LOGLINE_ERROR(0, "retry to allocate input port.", "times is [%d]", attempts);
            continue;
        }
        if (rtp->set_stream_transfer(pStreamTransfer, NET_HANDLE_RTP) != 0) {
            KEP_LOGLINE_ERROR(0, "Set stream transfer[AUDIO_RTP_HANDLE] failed. logic error!", "%s", "");
            appexit();
        }
        if (rtcp->set_stream_transfer(pStreamTransfer, NET_HANDLE_RTCP) != 0) {
            KEP_LOGLINE_ERROR(0, "Set stream transfer[AUDIO_RTCP_HANDLE] failed. logic error!", "%s", "");
            appexit();
        }
        if (pStreamTransfer->add_input(rtp, AUDIO_RTP_HANDLE) != 0 ||
            pStreamTransfer->add_input(rtcp, AUDIO_RTCP_HANDLE) != 0) {
            KEP_LOGLINE_ERROR(0, "Add input port failed.", "%s", "");
            appexit();
        }
        pStreamTransfer->set_input_mode(CStream_Transfer::INPUT_UNICAST, false);
        nAPort = rtp->get_port();
        return 0;
    }
    KEP_LOGLINE_ERROR(0, "Fail to retry to allocate input port.", "times is [%d]", attempts);
    return -1;
}

int CPort_Manager::apply_input_shineport(unsigned int nProtocal, bool bIntelligent, unsigned short& nVPort,
                                         unsigned short& nAPort, unsigned short& nIPort, unsigned short& nNatVPort,
                                         unsigned short& nNatAPort, unsigned short& nNatIPort) {
    std::lock_guard<std::mutex> lock(m_natPortMutex);
    if (nProtocal == TRANS_PROTOCAL_RTP_UDP || nProtocal == TRANS_PROTOCAL_UDP) {
        auto v = m_udpRecvNatPortMap.find(nVPort);
        if (v != m_udpRecvNatPortMap.end()) nNatVPort = v->second;
        auto a = m_udpRecvNatPortMap.find(nAPort);
        if (a != m_udpRecvNatPortMap.end()) nNatAPort = a->second;
        if (bIntelligent) {
            auto i = m_udpRecvNatPortMap.find(nIPort);
            if (i != m_udpRecvNatPortMap.end()) nNatIPort = i->second;
        }
        return 0;
    }
    if (nProtocal == TRANS_PROTOCAL_RTP_TCP || nProtocal == TRANS_PROTOCAL_TCP) {
        auto v = m_tcpRecvNatPortMap.find(nVPort);
        if (v != m_tcpRecvNatPortMap.end()) nNatVPort = nNatAPort = nNatIPort = v->second;
        return 0;
    }
    KEP_LOGLINE_ERROR(0, "init shine port failed ", "as Src nVPort[%d] nAPort[%d] nIPort[%d] is not right.", nVPort,
                      nAPort, nIPort);
    return -1;
}

int CPort_Manager::free_input_port(CInput_Port* pInputPort) {
    if (pInputPort == nullptr) {
        KEP_LOGLINE_ERROR(0, "Input paramter is NULL.", "%s", "");
        return -1;
    }
    std::lock_guard<std::recursive_mutex> lock(input_udp_port_mutex_);
    if (input_udp_port_free_map_.count(pInputPort->get_port()) != 0) {
        KEP_LOGLINE_ERROR(0, "free_input_port", "free input[%d] source logic error!", pInputPort->get_port());
        appexit();
    }
    input_udp_port_free_map_[pInputPort->get_port()] = pInputPort;
    KEP_LOGLINE_DEBUG("free_input_port free:[%lu]", static_cast<unsigned long>(input_udp_port_free_map_.size()));
    return 0;
}

int CPort_Manager::free_input_port(CInput_Port*& pInputRtpPort, CInput_Port*& pInputRtcpPort) {
    if (pInputRtpPort == nullptr || pInputRtcpPort == nullptr) {
        KEP_LOGLINE_ERROR(0, "Input paramter is NULL.", "%s", "");
        return -1;
    }
    if (free_input_port(pInputRtpPort) != 0) {
        KEP_LOGLINE_ERROR(0, "free_input_portfail", " port:%d", pInputRtpPort->get_port());
    }
    if (free_input_port(pInputRtcpPort) != 0) {
        KEP_LOGLINE_ERROR(0, "free_input_portfail", " port:%d", pInputRtcpPort->get_port());
    }
    return 0;
}

int CPort_Manager::free_input_port(CInput_Port** pInputPort, bool bIntelligent, CInput_Port** pInputPort_I) {
    for (int i = 0; i < 4; ++i) {
        if (pInputPort == nullptr || pInputPort[i] == nullptr) return -1;
    }
    if (bIntelligent && (pInputPort_I == nullptr || pInputPort_I[0] == nullptr || pInputPort_I[1] == nullptr))
        return -1;
    std::lock_guard<std::recursive_mutex> lock(multi_input_udp_port_mutex_);
    std::vector<CInput_Port*> back;
    if (bIntelligent) {
        back.push_back(pInputPort_I[0]);
        back.push_back(pInputPort_I[1]);
    }
    for (int slot : {VIDEO_RTP_HANDLE, VIDEO_RTCP_HANDLE, AUDIO_RTP_HANDLE, AUDIO_RTCP_HANDLE})
        back.push_back(pInputPort[slot]);
    for (CInput_Port* p : back) {
        const unsigned short port = p->get_port();
        auto it = std::find_if(multi_input_udp_port_used_list_.begin(), multi_input_udp_port_used_list_.end(),
                               [port](CInput_Port* u) { return u->get_port() == port; });
        if (it != multi_input_udp_port_used_list_.end()) multi_input_udp_port_used_list_.erase(it);
        multi_input_udp_port_free_list_.push_back(p);
    }
    multi_input_udp_port_free_list_.sort([](CInput_Port* a, CInput_Port* b) { return a->get_port() < b->get_port(); });
    KEP_LOGLINE_DEBUG("free_input_port: multi input port used:[%lu] free:[%lu]",
                      static_cast<unsigned long>(multi_input_udp_port_used_list_.size()),
                      static_cast<unsigned long>(multi_input_udp_port_free_list_.size()));
    return 0;
}

int CPort_Manager::free_input_port(CInput_TCP_Acceptor* pInputAcceptor) {
    if (pInputAcceptor == nullptr) {
        KEP_LOGLINE_ERROR(0, "Input paramter is NULL.", "%s", "");
        return -1;
    }
    std::lock_guard<std::recursive_mutex> lock(input_tcp_port_mutex_);
    const unsigned short port = pInputAcceptor->get_port();
    for (CInput_TCP_Acceptor* a : input_tcp_port_free_list_) {
        if (a->get_port() == port) {
            KEP_LOGLINE_ERROR(0, "free input source logic error!", "port[%u]", port);
            appexit();
        }
    }
    input_tcp_port_free_list_.push_back(pInputAcceptor);
    auto it = std::find_if(input_tcp_port_used_list_.begin(), input_tcp_port_used_list_.end(),
                           [port](CInput_TCP_Acceptor* a) { return a->get_port() == port; });
    if (it != input_tcp_port_used_list_.end()) input_tcp_port_used_list_.erase(it);
    KEP_LOGLINE_DEBUG("free_input_port: input port Acceptor used:[%lu] free:[%lu]",
                      static_cast<unsigned long>(input_tcp_port_used_list_.size()),
                      static_cast<unsigned long>(input_tcp_port_free_list_.size()));
    return 0;
}

void CPort_Manager::SetUsedFlag(const char* newLenId, bool needBind) {
    if (!needBind) return;
    if (newLenId == nullptr) {
        KEP_LOGLINE_ERROR(0, "SetUsedFlag", "newLenID is NULL.");
        return;
    }
    std::lock_guard<std::recursive_mutex> lock(input_udp_port_mutex_);
    auto it = input_udp_port_bind_map.find(newLenId);
    if (it == input_udp_port_bind_map.end()) {
        KEP_LOGLINE_ERROR(0, "SetUsedFlag", "newLenID is not bound.");
        return;
    }
    it->second.isInUsed = false;
    KEP_LOGLINE_INFO("Success", "to set use-flag.");
}

int CPort_Manager::ReleaseBindToUnBind(const std::string& newLenId) {
    std::lock_guard<std::recursive_mutex> lock(input_udp_port_mutex_);
    auto it = input_udp_port_bind_map.find(newLenId);
    if (it != input_udp_port_bind_map.end()) {
        for (CInput_Port* p : it->second.bindUdpPortVector) {
            if (p != nullptr) input_udp_port_free_map_[p->get_port()] = p;
        }
        input_udp_port_bind_map.erase(it);
    }
    KEP_LOGLINE_INFO("ReleaseBindToUnBind", "input_udp_port_bind_map[%lu] input_udp_port_free_map=%lu newLenId[%s]",
                     static_cast<unsigned long>(input_udp_port_bind_map.size()),
                     static_cast<unsigned long>(input_udp_port_free_map_.size()), newLenId.c_str());
    return 0;
}

int CPort_Manager::Del_Bind_Map(const std::string& cameraCode) {
    char sql[1025] = {0};
    if (!CMUInfo::instance().getSQLExporter().GetSql("SELCET_TBL_VIDEO_STREAM_STREAM_TYPE", sql, sizeof(sql))) {
        KEP_LOGLINE_ERROR(0, "Del_Bind_Map", " SQL id = SELCET_TBL_VIDEO_STREAM_STREAM_TYPE.");
        return 1;
    }
    CMuDBConnection holder;
    IDBConnect* conn = holder.getConnection();
    if (conn == nullptr) {
        KEP_LOGLINE_ERROR(0, "The element", " [%s] is NULL!", "Failed to allocate database");
        return 1;
    }
    try {
        CDBParam param;
        param.SetString(cameraCode);
        IDBResultSet* rs = conn->Execute(sql, &param, 1);
        if (rs == nullptr) {
            KEP_LOGLINE_ERROR(0, "The element", " [%s] is NULL!", "Failed to get idbs.");
            return 1;
        }
        while (rs->HasNext()) {
            const int streamType = rs->GetInt();
            const std::string key = cameraCode + std::to_string(streamType);
            ReleaseBindToUnBind(key);
            KEP_LOGLINE_INFO("Delete bind map", " input udp port bind:[%lu] streamType[%s] newLenId[%s]",
                             static_cast<unsigned long>(bindMapSize()), std::to_string(streamType).c_str(),
                             key.c_str());
        }
        rs->Close();
    } catch (...) {
        KEP_LOGLINE_ERROR(0, "The element", " [%s] is NULL!", "Failed to get idbs.");
        return 1;
    }
    return 0;
}
