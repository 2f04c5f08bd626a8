// CT28181SDK: REGISTER handling and the device table.
#include <ace/Guard_T.h>

#include "KepLogLine.h"
#include "SipStack/SipStackAgentClient.h"
#include "SipStack/SipStackAgentMgr.h"
#include "VuzConfigMgr.h"
#include "VuzErrorMgr.h"
#include "vuz_t28181_dev.h"
#include "vuz_t28181_dev_tables.h"
#include "vuz_t28181_gb35114.h"
#include "vuz_t28181_pu_connector.h"
#include "vuz_t28181_sdk.h"

using KepVesk::SipStack::SipStackAgentMsg;

namespace {

void ReportRegisterError(CT28181Dev* dev, const char* format) {
    VUZErrorMgr* mgr = VUZErrorMgr::getInstance();
    if (mgr == nullptr) return;
    mgr->reportHstError(dev->GetSCULinkID().c_str(), dev->GetMainDevID().c_str(), "", 1, "Handle register", format,
                        dev->idToString().c_str());
}

}  // namespace

int CT28181SDK::handleRegist(SipStackAgentMsg* msg) {
    if (msg == nullptr) {
        KEP_LOGLINE_ERROR(1, "T28181 sdk handle regist from pu failed.", "%s", "The param is invalid.");
        return 1;
    }
    CT28181PuConnector* connector = CT28181PuConnector::GetInstance();
    CT28181Dev* dev = nullptr;
    if (GetDevInfo(msg->GetFrom().c_str(), dev) != 0 || dev == nullptr) {
        KEP_LOGLINE_ERROR(1, "T28181 sdk handle regist from pu failed.",
                          "[T28181||%s]Can not find device in device map and respone a 403_ERR message.(IP:%s)",
                          msg->GetFrom().c_str(), msg->GetIP().c_str());
        connector->SendRegisterResp(msg->GetResponseID(), 403, msg->GetIP(), msg->GetPort());
        return 1;
    }
    if (dev->CheckLockState(msg->GetIP())) {
        KEP_LOGLINE_INFO("T28181 sdk handle regist.",
                         "device %s was locked beacuse it failed to pass authorization too many times.",
                         dev->GetMainDevID().c_str());
        ReportRegisterError(dev, "errorMsg[[%s]The device is locked.]");
        return 1;
    }
    const int proType = dev->GetDevSipProtocolType();
    const std::string& scheme = msg->getGB35114Header().strAuthorizationValue;
    KEP_LOGLINE_INFO(
        "T28181 sdk handle regist.",
        "[%s]Dev regist IP[%s],sipProtocalType[%d], type[%s], ContactIP/port[%s:%u], DevContactIP:%s, Expires[%lu].",
        dev->idToString().c_str(), msg->GetIP().c_str(), proType, scheme.c_str(), msg->GetContactIP().c_str(),
        static_cast<unsigned>(msg->GetContactPort()), dev->GetContactIP().c_str(), msg->GetExpires());
    if (scheme == "Capability" || scheme == "Bidirection" || scheme == "Unidirection") {
        const std::string level = CVuzConfigMgr::Instance()->GetConfValue("GB35114_SECURITY_LEVEL", "B");
        if (level != "A" && proType != DEV_SIP_PROTOCOL_TYPE_GB35114) {
            KEP_LOGLINE_ERROR(1, "T35114 sdk handle regist from pu failed.",
                              scheme == "Capability" ? "[%s]The device authorization is not GB35114."
                                                     : "[%s]The device authorization type is not GB35114.",
                              dev->idToString().c_str());
            return 1;
        }
        if (scheme == "Capability") return handleGB35114Capability(dev, msg, msg->getGB35114Header());
        if (handleGB35114Bidirection(dev, msg, msg->getGB35114Header()) != 0) return 1;
        if (level == "A") dev->SetDevSipProtocolType(DEV_SIP_PROTOCOL_TYPE_T28181);
        return AfterRegistered(dev, msg);
    }
    if (proType != DEV_SIP_PROTOCOL_TYPE_T28181) {
        KEP_LOGLINE_ERROR(1, "T28181 sdk handle regist from pu failed.",
                          "[%s]The device authorization type is not T28181.", dev->idToString().c_str());
        dev->AddAuthFailedCount(msg->GetIP());
        return 1;
    }
    AuthorizationInfoDigest digest;
    digest.m_userName = msg->GetDigestUserName();
    digest.m_realm = msg->GetDigestRealm();
    digest.m_uri = msg->GetDigestUri();
    digest.m_nonce = msg->GetDigestNonce();
    digest.m_algorithm = "";
    digest.m_cNonce = msg->GetDigestCNonce();
    digest.m_qop = msg->GetDigestQop();
    digest.m_nonceCount = msg->GetDigestNonceCount();
    digest.m_method = "REGISTER";
    if (dev->authDev(digest, msg->GetDigestResponse(), msg->GetIP(), msg->GetPort(), msg->GetDigestAlgorithm()) != 0) {
        ReportRegisterError(dev, "errorMsg[Authentication failed.][%s]");
        // Counted before the answer, so a device that retries at once meets the new count.
        dev->AddAuthFailedCount(msg->GetIP());
        connector->SendRegisterResp(msg->GetResponseID(), 403, msg->GetIP(), msg->GetPort());
        return 1;
    }
    if (dev->GetContactIP().empty() ||
        (msg->GetContactIP() != dev->GetContactIP() && msg->GetContactIP() != dev->GetIP())) {
        dev->SetContactIP(msg->GetContactIP());
        dev->SetContactPort(msg->GetContactPort());
    }
    connector->SendRegisterResp(msg->GetResponseID(), 200, msg->GetIP(), msg->GetPort());
    return AfterRegistered(dev, msg);
}

