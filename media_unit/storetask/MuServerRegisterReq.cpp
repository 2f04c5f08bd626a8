#include "MuServerRegisterReq.h"

#include "AcceptHandler.h"
#include "BPKeyConfig.h"
#include "Base64.h"
#include "DBInterface.h"
#include "GeConfig.h"
#include "GeSubSystem.h"
#include "KepBaseUtil.h"
#include "KepLogLine.h"
#include "KepSecurity.h"
#include "MuInfo.h"
#include "MuLinkMessages.h"
#include "MuMsgFactory.h"
#include "NetServerManager.h"
#include "RemoteServer.h"
#include "SSUtilities.h"
#include "SendSignalQueue.h"
#include "StoreService.h"

#include <openssl/crypto.h>

#include <cstring>
#include <new>

CMuServerRegisterReq::~CMuServerRegisterReq() {
    if (!m_strAuthKey.empty()) OPENSSL_cleanse(&m_strAuthKey[0], m_strAuthKey.size());
    m_pMsgData = nullptr;
}

int CMuServerRegisterReq::create(char* pMsgData, unsigned int unLength) {
    if (pMsgData == nullptr) {
        KEP_LOGLINE_ERROR(0, "CMuServerRegisterReq", "create ServerRegister request fail, pMsgData is NULL.");
        return -1;
    }
    const int rc = CMuZorvMessage::create(pMsgData, unLength);
    if (rc != 0) {
        KEP_LOGLINE_ERROR(0, "CMuServerRegisterReq",
                          "Create ServerRegister request message fail, create zorv message fail.");
        return rc;
    }
    m_pMsgData = pMsgData;
    return 0;
}

int CMuServerRegisterReq::checkMessage() {
    const int rc = CMuZorvMessage::checkMessage();
    if (rc != 0) {
        KEP_LOGLINE_ERROR(0, "CMuServerRegisterReq",
                          "Check ServerRegister request message fail, message header is incorrect. iRet[0x%x].", rc);
        return rc;
    }
    if (m_unMsgLength != 176) {
        KEP_LOGLINE_ERROR(0, "CMuServerRegisterReq",
                          "Check ServerRegister request message fail, msg len [%u] is incorrect.", m_unMsgLength);
        return -1;
    }
    return 0;
}

void CMuServerRegisterReq::dump() const {
    if (m_pMsgData == nullptr || m_unMsgLength < ZORV_PREFIX_LEN + ZORV_HDR_LEN + 40) return;
    KEP_LOGLINE_INFO("CMuServerRegisterReq, dump:", "ClientDevCode: %.40s.\n",
                     m_pMsgData + ZORV_PREFIX_LEN + ZORV_HDR_LEN);
}

void CMuServerRegisterReq::queryAuthKey() {
    char value[256] = {0};
    if (CGE_Config::instance()->get("KEP_MU", "key", value, sizeof(value)) != 0 || value[0] == '\0') {
        KEP_LOGLINE_DEBUG("auth key is null");
        m_strAuthKey.clear();
    } else {
        m_strAuthKey = value;
    }
    OPENSSL_cleanse(value, sizeof(value));
    if (CGE_Config::instance()->get("KEP_MU", "iv", value, sizeof(value)) != 0 || value[0] == '\0') {
        KEP_LOGLINE_DEBUG("iv key is null");
    } else {
        m_strAuthKeyIv = value;
    }
}

void CMuServerRegisterReq::closeHandler(int index) {
    CAccept_Handler* h = CAcceptor_Factory::instance()->get_handler(index);
    if (h != nullptr) h->handle_close(ACE_INVALID_HANDLE, 0);
}

