// Port configuration, the pools, the NAT port maps and the teardown.
#include "Port_Manager.h"

#include "GeConfig.h"
#include "Input_Port.h"
#include "Input_TCP_Acceptor.h"
#include "KepLogLine.h"
#include "Live_Media_Queue.h"
#include "NVR_Reactor.h"
#include "Output_Port.h"
#include "Output_TCP_Acceptor.h"
#include "SSUtilities.h"
#include "Stream_Transfer.h"

#include <cstdio>
#include <cstdlib>
#include <new>

namespace {

CPort_Manager port_manager_instance_;

void ConfigAlarm(const char* key, const char* desc) {
    // The alarm service is another subsystem of the unit; until it is built the
    // configuration alarm goes to the run log.
    KEP_LOGLINE_WARN("ALARM_MU_CONFIG_READ_FAIL", "Location=./kep_mu/config/MU.conf,ParaName=%s %s", key,
                     desc != nullptr ? desc : "");
}

std::string ReadText(const char* section, const char* key, int size, bool* found = nullptr) {
    std::vector<char> buffer(static_cast<size_t>(size) + 1, '\0');
    const bool ok = CGE_Config::instance()->get(section, key, buffer.data(), size + 1) == 0;
    if (found != nullptr) *found = ok;
    return ok ? std::string(buffer.data()) : std::string();
}

}  // namespace

std::string SplitString(const std::string& src, std::string& dst1, std::string& dst2, char symbol) {
    const size_t pos = src.find(symbol);
    if (pos == std::string::npos) {
        dst1 = src;
        return dst1;
    }
    dst1 = src.substr(0, pos);
    dst2 = src.substr(pos + 1);
    return dst1;
}

int ParsePortCfg(const std::string& key, const std::string& text, std::list<PortSegment>& portSegmentList) {
    int count = 0;
    std::string rest = text;
    bool last = false;
    while (!last) {
        std::string segment;
        const size_t comma = rest.find(',');
        if (comma == std::string::npos) {
            segment = rest;
            last = true;
        } else {
            segment = rest.substr(0, comma);
            rest = rest.substr(comma + 1);
        }
        const size_t dash = segment.find('-');
        if (dash == std::string::npos) {
            KEP_LOGLINE_ERROR(1, "CPort_Manager init_port", "invalid conifg[%s:%s]", key.c_str(), segment.c_str());
            continue;
        }
        const uint16_t start = static_cast<uint16_t>(std::atoi(segment.substr(0, dash).c_str()));
        const uint16_t end = static_cast<uint16_t>(std::atoi(segment.substr(dash + 1).c_str()));
        if (start > end) continue;
        count += end - start + 1;
        KEP_LOGLINE_INFO("CPort_Manager init_port", "port[%s:%u~%u]", key.c_str(), start, end);
        portSegmentList.push_back(PortSegment{start, end});
    }
    return count;
}

int GetPortCfg(const std::string& portType, std::list<PortSegment>& portSegmentList) {
    return ParsePortCfg(portType, ReadText("MU_MEDIA", portType.c_str(), 255), portSegmentList);
}

CPort_Manager* CPort_Manager::instance() { return &port_manager_instance_; }

CPort_Manager::CPort_Manager()
    : running_(true),
      lens_total_(0),
      max_lens_(0),
      max_reserved_lens_(0),
      trans_num_total_(0),
      p_stream_transfer_v_(nullptr),
      p_cu_reactor_(nullptr),
      p_Stream_tranfer_reactor_(nullptr),
      timer_id_(-1),
      iNvrType(0),
      p_media_queue_(nullptr),
      m_pLastMsgNum(nullptr),
      send_thread_cnt_(0),
      recv_thread_cnt_(0),
      m_uiRecordStreamRateTotal(0),
      m_uiBackUpStreamRateTotal(0),
      m_uiReplayStreamRateTotal(0),
      m_uiSrcBackUpStreamRateTotal(0),
      m_uiStreamRateTotal(0),
      m_uiReplayRateTotal(0),
      m_uiSrcBackupRateTotal(0),
      m_uiPlatformBackupCodeRateSpeed(1),
      m_uiPUBackupCodeRateSpeed(1) {}

