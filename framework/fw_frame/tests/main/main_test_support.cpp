#include "main_test_support.h"

#include "BPDirectory.h"

#include <cstring>
#include <filesystem>

#ifndef FW_TEST_SERVICE_PATH
#error "FW_TEST_SERVICE_PATH must name the test plug-in"
#endif

namespace fwmain_test {

TestHome::TestHome() : m_dir("fwmain") {
    for (const char* sub : {"bin", "config", "lib/services", "log"}) {
        kep::test::makeDirs(m_dir.file(sub));
    }
    std::filesystem::copy_file(FW_TEST_SERVICE_PATH, m_dir.file("lib/services/libfw_test_service.so"));
    set_home_directory(m_dir.path());
}

TestHome::~TestHome() { set_home_directory(""); }

std::string TestHome::Path(const std::string& rel) const { return rel.empty() ? m_dir.path() : m_dir.file(rel); }

void TestHome::WriteConfig(const std::string& name, const std::string& text) const {
    kep::test::writeFile(m_dir.file("config/" + name), text);
}

std::string ThreadEntry(const std::string& name, const std::string& runServices, const std::string& extra) {
    return "<ServiceThread><ThreadName>" + name + "</ThreadName>" + extra + "<RunServiceList>" + runServices +
           "</RunServiceList></ServiceThread>";
}

std::string ServiceEntry(const std::string& name, const std::string& commands, const std::string& extra,
                         const std::string& dll) {
    return "<Service><ServiceName>" + name + "</ServiceName><DllName>" + dll + "</DllName>" + extra + "<CommandList>" +
           commands + "</CommandList></Service>";
}

std::string ServiceXml(const std::string& threads, const std::string& services, const std::string& threadsHead) {
    return "<?xml version=\"1.0\"?><ServiceConfig><Threads>" + threadsHead + threads + "</Threads><Services>" +
           services + "</Services></ServiceConfig>";
}

CaptureLogger::CaptureLogger() { OMAdapter::getInstance()->registerLogger(this); }

CaptureLogger::~CaptureLogger() { OMAdapter::getInstance()->registerLogger(nullptr); }

void CaptureLogger::writeLine(int /*type*/, int /*level*/, const std::string& line) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_lines.push_back(line);
}

bool CaptureLogger::Contains(const std::string& text) {
    std::lock_guard<std::mutex> lock(m_mutex);
    for (const std::string& line : m_lines) {
        if (line.find(text) != std::string::npos) {
            return true;
        }
    }
    return false;
}

std::vector<std::string> CaptureLogger::Lines() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_lines;
}

BP::CCmd* NewNotice(unsigned type, const void* data, size_t length) {
    BP::CCmd* cmd = new BP::CCmd();
    cmd->SetCmdType(BP::CMD_RECEIVE);
    cmd->SetReqID(type);
    if (data != nullptr) {
        cmd->CopyMsgBlockData(static_cast<const char*>(data), static_cast<unsigned>(length));
    }
    return cmd;
}

BP::tagLinkStatusReportInfo LinkReport(int status, const std::string& linkId, const std::string& peerIp,
                                       unsigned peerPort) {
    BP::tagLinkStatusReportInfo report;
    std::memset(&report, 0, sizeof(report));
    report.LinkStatus = status;
    std::memcpy(report.LinkId, linkId.data(), std::min(linkId.size(), sizeof(report.LinkId)));
    std::memcpy(report.PeerIPAddr, peerIp.data(), std::min(peerIp.size(), sizeof(report.PeerIPAddr) - 1));
    report.PeerPort = peerPort;
    report.VersionInfo = 1;
    return report;
}

}  // namespace fwmain_test
