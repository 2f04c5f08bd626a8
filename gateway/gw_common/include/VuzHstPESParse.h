// Bit-exact MPEG-2 program stream reader (ISO/IEC 13818-1): reads the pack
// header, the system header and every field of the PES headers into records,
// and gathers the video payload of a run of PES packets into the caller's
// frame buffer with the video PTS and DTS. Audio (stream 0xC0) is counted in
// `audio_length` but not written into the frame, which holds video only.
//
// Thread: an object and the frames given to it are used by one thread.
#pragma once

#include <cstdint>

struct _HstGetBitContext {
    unsigned char* buf;
    int index;  // current byte
    int bits;   // bits consumed of the current byte, 0..7
    int max;    // data length - 1
};
typedef _HstGetBitContext HstGetBitContext;

struct _HstPSFrame {
    unsigned char* buf;
    int length;
    int audio_length;
    int max;
    int first_packet;
    int pts;
    int dts;
    int type;
};
typedef _HstPSFrame HstPSFrame;

struct _HstPSSystemHeader {
    unsigned char start_code[4];
    int header_length;
    unsigned int rate_bound;
    int audio_bound;
    int fixed_flag;
    int CSPS_flag;
    int system_audio_lock_flag;
    int system_video_lock_flag;
    int video_bound;
    int packet_rate_restriction_flag;
    int stream_id;
    int PS_STD_buffer_bound_scale;
    int PS_STD_buffer_size_bound;
};
typedef _HstPSSystemHeader HstPSSystemHeader;

struct _HstPSHeader {
    unsigned char start_code[4];
    uint64_t system_clock_reference_base;
    int system_clock_reference_extension;
    unsigned int program_mux_rate;
    int pack_stuffing_length;
    _HstPSSystemHeader system_header;
};
typedef _HstPSHeader HstPSHeader;

struct _HstPESHeader {
    unsigned char start_code[3];
    int stream_id;
    int pes_packet_length;
    int PES_scrambling_control;
    int PES_priority;
    int data_alignment_indicator;
    int copyright;
    int original_or_copy;
    int PTS_DTS_flags;
    int ESCR_flag;
    int ES_rate_flag;
    int DSM_trick_mode_flag;
    int additional_copy_info_flag;
    int PES_CRC_flag;
    int PES_extension_flag;
    int PES_header_data_length;
    unsigned int PTS;
    unsigned int DTS;
    unsigned int ESCR_base;
    unsigned int ES_rate;
    int trick_mode_control;
    int field_id;
    int intra_slice_refresh;
    int frequency_truncation;
    int rep_cntrl;
    int additional_copy_info;
    int previous_PES_packet_CRC;
    int PES_private_data_flag;
    int pack_header_field_flag;
    int program_packet_sequence_counter_flag;
    int PES_STD_buffer_flag;
    int PES_extension_flag_2;
    int PES_private_data[16];
    int pack_field_length;
    int program_packet_sequence_counter;
    int MPEG1_MPEG2_identifier;
    int original_stuff_length;
    int PES_STD_buffer_scale;
    int PES_STD_buffer_size;
    int PES_extension_field_length;
    int PES_packet_data_byte;
    int padding_byte;
};
typedef _HstPESHeader HstPESHeader;

struct _HstPSVideoFrameBuffer {
    _HstPSVideoFrameBuffer();
    int nMaxLength;
    int nOffset;
    unsigned char* pPSBuffer;
    int nLength;
    int64_t nPosition;
    unsigned char* pPayLoad;
    int nPayloadLength;
    int nMaxPayload;
    unsigned char* pPSFrame;
    int nFrameLength;
    unsigned char* pCurPSPacketPayLoad;
    int nCurPSPacketPayloadLength;
    int nCurPSPacketMaxPayload;
    int nTmpLength;
    bool bEOF;
};
typedef _HstPSVideoFrameBuffer HstPSVideoFrameBuffer;

class CHstPESParse {
public:
    enum { RAW_BUFFER_SIZE = 1048576 };

    CHstPESParse();
    virtual ~CHstPESParse();

    // Allocates the two 1 MiB raw buffers when absent; 0, or -1 when an
    // allocation fails (everything freed).
    int Create();
    // Frees every raw buffer; 0.
    int Delete();

    static void InitGetBits(HstGetBitContext& ctx, unsigned char* buf, int nBufLen);
    // The next nBits (at most 24) bits, most significant first; -1 without
    // moving when they are not all within the data.
    static int xGetBits(HstGetBitContext& ctx, int nBits);
    static int ShowBits(const HstGetBitContext& ctx, int nBits);

    // Bytes consumed from buf (pack header, system header and the PES run),
    // or -1. *stream_id: the last PES packet's stream id, 0 when none.
    int ParsePSPacket(HstPSHeader* header, unsigned char* buf, int bufLength, HstPSFrame* frame, int* stream_id);
    // Bytes consumed by a run of PES packets (up to a pack header, a missing
    // start code or the end; never more than bufLength), or -1.
    int ParsePESHeader(HstPESHeader* header, unsigned char* buf, int bufLength, HstPSFrame* frame);

private:
    CHstPESParse(const CHstPESParse&) = delete;
    CHstPESParse& operator=(const CHstPESParse&) = delete;

    HstPSVideoFrameBuffer mRawFrameBuffer;
};
