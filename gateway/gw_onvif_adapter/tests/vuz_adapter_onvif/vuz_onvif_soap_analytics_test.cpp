// Video analytics against the simulator: configurations bound to the
// profiles, topics matched to modules and rules, parameters read.
#include <cstring>
#include <memory>

#include "BPMemStat.h"
#include "KepErrorCode.h"
#include "onvif_session_fixture.h"

namespace {

const char* const kMotion = "tns1:RuleEngine/CellMotionDetector/Motion";

std::string AnalyticsConfig(const std::string& values) {
    return R"({"services":{"media":"/onvif/Media","analytics":"/onvif/Analytics"},"profiles":[
        {"token":"Main","source":"VideoSource_1","encoder":"H264"},
        {"token":"Sub","source":"VideoSource_1","encoder":"JPEG"}],"values":{)" +
           values + "}}";
}

std::string Token(const COnvifProfile* p) {
    std::string token;
    p->mapCfgToken.find(VIDEO_ANALYTICS_CONFIG_TOKEN, token);
    return token;
}

}  // namespace

class AnalyticsTest : public OnvifSessionTest {
protected:
    void Start(const std::string& values) {
        ASSERT_EQ(0, LogOn(AnalyticsConfig(values)));
        ASSERT_EQ(0, m_soap->LoadProfileTable());
        ASSERT_TRUE(m_soap->FindProfiles("VideoSource_1", m_profiles));
    }
    ONVIF_PROFILES m_profiles;
};

TEST_F(AnalyticsTest, ConfigurationsAreBoundToProfilesByIndex) {
    std::string longName(70, 'r');
    ASSERT_NO_FATAL_FAILURE(Start(R"("an.configs":"VAC_1|,)" + longName + R"(")"));
    m_profiles[1]->mapCfgToken.bind(VIDEO_ANALYTICS_CONFIG_TOKEN, "Old");
    ASSERT_EQ(0, m_soap->HandleGetVideoAnalyticsConfigurations("VideoSource_1", m_profiles));
    EXPECT_EQ("VAC_1", Token(m_profiles[0]));
    EXPECT_EQ("Old", Token(m_profiles[1])) << "one configuration: the sub profile keeps its own";
    EXPECT_EQ(longName.substr(0, 64), m_soap->GetAnalysisRuleName()) << "the first named rule, cut to 64";
    EXPECT_TRUE(m_soap->IsSupportVideoAnalytics());

    ASSERT_NO_FATAL_FAILURE(Start(R"("an.configs":"VAC_1|-")"));
    ASSERT_EQ(0, m_soap->GetVideoAnalyticsConfigurations(m_profiles));
    EXPECT_EQ("", m_soap->GetAnalysisRuleName()) << "a rule engine without rules clears the name";
}

TEST_F(AnalyticsTest, DeviceWithoutConfigurationGetsTheCompatibleOne) {
    ASSERT_NO_FATAL_FAILURE(Start(R"("an.compatible":"VAC_9 VAC_8")"));
    ASSERT_EQ(0, m_soap->HandleGetVideoAnalyticsConfigurations("VideoSource_1", m_profiles));
    EXPECT_EQ("Main:VAC_9", m_sim->Value("an.added"));
    EXPECT_EQ("VAC_9", Token(m_profiles[0]));

    ASSERT_NO_FATAL_FAILURE(Start(R"("x":"1")"));
    EXPECT_NE(0, m_soap->HandleGetVideoAnalyticsConfigurations("VideoSource_1", m_profiles))
        << "nothing compatible: the add with an empty token fails";
    EXPECT_EQ("Main:", m_sim->Value("an.added"));
    EXPECT_FALSE(m_soap->IsSupportVideoAnalytics());
}

