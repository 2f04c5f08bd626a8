// CVantorLens: OSD, snapshots, image-upload completion, reliable transmission
// (FEC and SEC), visual-area items and JSON pass-through.
#include <cstdio>
#include <cstring>
#include <new>

#include "AdapterDevBase.h"
#include "BPMemStat.h"
#include "KepBaseUtil.h"
#include "KepErrorCode.h"
#include "KepLogLine.h"
#include "VuzAdapterCommonMessage.h"
#include "VuzErrorMgr.h"
#include "boundsafe.h"
#include "vuz_vantor_lens.h"
#include "vuz_vantor_sdk.h"

namespace {

const double kGridX = 352.0;
const double kGridY = 288.0;
const ULONG kJsonAnswerSize = 2048;

// A fixed-width text field of the device (no terminator when full) into a gateway field.
void FromFixed(char* dst, size_t take, const char* src, size_t width) {
    size_t n = strnlen(src, width);
    if (n > take) n = take;
    memcpy(dst, src, n);
    if (n < take) memset(dst + n, 0, take - n);
}

}  // namespace

int CVantorLens::SetOSDParam(const PU_OSD_CONF_STRU& conf) {
    uint64_t handle = GetDevHandle();
    const int code = KEP_VUZ_SET_OSD_ERROR;
    if (handle == 0) {
        KEP_LOGLINE_ERROR(code, "VantorLens Set OSD Param", "Lens[%s] not login", m_chSubDevID);
        return code;
    }
    PU_OSD_STRING_ARRAY osd;
    memset_s(&osd, sizeof(osd), 0, sizeof(osd));
    osd.ulChannelID = m_ulRealChannelID;
    if (KEP_PU_GetOsdText(handle, &osd) == 0) {
        ULONG no = KEP_PU_GetLastError();
        KEP_LOGLINE_ERROR(code, "VantorLens Set OSD Param", "Lens[%s], errno[%d], errorMessage[%s]", m_chSubDevID,
                          static_cast<int>(no), KEP_PU_GetErrorMsg(no));
        Report(code, "VTSDK: Set OSD: Get OSD Text", "errorNo[%d], errorMsg[%s], param is LensChannelId[%d].",
               static_cast<int>(no), KEP_PU_GetErrorMsg(no), static_cast<int>(m_ulRealChannelID));
        return no == PU_ERROR_CODE_INVALID_CHANNEL ? KEP_VUZ_DEV_UN_SUPPORT : code;
    }
    if (!conf.osdTimeInfoList.empty()) {
        const _OSD_TIME_INFO& t = conf.osdTimeInfoList.front();
        osd.stOsdDateTimePara.bDateEnable = t.bOSDTimeEnable ? 1 : 0;
        if (t.nTimeFormatType == 1) osd.stOsdDateTimePara.enDateType = 0;
        if (t.nTimeFormatType == 2) osd.stOsdDateTimePara.enDateType = 2;
        osd.stOsdDateTimePara.stOsdPara.ulStartX = static_cast<ULONG>(t.fTimeX * kGridX);
        osd.stOsdDateTimePara.stOsdPara.ulStartY = static_cast<ULONG>(t.fTimeY * kGridY);
    }
    ULONG slot = 0;
    for (auto it = conf.osdNameInfoList.begin(); it != conf.osdNameInfoList.end() && slot < 6; ++it, ++slot) {
        PU_OSD_STRING_PARA& item = osd.szStringPara[slot];
        if (!it->bOSDNameEnable) {
            item.bEnable = 0;
            continue;
        }
        item.bEnable = 1;
        if (it->strOSDNameText.empty()) continue;
        item.stOSDInfo.ulStartX = static_cast<ULONG>(it->fTextX * kGridX);
        item.stOSDInfo.ulStartY = static_cast<ULONG>(it->fTextY * kGridY);
        memset(item.szString, 0, sizeof(item.szString));
        int limit = GetOSDNameMaxLength(it->strOSDNameText);
        if (limit > 99) limit = 99;
        item.ulStringLen = static_cast<ULONG>(limit);
        KEP_LOGLINE_INFO("VantorLens get osd name maxLength!", "odsName[%s],ulength[%u]", it->strOSDNameText.c_str(),
                         static_cast<unsigned>(limit));
        if (it->strOSDNameText.size() > static_cast<size_t>(limit)) {
            KEP_LOGLINE_ERROR(KEP_FAIL, "VantorLens Set OSD Param Failed!", "strncpy_s to szString fail.return: %d",
                              static_cast<int>(ERANGE));
            return KEP_FAIL;
        }
        memcpy(item.szString, it->strOSDNameText.data(), it->strOSDNameText.size());
    }
    osd.ulOSDStringNum = slot;
    if (KEP_PU_SetOsdText(handle, &osd) != 0) {
        KEP_LOGLINE_DEBUG("VantorLens Set OSD Param succeed Lens[%s]", m_chSubDevID);
        return 0;
    }
    ULONG no = KEP_PU_GetLastError();
    KEP_LOGLINE_ERROR(code, "VantorLens Set OSD Param", "Lens[%s], errno[%d], errorMessage[%s]", m_chSubDevID,
                      static_cast<int>(no), KEP_PU_GetErrorMsg(no));
    Report(code, "VTSDK: Set OSD: Set OSD Text",
           "errorNo[%d], errorMsg[%s], param is LensChannelId[%d], OSDStringNum[%d].", static_cast<int>(no),
           KEP_PU_GetErrorMsg(no), static_cast<int>(m_ulRealChannelID), static_cast<int>(osd.ulOSDStringNum));
    return no == PU_ERROR_CODE_INVALID_CHANNEL ? KEP_VUZ_DEV_UN_SUPPORT : code;
}

