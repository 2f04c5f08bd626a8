#include "INetElement.h"

#include "BPOSTime.h"
#include "Cmd.h"
#include "Dispatcher.h"
#include "ILink.h"
#include "ILinkCreater.h"
#include "IProtocol.h"
#include "NetElementMgr.h"
#include "KepErrorCode.h"
#include "KepLogLine.h"
#include "NetUtil.h"
#include "ThreadMgr.h"
#include "TransactionMgr.h"

#include <ace/Guard_T.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace BP {

namespace {
typedef ACE_Guard<ACE_Recursive_Thread_Mutex> Guard;

void DeleteLinkObj(ILink* link) {
    if (link != nullptr) {
        delete link;
        CountFrameworkObject(-1);
    }
}

// Polling bits of a map's links: open links are read and error-watched (and
// write-watched while data waits to be sent, with withPendingSend); links still
// connecting are write- and error-watched.
void SetLinkBits(const std::map<std::string, ILink*>& links, bool withPendingSend, CNetHandleSet& readSet,
                 CNetHandleSet& writeSet, CNetHandleSet& expSet) {
    for (const auto& entry : links) {
        const ILink* link = entry.second;
        if (link == nullptr) {
            continue;
        }
        ACE_HANDLE h = link->GetHandle();
        if (link->GetLinkState() == LSTATE_OPEN) {
            readSet.set_bit(h);
            expSet.set_bit(h);
            if (withPendingSend && link->HasPendingSend()) {
                writeSet.set_bit(h);
            }
        } else if (link->GetLinkState() == LSTATE_OPENING) {
            writeSet.set_bit(h);
            expSet.set_bit(h);
        }
    }
}

// The create record of a command's block, copied with its texts terminated;
// false when the block holds no whole record.
bool ReadCreateInfo(const CCmd* cmd, stLinkCreateInfo& info) {
    ACE_Message_Block* block = cmd->GetMsgBlock();
    if (block == nullptr || block->rd_ptr() == nullptr || block->length() < sizeof(stLinkCreateInfo)) {
        return false;
    }
    std::memcpy(&info, block->rd_ptr(), sizeof(info));
    info.PeerIP[sizeof(info.PeerIP) - 1] = '\0';
    info.LocalIP[sizeof(info.LocalIP) - 1] = '\0';
    return true;
}

// Answers a synchronous create refused for its addresses with failure (no link
// id) at once, so that the requester does not wait out its time-out.
void AnswerRefusedCreateSync(const CCmd* request, int elemType) {
    ACE_Message_Block* block = NewMsgBlock(sizeof(LinkCreateRecord));
    CCmd* answer = block != nullptr ? CCmd::NewInstance() : nullptr;
    if (answer == nullptr) {
        if (block != nullptr) {
            DeleteMsgBlock(block);
        }
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "send create link sync ok cmd", "%s", "$block=null");
        return;
    }
    LinkCreateRecord record;
    record.bCertCheckFailed = 0;  // refused for its address, not for a certificate
    std::memcpy(block->wr_ptr(), &record, sizeof(record));
    block->wr_ptr(sizeof(record));
    answer->SetTransID(request->GetTransID());
    answer->SetNetElemType(elemType);
    answer->SetMsgBlock(block);
    answer->SetCmdType(CMD_CREATE_LINK_SYNC);
    answer->SetReqID(request->GetReqID());
    answer->SetTimestamp(static_cast<time_t>(OSTime::Time()));
    if (CDispatcher::instance().dispatcherMsgIn(answer, false, 0, false) != 0) {
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "notify creat link sync", "%s", "dispatch msg fail");
    }
}

bool SameAddr(const ACE_INET_Addr& a, const ACE_INET_Addr& b) {
    return a.get_ip_address() == b.get_ip_address() && a.get_port_number() == b.get_port_number();
}
}  // namespace

INetElement::INetElement()
    : m_pReadSet(nullptr),
      m_pWriteSet(nullptr),
      m_pExpSet(nullptr),
      m_pElementMgr(nullptr),
      m_pLinkCreater(nullptr),
      m_iType(0),
      m_bKeepAlive(false) {}

INetElement::~INetElement() {
    for (auto& entry : m_mapLink) {
        DeleteLinkObj(entry.second);
    }
    m_mapLink.clear();
    for (auto& entry : m_mapTransLink) {
        DeleteLinkObj(entry.second);
    }
    m_mapTransLink.clear();
    if (m_pLinkCreater != nullptr) {
        delete m_pLinkCreater;
        m_pLinkCreater = nullptr;
        CountFrameworkObject(-1);
    }
}

