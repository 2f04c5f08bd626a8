// Device configuration session: requests about a camera channel (audio,
// watermark, FEC), carried out by the channel's adapter channel.
#include <ace/Message_Block.h>

#include <cstdlib>
#include <cstring>

#include "AdapterLensBase.h"
#include "KepErrorCode.h"
#include "KepLogLine.h"
#include "VuzDeviceConfigSession.h"
#include "VuzDeviceConfigXml.h"
#include "VuzDeviceMgr.h"
#include "VuzDeviceInfo.h"
#include "VuzLensDevice.h"
#include "Xml.h"

namespace BP {

namespace {

const char* Text(VESK::CXml& xml, const char* path) { return xml.GetElemValueEx(path); }

}  // namespace

int CVuzDeviceConfigSession::HandleSetAudioParaReq(ACE_Message_Block* pMb) {
    const char* const title = "HandleSetAudioParaReq";
    VESK::CXml xml;
    int result = ReadXmlBody(pMb, xml);
    if (result != 0) {
        return result;
    }
    xml.GetRootPos();
    const char* root = xml.GetElem();
    if (root == nullptr || std::strcmp(root, "Content") != 0) {
        KEP_LOGLINE_ERROR(KEP_XML_INVALID, title, "%s", "Failed to parse the Content xml element node.");
        return KEP_XML_INVALID;
    }
    VUZ_PU_AUDIO_INFO info;
    std::memset(&info, 0, sizeof(info));
    const char* voiceCode = Text(xml, "Content/VoiceCode");
    if (voiceCode == nullptr) {
        KEP_LOGLINE_ERROR(KEP_XML_INVALID, title, "%s", "Failed to parse the VoiceCode xml element node.");
        return KEP_XML_INVALID;
    }
    if (voiceCode[0] == 0 || !CopyField(info.strAudioCode, voiceCode)) {
        KEP_LOGLINE_ERROR(KEP_FAIL, title, "%s", "snprintf_s failed");
        return KEP_FAIL;
    }
    if (Text(xml, "Content/DevCode") == nullptr) {
        KEP_LOGLINE_ERROR(KEP_XML_INVALID, title, "%s", "Failed to parse the DevCode xml element node.");
        return KEP_XML_INVALID;
    }
    CLensDevice* lens = CDeviceMgr::Instance().FindSubDevice(info.strAudioCode);
    if (lens == nullptr) {
        KEP_LOGLINE_ERROR(KEP_VUZ_FIND_LENS_INVALID, title, "Lens[%s], Find SubDevice failed!", info.strAudioCode);
        return KEP_VUZ_FIND_LENS_INVALID;
    }
    if (ParseAudioParamFromXML(xml, info) != 0) {
        KEP_LOGLINE_ERROR(KEP_XML_INVALID, title, "%s", "ParseAudioParamFromXML failed.");
        return KEP_XML_INVALID;
    }
    CAdapterLensBase* adapterLens = nullptr;
    result = UsableAdapterLens(lens, KEP_PARA_INVALID, adapterLens);
    if (result != 0) {
        return result;
    }
    return adapterLens->SetAudioParam(info);
}

int CVuzDeviceConfigSession::HandleGetAudioParaReq(ACE_Message_Block* pMb) {
    const char* const title = "HandleGetAudioParaReq";
    std::string audioCode;
    std::string devCode;
    VESK::CXml copy;
    int result = AnalyticGetParamReqXmlInfo(pMb, "Content/AudioChannelInfo/AudioCode",
                                            "Content/AudioChannelInfo/DevCode", audioCode, devCode, copy);
    if (result != 0) {
        KEP_LOGLINE_ERROR(result, title, "%s", "Failed to parse the Audio Para Req xml.");
        return result;
    }
    VUZ_PU_AUDIO_INFO info;
    std::memset(&info, 0, sizeof(info));
    if (!CopyField(info.strAudioCode, audioCode.c_str())) {
        KEP_LOGLINE_ERROR(KEP_FAIL, title, "%s", "strncpy_s stAudioParam.strAudioCode failed!");
        return KEP_FAIL;
    }
    if (!CopyField(info.strDevCode, devCode.c_str())) {
        KEP_LOGLINE_ERROR(KEP_FAIL, title, "%s", "strncpy_s stAudioParam.strDevCode failed!");
        return KEP_FAIL;
    }
    // The channel's code: the audio code ending in "0101", else in "01".
    CLensDevice* lens = nullptr;
    if (audioCode.size() >= 4) {
        lens = CDeviceMgr::Instance().FindSubDevice(audioCode.substr(0, audioCode.size() - 4) + "0101");
        if (lens == nullptr) {
            lens = CDeviceMgr::Instance().FindSubDevice(audioCode.substr(0, audioCode.size() - 2) + "01");
        }
    }
    if (lens == nullptr) {
        KEP_LOGLINE_ERROR(KEP_VUZ_FIND_LENS_INVALID, title, "Lens[%s], Find SubDevice failed!", audioCode.c_str());
        return KEP_VUZ_FIND_LENS_INVALID;
    }
    CAdapterLensBase* adapterLens = nullptr;
    result = UsableAdapterLens(lens, KEP_PARA_INVALID, adapterLens);
    if (result != 0) {
        return result;
    }
    result = adapterLens->GetAudioParam(info);
    if (result != 0) {
        return result;
    }
    VESK::CXml answer;
    CreateAudioParamXml(answer, info);
    SendXmlAnswer(&answer, 0);
    return 0;
}

int CVuzDeviceConfigSession::HandleSetWatermarkReq(ACE_Message_Block* pMb) {
    const char* const title = "HandleSetWatermarkReq";
    VESK::CXml xml;
    int result = ReadXmlBody(pMb, xml);
    if (result != 0) {
        return result;
    }
    const char* camera = Text(xml, "Content/CameraCode");
    if (camera == nullptr) {
        return KEP_XML_INVALID;
    }
    const std::string cameraCode = camera;
    const char* enable = Text(xml, "Content/WatermarkEnable");
    if (enable == nullptr) {
        return KEP_XML_INVALID;
    }
    const bool on = std::atoi(enable) != 0;
    CLensDevice* lens = CDeviceMgr::Instance().FindSubDevice(cameraCode);
    if (lens == nullptr) {
        KEP_LOGLINE_ERROR(KEP_VUZ_FIND_LENS_INVALID, title, "Can Not Found CameraCode[%s]", cameraCode.c_str());
        return KEP_VUZ_FIND_LENS_INVALID;
    }
    CAdapterLensBase* adapterLens = nullptr;
    result = UsableAdapterLens(lens, KEP_FAIL, adapterLens);
    if (result == 0) {
        result = adapterLens->SetWatermark(on);
    }
    if (result != 0) {
        KEP_LOGLINE_ERROR(KEP_VUZ_SET_WATERMARK_ERROR, title, "fail CameraCode[%s]", cameraCode.c_str());
    }
    return result;
}

int CVuzDeviceConfigSession::HandleSetFecParaReq(ACE_Message_Block* pMb) {
    VESK::CXml xml;
    int result = ReadXmlBody(pMb, xml);
    if (result != 0) {
        return result;
    }
    const char* camera = Text(xml, "Content/CameraCode");
    if (camera == nullptr || camera[0] == 0) {
        return KEP_XML_INVALID;
    }
    const std::string cameraCode = camera;
    CLensDevice* lens = CDeviceMgr::Instance().FindSubDevice(cameraCode);
    if (lens == nullptr) {
        return KEP_VUZ_FIND_LENS_INVALID;
    }
    PU_Fec_CONF_INFO info;
    std::memset(&info, 0, sizeof(info));
    result = ParseFecParamFromXml(xml, info);
    if (result != 0) {
        return result;
    }
    CAdapterLensBase* adapterLens = nullptr;
    result = UsableAdapterLens(lens, KEP_VUZ_VENDOR_LENS_INVALID, adapterLens);
    if (result == 0) {
        result = adapterLens->SetPuFecParam(info);
    }
    if (result != 0) {
        KEP_LOGLINE_ERROR(result, "HandleSetFecParaReq", "%s", "Set Fec param failed!");
    }
    return result;
}

int CVuzDeviceConfigSession::HandleGetFecParaReq(ACE_Message_Block* pMb) {
    VESK::CXml xml;
    int result = ReadXmlBody(pMb, xml);
    if (result != 0) {
        return result;
    }
    const char* camera = Text(xml, "Content/VideoInChannelInfo/CameraCode");
    if (camera == nullptr || camera[0] == 0) {
        return KEP_XML_INVALID;
    }
    const std::string cameraCode = camera;
    CLensDevice* lens = nullptr;
    CAdapterLensBase* adapterLens = nullptr;
    result = LensGuard(cameraCode.c_str(), KEP_VUZ_VENDOR_LENS_INVALID, lens, adapterLens);
    if (result != 0) {
        return result;
    }
    PU_Fec_CONF_INFO info;
    std::memset(&info, 0, sizeof(info));
    result = adapterLens->GetPuFecParam(info);
    if (result != 0) {
        return result;
    }
    VESK::CXml answer;
    if (!BuildFecParamXml(answer, cameraCode, info)) {
        KEP_LOGLINE_ERROR(KEP_VUZ_FIND_LENS_INVALID, "HandleGetFecParaReq", "eReliableTransmission[%d] failed!",
                          static_cast<int>(info.eReliableTransmission));
        return KEP_VUZ_FIND_LENS_INVALID;
    }
    SendXmlAnswer(&answer, 0);
    return 0;
}

}  // namespace BP

