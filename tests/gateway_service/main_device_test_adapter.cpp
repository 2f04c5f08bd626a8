// Device objects of the test adapter plug-in for the main-device tests.
#include <cstring>
#include <string>

#include "AdapterSdkBase.h"
#include "VuzPluginMgr.h"
#include "test_adapter_control.h"

class CAdapterDevBase;

namespace devtest {

kep::test::TestAdapterLibrary& Adapter() {
    static kep::test::TestAdapterLibrary* library = new kep::test::TestAdapterLibrary(TEST_ADAPTER_PLUGIN_PATH);
    return *library;
}

CAdapterDevBase* CreateAdapterDevice(const std::string& code, const std::string& ip, uint16_t port) {
    void* sdk = nullptr;
    if (!Adapter().Ok() || Adapter().createSdk(&sdk) != 0 || sdk == nullptr) return nullptr;
    MainDeviceInfo info;
    std::memset(&info, 0, sizeof(info));
    std::memcpy(info.szDevID, code.data(), code.size() < 32 ? code.size() : 32);
    std::memcpy(info.szIP, ip.data(), ip.size() < 16 ? ip.size() : 16);
    info.nPort = port;
    CAdapterDevBase* dev = nullptr;
    if (static_cast<CAdapterSdkBase*>(sdk)->CreateDevice(info, dev) != 0) return nullptr;
    return dev;
}

bool RegisterGatewayCallbacks() {
    void* sdk = nullptr;
    if (!Adapter().Ok() || Adapter().createSdk(&sdk) != 0 || sdk == nullptr) return false;
    CAdapterSdkBase* adapter = static_cast<CAdapterSdkBase*>(sdk);
    adapter->SetCommonMessageCallback(&CPluginMgr::AdapterCommonMessageCallback);
    adapter->SetAlarmMessageCallback(&CPluginMgr::AdapterAlarmMessageCallback);
    return true;
}

}  // namespace devtest