bool INetElement::Startup() { return true; }

void INetElement::SetLocalAddr(const ACE_INET_Addr& addr) {
    netutil::SetIPv4(m_localAddr, netutil::HostText(addr).c_str(), addr.get_port_number());
}

void INetElement::SetPeerAddr(const ACE_INET_Addr& addr) {
    netutil::SetIPv4(m_peerAddr, netutil::HostText(addr).c_str(), addr.get_port_number());
}

int INetElement::GetEpollFD() const { return m_pElementMgr != nullptr ? m_pElementMgr->GetEpollFD() : -1; }

uint32_t INetElement::GetReconnectInterval() const {
    return m_pLinkCreater != nullptr ? m_pLinkCreater->GetReconnectInterval() : 3;
}

bool INetElement::GetSecuritySocket() const {
    return m_pLinkCreater != nullptr ? m_pLinkCreater->GetSecuritySocket() : false;
}

uint32_t INetElement::GetMultiThread() const {
    return m_pLinkCreater != nullptr ? m_pLinkCreater->GetMultiThread() : 0;
}

const std::string& INetElement::GetPriPemFileKey() const {
    static const std::string empty;
    return m_pLinkCreater != nullptr ? m_pLinkCreater->GetPriPemFileKey() : empty;
}

// ---- tables ----

bool INetElement::AddLink(const std::string& linkId, ILink* link) {
    KEP_LOGLINE_INFO("NetElement Add Linkid", "%s", linkId.c_str());
    Guard guard(m_mutex);
    if (m_pElementMgr == nullptr) {
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "net element manger is not seted", "%s", "$element_manager=null");
        return false;
    }
    if (m_mapLink.find(linkId) != m_mapLink.end()) {
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "duplicated linkid[%s] in link map", "$link_id=%s", linkId.c_str());
        return false;
    }
    if (m_mapLink.size() >= NET_MAX_LINKS) {
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "Exceed default protected users max size", "$link_map_size=%d",
                          static_cast<int>(NET_MAX_LINKS));
        return false;
    }
    m_mapLink[linkId] = link;
    return true;
}

bool INetElement::AddLinkByTransId(const std::string& transId, ILink* link) {
    Guard guard(m_mutex);
    if (m_mapTransLink.find(transId) != m_mapTransLink.end()) {
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "duplicated trans id in link map", "$trans_id=%s", transId.c_str());
        return false;
    }
    if (m_mapTransLink.size() >= NET_MAX_LINKS) {
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "Exceed default protected users max size", "$trans_link_size=%d",
                          static_cast<int>(NET_MAX_LINKS));
        return false;
    }
    m_mapTransLink[transId] = link;
    return true;
}

ILink* INetElement::GetLink(const std::string& linkId) {
    Guard guard(m_mutex);
    auto it = m_mapLink.find(linkId);
    return it == m_mapLink.end() ? nullptr : it->second;
}

ILink* INetElement::GetLinkByPeerAddr(const ACE_INET_Addr* addr) {
    if (addr == nullptr) {
        return nullptr;
    }
    Guard guard(m_mutex);
    for (auto& entry : m_mapLink) {
        if (entry.second != nullptr && SameAddr(entry.second->m_peerAddr, *addr)) {
            return entry.second;
        }
    }
    return nullptr;
}

ILink* INetElement::GetLinkByTransID(const std::string& transId) {
    Guard guard(m_mutex);
    for (auto& entry : m_mapLink) {
        if (entry.second != nullptr && entry.second->m_strTransID == transId) {
            return entry.second;
        }
    }
    return nullptr;
}

ILink* INetElement::RmvLink(const std::string& linkId) {
    Guard guard(m_mutex);
    if (m_pElementMgr == nullptr) {
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "net element manger is not seted", "%s", "$element_mgr=null");
        return nullptr;
    }
    auto it = m_mapLink.find(linkId);
    if (it == m_mapLink.end()) {
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "remove Link by link id", "$link_id=%s", linkId.c_str());
        return nullptr;
    }
    ILink* link = it->second;
    m_mapLink.erase(it);
    return link;
}

ILink* INetElement::RmvLinkByTransId(const std::string& transId) {
    Guard guard(m_mutex);
    auto it = m_mapTransLink.find(transId);
    if (it == m_mapTransLink.end()) {
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "remove Link by trans id", "fail, $trans_id=%s", transId.c_str());
        return nullptr;
    }
    ILink* link = it->second;
    m_mapTransLink.erase(it);
    return link;
}

