// Control-unit bodies of the PTZ, recording and alarm sessions: the first
// byte chooses the reader, the rest is the XML text, sent in a zorv XML
// message as the control unit would. 0: PTZ control; 1: PTZ parameters; 2:
// auto-scan boundary; 3: set preset; 4: delete preset; 5: guard position; 6:
// guard information answer; 7: cruise track; 8: start recording; 9: record
// stream; 10: layered coding; 11: camera code (stop, state); 12: alarm
// control settings.
#include <ace/Message_Block.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "VuzDeviceAlarmSession.h"
#include "VuzDevicePtzSession.h"
#include "VuzDeviceRecordSession.h"
#include "Xml.h"
#include "zorv_xml_msg.h"

namespace {

template <class Record>
void Zero(Record& record) {
    std::memset(&record, 0, sizeof(record));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const uint8_t selector = data[0] % 13;
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    BP::CZorvXMLMsg message(0x0131, 1, "FUZZ", 0, 0);
    message.SetXML(text.c_str(), static_cast<uint32_t>(text.size() + 1));
    ACE_Message_Block block(message.GetMsgLength() + 1);
    if (message.encode(&block) != 0) return 0;
    BP::CVuzDevicePtzSession session;
    switch (selector) {
        case 0: {
            MSG_PTZ_CTRL_REQ req;
            Zero(req);
            (void)session.ParsePtzControlXml(&block, req);
            break;
        }
        case 1: {
            MSG_PTZ_PARAM req;
            Zero(req);
            (void)session.ParseSetPtzParaXml(&block, req);
            break;
        }
        case 2: {
            MSG_PTZ_CTRL_REQ req;
            Zero(req);
            (void)session.ParseAutoScanBoundaryXml(&block, req);
            break;
        }
        case 3: {
            MSG_PTZ_SET_PRESET_REQ req;
            Zero(req);
            (void)session.ParseSetPresetXml(&block, req);
            break;
        }
        case 4: {
            MSG_PTZ_DEL_PRESET_REQ req;
            Zero(req);
            (void)session.ParseDelPresetXml(&block, req);
            break;
        }
        case 5: {
            MSG_PTZ_SET_HOME_POSITION_REQ req;
            Zero(req);
            (void)session.ParseSetGuardPositionXml(&block, req);
            break;
        }
        case 6: {
            MSG_PTZ_GET_GUARD_INFO_RSP rsp;
            Zero(rsp);
            (void)session.ParseGetGuardInfoXml(&block, rsp);
            break;
        }
        case 7: {
            std::unique_ptr<MSG_PTZ_SET_CRUISE_TRACK_REQ> req(new MSG_PTZ_SET_CRUISE_TRACK_REQ);
            Zero(*req);
            (void)session.ParseSetCruiseTrackXml(&block, *req);
            break;
        }
        case 8: {
            std::string camera;
            PU_RECORD_START_STRU start;
            Zero(start);
            (void)BP::CVuzDeviceRecordSession::ParseStartRecordXml(&block, camera, start);
            break;
        }
        case 9: {
            PU_RECORD_STREAM_STRU stream;
            Zero(stream);
            (void)BP::CVuzDeviceRecordSession::ParseRecordStreamXml(&block, stream);
            break;
        }
        case 10: {
            PU_RECORD_LAYER_STRU layer;
            Zero(layer);
            (void)BP::CVuzDeviceRecordSession::ParseLayerCodeXml(&block, layer);
            break;
        }
        case 11: {
            std::string camera;
            (void)BP::CVuzDeviceRecordSession::ParseCameraCodeXml(&block, camera);
            break;
        }
        default: {
            VESK::CXml xml;
            if (xml.Parse(text.c_str())) {
                xml.GetRootPos();
                std::vector<BP::AlarmSuppressInfo> entries;
                (void)BP::ParseSuppressInfo(xml, entries);
            }
            break;
        }
    }
    return 0;
}
