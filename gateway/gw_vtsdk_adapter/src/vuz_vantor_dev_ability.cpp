// CVantorDev: device ability, master/slave channels, analysis type probes,
// channel positions and lens creation.
#include <cerrno>
#include <cstring>
#include <new>

#include "BPMemStat.h"
#include "KepBaseUtil.h"
#include "KepErrorCode.h"
#include "KepLogLine.h"
#include "VuzErrorMgr.h"
#include "boundsafe.h"
#include "vtpusdk.h"
#include "vuz_vantor_dev.h"
#include "vuz_vantor_lens.h"

namespace {

enum {
    VUZ_INTELLIGENT_TYPE_COMMON = 0,
    VUZ_INTELLIGENT_TYPE_FACE = 1,
    VUZ_INTELLIGENT_TYPE_CAR = 2,
    VUZ_INTELLIGENT_TYPE_UNKNOWN = 3,
    VUZ_INTELLIGENT_TYPE_VHD = 4,
    VUZ_INTELLIGENT_TYPE_BODY = 5,
    VUZ_INTELLIGENT_TYPE_CAR_FACE = 6,
    VUZ_INTELLIGENT_TYPE_FACE_BODY = 7,
    VUZ_INTELLIGENT_TYPE_VHD_FACE = 8,
    VUZ_INTELLIGENT_TYPE_OTHERS = 9,
};
const char kStateNormal = 1;
const char kStateOffline = 4;
const char kStateDelete = 6;

void CopyText(char* dst, size_t room, const char* src, size_t max) {
    size_t n = strnlen(src, max);
    if (n >= room) n = room - 1;
    memcpy(dst, src, n);
    dst[n] = '\0';
}

void ReportHst(const std::string& link, const std::string& dev, int code, const char* title, ULONG no) {
    VUZErrorMgr* mgr = VUZErrorMgr::getInstance();
    if (mgr != nullptr)
        mgr->reportHstError(link.c_str(), dev.c_str(), "", code, title, "errorNo[%d], errorMsg[%s].",
                            static_cast<int>(no), KEP_PU_GetErrorMsg(no));
}

}  // namespace

unsigned long CVantorDev::RealChannelId(short channelNo) const {
    uint32_t n = static_cast<uint32_t>(static_cast<int32_t>(channelNo));
    if (n == 0) return 101;
    if (n < m_sMasterChannelCap) return 2000 + n;
    return n - m_sMasterChannelCap + 10001;
}

int CVantorDev::CreateLens(const char* lensId, const short& channelNo, CAdapterDevBase*& parent,
                           CAdapterLensBase*& lens) {
    unsigned long real = RealChannelId(channelNo);
    CAdapterDevBase& owner = parent != nullptr ? *parent : *this;
    CVantorLens* made = new (std::nothrow) CVantorLens(lensId, channelNo, real, owner);
    if (made == nullptr) {
        errno = ENOMEM;
        KEP_LOGLINE_ERROR(KEP_ALLOC_MEMORY_ERROR,
                          "VT Device: Create Lens:", "DevID[%s]: IP[%s]: New CVantorLens failed!",
                          m_strMainDevID.c_str(), m_strIP.c_str());
        return KEP_ALLOC_MEMORY_ERROR;
    }
    lens = made;
    std::lock_guard<std::mutex> lock(m_Mutex);
    KEP_LOGLINE_INFO(
        "VT Device: Create Lens:", "DevID[%s]: IP[%s]: Create Lens OK! Lens[%s]; ChannelNo[%d], ulRealChannelID[%lu]",
        m_strMainDevID.c_str(), m_strIP.c_str(), lensId, static_cast<int>(channelNo), real);
    m_mapSubDev.insert(std::make_pair(static_cast<uint32_t>(real), std::string(lensId == nullptr ? "" : lensId)));
    return 0;
}

