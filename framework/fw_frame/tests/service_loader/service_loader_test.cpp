// Loading service.xml: threads, instances, ids, registrations and the
// fallbacks of invalid values.
#include "BPDllLoad.h"
#include "CapabilityMgr.h"
#include "ServiceConfig.h"
#include "Thread.h"
#include "ThreadMgr.h"
#include "main_test_support.h"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

using namespace BP;
using fwmain_test::ServiceEntry;
using fwmain_test::ServiceXml;
using fwmain_test::ThreadEntry;

namespace {

class ServiceLoaderTest : public ::testing::Test {
protected:
    void SetUp() override { m_home.reset(new fwmain_test::TestHome()); }
    void TearDown() override {
        CThreadMgr::instance().close();
        CCapabilityMgr::instance().close();
        CDllLoadMgr::Instance().UnloadAllDlls();
        m_home.reset();
    }

    // Loads the text as service.xml (id 0 taken, as the main control does).
    int Load(const std::string& xml) {
        m_home->WriteConfig("service.xml", xml);
        CLoadServiceByConfig loader;
        EXPECT_EQ(0u, loader.GetNextServiceID());
        const int result = loader.Init(m_home->Path("config/service.xml"));
        if (result != 0) {
            return result;
        }
        return loader.CreateAllService();
    }

    static std::vector<CThread*> ThreadsNamed(const std::string& name) {
        std::vector<CThread*> found;
        CThreadMgr::ThreadMap* threads = CThreadMgr::instance().GetThreadMap();
        for (CThreadMgr::ThreadMap::iterator it = threads->begin(); it != threads->end(); ++it) {
            if (it->second != nullptr && it->second->GetThreadName() == name) {
                found.push_back(it->second);
            }
        }
        return found;
    }

    static std::vector<stCapabilityInfo> Registrations(unsigned type) {
        std::vector<stCapabilityInfo> all;
        CCapabilityMgr::instance().GetCapabilityAll(type, all);
        return all;
    }

    static IService* ServiceOf(const stCapabilityInfo& info) {
        CThread* thread = CThreadMgr::instance().GetThread(static_cast<unsigned long>(info.threadID));
        return thread == nullptr ? nullptr : thread->FindService(info.uiServiceID);
    }

