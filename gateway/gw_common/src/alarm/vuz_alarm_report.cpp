// Alarm reports to the control unit, the O&M unit and the alarm portal, and their fixed tables.
#include <arpa/inet.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "BPDirectory.h"
#include "KepByteOrder.h"
#include "KepErrorCode.h"
#include "TransactionMgr.h"
#include "VuzConfigMgr.h"
#include "VuzConnectionMgr.h"
#include "VuzDeviceRegistry.h"
#include "VuzUtility.h"
#include "ZorvMsgType.h"
#include "zorv_msg_header.h"
#include "KepLogLine.h"
#include "VuzFixedText.h"

namespace {

using vuzalarm::FieldText;
using vuzalarm::PutText;

const VUZ_ALARM_TYPE_ID vuzAlarmTypeAndID[] = {
    {"ALARM_VUZ_LOG_BCK_FAIL_ON", "308521802"},
    {"ALARM_VUZ_LOG_BCK_FAIL_OFF", "308521802"},
    {"ALARM_VUZ_LOG_RECORD_FAIL_ON", "308521803"},
    {"ALARM_VUZ_LOG_RECORD_FAIL_OFF", "308521803"},
    {"ALARM_VUZ_ALARM_RECORD_FAIL_ON", "308521804"},
    {"ALARM_VUZ_ALARM_RECORD_FAIL_OFF", "308521804"},
    {"ALARM_VUZ_CONFIG_READ_FAIL", "308521805"},
    {"ALARM_VUZ_FLOW_CONTROL_ERROR_ON", "308521806"},
    {"ALARM_VUZ_FLOW_CONTROL_ERROR_OFF", "308521806"},
    {"ALARM_VUZ_SYS_PORT_CONFLICT", "308521807"},
    {"ALARM_VUZ_CONNECT_THIRD_PARTY_SERVERS_FAIL_ON", "308521809"},
    {"ALARM_VUZ_CONNECT_THIRD_PARTY_SERVERS_FAIL_OFF", "308521809"},
    {"ALARM_IPC_SD_CARD_FAULT_ON", "308521901"},
    {"ALARM_IPC_SD_CARD_FAULT_OFF", "308521901"},
    {"ALARM_IPC_TEMPERATURE_ON", "308521907"},
    {"ALARM_IPC_TEMPERATURE_OFF", "308521907"},
    {"ALARM_IPC_CPU_HIGH_ON", "308521903"},
    {"ALARM_IPC_CPU_HIGH_OFF", "308521903"},
    {"ALARM_IPC_MEMORY_HIGH_ON", "308521904"},
    {"ALARM_IPC_MEMORY_HIGH_OFF", "308521904"},
    {"ALARM_IPC_TYPE_DI_ON", "308521909"},
    {"ALARM_IPC_TYPE_DI_OFF", "308521909"},
    {"ALARM_IPC_SHIELD_ON", "308521910"},
    {"ALARM_IPC_SHIELD_OFF", "308521910"},
    {"ALARM_IPC_IP_ADDRESS_CONFLICT_ON", "308521911"},
    {"ALARM_IPC_IP_ADDRESS_CONFLICT_OFF", "308521911"},
    {"ALARM_IPC_AUDIO_EXCEPTION_ON", "308521912"},
    {"ALARM_IPC_AUDIO_EXCEPTION_OFF", "308521912"},
    {"ALARM_IPC_FAN_PWR_BLOCKED_ON", "308521913"},
    {"ALARM_IPC_FAN_PWR_BLOCKED_OFF", "308521913"},
    {"ALARM_IPC_FAN_HEC_BLOCKED_ON", "308521914"},
    {"ALARM_IPC_FAN_HEC_BLOCKED_OFF", "308521914"},
    {"ALARM_IPC_SFP_TEMP_HIGH_ON", "308521915"},
    {"ALARM_IPC_SFP_TEMP_HIGH_OFF", "308521915"},
    {"ALARM_IPC_SFP_TEMP_LOW_ON", "308521916"},
    {"ALARM_IPC_SFP_TEMP_LOW_OFF", "308521916"},
    {"ALARM_IPC_SFP_VOL_HIGH_ON", "308521917"},
    {"ALARM_IPC_SFP_VOL_HIGH_OFF", "308521917"},
    {"ALARM_IPC_SFP_VOL_LOW_ON", "308521918"},
    {"ALARM_IPC_SFP_VOL_LOW_OFF", "308521918"},
    {"ALARM_IPC_SFP_BIAS_HIGH_ON", "308521919"},
    {"ALARM_IPC_SFP_BIAS_HIGH_OFF", "308521919"},
    {"ALARM_IPC_SFP_BIAS_LOW_ON", "308521920"},
    {"ALARM_IPC_SFP_BIAS_LOW_OFF", "308521920"},
    {"ALARM_IPC_SFP_TX_PWR_HIGH_ON", "308521921"},
    {"ALARM_IPC_SFP_TX_PWR_HIGH_OFF", "308521921"},
    {"ALARM_IPC_SFP_TX_PWR_LOW_ON", "308521922"},
    {"ALARM_IPC_SFP_TX_PWR_LOW_OFF", "308521922"},
    {"ALARM_IPC_SFP_RX_PWR_HIGH_ON", "308521923"},
    {"ALARM_IPC_SFP_RX_PWR_HIGH_OFF", "308521923"},
    {"ALARM_IPC_SFP_RX_PWR_LOW_ON", "308521924"},
    {"ALARM_IPC_SFP_RX_PWR_LOW_OFF", "308521924"},
    {"ALARM_IPC_SFP_LASER_TEMP_HIGH_ON", "308521925"},
    {"ALARM_IPC_SFP_LASER_TEMP_HIGH_OFF", "308521925"},
    {"ALARM_IPC_SFP_LASER_TEMP_LOW_ON", "308521926"},
    {"ALARM_IPC_SFP_LASER_TEMP_LOW_OFF", "308521926"},
    {"ALARM_IPC_SFP_TEC_CURRENT_HIGH_ON", "308521927"},
    {"ALARM_IPC_SFP_TEC_CURRENT_HIGH_OFF", "308521927"},
    {"ALARM_IPC_SFP_TEC_CURRENT_LOW_ON", "308521928"},
    {"ALARM_IPC_SFP_TEC_CURRENT_LOW_OFF", "308521928"},
    {"ALARM_IPC_DISK_FULL_ON", "308521929"},
    {"ALARM_IPC_DISK_FULL_OFF", "308521929"},
    {"ALARM_IPC_NETWORK_INTERRUPT_ON", "308521930"},
    {"ALARM_IPC_NETWORK_INTERRUPT_OFF", "308521930"},
    {"ALARM_DEVICE_REMOVE", "308521931"},
    {"ALARM_IPC_LOW_TEMPERATURE_ON", "308521933"},
    {"ALARM_STORAGE_DEVICE_FAN_FAULT_ON", "308521934"},
    {"ALARM_IPC_PROFILE_ABNORMAL_ON", "308521937"},
    {"ALARM_DVR_DISK_FULL_ON", "308522001"},
    {"ALARM_DVR_DISK_FULL_OFF", "308522001"},
    {"ALARM_DVR_DISK_FAULT_ON", "308522002"},
    {"ALARM_DVR_DISK_FAULT_OFF", "308522002"},
    {"ALARM_DVR_TYPE_DI_ON", "308522004"},
    {"ALARM_DVR_TYPE_DI_OFF", "308522004"},
    {"ALARM_DVS_DISK_FULL_ON", "308522101"},
    {"ALARM_DVS_DISK_FULL_OFF", "308522101"},
    {"ALARM_DVS_DISK_FAULT_ON", "308522102"},
    {"ALARM_DVS_DISK_FAULT_OFF", "308522102"},
    {"ALARM_DVS_TYPE_DI_ON", "308522104"},
    {"ALARM_DVS_TYPE_DI_OFF", "308522104"},
    {"ALARM_eNVR_DISK_FULL_ON", "308522301"},
    {"ALARM_eNVR_DISK_FULL_OFF", "308522301"},
    {"ALARM_eNVR_DISK_FAULT_ON", "308522302"},
    {"ALARM_eNVR_DISK_FAULT_OFF", "308522302"},
};
static_assert(sizeof(vuzAlarmTypeAndID) / sizeof(vuzAlarmTypeAndID[0]) == 84, "84 alarm types");

const GB3514_ALARM_ID_DESC vuzGB35114AlarmIDAndDesc[] = {
    {"10051301", "ca: failed to create socket"},
    {"10051302", "ca failed: to resd socket"},
    {"10052105", "ca: failed to connect server"},
    {"10052109", "ca: timeout"},
    {"10052110", "ca: has no available encryption machine"},
    {"10020013", "kms: communication error"},
    {"10020201", "kms: failed to create socket"},
    {"10020202", "kms: failed to read socket"},
    {"10020501", "kms: over time range"},
    {"10021100", "kms: socket timeout"},
    {"10021101", "kms: failed to connect server"},
    {"10021200", "kms: semget timeout"},
    {"10021201", "kms: has no available encryption machine"},
    {"10040201", "hsm: get result over time"},
    {"10040204", "hsm: error sending data caused by network exception "},
    {"10040205", "hsm: error receiving data caused by network exception"},
    {"10040206", "hsm: server disconnected session"},
    {"10040300", "hsm: get device resource timeout"},
    {"10040301", "hsm: has no available encryption machine"},
    {"10030101", "svs: timeout"},
    {"10031003", "svs: communication error"},
    {"10031005", "svs: failed to open device"},
    {"10032100", "svs: socket timeout"},
    {"10032101", "svs: failed to connect server"},
    {"10032200", "svs: semget timeout"},
    {"10032201", "svs: has no available encryption machine"},
};
static_assert(sizeof(vuzGB35114AlarmIDAndDesc) / sizeof(vuzGB35114AlarmIDAndDesc[0]) == 26, "26 codes");

const uint32_t kDevAlarmFixedPart = 272;
const uint32_t kVuzAlarmFixedPart = 864;
const uint32_t kKvoRecordSize = 4544;

std::map<std::string, std::string>& VuzAlarmTypeMap() {
    static std::map<std::string, std::string> map;
    return map;
}
std::mutex& VuzAlarmTypeMapMutex() {
    static std::mutex mutex;
    return mutex;
}

// Alarm ids whose location text is rebuilt: the outside-server id, then every
// device alarm id of the type table (from "308521901" on) without repeats.
const std::vector<std::string>& AlarmIdsForModLocInfo() {
    static const std::vector<std::string> ids = [] {
        std::vector<std::string> out;
        out.push_back("308521809");
        bool started = false;
        for (const VUZ_ALARM_TYPE_ID& row : vuzAlarmTypeAndID) {
            if (std::string(row.strALarmID) == "308521901") started = true;
            if (started && std::find(out.begin(), out.end(), row.strALarmID) == out.end()) {
                out.push_back(row.strALarmID);
            }
        }
        return out;
    }();
    return ids;
}

// Decimal text as an unsigned 64-bit number; 0 for any other text.
uint64_t getKVOAlarmID(const std::string& alarmId) {
    if (alarmId.empty() || alarmId.size() > 19 || alarmId.find_first_not_of("0123456789") != std::string::npos) {
        return 0;
    }
    return std::strtoull(alarmId.c_str(), nullptr, 10);
}

template <size_t N>
void PutKvoField(char (&field)[N], const std::string& text, const char* name) {
    if (!PutText(field, text)) {
        KEP_LOGLINE_ERROR(1, "Alarm manager", "sendVUZAlarmReportToKVO strncpy_s failed, %s", name);
    }
}

void AppendTagged(ACE_Message_Block* block, uint16_t tag, const char* data, uint32_t length) {
    KEP_PutBE16(block->wr_ptr(), tag);
    block->wr_ptr(sizeof(uint16_t));
    KEP_PutBE32(block->wr_ptr(), length);
    block->wr_ptr(sizeof(uint32_t));
    if (length != 0) {
        std::memcpy(block->wr_ptr(), data, length);
        block->wr_ptr(length);
    }
}

void PutHeader(ACE_Message_Block* block, uint16_t msgType, uint32_t seqId, const std::string& transId,
               uint32_t packetLength) {
    ZorvMsgHeader header;
    std::memset(&header, 0, sizeof(header));
    header.usiProtocolVersion = ZORV_PROTOCOL_VERSION;
    header.usiMsgType = msgType;
    header.uiSeqID = seqId;
    std::memcpy(header.szTransactionNo, transId.data(), std::min<size_t>(transId.size(), ZORV_TRANSNO_MAX_CHARS));
    header.uiPacketLength = packetLength;
    BP::CZorvMsgBase::HeaderToNet(header, block->wr_ptr());
    block->wr_ptr(ZORV_HEADER_LENGTH);
}

const char* CloudGateTitle = "CVuzConnectionMgr";
const char* CloudGateText = "Cloud config inited is false, no need to send alarm";

}  // namespace