int CVantorLens::GetOSDParam(PU_OSD_CONF_STRU& conf) {
    uint64_t handle = GetDevHandle();
    const int code = KEP_VUZ_GET_OSD_ERROR;
    if (handle == 0) {
        KEP_LOGLINE_ERROR(code, "VantorLens Get OSD Param", "Lens[%s] not login", m_chSubDevID);
        return code;
    }
    PU_OSD_STRING_ARRAY osd;
    memset_s(&osd, sizeof(osd), 0, sizeof(osd));
    osd.ulChannelID = m_ulRealChannelID;
    if (KEP_PU_GetOsdText(handle, &osd) == 0) {
        ULONG no = KEP_PU_GetLastError();
        KEP_LOGLINE_ERROR(code, "VantorLens Get OSD Param", "Lens[%s], errorNo[%d],errorMsg[%s]", m_chSubDevID,
                          static_cast<int>(no), KEP_PU_GetErrorMsg(no));
        ReportHst(code, "VTSDK Get OSD", "errorNo[%d],errorMsg[%s],ChannelID[%d]", static_cast<int>(no),
                  KEP_PU_GetErrorMsg(no), static_cast<int>(m_ulRealChannelID));
        return no == PU_ERROR_CODE_INVALID_CHANNEL ? KEP_VUZ_DEV_UN_SUPPORT : code;
    }
    KEP_LOGLINE_INFO("VantorLens", "Lens[%s] OSD items[%lu]", m_chSubDevID,
                     static_cast<unsigned long>(osd.ulOSDStringNum));
    _OSD_TIME_INFO t;
    memset(&t, 0, sizeof(t));
    t.bOSDTimeEnable = osd.stOsdDateTimePara.bDateEnable != 0;
    if (osd.stOsdDateTimePara.enDateType == 0)
        t.nTimeFormatType = 1;
    else if (osd.stOsdDateTimePara.enDateType == 2)
        t.nTimeFormatType = 2;
    else
        KEP_LOGLINE_WARN("VantorLens Get OSD Param", "OsdDateTime type=%d", osd.stOsdDateTimePara.enDateType);
    t.fTimeX = static_cast<double>(osd.stOsdDateTimePara.stOsdPara.ulStartX) / kGridX;
    t.fTimeY = static_cast<double>(osd.stOsdDateTimePara.stOsdPara.ulStartY) / kGridY;
    conf.osdTimeInfoList.push_back(t);
    for (ULONG i = 0; i == 0 || (i < osd.ulOSDStringNum && i <= 6); ++i) {
        const PU_OSD_STRING_PARA& item = osd.szStringPara[i];
        _OSD_NAME_INFO n;
        n.bOSDNameEnable = false;
        n.nSwitchEnable = 0;
        n.nTextBlinkEnable = 0;
        n.nTextTranslucentEnable = 0;
        n.fTextX = 0;
        n.fTextY = 0;
        n.nSwitchInterval = 0;
        n.OSDType = 0;
        n.OSDIndex = 0;
        n.alignType = 0;
        n.textRightX = 0;
        n.textRightY = 0;
        if (item.bEnable == 1)
            n.bOSDNameEnable = true;
        else if (item.bEnable != 0)
            KEP_LOGLINE_WARN("VantorLens Get OSD Param", "OsdCfg string param enable=%d", item.bEnable);
        n.fTextX = static_cast<double>(item.stOSDInfo.ulStartX) / kGridX;
        n.fTextY = static_cast<double>(item.stOSDInfo.ulStartY) / kGridY;
        n.strOSDNameText.assign(item.szString, strnlen(item.szString, sizeof(item.szString)));
        n.nSwitchEnable = 255;
        n.nSwitchInterval = 4294967295u;
        n.nTextBlinkEnable = 255;
        n.nTextTranslucentEnable = 0;
        conf.osdNameInfoList.push_back(n);
    }
    return 0;
}

