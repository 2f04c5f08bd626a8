// CListenHandle: the listener of a stream played directly by a client. It
// accepts one connection into the stream's socket record, starts a
// CRecvRtcpHandle on it and closes the listening socket.
// Owns its LISTEN_INFO (freed once used). Thread: the reactor loop of the
// stream's device.
#pragma once

#include <ace/Event_Handler.h>

namespace BP {

struct LISTEN_INFO;

class CListenHandle : public ACE_Event_Handler {
public:
    CListenHandle();
    // Frees a listen information still held; purges the reactor's notifications.
    ~CListenHandle() override;

    void SetSocketHandle(int handle) { m_ListenHandle = handle; }
    // Takes the record (owned from now on).
    void SetListenInfo(LISTEN_INFO* info);
    ACE_HANDLE get_handle() const override { return m_ListenHandle; }
    // -1 after every accept attempt; 1 without listen information.
    int handle_input(ACE_HANDLE handle) override;
    // Leaves the reactor (accept events, without a further call); 0.
    int handle_close(ACE_HANDLE handle, ACE_Reactor_Mask mask) override;

    static const int ACCEPT_WAIT_SECONDS = 5;

private:
    CListenHandle(const CListenHandle&) = delete;
    CListenHandle& operator=(const CListenHandle&) = delete;
    void FreeListenInfo();

    LISTEN_INFO* m_pListenInfo;
    ACE_HANDLE m_ListenHandle;
};

}  // namespace BP
