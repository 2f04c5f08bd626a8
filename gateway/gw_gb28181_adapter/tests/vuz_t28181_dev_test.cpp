// The device object without a device: catalog merge with the video limit and
// reuse of vanished places, the channel tables of the abilities, the alarm
// source's platform code, guard commands and subscriptions as a raw UDP
// peer receives them, the registration lock per source address, the
// keep-alive boundary and the GB 35114 DeviceInfo header.
#include <gtest/gtest.h>

#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "BPOSTime.h"
#include "SipTestPeer.h"
#include "kep_process_test_util.h"
#include "t28181_test_fixture.h"
#include "vuz_t28181_lens.h"

namespace {

// A 20-digit code of the type (characters 11 to 13) and number.
std::string Coded(const char* type, int n) {
    std::string number = std::to_string(n);
    return "3402000000" + std::string(type) + std::string(7 - number.size(), '0') + number;
}

std::string Camera(int n) { return Coded("131", n); }

// One complete catalog answer of the given codes, item by item.
void Catalog(CT28181Dev* dev, const std::vector<std::string>& codes, const char* name = "n") {
    for (const std::string& code : codes) dev->SetVecStrDevID(CatalogInfo(code, name, 1), codes.size());
}

std::vector<std::string> Codes(CT28181Dev* dev) {
    std::vector<std::string> out;
    for (const CatalogInfo& c : dev->GetChannelList()) out.push_back(c.getConnectCode());
    return out;
}

// The requests the adapter sent to the peer within the time, retransmissions
// dropped (same first line and body).
std::vector<std::string> Requests(const kep::test::SipTestPeer& peer, int ms = 600) {
    std::vector<std::string> got;
    for (std::string d = peer.Recv(ms); !d.empty(); d = peer.Recv(200)) {
        if (d.compare(0, 8, "SIP/2.0 ") == 0) continue;
        const std::string key = d.substr(0, d.find("\r\n")) + d.substr(d.find("\r\n\r\n"));
        bool seen = false;
        for (const std::string& g : got) seen |= g.substr(0, g.find("\r\n")) + g.substr(g.find("\r\n\r\n")) == key;
        if (!seen) got.push_back(d);
    }
    return got;
}

std::string Element(const std::string& text, const std::string& name) {
    const size_t b = text.find("<" + name + ">");
    if (b == std::string::npos) return "<none>";
    const size_t s = b + name.size() + 2;
    return text.substr(s, text.find("</" + name + ">", s) - s);
}

time_t LocalSeconds(const std::string& text) {
    struct tm t;
    std::memset(&t, 0, sizeof(t));
    strptime(text.c_str(), "%Y-%m-%dT%H:%M:%S", &t);
    t.tm_isdst = -1;
    return mktime(&t);
}

class DevTest : public T28181AdapterTest {
protected:
    // A second device with a 20-character platform code, addressed at the peer.
    CT28181Dev* MakeDevice(const char* platformCode, const char* code) {
        MainDeviceInfo info;
        std::memset(&info, 0, sizeof(info));
        std::strcpy(info.szIP, "127.0.0.1");
        std::strcpy(info.szDevID, platformCode);
        std::strcpy(info.szConnectID, code);
        info.nPort = m_peer.port();
        CAdapterDevBase* dev = nullptr;
        if (m_sdk->CreateDevice(info, dev) != 0) return nullptr;
        m_made.push_back(dynamic_cast<CT28181Dev*>(dev));
        return m_made.back();
    }
    void TearDown() override {
        for (CT28181Dev* d : m_made) d->ClearAdapterInfo();
        T28181AdapterTest::TearDown();
        for (CT28181Dev* d : m_made) delete d;
    }
    kep::test::SipTestPeer m_peer;
    std::vector<CT28181Dev*> m_made;
};

}  // namespace

