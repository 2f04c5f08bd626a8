#include "NetFactory.h"

#include "BPValueCheck.h"
#include "Cmd.h"
#include "CommuService.h"
#include "Dispatcher.h"
#include "ILinkCreater.h"
#include "INetElement.h"
#include "KepErrorCode.h"
#include "KepLogLine.h"
#include "LoadNetServcieByConfig.h"
#include "NetElementMgr.h"
#include "NetLinkDefs.h"
#include "NetTCPServer.h"
#include "Thread.h"
#include "ThreadMgr.h"
#include "TransactionMgr.h"

#include <ace/INET_Addr.h>
#include <arpa/inet.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>

namespace BP {

namespace {

const unsigned kCommuServiceId = CLoadNetServcieByConfig::COMMU_SERVICE_ID;
// Seconds to wait for the answer of the quick synchronous commands.
const unsigned kQuickAnswerTimeout = 5;

static_assert(CNetFactory::CERT_CHECK_FAILED == KEP_BP_FAIL_CACHECK_FAIL, "result code");

// A text of a caller's fixed-size field, which may lack its terminator.
std::string FieldText(const char* field, size_t size) { return std::string(field, strnlen(field, size)); }

// Bounded copy: at most size - 1 characters, always terminated.
void CopyText(char* dest, size_t size, const char* text) {
    std::snprintf(dest, size, "%s", text != nullptr ? text : "");
}

// A new link command for the communication service of the element's thread.
CCmd* NewLinkCmd(enCmdType type, int elemType, const std::string& linkId) {
    CCmd* cmd = CCmd::NewInstance();
    if (cmd == nullptr) {
        return nullptr;
    }
    cmd->SetCmdType(type);
    cmd->SetNetElemType(elemType);
    cmd->SetNetLinkID(linkId);
    cmd->SetServiceID(kCommuServiceId);
    cmd->SetTransID(CMKTransID::Instance().GenerateTransID());
    cmd->SetTimestamp(std::time(nullptr));
    return cmd;
}

// A counted block holding a copy of the record; null when memory is short.
ACE_Message_Block* NewRecordBlock(const LinkCreateRecord& record) {
    ACE_Message_Block* block = NewMsgBlock(sizeof(record));
    if (block == nullptr) {
        return nullptr;
    }
    std::memcpy(block->wr_ptr(), &record, sizeof(record));
    block->wr_ptr(sizeof(record));
    return block;
}

void DeleteAnswer(CCmd*& answer) {
    delete answer;
    answer = nullptr;
}

// The communication service of the thread that runs the element type, or null.
CCommuService* CommuServiceOf(CThread* thread) {
    if (thread == nullptr) {
        return nullptr;
    }
    return dynamic_cast<CCommuService*>(thread->FindService(kCommuServiceId));
}

}  // namespace

CNetFactory CNetFactory::s_instance;

CNetFactory::CNetFactory() {}

CNetFactory::~CNetFactory() {}

CNetFactory& CNetFactory::Instance() { return s_instance; }

int CNetFactory::CreateElement(CNetElementConfig& config, INetElement*& element) {
    element = nullptr;
    const int type = static_cast<int>(config.GetElementType());
    const char* name = config.GetElementName().c_str();

    // An element already running for the type is the answer: a second one is
    // not built (a second listener on the same address could not start).
    CNetElemenThreadMgr& typeMap = CNetElemenThreadMgr::instance();
    CThread* bound = typeMap.getFromMap(type);
    if (bound != nullptr) {
        CCommuService* service = CommuServiceOf(bound);
        INetElement* running = service != nullptr ? service->GetElement(type) : nullptr;
        if (running != nullptr) {
            KEP_LOGLINE_INFO("element already runs", "$typename = %d $elementname = %s", type, name);
            element = running;
            return 0;
        }
    }

    CLoadNetServcieByConfig loader;
    ILinkCreater* creater = nullptr;
    if (!loader.CreateLinkCreater(&config, creater, true)) {
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "creat link creater failed", "$elementname = %s", name);
        if (creater != nullptr) {
            delete creater;
            CountFrameworkObject(-1);
        }
        return -1;
    }
    INetElement* made = nullptr;
    if (!loader.CreateNetElement(&config, nullptr, made)) {
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "creat net element failed", "$elementname = %s", name);
        delete creater;
        CountFrameworkObject(-1);
        if (made != nullptr) {
            delete made;
            CountFrameworkObject(-1);
        }
        return -1;
    }
    made->SetLinkCreater(creater);

    CThread* thread = nullptr;
    if (typeMap.addNetElemType(type, thread) != 0 || thread == nullptr) {
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "creat element failed for no thread", "$typename = %d $elementname = %s", type,
                          name);
        delete made;
        CountFrameworkObject(-1);
        return -1;
    }
    IService* found = thread->FindService(kCommuServiceId);
    if (found == nullptr) {
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "find service object fail", "$typename = %d $elementname = %s", type, name);
        delete made;
        CountFrameworkObject(-1);
        return -1;
    }
    CCommuService* service = dynamic_cast<CCommuService*>(found);
    if (service == nullptr) {
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "dynamic cast service object fail", "$typename = %d $elementname = %s", type,
                          name);
        delete made;
        CountFrameworkObject(-1);
        return -1;
    }
    // The element files its links only when it knows its manager.
    made->SetElementManger(service->GetElementMgr());

    if (service->AddNetElement(made) != 0) {
        element = made;
        return 0;
    }
    const int reason = errno;
    delete made;
    CountFrameworkObject(-1);
    if (reason == EEXIST) {
        element = service->GetElement(type);
        if (element != nullptr) {
            return 0;
        }
    }
    KEP_LOGLINE_ERROR(KEP_BP_ERROR, "add net element failed", "$typename = %d $elementname = %s", type, name);
    return -1;
}

