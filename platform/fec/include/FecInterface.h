// Forward error correction of the media unit, as a pass-through layer: no
// correction code is added to sent streams and none is decoded from received
// ones. Every packet handed to the decoder goes to the registered call-back
// unchanged. FEC_INIT logs once that this layer is a pass-through.
// Thread notes: FEC_INIT, FEC_SET_DEC_CALLBACK and FEC_RELEASE at start and end
// of the process; the decode calls from any media thread.
#pragma once

#include <cstdint>

extern "C" {

// Decoder output call-back: (channel, packet, length, user data).
typedef int (*FEC_DEC_CALLBACK)(int channel, const unsigned char* packet, int length, void* user);

// 0, or 1 for a packet size of 0 or above 65535.
int FEC_INIT(int mode, int packetSize, int flags);
// 0, or 1 before FEC_INIT or for a null call-back. Channel -1 sets the default for all channels.
int FEC_SET_DEC_CALLBACK(int channel, FEC_DEC_CALLBACK callback);
int FEC_RELEASE();
// Starts or stops decoding for a channel: 0, or 1 before FEC_INIT.
int FEC_DEC_CALLBACK_START(int channel, void* user);
int FEC_DEC_CALLBACK_STOP(int channel);
// Hands one received packet to the decoder; with the pass-through it reaches
// the call-back unchanged. The call-back's result, or -1 when none is set or
// decoding is not started for the channel.
int FEC_DECODE(int channel, const unsigned char* packet, int length);
}

namespace SEC {

// The process-wide switch of the correction code.
class FecInterface {
public:
    // 0: the pass-through needs nothing.
    static long Init();
    static void SetFecEnable(bool enable);
    static bool IsFecEnable();
    // Always false: this layer adds no correction code.
    static bool CorrectsLoss() { return false; }
};

// Packet call-back of the decoder interface: (channel, packet, length).
typedef int (*FEC_PACKET_CALLBACK)(int channel, const unsigned char* packet, int length);

class FecDecInterface {
public:
    static FecDecInterface* GetInstance();
    void SetFecCallBack(int channel, FEC_PACKET_CALLBACK callback);
    // The packet goes to the call-back unchanged; -1 without one.
    int Decode(int channel, const unsigned char* packet, int length);

private:
    FecDecInterface() = default;
    FEC_PACKET_CALLBACK m_callback = nullptr;
};

}  // namespace SEC