TEST_F(AnalyticsTest, TopicSelectsModuleAndRuleParameters) {
    std::string longValue(300, 'v');
    ASSERT_NO_FATAL_FAILURE(Start(std::string(R"("an.configs":"VAC_1|",
        "an.module_types":"tt:Other|tns1:Else|)") +
                                  kMotion + R"(\ntt:CellMotionEngine|)" + kMotion + R"(",
        "an.rule_types":"tt:cellmotiondetector|)" +
                                  kMotion + R"(\ntt:CellMotionDetector|)" + kMotion + R"(",
        "an.modules":"M1|tt:CellMotionEngine|Sensitivity=)" +
                                  longValue +
                                  R"(|Layout=<tt:CellLayout Columns=\"22\"/>\nM2|tt:Other|a=b|",
        "an.rules":"R1|tt:CellMotionDetector|MinCount=5&ActiveCells=)" +
                                  longValue + R"(|Zone=<tt:Polygon/>\nR2|tt:CellMotionDetector|MinCount=2|")"));
    ASSERT_EQ(0, m_soap->GetVideoAnalyticsConfigurations(m_profiles));
    std::string name;
    EXPECT_TRUE(m_soap->IsSupportModuleTopic(kMotion, "VAC_1", name));
    EXPECT_EQ("tt:CellMotionEngine", name) << "only the first message topic counts";
    name.clear();
    EXPECT_TRUE(m_soap->IsSupportRulesTopic(kMotion, "VAC_1", name));
    EXPECT_EQ("tt:cellmotiondetector", name);
    int allocated = BP_MemGet(BP_MEM_ID_MAX);
    std::list<CVideoAnalyticsPara> records;
    ASSERT_EQ(0, m_soap->GetVideoAnalyticsRules("VideoSource_1", kMotion, records));
    ASSERT_EQ(1u, records.size()) << "the rule type matched is the lower-case one: no rule instance has it";
    const CVideoAnalyticsPara& module = records.front();
    EXPECT_EQ(1u, module.m_uiType);
    ASSERT_EQ(1u, module.listSimpleItem.size());
    EXPECT_EQ(256u, strlen(module.listSimpleItem.front().cSimpleItemValue)) << "module texts are cut";
    ASSERT_EQ(1u, module.listElementItem.size());
    EXPECT_STREQ("Layout", module.listElementItem.front().cElementItemName);
    EXPECT_NE(nullptr, strstr(module.listElementItem.front().pElementItemValue, "CellLayout"));
    ReleaseElementValues(records);
    EXPECT_EQ(allocated, BP_MemGet(BP_MEM_ID_MAX)) << "every element buffer is counted and released";

    std::list<CVideoAnalyticsPara> rules;
    ASSERT_EQ(0, m_soap->GetAnalyticsRulesPara("VAC_1", "tt:CellMotionDetector", rules));
    ASSERT_EQ(2u, rules.size());
    EXPECT_EQ(0u, rules.front().m_uiType);
    EXPECT_EQ(1u, rules.front().listElementItem.size()) << "elements are read before the long simple item ends it";
    EXPECT_EQ(1u, rules.front().listSimpleItem.size());
    EXPECT_EQ(1u, rules.back().listSimpleItem.size());
    ReleaseElementValues(rules);
    std::list<std::string> names;
    ASSERT_EQ(0, m_soap->GetAnalyticsRules("VAC_1", "tt:CellMotionDetector", names));
    ASSERT_EQ(0, m_soap->GetAnalyticsModules("VAC_1", "tt:CellMotionEngine", names));
    EXPECT_EQ((std::list<std::string>{"R1", "R2", "M1"}), names);
}

TEST_F(AnalyticsTest, UnsupportedAnalyticsReadNothing) {
    ASSERT_NO_FATAL_FAILURE(Start(std::string(R"("an.configs":"VAC_1|","an.module_support":"false",
        "an.rule_support":"false","an.module_types":"tt:CellMotionEngine|)") +
                                  kMotion + R"(")"));
    ASSERT_EQ(0, m_soap->GetVideoAnalyticsConfigurations(m_profiles));
    std::list<CVideoAnalyticsPara> records;
    ASSERT_EQ(0, m_soap->GetVideoAnalyticsRules("VideoSource_1", kMotion, records));
    EXPECT_TRUE(records.empty());
    EXPECT_FALSE(m_soap->IsSupportAnalyticsConfiguration("VAC_7"));
    std::string name;
    EXPECT_FALSE(m_soap->IsSupportModuleTopic(nullptr, "VAC_1", name));
    EXPECT_EQ(KEP_FAIL, m_soap->GetVideoAnalyticsRules("VideoSource_9", kMotion, records));
}

namespace {

CVideoAnalyticsPara RuleRecord(const char* name, std::initializer_list<std::pair<const char*, const char*>> items,
                               uint32_t type = 0) {
    CVideoAnalyticsPara r;
    r.strRuleName = name;
    r.m_uiType = type;
    for (const auto& kv : items) {
        _ANALYTICS_SIMPLE_ITEM s;
        memset(&s, 0, sizeof(s));
        strncpy(s.cSimpleItemName, kv.first, 256);
        strncpy(s.cSimpleItemValue, kv.second, 256);
        r.listSimpleItem.push_back(s);
    }
    return r;
}

std::string WriteConfig(const std::string& rules, const std::string& extra = "") {
    return std::string(R"("an.configs":"VAC_1|","an.module_types":"tt:CellMotionEngine|)") + kMotion +
           R"(","an.rule_types":"tt:CellMotionDetector|)" + kMotion +
           R"(","an.modules":"M1|tt:CellMotionEngine|Sensitivity=10&Other=1|","an.rules":")" + rules + "\"" + extra;
}

}  // namespace

TEST_F(AnalyticsTest, OneDeviceRuleIsChangedInPlace) {
    ASSERT_NO_FATAL_FAILURE(Start(WriteConfig("R1|tt:CellMotionDetector|MinCount=5&Keep=1|")));
    ASSERT_EQ(0, m_soap->GetVideoAnalyticsConfigurations(m_profiles));
    std::list<CVideoAnalyticsPara> records{RuleRecord("Mine", {{"MinCount", "9"}, {"Unknown", "x"}}),
                                           RuleRecord("", {{"Sensitivity", "80"}}, 1)};
    ASSERT_EQ(0, m_soap->SetVideoAnalyticsConfigurations("VideoSource_1", kMotion, records));
    EXPECT_EQ("R1|tt:CellMotionDetector|MinCount=9&Keep=1&|\n", m_sim->Value("an.modified_rules"))
        << "the device's name and items stay; unknown record items are not sent";
    EXPECT_EQ("M1|tt:CellMotionEngine|Sensitivity=80&Other=1&|\n", m_sim->Value("an.modified_modules"));
    EXPECT_EQ("", m_sim->Value("an.created"));
    EXPECT_EQ("tt:CellMotionDetector", records.front().strRuleType);
    EXPECT_EQ("tt:CellMotionEngine", records.back().strModuleType);
}

TEST_F(AnalyticsTest, SeveralOrRefusedRulesAreReplaced) {
    const struct {
        const char* name;
        const char* rules;
        const char* extra;
        int result;
        const char* deleted;
        const char* created;
    } cases[] = {
        {"two rules", "R1|tt:CellMotionDetector|a=1|\\nR2|tt:CellMotionDetector|a=2|", "", 0, "R1 R2 ",
         "Mine|tt:CellMotionDetector|MinCount=9&|\n"},
        {"refused change", "R1|tt:CellMotionDetector|a=1|", R"(},"faults":{"ModifyRules":{"reason":"busy"})", 0, "R1 ",
         "Mine|tt:CellMotionDetector|MinCount=9&|\n"},
        {"no rule", "", "", 0, "", "Mine|tt:CellMotionDetector|MinCount=9&|\n"},
        {"refused deletion", "R1|tt:CellMotionDetector|a=1|\\nR2|tt:CellMotionDetector|a=2|",
         R"(},"faults":{"DeleteRules":{"reason":"busy"})", KEP_VUZ_ONVIF_SOAP_OPER_FAIL, "", ""},
    };
    for (const auto& c : cases) {
        ASSERT_NO_FATAL_FAILURE(Start(WriteConfig(c.rules, c.extra))) << c.name;
        ASSERT_EQ(0, m_soap->GetVideoAnalyticsConfigurations(m_profiles)) << c.name;
        std::list<CVideoAnalyticsPara> records{RuleRecord("Mine", {{"MinCount", "9"}})};
        EXPECT_EQ(c.result, m_soap->SetVideoAnalyticsConfigurations("VideoSource_1", kMotion, records)) << c.name;
        EXPECT_EQ(c.deleted, m_sim->Value("an.deleted")) << c.name;
        EXPECT_EQ(c.created, m_sim->Value("an.created")) << c.name;
    }
    EXPECT_EQ(KEP_FAIL, m_soap->SetVideoAnalyticsConfigurations("VideoSource_1", nullptr,
                                                                *std::make_unique<std::list<CVideoAnalyticsPara>>()));
}
