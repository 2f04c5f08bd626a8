// Device configuration session in process: requests of a control-unit double
// decoded from zorv messages, a registered main device and camera channel
// whose adapter objects record what they were given, and the answers
// captured on the link manager's main-service link.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <chrono>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <ace/Thread_Manager.h>

#include "BPDirectory.h"
#include "Cmd.h"
#include "KepErrorCode.h"
#include "VuzDeviceConfigSession.h"
#include "VuzDeviceMgr.h"
#include "VuzLensDevice.h"
#include "VuzMainDevice.h"
#include "VuzSecurityMgr.h"
#include "SecurityClient.h"
#include "Xml.h"
#include "ZorvMsgType.h"
#include "kep_test_util.h"
#include "security_loopback.h"
#include "link_test_util.h"
#include "test_adapter_objects.h"
#include "zorv_msg_body.h"
#include "zorv_xml_msg.h"

namespace {

const std::string kDevCode = "34020000001110000001";
const std::string kLensCode = "34020000001310000101";
const std::string kTrans = "TRANS00000000000000000000000077";

// The adapter channel: records the last configuration and answers as told.
class RecordingLens : public adapter_test::TestLens {
public:
    RecordingLens(const char* code, short channelNo, CAdapterDevBase& parent)
        : adapter_test::TestLens(code, channelNo, parent) {
        std::memset(&audio, 0, sizeof(audio));
        std::memset(&fec, 0, sizeof(fec));
    }
    int SetAudioParam(const VUZ_PU_AUDIO_INFO& info) override {
        ++calls;
        audio = info;
        return result;
    }
    int GetAudioParam(VUZ_PU_AUDIO_INFO& info) override {
        ++calls;
        info.SampleBits = 0xFFFFFFFFu;
        info.uiSampleIngrate = 0xFFFFFFFFull;
        std::strcpy(info.strAudioName, "mic");
        std::strcpy(info.strDataFormat, "G711A");
        return result;
    }
    int SetWatermark(bool on) override {
        ++calls;
        watermark = on ? 1 : 0;
        return result;
    }
    int SetPuFecParam(const PU_Fec_CONF_INFO& info) override {
        ++calls;
        fec = info;
        return result;
    }
    int GetPuFecParam(PU_Fec_CONF_INFO& info) override {
        ++calls;
        info = fec;
        return result;
    }

    int SetImagParam(const PU_IMAGE_PARAM_CONFIG& conf) override {
        ++calls;
        image = conf;
        return result;
    }
    int GetImagParam(PU_IMAGE_PARAM_CONFIG& conf) override {
        ++calls;
        conf.nVideoHue = 40;
        conf.stPicAbility.iColorMin = 0;
        conf.stPicAbility.iColorMax = 100;
        conf.stPicAbility.iBrightMin = -5;
        return result;
    }
    int SetExtImagParam(const PU_EXTENDED_IMAGE_PARAM_CONFIG& conf) override {
        ++calls;
        ext = conf;
        return result;
    }
    int GetExtImagParam(PU_EXTENDED_IMAGE_PARAM_CONFIG& conf) override {
        ++calls;
        conf = ext;
        return result;
    }

    int SetVisualAreaInfoReq(const VisualAreaInfo& info) override {
        ++calls;
        area = info;
        return result;
    }
    void GetVisualAreaBufferInfo(VisualAreaInfo& info) override { info = area; }

    int GetVideoEncodeOptions(VIDEO_ENCODE_OPTIONS& options) override {
        ++calls;
        const std::string camera = options.strCameraCode;
        options = encode;
        std::strcpy(options.strCameraCode, camera.c_str());
        return result;
    }

    int SetCameraStreamParam(const PU_CAMERA_STREAM_CONFIG& conf) override {
        ++calls;
        stream = conf;
        return result;
    }
    int GetCameraStreamParam(PU_CAMERA_STREAM_CONFIG& conf) override {
        ++calls;
        conf = stream;
        std::strcpy(conf.strCameraCode, "written-by-adapter");
        return result;
    }

    KEP_INT32 HandleSendJsonMessage(const std::string& method, const std::string& body, std::string& answer) override {
        ++calls;
        jsonUrl = method;
        jsonParam = body;
        answer = jsonReply;
        return result;
    }
    KEP_INT32 HandleStartCalibration(bool cancel) override {
        ++calls;
        calibrationCancel = cancel ? 1 : 0;
        return result;
    }
    KEP_INT32 HandleGetMasterSlaveCalibrationStatus(MASTER_SLAVE_CALIBRATION_STATUS_PARA& para) override {
        ++calls;
        para.status = result == 0 ? 3 : 0;
        return result;
    }
    KEP_INT32 HandleStartMasterSlaveLocate(MASTER_SLAVE_LOCATE_PARA& para) override {
        ++calls;
        locate = para;
        return result;
    }

    int setDeviceConfigParam(MSG_DEVICE_CONFIG_REQ& req) override {
        ++calls;
        deviceConfig = req;
        req.iResult = deviceConfigResult;
        return result;
    }
    int getDeviceConfigParam(MSG_DEVICE_CONFIG_GET_RSP& rsp) override {
        ++calls;
        std::strcpy(rsp.strName, "gate-cam");
        rsp.dLongitude = 120.5;
        rsp.dLatitude = 30.25;
        rsp.iHeartBeatCount = 3;
        rsp.iResult = deviceConfigResult;
        return result;
    }

    int GetOSDParam(PU_OSD_CONF_STRU& conf) override {
        ++calls;
        conf.strDevCode = "from-adapter";
        conf.osdNameInfoList = osd.osdNameInfoList;
        conf.osdTimeInfoList = osd.osdTimeInfoList;
        conf.OSDSize = 3;
        return result;
    }

    int SetOSDParam(const PU_OSD_CONF_STRU& conf) override {
        std::lock_guard<std::mutex> guard(osdMutex);
        osdSet = conf;
        ++osdSets;
        return result;
    }

    std::mutex osdMutex;
    PU_OSD_CONF_STRU osdSet{};  // guarded by osdMutex
    int osdSets = 0;            // guarded by osdMutex
    int calls = 0;
    int result = 0;
    int watermark = -1;
    PU_OSD_CONF_STRU osd{};
    int deviceConfigResult = 0;
    MSG_DEVICE_CONFIG_REQ deviceConfig{};
    std::string jsonUrl;
    std::string jsonParam;
    std::string jsonReply = "{\"ok\":1}";
    int calibrationCancel = -1;
    MASTER_SLAVE_LOCATE_PARA locate{};
    PU_CAMERA_STREAM_CONFIG stream{};
    VIDEO_ENCODE_OPTIONS encode{};
    VisualAreaInfo area{};
    PU_IMAGE_PARAM_CONFIG image{};
    PU_EXTENDED_IMAGE_PARAM_CONFIG ext{};
    VUZ_PU_AUDIO_INFO audio;
    PU_Fec_CONF_INFO fec;
};

MainDeviceInfo DevInfo() {
    MainDeviceInfo info;
    std::memset(&info, 0, sizeof(info));
    std::strcpy(info.szIP, "127.0.0.2");
    std::strcpy(info.szDevID, kDevCode.c_str());
    info.nPort = 80;
    return info;
}

// The adapter device: records the last configuration and answers as told.
class RecordingDev : public adapter_test::TestDev {
public:
    RecordingDev() : adapter_test::TestDev(DevInfo()) {
        std::memset(&serial, 0, sizeof(serial));
        std::memset(&time, 0, sizeof(time));
        std::memset(&net, 0, sizeof(net));
        std::memset(&log, 0, sizeof(log));
        std::memset(&upgrade, 0, sizeof(upgrade));
        std::memset(&track, 0, sizeof(track));
        std::memset(&web, 0, sizeof(web));
        std::memset(&dot1x, 0, sizeof(dot1x));
    }
    int SetSerialInfo(const PU_SERIAL_CONF_STRU& conf) override { return Note("SetSerialInfo", serial = conf); }
    int GetSerialInfo(PU_SERIAL_CONF_STRU& conf) override {
        conf.SerialMode = 1;
        conf.SerialBautRate = 9600;
        conf.SerialDataBit = 8;
        std::strcpy(conf.szSerialName, "adapter-name");
        return Note("GetSerialInfo");
    }
    int SetTimePara(const PU_TIME_CONF_STRU& conf) override { return Note("SetTimePara", time = conf); }
    int GetTimePara(PU_TIME_CONF_STRU& conf) override {
        conf = time;
        return Note("GetTimePara");
    }
    int SetNetPara(const PU_NET_CONF_STRU& conf) override { return Note("SetNetPara", net = conf); }
    int GetNetPara(PU_NET_CONF_STRU& conf) override {
        conf = net;
        return Note("GetNetPara");
    }
    int GetPuLogInfo(PU_VUZ_LOG_INFO& query, std::list<std::string>& lines) override {
        log = query;
        query.nTotalNum = 42;
        lines = logLines;
        return Note("GetPuLogInfo");
    }
    int Upgrade(UPGRADE_PARAM& param) override { return Note("Upgrade", upgrade = param); }
    int GetDevCfg(std::string& path) override {
        path = exportPath;
        return Note("GetDevCfg");
    }
    int SetDevCfg(std::string& path) override {
        importPath = path;
        std::ifstream in(path, std::ios::binary);
        importBytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        return Note("SetDevCfg");
    }
    int SetCacheRecord(bool on) override {
        cache = on ? 1 : 0;
        return Note("SetCacheRecord");
    }
    int SetLinkageTrackSwitchParam(const MASTER_SLAVE_TRACK_PARA& para) override {
        track = para;
        return Note("SetLinkageTrackSwitchParam");
    }
    int SetManualPosSwitchParam(const MASTER_SLAVE_LOCATE_CONFIG& config) override {
        locate = config.bEnable ? 1 : 0;
        return Note("SetManualPosSwitchParam");
    }
    int ModPassWord(const PU_MOD_PASSWORD_STRU& password) override {
        user = password.chDevUser;
        newPassword = password.chNewPassWord;
        regPassword = password.chDevRegPWD;
        return Note("ModPassWord");
    }
    int ModWebPassWord(const MOD_WEB_PASSWORD_STRU& password) override {
        return Note("ModWebPassWord", web = password);
    }
    int SetDev8021XConf(const DEV_8021X_CONF_STRU& conf) override { return Note("SetDev8021XConf", dot1x = conf); }
    int GetDev8021XConf(DEV_8021X_CONF_STRU& conf) override {
        std::strcpy(conf.password, dot1xPassword.c_str());
        conf.dot1xEnable = 1;
        conf.eapolVersion = 2;
        std::strcpy(conf.userName, "radius-user");
        return Note("GetDev8021XConf");
    }
    int SendJsonMessage2IPC(char* body, const std::string& method) override {
        jsonTask = std::string(body) + "|" + method;
        return Note("SendJsonMessage2IPC");
    }
    int AddMultimachineAssistanceIpc(const std::string& request, const std::string& transId) override {
        community = request + "|" + transId;
        return Note("AddMultimachineAssistanceIpc");
    }
    int DelMultimachineAssistanceIpc(const std::string& request) override {
        community = request;
        return Note("DelMultimachineAssistanceIpc");
    }
    int GetJsonDeivceAbility(Json::Value& ability) override {
        ability["fromAdapter"] = true;
        return Note("GetJsonDeivceAbility");
    }

    template <class Record>
    int Note(const char* op, const Record&) {
        return Note(op);
    }
    int Note(const char* op) {
        ops.push_back(op);
        return result;
    }

    std::vector<std::string> ops;
    std::string jsonTask;
    std::string community;
    int result = 0;
    PU_SERIAL_CONF_STRU serial;
    PU_TIME_CONF_STRU time;
    PU_NET_CONF_STRU net;
    PU_VUZ_LOG_INFO log;
    std::list<std::string> logLines;
    UPGRADE_PARAM upgrade;
    std::string exportPath;
    std::string importPath;
    std::string importBytes;
    int cache = -1;
    MASTER_SLAVE_TRACK_PARA track;
    int locate = -1;
    std::string user;
    std::string newPassword;
    std::string regPassword;
    std::string dot1xPassword;
    MOD_WEB_PASSWORD_STRU web;
    DEV_8021X_CONF_STRU dot1x;
};

struct Answer {
    bool sent = false;
    int count = 0;
    uint32_t code = 0xFFFFFFFF;
    std::string xml;
    linktest::Seen seen;
};

class DeviceConfigSessionTest : public linktest::LinkFixture {
protected:
    DeviceConfigSessionTest() {
        OpenMainAndOmu();
        m_home = m_homeDir.path();
        set_home_directory(m_home);
        m_dev = new RecordingDev();
        m_main = new BP::CMainDevice();
        m_main->SetDevID(kDevCode);
        m_main->SetDevIp("127.0.0.2");
        m_main->SetDevProtocolType(DEV_PROTOCOL_TYPE_VTSDK);
        m_main->SetAdapterDev(m_dev);
        m_main->SetDevStatus(BP::PU_ONLINE);
        EXPECT_EQ(0, BP::CDeviceMgr::Instance().AddMainDevice(m_main));
        m_lens = new BP::CLensDevice();
        m_lens->SetLensID(kLensCode.c_str());
        m_lens->SetChannelNo(1);
        m_lens->SetMainDev(m_main);
        m_adapterLens = new RecordingLens(kLensCode.c_str(), 1, *m_dev);
        m_lens->SetAdapterLens(m_adapterLens);
        EXPECT_EQ(0, BP::CDeviceMgr::Instance().AddSubDevice(m_lens));
    }
    ~DeviceConfigSessionTest() override {
        BP::CDeviceMgr::Instance().DelSubDevice(kLensCode);
        delete BP::CDeviceMgr::Instance().FindMainDeviceAndUnbind(kDevCode);
    }