    std::unique_ptr<fwmain_test::TestHome> m_home;
};

TEST_F(ServiceLoaderTest, ThreadNumberGivesOneInstanceOfEachServicePerThreadWithConsecutiveIds) {
    const std::string xml = ServiceXml(
        ThreadEntry("Biz", "<RunService>A</RunService><RunService>B</RunService>", "<ThreadNumber>3</ThreadNumber>"),
        ServiceEntry("A", "<Command id=\"6F01\">EchoA</Command><Command id=\"6F02\">SlowA</Command>") +
            ServiceEntry("B", "<Command id=\"6F10\">LimitB</Command>"));
    ASSERT_EQ(0, Load(xml));

    EXPECT_EQ(3u, ThreadsNamed("Biz").size());
    const std::vector<stCapabilityInfo> a = Registrations(0x6F01);
    const std::vector<stCapabilityInfo> b = Registrations(0x6F10);
    ASSERT_EQ(3u, a.size());
    ASSERT_EQ(3u, b.size());
    EXPECT_EQ(3u, Registrations(0x6F02).size());
    for (size_t i = 0; i < 3; ++i) {
        // Thread by thread: A then B.
        EXPECT_EQ(1 + 2 * i, a[i].uiServiceID);
        EXPECT_EQ(2 + 2 * i, b[i].uiServiceID);
        EXPECT_EQ(a[i].threadID, b[i].threadID);
        IService* serviceA = ServiceOf(a[i]);
        IService* serviceB = ServiceOf(b[i]);
        ASSERT_NE(nullptr, serviceA);
        ASSERT_NE(nullptr, serviceB);
        EXPECT_EQ("A", serviceA->GetServiceName());
        EXPECT_EQ("B", serviceB->GetServiceName());
    }
    EXPECT_NE(a[0].threadID, a[1].threadID);
    EXPECT_NE(a[1].threadID, a[2].threadID);
    std::string name;
    CmdMapMgr::Instance().getCommandStr(0x6F02, name);
    EXPECT_EQ("SlowA", name);
}

struct ValueCase {
    const char* label;
    std::string threadsHead;   // before the first ServiceThread
    std::string threadExtra;   // inside the ServiceThread
    std::string serviceExtra;  // inside the Service
    unsigned threads;
    unsigned queueLength;
    unsigned idleTime;
    int stackSize;
    bool connectDb;
    unsigned monitorTimeout;
    unsigned resendTimes;
    unsigned resendOffset;
};

void PrintTo(const ValueCase& c, std::ostream* os) { *os << c.label; }

class ServiceValueTest : public ServiceLoaderTest, public ::testing::WithParamInterface<ValueCase> {};

TEST_P(ServiceValueTest, ValuesAndTheirFallbacks) {
    const ValueCase& c = GetParam();
    const std::string xml =
        ServiceXml(ThreadEntry("Biz", "<RunService>A</RunService>", c.threadExtra),
                   ServiceEntry("A", "<Command id=\"6F01\">Echo</Command>", c.serviceExtra), c.threadsHead);
    ASSERT_EQ(0, Load(xml));
    const std::vector<CThread*> threads = ThreadsNamed("Biz");
    ASSERT_EQ(c.threads, threads.size());
    for (CThread* thread : threads) {
        EXPECT_EQ(c.queueLength, thread->GetCmdQueueLength());
        EXPECT_EQ(c.idleTime, thread->GetIdleTime());
        EXPECT_EQ(c.stackSize, thread->GetThreadStackSize());
        EXPECT_EQ(c.connectDb, thread->GetConnectDatabase());
        EXPECT_EQ(c.monitorTimeout, thread->getTimeout());
    }
    const std::vector<stCapabilityInfo> regs = Registrations(0x6F01);
    ASSERT_EQ(c.threads, regs.size());
    IService* service = ServiceOf(regs[0]);
    ASSERT_NE(nullptr, service);
    EXPECT_EQ(c.resendTimes, service->GetResendTimes());
    EXPECT_EQ(c.resendOffset, service->GetResendIntervalOffset());
}

const ValueCase kValueCases[] = {
    {"defaults", "", "", "", 1, 3000, 5, 131072, false, 0, 0, 1},
    {"given", "<ThreadMonitorTimeout>30</ThreadMonitorTimeout>",
     "<ThreadNumber>2</ThreadNumber><CmdQueueLength>10</CmdQueueLength><IdleTime>20</IdleTime>"
     "<ThreadStackSize>262144</ThreadStackSize><DbConnect>1</DbConnect>",
     "<ResendTimes>15</ResendTimes><ResendIntervalOffset>40</ResendIntervalOffset>", 2, 10, 20, 262144, true, 30, 15,
     40},
    {"number abc", "", "<ThreadNumber>abc</ThreadNumber>", "", 1, 3000, 5, 131072, false, 0, 0, 1},
    {"number 0", "", "<ThreadNumber>0</ThreadNumber>", "", 1, 3000, 5, 131072, false, 0, 0, 1},
    {"queue 0 and idle 0", "", "<CmdQueueLength>0</CmdQueueLength><IdleTime>0</IdleTime>", "", 1, 3000, 5, 131072,
     false, 0, 0, 1},
    {"queue -5 and idle x", "", "<CmdQueueLength>-5</CmdQueueLength><IdleTime>x</IdleTime>", "", 1, 3000, 5, 131072,
     false, 0, 0, 1},
    {"stack 0", "", "<ThreadStackSize>0</ThreadStackSize>", "", 1, 3000, 5, 131072, false, 0, 0, 1},
    {"stack negative", "", "<ThreadStackSize>-4096</ThreadStackSize>", "", 1, 3000, 5, 131072, false, 0, 0, 1},
    {"db yes", "", "<DbConnect>yes</DbConnect>", "", 1, 3000, 5, 131072, false, 0, 0, 1},
    {"monitor invalid", "<ThreadMonitorTimeout>-1</ThreadMonitorTimeout>", "", "", 1, 3000, 5, 131072, false, 0, 0, 1},
    {"monitor beyond 32 bits", "<ThreadMonitorTimeout>4294967296</ThreadMonitorTimeout>", "", "", 1, 3000, 5, 131072,
     false, 0, 0, 1},
    {"resend 16", "", "", "<ResendTimes>16</ResendTimes>", 1, 3000, 5, 131072, false, 0, 10, 1},
    {"offset 0", "", "", "<ResendIntervalOffset>0</ResendIntervalOffset>", 1, 3000, 5, 131072, false, 0, 0, 5},
    {"offset 41", "", "", "<ResendIntervalOffset>41</ResendIntervalOffset>", 1, 3000, 5, 131072, false, 0, 0, 5},
};

INSTANTIATE_TEST_SUITE_P(Table, ServiceValueTest, ::testing::ValuesIn(kValueCases),
                         [](const ::testing::TestParamInfo<ValueCase>& info) {
                             std::string name = info.param.label;
                             for (char& ch : name) {
                                 if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             }
                             return name;
                         });

TEST_F(ServiceLoaderTest, CommandIdsAreHexadecimalAndTheListEndsAtACommandWithoutId) {
    const std::string commands =
        "<Command id=\"1A0\">X</Command>"
        "<Command id=\"0x01a0\">Y</Command>"  // same type: the first name stays
        "<Command id=\"zz\">Bad</Command>"    // not a number: not registered at all
        "<Command id=\"1B0\">Z</Command>"
        "<Command>NoId</Command>"
        "<Command id=\"1C0\">After</Command>";
    ASSERT_EQ(0, Load(ServiceXml(ThreadEntry("Biz", "<RunService>A</RunService>"), ServiceEntry("A", commands))));

    EXPECT_EQ(1u, Registrations(0x1A0).size());
    EXPECT_EQ(1u, Registrations(0x1B0).size());
    EXPECT_TRUE(Registrations(0x1C0).empty());
    EXPECT_TRUE(Registrations(0x0).empty());
    EXPECT_TRUE(Registrations(0xFF).empty());
    std::string name;
    CmdMapMgr::Instance().getCommandStr(0x1A0, name);
    EXPECT_EQ("X", name);
}

TEST_F(ServiceLoaderTest, FirstOfTwoServicesWithOneNameIsUsedAndAnEmptyCommandListRegistersNothing) {
    const std::string xml =
        ServiceXml(ThreadEntry("Biz", "<RunService>A</RunService><RunService>Quiet</RunService>"),
                   ServiceEntry("A", "<Command id=\"6F01\">Echo</Command>", "<ResendTimes>3</ResendTimes>") +
                       ServiceEntry("A", "<Command id=\"6F02\">Slow</Command>", "<ResendTimes>7</ResendTimes>") +
                       ServiceEntry("Quiet", ""));
    ASSERT_EQ(0, Load(xml));
    const std::vector<stCapabilityInfo> regs = Registrations(0x6F01);
    ASSERT_EQ(1u, regs.size());
    EXPECT_TRUE(Registrations(0x6F02).empty());
    EXPECT_EQ(3u, ServiceOf(regs[0])->GetResendTimes());
    // "Quiet" exists with the next id and serves nothing.
    CThread* thread = CThreadMgr::instance().GetThread(static_cast<unsigned long>(regs[0].threadID));
    ASSERT_NE(nullptr, thread);
    ASSERT_NE(nullptr, thread->FindService(2));
    EXPECT_EQ("Quiet", thread->FindService(2)->GetServiceName());
}

TEST_F(ServiceLoaderTest, ThreadWithoutRunServiceStaysWithoutServices) {
    const std::string xml = ServiceXml(ThreadEntry("Idle", "<Other>x</Other>", "<ThreadNumber>2</ThreadNumber>"),
                                       ServiceEntry("A", "<Command id=\"6F01\">Echo</Command>"));
    ASSERT_EQ(0, Load(xml));
    const std::vector<CThread*> threads = ThreadsNamed("Idle");
    ASSERT_EQ(1u, threads.size());  // no further thread of the entry
    EXPECT_EQ(0u, threads[0]->GetServiceSet().GetServiceNum());
    EXPECT_TRUE(Registrations(0x6F01).empty());
}

struct FailureCase {
    const char* label;
    std::string xml;
};

void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.label; }

