// Metadata packing and sending of the channel base: face and vehicle results
// and heartbeats in the three-layer TLV form, cut into RTP packets of payload
// type 107 (0xAA before each chunk) on the channel's metadata slots. Two ways
// in: records in ordinary memory (collected encoding) and records in paged
// memory (streamed encoding, pictures copied page by page).
#include <arpa/inet.h>

#include <atomic>
#include <cstring>

#include "AdapterDevBase.h"
#include "AdapterLensBase.h"
#include "BPOSTime.h"
#include "KepErrorCode.h"
#include "KepLogLine.h"
#include "MemHandler.h"
#include "utils_tlv_codec.h"
#include "vuz_adapter_metadata.h"

namespace {

const unsigned long META_CHUNK = 1390;
const size_t TCP_PREFIX_LEN = 4;
const size_t RTP_HEADER_LEN = 12;
const uint8_t META_PAYLOAD_TYPE = 107;
const uint8_t META_MARK_BYTE = 0xAA;
const char TCP_CHANNEL_META = 4;
const uint32_t MAX_FACES = 16;
const int HEART_BEAT_VALUE = 0x54425448;

// Object identifiers of vehicle results, shared by all channels of the process.
std::atomic<uint64_t> allID{0};

// A rectangle as its 8 little-endian bytes.
struct RectBytes {
    unsigned char b[8];
    explicit RectBytes(const ObjectRect& r) {
        META_RECT_S rect;
        GetPlateRect(rect, r);
        const uint16_t v[4] = {rect.usX, rect.usY, rect.usWidth, rect.usHeight};
        for (int i = 0; i < 4; ++i) {
            b[2 * i] = static_cast<unsigned char>(v[i]);
            b[2 * i + 1] = static_cast<unsigned char>(v[i] >> 8);
        }
    }
    RectBytes(int16_t x, int16_t y, int16_t w, int16_t h) {
        const int16_t v[4] = {x, y, w, h};
        for (int i = 0; i < 4; ++i) {
            b[2 * i] = static_cast<unsigned char>(static_cast<uint16_t>(v[i]));
            b[2 * i + 1] = static_cast<unsigned char>(static_cast<uint16_t>(v[i]) >> 8);
        }
    }
};

// The plate text up to its first zero (at most 16 bytes) and one zero byte.
struct PlateText {
    unsigned char b[17];
    unsigned long length;
    explicit PlateText(const char (&text)[16]) {
        size_t n = strnlen(text, sizeof(text));
        memcpy(b, text, n);
        b[n] = 0;
        length = static_cast<unsigned long>(n + 1);
    }
};

uint64_t ObjectId(uint64_t high, uint64_t low) { return (high << 32) + low; }

// The record at the read pointer of the handler's head page, copied out
// (the page gives no alignment); false when the page cannot hold one.
template <typename T>
bool RecordOf(const MemHandler* handler, T& out) {
    if (handler == nullptr || handler->GetHead() == nullptr) return false;
    const ACE_Message_Block* head = handler->GetHead();
    size_t used = static_cast<size_t>(head->rd_ptr() - head->base());
    if (head->size() < used || head->size() - used < sizeof(T) || handler->GetLength() < used + sizeof(T)) {
        return false;
    }
    memcpy(&out, head->rd_ptr(), sizeof(T));
    return true;
}

// Nests a finished lower encoder (collected way) and clears it.
bool Nest(TLV_Encoder& upper, int type, TLV_Encoder& lower) {
    bool ok = lower.Encode() == 0 && upper.PutValue(type, lower) == 0;
    lower.Clear();
    return ok;
}

// Nests a finished lower encoder (streamed way) and clears it.
bool NestEx(TLV_Encoder& upper, int type, TLV_Encoder& lower) {
    bool ok = upper.EncodeMemBuf(type, 0, lower.GetMemBufLength(), lower.GetMemHandler()) == 0;
    lower.Clear();
    return ok;
}

}  // namespace

void GetPlateRect(META_RECT_S& rect, const ObjectRect& objectRect) {
    rect.usX = objectRect.x;
    rect.usY = objectRect.y;
    rect.usWidth = objectRect.width;
    rect.usHeight = objectRect.height;
}

// ---- plain way ----

