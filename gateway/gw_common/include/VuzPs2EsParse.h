// MPEG-2 program stream (ISO/IEC 13818-1) frame to elementary streams: one
// PS frame (pack header, optional system header, PES packets, optionally led
// by a metadata packet) in, the payloads of its video PES packets (stream
// 0xE0) and audio PES packets (stream 0xC0) out, each gathered back to back
// into a buffer the parser owns (video 1 MiB, audio 8 KiB).
//
// Thread: one parser per media channel, driven by that channel's thread only.
#pragma once

class CPs2EsParse {
public:
    enum { VIDEO_BUFFER_SIZE = 1048576, AUDIO_BUFFER_SIZE = 8192 };

    CPs2EsParse();
    ~CPs2EsParse();

    // 0 when the whole frame was consumed: the outputs point at the parser's
    // buffers (valid until the next call or destruction) with this frame's
    // byte counts. 1 on any failure (malformed or truncated frame, payload
    // beyond a buffer's size, buffer not allocated): outputs untouched.
    int ParsePSPack(const char* pFrameDate, int iFrameLength, char*& pVideoData, unsigned int& uiVideoLength,
                    char*& pAudioData, unsigned int& uiAudioLength);

    // Reverses ucLen bytes in place (big-endian field to host order).
    static void VuzNtoH(char* pValue, unsigned char ucLen);

private:
    CPs2EsParse(const CPs2EsParse&) = delete;
    CPs2EsParse& operator=(const CPs2EsParse&) = delete;

    // Each step reads at the position, advances it and shrinks the count of
    // bytes left on success; 0 or 1.
    int ParsePSHeader(int& iLeftLength, const unsigned char*& pNextStartFlag);
    int ParsePSSystemHeader(int& iLeftLength, const unsigned char*& pNextStartFlag);
    int ParsePSPESPack(int& iLeftLength, const unsigned char*& pNextStartFlag);

    char* m_pESVideoData;
    char* m_pESAudioData;
    unsigned int m_usESVidoeLength;
    unsigned int m_usESAudioLength;
};
