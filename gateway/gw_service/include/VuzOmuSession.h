// The gateway's session for the O&M unit: message traces, configuration
// query and edit, log level, local IP change, performance counters, IPCA
// rules, and the O&M unit's answers to the gateway's trace and alarm reports
// and GB 35114 configuration request. One session serves one command.
// Results: enKepError codes (0 success; KEP_XML_INVALID a body without the
// needed elements; KEP_VUZ_SET_LOG_CONFIG_ERROR a refused log level).
// Thread: the thread that made it (service thread or a device reactor).
#pragma once

#include <string>

#include "AdapterConfigRecords.h"
#include "VuzSessionBase.h"

class ACE_Message_Block;
namespace VESK {
class CXml;
}

namespace BP {

class CVuzOmuSession : public CVuzSessionBase {
public:
    // Dispatches the session's own command by type; see the header comment.
    int HandleCmd(CCmd* pCmd) override;
    const char* GetSessionName() const override { return "CVuzOmuSession"; }

    int HandleConfigQueryReq(ACE_Message_Block* pMb);
    int HandleConfigEditReq(ACE_Message_Block* pMb);
    int HandleSetLogLevelReq(ACE_Message_Block* pMb);
    int HandleIPChangeReq(ACE_Message_Block* pMb);
    int HandlePerformanceQueryReq();
    int HandleTraceReq(bool bCreate);
    int HandleReportTraceRsp(ACE_Message_Block* pMb);
    int HandleDevAlarmReportRsp();
    int HandleStartIPCA(ACE_Message_Block* pMb);
    int HandleStopIPCA(ACE_Message_Block* pMb);
    // Fills a start rule from the request's Content; 0, or KEP_XML_INVALID at the first missing element.
    static int IpcaRuleFromXml(VESK::CXml& xml, IPCA_RULE& rule);

    // The configuration item's plug-in protocol in the SDK security table.
    static bool GetSDKSecurityCfgProtoType(const std::string& name, int& protocol);
    // Sets the local address of the named network element in net.xml; 0 or an enKepError code.
    static int SetLocalIPByElementName(const std::string& elementName, const std::string& localIP);

private:
    // Decodes and parses the command's XML body; 0 or the failure code.
    int ReadBody(ACE_Message_Block* pMb, VESK::CXml& xml, std::string* text);
    void LogInterface(const char* message, const char* description);
    void Answer(VESK::CXml* xml, unsigned code);
};

}  // namespace BP