CPort_Manager::~CPort_Manager() {
    try {
        release();
    } catch (...) {
        KEP_LOGLINE_INFO("Port manager", "release failed, record bandwidth total[%u]",
                         m_uiRecordStreamRateTotal.load());
    }
}

int CPort_Manager::config() {
    bool found = false;
    std::string text = ReadText("MU_MEDIA", "SendMediaThread", 127, &found);
    if (!found) {
        KEP_LOGLINE_DEBUG("No item[%s] in section[%s].", "SendMediaThread", "MU_MEDIA");
        text = "10";
    }
    send_thread_cnt_ = static_cast<uint16_t>(std::atoi(text.c_str()));
    text = ReadText("MU_MEDIA", "RecvMediaThread", 127, &found);
    if (!found) {
        KEP_LOGLINE_DEBUG("No item[%s] in section[%s].", "RecvMediaThread", "MU_MEDIA");
        text = "10";
    }
    recv_thread_cnt_ = static_cast<uint16_t>(std::atoi(text.c_str()));
    return 0;
}

int CPort_Manager::init(int nMaxLens, int nMaxReservedLens) {
    config();
    bool found = false;
    const std::string type = ReadText("KEP_MU", "MUType", 127, &found);
    if (!found) {
        KEP_LOGLINE_ERROR(0, "Failure to get", " config item [%s] in secction[%s]", "MUType", "KEP_MU");
        ConfigAlarm("MUType", nullptr);
        return -1;
    }
    if (digit_check(type.c_str()) != 0) {
        iNvrType = 0;
        char desc[300];
        std::snprintf(desc, sizeof(desc), "CurrentValue=%s,DefaultValue=%d", type.c_str(), 0);
        ConfigAlarm("MUType", desc);
    } else {
        iNvrType = std::atoi(type.c_str());
    }
    set_lens_limits(nMaxLens, nMaxReservedLens);
    KEP_LOGLINE_INFO("init port manager", "lens_total_ %d, trans num max %d, maxlens %d", lens_total_, trans_num_total_,
                     max_lens_);
    if (init_resource() != 0) {
        KEP_LOGLINE_ERROR(0, "resource init error.", "%s", "");
        return -1;
    }
    if (init_thread() != 0) {
        KEP_LOGLINE_ERROR(0, "thread init error.", "%s", "");
        return -1;
    }
    UpdateMaxRecordBandWidth();
    UpdateMaxReplayBandWidth();
    const char* keys[2] = {"PlatformBackupCodeRateSpeed", "PUBackupCodeRateSpeed"};
    int* targets[2] = {&m_uiPlatformBackupCodeRateSpeed, &m_uiPUBackupCodeRateSpeed};
    for (int i = 0; i < 2; ++i) {
        *targets[i] = 1;
        const std::string value = ReadText("MBU_CFG", keys[i], 10, &found);
        if (!found || digit_check(value.c_str()) != 0) {
            KEP_LOGLINE_ERROR(0, "Failure to get", " config item %s in secction[MBU_CFG]", keys[i]);
            ConfigAlarm(keys[i], nullptr);
            continue;
        }
        if (!value.empty()) *targets[i] = std::atoi(value.c_str());
    }
    return 0;
}

void CPort_Manager::set_lens_limits(int nMaxLens, int nMaxReservedLens) {
    max_lens_ = static_cast<int16_t>(nMaxLens);
    max_reserved_lens_ = static_cast<int16_t>(nMaxReservedLens);
    lens_total_ = max_lens_;
    trans_num_total_ = static_cast<int16_t>(2 * lens_total_);
    if (trans_num_total_ > 2048) trans_num_total_ = 2048;
}

