// GB 35114 server settings: reading one server from its XML, the record's
// XML form, and validation (addresses, ports, connection keys, the CA's
// certificates and key index), which refuses settings before the mediator
// sees them.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "KepErrorCode.h"
#include "VuzGb35114.h"
#include "Xml.h"
#include "kep_test_util.h"

namespace {

const char* const kGoodKey = "abcdefghijklmnop0123456789abcdef";  // 32, lower case and digits

std::string Certificate() {
    static std::string pem;
    if (pem.empty()) {
        kep::test::TempDir dir("gbcert");
        const std::string file = dir.file("ca.pem");
        const int rc = kep::test::runCommand({"openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt",
                                              "ec_paramgen_curve:prime256v1", "-nodes", "-keyout", dir.file("key.pem"),
                                              "-subj", "/CN=ca", "-days", "30", "-out", file});
        EXPECT_EQ(0, rc);
        std::ifstream in(file);
        std::stringstream text;
        text << in.rdbuf();
        pem = text.str();
    }
    return pem;
}

int Read(const char* name, const std::string& xml, GB35114_SERVER_CFG& config) {
    VESK::CXml doc;
    if (!doc.Parse(xml.c_str())) return -1;
    return BP::convertGB35114CfgCXml2Struct(name, doc, config);
}

std::string CaXml(const std::string& ip, const std::string& port, const std::string& cert, const std::string& index) {
    return "<Content><CaIp>" + ip + "</CaIp><CaPort>" + port + "</CaPort><CaCert>" + cert + "</CaCert><RaCert>" + cert +
           "</RaCert><RaKeyIndex>" + index + "</RaKeyIndex></Content>";
}

std::string KmsXml(const std::string& ip, const std::string& port, const std::string& key) {
    return "<Content><KmsIp>" + ip + "</KmsIp><KmsPort>" + port + "</KmsPort><KmsConnKey>" + key +
           "</KmsConnKey></Content>";
}

}  // namespace

TEST(Gb35114Settings, ServersAreValidatedBeforeTheMediatorSeesThem) {
    struct Case {
        const char* what;
        const char* name;
        std::string xml;
        int read;   // result of reading the server
        int valid;  // 0 valid, 1 invalid (when read)
    };
    const std::string cert = Certificate();
    const Case cases[] = {
        {"CA complete", "CAServer", CaXml("10.0.0.1", "8443", cert, "ra_key-1"), 0, 0},
        {"CA without address", "CAServer", CaXml("", "", "", ""), 0, 0},
        {"CA bad address", "CAServer", CaXml("10.0.0", "8443", cert, "k"), 0, 1},
        {"CA port 0", "CAServer", CaXml("10.0.0.1", "0", cert, "k"), 0, 1},
        {"CA port too large", "CAServer", CaXml("10.0.0.1", "70000", cert, "k"), 1, 0},
        {"CA port not a number", "CAServer", CaXml("10.0.0.1", "84x3", cert, "k"), 1, 0},
        {"CA certificate not PEM", "CAServer", CaXml("10.0.0.1", "8443", "not a certificate", "k"), 0, 1},
        {"CA key index empty", "CAServer", CaXml("10.0.0.1", "8443", cert, ""), 0, 1},
        {"CA key index with blanks", "CAServer", CaXml("10.0.0.1", "8443", cert, "a b"), 0, 1},
        {"CA element missing", "CAServer", "<Content><CaIp>10.0.0.1</CaIp></Content>", 1, 0},
        {"KMS good key", "KMSServer", KmsXml("10.0.0.2", "9000", kGoodKey), 0, 0},
        {"KMS key of 31", "KMSServer", KmsXml("10.0.0.2", "9000", std::string(kGoodKey).substr(1)), 0, 1},
        {"KMS key of letters only", "KMSServer", KmsXml("10.0.0.2", "9000", std::string(32, 'a')), 0, 1},
        {"KMS without address: key not looked at", "KMSServer", KmsXml("", "", "x"), 0, 0},
        {"KMS without port", "KMSServer", KmsXml("10.0.0.2", "", kGoodKey), 0, 1},
        {"name in other case", "kmsserver", KmsXml("10.0.0.2", "9000", kGoodKey), KEP_XML_INVALID, 0},
    };
    for (const Case& c : cases) {
        GB35114_SERVER_CFG config;
        std::memset(&config, 0, sizeof(config));
        EXPECT_EQ(c.read, Read(c.name, c.xml, config)) << c.what;
        if (c.read == 0) {
            EXPECT_EQ(c.valid, BP::checkGB35114CfgValid(config)) << c.what;
        }
    }
}

TEST(Gb35114Settings, TheRecordsXmlHoldsAllFourteenElementsInOrder) {
    GB35114_SERVER_CFG config;
    std::memset(&config, 0, sizeof(config));
    ASSERT_EQ(0, Read("KMSServer", KmsXml("10.0.0.2", "9000", kGoodKey), config));
    VESK::CXml xml;
    ASSERT_EQ(0, BP::convertGB35114CfgStruct2CXml(xml, config));
    unsigned length = 0;
    const std::string text = xml.GetXMLStream(length);
    EXPECT_NE(std::string::npos,
              text.find("<Content><CaIp></CaIp><CaPort>0</CaPort><CaCert></CaCert><RaCert></RaCert><RaKeyIndex>"
                        "</RaKeyIndex><KmsIp>10.0.0.2</KmsIp><KmsPort>9000</KmsPort><KmsConnKey>" +
                        std::string(kGoodKey) +
                        "</KmsConnKey><HsmIp></HsmIp><HsmPort>0</HsmPort><HsmConnKey></HsmConnKey><SvsIp></SvsIp>"
                        "<SvsPort>0</SvsPort><SvsConnKey></SvsConnKey></Content>"))
        << text;
}

TEST(Gb35114Settings, InvalidSettingsAreRefusedWithoutReachingTheMediator) {
    EXPECT_EQ(KEP_XML_INVALID, BP::HandleSetGB35114AuthServCfgReq("KMSServer", "not xml"));
    EXPECT_EQ(1, BP::HandleSetGB35114AuthServCfgReq("KMSServer", KmsXml("10.0.0.2", "9000", "short").c_str()));
    EXPECT_EQ(KEP_XML_INVALID,
              BP::HandleSetGB35114AuthServCfgReq("Other", KmsXml("10.0.0.2", "9000", kGoodKey).c_str()));
}