int INetElement::UpdateLink(const std::string& oldLinkId, const std::string& newLinkId) {
    Guard guard(m_mutex);
    if (m_pElementMgr == nullptr) {
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "update Link by link id", "%s", "$element_mgr=null");
        return -1;
    }
    if (m_mapLink.find(newLinkId) != m_mapLink.end()) {
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "linkid is already in link map", "%s", newLinkId.c_str());
        return -1;
    }
    auto it = m_mapLink.find(oldLinkId);
    if (it == m_mapLink.end()) {
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "no linkid in link map", "%s", oldLinkId.c_str());
        return -1;
    }
    ILink* link = it->second;
    RmvLink(oldLinkId);
    return AddLink(newLinkId, link) ? 0 : -1;
}

void INetElement::SetLinkAuthed(const std::string& linkId) {
    KEP_LOGLINE_DEBUG("set link authed, type[%d], linkID[%s]", m_iType, linkId.c_str());
    Guard guard(m_mutex);
    auto it = m_mapLink.find(linkId);
    if (it == m_mapLink.end() || it->second == nullptr) {
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "set link authed fail", "not found link, type[%d], linkID[%s]", m_iType,
                          linkId.c_str());
        return;
    }
    it->second->SetAuthed();
}

size_t INetElement::GetLinkCount() {
    Guard guard(m_mutex);
    return m_mapLink.size();
}

size_t INetElement::GetTransLinkCount() {
    Guard guard(m_mutex);
    return m_mapTransLink.size();
}

ILink* INetElement::CreateLink() {
    if (m_pLinkCreater != nullptr) {
        ILink* link = m_pLinkCreater->CreateLink();
        if (link != nullptr) {
            link->m_pElement = this;
            return link;
        }
    }
    KEP_LOGLINE_ERROR(KEP_BP_ERROR, "create link fail", "%s", "");
    return nullptr;
}

// ---- polling ----

void INetElement::RegisterHandle(CNetHandleSet& readSet, CNetHandleSet& writeSet, CNetHandleSet& expSet) {
    m_pReadSet = &readSet;
    m_pWriteSet = &writeSet;
    m_pExpSet = &expSet;
    RegisterLinkIdHandle();
    RegisterTransLinkIdHandle();
}

void INetElement::RegisterLinkIdHandle() {
    if (m_pReadSet == nullptr || m_pWriteSet == nullptr || m_pExpSet == nullptr) {
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "register link id handle", "%s", "$rwx_handleset_pointer=null");
        return;
    }
    SetLinkBits(m_mapLink, true, *m_pReadSet, *m_pWriteSet, *m_pExpSet);
}

void INetElement::RegisterTransLinkIdHandle() {
    if (m_pReadSet == nullptr || m_pWriteSet == nullptr || m_pExpSet == nullptr) {
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "register trans link id handle", "%s", "$rwx_handleset_pointer=null");
        return;
    }
    SetLinkBits(m_mapTransLink, false, *m_pReadSet, *m_pWriteSet, *m_pExpSet);
}

bool INetElement::PollReadEvent(ACE_HANDLE handle) const { return m_pReadSet != nullptr && m_pReadSet->is_set(handle); }

bool INetElement::PollWriteEvent(ACE_HANDLE handle) const {
    return m_pWriteSet != nullptr && m_pWriteSet->is_set(handle);
}

bool INetElement::PollExpEvent(ACE_HANDLE handle) const { return m_pExpSet != nullptr && m_pExpSet->is_set(handle); }

bool INetElement::HasBufferedInput() {
    for (const auto& entry : m_mapLink) {
        if (entry.second != nullptr && entry.second->m_enLinkState == LSTATE_OPEN && entry.second->HasBufferedInput()) {
            return true;
        }
    }
    return false;
}

// ---- routing ----

uint32_t INetElement::DoLinksRouting() {
    uint32_t sum = DoLinkIdRouting();
    sum += DoTransLinkIdRouting();
    return sum;
}

uint32_t INetElement::DoLinkIdRouting() {
    uint32_t sum = 0;
    auto it = m_mapLink.begin();
    while (it != m_mapLink.end()) {
        auto current = it++;
        ILink* link = current->second;
        if (link == nullptr) {
            KEP_LOGLINE_ERROR(KEP_BP_ERROR, "do link routing walk down link map", "%s", "$link_saved=null");
            m_mapLink.erase(current);
            continue;
        }
        if (link->m_enLinkState == LSTATE_COMPLETE) {
            {
                Guard guard(m_mutex);
                m_mapLink.erase(current);
            }
            DeleteLinkObj(link);
            continue;
        }
        sum += link->Routing();
    }
    return sum;
}