TEST_F(DevTest, CatalogMergeKeepsTheVideoLimitAndReusesVanishedPlaces) {
    m_dev->SetVideoChannelMaxAbilityNum(4);
    // Six cameras, one repeated within the exchange: merged at six distinct items.
    const std::vector<std::string> first = {Camera(1), Camera(2), Camera(3), Camera(4), Camera(5), Camera(6)};
    m_dev->SetVecStrDevID(CatalogInfo(Camera(1), "a", 1), 6);
    Catalog(m_dev, first);
    EXPECT_EQ((std::vector<std::string>{Camera(1), Camera(2), Camera(3), Camera(4)}), Codes(m_dev))
        << "the first four cameras fit the limit";

    // Cameras 3 and 4 vanish; 5 and 6 take their places; an alarm input is
    // not counted against the video limit.
    Catalog(m_dev, {Camera(1), Camera(2), Camera(5), Camera(6), Coded("134", 1)}, "second");
    EXPECT_EQ((std::vector<std::string>{Camera(1), Camera(2), Camera(5), Camera(6), Coded("134", 1)}), Codes(m_dev));

    // Camera 2 vanishes and comes back with a new name in the same place.
    Catalog(m_dev, {Camera(1), Camera(5), Camera(6), Coded("134", 1)});
    std::vector<CatalogInfo> list = m_dev->GetChannelList();
    EXPECT_EQ(static_cast<uint32_t>(catalog_dev_Status_Lostvideo), list[1].getCameraStatus());
    EXPECT_EQ("second", list[1].getCamerName()) << "a vanished channel keeps its name";
    m_dev->SetVecStrDevID(CatalogInfo(Camera(2), "back", 4), 5);
    Catalog(m_dev, {Camera(1), Camera(5), Camera(6), Coded("134", 1)});
    list = m_dev->GetChannelList();
    EXPECT_EQ(Camera(2), list[1].getConnectCode());
    EXPECT_EQ("back", list[1].getCamerName());
    EXPECT_EQ(4u, list[1].getCameraStatus());

    // A short code in a catalog is skipped by the merge.
    Catalog(m_dev, {Camera(1), Camera(2), Camera(5), Camera(6), Coded("134", 1), "3402000000131000009"});
    EXPECT_EQ(5u, m_dev->GetChannelList().size());
}

TEST_F(DevTest, ChannelTablesFromTheCatalog) {
    struct Case {
        const char* name;
        std::vector<std::string> catalog;
        uint16_t video, alarmIn, alarmOut;
        std::vector<std::string> videoCodes;  // platform codes of the first entries
    };
    const std::string prefix = "1101000000132000";
    const std::vector<Case> cases = {
        {"two cameras", {Camera(1), Camera(2)}, 2, 0, 0, {prefix + "0101", prefix + "0102"}},
        {"no catalog: the device itself", {}, 1, 0, 0, {prefix + "0101"}},
        {"only its own code", {"34020000001110000005"}, 1, 0, 0, {prefix + "0101"}},
        {"twenty alarm inputs, two outputs",
         [] {
             std::vector<std::string> v;
             for (int i = 1; i <= 20; ++i) v.push_back(Coded("134", i));
             v.push_back(Coded("135", 1));
             v.push_back(Coded("135", 2));
             return v;
         }(),
         1,
         16,
         2,
         {prefix + "0101"}},
    };
    int n = 0;
    for (const Case& c : cases) {
        CT28181Dev* dev = MakeDevice(("110100000013200000" + std::to_string(10 + n)).c_str(),
                                     n == 0 ? "34020000001110000005" : Coded("111", 100 + n).c_str());
        ASSERT_NE(nullptr, dev) << c.name;
        std::vector<std::string> catalog = c.catalog;
        if (c.name == std::string("only its own code")) catalog = {dev->GetDevID()};
        if (!catalog.empty()) Catalog(dev, catalog);
        VUZ_DEVICE_ABILITY_INFO ability;
        ASSERT_EQ(0, dev->GetDeviceAbility(ability)) << c.name;
        EXPECT_EQ(c.video, ability.VideoInputChannelNum) << c.name;
        EXPECT_EQ(c.alarmIn, ability.AlarmDINum) << c.name;
        EXPECT_EQ(c.alarmOut, ability.AlarmDONum) << c.name;
        for (size_t i = 0; i < c.videoCodes.size(); ++i) {
            EXPECT_EQ(c.videoCodes[i], ability.VideoChannelInfo[i].aucCameraCode) << c.name << " " << i;
        }
        if (c.catalog.empty() || c.name == std::string("only its own code")) {
            EXPECT_EQ(dev->GetDevID(), ability.VideoChannelInfo[0].aucConnectCode) << c.name;
            EXPECT_EQ(1, ability.VideoChannelInfo[0].VideoChannelState) << c.name;
        }
        if (c.alarmIn == 16) {
            EXPECT_EQ(prefix + "0216", ability.stAlarmInChannelInfo[15].aucAlarmCode);
            EXPECT_EQ(prefix + "0302", ability.stAlarmOutChannelInfo[1].aucAlarmCode);
        }
        ++n;
    }
}

