// The device configuration session: configuration requests of the control
// unit and the O&M unit about one main device or camera, turned into calls
// on the device's or channel's adapter objects and answered (request type +
// 0x9000, same link and transaction) in the request's answer form. One
// session serves one command inside HandleCmd; every answer leaves before it
// returns.
// Replaces the reactor's default session of this kind (VUZ_SESSION_CONFIG).
// Ownership: nothing is kept; records are zeroed per request and plain
// passwords live only in wiped work buffers.
// Thread: the reactor thread of the target device; no locks of its own.
// Results: 0 or an enKepError code: KEP_PARA_INVALID 2 (no block, a value out
// of range, JSON not an object), KEP_FAIL 1 (text too long), KEP_XML_INVALID
// 109100027, KEP_VUZ_VENDOR_DEV_INVALID 189108031, KEP_VUZ_FIND_MAIN_DEV_ERROR
// 189108005, KEP_VUZ_FIND_LENS_INVALID 189109015, KEP_NOT_SUPPORT_MSG
// 109100063 (a configuration this gateway does not carry out), or the
// device's code.
#pragma once

#include <ace/Thread.h>
#include <json/json.h>

#include <functional>
#include <string>
#include <unordered_map>

#include "AdapterConfigRecords.h"
#include "AdapterPtzRecords.h"
#include "VuzDeviceSessions.h"

class ACE_Message_Block;
class CAdapterLensBase;
namespace VESK {
class CXml;
}

namespace BP {

class CLensDevice;
class CMainDevice;

// What an external-domain OSD thread is given; the thread owns it (and the
// command clone) once spawned. The main device is not owned: it joins its OSD
// threads before it is deleted.
struct SET_OSD_THREAD_ARGINFO {
    CCmd* pCmd = nullptr;
    CMainDevice* pMainDevice = nullptr;
    int emArea = 0;
};

class CVuzDeviceConfigSession : public CDeviceConfigSession {
public:
    CVuzDeviceConfigSession();
    ~CVuzDeviceConfigSession() override;

    // Dispatches on the request type and answers; a type outside the table: 1, no answer.
    int HandleCmd(CCmd* pCmd) override;
    const char* GetSessionName() const override { return "CDeviceConfigSession"; }

    // Serial ports (answer forms: set A, read B).
    int HandleSetSerialParaReq(ACE_Message_Block* pMb);
    int HandleGetSerialParaReq(ACE_Message_Block* pMb);
    // Time and network (set time A, reads B, set network H).
    int HandleSetTimeParaReq(ACE_Message_Block* pMb);
    int HandleGetTimeParaReq(ACE_Message_Block* pMb);
    int HandleSetNetParaReq(CCmd* pCmd, bool& isSendedResponse);
    int HandleGetNetParaReq(ACE_Message_Block* pMb);
    // Audio and watermark (sets A, read B).
    int HandleSetAudioParaReq(ACE_Message_Block* pMb);
    int HandleGetAudioParaReq(ACE_Message_Block* pMb);
    int HandleSetWatermarkReq(ACE_Message_Block* pMb);
    // Passwords (C) and the JSON password and 802.1X requests (D).
    int HandleModPasswordReq(ACE_Message_Block* pMb);
    int HandleModWebPasswordReq(ACE_Message_Block* pMb, Json::Value& answer);
    int HandleSetDev8021XConfReq(ACE_Message_Block* pMb, Json::Value& answer);
    int HandleGetDev8021XConfReq(ACE_Message_Block* pMb, Json::Value& answer);
    int ParseModWebPwdJson(const Json::Value& request, MOD_WEB_PASSWORD_STRU& record);
    int ParseSet8021xJson(const Json::Value& request, DEV_8021X_CONF_STRU& record);
    // Device log page (B) and firmware upgrade (G).
    int HandleGetLogReq(ACE_Message_Block* pMb);
    int HandleUpGradeReq(ACE_Message_Block* pMb);
    // Configuration file export (C after the binary answer) and import (A).
    int HandleGetDevCfgReq(ACE_Message_Block* pMb);
    int SendBinFileToSCU(const std::string& path);
    int HandleSetDevCfgReq(CCmd* pCmd);
    // Basic and extended imaging (sets A, reads B).
    int HandleSetImagingParaReq(ACE_Message_Block* pMb);
    int HandleGetImagingParaReq(ACE_Message_Block* pMb);
    int HandleSetExtendedImagingParaReq(ACE_Message_Block* pMb);
    int HandleGetExtendedImagingParaReq(ACE_Message_Block* pMb);
    // Visual area (set A, read E: the document is sent on success).
    int HandleSetVisualAreaInfoReq(ACE_Message_Block* pMb);
    int HandleGetVisualAreaInfoReq(ACE_Message_Block* pMb, VESK::CXml& answer);
    // Camera streams (set A, read B).
    int HandleSetCameraStreamCfgReq(ACE_Message_Block* pMb);
    int HandleGetCameraStreamCfgReq(ACE_Message_Block* pMb);
    // Encoding capabilities of a camera (B).
    int HandleGetCameraEncodeCapabilitesReq(ACE_Message_Block* pMb);
    // FEC (set A, read G).
    int HandleSetFecParaReq(ACE_Message_Block* pMb);
    int HandleGetFecParaReq(ACE_Message_Block* pMb);
    // Cache recording (A), linkage switch (C), transparent parameter (C).
    int HandleSetCacheRecordReq(ACE_Message_Block* pMb);
    int HandleSetLinkageSwitchReq(ACE_Message_Block* pMb);
    int HandleSetDevTransparentParaReq(ACE_Message_Block* pMb);
    // Device ability as JSON (D).
    int HandleGetDeviceAbilityReq(CCmd* pCmd, Json::Value& answer);