int CAdapterLensBase::FaceMetaDataToTLV(const FaceRects* pFaceInfo, TLV_Encoder& TlvEncoderL1) {
    if (pFaceInfo == nullptr) {
        KEP_LOGLINE_NULLPTR("Point metaData is null.");
        return KEP_FAIL;
    }
    TLV_Encoder l2;
    TLV_Encoder l3;
    bool ok = l3.PutValue(PTS, static_cast<unsigned long long>(pFaceInfo->uiTimeStampL)) == 0 && Nest(l2, COMMON, l3);
    if (ok && pFaceInfo->pPanoramaPicBuf != nullptr) {
        ok = pFaceInfo->ulPanoramaPicsize <= 0xFFFFFFFFull &&
             l3.PutValue(FACE_PANORAMA, pFaceInfo->pPanoramaPicBuf,
                         static_cast<unsigned long>(pFaceInfo->ulPanoramaPicsize)) == 0 &&
             l3.PutValue(FACE_PIC_TIME, static_cast<unsigned long long>(pFaceInfo->uAlarmTime)) == 0 &&
             Nest(l2, TARGET, l3);
    }
    uint32_t count = pFaceInfo->count < MAX_FACES ? pFaceInfo->count : MAX_FACES;
    for (uint32_t i = 0; ok && i < count; ++i) {
        const FaceRect& f = pFaceInfo->faces[i];
        if (f.pfacebuf == nullptr) continue;
        RectBytes pos(f.x, f.y, f.width, f.height);
        KEP_LOGLINE_DEBUG("face[%u] rect x[%d] y[%d] w[%d] h[%d]", i, f.x, f.y, f.width, f.height);
        ok = l3.PutValue(FACE_POS, pos.b, sizeof(pos.b)) == 0 && l3.PutValue(FACE_SCORE, f.neighbors) == 0 &&
             l3.PutValue(FACE_ANGLE, f.angle) == 0 &&
             l3.PutValue(FACE_ID, static_cast<unsigned long long>(f.ulfaceid)) == 0 &&
             l3.PutValue(GLOBAL_OBJID,
                         static_cast<unsigned long long>(ObjectId(pFaceInfo->uiTimeStampL, f.ulfaceid))) == 0 &&
             l3.PutValue(FACE_PIC_TIME, static_cast<unsigned long long>(f.uFaceTime)) == 0 &&
             f.ulsize <= 0xFFFFFFFFull &&
             l3.PutValue(FACE_PIC, f.pfacebuf, static_cast<unsigned long>(f.ulsize)) == 0 && Nest(l2, TARGET, l3);
    }
    ok = ok && Nest(TlvEncoderL1, METADATA_TYPE, l2);
    if (!ok) {
        KEP_LOGLINE_DEBUG("the result of lResult is KEP_FAIL.");
        return KEP_FAIL;
    }
    return TlvEncoderL1.Encode() == 0 ? KEP_SUCCEED : KEP_FAIL;
}