TEST_F(DevTest, AlarmSourcesMapToPlatformCodes) {
    CT28181Dev* dev = MakeDevice("11010000001320000010", "34020000001110000005");
    ASSERT_NE(nullptr, dev);
    std::string out = "unchanged";
    EXPECT_EQ(1, dev->getPlatformAlarmCode("3402000000131000001", out)) << "a short code";
    EXPECT_EQ("3402000000131000001", out);
    Catalog(dev, {Camera(1), Camera(2), Coded("134", 1)});
    VUZ_DEVICE_ABILITY_INFO ability;
    ASSERT_EQ(0, dev->GetDeviceAbility(ability));
    struct Case {
        std::string source, platform;
    };
    const std::string prefix = "1101000000132000";
    const Case cases[] = {{Camera(2), prefix + "0102"},
                          {Coded("134", 1), prefix + "0201"},
                          {Camera(9), prefix + "0101"},
                          {Coded("135", 1), prefix + "0101"}};
    for (const Case& c : cases) {
        EXPECT_EQ(0, dev->getPlatformAlarmCode(c.source, out)) << c.source;
        EXPECT_EQ(c.platform, out) << c.source;
    }

    // A DeviceInfo answer naming more channels than the tables hold: the
    // stored channel array never disagrees with the new count.
    VUZ_DEVICE_ABILITY_INFO answer;
    answer.VideoInputChannelNum = 200;
    dev->SetMainDeviceAbilities(answer);
    EXPECT_EQ(0, dev->getPlatformAlarmCode(Camera(9), out));
    ASSERT_EQ(0, dev->GetDeviceAbility(ability));
    EXPECT_EQ(2, ability.VideoInputChannelNum);
    EXPECT_EQ(prefix + "0102", ability.VideoChannelInfo[1].aucCameraCode);
}

TEST_F(DevTest, CatalogStatusLookupsAndRelations) {
    EXPECT_EQ(catalog_dev_Status_Lostvideo, m_dev->FindT28181LensIDFromCatalog(Camera(1)));
    m_dev->UpdateMapCatalogSearch(Camera(1), catalog_dev_Status_Offline);
    EXPECT_EQ(catalog_dev_Status_Offline, m_dev->FindT28181LensIDFromCatalog(Camera(1)));

    m_dev->SetMapCatalogNotify(Camera(1), catalog_dev_Status_Online);
    m_dev->SetMapCatalogNotify(Camera(2), catalog_dev_Status_Online);
    uint32_t changed = 0;
    m_dev->addChannelStatusChangedNum(changed);
    EXPECT_EQ(2u, changed) << "one status change, one added";

    std::vector<_VIDEO_CHANNEL_CODE_RELATION> one(1);
    std::memset(one.data(), 0, sizeof(one[0]));
    std::strcpy(one[0].videoConnectCode, kDevice);
    m_dev->SetVideoChannelRelation(one);
    EXPECT_TRUE(m_dev->GetChannelList().empty()) << "a device that is its own single channel";
    std::vector<_VIDEO_CHANNEL_CODE_RELATION> two(2);
    std::memset(two.data(), 0, sizeof(two[0]) * 2);
    std::strcpy(two[0].videoConnectCode, Camera(1).c_str());
    std::strcpy(two[1].videoConnectCode, Camera(2).c_str());
    two[1].cameraStatus = 4;
    m_dev->SetVideoChannelRelation(two);
    EXPECT_EQ((std::vector<std::string>{Camera(1), Camera(2)}), Codes(m_dev));
    EXPECT_EQ(4u, m_dev->GetChannelList()[1].getCameraStatus());
}

