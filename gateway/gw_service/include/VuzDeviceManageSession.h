// The device-management session: the control unit's requests to add,
// modify, delete, reboot, list, search and validate main devices, its
// answers to the gateway's status and ability reports, device batches and
// cluster (float IP) requests, and external alarm systems with their device
// trees. One session serves one command and answers it (request type +
// 0x9000) with the handler's result as response code.
// Ownership: a device or system object built by a handler belongs to the
// handler until the registry accepts it; every other path releases it.
// Thread: the device reactor thread (or service thread) that made it; no locks.
// Results: 0 or an enKepError code (KEP_XML_INVALID 109100027 for a missing
// or invalid element; KEP_VUZ_FIND_MAIN_DEV_ERROR 189108005 an unknown
// device; KEP_VUZ_ADD_MAIN_DEV_ERROR 189108002 a refused registration;
// KEP_VUZ_LOAD_PLUGIN_ERROR 189108003 no adapter plug-in;
// KEP_VUZ_UN_SUPPORT_PROTOCOL 189108028; KEP_IP_INVALID 109100048;
// KEP_PORT_INVALID 109100049; KEP_PARA_INVALID 2; KEP_FAIL 1).
#pragma once

#include <cstddef>
#include <string>

#include "AdapterDeviceRecords.h"
#include "VuzDeviceSessions.h"

class ACE_Message_Block;
class CDiscoveryDeviceInfo;
namespace VESK {
class CXml;
}

namespace BP {

class CDeviceInfo;
class CMainDevice;
class CExtAlarmSys;

// The protocol number of "Content/DevInfo/DevProtocolType" of a request.
// 0; KEP_NULL_POINTER without block; the decoder's code; KEP_XML_INVALID.
int GetProtocolTypeFormMsg(ACE_Message_Block* pMb, int& protocolType);
// A new main device for the protocol (GB/T 28181 for 4), owned by the caller; null when memory is short.
CMainDevice* CreateMainDeviceFactory(int type);
// The role answer: Content/Type and, for type 1, FloatIP beside it. 0; 1
// without Type; KEP_XML_INVALID for type 1 without FloatIP.
int ParseFloatGateWayParamFromXML(VESK::CXml& xmlfloatGwInfo, int& iType, std::string& strFloatIp);
// True for a decimal port text 1..65535 (digits only).
bool IsValidPortText(const char* text);

// The reactor that runs the command is the base's (SetReactor, set by the reactor that makes the session).
class CDeviceManageSession : public CReactorBoundSession {
public:
    CDeviceManageSession();
    ~CDeviceManageSession() override;

    // Dispatches by message type and answers; a type outside the table: 1, nothing sent.
    int HandleCmd(CCmd* pCmd) override;
    const char* GetSessionName() const override { return "CDeviceManageSession"; }

    // Add, modify, delete and reboot a main device.
    int HandleAddMainDevRequest(ACE_Message_Block* pMb);
    int HandleModMainDevResp(ACE_Message_Block* pMb);
    int HandleDelMainDevReq(ACE_Message_Block* pMb);
    int HandleRebootDevReq(ACE_Message_Block* pMb);
    int GetDeviceInfoForAddFromXml(ACE_Message_Block* pMb, CMainDevice* pDeviceInfo);
    int ChangeProtocolType(CMainDevice* dev, int oldProtocolType, int enNewProType, bool& isChanged);
    int DeleteDevice(std::string strDevCode);
    int CheckParam(int pluginType, CDeviceInfo* pDeviceInfo);
    void SetStreamTransTypeByProtocol(CMainDevice* pDevice);

    // Device lists, answers to the gateway's reports, channel sync and release.
    int HandleDevListRequest(ACE_Message_Block* pMb);
    int HandleDevStatusReportResp(ACE_Message_Block* pMb, const std::string& newScuLinkId);
    int HandDevAbilityResp(ACE_Message_Block* pMb);
    int HandleCameraAbilityResp(ACE_Message_Block* pMb);
    int HandleVideoChannelSyncReq(ACE_Message_Block* pMb);
    int HandleUnbindSubDevId(const ACE_Message_Block* pMb);
    int HandleReleaseSubDev(const ACE_Message_Block* pMb);

