// The media sessions of a GB/T 28181 channel: T28181StreamSessionParam (the
// values every session's SIP dialog is built from) and the base class
// CT28181StreamSession with its factory. One session is one SIP dialog with
// the device (live, playback or download, talk, broadcast); the device sends
// its media straight to the media unit.
//
// Ownership: the factory gives a new session that the channel keeps in its
// stream parameters (m_pUserData) from a successful SetupStream until
// FreeT28282StreamSession; a session whose SetupStream fails is freed at once.
// Threads: a session is made, used and freed on its device's reactor thread
// and has no lock; the media receive sequence is one process-wide atomic.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "AdapterMediaRecords.h"

class CStreamParam;
class CT28181Dev;
class CT28181Lens;

class T28181StreamSessionParam {
public:
    T28181StreamSessionParam(const std::string& deviceId, const std::string& cameraId, const std::string& deviceIp,
                             uint16_t devicePort, CStreamParam* streamParam, bool nat, bool useCameraId);
    T28181StreamSessionParam(const T28181StreamSessionParam& other) = default;
    T28181StreamSessionParam& operator=(const T28181StreamSessionParam& other) = default;
    virtual ~T28181StreamSessionParam() = default;

    std::string GetDeviceID() const { return m_deviceID; }
    std::string GetCameraID() const { return m_cameraID; }
    std::string GetDeviceIP() const { return m_deviceIP; }
    uint16_t GetDevicePort() const { return m_devicePort; }
    CStreamParam* GetStreamParam() const { return m_streamParam; }
    unsigned long GetResponseID() const { return m_respondID; }
    void SetResponseID(unsigned long id) { m_respondID = id; }
    bool GetBNat() const { return m_bNat; }
    void SetTransParam(uint32_t bits) { m_transParam = bits; }
    uint32_t GetTransParam() const { return m_transParam; }
    void SetCallSeq(uint32_t seq) { m_callSeq = seq; }
    uint32_t GetCallSeq() const { return m_callSeq; }

    // "deviceID=<id>,cameraID=<id>,deviceIP=<ip>:<port>" (logs only).
    std::string ToString() const;
    // The INVITE's request URI without scheme: (camera or device id)@ip:port.
    std::string GetUri() const;
    // "<service id>@<VUZ_MESSAGE_IP>" (default 127.0.0.1).
    std::string GetCallID() const;
    // "<camera>:<0 live, 1 other>,<VUZ_SIP_SERVER_ID>:<receive sequence>";
    // every call takes the next receive sequence.
    std::string GetSubject() const;

private:
    std::string m_deviceID;
    std::string m_cameraID;
    std::string m_deviceIP;
    uint16_t m_devicePort;
    CStreamParam* m_streamParam;  // not owned
    unsigned long m_respondID = 0;
    bool m_bNat;
    bool m_useCameraID;
    uint32_t m_transParam = 0;
    uint32_t m_callSeq = 0;

    static std::atomic<uint32_t> s_mediaRecvSeq;
};

class CT28181StreamSession {
public:
    explicit CT28181StreamSession(const T28181StreamSessionParam& param) : m_param(param) {}
    virtual ~CT28181StreamSession() = default;
    CT28181StreamSession(const CT28181StreamSession&) = delete;
    CT28181StreamSession& operator=(const CT28181StreamSession&) = delete;

    // Results are 0 or an enKepError code; the base does nothing and gives 0.
    virtual int SetupStream() { return 0; }
    virtual int StartStream() { return 0; }
    virtual int StopStream() { return 0; }
    virtual int ControlStream(const STREAM_CONTROL_PARAM_S& control);

    void setT28181LinkID(const std::string& linkId) { m_LinkID = linkId; }
    const std::string& getT28181LinkID() const { return m_LinkID; }
    const T28181StreamSessionParam& GetParam() const { return m_param; }

    // A new session of the class the business type asks for (live for 1
    // and 2, playback for 3, 4, 7, 8 and 27, talk for 5, broadcast for 6),
    // or null (null argument, other type, no memory). Takes the channel's
    // next stream call sequence.
    static CT28181StreamSession* CreateT28181StreamSessionFactory(CT28181Dev* dev, CT28181Lens* lens,
                                                                  const std::string& cameraId,
                                                                  CStreamParam* streamParam, bool nat,
                                                                  bool useCameraId);
    // Deletes the session; a null one is only logged.
    static void FreeT28282StreamSession(CT28181StreamSession* session);

protected:
    // The device object filed under the GB/T 28181 code, or null.
    static CT28181Dev* FindDevice(const std::string& deviceId);

    T28181StreamSessionParam m_param;
    std::string m_LinkID;
};
