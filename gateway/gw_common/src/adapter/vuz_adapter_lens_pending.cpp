// Channel operations whose full bodies belong to the media sending unit (SDP
// answer). Until the stream record CStreamParam is in the library this keeps
// the channel base linkable without claiming success: the SDP answer is
// refused. Delete this file when that record lands.
#include "AdapterLensBase.h"
#include "KepErrorCode.h"

int CAdapterLensBase::EncodeRspSDP(const CStreamParam* param, std::string& sdp) {
    sdp.clear();
    return param == nullptr ? KEP_NULL_POINTER : KEP_VUZ_DEV_UN_SUPPORT;
}
