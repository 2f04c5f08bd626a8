// The registry's stop of every stream of a media-unit link that went away.
#include <list>
#include <string>

#include "KepLogLine.h"
#include "VuzDeviceMgr.h"
#include "VuzLensDevice.h"
#include "VuzStreamTaskMgr.h"

namespace BP {

void CDeviceMgr::StopStreamByMuId(const std::string& strMuId) {
    std::list<std::string> serviceIds;
    GetStreamTaskList(serviceIds, strMuId);
    for (const std::string& serviceId : serviceIds) {
        CLensDevice* lens = const_cast<CLensDevice*>(CStreamTaskMgr::Instance().FindLensByStreamID(serviceId));
        if (lens == nullptr) {
            KEP_LOGLINE_WARN("Stop stream by mu id.", "No channel for service id[%s], mu link[%s]", serviceId.c_str(),
                             strMuId.c_str());
            continue;
        }
        lens->StopStream(serviceId);
    }
}

}  // namespace BP