int CAdapterLensBase::ITSMetaDataToTLV(const ITSPlates* p, TLV_Encoder& TlvEncoderL1) {
    if (p == nullptr) {
        KEP_LOGLINE_NULLPTR("Point metaData is null.");
        return KEP_FAIL;
    }
    const VT_ITS_VEHICLE_INFO& v = p->vehicleInfo;
    TLV_Encoder l2;
    TLV_Encoder l3;
    PlateText plate(v.stPlateInfo.cPlateLicense);
    RectBytes platePos(p->stPlatePos), platePosCom(p->platePosCom), platePosAbs(p->platePosAbs),
        vehiclePosCom(p->vehiclePosCom), vehiclePosAbs(p->vehiclePosAbs);
    uint64_t objectId = ObjectId(v.uiSnapTime, allID.fetch_add(1));
    bool ok = l3.PutValue(PTS, static_cast<unsigned long long>(v.uiSnapTime)) == 0 && Nest(l2, COMMON, l3);
    ok = ok && l3.PutValue(LANE_ID, v.cLaneChannel) == 0 &&
         l3.PutValue(VEHICLE_TYPE_VT, v.stVehicleInfo.cVehicleType) == 0 &&
         l3.PutValue(VEHICLE_COLOR, v.stVehicleInfo.cVehicleColor) == 0 &&
         l3.PutValue(PLATE_TYPE, v.stPlateInfo.cPlateType) == 0 &&
         l3.PutValue(PLATE_COLOR, v.stPlateInfo.cPlateColor) == 0 &&
         l3.PutValue(PLATE_CHAR, plate.b, plate.length) == 0 &&
         l3.PutValue(PIC_SNAPSHOT_TIME, static_cast<unsigned long long>(v.uiSnapTime)) == 0 &&
         l3.PutValue(VEHICLE_SPEED, static_cast<int>(v.stVehicleInfo.iVehicleSpeed)) == 0 &&
         l3.PutValue(PLATE_POS, platePos.b, 8) == 0 && l3.PutValue(PLATE_POS_COM, platePosCom.b, 8) == 0 &&
         l3.PutValue(PLATE_POS_ABS, platePosAbs.b, 8) == 0 && l3.PutValue(VEHICLE_POS_COM, vehiclePosCom.b, 8) == 0 &&
         l3.PutValue(VEHICLE_POS_ABS, vehiclePosAbs.b, 8) == 0;
    if (ok && p->astPicInfos[1].ptrPicBuffer != nullptr) {
        ok = l3.PutValue(PLATE_PIC, p->astPicInfos[1].ptrPicBuffer, p->astPicInfos[1].iPicLen) == 0;
    }
    if (ok && p->astPicInfos[0].ptrPicBuffer != nullptr) {
        ok = l3.PutValue(PANORAMA_PIC, p->astPicInfos[0].ptrPicBuffer, p->astPicInfos[0].iPicLen) == 0;
    }
    ok = ok && l3.PutValue(GLOBAL_OBJID, static_cast<unsigned long long>(objectId)) == 0 && Nest(l2, TARGET, l3) &&
         Nest(TlvEncoderL1, METADATA_TYPE, l2);
    if (!ok) {
        KEP_LOGLINE_DEBUG("the result of iResult is KEP_FAIL.");
        return KEP_FAIL;
    }
    return TlvEncoderL1.Encode() == 0 ? KEP_SUCCEED : KEP_FAIL;
}

int CAdapterLensBase::GetMetaTlv(METADATE_TYPE metaDataType, const void* metaData, TLV_Encoder& tlvEncoderL1) {
    if (metaDataType == METADATE_TYPE_FACE)
        return FaceMetaDataToTLV(static_cast<const FaceRects*>(metaData), tlvEncoderL1);
    if (metaDataType == METADATA_TYPE_HEART_BEAT) {
        return tlvEncoderL1.PutValue(HEART_BEART_TYPE, HEART_BEAT_VALUE) == 0 && tlvEncoderL1.Encode() == 0
                   ? KEP_SUCCEED
                   : KEP_FAIL;
    }
    const ITSPlates* plates = static_cast<const ITSPlates*>(metaData);
    if (plates == nullptr) {
        KEP_LOGLINE_NULLPTR("Point metaData is null.");
        return KEP_FAIL;
    }
    KEP_LOGLINE_DEBUG("ITSMetaDataToTLV,Lens[%s] IP[%s]: PlateColor[%d],PlateType[%d],ViechleColor[%d],ViechleType[%d]",
                      GetSubDevID(), GetParentDev().GetIP().c_str(), plates->vehicleInfo.stPlateInfo.cPlateColor,
                      plates->vehicleInfo.stPlateInfo.cPlateType, plates->vehicleInfo.stVehicleInfo.cVehicleColor,
                      plates->vehicleInfo.stVehicleInfo.cVehicleType);
    return ITSMetaDataToTLV(plates, tlvEncoderL1);
}

