// Relay outputs and digital inputs against the simulator.
#include <cstring>
#include <map>

#include "KepErrorCode.h"
#include "onvif_session_fixture.h"

namespace {

PU_ALARM_SWITCH_INFO Output(const char* code, bool idleOpen = false, bool open = false, uint32_t hold = 0) {
    PU_ALARM_SWITCH_INFO info;
    memset(&info, 0, sizeof(info));
    strncpy(info.strAlarmChannelCode, code, sizeof(info.strAlarmChannelCode) - 1);
    info.SwitchType = idleOpen;
    info.SwitchState = open;
    info.HoldTime = hold;
    return info;
}

std::string RelayConfig(const std::string& values) {
    return R"({"relays":2,"inputs":2,"services":{"media":"/onvif/Media","deviceio":"/onvif/DeviceIO"},"values":{)" +
           values + "}}";
}

}  // namespace

TEST_F(OnvifSessionTest, RelayTokensAreMappedFromTheOutputIndex) {
    ASSERT_EQ(
        0, LogOn(RelayConfig(
               R"("relay.tokens":"T2 T1","relay.T2.idle":"open","relay.T2.delay":"1500","relay.T2.mode":"Bistable")")));
    std::map<int, std::string> tokens;
    PU_ALARM_SWITCH_INFO first = Output("0000000001");
    ASSERT_EQ(0, m_soap->GetRelayOutputs(first, tokens));
    EXPECT_EQ((std::map<int, std::string>{{0, "T1"}, {1, "T2"}}), tokens);
    EXPECT_TRUE(first.SwitchType) << "output 1 is the first relay in device order (T2)";
    EXPECT_EQ(1u, +first.HoldTime) << "1500 ms reads as 1 s";
    EXPECT_EQ("Monostable", m_sim->Value("relay.T2.mode")) << "a bistable relay is written back monostable";
    EXPECT_EQ("open", m_sim->Value("relay.T2.idle"));
    EXPECT_EQ("1000", m_sim->Value("relay.T2.delay"));

    PU_ALARM_SWITCH_INFO second = Output("0000000002");
    ASSERT_EQ(0, m_soap->GetRelayOutputs(second, tokens));
    EXPECT_EQ((std::map<int, std::string>{{0, "T1"}, {1, "T2"}, {2, "T2"}}), tokens) << "existing keys stay";
    EXPECT_FALSE(second.SwitchType);
    PU_ALARM_SWITCH_INFO shortCode = Output("1");
    EXPECT_EQ(KEP_FAIL, m_soap->GetRelayOutputs(shortCode, tokens));

    ASSERT_EQ(0, m_soap->SetRelayOutputSettings("T1", Output("01", true, false, 5)));
    EXPECT_EQ("5000", m_sim->Value("relay.T1.delay"));
    EXPECT_EQ("open", m_sim->Value("relay.T1.idle"));
}

TEST_F(OnvifSessionTest, RelayStateFollowsTheIdleState) {
    const struct {
        const char* idle;
        bool open;
        const char* state;
    } cases[] = {
        {"closed", false, "inactive"},
        {"closed", true, "active"},
        {"open", false, "active"},
        {"open", true, "inactive"},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(0, LogOn(RelayConfig(std::string(R"("relay.RelayOutput_1.idle":")") + c.idle + "\"")));
        ASSERT_EQ(0, m_soap->SetRelayOutputState("RelayOutput_1", Output("01", false, c.open)));
        EXPECT_EQ(c.state, m_sim->Value("relay.RelayOutput_1.state")) << c.idle << " " << c.open;
    }
    EXPECT_EQ(KEP_FAIL, m_soap->SetRelayOutputState("Nope", Output("01")));
    EXPECT_EQ("1", m_sim->Value("relay.state_writes")) << "no state sent for an unknown token";

    ASSERT_EQ(0, LogOn(RelayConfig(R"("relay.RelayOutput_1.no_settings":"true")")));
    EXPECT_EQ(KEP_FAIL, m_soap->SetRelayOutputState("RelayOutput_1", Output("01")));
    ASSERT_EQ(0, m_soap->SetRelayOutputStatePelco("", 0));
    EXPECT_EQ("active", m_sim->Value("relay.RelayOutput_1.state"));
}

TEST_F(OnvifSessionTest, DigitalInputsAreAppended) {
    ASSERT_EQ(0, LogOn(RelayConfig(R"("x":"1")")));
    std::list<std::string> inputs;
    ASSERT_EQ(0, m_soap->GetDigitalInput(inputs));
    ASSERT_EQ(0, m_soap->GetDigitalInput(inputs));
    EXPECT_EQ((std::list<std::string>{"DigitalInput_1", "DigitalInput_2", "DigitalInput_1", "DigitalInput_2"}), inputs);
}
