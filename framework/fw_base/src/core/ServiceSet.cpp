#include "IService.h"

#include "KepErrorCode.h"
#include "KepLogLine.h"

#include <ace/Guard_T.h>

#include <vector>

namespace BP {

typedef ACE_Guard<ACE_Recursive_Thread_Mutex> RGuard;

CServiceSet::~CServiceSet() {
    KEP_LOGLINE_DEBUG("CServiceSet::~CServiceSet start");
    DelAllService();
    KEP_LOGLINE_DEBUG("CServiceSet::~CServiceSet end");
}

int CServiceSet::AddService(IService* service) {
    RGuard guard(m_mutex);
    KEP_LOGLINE_DEBUG("AddService enter");
    if (service == nullptr) {
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "add service", "service is null");
        return 1;
    }
    if (m_mapService.find(service->GetServiceID()) != m_mapService.end()) {
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "add service to map failed", "service(id = %d) already exist",
                          static_cast<int>(service->GetServiceID()));
        return 1;
    }
    // Refused only once the set holds more than the limit.
    if (m_mapService.size() > MAX_SERVICE_NUM) {
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "Exceed default protected queue max size!!!", "service_map_size=%d",
                          static_cast<int>(MAX_SERVICE_NUM));
        return 1;
    }
    m_mapService.insert(std::make_pair(service->GetServiceID(), service));
    KEP_LOGLINE_DEBUG(" GetServiceID [%u]", service->GetServiceID());
    return 0;
}

int CServiceSet::DelService(IService*& service) {
    if (service == nullptr) {
        KEP_LOGLINE_NULLPTR("Point pService is null.");
        return 1;
    }
    {
        RGuard guard(m_mutex);
        ServiceMap::iterator it = m_mapService.find(service->GetServiceID());
        if (it == m_mapService.end() || it->second != service) {
            KEP_LOGLINE_ERROR(KEP_BP_ERROR, "delete service failed", "service(id = %d) not exist",
                              static_cast<int>(service->GetServiceID()));
        } else {
            m_mapService.erase(it);
        }
    }
    service->Close();
    delete service;
    service = nullptr;
    return 0;
}

void CServiceSet::DelAllService() {
    ServiceMap services;
    {
        RGuard guard(m_mutex);
        services.swap(m_mapService);
    }
    for (ServiceMap::iterator it = services.begin(); it != services.end(); ++it) {
        if (it->second != nullptr) {
            it->second->Close();
            delete it->second;
        }
    }
}

IService* CServiceSet::FindService(unsigned id) {
    RGuard guard(m_mutex);
    ServiceMap::iterator it = m_mapService.find(id);
    if (it == m_mapService.end()) {
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "find service failed", "service(%d) not exist", static_cast<int>(id));
        return nullptr;
    }
    return it->second;
}

unsigned CServiceSet::GetServiceNum() {
    RGuard guard(m_mutex);
    return static_cast<unsigned>(m_mapService.size());
}

unsigned CServiceSet::GetSessionCount() {
    RGuard guard(m_mutex);
    unsigned count = 0;
    for (ServiceMap::iterator it = m_mapService.begin(); it != m_mapService.end(); ++it) {
        if (it->second != nullptr) {
            count += it->second->GetSessionCount();
        }
    }
    return count;
}

unsigned CServiceSet::GetTotalPayload() {
    RGuard guard(m_mutex);
    unsigned payload = 0;
    for (ServiceMap::iterator it = m_mapService.begin(); it != m_mapService.end(); ++it) {
        if (it->second != nullptr) {
            payload += it->second->GetServicePayload();
        }
    }
    return payload;
}

unsigned CServiceSet::RoutingAll() {
    std::vector<IService*> members;
    {
        RGuard guard(m_mutex);
        members.reserve(m_mapService.size());
        for (ServiceMap::iterator it = m_mapService.begin(); it != m_mapService.end(); ++it) {
            members.push_back(it->second);
        }
    }
    unsigned work = 0;
    for (size_t i = 0; i < members.size(); ++i) {
        if (members[i] == nullptr) {
            KEP_LOGLINE_ERROR(KEP_BP_ERROR, "route service", "service_exist=null");
            continue;
        }
        work += members[i]->Routing();
    }
    return work;
}

bool CServiceSet::WaitIdle(int wakeHandle, unsigned ms) {
    std::vector<IService*> members;
    {
        RGuard guard(m_mutex);
        members.reserve(m_mapService.size());
        for (ServiceMap::iterator it = m_mapService.begin(); it != m_mapService.end(); ++it) {
            members.push_back(it->second);
        }
    }
    for (size_t i = 0; i < members.size(); ++i) {
        if (members[i] != nullptr && members[i]->WaitIdle(wakeHandle, ms)) {
            return true;
        }
    }
    return false;
}

}  // namespace BP