uint32_t INetElement::DoTransLinkIdRouting() {
    uint32_t sum = 0;
    auto it = m_mapTransLink.begin();
    while (it != m_mapTransLink.end()) {
        auto current = it++;
        ILink* link = current->second;
        if (link == nullptr) {
            return sum;
        }
        sum += link->Routing();
        if (link->m_enLinkState == LSTATE_OPEN) {
            link->NotifyCreateLink();
            if (AddLink(link->GetLinkID(), link)) {
                Guard guard(m_mutex);
                m_mapTransLink.erase(current);
            } else {
                KEP_LOGLINE_ERROR(KEP_BP_ERROR, "Add link to link map fail", " $linkid=%s", link->GetLinkID().c_str());
            }
        }
    }
    return sum;
}

void INetElement::Setdown() {
    for (auto& entry : m_mapLink) {
        ILink* link = entry.second;
        if (link != nullptr && link->m_enLinkState == LSTATE_OPEN) {
            KEP_LOGLINE_ERROR(KEP_BP_ERROR, "link", "$local_ip=%s,$peer_ip=%s",
                              netutil::HostText(link->m_localAddr).c_str(),
                              netutil::HostText(link->m_peerAddr).c_str());
            link->Close();
        }
    }
    KEP_LOGLINE_DEBUG("NetElement Setdown end");
}

// ---- commands ----

int INetElement::HandleCmd(CCmd* cmd) {
    if (cmd == nullptr) {
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "handle msg command", "%s", "$cmd_pointer=null");
        return 1;
    }
    if (cmd->GetNetElemType() != m_iType) {
        return 1;
    }
    switch (cmd->GetCmdType()) {
        case CMD_SEND:
            return HandleSendCmd(cmd);
        case CMD_CREATE_LINK:
            return HandleCreateLinkCmd(cmd);
        case CMD_DESTROY_LINK:
            return HandleDestroyLinkCmd(cmd);
        case CMD_CREATE_LINK_SYNC:
            return HandleCreateLinkSyncCmd(cmd);
        case CMD_DESTROY_LINK_SYNC:
            return HandleDestroyLinkSyncCmd(cmd);
        case CMD_SET_LINK_AUTH:
            return HandleSetLinkAuthedCmd(cmd);
        case CMD_CREATE_CLIENT_LINK:
            return HandleCreateClientLinkCmd(cmd);
        default:
            KEP_LOGLINE_ERROR(KEP_BP_ERROR, "handle msg command", "$command_type=%d",
                              static_cast<int>(cmd->GetCmdType()));
            return 1;
    }
}

int INetElement::HandleSendCmd(CCmd* cmd) {
    KEP_LOGLINE_DEBUG("INetElement::HandleSendCmd(NetElemType: %d, NetLinkID: %s", cmd->GetNetElemType(),
                      cmd->GetNetLinkID().c_str());
    if (cmd->GetNetLinkID().empty()) {
        std::vector<ILink*> links;
        links.reserve(m_mapLink.size());
        for (auto& entry : m_mapLink) {
            if (entry.second != nullptr) {
                links.push_back(entry.second);
            }
        }
        for (ILink* link : links) {
            link->HandleCmd(cmd);
        }
        return 0;
    }
    ILink* link = GetLink(cmd->GetNetLinkID());
    if (link == nullptr) {
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "handle send command", "$link_id=%s", cmd->GetNetLinkID().c_str());
        return 1;
    }
    link->HandleCmd(cmd);
    return 0;
}

int INetElement::HandleCreateLinkCmd(CCmd* cmd) { return HandleCreateAsync(cmd, true); }

int INetElement::HandleCreateClientLinkCmd(CCmd* cmd) { return HandleCreateAsync(cmd, false); }

