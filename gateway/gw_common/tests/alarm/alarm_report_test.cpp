// Alarm reports: the control unit's device-alarm message, the O&M unit's
// gateway-alarm message, the records sent to the alarm portal and the tables.
#include "link_test_util.h"

#include "VuzDeviceRegistry.h"
#include "ZorvMsgType.h"

namespace linktest {
namespace {

template <size_t N>
void Put(char (&field)[N], const std::string& text) {
    std::memset(field, 0, N);
    std::memcpy(field, text.data(), std::min(text.size(), N - 1));
}

KEP_ALARM_REPORT DeviceAlarm(const std::string& type, const std::string& alarmInCode) {
    KEP_ALARM_REPORT report;
    std::memset(&report, 0, sizeof(report));
    Put(report.cAlarmInCode, alarmInCode);
    Put(report.cDevDomainCode, "3402000000");
    Put(report.cAlarmType, type);
    Put(report.cOccurTime, "20240101120000");
    Put(report.cReportTime, "20240101120001");
    report.bAction = 1;
    Put(report.cAlarmID, "A1");
    report.uiOccurNumber = 0x01020304;
    Put(report.cNvrCode, "NVR1");
    Put(report.cReserve, "not sent");
    Put(report.cAlarmDesc, "disk");
    Put(report.cExtParam, "e=1");
    return report;
}

VUZ_ALARM_REPORT GatewayAlarm(const std::string& type, const std::string& location, const std::string& desc) {
    VUZ_ALARM_REPORT report;
    std::memset(&report, 0, sizeof(report));
    report.iAlarmEventID = 0x0102030405060708LL;
    Put(report.cFac, "VANTOR");
    Put(report.cDomainCode, "dom");
    Put(report.cNetEleName, "name");
    Put(report.cNetEleID, "0001");
    Put(report.cAlarmInCode, "VUZ#0001");
    Put(report.cAlarmInName, "CloudKVO_VUZ");
    Put(report.cAlarmType, type);
    Put(report.cAlarmInType, "12");
    Put(report.cOccurTime, "20240101120000");
    Put(report.cLocationInfo, location);
    Put(report.cAlarmDesc, desc);
    return report;
}

std::string Bytes(std::initializer_list<int> values) {
    std::string out;
    for (int v : values) out.push_back(static_cast<char>(v));
    return out;
}

// The portal record inside a sent message.
const size_t kRec = ZORV_HEADER_LENGTH;

uint64_t EventIdOf(const Seen& seen) {
    uint64_t value = 0;
    std::memcpy(&value, seen.bytes.data() + kRec + 32, 8);
    return value;
}

class AlarmReportTest : public LinkFixture {
protected:
    void SetUp() override { OpenMainAndOmu(); }
};

struct Field {
    size_t offset;
    size_t size;
    std::string text;
};

TEST_F(AlarmReportTest, DeviceAlarmToTheControlUnitHasItsFixedLayout) {
    KEP_ALARM_REPORT report = DeviceAlarm("ALARM_IPC_SD_CARD_FAULT_ON", "34020000001310000003");
    KEP_ALARM_REPORT before;
    std::memcpy(&before, &report, sizeof(report));
    const uint32_t seq = Links().SendDevAlarmReqMsgToSCU(report);
    EXPECT_GE(seq, 3u);
    EXPECT_EQ(0, std::memcmp(&before, &report, sizeof(report)));  // the caller's record stays as it was
    EXPECT_EQ(seq, Links().SendDevAlarmReqMsgToSCU(report) - 1);
    std::vector<Seen> sent = SendCapture::Instance().Take();
    ASSERT_EQ(2u, sent.size());
    const Seen& m = sent[0];
    EXPECT_EQ(static_cast<unsigned>(ZORV_ALARM_REPORT_REQ), m.type);
    EXPECT_EQ("VUZ#0000", m.linkId);
    EXPECT_EQ(407u, m.bytes.size());
    EXPECT_EQ(407u, m.Header().uiPacketLength);
    EXPECT_EQ(seq, m.Header().uiSeqID);
    const Field fields[] = {
        {116, 64, "34020000001310000003"},
        {180, 32, "3402000000"},
        {212, 64, "ALARM_IPC_SD_CARD_FAULT_ON"},
        {276, 20, "20240101120000"},
        {296, 20, "20240101120001"},
        {320, 32, "A1"},
        {356, 32, "NVR1"},
    };
    for (const Field& f : fields) {
        EXPECT_EQ(f.text, m.Text(f.offset, f.size)) << f.offset;
    }
    EXPECT_EQ(Bytes({0, 0, 0, 1}), m.At(316, 4));
    EXPECT_EQ(Bytes({1, 2, 3, 4}), m.At(352, 4));
    EXPECT_EQ(4, m.U16(388));
    EXPECT_EQ(4u, m.U32(390));
    EXPECT_EQ("disk", m.At(394, 4));
    EXPECT_EQ(5, m.U16(398));
    EXPECT_EQ(3u, m.U32(400));
    EXPECT_EQ("e=1", m.At(404, 3));
    // The same record sent again gives the same body.
    EXPECT_EQ(m.Body(), sent[1].Body());
}

TEST_F(AlarmReportTest, WithoutCloudConfigurationNothingGoesToTheControlUnitOrThePortal) {
    m_calls.cloudInited = false;
    const KEP_ALARM_REPORT device = DeviceAlarm("ALARM_IPC_SD_CARD_FAULT_ON", "34020000001310000003");
    const VUZ_ALARM_REPORT gateway = GatewayAlarm("ALARM_VUZ_FLOW_CONTROL_ERROR_ON", "L", "D");
    EXPECT_EQ(0u, Links().SendDevAlarmReqMsgToSCU(device));
    EXPECT_EQ(0u, Links().sendVUZAlarmReportToKVO(gateway));
    EXPECT_EQ(0u, Links().sendVUZDeviceAlarmReportToKVO(device, PU_IPC));
    EXPECT_TRUE(SendCapture::Instance().Take().empty());
    EXPECT_EQ(0u, Links().SendVuzAlarmReqMsgToOMU(gateway, false, false));
    EXPECT_TRUE(WaitFor([] { return Inbox::Instance().Count() == 1; }, 5));
}

TEST_F(AlarmReportTest, GatewayAlarmToTheOmuIsInjectedAsFromTheOmuLink) {
    const VUZ_ALARM_REPORT report = GatewayAlarm("ALARM_VUZ_CONFIG_READ_FAIL", "Location=/x", "desc!");
    EXPECT_EQ(0u, Links().SendVuzAlarmReqMsgToOMU(report, true, false));
    ASSERT_TRUE(WaitFor([] { return Inbox::Instance().Count() == 1; }, 5));
    const Seen m = Inbox::Instance().Take()[0];
    EXPECT_EQ(static_cast<unsigned>(ZORV_DEV_ALARM_REPORT_REQ), m.type);
    EXPECT_EQ(60105, m.elemType);
    EXPECT_EQ("OMU#0001", m.linkId);
    EXPECT_EQ(m.transId, std::string(m.Header().szTransactionNo));
    EXPECT_EQ(997u, m.bytes.size());
    EXPECT_EQ(997u, m.Header().uiPacketLength);
    EXPECT_EQ(0, std::memcmp(&report, m.bytes.data() + 116, 864));
    const Field fields[] = {{124, 64, "VANTOR"},
                            {188, 32, "dom"},
                            {220, 64, "name"},
                            {284, 32, "0001"},
                            {316, 64, "VUZ#0001"},
                            {380, 256, "CloudKVO_VUZ"},
                            {636, 64, "ALARM_VUZ_CONFIG_READ_FAIL"},
                            {700, 4, "12"},
                            {704, 20, "20240101120000"},
                            {724, 256, "Location=/x"}};
    for (const Field& f : fields) {
        EXPECT_EQ(f.text, m.Text(f.offset, f.size)) << f.offset;
    }
    EXPECT_EQ(4, m.U16(980));
    EXPECT_EQ(5u, m.U32(982));
    EXPECT_EQ("desc!", m.At(986, 5));
    EXPECT_EQ(5, m.U16(991));
    EXPECT_EQ(0u, m.U32(993));
}

struct KvoCase {
    const char* type;
    const char* desc;
    uint32_t result;  // 0: sent
    uint64_t eventId;
    const char* location;
};

TEST_F(AlarmReportTest, GatewayAlarmToThePortalNamesItsIdAndLocation) {
    const KvoCase cases[] = {
        {"ALARM_VUZ_FLOW_CONTROL_ERROR_ON", "d", 0, 308521806ull, "Stored"},
        {"ALARM_VUZ_ALARM_RECORD_FAIL_ON", "d", 0, 308521804ull, "HostIP=10.1.2.3,LocalDesc=Alarm from VUZ"},
        {"ALARM_VUZ_CONNECT_THIRD_PARTY_SERVERS_FAIL_OFF", "ca: timeout", 0, 308521809ull,
         "HostIP=10.1.2.3,LocalDesc=ca: timeout"},
        {"ALARM_VUZ_NOT_IN_THE_TABLE", "d", 1, 0, ""},
    };
    for (const KvoCase& c : cases) {
        SCOPED_TRACE(c.type);
        const VUZ_ALARM_REPORT report = GatewayAlarm(c.type, "Stored", c.desc);
        const uint32_t result = Links().sendVUZAlarmReportToKVO(report);
        const std::vector<Seen> sent = SendCapture::Instance().Take();
        if (c.result != 0) {
            EXPECT_EQ(c.result, result);
            EXPECT_TRUE(sent.empty());
            continue;
        }
        EXPECT_GE(result, 3u);
        ASSERT_EQ(1u, sent.size());
        const Seen& m = sent[0];
        EXPECT_EQ(static_cast<unsigned>(ZORV_VUZ_PLUGIN_ALARM_REPORT_REQ), m.type);
        ASSERT_EQ(116u + 4544u, m.bytes.size());
        EXPECT_EQ(std::string(32, '\0'), m.At(kRec, 32));  // element type, pointers, message type
        EXPECT_EQ(c.eventId, EventIdOf(m));
        const Field fields[] = {
            {40, 256, "0001"},  {296, 256, ""},    {552, 64, "VANTOR"},     {616, 32, "dom"},
            {648, 64, "name"},  {712, 32, "0001"}, {744, 64, "VUZ#0001"},   {808, 256, "CloudKVO_VUZ"},
            {1064, 64, c.type}, {1128, 4, "12"},   {1132, 256, c.location}, {1388, 1024, c.desc},
            {2412, 2048, ""},   {4460, 64, ""},    {4524, 16, ""}};
        for (const Field& f : fields) {
            EXPECT_EQ(f.text, m.Text(kRec + f.offset, f.size)) << f.offset;
        }
    }
}

struct FormCase {
    enPuDevFormType form;
    const char* name;
};

// Registry of the test: one main device with its address.
class OneDeviceRegistry : public IVuzDeviceRegistry {
public:
    std::string GetReqDevID(int) override { return std::string(); }
    void ProcessSdkException(const ACE_Message_Block*) override {}
    std::string GetMainDevIP(const std::string& strDevID) override {
        return strDevID == "34020000001310000000" ? "192.168.1.64" : std::string();
    }
};

TEST_F(AlarmReportTest, DeviceAlarmToThePortalNamesTheMainDeviceAndItsAddress) {
    OneDeviceRegistry registry;
    VuzSetDeviceRegistry(&registry);
    const FormCase forms[] = {{PU_IPC, "RDL_IPC"},
                              {PU_DVS, "RDL_DVS"},
                              {PU_DVR, "RDL_DVR"},
                              {PU_eNVR, "RDL_eNVR"},
                              {static_cast<enPuDevFormType>(0), "RDL_IPC"}};
    for (const FormCase& form : forms) {
        SCOPED_TRACE(form.name);
        const KEP_ALARM_REPORT report = DeviceAlarm("ALARM_IPC_SD_CARD_FAULT_ON", "34020000001310000003");
        EXPECT_GE(Links().sendVUZDeviceAlarmReportToKVO(report, form.form), 3u);
        const std::vector<Seen> sent = SendCapture::Instance().Take();
        ASSERT_EQ(1u, sent.size());
        const Seen& m = sent[0];
        EXPECT_EQ(308521901ull, EventIdOf(m));
        const Field fields[] = {{40, 256, "0001"},
                                {296, 256, "34020000001310000000"},
                                {552, 64, ""},
                                {616, 32, "3402000000"},
                                {648, 64, ""},
                                {712, 32, ""},
                                {744, 64, "34020000001310000003"},
                                {808, 256, form.name},
                                {1064, 64, "ALARM_IPC_SD_CARD_FAULT_ON"},
                                {1128, 4, ""},
                                {1132, 256, "HostIP=10.1.2.3,LocalDesc=34020000001310000003[DevIP:192.168.1.64]"},
                                {1388, 1024, "disk"}};
        for (const Field& f : fields) {
            EXPECT_EQ(f.text, m.Text(kRec + f.offset, f.size)) << f.offset;
        }
    }
    VuzSetDeviceRegistry(nullptr);

    // Unknown to the table: not sent to the portal, still sent to the control unit.
    const KEP_ALARM_REPORT unknown = DeviceAlarm("ALARM_SOMETHING_NEW", "34020000001310000003");
    EXPECT_EQ(1u, Links().sendVUZDeviceAlarmReportToKVO(unknown, PU_IPC));
    EXPECT_GE(Links().SendDevAlarmReqMsgToSCU(unknown), 3u);
    // A code too short to name a main device.
    EXPECT_EQ(1u, Links().sendVUZDeviceAlarmReportToKVO(DeviceAlarm("ALARM_IPC_SD_CARD_FAULT_ON", "0003"), PU_IPC));
    EXPECT_EQ(1u, SendCapture::Instance().Take().size());
}

TEST_F(AlarmReportTest, WithoutALocalAddressAlarmsThatNeedALocationFail) {
    Config().SetLocalIP("");
    const uint32_t device = Links().sendVUZDeviceAlarmReportToKVO(
        DeviceAlarm("ALARM_IPC_SD_CARD_FAULT_ON", "34020000001310000003"), PU_IPC);
    const uint32_t server = Links().sendVUZAlarmReportToKVO(
        GatewayAlarm("ALARM_VUZ_CONNECT_THIRD_PARTY_SERVERS_FAIL_ON", "", "ca: timeout"));
    const uint32_t flow = Links().sendVUZAlarmReportToKVO(GatewayAlarm("ALARM_VUZ_FLOW_CONTROL_ERROR_ON", "L", "D"));
    Config().SetLocalIP("10.1.2.3");
    EXPECT_EQ(1u, device);
    EXPECT_EQ(1u, server);
    EXPECT_GE(flow, 3u);
}

TEST(AlarmTablesTest, SecurityServerCodesBecomeTexts) {
    const std::pair<const char*, const char*> cases[] = {
        {"10052109", "ca: timeout"},
        {"10040204", "hsm: error sending data caused by network exception "},
        {"10032201", "svs: has no available encryption machine"},
        {"10020501", "kms: over time range"},
        {"99999999", "as before"},
        {"", "as before"},
    };
    for (const auto& c : cases) {
        std::string desc = "as before";
        getGB35114AlarmDesc(c.first, desc);
        EXPECT_EQ(c.second, desc) << c.first;
    }
    EXPECT_EQ("308521806", getVuzAlarmIDByType("ALARM_VUZ_FLOW_CONTROL_ERROR_OFF"));
    EXPECT_EQ("308522302", getVuzAlarmIDByType("ALARM_eNVR_DISK_FAULT_OFF"));
    EXPECT_EQ("", getVuzAlarmIDByType("ALARM_VUZ_FLOW_CONTROL"));
}

TEST_F(AlarmReportTest, LocationTextOnlyForListedIds) {
    std::string location = "kept";
    EXPECT_EQ(0, setLocationInfo("308521806", "", "d", location));
    EXPECT_EQ("kept", location);
    EXPECT_EQ(0, setLocationInfo("308522104", "unknown-device", "d", location));
    EXPECT_EQ("HostIP=10.1.2.3,LocalDesc=d", location);
    std::string node;
    EXPECT_EQ(0, getNodeCodeFromLogXml(node));
    EXPECT_EQ("0001", node);
}

}  // namespace
}  // namespace linktest