int CVantorDev::GetDeviceAbility(VUZ_DEVICE_ABILITY_INFO& out) {
    KEP_LOGLINE_DEBUG("VantorDev GetDeviceAbility DevID[%s]", m_strMainDevID.c_str());
    PU_DEVICE_ABILITY ability;
    memset_s(&ability, sizeof(ability), 0, sizeof(ability));
    if (KEP_PU_GetDeviceAbility(m_Handle, &ability) == 0) {
        ULONG no = KEP_PU_GetLastError();
        KEP_LOGLINE_ERROR(KEP_VUZ_DEV_GET_ABILITY_ERROR, "VT Device: Get Device Ability Info:",
                          "DevID[%s], IP[%s], Handle[%u]: KEP_PU_GetDeviceAbility failed! errMsg is [%s]",
                          m_strMainDevID.c_str(), m_strIP.c_str(), static_cast<unsigned>(m_Handle),
                          KEP_PU_GetErrorMsg(no));
        ReportHst(m_strSCULinkID, m_strMainDevID, KEP_VUZ_DEV_GET_ABILITY_ERROR, "VTSDK: Get Device Ability.", no);
        return no == PU_ERROR_CODE_VERSION_NO_MATCH ? KEP_VUZ_VERSION_NO_MATCH : KEP_VUZ_DEV_GET_ABILITY_ERROR;
    }
    out.VideoInputChannelNum = static_cast<uint16_t>(ability.ulVideoInputChannelNum);
    out.AudioInputChannelNum = static_cast<uint16_t>(ability.ulAudioInputChannelNum);
    out.AlarmDINum = static_cast<uint16_t>(ability.ulAlarmDINum);
    out.AlarmDONum = static_cast<uint16_t>(ability.ulAlarmDONum);
    out.TalkbackInputNum = static_cast<uint16_t>(ability.ulTalkbackInputNum);
    out.TalkbackOutputNum = static_cast<uint16_t>(ability.ulTalkbackOutputNum);
    out.SerialPortNum = static_cast<uint16_t>(ability.ulSerialPortNum);
    out.NetworkCardNum = static_cast<uint16_t>(ability.ulNetworkCardNum);
    out.HardDiskNum = static_cast<uint16_t>(ability.ulHardDiskNum);
    out.PTZNum = static_cast<uint16_t>(ability.ulPTZNum);
    out.RTPOverFlag = static_cast<int16_t>(ability.ulRTPOverFlag);
    out.deviceMode = GetStreamMode(101);
    int32_t cache = PU_RECORD_MAX;
    KEP_PU_GetCacheRecordType(m_Handle, &cache);
    out.IsSupportCache = cache == PU_RECORD_CLOSE ? 0 : cache == PU_RECORD_OFFLINE ? 1 : -1;
    PU_DEVICE_INFO info;
    memset_s(&info, sizeof(info), 0, sizeof(info));
    if (KEP_PU_GetDeviceInfo(m_Handle, &info) == 0) {
        ULONG no = KEP_PU_GetLastError();
        KEP_LOGLINE_ERROR(KEP_VUZ_DEV_GET_ABILITY_ERROR,
                          "VT Device: Get Device Info:", "DevID[%s]: IP[%s]: KEP_PU_GetDeviceInfo failed!",
                          m_strMainDevID.c_str(), m_strIP.c_str());
        ReportHst(m_strSCULinkID, m_strMainDevID, KEP_VUZ_DEV_GET_ABILITY_ERROR,
                  "VTSDK: Get Device Ability: Get Device Info.", no);
        return KEP_VUZ_DEV_GET_ABILITY_ERROR;
    }
    CopyText(out.DeviceName, sizeof(out.DeviceName), info.szDeviceName, sizeof(info.szDeviceName));
    CopyText(out.Fac, sizeof(out.Fac), "VANTOR", 6);
    CopyText(out.SerialNumber, sizeof(out.SerialNumber), info.szSerialNumber, sizeof(info.szSerialNumber));
    CopyText(out.Type, sizeof(out.Type), info.szDeviceType, sizeof(info.szDeviceType));
    CopyText(out.SoftVersion, sizeof(out.SoftVersion), info.stDeviceVersion.szVerSoftware,
             sizeof(info.stDeviceVersion.szVerSoftware));
    CopyText(out.DevIp, sizeof(out.DevIp), m_strIP.c_str(), 16);
    out.IMGTyp = static_cast<int16_t>(GetDevIntelligentType(101));
    GetMasterSlaveLinkageAbility(out.LinkageMasterSlaveInfo);
    int channels = GetMasterSlaveChannelInfo(out);
    // More channels than the table holds: the ability is not complete, so it is not reported as read.
    if (channels != 0 && m_bChannelCapOver) return channels;
    return 0;
}