    // Device search and validation.
    int HandleStartSearchDevice(ACE_Message_Block* pMb);
    int HandleStopSearchDevice(const ACE_Message_Block* pMb);
    int HandleValidateDevice(ACE_Message_Block* pMb, VESK::CXml& xmlRsp);
    // The IPList ranges into the task; 0, KEP_IP_INVALID, KEP_PORT_INVALID, KEP_XML_INVALID or KEP_FAIL.
    int GetIpRangeForSearch(VESK::CXml& xmlReq, CDiscoveryDeviceInfo* pDiscDevInfo);
    // The same, with the transaction number that the log lines name. No
    // IPList or no IPInfo: 0 and no range. The first bad entry ends the reading.
    static int ReadSearchIpRanges(VESK::CXml& xmlReq, CDiscoveryDeviceInfo* pDiscDevInfo, const std::string& transId);

    // Device batches and cluster requests.
    int HandleMainDevBatchRsp(ACE_Message_Block* pMb);
    void HandleDevBatchFail();
    int HandleClusterTaskShiftInReq(ACE_Message_Block* pMb);
    int HandleClusterTaskDisableReq(ACE_Message_Block* pMb);
    int HandleQueryCGInfoRsp(ACE_Message_Block* pMb);

    // External alarm systems.
    int GetExtSysInfoForAddFromXml(VESK::CXml& xmlReq, CExtAlarmSys* pExtAlarmSys);
    int AddExternSys(CExtAlarmSys* pExtAlarmSys);
    int HandleAddExternSys(ACE_Message_Block* pMb);
    int HandleModExternSys(ACE_Message_Block* pMb);
    int HandleDelExternSys(ACE_Message_Block* pMb);
    int HandleModExternSysAux(CExtAlarmSys* pExtAlarmSysTemp);
    int HandleModExternSysAux4NonSiemens(CExtAlarmSys* pExtAlarmSysTemp);
    int HandleModExternSysAux4Siemens(CExtAlarmSys* pExtAlarmSysTemp);
    int ModExtSys(CExtAlarmSys* pExtAlarmSys, CExtAlarmSys* pExtAlarmSysTemp);
    void ModMainDevInfo(CExtAlarmSys* pExtAlarmSys, CExtAlarmSys& pExtAlarmSysTemp);

    // Devices of external systems.
    int HandleAddExternDevNotify(ACE_Message_Block* pMb);
    int HandleModExternDevNotify(ACE_Message_Block* pMb);
    int HandleDelExternDevNotify(ACE_Message_Block* pMb);
    int HandleExtDevReportReq(ACE_Message_Block* pMb);
    int HandleSendExtDevReq(ACE_Message_Block* pMb);
    int HandleAddExternDevListNotify(ACE_Message_Block* pMb);
    int GetExtDevInfoForAddFromXml(ACE_Message_Block* pMb, CExtDevInfo* pExtDevInfo, std::string& strSysCode);
    // The one-device body (SysCode and the seven device fields, all required,
    // empty text allowed); 0 or KEP_XML_INVALID.
    static int ReadExtDevBody(VESK::CXml& xml, CExtDevInfo* pExtDevInfo, std::string& strSysCode);
    // One level of a device tree from the cursor: 0 stopped at a nested
    // device, 1 no further device at this level, else an error code.
    static int GetExtDevInfoFromXml(EXT_DEVICE_P_MAP& mapExtDevInfo, VESK::CXml& xmlReq);
    // The whole tree below an ExternDevList at the cursor into three level maps; 0 or KEP_XML_INVALID (maps cleared).
    static int ReadExtDevTree(VESK::CXml& xmlReq, EXT_DEVICE_P_MAP& first, EXT_DEVICE_P_MAP& second,
                              EXT_DEVICE_P_MAP& third, const char* levelTwoTitle, const char* levelOneTitle);
    static void CreateSipassDevListXml(VESK::CXml& xmlRsp, const char* pSysCode, EXT_DEVICE_MAP& mapExtDevFirstLev,
                                       EXT_DEVICE_MAP& mapExtDevSecondLev, EXT_DEVICE_MAP& mapExtDevthirdLev);
    static void ClearMap(EXT_DEVICE_P_MAP& mapExtDev);

private:
    // Decodes the command's zorv XML body and parses it (cursor on the root);
    // 0, KEP_PARA_INVALID without block, the decoder's code or KEP_XML_INVALID.
    int ReadBody(ACE_Message_Block* pMb, VESK::CXml& xml, std::string* text = nullptr);
    void LogInterface(const char* message, const char* description, const char* extra = nullptr);
    void Answer(VESK::CXml* xml, int code, bool withTransaction);
    // A transit password to the gateway's stored form; the plain text is
    // wiped on every path. 0; the decryption's code; 1 when storing fails.
    int TransitToStoredPassword(const char* transit, std::string& stored, int& decryptResult);
    std::string LinkId() const;
    std::string TransId() const;
};

}  // namespace BP