int CAdapterLensBase::MetaDataToRtpAndSend(METADATE_TYPE enMetaDataType, const void* pMetaData, int iChannelID,
                                           void* pUserInfo, bool bIsSendOverTCP) {
    if (pUserInfo == nullptr) {
        KEP_LOGLINE_NULLPTR("Point pUserInfo is null.");
        return KEP_FAIL;
    }
    TLV_Encoder encoder;
    int ret = GetMetaTlv(enMetaDataType, pMetaData, encoder);
    if (ret != KEP_SUCCEED) {
        KEP_LOGLINE_ERROR(ret, "MetaDataToTLV fail", "MetaDataType[%d]", static_cast<int>(enMetaDataType));
        return ret;
    }
    if (m_usMetaDataSeqNo == 0xFFFF) m_usMetaDataSeqNo = 0;
    CMediaChannel* slot = GetMediaChannel(iChannelID);
    ACE_Message_Block* buf = slot == nullptr ? nullptr : slot->m_pMediaBufWithRTP;
    if (buf == nullptr || buf->size() < TCP_PREFIX_LEN + RTP_HEADER_LEN + 1 + META_CHUNK) {
        KEP_LOGLINE_ERROR(KEP_VUZ_MEDIA_BUF_WITH_RTP_INVALID,
                          "SendFrame:", "m_pMediaBufWithRTP is invalid! StreamType[%d].", iChannelID);
        return KEP_VUZ_MEDIA_BUF_WITH_RTP_INVALID;
    }
    const unsigned char* message = encoder.GetTlvBuf();
    unsigned long length = encoder.GetTlvDataLen();
    for (unsigned long sent = 0; sent < length;) {
        unsigned long chunk = length - sent > META_CHUNK ? META_CHUNK : length - sent;
        buf->reset();
        PackRtpHead(sent + chunk == length, bIsSendOverTCP, iChannelID, 0);
        buf->copy(reinterpret_cast<const char*>(message + sent), chunk);
        if (bIsSendOverTCP) SetTcpInter(htons(static_cast<uint16_t>(buf->length() - TCP_PREFIX_LEN)), iChannelID);
        if (SendMediaData(enMetaDataType, pUserInfo, bIsSendOverTCP, iChannelID) != KEP_SUCCEED) {
            KEP_LOGLINE_ERROR(KEP_VUZ_OPEN_SOCKET_ERROR, "SendMeidaData:", "Lens[%s] IP[%s]", GetSubDevID(),
                              GetParentDev().GetIP().c_str());
            return KEP_VUZ_OPEN_SOCKET_ERROR;
        }
        sent += chunk;
    }
    if (length > META_CHUNK) {
        KEP_LOGLINE_DEBUG("MetaDataToRtpAndSend,Lens[%s] IP[%s]send success, MetaDataType[%d:%s],len[%lu]",
                          GetSubDevID(), GetParentDev().GetIP().c_str(), static_cast<int>(enMetaDataType),
                          enMetaDataType == METADATE_TYPE_FACE ? "Face" : "Plate", length);
    }
    return KEP_SUCCEED;
}

// ---- paged way ----

int CAdapterLensBase::FaceInfoMetaDataToTLVEx(const FaceRects* pFaceInfo, TLV_Encoder& tlvEncoderL,
                                              const MemHandler* faceMemHandler, unsigned int index) {
    if (pFaceInfo == nullptr || faceMemHandler == nullptr || index >= MAX_FACES) return KEP_FAIL;
    const FaceRect& f = pFaceInfo->faces[index];
    RectBytes pos(f.x, f.y, f.width, f.height);
    KEP_LOGLINE_DEBUG("face[%u] rect x[%d] y[%d] w[%d] h[%d]", index, f.x, f.y, f.width, f.height);
    bool ok = tlvEncoderL.EncodePtrValue(FACE_POS, pos.b, 8) == 0 &&
              tlvEncoderL.EncodeValue(FACE_SCORE, f.neighbors, 2) == 0 &&
              tlvEncoderL.EncodeValue(FACE_ANGLE, f.angle, 2) == 0 &&
              tlvEncoderL.EncodeValue(FACE_ID, static_cast<uint64_t>(f.ulfaceid), 8) == 0 &&
              tlvEncoderL.EncodeValue(GLOBAL_OBJID, ObjectId(pFaceInfo->uiTimeStampL, f.ulfaceid), 8) == 0 &&
              tlvEncoderL.EncodeValue(FACE_PIC_TIME, static_cast<uint64_t>(f.uFaceTime), 8) == 0 &&
              f.facebufPos <= 0xFFFFFFFFull && f.ulsize <= 0xFFFFFFFFull &&
              tlvEncoderL.EncodeMemBuf(FACE_PIC, static_cast<unsigned int>(f.facebufPos),
                                       static_cast<unsigned int>(f.ulsize), *faceMemHandler) == 0;
    if (!ok) {
        KEP_LOGLINE_DEBUG("the result of lResult is KEP_FAIL.");
        return KEP_FAIL;
    }
    return KEP_SUCCEED;
}

