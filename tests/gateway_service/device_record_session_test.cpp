// Front-end recording session in process: start and stop recording, record
// stream, layered coding and record state from a control-unit double, with
// adapter channel objects that record what they were given.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "kep_test_util.h"
#include "KepErrorCode.h"
#include "VuzDeviceRecordSession.h"
#include "ZorvMsgType.h"
#include "gw_session_test_fixture.h"

namespace {

using sesstest::kDevCode;
using sesstest::kLensCode;

class RecordLens : public adapter_test::TestLens {
public:
    RecordLens(const char* code, short channelNo, CAdapterDevBase& parent)
        : adapter_test::TestLens(code, channelNo, parent) {
        std::memset(&start, 0, sizeof(start));
        std::memset(&stream, 0, sizeof(stream));
        std::memset(&layer, 0, sizeof(layer));
    }
    int StartPuRecord(const PU_RECORD_START_STRU& req) override {
        start = req;
        return Note("StartPuRecord");
    }
    int StopPuRecord() override { return Note("StopPuRecord"); }
    int SetPuRecordStream(PU_RECORD_STREAM_STRU req) override {
        stream = req;
        return Note("SetPuRecordStream");
    }
    int SetLayerCode(const PU_RECORD_LAYER_STRU& req) override {
        layer = req;
        return Note("SetLayerCode");
    }
    int GetPuRecordState(PU_RECORD_STATE& state) override {
        state.nRecordMethod = 3;
        std::strcpy(state.chRecordState, "RUNNING");
        return Note("GetPuRecordState");
    }
    int Note(const char* op) {
        ops.push_back(op);
        return result;
    }

