// Alarm mapping and description tables, the ability table and alarm reports.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "BPMemStat.h"
#include "Xml.h"
#include "config_test_util.h"

using gwcfg_test::ConfigHome;

namespace {

std::string Entry(const std::string& code, const std::string& type, const std::string& active = "ON",
                  const std::string& inactive = "OFF") {
    return "<AlarmInfo><AlarmCode>" + code + "</AlarmCode><AlarmType>" + type +
           "</AlarmType><AlarmDetailEn>detail of " + code + "</AlarmDetailEn><ExtParam>ext-" + code +
           "</ExtParam><AlarmSubDevType>01</AlarmSubDevType><ACTION><ACTIVE>" + active + "</ACTIVE><INACTIVE>" +
           inactive + "</INACTIVE></ACTION></AlarmInfo>";
}

KEP_ALARM_REPORT NewReport(const char* type = "", int action = 0) {
    KEP_ALARM_REPORT report;
    std::memset(&report, 0, sizeof(report));
    std::snprintf(report.cAlarmType, sizeof(report.cAlarmType), "%s", type);
    report.bAction = action;
    return report;
}

class AlarmTables : public ConfigHome {
protected:
    void TearDown() override {
        CVuzConfigMgr::FreeAlarmMappings(m_map);
        ConfigHome::TearDown();
    }
    int LoadMappings(const std::string& body) {
        Write("alarm/map.xml", body);
        return m_mgr->LoadAlarmMappingsConfig(Path("alarm/map.xml").c_str(), m_map);
    }
    DEVICE_ALARM_INFO_MAP m_map;
};

}  // namespace

TEST_F(AlarmTables, MappingFilesLoadEntriesInAnyChildOrder) {
    const int before = BP_MemGet(BP_MEM_ID_MAX);
    ASSERT_EQ(0, LoadMappings("<AlarmInfoList>" + Entry("100", "ALARM_DISK_FULL") +
                              "<Other><ExtParam>x</ExtParam><AlarmType>ALARM_SHIELD</AlarmType>"
                              "<AlarmCode>200</AlarmCode></Other></AlarmInfoList>"));
    EXPECT_EQ(2u, m_map.current_size()) << "a sibling of another name is an entry too";
    VUZ_DEVICE_ALARM_INFO_MAPPINGS* info = nullptr;
    ASSERT_EQ(0, m_map.find("100", info));
    EXPECT_STREQ("ALARM_DISK_FULL", info->chAlarmType);
    EXPECT_STREQ("ON", info->stAlarmAction.chActive);
    EXPECT_STREQ("01", info->chAlarmSubDevType);
    ASSERT_EQ(0, m_map.find("200", info));
    EXPECT_STREQ("ALARM_SHIELD", info->chAlarmType);
    EXPECT_EQ(before + 2, BP_MemGet(BP_MEM_ID_MAX));
    CVuzConfigMgr::FreeAlarmMappings(m_map);
    EXPECT_EQ(before, BP_MemGet(BP_MEM_ID_MAX)) << "every entry is freed";
}

