// Frame-to-RTP sending of the channel base: NAL units of a frame into RTP
// packets (single unit, H.264 FU-A, H.265 FU), the optional capture-time
// header extension and the interleaved prefix for TCP, handed to the slot's
// stream callback from the slot's packet buffer.
#include <arpa/inet.h>

#include <cerrno>
#include <cstring>
#include <new>

#include "AdapterLensBase.h"
#include "BPMemStat.h"
#include "KepErrorCode.h"
#include "KepLogLine.h"
#include "StreamParam.h"
#include "vuz_sip_sdp.h"

namespace {

const int MAX_UNIT_PAYLOAD = 1390;
const size_t TCP_PREFIX_LEN = 4;
const size_t RTP_FIXED_LEN = 12;
const size_t RTP_EXT_LEN = 36;  // fixed header and the 24-byte time extension
const uint8_t PT_H265 = 108;
const char TCP_CHANNEL_VIDEO = 0;
const char TCP_CHANNEL_AUDIO = 2;

bool SlotIndexValid(int index) { return index >= 0 && index < VUZ_MEDIA_CHANNEL_NUM; }

int StreamKindOfSlot(int index) { return index > 10 ? index - 11 : index; }

uint8_t VideoPayloadType(KEP_VIDEO_DEC_TYPE codec) {
    switch (codec) {
        case VIDEO_DEC_H264:
            return 99;
        case VIDEO_DEC_MJPEG:
            return 26;
        case VIDEO_DEC_H265:
            return PT_H265;
        case VIDEO_DEC_HIK:
            return 109;
        default:
            return 0;
    }
}

uint8_t AudioPayloadType(AUDIO_FORMAT_TYPE codec) { return codec == VUZ_AUDIO_FORMAT_G711A ? 8 : 0; }

void Put16(uint8_t* p, uint16_t v) {
    p[0] = static_cast<uint8_t>(v >> 8);
    p[1] = static_cast<uint8_t>(v);
}

void Put32(uint8_t* p, uint32_t v) {
    p[0] = static_cast<uint8_t>(v >> 24);
    p[1] = static_cast<uint8_t>(v >> 16);
    p[2] = static_cast<uint8_t>(v >> 8);
    p[3] = static_cast<uint8_t>(v);
}

// The RTP header of every packet of one call: sequence number and marker are
// filled per packet.
struct HeaderTemplate {
    uint8_t bytes[RTP_EXT_LEN];
    size_t length;

    HeaderTemplate(bool withExtension, uint8_t payloadType, uint32_t timestamp, uint16_t gmtMillisecond,
                   uint32_t gmtSecond) {
        memset(bytes, 0, sizeof(bytes));
        bytes[0] = static_cast<uint8_t>(0x80 | (withExtension ? 0x10 : 0));
        bytes[1] = payloadType & 0x7F;
        Put32(bytes + 4, timestamp);
        length = RTP_FIXED_LEN;
        if (withExtension) {
            bytes[12] = 'V';
            bytes[13] = 'T';
            Put16(bytes + 14, 5);
            Put16(bytes + 30, gmtMillisecond);
            Put32(bytes + 32, gmtSecond);
            length = RTP_EXT_LEN;
        }
    }
};

void ReleaseUnits(std::list<ACE_Message_Block*>& units) {
    for (ACE_Message_Block* unit : units) {
        if (unit != nullptr) {
            unit->release();
            BP_MemDec(BP_MEM_ID_MAX);
        }
    }
    units.clear();
}

// A block owning a copy of the bytes; null (errno ENOMEM) without memory.
ACE_Message_Block* CopyToBlock(const unsigned char* data, size_t length) {
    ACE_Message_Block* block = new (std::nothrow) ACE_Message_Block(length);
    if (block == nullptr || block->size() < length) {
        if (block != nullptr) block->release();
        errno = ENOMEM;
        return nullptr;
    }
    BP_MemInc(BP_MEM_ID_MAX);
    if (length > 0) block->copy(reinterpret_cast<const char*>(data), length);
    return block;
}

}  // namespace

