// A GB/T 28181 main device: a main device that runs its own commands. With
// more than one video channel, each command goes to the queue of the lens it
// concerns (found from the command itself), so the commands of one lens keep
// their order and those of different lenses may run side by side.
// Thread: handle_exception and HandleQueuedCmd run on the device's reactor
// thread; the lens queues run on pool reactors; the selector has no lock of
// its own and is used only from the device's thread and the destructor.
#pragma once

#include <string>

#include "VuzLensThread.h"
#include "VuzMainDevice.h"

class ACE_Message_Block;

class T28181MainDevice : public BP::CMainDevice {
public:
    T28181MainDevice();
    // Releases the lens queues first (waiting commands deleted unrun).
    ~T28181MainDevice() override;

    // The lens id a command concerns, or empty.
    std::string GetDeviceLensID(BP::CCmd& cmd);
    // Takes the next queued command of the device's reactor and runs it
    // (HandleQueuedCmd); the queue's result when there is none.
    int handle_exception(ACE_HANDLE fd) override;
    // One command of the device (owned: deleted here): an adapter exception
    // notice, a delete request, a lens-queued or a direct command. The push's
    // or the handling's result; 0 when no lens queue could be had.
    int HandleQueuedCmd(BP::CCmd* cmd);

    LensThreadSelector& GetThreadSelector() { return threadSelector; }

private:
    LensThreadSelector threadSelector;
};

// Lens lookups of a command (stream messages by their binary record, other
// commands by the first CameraCode-like element of their XML body).
std::string GetDeviceLensIDByStream(BP::CCmd& cmd);
int GetDeviceLensIDByStreamAux(BP::CCmd& cmd, ACE_Message_Block* block, BP::CLensDevice*& lens);
int GetDeviceLensIDByStream4StartStreamReq(ACE_Message_Block* block, BP::CLensDevice*& lens);
int GetDeviceLensIDByStream4StartStreamAck(ACE_Message_Block* block, BP::CLensDevice*& lens);
int GetDeviceLensIDByStream4StopStreamReq(ACE_Message_Block* block, BP::CLensDevice*& lens);
int GetDeviceLensIDByStream4GetIFrameReq(ACE_Message_Block* block, BP::CLensDevice*& lens);
int GetDeviceLensIDByStream4StreamCtrlReq(ACE_Message_Block* block, BP::CLensDevice*& lens);
std::string GetDeviceLensIDByCameraCode(BP::CCmd& cmd);