int CVantorLens::VcuSnapShotReqInfo(const PU_SNAP_CONF_REQ& req) {
    KEP_LOGLINE_INFO("VantorLens Vcu SnapShot Req Info", " begin");
    uint64_t handle = GetDevHandle();
    const int code = KEP_VUZ_GET_SNAP_SHOT_ERROR;
    if (handle == 0) {
        KEP_LOGLINE_ERROR(code, "VantorLens Vcu SnapShot Req Info", "Lens[%s] not login", m_chSubDevID);
        return code;
    }
    if (req.nSnapNum < 1 || req.nSnapNum > 5 || req.nSnapInterval < 1 || req.nSnapInterval > 5) {
        KEP_LOGLINE_ERROR(code, "VantorLens Vcu SnapShot Req Info error!", "Lens[%s], snapCount[%d], snapInterval[%d]",
                          m_chSubDevID, static_cast<int>(req.nSnapNum), static_cast<int>(req.nSnapInterval));
        return code;
    }
    int32_t type = req.enSnapType == TIMER_SNAP   ? PU_SNAPSHOT_TYPE_TIMER
                   : req.enSnapType == ALARM_SNAP ? PU_SNAPSHOT_TYPE_ALARM
                                                  : PU_SNAPSHOT_TYPE_MANUAL;
    ULONG intervalMs = static_cast<ULONG>(req.nSnapInterval) * 1000;
    if (KEP_PU_StartSnapShot(handle, m_ulRealChannelID, req.nSnapNum, intervalMs, type) != 0) {
        KEP_LOGLINE_DEBUG("VantorLens snapshot started Lens[%s]", m_chSubDevID);
        return 0;
    }
    ULONG no = KEP_PU_GetLastError();
    int result = code;
    if (no == PU_ERROR_CODE_NO_DISK) {
        result = KEP_VUZ_PU_HAVE_NO_STORAGE_DEVICE;
        KEP_LOGLINE_ERROR(result, "VantorLens Vcu SnapShot Req Info",
                          "Lens[%s] have no harddisk, errno[%d], errorMessage[%s]", m_chSubDevID, static_cast<int>(no),
                          KEP_PU_GetErrorMsg(no));
    } else {
        KEP_LOGLINE_ERROR(result, "VantorLens Vcu SnapShot Req Info", "Lens[%s], errno[%d], errorMessage[%s]",
                          m_chSubDevID, static_cast<int>(no), KEP_PU_GetErrorMsg(no));
    }
    Report(result, "VTSDK: Snapshot: Start.",
           "errorNo[%d], errorMsg[%s], param is LensChannelId[%d], SnapCount[%d], SnapInterval[%d], PuSnapType[%d].",
           static_cast<int>(no), KEP_PU_GetErrorMsg(no), static_cast<int>(m_ulRealChannelID),
           static_cast<int>(req.nSnapNum), static_cast<int>(intervalMs), type);
    return result;
}

