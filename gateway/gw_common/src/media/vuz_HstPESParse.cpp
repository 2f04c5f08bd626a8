// Bit-exact program stream and PES header reader.
#include "VuzHstPESParse.h"

#include <cstring>
#include <new>

#include "BPMemStat.h"
#include "KepErrorCode.h"
#include "KepLogLine.h"

namespace {
const char* const kPesTitle = "Parse PES header fail.";

void FreeRaw(unsigned char*& p) {
    if (p != nullptr) {
        delete[] p;
        p = nullptr;
        BP_MemDec(BP_MEM_ID_MAX);
    }
}

unsigned char* NewRaw(int size) {
    unsigned char* p = new (std::nothrow) unsigned char[size];
    if (p != nullptr) BP_MemInc(BP_MEM_ID_MAX);
    return p;
}

bool IsSkippedId(int id) {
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

bool IsStuffing(int b) { return b == 0xFF || b == 0xFE || b == 0xFC || b == 0xFD || b == 0xFA || b == 0xF8; }

// Reads a field of up to 24 bits; false on a failed read. Logs the detail when given.
bool Read(HstGetBitContext& ctx, int nBits, int& out, const char* detail = nullptr) {
    out = CHstPESParse::xGetBits(ctx, nBits);
    if (out < 0) {
        if (detail != nullptr) KEP_LOGLINE_ERROR(KEP_FAIL, kPesTitle, "%s", detail);
        return false;
    }
    return true;
}

bool Skip(HstGetBitContext& ctx, int nBits) {
    int v = 0;
    while (nBits > 0) {
        const int n = nBits > 24 ? 24 : nBits;
        if (!Read(ctx, n, v)) return false;
        nBits -= n;
    }
    return true;
}

// A 33-bit time stamp after its 4-bit prefix: 3 + 15 + 15 bits, each part
// followed by a marker bit 1. The low 32 bits go to out.
bool ReadTimeStamp(HstGetBitContext& ctx, int prefix, unsigned int& out, bool logged) {
    int v = 0;
    if (!Read(ctx, 4, v) || v != prefix) {
        if (logged) KEP_LOGLINE_ERROR(KEP_FAIL, kPesTitle, "xGetBits header DTS flags is not equal 2.");
        return false;
    }
    int p1 = 0, m = 0, p2 = 0, p3 = 0;
    if (!Read(ctx, 3, p1, logged ? "xGetBits header pts is less than 0." : nullptr)) return false;
    if (!Read(ctx, 1, m) || m != 1) {
        if (logged) KEP_LOGLINE_ERROR(KEP_FAIL, kPesTitle, "xGetBits header DTS flags is not equal 1.");
        return false;
    }
    if (!Read(ctx, 15, p2, logged ? "xGetBits header kk is less than 0." : nullptr)) return false;
    if (!Read(ctx, 1, m) || m != 1) {
        if (logged) KEP_LOGLINE_ERROR(KEP_FAIL, kPesTitle, "xGetBits header kk is less than 1.");
        return false;
    }
    if (!Read(ctx, 15, p3) || !Read(ctx, 1, m) || m != 1) return false;
    const uint64_t ts =
        (static_cast<uint64_t>(p1) << 30) | (static_cast<uint64_t>(p2) << 15) | static_cast<uint64_t>(p3);
    out = static_cast<unsigned int>(ts & 0xFFFFFFFFu);
    return true;
}
}  // namespace

_HstPSVideoFrameBuffer::_HstPSVideoFrameBuffer()
    : nMaxLength(0),
      nOffset(0),
      pPSBuffer(nullptr),
      nLength(0),
      nPosition(0),
      pPayLoad(nullptr),
      nPayloadLength(0),
      nMaxPayload(0),
      pPSFrame(nullptr),
      nFrameLength(0),
      pCurPSPacketPayLoad(nullptr),
      nCurPSPacketPayloadLength(0),
      nCurPSPacketMaxPayload(0),
      nTmpLength(0),
      bEOF(false) {}

CHstPESParse::CHstPESParse() {}

CHstPESParse::~CHstPESParse() { (void)Delete(); }

int CHstPESParse::Create() {
    HstPSVideoFrameBuffer& b = mRawFrameBuffer;
    if (b.nMaxLength < 1) {
        b.pPayLoad = NewRaw(RAW_BUFFER_SIZE);
        b.pCurPSPacketPayLoad = NewRaw(RAW_BUFFER_SIZE);
        if (b.pPayLoad == nullptr || b.pCurPSPacketPayLoad == nullptr) {
            (void)Delete();
            return -1;
        }
        b.nMaxLength = RAW_BUFFER_SIZE;
        b.nMaxPayload = RAW_BUFFER_SIZE;
        b.nCurPSPacketMaxPayload = RAW_BUFFER_SIZE;
        b.nOffset = 0;
        b.nLength = 0;
        b.nPosition = 0;
    }
    b.nPayloadLength = 0;
    b.nFrameLength = 0;
    b.nCurPSPacketPayloadLength = 0;
    return 0;
}

int CHstPESParse::Delete() {
    HstPSVideoFrameBuffer& b = mRawFrameBuffer;
    FreeRaw(b.pCurPSPacketPayLoad);
    FreeRaw(b.pPSFrame);
    FreeRaw(b.pPayLoad);
    FreeRaw(b.pPSBuffer);
    b.nMaxLength = 0;
    b.nLength = 0;
    b.nPayloadLength = 0;
    b.nMaxPayload = 0;
    b.nFrameLength = 0;
    b.nCurPSPacketPayloadLength = 0;
    b.nCurPSPacketMaxPayload = 0;
    b.nOffset = 0;
    b.nPosition = 0;
    return 0;
}

void CHstPESParse::InitGetBits(HstGetBitContext& ctx, unsigned char* buf, int nBufLen) {
    ctx.buf = buf;
    ctx.index = 0;
    ctx.bits = 0;
    ctx.max = nBufLen - 1;
}

int CHstPESParse::ShowBits(const HstGetBitContext& ctx, int nBits) {
    if (nBits > 24 || nBits < 0 || ctx.buf == nullptr || ctx.index > ctx.max || ctx.index + nBits / 8 + 1 > ctx.max) {
        return -1;
    }
    if (nBits == 0) return 0;
    uint32_t v = 0;
    for (int k = 0; k < 4; ++k) {
        const int i = ctx.index + k;
        v = (v << 8) | (i <= ctx.max ? ctx.buf[i] : 0u);
    }
    v <<= ctx.bits;
    return static_cast<int>(v >> (32 - nBits));
}

int CHstPESParse::xGetBits(HstGetBitContext& ctx, int nBits) {
    const int v = ShowBits(ctx, nBits);
    if (v < 0) return -1;
    ctx.bits += nBits;
    ctx.index += ctx.bits / 8;
    ctx.bits %= 8;
    return v;
}

int CHstPESParse::ParsePSPacket(HstPSHeader* header, unsigned char* buf, int bufLength, HstPSFrame* frame,
                                int* stream_id) {
    if (header == nullptr || buf == nullptr || frame == nullptr || bufLength < 1) return -1;
    if (frame->buf == nullptr) {
        KEP_LOGLINE_ERROR(KEP_FAIL, kPesTitle, "Buf is null.");
        return -1;
    }
    frame->length = 0;
    if (bufLength < 4) return -1;

    int pos = 0;
    if (buf[0] == 0 && buf[1] == 0 && buf[2] == 1 && buf[3] == 0xBA) {
        HstGetBitContext ctx;
        InitGetBits(ctx, buf, bufLength);
        ctx.index = 4;
        std::memcpy(header->start_code, buf, 4);
        int v = 0, m = 0, p1 = 0, p2 = 0, p3 = 0;
        if (!Read(ctx, 2, v) || v != 1) return -1;
        if (!Read(ctx, 3, p1) || !Read(ctx, 1, m) || m != 1) return -1;
        if (!Read(ctx, 15, p2) || !Read(ctx, 1, m) || m != 1) return -1;
        if (!Read(ctx, 15, p3) || !Read(ctx, 1, m) || m != 1) return -1;
        header->system_clock_reference_base =
            (static_cast<uint64_t>(p1) << 30) | (static_cast<uint64_t>(p2) << 15) | static_cast<uint64_t>(p3);
        if (!Read(ctx, 9, header->system_clock_reference_extension) || !Read(ctx, 1, m) || m != 1) return -1;
        if (!Read(ctx, 22, v)) return -1;
        header->program_mux_rate = static_cast<unsigned int>(v);
        if (!Read(ctx, 7, v) || !Read(ctx, 3, header->pack_stuffing_length)) return -1;
        if (!Skip(ctx, 8 * header->pack_stuffing_length)) return -1;
        pos = 14 + header->pack_stuffing_length;

        if (pos + 4 <= bufLength && buf[pos] == 0 && buf[pos + 1] == 0 && buf[pos + 2] == 1 && buf[pos + 3] == 0xBB) {
            HstPSSystemHeader& sh = header->system_header;
            int a = 0, b = 0;
            if (!Read(ctx, 16, a) || !Read(ctx, 16, b)) return -1;
            std::memcpy(sh.start_code, buf + pos, 4);
            if (!Read(ctx, 16, sh.header_length) || !Read(ctx, 1, m) || m != 1) return -1;
            if (!Read(ctx, 22, v) || v == 0) return -1;
            sh.rate_bound = static_cast<unsigned int>(v);
            if (!Read(ctx, 1, m) || m != 1) return -1;
            if (!Read(ctx, 6, sh.audio_bound) || !Read(ctx, 1, sh.fixed_flag) || !Read(ctx, 1, sh.CSPS_flag) ||
                !Read(ctx, 1, sh.system_audio_lock_flag) || !Read(ctx, 1, sh.system_video_lock_flag)) {
                return -1;
            }
            if (!Read(ctx, 1, m) || m != 1) return -1;
            if (!Read(ctx, 5, sh.video_bound) || !Read(ctx, 1, sh.packet_rate_restriction_flag) || !Read(ctx, 7, v)) {
                return -1;
            }
            if (ShowBits(ctx, 1) == 1) {
                if (!Read(ctx, 8, sh.stream_id) || !Read(ctx, 2, v) || v != 3) return -1;
                if (!Read(ctx, 1, sh.PS_STD_buffer_bound_scale) || !Read(ctx, 13, sh.PS_STD_buffer_size_bound)) {
                    return -1;
                }
            }
            pos += 6 + sh.header_length;
        }
    }

    HstPESHeader pes;
    std::memset(&pes, 0, sizeof(pes));
    if (pos + 3 <= bufLength && buf[pos] == 0 && buf[pos + 1] == 0 && buf[pos + 2] == 1) {
        const int used = ParsePESHeader(&pes, buf + pos, bufLength - pos, frame);
        if (used < 0) return -1;
        pos += used;
    }
    if (stream_id != nullptr) *stream_id = pes.stream_id;
    return pos > bufLength ? bufLength : pos;
}

int CHstPESParse::ParsePESHeader(HstPESHeader* header, unsigned char* buf, int bufLength, HstPSFrame* frame) {
    if (header == nullptr || buf == nullptr || frame == nullptr || bufLength < 1) {
        KEP_LOGLINE_ERROR(KEP_PARA_INVALID, kPesTitle, "Input parameter is null.");
        return -1;
    }
    if (frame->buf == nullptr) {
        KEP_LOGLINE_ERROR(KEP_FAIL, kPesTitle, "Buf is null.");
        return -1;
    }
    frame->length = 0;
    if (bufLength < 3) {
        KEP_LOGLINE_ERROR(KEP_FAIL, kPesTitle, "Buf len is less than 3.");
        return -1;
    }
    frame->first_packet = 0;
    std::memset(header, 0, sizeof(*header));

    HstGetBitContext ctx;
    InitGetBits(ctx, buf, bufLength);
    for (;;) {
        const int start = ctx.index;
        const int left = bufLength - start;
        if (left <= 3 || buf[start] != 0 || buf[start + 1] != 0 || buf[start + 2] != 1 || buf[start + 3] == 0xBA) {
            return start;
        }
        int v = 0;
        std::memcpy(header->start_code, buf + start, 3);
        ctx.index += 3;
        if (!Read(ctx, 8, header->stream_id, "xGetBits stream id should not 0.")) return -1;
        if (!Read(ctx, 16, header->pes_packet_length, "xGetBits packet len is less than 0.")) return -1;
        const int next = start + 6 + header->pes_packet_length;
        if (IsSkippedId(header->stream_id)) {
            if (next >= bufLength) return bufLength;
            ctx.index = next;
            ctx.bits = 0;
            continue;
        }
        if (!Read(ctx, 2, v) || v != 2) {
            KEP_LOGLINE_ERROR(KEP_FAIL, kPesTitle, "xGetBits packet len is not equal 2.");
            return -1;
        }
        if (!Read(ctx, 2, header->PES_scrambling_control, "xGetBits scrambling_control  is less than 0.") ||
            !Read(ctx, 1, header->PES_priority, "xGetBits PES priority  is less than 0.") ||
            !Read(ctx, 1, header->data_alignment_indicator, "xGetBits data alignment indicator  is less than 0.") ||
            !Read(ctx, 1, header->copyright, "xGetBits copyright  is less than 0.") ||
            !Read(ctx, 1, header->original_or_copy, "xGetBits original or copy is less than 0.") ||
            !Read(ctx, 2, header->PTS_DTS_flags, "xGetBits DTS flags is less than 0.") ||
            !Read(ctx, 1, header->ESCR_flag, "xGetBits ESCR flag is less than 0.") ||
            !Read(ctx, 1, header->ES_rate_flag, "xGetBits rate flag is less than 0.") ||
            !Read(ctx, 1, header->DSM_trick_mode_flag, "xGetBits trick mode flag is less than 0.") ||
            !Read(ctx, 1, header->additional_copy_info_flag, "xGetBits additional copy info flag is less than 0.") ||
            !Read(ctx, 1, header->PES_CRC_flag, "xGetBits PES CRC flag is less than 0.") ||
            !Read(ctx, 1, header->PES_extension_flag, "xGetBits PES extension flag is less than 0.") ||
            !Read(ctx, 8, header->PES_header_data_length, "xGetBits header data length is less than 0.")) {
            return -1;
        }
        int optBits = 0;
        const bool video = header->stream_id == 0xE0;
        if (header->PTS_DTS_flags == 2 || header->PTS_DTS_flags == 3) {
            unsigned int pts = 0;
            if (!ReadTimeStamp(ctx, header->PTS_DTS_flags == 2 ? 2 : 3, pts, true)) return -1;
            optBits += 40;
            if (video) {
                frame->first_packet = 1;
                frame->pts = static_cast<int>(pts);
            }
            if (header->PTS_DTS_flags == 3) {
                unsigned int dts = 0;
                if (!ReadTimeStamp(ctx, 1, dts, false)) return -1;
                optBits += 40;
                if (video) frame->dts = static_cast<int>(dts);
            }
        }
        if (header->ESCR_flag == 1) {
            if (!Read(ctx, 2, v, "ESCR flag is 1,xGetBits is less than 0.") || !Skip(ctx, 46)) return -1;
            optBits += 48;
        }
        if (header->ES_rate_flag == 1) {
            int rate = 0;
            if (!Read(ctx, 1, v) || !Read(ctx, 22, rate)) return -1;
            if (rate == 0) {
                KEP_LOGLINE_ERROR(KEP_FAIL, kPesTitle, "Es rate flag is 1,xGetBits ES rateis less than 0.");
                return -1;
            }
            header->ES_rate = static_cast<unsigned int>(rate);
            if (!Read(ctx, 1, v)) return -1;
            optBits += 24;
        }
        if (header->DSM_trick_mode_flag == 1) {
            if (!Read(ctx, 3, header->trick_mode_control)) return -1;
            switch (header->trick_mode_control) {
                case 0:
                case 3:
                    if (!Read(ctx, 2, header->field_id) || !Read(ctx, 1, header->intra_slice_refresh) ||
                        !Read(ctx, 2, header->frequency_truncation)) {
                        return -1;
                    }
                    break;
                case 1:
                case 4:
                    if (!Read(ctx, 5, header->rep_cntrl)) return -1;
                    break;
                case 2:
                    if (!Read(ctx, 2, header->field_id) || !Read(ctx, 3, v)) return -1;
                    break;
                default:
                    if (!Read(ctx, 5, v)) return -1;
                    break;
            }
            optBits += 8;
        }
        if (header->additional_copy_info_flag == 1) {
            if (!Read(ctx, 1, v) || !Read(ctx, 7, header->additional_copy_info)) return -1;
            optBits += 8;
        }
        if (header->PES_CRC_flag == 1) {
            if (!Read(ctx, 16, header->previous_PES_packet_CRC)) return -1;
            optBits += 16;
        }
        if (header->PES_extension_flag == 1) {
            if (!Read(ctx, 1, header->PES_private_data_flag) || !Read(ctx, 1, header->pack_header_field_flag) ||
                !Read(ctx, 1, header->program_packet_sequence_counter_flag) ||
                !Read(ctx, 1, header->PES_STD_buffer_flag) || !Read(ctx, 3, v) ||
                !Read(ctx, 1, header->PES_extension_flag_2)) {
                return -1;
            }
            optBits += 8;
            if (header->PES_private_data_flag == 1) {
                for (int i = 0; i < 16; ++i) {
                    if (!Read(ctx, 8, header->PES_private_data[i])) return -1;
                }
                optBits += 128;
            }
            if (header->pack_header_field_flag == 1) {
                if (!Read(ctx, 8, header->pack_field_length) || !Skip(ctx, 8 * header->pack_field_length)) return -1;
                optBits += 8 + 8 * header->pack_field_length;
            }
            if (header->program_packet_sequence_counter_flag == 1) {
                if (!Read(ctx, 1, v) || !Read(ctx, 7, header->program_packet_sequence_counter) || !Read(ctx, 1, v) ||
                    !Read(ctx, 1, header->MPEG1_MPEG2_identifier) || !Read(ctx, 6, header->original_stuff_length)) {
                    return -1;
                }
                optBits += 16;
            }
            if (header->PES_STD_buffer_flag == 1) {
                if (!Read(ctx, 2, v) || !Read(ctx, 1, header->PES_STD_buffer_scale) ||
                    !Read(ctx, 13, header->PES_STD_buffer_size)) {
                    return -1;
                }
                optBits += 16;
            }
            if (header->PES_extension_flag_2 == 1) {
                if (!Read(ctx, 1, v) || !Read(ctx, 7, header->PES_extension_field_length) ||
                    !Skip(ctx, 8 * header->PES_extension_field_length)) {
                    return -1;
                }
                optBits += 8 + 8 * header->PES_extension_field_length;
            }
        }
        for (int n = header->PES_header_data_length - optBits / 8; n > 0 && ctx.index < bufLength; --n) {
            if (!IsStuffing(buf[ctx.index])) break;
            ++ctx.index;
        }
        const int packetLeft = header->pes_packet_length + 6 - (ctx.index - start);
        const int room = frame->max - frame->length;
        const int bufLeft = bufLength - ctx.index;
        int copy = packetLeft < room ? packetLeft : room;
        if (bufLeft < copy) copy = bufLeft;
        if (header->stream_id == 0xC0) {
            if (copy > 0) frame->audio_length += copy;  // counted; the frame holds video only
        } else {
            if (copy <= 0) {
                KEP_LOGLINE_ERROR(KEP_FAIL, kPesTitle, "memcpy_s failed!");
                return -1;
            }
            std::memcpy(frame->buf + frame->length, buf + ctx.index, copy);
            frame->length += copy;
        }
        if (next >= bufLength) return bufLength;
        ctx.index = next;
        ctx.bits = 0;
    }
}