TEST_F(AlarmTables, MappingFaultsEndTheLoadAndKeepWhatWasBound) {
    struct Case {
        const char* name;
        std::string body;
        int result;
        size_t bound;
        const char* param;  // alarm location's parameter, null when no alarm
    };
    const std::string longWord(33, 'w');
    const Case cases[] = {
        {"not xml", "nope", 1, 0, "###"},
        {"no list", "<Other/>", 1, 0, "AlarmInfoList"},
        {"empty list", "<AlarmInfoList></AlarmInfoList>", 1, 0, "###"},
        {"no AlarmInfo first", "<AlarmInfoList><X/></AlarmInfoList>", 1, 0, "AlarmInfo"},
        {"entry without children", "<AlarmInfoList>" + Entry("1", "A") + "<AlarmInfo/></AlarmInfoList>", 1, 1, "###"},
        {"second entry without a code is a duplicate",
         "<AlarmInfoList>" + Entry("1", "A") + "<AlarmInfo><AlarmType>B</AlarmType></AlarmInfo></AlarmInfoList>", 1, 1,
         nullptr},
        {"ACTIVE of 33 characters", "<AlarmInfoList>" + Entry("1", "A", longWord) + "</AlarmInfoList>", 1, 0, nullptr},
        {"ACTIVE of 32 characters", "<AlarmInfoList>" + Entry("1", "A", longWord.substr(1)) + "</AlarmInfoList>", 0, 1,
         nullptr},
        {"empty code is skipped once",
         "<AlarmInfoList><AlarmInfo><AlarmCode/></AlarmInfo>" + Entry("2", "B") + "</AlarmInfoList>", 0, 1,
         "AlarmCode"},
    };
    for (const Case& c : cases) {
        m_sink.reads.clear();
        m_sink.recorded = false;
        CVuzConfigMgr::FreeAlarmMappings(m_map);
        EXPECT_EQ(c.result, LoadMappings(c.body)) << c.name;
        EXPECT_EQ(c.bound, m_map.current_size()) << c.name;
        if (c.param == nullptr) {
            EXPECT_TRUE(m_sink.reads.empty()) << c.name;
        } else {
            ASSERT_EQ(1u, m_sink.reads.size()) << c.name;
            EXPECT_EQ("Location=" + Path("alarm/map.xml") + ",ParaName=" + c.param, m_sink.reads[0].location) << c.name;
        }
    }
    // With the alarm already recorded an empty code ends the load.
    CVuzConfigMgr::FreeAlarmMappings(m_map);
    m_sink.recorded = true;
    EXPECT_EQ(1, LoadMappings("<AlarmInfoList><AlarmInfo><AlarmCode/></AlarmInfo></AlarmInfoList>"));
    EXPECT_EQ(KEP_NULL_POINTER, m_mgr->LoadAlarmMappingsConfig(nullptr, m_map));
}

TEST_F(AlarmTables, DescriptionEntriesAreKeyedByTypeWithTheirMode) {
    ASSERT_EQ(0, m_mgr->LoadAlarmDescriptionConfig(Path("alarm/vuz_nvt_alarm_description.xml").c_str()));
    VUZ_DEVICE_ALARM_INFO_DESCRIPTION* desc = nullptr;
    ASSERT_EQ(0, m_mgr->GetAlarmDescription("ALARM_SD_CARD_FAULT", desc));
    EXPECT_EQ(enAlarmMode_Device, desc->enAlarmMode);
    ASSERT_EQ(0, m_mgr->GetAlarmDescription("ALARM_DISK_FULL", desc));
    EXPECT_EQ(enAlarmMode_Business, desc->enAlarmMode);
    ASSERT_EQ(0, m_mgr->GetAlarmDescription("ALARM_EMPTY_DESC", desc));
    EXPECT_EQ(enAlarmMode_Defalut, desc->enAlarmMode) << "\"device\" in lower case";
    EXPECT_NE(0, m_mgr->GetAlarmDescription("ALARM_NONE", desc));

    m_mgr->ClearAlarmInfoDesccription();
    Write("d.xml",
          "<AlarmInfoList><AlarmInfo><AlarmDetailEn>a</AlarmDetailEn></AlarmInfo>"
          "<AlarmInfo><AlarmDetailEn>b</AlarmDetailEn></AlarmInfo></AlarmInfoList>");
    EXPECT_EQ(1, m_mgr->LoadAlarmDescriptionConfig(Path("d.xml").c_str())) << "two entries under the empty type";
    Write("d.xml",
          "<AlarmInfoList><AlarmInfo><AlarmType>" + std::string(65, 'T') + "</AlarmType></AlarmInfo></AlarmInfoList>");
    EXPECT_EQ(1, m_mgr->LoadAlarmDescriptionConfig(Path("d.xml").c_str())) << "a type over 64 characters";
}

