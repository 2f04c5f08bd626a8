// The PTZ session: the control unit's pan-tilt-zoom requests for one camera
// channel (control commands, PTZ parameters, auto-scan boundary, absolute
// position, presets, guard position, cruise tracks) turned into calls on the
// channel's adapter object, and the control unit's answer to the gateway's
// guard-information query. One session serves one command inside HandleCmd
// and answers it (request type + 0x9000) with the handler's result.
// Replaces the reactor's default session of this kind (VUZ_SESSION_PTZ).
// Ownership: nothing is kept; records live for one request.
// Thread: the reactor thread of the target device; no locks of its own.
// Numbers in requests are decimal integers checked against their field's
// range before any adapter call; a channel whose main device is unknown,
// has no adapter object or is offline is refused.
// Results: 0 or an enKepError code: KEP_PARA_INVALID 2 (no block), KEP_FAIL 1
// (text too long where the request reports it so), KEP_XML_INVALID 109100027
// (bad body, missing element, malformed or out-of-range value),
// KEP_VUZ_FIND_LENS_INVALID 189109015, KEP_VUZ_VENDOR_LENS_INVALID 189109016,
// KEP_VUZ_GET_ABS_POSITION_ERROR 189116012, KEP_VUZ_GET_CRUISE_TRACK_ERROR
// 189116005, KEP_VUZ_CLEAL_CRUISE_TRACK_ERROR 189116007,
// KEP_VUZ_GET_PRESET_ERROR 189117002, KEP_VUZ_DEL_PRESET_ERROR 189117003,
// KEP_VUZ_SET_GUARD_ERROR 189117004 (189117006 / 189117007 as the channel
// gives them), KEP_VUZ_GET_GUARD_ERROR 189117005, or the adapter's own code.
#pragma once

#include <cstdint>
#include <list>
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

// The operation code of a PTZ control name (case-sensitive, whole name);
// 1 for a name outside the table.
uint16_t TransPtzCtrlCode(const char* name);

// Strict decimal reading: optional '-' (only when minimum < 0), digits only,
// no surrounding text, value within [minimum, maximum].
bool ReadDecimal(const char* text, long long minimum, long long maximum, long long& value);

class CVuzDevicePtzSession : public CDevicePtzSession {
public:
    CVuzDevicePtzSession();
    ~CVuzDevicePtzSession() override;

    // Dispatches by message type and answers by the type's answer rule; a
    // type outside the table: 1, nothing sent; the guard-information answer: 1, nothing sent.
    int HandleCmd(CCmd* pCmd) override;
    const char* GetSessionName() const override { return "CDevicePtzSession"; }

    // PTZ control and the auto-scan boundary.
    int HandlePtzControlReq(ACE_Message_Block* pMb);
    int ParsePtzControlXml(ACE_Message_Block* pMb, MSG_PTZ_CTRL_REQ& req);
    int HandleSetAutoScanBoundaryReq(ACE_Message_Block* pMb);
    int ParseAutoScanBoundaryXml(ACE_Message_Block* pMb, MSG_PTZ_CTRL_REQ& req);
    // PTZ parameters and the absolute position.
    int HandleSetPtzParaReq(ACE_Message_Block* pMb);
    int ParseSetPtzParaXml(ACE_Message_Block* pMb, MSG_PTZ_PARAM& req);
    int HandleGetPtzParaReq(ACE_Message_Block* pMb, VESK::CXml& answer);
    static int BuildPtzParamXml(const MSG_PTZ_PARAM& param, VESK::CXml& xml);
    int HandleGetAbsPositionReq(ACE_Message_Block* pMb, VESK::CXml& answer);
    static int BuildGetAbsPositionRspXml(const MSG_PTZ_ABS_POSITION_RSP& rsp, VESK::CXml& xml);

    // Presets and the guard position.
    int HandleSetPresetReq(ACE_Message_Block* pMb, VESK::CXml& answer);
    int ParseSetPresetXml(ACE_Message_Block* pMb, MSG_PTZ_SET_PRESET_REQ& req);
    int HandleGetPresetReq(ACE_Message_Block* pMb, VESK::CXml& answer);
    int HandleDelPresetReq(ACE_Message_Block* pMb);
    int ParseDelPresetXml(ACE_Message_Block* pMb, MSG_PTZ_DEL_PRESET_REQ& req);
    int HandleSetGuardPositionReq(ACE_Message_Block* pMb);
    int ParseSetGuardPositionXml(ACE_Message_Block* pMb, MSG_PTZ_SET_HOME_POSITION_REQ& req);
    int HandleGetGuardPositionReq(ACE_Message_Block* pMb, VESK::CXml& answer, bool& bIsSendXml);
    int HandleGetGuardInfoRsp(ACE_Message_Block* pMb);
    int ParseGetGuardInfoXml(ACE_Message_Block* pMb, MSG_PTZ_GET_GUARD_INFO_RSP& rsp);
    static int BuildSetPtzXml(const MSG_PTZ_SET_PRESET_REQ& req, VESK::CXml& xml);
    static int BuildPresetXml(std::list<_MSG_PTZ_GET_PRESET_RSP>& presets, VESK::CXml& xml);
    static int BuildGuardPositionXml(const MSG_PTZ_GET_HOME_POSITION_RSP& rsp, VESK::CXml& xml);

    // Cruise tracks.
    int HandleSetCruiseTrackReq(ACE_Message_Block* pMb, VESK::CXml& answer);
    int ParseSetCruiseTrackXml(ACE_Message_Block* pMb, MSG_PTZ_SET_CRUISE_TRACK_REQ& req);
    int HandleGetCruiseTrackReq(ACE_Message_Block* pMb, VESK::CXml& answer);
    int HandleDelCruiseTrackReq(ACE_Message_Block* pMb);
    static int BuildSetCruiseTrackRspXml(const MSG_PTZ_SET_CRUISE_TRACK_REQ& req, const std::string& token,
                                         VESK::CXml& xml);
    static int BuildCruiseTrackXml(const MSG_PTZ_GET_CRUISE_TRACK_RSP& rsp, VESK::CXml& xml);

    // Decodes a zorv XML request into xml (cursor on the root). 0;
    // KEP_PARA_INVALID without block; the decoder's code; KEP_XML_INVALID.
    static int ReadXmlBody(ACE_Message_Block* pMb, VESK::CXml& xml);
    // The channel of the code with a usable adapter channel: 0;
    // KEP_VUZ_FIND_LENS_INVALID (no channel); KEP_VUZ_VENDOR_LENS_INVALID (no
    // adapter channel, no main device or main device not online).
    static int LensGuard(const char* code, CLensDevice*& lens, CAdapterLensBase*& adapterLens);

private:
    int SetCurisePara(VESK::CXml& xml, MSG_PTZ_SET_CRUISE_TRACK_REQ& req);
    int SetCurisePara4CruisePointList(VESK::CXml& xml, MSG_PTZ_SET_CRUISE_TRACK_REQ& req);
    void SendAnswer(VESK::CXml* xml, int result);
    void SendErrorDetailAnswer(int result);

    CCmd* m_pCmd;
};

}  // namespace BP