int CMuServerRegisterReq::handleMessage() {
    if (m_pMsgData == nullptr || m_unMsgLength < ZORV_PREFIX_LEN + ZORV_HDR_LEN + 40) {
        KEP_LOGLINE_ERROR(0, "CMuServerRegisterReq", "handle ServerRegister request message fail, message is NULL!");
        return -1;
    }
    queryAuthKey();
    const char* body = m_pMsgData + ZORV_PREFIX_LEN + ZORV_HDR_LEN;
    const std::string serverId(body, strnlen(body, 40));
    const long digestLen = static_cast<long>(m_pMsgHeader->PacketLength) - 156;
    const bool used = digestLen >= 1 && digestLen <= 256 &&
                      static_cast<unsigned long>(m_pMsgHeader->PacketLength) + ZORV_PREFIX_LEN <= m_unMsgLength;
    KEP_LOGLINE_WARN("CMuServerRegisterReq", "bFlag[%d] $digest len=%d, max len=%d", used ? 0 : 1,
                     static_cast<int>(digestLen), 256);
    const std::string digest =
        used ? std::string(body + 40, strnlen(body + 40, static_cast<size_t>(digestLen))) : std::string();
    const int index = m_nSocketQ;
    bool isGateway = false;
    if (checkTasIP(serverId, isGateway) != 0) return -1;
    CNet_Server_Manager* mgr = CStore_Service::instance()->server_manager();
    CNet_Server* server = mgr != nullptr ? mgr->query_server(serverId.c_str()) : nullptr;
    if (server == nullptr) {
        KEP_LOGLINE_DEBUG("netserver is null");
        return -1;
    }
    m_strNonce = server->GetNonce();
    const uint32_t peerIp = CSend_Signal_Queue::instance()->peer_addr(static_cast<unsigned>(index)).get_ip_address();
    if (!m_strAuthKey.empty()) {
        if (m_pMsgHeader->ProtocolVersion != MU_ZORV_VERSION_NONCE) {
            KEP_LOGLINE_ERROR(KEP_MU_INVALID_PARAMETER, "[Register]", " invalid protocol[%u]",
                              m_pMsgHeader->ProtocolVersion);
            return -1;
        }
        if (m_strNonce.empty()) return SendGetNonceMsg(index, server);
        if (!CheckRegDigest(digest, serverId, m_strNonce)) {
            KEP_LOGLINE_WARN("[Register]zorv client login", "check digest fail");
            server->AddBlackList(peerIp);
            server->off_line();
            return -1;
        }
        server->DeleteBlackList(peerIp);
        KEP_LOGLINE_INFO("[Register] success", "check digest");
    } else {
        KEP_LOGLINE_WARN("[Register]", "peer [%s] logs on WITHOUT authentication: KEP_MU/key is not set",
                         serverId.c_str());
    }
    SendRegisterRspMsg(index, 0);
    if (isGateway) {
        // Recording strategies belong to the recording subsystem, not built in this program yet.
        KEP_LOGLINE_WARN("---->CMuServerRegisterReq", "handleMessage, InitLensStrategy");
    }
    return 0;
}

int CMuServerRegisterReq::checkTasIP(const std::string& serverId, bool& isGateway) {
    const ACE_INET_Addr addr = CSend_Signal_Queue::instance()->peer_addr(static_cast<unsigned>(m_nSocketQ));
    const std::string host = addr.get_host_addr() != nullptr ? addr.get_host_addr() : "";
    KEP_LOGLINE_INFO("CMuServerRegisterReq", "Server register msg received, peer addr: %s:%u.", host.c_str(),
                     addr.get_port_number());
    CNet_Server_Manager* mgr = CStore_Service::instance()->server_manager();
    if (serverId.compare(0, 3, "VUZ") == 0) {
        const std::string code = serverId.size() > 4 ? serverId.substr(4) : std::string();
        if (!isTasIPValid(host, code) && ZORV_SS_UTILITIES::check_local_ip(host) != 0) {
            KEP_LogRunLine(KEP_LOG_EMERG, static_cast<int>(KEP_MU_INVALID_PARAMETER),
                           "VUZ Server registering with a invalid IP, please check it.", __FILE__, __LINE__,
                           __FUNCTION__, "register ip[%s].", host.c_str());
            CAccept_Handler* h = CAcceptor_Factory::instance()->get_handler(m_nSocketQ);
            if (h == nullptr) return -1;
            h->handle_close(ACE_INVALID_HANDLE, 0);
            return static_cast<int>(KEP_MU_INVALID_PARAMETER);
        }
        if (mgr != nullptr)
            mgr->add_server(m_nSocketQ, serverId.c_str(), ZORV_PLATFORM_SERVER_TYPE_VUZ, addr.get_ip_address());
        KEP_LOGLINE_INFO("CMuServerRegisterReq",
                         "Client added: SocketIndex:%d, ServerID: %.40s, client type: %d, remoteaddr: %s.", m_nSocketQ,
                         serverId.c_str(), 6, host.c_str());
        isGateway = true;
        return 0;
    }
    if (serverId.compare(0, 3, "PCG") == 0) {
        if (ZORV_SS_UTILITIES::check_local_ip(host) != 0 && host != "127.0.0.1") {
            KEP_LogRunLine(KEP_LOG_EMERG, static_cast<int>(KEP_MU_INVALID_PARAMETER),
                           "PCG Server registering with a invalid IP, please check it.", __FILE__, __LINE__,
                           __FUNCTION__, "register ip[%s].", host.c_str());
            closeHandler(m_nSocketQ);
            return static_cast<int>(KEP_MU_INVALID_PARAMETER);
        }
        if (mgr != nullptr)
            mgr->add_server(m_nSocketQ, serverId.c_str(), ZORV_PLATFORM_SERVER_TYPE_PCG, addr.get_ip_address());
        KEP_LOGLINE_INFO("CMuServerRegisterReq",
                         "Client added: SocketIndex:%d, ServerID: %.40s, client type: %d, remoteaddr: %s.", m_nSocketQ,
                         serverId.c_str(), 7, host.c_str());
        return 0;
    }
    KEP_LOGLINE_ERROR(0, "CMuServerRegisterReq", "Client type is illegal. ServerID: %.40s, remoteaddr: %s.",
                      serverId.c_str(), host.c_str());
    closeHandler(m_nSocketQ);
    return -1;
}

