#include <ace/Guard_T.h>

#include "VuzPortMgr.h"

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <new>

#include <json/json.h>

#include "BPMemStat.h"
#include "Cmd.h"
#include "Dispatcher.h"
#include "KepLogLine.h"
#include "TransactionMgr.h"
#include "VuzConfigCenter.h"
#include "VuzConnectionMgr.h"

namespace {
const uint32_t LEASE_COUNT = 10;
const uint32_t LEASE_TIMEOUT_S = 5;
const uint32_t REPORT_TIMEOUT_S = 0;
const uint32_t MAIN_SERVICE_ID = 1;
const int MAIN_SERVICE_ELEMENT_TYPE = 40105;
const size_t ZORV_HEADER_LEN = 116;

const char* MsgName(uint32_t msgType) {
    return msgType == ZORV_PLUGIN_APPLY_PORTLIST_DATA_REQ ? "[ZORV_PLUGIN_APPLY_PORTLIST_DATA_REQ]"
                                                          : "[ZORV_PLUGIN_SEND_PORTLIST_DATA_REQ]";
}

std::string CompactJson(const Json::Value& value) {
    Json::StreamWriterBuilder builder;
    builder["indentation"] = "";
    return Json::writeString(builder, value) + "\n";
}

// The gateway main service over the connection manager's link.
class CMainServicePortPeer : public IPortLeasePeer {
public:
    int Exchange(uint32_t msgType, const std::string& body, uint32_t timeoutSec, std::string& answerBody) override {
        uint32_t elementType = 0;
        std::string linkId;
        if (!CVuzConnectionMgr::Instance().GetLinkInfoByType(BP::SUBSYS_VUZ, elementType, linkId)) return 1;
        const std::string transId = BP::CMKTransID::Instance().GenerateTransID();
        std::unique_ptr<BP::CCmd> answer(CVuzConnectionMgr::Instance().SyncSendReqMsg(
            MAIN_SERVICE_ID, MAIN_SERVICE_ELEMENT_TYPE, linkId.c_str(), transId, msgType, body.data(),
            static_cast<uint32_t>(body.size()), timeoutSec));
        if (!answer) {
            KEP_LOGLINE_ERROR(1, "CVuzPortMgr", "%sthe cmdReturnData is null", MsgName(msgType));
            return 1;
        }
        ACE_Message_Block* block = answer->GetMsgBlock();
        if (block == nullptr) {
            KEP_LOGLINE_ERROR(1, "CVuzPortMgr", "the zorvMsgBlock is null");
            return 1;
        }
        answerBody.clear();
        size_t skip = ZORV_HEADER_LEN;
        for (const ACE_Message_Block* part = block; part != nullptr; part = part->cont()) {
            const size_t length = part->length();
            if (skip >= length) {
                skip -= length;
                continue;
            }
            answerBody.append(part->rd_ptr() + skip, length - skip);
            skip = 0;
        }
        return 0;
    }
};

CMainServicePortPeer& MainServicePeer() {
    static CMainServicePortPeer peer;
    return peer;
}
}  // namespace

CVuzPortMgr CVuzPortMgr::m_Instance;

CVuzPortMgr::CVuzPortMgr(IPortLeasePeer* peer) : m_bIsInited(false), m_pLeasePeer(peer) {}

CVuzPortMgr::~CVuzPortMgr() { ClearPortElement(); }

CVuzPortMgr& CVuzPortMgr::Instance() { return m_Instance; }

bool CVuzPortMgr::Init() {
    ACE_Guard<ACE_Recursive_Thread_Mutex> guard(m_portElementMapMutex);
    if (m_bIsInited) {
        KEP_LOGLINE_INFO("CVuzPortMgr::Init", "VUZ port mgr init, Flag is true.");
        return true;
    }
    ClearPortElement();
    KEP_LOGLINE_INFO("CVuzPortMgr::Init", "start init");
    CPortElement* udp = BP_New<CUDPPortElement>(BP_MEM_ID_MAX);
    CPortElement* tcp = BP_New<CTCPPortElement>(BP_MEM_ID_MAX);
    if (udp == nullptr || tcp == nullptr) {
        BP_Delete(udp, BP_MEM_ID_MAX);
        BP_Delete(tcp, BP_MEM_ID_MAX);
        return false;
    }
    udp->Init();
    tcp->Init();
    m_portElementMap[VUZ_MEDIA_SEND_UDP] = udp;
    m_portElementMap[VUZ_MEDIA_SEND_TCP] = tcp;
    m_bIsInited = true;
    return true;
}

