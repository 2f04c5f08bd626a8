#include "onvif_test_support.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "VuzSecurityMgr.h"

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

StoredPasswords::StoredPasswords() { kep::test::makeDirs(m_root.path() + "/home/lib"); }

std::string StoredPasswords::Store(const std::string& plain) const {
    char out[512] = {0};
    EXPECT_EQ(0, CSecurityMgr::Instance().EncryptString(plain.c_str(), out, sizeof(out)));
    return out;
}

}  // namespace onvif_test
