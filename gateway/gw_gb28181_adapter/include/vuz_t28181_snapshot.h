// T28181SnapshotParam and T28181Snapshot: one snapshot request to a device
// (the Snap control and the check of the device's answer). A session lives
// on the stack of the snapshot manager's StartSnapshot, on the channel's
// snapshot thread.
#pragma once

#include <cstdint>
#include <string>

#include "AdapterMediaRecords.h"
#include "SipStack/SipStackAgentMsg.h"

class T28181SnapshotParam {
public:
    T28181SnapshotParam(const std::string& deviceId, const std::string& cameraId, const std::string& deviceIp,
                        unsigned short devicePort)
        : m_deviceID(deviceId), m_cameraID(cameraId), m_deviceIP(deviceIp), m_devicePort(devicePort) {}
    virtual ~T28181SnapshotParam() = default;

    std::string GetDeviceID() const { return m_deviceID; }
    std::string GetCameraID() const { return m_cameraID; }
    std::string GetDeviceIP() const { return m_deviceIP; }
    uint32_t GetDevicePort() const { return m_devicePort; }
    // "deviceID=<id>,cameraID=<id>,deviceIP=<ip>:<port>" (logs only).
    std::string ToString() const;

private:
    std::string m_deviceID;  // the device's GB/T 28181 code
    std::string m_cameraID;  // the channel's GB/T 28181 code
    std::string m_deviceIP;
    uint32_t m_devicePort;
};

class T28181Snapshot {
public:
    explicit T28181Snapshot(const T28181SnapshotParam& param) : m_param(param) {}
    virtual ~T28181Snapshot() = default;

    // Sends the Snap control and waits for the device's answer: 0 for
    // Result "OK"; KEP_VUZ_GET_SNAP_SHOT_ERROR when it refused or answered
    // something unreadable; KEP_VUZ_DEV_UN_SUPPORT when it did not answer;
    // KEP_FAIL without a device object or a signalling kind to send with.
    KEP_INT32 SendSnapshotRequest(unsigned int snapNum, unsigned int snapInterval);
    std::string BuildSnapshotRequestMessage(unsigned int snapNum, unsigned int snapInterval);
    KEP_INT32 HandleSnapshotMessageResponse(KepVesk::SipStack::SipStackAgentMsg* answer);

private:
    std::string m_seesionID;
    T28181SnapshotParam m_param;
};
