// T28181SnapshotMgr: the process-wide snapshot manager. It runs snapshot
// requests (T28181Snapshot) and the picture uploads that follow: a device's
// GetPicURL query binds an upload session and asks the gateway for an upload
// URL; the image unit's answer is sent to the device; the device's UploadPic
// notice ends the session and tells the gateway. A session that sees no
// notice within T28181_UPLOAD_SESSION_TIMEOUT seconds (default 300) is
// dropped, so a device that never finishes cannot block its key for ever.
//
// Threads: StartSnapshot on channels' snapshot threads, the handlers on the
// SIP worker and reactor threads; m_ImageSessionMapMutex (recursive) guards
// the session map and m_strDeviceID.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_map>

#include "AdapterMediaRecords.h"
#include "SipStack/SipStackAgentMsg.h"
#include "vuz_t28181_snapshot.h"

// One picture-upload session.
struct _T28181_PU_IMAGE_SESSION_INFO {
    char chCameraId[65];  // the channel code as the device named it
    char chDevId[65];     // the device the URL answer goes to
    uint64_t sessionID;   // the image unit's session ID; 0 until it answers
    char chReqSN[65];     // SN of the device's query
    char chFileID[65];    // the device's file ID
};

class T28181SnapshotMgr {
public:
    static T28181SnapshotMgr* GetInstance();
    virtual ~T28181SnapshotMgr() = default;

    KEP_INT32 StartSnapshot(const T28181SnapshotParam& param, int snapNum, int snapInterval);

    // The device's GetPicURL query: 0 (session bound, gateway asked), 1 on
    // failure, KEP_NULL_POINTER for a null message.
    int HandleGetPicURLRequest(KepVesk::SipStack::SipStackAgentMsg* msg);
    bool ParseGetPicURLRequest(KepVesk::SipStack::SipStackAgentMsg* msg, std::string& deviceID, std::string& fileID,
                               std::string& reqSN);
    // The image unit's answer: 0 when the URL went to the device, else 1.
    int HandleGetUploadPicURLResponse(const PU_UPLOAD_IMAGE_RSP& rsp, std::string devIP, unsigned short devPort);
    std::string BuildGetPicURLResponseMessage(const std::string& uploadURL, const std::string& reqSN,
                                              const std::string& deviceID, const std::string& fileID);
    // The device's UploadPic notice: 0, or 1 (unreadable, or no session).
    int HandleUploadPicCompletedNotify(KepVesk::SipStack::SipStackAgentMsg* msg);
    bool ParseUploadPicCompletedNotify(KepVesk::SipStack::SipStackAgentMsg* msg, std::string& deviceID,
                                       std::string& fileID);
    // 0 bound; 1 key already bound; 2 empty key.
    int BindImageSessionMap(const std::string& key, const _T28181_PU_IMAGE_SESSION_INFO& info);
    // Sessions bound now (expired ones dropped first).
    size_t SessionCount();
    // The device of the latest StartSnapshot.
    std::string GetDeviceID();

private:
    T28181SnapshotMgr() = default;
    struct Session {
        _T28181_PU_IMAGE_SESSION_INFO info;
        int64_t boundAt;  // seconds since the epoch
    };
    // Drops sessions older than the time-out; caller holds the lock.
    void ExpireLocked(int64_t now);

    std::string m_strDeviceID;                                   // guarded by m_ImageSessionMapMutex
    std::unordered_map<std::string, Session> m_ImageSessionMap;  // guarded by m_ImageSessionMapMutex
    std::recursive_mutex m_ImageSessionMapMutex;
};
