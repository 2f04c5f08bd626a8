// One device of an external system.
#include "AdapterDeviceRecords.h"
#include "KepErrorCode.h"
#include "KepLogLine.h"

void CExtDevInfo::Clone(const CExtDevInfo* pExtDevInfo) {
    if (pExtDevInfo == nullptr) {
        KEP_LOGLINE_ERROR(KEP_FAIL, "Clone CExtDevInfo", "%s", "Input param pExtDevInfo is null.");
        return;
    }
    strParentUniqueCode = pExtDevInfo->strParentDevCode;
    strUniqueCode = pExtDevInfo->strUniqueCode;
    strDevCode = pExtDevInfo->strDevCode;
    strType = pExtDevInfo->strType;
    strName = pExtDevInfo->strName;
    strLocation = pExtDevInfo->strLocation;
    strDevDesc = pExtDevInfo->strDevDesc;
    strParentDevCode = pExtDevInfo->strParentDevCode;
}
