// The device SDK's events become common messages of the right type.
#include <cstring>
#include <mutex>
#include <vector>

#include <gtest/gtest.h>

#include "AdapterConfigRecords.h"
#include "KepErrorCode.h"
#include "VuzConfigMgr.h"
#include "vtsdk_adapter_fixture.h"
#include "vuz_vantor_sdk.h"

extern "C" int CreateSDK(CAdapterSdkBase** pSdkBase);

namespace {

using vtsdk_test::Seen;

class VantorEventTest : public ::testing::Test {
protected:
    void SetUp() override {
        CAdapterSdkBase* base = nullptr;
        ASSERT_EQ(0, CreateSDK(&base));
        m_sdk = static_cast<CVantorSDK*>(base);
        m_sdk->SetCommonMessageCallback(vtsdk_test::RecordMessage);
        std::lock_guard<std::mutex> lock(Seen().mutex);
        Seen().messages.clear();
    }
    ADAPTER_COMMON_MESSAGE Last() {
        std::lock_guard<std::mutex> lock(Seen().mutex);
        return Seen().messages.back();
    }
    size_t Count() {
        std::lock_guard<std::mutex> lock(Seen().mutex);
        return Seen().messages.size();
    }
    CVantorSDK* m_sdk = nullptr;
};

TEST_F(VantorEventTest, EventTypesAndTheirMessages) {
    EXPECT_EQ(KEP_PARA_INVALID, CVantorSDK::pfGetEventInfoCallBack(nullptr));
    struct Case {
        int event;
        LONG rc;
        int type;  // -1: nothing sent
    } cases[] = {{PU_EVENT_TYPE_CONNCET, 0, 0},
                 {PU_EVENT_TYPE_NOT_REGISTER, 0, 0},
                 {PU_EVENT_TYPE_WATERMARK_ERR, 0, 0},
                 {PU_EVENT_TYPE_DISCONNECT, 0, 1},
                 {PU_EVENT_TYPE_KEEPLIVE_FAIL, 0, 1},
                 {PU_EVENT_TYPE_SLAVE_DEVICE_ADD, 0, 22},
                 {PU_EVENT_TYPE_SLAVE_DEVICE_OFFLINE, 0, 22},
                 {PU_EVENT_TYPE_STREAM_PACKAGE_CHANGE, 1, -1},
                 {PU_EVENT_TYPE_TRANSPARENT_CHANNEL_NOTIFY, 1, -1},
                 {PU_EVENT_TYPE_REALPALY_ERROR, 1, -1},
                 {PU_EVENT_TYPE_PUPU_INFO, 1, -1},
                 {PU_EVENT_TYPE_RECORD_COMP_NOTIFY, 1, -1},
                 {22, 1, -1}};
    for (const Case& c : cases) {
        PU_EVENT_NOTIFY_BODY body{};
        memset(&body, 0, sizeof(body));
        body.stConnectStatus.stPuEventCommon.enEventType = c.event;
        strcpy(body.stConnectStatus.szDeviceIP, "10.1.1.1");
        body.stConnectStatus.ulDevicePort = 70000;
        size_t before = Count();
        EXPECT_EQ(c.rc, CVantorSDK::pfGetEventInfoCallBack(&body)) << c.event;
        if (c.type < 0) {
            EXPECT_EQ(before, Count()) << c.event;
            continue;
        }
        ASSERT_EQ(before + 1, Count()) << c.event;
        ADAPTER_COMMON_MESSAGE m = Last();
        EXPECT_EQ(c.type, m.ExceptionType) << c.event;
        if (c.type == 1) {
            EXPECT_STREQ("10.1.1.1", m.Ip);
            EXPECT_EQ(70000 & 0xFFFF, m.Port);
        }
        if (c.type == 0) {
            EXPECT_STREQ("", m.Ip) << "only the codes are filled";
        }
    }
}

TEST_F(VantorEventTest, UploadAddressRequestAndCompletion) {
    struct Snap {
        int sdk;
        int gateway;
    } snaps[] = {{0, MANUAL_SNAP}, {1, ALARM_SNAP}, {2, TIMER_SNAP}, {5, MANUAL_SNAP}};
    int n = 0;
    for (const Snap& s : snaps) {
        PU_EVENT_NOTIFY_BODY body{};
        memset(&body, 0, sizeof(body));
        body.stUploadUrl.stPuEventCommon.enEventType = PU_EVENT_TYPE_UPLOAD_IMAGE_URL;
        std::string content = "content-" + std::to_string(n++);
        strcpy(body.stUploadUrl.szContentID, content.c_str());
        body.stUploadUrl.ulSessionId = 40 + n;
        body.stUploadUrl.enSnapshotType = s.sdk;
        body.stUploadUrl.cHttpsEnabled = 1;
        ASSERT_EQ(0, CVantorSDK::pfGetEventInfoCallBack(&body));
        ADAPTER_COMMON_MESSAGE m = Last();
        EXPECT_EQ(6, m.ExceptionType);
        EXPECT_EQ(s.gateway, m.enSnapType) << s.sdk;
        EXPECT_STREQ(content.c_str(), m.stContentId);
        EXPECT_TRUE(m.useHttps);
        uint64_t session = 0;
        EXPECT_EQ(0, m_sdk->SearchSdkSessionIDFromContentID(content.c_str(), session));
        EXPECT_EQ(static_cast<uint64_t>(40 + n), session);
    }
    VuzConfigMgr()->SetConfValue("UPLOAD_PIC_BY_HTTPS", "0");
    PU_EVENT_NOTIFY_BODY body{};
    memset(&body, 0, sizeof(body));
    body.stUploadUrl.stPuEventCommon.enEventType = PU_EVENT_TYPE_UPLOAD_IMAGE_URL;
    strcpy(body.stUploadUrl.szContentID, "content-x");
    body.stUploadUrl.cHttpsEnabled = 1;
    ASSERT_EQ(0, CVantorSDK::pfGetEventInfoCallBack(&body));
    EXPECT_FALSE(Last().useHttps);

    ASSERT_EQ(0, m_sdk->BindContentIDToSessionID("content-y", "image-session-7"));
    memset(&body, 0, sizeof(body));
    body.stUploadComp.stPuEventCommon.enEventType = PU_EVENT_TYPE_UPLOAD_IMAGE_COMP_NOTIFY;
    strcpy(body.stUploadComp.szContentID, "content-y");
    ASSERT_EQ(0, CVantorSDK::pfGetEventInfoCallBack(&body));
    EXPECT_EQ(7, Last().ExceptionType);
    EXPECT_STREQ("image-session-7", Last().stContentId);
    ASSERT_EQ(0, CVantorSDK::pfGetEventInfoCallBack(&body));
    EXPECT_STREQ("", Last().stContentId) << "answered once";
}

TEST_F(VantorEventTest, VisualAreaReport) {
    PU_EVENT_NOTIFY_BODY body{};
    memset(&body, 0, sizeof(body));
    PU_PTZ_REPORT_INFO& r = body.stPtzReport;
    r.stPuEventCommon.enEventType = PU_EVENT_TYPE_REPORT_VISUAL_INFO;
    memcpy(r.stCamPosition.szAzimuth, "123456789012345", 15);  // full field, no terminator
    r.stCamDegree.stHorDegree.ulIntValue = 12;
    r.stCamDegree.stHorDegree.ulDotValue = 5;
    r.stCamFixHeight.ulCentimeter = 350;
    ASSERT_EQ(0, CVantorSDK::pfGetEventInfoCallBack(&body));
    ADAPTER_COMMON_MESSAGE m = Last();
    EXPECT_EQ(20, m.ExceptionType);
    stVisualAreaInfo* area = static_cast<stVisualAreaInfo*>(m.m_pExtend);
    ASSERT_NE(nullptr, area);
    EXPECT_STREQ("123456789012345", area->sAzimuth);
    EXPECT_STREQ("12.5", area->sHorDegree);
    EXPECT_STREQ("0", area->sVisualRange);
    EXPECT_EQ(350u, area->iHeight);
    delete area;
}

}  // namespace