int INetElement::HandleCreateAsync(CCmd* cmd, bool reuseByPeer) {
    const char* title = reuseByPeer ? "HandleCreateLinkCmd" : "create link command";
    if (m_pLinkCreater == nullptr) {
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, title, "%s", "$link_creator=null");
        return 0;
    }
    if (cmd->GetMsgBlock() == nullptr) {
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, title, "%s", "link_pointer=null");
        return 0;
    }
    const std::string& transId = cmd->GetTransID();
    if (transId.empty()) {
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, title, "$trans_id=%s", transId.c_str());
        return 0;
    }
    stLinkCreateInfo info;
    if (!ReadCreateInfo(cmd, info)) {
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, title, "%s", "$create_info_pointer=null");
        return 0;
    }
    // Dotted IPv4 addresses only: resolving a host name would block the
    // communication thread.
    ACE_INET_Addr peer;
    ACE_INET_Addr local;
    if (info.PeerIP[0] == '\0' || !netutil::SetIPv4(peer, info.PeerIP, info.PeerPort) ||
        !netutil::SetIPv4(local, info.LocalIP, info.LocalPort)) {
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, title, "$peer_ip=%s, $local_ip=%s", info.PeerIP, info.LocalIP);
        return 0;
    }
    ILink* old = reuseByPeer ? GetLinkByPeerAddr(&peer) : GetLinkByTransID(transId);
    if (old != nullptr && !CNetElemenThreadMgr::instance().GetMultiLinkConfig()) {
        KEP_LOGLINE_WARN(reuseByPeer ? "in create link async, peer is already in linkmap, reuse old link "
                                     : "in create client link async, peer is already in linkmap, reuse old link ",
                         "peer=%s:%d, old linkId=%s", netutil::HostText(old->m_peerAddr).c_str(),
                         old->m_peerAddr.get_port_number(), old->GetLinkID().c_str());
        if (old->m_pProtocol != nullptr) {
            const std::string reportTrans = reuseByPeer ? CMKTransID::Instance().GenerateTransID() : transId;
            old->m_pProtocol->LinkStatusReport(LSTATE_OPEN, reportTrans.c_str());
        }
        return 0;
    }
    KEP_LOGLINE_INFO(reuseByPeer ? "in create link async" : "in create client link async", "%s", "create a link");
    ILink* link = CreateLink();
    if (link == nullptr) {
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, title, "%s", "$link=null");
        return 0;
    }
    if (!AddLinkByTransId(transId, link)) {
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "duplicate trans id", "$trans_id=%s", transId.c_str());
        DeleteLinkObj(link);
        return 0;
    }
    link->m_localAddr = local;
    link->m_peerAddr = peer;
    link->m_strTransID = transId;
    const std::string linkId = netutil::MakeLinkId();
    link->m_strLinkID = linkId;
    link->m_strLoginLinkID = linkId;
    link->Open();
    return 0;
}

int INetElement::HandleCreateLinkSyncCmd(CCmd* cmd) {
    if (m_pLinkCreater == nullptr) {
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "null link create info", "%s", "$link_creator=null");
        return -1;
    }
    if (cmd->GetMsgBlock() == nullptr) {
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "take null pointer link info", "%s", "$msg_block=null");
        return -1;
    }
    stLinkCreateInfo info;
    if (!ReadCreateInfo(cmd, info)) {
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "create link sync command", "%s", "$creat_info=null");
        return -1;
    }
    // Dotted IPv4 addresses only: resolving a host name would block the
    // communication thread. The waiting requester is told at once.
    ACE_INET_Addr peer;
    ACE_INET_Addr local;
    const bool anyLocal = info.LocalPort == 0 && info.LocalIP[0] == '\0';
    if (info.PeerIP[0] == '\0' || !netutil::SetIPv4(peer, info.PeerIP, info.PeerPort) ||
        !netutil::SetIPv4(local, anyLocal ? "0.0.0.0" : info.LocalIP, anyLocal ? 0 : info.LocalPort)) {
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "create link sync command", "$peer_ip=%s, $local_ip=%s", info.PeerIP,
                          info.LocalIP);
        AnswerRefusedCreateSync(cmd, m_iType);
        return -1;
    }
    ILink* link = GetLinkByPeerAddr(&peer);
    if (link != nullptr && !CNetElemenThreadMgr::instance().GetMultiLinkConfig()) {
        KEP_LOGLINE_WARN("in create link sync, peer is already in linkmap, reuse old link.",
                         "peer=%s:%d, old linkId=%s", info.PeerIP, info.PeerPort, link->GetLinkID().c_str());
        link->m_bSyncAnswered = true;
    } else {
        KEP_LOGLINE_INFO("in create link sync", "%s", "create a link");
        link = CreateLink();
        if (link == nullptr) {
            KEP_LOGLINE_ERROR(KEP_BP_ERROR, "create link sync command", "%s", "$link=null");
            return -1;
        }
        link->m_bNeedSwitchId = info.NeedSwitchId != 0;
        const std::string linkId = netutil::MakeLinkId();
        link->m_strLinkID = linkId;
        link->m_strLoginLinkID = cmd->GetNetLinkID().empty() ? linkId : cmd->GetNetLinkID();
        if (!AddLink(linkId, link)) {
            KEP_LOGLINE_ERROR(KEP_BP_ERROR, "duplicate link id", "$link_id=%s", linkId.c_str());
            DeleteLinkObj(link);
            return -1;
        }
        link->m_peerAddr = peer;
        link->m_localAddr = local;
        link->SetSyncDeadline(static_cast<int>(info.uiTimeout));
        link->m_bSyncAnswered = info.bAnswerAtOnce != 0;
        link->m_strTransID = cmd->GetTransID();
        link->m_bVerifyServerCert = info.bVerifyPeerCert != 0;
        link->KeepSyncRequest(cmd);
        link->m_pSyncCreateCmd = cmd;
        link->Open();
        // The request dies when this handling returns; later answers use the kept copy.
        link->m_pSyncCreateCmd = nullptr;
    }
    if (link->m_bSyncAnswered) {
        link->NotifyCreateLinkSync(cmd, true);
    }
    return 0;
}

