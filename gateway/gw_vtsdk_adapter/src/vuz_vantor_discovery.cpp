// Device search of CVantorSDK: XML probes to UDP port 8686 from the discovery
// port, answers taken on the shared reactor, and device validation.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <new>
#include <thread>

#include <ace/Event_Handler.h>
#include <ace/Guard_T.h>

#include "BPMemStat.h"
#include "KepBaseUtil.h"
#include "KepErrorCode.h"
#include "KepLogLine.h"
#include "VuzConfigMgr.h"
#include "VuzReactorManager.h"
#include "Xml.h"
#include "vuz_vantor_dev.h"
#include "vuz_vantor_sdk.h"

namespace {

const int kUdpBufferSize = 1572864;
const size_t kAnswerMax = 128;

bool MakeProbe(std::string& out) {
    VESK::CXml xml(nullptr);
    xml.AddDeclaration("1.0", "UTF-8", nullptr);
    if (!xml.MkAndFindElemEx("MESSAGE")) return false;
    xml.AddAttribute("Version", "1.0");
    if (!xml.AddChildElem("REQUEST")) return false;
    if (!xml.IntoElem() || !xml.FindElem("REQUEST")) return false;
    xml.AddAttribute("Type", "DEVICE_INFOMATION_REQ");
    unsigned int length = 0;
    const char* text = xml.GetXMLStream(length);
    if (text == nullptr || length == 0) return false;
    out.assign(text, length);
    return true;
}

}  // namespace

bool CVantorSDK::IsDiscoveryAnswer(const char* data, size_t length) {
    if (data == nullptr || length == 0 || length > kAnswerMax) return false;
    std::string text(data, length);
    if (text.find('\0') != std::string::npos) return false;
    VESK::CXml xml(nullptr);
    if (!xml.Parse(text.c_str())) return false;
    if (!xml.FindElem("MESSAGE")) return false;
    const char* version = xml.GetAttributeValue("Version");
    if (version == nullptr || strcmp(version, "1.0") != 0) return false;
    if (!xml.IntoElem() || !xml.FindElem("RESPONSE")) return false;
    const char* type = xml.GetAttributeValue("Type");
    return type != nullptr && strcmp(type, "DEVICE_INFOMATION_RSP") == 0;
}

int CVantorSDK::StartSearchDevice(CDiscoveryDeviceInfo* request) {
    KEP_LOGLINE_INFO("VTSdk StartSearchDevice", "Vantor sdk start search device is called.");
    return CAdapterSdkBase::StartSearchDevice(request);
}

void CVantorSDK::StopSearchDevice() {
    KEP_LOGLINE_INFO("Vantor sdk stop search device.", "Stop discovery by manual.");
    CloseHandle();
    CAdapterSdkBase::StopSearchDevice();
}

void CVantorSDK::SendLocalProbeMessage(std::list<std::string>& ips) {
    KEP_LOGLINE_INFO("Vantor discovery service start discovery.", "Send remote probe with ip range size[%lu].",
                     static_cast<unsigned long>(ips.size()));
    SendRemoteProbe(ips);
}

void CVantorSDK::SendRemoteProbeMessage(std::list<std::string>& ips) {
    KEP_LOGLINE_INFO("Vantor discovery service start discovery.", "Send remote probe with ip range size[%lu].",
                     static_cast<unsigned long>(ips.size()));
    SendRemoteProbe(ips);
}