int CPort_Manager::init_port() {
    if (send_thread_cnt_ == 0 || recv_thread_cnt_ == 0) {
        KEP_LOGLINE_ERROR(2, "CPort_Manager init_port", "thread cnt invalid, sendThread[%u] recvThread[%u]",
                          send_thread_cnt_, recv_thread_cnt_);
        return 1;
    }
    if (p_stream_transfer_v_ == nullptr && trans_num_total_ > 0) {
        p_stream_transfer_v_ = new (std::nothrow) CStream_Transfer[static_cast<size_t>(trans_num_total_)];
        if (p_stream_transfer_v_ == nullptr) return 1;
        for (int i = 0; i < trans_num_total_; ++i) {
            if (p_stream_transfer_v_[i].init(trans_num_total_) != 0) return 1;
            stream_trans_free_list_.push_back(&p_stream_transfer_v_[i]);
        }
    }
    const char* keys[5] = {"UdpRecvMediaPort", "UdpSendMediaPort", "TcpRecvMediaPort", "TcpSendMediaPort",
                           "MultiUdpRecvMediaPort"};
    for (int which = 0; which < 5; ++which) {
        std::list<PortSegment> segments;
        GetPortCfg(keys[which], segments);
        unsigned k = 0;
        for (const PortSegment& seg : segments) {
            for (unsigned p = seg.startPort; p <= seg.endPort; ++p, ++k) {
                const uint16_t port = static_cast<uint16_t>(p);
                NVR_Reactor* recvReactor = pu_reactor_vector_[k % recv_thread_cnt_];
                ACE_Reactor* sendReactor = recv_data_reactor_vector_[k % send_thread_cnt_];
                CLive_Media_Queue* queue = &p_media_queue_[k % send_thread_cnt_];
                int rc = 0;
                if (which == 0 || which == 4) {
                    CInput_Port* in = new (std::nothrow) CInput_Port();
                    if (in == nullptr) return 1;
                    rc = in->init(port, recvReactor, queue, TRANS_PROTOCAL_RTP_UDP);
                    if (rc != 0) {
                        delete in;
                    } else {
                        all_input_ports_.push_back(in);
                        if (which == 0) {
                            input_udp_port_free_map_[port] = in;
                        } else {
                            multi_input_udp_port_free_list_.push_back(in);
                        }
                    }
                } else if (which == 1) {
                    COutput_Port* out = new (std::nothrow) COutput_Port();
                    if (out == nullptr) return 1;
                    rc = out->init(nullptr, sendReactor, port);
                    if (rc != 0) {
                        delete out;
                    } else {
                        all_output_ports_.push_back(out);
                        output_udp_port_free_list_.push_back(out);
                    }
                } else if (which == 2) {
                    CInput_TCP_Acceptor* acc = new (std::nothrow) CInput_TCP_Acceptor();
                    if (acc == nullptr) return 1;
                    rc = acc->init(port, recvReactor, queue);
                    if (rc != 0) {
                        delete acc;
                    } else {
                        all_input_acceptors_.push_back(acc);
                        input_tcp_port_free_list_.push_back(acc);
                    }
                } else {
                    COutput_TCP_Acceptor* acc = new (std::nothrow) COutput_TCP_Acceptor();
                    if (acc == nullptr) return 1;
                    rc = acc->init(port, sendReactor, nullptr);
                    if (rc != 0) {
                        delete acc;
                    } else {
                        all_output_acceptors_.push_back(acc);
                        output_tcp_port_free_list_.push_back(acc);
                    }
                }
                if (rc != 0) {
                    KEP_LOGLINE_ERROR(1, "CPort_Manager init_port", "failed, Link init failed, port[%s:%u]",
                                      keys[which], port);
                    return 1;
                }
                if (p == 65535) break;
            }
        }
    }
    const int result = InitInerPort();
    FlushNatPort("NatTcpStartPort", false, ReadText("MU_MEDIA", "NatTcpStartPort", 255));
    FlushNatPort("NatUdpStartPort", false, ReadText("MU_MEDIA", "NatUdpStartPort", 255));
    KEP_LOGLINE_INFO("CPort_Manager init_port",
                     "success, [input_udp_port_free_map_:%lu] [UdpSendMediaPort:%lu] [TcpRecvMediaPort:%lu] "
                     "[TcpSendMediaPort:%lu] [MultiUdpRecvMediaPort:%lu] [input_udp_port_bind_map:%lu]"
                     "[iner_output_udp_port_free_list_:%lu]",
                     input_udp_port_free_map_.size(), output_udp_port_free_list_.size(),
                     input_tcp_port_free_list_.size(), output_tcp_port_free_list_.size(),
                     multi_input_udp_port_free_list_.size(), input_udp_port_bind_map.size(),
                     iner_output_udp_port_free_list_.size());
    return result;
}