int CVantorDev::GetMasterSlaveChannelInfo(VUZ_DEVICE_ABILITY_INFO& out) {
    m_bChannelCapOver = false;
    PU_MASTER_SLAVER_CHANNEL_INFO info;
    memset_s(&info, sizeof(info), 0, sizeof(info));
    if (KEP_PU_GetMasterSlaveChannelInfo(m_Handle, &info) == 0) {
        ULONG no = KEP_PU_GetLastError();
        KEP_LOGLINE_ERROR(KEP_VUZ_DEV_GET_ABILITY_ERROR, "VT Device: Get Master and Slave Channel Info:",
                          "DevID[%s]: IP[%s]: KEP_PU_GetMasterSlaveChannelInfo failed!", m_strMainDevID.c_str(),
                          m_strIP.c_str());
        ReportHst(m_strSCULinkID, m_strMainDevID, KEP_VUZ_DEV_GET_ABILITY_ERROR,
                  "VTSDK: Get Device Ability: Get Master and Slave Channel Info.", no);
        return KEP_VUZ_DEV_GET_ABILITY_ERROR;
    }
    m_sMasterChannelCap = static_cast<uint32_t>(info.ulMasterChanCap);
    m_sSlavChannelCap = static_cast<uint32_t>(info.ulSlaveChanCap);
    uint64_t total = info.ulMasterChanCap + info.ulSlaveChanCap;
    if (total > 255) {
        m_bChannelCapOver = true;
        KEP_LOGLINE_ERROR(KEP_VUZ_DEV_GET_ABILITY_ERROR, "VT Device: Get Master and Slave Channel Info:",
                          "DevID[%s]: IP[%s]: Channel Capability over VUZ_VIDEO_CHANNEL_MAX!", m_strMainDevID.c_str(),
                          m_strIP.c_str());
        return KEP_VUZ_DEV_GET_ABILITY_ERROR;
    }
    KEP_LOGLINE_INFO("VT Device", "DevID[%s] master cap[%u] slave cap[%u] master num[%lu] slave num[%lu]",
                     m_strMainDevID.c_str(), m_sMasterChannelCap, m_sSlavChannelCap,
                     static_cast<unsigned long>(info.ulMasterChanNum), static_cast<unsigned long>(info.ulSlaveChanNum));
    out.VideoInputChannelNum = static_cast<uint16_t>(total);
    VIDEO_CHANNEL_INFO* table = GetVideoChannelInfo(out);
    if (table == nullptr) return 0;
    for (uint64_t i = 0; i < total; ++i) {
        table[i].VideoChannelState = kStateDelete;
        table[i].sCHannelIMGType = VUZ_INTELLIGENT_TYPE_UNKNOWN;
    }
    GetMasterChannleInfo(info.astMasterChanInfo, table);
    GetSlaveChannelInfo(info.astSlaveChanInfo, table);
    return 0;
}