class ServiceFailureTest : public ServiceLoaderTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(ServiceFailureTest, LoadFails) { EXPECT_NE(0, Load(GetParam().xml)); }

const FailureCase kFailureCases[] = {
    {"not xml", "<ServiceConfig><Threads>"},
    {"other root", "<Config><Threads/></Config>"},
    {"empty root", "<ServiceConfig/>"},
    {"no services",
     "<ServiceConfig><Threads>" + ThreadEntry("Biz", "<RunService>A</RunService>") + "</Threads></ServiceConfig>"},
    {"no threads", "<ServiceConfig><Services>" + ServiceEntry("A", "") + "</Services></ServiceConfig>"},
    {"no service thread", ServiceXml("<Other>1</Other>", ServiceEntry("A", ""))},
    {"no run service list",
     ServiceXml("<ServiceThread><ThreadName>Biz</ThreadName></ServiceThread>", ServiceEntry("A", ""))},
    {"undeclared service", ServiceXml(ThreadEntry("Biz", "<RunService>Nobody</RunService>"), ServiceEntry("A", ""))},
    {"service without command list",
     ServiceXml(ThreadEntry("Biz", "<RunService>A</RunService>"),
                "<Service><ServiceName>A</ServiceName><DllName>fw_test_service</DllName></Service>")},
    {"missing library",
     ServiceXml(ThreadEntry("Biz", "<RunService>A</RunService>"), ServiceEntry("A", "", "", "no_such_service"))},
    {"library name with a path",
     ServiceXml(ThreadEntry("Biz", "<RunService>A</RunService>"), ServiceEntry("A", "", "", "../services/x"))},
    {"init fails", ServiceXml(ThreadEntry("Biz", "<RunService>FailInit</RunService>"), ServiceEntry("FailInit", ""))},
};