int CVantorSDK::SendRemoteProbe(std::list<std::string>& ips) {
    SetUpdatePrecentMode(Update_Precent_Mode_Initiative);
    std::string ip = VuzConfigMgr()->GetConfValue("VUZ_MEDIA_IP", "127.0.0.1");
    uint16_t port = static_cast<uint16_t>(atoi(VuzConfigMgr()->GetConfValue("VANTOR_PROBE_LISTEN", "40002").c_str()));
    if (OpenHandle(ip, port) != 0 && OpenHandle(ip, port) != 0) {
        KEP_LOGLINE_ERROR(KEP_FAIL, "VTSDK send remote probe failed.", "Init discovery socket failed.");
        return 1;
    }
    for (const std::string& dst : ips) {
        if (GetSendProbeStatus() == Send_Probe_Status_Idel) return 0;
        KEP_LOGLINE_INFO("VTSDK send remote probe", "The dst device ip is [%s].", dst.c_str());
        std::string probe;
        if (!MakeProbe(probe)) {
            KEP_LOGLINE_ERROR(KEP_FAIL, "VTSDK send remote probe failed.", "Create discovery xml faild.");
            CloseHandle();
            return 1;
        }
        struct sockaddr_in to;
        memset(&to, 0, sizeof(to));
        to.sin_family = AF_INET;
        to.sin_port = htons(kProbePort);
        ssize_t sent = -1;
        if (inet_pton(AF_INET, dst.c_str(), &to.sin_addr) == 1) {
            ACE_Guard<ACE_Thread_Mutex> guard(m_UdpMutex);
            if (m_UdpSocket >= 0) {
                m_probedIps.insert(dst);
                sent = sendto(m_UdpSocket, probe.data(), probe.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof(to));
            }
        }
        if (sent <= 0)
            KEP_LOGLINE_ERROR(KEP_FAIL, "VTSDK send remote probe failed.", "Udp handle send data to [%s:%d] fail.",
                              dst.c_str(), static_cast<int>(kProbePort));
    }
    std::this_thread::sleep_for(std::chrono::seconds(2));
    CloseHandle();
    return 0;
}

int CVantorSDK::OpenHandle(const std::string& ip, uint16_t port) {
    ACE_Guard<ACE_Thread_Mutex> guard(m_UdpMutex);
    if (m_UdpSocket >= 0) return 0;
    struct sockaddr_in local;
    memset(&local, 0, sizeof(local));
    local.sin_family = AF_INET;
    local.sin_port = htons(port);
    int fd = -1;
    if (inet_pton(AF_INET, ip.c_str(), &local.sin_addr) == 1) fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof(local)) != 0) {
        KEP_LOGLINE_ERROR(KEP_FAIL, "VTSdk OpenHandle", "open udp address[%s:%d] fail, errno[%d].", ip.c_str(), port,
                          errno);
        if (fd >= 0) close(fd);
        return 1;
    }
    int size = kUdpBufferSize;
    if (setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &size, sizeof(size)) != 0) {
        KEP_LOGLINE_ERROR(KEP_FAIL, "VTSdk OpenHandle", "Udp address[%s:%d] set recv buffer fail, errno[%d].",
                          ip.c_str(), port, errno);
        close(fd);
        return 1;
    }
    if (setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &size, sizeof(size)) != 0) {
        KEP_LOGLINE_ERROR(KEP_FAIL, "VTSdk OpenHandle", "Udp address[%s:%d] set send buffer fail, errno[%d].",
                          ip.c_str(), port, errno);
        close(fd);
        return 1;
    }
    m_UdpSocket = fd;
    m_probedIps.clear();
    if (CVuzReactorManager::Instance().RegistHandle(this, ACE_Event_Handler::READ_MASK) != 0) {
        KEP_LOGLINE_ERROR(KEP_FAIL, "VTSdk OpenHandle", "Udp address[%s:%d] register handle fail, errno[%d].",
                          ip.c_str(), port, errno);
        m_UdpSocket = -1;
        close(fd);
        return 1;
    }
    KEP_LOGLINE_INFO("VTSdk OpenHandle", "Open udp address[%s:%d] success.", ip.c_str(), port);
    return 0;
}

void CVantorSDK::CloseHandle() {
    ACE_Guard<ACE_Thread_Mutex> guard(m_UdpMutex);
    if (m_UdpSocket < 0) {
        KEP_LOGLINE_ERROR(KEP_FAIL, "VTSdk CloseHandle", "Handle is invalid.");
        return;
    }
    CVuzReactorManager::Instance().UnRegistHandle(this, ACE_Event_Handler::READ_MASK | ACE_Event_Handler::DONT_CALL);
    shutdown(m_UdpSocket, SHUT_RDWR);
    KEP_LOGLINE_INFO("VTSdk CloseHandle", "VUZ Close fd[%d] ", m_UdpSocket);
    close(m_UdpSocket);
    m_UdpSocket = -1;
    m_probedIps.clear();
    KEP_LOGLINE_INFO("VTSdk CloseHandle", "Close udp handle success.");
}