int CNetFactory::CreateClientLink(std::string& linkId, int elemType, const char* peerIP, int peerPort,
                                  const char* localIP, bool needSwitchId, unsigned timeout) {
    if (peerIP == nullptr) {
        KEP_LOGLINE_NULLPTR("Point pszPeerIP is null.");
        return -1;
    }
    CCmd* cmd = NewLinkCmd(CMD_CREATE_LINK_SYNC, elemType, linkId);
    if (cmd == nullptr) {
        KEP_LOGLINE_NULLPTR("Point pCmd is null.");
        return -1;
    }
    LinkCreateRecord record;
    CopyText(record.szPeerIP, sizeof(record.szPeerIP), peerIP);
    record.usPeerPort = static_cast<uint16_t>(peerPort);
    record.bNeedSwitchId = needSwitchId ? 1 : 0;
    record.uiTimeout = timeout;
    record.bReplyAtOnce = 1;
    if (localIP != nullptr) {
        CopyText(record.szLocalIP, sizeof(record.szLocalIP), localIP);
    }
    ACE_Message_Block* block = NewRecordBlock(record);
    if (block == nullptr) {
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "out of mem", "%s", "");
        delete cmd;
        return -1;
    }
    cmd->SetMsgBlock(block);

    CCmd* answer = CDispatcher::instance().dispatcherSyncMsgOut(cmd, kQuickAnswerTimeout);
    if (answer == nullptr) {
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "in create link, recv sync resp cmd failed", "%s", "");
        return -1;
    }
    int result = -1;
    if (!answer->GetNetLinkID().empty()) {
        linkId = answer->GetNetLinkID();
        result = 0;
    }
    DeleteAnswer(answer);
    return result;
}