int INetElement::HandleDestroyLinkCmd(const CCmd* cmd) {
    const std::string& transId = cmd->GetTransID();
    if (transId.empty()) {
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "invalidate trans", "%s", "$trans_id=empty");
        return 1;
    }
    ILink* link = nullptr;
    {
        Guard guard(m_mutex);
        auto it = m_mapTransLink.find(transId);
        if (it != m_mapTransLink.end()) {
            link = it->second;
            m_mapTransLink.erase(it);
        }
    }
    if (link == nullptr) {
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "get link fail", "%s", "link=null");
        link = GetLinkByTransID(transId);
        if (link == nullptr) {
            return 1;
        }
        RmvLink(link->GetLinkID());
    }
    if (link->m_enLinkState == LSTATE_OPEN || link->m_enLinkState == LSTATE_OPENING) {
        link->Close();
    }
    DeleteLinkObj(link);
    return 0;
}

int INetElement::HandleDestroyLinkSyncCmd(CCmd* cmd) {
    if (cmd == nullptr) {
        KEP_LOGLINE_NULLPTR("Point pCmd is null.");
        return -1;
    }
    ILink* link = nullptr;
    if (cmd->GetNetLinkID().empty()) {
        ACE_Message_Block* block = cmd->GetMsgBlock();
        if (block == nullptr) {
            KEP_LOGLINE_ERROR(KEP_BP_ERROR, "destory link by addr", "%s", "link_pointer=null");
        } else if (block->rd_ptr() == nullptr || block->length() < sizeof(ACE_INET_Addr) ||
                   reinterpret_cast<uintptr_t>(block->rd_ptr()) % alignof(ACE_INET_Addr) != 0) {
            KEP_LOGLINE_ERROR(KEP_BP_ERROR, "destory link", "%s", "both linkid and addr are null");
        } else {
            const ACE_INET_Addr& stored = *reinterpret_cast<const ACE_INET_Addr*>(block->rd_ptr());
            ACE_INET_Addr addr;
            addr.set(stored.get_port_number(), stored.get_ip_address());
            link = GetLinkByPeerAddr(&addr);
            if (link == nullptr) {
                KEP_LOGLINE_INFO("in destory link, not find in linkmap", "peer=%s:%d", netutil::HostText(addr).c_str(),
                                 addr.get_port_number());
            } else {
                cmd->SetNetLinkID(link->GetLinkID());
            }
        }
    } else {
        link = GetLink(cmd->GetNetLinkID());
        if (link == nullptr) {
            KEP_LOGLINE_INFO("in destory link, not find in linkmap", "$link=%s", cmd->GetNetLinkID().c_str());
        }
    }
    if (link != nullptr) {
        RmvLink(link->GetLinkID());
        if (link->m_enLinkState == LSTATE_OPEN || link->m_enLinkState == LSTATE_OPENING) {
            link->Close();
        }
        DeleteLinkObj(link);
    }
    ILink::NotifyDestoryLinkSync(cmd, true);
    return 0;
}

int INetElement::HandleSetLinkAuthedCmd(CCmd* cmd) {
    if (cmd == nullptr) {
        KEP_LOGLINE_NULLPTR("Point pCmd is null.");
        return 1;
    }
    SetLinkAuthed(cmd->GetNetLinkID());
    return 0;
}

}  // namespace BP