int CAdapterLensBase::FaceMetaDataToTLVEx(const MemHandler* faceMemHandler, TLV_Encoder& TlvEncoderL1) {
    FaceRects rec;
    if (!RecordOf(faceMemHandler, rec)) {
        KEP_LOGLINE_NULLPTR("Point metaData is null.");
        return KEP_FAIL;
    }
    TLV_Encoder l2;
    TLV_Encoder l3;
    bool ok = l3.EncodeValue(PTS, static_cast<uint64_t>(rec.uiTimeStampL), 8) == 0 && NestEx(l2, COMMON, l3);
    if (ok && rec.panoramaPicBufPos != 0) {
        ok = rec.panoramaPicBufPos <= 0xFFFFFFFFull && rec.ulPanoramaPicsize <= 0xFFFFFFFFull &&
             l3.EncodeMemBuf(FACE_PANORAMA, static_cast<unsigned int>(rec.panoramaPicBufPos),
                             static_cast<unsigned int>(rec.ulPanoramaPicsize), *faceMemHandler) == 0 &&
             l3.EncodeValue(FACE_PIC_TIME, static_cast<uint64_t>(rec.uAlarmTime), 8) == 0 && NestEx(l2, TARGET, l3);
    }
    uint32_t count = rec.count < MAX_FACES ? rec.count : MAX_FACES;
    for (uint32_t i = 0; ok && i < count; ++i) {
        if (rec.faces[i].facebufPos == 0) {
            KEP_LOGLINE_ERROR(KEP_FAIL, "MetaDataToTLV fail", "pFaceInfo->faces[%u].facebufPos is 0", i);
            continue;
        }
        ok = FaceInfoMetaDataToTLVEx(&rec, l3, faceMemHandler, i) == KEP_SUCCEED && NestEx(l2, TARGET, l3);
    }
    ok = ok && NestEx(TlvEncoderL1, METADATA_TYPE, l2);
    if (!ok) {
        KEP_LOGLINE_DEBUG("the result of lResult is KEP_FAIL.");
        return KEP_FAIL;
    }
    return KEP_SUCCEED;
}

int CAdapterLensBase::ITSVehicleMetaDataToTLVEx(const ITSPlatesTrim* p, TLV_Encoder& tlvEncoderL) {
    if (p == nullptr) return KEP_FAIL;
    const VT_ITS_VEHICLE_INFO_TRIM& v = p->vehicleInfo;
    PlateText plate(v.stPlateInfo.cPlateLicense);
    bool ok = tlvEncoderL.EncodeValue(LANE_ID, v.cLaneChannel, 1) == 0 &&
              tlvEncoderL.EncodeValue(VEHICLE_TYPE_VT, v.stVehicleInfo.cVehicleType, 1) == 0 &&
              tlvEncoderL.EncodeValue(VEHICLE_COLOR, v.stVehicleInfo.cVehicleColor, 1) == 0 &&
              tlvEncoderL.EncodeValue(PLATE_TYPE, v.stPlateInfo.cPlateType, 1) == 0 &&
              tlvEncoderL.EncodeValue(PLATE_COLOR, v.stPlateInfo.cPlateColor, 1) == 0 &&
              tlvEncoderL.EncodePtrValue(PLATE_CHAR, plate.b, static_cast<unsigned int>(plate.length)) == 0 &&
              tlvEncoderL.EncodeValue(PIC_SNAPSHOT_TIME, static_cast<uint64_t>(v.uiSnapTime), 8) == 0 &&
              tlvEncoderL.EncodeValue(VEHICLE_SPEED, static_cast<int32_t>(v.stVehicleInfo.iVehicleSpeed), 4) == 0;
    if (!ok) {
        KEP_LOGLINE_DEBUG("the result of iResult is KEP_FAIL.");
        return KEP_FAIL;
    }
    return KEP_SUCCEED;
}

