// In-process fixture of the gateway's device sessions: a registered main
// device and camera channel whose adapter objects are the test's own, a
// session made from the session table for each request of a control-unit
// double, and the answers captured on the link manager's main-service link.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "Cmd.h"
#include "VuzDeviceMgr.h"
#include "VuzLensDevice.h"
#include "VuzMainDevice.h"
#include "VuzSessionTable.h"
#include "Xml.h"
#include "link_test_util.h"
#include "test_adapter_objects.h"
#include "zorv_xml_msg.h"

namespace sesstest {

const std::string kDevCode = "34020000001110000001";
const std::string kLensCode = "34020000001310000101";
const std::string kTrans = "TRANS00000000000000000000000078";

inline MainDeviceInfo DevInfo() {
    MainDeviceInfo info;
    std::memset(&info, 0, sizeof(info));
    std::strcpy(info.szIP, "127.0.0.2");
    std::strcpy(info.szDevID, kDevCode.c_str());
    info.nPort = 80;
    return info;
}

struct Answer {
    int count = 0;
    uint32_t code = 0xFFFFFFFF;
    std::string xml;
};

// DevT derives from adapter_test::TestDev with a default constructor,
// LensT from adapter_test::TestLens with its constructor.
template <class DevT, class LensT>
class SessionFixture : public linktest::LinkFixture {
protected:
    SessionFixture() {
        OpenMainAndOmu();
        m_dev = new DevT();
        m_main = new BP::CMainDevice();
        m_main->SetDevID(kDevCode);
        m_main->SetDevIp("127.0.0.2");
        m_main->SetDevProtocolType(DEV_PROTOCOL_TYPE_T28181);
        m_main->SetAdapterDev(m_dev);
        m_main->SetDevStatus(BP::PU_ONLINE);
        EXPECT_EQ(0, BP::CDeviceMgr::Instance().AddMainDevice(m_main));
        m_lens = new BP::CLensDevice();
        m_lens->SetLensID(kLensCode.c_str());
        m_lens->SetChannelNo(1);
        m_lens->SetMainDev(m_main);
        m_adapterLens = new LensT(kLensCode.c_str(), 1, *m_dev);
        m_lens->SetAdapterLens(m_adapterLens);
        EXPECT_EQ(0, BP::CDeviceMgr::Instance().AddSubDevice(m_lens));
    }
    ~SessionFixture() override {
        BP::CDeviceMgr::Instance().DelSubDevice(kLensCode);
        delete BP::CDeviceMgr::Instance().FindMainDeviceAndUnbind(kDevCode);
    }

    static ACE_Message_Block* XmlBlock(unsigned type, const std::string& xml, uint32_t rspCode = 0) {
        BP::CZorvXMLMsg message(static_cast<uint16_t>(type), 1, kTrans.c_str(), rspCode, 0);
        message.SetXML(xml.c_str(), static_cast<uint32_t>(xml.size() + 1));
        ACE_Message_Block* block = new ACE_Message_Block(message.GetMsgLength());
        EXPECT_EQ(0u, message.encode(block));
        return block;
    }

    // Runs one command through a session made from the session table
    // (SessionT is the class it must be) and captures its answers.
    template <class SessionT>
    int RunAs(unsigned type, ACE_Message_Block* block) {
        BP::CCmd cmd;
        cmd.SetReqID(type);
        cmd.SetTransID(kTrans);
        cmd.SetNetLinkID("SCU#0001");
        cmd.SetMsgBlock(block);
        BP::CVuzSessionBase* session = NewVuzSession(GetVuzSessionKind(type));
        EXPECT_NE(nullptr, dynamic_cast<SessionT*>(session)) << type;
        if (session == nullptr) return -1;
        session->SetCmd(&cmd);
        session->SetRespDevID(kDevCode);
        const int result = session->HandleCmd(&cmd);
        DeleteVuzSession(session);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        const std::vector<linktest::Seen> answers =
            linktest::OfType(linktest::SendCapture::Instance().Take(), type + 0x9000);
        last = Answer();
        last.count = static_cast<int>(answers.size());
        if (!answers.empty()) {
            last.code = answers.back().Header().uiRspCode;
            BP::CZorvXMLMsg message;
            ACE_Message_Block copy(answers.back().bytes.size() + 1);
            copy.copy(answers.back().bytes.data(), answers.back().bytes.size());
            if (message.decode(&copy) == 0 && message.GetXML() != nullptr) {
                last.xml = message.GetXML();
            }
        }
        return result;
    }
    std::string At(const char* path) const {
        VESK::CXml xml;
        if (!xml.Parse(last.xml.c_str())) return "<bad xml>";
        const char* value = xml.GetElemValueEx(path);
        return value == nullptr ? "<none>" : value;
    }

    DevT* m_dev = nullptr;
    LensT* m_adapterLens = nullptr;
    BP::CMainDevice* m_main = nullptr;
    BP::CLensDevice* m_lens = nullptr;
    Answer last;
};

}  // namespace sesstest