TEST_F(DevTest, GuardWithoutCatalogUsesTheDerivedCameraAndAlarmCodes) {
    CT28181Dev* dev = MakeDevice("11010000001320000010", "34020000001110000005");
    ASSERT_NE(nullptr, dev);
    ASSERT_EQ(0, dev->SetAlarmGuard(true));
    std::vector<std::string> got = Requests(m_peer);
    ASSERT_EQ(4u, got.size());
    EXPECT_EQ(0u, got[0].find("MESSAGE sip:34020000001110000005@127.0.0.1:")) << got[0];
    EXPECT_EQ("34020000001310000001", Element(got[0], "DeviceID"));
    EXPECT_EQ("SetGuard", Element(got[0], "GuardCmd"));
    EXPECT_EQ(0u, got[1].find("SUBSCRIBE ")) << got[1];
    EXPECT_EQ("34020000001310000001", Element(got[1], "DeviceID"));
    EXPECT_EQ("0", Element(got[1], "AlarmMethod"));
    EXPECT_EQ("<none>", Element(got[1], "Interval")) << "no receiver address, no Interval";
    EXPECT_EQ(2592000, LocalSeconds(Element(got[1], "EndTime")) - LocalSeconds(Element(got[1], "StartTime")))
        << "0 days: a 30-day window";
    EXPECT_EQ("34020000001340000001", Element(got[2], "DeviceID"));
    EXPECT_EQ("34020000001340000001", Element(got[3], "DeviceID"));
    EXPECT_TRUE(dev->GetGuardStatus());

    // Disarming a device with channels: ResetGuard per channel, no subscription.
    Catalog(dev, {Camera(1), Coded("134", 1)});
    ASSERT_EQ(0, dev->SetAlarmGuard(false));
    got = Requests(m_peer);
    ASSERT_EQ(2u, got.size());
    EXPECT_EQ("ResetGuard", Element(got[0], "GuardCmd"));
    EXPECT_EQ(Camera(1), Element(got[0], "DeviceID"));
    EXPECT_EQ(Coded("134", 1), Element(got[1], "DeviceID"));

    // A code of another length cannot be armed, yet the flag follows.
    CT28181Dev* shortCode = MakeDevice("11010000001320000011", "3402000000111000005");
    ASSERT_NE(nullptr, shortCode);
    EXPECT_EQ(1, shortCode->SetAlarmGuard(true));
    EXPECT_TRUE(shortCode->GetGuardStatus());
    for (const std::string& r : Requests(m_peer, 300)) {
        EXPECT_EQ(std::string::npos, r.find("sip:3402000000111000005@")) << "nothing is sent for it: " << r;
    }
}