int CAdapterLensBase::ITSPlateRectMetaDataToTLVEx(const ITSPlatesTrim* p, TLV_Encoder& tlvEncoderL) {
    if (p == nullptr) return KEP_FAIL;
    RectBytes platePos(p->stPlatePos), platePosCom(p->platePosCom), platePosAbs(p->platePosAbs),
        vehiclePosCom(p->vehiclePosCom), vehiclePosAbs(p->vehiclePosAbs);
    bool ok = tlvEncoderL.EncodePtrValue(PLATE_POS, platePos.b, 8) == 0 &&
              tlvEncoderL.EncodePtrValue(PLATE_POS_COM, platePosCom.b, 8) == 0 &&
              tlvEncoderL.EncodePtrValue(PLATE_POS_ABS, platePosAbs.b, 8) == 0 &&
              tlvEncoderL.EncodePtrValue(VEHICLE_POS_COM, vehiclePosCom.b, 8) == 0 &&
              tlvEncoderL.EncodePtrValue(VEHICLE_POS_ABS, vehiclePosAbs.b, 8) == 0;
    if (!ok) {
        KEP_LOGLINE_DEBUG("the result of iResult is KEP_FAIL.");
        return KEP_FAIL;
    }
    return KEP_SUCCEED;
}

int CAdapterLensBase::ITSMetaDataToTLVEx(const MemHandler* plateMemHandler, TLV_Encoder& TlvEncoderL1) {
    ITSPlatesTrim rec;
    if (!RecordOf(plateMemHandler, rec)) {
        KEP_LOGLINE_NULLPTR("Point metaData is null.");
        return KEP_FAIL;
    }
    uint64_t objectId = ObjectId(rec.vehicleInfo.uiSnapTime, allID.fetch_add(1));
    TLV_Encoder l2;
    TLV_Encoder l3;
    bool ok = l3.EncodeValue(PTS, static_cast<uint64_t>(rec.vehicleInfo.uiSnapTime), 8) == 0 && NestEx(l2, COMMON, l3);
    ok = ok && ITSVehicleMetaDataToTLVEx(&rec, l3) == KEP_SUCCEED &&
         ITSPlateRectMetaDataToTLVEx(&rec, l3) == KEP_SUCCEED;
    if (ok && rec.astPicInfos[1].picBufferPos != 0) {
        ok = l3.EncodeMemBuf(PLATE_PIC, rec.astPicInfos[1].picBufferPos, rec.astPicInfos[1].iPicLen,
                             *plateMemHandler) == 0;
    }
    if (ok && rec.astPicInfos[0].picBufferPos != 0) {
        ok = l3.EncodeMemBuf(PANORAMA_PIC, rec.astPicInfos[0].picBufferPos, rec.astPicInfos[0].iPicLen,
                             *plateMemHandler) == 0;
    }
    ok = ok && l3.EncodeValue(GLOBAL_OBJID, objectId, 8) == 0 && NestEx(l2, TARGET, l3) &&
         NestEx(TlvEncoderL1, METADATA_TYPE, l2);
    if (!ok) {
        KEP_LOGLINE_DEBUG("the result of iResult is KEP_FAIL.");
        return KEP_FAIL;
    }
    return KEP_SUCCEED;
}

int CAdapterLensBase::GetMetaTlvEx(METADATE_TYPE metaDataType, const void* metaData, TLV_Encoder& tlvEncoderL1) {
    const MemHandler* handler = static_cast<const MemHandler*>(metaData);
    if (metaDataType == METADATE_TYPE_FACE) return FaceMetaDataToTLVEx(handler, tlvEncoderL1);
    if (metaDataType == METADATA_TYPE_HEART_BEAT) {
        return tlvEncoderL1.EncodeValue(HEART_BEART_TYPE, HEART_BEAT_VALUE, 4) == 0 ? KEP_SUCCEED : KEP_FAIL;
    }
    ITSPlatesTrim rec;
    if (!RecordOf(handler, rec)) {
        KEP_LOGLINE_NULLPTR("Point metaData is null.");
        return KEP_FAIL;
    }
    KEP_LOGLINE_DEBUG("ITSMetaDataToTLV,Lens[%s] IP[%s]: PlateColor[%d],PlateType[%d],ViechleColor[%d],ViechleType[%d]",
                      GetSubDevID(), GetParentDev().GetIP().c_str(), rec.vehicleInfo.stPlateInfo.cPlateColor,
                      rec.vehicleInfo.stPlateInfo.cPlateType, rec.vehicleInfo.stVehicleInfo.cVehicleColor,
                      rec.vehicleInfo.stVehicleInfo.cVehicleType);
    return ITSMetaDataToTLVEx(handler, tlvEncoderL1);
}

