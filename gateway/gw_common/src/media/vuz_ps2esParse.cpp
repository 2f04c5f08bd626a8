// PS frame to elementary streams.
#include "VuzPs2EsParse.h"

#include <cstring>
#include <new>

#include "BPMemStat.h"
#include "KepErrorCode.h"
#include "KepLogLine.h"

namespace {
const unsigned char kPackStart[4] = {0x00, 0x00, 0x01, 0xBA};
const unsigned char kSystemStart[4] = {0x00, 0x00, 0x01, 0xBB};

bool HasCode(const unsigned char* p, int left, const unsigned char* code, int n) {
    return left >= n && std::memcmp(p, code, n) == 0;
}
bool HasPesPrefix(const unsigned char* p, int left) { return left >= 3 && p[0] == 0 && p[1] == 0 && p[2] == 1; }
unsigned int Be16(const unsigned char* p) { return (static_cast<unsigned int>(p[0]) << 8) | p[1]; }
unsigned int Be32(const unsigned char* p) {
    return (static_cast<unsigned int>(p[0]) << 24) | (static_cast<unsigned int>(p[1]) << 16) |
           (static_cast<unsigned int>(p[2]) << 8) | p[3];
}
bool IsMediaId(unsigned char id) { return (id >= 0xE0 && id <= 0xEF) || (id >= 0xC0 && id <= 0xDF); }
bool IsSkippedId(unsigned char id) {
    switch (id) {
        case 0xBC:
        case 0xBD:
        case 0xBE:
        case 0xBF:
        case 0xF0:
        case 0xF1:
        case 0xF2:
        case 0xF8:
        case 0xFF:
            return true;
        default:
            return false;
    }
}

char* NewCountedBuffer(unsigned int size) {
    char* p = new (std::nothrow) char[size];
    if (p != nullptr) BP_MemInc(BP_MEM_ID_MAX);
    return p;
}
void DeleteCountedBuffer(char*& p) {
    if (p != nullptr) {
        delete[] p;
        p = nullptr;
        BP_MemDec(BP_MEM_ID_MAX);
    }
}
}  // namespace

CPs2EsParse::CPs2EsParse()
    : m_pESVideoData(NewCountedBuffer(VIDEO_BUFFER_SIZE)),
      m_pESAudioData(NewCountedBuffer(AUDIO_BUFFER_SIZE)),
      m_usESVidoeLength(0),
      m_usESAudioLength(0) {}

CPs2EsParse::~CPs2EsParse() {
    DeleteCountedBuffer(m_pESVideoData);
    DeleteCountedBuffer(m_pESAudioData);
}

void CPs2EsParse::VuzNtoH(char* pValue, unsigned char ucLen) {
    if (pValue == nullptr) return;
    for (unsigned char i = 0, j = ucLen; i + 1 < j; ++i, --j) {
        const char t = pValue[i];
        pValue[i] = pValue[j - 1];
        pValue[j - 1] = t;
    }
}

int CPs2EsParse::ParsePSPack(const char* pFrameDate, int iFrameLength, char*& pVideoData, unsigned int& uiVideoLength,
                             char*& pAudioData, unsigned int& uiAudioLength) {
    m_usESVidoeLength = 0;
    m_usESAudioLength = 0;
    if (pFrameDate == nullptr || iFrameLength < 1) return 1;
    int left = iFrameLength;
    const unsigned char* pos = reinterpret_cast<const unsigned char*>(pFrameDate);
    if (ParsePSHeader(left, pos) != 0 || ParsePSSystemHeader(left, pos) != 0) return 1;
    if (left == 0) {
        KEP_LOGLINE_ERROR(KEP_FAIL, "Parse Ps2Es Parse PES Header", "no PES packet after the headers");
        return 1;
    }
    while (left > 0) {
        if (ParsePSPESPack(left, pos) != 0) return 1;
    }
    if (left != 0) {
        KEP_LOGLINE_ERROR(KEP_FAIL, "Parse Ps2Es LeftLength is not zero", "iLeftLength[%d]", left);
        return 1;
    }
    pVideoData = m_pESVideoData;
    uiVideoLength = m_usESVidoeLength;
    pAudioData = m_pESAudioData;
    uiAudioLength = m_usESAudioLength;
    return 0;
}