void buildVuzAlarmTypeMap() {
    std::lock_guard<std::mutex> guard(VuzAlarmTypeMapMutex());
    std::map<std::string, std::string>& map = VuzAlarmTypeMap();
    if (!map.empty()) {
        return;
    }
    for (const VUZ_ALARM_TYPE_ID& row : vuzAlarmTypeAndID) {
        map.insert(std::make_pair(row.strAlarmType, row.strALarmID));
    }
}

std::string getVuzAlarmIDByType(const std::string& alarmType) {
    buildVuzAlarmTypeMap();
    std::lock_guard<std::mutex> guard(VuzAlarmTypeMapMutex());
    std::map<std::string, std::string>::const_iterator it = VuzAlarmTypeMap().find(alarmType);
    return it == VuzAlarmTypeMap().end() ? std::string() : it->second;
}

void getGB35114AlarmDesc(const std::string& code, std::string& desc) {
    for (const GB3514_ALARM_ID_DESC& row : vuzGB35114AlarmIDAndDesc) {
        if (code == row.strALarmDescCode) {
            desc = row.strAlarmDesc;
        }
    }
}

int setLocationInfo(const std::string& alarmId, const std::string& devCode, const std::string& desc,
                    std::string& location) {
    const std::vector<std::string>& ids = AlarmIdsForModLocInfo();
    if (std::find(ids.begin(), ids.end(), alarmId) == ids.end()) {
        return 0;
    }
    const std::string hostIp = CVuzConfigMgr::Instance()->GetLocalIP();
    if (hostIp.empty()) {
        KEP_LOGLINE_ERROR(1, "Alarm manager, setLocationInfo failed", "%s", "get host ip failed!");
        return 1;
    }
    location = "HostIP=" + hostIp + ",LocalDesc=" + desc;
    if (!devCode.empty()) {
        IVuzDeviceRegistry* registry = VuzGetDeviceRegistry();
        const std::string devIp = registry != nullptr ? registry->GetMainDevIP(devCode) : std::string();
        if (!devIp.empty()) {
            location += "[DevIP:" + devIp + "]";
        }
    }
    return 0;
}