void CVuzPortMgr::UnInit() {
    ACE_Guard<ACE_Recursive_Thread_Mutex> guard(m_portElementMapMutex);
    m_bIsInited = false;
    ClearPortElement();
}

void CVuzPortMgr::ClearPortElement() {
    ACE_Guard<ACE_Recursive_Thread_Mutex> guard(m_portElementMapMutex);
    for (auto& entry : m_portElementMap) BP_Delete(entry.second, BP_MEM_ID_MAX);
    m_portElementMap.clear();
}

CPortElement* CVuzPortMgr::FindElement(const std::string& key) {
    auto it = m_portElementMap.find(key);
    return it == m_portElementMap.end() ? nullptr : it->second;
}

size_t CVuzPortMgr::FreePortCount(const std::string& key) {
    ACE_Guard<ACE_Recursive_Thread_Mutex> guard(m_portElementMapMutex);
    CPortElement* element = FindElement(key);
    return element == nullptr ? 0 : element->getPortListSize();
}

// 0 bound and closed; 1 the port is taken (or the test socket failed) and
// goes aside; 2 bound but the close failed (also aside, port kept).
int CVuzPortMgr::TestBind(uint32_t port, const std::string& protocol) {
    const bool udp = (protocol == "UDP");
    const int fd = udp ? socket(AF_INET, SOCK_DGRAM, 0) : socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (fd < 0) {
        KEP_LOGLINE_ERROR(1, "Make port. create socket failed.", "errorno is %d.", errno);
        return 1;
    }
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_ANY);
    addr.sin_port = htons(static_cast<uint16_t>(port));
    if (bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0) {
        KEP_LOGLINE_ERROR(1, "Make port. bind socket failed.", "errorno is %d.", errno);
        if (close(fd) != 0)
            KEP_LOGLINE_ERROR(1, "Make port. bind failed and close socket failed.", "errorno is %d.", errno);
        return 1;
    }
    if (close(fd) != 0) {
        KEP_LOGLINE_ERROR(1, "Make port. bind success. but close socket failed.", "errorno is %d.", errno);
        return 2;
    }
    return 0;
}

bool CVuzPortMgr::MakePort(const std::string& key, uint32_t& port, const std::string& protocol) {
    port = 0;
    bool needLease = false;
    {
        ACE_Guard<ACE_Recursive_Thread_Mutex> guard(m_portElementMapMutex);
        CPortElement* element = FindElement(key);
        if (element == nullptr) {
            KEP_LOGLINE_ERROR(1, "CVuzPortMgr::MakePort", "PortElement[%s] Protocol[%s]", key.c_str(),
                              protocol.c_str());
            KEP_LOGLINE_ERROR(1, "CVuzPortMgr::MakePort", "Failed to assign port [%d].", 0);
            return false;
        }
        needLease = element->PortIsEmpty();
    }
    if (needLease) {
        // The lease waits for the main service without the table lock, so
        // other reactors' port requests and releases go on meanwhile.
        KEP_LOGLINE_INFO("CVuzPortMgr::MakePort", "start apply port.");
        std::list<uint32_t> leased;
        ApplyPortList(LEASE_COUNT, protocol, leased);
        ACE_Guard<ACE_Recursive_Thread_Mutex> guard(m_portElementMapMutex);
        CPortElement* element = FindElement(key);
        if (element != nullptr) element->UpdatePort(leased, false);
    }
    ACE_Guard<ACE_Recursive_Thread_Mutex> guard(m_portElementMapMutex);
    CPortElement* element = FindElement(key);
    if (element == nullptr) {
        KEP_LOGLINE_ERROR(1, "CVuzPortMgr::MakePort", "PortElement[%s] Protocol[%s]", key.c_str(), protocol.c_str());
        KEP_LOGLINE_ERROR(1, "CVuzPortMgr::MakePort", "Failed to assign port [%d].", 0);
        return false;
    }
    std::list<uint32_t> aside;
    bool found = false;
    for (;;) {
        if (!element->AssignPort(port)) {
            KEP_LOGLINE_ERROR(1, "CVuzPortMgr::MakePort", "assign port[%u] failed.", port);
            break;
        }
        const int tested = TestBind(port, protocol);
        if (tested == 0) {
            found = true;
            break;
        }
        aside.push_back(port);
        if (tested == 1) port = 0;
    }
    for (uint32_t back : aside) element->FreePort(back);
    if (!found) {
        port = 0;
        KEP_LOGLINE_ERROR(1, "CVuzPortMgr::MakePort", "Failed to assign port [%d].", 0);
        return false;
    }
    KEP_LOGLINE_INFO("CVuzPortMgr::MakePort", "CPortElement::AssignPort[%s],[%u] ports left.", key.c_str(),
                     static_cast<unsigned>(element->getPortListSize()));
    return true;
}