    ACE_Message_Block* XmlBlock(unsigned type, const std::string& xml) const {
        BP::CZorvXMLMsg message(static_cast<uint16_t>(type), 1, m_trans.c_str(), 0, 0);
        message.SetXML(xml.c_str(), static_cast<uint32_t>(xml.size() + 1));
        ACE_Message_Block* block = new ACE_Message_Block(message.GetMsgLength());
        EXPECT_EQ(0u, message.encode(block));
        return block;
    }
    ACE_Message_Block* JsonBlock(unsigned type, const std::string& json) const {
        BP::CZorvMsgBody message(static_cast<uint16_t>(type), 1, m_trans.c_str(), 0, 0, 7);
        message.SetValue(json.c_str(), static_cast<uint32_t>(json.size() + 1));
        ACE_Message_Block* block = new ACE_Message_Block(message.GetMsgLength());
        EXPECT_EQ(0u, message.encode(block));
        return block;
    }
    // A binary request: a zorv header (from an empty XML message) and the body.
    static ACE_Message_Block* RawBlock(unsigned type, const std::string& body) {
        BP::CZorvXMLMsg message(static_cast<uint16_t>(type), 1, kTrans.c_str(), 0, 0);
        ACE_Message_Block header(message.GetMsgLength() + 1);
        message.encode(&header);
        ACE_Message_Block* block = new ACE_Message_Block(116 + body.size() + 1);
        block->copy(header.rd_ptr(), 116);
        block->copy(body.data(), body.size());
        return block;
    }