namespace BP {

namespace {

// The camera code of an imaging write and its channel; 0, 109100027, 1 or 189109015.
int ImagingTarget(VESK::CXml& xml, char* cameraField, size_t cameraSize, char* devField, size_t devSize,
                  CLensDevice*& lens) {
    const char* camera = xml.GetElemValueEx("Content/CameraCode");
    if (camera == nullptr) {
        return KEP_XML_INVALID;
    }
    if (camera[0] == 0 || !CopyField(cameraField, cameraSize, camera)) {
        KEP_LOGLINE_ERROR(KEP_FAIL, "CDeviceConfigSession", "%s", "snprintf_s failed");
        return KEP_FAIL;
    }
    lens = CDeviceMgr::Instance().FindSubDevice(cameraField);
    if (lens == nullptr) {
        KEP_LOGLINE_ERROR(KEP_VUZ_FIND_LENS_INVALID, "CDeviceConfigSession", "can not find cameraCode :%s",
                          cameraField);
        return KEP_VUZ_FIND_LENS_INVALID;
    }
    const char* dev = xml.GetElemValueEx("Content/DevCode");
    if (dev == nullptr) {
        return KEP_XML_INVALID;
    }
    if (dev[0] == 0 || !CopyField(devField, devSize, dev)) {
        return KEP_FAIL;
    }
    return 0;
}

}  // namespace

int CVuzDeviceConfigSession::HandleSetImagingParaReq(ACE_Message_Block* pMb) {
    VESK::CXml xml;
    int result = ReadXmlBody(pMb, xml);
    if (result != 0) {
        return result;
    }
    PU_IMAGE_PARAM_CONFIG conf;
    std::memset(&conf, 0, sizeof(conf));
    CLensDevice* lens = nullptr;
    result = ImagingTarget(xml, conf.strCameraCode, sizeof(conf.strCameraCode), conf.strDevCode,
                           sizeof(conf.strDevCode), lens);
    if (result != 0) {
        return result;
    }
    result = ParseImageParamFromXml(xml, conf);
    if (result != 0) {
        return result;
    }
    CAdapterLensBase* adapterLens = nullptr;
    result = UsableAdapterLens(lens, KEP_VUZ_VENDOR_LENS_INVALID, adapterLens);
    if (result == 0) {
        result = adapterLens->SetImagParam(conf);
    }
    if (result != 0) {
        KEP_LOGLINE_ERROR(result, "HandleSetImagingParaReq", "%s", "SetImagParam fail");
    }
    return result;
}

int CVuzDeviceConfigSession::HandleGetImagingParaReq(ACE_Message_Block* pMb) {
    std::string cameraCode;
    std::string devCode;
    VESK::CXml copy;
    int result = AnalyticGetParamReqXmlInfo(pMb, "Content/VideoInChannelInfo/CameraCode",
                                            "Content/VideoInChannelInfo/DevCode", cameraCode, devCode, copy);
    if (result != 0) {
        return result;
    }
    PU_IMAGE_PARAM_CONFIG conf;
    std::memset(&conf, 0, sizeof(conf));
    if (!CopyField(conf.strCameraCode, cameraCode.c_str()) || !CopyField(conf.strDevCode, devCode.c_str())) {
        KEP_LOGLINE_ERROR(KEP_FAIL, "HandleGetImagingParaReq", "%s", "strncpy_s stImageParam.strCameraCode failed!");
        return KEP_FAIL;
    }
    CLensDevice* lens = nullptr;
    CAdapterLensBase* adapterLens = nullptr;
    result = LensGuard(cameraCode.c_str(), KEP_VUZ_VENDOR_LENS_INVALID, lens, adapterLens);
    if (result != 0) {
        return result;
    }
    result = adapterLens->GetImagParam(conf);
    if (result != 0) {
        return result;
    }
    VESK::CXml answer;
    CreateImageParamXml(answer, conf);
    SendXmlAnswer(&answer, 0);
    return 0;
}

int CVuzDeviceConfigSession::HandleSetExtendedImagingParaReq(ACE_Message_Block* pMb) {
    VESK::CXml xml;
    int result = ReadXmlBody(pMb, xml);
    if (result != 0) {
        return result;
    }
    PU_EXTENDED_IMAGE_PARAM_CONFIG conf;
    std::memset(&conf, 0, sizeof(conf));
    CLensDevice* lens = nullptr;
    result = ImagingTarget(xml, conf.strCameraCode, sizeof(conf.strCameraCode), conf.strDevCode,
                           sizeof(conf.strDevCode), lens);
    if (result != 0) {
        return result;
    }
    result = ParseExtImageParamFromXml(xml, conf);
    if (result != 0) {
        KEP_LOGLINE_ERROR(result, "HandleSetExtendedImagingParaReq", "%s", "decord XML fail");
        return result;
    }
    CAdapterLensBase* adapterLens = nullptr;
    result = UsableAdapterLens(lens, KEP_VUZ_VENDOR_LENS_INVALID, adapterLens);
    if (result == 0) {
        result = adapterLens->SetExtImagParam(conf);
    }
    if (result != 0) {
        KEP_LOGLINE_ERROR(result, "HandleSetExtendedImagingParaReq", "%s", "SetExtImagParam fail");
    }
    return result;
}

int CVuzDeviceConfigSession::HandleGetExtendedImagingParaReq(ACE_Message_Block* pMb) {
    std::string cameraCode;
    std::string devCode;
    VESK::CXml copy;
    int result = AnalyticGetParamReqXmlInfo(pMb, "Content/VideoInChannelInfo/CameraCode",
                                            "Content/VideoInChannelInfo/DevCode", cameraCode, devCode, copy);
    if (result != 0) {
        return result;
    }
    PU_EXTENDED_IMAGE_PARAM_CONFIG conf;
    std::memset(&conf, 0, sizeof(conf));
    if (!CopyField(conf.strCameraCode, cameraCode.c_str()) || !CopyField(conf.strDevCode, devCode.c_str())) {
        KEP_LOGLINE_ERROR(KEP_FAIL, "HandleGetExtendedImagingParaReq", "%s",
                          "strncpy_s stExtImageParam.strCameraCode failed!");
        return KEP_FAIL;
    }
    CLensDevice* lens = nullptr;
    CAdapterLensBase* adapterLens = nullptr;
    result = LensGuard(cameraCode.c_str(), KEP_VUZ_VENDOR_LENS_INVALID, lens, adapterLens);
    if (result != 0) {
        return result;
    }
    result = adapterLens->GetExtImagParam(conf);
    if (result != 0) {
        return result;
    }
    const std::string mainDev = lens->GetMainDevID();
    if (!mainDev.empty() && !CopyField(conf.strDevCode, mainDev.c_str())) {
        return KEP_FAIL;
    }
    VESK::CXml answer;
    CreateExtImageParamXml(answer, conf);
    SendXmlAnswer(&answer, 0);
    return 0;
}

}  // namespace BP

