// Helpers of the main-control tests: a unit home folder, service.xml text,
// a logger that keeps its lines, notice bodies.
#pragma once

#include "Cmd.h"
#include "MainCtrlNotice.h"
#include "OMAdapter.h"
#include "kep_test_util.h"

#include <mutex>
#include <string>
#include <vector>

namespace fwmain_test {

// bin, config, lib/services (with the test plug-in) and log in a temporary
// folder, made the process's home folder for the object's lifetime.
class TestHome {
public:
    TestHome();
    ~TestHome();
    TestHome(const TestHome&) = delete;
    TestHome& operator=(const TestHome&) = delete;

    std::string Path(const std::string& rel = std::string()) const;
    void WriteConfig(const std::string& name, const std::string& text) const;

private:
    kep::test::TempDir m_dir;
};

// One <ServiceThread> entry.
std::string ThreadEntry(const std::string& name, const std::string& runServices, const std::string& extra = "");
// One <Service> entry of the test plug-in.
std::string ServiceEntry(const std::string& name, const std::string& commands, const std::string& extra = "",
                         const std::string& dll = "fw_test_service");
// A whole service.xml.
std::string ServiceXml(const std::string& threads, const std::string& services, const std::string& threadsHead = "");

// A logger that keeps every line (registered for its lifetime).
class CaptureLogger : public KEPLogger {
public:
    CaptureLogger();
    ~CaptureLogger() override;
    bool Contains(const std::string& text);
    std::vector<std::string> Lines();

protected:
    void writeLine(int type, int level, const std::string& line) override;

private:
    std::mutex m_mutex;
    std::vector<std::string> m_lines;
};

// A notice command of `type` carrying `length` bytes of `data` (none when data is null).
BP::CCmd* NewNotice(unsigned type, const void* data, size_t length);
// A link report record.
BP::tagLinkStatusReportInfo LinkReport(int status, const std::string& linkId, const std::string& peerIp = "127.0.0.1",
                                       unsigned peerPort = 5060);

}  // namespace fwmain_test