    // Runs one command in a new session and captures its answers.
    int Run(unsigned type, ACE_Message_Block* block) {
        BP::CCmd cmd;
        cmd.SetReqID(type);
        cmd.SetTransID(m_trans);
        cmd.SetNetLinkID("SCU#0001");
        cmd.SetMsgBlock(block);
        BP::CVuzDeviceConfigSession session;
        session.SetCmd(&cmd);
        session.SetRespDevID(kDevCode);
        const int result = session.HandleCmd(&cmd);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        const std::vector<linktest::Seen> answers =
            linktest::OfType(linktest::SendCapture::Instance().Take(), type + 0x9000);
        last = Answer();
        last.count = static_cast<int>(answers.size());
        all = answers;
        if (!answers.empty()) {
            last.sent = true;
            last.seen = answers.back();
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
    int RunXml(unsigned type, const std::string& xml) { return Run(type, XmlBlock(type, xml)); }
    int RunJson(unsigned type, const std::string& json) { return Run(type, JsonBlock(type, json)); }

    Json::Value AnswerJson() const {
        BP::CZorvMsgBody body(7);
        Json::Value value;
        if (body.decodeStream(last.seen.bytes.data(), static_cast<int>(last.seen.bytes.size())) != 0 ||
            body.GetValue() == nullptr) {
            return value;
        }
        Json::CharReaderBuilder builder;
        std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
        std::string text(body.GetValue(), body.GetValueLength());
        std::string errors;
        reader->parse(text.data(), text.data() + text.size(), &value, &errors);
        return value;
    }
    std::string At(const char* path) const {
        VESK::CXml xml;
        if (!xml.Parse(last.xml.c_str())) return "<bad xml>";
        const char* value = xml.GetElemValueEx(path);
        return value == nullptr ? "<none>" : value;
    }
    int OpCount(const char* op) const {
        int n = 0;
        for (const std::string& seen : m_dev->ops) n += seen == op ? 1 : 0;
        return n;
    }

    std::string m_trans = kTrans;  // transaction number of the requests
    kep::test::TempDir m_homeDir{"gwcfg_home"};
    std::string m_home;
    RecordingDev* m_dev = nullptr;
    RecordingLens* m_adapterLens = nullptr;
    BP::CMainDevice* m_main = nullptr;
    BP::CLensDevice* m_lens = nullptr;
    Answer last;
    std::vector<linktest::Seen> all;
};

std::string Serial(const std::string& info, const std::string& port = "2", const std::string& dev = kDevCode) {
    return "<Content><SerialPort>" + port + "</SerialPort><DevCode>" + dev + "</DevCode>" + info + "</Content>";
}

TEST_F(DeviceConfigSessionTest, SerialSetPassesCheckedValuesAndRefusesMalformedOnes) {
    const std::string good =
        "<SerialChanInfo><FlowControl>1</FlowControl><SerialType>RS232</SerialType><BaudRate>115200</BaudRate>"
        "<DataBit>8</DataBit><Parity>2</Parity><StopBit>1</StopBit><SerialName>port-a</SerialName></SerialChanInfo>";
    ASSERT_EQ(0, RunXml(ZORV_CONF_SERIAL_CHAN_REQ, Serial(good)));
    EXPECT_EQ(0u, kep::test::Val(last.code));
    EXPECT_EQ(1u, kep::test::Val(m_dev->serial.SerialMode));
    EXPECT_EQ(115200u, kep::test::Val(m_dev->serial.SerialBautRate));
    EXPECT_EQ(8u, kep::test::Val(m_dev->serial.SerialDataBit));
    EXPECT_EQ(2u, kep::test::Val(m_dev->serial.SerialParity));
    EXPECT_EQ(1u, kep::test::Val(m_dev->serial.SerialStopBit));
    EXPECT_EQ(1u, kep::test::Val(m_dev->serial.SerialFlowControl));
    EXPECT_EQ(2u, kep::test::Val(m_dev->serial.ComNum));
    EXPECT_STREQ("2", m_dev->serial.strComCode);
    EXPECT_STREQ("port-a", m_dev->serial.szSerialName);

    // Without a type the port is RS-485.
    ASSERT_EQ(0,
              RunXml(ZORV_CONF_SERIAL_CHAN_REQ, Serial("<SerialChanInfo><BaudRate>9600</BaudRate></SerialChanInfo>")));
    EXPECT_EQ(0u, kep::test::Val(m_dev->serial.SerialMode));

    struct Case {
        const char* name;
        std::string xml;
        int code;
    };
    const Case refused[] = {
        {"no SerialChanInfo", Serial(""), KEP_PARA_INVALID},
        {"empty SerialName", Serial("<SerialChanInfo><SerialName></SerialName></SerialChanInfo>"), KEP_PARA_INVALID},
        {"SerialName of 65",
         Serial("<SerialChanInfo><SerialName>" + std::string(65, 'n') + "</SerialName></SerialChanInfo>"),
         KEP_PARA_INVALID},
        {"unknown type", Serial("<SerialChanInfo><SerialType>RS422</SerialType></SerialChanInfo>"), KEP_PARA_INVALID},
        {"baud not a number", Serial("<SerialChanInfo><BaudRate>fast</BaudRate></SerialChanInfo>"), KEP_PARA_INVALID},
        {"negative baud", Serial("<SerialChanInfo><BaudRate>-9600</BaudRate></SerialChanInfo>"), KEP_PARA_INVALID},
        {"baud too high", Serial("<SerialChanInfo><BaudRate>4000001</BaudRate></SerialChanInfo>"), KEP_PARA_INVALID},
        {"nine data bits", Serial("<SerialChanInfo><DataBit>9</DataBit></SerialChanInfo>"), KEP_PARA_INVALID},
        {"three stop bits", Serial("<SerialChanInfo><StopBit>3</StopBit></SerialChanInfo>"), KEP_PARA_INVALID},
        {"parity 5", Serial("<SerialChanInfo><Parity>5</Parity></SerialChanInfo>"), KEP_PARA_INVALID},
        {"flow control 3", Serial("<SerialChanInfo><FlowControl>3</FlowControl></SerialChanInfo>"), KEP_PARA_INVALID},
        {"overflowing number", Serial("<SerialChanInfo><DataBit>99999999999</DataBit></SerialChanInfo>"),
         KEP_PARA_INVALID},
        {"empty port", Serial("<SerialChanInfo/>", ""), KEP_FAIL},
        {"port of 33", Serial("<SerialChanInfo/>", std::string(33, '1')), KEP_FAIL},
        {"unknown device", Serial("<SerialChanInfo/>", "2", "34020000001110009999"), KEP_VUZ_VENDOR_DEV_INVALID},
        {"no port", "<Content><DevCode>" + kDevCode + "</DevCode></Content>", KEP_XML_INVALID},
        {"not XML", "<Content><SerialPort>", KEP_XML_INVALID},
    };
    for (const Case& c : refused) {
        m_dev->ops.clear();
        EXPECT_EQ(kep::test::Val(c.code), RunXml(ZORV_CONF_SERIAL_CHAN_REQ, c.xml)) << c.name;
        EXPECT_EQ(static_cast<uint32_t>(c.code), kep::test::Val(last.code)) << c.name;
        EXPECT_EQ(1, kep::test::Val(last.count)) << c.name;
        EXPECT_EQ(0, OpCount("SetSerialInfo")) << c.name;
    }
}

TEST_F(DeviceConfigSessionTest, SerialReadAnswersOnceWithTheRequestedCodes) {
    const std::string read = "<Content><SerialPortInfo><SerialPort>3</SerialPort><DevCode>" + kDevCode +
                             "</DevCode></SerialPortInfo></Content>";
    ASSERT_EQ(0, RunXml(ZORV_GET_SERIAL_INFO_REQ, read));
    EXPECT_EQ(1, kep::test::Val(last.count));
    EXPECT_EQ(0u, kep::test::Val(last.code));
    EXPECT_EQ("3", At("Content/SerialPort"));
    EXPECT_EQ(kDevCode, At("Content/DevCode"));
    EXPECT_EQ("", At("Content/SerialChanInfo/SerialName"));
    EXPECT_EQ("RS232", At("Content/SerialChanInfo/SerialType"));
    EXPECT_EQ("9600", At("Content/SerialChanInfo/BaudRate"));

    // Without a device code the device is not found; without a port the XML is refused.
    EXPECT_EQ(static_cast<int>(KEP_VUZ_VENDOR_DEV_INVALID), RunXml(ZORV_GET_SERIAL_INFO_REQ,
                                                                   "<Content><SerialPortInfo><SerialPort>3</SerialPort>"
                                                                   "</SerialPortInfo></Content>"));
    EXPECT_EQ(KEP_VUZ_VENDOR_DEV_INVALID, kep::test::Val(last.code));
    EXPECT_EQ(static_cast<int>(KEP_XML_INVALID),
              RunXml(ZORV_GET_SERIAL_INFO_REQ,
                     "<Content><SerialPortInfo><DevCode>" + kDevCode + "</DevCode></SerialPortInfo></Content>"));
    EXPECT_EQ(1, kep::test::Val(last.count));
    // An adapter failure is answered with its code.
    m_dev->result = 189108099;
    EXPECT_EQ(189108099, RunXml(ZORV_GET_SERIAL_INFO_REQ, read));
    EXPECT_EQ(189108099u, kep::test::Val(last.code));
    EXPECT_EQ(1, kep::test::Val(last.count));
}

std::string TimeXml(const std::string& type, const std::string& ntp, const std::string& ipType,
                    const std::string& server, const std::string& zone, const std::string& dst,
                    const std::string& dns = "<NTPDns>pool.example</NTPDns>") {
    return "<Content><DevCode>" + kDevCode + "</DevCode><TimeInfo><TimeType>" + type + "</TimeType><NTPType>" + ntp +
           "</NTPType><NTPIPType>" + ipType + "</NTPIPType><NTPServerIP>" + server + "</NTPServerIP>" + dns +
           "<DevTimeZone>" + zone + "</DevTimeZone><DevDSTType>" + dst + "</DevDSTType></TimeInfo></Content>";
}

TEST_F(DeviceConfigSessionTest, TimeSetAndReadRoundTripThroughTheDevice) {
    ASSERT_EQ(0, RunXml(ZORV_SET_DEV_TIME_CFG_REQ, TimeXml("NTP", "MANUAL", "0", "10.0.0.1", "8", "ON")));
    EXPECT_EQ(0u, kep::test::Val(last.code));
    EXPECT_EQ(1, kep::test::Val(m_dev->time.nTimeType));
    EXPECT_EQ(1, kep::test::Val(m_dev->time.nNTPType));
    EXPECT_STREQ("10.0.0.1", m_dev->time.uNTPServerIP);
    EXPECT_STREQ("pool.example", m_dev->time.uNTPDnsName);
    EXPECT_EQ(8, kep::test::Val(m_dev->time.nDevTimeZone));
    EXPECT_TRUE(m_dev->time.bDevDSTType);

    const std::string read = "<Content><DevCode>" + kDevCode + "</DevCode></Content>";
    ASSERT_EQ(0, RunXml(ZORV_GET_DEV_TIME_CFG_REQ, read));
    EXPECT_EQ(1, kep::test::Val(last.count));
    EXPECT_EQ("NTP", At("Content/TimeInfo/TimeType"));
    EXPECT_EQ("MANUAL", At("Content/TimeInfo/NTPType"));
    EXPECT_EQ("10.0.0.1", At("Content/TimeInfo/NTPServerIP"));
    EXPECT_EQ("8", At("Content/TimeInfo/DevTimeZone"));
    EXPECT_EQ("ON", At("Content/TimeInfo/DevDSTType"));

    // The default type and zone 20 read back empty.
    ASSERT_EQ(0, RunXml(ZORV_SET_DEV_TIME_CFG_REQ, TimeXml("DEFAULT", "DHCP", "1", "fe80::1", "20", "OFF", "")));
    ASSERT_EQ(0, RunXml(ZORV_GET_DEV_TIME_CFG_REQ, read));
    EXPECT_EQ("", At("Content/TimeInfo/TimeType"));
    EXPECT_EQ("", At("Content/TimeInfo/DevTimeZone"));
    EXPECT_EQ("", At("Content/TimeInfo/NTPDns"));

    // A device failure on a read is answered 1.
    m_dev->result = 189108099;
    EXPECT_EQ(static_cast<int>(KEP_FAIL), RunXml(ZORV_GET_DEV_TIME_CFG_REQ, read));
    EXPECT_EQ(static_cast<uint32_t>(KEP_FAIL), kep::test::Val(last.code));
}

TEST_F(DeviceConfigSessionTest, TimeSetRefusesBadValues) {
    struct Case {
        const char* name;
        std::string xml;
        int code;
    };
    const Case cases[] = {
        {"lower-case type", TimeXml("ntp", "DHCP", "0", "10.0.0.1", "8", "ON"), KEP_DATA_INVALID},
        {"unknown NTP type", TimeXml("NTP", "AUTO", "0", "10.0.0.1", "8", "ON"), KEP_DATA_INVALID},
        {"address type 2", TimeXml("NTP", "DHCP", "2", "10.0.0.1", "8", "ON"), KEP_DATA_INVALID},
        {"IPv4 server for IPv6", TimeXml("NTP", "DHCP", "1", "10.0.0.1", "8", "ON"), KEP_IP_INVALID},
        {"server out of range", TimeXml("NTP", "DHCP", "0", "10.0.0.256", "8", "ON"), KEP_IP_INVALID},
        {"server too long", TimeXml("NTP", "DHCP", "0", std::string(129, '1'), "8", "ON"), KEP_FAIL},
        {"DNS too long",
         TimeXml("NTP", "DHCP", "0", "10.0.0.1", "8", "ON", "<NTPDns>" + std::string(129, 'd') + "</NTPDns>"),
         KEP_FAIL},
        {"empty zone", TimeXml("NTP", "DHCP", "0", "10.0.0.1", "", "ON"), KEP_DATA_INVALID},
        {"DST yes", TimeXml("NTP", "DHCP", "0", "10.0.0.1", "8", "YES"), KEP_DATA_INVALID},
        {"no TimeInfo", "<Content><DevCode>" + kDevCode + "</DevCode></Content>", KEP_DATA_INVALID},
        {"unknown device", "<Content><DevCode>X</DevCode><TimeInfo/></Content>", KEP_VUZ_VENDOR_DEV_INVALID},
    };
    for (const Case& c : cases) {
        m_dev->ops.clear();
        EXPECT_EQ(kep::test::Val(c.code), RunXml(ZORV_SET_DEV_TIME_CFG_REQ, c.xml)) << c.name;
        EXPECT_EQ(static_cast<uint32_t>(c.code), kep::test::Val(last.code)) << c.name;
        EXPECT_EQ(0, OpCount("SetTimePara")) << c.name;
    }
}

std::string NetXml(const std::string& ip, const std::string& extra = "<MaxMTU>1500</MaxMTU>") {
    return "<Content><DevCode>" + kDevCode + "</DevCode><NetInfo><DevIPType>0</DevIPType><DevIP>" + ip +
           "</DevIP><DevPort>8000</DevPort><DevGW>10.0.0.254</DevGW>" + extra + "</NetInfo></Content>";
}

TEST_F(DeviceConfigSessionTest, NetworkSetIsAnsweredOnceAndReadsBack) {
    // A device not yet running takes the new address for its next log-in; the session answers.
    ASSERT_EQ(0, RunXml(ZORV_SET_DEV_NET_CFG_REQ, NetXml("10.0.0.8")));
    EXPECT_EQ(1, kep::test::Val(last.count));
    EXPECT_EQ(0u, kep::test::Val(last.code));
    EXPECT_EQ("10.0.0.8", m_main->GetDevIP());
    EXPECT_EQ(0, OpCount("SetNetPara"));
    // A running device gets the settings through its adapter; the main device answers, once.
    m_main->SetMainDeviceStatus(BP::enMainDeviceStatus_Running);
    ASSERT_EQ(0, RunXml(ZORV_SET_DEV_NET_CFG_REQ,
                        NetXml("10.0.0.9", "<MaxMTU>1400</MaxMTU><RTSPEnable>1</RTSPEnable><RTSPPort>554</RTSPPort>")));
    EXPECT_EQ(1, kep::test::Val(last.count));
    EXPECT_EQ(0u, kep::test::Val(last.code));
    EXPECT_STREQ("10.0.0.9", m_dev->net.czDevIP);
    EXPECT_EQ(8000, kep::test::Val(m_dev->net.nDevPort));
    EXPECT_EQ(1400u, kep::test::Val(m_dev->net.nMaxMTU));
    EXPECT_TRUE(m_dev->net.bMediaRTSPEnable);
    EXPECT_EQ(554, kep::test::Val(m_dev->net.nRTSPPort));
    // The device went offline to log in again at its new address.
    EXPECT_EQ(BP::PU_OFFLINE, m_main->GetDevStatus());
    m_main->SetDevStatus(BP::PU_ONLINE);

    m_dev->net.nDevPort = 0xFFFF;
    const std::string read = "<Content><DevCode>" + kDevCode + "</DevCode></Content>";
    ASSERT_EQ(0, RunXml(ZORV_GET_DEV_NET_CFG_REQ, read));
    EXPECT_EQ(1, kep::test::Val(last.count));
    EXPECT_EQ("10.0.0.9", At("Content/NetInfo/DevIP"));
    EXPECT_EQ("", At("Content/NetInfo/DevPort"));
    EXPECT_EQ("1400", At("Content/NetInfo/MaxMTU"));

    struct Case {
        const char* name;
        std::string xml;
        int code;
    };
    const Case cases[] = {
        {"field above 255", NetXml("10.0.0.300"), KEP_IP_INVALID},
        {"not an address", NetXml("host.example"), KEP_IP_INVALID},
        {"no MTU", NetXml("10.0.0.9", ""), KEP_XML_INVALID},
        {"empty mask", NetXml("10.0.0.9", "<MaxMTU>1500</MaxMTU><SubNetMask></SubNetMask>"), KEP_FAIL},
        {"address too long", NetXml(std::string(129, '1')), KEP_FAIL},
        {"unknown device", "<Content><DevCode>X</DevCode></Content>", KEP_VUZ_FIND_MAIN_DEV_ERROR},
    };
    for (const Case& c : cases) {
        m_dev->ops.clear();
        EXPECT_EQ(kep::test::Val(c.code), RunXml(ZORV_SET_DEV_NET_CFG_REQ, c.xml)) << c.name;
        EXPECT_EQ(1, kep::test::Val(last.count)) << c.name;
        EXPECT_EQ(static_cast<uint32_t>(c.code), kep::test::Val(last.code)) << c.name;
        EXPECT_EQ(0, OpCount("SetNetPara")) << c.name;
    }
    // A device failure on a read is answered 1, not with the device's code.
    m_dev->result = 189108099;
    EXPECT_EQ(static_cast<int>(KEP_FAIL), RunXml(ZORV_GET_DEV_NET_CFG_REQ, read));
    EXPECT_EQ(static_cast<uint32_t>(KEP_FAIL), kep::test::Val(last.code));
}

std::string AudioXml(const std::string& code, const std::string& name, const std::string& params) {
    return "<Content><VoiceCode>" + code + "</VoiceCode><DevCode>ignored</DevCode><VoiceChanInfo><VoiceName>" + name +
           "</VoiceName><VoiceParam>" + params + "</VoiceParam></VoiceChanInfo></Content>";
}

TEST_F(DeviceConfigSessionTest, AudioAndWatermarkReachTheChannel) {
    const std::string required =
        "<DataFormat>G711U</DataFormat><SampleIngrate>8000</SampleIngrate>"
        "<SampleBits>16</SampleBits>";
    ASSERT_EQ(0, RunXml(ZORV_CONF_VOICE_CHAN_REQ, AudioXml(kLensCode, "voice", required + "<Volume>7</Volume>")));
    EXPECT_EQ(0u, kep::test::Val(last.code));
    EXPECT_STREQ("voice", m_adapterLens->audio.strAudioName);
    EXPECT_STREQ("G711U", m_adapterLens->audio.strDataFormat);
    EXPECT_EQ(8000u, kep::test::Val(m_adapterLens->audio.uiSampleIngrate));
    EXPECT_EQ(16u, kep::test::Val(m_adapterLens->audio.SampleBits));
    EXPECT_EQ(7u, kep::test::Val(m_adapterLens->audio.uiVolume));
    EXPECT_EQ(0u, kep::test::Val(m_adapterLens->audio.uiPitch));

    struct Case {
        const char* name;
        std::string xml;
        int code;
    };
    const Case cases[] = {
        {"empty name", AudioXml(kLensCode, "", required), KEP_XML_INVALID},
        {"name of 129", AudioXml(kLensCode, std::string(129, 'v'), required), KEP_XML_INVALID},
        {"code of 33", AudioXml(std::string(33, '3'), "voice", required), KEP_FAIL},
        {"no sample bits",
         AudioXml(kLensCode, "voice",
                  "<DataFormat>G711U</DataFormat><SampleIngrate>1"
                  "</SampleIngrate>"),
         KEP_XML_INVALID},
        {"unknown channel", AudioXml("34020000001310000199", "voice", required), KEP_VUZ_FIND_LENS_INVALID},
    };
    for (const Case& c : cases) {
        m_adapterLens->calls = 0;
        EXPECT_EQ(kep::test::Val(c.code), RunXml(ZORV_CONF_VOICE_CHAN_REQ, c.xml)) << c.name;
        EXPECT_EQ(static_cast<uint32_t>(c.code), kep::test::Val(last.code)) << c.name;
        EXPECT_EQ(0, kep::test::Val(m_adapterLens->calls)) << c.name;
    }

    // The read finds the channel by the audio code ending in 0101.
    const std::string read =
        "<Content><AudioChannelInfo><AudioCode>34020000001310001234</AudioCode>"
        "</AudioChannelInfo></Content>";
    ASSERT_EQ(0, RunXml(ZORV_GET_VOICE_INFO_REQ, read));
    EXPECT_EQ(1, kep::test::Val(last.count));
    EXPECT_EQ("8", At("Content/VoiceChanInfo/VoiceParam/SampleIngrate"));
    EXPECT_EQ("64", At("Content/VoiceChanInfo/VoiceParam/SampleBits"));
    EXPECT_EQ("", At("Content/DevCode"));
    EXPECT_EQ(static_cast<int>(KEP_VUZ_FIND_LENS_INVALID),
              RunXml(ZORV_GET_VOICE_INFO_REQ,
                     "<Content><AudioChannelInfo><AudioCode>12</AudioCode></AudioChannelInfo></Content>"));

    const auto watermark = [&](const std::string& enable) {
        return RunXml(ZORV_SET_WATERMARK_REQ, "<Content><CameraCode>" + kLensCode + "</CameraCode><WatermarkEnable>" +
                                                  enable + "</WatermarkEnable></Content>");
    };
    ASSERT_EQ(0, watermark("2"));
    EXPECT_EQ(1, kep::test::Val(m_adapterLens->watermark));
    ASSERT_EQ(0, watermark("off"));
    EXPECT_EQ(0, kep::test::Val(m_adapterLens->watermark));
    m_adapterLens->result = 189108033;
    EXPECT_EQ(189108033, watermark("1"));
    EXPECT_EQ(189108033u, kep::test::Val(last.code));
    EXPECT_EQ(static_cast<int>(KEP_XML_INVALID),
              RunXml(ZORV_SET_WATERMARK_REQ, "<Content><CameraCode>" + kLensCode + "</CameraCode></Content>"));

    // An offline device's channel is refused without calling the adapter.
    m_main->SetDevStatus(BP::PU_OFFLINE);
    m_adapterLens->calls = 0;
    EXPECT_EQ(static_cast<int>(KEP_FAIL), watermark("1"));
    EXPECT_EQ(0, kep::test::Val(m_adapterLens->calls));
}

std::string LogXml(const std::string& from, const std::string& to, const std::string& conds) {
    return "<Content><PageInfo><FromIndex>" + from + "</FromIndex><ToIndex>" + to + "</ToIndex><QueryCond>" + conds +
           "</QueryCond></PageInfo></Content>";
}
std::string Cond(const std::string& field, const std::string& value) {
    return "<QueryField><Field>" + field + "</Field><Value>" + value + "</Value></QueryField>";
}

TEST_F(DeviceConfigSessionTest, LogPageIsCheckedAndAnsweredWithTheDevicesFigures) {
    m_dev->logLines = {"line one", "line two"};
    const std::string conds = Cond("DevCode", kDevCode) + Cond("LogType", "3") +
                              Cond("StartLogDate", "20261201000000") + Cond("EndLogDate", "20261217235959");
    ASSERT_EQ(0, RunXml(ZORV_GET_DEV_LOG_REQ, LogXml("1", "20", conds)));
    EXPECT_EQ(1, kep::test::Val(last.count));
    EXPECT_EQ(3u, kep::test::Val(m_dev->log.nLogType));
    EXPECT_EQ(1u, kep::test::Val(m_dev->log.nBeginIndex));
    EXPECT_EQ(20u, kep::test::Val(m_dev->log.nEndIndex));
    EXPECT_STREQ("20261201000000", m_dev->log.chStartDate);
    EXPECT_EQ("42", At("Content/PageInfo/RealNum"));
    EXPECT_EQ("line one", At("Content/LogInfoList/LogInfo"));
    EXPECT_NE(std::string::npos, last.xml.find("line two"));

    struct Case {
        const char* name;
        std::string xml;
        int code;
    };
    const std::string dates = Cond("StartLogDate", "20261201000000") + Cond("EndLogDate", "20261217235959");
    const Case cases[] = {
        {"device code not first", LogXml("1", "2", Cond("LogType", "1") + Cond("DevCode", kDevCode) + dates),
         KEP_VUZ_FIND_MAIN_DEV_ERROR},
        {"13-digit start",
         LogXml(
             "1", "2",
             Cond("DevCode", kDevCode) + Cond("StartLogDate", "2026120100000") + Cond("EndLogDate", "20261217235959")),
         KEP_TIME_INVALID},
        {"start with a dash",
         LogXml(
             "1", "2",
             Cond("DevCode", kDevCode) + Cond("StartLogDate", "2026-120100000") + Cond("EndLogDate", "20261217235959")),
         KEP_TIME_INVALID},
        {"month 13",
         LogXml(
             "1", "2",
             Cond("DevCode", kDevCode) + Cond("StartLogDate", "20261301000000") + Cond("EndLogDate", "20261217235959")),
         KEP_TIME_INVALID},
        {"end before start",
         LogXml(
             "1", "2",
             Cond("DevCode", kDevCode) + Cond("StartLogDate", "20261217235959") + Cond("EndLogDate", "20261201000000")),
         KEP_TIME_INVALID},
        {"from after to", LogXml("5", "2", Cond("DevCode", kDevCode) + dates), KEP_PARA_INVALID},
        {"negative index", LogXml("-1", "2", Cond("DevCode", kDevCode) + dates), KEP_PARA_INVALID},
        {"index not a number", LogXml("a", "2", Cond("DevCode", kDevCode) + dates), KEP_PARA_INVALID},
        {"no ToIndex", "<Content><PageInfo><FromIndex>1</FromIndex></PageInfo></Content>", KEP_XML_INVALID},
        {"device code of 33", LogXml("1", "2", Cond("DevCode", std::string(33, '1')) + dates), KEP_FAIL},
    };
    for (const Case& c : cases) {
        m_dev->ops.clear();
        EXPECT_EQ(kep::test::Val(c.code), RunXml(ZORV_GET_DEV_LOG_REQ, c.xml)) << c.name;
        EXPECT_EQ(static_cast<uint32_t>(c.code), kep::test::Val(last.code)) << c.name;
        EXPECT_EQ(0, OpCount("GetPuLogInfo")) << c.name;
    }
    // Conditions written as QueryCond siblings that hold their Field directly are read the same way.
    ASSERT_EQ(0, RunXml(ZORV_GET_DEV_LOG_REQ,
                        "<Content><PageInfo><FromIndex>1</FromIndex><ToIndex>2</ToIndex>"
                        "<QueryCond><Field>DevCode</Field><Value>" +
                            kDevCode +
                            "</Value></QueryCond><QueryCond><Field>LogType</Field><Value>9"
                            "</Value></QueryCond><QueryCond><Field>StartLogDate</Field>"
                            "<Value>20261201000000</Value></QueryCond><QueryCond><Field>"
                            "EndLogDate</Field><Value>20261202000000</Value></QueryCond>"
                            "</PageInfo></Content>"));
    EXPECT_EQ(9u, kep::test::Val(m_dev->log.nLogType));
    // An ONVIF device gets its dates as they come; lower-case names are skipped.
    m_main->SetDevProtocolType(DEV_PROTOCOL_TYPE_ONVIF);
    ASSERT_EQ(0, RunXml(ZORV_GET_DEV_LOG_REQ,
                        LogXml("1", "2",
                               Cond("DevCode", kDevCode) + Cond("logtype", "5") + Cond("StartLogDate", "2026-12-01"))));
    EXPECT_EQ(0u, kep::test::Val(m_dev->log.nLogType));
    EXPECT_STREQ("2026-12-01", m_dev->log.chStartDate);
}

std::string UpgradeXml(const std::map<std::string, std::string>& over) {
    std::map<std::string, std::string> fields = {
        {"NodeCode", "NVR1"},       {"DeviceCode", kDevCode}, {"DeviceType", "IPC"},
        {"DevModelType", "M1"},     {"VersionNo", "V2.0"},    {"FilePath", "/firmware/ipc"},
        {"FileName", "ipc_v2.bin"}, {"FileSize", "1048576"},  {"URL", "https://10.0.0.5/fw/ipc_v2.bin"},
    };
    for (const auto& item : over) fields[item.first] = item.second;
    std::string xml = "<Content>";
    for (const auto& item : fields) {
        if (item.second == "<absent>") continue;
        xml += "<" + item.first + ">" + item.second + "</" + item.first + ">";
    }
    return xml + "</Content>";
}

TEST_F(DeviceConfigSessionTest, UpgradeChecksSizePathNameAndAddress) {
    ASSERT_EQ(0, RunXml(ZORV_DEV_UPGRADE_REQ, UpgradeXml({{"VersionNo", std::string(100, 'v')}})));
    EXPECT_EQ(1, kep::test::Val(last.count));
    EXPECT_EQ(0u, kep::test::Val(last.code));
    EXPECT_EQ(kDevCode, At("Content/DeviceCode"));
    EXPECT_STREQ("ipc_v2.bin", m_dev->upgrade.chFileName);
    EXPECT_STREQ("1048576", m_dev->upgrade.chFileSize);

    struct Case {
        const char* name;
        std::map<std::string, std::string> over;
        int code;
    };
    const Case cases[] = {
        {"no URL", {{"URL", "<absent>"}}, KEP_XML_INVALID},
        {"unknown device, later fields missing",
         {{"DeviceCode", "X"}, {"URL", "<absent>"}},
         KEP_VUZ_FIND_MAIN_DEV_ERROR},
        {"device type of 32", {{"DeviceType", std::string(32, 't')}}, KEP_FAIL},
        {"size not a number", {{"FileSize", "1MB"}}, KEP_PARA_INVALID},
        {"size zero", {{"FileSize", "0"}}, KEP_PARA_INVALID},
        {"size above 4 GiB", {{"FileSize", "4294967296"}}, KEP_PARA_INVALID},
        {"negative size", {{"FileSize", "-1"}}, KEP_PARA_INVALID},
        {"path climbing", {{"FilePath", "/firmware/../../etc"}}, KEP_PARA_INVALID},
        {"path with a control character", {{"FilePath", "/firmware/\x01x"}}, KEP_PARA_INVALID},
        {"name with a folder", {{"FileName", "sub/ipc.bin"}}, KEP_PARA_INVALID},
        {"name climbing", {{"FileName", ".."}}, KEP_PARA_INVALID},
        {"empty name", {{"FileName", ""}}, KEP_PARA_INVALID},
        {"file URL", {{"URL", "file:///etc/passwd"}}, KEP_PARA_INVALID},
        {"URL with a blank", {{"URL", "http://10.0.0.5/a b"}}, KEP_PARA_INVALID},
        {"bare scheme", {{"URL", "http://"}}, KEP_PARA_INVALID},
    };
    for (const Case& c : cases) {
        m_dev->ops.clear();
        EXPECT_EQ(0, RunXml(ZORV_DEV_UPGRADE_REQ, UpgradeXml(c.over)) == 0 ? 1 : 0) << c.name;
        EXPECT_EQ(static_cast<uint32_t>(c.code), kep::test::Val(last.code)) << c.name;
        EXPECT_EQ("", kep::test::Val(last.xml)) << c.name;
        EXPECT_EQ(0, OpCount("Upgrade")) << c.name;
    }
    // An empty URL is allowed (the file lies on the path); a failing adapter is answered with the device code.
    m_dev->result = 7;
    EXPECT_EQ(0, RunXml(ZORV_DEV_UPGRADE_REQ, UpgradeXml({{"URL", ""}})));
    EXPECT_EQ(static_cast<uint32_t>(KEP_VUZ_DEV_UPDATE_ERROR), kep::test::Val(last.code));
    EXPECT_EQ(kDevCode, At("Content/DeviceCode"));
    // An offline device is refused by the main device, the answer still names it.
    m_main->SetDevStatus(BP::PU_OFFLINE);
    EXPECT_EQ(0, RunXml(ZORV_DEV_UPGRADE_REQ, UpgradeXml({})));
    EXPECT_EQ(static_cast<uint32_t>(KEP_VUZ_VENDOR_DEV_INVALID), kep::test::Val(last.code));
    EXPECT_EQ(kDevCode, At("Content/DeviceCode"));
}

std::string ImportBody(const std::string& code, const std::string& length, const std::string& data) {
    std::string body(70, '\0');
    std::memcpy(&body[32], code.data(), code.size() < 32 ? code.size() : 32);
    std::memcpy(&body[66], length.data(), length.size());
    return body + data;
}

TEST_F(DeviceConfigSessionTest, ImportWritesOnlyUnderTheUnitHomeForARegisteredDevice) {
    const std::string data = "config=1\n";
    ASSERT_EQ(
        0, Run(ZORV_IMPORT_DEV_CFG_FILE_REQ, RawBlock(ZORV_IMPORT_DEV_CFG_FILE_REQ, ImportBody(kDevCode, "9", data))));
    EXPECT_EQ(0u, kep::test::Val(last.code));
    EXPECT_EQ(m_home + "/var/devcfg/" + kDevCode + ".cfg", kep::test::Val(m_dev->importPath));
    EXPECT_EQ(data, kep::test::Val(m_dev->importBytes));

    // A length text that runs past its field is read up to its zero.
    const std::string big(65535, 'x');
    // "65535" spills into the first data byte, as senders write it.
    const std::string body = ImportBody(kDevCode, "6553", "");
    ASSERT_EQ(0, Run(ZORV_IMPORT_DEV_CFG_FILE_REQ,
                     RawBlock(ZORV_IMPORT_DEV_CFG_FILE_REQ, body.substr(0, 70) + "5" + big.substr(1) + "x")));
    EXPECT_EQ(65535u, m_dev->importBytes.size());

    struct Case {
        const char* name;
        std::string body;
        int code;
    };
    const std::string longCode = kDevCode + std::string(40, '1');  // runs past the 32-byte field
    const Case cases[] = {
        {"unknown device", ImportBody("34020000001110009999", "3", "abc"), KEP_VUZ_FIND_MAIN_DEV_ERROR},
        {"climbing code", ImportBody("../../../../tmp/x", "3", "abc"), KEP_VUZ_FIND_MAIN_DEV_ERROR},
        {"code past its field", ImportBody(longCode, "3", "abc"), KEP_VUZ_FIND_MAIN_DEV_ERROR},
        {"length above 65535", ImportBody(kDevCode, "6553", "6" + std::string(65536, 'x')), KEP_FAIL},
        {"negative length", ImportBody(kDevCode, "-1", "abc"), KEP_FAIL},
        {"length past the message", ImportBody(kDevCode, "100", "abc"), KEP_FAIL},
        {"no body", std::string(), KEP_FAIL},
    };
    for (const Case& c : cases) {
        m_dev->ops.clear();
        EXPECT_EQ(kep::test::Val(c.code),
                  Run(ZORV_IMPORT_DEV_CFG_FILE_REQ, RawBlock(ZORV_IMPORT_DEV_CFG_FILE_REQ, c.body)))
            << c.name;
        EXPECT_EQ(static_cast<uint32_t>(c.code), kep::test::Val(last.code)) << c.name;
        EXPECT_EQ(0, OpCount("SetDevCfg")) << c.name;
    }
    struct stat info;
    EXPECT_NE(0, ::stat("/tmp/x.cfg", &info));
}

TEST_F(DeviceConfigSessionTest, ExportSendsTheFileThenThePlainAnswerAndDeletesIt) {
    const std::string file = m_home + "/export.cfg";
    kep::test::writeFile(file, std::string("\x01\x02 device config", 17));
    m_dev->exportPath = file;
    const std::string request = "<Content><DevCode>" + kDevCode + "</DevCode></Content>";
    ASSERT_EQ(0, RunXml(ZORV_EXPORT_DEV_CFG_FILE_REQ, request));
    ASSERT_EQ(2, kep::test::Val(last.count));
    const linktest::Seen& binary = all.front();
    EXPECT_EQ(0u, binary.Header().uiRspCode);
    EXPECT_EQ(4u, binary.U16(116));
    EXPECT_EQ(17u, binary.U32(118));
    EXPECT_EQ(std::string("\x01\x02 device config", 17), binary.At(122, 17));
    EXPECT_EQ(0u, kep::test::Val(last.code));
    struct stat info;
    EXPECT_NE(0, ::stat(file.c_str(), &info));

    // No file named: the open fails.
    m_dev->exportPath.clear();
    EXPECT_EQ(static_cast<int>(KEP_ALLOC_MEMORY_ERROR), RunXml(ZORV_EXPORT_DEV_CFG_FILE_REQ, request));
    EXPECT_EQ(1, kep::test::Val(last.count));
    EXPECT_EQ(static_cast<uint32_t>(KEP_ALLOC_MEMORY_ERROR), kep::test::Val(last.code));
    // A device failure gives 1; an empty code is refused.
    m_dev->result = 189108099;
    EXPECT_EQ(static_cast<int>(KEP_FAIL), RunXml(ZORV_EXPORT_DEV_CFG_FILE_REQ, request));
    EXPECT_EQ(static_cast<int>(KEP_XML_INVALID),
              RunXml(ZORV_EXPORT_DEV_CFG_FILE_REQ, "<Content><DevCode></DevCode></Content>"));
}

TEST_F(DeviceConfigSessionTest, FecSetAndReadListTheModeInForceFirst) {
    const auto set = [&](const std::string& mode, const std::string& percent) {
        return RunXml(ZORV_SET_FEC_PARA_REQ, "<Content><CameraCode>" + kLensCode +
                                                 "</CameraCode><FECInfo><ReliableTransmission>" + mode +
                                                 "</ReliableTransmission><DataDropPercent>" + percent +
                                                 "</DataDropPercent></FECInfo></Content>");
    };
    const std::string read =
        "<Content><VideoInChannelInfo><CameraCode>" + kLensCode + "</CameraCode></VideoInChannelInfo></Content>";
    ASSERT_EQ(0, set("FEC", "20"));
    EXPECT_TRUE(m_adapterLens->fec.bIsEnable);
    ASSERT_EQ(0, RunXml(ZORV_GET_FEC_PARA_REQ, read));
    EXPECT_EQ(1, kep::test::Val(last.count));
    EXPECT_NE(std::string::npos,
              last.xml.find("<ReliableTransmission>FEC</ReliableTransmission><DataDropPercent>20</DataDropPercent>"
                            "<ReliableTransmission>NONE</ReliableTransmission>"));
    ASSERT_EQ(0, set("fec", "150"));
    EXPECT_EQ(NONE, kep::test::Val(m_adapterLens->fec.eReliableTransmission));
    EXPECT_FALSE(m_adapterLens->fec.bIsEnable);
    EXPECT_EQ(150u, kep::test::Val(m_adapterLens->fec.uDataDropPercent));
    m_adapterLens->fec.eReliableTransmission = SEC;
    ASSERT_EQ(0, RunXml(ZORV_GET_FEC_PARA_REQ, read));
    EXPECT_NE(std::string::npos, last.xml.find("<ReliableTransmission>NONE</ReliableTransmission><DataDropPercent>0"
                                               "</DataDropPercent><ReliableTransmission>SEC</ReliableTransmission>"));
    m_adapterLens->fec.eReliableTransmission = static_cast<RELIABLE_TRANSMISSION_TYPE>(9);
    EXPECT_EQ(static_cast<int>(KEP_VUZ_FIND_LENS_INVALID), RunXml(ZORV_GET_FEC_PARA_REQ, read));
    EXPECT_EQ("", kep::test::Val(last.xml));
    EXPECT_EQ(static_cast<int>(KEP_XML_INVALID), set("FEC", ""));
    EXPECT_EQ(static_cast<int>(KEP_VUZ_FIND_LENS_INVALID),
              RunXml(ZORV_GET_FEC_PARA_REQ,
                     "<Content><VideoInChannelInfo><CameraCode>34020000001310000199"
                     "</CameraCode></VideoInChannelInfo></Content>"));
}

TEST_F(DeviceConfigSessionTest, BasicImagingWritesTheFourValuesAndReadsTheRanges) {
    const auto set = [&](const std::string& camera, const std::string& basic) {
        return RunXml(ZORV_SET_IMAGING_PARA_REQ, "<Content><CameraCode>" + camera + "</CameraCode><DevCode>" +
                                                     kDevCode + "</DevCode><ImagingInfo><BasicInfo>" + basic +
                                                     "</BasicInfo></ImagingInfo></Content>");
    };
    ASSERT_EQ(0, set(kLensCode, "<Saturation>4</Saturation><Hue>x</Hue><Bright>-2</Bright><Contrast>1</Contrast>"));
    EXPECT_EQ(1, kep::test::Val(m_adapterLens->image.nVideoContrast));
    EXPECT_EQ(-2, kep::test::Val(m_adapterLens->image.nVideoBrightness));
    EXPECT_EQ(0, kep::test::Val(m_adapterLens->image.nVideoHue));
    EXPECT_EQ(4, kep::test::Val(m_adapterLens->image.nVideoSaturation));
    EXPECT_STREQ(kDevCode.c_str(), m_adapterLens->image.strDevCode);
    m_adapterLens->calls = 0;
    EXPECT_EQ(static_cast<int>(KEP_XML_INVALID),
              set(kLensCode, "<Hue>1</Hue><Bright>1</Bright><Contrast>1</Contrast>"));
    EXPECT_EQ(static_cast<int>(KEP_FAIL), set(std::string(33, '3'), "<Hue>1</Hue>"));
    EXPECT_EQ(static_cast<int>(KEP_VUZ_FIND_LENS_INVALID), set("34020000001310000199", "<Hue>1</Hue>"));
    EXPECT_EQ(0, kep::test::Val(m_adapterLens->calls));

    ASSERT_EQ(0, RunXml(ZORV_GET_BASIC_IMAGING_PARA_REQ, "<Content><VideoInChannelInfo><CameraCode>" + kLensCode +
                                                             "</CameraCode></VideoInChannelInfo></Content>"));
    EXPECT_EQ(1, kep::test::Val(last.count));
    EXPECT_EQ("40", At("Content/ImagingInfo/BasicInfo/Hue"));
    EXPECT_EQ("0", At("Content/ImagingOption/HueMin"));
    EXPECT_EQ("100", At("Content/ImagingOption/HueMax"));
    EXPECT_EQ("-5", At("Content/ImagingOption/BrightMin"));
    EXPECT_EQ("", At("Content/DevCode"));
}

std::string ExtXml(const std::string& groups) {
    return "<Content><CameraCode>" + kLensCode + "</CameraCode><DevCode>" + kDevCode + "</DevCode><ImagingInfo>" +
           groups + "</ImagingInfo></Content>";
}
std::string Exposure(const std::string& window, const std::string& gain = "10", const std::string& iris = "2.8") {
    return "<ExposureInfo><ExposureMode>AUTO</ExposureMode><ExposurePriority>LowNoise</ExposurePriority><Window>" +
           window + "</Window><ExposureTime>40000</ExposureTime><ExposureGain>" + gain +
           "</ExposureGain><ExposureIris>" + iris + "</ExposureIris></ExposureInfo>";
}
const char* const kWindow = "<X1>0</X1><Y1>0</Y1><X2>640</X2><Y2>480</Y2>";

TEST_F(DeviceConfigSessionTest, ExtendedImagingIsCheckedGroupByGroup) {
    const std::string all =
        "<FocusInfo><FocusMode>MANUAL</FocusMode><FocusSpeed>5</FocusSpeed><NearLimit>10"
        "</NearLimit><FarLimit>900</FarLimit></FocusInfo>" +
        Exposure(kWindow) +
        "<BacklightInfo><BacklightMode>ON</BacklightMode><BacklightLevel>7</BacklightLevel>"
        "</BacklightInfo><IrCutFilter>AUTO</IrCutFilter><Sharpness>60</Sharpness>"
        "<WhiteBalanceInfo><WhiteBalanceMode>AUTO</WhiteBalanceMode><CrGain>20</CrGain><CbGain>"
        "30</CbGain></WhiteBalanceInfo>";
    ASSERT_EQ(0, RunXml(ZORV_SET_EXTENDED_IMAGING_PARA_REQ, ExtXml(all)));
    const PU_EXTENDED_IMAGE_PARAM_CONFIG& ext = m_adapterLens->ext;
    EXPECT_TRUE(ext.bBacklightInfo);
    EXPECT_EQ(7u, kep::test::Val(ext.uiBacklightLevel));
    EXPECT_TRUE(ext.bExposureInfo);
    EXPECT_EQ(640u, kep::test::Val(ext.uiX2));
    EXPECT_FLOAT_EQ(2.8f, ext.fExposureIris);
    EXPECT_TRUE(ext.bFocusInfo);
    EXPECT_EQ(900u, kep::test::Val(ext.uiFarLimit));
    EXPECT_STREQ("AUTO", ext.strIrCutFilter);
    EXPECT_EQ(60u, kep::test::Val(ext.uiSharpness));
    EXPECT_EQ(30u, kep::test::Val(ext.uiCbGain));
    EXPECT_FALSE(ext.bWideDynamic);
    EXPECT_FALSE(ext.bStabilizationInfo);

    // The read answers the groups present, in the fixed order; the iris as a whole number.
    ASSERT_EQ(0, RunXml(ZORV_GET_EXTENDED_IMAGING_PARA_REQ, "<Content><VideoInChannelInfo><CameraCode>" + kLensCode +
                                                                "</CameraCode></VideoInChannelInfo></Content>"));
    EXPECT_EQ(1, kep::test::Val(last.count));
    EXPECT_EQ("2", At("Content/ImagingInfo/ExposureInfo/ExposureIris"));
    EXPECT_EQ(kDevCode, At("Content/DevCode"));
    EXPECT_LT(last.xml.find("<BacklightInfo>"), last.xml.find("<ExposureInfo>"));
    EXPECT_LT(last.xml.find("<ExposureInfo>"), last.xml.find("<FocusInfo>"));
    m_adapterLens->ext.uiX1 = 0xFFFFFFFFu;
    ASSERT_EQ(0, RunXml(ZORV_GET_EXTENDED_IMAGING_PARA_REQ, "<Content><VideoInChannelInfo><CameraCode>" + kLensCode +
                                                                "</CameraCode></VideoInChannelInfo></Content>"));
    EXPECT_EQ("<none>", At("Content/ImagingInfo/ExposureInfo/Window/X1"));

    // An empty ImagingInfo still reaches the camera with no group.
    ASSERT_EQ(0, RunXml(ZORV_SET_EXTENDED_IMAGING_PARA_REQ, ExtXml("")));
    EXPECT_FALSE(m_adapterLens->ext.bExposureInfo);

    struct Case {
        const char* name;
        std::string groups;
        int code;
    };
    const Case cases[] = {
        {"17-character focus mode",
         "<FocusInfo><FocusMode>" + std::string(17, 'm') +
             "</FocusMode><FocusSpeed>1</FocusSpeed><NearLimit>1</NearLimit><FarLimit>2"
             "</FarLimit></FocusInfo>",
         KEP_XML_INVALID},
        {"mode with a blank", "<IrCutFilter>ON OFF</IrCutFilter>", KEP_XML_INVALID},
        {"window without Y2", Exposure("<X1>0</X1><Y1>0</Y1><X2>1</X2>"), KEP_XML_INVALID},
        {"window corners swapped", Exposure("<X1>9</X1><Y1>0</Y1><X2>1</X2><Y2>1</Y2>"), KEP_PARA_INVALID},
        {"coordinate above 65535", Exposure("<X1>0</X1><Y1>0</Y1><X2>65536</X2><Y2>1</Y2>"), KEP_PARA_INVALID},
        {"gain above 255", Exposure(kWindow, "256"), KEP_PARA_INVALID},
        {"negative gain", Exposure(kWindow, "-1"), KEP_PARA_INVALID},
        {"iris not a number", Exposure(kWindow, "1", "f2.8"), KEP_PARA_INVALID},
        {"negative iris", Exposure(kWindow, "1", "-1"), KEP_PARA_INVALID},
        {"iris not finite", Exposure(kWindow, "1", "nan"), KEP_PARA_INVALID},
        {"sharpness 300", "<Sharpness>300</Sharpness>", KEP_PARA_INVALID},
        {"sharpness text", "<Sharpness>high</Sharpness>", KEP_PARA_INVALID},
        {"near beyond far",
         "<FocusInfo><FocusMode>M</FocusMode><FocusSpeed>1</FocusSpeed><NearLimit>9</NearLimit>"
         "<FarLimit>2</FarLimit></FocusInfo>",
         KEP_PARA_INVALID},
        {"level above 255",
         "<WideDynamic><WideDynamicMode>ON</WideDynamicMode><WideDynamicLevel>1000"
         "</WideDynamicLevel></WideDynamic>",
         KEP_PARA_INVALID},
        {"stabilisation without level",
         "<StabilizationInfo><StabilizationMode>ON</StabilizationMode>"
         "</StabilizationInfo>",
         KEP_XML_INVALID},
    };
    for (const Case& c : cases) {
        m_adapterLens->calls = 0;
        EXPECT_EQ(kep::test::Val(c.code), RunXml(ZORV_SET_EXTENDED_IMAGING_PARA_REQ, ExtXml(c.groups))) << c.name;
        EXPECT_EQ(static_cast<uint32_t>(c.code), kep::test::Val(last.code)) << c.name;
        EXPECT_EQ(0, kep::test::Val(m_adapterLens->calls)) << c.name;
    }
}

TEST_F(DeviceConfigSessionTest, VisualAreaIsKeptAsTextsAndReadBackTrimmed) {
    const auto set = [&](const std::string& inner) {
        return RunXml(ZORV_SET_VISUAL_AREA_INFO_REQ, "<Content><CameraCode>" + kLensCode +
                                                         "</CameraCode><VisualAreaInfo>" + inner +
                                                         "</VisualAreaInfo></Content>");
    };
    ASSERT_EQ(0, set("<Height>12</Height><VisualLensZoom>9</VisualLensZoom><Azimuth>120.5</Azimuth>"));
    EXPECT_STREQ("120.5", m_adapterLens->area.sAzimuth);
    EXPECT_STREQ("", m_adapterLens->area.sLZoomRatio);
    EXPECT_STREQ("", m_adapterLens->area.sPitch);
    EXPECT_EQ(12u, kep::test::Val(m_adapterLens->area.iHeight));
    m_adapterLens->calls = 0;
    EXPECT_EQ(static_cast<int>(KEP_XML_INVALID), set("<Longitude>" + std::string(16, '1') + "</Longitude>"));
    EXPECT_EQ(static_cast<int>(KEP_XML_INVALID),
              RunXml(ZORV_SET_VISUAL_AREA_INFO_REQ, "<Content><CameraCode>" + kLensCode + "</CameraCode></Content>"));
    EXPECT_EQ(0, kep::test::Val(m_adapterLens->calls));

    std::strcpy(m_adapterLens->area.sAzimuth, " 33.5\t");
    ASSERT_EQ(0,
              RunXml(ZORV_GET_VISUAL_AREA_INFO_REQ, "<Content><CameraCode>" + kLensCode + "</CameraCode></Content>"));
    EXPECT_EQ(0u, kep::test::Val(last.code));
    EXPECT_EQ("33.5", At("Content/VisualAreaInfo/Azimuth"));
    // A code that names no channel is answered with empty values.
    ASSERT_EQ(
        0, RunXml(ZORV_GET_VISUAL_AREA_INFO_REQ, "<Content><CameraCode>34020000001310000199</CameraCode></Content>"));
    EXPECT_EQ("34020000001310000199", At("Content/CameraCode"));
    EXPECT_EQ("", At("Content/VisualAreaInfo/Azimuth"));
    // An empty code is refused without content.
    EXPECT_EQ(static_cast<int>(KEP_XML_INVALID),
              RunXml(ZORV_GET_VISUAL_AREA_INFO_REQ, "<Content><CameraCode></CameraCode></Content>"));
    EXPECT_EQ("", kep::test::Val(last.xml));
}

TEST_F(DeviceConfigSessionTest, EncodingCapabilitiesListStreamsCodecsAndResolutions) {
    const std::string request =
        "<Content><VideoInChannelInfo><CameraCode>" + kLensCode + "</CameraCode></VideoInChannelInfo></Content>";
    ASSERT_EQ(0, RunXml(ZORV_GET_CAMERA_ENCODE_CAPABILITIES_REQ, request));
    EXPECT_EQ(1, kep::test::Val(last.count));
    EXPECT_NE(std::string::npos, last.xml.find("<StreamInfoList/>")) << last.xml;

    VIDEO_ENCODE_OPTIONS& encode = m_adapterLens->encode;
    encode.uiStreamNum = 9;  // more than the record holds: three are listed
    encode.stVideoOptions[0].uiVideoOptionsNum = 2;
    _VIDEO_ENCODE_OPTIONS_UNIT& h264 = encode.stVideoOptions[0].stVideoEncodeOptionsUnit[0];
    std::strcpy(h264.szEncodeModeOption, "H264");
    std::strcpy(h264.szResolutionAvailable, ",1920*1080,,1280*720,");
    h264.nBitRateMin = 64;
    h264.nBitRateMax = 16384;
    h264.nFrameRateMin = 1;
    h264.nFrameRateMax = 30;
    std::strcpy(encode.stVideoOptions[0].stVideoEncodeOptionsUnit[1].szEncodeModeOption, "H265");
    std::strcpy(encode.stVideoOptions[0].stVideoEncodeOptionsUnit[1].szResolutionAvailable,
                std::string(40, 'r').c_str());
    encode.stVideoOptions[1].uiVideoOptionsNum = 1;
    ASSERT_EQ(0, RunXml(ZORV_GET_CAMERA_ENCODE_CAPABILITIES_REQ, request));
    const std::string& xml = last.xml;
    const auto count = [&xml](const std::string& what) {
        size_t n = 0;
        for (size_t at = xml.find(what); at != std::string::npos; at = xml.find(what, at + 1)) ++n;
        return n;
    };
    EXPECT_EQ(3u, count("<StreamInfo>"));
    EXPECT_EQ(3u, count("<EncodeModeInfo>"));
    EXPECT_NE(std::string::npos, xml.find("<StreamType>2</StreamType>"));
    EXPECT_NE(std::string::npos, xml.find("<BitRateList>64,16384</BitRateList>"));
    EXPECT_NE(std::string::npos, xml.find("<PType><FrameList>1,30</FrameList></PType>"));
    // ",1920*1080,,1280*720," gives 1920*1080, an empty entry, 1280*720 and a last empty entry.
    EXPECT_EQ(1u, count("<Resolution>1920*1080</Resolution>"));
    EXPECT_EQ(2u, count("<Resolution/>") + count("<Resolution></Resolution>"));
    EXPECT_NE(std::string::npos, xml.find("<Resolution>" + std::string(31, 'r') + "</Resolution>"));

    EXPECT_EQ(static_cast<int>(KEP_VUZ_FIND_LENS_INVALID),
              RunXml(ZORV_GET_CAMERA_ENCODE_CAPABILITIES_REQ,
                     "<Content><VideoInChannelInfo><CameraCode>"
                     "34020000001310000199</CameraCode></VideoInChannelInfo>"
                     "</Content>"));
    EXPECT_EQ(1, kep::test::Val(last.count));
}

std::string StreamInfo(const std::string& resolution = "1920*1080", const std::string& extra = "") {
    return "<StreamInfo><StreamType>1</StreamType><EncodeMode>H264</EncodeMode><PicQuality>3</PicQuality><Resolution>" +
           resolution +
           "</Resolution><BitRate>4096</BitRate><BitRateType>CBR</BitRateType><FrameRate>25</FrameRate>"
           "<IframeInterval>50</IframeInterval>" +
           extra + "</StreamInfo>";
}
std::string StreamXml(const std::string& num, const std::string& streams, const std::string& extra = "") {
    return "<Content><VideoInChanInfo><CameraCode>" + kLensCode + "</CameraCode><DevCode>" + kDevCode + "</DevCode>" +
           extra + "<StreamNum>" + num + "</StreamNum><StreamList>" + streams +
           "</StreamList></VideoInChanInfo></Content>";
}

TEST_F(DeviceConfigSessionTest, CameraStreamsAreSetWithDefaultsAndReadBackWithTheRequestedCodes) {
    ASSERT_EQ(0, RunXml(ZORV_SET_CAMERA_STREAM_CFG_REQ, StreamXml("2", StreamInfo())));
    const PU_CAMERA_STREAM_CONFIG& set = m_adapterLens->stream;
    EXPECT_STREQ("PAL", set.strVideoFormat);
    EXPECT_EQ(-1, kep::test::Val(set.nVariableBitRate));
    EXPECT_EQ(-1, kep::test::Val(set.nVariableFrameRate));
    EXPECT_EQ(2, kep::test::Val(set.nStreamNum));
    for (int i = 0; i < 2; ++i) {
        EXPECT_STREQ("1920*1080", set.stVideoStreamParam[i].szStreamResolution) << i;
        EXPECT_STREQ("BP", set.stVideoStreamParam[i].szProfile) << i;
        EXPECT_EQ(1u, kep::test::Val(set.stVideoStreamParam[i].uiTransProtocol)) << i;
        EXPECT_EQ(-1, kep::test::Val(set.stVideoStreamParam[i].nIntelligenceEncode)) << i;
        EXPECT_EQ(50u, kep::test::Val(set.stVideoStreamParam[i].uiStreamIFrameInterval)) << i;
    }
    ASSERT_EQ(0, RunXml(ZORV_SET_CAMERA_STREAM_CFG_REQ,
                        StreamXml("1", StreamInfo("1280*720", "<Profile>HP</Profile><PktProtocol>2</PktProtocol>"),
                                  "<VideoFormat></VideoFormat><VariableBitRate>1</VariableBitRate>")));
    EXPECT_STREQ("", set.strVideoFormat);
    EXPECT_EQ(1, kep::test::Val(set.nVariableBitRate));
    EXPECT_STREQ("HP", set.stVideoStreamParam[0].szProfile);
    EXPECT_EQ(2u, kep::test::Val(set.stVideoStreamParam[0].uiPktProtocol));

    struct Case {
        const char* name;
        std::string xml;
        int code;
    };
    const Case cases[] = {
        {"resolution of 17", StreamXml("1", StreamInfo(std::string(17, 'r'))), KEP_FAIL},
        {"no stream info with zero streams", StreamXml("0", ""), KEP_XML_INVALID},
        {"four streams", StreamXml("4", StreamInfo()), KEP_PARA_INVALID},
        {"negative stream count", StreamXml("-1", StreamInfo()), KEP_PARA_INVALID},
        {"format of 11", StreamXml("1", StreamInfo(), "<VideoFormat>" + std::string(11, 'f') + "</VideoFormat>"),
         KEP_FAIL},
        {"stream without bit rate",
         StreamXml("1",
                   "<StreamInfo><StreamType>1</StreamType><EncodeMode>H264"
                   "</EncodeMode><PicQuality>1</PicQuality><Resolution>D1"
                   "</Resolution></StreamInfo>"),
         KEP_XML_INVALID},
    };
    for (const Case& c : cases) {
        m_adapterLens->calls = 0;
        EXPECT_EQ(kep::test::Val(c.code), RunXml(ZORV_SET_CAMERA_STREAM_CFG_REQ, c.xml)) << c.name;
        EXPECT_EQ(0, kep::test::Val(m_adapterLens->calls)) << c.name;
    }

    // The read names the requested codes and answers a bit rate above 32768 as its resolution's default.
    m_adapterLens->stream.stVideoStreamParam[0].uiStreamBitRate = 40000;
    std::strcpy(m_adapterLens->stream.stVideoStreamParam[0].szStreamResolution, "1920*1080");
    std::strcpy(m_adapterLens->stream.strVideoFormat, "NTSC");
    ASSERT_EQ(0, RunXml(ZORV_GET_CAMERA_STREAM_CFG_REQ, "<Content><VideoInChannelInfo><CameraCode>" + kLensCode +
                                                            "</CameraCode></VideoInChannelInfo></Content>"));
    EXPECT_EQ(kLensCode, At("Content/VideoInChanInfo/CameraCode"));
    EXPECT_EQ("", At("Content/VideoInChanInfo/DevCode"));
    EXPECT_EQ("4096", At("Content/VideoInChanInfo/StreamList/StreamInfo/BitRate"));
    EXPECT_EQ("NTSC", m_main->GetDevVideoFormat());
}

TEST_F(DeviceConfigSessionTest, JsonPassThroughSendsTheFirstElementAndEchoesIt) {
    const std::string element = "{\"CameraCode\":\"" + kLensCode +
                                "\",\"Extra\":\"kept\",\"Data\":{\"info\":{\"requestUrl\":\"/LAPI/V1.0/x\","
                                "\"param\":\"{}\"}}}";
    ASSERT_EQ(0, RunJson(ZORV_DEVICE_REQUEST_SEND_REQ, "[" + element + "," + element + ",{}]"));
    EXPECT_EQ(1, kep::test::Val(m_adapterLens->calls));
    EXPECT_EQ("/LAPI/V1.0/x", kep::test::Val(m_adapterLens->jsonUrl));
    Json::Value answer = AnswerJson();
    ASSERT_TRUE(answer.isArray());
    ASSERT_EQ(1u, answer.size());
    EXPECT_EQ("kept", answer[0]["Extra"].asString());
    EXPECT_EQ(1, answer[0]["Data"]["ok"].asInt());
    EXPECT_EQ(0, answer[0]["RspCode"].asInt());

    m_adapterLens->jsonReply = "not json";
    EXPECT_EQ(static_cast<int>(KEP_PARA_INVALID), RunJson(ZORV_DEVICE_REQUEST_SEND_REQ, "[" + element + "]"));
    answer = AnswerJson();
    EXPECT_EQ(2, answer[0]["RspCode"].asInt());
    EXPECT_TRUE(answer[0]["Data"].isNull());
    EXPECT_EQ(static_cast<int>(KEP_VUZ_FIND_LENS_INVALID), RunJson(ZORV_DEVICE_REQUEST_SEND_REQ, "[]"));
    answer = AnswerJson();
    EXPECT_TRUE(answer[0]["CameraCode"].isNull());
    EXPECT_EQ(static_cast<int>(KEP_VUZ_FIND_LENS_INVALID), answer[0]["RspCode"].asInt());
    EXPECT_EQ(
        static_cast<int>(KEP_PARA_INVALID),
        RunJson(ZORV_DEVICE_REQUEST_SEND_REQ, "[{\"CameraCode\":\"" + kLensCode + "\",\"Data\":\"not an object\"}]"));
    EXPECT_EQ(static_cast<int>(KEP_PARA_INVALID), RunJson(ZORV_DEVICE_REQUEST_SEND_REQ, "{}"));
    EXPECT_TRUE(AnswerJson().isNull());
}

std::string FuncJson(const std::string& method, const std::string& params, const std::string& domain = "D1") {
    return "{\"DevCode\":\"" + kDevCode + "\",\"CameraCode\":\"" + kLensCode + "\",\"DomainCode\":\"" + domain +
           "\",\"Method\":\"" + method + "\",\"Params\":" + params + "}";
}

TEST_F(DeviceConfigSessionTest, DeviceFunctionsRunTheirMethodOnTheChannel) {
    ASSERT_EQ(0,
              RunJson(ZORV_DEVICE_FUNC_VUZ_REQ, FuncJson("KEP_PU_StartCalibration", "{\"isCancelCalibration\":true}")));
    EXPECT_EQ(1, kep::test::Val(m_adapterLens->calibrationCancel));
    EXPECT_EQ(200, AnswerJson()["ResultCode"].asInt());
    EXPECT_EQ("KEP_PU_StartCalibration", AnswerJson()["Method"].asString());

    ASSERT_EQ(0, RunJson(ZORV_DEVICE_FUNC_VUZ_REQ,
                         FuncJson("KEP_PU_StartMasterSlaveLocate",
                                  "{\"LocateType\":\"rect\",\"Rect\":{\"Direction\":\"bottomToTop\",\"X\":10,"
                                  "\"Y\":20,\"Width\":100,\"Height\":50}}")));
    EXPECT_EQ(LOCATE_RECT, kep::test::Val(m_adapterLens->locate.enType));
    EXPECT_EQ(DIR_RIGHT_BOTTOM_TO_TOP_LEFT, kep::test::Val(m_adapterLens->locate.config.stRectLocate.enDirection));
    EXPECT_EQ(100u, kep::test::Val(m_adapterLens->locate.config.stRectLocate.stRect.ulWidth));
    EXPECT_EQ(
        static_cast<int>(KEP_PARA_INVALID),
        RunJson(ZORV_DEVICE_FUNC_VUZ_REQ, FuncJson("KEP_PU_StartMasterSlaveLocate", "{\"LocateType\":\"line\"}")));
    EXPECT_EQ(400, AnswerJson()["ResultCode"].asInt());

    m_adapterLens->result = 189108033;
    EXPECT_EQ(189108033, RunJson(ZORV_DEVICE_FUNC_VUZ_REQ, FuncJson("KEP_PU_GetMasterSlaveCalibrationStatus", "{}")));
    EXPECT_EQ(400, AnswerJson()["ResultCode"].asInt());
    EXPECT_EQ(0, AnswerJson()["ResultInfo"]["Status"].asInt());

    EXPECT_EQ(static_cast<int>(KEP_PARA_INVALID), RunJson(ZORV_DEVICE_FUNC_VUZ_REQ, FuncJson("X", "{}", "")));
    EXPECT_TRUE(AnswerJson().isNull());
    EXPECT_EQ(static_cast<int>(KEP_PARA_INVALID), RunJson(ZORV_DEVICE_FUNC_VUZ_REQ, FuncJson("KEP_PU_Reboot", "{}")));
    EXPECT_EQ(static_cast<int>(KEP_PARA_INVALID), RunJson(ZORV_DEVICE_FUNC_VUZ_REQ, "[1]"));
}

std::string DeviceConfigXml(const std::string& id, const std::string& extra = "<HeartBeatCount>3</HeartBeatCount>") {
    return "<Content><DeviceID>" + id +
           "</DeviceID><DomainCode>3402000000</DomainCode><Name>gate</Name><Expiration>3600</Expiration>"
           "<HeartBeatInterval>60</HeartBeatInterval>" +
           extra + "</Content>";
}

TEST_F(DeviceConfigSessionTest, RegistrationSettingsWhiteListsAndCommunities) {
    ASSERT_EQ(0, RunXml(ZORV_DEVICE_CONFIG_REQ, DeviceConfigXml(kLensCode)));
    EXPECT_EQ(3600, kep::test::Val(m_adapterLens->deviceConfig.iExpiration));
    EXPECT_EQ("OK", At("Content/Result"));
    EXPECT_EQ("3402000000", At("Content/DomainCode"));
    // Performed but refused by the device: code 0 without content.
    m_adapterLens->deviceConfigResult = 1;
    ASSERT_EQ(0, RunXml(ZORV_DEVICE_CONFIG_REQ, DeviceConfigXml(kLensCode)));
    EXPECT_TRUE(last.sent);
    EXPECT_EQ("", kep::test::Val(last.xml));
    m_adapterLens->deviceConfigResult = 0;
    m_adapterLens->calls = 0;
    EXPECT_EQ(static_cast<int>(KEP_XML_INVALID), RunXml(ZORV_DEVICE_CONFIG_REQ, DeviceConfigXml(std::string(33, '1'))));
    EXPECT_EQ(static_cast<int>(KEP_XML_INVALID), RunXml(ZORV_DEVICE_CONFIG_REQ, DeviceConfigXml(kLensCode, "")));
    EXPECT_EQ(0, kep::test::Val(m_adapterLens->calls));

    ASSERT_EQ(0, RunXml(ZORV_CONFIG_DOWNLOAD_REQ, "<Content><DeviceID>" + kLensCode + "</DeviceID></Content>"));
    EXPECT_EQ("120.500000", At("Content/Longitude"));
    EXPECT_EQ("30.250000", At("Content/Latitude"));
    EXPECT_EQ("", At("Content/DomainCode"));
    EXPECT_EQ(static_cast<int>(KEP_XML_INVALID), RunXml(ZORV_CONFIG_DOWNLOAD_REQ, "<Content><Name>x</Name></Content>"));

    // White-list task: to the camera's main device as JSON text.
    ASSERT_EQ(0, RunJson(ZORV_IPC_TASK_SEND_REQ,
                         "{\"CameraCode\":\"" + kLensCode + "\",\"TaskData\":\"{\\\"list\\\":[1]}\"}"));
    EXPECT_EQ("{\"list\":[1]}|WhiteListTaskJson", kep::test::Val(m_dev->jsonTask));
    m_dev->ops.clear();
    for (const std::string& bad : {std::string("{\"CameraCode\":\"") + kLensCode + "\",\"TaskData\":\"\"}",
                                   std::string("{\"CameraCode\":\"") + kLensCode + "\",\"TaskData\":{\"a\":1}}",
                                   std::string("[\"") + kLensCode + "\"]"}) {
        EXPECT_EQ(static_cast<int>(KEP_PARA_INVALID), RunJson(ZORV_IPC_TASK_SEND_REQ, bad)) << bad;
    }
    EXPECT_EQ(0, OpCount("SendJsonMessage2IPC"));

    // Communities: the document is answered whatever the code; removal needs the entry camera online.
    const std::string add =
        "<Content><EntryIpcCode>" + kDevCode + "</EntryIpcCode><CommunityId>C7</CommunityId></Content>";
    ASSERT_EQ(0, RunXml(ZORV_ADD_IPC_COORDINATE_COMMUNITY_REQ, add));
    EXPECT_EQ("C7", At("Content/CommunityId"));
    EXPECT_EQ("0", At("Content/ResultCode"));
    EXPECT_NE(std::string::npos, m_dev->community.find("|" + kTrans));
    const std::string del =
        "<Content><EntryIpcCode>" + kDevCode + "</EntryIpcCode><DeleteLater>1</DeleteLater></Content>";
    m_main->SetDevStatus(BP::PU_OFFLINE);
    EXPECT_EQ(static_cast<int>(KEP_VUZ_ENTRY_IPC_IS_OFFLINE), RunXml(ZORV_DEL_IPC_COORDINATE_COMMUNITY_REQ, del));
    EXPECT_EQ("189108064", At("Content/ResultCode"));
    EXPECT_EQ("1", At("Content/DeleteLater"));
    EXPECT_EQ(0, OpCount("DelMultimachineAssistanceIpc"));
    EXPECT_EQ(static_cast<int>(KEP_VUZ_VENDOR_DEV_INVALID),
              RunXml(ZORV_ADD_IPC_COORDINATE_COMMUNITY_REQ, "<Content><EntryIpcCode>X</EntryIpcCode></Content>"));
    EXPECT_EQ("189108031", At("Content/ResultCode"));
}

std::string OsdTime(const std::string& enable = "ON") {
    return "<OSDTimeInfo><OSDTimeEnable>" + enable +
           "</OSDTimeEnable><TimeFormatType>2</TimeFormatType><TimeX>0.1</TimeX><TimeY>0.2</TimeY></OSDTimeInfo>";
}
std::string OsdName(const std::string& text, const std::string& interval = "<SwitchInterval>5</SwitchInterval>") {
    return "<OSDNameInfo><OSDNameEnable>ON</OSDNameEnable><OSDNameText>" + text +
           "</OSDNameText><TextX>0.5</TextX><TextY>0.6</TextY><SwitchEnable>1</SwitchEnable>" + interval +
           "<TextBlinkEnable>0</TextBlinkEnable><TextTranslucentEnable>1</TextTranslucentEnable></OSDNameInfo>";
}
std::string OsdXml(const std::string& camera, const std::string& times, const std::string& names) {
    return "<Content><CameraCode>" + camera + "</CameraCode><OSDParaInfo><OSDTimeInfoList>" + times +
           "</OSDTimeInfoList><OSDNameInfoList>" + names + "</OSDNameInfoList></OSDParaInfo></Content>";
}
std::string OsdArea(int index) {
    return "<OSDAreaInfo><OSDIndex>" + std::to_string(index) +
           "</OSDIndex><OSDType>1</OSDType><OSDEnable>1</OSDEnable><OSDString>gate</OSDString><AlignType>0"
           "</AlignType><ulTopLeftX>12.7</ulTopLeftX><ulTopLeftY>-3.9</ulTopLeftY><ulBottomRightX>100"
           "</ulBottomRightX><ulBottomRightY>50</ulBottomRightY></OSDAreaInfo>";
}

TEST_F(DeviceConfigSessionTest, OsdBodiesAreReadInBothFormsAndAnswered) {
    const auto build = [](const std::string& xml, int area, PU_OSD_CONF_STRU& record) {
        VESK::CXml doc;
        if (!doc.Parse(xml.c_str())) return -1;
        return BP::CVuzDeviceConfigSession::BuildOsdConfigFromXML(doc, area, record);
    };
    std::string eight;
    for (int i = 0; i < 8; ++i) eight += OsdName("text" + std::to_string(i));
    PU_OSD_CONF_STRU record{};
    ASSERT_EQ(0, build(OsdXml(kLensCode, "<Other/>" + OsdTime(), eight), 0, record));
    ASSERT_EQ(1u, record.osdTimeInfoList.size());
    EXPECT_TRUE(record.osdTimeInfoList.front().bOSDTimeEnable);
    EXPECT_DOUBLE_EQ(0.2, record.osdTimeInfoList.front().fTimeY);
    ASSERT_EQ(8u, record.osdNameInfoList.size());
    EXPECT_EQ("text7", record.osdNameInfoList.back().strOSDNameText);
    EXPECT_EQ(5u, record.osdNameInfoList.back().nSwitchInterval);

    struct Case {
        const char* name;
        std::string xml;
        int area;
        int code;
    };
    const Case cases[] = {
        {"two time overlays", OsdXml(kLensCode, OsdTime() + OsdTime(), OsdName("a")), 0, KEP_XML_INVALID},
        {"element after the time overlay", OsdXml(kLensCode, OsdTime() + "<X/>", OsdName("a")), 0, KEP_XML_INVALID},
        {"nine text overlays", OsdXml(kLensCode, OsdTime(), eight + OsdName("9")), 0, KEP_XML_INVALID},
        {"text overlay without interval", OsdXml(kLensCode, OsdTime(), OsdName("a", "")), 0, KEP_XML_INVALID},
        {"unknown channel", OsdXml("34020000001310000199", OsdTime(), OsdName("a")), 0, KEP_VUZ_FIND_LENS_INVALID},
        {"area without reader", OsdXml(kLensCode, OsdTime(), OsdName("a")), 1, KEP_FAIL},
        {"control after the areas",
         "<Content><CameraCode>" + kLensCode + "</CameraCode><OSDParaInfo>" + OsdArea(1) +
             "<OSDCtlInfo><OSDSize>1</OSDSize><OSDColor>2</OSDColor><OSDEffect>3</OSDEffect><OSDNum>1</OSDNum>"
             "</OSDCtlInfo></OSDParaInfo></Content>",
         2, KEP_XML_INVALID},
    };
    for (const Case& c : cases) {
        PU_OSD_CONF_STRU refused{};
        EXPECT_EQ(kep::test::Val(c.code), build(c.xml, c.area, refused)) << c.name;
    }
    PU_OSD_CONF_STRU ex{};
    ASSERT_EQ(0, build("<Content><CameraCode>" + kLensCode +
                           "</CameraCode><OSDParaInfo><OSDCtlInfo><OSDSize>1</OSDSize><OSDColor>2</OSDColor>"
                           "<OSDEffect>3</OSDEffect><OSDNum>2</OSDNum></OSDCtlInfo>" +
                           OsdArea(1) + OsdArea(2) + "</OSDParaInfo></Content>",
                       2, ex));
    EXPECT_EQ(2, kep::test::Val(ex.OSDNum));
    ASSERT_EQ(2u, ex.osdNameInfoList.size());
    EXPECT_EQ(2, ex.osdNameInfoList.back().OSDIndex);

    // Reads: the own-domain answer writes 255 and 0xFFFFFFFF as empty elements.
    _OSD_NAME_INFO unreported{};
    unreported.nSwitchEnable = 255;
    unreported.nSwitchInterval = 0xFFFFFFFFu;
    m_adapterLens->osd.osdNameInfoList.push_back(unreported);
    ASSERT_EQ(0, RunXml(ZORV_GET_MULTY_OSD_PARA_REQ, "<Content><VideoInChannelInfo><CameraCode>" + kLensCode +
                                                         "</CameraCode></VideoInChannelInfo></Content>"));
    EXPECT_EQ("", At("Content/OSDParaInfo/OSDNameInfoList/OSDNameInfo/SwitchEnable"));
    EXPECT_EQ("", At("Content/OSDParaInfo/OSDNameInfoList/OSDNameInfo/SwitchInterval"));
    EXPECT_EQ("OFF", At("Content/OSDParaInfo/OSDNameInfoList/OSDNameInfo/OSDNameEnable"));
    m_adapterLens->osd.osdNameInfoList = ex.osdNameInfoList;
    ASSERT_EQ(0,
              RunXml(ZORV_EXDOMAIN_GET_OSD_PARA_REQ, "<Content><CameraCode>" + kLensCode + "</CameraCode></Content>"));
    EXPECT_EQ("12", At("Content/OSDParaInfo/OSDAreaInfo/ulTopLeftX"));
    EXPECT_EQ("-3", At("Content/OSDParaInfo/OSDAreaInfo/ulTopLeftY"));
    EXPECT_EQ("3", At("Content/OSDParaInfo/OSDCtlInfo/OSDSize"));
    EXPECT_EQ(static_cast<int>(KEP_FAIL), RunXml(ZORV_EXDOMAIN_GET_OSD_PARA_REQ,
                                                 "<Content><CameraCode>34020000001310000199</CameraCode></Content>"));
    EXPECT_EQ(1, kep::test::Val(last.count));
}

TEST_F(DeviceConfigSessionTest, ExternalDomainOsdSetIsAnsweredByItsOwnThread) {
    const std::string request = "<Content><CameraCode>" + kLensCode +
                                "</CameraCode><OSDParaInfo><OSDCtlInfo><OSDSize>1</OSDSize><OSDColor>2</OSDColor>"
                                "<OSDEffect>3</OSDEffect><OSDNum>1</OSDNum></OSDCtlInfo>" +
                                OsdArea(4) + "</OSDParaInfo></Content>";
    ASSERT_EQ(0, RunXml(ZORV_EXDOMAIN_SET_OSD_PARA_REQ, request));
    // The answer comes from the thread, once the channel has the setting.
    std::vector<linktest::Seen> answers = all;
    ASSERT_TRUE(linktest::WaitFor(
        [&] {
            for (const linktest::Seen& seen :
                 linktest::OfType(linktest::SendCapture::Instance().Take(), ZORV_EXDOMAIN_SET_OSD_PARA_REQ + 0x9000)) {
                answers.push_back(seen);
            }
            return !answers.empty();
        },
        10));
    ASSERT_EQ(1u, answers.size());
    EXPECT_EQ(0u, answers[0].Header().uiRspCode);
    EXPECT_EQ(kTrans, kep::test::Val(answers[0].transId));
    {
        std::lock_guard<std::mutex> guard(m_adapterLens->osdMutex);
        EXPECT_EQ(1, kep::test::Val(m_adapterLens->osdSets));
        ASSERT_EQ(1u, m_adapterLens->osdSet.osdNameInfoList.size());
        EXPECT_EQ(4, m_adapterLens->osdSet.osdNameInfoList.front().OSDIndex);
    }
    // The thread marks itself finished in the device's registry; it is joined there.
    uint64_t threadId = 0;
    ASSERT_TRUE(linktest::WaitFor(
        [&] {
            ACE_Guard<ACE_Recursive_Thread_Mutex> guard(m_main->m_mutexSetOSD);
            for (const auto& entry : m_main->m_threadIDMap) {
                if (entry.second == 1) threadId = entry.first;
            }
            return threadId != 0;
        },
        10));
    {
        ACE_Guard<ACE_Recursive_Thread_Mutex> guard(m_main->m_mutexSetOSD);
        EXPECT_EQ(1u, m_main->m_threadIDMap.size());
        m_main->m_threadIDMap.clear();
    }
    ACE_Thread_Manager::instance()->join(static_cast<ACE_thread_t>(threadId));

    // Refusals are answered at once.
    EXPECT_EQ(static_cast<int>(KEP_XML_INVALID),
              RunXml(ZORV_EXDOMAIN_SET_OSD_PARA_REQ, "<Content><CameraCode></CameraCode></Content>"));
    EXPECT_EQ(static_cast<uint32_t>(KEP_XML_INVALID), kep::test::Val(last.code));
    EXPECT_EQ(static_cast<int>(KEP_FAIL),
              RunXml(ZORV_EXDOMAIN_SET_OSD_PARA_REQ,
                     "<Content><CameraCode>34020000001310000199</CameraCode><OSDParaInfo/></Content>"));
    EXPECT_EQ(static_cast<uint32_t>(KEP_FAIL), kep::test::Val(last.code));
}

TEST_F(DeviceConfigSessionTest, CacheLinkageAndTransparentParameterAreChecked) {
    const auto cache = [&](const std::string& value) {
        return RunXml(ZORV_SET_CACHERECORD_REQ, "<Content><DevCode>" + kDevCode + "</DevCode><CacheRecordEnable>" +
                                                    value + "</CacheRecordEnable></Content>");
    };
    ASSERT_EQ(0, cache("2"));
    EXPECT_EQ(1, kep::test::Val(m_dev->cache));
    ASSERT_EQ(0, cache("x"));
    EXPECT_EQ(0, kep::test::Val(m_dev->cache));

    const auto linkage = [&](const std::string& mode, const std::string& size, const std::string& time) {
        return RunXml(ZORV_SET_LINKAGE_SWITCH_REQ,
                      "<Content><DeviceCode>" + kDevCode +
                          "</DeviceCode><LinkageInfo><TrackSwitch>1</TrackSwitch>"
                          "<EnMode>" +
                          mode + "</EnMode><EnObjectSize>" + size + "</EnObjectSize><ITrackTime>" + time +
                          "</ITrackTime><ManPosSwitch>true</ManPosSwitch></LinkageInfo></Content>");
    };
    ASSERT_EQ(0, linkage("1", "3", "30"));
    EXPECT_EQ(1, kep::test::Val(m_dev->track.bEnable));
    EXPECT_EQ(MODE_TIME_FIXED, kep::test::Val(m_dev->track.enMode));
    EXPECT_EQ(OBJECT_SIZE_FIFTH, kep::test::Val(m_dev->track.enObjectSize));
    EXPECT_EQ(30, kep::test::Val(m_dev->track.iTrackTime));
    EXPECT_EQ(0, kep::test::Val(m_dev->locate));
    m_dev->ops.clear();
    for (const auto& bad :
         {linkage("2", "0", "1"), linkage("0", "4", "1"), linkage("0", "0", "-1"), linkage("x", "0", "1")}) {
        EXPECT_EQ(static_cast<int>(KEP_XML_INVALID), bad);
    }
    EXPECT_TRUE(m_dev->ops.empty());

    const auto trans = [&](const std::string& value) {
        return RunXml(ZORV_SET_DEV_TRANSPARENT_PARAMETER_REQ, "<Content><DevCode>" + kDevCode +
                                                                  "</DevCode><TransparentParameter>" + value +
                                                                  "</TransparentParameter></Content>");
    };
    for (const char* accepted : {"0x81", "81", "0x0081", ""}) {
        EXPECT_EQ(0, trans(accepted)) << accepted;
    }
    EXPECT_EQ(static_cast<int>(KEP_VUZ_DEV_UN_SUPPORT), trans("0x82"));
    EXPECT_EQ(static_cast<uint32_t>(KEP_VUZ_DEV_UN_SUPPORT), kep::test::Val(last.code));
}

TEST_F(DeviceConfigSessionTest, PasswordRequestsNeedTheirElementsAndNeverPassBadCipherText) {
    const auto mod = [&](const std::string& inner) {
        return RunXml(ZORV_SET_DEV_PWD_REQ, "<Content><DevCode>" + kDevCode + "</DevCode>" + inner + "</Content>");
    };
    // Empty cipher texts are empty passwords.
    ASSERT_EQ(0, mod("<DevUser>admin</DevUser><DevPWD></DevPWD>"));
    EXPECT_EQ("admin", kep::test::Val(m_dev->user));
    EXPECT_EQ(1, OpCount("ModPassWord"));
    m_dev->ops.clear();
    EXPECT_EQ(static_cast<int>(KEP_XML_INVALID), mod("<DevUser>admin</DevUser>"));
    EXPECT_EQ(static_cast<int>(KEP_XML_INVALID), mod("<DevPWD></DevPWD>"));
    EXPECT_EQ(static_cast<int>(KEP_FAIL), mod("<DevUser>admin</DevUser><DevPWD>c2VjcmV0</DevPWD>"));
    EXPECT_EQ(static_cast<int>(KEP_FAIL), mod("<DevUser>" + std::string(65, 'u') + "</DevUser><DevPWD></DevPWD>"));
    EXPECT_EQ(0, OpCount("ModPassWord"));
    EXPECT_EQ(static_cast<int>(KEP_VUZ_VENDOR_DEV_INVALID),
              RunXml(ZORV_SET_DEV_PWD_REQ, "<Content><DevCode>X</DevCode><DevUser>a</DevUser><DevPWD/></Content>"));

    // Web password: JSON answer with resultCode.
    ASSERT_EQ(0, RunJson(ZORV_BATCH_MOD_DEV_WEB_PWD_REQ,
                         "{\"deviceID\":\"" + kDevCode + "\",\"deviceUserName\":\"web\",\"deviceOldPassword\":5}"));
    EXPECT_STREQ("web", m_dev->web.deviceUserName);
    EXPECT_STREQ("", m_dev->web.deviceOldPassword);
    EXPECT_EQ(0, AnswerJson()["resultCode"].asInt());
    struct Case {
        const char* name;
        std::string json;
        int code;
    };
    const Case webCases[] = {
        {"bad cipher text", "{\"deviceID\":\"" + kDevCode + "\",\"deviceNewPassword\":\"c2VjcmV0\"}",
         KEP_VUZ_DECRYPT_SECURITY_ERROR},
        {"unknown device", "{\"deviceID\":\"X\"}", KEP_VUZ_VENDOR_DEV_INVALID},
        {"code of 33", "{\"deviceID\":\"" + std::string(33, '1') + "\"}", KEP_FAIL},
        {"not an object", "[1,2]", KEP_PARA_INVALID},
        {"not JSON", "{deviceID", KEP_PARA_INVALID},
    };
    for (const Case& c : webCases) {
        m_dev->ops.clear();
        EXPECT_EQ(kep::test::Val(c.code), RunJson(ZORV_BATCH_MOD_DEV_WEB_PWD_REQ, c.json)) << c.name;
        EXPECT_EQ(static_cast<uint32_t>(c.code), kep::test::Val(last.code)) << c.name;
        EXPECT_EQ(kep::test::Val(c.code), AnswerJson()["resultCode"].asInt()) << c.name;
        EXPECT_EQ(0, OpCount("ModWebPassWord")) << c.name;
    }

    // 802.1X write: integers only when they are integers.
    ASSERT_EQ(0, RunJson(ZORV_BATCH_SET_DEV_8021X_REQ, "{\"deviceID\":\"" + kDevCode +
                                                           "\",\"dot1xEnable\":\"1\",\"eapolVersion\":2,"
                                                           "\"userName\":\"u\",\"password\":\"\"}"));
    EXPECT_EQ(0, kep::test::Val(m_dev->dot1x.dot1xEnable));
    EXPECT_EQ(2, kep::test::Val(m_dev->dot1x.eapolVersion));
    EXPECT_EQ(static_cast<int>(KEP_PARA_INVALID), RunJson(ZORV_BATCH_SET_DEV_8021X_REQ, "null"));
    // 802.1X read: an empty password is sent as the empty text.
    ASSERT_EQ(0, RunJson(ZORV_BATCH_GET_DEV_8021X_REQ, "{\"deviceID\":\"" + kDevCode + "\"}"));
    const Json::Value answer = AnswerJson();
    EXPECT_EQ("", answer["password"].asString());
    EXPECT_EQ("radius-user", answer["userName"].asString());
    EXPECT_EQ(1, answer["dot1xEnable"].asInt());
    EXPECT_EQ(kDevCode, answer["deviceID"].asString());
    EXPECT_EQ(static_cast<int>(KEP_VUZ_VENDOR_DEV_INVALID),
              RunJson(ZORV_BATCH_GET_DEV_8021X_REQ, "{\"deviceID\":\"X\"}"));
    EXPECT_FALSE(AnswerJson().isMember("resultCode"));
}

TEST_F(DeviceConfigSessionTest, PasswordsTravelUnderTheTransactionsKey) {
    gwsvctest::LoopbackToGateway channel;
    BP::CSecurityClient client;
    client.SetChannel(&channel);
    ASSERT_EQ(0, client.RequestExchangeKey(1, VUZ_ELEM_TYPE_VUZ, "SCU#0001", "", "", "SCU", "", "", BP::DOMAIN_NONE));
    m_trans = client.GetSecurityDataTransID();
    const auto cipher = [&client](const std::string& plain) {
        std::string out;
        EXPECT_TRUE(client.SecurityEncrypt(plain.c_str(), static_cast<int>(plain.size()), out));
        return out;
    };
    // Only the registration password: the login password is passed empty.
    ASSERT_EQ(0, RunXml(ZORV_SET_DEV_PWD_REQ, "<Content><DevCode>" + kDevCode +
                                                  "</DevCode><DevUser>admin</DevUser>"
                                                  "<DevRegPWD>" +
                                                  cipher("Reg1ster-Pw") + "</DevRegPWD></Content>"));
    EXPECT_EQ("Reg1ster-Pw", kep::test::Val(m_dev->regPassword));
    EXPECT_EQ("", kep::test::Val(m_dev->newPassword));
    // 64 characters fit the record; 65 do not.
    ASSERT_EQ(0, RunXml(ZORV_SET_DEV_PWD_REQ, "<Content><DevCode>" + kDevCode + "</DevCode><DevUser/><DevPWD>" +
                                                  cipher(std::string(64, 'p')) + "</DevPWD></Content>"));
    EXPECT_EQ(std::string(64, 'p'), kep::test::Val(m_dev->newPassword));
    m_dev->ops.clear();
    EXPECT_EQ(static_cast<int>(KEP_FAIL),
              RunXml(ZORV_SET_DEV_PWD_REQ, "<Content><DevCode>" + kDevCode + "</DevCode><DevUser/><DevPWD>" +
                                               cipher(std::string(65, 'p')) + "</DevPWD></Content>"));
    EXPECT_EQ(0, OpCount("ModPassWord"));
    // The web password and 802.1X records get the plain texts.
    ASSERT_EQ(0, RunJson(ZORV_BATCH_MOD_DEV_WEB_PWD_REQ, "{\"deviceID\":\"" + kDevCode + "\",\"deviceOldPassword\":\"" +
                                                             cipher("old-Pw1") + "\",\"deviceNewPassword\":\"" +
                                                             cipher("new-Pw2") + "\"}"));
    EXPECT_STREQ("old-Pw1", m_dev->web.deviceOldPassword);
    EXPECT_STREQ("new-Pw2", m_dev->web.deviceNewPassword);
    ASSERT_EQ(0, RunJson(ZORV_BATCH_SET_DEV_8021X_REQ,
                         "{\"deviceID\":\"" + kDevCode + "\",\"password\":\"" + cipher("eap-Pw3") + "\"}"));
    EXPECT_STREQ("eap-Pw3", m_dev->dot1x.password);
    // A password the gateway reports back travels encrypted for the peer.
    m_dev->dot1xPassword = "radius-Pw4";
    ASSERT_EQ(0, RunJson(ZORV_BATCH_GET_DEV_8021X_REQ, "{\"deviceID\":\"" + kDevCode + "\"}"));
    const std::string reported = AnswerJson()["password"].asString();
    EXPECT_EQ(std::string::npos, reported.find("radius-Pw4"));
    char plain[256] = {0};
    int length = sizeof(plain);
    ASSERT_TRUE(client.SecurityDecrypt(reported, plain, length));
    EXPECT_STREQ("radius-Pw4", plain);
    // The same cipher text under another transaction is refused.
    m_trans = "OTHER-TRANSACTION";
    EXPECT_EQ(static_cast<int>(KEP_VUZ_DECRYPT_SECURITY_ERROR),
              RunJson(ZORV_BATCH_SET_DEV_8021X_REQ,
                      "{\"deviceID\":\"" + kDevCode + "\",\"password\":\"" + cipher("eap-Pw3") + "\"}"));
}

TEST_F(DeviceConfigSessionTest, AbilityComesFromTheKeptCopyOnlyWhenComplete) {
    const std::string request = "{\"DevCode\":\"" + kDevCode + "\"}";
    Json::Value kept;
    kept["serialCapability"] = 1;
    kept["kept"] = true;
    m_dev->SetCachedAbility(kept);
    ASSERT_EQ(0, RunJson(ZORV_GET_DEVICE_ABILITY_REQ, request));
    EXPECT_TRUE(AnswerJson()["kept"].asBool());
    EXPECT_EQ(0, OpCount("GetJsonDeivceAbility"));
    Json::Value partial;
    partial["kept"] = true;
    m_dev->SetCachedAbility(partial);
    ASSERT_EQ(0, RunJson(ZORV_GET_DEVICE_ABILITY_REQ, request));
    EXPECT_TRUE(AnswerJson()["fromAdapter"].asBool());
    EXPECT_EQ(static_cast<int>(KEP_PARA_INVALID), RunJson(ZORV_GET_DEVICE_ABILITY_REQ, "{\"DevCode\":\"\"}"));
    EXPECT_TRUE(AnswerJson().isNull());
    EXPECT_EQ(static_cast<int>(KEP_VUZ_FIND_MAIN_DEV_ERROR),
              RunJson(ZORV_GET_DEVICE_ABILITY_REQ, "{\"DevCode\":\"X\"}"));
}

TEST_F(DeviceConfigSessionTest, DispatchAnswersByFormAndLeavesUnknownTypesUnanswered) {
    EXPECT_EQ(static_cast<int>(KEP_FAIL), RunXml(0x0999, "<Content><X/></Content>"));
    EXPECT_FALSE(last.sent);
    EXPECT_EQ(0, RunXml(ZORV_NOTIFY_LINK_PORT_TO_VUZ_RSP, "<Content><X/></Content>"));
    EXPECT_FALSE(last.sent);
    // The control unit's link-port answer opens the link to its media unit, unanswered.
    OpenLink("SCU#0001");
    Settle();
    EXPECT_EQ(0, RunXml(ZORV_NOTIFY_LINK_PORT_TO_VUZ_RSP, "<Content><MuInnerPort>port</MuInnerPort></Content>"));
    EXPECT_EQ(0, RunXml(ZORV_NOTIFY_LINK_PORT_TO_VUZ_RSP, "<Content><MuInnerPort>70000</MuInnerPort></Content>"));
    {
        std::lock_guard<std::mutex> guard(m_calls.mutex);
        EXPECT_TRUE(m_calls.creates.empty());
    }
    EXPECT_EQ(0, RunXml(ZORV_NOTIFY_LINK_PORT_TO_VUZ_RSP, "<Content><MuInnerPort>9100</MuInnerPort></Content>"));
    EXPECT_FALSE(last.sent);
    {
        std::lock_guard<std::mutex> guard(m_calls.mutex);
        ASSERT_EQ(1u, m_calls.creates.size());
        EXPECT_EQ(9100, kep::test::Val(m_calls.creates[0].peerPort));
    }
    // A configuration this gateway does not carry out is refused, not left waiting.
    EXPECT_EQ(static_cast<int>(KEP_NOT_SUPPORT_MSG), RunXml(ZORV_SET_OSD_PARA_REQ, "<Content><X/></Content>"));
    EXPECT_EQ(static_cast<uint32_t>(KEP_NOT_SUPPORT_MSG), kep::test::Val(last.code));
    // A root without a child and a missing block.
    EXPECT_EQ(static_cast<int>(KEP_XML_INVALID), RunXml(ZORV_SET_DEV_TIME_CFG_REQ, "<Content/>"));
    EXPECT_EQ(1, kep::test::Val(last.count));
    // A command without a message cannot be answered.
    EXPECT_EQ(static_cast<int>(KEP_PARA_INVALID), Run(ZORV_SET_DEV_TIME_CFG_REQ, nullptr));
    EXPECT_FALSE(last.sent);
}

}  // namespace