namespace BP {

int CVuzDeviceConfigSession::HandleSetVisualAreaInfoReq(ACE_Message_Block* pMb) {
    VESK::CXml xml;
    int result = ReadXmlBody(pMb, xml);
    if (result != 0) {
        return result;
    }
    const char* camera = xml.GetElemValueEx("Content/CameraCode");
    if (camera == nullptr || camera[0] == 0) {
        return KEP_XML_INVALID;
    }
    const std::string cameraCode = camera;
    CLensDevice* lens = CDeviceMgr::Instance().FindSubDevice(cameraCode);
    if (lens == nullptr) {
        return KEP_VUZ_FIND_LENS_INVALID;
    }
    VisualAreaInfo info;
    std::memset(&info, 0, sizeof(info));
    if (ParseVisualAreaInfoFromXML(xml, info) != 0) {
        KEP_LOGLINE_ERROR(KEP_XML_INVALID, "HandleSetVisualAreaInfoReq", "%s", "ParseVisualAreaInfoFromXML failed!");
        return KEP_XML_INVALID;
    }
    CAdapterLensBase* adapterLens = nullptr;
    result = UsableAdapterLens(lens, KEP_VUZ_VENDOR_LENS_INVALID, adapterLens);
    if (result == 0) {
        result = adapterLens->SetVisualAreaInfoReq(info);
    }
    if (result != 0) {
        KEP_LOGLINE_ERROR(result, "HandleSetVisualAreaInfoReq", "%s", "Set visual area infom failed!");
    }
    return result;
}

int CVuzDeviceConfigSession::HandleGetVisualAreaInfoReq(ACE_Message_Block* pMb, VESK::CXml& answer) {
    VESK::CXml xml;
    const int result = ReadXmlBody(pMb, xml);
    if (result != 0) {
        return result;
    }
    const char* camera = xml.GetElemValueEx("Content/CameraCode");
    if (camera == nullptr || camera[0] == 0) {
        return KEP_XML_INVALID;
    }
    const std::string cameraCode = camera;
    VisualAreaInfo info;
    std::memset(&info, 0, sizeof(info));
    CLensDevice* lens = CDeviceMgr::Instance().FindSubDevice(cameraCode);
    if (lens != nullptr) {
        CAdapterLensBase* adapterLens = lens->GetAdapterLens();
        if (adapterLens == nullptr) {
            KEP_LOGLINE_ERROR(KEP_PARA_INVALID, "HandleGetVisualAreaInfoReq", "%s", "visualAreaInfo not found.");
            return KEP_PARA_INVALID;
        }
        adapterLens->GetVisualAreaBufferInfo(info);
    }
    BuildVisualAreaInfo(answer, info, cameraCode);
    return 0;
}

}  // namespace BP