int CNetFactory::CreateClientLinkSyn(stCreateClientInfo& info, bool verify) {
    if (info.uiTimeout == 0) {
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "create client link sync failed", "%s",
                          "the value of uiTimeout shouldn't be zero");
        return -1;
    }
    const std::string proposedId = FieldText(info.NetElementID, sizeof(info.NetElementID));
    const std::string peerIP = FieldText(info.PeerIP, sizeof(info.PeerIP));
    const std::string localIP = FieldText(info.LocalIP, sizeof(info.LocalIP));
    KEP_LOGLINE_INFO(
        "Create Client Link Syn", "NetElementID:[%s], NetElementType:[%d], Peer:[%s:%d], LocalIP:[%s], timeout[%u]",
        proposedId.c_str(), info.NetElementType, peerIP.c_str(), info.PeerPort, localIP.c_str(), info.uiTimeout);

    CCmd* cmd = NewLinkCmd(CMD_CREATE_LINK_SYNC, info.NetElementType, proposedId);
    if (cmd == nullptr) {
        KEP_LOGLINE_NULLPTR("Point pCmd is null.");
        return -1;
    }
    LinkCreateRecord record;
    CopyText(record.szPeerIP, sizeof(record.szPeerIP), peerIP.c_str());
    record.usPeerPort = static_cast<uint16_t>(info.PeerPort);
    record.bNeedSwitchId = info.NeedSwitchId ? 1 : 0;
    record.uiTimeout = info.uiTimeout;
    record.bReplyAtOnce = 0;
    record.bVerifyCert = verify ? 1 : 0;
    if (!localIP.empty()) {
        CopyText(record.szLocalIP, sizeof(record.szLocalIP), localIP.c_str());
    }
    ACE_Message_Block* block = NewRecordBlock(record);
    if (block == nullptr) {
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "out of mem", "%s", "");
        delete cmd;
        return -1;
    }
    cmd->SetMsgBlock(block);

    const std::string transId = cmd->GetTransID();
    CCmd* answer = CDispatcher::instance().dispatcherSyncMsgOut(cmd, info.uiTimeout);
    if (answer == nullptr) {
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "in create link syn, recv sync resp cmd failed", "$transID=%s",
                          transId.c_str());
        return -1;
    }

    int result = -1;
    if (!answer->GetNetLinkID().empty()) {
        CopyText(info.NetElementID, sizeof(info.NetElementID), answer->GetNetLinkID().c_str());
        info.uiVersionInfo = answer->GetNetLinkVersion();
        KEP_LOGLINE_INFO("Create Client Link Syn", "NetElementID:[%s], uiVersionInfo:[%u]", info.NetElementID,
                         info.uiVersionInfo);
        result = 0;
    } else if (verify) {
        ACE_Message_Block* answerBlock = answer->GetMsgBlock();
        if (answerBlock == nullptr || answerBlock->rd_ptr() == nullptr ||
            answerBlock->length() < sizeof(LinkCreateRecord)) {
            KEP_LOGLINE_ERROR(KEP_BP_ERROR, "create client link sync failed", "%s", "Resp_Info=null");
        } else {
            LinkCreateRecord answered;
            std::memcpy(&answered, answerBlock->rd_ptr(), sizeof(answered));
            result = answered.bCertCheckFailed != 0 ? CERT_CHECK_FAILED : -1;
        }
    }
    DeleteAnswer(answer);
    return result;
}

int CNetFactory::DeleteClientLink(const std::string& linkId, int elemType) {
    KEP_LOGLINE_INFO("delete client link", "NetElementID:%s, NetElementType:%d", linkId.c_str(), elemType);
    CCmd* cmd = NewLinkCmd(CMD_DESTROY_LINK_SYNC, elemType, linkId);
    if (cmd == nullptr) {
        KEP_LOGLINE_NULLPTR("Point pCmd is null.");
        return -1;
    }
    CCmd* answer = CDispatcher::instance().dispatcherSyncMsgOut(cmd, kQuickAnswerTimeout);
    if (answer == nullptr) {
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "in delete client link, recv sync resp cmd failed", "%s", "");
        return -1;
    }
    const int result = answer->GetNetLinkID().empty() ? -1 : 0;
    DeleteAnswer(answer);
    return result;
}

int CNetFactory::DeleteClientLinkByAddr(const char* peerIP, int peerPort, int elemType) {
    if (peerIP == nullptr) {
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "Peer IP is null", "%s", "");
        return -1;
    }
    KEP_LOGLINE_INFO("delete client link", "peer=%s:%d, NetElementType:%d", peerIP, peerPort, elemType);
    // Dotted quads only: a name would cost a resolver lookup on the caller's thread.
    in_addr parsed;
    if (inet_pton(AF_INET, peerIP, &parsed) != 1) {
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "in delete link by addr", "peer ip is invalid, peer=%s", peerIP);
        return -1;
    }
    CCmd* cmd = NewLinkCmd(CMD_DESTROY_LINK_SYNC, elemType, std::string());
    if (cmd == nullptr) {
        KEP_LOGLINE_NULLPTR("Point pCmd is null.");
        return -1;
    }
    ACE_INET_Addr addr(static_cast<u_short>(peerPort), peerIP, AF_INET);
    ACE_Message_Block* block = NewMsgBlock(sizeof(ACE_INET_Addr));
    if (block == nullptr) {
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "in delete link by addr", "%s", "out of mem");
        delete cmd;
        return -1;
    }
    std::memcpy(block->wr_ptr(), static_cast<const void*>(&addr), sizeof(addr));
    block->wr_ptr(sizeof(addr));
    cmd->SetMsgBlock(block);

    CCmd* answer = CDispatcher::instance().dispatcherSyncMsgOut(cmd, kQuickAnswerTimeout);
    if (answer == nullptr) {
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "in delete client link by addr, recv sync resp cmd failed", "%s", "");
        return -1;
    }
    const int result = answer->GetNetLinkID().empty() ? -1 : 0;
    DeleteAnswer(answer);
    return result;
}

