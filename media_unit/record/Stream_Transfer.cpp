#include "Stream_Transfer.h"

#include "Input_Port.h"
#include "Input_TCP_Acceptor.h"
#include "KepLogLine.h"
#include "MediaFraming.h"
#include "Port_Manager.h"
#include "RecvMediaBuf.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

CStream_Transfer::CStream_Transfer()
    : m_enTransferState(TRANSFER_IS_FREE),
      m_bIsIniting(false),
      m_isReset(false),
      m_bSignalComplete(false),
      m_info{},
      m_unServiceType(0),
      m_unExDomain(0),
      m_isFEC(CHECK_FEC_NO),
      m_strRtspID{},
      m_alarmSrcPort(0),
      m_inputs{},
      m_inputsIntel{},
      m_pAcceptor(nullptr),
      m_inputMode(INPUT_NONE),
      m_inputIntel(false),
      m_clients(0),
      m_emptyChecks(0),
      m_packets(0),
      m_bytes(0),
      m_lost(0),
      m_rrCount(0),
      m_packetsSinceLoss(0),
      m_lastRR{} {}

int CStream_Transfer::init(int /*maxForwards*/) {
    reset();
    return 0;
}

void CStream_Transfer::reset() {
    {
        std::lock_guard<std::recursive_mutex> lock(mutex_);
        m_bIsIniting = false;
        m_isReset = true;
        m_bSignalComplete = false;
        m_sdp.clear();
        std::memset(&m_info, 0, sizeof(m_info));
        m_unServiceType = 0;
        m_unExDomain = 0;
        std::memset(m_strRtspID, 0, sizeof(m_strRtspID));
        m_alarmSrcPort = 0;
        m_conflicts.clear();
        m_conflictTimes.clear();
        m_conflictCameraIp.clear();
        std::fill(std::begin(m_inputs), std::end(m_inputs), nullptr);
        std::fill(std::begin(m_inputsIntel), std::end(m_inputsIntel), nullptr);
        m_pAcceptor = nullptr;
        m_inputMode = INPUT_NONE;
        m_inputIntel = false;
        m_clientList.clear();
        m_clients = 0;
        m_emptyChecks = 0;
        m_isMilestone = false;
        m_progression = 0;
        m_domainCode.clear();
        m_mduClients = 0;
        m_milestoneCurrent = 0;
    }
    std::lock_guard<std::mutex> lock(m_seqMutex);
    m_packets = 0;
    m_bytes = 0;
    m_lost = 0;
    m_rrCount = 0;
    m_lastSeq.clear();
    m_packetsSinceLoss = 0;
    m_lastRR = RTCP_RR_PACKET{};
}

void CStream_Transfer::set_transfer_state(_TRANSFER_STATE state) {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    m_enTransferState = state;
}