int getNodeCodeFromLogXml(std::string& nodeCode) {
    std::string dir;
    const int result = get_config_directory(dir);
    if (result != 0) {
        KEP_LOGLINE_ERROR(result, "get config directory fail", "iRet[%d]", result);
        return 1;
    }
    const std::string path = dir + "/log.xml";
    VESK::CXml xml;
    if (!xml.Load(path.c_str())) {
        KEP_LOGLINE_ERROR(KEP_XML_INVALID, "load xml", "%s", "fial.");
        return 1;
    }
    const char* root = xml.GetElem();
    if (root == nullptr || std::strcmp(root, "Log") != 0 || !xml.FindElemEx("/NodeCode")) {
        KEP_LOGLINE_ERROR(2, "load xml", "the Elem is [%s]", "NodeCode");
        return 1;
    }
    const char* value = xml.GetElemValue();
    nodeCode = value != nullptr ? value : "";
    return 0;
}

uint32_t CVuzConnectionMgr::SendDevAlarmReqMsgToSCU(const KEP_ALARM_REPORT& report) {
    const char* title = "Vuz connection mgr send dev alarm req msg to scu.";
    if (!CloudConfigInited()) {
        KEP_LOGLINE_WARN(CloudGateTitle, "%s", CloudGateText);
        return 0;
    }
    bool present = false;
    const uint32_t serviceId = ServiceId(present);
    if (!present) {
        KEP_LOGLINE_ERROR(2, title, "%s", "Vuz service pointer is null.");
        return 2;
    }
    const uint32_t descLength = static_cast<uint32_t>(strnlen(report.cAlarmDesc, sizeof(report.cAlarmDesc)));
    const uint32_t extLength = static_cast<uint32_t>(strnlen(report.cExtParam, sizeof(report.cExtParam)));
    const uint32_t packetLength =
        ZORV_HEADER_LENGTH + kDevAlarmFixedPart + ZORV_TAG_LENGTH_SIZE + descLength + ZORV_TAG_LENGTH_SIZE + extLength;
    ACE_Message_Block* block = BP::NewMsgBlock(packetLength);
    if (block == nullptr) {
        KEP_LOGLINE_NULLPTR("Point pMsgBlock is null.");
        return 1;
    }
    const uint32_t seqId = VuzUtility().CreatSeqID();
    const std::string trans = BP::CMKTransID::Instance().GenerateTransID();
    PutHeader(block, ZORV_ALARM_REPORT_REQ, seqId, trans, packetLength);
    // The two numbers go out in network byte order; the caller's record stays as it is.
    KEP_ALARM_REPORT wire;
    std::memcpy(&wire, &report, kDevAlarmFixedPart);
    wire.bAction = static_cast<KEP_BOOL>(htonl(static_cast<uint32_t>(report.bAction)));
    wire.uiOccurNumber = htonl(report.uiOccurNumber);
    std::memcpy(block->wr_ptr(), &wire, kDevAlarmFixedPart);
    block->wr_ptr(kDevAlarmFixedPart);
    AppendTagged(block, ALARM_DESC_TYPE, report.cAlarmDesc, descLength);
    AppendTagged(block, ALARM_EXTPARAM_TYPE, report.cExtParam, extLength);

    std::string linkId = "SCU#" + FieldText(report.cNvrCode, sizeof(report.cNvrCode));
    uint32_t mainElemType = 0;
    std::string mainLinkId;
    if (GetLinkInfoByType(BP::SUBSYS_SCU, mainElemType, mainLinkId)) {
        linkId = mainLinkId;
    }
    if (SendMsgOut(VUZ_ELEM_TYPE_SCU, linkId, trans, ZORV_ALARM_REPORT_REQ, block, serviceId, false) != 0) {
        return 1;
    }
    return seqId;
}

