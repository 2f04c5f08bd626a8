// Per-channel command queues of a multi-channel GB/T 28181 main device: each
// lens gets a queue served in order on a pool reactor chosen by its lens id;
// the commands of different lenses may run side by side.
//
// Ownership: a LensDeviceThread is made and released by its selector. It
// counts the notifications it has posted, so the object is freed only when
// the last one has come back on the reactor (Release may run on any thread,
// also the reactor's own).
// Thread: PushMessage and Release from any thread; handle_exception on the
// reactor's thread. The queue and the counters are guarded by m_mutex.
#pragma once

#include <ace/Event_Handler.h>

#include <deque>
#include <map>
#include <mutex>
#include <string>

#include "Cmd.h"
#include "VuzReactor.h"

class LensDeviceThread : public ACE_Event_Handler {
public:
    // Most commands one lens queue holds.
    static const size_t kMaxQueued = 512;

    LensDeviceThread(CVuzReactor* reactor, const std::string& lensID, const std::string& deviceID);

    // Queues a copy of the command and notifies the reactor. 0 queued; 1 not
    // running, full or the copy failed; KEP_NULL_POINTER without a reactor.
    int PushMessage(BP::CVuzZorvCmd_& cmd);
    // Runs the next queued command through the device's session handling.
    int handle_exception(ACE_HANDLE fd) override;
    // Stops the queue, deletes its waiting commands unrun and frees the
    // object once no notification is pending.
    void Release();

    size_t QueuedCount();
    const std::string& GetLensID() const { return m_strLensID; }
    CVuzReactor* GetReactor() const { return m_pReactor; }

private:
    ~LensDeviceThread() override;
    LensDeviceThread(const LensDeviceThread&) = delete;
    LensDeviceThread& operator=(const LensDeviceThread&) = delete;

    CVuzReactor* m_pReactor;  // not owned
    std::string m_strLensID;
    std::string m_strDeviceID;
    std::mutex m_mutex;
    std::deque<BP::CCmd*> m_queue;  // guarded by m_mutex; owned commands
    int m_pendingNotifies;          // guarded by m_mutex
    bool m_bRunning;                // guarded by m_mutex
};

class LensThreadSelector {
public:
    LensThreadSelector() {}
    ~LensThreadSelector() { Destroy(); }

    // The lens queue of the lens id, made and started on first use on a pool
    // reactor chosen by the lens id; null when no reactor is available.
    LensDeviceThread* GetLensThread(const std::string& lensID, const std::string& deviceID);
    // Stops and releases every lens queue (waiting commands are deleted unrun).
    void Destroy();
    size_t Size() const { return m_threads.size(); }
    bool Has(const std::string& lensID) const { return m_threads.count(lensID) != 0; }

private:
    LensThreadSelector(const LensThreadSelector&) = delete;
    LensThreadSelector& operator=(const LensThreadSelector&) = delete;

    std::map<std::string, LensDeviceThread*> m_threads;
};