int CAdapterLensBase::SplitFrame2Nalu(unsigned char* pFrameBuf, unsigned int iFrameLen, int iChannelID) {
    CMediaChannel* slot = GetMediaChannel(iChannelID);
    if (slot == nullptr || (pFrameBuf == nullptr && iFrameLen > 0)) {
        KEP_LOGLINE_ERROR(KEP_FAIL, "Lens Base SplitFrame2Nalu", "m_iChannelID[%d]", iChannelID);
        return KEP_FAIL;
    }
    bool open = false;
    unsigned int start = 0;
    unsigned int i = 0;
    while (iFrameLen >= 4 && i <= iFrameLen - 4) {
        if (pFrameBuf[i] == 0 && pFrameBuf[i + 1] == 0 && pFrameBuf[i + 2] == 0 && pFrameBuf[i + 3] == 1) {
            if (open) {
                ACE_Message_Block* unit = CopyToBlock(pFrameBuf + start, i - start);
                if (unit == nullptr) return KEP_FAIL;
                slot->m_NaluList.push_back(unit);
            }
            open = true;
            i += 4;
            start = i;
        } else {
            ++i;
        }
    }
    if (!open) {
        KEP_LOGLINE_DEBUG("Lens Base SplitFrame2Nalu, NaluBegin Is NULL Can not found Nalu Head 00 00 00 01");
        return KEP_SUCCEED;
    }
    ACE_Message_Block* unit = CopyToBlock(pFrameBuf + start, iFrameLen - start);
    if (unit == nullptr) return KEP_FAIL;
    slot->m_NaluList.push_back(unit);
    return KEP_SUCCEED;
}

int CAdapterLensBase::H264ToRtp(unsigned char* pFrameBuf, int iFrameLen, MEDIA_DATA& strMediaData, int iChannelID,
                                bool bIsSendOverTCP, bool bNeedAddExternData, unsigned short usGmtMillsecond,
                                unsigned int uiGmtSecond, bool bPSType) {
    if (!SlotIndexValid(iChannelID)) {
        KEP_LOGLINE_ERROR(KEP_FAIL, "H264 to rtp. ", "m_iChannelID[%d]", iChannelID);
        return KEP_FAIL;
    }
    CMediaChannel* slot = GetMediaChannel(iChannelID);
    if (pFrameBuf == nullptr || iFrameLen <= 0 || slot == nullptr || slot->m_pMediaBufWithRTP == nullptr) {
        KEP_LOGLINE_ERROR(KEP_FAIL, "H264 to rtp.", "Pointer is null.");
        return KEP_FAIL;
    }
    unsigned char* video = pFrameBuf;
    unsigned int videoLen = strMediaData.nVideoSize;
    unsigned char* audio = pFrameBuf;
    unsigned int audioLen = strMediaData.nAudioSize;
    if (bPSType) {
        if (HSPspkt2ESFrm(pFrameBuf, iFrameLen, video, videoLen, audio, audioLen, iChannelID) != KEP_SUCCEED) {
            KEP_LOGLINE_DEBUG("H264 to rtp, HSPspkt2ESFrm error, video len[%u], audio len[%u]", videoLen, audioLen);
            return KEP_FAIL;
        }
    } else if (videoLen > static_cast<unsigned int>(iFrameLen) || audioLen > static_cast<unsigned int>(iFrameLen)) {
        // The sizes describe the frame: never read past it.
        KEP_LOGLINE_ERROR(KEP_FAIL, "H264 to rtp.", "frame length[%d] below video len[%u] or audio len[%u]", iFrameLen,
                          videoLen, audioLen);
        return KEP_FAIL;
    }
    if (videoLen > 0) {
        if (SplitFrame2Nalu(video, videoLen, iChannelID) != KEP_SUCCEED) {
            KEP_LOGLINE_ERROR(KEP_FAIL, "H264 to rtp.", "SplitFrame2Nalu failed, video len[%u], errno[%d]", videoLen,
                              errno);
            ReleaseUnits(slot->m_NaluList);
            return KEP_FAIL;
        }
        int ret = SendFrame(strMediaData, iChannelID, bIsSendOverTCP, bNeedAddExternData, usGmtMillsecond, uiGmtSecond);
        if (ret == KEP_VUZ_OPEN_SOCKET_ERROR) {
            KEP_LOGLINE_ERROR(KEP_VUZ_OPEN_SOCKET_ERROR, "SendFrame", "Return ErrorCode[%d]", ret);
            return ret;
        }
        if (ret != KEP_SUCCEED) {
            KEP_LOGLINE_ERROR(KEP_FAIL, "H264 to rtp.", "SendFrame error, video len[%d], audio len[%d]",
                              static_cast<int>(videoLen), static_cast<int>(audioLen));
            return KEP_FAIL;
        }
    }
    if (audioLen > 0) {
        ACE_Message_Block* unit = CopyToBlock(audio, audioLen);
        if (unit == nullptr) return KEP_FAIL;
        slot->m_NaluList.push_back(unit);
        // The video send rewrote the record: mark what follows as audio.
        strMediaData.nVideoSize = 0;
        strMediaData.nAudioSize = static_cast<uint16_t>(audioLen > 0xFFFF ? 0xFFFF : audioLen);
        int ret = SendFrame(strMediaData, iChannelID, bIsSendOverTCP, bNeedAddExternData, usGmtMillsecond, uiGmtSecond);
        if (ret == KEP_VUZ_OPEN_SOCKET_ERROR) {
            KEP_LOGLINE_ERROR(KEP_VUZ_OPEN_SOCKET_ERROR, "SendFrame", "Return ErrorCode[%d]", ret);
            return ret;
        }
        if (ret != KEP_SUCCEED) return KEP_FAIL;
    }
    return KEP_SUCCEED;
}

