#include "VuzDeviceStreamSession.h"

#include <arpa/inet.h>

#include <cstring>
#include <list>
#include <memory>
#include <new>
#include <sstream>

#include "KepErrorCode.h"
#include "KepLogConf.h"
#include "KepLogLine.h"
#include "OMAdapter.h"
#include "StreamParam.h"
#include "VuzConfigMgr.h"
#include "VuzConnectionMgr.h"
#include "VuzDeviceMgr.h"
#include "VuzLensDevice.h"
#include "VuzMessageTraceMgr.h"
#include "VuzMonitorMgr.h"
#include "VuzSessionTable.h"
#include "VuzStreamTask.h"
#include "VuzStreamTaskMgr.h"
#include "Xml.h"
#include "ZorvMsgType.h"

namespace BP {

namespace {

const int kSessionTimeout = 8;
const unsigned kResponseOffset = 0x9000;
const char* const kStartTitle = "Device stream session handle start stream request.";

CVuzSessionBase* MakeStreamSession() { return new (std::nothrow) CDeviceStreamSession(); }

struct InstallStreamSession {
    InstallStreamSession() { VuzSetSessionMaker(VUZ_SESSION_STREAM, &MakeStreamSession); }
    ~InstallStreamSession() { VuzSetSessionMaker(VUZ_SESSION_STREAM, nullptr); }
} g_installStreamSession;

// Metric columns of the start flow.
enum { COL_REQ_FROM_MU = 0, COL_REQ_TO_IPC = 1, COL_FAIL_FROM_IPC = 2, COL_FAIL_TO_MU = 3 };

std::string Ipv4(uint32_t netOrder) {
    in_addr a;
    a.s_addr = netOrder;
    char text[INET_ADDRSTRLEN] = {0};
    return inet_ntop(AF_INET, &a, text, sizeof(text)) != nullptr ? text : "";
}

void Put(VESK::CXml& xml, const std::string& path, const std::string& value) {
    xml.MkAndSetElemValueEx(("Content/" + path).c_str(), value.c_str());
}
void Put(VESK::CXml& xml, const std::string& path, uint32_t netValue) {
    Put(xml, path, std::to_string(NetWord(netValue)));
}

CLensDevice* LensOfStream(const std::string& serviceId) {
    return const_cast<CLensDevice*>(CStreamTaskMgr::Instance().FindLensByStreamID(serviceId));
}

void Release(CVuzStreamTask* task) {
    if (task != nullptr && task->DecreaseRef()) {
        delete task;
    }
}

}  // namespace

CDeviceStreamSession::CDeviceStreamSession() {}

CDeviceStreamSession::~CDeviceStreamSession() {}

void CDeviceStreamSession::LogInterface(const char* message, const char* description) {
    const std::string linkId = m_pCmd != nullptr ? m_pCmd->GetNetLinkID() : std::string();
    const std::string transId = m_pCmd != nullptr ? m_pCmd->GetTransID() : std::string();
    const std::string self = CVuzConfigMgr::Instance()->GetVuzNetElementID();
    OMAdapter::getInstance().getLogger()->logInterface(KEP_LOG_INFO, "ZORV", message, linkId.c_str(), self.c_str(),
                                                       transId.c_str(), description, "successful", __FILE__, __LINE__,
                                                       __FUNCTION__);
}

int CDeviceStreamSession::HandleCmd(CCmd* pCmd) {
    SetTimeout(kSessionTimeout);
    if (pCmd == nullptr) {
        return KEP_FAIL;
    }
    if (m_pCmd == nullptr) {
        SetCmd(pCmd);
    }
    ACE_Message_Block* block = pCmd->GetMsgBlock();
    const unsigned type = pCmd->GetReqID();
    int result = KEP_FAIL;
    switch (type) {
        case ZORV_START_STREAM_REQ: {
            std::unique_ptr<STREAM_REQUEST_RSP> rsp(new (std::nothrow) STREAM_REQUEST_RSP);
            if (rsp == nullptr) {
                KEP_LOGLINE_ERROR(1, "Handle stream cmd.", "%s", "Point pStreamRsp is null.");
                return KEP_FAIL;
            }
            std::memset(rsp.get(), 0, sizeof(*rsp));
            result = HandleStartStreamReq(block, *rsp);
            CVuzConnectionMgr::Instance().SendRespMsgWithStruct(pCmd, rsp.get(), sizeof(*rsp),
                                                                static_cast<uint32_t>(result));
            return result;
        }
        case ZORV_START_STREAM_ACK:
            return HandleStartStreamACK(block);
        case ZORV_STOP_STREAM_REQ:
            result = HandleStopStreamReq(block);
            break;
        case ZORV_GET_IFRAME_REQ:
            result = HandleGetIFrameReq(block);
            break;
        case ZORV_STREAM_CTRL_REQ:
            result = HandleStreamCtrlReq(block);
            break;
        default:
            KEP_LOGLINE_ERROR(1, "Handle stream cmd.", "Not a stream message [0x%04x].", type);
            return KEP_FAIL;
    }
    CVuzConnectionMgr::Instance().SendRespMsgWithStruct(pCmd, nullptr, 0, static_cast<uint32_t>(result));
    return result;
}

void CDeviceStreamSession::CountMetrics(const CLensDevice* lens, uint32_t businessType, int column) {
    static const uint32_t kVideo[4] = {100011, 100013, 100014, 100012};
    static const uint32_t kAudio[4] = {100021, 100023, 100024, 100022};
    static const uint32_t kRecord[4] = {100041, 100043, 100044, 100042};
    if (lens == nullptr) {
        return;
    }
    VUZMonitorMgr& monitor = VUZMonitorMgr::Instance();
    if (businessType == 1 || businessType == 2) {
        monitor.SaveReportToList(lens, kVideo[column], 1);
        monitor.SaveReportToList(lens, kAudio[column], 1);
    } else if (businessType == 5 || businessType == 6) {
        monitor.SaveReportToList(lens, kAudio[column], 1);
    } else if (businessType == 7 || businessType == 8) {
        monitor.SaveReportToList(lens, kRecord[column], 1);
    }
}

int CDeviceStreamSession::HandleStartStreamReq(ACE_Message_Block* pMb, STREAM_REQUEST_RSP& rsp) {
    if (pMb == nullptr || pMb->rd_ptr() == nullptr ||
        (pMb->length() != sizeof(STREAM_REQUEST_INFO_EXT) && pMb->length() != STREAM_REQUEST_INFO_OLD_SIZE)) {
        KEP_LOGLINE_ERROR(KEP_PARA_INVALID, kStartTitle, "%s", "Invalid parameter.");
        return KEP_PARA_INVALID;
    }
    LogInterface("ZORV_START_STREAM_REQ", "VUZ receive stream start request from mu");
    STREAM_REQUEST_INFO_EXT req;
    std::memset(&req, 0, sizeof(req));
    std::memcpy(&req, pMb->rd_ptr(), pMb->length());
    PrintStreamRequestInfo(req);
    const std::string serviceId = RecordText(req.chServiceID);
    const std::string code = RecordText(req.chSrcCode);
    const uint32_t business = NetWord(req.nBusinessType);
    CLensDevice* counted = CDeviceMgr::Instance().FindSubDevice(code);
    CountMetrics(counted, business, COL_REQ_FROM_MU);
    int traceType = MESSAGE_TRACE_UNKNOW;
    ParseStreamBusniessTypeToOMUTranceType(business, traceType);
    {
        VESK::CXml xml;
        std::list<int> ids;
        if (CMessageTraceMgr::Instance()->CheckTraceIpcID(code, ids, static_cast<OMU_MESSAGE_TRACE_TYPE>(traceType)) ==
                0 &&
            !ids.empty()) {
            ParseStreamStructToXml(req, xml);
            const std::string text = "VUZ Receive Streaming Request From MU";
            CMessageTraceMgr::Instance()->CheckDevIDAndSendToOMU(&xml, &text, RecvPoint, code, SUBSYS_MU,
                                                                 static_cast<OMU_MESSAGE_TRACE_TYPE>(traceType), ids);
        }
    }
    int result = ProcessMediaSecurity(req);
    CLensDevice* lens = nullptr;
    if (result != 0) {
        KEP_LOGLINE_ERROR(result, kStartTitle, "Device failed to process media security. lens[%s]", code.c_str());
    } else if ((lens = CDeviceMgr::Instance().FindSubDevice(code)) == nullptr) {
        result = KEP_VUZ_FIND_LENS_INVALID;
        KEP_LOGLINE_ERROR(result, kStartTitle, "Find lens[%s] failed.", code.c_str());
    } else {
        CVuzStreamTask* old = nullptr;
        if (lens->FindStreamTaskAndIncRef(serviceId, old)) {
            Release(old);
            lens->StopStream(serviceId);
        }
        CVuzStreamTask* task = nullptr;
        result = lens->AddStreamTask(req, task);
        if (result != 0) {
            KEP_LOGLINE_ERROR(result, kStartTitle, "Lens[%s] add stream task failed with service id[%s].", code.c_str(),
                              serviceId.c_str());
        } else {
            CountMetrics(counted, business, COL_REQ_TO_IPC);
            std::string sdp;
            const CStreamParam* param = task->GetStreamParam();
            if ((result = lens->HandleStreamRequest(task)) != 0) {
                KEP_LOGLINE_ERROR(result, kStartTitle, "Lens[%s] process stream request failed with service id[%s].",
                                  code.c_str(), serviceId.c_str());
                CountMetrics(counted, business, COL_FAIL_FROM_IPC);
            } else if ((result = lens->EncodeRspSDP(param, sdp)) != 0) {
                KEP_LOGLINE_ERROR(result, kStartTitle, "Lens[%s] encode response SDP failed with service id[%s].",
                                  code.c_str(), serviceId.c_str());
            } else if ((result = BuildStartStreamRsp(code, task, sdp, rsp)) != 0) {
                KEP_LOGLINE_ERROR(result, kStartTitle,
                                  "Lens[%s] build start stream response failed with service id[%s].", code.c_str(),
                                  serviceId.c_str());
            } else if ((result = CDeviceMgr::Instance().AddServiceIdAndMuId(
                            serviceId, m_pCmd != nullptr ? m_pCmd->GetNetLinkID() : std::string())) != 0) {
                KEP_LOGLINE_ERROR(result, kStartTitle, "Lens[%s] add service id[%s] and mu link id failed, error[%d].",
                                  code.c_str(), serviceId.c_str(), result);
            } else if (NetWord(req.nDirect) == 1 && NetWord(req.nDstTransProtocol) == RTP_OVER_TCP &&
                       param->m_nMediaTransMode == STREAM_FORWARDING) {
                result = lens->OpenSocket(const_cast<CStreamParam*>(param));
                if (result != 0) {
                    KEP_LOGLINE_ERROR(
                        result, kStartTitle,
                        "Real play directly vuz listen port failed, service id[%s], listen port[%u], error[%d], ",
                        serviceId.c_str(), param->m_nSrcRtpVideoPort, result);
                }
            }
            const _STREAM_TASK_STATE state = task->SwitchState(STREAM_TASK_WAIT_ACK);
            if (state != STREAM_TASK_WAIT_ACK) {
                KEP_LOGLINE_CRIT(KEP_VUZ_START_STREAM_ERROR, kStartTitle,
                                 "switch stream task state to wait ack faild, serviceID=%s, old state=%d",
                                 serviceId.c_str(), static_cast<int>(state));
                result = KEP_VUZ_START_STREAM_ERROR;
            } else if (result != 0) {
                lens->StopStream(serviceId);
            }
        }
    }
    if (result != 0) {
        std::memset(&rsp, 0, sizeof(rsp));
        std::memcpy(rsp.chServiceID, req.chServiceID, sizeof(rsp.chServiceID));
        CountMetrics(counted, business, COL_FAIL_TO_MU);
    }
    return result;
}

int CDeviceStreamSession::BuildStartStreamRsp(const std::string& code, CVuzStreamTask* task, const std::string& sdp,
                                              STREAM_REQUEST_RSP& rsp) {
    if (task == nullptr || code.empty()) {
        KEP_LOGLINE_ERROR(KEP_PARA_INVALID, "Build start stream response.", "%s", "Input param is invalid.");
        return KEP_PARA_INVALID;
    }
    const CStreamParam* param = task->GetStreamParam();
    if (param == nullptr) {
        KEP_LOGLINE_ERROR(1, "Build start stream response.", "Can not find stream param by service id[%s]",
                          task->GetServiceID().c_str());
        return KEP_FAIL;
    }
    const std::string serviceId = task->GetServiceID().substr(0, sizeof(rsp.chServiceID));
    std::memset(rsp.chServiceID, 0, sizeof(rsp.chServiceID));
    std::memcpy(rsp.chServiceID, serviceId.data(), serviceId.size());
    rsp.SrcAudioIP = param->m_nSrcRtpAudioIp;
    rsp.SrcVideoIP = param->m_nSrcRtpVideoIp;
    rsp.SrcAudioPort = htonl(param->m_nSrcRtpAudioPort);
    rsp.SrcVideoPort = htonl(param->m_nSrcRtpVideoPort);
    rsp.nSrcTransProtocol = htonl(1);
    rsp.nStreamType = htonl(param->m_nStreamID + 1);
    if (!sdp.empty()) {
        if (sdp.size() >= sizeof(rsp.strSDP)) {
            KEP_LOGLINE_ERROR(1, "Build start stream response.", "%s", "strncpy_s stStreamRsp.strSDP failed!");
            return KEP_FAIL;
        }
        std::memcpy(rsp.strSDP, sdp.c_str(), sdp.size() + 1);
    }
    return 0;
}

int CDeviceStreamSession::ProcessMediaSecurity(STREAM_REQUEST_INFO_EXT& req) {
    if (NetWord(req.iMediaSecurityEnable) == 0) {
        return 0;
    }
    struct Field {
        char* data;
        const char* what;
    } fields[] = {{req.chSecurityKeyOfMedia, "Lens[%s] failed to process media security."},
                  {req.chSecurityKeyOfAudio, "Lens[%s] failed to process audio security."}};
    const size_t kKeySize = sizeof(req.chSecurityKeyOfMedia);
    for (const Field& field : fields) {
        char cipher[sizeof(req.chSecurityKeyOfMedia) + 1] = {0};
        std::memcpy(cipher, field.data, kKeySize);
        char plain[sizeof(req.chSecurityKeyOfMedia)] = {0};
        if (InterProcDecrypt(cipher, plain, static_cast<int>(sizeof(plain))) != 0) {
            std::memset(plain, 0, sizeof(plain));
            KEP_LOGLINE_ERROR(1, "Process media security.", field.what, RecordText(req.chSrcCode).c_str());
            return KEP_FAIL;
        }
        std::memcpy(field.data, plain, kKeySize);
        volatile char* wipe = plain;
        for (size_t i = 0; i < sizeof(plain); ++i) wipe[i] = 0;
    }
    return 0;
}

void CDeviceStreamSession::PrintStreamRequestInfo(const STREAM_REQUEST_INFO_EXT& req) {
    std::ostringstream out;
    auto line = [&out](const char* label, const std::string& value) {
        out << "StreamReqInfo: " << label << ": " << value << "\n";
    };
    auto addr = [](uint32_t ip, uint32_t port) { return Ipv4(ip) + ":" + std::to_string(NetWord(port)); };
    line("ServiceID", RecordText(req.chServiceID));
    line("SrcCode", RecordText(req.chSrcCode));
    line("ServiceType", std::to_string(NetWord(req.nBusinessType)) +
                            " (1 live, 2 record, 5 talk, 6 broadcast, 7 download, 8 playback)");
    line("MediaTransMode", std::to_string(NetWord(req.nDirect)) + " (1 direct, 2 through MU)");
    line("DstCast", std::to_string(NetWord(req.nDstCast)) + " (1 unicast, 2 multicast)");
    line("StreamID", std::to_string(NetWord(req.nStreamType)) + " (1 main, 2 sub)");
    line("EncodeMode", std::to_string(NetWord(req.nVideoFormat)) + " (1 H.264, 2 MJPEG)");
    line("DataFormat", std::to_string(NetWord(req.nAudioFormat)) + " (1 G.711A, 2 G.711U, 3 G.726)");
    line("SrcTransProtocol", std::to_string(NetWord(req.nSrcTransProtocol)) + " (1 RTP/UDP, 2 RTP/TCP, 3 UDP, 4 TCP)");
    line("DstTransProtocol", std::to_string(NetWord(req.nDstTransProtocol)) + " (1 RTP/UDP, 2 RTP/TCP, 3 UDP, 4 TCP)");
    line("DstVideoIPPort", addr(req.nDstVideoIP, req.nDstVideoPort));
    line("DstAudioIPPort", addr(req.nDstAudioIP, req.nDstAudioPort));
    line("DstVideoAnalyseIPPort", addr(req.nVedioAnalyseIP, req.nVedioAnalysePort));
    line("FileName", RecordText(req.chRecordFileName));
    line("TimeSpan", "<" + RecordText(req.TimeSpan.chStartTime) + "> -> <" + RecordText(req.TimeSpan.chEndTime) + ">");
    line("MediaSecurityEnable", std::to_string(NetWord(req.iMediaSecurityEnable)) + " (0 off, 1 on)");
    line("MediaSecurityAlgorithm",
         std::to_string(NetWord(req.iMediaSecurityAlgorithm)) + " (0 simple, 1 AES-256, 5 CBC)");
    // The key fields are cipher text here; only their length is logged.
    line("SecurityKeyOfMedia", "<" + std::to_string(RecordText(req.chSecurityKeyOfMedia).size()) + " bytes>");
    line("SecurityKeyOfAudio", "<" + std::to_string(RecordText(req.chSecurityKeyOfAudio).size()) + " bytes>");
    line("NeedURI", std::to_string(NetWord(req.nNeedURI)) + " (0 no, 1 yes)");
    line("DstNatIP", Ipv4(req.nDstNatIP));
    KEP_LOGLINE_INFO("Stream request info.", "Stream request info[%s].", out.str().c_str());
}

void CDeviceStreamSession::ParseStreamBusniessTypeToOMUTranceType(uint32_t businessType, int& traceType) {
    if (businessType == 1) {
        traceType = MESSAGE_TRACE_REAL_TIME_PLAY;
    } else if (businessType == 2) {
        traceType = MESSAGE_TRACE_REAL_RECORD;
    }
}

void CDeviceStreamSession::ParseStreamStructToXml(const STREAM_REQUEST_INFO_EXT& req, VESK::CXml& xml) {
    xml.AddDeclaration("1.0", "UTF-8", "");
    Put(xml, "ServiceID", RecordText(req.chServiceID));
    Put(xml, "SrcCode", RecordText(req.chSrcCode));
    Put(xml, "ServiceType", req.nBusinessType);
    Put(xml, "MediaTransMode", req.nDirect);
    Put(xml, "DstCast", req.nDstCast);
    Put(xml, "StreamID", req.nStreamType);
    Put(xml, "EncodeMode", req.nVideoFormat);
    Put(xml, "DataFormat", req.nAudioFormat);
    Put(xml, "SrcTransProtocol", req.nSrcTransProtocol);
    Put(xml, "DstTransProtocol", req.nDstTransProtocol);
    Put(xml, "DstVideoIPPort/Ip", Ipv4(req.nDstVideoIP));
    Put(xml, "DstVideoIPPort/Port", req.nDstVideoPort);
    Put(xml, "DstAudioIPPort/Ip", Ipv4(req.nDstAudioIP));
    Put(xml, "DstAudioIPPort/Port", req.nDstAudioPort);
    Put(xml, "VedioAnalyse/Ip", Ipv4(req.nVedioAnalyseIP));
    Put(xml, "VedioAnalyse/Port", req.nVedioAnalysePort);
    Put(xml, "FileName", RecordText(req.chRecordFileName));
    Put(xml, "TimeSpan/StartTime", RecordText(req.TimeSpan.chStartTime));
    Put(xml, "TimeSpan/EndTime", RecordText(req.TimeSpan.chEndTime));
    Put(xml, "MediaSecurityEnable", req.iMediaSecurityEnable);
    Put(xml, "MediaSecurityAlgorithm", req.iMediaSecurityAlgorithm);
    Put(xml, "SecurityKeyOfMedia", RecordText(req.chSecurityKeyOfMedia));
    Put(xml, "SecurityKeyOfAudio", RecordText(req.chSecurityKeyOfAudio));
    Put(xml, "NeedURI", req.nNeedURI);
}

void CDeviceStreamSession::ParseAckStructToXml(const STREAM_REQUEST_ACK& ack, VESK::CXml& xml) {
    xml.AddDeclaration("1.0", "UTF-8", "");
    Put(xml, "ServiceID", RecordText(ack.chServiceID));
    Put(xml, "SrcVideoIPPort/Ip", Ipv4(ack.DstVideoIP));
    Put(xml, "SrcVideoIPPort/Port", ack.DstVideoPort);
    Put(xml, "SrcAudioIPPort/Ip", Ipv4(ack.DstAudioIP));
    Put(xml, "SrcAudioIPPort/Port", ack.DstAudioPort);
}

void CDeviceStreamSession::ParseStopStreamStructToXml(const std::string& serviceId, const std::string& code,
                                                      VESK::CXml& xml) {
    xml.AddDeclaration("1.0", "utf-8", "");
    Put(xml, "ServiceID", serviceId);
    Put(xml, "SrcCode", code);
}

void CDeviceStreamSession::ParseIFrameStructToXml(const STREAM_STOP_OR_IFRAME_REQUEST& req, VESK::CXml& xml) {
    xml.AddDeclaration("1.0", "UTF-8", "");
    Put(xml, "ServiceID", RecordText(req.chServerID));
    Put(xml, "SrcCode", RecordText(req.chSrcCode));
}

void CDeviceStreamSession::SendTrace(VESK::CXml& xml, const char* description, const std::string& devId,
                                     int traceType) {
    if (traceType == 0) {
        return;
    }
    std::list<int> ids;
    if (CMessageTraceMgr::Instance()->CheckTraceIpcID(devId, ids, static_cast<OMU_MESSAGE_TRACE_TYPE>(traceType)) !=
            0 ||
        ids.empty()) {
        return;
    }
    const std::string text = description;
    CMessageTraceMgr::Instance()->CheckDevIDAndSendToOMU(&xml, &text, RecvPoint, devId, SUBSYS_MU,
                                                         static_cast<OMU_MESSAGE_TRACE_TYPE>(traceType), ids);
}

int CDeviceStreamSession::HandleStartStreamACK(ACE_Message_Block* pMb) {
    if (pMb == nullptr || pMb->rd_ptr() == nullptr || pMb->length() < sizeof(STREAM_REQUEST_ACK)) {
        KEP_LOGLINE_ERROR(KEP_PARA_INVALID, "Handle start stream ack.", "%s", "Invalid parameter.");
        return KEP_PARA_INVALID;
    }
    LogInterface("ZORV_START_STREAM_ACK", "VUZ receive stream ACK message from mu");
    STREAM_REQUEST_ACK ack;
    std::memcpy(&ack, pMb->rd_ptr(), sizeof(ack));
    const std::string serviceId = RecordText(ack.chServiceID);
    const uint32_t rspCode = NetWord(ack.zorvMsgHeader.uiRspCode);
    if (rspCode != 0) {
        KEP_LOGLINE_ERROR(1, "Handle start stream ack.", "Rsp code is [%u] with service id[%s].", rspCode,
                          serviceId.c_str());
        return KEP_FAIL;
    }
    CLensDevice* lens = LensOfStream(serviceId);
    if (lens == nullptr) {
        KEP_LOGLINE_ERROR(KEP_VUZ_FIND_LENS_INVALID, "Handle start stream ack.", "Can not find Lens by service id[%s]",
                          serviceId.c_str());
        return KEP_VUZ_FIND_LENS_INVALID;
    }
    CVuzStreamTask* task = nullptr;
    if (!lens->FindStreamTaskAndIncRef(serviceId, task)) {
        KEP_LOGLINE_ERROR(KEP_VUZ_FIND_STREAM_PARAM_ERROR, "Handle start stream ack.",
                          "Lens[%s] can not find stream task, serviceID[%s]", lens->GetLensID().c_str(),
                          serviceId.c_str());
        return KEP_VUZ_FIND_STREAM_PARAM_ERROR;
    }
    if (lens->TrySwitchTaskState(task, STREAM_TASK_DEAL_ACK) != 0) {
        Release(task);
        KEP_LOGLINE_ERROR(1, "Handle start stream ack.",
                          "Lens[%s] switch task state to deal ack fail with service id[%s].", lens->GetLensID().c_str(),
                          serviceId.c_str());
        return KEP_FAIL;
    }
    CStreamParam* param = task->GetStreamParam();
    if (param == nullptr) {
        Release(task);
        return KEP_VUZ_FIND_STREAM_PARAM_ERROR;
    }
    int traceType = 0;
    ParseStreamBusniessTypeToOMUTranceType(param->m_nBusinessType, traceType);
    if (traceType != 0) {
        VESK::CXml xml;
        ParseAckStructToXml(ack, xml);
        SendTrace(xml, "VUZ Receive ACK From MU", lens->GetLensID(), traceType);
    }
    const uint32_t business = param->m_nBusinessType;
    const int started = lens->StartStream(param);
    if (started != 0) {
        KEP_LOGLINE_ERROR(started, "Handle start stream ack.",
                          "Lens[%s] start stream failed with server id[%s], error[%d].", lens->GetLensID().c_str(),
                          serviceId.c_str(), started);
        VUZMonitorMgr& monitor = VUZMonitorMgr::Instance();
        if (business == 1 || business == 2) {
            for (uint32_t metric : {100012u, 100014u, 100022u, 100024u}) monitor.SaveReportToList(lens, metric, 1);
        } else if (business == 5 || business == 6) {
            for (uint32_t metric : {100022u, 100024u}) monitor.SaveReportToList(lens, metric, 1);
        } else if (business == 7 || business == 8) {
            for (uint32_t metric : {100042u, 100044u}) monitor.SaveReportToList(lens, metric, 1);
        }
    }
    if (task->SwitchState(STREAM_TASK_WAIT_KEY_FRAME) == STREAM_TASK_WAIT_KEY_FRAME) {
        Release(task);
        if (started != 0) {
            lens->StopStream(serviceId);
            return started;
        }
        return 0;
    }
    Release(task);
    KEP_LOGLINE_CRIT(KEP_VUZ_FIND_STREAM_PARAM_ERROR, "Handle start stream ack.",
                     "Lens[%s] start stream failed with server id[%s], error[%d].", lens->GetLensID().c_str(),
                     serviceId.c_str(), started);
    return KEP_VUZ_FIND_STREAM_PARAM_ERROR;
}

int CDeviceStreamSession::HandleStopStreamReq(ACE_Message_Block* pMb) {
    if (pMb == nullptr || pMb->rd_ptr() == nullptr || pMb->length() < sizeof(STREAM_STOP_OR_IFRAME_REQUEST)) {
        KEP_LOGLINE_ERROR(KEP_PARA_INVALID, "Handle stop stream.", "%s", "Invalid parameter.");
        return KEP_PARA_INVALID;
    }
    LogInterface("ZORV_STOP_STREAM_REQ", "vuz receive stream stop request from mu");
    STREAM_STOP_OR_IFRAME_REQUEST req;
    std::memcpy(&req, pMb->rd_ptr(), sizeof(req));
    const std::string serviceId = RecordText(req.chServerID);
    const std::string code = RecordText(req.chSrcCode);
    CLensDevice* lens = CDeviceMgr::Instance().FindSubDevice(code);
    if (lens == nullptr) {
        KEP_LOGLINE_ERROR(KEP_VUZ_FIND_LENS_INVALID, "Handle stop stream.", "Can not find Lens[%s]", code.c_str());
        return 0;
    }
    CVuzStreamTask* task = nullptr;
    if (!lens->FindStreamTaskAndIncRef(serviceId, task)) {
        KEP_LOGLINE_ERROR(KEP_VUZ_FIND_STREAM_PARAM_ERROR, "Handle stop stream.",
                          "Lens[%s] can not find stream task with service id[%s]", code.c_str(), serviceId.c_str());
        return 0;
    }
    if (task->GetStreamParam() != nullptr) {
        int traceType = 0;
        ParseStreamBusniessTypeToOMUTranceType(task->GetStreamParam()->m_nBusinessType, traceType);
        if (traceType != 0) {
            VESK::CXml xml;
            ParseStopStreamStructToXml(serviceId, code, xml);
            SendTrace(xml, "VUZ Receive Stop Streaming Request From MU", code, traceType);
        }
    }
    Release(task);
    lens->StopStream(serviceId);
    return 0;
}

int CDeviceStreamSession::HandleGetIFrameReq(ACE_Message_Block* pMb) {
    if (pMb == nullptr || pMb->rd_ptr() == nullptr || pMb->length() < sizeof(STREAM_STOP_OR_IFRAME_REQUEST)) {
        KEP_LOGLINE_ERROR(KEP_PARA_INVALID, "Handle get I frame.", "%s", "Invalid parameter.");
        return KEP_PARA_INVALID;
    }
    LogInterface("ZORV_GET_IFRAME_REQ", "vuz receive get I frame request from mu");
    STREAM_STOP_OR_IFRAME_REQUEST req;
    std::memcpy(&req, pMb->rd_ptr(), sizeof(req));
    const std::string serviceId = RecordText(req.chServerID);
    const std::string code = RecordText(req.chSrcCode);
    CLensDevice* lens = CDeviceMgr::Instance().FindSubDevice(code);
    if (lens == nullptr) {
        KEP_LOGLINE_ERROR(KEP_VUZ_FIND_LENS_INVALID, "Handle get I frame.", "Can not find Lens [%s]", code.c_str());
        return KEP_VUZ_FIND_LENS_INVALID;
    }
    CVuzStreamTask* task = nullptr;
    if (!lens->FindStreamTaskAndIncRef(serviceId, task)) {
        KEP_LOGLINE_ERROR(KEP_VUZ_FIND_STREAM_PARAM_ERROR, "Handle get I frame.",
                          "Lens[%s] failed to find stream task with service id[%s]", code.c_str(), serviceId.c_str());
        return KEP_VUZ_FIND_STREAM_PARAM_ERROR;
    }
    if (lens->TrySwitchTaskState(task, STREAM_TASK_DEAL_KEY_FRAME) != 0) {
        Release(task);
        KEP_LOGLINE_ERROR(1, "Handle get I frame.",
                          "Lens[%s] switch task state to deal key frame fail with service id[%s].", code.c_str(),
                          serviceId.c_str());
        return KEP_FAIL;
    }
    CStreamParam* param = task->GetStreamParam();
    if (param == nullptr) {
        Release(task);
        KEP_LOGLINE_ERROR(KEP_VUZ_FIND_STREAM_PARAM_ERROR, "Handle get I frame.",
                          "Lens[%s] can not find stream param with server id[%s].", code.c_str(), serviceId.c_str());
        return KEP_VUZ_FIND_STREAM_PARAM_ERROR;
    }
    int traceType = 0;
    ParseStreamBusniessTypeToOMUTranceType(param->m_nBusinessType, traceType);
    if (traceType != 0) {
        VESK::CXml xml;
        ParseIFrameStructToXml(req, xml);
        SendTrace(xml, "VUZ Receive Key Frame Request From MU", code, traceType);
    }
    const int asked = lens->RequestKeyFrame(param);
    if (task->SwitchState(STREAM_TASK_WAIT_BYE) == STREAM_TASK_WAIT_BYE) {
        Release(task);
        return 0;
    }
    Release(task);
    KEP_LOGLINE_ERROR(KEP_VUZ_REQUEST_IFRAME_ERROR, "Handle get I frame.",
                      "Lens[%s] request key frame failed with service id[%s], error[%d].", code.c_str(),
                      serviceId.c_str(), asked);
    return KEP_VUZ_REQUEST_IFRAME_ERROR;
}

int CDeviceStreamSession::HandleStreamCtrlReq(ACE_Message_Block* pMb) {
    if (pMb == nullptr || pMb->rd_ptr() == nullptr || pMb->length() < sizeof(STREAM_CONTROL_REQUEST)) {
        KEP_LOGLINE_ERROR(KEP_PARA_INVALID, "Handle stream control.", "%s", "Invalid parameter.");
        return KEP_PARA_INVALID;
    }
    STREAM_CONTROL_REQUEST req;
    std::memcpy(&req, pMb->rd_ptr(), sizeof(req));
    const std::string serviceId = RecordText(req.chServerID);
    CLensDevice* lens = LensOfStream(serviceId);
    if (lens == nullptr) {
        KEP_LOGLINE_ERROR(KEP_VUZ_FIND_LENS_INVALID, "Handle stream control.",
                          "Can not find sub device with service id[%s].", serviceId.c_str());
        return KEP_VUZ_FIND_LENS_INVALID;
    }
    STREAM_CONTROL_PARAM control;
    std::memset(&control, 0, sizeof(control));
    lens->BuildStreamControlParam(req, control);
    CVuzStreamTask* task = nullptr;
    if (!lens->FindStreamTaskAndIncRef(serviceId, task)) {
        KEP_LOGLINE_ERROR(KEP_VUZ_FIND_STREAM_PARAM_ERROR, "Handle stream control.",
                          "Can not find stream task with service id[%s].", serviceId.c_str());
        return KEP_VUZ_FIND_STREAM_PARAM_ERROR;
    }
    CStreamParam* param = task->GetStreamParam();
    if (param == nullptr) {
        Release(task);
        KEP_LOGLINE_ERROR(KEP_VUZ_FIND_STREAM_PARAM_ERROR, "Handle stream control.",
                          "Can not find stream param with service id[%s].", serviceId.c_str());
        return KEP_VUZ_FIND_STREAM_PARAM_ERROR;
    }
    const int result = lens->StreamControl(control, param);
    if (result != 0) {
        KEP_LOGLINE_ERROR(result, "Handle stream control.", "Lens[%s] stream control failed with service id[%s].",
                          lens->GetLensID().c_str(), serviceId.c_str());
    }
    Release(task);
    return result;
}

}  // namespace BP