int CT28181SDK::AfterRegistered(CT28181Dev* dev, SipStackAgentMsg* msg) {
    if (msg->GetExpires() == 0) {
        dev->SetLoginStatus(false);
        dev->SetCatalogGotStatus(false);
        return 0;
    }
    BindDevSipPRoTypeMap(msg->GetFrom(), dev->GetDevSipProtocolType());
    if (dev->GetGuardStatus()) dev->SetAlarmGuard(true);
    if (!dev->GetLoginStatus()) {
        dev->SetNeedSendDeviceInfo(true);
    } else {
        dev->updateKeepaliveTime();
    }
    return 0;
}

int CT28181SDK::handleGB35114Capability(CT28181Dev* dev, SipStackAgentMsg* msg, GB35114_HEADER header) {
    CT28181PuConnector* connector = CT28181PuConnector::GetInstance();
    std::string platform, agreed, random1;
    if (getCapabilityAlgorithm(platform) != 0 ||
        checkWithCapability(platform, header.strCapabilityAlgorithm, agreed) != 0 || getRandom1(random1) != 0) {
        connector->SendRegisterResp(msg->GetResponseID(), 403, msg->GetIP(), msg->GetPort());
        ReportRegisterError(dev, "errorMsg[[%s]The possible cause is that the capability fails to be obtained.]");
        return 1;
    }
    header.strCapabilityAlgorithm = agreed;
    header.strRandom1 = random1;
    const bool variant = (dev->GetDevTransPara() & 8u) != 0;
    connector->SendRegisterRespForGB35114(msg->GetResponseID(), 401, msg->GetIP(), msg->GetPort(), header,
                                          variant ? 3 : 1);
    dev->setKeyVersion(header.strKeyVersion);
    dev->setRandom1(random1);
    dev->updateGenRandom1Time();
    return 0;
}