uint32_t CVuzConnectionMgr::SendVuzAlarmReqMsgToOMU(const VUZ_ALARM_REPORT& report, bool /*resend*/, bool /*unused*/) {
    const std::string alarmType = FieldText(report.cAlarmType, sizeof(report.cAlarmType));
    KEP_LOGLINE_DEBUG("Vuz connection mgr send vuz alarm req msg to omu is called, Vuz Alarm type is %s",
                      alarmType.c_str());
    const uint32_t descLength = static_cast<uint32_t>(strnlen(report.cAlarmDesc, sizeof(report.cAlarmDesc)));
    const uint32_t packetLength =
        ZORV_HEADER_LENGTH + kVuzAlarmFixedPart + ZORV_TAG_LENGTH_SIZE + descLength + ZORV_TAG_LENGTH_SIZE;
    ACE_Message_Block* block = BP::NewMsgBlock(packetLength);
    if (block == nullptr) {
        KEP_LOGLINE_NULLPTR("Point pMsgBlock is null.");
        return 1;
    }
    const std::string trans = BP::CMKTransID::Instance().GenerateTransID();
    PutHeader(block, ZORV_DEV_ALARM_REPORT_REQ, VuzUtility().CreatSeqID(), trans, packetLength);
    std::memcpy(block->wr_ptr(), &report, kVuzAlarmFixedPart);
    block->wr_ptr(kVuzAlarmFixedPart);
    AppendTagged(block, ALARM_DESC_TYPE, report.cAlarmDesc, descLength);
    AppendTagged(block, ALARM_EXTPARAM_TYPE, nullptr, 0);
    return static_cast<uint32_t>(SendMsgIn(VUZ_ELEM_TYPE_OMU, GetOmuLinkId(), ZORV_DEV_ALARM_REPORT_REQ, trans, block));
}