TEST_F(DevTest, ControlAndSubscriptionBodies) {
    CT28181Dev* dev = MakeDevice("11010000001320000010", "34020000001110000005");
    ASSERT_NE(nullptr, dev);
    EXPECT_EQ(0, dev->ReBoot(0));
    EXPECT_EQ(0, dev->SendSensorInfoSubscribe("", "", 7, 5));
    EXPECT_EQ(0, dev->SendSensorInfoSubscribe("10.0.0.9", "5070", 0, 5));
    EXPECT_EQ(0, dev->SendGpsPositionSubscribe(0, "true", "DOMAIN1", 10, "", ""));
    EXPECT_EQ(0, dev->SendGpsPositionSubscribe(1, "false", "", 10, "10.0.0.9", "5070"));
    const std::vector<std::string> got = Requests(m_peer);
    ASSERT_EQ(5u, got.size());
    EXPECT_EQ("Boot", Element(got[0], "TeleBoot"));
    EXPECT_EQ("DeviceControl", Element(got[0], "CmdType"));

    EXPECT_EQ("SensorInfo", Element(got[1], "CmdType"));
    EXPECT_EQ("2", Element(got[1], "AlarmMethod"));
    EXPECT_EQ("<none>", Element(got[1], "Interval"));
    EXPECT_EQ(7 * 86400, LocalSeconds(Element(got[1], "EndTime")) - LocalSeconds(Element(got[1], "StartTime")));
    EXPECT_EQ("5", Element(got[2], "Interval"));
    EXPECT_EQ("10.0.0.9", Element(got[2], "IP"));
    EXPECT_EQ("5070", Element(got[2], "Port"));

    EXPECT_EQ("MobilePosition", Element(got[3], "CmdType"));
    EXPECT_EQ("4", Element(got[3], "AlarmMethod"));
    EXPECT_EQ("10", Element(got[3], "Interval"));
    EXPECT_EQ("", Element(got[3], "IP")) << "a position subscription always carries IP and Port";
    EXPECT_EQ("10.0.0.9", Element(got[4], "IP"));
    EXPECT_EQ("DOMAIN1", dev->GetGpsPositionSbuscribeDomainCode()) << "an empty domain code keeps the last one";

    PU_MOD_PASSWORD_STRU password;
    std::memset(&password, 0, sizeof(password));
    EXPECT_EQ(1, dev->ModPassWord(password)) << "an empty password changes nothing";
}

TEST_F(DevTest, LockIsPerSourceAddress) {
    const unsigned int threshold = ulT28181RegMaxinumToLock;
    for (unsigned int i = 0; i < threshold; ++i) {
        EXPECT_FALSE(m_dev->CheckLockState("10.0.0.66")) << i;
        m_dev->AddAuthFailedCount("10.0.0.66");
    }
    EXPECT_TRUE(m_dev->CheckLockState("10.0.0.66")) << "the stranger's address is locked";
    EXPECT_FALSE(m_dev->CheckLockState("127.0.0.1")) << "the device's own address is not";
    EXPECT_EQ(static_cast<int>(threshold), m_dev->GetRegFailCount()) << "the code's count still shows the failures";
    m_dev->AddAuthFailedCount("127.0.0.1");
    EXPECT_FALSE(m_dev->CheckLockState("127.0.0.1"));
    EXPECT_EQ(0, m_dev->ResetLogin());
    EXPECT_FALSE(m_dev->CheckLockState("10.0.0.66")) << "a log-out clears the lock";
    EXPECT_EQ(0, m_dev->GetRegFailCount());
}

TEST_F(DevTest, HeartbeatAllowsTwiceTheHeartbeatTime) {
    EXPECT_EQ(1, m_dev->SendHeartbeat()) << "logged out";
    m_dev->SetLoginStatus(true);
    const int64_t limit = 2 * CT28181SDK::GetHeartBeatTime();
    m_dev->SetKeepaliveTime(static_cast<time_t>(BP::OSTime::Time() - limit + 1));
    EXPECT_EQ(0, m_dev->SendHeartbeat());
    m_dev->UpdateMapCatalogSearch(Camera(1), catalog_dev_Status_Online);
    m_dev->SetKeepaliveTime(static_cast<time_t>(BP::OSTime::Time() - limit - 2));
    EXPECT_EQ(1, m_dev->SendHeartbeat());
    EXPECT_TRUE(m_dev->GetCatalogSearch().empty());
    EXPECT_FALSE(m_dev->GetCatalogGotStatus());
}

