// Error report manager: errors fetched by the session on the reporting
// thread, the error document, the report thread's sending, repeat window,
// expiry and queue bound, and the zone offset of the error time.
#include "link_test_util.h"

#include <atomic>

#include "VuzErrorMgr.h"
#include "ZorvMsgType.h"
#include "zorv_xml_msg.h"

namespace linktest {
namespace {

std::string XmlText(VESK::CXml& xml) {
    unsigned length = 0;
    const char* text = xml.GetXMLStream(length);
    return text != nullptr ? text : "";
}

std::string Element(const std::string& xml, const std::string& name) {
    const std::string open = "<" + name + ">";
    const size_t begin = xml.find(open);
    if (begin == std::string::npos) return "<missing>";
    const size_t end = xml.find("</" + name + ">", begin);
    return xml.substr(begin + open.size(), end - begin - open.size());
}

// "YYYY-MM-DD hh:mm:ss" followed by "+hh:mm" or "-hh:mm".
bool IsErrorTime(const std::string& text) {
    const std::string shape = "dddd-dd-dd dd:dd:dd?dd:dd";
    if (text.size() != shape.size()) return false;
    for (size_t i = 0; i < shape.size(); ++i) {
        const char c = text[i];
        if (shape[i] == 'd' && (c < '0' || c > '9')) return false;
        if (shape[i] == '?' && c != '+' && c != '-') return false;
        if (shape[i] != 'd' && shape[i] != '?' && c != shape[i]) return false;
    }
    return true;
}

std::string SentXml(const Seen& seen) {
    BP::CZorvXMLMsg message;
    if (message.decodeStream(seen.bytes.data(), static_cast<int>(seen.bytes.size())) != 0) return "";
    std::string text(message.GetXML(), message.GetXMLLength());
    return text.substr(0, text.find('\0'));
}

class ErrorMgrTest : public LinkFixture {
protected:
    ErrorMgrTest() : m_mgr(VUZErrorMgr::getInstance()) {
        m_mgr->SetClock([this] { return m_now.load(); });
        VESK::CXml drain;
        m_mgr->getXmlInfoByTidWithDestory(drain, -1);
    }
    ~ErrorMgrTest() override { m_mgr->SetClock(nullptr); }

    // Messages of the report thread, waiting until `count` have come.
    std::vector<Seen> WaitForReports(size_t count) {
        std::vector<Seen> got;
        WaitFor(
            [&] {
                for (const Seen& s : OfType(SendCapture::Instance().Take(), ZORV_COMMON_INFO_REQ)) got.push_back(s);
                return got.size() >= count;
            },
            10);
        return got;
    }