bool CMuServerRegisterReq::isTasIPValid(const std::string& address, const std::string& code) {
    if (address.empty() || code.empty()) {
        KEP_LOGLINE_ERROR(KEP_MU_INVALID_PARAMETER, "check tas_ip failed, ", "register ip or tas code is NULL.");
        return false;
    }
    KEP_LOGLINE_DEBUG("register ip:%s, tas_code:%s.", address.c_str(), code.c_str());
    m_vecValidIP.clear();
    m_vecValidIP.push_back("127.0.0.1");
    if (queryTasIP("GET_TAS_IP_FROM_EX_SYS", code) != 0) {
        KEP_LOGLINE_WARN("query tas_ip form TBL_SCU_EXTERN_SYS_INFO", "failed.");
    }
    if (queryTasIP("GET_TAS_IP_FROM_MAIN_DEV_INFO", code) != 0) {
        KEP_LOGLINE_WARN("query tas_ip form TBL_MAIN_DEVICE_INFO", "failed.");
    }
    for (size_t i = 0; i < m_vecValidIP.size(); ++i) {
        KEP_LOGLINE_DEBUG("valid ip[%u]: %s.", static_cast<unsigned>(i), m_vecValidIP[i].c_str());
        if (m_vecValidIP[i] == address) return true;
    }
    return false;
}

int CMuServerRegisterReq::queryTasIP(const char* key, const std::string& code) {
    if (key == nullptr || code.empty()) {
        KEP_LOGLINE_ERROR(KEP_MU_INVALID_PARAMETER, "Mu server register req query tas IP",
                          "the input param is invalid");
        return static_cast<int>(KEP_MU_INVALID_PARAMETER);
    }
    char sql[1025] = {0};
    if (!CMUInfo::instance().getSQLExporter().GetSql(key, sql, sizeof(sql))) {
        KEP_LOGLINE_ERROR(0, "Mu server register req query tas IP", "fail to get sql[%s] TasCode[%s]", key,
                          code.c_str());
        return -1;
    }
    KEP_LOGLINE_DEBUG("Mu server register req query tas IP sql[%s]", sql);
    CMuDBConnection holder;
    IDBConnect* conn = holder.getConnection();
    if (conn == nullptr) {
        KEP_LogRunLine(KEP_LOG_CRIT, 109100009, "Mu server register req query tas IP", __FILE__, __LINE__, __FUNCTION__,
                       "fail to acquire database connection for TasCode[%s]", code.c_str());
        return -31;
    }
    try {
        CDBParam param;
        param.SetString(code);
        IDBResultSet* rs = conn->Execute(sql, &param, 1);
        if (rs == nullptr || !rs->HasNext()) {
            if (rs != nullptr) rs->Close();
            KEP_LOGLINE_ERROR(109100010, "Mu server register req query tas IP",
                              "fail to execute or none result exist TasCode[%s] sql[%s]", code.c_str(), sql);
            return -31;
        }
        std::string ip = rs->GetString();
        rs->Close();
        trimString(ip);
        m_vecValidIP.push_back(ip);
    } catch (...) {
        KEP_LogRunLine(KEP_LOG_CRIT, 109100010, "Mu server register req query tas IP", __FILE__, __LINE__, __FUNCTION__,
                       "occur exception when executing the TasCode[%s] sql[%s]", code.c_str(), sql);
        return -31;
    }
    return 0;
}

