// The front-end recording session: the control unit's requests to start and
// stop recording on a camera, choose its recorded stream, switch layered
// coding and read its record state, turned into calls on the channel's
// adapter object and answered (request type + 0x9000) by the type's answer
// rule. Types of the recording list that this gateway does not serve yet
// (plans, record lists, snapshots) are answered with KEP_NOT_SUPPORT_MSG;
// the upload-address answer is dropped.
// Replaces the reactor's default session of this kind (VUZ_SESSION_RECORD).
// Ownership: nothing is kept; records live for one request.
// Thread: the reactor thread of the target device; no locks of its own.
// Numbers are decimal integers checked against their field's range before
// any adapter call; a channel whose main device is unknown, has no adapter
// object or is offline is refused.
// Results: 0 or an enKepError code: KEP_PARA_INVALID 2 (no block),
// KEP_FAIL 1 (start, stop, state: channel not usable), KEP_NOT_SUPPORT_MSG 109100063, KEP_XML_INVALID
// 109100027 (bad body, missing element, malformed or out-of-range value,
// text too long), the decoder's code (start, stop, state),
// KEP_VUZ_FIND_LENS_INVALID 189109015, KEP_VUZ_VENDOR_LENS_INVALID 189109016
// (record stream, layered coding), or the adapter's own code.
#pragma once

#include <string>

#include "AdapterPtzRecords.h"
#include "VuzDeviceSessions.h"

class ACE_Message_Block;
class CAdapterLensBase;
namespace VESK {
class CXml;
}

namespace BP {

class CLensDevice;

class CVuzDeviceRecordSession : public CDeviceRecordSession {
public:
    CVuzDeviceRecordSession();
    ~CVuzDeviceRecordSession() override;

    // Dispatches by message type and answers; ZORV_IMAGE_UPLOAD_COMPLETE_RSP and
    // types outside the list: 1, nothing sent.
    int HandleCmd(CCmd* pCmd) override;
    const char* GetSessionName() const override { return "CDeviceRecordSession"; }

    int HandleStartRecordReq(ACE_Message_Block* pMb);
    int HandleStopRecordReq(ACE_Message_Block* pMb);
    int HandleSetRecordStreamReq(ACE_Message_Block* pMb);
    int HandleSetLayerCodeReq(ACE_Message_Block* pMb);
    // Sends its own answer on success.
    int HandleGetRecordState(ACE_Message_Block* pMb);

    // Readers of the request bodies (0 or a result code as above).
    static int ParseStartRecordXml(ACE_Message_Block* pMb, std::string& camera, PU_RECORD_START_STRU& start);
    static int ParseRecordStreamXml(ACE_Message_Block* pMb, PU_RECORD_STREAM_STRU& stream);
    static int ParseLayerCodeXml(ACE_Message_Block* pMb, PU_RECORD_LAYER_STRU& layer);
    static int ParseCameraCodeXml(ACE_Message_Block* pMb, std::string& camera);

    static void CreateRecordStateRspXml(const PU_RECORD_STATE& state, VESK::CXml& xml);
    static void BuildRespXml(const std::string& camera, VESK::CXml& xml);

private:
    // The channel of the code with a usable adapter channel; refusal when not usable.
    static int LensGuard(const char* code, int refusal, CAdapterLensBase*& adapterLens);
    void SendAnswer(VESK::CXml* xml, int result);
    void SendErrorDetailAnswer(int result);

    CCmd* m_pCmd;
};

}  // namespace BP