TEST_F(DevTest, Gb35114DeviceInfoQueryGetsAFreshNonceEachTime) {
    m_dev->setPlatVKEK("vkek-text");
    m_dev->sendQueryDevInfoFor35114("11");
    const GB35114_MSG_HEADER first = m_dev->getLastDevInfoQueryHeader();
    m_dev->sendQueryDevInfoFor35114("12");
    const GB35114_MSG_HEADER second = m_dev->getLastDevInfoQueryHeader();
    EXPECT_EQ(32u, first.strNonce.size());
    EXPECT_NE(first.strNonce, second.strNonce);
    EXPECT_EQ("SM3", first.strAlgorithm);
    EXPECT_EQ("sm2001", first.strKeyLabel);
    EXPECT_EQ("vkek-text", first.strVKEK);

    EXPECT_EQ(0, m_dev->set35114MsgHeaderStruct());
    EXPECT_EQ("vkek-text", m_dev->getGB35114MsgHeader().strVKEK);
    EXPECT_EQ("", m_dev->getGB35114MsgHeader().strNonce) << "the device's own header has no nonce";
    m_dev->setPlatVKEK("");
    EXPECT_EQ(1, m_dev->set35114MsgHeaderStruct());
}

TEST_F(DevTest, Gb35114DeviceNeverFallsBackToDefaultAbilities) {
    ASSERT_EQ(0, m_dev->SetDevSipProtocolType(DEV_SIP_PROTOCOL_TYPE_GB35114));
    m_dev->SetNeedSendDeviceInfo(true);
    for (int check = 0; check < 4; ++check) {
        EXPECT_EQ(189108062, m_dev->Init()) << check;
    }
    EXPECT_EQ(4, m_dev->GetSendDevAbilityReqCount()) << "one query per check";
    EXPECT_FALSE(m_dev->GetLoginStatus());
    EXPECT_TRUE(m_dev->GetNeedSendDeviceInfo());

    m_dev->SetDevSipProtocolType(DEV_SIP_PROTOCOL_TYPE_T28181);
    m_dev->SetLoginStatus(true);
    EXPECT_EQ(1, m_dev->HandleSendDevAbilityReqTimeOut()) << "already logged in";
    EXPECT_FALSE(m_dev->GetNeedSendDeviceInfo()) << "the pending query is cleared all the same";
}

TEST_F(DevTest, Gb35114DeviceGetsNoUnsignedRequests) {
    CT28181Dev* dev = MakeDevice("11010000001320000010", "34020000001110000005");
    ASSERT_NE(nullptr, dev);
    ASSERT_EQ(0, dev->SetDevSipProtocolType(DEV_SIP_PROTOCOL_TYPE_GB35114));
    dev->SetNeedSendDeviceInfo(true);
    EXPECT_EQ(189108062, dev->Init());
    dev->sendQueryDevInfoFor35114("9");
    EXPECT_EQ(1, dev->GetCatalogFromPu()) << "this stack cannot sign: refused, not sent plain";
    dev->sendCatalogSubscribe();
    EXPECT_EQ(0, dev->ReBoot(0)) << "the reboot result does not look at the send";
    EXPECT_TRUE(Requests(m_peer, 500).empty()) << "nothing leaves unsigned for a GB 35114 device";
}

TEST_F(DevTest, ChannelsAreMadeForTheCatalogsCodes) {
    Catalog(m_dev, {Camera(1), Camera(2)});
    VUZ_DEVICE_ABILITY_INFO ability;
    ASSERT_EQ(0, m_dev->GetDeviceAbility(ability));
    ASSERT_EQ(2, ability.VideoInputChannelNum);
    for (uint16_t i = 0; i < ability.VideoInputChannelNum; ++i) {
        CAdapterDevBase* parent = m_dev;
        CAdapterLensBase* made = nullptr;
        ASSERT_EQ(0, m_dev->CreateLens(ability.VideoChannelInfo[i].aucCameraCode, static_cast<short>(i), parent, made));
        CT28181Lens* lens = dynamic_cast<CT28181Lens*>(made);
        ASSERT_NE(nullptr, lens) << i;
        EXPECT_EQ(m_dev, &lens->GetParentDev()) << "the channel is the device's";
        lens->setConnectId(ability.VideoChannelInfo[i].aucConnectCode);
        EXPECT_EQ(Camera(i + 1), lens->GetT28181DeviceID());
        delete lens;
    }
}