void CVantorDev::GetMasterChannleInfo(const PU_PRE_CHANNEL_INFO* list, VIDEO_CHANNEL_INFO* table) {
    for (uint32_t p = 0; p < m_sMasterChannelCap && p < 8; ++p) {
        unsigned long id = list[p].ulChannelID;
        uint32_t index = static_cast<uint32_t>(id % 2000);
        KEP_LOGLINE_DEBUG("CVantorDev::get master ChannelInfo. channelIDGot[%lu], indexOfMastaerChannel[%d]", id,
                          static_cast<int>(index));
        if (p == 0) {
            if (index == 0) continue;
            index = 0;
        } else if (index == 0 || index > m_sMasterChannelCap - 1) {
            continue;
        }
        VIDEO_CHANNEL_INFO& e = table[index];
        if (getCamGeogPostion(e.longitude, 16, e.latitude, 16, id) != 0)
            KEP_LOGLINE_ERROR(KEP_FAIL, "VT Device", "Longitude[%s], Latitude[%s].", e.longitude, e.latitude);
        e.VideoChannelState = list[p].enSlaveChanStatus == CHANNEL_STATUS_NORMAL ? kStateNormal : kStateOffline;
        e.sCHannelIMGType = static_cast<int16_t>(GetDevIntelligentType(static_cast<unsigned int>(id)));
    }
}

void CVantorDev::GetSlaveChannelInfo(const PU_PRE_CHANNEL_INFO* list, VIDEO_CHANNEL_INFO* table) {
    uint32_t total = m_sMasterChannelCap + m_sSlavChannelCap;
    for (uint32_t p = 0; p < m_sSlavChannelCap && p < 8; ++p) {
        unsigned long id = list[p].ulChannelID;
        uint32_t index = static_cast<uint32_t>(id % 10001) + m_sMasterChannelCap;
        KEP_LOGLINE_INFO("VT Device", " channelIDGot[%lu], indexOfSlaveChannel[%d]", id, static_cast<int>(index));
        if (id == 0 || index > total - 1) continue;
        VIDEO_CHANNEL_INFO& e = table[index];
        if (getCamGeogPostion(e.longitude, 16, e.latitude, 16, id) != 0)
            KEP_LOGLINE_ERROR(KEP_FAIL, "VT Device", "Longitude[%s], Latitude[%s].", e.longitude, e.latitude);
        e.VideoChannelState = list[p].enSlaveChanStatus == CHANNEL_STATUS_NORMAL ? kStateNormal : kStateOffline;
        e.sCHannelIMGType = static_cast<int16_t>(GetDevIntelligentType(static_cast<unsigned int>(id)));
    }
}

int CVantorDev::GetMasterSlaveLinkageAbility(LINKAGE_MASTER_SLAVE_INFO& out) {
    PU_MASTER_SLAVE_PER_GROUP_PARA group;
    PU_MASTER_SLAVE_GROUP_PARA para;
    memset_s(&group, sizeof(group), 0, sizeof(group));
    memset_s(&para, sizeof(para), 0, sizeof(para));
    para.iMasterSlaveGroupNum = 1;
    para.stGroupPara = &group;
    if (KEP_PU_GetMasterSlaveGroupPara(m_Handle, &para) == 0) {
        KEP_LOGLINE_DEBUG("GetMasterSlaveGroupPara failed, err[%lu]",
                          static_cast<unsigned long>(KEP_PU_GetLastError()));
        return 0;
    }
    CopyText(out.masterIp, sizeof(out.masterIp), group.szMasterIP, sizeof(group.szMasterIP));
    CopyText(out.slaveIpGroup[0].slaveIp, sizeof(out.slaveIpGroup[0].slaveIp), group.szSlaveIP,
             sizeof(group.szSlaveIP));
    PU_MASTER_SLAVE_TRACK_PARA track;
    memset_s(&track, sizeof(track), 0, sizeof(track));
    if (KEP_PU_GetMasterSlaveTrackPara(m_Handle, &track) == 0) {
        KEP_LOGLINE_DEBUG("GetMasterSlaveTrackPara failed, err[%lu]",
                          static_cast<unsigned long>(KEP_PU_GetLastError()));
        return 0;
    }
    out.trackSwitch = static_cast<int16_t>(track.bEnable);
    out.trackMode = static_cast<int16_t>(track.enMode);
    out.objectSize = static_cast<int16_t>(track.enObjectSize);
    out.trackTime = track.iTrackTime;
    PU_MASTER_SLAVE_LOCATE_CONFIG locate;
    memset_s(&locate, sizeof(locate), 0, sizeof(locate));
    if (KEP_PU_GetMasterSlaveLocateConfig(m_Handle, &locate) != 0) {
        out.manualPosSwitch = static_cast<int16_t>(locate.bEnable);
        out.isDataValid = true;
    } else {
        KEP_LOGLINE_DEBUG("GetMasterSlaveLocateConfig failed, err[%lu]",
                          static_cast<unsigned long>(KEP_PU_GetLastError()));
    }
    return 0;
}