void CNetFactory::SetLinkAuthed(const std::string& linkId, int elemType) {
    CCmd* cmd = NewLinkCmd(CMD_SET_LINK_AUTH, elemType, linkId);
    if (cmd == nullptr) {
        KEP_LOGLINE_NULLPTR("Point pCmd is null.");
        return;
    }
    if (CDispatcher::instance().dispatcherMsgOut(cmd, false, 30) != 0) {
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "set link authed fail", "dispatcher msg fail, type[%d], linkID[%s].", elemType,
                          linkId.c_str());
    }
}

CTCPServer* CNetFactory::GetTCPServerByNetElementType(int elemType) {
    CThread* thread = CNetElemenThreadMgr::instance().getFromMap(elemType);
    if (thread == nullptr) {
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "get communication thread failed", "netElemType=%d", elemType);
        return nullptr;
    }
    CCommuService* service = CommuServiceOf(thread);
    if (service == nullptr) {
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "get communication service failed", "netElemType=%d", elemType);
        return nullptr;
    }
    CTCPServer* server = dynamic_cast<CTCPServer*>(service->GetElement(elemType));
    if (server == nullptr) {
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "get tcp server network element failed", "netElemType=%d", elemType);
        return nullptr;
    }
    return server;
}

int CNetFactory::AddValidatedLink(const std::string& clientIP, int elemType) {
    CTCPServer* server = GetTCPServerByNetElementType(elemType);
    if (server == nullptr) {
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "add validated link failed", "$strPeerIP=%s, $netElemType=%d", clientIP.c_str(),
                          elemType);
        return -1;
    }
    server->AddValidatedLink(clientIP);
    KEP_LOGLINE_INFO("add validated link success", "$strPeerIP=%s, $netElemType=%d", clientIP.c_str(), elemType);
    return 0;
}

int CNetFactory::DelValidatedLink(const std::string& clientIP, int elemType) {
    CTCPServer* server = GetTCPServerByNetElementType(elemType);
    if (server == nullptr) {
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "delete validated link failed", "$strPeerIP=%s, $netElemType=%d",
                          clientIP.c_str(), elemType);
        return -1;
    }
    server->DelValidatedLink(clientIP);
    KEP_LOGLINE_INFO("delete validated link success", "$strPeerIP=%s, $netElemType=%d", clientIP.c_str(), elemType);
    return 0;
}

int CNetFactory::AddInvalidIP(const std::string& clientIP, int elemType, long seconds) {
    CTCPServer* server = GetTCPServerByNetElementType(elemType);
    if (server == nullptr) {
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "Add Invalid IP failed", "strPeerIP=%s, netElemType=%d", clientIP.c_str(),
                          elemType);
        return -1;
    }
    server->AddInvalidIP(clientIP, seconds);
    KEP_LOGLINE_INFO("Add Invalid IP success", "strPeerIP=%s, netElemType=%d", clientIP.c_str(), elemType);
    return 0;
}

int CNetFactory::DelInValidIP(const std::string& clientIP, int elemType) {
    CTCPServer* server = GetTCPServerByNetElementType(elemType);
    if (server == nullptr) {
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "Delete InValid IP failed", "strPeerIP=%s, netElemType=%d", clientIP.c_str(),
                          elemType);
        return -1;
    }
    server->DelInValidIP(clientIP);
    KEP_LOGLINE_INFO("Delete InValid IP success", "strPeerIP=%s, netElemType=%d", clientIP.c_str(), elemType);
    return 0;
}

}  // namespace BP