namespace BP {

int CVuzDeviceConfigSession::HandleGetCameraEncodeCapabilitesReq(ACE_Message_Block* pMb) {
    const char* const title = "HandleGetCameraEncodeCapabilitesReq";
    std::string cameraCode;
    std::string devCode;
    VESK::CXml copy;
    int result = AnalyticGetParamReqXmlInfo(pMb, "Content/VideoInChannelInfo/CameraCode",
                                            "Content/VideoInChannelInfo/DevCode", cameraCode, devCode, copy);
    if (result != 0) {
        KEP_LOGLINE_ERROR(result, title, "%s", "Parse message failed.");
        return result;
    }
    VIDEO_ENCODE_OPTIONS options;
    std::memset(&options, 0, sizeof(options));
    if (!CopyField(options.strCameraCode, cameraCode.c_str()) || !CopyField(options.strDevCode, devCode.c_str())) {
        return KEP_FAIL;
    }
    CLensDevice* lens = CDeviceMgr::Instance().FindSubDevice(cameraCode);
    if (lens == nullptr) {
        KEP_LOGLINE_ERROR(KEP_VUZ_FIND_LENS_INVALID, title, "Can not find lens[%s]", cameraCode.c_str());
        return KEP_VUZ_FIND_LENS_INVALID;
    }
    CAdapterLensBase* adapterLens = nullptr;
    result = UsableAdapterLens(lens, KEP_VUZ_VENDOR_LENS_INVALID, adapterLens);
    if (result != 0) {
        return result;
    }
    result = adapterLens->GetVideoEncodeOptions(options);
    if (result != 0) {
        return result;
    }
    VESK::CXml answer;
    CreateVideoEncodeAbilitiesXml(answer, options);
    SendXmlAnswer(&answer, 0);
    return 0;
}

}  // namespace BP