int CVantorLens::VcuUploadImgCompReq(PU_UPLOAD_IMAGE_COMP_REQ& req) {
    uint64_t handle = GetDevHandle();
    if (handle == 0) {
        KEP_LOGLINE_ERROR(KEP_VUZ_GET_SNAP_SHOT_ERROR, "VantorLens Vcu Upload Img Comp Req", "Lens[%s] not login",
                          m_chSubDevID);
        return KEP_VUZ_GET_SNAP_SHOT_ERROR;
    }
    uint64_t session = 0;
    char content[66] = {0};
    memcpy(content, req.stContentId, strnlen(req.stContentId, sizeof(req.stContentId)));
    CVantorSDK* sdk = CVantorSDK::Instance();
    if (sdk != nullptr) sdk->SearchSdkSessionIDFromContentID(content, session);
    KEP_PU_ResponseUploadImageCompleteNotify(handle, session, 0);
    return 0;
}

int CVantorLens::SetPuFecParamSub(const PU_Fec_CONF_INFO& info) {
    uint64_t handle = GetDevHandle();
    const int code = KEP_VUZ_SET_FEC_ERROR;
    if (handle == 0) {
        KEP_LOGLINE_ERROR(code, "VantorLens Set Fec", "Lens[%s] not login", m_chSubDevID);
        return code;
    }
    PU_FEC_PARA p;
    memset_s(&p, sizeof(p), 0, sizeof(p));
    p.ulChannelId = m_ulRealChannelID;
    p.bEnable = info.bIsEnable ? 1 : 0;
    if (info.uDataDropPercent > 5) {
        KEP_LOGLINE_ERROR(code, "VantorLens Set Fec", "PU not support DataDropPercent[%d]",
                          static_cast<int>(info.uDataDropPercent));
        Report(code, "VTSDK: Set Fec", "errorNo[%d], errorMsg[%s], param is LensChannelId[%d], DataDropPercent[%d].", 0,
               KEP_PU_GetErrorMsg(0), static_cast<int>(m_ulRealChannelID), static_cast<int>(info.uDataDropPercent));
        return code;
    }
    if (info.uDataDropPercent >= 1) p.enPacketLossRatio = static_cast<int32_t>(info.uDataDropPercent) - 1;
    if (KEP_PU_SetFECPara(handle, &p) != 0) return 0;
    ULONG no = KEP_PU_GetLastError();
    KEP_LOGLINE_ERROR(code, "VantorLens Set Fec", "Lens[%s], errno[%d], errorMessage[%s]", m_chSubDevID,
                      static_cast<int>(no), KEP_PU_GetErrorMsg(no));
    Report(code, "VTSDK: Set Fec", "errorNo[%d], errorMsg[%s], param is LensChannelId[%d], DataDropPercent[%d].",
           static_cast<int>(no), KEP_PU_GetErrorMsg(no), static_cast<int>(m_ulRealChannelID),
           static_cast<int>(info.uDataDropPercent));
    return no == PU_ERROR_CODE_UNSUPPORT_ERROR ? KEP_VUZ_DEV_UN_SUPPORT : code;
}

int CVantorLens::SetPuSecParamSub(const PU_Fec_CONF_INFO& info) {
    uint64_t handle = GetDevHandle();
    const int code = KEP_VUZ_SET_SEC_ERROR;
    if (handle == 0) {
        KEP_LOGLINE_ERROR(code, "VantorLens Set Sec", "Lens[%s] not login", m_chSubDevID);
        return code;
    }
    PU_SEC_PARA p;
    memset_s(&p, sizeof(p), 0, sizeof(p));
    p.ulChannelId = m_ulRealChannelID;
    p.bEnable = info.bIsEnable ? 1 : 0;
    if (info.uDataDropPercent > 5) {
        KEP_LOGLINE_ERROR(code, "VantorLens Set Sec", "PU not support DataDropPercent[%d]",
                          static_cast<int>(info.uDataDropPercent));
        Report(code, "VTSDK: Set Sec", "errorNo[%d], errorMsg[%s], param is LensChannelId[%d], DataDropPercent[%d].", 0,
               KEP_PU_GetErrorMsg(0), static_cast<int>(m_ulRealChannelID), static_cast<int>(info.uDataDropPercent));
        return code;
    }
    if (info.uDataDropPercent >= 1) p.enPacketLossRatio = static_cast<int32_t>(info.uDataDropPercent) - 1;
    if (KEP_PU_SetSECPara(handle, p) != 0) return 0;
    ULONG no = KEP_PU_GetLastError();
    KEP_LOGLINE_ERROR(code, "VantorLens Set Sec", "Lens[%s], errno[%d], errorMessage[%s]", m_chSubDevID,
                      static_cast<int>(no), KEP_PU_GetErrorMsg(no));
    Report(code, "VTSDK: Set Sec", "errorNo[%d], errorMsg[%s], param is LensChannelId[%d], DataDropPercent[%d].",
           static_cast<int>(no), KEP_PU_GetErrorMsg(no), static_cast<int>(m_ulRealChannelID),
           static_cast<int>(info.uDataDropPercent));
    return no == PU_ERROR_CODE_UNSUPPORT_ERROR ? KEP_VUZ_DEV_UN_SUPPORT : code;
}