INSTANTIATE_TEST_SUITE_P(Table, ServiceFailureTest, ::testing::ValuesIn(kFailureCases),
                         [](const ::testing::TestParamInfo<FailureCase>& info) {
                             std::string name = info.param.label;
                             for (char& ch : name) {
                                 if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             }
                             return name;
                         });

TEST_F(ServiceLoaderTest, ServiceWhoseInitFailsIsNotAttachedAndNothingIsRegistered) {
    const std::string xml = ServiceXml(ThreadEntry("Biz", "<RunService>FailInit</RunService>"),
                                       ServiceEntry("FailInit", "<Command id=\"6F01\">Echo</Command>"));
    ASSERT_NE(0, Load(xml));
    const std::vector<CThread*> threads = ThreadsNamed("Biz");
    ASSERT_EQ(1u, threads.size());
    EXPECT_EQ(0u, threads[0]->GetServiceSet().GetServiceNum());
    EXPECT_TRUE(Registrations(0x6F01).empty());
}

TEST_F(ServiceLoaderTest, MissingFileAndEmptyPathFailAndSecondInitChangesNothing) {
    CLoadServiceByConfig loader;
    EXPECT_EQ(1, loader.Init(""));
    EXPECT_EQ(1, loader.Init(m_home->Path("config/none.xml")));
    EXPECT_EQ(1, loader.CreateAllService());
    m_home->WriteConfig("service.xml", ServiceXml(ThreadEntry("Biz", "<RunService>A</RunService>"),
                                                  ServiceEntry("A", "<Command id=\"6F01\">Echo</Command>")));
    EXPECT_EQ(0, loader.Init(m_home->Path("config/service.xml")));
    EXPECT_EQ(0, loader.Init(m_home->Path("config/none.xml")));
    EXPECT_EQ(0, loader.CreateAllService());
    EXPECT_EQ(1u, Registrations(0x6F01).size());
}

}  // namespace
