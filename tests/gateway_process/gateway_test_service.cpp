// Service plug-in of the test gateway process: takes the commands the link
// manager injects, plays the configuration session for the control unit's
// port answer, and turns test requests from the peers into calls of the
// gateway's alarm, self-alarm and error-report operations.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "BPDirectory.h"
#include "Cmd.h"
#include "IService.h"
#include "VuzConfigMgr.h"
#include "VuzConnectionMgr.h"
#include "VuzEmergencyProtection.h"
#include "VuzDevReactorMgr.h"
#include "VuzErrorMgr.h"
#include "VuzReactorManager.h"
#include "VuzInternalMsgType.h"
#include "ZorvMsgType.h"
#include "zorv_xml_msg.h"

namespace {

// Requests of the test peers (XML bodies).
enum enGatewayTestMsg {
    TEST_RAISE_SELF_ALARM = 0x6F31,  // Type, InType, Location, Desc
    TEST_FLUX_CONTROL = 0x6F32,      // Protocol, Queue, Reason, Resume (0/1)
    TEST_CONFIG_READ = 0x6F33,       // Location, Desc
    TEST_DEVICE_ERROR = 0x6F34,      // Dev, Channel, Code: answered with the error document
    TEST_HST_ERROR = 0x6F35,         // Link, Dev, Code
    TEST_DEVICE_ALARM = 0x6F36,      // Type, AlarmInCode, Nvr, Desc, Ext
};

void Say(const std::string& line) {
    std::printf("gwtest %s\n", line.c_str());
    std::fflush(stdout);
}

void OnLinkEvent(_ADAPTER_COMMON_MESSAGE& message) {
    char linkId[sizeof(message.chNetEleLinkId) + 1] = {0};
    std::memcpy(linkId, message.chNetEleLinkId, sizeof(message.chNetEleLinkId));
    Say("link event " + std::to_string(message.eLinkCloseNetEle) + " " + linkId);
}

// The XML body of a command from a link, parsed; false when there is none.
bool ParseBody(BP::CCmd* cmd, VESK::CXml& xml) {
    ACE_Message_Block* block = cmd->GetMsgBlock();
    if (block == nullptr) return false;
    BP::CZorvXMLMsg message;
    if (message.decodeStream(block->rd_ptr(), static_cast<int>(block->length())) != 0 || message.GetXML() == nullptr) {
        return false;
    }
    return xml.Parse(std::string(message.GetXML(), message.GetXMLLength()).c_str());
}

std::string Field(VESK::CXml& xml, const char* name) {
    const char* value = xml.GetElemValueEx((std::string("/") + name).c_str());
    return value != nullptr ? value : "";
}

template <size_t N>
void Put(char (&field)[N], const std::string& text) {
    std::memset(field, 0, N);
    std::memcpy(field, text.data(), text.size() < N ? text.size() : N - 1);
}

class CGatewayTestService : public BP::IService {
public:
    int Init() override {
        CVuzConnectionMgr::Instance().SetException(&OnLinkEvent);
        Say("config init " + std::to_string(CVuzConfigMgr::Instance()->Init()));
        CEmergencyProtection::Instance().AttachAlarmSources();
        std::string dir;
        get_config_directory(dir);
        Say("alarm status loaded " +
            std::to_string(CEmergencyProtection::Instance().LoadAlarmStatus(dir + "/vuz_alarm_status.dat")));
        VUZErrorMgr::getInstance();
        // The gateway's reactors, stopped and joined when the process ends.
        CVuzReactorManager::Instance();
        Say("device reactors " + std::to_string(CVuzDevReactorMgr::Instance().ReactorPoolInit(INIT_REACTOR_POOL_SIZE)));
        return 0;
    }
    int Close() override {
        VUZErrorMgr::release();
        return 0;
    }
    unsigned Routing() override { return 0; }

    int HandleCmd(BP::CCmd* cmd) override {
        if (cmd == nullptr) return 1;
        CVuzConnectionMgr& links = CVuzConnectionMgr::Instance();
        switch (cmd->GetReqID()) {
            case ZORV_VUZ_ALALM_TYPE_REPORT_NOTIFY:
                Say("alarm type report notify");
                return 0;
            case ZORV_ALARM_CONTRON_REQ:
                if (cmd->GetNetLinkID().empty()) {
                    Say("alarm control request");
                    links.SendReqMsgWithStruct(BP::SUBSYS_VUZ, VUZ_ELEM_TYPE_VUZ, ZORV_ALARM_CONTRON_REQ, nullptr, 0,
                                               "");
                }
                return 0;
            case ZORV_DEV_ALARM_REPORT_REQ:
                return ForwardToOmu(cmd);
            case ZORV_NOTIFY_LINK_PORT_TO_VUZ_REQ + 0x9000:
                return OnLinkPortAnswer(cmd);
            default:
                return OnTestRequest(cmd);
        }
    }

private:
    // The gateway alarm for the O&M unit leaves through the main-service link as it is.
    int ForwardToOmu(BP::CCmd* cmd) {
        ACE_Message_Block* block = cmd->GetMsgBlock() != nullptr ? BP::CloneMsgBlockWhole(cmd->GetMsgBlock()) : nullptr;
        if (block == nullptr) return 1;
        Say("omu alarm from " + cmd->GetNetLinkID());
        return CVuzConnectionMgr::Instance().SendMsgOut(VUZ_ELEM_TYPE_OMU, cmd->GetNetLinkID(), cmd->GetTransID(),
                                                        cmd->GetReqID(), block, 0, false);
    }

