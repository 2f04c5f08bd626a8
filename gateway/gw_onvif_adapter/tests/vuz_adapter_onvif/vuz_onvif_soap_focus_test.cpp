// Lens focus through the imaging service of the simulator.
#include "KepErrorCode.h"
#include "onvif_session_fixture.h"

TEST_F(OnvifSessionTest, FocusMovesStopsAndReadsItsSpeedRange) {
    ASSERT_EQ(0, LogOn(R"({"focus_speed":[-1.0,1.0]})"));
    ASSERT_EQ(0, m_soap->LoadProfileTable());
    EXPECT_EQ(0, m_soap->FocusMove("VideoSource_1", -0.5f));
    EXPECT_EQ(0, m_soap->FocusStop("VideoSource_1"));
    float minSpeed = 7;
    float maxSpeed = 7;
    ASSERT_EQ(0, m_soap->GetFocusMoveOptions("VideoSource_1", minSpeed, maxSpeed));
    EXPECT_FLOAT_EQ(-1.0f, minSpeed);
    EXPECT_FLOAT_EQ(1.0f, maxSpeed);
    EXPECT_EQ(0, m_soap->GetFocusStatus(true));
    EXPECT_EQ(KEP_FAIL, m_soap->FocusMove("VS9", 0.5f)) << "no profile, no request";
}

TEST_F(OnvifSessionTest, FocusWithoutContinuousRangeLeavesTheOutputs) {
    ASSERT_EQ(0, LogOn(R"({"faults":{"Stop":{"reason":"Method not found"}}})"));
    ASSERT_EQ(0, m_soap->LoadProfileTable());
    float minSpeed = 7;
    float maxSpeed = 8;
    ASSERT_EQ(0, m_soap->GetFocusMoveOptions("VideoSource_1", minSpeed, maxSpeed));
    EXPECT_FLOAT_EQ(7.0f, minSpeed);
    EXPECT_FLOAT_EQ(8.0f, maxSpeed);
    EXPECT_EQ(KEP_VUZ_DEV_UN_SUPPORT, m_soap->FocusStop("VideoSource_1"));
}