uint16_t CVantorDev::GetStreamMode(unsigned long channelId) {
    PU_VIDEO_STREAM_INFO_V2 info;
    memset_s(&info, sizeof(info), 0, sizeof(info));
    info.ulChannelId = channelId;
    if (KEP_PU_GetVideoStreamInfoV2(m_Handle, &info) != 0) return static_cast<uint16_t>(info.enStreamMode);
    ULONG no = KEP_PU_GetLastError();
    KEP_LOGLINE_ERROR(KEP_FAIL, "VT Device", "devcode=%s, err=%u, errorMsg[%s]", m_strMainDevID.c_str(),
                      static_cast<unsigned>(no), KEP_PU_GetErrorMsg(no));
    return 0;
}

void CVantorDev::GetDevIntelligentTypeOfCar(int32_t& type, const unsigned int& channelId) {
    PU_VLPR_PARA vlpr;
    memset_s(&vlpr, sizeof(vlpr), 0, sizeof(vlpr));
    vlpr.ulChnID = channelId;
    if (KEP_PU_GetVLPRPara(m_Handle, &vlpr) != 0) {
        if (vlpr.bEnable) {
            type = VUZ_INTELLIGENT_TYPE_CAR;
            return;
        }
        type = VUZ_INTELLIGENT_TYPE_COMMON;
    } else {
        type = KEP_PU_GetLastError() == PU_ERROR_CODE_UNSUPPORT_ERROR ? VUZ_INTELLIGENT_TYPE_COMMON
                                                                      : VUZ_INTELLIGENT_TYPE_UNKNOWN;
    }
    PU_ITS_DT_LINE_PARAM its;
    memset_s(&its, sizeof(its), 0, sizeof(its));
    its.ulChannelId = channelId;
    BOOL ret = KEP_PU_GetITSDtLineParam(m_Handle, &its);
    ULONG last = ret == 0 ? KEP_PU_GetLastError() : 0;
    KEP_LOGLINE_INFO(
        "VT Device", "VTSDK:KEP_PU_GetITSDtLineParam, ip=%s, ret=%d, enable=%d, lasterror=%lu, m_Handle=%lu",
        m_strIP.c_str(), ret, its.bEnable, static_cast<unsigned long>(last), static_cast<unsigned long>(m_Handle));
    if (ret != 0) {
        type = its.bEnable ? VUZ_INTELLIGENT_TYPE_CAR : VUZ_INTELLIGENT_TYPE_COMMON;
        if (its.bEnable) KEP_LOGLINE_INFO("VT Device", "intelligent=%d", type);
    } else {
        type = last == PU_ERROR_CODE_NOT_SUPPORT_ABILITY ? VUZ_INTELLIGENT_TYPE_COMMON : VUZ_INTELLIGENT_TYPE_UNKNOWN;
    }
}