ACE_HANDLE CVantorSDK::get_handle() const { return m_UdpSocket; }

int CVantorSDK::handle_input(ACE_HANDLE) {
    char buf[kAnswerMax + 1];
    memset(buf, 0, sizeof(buf));
    struct sockaddr_in from;
    socklen_t len = sizeof(from);
    ssize_t n;
    {
        ACE_Guard<ACE_Thread_Mutex> guard(m_UdpMutex);
        if (m_UdpSocket < 0) return 0;
        n = recvfrom(m_UdpSocket, buf, sizeof(buf), MSG_DONTWAIT, reinterpret_cast<sockaddr*>(&from), &len);
    }
    if (n <= 0) return 0;
    char ip[INET_ADDRSTRLEN] = {0};
    inet_ntop(AF_INET, &from.sin_addr, ip, sizeof(ip));
    KEP_LOGLINE_INFO("VTSdk handle_input", "Get msg from [%s].", ip);
    // Only a well-formed answer from the probe port of an address of this
    // round counts as a found device.
    bool probed;
    {
        ACE_Guard<ACE_Thread_Mutex> guard(m_UdpMutex);
        probed = m_probedIps.count(ip) != 0;
    }
    if (!probed || ntohs(from.sin_port) != kProbePort || !IsDiscoveryAnswer(buf, static_cast<size_t>(n))) {
        KEP_LOGLINE_WARN("VTSdk handle_input", "datagram from [%s:%d] is no discovery answer, dropped.", ip,
                         static_cast<int>(ntohs(from.sin_port)));
        return 0;
    }
    _DeviceDiscoveryInfo found;
    memset(&found, 0, sizeof(found));
    KEP_SNPRINTF(found.szIp, sizeof(found.szIp), sizeof(found.szIp) - 1, "%s", ip);
    found.uiPort = 6060;
    found.enProtocol = DEV_PROTOCOL_TYPE_VTSDK;
    UpdateDiscoveryDeviceList(found);
    return 0;
}

int CVantorSDK::ValidateDevice(VALIDATE_DEVICE_INFO& info) {
    KEP_LOGLINE_INFO("Vantor sdk validate device is called.", "Device ip[%s], port[%d]", info.DevIp, info.uiPort);
    CVantorDev* dev = new (std::nothrow)
        CVantorDev(info.DevIp, info.uiPort, info.DevUserName, info.DevPwd, strDeviceIDDefault, strDeviceIDDefault);
    if (dev == nullptr) {
        KEP_LOGLINE_NULLPTR("Point pDevForValidate is null.");
        return KEP_NULL_POINTER;
    }
    BP_MemInc(BP_MEM_ID_MAX);
    int rc = dev->AttemptLogin();
    if (rc == 0) {
        VUZ_DEVICE_ABILITY_INFO* ability = new (std::nothrow) VUZ_DEVICE_ABILITY_INFO();
        if (ability == nullptr) {
            rc = 1;
        } else {
            BP_MemInc(BP_MEM_ID_MAX);
            dev->GetDeviceAbility(*ability);
            KEP_SNPRINTF(info.Fac, sizeof(info.Fac), 20, "%s", ability->Fac);
            KEP_SNPRINTF(info.SN, sizeof(info.SN), 48, "%s", ability->SerialNumber);
            KEP_SNPRINTF(info.Type, sizeof(info.Type), 32, "%s", ability->Type);
            delete ability;
            BP_MemDec(BP_MEM_ID_MAX);
        }
    }
    dev->AttemptLogout();
    dev->ClearAdapterInfo();
    delete dev;
    BP_MemDec(BP_MEM_ID_MAX);
    return rc;
}