int CVantorLens::SetPuFecParam(const PU_Fec_CONF_INFO& info) {
    KEP_LOGLINE_INFO("VantorLens Set Pu Fec Param", "eReliableTransmission:%d, isEnable:%d, uDataDropPercent:%u",
                     static_cast<int>(info.eReliableTransmission), info.bIsEnable ? 1 : 0, info.uDataDropPercent);
    if (info.eReliableTransmission == FEC) return SetPuFecParamSub(info);
    if (info.eReliableTransmission == SEC) return SetPuSecParamSub(info);
    int fec = SetPuFecParamSub(info);
    int sec = SetPuSecParamSub(info);
    if (fec == 0 || sec == 0) return 0;
    KEP_LOGLINE_DEBUG("VantorLens Set Pu Fec Param Failed eReliableTransmission[%d]",
                      static_cast<int>(info.eReliableTransmission));
    return KEP_VUZ_SET_FEC_ERROR;
}

int CVantorLens::GetPuFecParam(PU_Fec_CONF_INFO& info) {
    uint64_t handle = GetDevHandle();
    if (handle == 0) {
        KEP_LOGLINE_ERROR(KEP_VUZ_GET_FEC_ERROR, "VantorLens Get Fec", "Lens[%s] not login", m_chSubDevID);
        return KEP_VUZ_GET_FEC_ERROR;
    }
    PU_FEC_PARA p;
    memset_s(&p, sizeof(p), 0, sizeof(p));
    p.ulChannelId = m_ulRealChannelID;
    if (KEP_PU_GetFECPara(handle, &p) != 0) {
        info.eReliableTransmission = FEC;
        info.uDataDropPercent = static_cast<uint32_t>(p.enPacketLossRatio + 1);
        info.bIsEnable = p.bEnable != 0;
        return 0;
    }
    KEP_LOGLINE_ERROR(KEP_VUZ_GET_FEC_ERROR, "VantorLens Get Fec", "Lens[%s] errorNo[%d]", m_chSubDevID,
                      static_cast<int>(KEP_PU_GetLastError()));
    PU_SEC_PARA s;
    memset_s(&s, sizeof(s), 0, sizeof(s));
    s.ulChannelId = m_ulRealChannelID;
    if (KEP_PU_GetSECPara(handle, &s) != 0) {
        info.eReliableTransmission = SEC;
        info.uDataDropPercent = static_cast<uint32_t>(s.enPacketLossRatio + 1);
        info.bIsEnable = s.bEnable != 0;
        return 0;
    }
    KEP_LOGLINE_ERROR(KEP_VUZ_GET_SEC_ERROR, "VantorLens Get Sec", "Lens[%s] errorNo[%d]", m_chSubDevID,
                      static_cast<int>(KEP_PU_GetLastError()));
    info.eReliableTransmission = NONE;
    return 0;
}

int CVantorLens::SetVisualAreaInfoReq(const VisualAreaInfo& /*info*/) { return 0; }