    VUZErrorMgr* m_mgr;
    std::atomic<int64_t> m_now{1700000000};
};

TEST_F(ErrorMgrTest, TheSessionOnTheReportingThreadFetchesOneDocumentOfItsErrors) {
    ASSERT_NE(nullptr, m_mgr);
    VESK::CXml none;
    EXPECT_EQ(2, m_mgr->getXmlInfoByTidWithDestory(none, 0));
    EXPECT_EQ("", XmlText(none));

    m_mgr->reportError("D1", "C1", 189100001, "OnvifSDK Reboot", "device %s refused", "D1");
    m_mgr->reportError("D2", "", 189100002, "Other", "late");
    m_mgr->reportError("D1", "C1", 189100009, "Again", "same pair");

    // Another thread has nothing of its own.
    int otherResult = -5;
    std::thread([&] {
        VESK::CXml xml;
        otherResult = m_mgr->getXmlInfoByTidWithDestory(xml, -1);
    }).join();
    EXPECT_EQ(2, otherResult);

    VESK::CXml xml;
    ASSERT_EQ(0, m_mgr->getXmlInfoByTidWithDestory(xml, -1));
    const std::string text = XmlText(xml);
    EXPECT_NE(std::string::npos,
              text.find("<Content><InfoType>0</InfoType><DevErrorInfo><DevList>"
                        "<DevInfo><DevCode>D1</DevCode><ChannelCode>C1</ChannelCode></DevInfo>"
                        "<DevInfo><DevCode>D2</DevCode><ChannelCode></ChannelCode></DevInfo></DevList>"
                        "<ErrorOccurTime>"))
        << text;
    EXPECT_EQ("189100001", Element(text, "ErrorCode"));  // the first error's
    EXPECT_EQ("OnvifSDK Reboot failed because device D1 refused.", Element(text, "ErrorDetail"));
    EXPECT_EQ("10.1.2.3", Element(text, "FaultSourceIP"));
    EXPECT_EQ("VUZ", Element(text, "FaultSourceModule"));
    EXPECT_TRUE(IsErrorTime(Element(text, "ErrorOccurTime"))) << Element(text, "ErrorOccurTime");
    EXPECT_LT(text.find("</DevList>"), text.find("<ErrorOccurTime>"));
    EXPECT_LT(text.find("<FaultSourceModule>"), text.find("<ErrorDetail>"));

    VESK::CXml again;
    EXPECT_EQ(2, m_mgr->getXmlInfoByTidWithDestory(again, -1));
}

struct DetailCase {
    const char* label;
    std::string reason;
    int fetchCode;
    std::string detail;
    std::string code;
};

TEST_F(ErrorMgrTest, DetailAndCodeOfTheDocument) {
    const DetailCase cases[] = {
        {"ends_with_dot", "it stopped.", -1, "F failed because it stopped.", "5"},
        {"code_replaced", "x", 0, "F failed because x.", "0"},
        {"too_long", std::string(4097, 'r'), -1, "", "5"},
        {"just_fits", std::string(4096, 'r'), -1, "F failed because " + std::string(4096, 'r') + ".", "5"},
    };
    for (const DetailCase& c : cases) {
        SCOPED_TRACE(c.label);
        m_mgr->reportError("D9", "", 5, "F", "%s", c.reason.c_str());
        VESK::CXml xml;
        ASSERT_EQ(0, m_mgr->getXmlInfoByTidWithDestory(xml, c.fetchCode));
        const std::string text = XmlText(xml);
        EXPECT_EQ(c.detail, Element(text, "ErrorDetail"));
        EXPECT_EQ(c.code, Element(text, "ErrorCode"));
    }
    m_mgr->reportError(nullptr, "", 5, "F", "x");
    m_mgr->reportError("D9", "", 5, "F", nullptr);
    VESK::CXml xml;
    EXPECT_EQ(2, m_mgr->getXmlInfoByTidWithDestory(xml, -1));
}

TEST(VuzDevErrTest, AnEmptyRecordWritesOneEmptyDeviceAndMergingSkipsOverlaps) {
    VUZDevErr empty;
    empty.lisDevCode.clear();
    VESK::CXml xml;
    EXPECT_EQ(0, empty.fromStruToXml(xml));
    EXPECT_EQ(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Content><InfoType>0</InfoType><DevErrorInfo><DevList><DevInfo>"
        "<DevCode></DevCode><ChannelCode></ChannelCode></DevInfo></DevList><ErrorOccurTime></ErrorOccurTime>"
        "<ErrorCode>1</ErrorCode><FaultSourceIP></FaultSourceIP><FaultSourceModule></FaultSourceModule>"
        "<ErrorDetail></ErrorDetail></DevErrorInfo></Content>",
        XmlText(xml));

    VUZDevErr a(VUZDevErr::DevPair("A", "1"), 1, "", "", "", "", "");
    VUZDevErr b(VUZDevErr::DevPair("B", "2"), 2, "", "", "", "", "");
    b.lisDevCode.push_back(VUZDevErr::DevPair("A", "1"));
    a.addDevErr(b);  // shares ("A","1"): nothing added
    EXPECT_EQ(1u, a.lisDevCode.size());
    VUZDevErr c(VUZDevErr::DevPair("C", ""), 3, "", "", "", "", "");
    a.addDevErr(c);
    EXPECT_EQ(2u, a.lisDevCode.size());
    EXPECT_EQ(1, a.nErrorCode);
    empty.addDevErr(b);
    EXPECT_EQ(2u, empty.lisDevCode.size());
}

TEST_F(ErrorMgrTest, QueuedErrorsGoToTheControlUnitOnceInTheirRepeatWindow) {
    OpenLink("VUZ#0000");
    Settle();
    m_mgr->reportHstError("SCU#0001", "HST-1", "CH", 189100005, "Upgrade", "no space");
    std::vector<Seen> sent = WaitForReports(1);
    ASSERT_EQ(1u, sent.size());
    EXPECT_EQ("VUZ#0000", sent[0].linkId);
    EXPECT_EQ(32u, sent[0].transId.size());
    const std::string xml = SentXml(sent[0]);
    EXPECT_EQ("HST-1", Element(xml, "DevCode"));
    EXPECT_EQ("189100005", Element(xml, "ErrorCode"));
    EXPECT_EQ("Upgrade failed because no space.", Element(xml, "ErrorDetail"));

    // A repeat inside the window is dropped; another code of the device is not.
    m_now += 10;
    m_mgr->reportHstError("SCU#0001", "HST-1", "CH", 189100005, "Upgrade", "no space");
    m_mgr->reportHstError("SCU#0001", "HST-1", "CH", 189100006, "Upgrade", "other");
    sent = WaitForReports(1);
    ASSERT_EQ(1u, sent.size());
    EXPECT_EQ("189100006", Element(SentXml(sent[0]), "ErrorCode"));

    // Past the window the key is gone after the thread's next cycle.
    m_now += 31;
    ASSERT_TRUE(WaitFor([&] { return m_mgr->GetQueuedReportCount() == 0; }, 5));
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));
    m_mgr->reportHstError("SCU#0001", "HST-1", "CH", 189100005, "Upgrade", "no space");
    sent = WaitForReports(1);
    EXPECT_EQ(1u, sent.size());
    m_mgr->reportHstError(nullptr, "HST-1", "CH", 1, "F", "x");
    EXPECT_EQ(0u, m_mgr->GetQueuedReportCount());
}