namespace BP {

int CVuzDeviceConfigSession::HandleSetCameraStreamCfgReq(ACE_Message_Block* pMb) {
    const char* const title = "HandleSetCameraStreamCfgReq";
    VESK::CXml xml;
    int result = ReadXmlBody(pMb, xml);
    if (result != 0) {
        return result;
    }
    PU_CAMERA_STREAM_CONFIG conf;
    std::memset(&conf, 0, sizeof(conf));
    const char* camera = xml.GetElemValueEx("Content/VideoInChanInfo/CameraCode");
    if (camera == nullptr) {
        return KEP_XML_INVALID;
    }
    if (camera[0] == 0 || !CopyField(conf.strCameraCode, camera)) {
        return KEP_FAIL;
    }
    CLensDevice* lens = CDeviceMgr::Instance().FindSubDevice(conf.strCameraCode);
    if (lens == nullptr) {
        KEP_LOGLINE_ERROR(KEP_VUZ_FIND_LENS_INVALID, title, "can not find cameraCode :%s", conf.strCameraCode);
        return KEP_VUZ_FIND_LENS_INVALID;
    }
    const char* dev = xml.GetElemValueEx("Content/VideoInChanInfo/DevCode");
    if (dev == nullptr) {
        KEP_LOGLINE_ERROR(KEP_XML_INVALID, title, "%s", "Find elem DevCode fail");
        return KEP_XML_INVALID;
    }
    if (dev[0] == 0 || !CopyField(conf.strDevCode, dev)) {
        return KEP_FAIL;
    }
    result = ParseCameraStreamFromXml(xml, conf);
    if (result != 0) {
        return result;
    }
    CAdapterLensBase* adapterLens = nullptr;
    result = UsableAdapterLens(lens, KEP_VUZ_VENDOR_LENS_INVALID, adapterLens);
    if (result == 0) {
        result = adapterLens->SetCameraStreamParam(conf);
    }
    if (result != 0) {
        KEP_LOGLINE_ERROR(result, title, "%s", "Set video parm error");
    }
    return result;
}

int CVuzDeviceConfigSession::HandleGetCameraStreamCfgReq(ACE_Message_Block* pMb) {
    const char* const title = "HandleGetCameraStreamCfgReq";
    std::string cameraCode;
    std::string devCode;
    VESK::CXml copy;
    int result = AnalyticGetParamReqXmlInfo(pMb, "Content/VideoInChannelInfo/CameraCode",
                                            "Content/VideoInChannelInfo/DevCode", cameraCode, devCode, copy);
    if (result != 0) {
        return result;
    }
    PU_CAMERA_STREAM_CONFIG conf;
    std::memset(&conf, 0, sizeof(conf));
    if (!CopyField(conf.strCameraCode, cameraCode.c_str()) || !CopyField(conf.strDevCode, devCode.c_str())) {
        return KEP_FAIL;
    }
    CLensDevice* lens = CDeviceMgr::Instance().FindSubDevice(cameraCode);
    if (lens == nullptr) {
        KEP_LOGLINE_ERROR(KEP_VUZ_FIND_LENS_INVALID, title, "can not find cameraCode :%s", cameraCode.c_str());
        return KEP_VUZ_FIND_LENS_INVALID;
    }
    CAdapterLensBase* adapterLens = nullptr;
    result = UsableAdapterLens(lens, KEP_VUZ_VENDOR_LENS_INVALID, adapterLens);
    if (result != 0) {
        return result;
    }
    result = adapterLens->GetCameraStreamParam(conf);
    if (result != 0) {
        return result;
    }
    CopyField(conf.strCameraCode, cameraCode.c_str());
    CopyField(conf.strDevCode, devCode.c_str());
    if (lens->GetMainDev() != nullptr) {
        lens->GetMainDev()->SetDevVideoFormat(FieldString(conf.strVideoFormat, sizeof(conf.strVideoFormat)));
    }
    VESK::CXml answer;
    CreateCameraStreamParamXml(answer, conf);
    SendXmlAnswer(&answer, 0);
    return 0;
}

}  // namespace BP

