#include <gtest/gtest.h>

#include "KepErrorCode.h"
#include "ZorvMsgType.h"

namespace {

TEST(MsgCatalogueTest, RequestResponseRuleAndItsExceptions) {
    const struct {
        unsigned request;
        unsigned response;  // 0: none
    } cases[] = {
        {ZORV_GET_URL_REQ, ZORV_GET_URL_RSP},
        {ZORV_BP_REGISTER_REQ, 0x9000},
        {ZORV_START_STREAM_REQ, ZORV_START_STREAM_RSP},
        {ZORV_START_STREAM_ACK, 0},
        {ZORV_MSG_REQ_UNDEF, 0},
        {ZORV_BA_STOP_AREA_COVERAGE_LEARNING_REQ, 0x9904},
        {ZORV_BA_PEOPLE_STAGE_1_LEARNING_REQ, 0x9904},
        {ZORV_DEL_MAP_INFO_REQ, 0x9D94},
        {0x0D94, 0},  // no request
        {ZORV_OMU_RAID_GROUP_REQ_EX, ZORV_OMU_RAID_GROUP_EX_RSP},
        {ZORV_GET_SYSRAID_STAT_REP, ZORV_GET_SYSRAID_STAT_RSP},
        {ZORV_GET_PLATFORM_TYPE_REQ, ZORV_GET_PLATFORM_TYPE_RSQ},
        {ZORV_LOGIN_REQ_V2, ZORV_LOGIN_RSP_V2},
        {ZORV_STORE_SIZE_PRE_CHECK_REQ, 0xF00F},
        {ZORV_VIID_SYSTEM_TIME_REQ, 0},
        {0x8005, 0},
        {0x9500, 0},  // a response is no request
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.response, ZorvCatalogueResponseOf(c.request)) << std::hex << c.request;
    }
    EXPECT_EQ(0x9500u, ZorvResponseTypeOf(ZORV_GET_URL_REQ));
    EXPECT_EQ(0x9903u, ZorvResponseTypeOf(0x0903));  // the value rule itself has no exceptions
    EXPECT_TRUE(IsZorvRequest(0x8FFF));
    EXPECT_FALSE(IsZorvRequest(0x9000));
    EXPECT_TRUE(IsZorvResponse(0xFFFF));
    EXPECT_FALSE(IsZorvResponse(0x10000));

    EXPECT_EQ(int(ZORV_DEL_MAP_INFO_REQ), ZorvCatalogueRequestOf(ZORV_DEL_MAP_INFO_RSP));
    EXPECT_EQ(int(ZORV_GET_URL_REQ), ZorvCatalogueRequestOf(ZORV_GET_URL_RSP));
    EXPECT_EQ(int(ZORV_BP_REGISTER_REQ), ZorvCatalogueRequestOf(0x9000));
    EXPECT_EQ(-1, ZorvCatalogueRequestOf(ZORV_GET_URL_REQ));
    for (unsigned unpaired : {0x9003u, 0x9F5Cu, 0x9F60u, 0x9FA1u, 0xDC00u, 0xDC01u}) {
        EXPECT_TRUE(IsZorvUnpairedResponse(unpaired)) << std::hex << unpaired;
        EXPECT_EQ(-1, ZorvCatalogueRequestOf(unpaired)) << std::hex << unpaired;
    }
}

TEST(MsgCatalogueTest, CatalogueIsConsistent) {
    unsigned requests = 0;
    unsigned responses = 0;
    for (unsigned type = 0; type <= 0xFFFF; ++type) {
        if (!IsZorvCatalogueType(type)) {
            continue;
        }
        EXPECT_FALSE(type >= 0x8000 && type <= 0x8FFF) << std::hex << type;
        if (IsZorvRequest(type)) {
            ++requests;
            const unsigned rsp = ZorvCatalogueResponseOf(type);
            EXPECT_EQ(rsp == 0, IsZorvOneWayRequest(type) && type != 0x0903 && type != 0x0D93) << std::hex << type;
            if (rsp != 0) {
                EXPECT_TRUE(IsZorvCatalogueType(rsp)) << std::hex << type;
            }
        } else {
            ++responses;
            const int req = ZorvCatalogueRequestOf(type);
            EXPECT_EQ(req < 0, IsZorvUnpairedResponse(type)) << std::hex << type;
            if (req >= 0) {
                EXPECT_TRUE(IsZorvCatalogueType(static_cast<unsigned>(req))) << std::hex << type;
            }
        }
    }
    EXPECT_EQ(1511u, requests);
    EXPECT_EQ(1452u, responses);
    // Aliases share their value.
    EXPECT_EQ(ZORV_GET_VIDEO_CHANNEL_REQ, ZORV_DEVICE_DEL_NOFITY_REQ);
    EXPECT_EQ(ZORV_CLUSTER_DISSOLVE_ZK_CLUSTER_RSP, QUERY_SYSTEM_RESOURCE_PROFILE_RSP);
    EXPECT_EQ(0xF00F, ZORV_STORE_SIZE_PRE_CHECK_RSP);
}

TEST(MsgCatalogueTest, ResultCodes) {
    const struct {
        long long code;
        long long expected;
    } cases[] = {
        {KEP_SUCCEED, 0},
        {KEP_FAIL, 1},
        {KEP_PARA_INVALID, 2},
        {KEP_NOT_SUPPORT_MSG, 109100063},
        {KEP_LINK_NOT_AUTH, 109100065},
        {KEP_BP_SUCCEED, 979199000},
        {KEP_BP_ERROR, 979199001},
        {KEP_BP_THREAD_BUSY, 979199003},
        {KEP_BP_NOT_SUPPORT, 979199004},
        {KEP_VESK_GET_CONFIG_FAIL, 979199009},
        {KEP_BP_FAIL_CACHECK_FAIL, 979199010},
        {KEP_VUZ_SET_CACHE_RECORD_ERROR, 1891080059},
        {KEP_VUZ_GET_SDCARD_STATUS_ERROR, 1891080060},
        {KEP_SMU_DEV_PROTOCOL_TYPE_ERROR, KEP_SMU_DB_CONNECT_ERROR},
        {KEP_PLAYER_RET_RTSP_ERR_NOT_EXIST, 999115447},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.expected, c.code);
    }
}

}  // namespace