void CVantorDev::GetDevIntelligentTypeOfFaceDt(int32_t& type, const unsigned int& channelId) {
    PU_FACE_DETC_DL_ALARM_PARA* dl = BP_New<PU_FACE_DETC_DL_ALARM_PARA>(BP_MEM_ID_MAX);
    if (dl == nullptr) {
        KEP_LOGLINE_ERROR(KEP_FAIL, "VT Device",
                          "ip[%s] create PU_FACE_DETC_DL_ALARM_PARA_S failed, errno: %d, desc:%s.", m_strIP.c_str(),
                          errno, strerror(errno));
        return;
    }
    memset_s(dl, sizeof(*dl), 0, sizeof(*dl));
    dl->ulChnID = channelId;
    BOOL ret = KEP_PU_GetAlarmPara(m_Handle, PU_ALARM_TYPE_FD_DL, dl);
    ULONG last = ret == 0 ? KEP_PU_GetLastError() : 0;
    KEP_LOGLINE_INFO("VT Device", "VTSDK:KEP_PU_GetAlarmPara, ip=%s, ret=%d, enable=%d, lasterror=%lu, m_Handle=%lu",
                     m_strIP.c_str(), ret, dl->stFDPara.bEnable, static_cast<unsigned long>(last),
                     static_cast<unsigned long>(m_Handle));
    bool done = ret != 0;
    if (ret != 0) {
        if (dl->stFDPara.bEnable) {
            if (dl->stFDPara.enMode == FACE_MODE) type = VUZ_INTELLIGENT_TYPE_FACE;
            if (dl->stFDPara.enMode == BODY_MODE) type = VUZ_INTELLIGENT_TYPE_BODY;
            if (dl->stFDPara.enMode == FACE_BODY_MODE) type = VUZ_INTELLIGENT_TYPE_FACE_BODY;
        } else {
            type = VUZ_INTELLIGENT_TYPE_COMMON;
        }
    } else {
        type = last == PU_ERROR_CODE_UNSUPPORT_ERROR ? VUZ_INTELLIGENT_TYPE_COMMON : VUZ_INTELLIGENT_TYPE_UNKNOWN;
    }
    BP_Delete(dl, BP_MEM_ID_MAX);
    if (done) return;
    PU_FACE_DETC_ALARM_PARA* fd = BP_New<PU_FACE_DETC_ALARM_PARA>(BP_MEM_ID_MAX);
    if (fd == nullptr) {
        KEP_LOGLINE_ERROR(KEP_FAIL, "VT Device", "ip[%s] create PU_FACE_DETC_ALARM_PARA_S failed, errno: %d, desc:%s.",
                          m_strIP.c_str(), errno, strerror(errno));
        return;
    }
    memset_s(fd, sizeof(*fd), 0, sizeof(*fd));
    fd->ulChnID = channelId;
    if (KEP_PU_GetFaceDetectPara(m_Handle, fd) != 0)
        type = fd->stFDPara.bEnable ? VUZ_INTELLIGENT_TYPE_FACE : VUZ_INTELLIGENT_TYPE_COMMON;
    else
        type = KEP_PU_GetLastError() == PU_ERROR_CODE_UNSUPPORT_ERROR ? VUZ_INTELLIGENT_TYPE_COMMON
                                                                      : VUZ_INTELLIGENT_TYPE_UNKNOWN;
    BP_Delete(fd, BP_MEM_ID_MAX);
}

void CVantorDev::GetDevIntelligentTypeOfVHD(int32_t& type, const unsigned int& channelId) {
    PU_VHD_PARA vhd;
    memset_s(&vhd, sizeof(vhd), 0, sizeof(vhd));
    vhd.ulChannelId = channelId;
    BOOL ret = KEP_PU_GetVHDPara(m_Handle, &vhd);
    KEP_LOGLINE_INFO("VT Device", "VTSDK:KEP_PU_GetVHDPara, ip=%s, ret=%d, enable=%d, lasterror=%lu, m_Handle=%lu",
                     m_strIP.c_str(), ret, vhd.bEnable,
                     static_cast<unsigned long>(ret == 0 ? KEP_PU_GetLastError() : 0),
                     static_cast<unsigned long>(m_Handle));
    type = ret != 0 && vhd.bEnable ? VUZ_INTELLIGENT_TYPE_VHD : VUZ_INTELLIGENT_TYPE_UNKNOWN;
}

void CVantorDev::GetDevIntelligentTypeOfHotMap(int32_t& type, const unsigned int& channelId) {
    PU_HOTMAP_PARA map;
    memset_s(&map, sizeof(map), 0, sizeof(map));
    map.ulChannelId = channelId;
    BOOL ret = KEP_PU_GetHotMapPara(m_Handle, &map);
    KEP_LOGLINE_INFO("VT Device", "VTSDK:KEP_PU_GetHotMapPara, ip=%s, ret=%d, enable=%d, lasterror=%lu, m_Handle=%lu",
                     m_strIP.c_str(), ret, map.enEnable,
                     static_cast<unsigned long>(ret == 0 ? KEP_PU_GetLastError() : 0),
                     static_cast<unsigned long>(m_Handle));
    type = ret != 0 && map.enEnable != 0 ? VUZ_INTELLIGENT_TYPE_OTHERS : VUZ_INTELLIGENT_TYPE_UNKNOWN;
}