int CPort_Manager::InitInerPort() {
    std::list<PortSegment> segments;
    const std::string key = "InerUdpSendMediaPort";
    GetPortCfg(key, segments);
    int k = 0;
    for (const PortSegment& seg : segments) {
        for (unsigned p = seg.startPort; p <= seg.endPort; ++p, ++k) {
            if (InitInerOutPort(key, static_cast<unsigned short>(p), k) != 0) {
                KEP_LOGLINE_ERROR(0, "InitInerPort failed.", "PortType is [%s].", key.c_str());
                return 1;
            }
            if (p == 65535) break;
        }
    }
    return 0;
}

int CPort_Manager::InitInerOutPort(const std::string& portType, unsigned short unmPort, int portCnt) {
    COutput_Port* out = new (std::nothrow) COutput_Port();
    if (out == nullptr) return 1;
    if (send_thread_cnt_ == 0 ||
        out->init(nullptr, recv_data_reactor_vector_[static_cast<unsigned>(portCnt) % send_thread_cnt_], unmPort) !=
            0) {
        delete out;
        KEP_LOGLINE_ERROR(1, "CPort_Manager init_port", "failed, Link init failed, port[%s:%u]", portType.c_str(),
                          unmPort);
        return 1;
    }
    all_output_ports_.push_back(out);
    iner_output_udp_port_free_list_.push_back(out);
    return 0;
}

void CPort_Manager::GetMulticastPort(unsigned short& minMulticastPort, unsigned short& maxMulticastPort) {
    std::list<PortSegment> segments;
    GetPortCfg("MultiUdpRecvMediaPort", segments);
    if (segments.empty()) return;
    minMulticastPort = segments.front().startPort;
    maxMulticastPort = segments.front().endPort;
}

void CPort_Manager::FlushNatPort(const std::string& portType, bool isDelete, const std::string& portStr) {
    if (!isDelete && portStr == "0") {
        KEP_LOGLINE_ERROR(1, "CPort_Manager FlushNatPort", "failed, port is invalid[%s]", portStr.c_str());
        return;
    }
    const bool single = portStr.find('-') == std::string::npos;
    {
        std::lock_guard<std::mutex> lock(m_natPortMutex);
        if (portType == "NatTcpStartPort") {
            if (!isDelete) InsertPort2Map(m_tcpRecvNatPortMap, "TcpRecvMediaPort", portStr, single);
        } else if (portType == "NatUdpStartPort") {
            if (!isDelete) InsertPort2Map(m_udpRecvNatPortMap, "UdpRecvMediaPort", portStr, single);
        } else {
            KEP_LOGLINE_WARN("CPort_Manager FlushNatPort", "unknow port type!");
        }
    }
    KEP_LOGLINE_INFO("CPort_Manager FlushNatPort", "success, portType[%s] portStr[%s]", portType.c_str(),
                     portStr.c_str());
}

void CPort_Manager::InsertPort2Map(std::map<unsigned short, unsigned short>& natPortList, const std::string& portType,
                                   const std::string& portStr, bool isSinglePort) {
    std::list<PortSegment> local;
    GetPortCfg(portType, local);
    if (isSinglePort) {
        natPortList.clear();
        uint16_t n = static_cast<uint16_t>(std::atoi(portStr.c_str()));
        for (const PortSegment& seg : local) {
            for (unsigned p = seg.startPort; p <= seg.endPort; ++p) {
                natPortList.emplace(static_cast<unsigned short>(p), n);
                n = static_cast<uint16_t>(n + 1);
                if (p == 65535) break;
            }
        }
        return;
    }
    std::list<PortSegment> nat;
    int count = 0;
    if (ParseMultiPort(portStr, nat, count) != 0) return;
    if (nat.size() != local.size()) {
        KEP_LOGLINE_ERROR(1, "InsertPort2Map ", "failed, port count not same, portStr[%s]", portStr.c_str());
        return;
    }
    natPortList.clear();
    auto n = nat.begin();
    for (const PortSegment& seg : local) {
        for (unsigned p = seg.startPort; p <= seg.endPort; ++p) {
            natPortList.emplace(static_cast<unsigned short>(p),
                                static_cast<unsigned short>(n->startPort + (p - seg.startPort)));
            if (p == 65535) break;
        }
        ++n;
    }
}

