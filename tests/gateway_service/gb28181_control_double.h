// The control unit's side of adding a GB/T 28181 device to a running gateway
// process: the key exchange with the gateway over the control unit's zorv
// link, the add request with the registration password encrypted under the
// agreed key, and the answers the control unit gives to the gateway's status
// and ability reports (relayed by the gateway main service's double).
// Used by the gateway process test and by the control-unit double program
// that scripts/run.sh starts.
#pragma once

#include <ace/Message_Block.h>

#include <cstring>
#include <string>

#include "Cmd.h"
#include "SecurityClient.h"
#include "gateway_service_process_fixture.h"

namespace gwproc {

inline std::string ReportField(const e2e::Message& message, const char* name) {
    return e2e::XmlField(PeerDouble::Xml(message), name);
}

// Carries the key exchange of a security client over the control unit's zorv
// link; the gateway's answers come back over one of the two doubles' links.
class ZorvKeyChannel : public BP::ISecurityChannel {
public:
    ZorvKeyChannel(PeerDouble& scu, PeerDouble& main) : m_scu(scu), m_main(main) {}
    BP::CCmd* SendRequest(unsigned int, int, const char*, const std::string& transId, unsigned int msgType,
                          ACE_Message_Block*& block, unsigned int) override {
        if (block == nullptr || !m_scu.SendRaw(std::string(block->rd_ptr(), block->length()))) return nullptr;
        const auto isAnswer = [&](const e2e::Message& m) { return m.type == msgType + 0x9000 && m.transId == transId; };
        e2e::Message answer;
        if (!e2e::WaitUntil([&] { return m_scu.WaitFor(isAnswer, answer, 0) || m_main.WaitFor(isAnswer, answer, 0); },
                            kSeconds, 10)) {
            return nullptr;
        }
        ACE_Message_Block* answerBlock = new ACE_Message_Block(answer.raw.size() + 1);
        answerBlock->copy(answer.raw.data(), answer.raw.size());
        BP::CCmd* cmd = new BP::CCmd();
        cmd->SetReqID(answer.type);
        cmd->SetTransID(transId);
        cmd->SetMsgBlock(answerBlock);
        return cmd;
    }
    int SendAnswer(unsigned int, int, const char*, const char*, unsigned int, ACE_Message_Block*&) override {
        return 1;
    }
    void EndTransaction(const std::string&) override {}

private:
    PeerDouble& m_scu;
    PeerDouble& m_main;
};

// The control unit's answers: status and ability reports are accepted.
inline bool AcceptDeviceReports(const e2e::Message& request, uint32_t& code, std::string& xml) {
    code = 0;
    const std::string dev = ReportField(request, "DevCode");
    if (request.type == 0x012D) {
        xml = "<?xml version=\"1.0\"?><Content><DevInfo><DevCode>" + dev + "</DevCode><Status>" +
              ReportField(request, "Status") + "</Status></DevInfo></Content>";
        return true;
    }
    if (request.type == 0x012C || request.type == 0x0170) {
        xml = "<?xml version=\"1.0\"?><Content><DevCode>" + dev + "</DevCode></Content>";
        return true;
    }
    return false;
}

// Agrees a key with the gateway and adds the GB/T 28181 device `code`
// (its own connect code) with the registration password. 0 with the
// gateway's answer code in `rspCode`; 1 when the exchange fails, 2 when the
// request is not answered. `error` says why.
inline int AddGbDevice(PeerDouble& scu, PeerDouble& main, const std::string& code, const std::string& regPassword,
                       uint32_t& rspCode, std::string& error) {
    ZorvKeyChannel channel(scu, main);
    BP::CSecurityClient client;
    client.SetChannel(&channel);
    if (client.RequestExchangeKey(1, 10105, "SCU#0001", "", "", "SCU", "", "", BP::DOMAIN_NONE) != 0) {
        error = "the key exchange with the gateway failed";
        return 1;
    }
    std::string transitReg;
    if (!client.SecurityEncrypt(regPassword.c_str(), static_cast<int>(regPassword.size()), transitReg)) {
        error = "the password could not be encrypted under the agreed key";
        return 1;
    }
    const std::string add =
        e2e::XmlItem("<Content><NVRCode>0001</NVRCode><NVRIP>127.0.0.1</NVRIP><DevInfo><DevCode>" + code +
                     "</DevCode><ConnectCode>" + code +
                     "</ConnectCode><SN>SN1</SN><DevFormType>1</DevFormType><DevVendorType>gb</DevVendorType>"
                     "<DevProtocolType>4</DevProtocolType><DevIP>127.0.0.1</DevIP><DevPort>5060</DevPort><DevUser>" +
                     code + "</DevUser><DevPWD></DevPWD><DevRegPWD>" + transitReg + "</DevRegPWD></DevInfo></Content>");
    const std::string transId = client.GetSecurityDataTransID();
    e2e::Message answer;
    if (!scu.SendRaw(e2e::MakeHeader(0x0109, transId, static_cast<uint32_t>(116 + add.size())) + add) ||
        !main.WaitAnswer(0x0109, transId, answer)) {
        error = "the add request was not answered";
        return 2;
    }
    rspCode = answer.rspCode;
    return 0;
}

}  // namespace gwproc
