// GB 35114 mediator layer: initialisation from the vendor file, the servers'
// settings, and server checks that succeed only when a server answers.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "kep_mediator.h"
#include "kep_test_util.h"

namespace {

// A loopback TCP listener on a port the system picks.
class Listener {
public:
    Listener() {
        m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof(addr);
        if (::bind(m_fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) == 0 && ::listen(m_fd, 4) == 0 &&
            ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&addr), &length) == 0) {
            m_port = ntohs(addr.sin_port);
        }
    }
    ~Listener() { ::close(m_fd); }
    int Port() const { return m_port; }

private:
    int m_fd = -1;
    int m_port = 0;
};

std::string ServerXml(const std::string& caIp, int caPort, const std::string& kmsIp, int kmsPort) {
    return "<Content><CaIp>" + caIp + "</CaIp><CaPort>" + std::to_string(caPort) +
           "</CaPort><CaCert/><RaCert/><RaKeyIndex/><KmsIp>" + kmsIp + "</KmsIp><KmsPort>" + std::to_string(kmsPort) +
           "</KmsPort><KmsConnKey/><HsmIp/><HsmPort>0</HsmPort><HsmConnKey/><SvsIp/><SvsPort>0</SvsPort>"
           "<SvsConnKey/></Content>";
}

}  // namespace

TEST(KepMediator, ServersAreUsableOnlyWhenTheyAnswer) {
    kep::test::TempDir dir("mediator");
    const std::string vendor = dir.file("Vendor.xml");
    EXPECT_EQ(KEP_MEDIATOR_NOT_INITIALISED, caCheckServerStatus());
    EXPECT_EQ(KEP_MEDIATOR_NO_VENDOR_FILE, mediatorInit(vendor.c_str(), dir.path().c_str()));
    std::ofstream(vendor) << "<Vendor><Name>test</Name></Vendor>";
    ASSERT_EQ(KEP_MEDIATOR_OK, mediatorInit(vendor.c_str(), dir.path().c_str()));
    EXPECT_EQ(KEP_MEDIATOR_BAD_ARGUMENT, mediatorInit(nullptr, "x"));

    EXPECT_EQ(KEP_MEDIATOR_NOT_CONFIGURED, caCheckServerStatus());
    Listener ca;
    ASSERT_GT(ca.Port(), 0);
    int closedPort = 0;
    {
        Listener gone;
        closedPort = gone.Port();
    }
    ASSERT_EQ(0, setConnectionInfo("/cfg", ServerXml("127.0.0.1", ca.Port(), "127.0.0.1", closedPort).c_str()));
    EXPECT_EQ(KEP_MEDIATOR_OK, caCheckServerStatus());
    EXPECT_EQ(KEP_MEDIATOR_NOT_REACHABLE, kmsCheckServerStatus());
    EXPECT_EQ(KEP_MEDIATOR_NOT_CONFIGURED, svsCheckServerStatus()) << "no address";
    ASSERT_EQ(0, setConnectionInfo("/cfg", ServerXml("127.0.0.1", 70000, "", 0).c_str()));
    EXPECT_EQ(KEP_MEDIATOR_NOT_CONFIGURED, caCheckServerStatus()) << "no usable port";
    clearConnectionInfo();
    EXPECT_EQ(KEP_MEDIATOR_NOT_CONFIGURED, caCheckServerStatus());
}