int CPort_Manager::ParseMultiPort(const std::string& port, std::list<PortSegment>& portList, int& count) {
    count = 0;
    std::string rest = port;
    bool last = false;
    while (!last) {
        std::string segment;
        const size_t comma = rest.find(',');
        if (comma == std::string::npos) {
            segment = rest;
            last = true;
        } else {
            segment = rest.substr(0, comma);
            rest = rest.substr(comma + 1);
            ++count;
        }
        const size_t dash = segment.find('-');
        if (dash == std::string::npos) {
            KEP_LOGLINE_ERROR(1, "ParseMultiPort ", "invalid conifg[%s]", segment.c_str());
            return 1;
        }
        const int start = std::atoi(segment.substr(0, dash).c_str());
        const int end = std::atoi(segment.substr(dash + 1).c_str());
        if (start < 1 || start > 65535 || end < 1 || end > 65535 || start >= end) {
            KEP_LOGLINE_ERROR(1, "ParseMultiPort ", "invaild port[%u~%u]", static_cast<unsigned>(start),
                              static_cast<unsigned>(end));
            return 1;
        }
        KEP_LOGLINE_INFO("ParseMultiPort ", "port[%u~%u]", static_cast<unsigned>(start), static_cast<unsigned>(end));
        portList.push_back(PortSegment{static_cast<uint16_t>(start), static_cast<uint16_t>(end)});
    }
    return 0;
}

// The port objects themselves are deleted once, from the registry, by release.
void CPort_Manager::Release_Bind_Port() { input_udp_port_bind_map.clear(); }

void CPort_Manager::RealseInerPort() { iner_output_udp_port_free_list_.clear(); }

// ---- read-only views ----

size_t CPort_Manager::freeUdpInputCount() {
    std::lock_guard<std::recursive_mutex> lock(input_udp_port_mutex_);
    return input_udp_port_free_map_.size();
}

size_t CPort_Manager::bindMapSize() {
    std::lock_guard<std::recursive_mutex> lock(input_udp_port_mutex_);
    return input_udp_port_bind_map.size();
}

size_t CPort_Manager::freeUdpOutputCount() {
    std::lock_guard<std::recursive_mutex> lock(output_udp_port_mutex_);
    return output_udp_port_free_list_.size();
}

size_t CPort_Manager::freeInerOutputCount() {
    std::lock_guard<std::recursive_mutex> lock(iner_output_udp_port_mutex_);
    return iner_output_udp_port_free_list_.size();
}

size_t CPort_Manager::freeTcpInputCount() {
    std::lock_guard<std::recursive_mutex> lock(input_tcp_port_mutex_);
    return input_tcp_port_free_list_.size();
}

size_t CPort_Manager::freeTcpOutputCount() {
    std::lock_guard<std::recursive_mutex> lock(output_tcp_port_mutex_);
    return output_tcp_port_free_list_.size();
}

size_t CPort_Manager::freeMultiInputCount() {
    std::lock_guard<std::recursive_mutex> lock(multi_input_udp_port_mutex_);
    return multi_input_udp_port_free_list_.size();
}

size_t CPort_Manager::freeTransferCount() {
    std::lock_guard<std::recursive_mutex> lock(stream_trans_mutex_);
    return stream_trans_free_list_.size();
}

size_t CPort_Manager::runningTransferCount() {
    std::lock_guard<std::recursive_mutex> lock(stream_trans_mutex_);
    return stream_transfer_map_.size();
}

std::list<uint16_t> CPort_Manager::freeUdpOutputPorts() {
    std::lock_guard<std::recursive_mutex> lock(output_udp_port_mutex_);
    std::list<uint16_t> ports;
    for (COutput_Port* p : output_udp_port_free_list_) ports.push_back(p->port());
    return ports;
}

std::map<unsigned short, unsigned short> CPort_Manager::natMap(bool tcp) {
    std::lock_guard<std::mutex> lock(m_natPortMutex);
    return tcp ? m_tcpRecvNatPortMap : m_udpRecvNatPortMap;
}

CLive_Media_Queue* CPort_Manager::mediaQueue(unsigned i) const {
    return (p_media_queue_ != nullptr && i < send_thread_cnt_) ? &p_media_queue_[i] : nullptr;
}