unsigned long long CAdapterLensBase::GetPts(METADATE_TYPE metaDataType, const void* metaData) {
    const MemHandler* handler = static_cast<const MemHandler*>(metaData);
    if (metaDataType == METADATE_TYPE_FACE) {
        FaceRects rec;
        if (!RecordOf(handler, rec)) {
            KEP_LOGLINE_NULLPTR("Point metaData is null.");
            return 0;
        }
        return rec.uiTimeStampL;
    }
    if (metaDataType == METADATA_TYPE_HEART_BEAT)
        return static_cast<unsigned long long>(BP::OSTime::Instance()->Time());
    ITSPlatesTrim rec;
    if (!RecordOf(handler, rec)) {
        KEP_LOGLINE_NULLPTR("Point metaData is null.");
        return 1;
    }
    return rec.vehicleInfo.uiSnapTime;
}

int CAdapterLensBase::MetaDataToRtpAndSendEx(METADATE_TYPE metaDataType, const void* metaData, int channelID,
                                             void* userInfo, bool isSendOverTCP) {
    if (userInfo == nullptr) {
        KEP_LOGLINE_NULLPTR("Point userInfo is null.");
        return KEP_FAIL;
    }
    unsigned long long pts = GetPts(metaDataType, metaData);
    TLV_Encoder encoder;
    if (GetMetaTlvEx(metaDataType, metaData, encoder) != KEP_SUCCEED) {
        KEP_LOGLINE_ERROR(KEP_FAIL, "MetaDataToTLV fail", "MetaDataType[%d]", static_cast<int>(metaDataType));
        return KEP_FAIL;
    }
    unsigned int ret = SendMetaData(metaDataType, userInfo, channelID, encoder.GetMemHandler(),
                                    encoder.GetMemBufLength(), isSendOverTCP, pts);
    if (ret == KEP_VUZ_OPEN_SOCKET_ERROR) {
        KEP_LOGLINE_ERROR(KEP_VUZ_OPEN_SOCKET_ERROR, "m_pSendStreamFunc(SendMediaOverSocket)",
                          "Lens[%s] IP[%s],Return ErrorCode[%d]", GetSubDevID(), GetParentDev().GetIP().c_str(),
                          static_cast<int>(ret));
    }
    return static_cast<int>(ret);
}

unsigned int CAdapterLensBase::SendMetaData(METADATE_TYPE metaDataType, void* userInfo, int channelID,
                                            const MemHandler& tlvMem, unsigned long ulMetaDataTlvlen,
                                            bool isSendOverTCP, unsigned long long ullPts) {
    if (m_usMetaDataSeqNo == 0xFFFF) m_usMetaDataSeqNo = 0;
    CMediaChannel* slot = GetMediaChannel(channelID);
    ACE_Message_Block* buf = slot == nullptr ? nullptr : slot->m_pMediaBufWithRTP;
    if (buf == nullptr || buf->size() < TCP_PREFIX_LEN + RTP_HEADER_LEN + 1 + META_CHUNK) {
        KEP_LOGLINE_ERROR(KEP_VUZ_MEDIA_BUF_WITH_RTP_INVALID,
                          "SendFrame:", "m_pMediaBufWithRTP is invalid! StreamType[%d].", channelID);
        return KEP_VUZ_MEDIA_BUF_WITH_RTP_INVALID;
    }
    for (unsigned long sent = 0; sent < ulMetaDataTlvlen;) {
        unsigned long chunk = ulMetaDataTlvlen - sent > META_CHUNK ? META_CHUNK : ulMetaDataTlvlen - sent;
        buf->reset();
        PackRtpHead(sent + chunk == ulMetaDataTlvlen, isSendOverTCP, channelID, ullPts);
        if (tlvMem.MemcpyToChar(buf->wr_ptr(), static_cast<unsigned int>(chunk), static_cast<unsigned int>(sent)) !=
            0) {
            // A packet with bytes that are not the message's is never sent.
            KEP_LOGLINE_ERROR(KEP_VUZ_MEDIA_BUF_WITH_RTP_INVALID,
                              "SendFrame:", "MemcpyToChar failed! uiAlreadyCopyLen:%u,StreamType[%d].",
                              static_cast<unsigned>(sent), channelID);
            return KEP_FAIL;
        }
        buf->wr_ptr(chunk);
        if (isSendOverTCP) SetTcpInter(htons(static_cast<uint16_t>(buf->length() - TCP_PREFIX_LEN)), channelID);
        if (SendMediaData(metaDataType, userInfo, isSendOverTCP, channelID) != KEP_SUCCEED) {
            return KEP_VUZ_OPEN_SOCKET_ERROR;
        }
        sent += chunk;
    }
    KEP_LOGLINE_DEBUG("MetaDataToRtpAndSend,Lens[%s] IP[%s]send success, MetaDataType[%d:%s],len[%lu]", GetSubDevID(),
                      GetParentDev().GetIP().c_str(), static_cast<int>(metaDataType),
                      metaDataType == METADATE_TYPE_FACE ? "Face" : "Plate", ulMetaDataTlvlen);
    return KEP_SUCCEED;
}

