// Fault classification, fault texts, heartbeat, reboot and factory reset,
// with the faults answered by the simulator.
#include "KepErrorCode.h"
#include "onvif_session_fixture.h"

namespace {

std::string RebootFault(const std::string& fault) { return R"({"faults":{"SystemReboot":)" + fault + "}}"; }

}  // namespace

TEST_F(OnvifSessionTest, RebootFaultsAreClassifiedByTheirReason) {
    const struct {
        const char* name;
        const char* fault;
        int expected;
    } cases[] = {
        {"method not found", R"({"reason":"Method Not Found"})", KEP_VUZ_DEV_UN_SUPPORT},
        {"device not supported", R"({"reason":"The requested device was not supported"})", KEP_VUZ_DEV_UN_SUPPORT},
        {"not authorized", R"({"reason":"Sender not Authorized","subcode":"ter:NotAuthorized"})", KEP_VUZ_UNAUTHORIZED},
        {"profile token", R"({"reason":"The profile token does not exist"})", KEP_VUZ_DEV_LOGIN_HANDLE_INVALID},
        {"no log", R"({"reason":"No log entries available"})", KEP_VUZ_PU_LOG_NOT_FOUND},
        {"no and log inside words", R"({"reason":"unknown catalogue"})", KEP_VUZ_PU_LOG_NOT_FOUND},
        {"preset tours", R"({"reason":"Too many preset tours"})", KEP_VUZ_CREAT_PRESETTOUR_NOT_ENOUGH_SPACE},
        {"other reason", R"({"reason":"Internal error"})", KEP_VUZ_ONVIF_SOAP_OPER_FAIL},
        {"soap 1.1 fault string", R"({"reason":"Method not found","soap11":true})", KEP_VUZ_ONVIF_SOAP_OPER_FAIL},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(0, LogOn(RebootFault(c.fault))) << c.name;
        m_soap->SetRebootNeed(true);
        EXPECT_EQ(c.expected, m_soap->SystemReboot()) << c.name;
        EXPECT_FALSE(m_soap->GetRebootNeed()) << c.name;
    }
}

TEST_F(OnvifSessionTest, RebootAndResetSucceed) {
    ASSERT_EQ(0, LogOn(R"({"auth":"wsse"})"));
    EXPECT_EQ(0, m_soap->SystemReboot());
    EXPECT_EQ(0, m_soap->SetSystemFactoryDefault());
}

TEST_F(OnvifSessionTest, FactoryResetFaultIsNotClassified) {
    ASSERT_EQ(0, LogOn(R"({"faults":{"SetSystemFactoryDefault":{"reason":"Method not found"}}})"));
    EXPECT_EQ(KEP_VUZ_ONVIF_SOAP_OPER_FAIL, m_soap->SetSystemFactoryDefault());
}

TEST_F(OnvifSessionTest, HeartbeatAnswersZeroOrOne) {
    ASSERT_EQ(0, LogOn(R"({"auth":"digest"})"));
    EXPECT_EQ(0, m_soap->SendHeartbeat());
    m_soap->SetKeepAliveMsgType(Msg_GetWsdlUrl);
    EXPECT_EQ(0, m_soap->SendHeartbeat());

    ASSERT_EQ(0, LogOn(R"({"faults":{"GetSystemDateAndTime":{"reason":"Method not found"}}})"));
    EXPECT_EQ(1, m_soap->SendHeartbeat()) << "a heartbeat fault is not classified";
    m_soap->SetKeepAliveMsgType(Msg_GetWsdlUrl);
    EXPECT_EQ(0, m_soap->SendHeartbeat());
}

TEST_F(OnvifSessionTest, FaultTextsOfAContext) {
    ASSERT_EQ(0, LogOn(RebootFault(R"({"reason":"Method not found","subcode":"ter:ActionNotSupported"})")));
    CVuzSoap owner;
    ASSERT_NE(nullptr, owner.pSoap);
    char* endpoint = nullptr;
    ASSERT_EQ(0, m_soap->InitSoapCallParam(ONVIF_SERVICE_DEVICE, *owner.pSoap, endpoint));
    EXPECT_EQ(m_sim->DeviceUrl(), endpoint);
    _tds__SystemReboot req;
    _tds__SystemRebootResponse rsp;
    soap_call___tds__SystemReboot(owner.pSoap, endpoint, "", &req, rsp);
    ASSERT_NE(0, owner.pSoap->error);
    std::string text = m_soap->printError(*owner.pSoap);
    EXPECT_EQ(0u, text.find("Soap version 2.0,error code ")) << text;
    EXPECT_NE(std::string::npos, text.find("\nsub code: ")) << text;
    EXPECT_NE(std::string::npos, text.find("ActionNotSupported")) << text;
    EXPECT_NE(std::string::npos, text.find("\nReason: Method not found")) << text;
    EXPECT_EQ("Method not found", m_soap->getErrorMsg(*owner.pSoap));
    m_soap->DestroySoap(owner.pSoap);
    EXPECT_EQ(KEP_FAIL, m_soap->HandleSpecialSoapError(*owner.pSoap)) << "a released context";
    EXPECT_EQ("Error: soap struct state not initialized.", m_soap->printError(*owner.pSoap));
}

TEST_F(OnvifSessionTest, SoapOneOneFaultTextStartsWithItsVersion) {
    ASSERT_EQ(0, LogOn(RebootFault(R"({"reason":"Method not found","soap11":true})")));
    CVuzSoap owner;
    ASSERT_NE(nullptr, owner.pSoap);
    char* endpoint = nullptr;
    ASSERT_EQ(0, m_soap->InitSoapCallParam(ONVIF_SERVICE_DEVICE, *owner.pSoap, endpoint));
    _tds__SystemReboot req;
    _tds__SystemRebootResponse rsp;
    soap_call___tds__SystemReboot(owner.pSoap, endpoint, "", &req, rsp);
    std::string text = m_soap->printError(*owner.pSoap);
    EXPECT_EQ(0u, text.find("Soap version 1.1,error code ")) << text;
    m_soap->DestroySoap(owner.pSoap);
}