int CPs2EsParse::ParsePSHeader(int& iLeftLength, const unsigned char*& pNext) {
    const unsigned char* p = pNext;
    int left = iLeftLength;
    if (!HasCode(p, left, kPackStart, 4)) {
        if (left >= 4 && p[0] == 0 && p[1] == 0 && p[2] == 1 && (p[3] == 0xBD || p[3] == 0xBF)) {
            if (left < 6) {
                KEP_LOGLINE_DEBUG("Parse Ps2Es metadata packet cut short, left[%d]", left);
                return 1;
            }
            const int skip = 6 + static_cast<int>(Be16(p + 4));
            if (skip > left) {
                KEP_LOGLINE_DEBUG("Parse Ps2Es metadata packet longer than the frame, len[%d]", skip);
                return 1;
            }
            p += skip;
            left -= skip;
            if (!HasCode(p, left, kPackStart, 4)) {
                KEP_LOGLINE_DEBUG("Parse Ps2Es find 00 00 01 BA error, find header:0x%x", left >= 4 ? Be32(p) : 0u);
                return 1;
            }
        } else if (left >= 4 && HasPesPrefix(p, left) && IsMediaId(p[3])) {
            return 0;  // no pack header: the frame starts with its PES packet
        } else {
            KEP_LOGLINE_DEBUG("Parse Ps2Es find 00 00 01 BA error, find header:0x%x", left >= 4 ? Be32(p) : 0u);
            return 1;
        }
    }
    if (left < 14) {
        KEP_LOGLINE_ERROR(KEP_FAIL, "Parse Ps2Es Parse PS Header", "pack header cut short, left[%d]", left);
        return 1;
    }
    if ((p[4] & 0xC0) != 0x40) {
        KEP_LOGLINE_ERROR(KEP_FAIL, "Parse Ps2Es fixvalue error ", "is not 01");
        return 1;
    }
    const int headLen = 14 + (p[13] & 0x07);
    if (headLen > left) {
        KEP_LOGLINE_ERROR(KEP_FAIL, "Parse Ps2Es Parse PS Header", "pack stuffing cut short, left[%d]", left);
        return 1;
    }
    pNext = p + headLen;
    iLeftLength = left - headLen;
    return 0;
}

int CPs2EsParse::ParsePSSystemHeader(int& iLeftLength, const unsigned char*& pNext) {
    if (!HasCode(pNext, iLeftLength, kSystemStart, 4)) return 0;
    if (iLeftLength < 6) {
        KEP_LOGLINE_ERROR(KEP_FAIL, "Parse Ps2Es Parse System Header", "iLeftLength smaller than HeaderLength");
        return 1;
    }
    const int headerLength = static_cast<int>(Be16(pNext + 4));
    if (headerLength == 0) {
        KEP_LOGLINE_ERROR(KEP_FAIL, "Parse Ps2Es Parse System Header", "HeaderLength is zero");
        return 1;
    }
    if (headerLength > iLeftLength - 6) {
        KEP_LOGLINE_ERROR(KEP_FAIL, "Parse Ps2Es Parse System Header", "iLeftLength smaller than HeaderLength");
        return 1;
    }
    pNext += 6 + headerLength;
    iLeftLength -= 6 + headerLength;
    return 0;
}

int CPs2EsParse::ParsePSPESPack(int& iLeftLength, const unsigned char*& pNext) {
    const unsigned char* p = pNext;
    if (!HasPesPrefix(p, iLeftLength)) {
        KEP_LOGLINE_ERROR(KEP_FAIL, "Parse Ps2Es Parse PES Header", " find Start Code Error");
        return 1;
    }
    if (iLeftLength < 6) {
        KEP_LOGLINE_ERROR(KEP_FAIL, "Parse Ps2Es LeftLength is not zero", "iLeftLength[%d]", iLeftLength);
        return 1;
    }
    const unsigned char streamId = p[3];
    const int packetLength = static_cast<int>(Be16(p + 4));
    const int step = 6 + packetLength;
    if (!IsSkippedId(streamId)) {
        if (iLeftLength < 9) {
            KEP_LOGLINE_ERROR(KEP_FAIL, "Parse Ps2Es LeftLength is not zero", "iLeftLength[%d]", iLeftLength);
            return 1;
        }
        if ((p[6] & 0xC0) != 0x80) return 1;
        const int headerDataLength = p[8];
        if (packetLength <= headerDataLength + 2) return 1;
        const int payloadLength = packetLength - 3 - headerDataLength;
        const unsigned char* payload = p + 9 + headerDataLength;
        if (step <= iLeftLength) {
            if (streamId == 0xE0 || streamId == 0xC0) {
                const bool video = streamId == 0xE0;
                char* buffer = video ? m_pESVideoData : m_pESAudioData;
                unsigned int& length = video ? m_usESVidoeLength : m_usESAudioLength;
                const unsigned int room = video ? VIDEO_BUFFER_SIZE : AUDIO_BUFFER_SIZE;
                if (buffer == nullptr) {
                    KEP_LOGLINE_ERROR(KEP_FAIL, "ParsePSPESPack", "%s",
                                      video ? "memcpy_s m_pESVideoData failed!" : "memcpy_s m_pESAudioData failed!");
                } else if (static_cast<unsigned int>(payloadLength) > room - length) {
                    KEP_LOGLINE_ERROR(KEP_FAIL, "ParsePSPESPack", "%s payload beyond %u bytes",
                                      video ? "video" : "audio", room);
                    return 1;
                } else {
                    std::memcpy(buffer + length, payload, payloadLength);
                    length += payloadLength;
                }
            } else {
                KEP_LOGLINE_DEBUG("Parse Ps2Es not video or audio, stream id 0x%x", streamId);
            }
        }
    }
    // A packet running past the frame leaves a negative count, which fails the frame.
    if (step <= iLeftLength) pNext = p + step;
    iLeftLength -= step;
    return 0;
}
