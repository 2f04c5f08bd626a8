// Arbitrary bytes as a client request (or, by the first byte, a response) of
// the RTSP server: SETUP, PLAY and PAUSE decode it and encode their answer.
#include <cstdint>
#include <string>

#include "RtspPlayMessage.h"
#include "RtspSetupMessage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) {
        return 0;
    }
    const uint32_t msgType = data[0] & 1;
    const char* text = reinterpret_cast<const char*>(data + 1);
    const uint32_t len = static_cast<uint32_t>(size - 1);
    std::string out;
    CRtspSetupMessage setup;
    setup.setMsgType(msgType);
    setup.setStatusCode(RTSP_SUCCESS_OK);
    if (setup.decodeMessage(text, len) == RET_OK) {
        setup.setMsgType(1);
        setup.encodeMessage(out);
    }
    CRtspPlayMessage play;
    play.setMsgType(msgType);
    if (play.decodeMessage(text, len) == RET_OK) {
        out.clear();
        play.encodeMessage(out);
        play.setMsgType(1);
        play.setStatusCode(RTSP_SUCCESS_OK);
        out.clear();
        play.encodeMessage(out);
    }
    CRtspPauseMessage pause;
    if (pause.decodeMessage(text, len) == RET_OK) {
        pause.encodeMessage(out);
    }
    return 0;
}
