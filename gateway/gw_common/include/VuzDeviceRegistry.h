// What the gateway's links and reactors need of the device registry, which
// lives in the gateway service: the device a request was sent for, adapter
// events for a main device, and a main device's address. The service
// installs its registry when it is loaded; without one, look-ups find
// nothing and adapter events are only logged.
// Thread: installed once, before any reactor or link runs; the registry's
// operations take their own locks.
#pragma once

#include <string>

class ACE_Message_Block;

class IVuzDeviceRegistry {
public:
    virtual ~IVuzDeviceRegistry() {}
    // The device on whose behalf the request with this sequence id was sent, or empty.
    virtual std::string GetReqDevID(int iSeqID) = 0;
    // Passes an adapter event record (read at the block's read pointer, not freed).
    virtual void ProcessSdkException(const ACE_Message_Block* pMb) = 0;
    // Address of the registered main device, or empty when unknown or marked for deletion.
    virtual std::string GetMainDevIP(const std::string& strDevID) = 0;
    // The GB/T 28181 connect-code map of channels: bind (0, or 1 when the
    // registry keeps none), unbind (0), and the platform code of a connect
    // code (the code itself when none is bound).
    virtual int addConnect2PlatformCodeMap(const std::string&, const std::string&) { return 1; }
    virtual int delConnect2PlatformCodeMap(const std::string&) { return 0; }
    virtual std::string getPlatformCodeByConnectId(std::string strConnectId) { return strConnectId; }
};

// Null removes it. Not owned.
void VuzSetDeviceRegistry(IVuzDeviceRegistry* pRegistry);
// The installed registry, or null.
IVuzDeviceRegistry* VuzGetDeviceRegistry();
