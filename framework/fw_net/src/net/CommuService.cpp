#include "CommuService.h"

#include "INetElement.h"
#include "NetElementMgr.h"
#include "KepErrorCode.h"
#include "KepLogLine.h"

#include <cerrno>

namespace BP {

CCommuService::CCommuService() : m_pElementMgr(nullptr) {}

CCommuService::~CCommuService() {
    if (m_pElementMgr != nullptr) {
        delete m_pElementMgr;
        m_pElementMgr = nullptr;
        CountFrameworkObject(-1);
    }
}

int CCommuService::HandleCmd(CCmd* cmd) {
    if (m_pElementMgr == nullptr) {
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "CommuService HandleCmd", "%s", "element manager is null");
        return 0;
    }
    return m_pElementMgr->HandleCmd(cmd);
}

unsigned CCommuService::Routing() {
    if (m_pElementMgr == nullptr) {
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "commu service routing", "%s", "element manager is null");
        return 0;
    }
    return m_pElementMgr->Routing();
}

bool CCommuService::WaitIdle(int wakeHandle, unsigned ms) {
    if (m_pElementMgr == nullptr) {
        return false;
    }
    return m_pElementMgr->WaitIdle(wakeHandle, ms);
}

int CCommuService::AddNetElement(INetElement* element) {
    if (m_pElementMgr == nullptr || element == nullptr) {
        errno = EINVAL;
        return 0;
    }
    return m_pElementMgr->AddElement(element->GetType(), element) ? 1 : 0;
}

INetElement* CCommuService::GetElement(int type) {
    if (m_pElementMgr == nullptr) {
        return nullptr;
    }
    return m_pElementMgr->GetElement(type);
}

}  // namespace BP