int CVantorLens::DealCamGeogPostion(VisualAreaInfo& info, bool set) {
    uint64_t handle = GetDevHandle();
    PU_CAM_GEOG_POSITION pos;
    memset_s(&pos, sizeof(pos), 0, sizeof(pos));
    pos.ulChnID = m_ulRealChannelID;
    auto fail = [&](const char* title) {
        ULONG no = KEP_PU_GetLastError();
        KEP_LOGLINE_ERROR(KEP_FAIL, title, "CameraCode[%d], error No[%d] msg[%s]", static_cast<int>(m_ulRealChannelID),
                          static_cast<int>(no), KEP_PU_GetErrorMsg(no));
        Report(KEP_FAIL, title, "errorNo[%d], errorMsg[%s]", static_cast<int>(no), KEP_PU_GetErrorMsg(no));
        return KEP_FAIL;
    };
    if (KEP_PU_GetCamGeogPostion(handle, &pos) == 0) return fail("VTSDK: Deal Cam Geog Postion: Get Cam Geog Postion");
    if (!set) {
        FromFixed(info.sAzimuth, 15, pos.szAzimuth, sizeof(pos.szAzimuth));
        FromFixed(info.sPitch, 15, pos.szPitch, sizeof(pos.szPitch));
        FromFixed(info.sLongitude, 15, pos.szLongitude, sizeof(pos.szLongitude));
        FromFixed(info.sLatitude, 15, pos.szLatitude, sizeof(pos.szLatitude));
        return 0;
    }
    auto put = [](char* dst, const char* src, size_t room) {
        if (src[0] == '\0') return;
        memset(dst, 0, 15);
        memcpy(dst, src, strnlen(src, room) < 15 ? strnlen(src, room) : 15);
    };
    put(pos.szAzimuth, info.sAzimuth, sizeof(info.sAzimuth));
    put(pos.szPitch, info.sPitch, sizeof(info.sPitch));
    put(pos.szLongitude, info.sLongitude, sizeof(info.sLongitude));
    put(pos.szLatitude, info.sLatitude, sizeof(info.sLatitude));
    if (KEP_PU_SetCamGeogPostion(handle, &pos) != 0) return 0;
    return fail("VTSDK: Deal Cam Geog Postion: Set Cam Geog Postion");
}

int CVantorLens::DealCurrentLensInfo(VisualAreaInfo& info, bool set) {
    PU_LENS_INFO lens;
    memset_s(&lens, sizeof(lens), 0, sizeof(lens));
    lens.ulChnID = m_ulRealChannelID;
    if (KEP_PU_GetCurrentLensInfo(GetDevHandle(), &lens) == 0) {
        ULONG no = KEP_PU_GetLastError();
        KEP_LOGLINE_ERROR(KEP_FAIL, "VTSDK: Deal Current Lens Info", "CameraCode[%d], error No[%d] msg[%s]",
                          static_cast<int>(m_ulRealChannelID), static_cast<int>(no), KEP_PU_GetErrorMsg(no));
        Report(KEP_FAIL, "VTSDK: Deal Current Lens Info", "errorNo[%d], errorMsg[%s]", static_cast<int>(no),
               KEP_PU_GetErrorMsg(no));
        return KEP_FAIL;
    }
    if (set) return 0;
    KEP_SNPRINTF(info.sHorDegree, sizeof(info.sHorDegree), 15, "%d.%d", static_cast<int>(lens.stHorDegree.ulIntValue),
                 static_cast<int>(lens.stHorDegree.ulDotValue));
    KEP_SNPRINTF(info.sVerDegree, sizeof(info.sVerDegree), 15, "%d.%d", static_cast<int>(lens.stVerDegree.ulIntValue),
                 static_cast<int>(lens.stVerDegree.ulDotValue));
    return 0;
}