int CAdapterLensBase::SendHikStream(unsigned char* pFrameBuf, int iFrameLen, MEDIA_DATA& strMediaData, int iChannelID,
                                    bool bIsSendOverTCP, bool bNeedAddExternData, unsigned short usGmtMillsecond,
                                    unsigned int uiGmtSecond) {
    CMediaChannel* slot = GetMediaChannel(iChannelID);
    if (!SlotIndexValid(iChannelID) || slot == nullptr) {
        KEP_LOGLINE_INFO("H264ToRtp ChannelID Is Invalid ", "m_iChannelID[%d]", iChannelID);
        return KEP_FAIL;
    }
    if (pFrameBuf == nullptr || iFrameLen <= 0) {
        KEP_LOGLINE_ERROR(KEP_FAIL, "SendHikStream", "Pointer is null.");
        return KEP_FAIL;
    }
    ACE_Message_Block* unit = new (std::nothrow) ACE_Message_Block(static_cast<size_t>(iFrameLen) + 1);
    if (unit == nullptr || unit->size() < static_cast<size_t>(iFrameLen) + 1) {
        if (unit != nullptr) unit->release();
        errno = ENOMEM;
        return KEP_FAIL;
    }
    BP_MemInc(BP_MEM_ID_MAX);
    if (strMediaData.nVideoSize != 0) {
        char header = strMediaData.FrameType == FRAME_I ? 0x65 : 0x61;
        unit->copy(&header, 1);
        unit->copy(reinterpret_cast<const char*>(pFrameBuf), static_cast<size_t>(iFrameLen));
    } else if (strMediaData.nAudioSize != 0) {
        unit->copy(reinterpret_cast<const char*>(pFrameBuf), static_cast<size_t>(iFrameLen));
    }
    slot->m_NaluList.push_back(unit);
    int ret = SendFrame(strMediaData, iChannelID, bIsSendOverTCP, bNeedAddExternData, usGmtMillsecond, uiGmtSecond);
    if (ret != KEP_SUCCEED) {
        KEP_LOGLINE_ERROR(KEP_VUZ_OPEN_SOCKET_ERROR, "SendFrame", "Return ErrorCode[%d]", ret);
        return KEP_FAIL;
    }
    return KEP_SUCCEED;
}