// ---- packets ----

void CAdapterLensBase::PackRtpHead(bool isLast, bool isSendOverTCP, int channelID, unsigned long long pts) {
    CMediaChannel* slot = GetMediaChannel(channelID);
    if (slot == nullptr || slot->m_pMediaBufWithRTP == nullptr) return;
    ACE_Message_Block* buf = slot->m_pMediaBufWithRTP;
    if (isSendOverTCP) buf->wr_ptr(TCP_PREFIX_LEN);
    uint8_t h[RTP_HEADER_LEN + 1];
    memset(h, 0, sizeof(h));
    h[0] = 0x80;
    h[1] = static_cast<uint8_t>((isLast ? 0x80 : 0) | META_PAYLOAD_TYPE);
    ++m_usMetaDataSeqNo;
    h[2] = static_cast<uint8_t>(m_usMetaDataSeqNo >> 8);
    h[3] = static_cast<uint8_t>(m_usMetaDataSeqNo);
    uint32_t ts = static_cast<uint32_t>(pts);
    h[4] = static_cast<uint8_t>(ts >> 24);
    h[5] = static_cast<uint8_t>(ts >> 16);
    h[6] = static_cast<uint8_t>(ts >> 8);
    h[7] = static_cast<uint8_t>(ts);
    h[RTP_HEADER_LEN] = META_MARK_BYTE;
    buf->copy(reinterpret_cast<const char*>(h), sizeof(h));
}

void CAdapterLensBase::SetTcpInter(unsigned short rtpLen, int channelID) {
    CMediaChannel* slot = GetMediaChannel(channelID);
    if (slot == nullptr || slot->m_pMediaBufWithRTP == nullptr) return;
    char* p = slot->m_pMediaBufWithRTP->base();
    p[0] = '$';
    p[1] = TCP_CHANNEL_META;
    memcpy(p + 2, &rtpLen, sizeof(rtpLen));  // already in network byte order
}

unsigned int CAdapterLensBase::SendMediaData(METADATE_TYPE metaDataType, void* userInfo, bool isSendOverTCP,
                                             int channelID) {
    (void)metaDataType;
    CMediaChannel* slot = GetMediaChannel(channelID);
    if (slot == nullptr || slot->m_pMediaBufWithRTP == nullptr || slot->m_pSendStreamFunc == nullptr) {
        KEP_LOGLINE_ERROR(KEP_FAIL, "CAdapterLensBase::SendMediaData", "no packet buffer or stream callback[%d]",
                          channelID);
        return KEP_FAIL;
    }
    MEDIA_DATA md;
    memset(&md, 0, sizeof(md));
    md.pUserInfo = userInfo;
    md.eTransProtocol = isSendOverTCP ? RTP_OVER_TCP : RTP_OVER_UDP;
    md.pDataBuf = slot->m_pMediaBufWithRTP->rd_ptr();
    md.nMetaDataSize = static_cast<uint16_t>(slot->m_pMediaBufWithRTP->length());
    const STREAM_TYPE_EX kind = static_cast<STREAM_TYPE_EX>(channelID > 10 ? channelID - 11 : channelID);
    int ret = slot->m_pSendStreamFunc(md, kind);
    if (ret == KEP_VUZ_OPEN_SOCKET_ERROR) {
        KEP_LOGLINE_ERROR(KEP_VUZ_OPEN_SOCKET_ERROR, "m_pSendStreamFunc(SendMediaOverSocket)",
                          "Lens[%s] IP[%s],Return ErrorCode[%d]", GetSubDevID(), GetParentDev().GetIP().c_str(), ret);
        return KEP_VUZ_OPEN_SOCKET_ERROR;
    }
    return KEP_SUCCEED;
}
