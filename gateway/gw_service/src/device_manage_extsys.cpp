// Device-management session: external alarm systems (add, modify, delete)
// and the devices of their trees.
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "AdapterDevBase.h"
#include "KepErrorCode.h"
#include "KepLogLine.h"
#include "VuzDevReactorMgr.h"
#include "VuzDeviceManageSession.h"
#include "VuzDeviceMgr.h"
#include "VuzExtAlarmSys.h"
#include "VuzPluginInfo.h"
#include "VuzPluginMgr.h"
#include "Xml.h"
#include "ZorvMsgType.h"

namespace BP {

namespace {

// The system description's decimal port, kept in 16 bits as the stored field is.
uint16_t Port16(const char* text) { return static_cast<uint16_t>(std::atoi(text)); }

}  // namespace

int CDeviceManageSession::GetExtSysInfoForAddFromXml(VESK::CXml& xmlReq, CExtAlarmSys* pExtAlarmSys) {
    if (pExtAlarmSys == nullptr) {
        return KEP_PARA_INVALID;
    }
    const char* text = nullptr;
    xmlReq.GetRootPos();
    if ((text = xmlReq.GetElemValueEx("Content/ExternSysInfo/NVRCode")) == nullptr) {
        KEP_LOGLINE_ERROR(1, "Point pNvrCode is null.", "%s", "Make sure there is something wrong");
        return KEP_XML_INVALID;
    }
    pExtAlarmSys->SetDevNvrID(text);
    xmlReq.GetRootPos();
    if ((text = xmlReq.GetElemValueEx("Content/ExternSysInfo/SysCode")) == nullptr) {
        KEP_LOGLINE_ERROR(1, "Point pSysCode is null.", "%s", "Make sure there is something wrong");
        return KEP_XML_INVALID;
    }
    pExtAlarmSys->SetDevID(text);
    xmlReq.GetRootPos();
    if ((text = xmlReq.GetElemValueEx("Content/ExternSysInfo/SysName")) == nullptr) {
        KEP_LOGLINE_ERROR(1, "Point pSysName is null.", "%s", "Make sure there is something wrong");
        return KEP_XML_INVALID;
    }
    pExtAlarmSys->SetSysName(text);
    xmlReq.GetRootPos();
    if ((text = xmlReq.GetElemValueEx("Content/ExternSysInfo/SysType")) == nullptr) {
        KEP_LOGLINE_ERROR(1, "Point pSysType is null.", "%s", "Make sure there is something wrong");
        return KEP_XML_INVALID;
    }
    const int type = std::atoi(text);
    if (!CPluginMgr::Instance()->IsPluginTypeValid(type)) {
        KEP_LOGLINE_ERROR(KEP_XML_INVALID, "Get sys type.", "%s", "Unsupport sys type.");
        return KEP_XML_INVALID;
    }
    pExtAlarmSys->SetDevProtocolType(type);
    xmlReq.GetRootPos();
    if ((text = xmlReq.GetElemValueEx("Content/ExternSysInfo/UniqueCode")) != nullptr) {
        pExtAlarmSys->SetExtUniqueCode(text);
    }
    pExtAlarmSys->SetDevFormType(PU_EXT_SYS);
    xmlReq.GetRootPos();
    if ((text = xmlReq.GetElemValueEx("Content/ExternSysInfo/SysIP")) != nullptr) pExtAlarmSys->SetDevIp(text);
    xmlReq.GetRootPos();
    if ((text = xmlReq.GetElemValueEx("Content/ExternSysInfo/SysPort")) != nullptr) {
        pExtAlarmSys->SetDevPort(Port16(text));
    }
    xmlReq.GetRootPos();
    if ((text = xmlReq.GetElemValueEx("Content/ExternSysInfo/RcvPort")) != nullptr) {
        pExtAlarmSys->SetRcvPort(Port16(text));
    }
    xmlReq.GetRootPos();
    if ((text = xmlReq.GetElemValueEx("Content/ExternSysInfo/LoginUser")) != nullptr) pExtAlarmSys->SetDevUser(text);
    xmlReq.GetRootPos();
    if ((text = xmlReq.GetElemValueEx("Content/ExternSysInfo/LoginPWD")) != nullptr) pExtAlarmSys->SetDevPwd(text);
    xmlReq.GetRootPos();
    if ((text = xmlReq.GetElemValueEx("Content/ExternSysInfo/BlanceSupport")) != nullptr) {
        if (text[0] == '0') {
            pExtAlarmSys->SetBlanceSupport(false);
        } else if (text[0] == '1') {
            pExtAlarmSys->SetBlanceSupport(true);
        } else {
            KEP_LOGLINE_WARN("Get Balance support.", "%s", "Balance support value illegal.");
        }
    }
    return 0;
}

int CDeviceManageSession::AddExternSys(CExtAlarmSys* pExtAlarmSys) {
    const char* title = "Device manage session add extern system.";
    if (pExtAlarmSys == nullptr) {
        KEP_LOGLINE_ERROR(KEP_PARA_INVALID, title, "%s", "pExtAlarmSys is null.");
        return KEP_PARA_INVALID;
    }
    const std::string code = pExtAlarmSys->GetDevID();
    const int type = pExtAlarmSys->GetDevProtocolType();
    if (type > DEV_PROTOCOL_TYPE_MAX || type < 0) {
        KEP_LOGLINE_ERROR(2, title, "%s", "this protocal is not in  the defined protocal.");
        return KEP_VUZ_ADD_MAIN_DEV_ERROR;
    }
    CPluginInfo* plugin = CPluginMgr::Instance()->InstallPlugin(type, nullptr);
    if (plugin == nullptr) {
        KEP_LOGLINE_ERROR(KEP_VUZ_LOAD_PLUGIN_ERROR, title, "Install plugin failed! Main Device ID[%s].", code.c_str());
        return KEP_VUZ_LOAD_PLUGIN_ERROR;
    }
    CAdapterDevBase* adapterDev = nullptr;
    const int created = plugin->CreateAdapterDev(pExtAlarmSys, adapterDev);
    if (created != 0 || adapterDev == nullptr) {
        KEP_LOGLINE_ERROR(KEP_VUZ_LOAD_PLUGIN_ERROR, title, "Create vendor device failed! Main device ID[%s].",
                          code.c_str());
        delete adapterDev;
        return created != 0 ? created : KEP_FAIL;
    }
    adapterDev->SetSCULinkID(LinkId());
    pExtAlarmSys->SetAdapterDev(adapterDev);
    pExtAlarmSys->SetSCULinkID(LinkId());
    _PLUGIN_CONF_INFO conf;
    std::memset(static_cast<void*>(&conf), 0, sizeof(conf));
    if (CPluginMgr::Instance()->GetPluginBaseInfo(type, conf) != 0) {
        KEP_LOGLINE_ERROR(KEP_VUZ_GET_DEV_PORT_ERROR, title, "Device[%s]: Get plugin config failed!", code.c_str());
        return KEP_VUZ_GET_DEV_PORT_ERROR;
    }
    pExtAlarmSys->SetDevRegType(static_cast<_DEVICE_REGISTER_TYPE>(conf.enDevRegType));
    CVuzReactor* reactor = CVuzDevReactorMgr::Instance().ScheduleReactor(code);
    if (reactor == nullptr) {
        KEP_LOGLINE_ERROR(KEP_FAIL, title, "Device[%s]: no reactor for the system.", code.c_str());
        return KEP_FAIL;
    }
    pExtAlarmSys->SetReactor(reactor);
    if (CDeviceMgr::Instance().AddMainDevice(pExtAlarmSys) != 0) {
        KEP_LOGLINE_ERROR(KEP_VUZ_ADD_MAIN_DEV_ERROR, title,
                          "Add extern system to device mgr failed! Main Device ID[%s].", code.c_str());
        return KEP_VUZ_ADD_MAIN_DEV_ERROR;
    }
    pExtAlarmSys->StatusTransfer(PU_CON_STATE_LOGIN);
    if (pExtAlarmSys->StartLoginTimer() != 0) {
        KEP_LOGLINE_ERROR(KEP_VUZ_ADD_MAIN_DEV_ERROR, title, "DevID[%s]: start login timer failed!", code.c_str());
        // The caller releases the system: it must not stay in the registry.
        CDeviceMgr::Instance().FindMainDeviceAndUnbind(code);
        return KEP_FAIL;
    }
    return 0;
}

int CDeviceManageSession::HandleAddExternSys(ACE_Message_Block* pMb) {
    if (pMb == nullptr) {
        KEP_LOGLINE_ERROR(KEP_PARA_INVALID, "Handle add extern system request.", "%s", "pMb is NULL.");
        return KEP_PARA_INVALID;
    }
    LogInterface("ZORV_ADD_EXTERN_SYS_NOTIFY_REQ", "vuz receive add Extern System request from scu");
    KEP_LOGLINE_DEBUG("%s", "Handle add extern system request start.");
    VESK::CXml xml;
    const int read = ReadBody(pMb, xml);
    if (read != 0) {
        return read;
    }
    std::unique_ptr<CExtAlarmSys> system(new (std::nothrow) CExtAlarmSys());
    if (!system) {
        KEP_LOGLINE_ERROR(1, "Point pExtAlarmSys is null.", "%s", "Make sure there is something wrong");
        return KEP_ALLOC_MEMORY_ERROR;
    }
    if (GetExtSysInfoForAddFromXml(xml, system.get()) != 0) {
        KEP_LOGLINE_ERROR(KEP_XML_INVALID, "Parse add extern system request.", "%s", "Xml illegal.");
        return KEP_XML_INVALID;
    }
    const std::string code = system->GetDevID();
    if (CDeviceMgr::Instance().FindMainDevice(code) != nullptr) {
        KEP_LOGLINE_ERROR(KEP_VUZ_FIND_MAIN_DEV_EXIST,
                          "Handle add extern sys:", "Extern system already exist! Main Dev ID[%s].", code.c_str());
        return KEP_VUZ_FIND_MAIN_DEV_EXIST;
    }
    const int added = AddExternSys(system.get());
    if (added != 0) {
        return added;
    }
    system.release();
    return 0;
}

int CDeviceManageSession::HandleModExternSys(ACE_Message_Block* pMb) {
    if (pMb == nullptr) {
        KEP_LOGLINE_ERROR(KEP_PARA_INVALID, "Handle modify extern system request.", "%s", "pMb is NULL.");
        return KEP_PARA_INVALID;
    }
    LogInterface("ZORV_MODIFY_EXTERN_SYS_NOTIFY_REQ", "vuz receive modify extern system request from scu");
    KEP_LOGLINE_DEBUG("%s", "Handle mod extern sys notify req start.");
    VESK::CXml xml;
    const int read = ReadBody(pMb, xml);
    if (read != 0) {
        return read;
    }
    std::unique_ptr<CExtAlarmSys> system(new (std::nothrow) CExtAlarmSys());
    if (!system) {
        KEP_LOGLINE_ERROR(KEP_ALLOC_MEMORY_ERROR, "Handle mod externSys.", "%s",
                          "New instance failed. Memory run out.");
        return KEP_FAIL;
    }
    if (GetExtSysInfoForAddFromXml(xml, system.get()) != 0) {
        KEP_LOGLINE_ERROR(KEP_XML_INVALID, "Parse modify extern system request xml.", "%s", "Xml illegal.");
        return KEP_XML_INVALID;
    }
    KEP_LOGLINE_DEBUG("Mod Extern Sys ----------2----------, Get Dev Info From XML Success DevID[%s]",
                      system->GetDevID().c_str());
    const int result = HandleModExternSysAux(system.release());
    if (result != 0) {
        KEP_LOGLINE_ERROR(result, "Handle mod externSys.", "%s", "Handle Mod Extern Sys Aux Failed");
    }
    return result;
}

int CDeviceManageSession::HandleModExternSysAux(CExtAlarmSys* pExtAlarmSysTemp) {
    if (pExtAlarmSysTemp == nullptr) {
        return KEP_PARA_INVALID;
    }
    const int type = pExtAlarmSysTemp->GetDevProtocolType();
    int result = 0;
    if (type == DEV_PROTOCOL_TYPE_CONGWEN || type == DEV_PROTOCOL_TYPE_HONEYWELL || type == DEV_PROTOCOL_TYPE_BOSCH) {
        result = HandleModExternSysAux4NonSiemens(pExtAlarmSysTemp);
    } else {
        result = HandleModExternSysAux4Siemens(pExtAlarmSysTemp);
    }
    if (result != 0) {
        KEP_LOGLINE_ERROR(result, "Handle mod externSys.", "%s", "Handle Mod Extern Sys Aux Failed");
    }
    return result;
}

int CDeviceManageSession::HandleModExternSysAux4NonSiemens(CExtAlarmSys* pExtAlarmSysTemp) {
    std::unique_ptr<CExtAlarmSys> request(pExtAlarmSysTemp);
    const char* title = "Handle modify extern system request:";
    const std::string code = request->GetDevID();
    CDeviceInfo* registered = CDeviceMgr::Instance().FindMainDevice(code);
    if (registered == nullptr) {
        KEP_LOGLINE_WARN(title, "Old main device DevID[%s]: not exist!", code.c_str());
        return 0;
    }
    const int type = request->GetDevProtocolType();
    if ((type == DEV_PROTOCOL_TYPE_HONEYWELL || type == DEV_PROTOCOL_TYPE_BOSCH) &&
        request->GetDevIP() != registered->GetDevIP()) {
        if (CheckParam(type, request.get()) != 0) {
            KEP_LOGLINE_ERROR(1, title, "%s", "Check param failed. IP conflict with other extern system.");
            return 1;
        }
    }
    CExtAlarmSys* system = dynamic_cast<CExtAlarmSys*>(registered);
    if (system == nullptr) {
        return 0;
    }
    if (ModExtSys(system, request.release()) != 0) {
        KEP_LOGLINE_ERROR(1, "Device manage session add extern system.",
                          "Create vendor device failed! Main device ID[%s].", code.c_str());
        return 1;
    }
    return 0;
}

int CDeviceManageSession::ModExtSys(CExtAlarmSys* pExtAlarmSys, CExtAlarmSys* pExtAlarmSysTemp) {
    std::unique_ptr<CExtAlarmSys> request(pExtAlarmSysTemp);
    if (pExtAlarmSys == nullptr || !request) {
        return KEP_PARA_INVALID;
    }
    const bool replace = pExtAlarmSys->GetDevIP() != request->GetDevIP() ||
                         pExtAlarmSys->GetRcvPort() != request->GetRcvPort() ||
                         pExtAlarmSys->GetDevPort() != request->GetDevPort() ||
                         pExtAlarmSys->GetExtUniqueCode() != request->GetExtUniqueCode();
    if (!replace) {
        KEP_LOGLINE_INFO("ModExtSys", "%s",
                         "DevIP, RcvPort and DevPort not change, excute the simplify modify procedure.");
        pExtAlarmSys->SetSysName(request->GetSysName());
        pExtAlarmSys->SetDevUser(request->GetDevUser());
        pExtAlarmSys->SetDevPwd(request->GetDevPasswd());
        pExtAlarmSys->SetBlanceSupport(request->GetBlanceSupport());
        return 0;
    }
    EXT_DEVICE_MAP first;
    EXT_DEVICE_MAP second;
    EXT_DEVICE_MAP third;
    pExtAlarmSys->GetExternDevList(first, second, third);
    DeleteDevice(pExtAlarmSys->GetDevID());
    const int added = AddExternSys(request.get());
    if (added != 0) {
        KEP_LOGLINE_INFO("ModExtSys", "%s", "Add new extern system failed.");
        return added;
    }
    CExtAlarmSys* fresh = request.release();
    EXT_DEVICE_P_MAP levels[3];
    const EXT_DEVICE_MAP* sources[3] = {&first, &second, &third};
    for (int level = 0; level < 3; ++level) {
        for (const auto& entry : *sources[level]) {
            CExtDevInfo* record = new (std::nothrow) CExtDevInfo();
            if (record == nullptr) {
                continue;
            }
            CExtDevInfo source = entry.second;
            record->Clone(&source);
            levels[level][entry.first] = record;
        }
    }
    if (fresh->AddExternDevList(levels[0], levels[1], levels[2]) != 0) {
        // Not accepted: the records stay with the session.
        for (EXT_DEVICE_P_MAP& level : levels) {
            ClearMap(level);
        }
    }
    return 0;
}

int CDeviceManageSession::HandleModExternSysAux4Siemens(CExtAlarmSys* pExtAlarmSysTemp) {
    std::unique_ptr<CExtAlarmSys> request(pExtAlarmSysTemp);
    const std::string code = request->GetDevID();
    CDeviceInfo* taken = CDeviceMgr::Instance().FindMainDeviceAndMod(request.get());
    CExtAlarmSys* system = dynamic_cast<CExtAlarmSys*>(taken);
    if (system == nullptr) {
        if (taken != nullptr && CDeviceMgr::Instance().AddMainDevice(taken) != 0) {
            // Not an external system and not taken back: delete it as the registry would.
            taken->HandleDeleteDevice();
            delete taken;
        }
        KEP_LOGLINE_ERROR(KEP_VUZ_FIND_MAIN_DEV_ERROR,
                          "Handle mod extern sys:", "Extern system not exist! Extern system ID[%s].", code.c_str());
        return KEP_VUZ_FIND_MAIN_DEV_ERROR;
    }
    KEP_LOGLINE_DEBUG("Mod extern Sys, Find Main dev and unbind devID[%s]", code.c_str());
    system->SendDevStatusToSCU(PU_OFFLINE);
    system->StatusTransfer(PU_CON_STATE_PAUSE);
    ModMainDevInfo(system, *request);
    system->SetAlarmGuard(false);
    system->AdapterDevResetLogin();
    system->ModAdapterDevInfo(LinkId());
    if (CDeviceMgr::Instance().AddMainDevice(system) != 0) {
        KEP_LOGLINE_ERROR(KEP_VUZ_ADD_MAIN_DEV_ERROR, "Device manage session add extern system.",
                          "Add extern system to device mgr failed! Main Device ID[%s].", code.c_str());
        // Out of the registry for good: stop and release it rather than lose it.
        system->HandleDeleteDevice();
        delete system;
        return KEP_VUZ_ADD_MAIN_DEV_ERROR;
    }
    KEP_LOGLINE_DEBUG("Mod extern sys,Main dev bind to dev map DevID[%s]", code.c_str());
    system->StatusTransfer(PU_CON_STATE_LOGIN);
    return 0;
}

void CDeviceManageSession::ModMainDevInfo(CExtAlarmSys* pExtAlarmSys, CExtAlarmSys& pExtAlarmSysTemp) {
    if (pExtAlarmSys == nullptr) {
        KEP_LOGLINE_ERROR(2, "Modify main dev info.", "%s", "Input para invalid");
        return;
    }
    pExtAlarmSys->SetDevNvrID(pExtAlarmSysTemp.GetDevNVRID());
    pExtAlarmSys->SetSysName(pExtAlarmSysTemp.GetSysName());
    pExtAlarmSys->SetExtUniqueCode(pExtAlarmSysTemp.GetExtUniqueCode());
    if (pExtAlarmSysTemp.GetDevFormType() < 7) {
        pExtAlarmSys->SetDevFormType(pExtAlarmSysTemp.GetDevFormType());
        pExtAlarmSys->SetDevIp(pExtAlarmSysTemp.GetDevIP());
        pExtAlarmSys->SetDevPort(pExtAlarmSysTemp.GetDevPort());
        pExtAlarmSys->SetRcvPort(pExtAlarmSysTemp.GetRcvPort());
        pExtAlarmSys->SetDevUser(pExtAlarmSysTemp.GetDevUser());
        pExtAlarmSys->SetDevPwd(pExtAlarmSysTemp.GetDevPasswd());
        pExtAlarmSys->SetBlanceSupport(pExtAlarmSysTemp.GetBlanceSupport());
    }
}

int CDeviceManageSession::HandleDelExternSys(ACE_Message_Block* pMb) {
    if (pMb == nullptr) {
        KEP_LOGLINE_ERROR(KEP_PARA_INVALID, "Handle del extern system request.", "%s", "pMb is NULL.");
        return KEP_PARA_INVALID;
    }
    LogInterface("ZORV_DELETE_EXTERN_SYS_NOTIFY_REQ", "vuz receive delete Extern System request from scu");
    KEP_LOGLINE_DEBUG("%s", "Handle del extern system notify request start.");
    VESK::CXml xml;
    const int read = ReadBody(pMb, xml);
    if (read != 0) {
        return read;
    }
    const char* code = xml.GetElemValueEx("Content/ExternSysInfo/SysCode");
    if (code == nullptr) {
        KEP_LOGLINE_ERROR(1, "Point pSysCode is null.", "%s", "Make sure there is something wrong");
        return KEP_XML_INVALID;
    }
    DeleteDevice(code);
    return 0;
}

int CDeviceManageSession::GetExtDevInfoForAddFromXml(ACE_Message_Block* pMb, CExtDevInfo* pExtDevInfo,
                                                     std::string& strSysCode) {
    if (pExtDevInfo == nullptr) {
        return KEP_PARA_INVALID;
    }
    VESK::CXml xml;
    const int read = ReadBody(pMb, xml);
    if (read != 0) {
        return read;
    }
    return ReadExtDevBody(xml, pExtDevInfo, strSysCode);
}

int CDeviceManageSession::HandleAddExternDevNotify(ACE_Message_Block* pMb) {
    if (pMb == nullptr) {
        return KEP_PARA_INVALID;
    }
    LogInterface("ZORV_ADD_EXTERN_DEV_NOTIFY_REQ", "vuz receive add Extern Dev request from scu");
    std::unique_ptr<CExtDevInfo> record(new (std::nothrow) CExtDevInfo());
    if (!record) {
        return KEP_ALLOC_MEMORY_ERROR;
    }
    std::string sysCode;
    if (GetExtDevInfoForAddFromXml(pMb, record.get(), sysCode) != 0) {
        KEP_LOGLINE_ERROR(KEP_XML_INVALID, "Handle add extern dev notify.", "%s", "Xml illegal.");
        return KEP_XML_INVALID;
    }
    CExtAlarmSys* system = dynamic_cast<CExtAlarmSys*>(CDeviceMgr::Instance().FindMainDevice(sysCode));
    if (system == nullptr) {
        KEP_LOGLINE_ERROR(KEP_VUZ_FIND_MAIN_DEV_ERROR, "Handle add extern dev notify.",
                          "Extern system ID[%s] not found!.", sysCode.c_str());
        return KEP_VUZ_FIND_MAIN_DEV_ERROR;
    }
    const int result = system->AddSubDev(record.get());
    if (result == 0) {
        record.release();
    }
    return result;
}

int CDeviceManageSession::HandleModExternDevNotify(ACE_Message_Block* pMb) {
    std::unique_ptr<CExtDevInfo> record(new (std::nothrow) CExtDevInfo());
    if (!record) {
        return KEP_ALLOC_MEMORY_ERROR;
    }
    VESK::CXml xml;
    const int read = ReadBody(pMb, xml);
    if (read != 0) {
        return read;
    }
    const char* sysCode = xml.GetElemValueEx("Content/ExternDevInfo/SysCode");
    if (sysCode == nullptr) {
        return KEP_XML_INVALID;
    }
    CExtAlarmSys* system = dynamic_cast<CExtAlarmSys*>(CDeviceMgr::Instance().FindMainDevice(sysCode));
    if (system == nullptr) {
        return KEP_VUZ_FIND_MAIN_DEV_EXIST;
    }
    std::string code;
    const int read2 = GetExtDevInfoForAddFromXml(pMb, record.get(), code);
    if (read2 != 0) {
        return KEP_XML_INVALID;
    }
    return system->ModExternDevNotify(record.get());
}

int CDeviceManageSession::HandleDelExternDevNotify(ACE_Message_Block* pMb) {
    if (pMb == nullptr) {
        return KEP_PARA_INVALID;
    }
    LogInterface("ZORV_DEL_EXTERN_DEV_NOTIFY_REQ", "vuz receive delete Extern Dev request from scu");
    VESK::CXml xml;
    const int read = ReadBody(pMb, xml);
    if (read != 0) {
        return read;
    }
    const char* sysText = xml.GetElemValueEx("Content/ExternDevInfo/SysCode");
    if (sysText == nullptr) {
        return KEP_XML_INVALID;
    }
    const std::string sysCode = sysText;
    xml.GetRootPos();
    const char* devText = xml.GetElemValueEx("Content/ExternDevInfo/DevCode");
    if (devText == nullptr) {
        return KEP_XML_INVALID;
    }
    const std::string devCode = devText;
    CExtAlarmSys* system = dynamic_cast<CExtAlarmSys*>(CDeviceMgr::Instance().FindMainDevice(sysCode));
    if (system == nullptr) {
        KEP_LOGLINE_WARN("Handle del extern dev notify.", "%s", "Extern system not found.");
    } else if (system->DelSubDev(devCode) != 0) {
        KEP_LOGLINE_WARN("Handle del extern dev notify.", "%s", "Alarm device not found.");
    }
    return 0;
}

int CDeviceManageSession::HandleExtDevReportReq(ACE_Message_Block* pMb) {
    VESK::CXml xml;
    const int read = ReadBody(pMb, xml);
    if (read != 0) {
        return read;
    }
    const char* sysText = xml.GetElemValueEx("Content/ExternSysInfo/SysCode");
    if (sysText == nullptr) {
        return KEP_XML_INVALID;
    }
    const std::string sysCode = sysText;
    CExtAlarmSys* system = dynamic_cast<CExtAlarmSys*>(CDeviceMgr::Instance().FindMainDevice(sysCode));
    if (system == nullptr) {
        return KEP_VUZ_FIND_MAIN_DEV_EXIST;
    }
    EXT_DEVICE_MAP first;
    EXT_DEVICE_MAP second;
    EXT_DEVICE_MAP third;
    const int result = system->GetExternDevList(first, second, third);
    if (result != 0) {
        KEP_LOGLINE_ERROR(KEP_VUZ_GET_EXTERN_DEV_LIST_ERROR, "Handle ext dev report req.", "SysCode[%s] result[%d]",
                          sysCode.c_str(), result);
        return result;
    }
    VESK::CXml rsp;
    CreateSipassDevListXml(rsp, sysCode.c_str(), first, second, third);
    Answer(&rsp, 0, false);
    return 0;
}

int CDeviceManageSession::HandleSendExtDevReq(ACE_Message_Block* pMb) {
    VESK::CXml xml;
    const int read = ReadBody(pMb, xml);
    if (read != 0) {
        return read;
    }
    std::unique_ptr<CExtAlarmSys> system(new (std::nothrow) CExtAlarmSys());
    if (!system) {
        return KEP_ALLOC_MEMORY_ERROR;
    }
    if (GetExtSysInfoForAddFromXml(xml, system.get()) != 0) {
        return KEP_XML_INVALID;
    }
    EXT_DEVICE_P_MAP first;
    EXT_DEVICE_P_MAP second;
    EXT_DEVICE_P_MAP third;
    xml.GetRootPos();
    if (!xml.FindElemEx("Content/ExternSysInfo/ExternDevList")) {
        KEP_LOGLINE_ERROR(KEP_XML_INVALID, "Handle send ext dev req.", "%s", "Extern dev list elem can not found.");
        return KEP_XML_INVALID;
    }
    if (ReadExtDevTree(xml, first, second, third, "Handle send ext dev req one.", "Handle send ext dev req two.") !=
        0) {
        return KEP_XML_INVALID;
    }
    const std::string code = system->GetDevID();
    CExtAlarmSys* target = dynamic_cast<CExtAlarmSys*>(CDeviceMgr::Instance().FindMainDevice(code));
    if (target != nullptr) {
        KEP_LOGLINE_ERROR(KEP_VUZ_FIND_MAIN_DEV_EXIST, "Handle send ext dev req.",
                          "Extern system already exist! Main Dev ID[%s].", code.c_str());
        system.reset();
        if (target->GetStatus() == PU_CON_STATE_RUNNING) {
            target->SendDevStatusToSCU(PU_ONLINE);
        }
    } else {
        const int added = AddExternSys(system.get());
        if (added != 0) {
            ClearMap(first);
            ClearMap(second);
            ClearMap(third);
            return added;
        }
        system.release();
        target = dynamic_cast<CExtAlarmSys*>(CDeviceMgr::Instance().FindMainDevice(code));
        if (target == nullptr) {
            KEP_LOGLINE_ERROR(KEP_VUZ_FIND_MAIN_DEV_EXIST, "Handle send ext dev req.",
                              "Extern system can not found! Main Dev ID[%s].", code.c_str());
            ClearMap(first);
            ClearMap(second);
            ClearMap(third);
            return KEP_VUZ_FIND_MAIN_DEV_EXIST;
        }
    }
    const int result = target->SetExternDevList(first, second, third);
    if (result != 0) {
        KEP_LOGLINE_ERROR(KEP_VUZ_SET_EXTERN_DEV_LIST_ERROR, "Handle set extern dev list req.", "result[%d]", result);
        ClearMap(first);
        ClearMap(second);
        ClearMap(third);
    }
    return result;
}

int CDeviceManageSession::HandleAddExternDevListNotify(ACE_Message_Block* pMb) {
    VESK::CXml xml;
    const int read = ReadBody(pMb, xml);
    if (read != 0) {
        return read;
    }
    const char* sysText = xml.GetElemValueEx("Content/SysCode");
    if (sysText == nullptr) {
        return KEP_XML_INVALID;
    }
    const std::string sysCode = sysText;
    CExtAlarmSys* system = dynamic_cast<CExtAlarmSys*>(CDeviceMgr::Instance().FindMainDevice(sysCode));
    if (system == nullptr) {
        KEP_LOGLINE_ERROR(KEP_VUZ_FIND_MAIN_DEV_ERROR, "Handle add extern dev list notify.",
                          "SysCode[%s]: Find main device not exist!", sysCode.c_str());
        return KEP_VUZ_FIND_MAIN_DEV_ERROR;
    }
    EXT_DEVICE_P_MAP first;
    EXT_DEVICE_P_MAP second;
    EXT_DEVICE_P_MAP third;
    xml.GetRootPos();
    if (!xml.FindElemEx("Content/ExternDevList")) {
        KEP_LOGLINE_ERROR(KEP_XML_INVALID, "Handle add extern dev list notify.", "%s",
                          "Extern dev list elem can not found.");
        return KEP_XML_INVALID;
    }
    if (ReadExtDevTree(xml, first, second, third, "Handle add extern dev list notify one.",
                       "Handle add extern dev list notify two.") != 0) {
        return KEP_XML_INVALID;
    }
    const int result = system->AddExternDevList(first, second, third);
    if (result != 0) {
        KEP_LOGLINE_ERROR(KEP_VUZ_SET_EXTERN_DEV_LIST_ERROR, "Handle add extern dev list notify.",
                          "Failed. error code: %d", result);
        ClearMap(first);
        ClearMap(second);
        ClearMap(third);
    }
    return result;
}

}  // namespace BP