int CAdapterLensBase::SendFrame(MEDIA_DATA& strMediaData, int iChannelID, bool bIsSendOverTCP, bool bHaveExternData,
                                unsigned short usGmtMillsecond, unsigned int uiGmtSecond) {
    CMediaChannel* slot = GetMediaChannel(iChannelID);
    if (!SlotIndexValid(iChannelID) || slot == nullptr) {
        KEP_LOGLINE_INFO("H264ToRtp ChannelID Is Invalid ", "m_iChannelID[%d]", iChannelID);
        return KEP_FAIL;
    }
    const bool isVideo = strMediaData.nVideoSize != 0;
    uint16_t* seq;
    uint8_t pt;
    if (isVideo) {
        slot->m_ulVideoTimestamp += strMediaData.nTimeTick;
        if (slot->m_usVideoSeqNo == 0xFFFF) slot->m_usVideoSeqNo = 0;
        seq = &slot->m_usVideoSeqNo;
        pt = VideoPayloadType(strMediaData.eVideoFormatType);
    } else {
        slot->m_ulAudioTimestamp += strMediaData.nTimeTick;
        if (slot->m_usAudioSeqNo == 0xFFFF) slot->m_usAudioSeqNo = 0;
        seq = &slot->m_usAudioSeqNo;
        pt = AudioPayloadType(strMediaData.eAudioFormatType);
    }
    const uint32_t timestamp = static_cast<uint32_t>(isVideo ? slot->m_ulVideoTimestamp : slot->m_ulAudioTimestamp);
    const HeaderTemplate tmpl(bHaveExternData, pt, timestamp, usGmtMillsecond, uiGmtSecond);
    const STREAM_TYPE_EX kind = static_cast<STREAM_TYPE_EX>(StreamKindOfSlot(iChannelID));

    // Builds one packet from up to two payload parts and hands it over.
    // 0, 1 (nothing can be sent: the call ends) or the callback's 189115004.
    auto sendPacket = [&](bool marker, const uint8_t* head, size_t headLen, const uint8_t* body,
                          size_t bodyLen) -> int {
        ACE_Message_Block* buf = slot->m_pMediaBufWithRTP;
        const size_t rtpLen = tmpl.length + headLen + bodyLen;
        if (buf->size() < TCP_PREFIX_LEN + rtpLen) {
            KEP_LOGLINE_ERROR(
                KEP_VUZ_MEDIA_BUF_WITH_RTP_INVALID, "SendFrame:", "packet buffer of %u bytes below %u, StreamType[%d].",
                static_cast<unsigned>(buf->size()), static_cast<unsigned>(TCP_PREFIX_LEN + rtpLen), iChannelID);
            return KEP_FAIL;
        }
        if (!isVideo && strMediaData.nAudioSize == 0) return KEP_FAIL;
        if (slot->m_pSendStreamFunc == nullptr) {
            KEP_LOGLINE_ERROR(KEP_FAIL, "SendFrame:", "no stream callback, StreamType[%d].", iChannelID);
            return KEP_FAIL;
        }
        buf->reset();
        uint8_t* base = reinterpret_cast<uint8_t*>(buf->wr_ptr());
        uint8_t* rtp = base + TCP_PREFIX_LEN;
        memcpy(rtp, tmpl.bytes, tmpl.length);
        rtp[1] = static_cast<uint8_t>((marker ? 0x80 : 0) | pt);
        ++*seq;
        Put16(rtp + 2, *seq);
        if (headLen > 0) memcpy(rtp + tmpl.length, head, headLen);
        if (bodyLen > 0) memcpy(rtp + tmpl.length + headLen, body, bodyLen);
        uint8_t* start = rtp;
        size_t total = rtpLen;
        if (bIsSendOverTCP) {
            base[0] = '$';
            base[1] = static_cast<uint8_t>(isVideo ? TCP_CHANNEL_VIDEO : TCP_CHANNEL_AUDIO);
            Put16(base + 2, static_cast<uint16_t>(rtpLen));
            start = base;
            total += TCP_PREFIX_LEN;
        }
        buf->wr_ptr(TCP_PREFIX_LEN + rtpLen);
        strMediaData.pDataBuf = start;
        if (isVideo) {
            strMediaData.nVideoSize = static_cast<uint32_t>(total);
        } else {
            strMediaData.nAudioSize = static_cast<uint16_t>(total);
        }
        strMediaData.eTransProtocol = bIsSendOverTCP ? RTP_OVER_TCP : RTP_OVER_UDP;
        return slot->m_pSendStreamFunc(strMediaData, kind) == KEP_VUZ_OPEN_SOCKET_ERROR ? KEP_VUZ_OPEN_SOCKET_ERROR
                                                                                        : KEP_SUCCEED;
    };

    while (!slot->m_NaluList.empty()) {
        ACE_Message_Block* unit = slot->m_NaluList.front();
        slot->m_NaluList.pop_front();
        if (slot->m_pMediaBufWithRTP == nullptr) {
            KEP_LOGLINE_ERROR(KEP_VUZ_MEDIA_BUF_WITH_RTP_INVALID,
                              "SendFrame:", "m_pMediaBufWithRTP is invalid! StreamType[%d].", iChannelID);
            if (unit != nullptr) {
                unit->release();
                BP_MemDec(BP_MEM_ID_MAX);
            }
            continue;
        }
        const uint8_t* data = unit == nullptr ? nullptr : reinterpret_cast<const uint8_t*>(unit->rd_ptr());
        const size_t len = unit == nullptr ? 0 : unit->length();
        int ret = KEP_SUCCEED;
        if (len <= static_cast<size_t>(MAX_UNIT_PAYLOAD)) {
            ret = sendPacket(true, nullptr, 0, data, len);
        } else {
            const size_t count = (len + MAX_UNIT_PAYLOAD - 1) / MAX_UNIT_PAYLOAD;
            for (size_t i = 0; i < count && ret == KEP_SUCCEED; ++i) {
                const bool last = i == count - 1;
                size_t from = i * MAX_UNIT_PAYLOAD;
                size_t to = from + MAX_UNIT_PAYLOAD < len ? from + MAX_UNIT_PAYLOAD : len;
                uint8_t head[3];
                size_t headLen;
                if (pt == PT_H265) {
                    head[0] = 0x62;
                    head[1] = 0x01;
                    head[2] = static_cast<uint8_t>(((data[0] >> 1) & 0x3F) | (i == 0 ? 0x80 : 0) | (last ? 0x40 : 0));
                    headLen = 3;
                    if (i == 0) from = 2;  // the two-byte NAL header is carried by the FU header
                } else {
                    head[0] = static_cast<uint8_t>((data[0] & 0xE0) | 28);
                    head[1] = static_cast<uint8_t>((data[0] & 0x1F) | (i == 0 ? 0x80 : 0) | (last ? 0x40 : 0));
                    headLen = 2;
                    if (i == 0) from = 1;  // the NAL header byte is replaced by the FU header
                }
                ret = sendPacket(last, head, headLen, data + from, to - from);
            }
        }
        if (unit != nullptr) {
            unit->release();
            BP_MemDec(BP_MEM_ID_MAX);
        }
        if (ret == KEP_VUZ_OPEN_SOCKET_ERROR) {
            KEP_LOGLINE_ERROR(KEP_VUZ_OPEN_SOCKET_ERROR, "m_pSendStreamFunc(SendMediaOverSocket)",
                              "Return ErrorCode[%d]", ret);
            ReleaseUnits(slot->m_NaluList);
            return ret;
        }
        if (ret != KEP_SUCCEED) {
            ReleaseUnits(slot->m_NaluList);
            return KEP_FAIL;
        }
    }
    return KEP_SUCCEED;
}

