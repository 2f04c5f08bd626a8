#include "VuzT28181MainDevice.h"

#include <ace/Message_Block.h>

#include <cstring>

#include "KepErrorCode.h"
#include "KepLogLine.h"
#include "VuzDeviceMgr.h"
#include "VuzInternalMsgType.h"
#include "VuzLensDevice.h"
#include "VuzUtility.h"
#include "ZorvMsgType.h"
#include "zorv_xml_msg.h"

namespace {

const size_t kStreamRequestSize = 752;
const size_t kStreamAckSize = 164;
const size_t kStopOrIFrameSize = 180;
const size_t kStreamControlSize = 160;
const size_t kSrcCodeOffset = 148;
const size_t kServiceIdOffset = 116;
const size_t kCodeSize = 32;

// Reads the code field of a stream record; 0 with the code, 1 on a short block.
int ReadCode(ACE_Message_Block* block, size_t recordSize, size_t offset, std::string& code) {
    // Only full records are read: a shorter message names no lens.
    if (block == nullptr || block->rd_ptr() == nullptr || block->length() < recordSize) {
        return 1;
    }
    char text[kCodeSize + 1] = {0};
    std::memcpy(text, block->rd_ptr() + offset, kCodeSize);
    code = text;
    return 0;
}

int LensBySubDevCode(ACE_Message_Block* block, size_t recordSize, BP::CLensDevice*& lens) {
    std::string code;
    if (ReadCode(block, recordSize, kSrcCodeOffset, code) != 0) {
        return 1;
    }
    lens = code.empty() ? nullptr : BP::CDeviceMgr::Instance().FindSubDevice(code);
    return 0;
}

// Streams are not kept by a task manager in this gateway yet, so a stream id
// names no lens: such a message goes to the queue of the device id.
int LensByStreamId(ACE_Message_Block* block, size_t recordSize, BP::CLensDevice*& lens) {
    std::string code;
    if (ReadCode(block, recordSize, kServiceIdOffset, code) != 0) {
        return 1;
    }
    lens = nullptr;
    return 0;
}

}  // namespace

int GetDeviceLensIDByStream4StartStreamReq(ACE_Message_Block* block, BP::CLensDevice*& lens) {
    return LensBySubDevCode(block, kStreamRequestSize, lens);
}
int GetDeviceLensIDByStream4StartStreamAck(ACE_Message_Block* block, BP::CLensDevice*& lens) {
    return LensByStreamId(block, kStreamAckSize, lens);
}
int GetDeviceLensIDByStream4StopStreamReq(ACE_Message_Block* block, BP::CLensDevice*& lens) {
    return LensBySubDevCode(block, kStopOrIFrameSize, lens);
}
int GetDeviceLensIDByStream4GetIFrameReq(ACE_Message_Block* block, BP::CLensDevice*& lens) {
    return LensBySubDevCode(block, kStopOrIFrameSize, lens);
}
int GetDeviceLensIDByStream4StreamCtrlReq(ACE_Message_Block* block, BP::CLensDevice*& lens) {
    return LensByStreamId(block, kStreamControlSize, lens);
}

int GetDeviceLensIDByStreamAux(BP::CCmd& cmd, ACE_Message_Block* block, BP::CLensDevice*& lens) {
    switch (cmd.GetReqID()) {
        case ZORV_START_STREAM_REQ:
            return GetDeviceLensIDByStream4StartStreamReq(block, lens);
        case ZORV_START_STREAM_ACK:
            return GetDeviceLensIDByStream4StartStreamAck(block, lens);
        case ZORV_STOP_STREAM_REQ:
            return GetDeviceLensIDByStream4StopStreamReq(block, lens);
        case ZORV_GET_IFRAME_REQ:
            return GetDeviceLensIDByStream4GetIFrameReq(block, lens);
        case ZORV_STREAM_CTRL_REQ:
            return GetDeviceLensIDByStream4StreamCtrlReq(block, lens);
        default:
            lens = nullptr;
            return 0;
    }
}

std::string GetDeviceLensIDByStream(BP::CCmd& cmd) {
    ACE_Message_Block* block = cmd.GetMsgBlock();
    if (block == nullptr) {
        return std::string();
    }
    BP::CLensDevice* lens = nullptr;
    if (GetDeviceLensIDByStreamAux(cmd, block, lens) != 0 || lens == nullptr) {
        return std::string();
    }
    return lens->GetLensID();
}

std::string GetDeviceLensIDByCameraCode(BP::CCmd& cmd) {
    ACE_Message_Block* block = cmd.GetMsgBlock();
    if (block == nullptr) {
        return std::string();
    }
    BP::CZorvXMLMsg message;
    if (message.decode(block) != 0 || message.GetXML() == nullptr) {
        return std::string();
    }
    std::string value;
    if (!CVuzUtility::Instance().GetXmlElmValue(message.GetXML(), "CameraCode", value)) {
        return std::string();
    }
    return value;
}

T28181MainDevice::T28181MainDevice() : BP::CMainDevice() {}

T28181MainDevice::~T28181MainDevice() { threadSelector.Destroy(); }

std::string T28181MainDevice::GetDeviceLensID(BP::CCmd& cmd) {
    static const unsigned kStreamTypes[] = {ZORV_START_STREAM_REQ, ZORV_START_STREAM_ACK, ZORV_STOP_STREAM_REQ,
                                            ZORV_GET_IFRAME_REQ, ZORV_STREAM_CTRL_REQ};
    for (unsigned type : kStreamTypes) {
        if (cmd.GetReqID() == type) {
            return GetDeviceLensIDByStream(cmd);
        }
    }
    return GetDeviceLensIDByCameraCode(cmd);
}

int T28181MainDevice::handle_exception(ACE_HANDLE) {
    BP::CVuzZorvCmd_ record;
    const int ret = PopMessage(record);
    if (ret != 0 || record.m_pCmd == nullptr) {
        return ret;
    }
    return HandleQueuedCmd(record.m_pCmd);
}

int T28181MainDevice::HandleQueuedCmd(BP::CCmd* cmd) {
    if (cmd == nullptr) {
        return KEP_NULL_POINTER;
    }
    const unsigned type = cmd->GetReqID();
    if (type == EXCEPTION_MSG) {
        BP::CDeviceMgr::Instance().ProcessSdkException(cmd->GetMsgBlock());
        delete cmd;
        return 0;
    }
    if (type == ZORV_DEL_MAIN_DEV_REQ) {
        threadSelector.Destroy();
        HandleDeleteDevice();
        delete cmd;
        return 0;
    }
    const int channels = GetVideoInputChannelNum();
    if (channels > 1) {
        std::string lensID = GetDeviceLensID(*cmd);
        if (lensID.empty()) {
            lensID = m_strDevID;
        }
        KEP_LOGLINE_DEBUG("T28181 main device, chanNum=%d, req[%04x], lensID[%s]", channels, type, lensID.c_str());
        LensDeviceThread* thread = threadSelector.GetLensThread(lensID, m_strDevID);
        int ret = 0;
        if (thread != nullptr) {
            BP::CVuzZorvCmd_ record;
            record.m_pCmd = cmd;
            record.m_devID = m_strDevID;
            ret = thread->PushMessage(record);
        }
        delete cmd;
        return ret;
    }
    KEP_LOGLINE_DEBUG("T28181 main device, req[%04x], deviceID[%s]", type, m_strDevID.c_str());
    const int ret = HandleSessionCmd(cmd, m_strDevID);
    delete cmd;
    return ret;
}