void CMuServerRegisterReq::CalcRegisterDigest(std::string& digest, const std::string& linkId,
                                              const std::string& keyText) {
    digest.clear();
    unsigned char* key = new (std::nothrow) unsigned char[CQELT::MAX_KEY_LEN + 1];
    if (key == nullptr) {
        KEP_LOGLINE_ERROR(1, "Point pszDecryptedKey is null.", "Make sure there is something wrong");
        return;
    }
    std::memset(key, 0, CQELT::MAX_KEY_LEN + 1);
    CQELT qelt;
    if (!qelt.getKey(reinterpret_cast<const unsigned char*>(m_strAuthKey.c_str()), key)) {
        OPENSSL_cleanse(key, CQELT::MAX_KEY_LEN + 1);
        delete[] key;
        KEP_LOGLINE_ERROR(1, "[Register]", "decrypt private key file fail.");
        return;
    }
    std::string text = linkId + ":";
    text.append(reinterpret_cast<const char*>(key), strnlen(reinterpret_cast<const char*>(key), CQELT::MAX_KEY_LEN));
    OPENSSL_cleanse(key, CQELT::MAX_KEY_LEN + 1);
    delete[] key;
    char hex[65] = {0};
    const int made = KEP_Security_HMAC_SHA256_Hex(text.data(), static_cast<int>(text.size()), keyText.data(),
                                                  static_cast<int>(keyText.size()), hex);
    OPENSSL_cleanse(&text[0], text.size());
    if (made == 0) {
        KEP_LOGLINE_ERROR(2, "[Register]", "GetHMACSHA256Hex failed, hmace len is zero");
        return;
    }
    KEP_LOGLINE_INFO("[Register]", " check success");
    digest.assign(hex, strnlen(hex, 64));
}

bool CMuServerRegisterReq::CheckRegDigest(const std::string& received, const std::string& linkId,
                                          const std::string& keyText) {
    if (m_strAuthKey.empty()) {
        KEP_LOGLINE_INFO("[Register]", " no auth");
        return true;
    }
    if (received.empty()) {
        KEP_LOGLINE_ERROR(0, "[Register]", " digest empty");
        return false;
    }
    std::string expected;
    CalcRegisterDigest(expected, linkId, keyText);
    const bool match = !expected.empty() && expected.size() == received.size() &&
                       CRYPTO_memcmp(expected.data(), received.data(), expected.size()) == 0;
    if (!match) {
        KEP_LOGLINE_ERROR(1, "check register", "the digest is wrong, linkId[%s], transNo[%s]", linkId.c_str(),
                          keyText.c_str());
    }
    return match;
}

int CMuServerRegisterReq::SendGetNonceMsg(int index, CNet_Server* server) {
    unsigned char random[16] = {0};
    if (GenerateRandom(random, sizeof(random)) != 0) {
        KEP_LOGLINE_ERROR(979199001, "generate random chars for linkid ", "failed.");
        // Without random bytes the peer is not answered: a predictable nonce would allow replays.
        return 1;
    }
    unsigned char text[32] = {0};
    int len = sizeof(text);
    if (!VESK::CBase64::EncodeBinary(random, sizeof(random), text, len)) {
        KEP_LOGLINE_ERROR(979199001, "ProcessLoginReq", "nonceTmp == NULL.");
        return 1;
    }
    OPENSSL_cleanse(random, sizeof(random));
    m_strNonce.assign(reinterpret_cast<char*>(text), static_cast<size_t>(len));
    server->SetNonce(m_strNonce);
    KEP_LOGLINE_INFO("[Register]", " ask for annoce");
    SendRegisterRspMsg(index, KEP_LINK_NOT_AUTH_CODE);
    return 0;
}

int CMuServerRegisterReq::SendRegisterRspMsg(int index, unsigned int code) {
    CMuZorvMessage* msg = nullptr;
    const int rc = CMuMsgFactory::instance()->createZorvMsg(ZORV_BP_REGISTER_RSP, MU_REGISTER_RSP_LENGTH,
                                                            getTransactionNo(), getTraceFlag(), getSeqID(), index, msg);
    if (rc != 0 || msg == nullptr) {
        KEP_LOGLINE_ERROR(rc, "CMuServerRegisterReq::handleMessage", "Create geturl resp msg fail..");
        CMuMsgFactory::instance()->destroyZorvMsg(msg);
        return -1;
    }
    CMuServerRegisterRsp* rsp = static_cast<CMuServerRegisterRsp*>(msg);
    int filled;
    if (code == KEP_LINK_NOT_AUTH_CODE) {
        filled = rsp->initMsgBody(code, m_strNonce.c_str());
        rsp->getMsgHeader()->ProtocolVersion = MU_ZORV_VERSION_NONCE;
    } else {
        CGE_Sub_System* sub = CGE_Sub_System::instance();
        filled = rsp->initMsgBody(0, sub != nullptr ? sub->get_self_id() : "");
    }
    if (filled != 0) {
        KEP_LOGLINE_ERROR(0, "CMuServerRegisterReq::handleMessage", "Init geturl resp msg fail.");
        CMuMsgFactory::instance()->destroyZorvMsg(msg);
        return -1;
    }
    rsp->handleMessage();
    KEP_LOGLINE_INFO("CMuServerRegisterReq::handleMessage", "Handle distribute request message success.");
    CMuMsgFactory::instance()->destroyZorvMsg(msg);
    return 0;
}