int CT28181SDK::handleGB35114Bidirection(CT28181Dev* dev, SipStackAgentMsg* msg, GB35114_HEADER header) {
    const char title[] = "T35114 handle regist from pu failed.";
    CT28181PuConnector* connector = CT28181PuConnector::GetInstance();
    auto refuse = [&]() {
        connector->SendRegisterResp(msg->GetResponseID(), 403, msg->GetIP(), msg->GetPort());
        return 1;
    };
    const std::string serverId = CVuzConfigMgr::Instance()->GetConfValue("GB35114_SERVER_ID", "51410117002010035114");
    if (header.strServerID != serverId) {
        KEP_LOGLINE_ERROR(1, title, "[%s]server id [%s] is not the configured [%s].", dev->idToString().c_str(),
                          header.strServerID.c_str(), serverId.c_str());
        return refuse();
    }
    // The failure count, the lock and the address change only once every
    // check below has passed: a REGISTER that fails them must not unlock
    // the device or move it.
    if (checkWithBidirection(static_cast<int64_t>(dev->getGenRandom1Time()), dev->getRandom1(), header.strRandom1) !=
        0) {
        ReportRegisterError(dev, "errorMsg[[%s]Check random time failed.");
        dev->setRandom1("");
        return refuse();
    }
    const std::string& deviceId = header.strDeviceID;
    const std::string keyVersion = dev->getKeyVersion();
    std::string signCert, encCert, vkek;
    int signLen = 0, encLen = 0, vkekLen = 0;
    if (get35114Cert(deviceId, signCert, signLen, encCert, encLen) != 0 ||
        regist35114ObjCert(deviceId, GB35114_SYS_MODULE_TYPE_IPC, signCert, signLen, encCert, encLen) != 0 ||
        getVerifyDataRes(header, signCert, signLen) != 0 || getVKEK(deviceId, keyVersion, vkek, vkekLen) != 0) {
        return refuse();
    }
    const bool variant = (dev->GetDevTransPara() & 8u) != 0;
    if (!variant) {
        std::string sign2;
        if (getSign2DataRes(header, vkek, sign2) != 0) return refuse();
        header.strRespSign2 = sign2;
    }
    // The platform's VKEK: failures are logged and the registration goes on.
    std::string platSign, platEnc, platVkek;
    int platSignLen = 0, platEncLen = 0, platVkekLen = 0;
    if (get35114Cert(serverId, platSign, platSignLen, platEnc, platEncLen) != 0 ||
        regist35114ObjCert(serverId, GB35114_SYS_MODULE_TYPE_PLATFORM, platSign, platSignLen, platEnc, platEncLen) !=
            0 ||
        queryVKEK(deviceId, keyVersion, serverId, platVkek, platVkekLen) != 0) {
        KEP_LOGLINE_ERROR(1, title, "[%s]platform VKEK not obtained, server id [%s].", dev->idToString().c_str(),
                          serverId.c_str());
    } else {
        std::string sealed;
        int sealedLen = 0;
        const std::string label = CVuzConfigMgr::Instance()->GetConfValue("GB35114_KEYLABEL", "fe6437");
        if (transSvsEncryptVKEK(label, 1, platVkek, platVkekLen, platSign, platSignLen, sealed, sealedLen) != 0) {
            KEP_LOGLINE_ERROR(1, title, "%s", "transSvsEncryptVKEK() failed.");
        }
        dev->setPlatVKEK(sealed);
        dev->set35114MsgHeaderStruct();
        BindVkekMap(msg->GetFrom(), sealed);
        KEP_LOGLINE_INFO("T35114 handle regist from pu.", "[%s]PlatSignVKEK has been saved.",
                         dev->idToString().c_str());
    }
    dev->authGB35114Dev(msg->GetIP(), msg->GetPort());
    header.strRespVKEK = vkek;
    connector->SendRegisterRespForGB35114(msg->GetResponseID(), 200, msg->GetIP(), msg->GetPort(), header,
                                          variant ? 4 : 2);
    return 0;
}

int CT28181SDK::AddT28181Dev(std::string connectId, CT28181Dev* dev) {
    if (dev == nullptr || connectId.empty()) {
        KEP_LOGLINE_ERROR(1, "T28181 sdk add device failed.", "%s", "[T28181]The param is invalid.");
        return 1;
    }
    ACE_Guard<ACE_Recursive_Thread_Mutex> guard(m_T28181DevMapMutex);
    if (!guard.locked()) return 1;
    if (SaveSipHandleWithDeviceID(connectId) != 0) {
        KEP_LOGLINE_ERROR(1, "T28181 sdk add device failed.", "[%s]Save sip handle with connect id failed.",
                          connectId.c_str());
        return 1;
    }
    if (!m_T28181DevMap.emplace(connectId, dev).second) {
        KEP_LOGLINE_ERROR(1, "T28181 sdk add device failed.", "[%s]Bind connect id to device map failed.",
                          connectId.c_str());
        return 1;
    }
    return 0;
}

int CT28181SDK::SaveSipHandleWithDeviceID(std::string deviceId) {
    KepVesk::SipStack::SipStackAgentClient* client = KepVesk::SipStack::GetAgentClient();
    if (client == nullptr) {
        KEP_LOGLINE_ERROR(1, "T28181 sdk save sip handle failed.", "[%s]Sip stack agent client pointer is null.",
                          deviceId.c_str());
        return 1;
    }
    client->SaveAgentMsgHandlerWithDeviceID(deviceId, m_sipHandler);
    return 0;
}

int CT28181SDK::RemoveT28181Dev(std::string connectId) {
    KEP_LOGLINE_INFO("T28181 sdk remove t28181 device begin.", "%s", "");
    if (connectId.empty()) {
        KEP_LOGLINE_ERROR(1, "T28181 sdk remove t28181 device failed.", "%s", "The param is invalid.");
        return 1;
    }
    ACE_Guard<ACE_Recursive_Thread_Mutex> guard(m_T28181DevMapMutex);
    if (!guard.locked()) return 1;
    if (m_T28181DevMap.erase(connectId) == 0) {
        KEP_LOGLINE_ERROR(1, "T28181 sdk remove t28181 device failed.",
                          "Unbind t28181 device[%s] from device map failed.", connectId.c_str());
        return 1;
    }
    KEP_LOGLINE_INFO("T28181 sdk remove t28181 device.", "T28181 device is [%s].", connectId.c_str());
    return 0;
}