void CStream_Transfer::waitIniting() const {
    while (m_bIsIniting) std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

std::string CStream_Transfer::getSdpInfo() const {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    return m_sdp;
}

void CStream_Transfer::setSdpInfo(const std::string& sdp) {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    m_sdp = sdp;
}

void CStream_Transfer::set_stream_trans_info(const Stream_Trans_Info& info) {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    m_info = info;
}

Stream_Trans_Info CStream_Transfer::get_stream_trans_info() const {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    return m_info;
}

std::string CStream_Transfer::get_stream_newId() const {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    return std::string(m_info.str_newLens_id, strnlen(m_info.str_newLens_id, sizeof(m_info.str_newLens_id)));
}

void CStream_Transfer::setSessionID(const std::string& id) {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    std::snprintf(m_strRtspID, sizeof(m_strRtspID), "%.32s", id.c_str());
}

std::string CStream_Transfer::get_stream_sessionId() const {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    return m_strRtspID;
}

void CStream_Transfer::SetStreamConflict(const std::string& cameraIp, const std::string& conflictIp) {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    if (std::find(m_conflicts.begin(), m_conflicts.end(), conflictIp) == m_conflicts.end()) {
        m_conflicts.push_back(conflictIp);
    }
    m_conflictCameraIp = cameraIp;
    m_conflictTimes[conflictIp] = std::time(nullptr);
    KEP_LOGLINE_DEBUG("stream conflict camera[%s] source[%s]", cameraIp.c_str(), conflictIp.c_str());
}

bool CStream_Transfer::GetStreamConflict(_STREAM_CONFLITC_INFO& info) const {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    const time_t now = std::time(nullptr);
    info.streamConflictArr_list.clear();
    for (const auto& entry : m_conflictTimes) {
        if (now - entry.second <= 14) info.streamConflictArr_list.push_back(entry.first);
    }
    if (info.streamConflictArr_list.empty()) return false;
    std::snprintf(info.chCameraIP, sizeof(info.chCameraIP), "%s", m_conflictCameraIp.c_str());
    std::snprintf(info.chCameraCode, sizeof(info.chCameraCode), "%.32s", m_info.str_lens_id);
    std::snprintf(info.chCameraName, sizeof(info.chCameraName), "%.128s", m_info.dev_name);
    return true;
}

std::list<std::string> CStream_Transfer::getStreamConflicts() const {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    return m_conflicts;
}

int CStream_Transfer::GetParaMeter(char* alarm, int len) const {
    if (alarm == nullptr || len <= 0) return 1;
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    const int n = std::snprintf(alarm, static_cast<size_t>(len), "%.32s,%d", m_info.str_lens_id, m_info.stream_type);
    return (n < 0 || n >= len) ? 1 : 0;
}

int CStream_Transfer::add_input(CInput_Port* port, int slot) {
    if (port == nullptr || slot < 0 || slot > 3) return -1;
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    m_inputs[slot] = port;
    port->set_alloc_state(true);
    return 0;
}

int CStream_Transfer::add_input_i(CInput_Port* port, int slot) {
    if (port == nullptr || slot < 0 || slot > 1) return -1;
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    m_inputsIntel[slot] = port;
    port->set_alloc_state(true);
    return 0;
}

int CStream_Transfer::add_input_acceptor(CInput_TCP_Acceptor* acceptor) {
    if (acceptor == nullptr) return -1;
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    m_pAcceptor = acceptor;
    m_inputMode = INPUT_TCP;
    return 0;
}

CInput_Port* CStream_Transfer::input(int slot) const {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    return (slot >= 0 && slot < 4) ? m_inputs[slot] : nullptr;
}

CInput_Port* CStream_Transfer::input_i(int slot) const {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    return (slot >= 0 && slot < 2) ? m_inputsIntel[slot] : nullptr;
}

void CStream_Transfer::set_input_mode(InputMode mode, bool intelligent) {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    m_inputMode = mode;
    m_inputIntel = intelligent;
}

void CStream_Transfer::del_client_stream() {
    CInput_Port* ports[4];
    CInput_Port* intel[2];
    CInput_TCP_Acceptor* acceptor;
    InputMode mode;
    bool withIntel;
    std::string key;
    {
        std::lock_guard<std::recursive_mutex> lock(mutex_);
        std::copy(std::begin(m_inputs), std::end(m_inputs), ports);
        std::copy(std::begin(m_inputsIntel), std::end(m_inputsIntel), intel);
        acceptor = m_pAcceptor;
        mode = m_inputMode;
        withIntel = m_inputIntel;
        key.assign(m_info.str_newLens_id, strnlen(m_info.str_newLens_id, sizeof(m_info.str_newLens_id)));
        std::fill(std::begin(m_inputs), std::end(m_inputs), nullptr);
        std::fill(std::begin(m_inputsIntel), std::end(m_inputsIntel), nullptr);
        m_pAcceptor = nullptr;
        m_inputMode = INPUT_NONE;
    }
    CPort_Manager* pm = CPort_Manager::instance();
    for (CInput_Port* p : ports) {
        if (p != nullptr) p->end_recv_data();
    }
    for (CInput_Port* p : intel) {
        if (p != nullptr) p->end_recv_data();
    }
    switch (mode) {
        case INPUT_BOUND:
            pm->SetUsedFlag(key.c_str(), true);
            break;
        case INPUT_MULTICAST:
            if (ports[0] != nullptr) pm->free_input_port(ports, withIntel, intel);
            break;
        case INPUT_UNICAST:
            if (ports[0] != nullptr && ports[1] != nullptr) pm->free_input_port(ports[0], ports[1]);
            if (ports[2] != nullptr && ports[3] != nullptr) pm->free_input_port(ports[2], ports[3]);
            if (intel[0] != nullptr && intel[1] != nullptr) pm->free_input_port(intel[0], intel[1]);
            break;
        case INPUT_TCP:
            if (acceptor != nullptr) {
                acceptor->stopAcceptor();
                pm->free_input_port(acceptor);
            }
            break;
        case INPUT_NONE:
            break;
    }
    set_transfer_state(TRANSFER_IS_FREE);
}

int CStream_Transfer::add_client(CMedia_Client_Base* client) {
    if (client == nullptr) return -1;
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    m_clientList.push_back(client);
    m_clients = static_cast<int>(m_clientList.size());
    m_emptyChecks = 0;
    return 0;
}

int CStream_Transfer::del_client_only(CMedia_Client_Base* client) {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    m_clientList.remove(client);
    m_clients = static_cast<int>(m_clientList.size());
    return m_clientList.empty() ? 1 : 0;
}

void CStream_Transfer::all_client(std::list<CMedia_Client_Base*>& clients) const {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    clients.insert(clients.end(), m_clientList.begin(), m_clientList.end());
}

bool CStream_Transfer::DecideTimeOut() {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    if (!m_clientList.empty()) {
        m_emptyChecks = 0;
        return false;
    }
    return ++m_emptyChecks > 3;
}

int CStream_Transfer::send_media(ACE_Message_Block* mb) {
    if (mb == nullptr) return -1;
    NRU_MEDIA_RECV_HDR* hdr = RecvHeader(mb);
    m_packets++;
    m_bytes += mb->length();
    const char* rtp = hdr->RtpPack.FixedHead;
    if (rtp == nullptr || hdr->RtpPack.PacketLen < 12) return 0;
    const uint32_t ssrc = RtpSsrc(rtp);
    const uint16_t seq = RtpSeq(rtp);
    int gap = 0;
    {
        std::lock_guard<std::mutex> lock(m_seqMutex);
        ++m_packetsSinceLoss;
        auto it = m_lastSeq.find(ssrc);
        if (it == m_lastSeq.end()) {
            m_lastSeq.emplace(ssrc, seq);
        } else {
            const int16_t diff = static_cast<int16_t>(static_cast<uint16_t>(seq - it->second));
            if (diff > 1) gap = diff - 1;
            if (diff > 0) it->second = seq;
        }
    }
    if (gap > 0) {
        m_lost += static_cast<uint64_t>(gap);
        _LosePackageInfo_ST info{};
        const Stream_Trans_Info stream = get_stream_trans_info();
        std::snprintf(info.DevCode, sizeof(info.DevCode), "%.32s", stream.str_lens_id);
        std::snprintf(info.DevName, sizeof(info.DevName), "%.128s", stream.dev_name);
        info.LoseNum = gap;
        {
            std::lock_guard<std::mutex> lock(m_seqMutex);
            info.TotalNum = static_cast<int64_t>(m_packetsSinceLoss) + gap;
            m_packetsSinceLoss = 0;
        }
        CPort_Manager::instance()->addLosePackage(info);
    }
    return 0;
}

// The error-correction layer is a pass-through until the codec library exists.
int CStream_Transfer::decodeFec(ACE_Message_Block* mb, unsigned long /*thread*/) { return send_media(mb); }
int CStream_Transfer::decodeSec(ACE_Message_Block* mb, unsigned long /*thread*/) { return send_media(mb); }

long CStream_Transfer::send_audio_stream(const char* buf, int size) {
    if (buf == nullptr) {
        KEP_LOGLINE_DEBUG("invalid parameter!");
        return -1;
    }
    CInput_Port* audio = input(AUDIO_RTP_HANDLE);
    if (audio == nullptr) return -1;
    return audio->send_audio_stream(buf, size);
}

void CStream_Transfer::sendRtcpRR2Pu(const RTCP_RR_PACKET& rr) {
    std::lock_guard<std::mutex> lock(m_seqMutex);
    m_lastRR = rr;
    m_rrCount++;
}

RTCP_RR_PACKET CStream_Transfer::lastRR() const {
    std::lock_guard<std::mutex> lock(m_seqMutex);
    return m_lastRR;
}

void CStream_Transfer::setProgressionTransmit(unsigned flag, const std::string& domain) {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    m_progression = flag;
    m_domainCode = domain;
}

std::string CStream_Transfer::get_agent_domain() const {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    return m_domainCode;
}