    std::vector<std::string> ops;
    int result = 0;
    PU_RECORD_START_STRU start;
    PU_RECORD_STREAM_STRU stream;
    PU_RECORD_LAYER_STRU layer;
};

class RecordDev : public adapter_test::TestDev {
public:
    RecordDev() : adapter_test::TestDev(sesstest::DevInfo()) {}
};

class DeviceRecordSessionTest : public sesstest::SessionFixture<RecordDev, RecordLens> {
protected:
    int Run(unsigned type, const std::string& xml) {
        return RunAs<BP::CVuzDeviceRecordSession>(type, XmlBlock(type, xml));
    }
};

std::string Camera(const std::string& extra, const std::string& camera = kLensCode) {
    return "<Content><CameraCode>" + camera + "</CameraCode>" + extra + "</Content>";
}

TEST_F(DeviceRecordSessionTest, StartAndStopReachTheChannelWithACheckedDuration) {
    ASSERT_EQ(0, Run(ZORV_START_RECORD_REQ, Camera("<RecordTime>600</RecordTime>")));
    EXPECT_EQ(1, kep::test::Val(last.count));
    EXPECT_EQ(0u, kep::test::Val(last.code));
    EXPECT_EQ(600, kep::test::Val(m_adapterLens->start.nRecordTime));
    EXPECT_EQ(0, kep::test::Val(m_adapterLens->start.nRecordMethod));
    ASSERT_EQ(0, Run(ZORV_STOP_RECORD_REQ, Camera("")));
    EXPECT_EQ(std::vector<std::string>({"StartPuRecord", "StopPuRecord"}), kep::test::Val(m_adapterLens->ops));

    struct Case {
        const char* name;
        unsigned type;
        std::string xml;
        int code;
    };
    const Case refused[] = {
        {"no RecordTime", ZORV_START_RECORD_REQ, Camera(""), KEP_XML_INVALID},
        {"RecordTime of letters", ZORV_START_RECORD_REQ, Camera("<RecordTime>abc</RecordTime>"), KEP_XML_INVALID},
        {"negative RecordTime", ZORV_START_RECORD_REQ, Camera("<RecordTime>-1</RecordTime>"), KEP_XML_INVALID},
        {"RecordTime over 32 bits", ZORV_START_RECORD_REQ, Camera("<RecordTime>4294967296</RecordTime>"),
         KEP_XML_INVALID},
        {"start, no camera", ZORV_START_RECORD_REQ, "<Content><RecordTime>1</RecordTime></Content>", KEP_XML_INVALID},
        {"start, unknown camera", ZORV_START_RECORD_REQ, Camera("<RecordTime>1</RecordTime>", "34020000001310000199"),
         KEP_VUZ_FIND_LENS_INVALID},
        {"stop, no camera", ZORV_STOP_RECORD_REQ, "<Content/>", KEP_XML_INVALID},
        {"stop, not XML", ZORV_STOP_RECORD_REQ, "<Content>", KEP_XML_INVALID},
        {"stop, unknown camera", ZORV_STOP_RECORD_REQ, Camera("", "3402"), KEP_VUZ_FIND_LENS_INVALID},
    };
    for (const Case& c : refused) {
        m_adapterLens->ops.clear();
        EXPECT_EQ(kep::test::Val(c.code), Run(c.type, c.xml)) << c.name;
        EXPECT_EQ(static_cast<uint32_t>(c.code), kep::test::Val(last.code)) << c.name;
        EXPECT_EQ(1, kep::test::Val(last.count)) << c.name;
        EXPECT_TRUE(m_adapterLens->ops.empty()) << c.name;
    }
    // An offline device refuses with 1; the adapter's own failure code passes unchanged.
    m_main->SetDevStatus(BP::PU_OFFLINE);
    EXPECT_EQ(KEP_FAIL, Run(ZORV_STOP_RECORD_REQ, Camera("")));
    m_main->SetDevStatus(BP::PU_ONLINE);
    m_adapterLens->result = 189108099;
    EXPECT_EQ(189108099, Run(ZORV_START_RECORD_REQ, Camera("<RecordTime>5</RecordTime>")));
    EXPECT_EQ(189108099u, kep::test::Val(last.code));
}

TEST_F(DeviceRecordSessionTest, RecordStreamAndLayeredCoding) {
    ASSERT_EQ(0, Run(ZORV_SET_RECORD_STREAM_REQ, Camera("<StreamID>2</StreamID>")));
    EXPECT_EQ(2u, kep::test::Val(m_adapterLens->stream.nStreamType));
    EXPECT_STREQ(kLensCode.c_str(), m_adapterLens->stream.chDevId);
    const std::string layer = "<Content><LayerCodeInfo><StreamId>1</StreamId><CameraCode>" + kLensCode +
                              "</CameraCode><LayerCodeEnable>1</LayerCodeEnable></LayerCodeInfo></Content>";
    ASSERT_EQ(0, Run(ZORV_SET_LAYER_CODE_REQ, layer));
    EXPECT_EQ(1u, kep::test::Val(m_adapterLens->layer.nStreamType));
    EXPECT_EQ(1u, kep::test::Val(m_adapterLens->layer.nLayerCodeEnable));
    EXPECT_STREQ("", m_adapterLens->layer.chDevCode);

    struct Case {
        const char* name;
        unsigned type;
        std::string xml;
        int code;
    };
    const Case refused[] = {
        {"camera code of 33", ZORV_SET_RECORD_STREAM_REQ, Camera("<StreamID>1</StreamID>", std::string(33, '3')),
         KEP_XML_INVALID},
        {"negative stream", ZORV_SET_RECORD_STREAM_REQ, Camera("<StreamID>-1</StreamID>"), KEP_XML_INVALID},
        {"no stream", ZORV_SET_RECORD_STREAM_REQ, Camera(""), KEP_XML_INVALID},
        {"unknown camera", ZORV_SET_RECORD_STREAM_REQ, Camera("<StreamID>1</StreamID>", "34020000001310000199"),
         KEP_VUZ_FIND_LENS_INVALID},
        {"layer enable 2", ZORV_SET_LAYER_CODE_REQ,
         "<Content><LayerCodeInfo><CameraCode>" + kLensCode +
             "</CameraCode><StreamId>1</StreamId><LayerCodeEnable>2</LayerCodeEnable></LayerCodeInfo></Content>",
         KEP_XML_INVALID},
        {"layer values outside LayerCodeInfo", ZORV_SET_LAYER_CODE_REQ,
         "<Content><LayerCodeInfo><CameraCode>" + kLensCode +
             "</CameraCode></LayerCodeInfo><StreamId>1</StreamId><LayerCodeEnable>1</LayerCodeEnable></Content>",
         KEP_XML_INVALID},
    };
    for (const Case& c : refused) {
        m_adapterLens->ops.clear();
        EXPECT_EQ(kep::test::Val(c.code), Run(c.type, c.xml)) << c.name;
        EXPECT_EQ(static_cast<uint32_t>(c.code), kep::test::Val(last.code)) << c.name;
        EXPECT_EQ("", kep::test::Val(last.xml)) << c.name;
        EXPECT_TRUE(m_adapterLens->ops.empty()) << c.name;
    }
    // A 32-character code is taken; an offline device refuses with the channel code.
    m_main->SetDevStatus(BP::PU_OFFLINE);
    EXPECT_EQ(static_cast<int>(KEP_VUZ_VENDOR_LENS_INVALID), Run(ZORV_SET_LAYER_CODE_REQ, layer));
    EXPECT_EQ("", kep::test::Val(last.xml));
}

TEST_F(DeviceRecordSessionTest, RecordStateIsAnsweredExactlyOnce) {
    ASSERT_EQ(0, Run(ZORV_GET_RECORD_TASK_REQ, Camera("")));
    EXPECT_EQ(1, kep::test::Val(last.count));
    EXPECT_EQ(0u, kep::test::Val(last.code));
    EXPECT_EQ(kLensCode, At("Content/CameraCode"));
    EXPECT_EQ("3", At("Content/RecordMethod"));
    EXPECT_EQ("RUNNING", At("Content/RecordState"));
    m_adapterLens->result = 189108099;
    EXPECT_EQ(189108099, Run(ZORV_GET_RECORD_TASK_REQ, Camera("")));
    EXPECT_EQ(1, kep::test::Val(last.count));
    EXPECT_EQ(189108099u, kep::test::Val(last.code));
    EXPECT_EQ(static_cast<int>(KEP_VUZ_FIND_LENS_INVALID),
              Run(ZORV_GET_RECORD_TASK_REQ, Camera("", "34020000001310000199")));
    EXPECT_EQ(1, kep::test::Val(last.count));
}

TEST_F(DeviceRecordSessionTest, TypesNotServedAreAnsweredAsUnsupportedAndAnswersDropped) {
    // A type of the list that this session does not carry out: not supported, once.
    EXPECT_EQ(static_cast<int>(KEP_NOT_SUPPORT_MSG), Run(ZORV_ADD_RECORD_PLAN_REQ, Camera("")));
    EXPECT_EQ(1, kep::test::Val(last.count));
    EXPECT_EQ(KEP_NOT_SUPPORT_MSG, kep::test::Val(last.code));
    // The state request type of the list that is not routed, and the upload-complete answer: nothing sent.
    EXPECT_EQ(KEP_FAIL, Run(ZORV_GET_RECORD_STATE_REQ, Camera("")));
    EXPECT_EQ(0, kep::test::Val(last.count));
    EXPECT_EQ(KEP_FAIL, Run(ZORV_IMAGE_UPLOAD_COMPLETE_RSP, Camera("")));
    EXPECT_EQ(0, kep::test::Val(last.count));
    EXPECT_EQ(KEP_FAIL, Run(ZORV_GET_FILE_UPLOAD_URL_RSP, Camera("")));
    EXPECT_EQ(0, kep::test::Val(last.count));
    EXPECT_TRUE(m_adapterLens->ops.empty());
}

}  // namespace