int CVantorLens::DealCMOSSize(VisualAreaInfo& info, bool set) {
    PU_CMOS_SIZE_PARA cmos;
    memset_s(&cmos, sizeof(cmos), 0, sizeof(cmos));
    cmos.ulChnID = m_ulRealChannelID;
    if (KEP_PU_GetCMOSSize(GetDevHandle(), &cmos) == 0) {
        ULONG no = KEP_PU_GetLastError();
        KEP_LOGLINE_ERROR(KEP_FAIL, "VTSDK: Deal CMOS Size", "CameraCode[%d], error No[%d] msg[%s]",
                          static_cast<int>(m_ulRealChannelID), static_cast<int>(no), KEP_PU_GetErrorMsg(no));
        Report(KEP_FAIL, "VTSDK: Deal CMOS Size", "errorNo[%d], errorMsg[%s]", static_cast<int>(no),
               KEP_PU_GetErrorMsg(no));
        return KEP_FAIL;
    }
    if (set) return 0;
    KEP_SNPRINTF(info.sSensorHorSize, sizeof(info.sSensorHorSize), 15, "%d.%d", static_cast<int>(cmos.ulIntHorSize),
                 static_cast<int>(cmos.ulDotHorSize));
    KEP_SNPRINTF(info.sSensorVerSize, sizeof(info.sSensorVerSize), 15, "%d.%d", static_cast<int>(cmos.ulIntVerSize),
                 static_cast<int>(cmos.ulDotVerSize));
    return 0;
}

int CVantorLens::DealInstallHeight(VisualAreaInfo& info, bool set) {
    uint64_t handle = GetDevHandle();
    PU_CAM_INSTALL_HEIGHT h;
    memset_s(&h, sizeof(h), 0, sizeof(h));
    h.ulChnID = m_ulRealChannelID;
    auto fail = [&](const char* title) {
        ULONG no = KEP_PU_GetLastError();
        KEP_LOGLINE_ERROR(KEP_FAIL, title, "CameraCode[%d], error No[%d] msg[%s]", static_cast<int>(m_ulRealChannelID),
                          static_cast<int>(no), KEP_PU_GetErrorMsg(no));
        Report(KEP_FAIL, title, "errorNo[%d], errorMsg[%s]", static_cast<int>(no), KEP_PU_GetErrorMsg(no));
        return KEP_FAIL;
    };
    if (KEP_PU_GetInstallHeight(handle, &h) == 0) return fail("VTSDK: Deal Install Height: Get");
    if (!set) {
        info.iHeight = static_cast<uint32_t>(h.ulCentimeter);
        return 0;
    }
    h.ulCentimeter = info.iHeight;
    if (KEP_PU_SetInstallHeight(handle, &h) != 0) return 0;
    return fail("VTSDK: Deal Install Height: Set");
}

KEP_INT32 CVantorLens::HandleSendJsonMessage(const std::string& method, const std::string& body, std::string& answer) {
    KEP_LOGLINE_INFO("Send Json dada to ZIDUV. ", "Lens[%s] start", m_chSubDevID);
    char* buffer = new (std::nothrow) char[kJsonAnswerSize];
    if (buffer == nullptr) {
        KEP_LOGLINE_ERROR(KEP_ALLOC_MEMORY_ERROR, "VantorLens Send Json", "new outputBuff error, Lens[%s]!",
                          m_chSubDevID);
        return KEP_ALLOC_MEMORY_ERROR;
    }
    BP_MemInc(MEMID_JSONBUFF);
    PU_CONFIG_JSON_INPUT in;
    memset_s(&in, sizeof(in), 0, sizeof(in));
    in.pRequestUrl = method.data();
    in.ulRequestUrlLen = method.size();
    in.pInBuffer = body.data();
    in.ulInBufferSize = body.size();
    PU_CONFIG_JSON_OUTPUT out;
    memset_s(&out, sizeof(out), 0, sizeof(out));
    out.pOutBuffer = buffer;
    out.ulInputBufferSize = kJsonAnswerSize;
    LONG rc = KEP_PU_JsonConfig_Option(GetDevHandle(), &in, &out);
    int result = 0;
    if (rc == 1) {
        answer.assign(buffer, out.ulRealBufferSize < kJsonAnswerSize ? out.ulRealBufferSize : kJsonAnswerSize);
        KEP_LOGLINE_INFO("VantorLens Send Json", "Lens[%s] answered %zu bytes", m_chSubDevID, answer.size());
    } else {
        KEP_LOGLINE_ERROR(KEP_FAIL, "VantorLens Send Json", "Lens[%s] path[%s] errorNo[%d]", m_chSubDevID,
                          method.c_str(), static_cast<int>(KEP_PU_GetLastError()));
        result = KEP_FAIL;
    }
    delete[] buffer;
    BP_MemDec(MEMID_JSONBUFF);
    return result;
}