uint32_t CVuzConnectionMgr::sendVUZAlarmReportToKVO(const VUZ_ALARM_REPORT& report) {
    if (!CloudConfigInited()) {
        KEP_LOGLINE_WARN(CloudGateTitle, "%s", CloudGateText);
        return 0;
    }
    ZorvAlarmReportToOmu record;
    std::memset(&record, 0, sizeof(record));
    const std::string alarmType = FieldText(report.cAlarmType, sizeof(report.cAlarmType));
    const std::string alarmId = getVuzAlarmIDByType(alarmType);
    if (alarmId.empty()) {
        KEP_LOGLINE_INFO("Alarm manager, send vuz device end, no matching alarmID", "AlarmType is[%s]",
                         alarmType.c_str());
        return 1;
    }
    record.ullAlarmEventId = getKVOAlarmID(alarmId);
    std::string nodeCode;
    if (getNodeCodeFromLogXml(nodeCode) != 0) {
        KEP_LOGLINE_ERROR(1, "Alarm manager, send vuz device alarm failed", "%s", "get NodeCode From log.xml failed!");
        return 1;
    }
    PutKvoField(record.cNodeCode, nodeCode, "stDeviceAlarmReportInfo.cNodeCode");
    PutKvoField(record.cFac, FieldText(report.cFac, sizeof(report.cFac)), "stDeviceAlarmReportInfo.cFac");
    PutKvoField(record.cDomainCode, FieldText(report.cDomainCode, sizeof(report.cDomainCode)),
                "stDeviceAlarmReportInfo.cDomainCode");
    PutKvoField(record.cNetElemName, FieldText(report.cNetEleName, sizeof(report.cNetEleName)),
                "stDeviceAlarmReportInfo.cNetElemName");
    PutKvoField(record.cNetElemId, FieldText(report.cNetEleID, sizeof(report.cNetEleID)),
                "stDeviceAlarmReportInfo.cNetElemId");
    PutKvoField(record.cAlarmInCode, FieldText(report.cAlarmInCode, sizeof(report.cAlarmInCode)),
                "stDeviceAlarmReportInfo.cAlarmInCode");
    PutKvoField(record.cAlarmInName, FieldText(report.cAlarmInName, sizeof(report.cAlarmInName)),
                "stDeviceAlarmReportInfo.cAlarmInName");
    PutKvoField(record.cAlarmType, alarmType, "stDeviceAlarmReportInfo.cAlarmType");
    PutKvoField(record.cAlarmInType, FieldText(report.cAlarmInType, sizeof(report.cAlarmInType)),
                "stDeviceAlarmReportInfo.cAlarmInType");

    const std::string desc = FieldText(report.cAlarmDesc, sizeof(report.cAlarmDesc));
    std::string location = FieldText(report.cLocationInfo, sizeof(report.cLocationInfo));
    if (alarmId == ALARM_VUZ_ALARM_RECORD_FAIL) {
        location = "HostIP=" + CVuzConfigMgr::Instance()->GetLocalIP() + ",LocalDesc=Alarm from VUZ";
    } else if (alarmId == ALARM_VUZ_CONNECT_THIRD_PARTY_SERVERS_FAIL) {
        if (setLocationInfo(alarmId, std::string(), desc, location) != 0) {
            KEP_LOGLINE_ERROR(1, "Alarm manager, send vuz device alarm failed", "%s", "setLocationInfo failed");
            return 1;
        }
    }
    PutKvoField(record.cLocationInfo, location, "stDeviceAlarmReportInfo.cLocationInfo");
    PutKvoField(record.cAlarmDesc, desc, "stDeviceAlarmReportInfo.cAlarmDesc");
    const std::string linkId = "KVO#" + FieldText(record.cNetElemId, sizeof(record.cNetElemId));
    return SendReqMsgWithStruct(BP::SUBSYS_SCU, VUZ_ELEM_TYPE_SCU, ZORV_VUZ_PLUGIN_ALARM_REPORT_REQ, &record,
                                kKvoRecordSize, linkId);
}