bool CVuzPortMgr::FreePort(const std::string& key, uint32_t& port) {
    ACE_Guard<ACE_Recursive_Thread_Mutex> guard(m_portElementMapMutex);
    CPortElement* element = FindElement(key);
    if (element == nullptr) {
        KEP_LOGLINE_ERROR(1, "CVuzPortMgr::FreePort", "Release port[%u]", port);
        KEP_LOGLINE_ERROR(1, "CVuzPortMgr::FreePort", "Failed to release port[%u]", port);
        return false;
    }
    const uint32_t given = port;
    element->FreePort(port);
    KEP_LOGLINE_INFO("CVuzPortMgr::FreePort", "CPortElement::FreePort[%s],[%u] ports left.", key.c_str(),
                     static_cast<unsigned>(element->getPortListSize()));
    KEP_LOGLINE_INFO("CVuzPortMgr::FreePort", "Success to release port[%u]", given);
    return true;
}

int CVuzPortMgr::ApplyPortList(uint32_t count, const std::string& protocol, std::list<uint32_t>& ports) {
    PLUGIN_APPLY_PORT_REQ_DATA request;
    request.applyPortNumber = count;
    request.applyPortType =
        protocol == "UDP" ? UDP_PROCOTOL_PORT : (protocol == "TCP" ? TCP_PROCOTOL_PORT : NULL_PROCOTOL_PORT);
    const std::string body = CompactJson(VuzConfigCenterToJson(request));
    if (body.empty()) {
        KEP_LOGLINE_ERROR(1, "CVuzPortMgr::ApplyPortList",
                          "[ZORV_PLUGIN_APPLY_PORTLIST_DATA_REQ]the request Json is null");
        return 1;
    }
    IPortLeasePeer& peer = m_pLeasePeer != nullptr ? *m_pLeasePeer : MainServicePeer();
    std::string answer;
    if (peer.Exchange(ZORV_PLUGIN_APPLY_PORTLIST_DATA_REQ, body, LEASE_TIMEOUT_S, answer) != 0) return 1;
    if (answer.empty()) {
        KEP_LOGLINE_ERROR(1, "CVuzPortMgr::ApplyPortList",
                          "[ZORV_PLUGIN_APPLY_PORTLIST_DATA_REQ]the return Json data is NULL.");
        return 1;
    }
    Json::Value json;
    PLUGIN_APPLY_PORT_RSP_DATA rsp;
    if (!VuzConfigCenterParse(answer.data(), answer.size(), json) || !VuzConfigCenterFromJson(json, rsp)) {
        KEP_LOGLINE_ERROR(1, "CVuzPortMgr::ApplyPortList", "parse json faild.");
        return 1;
    }
    ports.swap(rsp.applyPortReturnList);
    return 0;
}

int CVuzPortMgr::SendUsedPortlist() {
    PLUGIN_SEND_PORT_DATA report;
    {
        ACE_Guard<ACE_Recursive_Thread_Mutex> guard(m_portElementMapMutex);
        if (CPortElement* udp = FindElement(VUZ_MEDIA_SEND_UDP)) report.udpUsedPortlist = udp->GetUsedPortlist();
        if (CPortElement* tcp = FindElement(VUZ_MEDIA_SEND_TCP)) report.tcpUsedPortlist = tcp->GetUsedPortlist();
    }
    const std::string body = CompactJson(VuzConfigCenterToJson(report));
    if (body.empty()) {
        KEP_LOGLINE_ERROR(1, "CVuzPortMgr::SendUsedPortlist",
                          "[ZORV_PLUGIN_SEND_PORTLIST_DATA_REQ]the request Json is null");
        return 1;
    }
    KEP_LOGLINE_DEBUG("[ZORV_PLUGIN_SEND_PORTLIST_DATA_REQ]%s", body.c_str());
    IPortLeasePeer& peer = m_pLeasePeer != nullptr ? *m_pLeasePeer : MainServicePeer();
    std::string answer;
    return peer.Exchange(ZORV_PLUGIN_SEND_PORTLIST_DATA_REQ, body, REPORT_TIMEOUT_S, answer) != 0 ? 1 : 0;
}
