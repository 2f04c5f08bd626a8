// Device configuration session: the external-domain OSD set request, carried
// out and answered on a thread of its own that the main device joins later.
#include <ace/Message_Block.h>
#include <ace/Thread_Manager.h>

#include <new>

#include "AdapterLensBase.h"
#include "KepErrorCode.h"
#include "KepLogLine.h"
#include "VuzConnectionMgr.h"
#include "VuzDeviceConfigSession.h"
#include "VuzDeviceConfigXml.h"
#include "VuzDeviceMgr.h"
#include "VuzErrorMgr.h"
#include "VuzLensDevice.h"
#include "VuzMainDevice.h"
#include "Xml.h"

namespace BP {

namespace {

const size_t kOsdThreadStack = 131072;
const int kAreaHefei = 2;

}  // namespace

int CVuzDeviceConfigSession::handleSetOsdParaReqExDomain(ACE_Message_Block* pMb) {
    VESK::CXml xml;
    const int result = ReadXmlBody(pMb, xml);
    if (result != 0) {
        return result;
    }
    const char* camera = xml.GetElemValueEx("Content/CameraCode");
    if (camera == nullptr || camera[0] == 0) {
        return KEP_XML_INVALID;
    }
    std::string mainDevId;
    if (CDeviceMgr::Instance().transSubIdToMainId(camera, mainDevId) != 0) {
        return KEP_FAIL;
    }
    return handeSetOsdByMainDevice(mainDevId, kAreaHefei) == 0 ? 0 : KEP_FAIL;
}

int CVuzDeviceConfigSession::handeSetOsdByMainDevice(const std::string& mainDevId, int area) {
    const char* const title = "handeSetOsdByMainDevice";
    CMainDevice* device = FindMainDev(mainDevId.c_str());
    if (device == nullptr) {
        KEP_LOGLINE_ERROR(KEP_VUZ_VENDOR_DEV_INVALID, title, "devId[%s], can not found", mainDevId.c_str());
        return KEP_VUZ_VENDOR_DEV_INVALID;
    }
    SET_OSD_THREAD_ARGINFO* arg = new (std::nothrow) SET_OSD_THREAD_ARGINFO();
    if (arg == nullptr || m_cCmd == nullptr) {
        delete arg;
        return KEP_FAIL;
    }
    arg->pCmd = m_cCmd->NewClone();
    if (arg->pCmd == nullptr) {
        delete arg;
        return KEP_FAIL;
    }
    arg->pMainDevice = device;
    arg->emArea = area;
    // The registry is locked across the spawn, so the thread's own entry is
    // written after the spawner's.
    ACE_Guard<ACE_Recursive_Thread_Mutex> guard(device->m_mutexSetOSD);
    if (!guard.locked()) {
        delete arg->pCmd;
        delete arg;
        return KEP_FAIL;
    }
    ACE_thread_t threadId = 0;
    const int spawned = ACE_Thread_Manager::instance()->spawn(
        &CVuzDeviceConfigSession::SetOSDThread, arg, THR_NEW_LWP | THR_JOINABLE, &threadId, nullptr,
        ACE_DEFAULT_THREAD_PRIORITY, -1, nullptr, kOsdThreadStack);
    if (spawned == -1) {
        KEP_LOGLINE_ERROR(KEP_FAIL, title, "%s", "VuzCreatesThreadForOSDFailed.");
        delete arg->pCmd;
        delete arg;
        return KEP_FAIL;
    }
    device->SeOsdThreadStartedFlag(true);
    device->m_threadIDMap.insert(std::make_pair(static_cast<uint64_t>(threadId), 0));
    return 0;
}

ACE_THR_FUNC_RETURN CVuzDeviceConfigSession::SetOSDThread(void* argument) {
    SET_OSD_THREAD_ARGINFO* arg = static_cast<SET_OSD_THREAD_ARGINFO*>(argument);
    if (arg == nullptr || arg->pMainDevice == nullptr) {
        KEP_LOGLINE_ERROR(KEP_FAIL, "SetOSDThread", "%s", "Make sure there is something wrong");
        if (arg != nullptr) {
            delete arg->pCmd;
            delete arg;
        }
        return 0;
    }
    CMainDevice* device = arg->pMainDevice;
    if (arg->pCmd != nullptr) {
        const int result = HandleSetOSDThread(*arg);
        VESK::CXml detail;
        VUZErrorMgr* errors = VUZErrorMgr::getInstance();
        const bool hasDetail = errors != nullptr && errors->getXmlInfoByTidWithDestory(detail, result) == 0;
        CVuzConnectionMgr::Instance().SendRespMsgWithXml(arg->pCmd, hasDetail ? &detail : nullptr,
                                                         static_cast<uint32_t>(result), true);
        KEP_LOGLINE_INFO("SetOSDThread", "set osd finish thread[0x%lx]",
                         static_cast<unsigned long>(ACE_Thread::self()));
        delete arg->pCmd;
    } else {
        KEP_LOGLINE_ERROR(KEP_FAIL, "SetOSDThread", "%s", "null pointer");
    }
    delete arg;
    ACE_Guard<ACE_Recursive_Thread_Mutex> guard(device->m_mutexSetOSD);
    device->m_threadIDMap[static_cast<uint64_t>(ACE_Thread::self())] = 1;
    return 0;
}

int CVuzDeviceConfigSession::HandleSetOSDThread(const SET_OSD_THREAD_ARGINFO& arg) {
    VESK::CXml xml;
    int result = ReadXmlBody(arg.pCmd->GetMsgBlock(), xml);
    if (result != 0) {
        return result;
    }
    const char* camera = xml.GetElemValueEx("Content/CameraCode");
    if (camera == nullptr) {
        KEP_LOGLINE_ERROR(KEP_XML_INVALID, "HandleSetOSDThread", "%s", "FindElemEx Content/CameraCode failed!");
        return KEP_XML_INVALID;
    }
    CLensDevice* lens = CDeviceMgr::Instance().FindSubDevice(camera);
    if (lens == nullptr) {
        return KEP_VUZ_FIND_LENS_INVALID;
    }
    if (!xml.FindElemEx("Content/OSDParaInfo")) {
        return KEP_XML_INVALID;
    }
    PU_OSD_CONF_STRU record{};
    if (arg.emArea == 0) {
        if (parseOsdTimeParamFromXML(xml, record) != 0 || parseOsdNameParamFromXML(xml, record) != 0) {
            return KEP_XML_INVALID;
        }
    } else if (arg.emArea == kAreaHefei) {
        if (parseOsdNameParamFromExDomainXML(xml, record) != 0) {
            return KEP_XML_INVALID;
        }
    } else {
        return KEP_FAIL;
    }
    CAdapterLensBase* adapterLens = nullptr;
    result = UsableAdapterLens(lens, KEP_VUZ_VENDOR_LENS_INVALID, adapterLens);
    if (result == 0) {
        result = adapterLens->SetOSDParam(record);
    }
    if (result != 0) {
        KEP_LOGLINE_ERROR(result, "HandleSetOSDThread", "%s", "Set osd param failed!");
    }
    return result;
}

}  // namespace BP