namespace BP {

int CVuzDeviceConfigSession::BuildOsdConfigFromXML(VESK::CXml& request, int area, PU_OSD_CONF_STRU& record) {
    const char* const title = "BuildOsdConfigFromXML";
    const char* camera = request.GetElemValueEx("Content/CameraCode");
    if (camera == nullptr) {
        KEP_LOGLINE_ERROR(KEP_XML_INVALID, title, "%s", "FindElemEx Content/CameraCode failed!");
        return KEP_XML_INVALID;
    }
    if (CDeviceMgr::Instance().FindSubDevice(camera) == nullptr) {
        KEP_LOGLINE_ERROR(KEP_VUZ_FIND_LENS_INVALID, title, "Lens[%s]: FindSubDevice failed!", camera);
        return KEP_VUZ_FIND_LENS_INVALID;
    }
    if (!request.FindElemEx("Content/OSDParaInfo")) {
        return KEP_XML_INVALID;
    }
    const int kAreaDefault = 0;
    const int kAreaHefei = 2;
    if (area == kAreaDefault) {
        if (parseOsdTimeParamFromXML(request, record) != 0) {
            KEP_LOGLINE_ERROR(KEP_XML_INVALID, title, "%s", "ParseOsdTimeParamFromXML failed!");
            return KEP_XML_INVALID;
        }
        if (parseOsdNameParamFromXML(request, record) != 0) {
            KEP_LOGLINE_ERROR(KEP_XML_INVALID, title, "%s", "ParseOsdNameParamFromXML failed!");
            return KEP_XML_INVALID;
        }
        return 0;
    }
    if (area == kAreaHefei) {
        if (parseOsdNameParamFromExDomainXML(request, record) != 0) {
            KEP_LOGLINE_ERROR(KEP_XML_INVALID, title, "%s", "ParseOsdNameParamFromXML failed!");
            return KEP_XML_INVALID;
        }
        return 0;
    }
    KEP_LOGLINE_ERROR(KEP_FAIL, title, "%s", "Parase osd xml failed!");
    return KEP_FAIL;
}

int CVuzDeviceConfigSession::GetOsdParam(ACE_Message_Block* pMb, const char* cameraPath, const char* devPath,
                                         bool exDomain) {
    std::string cameraCode;
    std::string devCode;
    VESK::CXml copy;
    int result = AnalyticGetParamReqXmlInfo(pMb, cameraPath, devPath, cameraCode, devCode, copy);
    if (result != 0) {
        return result;
    }
    PU_OSD_CONF_STRU record{};
    record.strCameraCode = cameraCode;
    record.strDevCode = devCode;
    CLensDevice* lens = CDeviceMgr::Instance().FindSubDevice(cameraCode);
    if (lens == nullptr) {
        KEP_LOGLINE_ERROR(KEP_FAIL, "HandleGetOsdParaReq", "%s", "pLens is null!");
        return KEP_FAIL;
    }
    CAdapterLensBase* adapterLens = nullptr;
    result = UsableAdapterLens(lens, KEP_VUZ_VENDOR_LENS_INVALID, adapterLens);
    if (result == 0) {
        result = adapterLens->GetOSDParam(record);
    }
    if (result != 0) {
        return result;
    }
    VESK::CXml answer;
    if (exDomain) {
        BuildOsdParamExDomainXml(answer, record);
    } else {
        BuildOsdParamXml(answer, record);
    }
    SendXmlAnswer(&answer, 0);
    return 0;
}

int CVuzDeviceConfigSession::HandleGetOsdParaReq(ACE_Message_Block* pMb) {
    return GetOsdParam(pMb, "Content/VideoInChannelInfo/CameraCode", "Content/VideoInChannelInfo/DevCode", false);
}

int CVuzDeviceConfigSession::handleGetOsdParaReqExDomain(ACE_Message_Block* pMb) {
    return GetOsdParam(pMb, "Content/CameraCode", "Content/DevCode", true);
}

}  // namespace BP