TEST_F(AlarmTables, DeviceAbilitiesAreCutTo16Bits) {
    Write("other/device_ability.xml",
          "<DeviceList>"
          "<Device Id=\"d1\" VideoInNum=\"70000\" AudioInNum=\"-1\" AlarmInNum=\"abc\" AlarmOutNum=\"2\""
          " TalkbackInNum=\"1\" TalkbackOutNum=\"1\" SerialPortNum=\"0\" NetworkCardNum=\"1\" HardDiskNum=\"1\""
          " PTZNum=\"1\"/>"
          "<Device Id=\"d1\" VideoInNum=\"8\" AudioInNum=\"1\" AlarmInNum=\"1\" AlarmOutNum=\"1\" TalkbackInNum=\"1\""
          " TalkbackOutNum=\"1\" SerialPortNum=\"0\" NetworkCardNum=\"1\" HardDiskNum=\"1\" PTZNum=\"1\"/>"
          "<Dev Id=\"d2\" VideoInNum=\"70000\" AudioInNum=\"-1\" AlarmInNum=\"abc\" AlarmOutNum=\"2\""
          " TalkbackInNum=\"1\" TalkbackOutNum=\"1\" SerialPortNum=\"0\" NetworkCardNum=\"1\" HardDiskNum=\"1\""
          " PTZNum=\"1\"/>"
          "<Device Id=\"d3\" VideoInNum=\"1\"/>"
          "</DeviceList>");
    DEVICE_ABILITY_MAP map;
    EXPECT_EQ(1, m_mgr->LoadDeviceAbility(map)) << "d3 lacks its counts";
    DEVICE_ABILITY ability;
    ASSERT_EQ(0, map.find("d1", ability));
    EXPECT_EQ(8, ability.VideoInputChannelNum) << "a later entry wins";
    ASSERT_EQ(0, map.find("d2", ability));
    EXPECT_EQ(4464, ability.VideoInputChannelNum);
    EXPECT_EQ(65535, ability.AudioInputChannelNum);
    EXPECT_EQ(0, ability.AlarmDINum);
    EXPECT_NE(0, map.find("d3", ability));
    Write("other/device_ability.xml", "<DeviceList></DeviceList>");
    EXPECT_EQ(1, m_mgr->LoadDeviceAbility(map));
}

TEST_F(AlarmTables, MatchingSetsTypeAndActionByPrefix) {
    ASSERT_EQ(0, LoadMappings("<AlarmInfoList>" + Entry("100", "ALARM_DISK_FULL", "ON_ALARM", "off") +
                              Entry("101", std::string(64, 'T')) + "</AlarmInfoList>"));
    struct Case {
        const char* action;
        int before;
        int after;
    };
    const Case cases[] = {{"ON", 0, 1}, {"", 0, 1},      {"t", 0, 1},     {"FALSE", 1, 0},
                          {"OF", 1, 0}, {"maybe", 1, 1}, {"maybe", 0, 0}, {"VUZ_ALARM_ACTION_DEFAULT", 7, 7}};
    for (const Case& c : cases) {
        KEP_ALARM_REPORT report = NewReport("", c.before);
        EXPECT_EQ(0, m_mgr->MatchAlarmTypeAndAction("100", c.action, report, m_map)) << c.action;
        EXPECT_EQ(c.after, report.bAction) << c.action;
        EXPECT_STREQ("ALARM_DISK_FULL", report.cAlarmType);
    }
    KEP_ALARM_REPORT report = NewReport();
    EXPECT_EQ(1, m_mgr->MatchAlarmTypeAndAction("101", "ON", report, m_map)) << "a type of 64 characters";
    EXPECT_EQ(1, m_mgr->MatchAlarmTypeAndAction("999", "ON", report, m_map));
}