bool CAdapterLensBase::DoSendVideoFrame(const MEDIA_DATA& struMediaData, const STREAM_TYPE_EX& streamType) {
    int index = static_cast<int>(streamType) + (struMediaData.eTransProtocol == RTP_OVER_TCP ? 11 : 0);
    CMediaChannel* slot = SlotIndexValid(index) ? GetMediaChannel(index) : nullptr;
    if (slot == nullptr) {
        KEP_LOGLINE_ERROR(KEP_FAIL, "ChannelID is out of range ", "channelID=%d", index);
        return false;
    }
    if (slot->m_pSendStreamFunc == nullptr) {
        KEP_LOGLINE_ERROR(KEP_FAIL, "DoSendVideoFrame", "no stream callback, channelID=%d", index);
        return false;
    }
    slot->m_pSendStreamFunc(struMediaData, streamType);
    return true;
}

ACE_Message_Block* CAdapterLensBase::CreateMediaHeartBeatPkt() {
    ACE_Message_Block* mb = new (std::nothrow) ACE_Message_Block(0, ACE_Message_Block::MB_PROTO);
    if (mb == nullptr) {
        KEP_LOGLINE_NULLPTR("Point mb is null.");
        return nullptr;
    }
    BP_MemInc(BP_MEM_ID_MAX);
    KEP_LOGLINE_DEBUG("CreateMediaHeartBeatPkt");
    return mb;
}

int CAdapterLensBase::EncodeRspSDP(const CStreamParam* pStreamParam, std::string& strSDP) {
    strSDP.clear();
    if (pStreamParam == nullptr) {
        KEP_LOGLINE_NULLPTR("Point pStreamParam is null.");
        return KEP_NULL_POINTER;
    }
    return CServiceSDP().EncodeSDP(pStreamParam->m_strSrcCode, pStreamParam, strSDP, true);
}
