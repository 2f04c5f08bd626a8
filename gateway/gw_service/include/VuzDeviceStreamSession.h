// BP::CDeviceStreamSession: the media unit's stream requests for one channel:
// start (0x0501, answered with the gateway's source addresses and SDP),
// acknowledgement (0x0502, starts the adapter stream; never answered), stop
// (0x0503), key frame (0x0504) and stream control (0x0507), the last three
// answered header-only with the result as response code. The messages are
// the fixed-layout records of VuzStreamRecords.h.
//
// Results: 0 or an enKepError code; 1 for a message type it does not serve.
// Thread: one command on the reactor thread of the channel's device; no
// state between commands, no lock of its own.
#pragma once

#include <string>

#include "VuzSessionBase.h"
#include "VuzStreamRecords.h"

class ACE_Message_Block;
class CVuzStreamTask;
namespace VESK {
class CXml;
}

namespace BP {

class CLensDevice;

class CDeviceStreamSession : public CVuzSessionBase {
public:
    CDeviceStreamSession();
    ~CDeviceStreamSession() override;

    int HandleCmd(CCmd* pCmd) override;
    const char* GetSessionName() const override { return "CDeviceStreamSession"; }

    int HandleStartStreamReq(ACE_Message_Block* pMb, STREAM_REQUEST_RSP& rsp);
    int HandleStartStreamACK(ACE_Message_Block* pMb);
    int HandleStopStreamReq(ACE_Message_Block* pMb);
    int HandleGetIFrameReq(ACE_Message_Block* pMb);
    int HandleStreamCtrlReq(ACE_Message_Block* pMb);

    // 2 without task or code, 1 without parameters or for an SDP of 2048
    // characters or more, else 0.
    static int BuildStartStreamRsp(const std::string& code, CVuzStreamTask* task, const std::string& sdp,
                                   STREAM_REQUEST_RSP& rsp);
    // Decrypts the two key fields in place; 0 or 1.
    int ProcessMediaSecurity(STREAM_REQUEST_INFO_EXT& req);
    static void PrintStreamRequestInfo(const STREAM_REQUEST_INFO_EXT& req);

    // Trace documents of the stream messages.
    static void ParseStreamStructToXml(const STREAM_REQUEST_INFO_EXT& req, VESK::CXml& xml);
    static void ParseAckStructToXml(const STREAM_REQUEST_ACK& ack, VESK::CXml& xml);
    static void ParseStopStreamStructToXml(const std::string& serviceId, const std::string& code, VESK::CXml& xml);
    static void ParseIFrameStructToXml(const STREAM_STOP_OR_IFRAME_REQUEST& req, VESK::CXml& xml);
    // Trace type of a business type (1: live play 3, 2: live record 2); others leave it.
    static void ParseStreamBusniessTypeToOMUTranceType(uint32_t businessType, int& traceType);

private:
    void LogInterface(const char* message, const char* description);
    // Sends the trace document to every matching trace task of the device.
    static void SendTrace(VESK::CXml& xml, const char* description, const std::string& devId, int traceType);
    static void CountMetrics(const CLensDevice* lens, uint32_t businessType, int column);
};

}  // namespace BP