TEST_F(AlarmTables, ReportsAreRenamedByFormAndAction) {
    ASSERT_EQ(0, m_mgr->LoadAlarmDescriptionConfig(Path("alarm/vuz_nvt_alarm_description.xml").c_str()));
    struct Case {
        const char* received;
        int action;
        int form;
        int result;
        const char* type;
        const char* desc;
    };
    const Case cases[] = {
        {"ALARM_DISK_FULL", 1, PU_DVR, 0, "ALARM_DVR_DISK_FULL_ON", "disk full"},
        {"ALARM_TYPE_DI", 0, PU_IPC, 0, "ALARM_IPC_TYPE_DI_OFF", "digital input"},
        {"ALARM_DISK_FAULT", 1, PU_IPC, 0, "ALARM_IPC_SD_CARD_FAULT_ON", "sd card fault"},
        {"ALARM_DISK_FAULT", 1, PU_DVR, 1, "ALARM_DISK_FAULT", ""},
        {"ALARM_DEVICE_REMOVE", 1, PU_IPC, 0, "ALARM_DEVICE_REMOVE", "removed"},
        {"NOUNDERSCORE", 1, PU_eNVR, 0, "NOUNDERSCORE_ON", "plain"},
        {"ALARM_DISK_FULL", 1, 6, 0, "ALARM_IPC_DISK_FULL_ON", "disk full"},
        {"ALARM_EMPTY_DESC", 1, PU_IPC, 1, "ALARM_EMPTY_DESC", ""},
        {"ALARM_UNKNOWN", 1, PU_IPC, 1, "ALARM_UNKNOWN", ""},
    };
    for (const Case& c : cases) {
        KEP_ALARM_REPORT report = NewReport(c.received, c.action);
        EXPECT_EQ(c.result, m_mgr->BuildAlarmInfoForNVT(report, static_cast<enPuDevFormType>(c.form))) << c.received;
        EXPECT_STREQ(c.type, report.cAlarmType) << c.received;
        EXPECT_STREQ(c.desc, report.cAlarmDesc) << c.received;
        EXPECT_EQ(1u, report.uiOccurNumber);
    }
    KEP_ALARM_REPORT report = NewReport("ALARM_DISK_FULL", 1);
    std::snprintf(report.cExtParam, sizeof(report.cExtParam), "mine");
    ASSERT_EQ(0, m_mgr->BuildAlarmInfoForNVT(report, PU_IPC));
    EXPECT_STREQ("mine", report.cExtParam) << "an extension parameter is kept";
    report = NewReport("ALARM_TYPE_DI", 1);
    ASSERT_EQ(0, m_mgr->BuildAlarmInfoForNVT(report, PU_IPC));
    EXPECT_STREQ("", report.cExtParam) << "an empty description value is allowed";
    std::memset(report.cAlarmType, 'x', sizeof(report.cAlarmType));
    EXPECT_EQ(1, m_mgr->BuildAlarmInfoForNVT(report, PU_IPC)) << "an unterminated type";
}

TEST_F(AlarmTables, EasReportsComeFromTheMappingAlone) {
    ASSERT_EQ(0, LoadMappings("<AlarmInfoList>" + Entry("100", "ALARM_X", "Start", "Stop") +
                              "<AlarmInfo><AlarmCode>101</AlarmCode><AlarmType>ALARM_Y</AlarmType>"
                              "<AlarmDetailEn>y</AlarmDetailEn></AlarmInfo></AlarmInfoList>"));
    KEP_ALARM_REPORT report = NewReport("", 0);
    ASSERT_EQ(0, m_mgr->BuildAlarmInfoForEAS("100", "Start", report, m_map));
    EXPECT_EQ(1, report.bAction);
    EXPECT_STREQ("ALARM_X", report.cAlarmType);
    EXPECT_STREQ("ext-100", report.cExtParam);
    ASSERT_EQ(0, m_mgr->BuildAlarmInfoForEAS("100", "Stop", report, m_map));
    EXPECT_EQ(0, report.bAction);
    report = NewReport("", 1);
    ASSERT_EQ(0, m_mgr->BuildAlarmInfoForEAS("100", "start", report, m_map)) << "exact case only";
    EXPECT_EQ(1, report.bAction);
    report = NewReport();
    EXPECT_EQ(1, m_mgr->BuildAlarmInfoForEAS("101", "VUZ_ALARM_ACTION_DEFAULT", report, m_map))
        << "an empty mapping extension fails here";
    EXPECT_EQ(1, m_mgr->BuildAlarmInfoForEAS("999", "Start", report, m_map));
}