uint32_t CVuzConnectionMgr::sendVUZDeviceAlarmReportToKVO(const KEP_ALARM_REPORT& report,
                                                          const enPuDevFormType& formType) {
    if (!CloudConfigInited()) {
        KEP_LOGLINE_WARN(CloudGateTitle, "%s", CloudGateText);
        return 0;
    }
    ZorvAlarmReportToOmu record;
    std::memset(&record, 0, sizeof(record));
    const std::string alarmType = FieldText(report.cAlarmType, sizeof(report.cAlarmType));
    const std::string alarmId = getVuzAlarmIDByType(alarmType);
    if (alarmId.empty()) {
        KEP_LOGLINE_DEBUG("Alarm manager, send vuz device end, no matching alarmID, AlarmType is[%s]",
                          alarmType.c_str());
        return 1;
    }
    record.ullAlarmEventId = getKVOAlarmID(alarmId);
    std::string nodeCode;
    if (getNodeCodeFromLogXml(nodeCode) != 0) {
        KEP_LOGLINE_ERROR(1, "Alarm manager, send vuz device alarm failed", "%s", "get NodeCode From log.xml failed!");
        return 1;
    }
    const std::string alarmInCode = FieldText(report.cAlarmInCode, sizeof(report.cAlarmInCode));
    const std::string filler = "0000";
    if (alarmInCode.size() <= filler.size()) {
        KEP_LOGLINE_ERROR(1, "Alarm manager, send vuz device alarm failed",
                          "the length of strDevCode[%d] must be longer than strDeviceIDTemp[%d]",
                          static_cast<int>(alarmInCode.size()), static_cast<int>(filler.size()));
        return 1;
    }
    // A channel code names its main device with the last four characters set to "0000".
    const std::string mainDevCode = alarmInCode.substr(0, alarmInCode.size() - filler.size()) + filler;
    const char* alarmInName = "RDL_IPC";
    switch (formType) {
        case PU_IPC:
            alarmInName = "RDL_IPC";
            break;
        case PU_DVS:
            alarmInName = "RDL_DVS";
            break;
        case PU_DVR:
            alarmInName = "RDL_DVR";
            break;
        case PU_eNVR:
            alarmInName = "RDL_eNVR";
            break;
        default:
            KEP_LOGLINE_WARN("Vuz config mgr", "ePuDevFormType is default: %d", static_cast<int>(formType));
            break;
    }
    PutKvoField(record.cNodeCode, nodeCode, "stDeviceAlarmReportInfo.cNodeCode");
    PutKvoField(record.cFrontDeviceCode, mainDevCode, "stDeviceAlarmReportInfo.cFrontDeviceCode");
    PutKvoField(record.cDomainCode, FieldText(report.cDevDomainCode, sizeof(report.cDevDomainCode)),
                "stDeviceAlarmReportInfo.cDomainCode");
    PutKvoField(record.cAlarmInCode, alarmInCode, "stDeviceAlarmReportInfo.cAlarmInCode");
    PutKvoField(record.cAlarmInName, alarmInName, "stDeviceAlarmReportInfo.cAlarmInName");
    PutKvoField(record.cAlarmType, alarmType, "stDeviceAlarmReportInfo.cAlarmType");
    std::string location;
    if (setLocationInfo(alarmId, mainDevCode, alarmInCode, location) != 0) {
        KEP_LOGLINE_ERROR(1, "Alarm manager, send vuz device alarm failed", "%s", "setLocationInfo failed");
        return 1;
    }
    PutKvoField(record.cLocationInfo, location, "stDeviceAlarmReportInfo.cLocationInfo");
    PutKvoField(record.cAlarmDesc, FieldText(report.cAlarmDesc, sizeof(report.cAlarmDesc) - 1),
                "stDeviceAlarmReportInfo.cAlarmDesc");
    return SendReqMsgWithStruct(BP::SUBSYS_SCU, VUZ_ELEM_TYPE_SCU, ZORV_VUZ_PLUGIN_ALARM_REPORT_REQ, &record,
                                kKvoRecordSize, "KVO#");
}
