#include "onvif_test_support.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "VuzSecurityMgr.h"
#include "soapH.h"

namespace onvif_test {

SimProcess::SimProcess(const std::string& configJson) : m_dir("onvif-sim") {
    std::string path = m_dir.file("sim.json");
    kep::test::writeFile(path, configJson);
    m_child = std::make_unique<kep::test::ChildProcess>(ONVIF_SIM_PATH, std::vector<std::string>{path});
    EXPECT_TRUE(m_child->WaitForOutput("LISTEN ", 10)) << m_child->Output();
    kep::test::Eventually([this] { return m_child->Output().find('\n') != std::string::npos; }, 5);
    const std::string& out = m_child->Output();
    size_t pos = out.find("LISTEN ");
    if (pos != std::string::npos) {
        m_port = std::atoi(out.c_str() + pos + 7);
    }
    EXPECT_GT(m_port, 0) << out;
}

std::string SimProcess::DeviceUrl() const {
    return "http://127.0.0.1:" + std::to_string(m_port) + "/onvif/device_service";
}

std::string SimProcess::Value(const std::string& key) const {
    struct soap* s = soap_new();
    std::string out;
    std::string url = "http://127.0.0.1:" + std::to_string(m_port) + "/value?" + key;
    if (soap_GET(s, url.c_str(), nullptr) == SOAP_OK && soap_begin_recv(s) == SOAP_OK) {
        size_t len = 0;
        char* body = soap_http_get_body(s, &len);
        if (body != nullptr) {
            out.assign(body, len);
        }
        soap_end_recv(s);
    }
    soap_closesock(s);
    soap_destroy(s);
    soap_end(s);
    soap_free(s);
    return out;
}

StoredPasswords::StoredPasswords() { kep::test::makeDirs(m_root.path() + "/home/lib"); }

std::string StoredPasswords::Store(const std::string& plain) const {
    char out[512] = {0};
    EXPECT_EQ(0, CSecurityMgr::Instance().EncryptString(plain.c_str(), out, sizeof(out)));
    return out;
}

}  // namespace onvif_test