int32_t CVantorDev::GetDevIntelligentType(const unsigned int& channelId) {
    bool seen[10] = {false};
    int32_t type = VUZ_INTELLIGENT_TYPE_COMMON;
    auto mark = [&]() {
        if (type >= 0 && type < 10) seen[type] = true;
    };
    GetDevIntelligentTypeOfCar(type, channelId);
    mark();
    GetDevIntelligentTypeOfFaceDt(type, channelId);
    mark();
    GetDevIntelligentTypeOfVHD(type, channelId);
    mark();
    GetDevIntelligentTypeOfHotMap(type, channelId);
    mark();
    if (seen[VUZ_INTELLIGENT_TYPE_CAR] && seen[VUZ_INTELLIGENT_TYPE_FACE]) return VUZ_INTELLIGENT_TYPE_CAR_FACE;
    if (seen[VUZ_INTELLIGENT_TYPE_VHD] && seen[VUZ_INTELLIGENT_TYPE_FACE]) return VUZ_INTELLIGENT_TYPE_VHD_FACE;
    static const int32_t kOrder[] = {VUZ_INTELLIGENT_TYPE_FACE_BODY, VUZ_INTELLIGENT_TYPE_CAR,
                                     VUZ_INTELLIGENT_TYPE_BODY,      VUZ_INTELLIGENT_TYPE_VHD,
                                     VUZ_INTELLIGENT_TYPE_FACE,      VUZ_INTELLIGENT_TYPE_OTHERS,
                                     VUZ_INTELLIGENT_TYPE_COMMON,    VUZ_INTELLIGENT_TYPE_UNKNOWN};
    for (int32_t t : kOrder) {
        if (seen[t]) return t;
    }
    return type;
}

KEP_INT32 CVantorDev::getCamGeogPostion(KEP_CHAR* longitude, KEP_UINT32 longitudeLength, KEP_CHAR* latitude,
                                        KEP_UINT32 latitudeLength, KEP_ULONG chnID) {
    if (longitude == nullptr || latitude == nullptr) {
        KEP_LOGLINE_ERROR(KEP_FAIL, "VT Device", "longitude or latitude is NULL.");
        return 1;
    }
    PU_CAM_GEOG_POSITION pos;
    memset_s(&pos, sizeof(pos), 0, sizeof(pos));
    pos.ulChnID = chnID;
    if (KEP_PU_GetCamGeogPostion(m_Handle, &pos) == 0) {
        ULONG no = KEP_PU_GetLastError();
        KEP_LOGLINE_ERROR(KEP_FAIL, "VT Device", "CameraCode[%d], error No[%d] msg[%s]", static_cast<int>(chnID),
                          static_cast<int>(no), KEP_PU_GetErrorMsg(no));
        return 1;
    }
    size_t lon = strnlen(pos.szLongitude, sizeof(pos.szLongitude));
    size_t lat = strnlen(pos.szLatitude, sizeof(pos.szLatitude));
    if (lon >= longitudeLength) {
        KEP_LOGLINE_ERROR(KEP_FAIL, "VT Device", "memcpy_s szLongitude failed.");
        return 1;
    }
    if (lat >= latitudeLength) {
        KEP_LOGLINE_ERROR(KEP_FAIL, "VT Device", "memcpy_s szLatitude failed.");
        return 1;
    }
    memcpy(longitude, pos.szLongitude, lon);
    longitude[lon] = '\0';
    memcpy(latitude, pos.szLatitude, lat);
    latitude[lat] = '\0';
    KEP_LOGLINE_INFO("VT Device", "Longitude[%s], Latitude[%s].", longitude, latitude);
    return 0;
}