    int OnLinkPortAnswer(BP::CCmd* cmd) {
        VESK::CXml xml;
        if (!ParseBody(cmd, xml)) return 1;
        const std::string port = Field(xml, "MuInnerPort");
        Say("media port " + port + " from " + cmd->GetNetLinkID());
        CVuzConnectionMgr::Instance().NotifyConnectMU(cmd->GetNetLinkID(),
                                                      static_cast<uint32_t>(std::strtoul(port.c_str(), nullptr, 10)));
        return 0;
    }

    int OnTestRequest(BP::CCmd* cmd) {
        VESK::CXml xml;
        if (!ParseBody(cmd, xml)) return 1;
        CVuzConnectionMgr& links = CVuzConnectionMgr::Instance();
        CEmergencyProtection& protection = CEmergencyProtection::Instance();
        switch (cmd->GetReqID()) {
            case TEST_RAISE_SELF_ALARM:
                links.SetVuzAlarmRepMsg(Field(xml, "Type"), Field(xml, "InType"), Field(xml, "Location"),
                                        Field(xml, "Desc"));
                Say("self alarm raised, held " + std::to_string(links.GetPendingSelfAlarmCount()) + ", cached " +
                    std::to_string(protection.GetCachedAlarmCount()));
                return 0;
            case TEST_FLUX_CONTROL: {
                std::string protocol = Field(xml, "Protocol");
                std::string queue = Field(xml, "Queue");
                std::string reason = Field(xml, "Reason");
                if (Field(xml, "Resume") == "1") {
                    protection.OnFluxControlResume(protocol, queue, reason);
                } else {
                    protection.OnFluxControlWarn(protocol, queue, reason);
                }
                Say("flux control done");
                return 0;
            }
            case TEST_CONFIG_READ:
                protection.OnConfigReadAlarm(Field(xml, "Location"), Field(xml, "Desc"));
                Say("config read alarm done");
                return 0;
            case TEST_DEVICE_ERROR: {
                // The failing operation and the session share this thread.
                const int code = std::atoi(Field(xml, "Code").c_str());
                VUZErrorMgr* errors = VUZErrorMgr::getInstance();
                errors->reportError(Field(xml, "Dev").c_str(), Field(xml, "Channel").c_str(), code, "TestSDK Reboot",
                                    "device %s refused", Field(xml, "Dev").c_str());
                VESK::CXml response;
                const int fetched = errors->getXmlInfoByTidWithDestory(response, code);
                links.SendRespMsgWithXml(cmd, fetched == 0 ? &response : nullptr, static_cast<uint32_t>(code), false);
                return 0;
            }
            case TEST_HST_ERROR:
                VUZErrorMgr::getInstance()->reportHstError(Field(xml, "Link").c_str(), Field(xml, "Dev").c_str(), "",
                                                           std::atoi(Field(xml, "Code").c_str()), "TestSDK Upgrade",
                                                           "%s", "no space left");
                return 0;
            case TEST_DEVICE_ALARM: {
                KEP_ALARM_REPORT report;
                std::memset(&report, 0, sizeof(report));
                Put(report.cAlarmType, Field(xml, "Type"));
                Put(report.cAlarmInCode, Field(xml, "AlarmInCode"));
                Put(report.cNvrCode, Field(xml, "Nvr"));
                Put(report.cAlarmDesc, Field(xml, "Desc"));
                Put(report.cExtParam, Field(xml, "Ext"));
                report.bAction = 1;
                report.uiOccurNumber = 2;
                Say("device alarm sent " + std::to_string(links.SendDevAlarmReqMsgToSCU(report)));
                return 0;
            }
            default:
                return 1;
        }
    }
};

}  // namespace

extern "C" BP::IService* CreateBusinessService() {
    CGatewayTestService* service = new (std::nothrow) CGatewayTestService();
    if (service != nullptr) {
        CVuzConnectionMgr::Instance().SetVuzService(service);
    }
    return service;
}