    // A channel's registration settings (E), white-list tasks (C), camera
    // coordination communities (E': the document whatever the code).
    int handleDeviceConfigReq(ACE_Message_Block* pMb, VESK::CXml& answer, bool& bIsSendXml);
    int handleGetDeviceConfigReq(ACE_Message_Block* pMb, VESK::CXml& answer, bool& bIsSendXml);
    int HandleSendWhiteListTask2IPCReq(ACE_Message_Block* pMb);
    int HandleAddIPCCoordinateCommunityReq(ACE_Message_Block* pMb, VESK::CXml& answer);
    int HandleDelIPCCoordinateCommunityReq(ACE_Message_Block* pMb, VESK::CXml& answer);
    // OSD reads (B), own-domain and external-domain forms. A set request is
    // read with BuildOsdConfigFromXML (area 0 own domain, 2 external domain,
    // others 1): 0, 109100027, 189109015 or 1.
    int HandleGetOsdParaReq(ACE_Message_Block* pMb);
    int handleGetOsdParaReqExDomain(ACE_Message_Block* pMb);
    static int BuildOsdConfigFromXML(VESK::CXml& request, int area, PU_OSD_CONF_STRU& record);
    // The external-domain set: accepted (0) once a thread of its own carries
    // it out and answers it; refused with 109100027 or 1 (answered by HandleCmd).
    int handleSetOsdParaReqExDomain(ACE_Message_Block* pMb);
    int handeSetOsdByMainDevice(const std::string& mainDevId, int area);
    static ACE_THR_FUNC_RETURN SetOSDThread(void* argument);
    static int HandleSetOSDThread(const SET_OSD_THREAD_ARGINFO& arg);
    // JSON pass-through to a camera and device functions (D); the control
    // unit's answer naming its media unit's port (no answer).
    int handleSendJsonData2IPCReq(ACE_Message_Block* pMb, Json::Value& answer);
    int HandleDeviceFuncVuzReq(ACE_Message_Block* pMb, Json::Value& answer);
    int HandleStartCalibration(const Json::Value& request, CLensDevice* lens, Json::Value& answer);
    int HandleGetMasterSlaveCalibrationStatus(const Json::Value& request, CLensDevice* lens, Json::Value& answer);
    int HandleStartMasterSlaveLocate(const Json::Value& request, CLensDevice* lens, Json::Value& answer);
    // The locate record of a positioning request; 0 or 2 (unknown LocateType).
    static int ParseJsonToMasterSlaveLocatePara(const Json::Value& request, MASTER_SLAVE_LOCATE_PARA& para);
    int HandleQueryLinkPortFromSCU(CCmd* pCmd);

    // Where the import file of a device goes: "<unit home>/var/devcfg/<code>.cfg";
    // false when the unit home is unknown or the folder cannot be made.
    static bool ImportFilePath(const std::string& devCode, std::string& path);

private:
    CVuzDeviceConfigSession(const CVuzDeviceConfigSession&) = delete;
    CVuzDeviceConfigSession& operator=(const CVuzDeviceConfigSession&) = delete;

    // Answer forms.
    void SendErrorDetailAnswer(int result);
    void SendPlainAnswer(int result);
    void SendXmlAnswer(VESK::CXml* xml, int result);

    // The block's zorv XML body parsed into xml: 0, 2, the codec's code or 109100027.
    static int ReadXmlBody(ACE_Message_Block* pMb, VESK::CXml& xml);
    // The block's tag-7 JSON body: 0 or 2.
    static int ReadJsonBody(ACE_Message_Block* pMb, Json::Value& value);
    // The main device of a code (only a CMainDevice counts), or null.
    static CMainDevice* FindMainDev(const char* code);
    // The channel of a code with its adapter channel usable: the channel has
    // one and a main device that is online. 0 with both set; the refusal code
    // (given) otherwise, logged.
    static int LensGuard(const char* code, int refusal, CLensDevice*& lens, CAdapterLensBase*& adapterLens);
    static int UsableAdapterLens(CLensDevice* lens, int refusal, CAdapterLensBase*& adapterLens);
    int GetOsdParam(ACE_Message_Block* pMb, const char* cameraPath, const char* devPath, bool exDomain);
    // Decrypts one cipher text into the field; 0, the decryption code, or 1 when too long.
    int DecryptInto(const char* cipher, char* field, size_t size);

    typedef std::function<int(const Json::Value&, CLensDevice*, Json::Value&)> MethodHandler;
    // Device-function methods by name; filled by the constructor, read only afterwards.
    std::unordered_map<std::string, MethodHandler> m_messageHandlerMap;
    CCmd* m_cCmd;
};

}  // namespace BP
