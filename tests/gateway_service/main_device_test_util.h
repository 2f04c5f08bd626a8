// Fixture of the main-device tests: the link manager with its main-service
// link up (every message sent is captured), the scriptable test adapter
// loaded as a plug-in, and main devices built on it.
#pragma once

#include <ace/Message_Block.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "AdapterDevBase.h"
#include "BPOSTime.h"
#include "VuzConfigMgr.h"
#include "VuzDeviceMgr.h"
#include "VuzMainDevice.h"
#include "VuzServiceEntry.h"
#include "Xml.h"
#include "link_test_util.h"
#include "test_adapter_control.h"
#include "zorv_xml_msg.h"

namespace devtest {

// The test adapter plug-in, loaded once.
kep::test::TestAdapterLibrary& Adapter();

// A device object of the test adapter (owned by the caller); null on failure.
CAdapterDevBase* CreateAdapterDevice(const std::string& code, const std::string& ip, uint16_t port);

// Gives the test adapter the gateway's common-message and alarm callbacks,
// as the plug-in manager does when it installs an adapter; false on failure.
bool RegisterGatewayCallbacks();

// The XML body of a captured message; empty when it has none.
inline std::string XmlOf(const linktest::Seen& seen) {
    ACE_Message_Block block(seen.bytes.size() + 1);
    block.copy(seen.bytes.data(), seen.bytes.size());
    BP::CZorvXMLMsg message;
    if (message.decode(&block) != 0 || message.GetXML() == nullptr) return std::string();
    return message.GetXML();
}

// The text of an element path in an XML text; "<none>" when it is absent.
inline std::string ValueAt(const std::string& xmlText, const char* path) {
    VESK::CXml xml;
    if (!xml.Parse(xmlText.c_str())) return "<bad xml>";
    const char* value = xml.GetElemValueEx(path);
    return value == nullptr ? "<none>" : value;
}

class MainDeviceFixture : public linktest::LinkFixture {
protected:
    MainDeviceFixture() {
        g_isRunning = true;
        OpenMainAndOmu();
        Adapter().reset();
        CVuzConfigMgr::Instance()->setSdkSyncTimeSwitch(0);
    }
    ~MainDeviceFixture() override {
        BP::OSTime::SetReal();
        for (const std::string& code : m_codes) {
            BP::CDeviceMgr::Instance().FindSubDevByMainDevIDAndUnbind(code);
        }
        m_devices.clear();
        Adapter().reset();
        for (const char* key : {"REPORT_ABILITY_AFTER_LOGIN", "DEV_PASSWD_LOCK_TIMEOUT", "REPORT_CAMERA_NAME",
                                "DEV_ABILITY_REPORT_TIMES", "T28181_TIMING_SEND_CATALOG"}) {
            CVuzConfigMgr::Instance()->SetConfValue(key, std::string());
        }
    }

    // A device of the code on the test adapter, in the login state, on the control unit's link.
    template <class Device = BP::CMainDevice>
    Device* MakeDevice(const std::string& code, int protocol = DEV_PROTOCOL_TYPE_ONVIF, int form = PU_IPC) {
        std::unique_ptr<Device> device(new Device());
        device->SetDevID(code);
        device->SetDevIp("127.0.0.2");
        device->SetDevPort(80);
        device->SetDevProtocolType(protocol);
        device->SetDevFormType(form);
        CAdapterDevBase* adapterDev = CreateAdapterDevice(code, "127.0.0.2", 80);
        EXPECT_NE(nullptr, adapterDev);
        if (adapterDev != nullptr) {
            device->SetAdapterDev(adapterDev);
        }
        device->setSCULinkID("SCU#0001");
        device->SetMainDeviceStatus(BP::enMainDeviceStatus_Login);
        Device* raw = device.get();
        m_devices.push_back(std::unique_ptr<BP::CMainDevice>(device.release()));
        m_codes.push_back(code);
        return raw;
    }

    static void Tick(BP::CMainDevice* device, int times = 1) {
        for (int i = 0; i < times; ++i) device->handle_timeout(ACE_Time_Value::zero, nullptr);
    }
    static std::vector<linktest::Seen> Sent() {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return linktest::SendCapture::Instance().Take();
    }
    static std::vector<linktest::Seen> SentOfType(unsigned type) { return linktest::OfType(Sent(), type); }
    static int Count(const std::string& code, const char* op) { return Adapter().count(code.c_str(), op); }

    // Logs the device in (first tick) and has the control unit accept its online status.
    void BringOnline(BP::CMainDevice* device) {
        Tick(device);
        ASSERT_EQ(BP::PU_ONLINE, device->GetDevStatus());
        VESK::CXml answer;
        device->HandleDevStatusRespFromSCU(answer, 0, "SCU#0001");
        ASSERT_EQ(BP::enMainDeviceStatus_Running, device->GetMainDeviceStatus());
        Sent();
    }

    std::vector<std::unique_ptr<BP::CMainDevice>> m_devices;
    std::vector<std::string> m_codes;
};

}  // namespace devtest