TEST_F(ErrorMgrTest, UnfetchedErrorsExpireAfterAMinute) {
    m_mgr->reportError("EXP-1", "", 7, "F", "x");
    EXPECT_EQ(1u, m_mgr->GetFiledErrorCount());
    m_now += 60;
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));
    EXPECT_EQ(1u, m_mgr->GetFiledErrorCount());
    m_now += 1;
    ASSERT_TRUE(WaitFor([&] { return m_mgr->GetFiledErrorCount() == 0; }, 5));
    VESK::CXml xml;
    EXPECT_EQ(2, m_mgr->getXmlInfoByTidWithDestory(xml, -1));
}

TEST_F(ErrorMgrTest, TheQueueHoldsAtMost41AndAStoppedManagerFilesNothing) {
    for (int i = 0; i < 60; ++i) {
        m_mgr->reportHstError("SCU#0001", ("BURST-" + std::to_string(i)).c_str(), "", 9, "F", "x");
    }
    EXPECT_LE(m_mgr->GetQueuedReportCount(), 41u);
    EXPECT_GE(m_mgr->GetQueuedReportCount(), 39u);

    VUZErrorMgr::release();
    EXPECT_FALSE(m_mgr->IsReportThreadRunning());
    EXPECT_EQ(0u, m_mgr->GetQueuedReportCount());
    m_mgr->reportError("STOP-1", "", 1, "F", "x");
    m_mgr->reportHstError("SCU#0001", "STOP-1", "", 1, "F", "x");
    EXPECT_EQ(0u, m_mgr->GetFiledErrorCount());
    EXPECT_EQ(0u, m_mgr->GetQueuedReportCount());
    VESK::CXml xml;
    EXPECT_EQ(0, m_mgr->getXmlInfoByTidWithDestory(xml, -1));
    EXPECT_EQ("", XmlText(xml));

    EXPECT_EQ(0, VUZErrorMgr::reWork());
    EXPECT_TRUE(m_mgr->IsReportThreadRunning());
    m_mgr->reportError("STOP-2", "", 1, "F", "x");
    EXPECT_EQ(1u, m_mgr->GetFiledErrorCount());
}

size_t Count(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

TEST_F(ErrorMgrTest, AThreadsRecordKeepsItsNewestDevicesUpToTheBound) {
    const size_t extra = 5;
    for (size_t i = 0; i < VUZ_ERR_DEV_PAIRS_MAX + extra; ++i) {
        m_mgr->reportError(("DEV-" + std::to_string(i)).c_str(), "", 7, "F", "x");
    }
    EXPECT_EQ(extra, m_mgr->GetDroppedErrorCount());
    VESK::CXml xml;
    ASSERT_EQ(0, m_mgr->getXmlInfoByTidWithDestory(xml, -1));
    const std::string text = XmlText(xml);
    EXPECT_EQ(VUZ_ERR_DEV_PAIRS_MAX, Count(text, "<DevInfo>"));
    EXPECT_EQ("DEV-" + std::to_string(extra), Element(text, "DevCode"));
    EXPECT_NE(std::string::npos, text.find("DEV-" + std::to_string(VUZ_ERR_DEV_PAIRS_MAX + extra - 1)));
}

TEST_F(ErrorMgrTest, TooManyFiledRecordsDropTheOldest) {
    m_mgr->reportError("OLDEST", "", 7, "F", "x");
    m_now += 1;
    for (size_t i = 0; i < VUZ_ERR_RECORDS_MAX; ++i) {
        std::thread([&] { m_mgr->reportError("OTHER", "", 7, "F", "x"); }).join();
    }
    EXPECT_EQ(VUZ_ERR_RECORDS_MAX, m_mgr->GetFiledErrorCount());
    EXPECT_EQ(1u, m_mgr->GetDroppedErrorCount());
    VESK::CXml xml;
    EXPECT_EQ(2, m_mgr->getXmlInfoByTidWithDestory(xml, -1));
}

TEST(ErrorTimeTest, ZoneOffsetText) {
    const std::pair<long, const char*> cases[] = {
        {8 * 3600, "+08:00"},        {-5 * 3600, "-05:00"},          {0, "+00:00"},
        {5 * 3600 + 1800, "+05:30"}, {-(3 * 3600 + 1800), "-03:30"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.second, VUZErrorMgr::FormatZoneOffset(c.first)) << c.first;
    }
}

}  // namespace
}  // namespace linktest
