// VtSession: one device link of the SDK (a log-in by address, or a device
// that registered on a registration port), with its reader thread.
//
// Threads: the reader thread reads frames, hands answers to the waiting
// caller and runs the alarm callback and the disconnect event. Request,
// SetAlarmCallback and Close may be called from any other thread; Close must
// not be called from a callback (it joins the reader).
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "VtLink.h"
#include "vtpusdk.h"

namespace vtsdk {

class VtSession {
public:
    // onLost runs on the reader thread when the peer goes away while the
    // session is not being closed.
    VtSession(ULONG handle, std::unique_ptr<vtproto::VtLink> link, std::function<void(ULONG)> onLost);
    ~VtSession();

    void Start();
    // Sends the frame with a fresh sequence number and waits for the frame
    // with the same number (Answer or Challenge). 0, or an ERROR_CODE number:
    // PU_ERROR_CODE_CONNECT when the link is gone, PU_ERROR_CODE_TIMEOUT.
    ULONG Exchange(vtproto::VtFrame& request, vtproto::VtFrame& answer, int timeoutMs);
    // An op request: 0 when the device answered err=0, otherwise the error.
    ULONG Request(const std::string& op, std::map<std::string, std::string> fields, vtproto::VtFrame& answer,
                  int timeoutMs = 5000);
    // Runs the challenge log-in over the link; 0 or the error number.
    ULONG Authenticate(const std::string& user, const std::string& password, vtproto::VtFrame& answer);
    bool Send(const vtproto::VtFrame& frame) { return m_link->Send(frame); }
    void SetAlarmCallback(pfGetAlarmInfoCallBack callback, void* user);
    // Camera-to-camera analysis data of this link (null: none).
    void SetAiCallback(pfPuPuAiTransDataCallBack callback, void* user);
    // Shuts the link and joins the reader.
    void Close();

    ULONG Handle() const { return m_handle; }
    const std::string& PeerIp() const { return m_link->PeerIp(); }
    uint16_t PeerPort() const { return m_link->PeerPort(); }
    // Registered devices: whether the registration was answered with 0.
    bool accepted = false;  // guarded by the SDK's registry mutex
    bool loggedIn = false;  // guarded by the SDK's registry mutex

private:
    void ReadLoop();
    void OnEvent(const vtproto::VtFrame& frame);

    const ULONG m_handle;
    std::unique_ptr<vtproto::VtLink> m_link;
    std::function<void(ULONG)> m_onLost;
    std::thread m_reader;
    std::mutex m_mutex;
    std::condition_variable m_cond;
    std::map<uint32_t, vtproto::VtFrame> m_answers;    // guarded by m_mutex
    uint32_t m_nextSeq = 1;                            // guarded by m_mutex
    bool m_gone = false;                               // guarded by m_mutex
    bool m_closing = false;                            // guarded by m_mutex
    pfGetAlarmInfoCallBack m_alarmCallback = nullptr;  // guarded by m_mutex
    void* m_alarmUser = nullptr;                       // guarded by m_mutex
    pfPuPuAiTransDataCallBack m_aiCallback = nullptr;  // guarded by m_mutex
    void* m_aiUser = nullptr;                          // guarded by m_mutex
};

}  // namespace vtsdk
