// Channel operations whose full bodies belong to the media sending and
// snapshot queue units (SDP answer, snapshot queue). Until those units are in
// the library these keep the channel base linkable without claiming success:
// the SDP answer is refused and no snapshot request is ever served. Delete
// this file when the units land.
#include "AdapterLensBase.h"
#include "KepErrorCode.h"

int CAdapterLensBase::EncodeRspSDP(const CStreamParam* param, std::string& sdp) {
    sdp.clear();
    return param == nullptr ? KEP_NULL_POINTER : KEP_VUZ_DEV_UN_SUPPORT;
}

bool CAdapterLensBase::OnCheckSnapShotRequest(const PU_SNAP_CONF_REQ&) { return false; }

KEP_INT32 CAdapterLensBase::StopSnapQueueThread() { return 0; }
